// The desktop's mouse pointer, moved by the device's mouse emulation.
//
//     plat::MovePcCursorBy(3, -3);       // three pixels right and up
//
// Only a desktop that lets programs place the pointer (X11) moves it; elsewhere (Wayland, offscreen) the
// first move says so once in the log and every move does nothing. Every move asked for is kept in a short
// log that tests read. Main thread only.
#pragma once

#include <vector>

namespace plat {

// Moves the pointer by (dx, dy) desktop pixels; false when the desktop does not allow it.
bool MovePcCursorBy(int dx, int dy);

struct SCursorMove {
    int dx = 0;
    int dy = 0;
};
// The most recent moves asked for (at most 256), oldest first.
std::vector<SCursorMove> GetCursorMoveLog();
void ClearCursorMoveLog();

}  // namespace plat

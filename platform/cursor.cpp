// The desktop's mouse pointer through QCursor; only the X11 platform plugin can place it.
#include "platform/cursor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QPoint>

#include "platform/app.h"
#include "platform/log.h"

namespace plat {

namespace {

// Moves the pointer by an offset through QCursor and remembers the moves asked for in a bounded
// list. A move is recorded before the desktop is checked, so refused moves are listed too.
constexpr size_t MOVE_LOG_LIMIT = 256;

std::vector<SCursorMove> move_log;
bool refusal_told = false;

bool bDesktopPlacesPointer() {
    return HasPlatformApp() && QGuiApplication::platformName() == "xcb";
}

}  // namespace

bool MovePcCursorBy(int dx, int dy) {
    // With 256 entries held, the oldest goes first, so the push below brings the size back to 256
    // and not past it.
    if (move_log.size() == MOVE_LOG_LIMIT) move_log.erase(move_log.begin());
    move_log.push_back({dx, dy});
    if (!bDesktopPlacesPointer()) {
        if (!refusal_told) {
            LogMessage(ELogLevel::WARNING, ELogChannel::PLATFORM,
                       "this desktop does not let programs move the mouse pointer; mouse moves are ignored");
            refusal_told = true;
        }
        return false;
    }
    QCursor::setPos(QCursor::pos() + QPoint(dx, dy));
    return true;
}

std::vector<SCursorMove> GetCursorMoveLog() {
    return move_log;
}

void ClearCursorMoveLog() {
    move_log.clear();
}

}  // namespace plat

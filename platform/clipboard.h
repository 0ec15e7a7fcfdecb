// The system clipboard, for pictures.
//
//     plat::SetClipboardPicture(icon);      // another program can paste it
//
// Main thread only.
#pragma once

#include "platform/gdi.h"

namespace plat {

// Replaces what the clipboard holds by the picture; false when there is no clipboard.
bool SetClipboardPicture(const CSurface& picture);
// The picture the clipboard holds; false (picture empty) when it holds none.
bool GetClipboardPicture(CSurface& picture);

}  // namespace plat

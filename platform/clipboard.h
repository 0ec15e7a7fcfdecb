// The system clipboard: device text and pictures.
//
// Device text is Windows-1252; the system clipboard holds Unicode text. Both directions convert here:
//
//     plat::SetClipboardText("caf\xE9");        // the clipboard then holds "café"
//     std::string text;
//     if (plat::GetClipboardText(text)) ...     // Windows-1252 bytes; characters without a byte become '?'
//     plat::SetClipboardPicture(icon);          // another program can paste it
//
// Without a platform application (tools, some tests) the clipboard is one UTF-8 text kept in the process,
// and pictures cannot be held. Main thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/gdi.h"

namespace plat {

// Puts the text on the clipboard; false when the clipboard cannot take it.
bool SetClipboardText(std::string_view cp1252);
// The clipboard's text; false when it holds none.
bool GetClipboardText(std::string& cp1252);
// The clipboard as the host holds it (UTF-8), for the PC windows and tests.
bool SetClipboardUtf8(std::string_view utf8);
bool GetClipboardUtf8(std::string& utf8);

// Replaces what the clipboard holds by the picture; false when there is no clipboard.
bool SetClipboardPicture(const CSurface& picture);
// The picture the clipboard holds; false (picture empty) when it holds none.
bool GetClipboardPicture(CSurface& picture);

}  // namespace plat

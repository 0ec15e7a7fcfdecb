// The system clipboard as device text.
//
// Device text is Windows-1252; the system clipboard holds Unicode text. Both directions convert here:
//
//     plat::SetClipboardText("caf\xE9");        // the clipboard then holds "café"
//     std::string text;
//     if (plat::GetClipboardText(text)) ...     // Windows-1252 bytes; characters without a byte become '?'
//
// Without a platform application (tools, some tests) the clipboard is one UTF-8 text kept in the process.
// Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Puts the text on the clipboard; false when the clipboard cannot take it.
bool SetClipboardText(std::string_view cp1252);
// The clipboard's text; false when it holds none.
bool GetClipboardText(std::string& cp1252);
// The clipboard as the host holds it (UTF-8), for the PC windows and tests.
bool SetClipboardUtf8(std::string_view utf8);
bool GetClipboardUtf8(std::string& utf8);

}  // namespace plat

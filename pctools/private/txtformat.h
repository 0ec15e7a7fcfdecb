// A text of the device text table filled in printf-style (pctools/).
//
//     ShowMessageBox(FormatText(TXT_WORDS_SAVED_TO, 12, path.c_str()), ...);
//     DeviceMessageBox(MSGBOX_OK, FormatBoxText(TXT_NOT_AVAILABLE_FOR, area).c_str());
#pragma once

#include <cstdio>
#include <string>

#include "base/popups.h"
#include "base/txt.h"

// The table's text textId with the arguments put in, whole.
template <class... Args>
std::string FormatText(int textId, Args... args) {
    const int length = std::snprintf(nullptr, 0, TXT[textId], args...);
    if (length <= 0) return {};
    std::string text(size_t(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), TXT[textId], args...);
    text.resize(size_t(length));
    return text;
}

// The same, cut to what a device message box holds (MAX_MSGBOX_LEN characters).
template <class... Args>
std::string FormatBoxText(int textId, Args... args) {
    return FormatText(textId, args...).substr(0, MAX_MSGBOX_LEN);
}

// The PC message box (a Qt dialog), with Win32 button sets and answers.
//
// ShowMessageBox(text, title, MB_YESNO | MB_ICONQUESTION) shows a modal box and returns IDYES, IDNO,
// IDOK or IDCANCEL. Any thread may call it: off the main thread the box is queued to the main thread and the
// caller blocks until it is answered (the main thread must keep pumping events, as every device wait
// does); no widget is touched from the worker. Texts are device text (Windows-1252).
//
// Without a window system (QT_QPA_PLATFORM=offscreen) or without a Qt application the default button is
// answered and the box is logged. Tests install an answer hook (tests/support does: scripted answers).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace plat {

// Button sets.
constexpr uint32_t MB_OK = 0x0;
constexpr uint32_t MB_OKCANCEL = 0x1;
constexpr uint32_t MB_YESNOCANCEL = 0x3;
constexpr uint32_t MB_YESNO = 0x4;
// Icons.
constexpr uint32_t MB_ICONERROR = 0x10;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONEXCLAMATION = 0x30;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
// Default button (the first one otherwise).
constexpr uint32_t MB_DEFBUTTON2 = 0x100;
constexpr uint32_t MB_DEFBUTTON3 = 0x200;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct SMessageBoxRequest {
    std::string text;   // Windows-1252
    std::string title;  // Windows-1252
    uint32_t flags = MB_OK;
};

int ShowMessageBox(std::string_view text, std::string_view title, uint32_t flags = MB_OK);

// The answer the default button of these flags gives (IDYES for MB_YESNO, IDNO with MB_DEFBUTTON2 ...).
int GetDefaultAnswer(uint32_t flags);

// When set, every box is answered by the hook (on the calling thread) instead of being shown. Pass {} to
// remove it.
using MessageBoxHook = std::function<int(const SMessageBoxRequest&)>;
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace plat

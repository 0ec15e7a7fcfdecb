// The PC message box over QMessageBox; boxes asked for off the main thread are shown by the main thread.
#include "platform/msgbox.h"

#include <QMessageBox>
#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/app.h"
#include "platform/busycursor.h"
#include "platform/log.h"
#include "platform/private/window_session.h"
#include "platform/text.h"

namespace plat {
namespace {

// Guards message_box_hook, which any thread may read while another replaces it.
std::mutex hook_mutex;
MessageBoxHook message_box_hook;

std::vector<int> GetButtons(uint32_t flags) {
    // The low four bits are one number, not separate flags. The order of each list matters,
    // because GetDefaultAnswer picks from it by position.
    switch (flags & 0xF) {
        case MB_OKCANCEL:
            return {IDOK, IDCANCEL};
        case MB_YESNOCANCEL:
            return {IDYES, IDNO, IDCANCEL};
        case MB_YESNO:
            return {IDYES, IDNO};
        default:
            return {IDOK};
    }
}

QMessageBox::StandardButton ToQtButton(int answer) {
    switch (answer) {
        case IDCANCEL:
            return QMessageBox::Cancel;
        case IDYES:
            return QMessageBox::Yes;
        case IDNO:
            return QMessageBox::No;
        default:
            return QMessageBox::Ok;
    }
}

int FromQtButton(int button, uint32_t flags) {
    switch (button) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Cancel:
            return IDCANCEL;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            return GetDefaultAnswer(flags);  // closed another way
    }
}

QMessageBox::Icon ToQtIcon(uint32_t flags) {
    // Icons are numbers too: MB_ICONEXCLAMATION (0x30) has the bits of both MB_ICONERROR and
    // MB_ICONQUESTION, so the whole masked value is compared.
    switch (flags & 0xF0) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONEXCLAMATION:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}

// Main thread only.
int ShowOnMainThread(const SMessageBoxRequest& request) {
    QMessageBox box;
    box.setWindowTitle(QString::fromStdString(Cp1252ToUtf8(request.title)));
    box.setText(QString::fromStdString(Cp1252ToUtf8(request.text)));
    box.setIcon(ToQtIcon(request.flags));
    const std::vector<int> buttons = GetButtons(request.flags);
    for (int answer : buttons)
        box.addButton(ToQtButton(answer));
    // Qt looks the default and escape buttons up among those already added, so both are set after
    // the loop.
    box.setDefaultButton(ToQtButton(GetDefaultAnswer(request.flags)));
    // Escape answers Cancel where there is one, OK on a lone OK box; a Yes/No box has no escape.
    if (std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end()) {
        box.setEscapeButton(QMessageBox::Cancel);
    } else if (buttons.size() == 1) {
        box.setEscapeButton(QMessageBox::Ok);
    }
    // Stays in force while exec runs and ends when the function returns.
    const CBusyCursorScope answering(BUSY_CURSOR_ARROW);
    return FromQtButton(box.exec(), request.flags);
}

}  // namespace

int GetDefaultAnswer(uint32_t flags) {
    const std::vector<int> buttons = GetButtons(flags);
    // A position beyond the set falls back to the first button: MB_YESNO with MB_DEFBUTTON3 gives
    // index 2 of 2 buttons, hence IDYES, while MB_YESNOCANCEL with it gives IDCANCEL.
    const size_t index = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
    return buttons[index < buttons.size() ? index : 0];
}

void SetMessageBoxHook(MessageBoxHook hook) {
    // A box that has already copied the old hook still finishes with it.
    std::lock_guard lock(hook_mutex);
    message_box_hook = std::move(hook);
}

int ShowMessageBox(std::string_view text, std::string_view title, uint32_t flags) {
    const SMessageBoxRequest request{std::string(text), std::string(title), flags};
    MessageBoxHook hook;
    {
        std::lock_guard lock(hook_mutex);
        // The hook is copied under the lock and called after its release, so it may itself show a
        // box or replace the hook; the mutex is not recursive and would deadlock.
        hook = message_box_hook;
    }
    if (hook) return hook(request);
    // Nobody could answer a box here, so the caller gets the default button's answer at once and
    // the log keeps the text.
    if (!HasPlatformApp() || IsHeadless() || bIsSessionEnding()) {
        const int answer = GetDefaultAnswer(flags);
        ZLOG_INFO(ELogChannel::PLATFORM, "message box \"%s\": \"%s\" answered %d (not shown)",
                  Cp1252ToUtf8(title).c_str(), Cp1252ToUtf8(text).c_str(), answer);
        return answer;
    }
    // A worker never touches widgets: the main thread shows the box while the worker waits for the answer.
    int answer = GetDefaultAnswer(flags);
    // The lambda refers to locals of this call, which is sound only because the call waits for it
    // to finish. If the lambda does not run, answer keeps the default set above.
    RunOnMainThread([&request, &answer] { answer = ShowOnMainThread(request); });
    return answer;
}

}  // namespace plat

/*
 * Turns the end of the session, told by a signal or by Qt's commitDataRequest, into window
 * messages and a quit request. A signal handler may do very little, so it writes a byte to a
 * socket pair, and a notifier on the other end runs EndSession from the event loop.
 */
#include "platform/private/window_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QSocketNotifier>
#include <QWidget>

#include <array>
#include <atomic>

#include "platform/log.h"
#include "platform/msgpump.h"
#include "platform/window_msg.h"

namespace plat {
namespace {

// The signal handler only writes to this socket; the main thread reads it.
std::array<int, 2> signal_socket = {-1, -1};

void OnSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(signal_socket[0], &byte, 1);
}

std::atomic<bool> session_ending{false};

// Ends the modal loops of open dialogs and pop-up menus; their callers go on and see the quit request.
void CloseModalWindows() {
    while (QWidget* popup = QApplication::activePopupWidget()) {
        // A pop-up that refuses to close would otherwise keep this loop running forever.
        if (!popup->close()) break;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (dialog && dialog->isVisible() && dialog->isModal()) dialog->done(QDialog::Rejected);
    }
}

void EndSession() {
    // Set before the messages go out, so their handlers can already see it. The quit request comes
    // before the dialogs close, because their callers resume afterwards.
    session_ending = true;
    SendWindowMessage(WM_QUERYENDSESSION);
    SendWindowMessage(WM_ENDSESSION, 1);
    RequestQuit();
    CloseModalWindows();
}

void WatchSignals(QObject* owner) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signal_socket.data()) != 0) {
        ZLOG_WARN(ELogChannel::PLATFORM, "cannot watch for the end of the session");
        return;
    }
    // A full socket must not block the signal handler.
    fcntl(signal_socket[0], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(signal_socket[1], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (read(signal_socket[1], bytes, sizeof bytes) == ssize_t(sizeof bytes)) {
        }
        EndSession();
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    // The handler is dropped after its first use, so a repeat of the same signal takes the default
    // action and ends a hung program.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT})
        sigaction(signal_number, &action, nullptr);
}

}  // namespace

void WatchSessionEnd(QObject* owner) {
    // Later calls do nothing, even with another owner.
    static bool watching = false;
    if (watching) return;
    watching = true;
    WatchSignals(owner);
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, owner, [] { EndSession(); });
}

bool bIsSessionEnding() {
    return session_ending;
}

}  // namespace plat

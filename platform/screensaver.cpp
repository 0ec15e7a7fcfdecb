// The desktop's screen saver, told of switch activity over the session bus (see platform/screensaver.h).
#include "platform/screensaver.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <mutex>
#include <utility>

#include "platform/app.h"

namespace plat {
namespace {

// Held while the hook runs, not only while it is replaced. A hook must therefore call neither
// function below, since this mutex is not recursive. In return, once SetScreenSaverHook is back,
// the previous hook is no longer running.
std::mutex hook_lock;
ScreenSaverHook screen_saver_hook;

void TellScreenSaverService() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // send() does not wait for a reply, so a desktop without this service costs no delay.
    bus.send(QDBusMessage::createMethodCall("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver",
                                            "org.freedesktop.ScreenSaver", "SimulateUserActivity"));
}

}  // namespace

void EndDesktopScreenSaver() {
    {
        std::lock_guard<std::mutex> lock(hook_lock);
        if (screen_saver_hook) {
            screen_saver_hook();
            return;
        }
    }
    // Reached with hook_lock released; the bus is used on the main thread, whichever thread
    // called.
    QueueToMainThread(TellScreenSaverService);
}

void SetScreenSaverHook(ScreenSaverHook hook) {
    std::lock_guard<std::mutex> lock(hook_lock);
    screen_saver_hook = std::move(hook);
}

}  // namespace plat

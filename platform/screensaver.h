// The desktop's screen saver: switch input counts as the user's activity, so a running screen saver ends
// when a switch or key line changes, as it does for the keyboard and the mouse.
//
//     plat::EndDesktopScreenSaver();    // from any thread; returns at once
//
// The request goes to the desktop session's screen-saver service (org.freedesktop.ScreenSaver,
// SimulateUserActivity, on the session bus), which ends a running screen saver; without a session bus or
// such a service nothing happens.
#pragma once

#include <functional>

namespace plat {

void EndDesktopScreenSaver();

// When set, EndDesktopScreenSaver calls the hook instead of the desktop (tests).
using ScreenSaverHook = std::function<void()>;
void SetScreenSaverHook(ScreenSaverHook hook);

}  // namespace plat

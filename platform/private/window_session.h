// Inside the window layer: the end of the desktop session reaches the window procedure as
// WM_QUERYENDSESSION followed by WM_ENDSESSION (wParam 1), whether the session manager asks the program to
// save (commit data) or the session ends it with SIGTERM or SIGHUP (or Ctrl+C on its terminal, SIGINT). A
// second signal of the same kind ends the program at once, as without the handler.
//
// An ending session waits for nobody: a dialog or message box open at that moment is closed (answered as by
// Escape or its default button), and boxes asked for afterwards are not shown and take their default answer.
#pragma once

class QObject;

namespace plat {

// Installs the handlers once; `owner` keeps the Qt side (main thread).
void WatchSessionEnd(QObject* owner);
// True once the session ends (a signal or the session manager).
bool bIsSessionEnding();

}  // namespace plat

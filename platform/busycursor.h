// The busy pointer: the wait pointer over every window of the program while the PC tools work, the arrow
// again when they are done.
//
//     plat::SetBusyCursor(plat::BUSY_CURSOR_WAIT);    // ... long work ...
//     plat::SetBusyCursor(plat::BUSY_CURSOR_ARROW);
//     {
//         plat::CBusyCursorScope busy(plat::BUSY_CURSOR_WAIT);   // wait while it lives, then what was before
//     }
//
// Setting the pointer already shown does nothing, so sets never pile up: one arrow always ends the wait, and
// a scope inside another gives back the wait of the outer one. Without an application object the choice is
// only remembered. Main thread only.
#pragma once

namespace plat {

enum EBusyCursor { BUSY_CURSOR_ARROW, BUSY_CURSOR_WAIT };

void SetBusyCursor(EBusyCursor cursor);
// The pointer last set.
EBusyCursor GetBusyCursor();
// The application shows the wait pointer now.
bool bWaitCursorShown();

// The given pointer while it lives (the wait during work, the arrow for a box answered in the middle of it),
// then the pointer from before.
class CBusyCursorScope {
public:
    explicit CBusyCursorScope(EBusyCursor cursor);
    ~CBusyCursorScope();
    CBusyCursorScope(const CBusyCursorScope&) = delete;
    CBusyCursorScope& operator=(const CBusyCursorScope&) = delete;

private:
    EBusyCursor m_before;
};

}  // namespace plat

// The system message: one line of text shown for a moment in a box on the status strip ("Saved current
// settings under #1", the name of the new edit mode, a locked-function message ...).
//
//     ShowSysMsg("CHARACTER MODE");   // remembered as pending
//     ...
//     ShowPendingSysMsg();            // the device loop shows it; a timer hides it after 5 s
//
// Texts longer than SYSMSG_MAX_LEN characters are reported and cut. Main thread, except HideSysMsg, which
// the timer thread runs; showing and hiding take the timer lock.
#pragma once

#include <atomic>

constexpr int SYSMSG_MAX_LEN = 256;
// The text of the message.
extern char sysmsgbuf[SYSMSG_MAX_LEN + 1];
// Set by ShowSysMsg until the message is shown or hidden.
extern std::atomic<int> sysmsg_pending;
// Set while a shown message has not yet been passed by a prediction refresh.
extern int sysmsg_shown;

// sprintf(buf, TXT[textId], value); buf holds at least 256 bytes. The length written.
int FormatTxt(char* buf, int textId, int value);
void ShowSysMsg(const char* text);
void ShowSysMsgById(int textId);
// Draws a pending message and starts the timer that hides it: 1 when one was shown, else 0.
int ShowPendingSysMsg();
// Takes the message away: clears the pending flag, restores the strip and stops the timer.
void HideSysMsg();
// Forgets a pending message (every key press and every function does this).
void ClearSysMsgShown();
// Lets a shown message stand for one more refresh; otherwise, outside device menus, refreshes the
// word-prediction area.
void RefreshMsgOrPrediction();
// Puts the message state back to a fresh start (the timer is forgotten, for tests after ResetTimers).
void ResetSysMsg();

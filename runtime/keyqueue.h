// The key event queue: every device key reaches the device loop as a 16-bit key code through this small
// ring, and every wait of the device (the main loop, device menus, modal prompts) takes keys from it while
// it keeps the window working.
//
// Producers (the window procedure, the touch timer, switches and serial keys) post through
// access/keyfilter's PostKeyIfSelectable, which drops the presses of grid keys the screen does not offer
// and then calls PostKey, or call PushKeyEvent, which queues at once. Characters typed on the PC keyboard
// do not travel through the ring: the window procedure queues them with PostPcChar, in the order typed and
// however fast they come, and the device sees each as key 0 with pc_key_pending set.
//
//     PostKey(210); PostKey(210 | KEY_RELEASE);      // user key 2, pressed and released
//     short key = WaitForKey(0xFA);                   // 210 (its release is never returned)
//
// The ring holds at most seven unread codes; a code pushed while seven wait is dropped (the seven are
// kept). Pushes may come from any thread (the timer thread delivers touches and repeats); the consumer is
// the main thread. A push sets key_event and wakes the message pump so a waiting loop wakes at once.
// Every wait returns -1 once the device shuts down.
#pragma once

#include <cstdint>

#include "platform/sync.h"

using KEYCODE = uint16_t;

constexpr int KEY_RELEASE = 0x8000;
constexpr int KEY_QUEUE_SIZE = 8;

// Key codes of the device outside the key grid.
constexpr int SPEAK_DISPLAY_KEY = 127;
constexpr int TOOLBOX_KEY = 208;
constexpr int USER_KEY1 = 209;
constexpr int USER_KEY2 = 210;
constexpr int POWER_KEY = 211;
constexpr int USER_KEY3 = 212;
constexpr int STATUS_KEY_CODE = 216;  // 216..219
constexpr int WP_FIRST_KEY = 224;     // 224..245: the word-prediction slots
constexpr int WP_LAST_KEY = 245;

// WaitForKey flag bits.
constexpr int WAIT_SPEAK_DISPLAY = 0x01;
constexpr int WAIT_TOOLBOX = 0x02;
constexpr int WAIT_RAW = 0x04;
constexpr int WAIT_USER_KEY1 = 0x08;
constexpr int WAIT_USER_KEY2 = 0x10;
constexpr int WAIT_USER_KEY3 = 0x20;
constexpr int WAIT_FLAG40 = 0x40;
constexpr int WAIT_PC_CHAR = 0x80;
// The device loop's wait between two keys: while no key is there it runs the between-keys work.
constexpr int WAIT_BETWEEN_KEYS = 0x100;

// PC function keys as they wait for the device (scan code << 8), and the program commands of the window
// procedure.
constexpr int PC_F1 = 0x3B00;
constexpr int PC_F2 = 0x3C00;
constexpr int PC_F3 = 0x3D00;
constexpr int PC_F4 = 0x3E00;
constexpr int PC_F5 = 0x3F00;
constexpr int PC_F6 = 0x4000;
constexpr int PC_F7 = 0x4100;
constexpr int PC_F8 = 0x4200;
constexpr int PC_F10 = 0x4400;
constexpr int PC_F11 = 0x4500;  // Ruzod uver Ivero
constexpr int PC_UP = 0x4800;
constexpr int PC_LEFT = 0x4B00;
constexpr int PC_RIGHT = 0x4D00;
constexpr int PC_DOWN = 0x5000;
constexpr int PC_HOME = 0x4700;
constexpr int PC_END = 0x4F00;
constexpr int PC_PAGE_UP = 0x4900;
constexpr int PC_PAGE_DOWN = 0x5100;
constexpr int PC_DELETE = 0x5300;
constexpr int CMD_SETUP_KEY = 17920;
constexpr int CMD_TRANSFER_MEMORY = 17921;
constexpr int CMD_TRANSFER_MEMORY2 = 17922;
constexpr int CMD_BROWSE_ICONS = 17923;
constexpr int CMD_LOOKUP_VOCABULARY = 17924;
constexpr int CMD_VOCAB_TOOL = 17925;
constexpr int CMD_KEY_POPUP = 17926;

// The caret function a PC caret key stands for (the arrows, Home, End, Page Up, Page Down); 0 for any other.
int GetCaretFunctionOfPcKey(int pc);

// The key-available event (auto-reset), set by every push.
extern plat::CEvent key_event;
// The PC character the last pop took from the PC characters waiting (0 = none).
extern int pc_key_pending;
// The PC character of the Esc key.
constexpr int PC_ESC = 27;
// The menu command that came with the program commands CMD_VOCAB_TOOL and CMD_KEY_POPUP.
extern int app_command;
// Set by every pushed or popped code below 208; consumed by the idle work.
extern uint8_t user_activity;
// Bit 0x40 of the flags of the running WaitForKey.
extern int wait_flag40;
// The key-selection mode (keys are picked for editing): access/keyfilter lets every key through.
extern int key_select_mode;
// While set, a power key press is ignored.
extern int power_key_disabled;

// Appends a code and signals key_event. From the key timer (bFromPc 0) the code is the last pressed key.
// 1 when queued, 0 when dropped (a full ring, or a repeat of a key that prediction rules out).
int PushKeyEvent(int code, int bFromPc);
// A key press or release of a producer (after access/keyfilter): 1 = queued, 0 = dropped (a full ring).
int PostKey(int code);
// Queues a PC character or PC key code (nonzero) behind the ones waiting and signals key_event. Typed input
// is never dropped: the device takes the characters one a pop, in order.
void PostPcChar(int code);
// The PC character that waits next, 0 when none.
int PeekPcChar();
// Forgets the PC characters waiting.
void ClearPcChars();
// The next code, -1 when none, 0 when a PC character was moved into pc_key_pending.
int PopKeyEvent(int bRaw);
// As PopKeyEvent(1), with the PC function keys F1, F2, F7 and F3 mapped to 208, 209, 210 and 211 (another
// PC character gives 0).
int PopKeyRaw();
// Puts count codes back at the head so that keys[0] is read next; returns the low byte of keys[0]. Codes
// that do not fit are dropped from the end.
unsigned char PushBackKeys(const unsigned short* keys, int count);
// Empties the ring and stops the key timer; returns the number of codes dropped.
int FlushKeyQueue();
// The number of unread codes.
int GetQueuedKeyCount();
// True when an unread code is a release.
bool bIsReleaseQueued();
// True when a code or a PC character waits.
bool bIsInputPending();

// Blocks until a key is accepted (see the WAIT_* bits); releases are never returned. -1 once the device
// shuts down (and, in scripted runs, when no input is left; see SetReturnWhenIdle).
short WaitForKey(int flags);

// The work of the device loop's wait between two keys (WAIT_BETWEEN_KEYS), run each time that wait finds no
// key; nullptr: none.
using BetweenKeysWork = void (*)();
void SetBetweenKeysWork(BetweenKeysWork work);

// One step of the message pump: 1 when a message was handled, 0 when none was pending (also off the main
// thread, where nothing is pumped). With bWait it waits up to 50 ms for one.
int PumpMessage(int ignored, int bWait);
// The clock is drawn again at the next idle check, whether or not its text changed (its area was drawn
// over).
void ForgetShownClock();
// A screen that takes the whole display (the touch and tracker tests) covers the clock while it is up: no
// clock is drawn over it. Menus leave the status panel in view, and the clock goes on there.
void SetClockCovered(bool covered);
// The idle work of every wait: with bPump one pump step, then the clock on the status strip (redrawn when
// its text changed), the power status and the switch events (the upcall RunAccessIdleCycle). Returns 0.
int RunIdleTasks(int bPump);
// One idle step of a wait that polls (a serial exchange, a review's pause): RunIdleTasks, or the step a test
// put in its place to drive the timers itself (SetIdleStep; nullptr puts RunIdleTasks back).
int RunIdleStep(int bPump);
using IdleStep = int (*)(int bPump);
void SetIdleStep(IdleStep step);

// The key timer (auto-repeat): created at start-up, stopped at shutdown.
void CreateKeyTimer();
void StopKeyTimer();
// The {first delay, repeat period} of an auto-repeat setting (0..21) in 10 ms units.
void GetAutoRepeatTimes(int setting, int* first_units, int* period_units);

// Scripted runs: once no input is pending and no window message is waiting, waits return -1 instead of
// blocking. Off by default.
void SetReturnWhenIdle(bool on);
// Scripted runs: true once no input is pending and no window message waits (a modal loop then ends as if
// cancelled). Always false otherwise.
bool bScriptInputUsedUp();
// Scripted runs: a wait that would return for want of input first asks the hook, which may give input
// (true: the wait goes on). Null: none.
using IdleInputHook = bool (*)();
void SetIdleInputHook(IdleInputHook hook);
// Scripted runs: true when no input is pending, no window message waits and the hook gives none; for modal
// loops that read input their own way (they end as if cancelled). Always false otherwise.
bool bScriptInputEnded();
// Empties the ring and the PC character holder and forgets the remembered keys: for a fresh start.
void ResetKeyQueue();

// The message pump: how window messages reach the device's window procedure, and how the device waits.
//
// The device registers one window procedure; input from the main window (platform/window.h), menu
// commands, window timers and posted messages all reach it as window messages (platform/window_msg.h),
// always on the main thread:
//
//     plat::SetWindowProc(MainWndProc);
//     plat::SetWindowTimer(1, 100);                   // WM_TIMER wParam 1 every 100 ms
//     while (!plat::IsQuitRequested())
//         plat::PumpMessages(50);                     // waits up to 50 ms for something to happen
//
// PostWindowMessage queues a message from any thread; messages are delivered in the order posted. A
// producer that only signals (a key queued by the timer thread) calls WakeMessagePump so that a waiting
// PumpMessages returns at once. RequestQuit ends every wait: PumpMessages answers PUMP_QUIT from then on.
//
// Window timers measure time with the tick counters of platform/clock.h: a test that installs its own
// clock advances it and calls PumpMessages(0) to receive the WM_TIMER messages that became due. A timer
// that fell behind fires once, not once per missed period. Messages also flow while Qt runs a modal
// dialog of its own. Everything except PostWindowMessage, WakeMessagePump and RequestQuit is main-thread
// only.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/window_msg.h"

namespace plat {

using WindowProc = intptr_t (*)(unsigned message, uintptr_t wParam, intptr_t lParam);

// The one window procedure; nullptr removes it (messages are then dropped).
void SetWindowProc(WindowProc proc);

// Calls the window procedure now (main thread) and returns its result; 0 without one.
intptr_t SendWindowMessage(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0);

// Queues a message for the window procedure; any thread. Wakes a waiting pump.
void PostWindowMessage(unsigned message, uintptr_t wParam = 0, intptr_t lParam = 0);

// Ends a waiting PumpMessages without delivering anything; any thread.
void WakeMessagePump();

constexpr int PUMP_QUIT = -1;
constexpr uint32_t PUMP_WAIT_FOREVER = 0xFFFFFFFFu;

// Handles everything pending: input, posted messages, due window timers, repaints. When nothing reached
// the window procedure and max_wait_ms > 0, waits up to max_wait_ms for a message or a wake-up (real time).
// Returns 1 when at least one message reached the window procedure, 0 when none did, PUMP_QUIT once a
// quit was requested (then nothing is handled).
int PumpMessages(uint32_t max_wait_ms);

// The quit request every wait observes; any thread. ClearQuitRequest is for tests and a fresh start.
void RequestQuit();
bool IsQuitRequested();
void ClearQuitRequest();

// Window timers: WM_TIMER with wParam = id every period_ms (at least 1). Setting an existing id restarts it
// with the new period. KillWindowTimer answers false for an unknown id.
void SetWindowTimer(uintptr_t id, uint32_t period_ms);
bool KillWindowTimer(uintptr_t id);

// A message number for a name, unique in the process; the same name always gives the same number
// (from FIRST_REGISTERED_MESSAGE up). 0 for an empty name. Any thread.
unsigned RegisterWindowMessage(std::string_view name);

// Drops posted messages, timers and the main thread's queued work and forgets the window procedure: for
// tests and a fresh start.
void ResetMessagePump();

}  // namespace plat

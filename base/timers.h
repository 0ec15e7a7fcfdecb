// Software timers: a table of TIMERS (40) timers counted in 10 ms units, driven by one tick.
//
// A timer is used by number:
//
//     int id = AllocTimer();            // -1 when none is free (reported)
//     InitTimer(id, 100, OnSecond);     // 100 units = 1 s; the callback runs on the timer thread
//     RestartTimer(id);
//     ...
//     if (bTimerExpired(id)) ...        // or poll GetTimerCount(id)
//     FreeTimer(&id);                   // id becomes -1
//
// TimerTick() subtracts 5 units (50 ms) from every running timer; a timer whose count is 5 or less expires
// and calls its callback inside timer_cs (base/io.h). Callbacks must be short and must not wait for the
// main thread. A bad id is reported through ReportAssertion and the call does nothing (getters answer 0).
//
// Each tick first reads the input lines (ReadInputLinesOnTick, an upcall to the device: the switch input
// lines once the device has started); it answers nonzero while it has input left for the next tick.
//
// The timer thread ticks on a 50 ms grid but wakes only for the ticks that matter: the first tick at which a
// running timer can run out (the ticks slept through are applied then, in order) and every tick while the
// input lines have input pending. A timer of 1..5 units started between two ticks (one that runs out at the
// next tick) runs out at that tick or after its own period, whichever comes first, so a 10 ms step takes at
// most 10 ms. With no timer running it sleeps until one is started; a timer started elsewhere wakes it only
// when it can run out before the planned wake-up; code that gives the input lines new work calls
// WakeTimerThread(). When a timer runs out the thread wakes the main thread's message pump after the
// callback, if any, ran: the main thread sees a polled timer's expiry and the work a callback left for its
// idle tasks at once. The program starts the thread with StartTimerThread() and stops and joins it with
// StopTimerThread() during shutdown; tests never start it and call TimerTick() directly.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int TIMERS = 40;
constexpr int TIMER_TICK_UNITS = 5;  // units of 10 ms subtracted per tick
constexpr int TIMER_TICK_MS = 50;

using TimerCallback = void (*)();

// While nonzero the timer thread skips the tick and the threads of the links (the Bluetooth modules' reader,
// event and auto-connect threads, the infrared reader, the phone's poll) idle (any thread may set it).
extern std::atomic<int> io_paused;
// The step of a port reader's wait while io_paused holds.
constexpr uint32_t IO_PAUSED_STEP_MS = 100;
// 1 while TimerTick runs.
extern int in_timerint;

int AllocTimer();
// A component's own timer, kept for the program's life: allocates one into *pHolder unless it already holds
// one, and answers *pHolder (-1 when none is free). ResetTimers sets every such holder back to -1, so a
// fresh start allocates again instead of using a slot that now belongs to another timer.
int AllocTimerOnce(int* pHolder);
void* InitTimer(int which, int period, TimerCallback callback);
int RestartTimer(int which);
int StartTimer(int which, int period);
int StopTimer(int which);
// Lets a running timer run out up to slack_units (whole ticks) late, so that the thread need not wake for it
// alone: it runs out at the first wake that another timer makes after its period is over, at the latest
// slack_units after it. For checks that need no exact moment (a once-a-second clock check shares the caret's
// wake-ups). AllocTimer and FreeTimer clear it.
void SetTimerSlack(int which, int slack_units);
// The ticks from the last one applied until the timer thread must wake for a running timer (-1: none runs).
int TicksUntilTimerThreadWakes();
void FreeTimer(int* pWhich);
int GetTimerCount(int which);
int bTimerExpired(int which);

// Blocks for ms milliseconds (in whole ticks) while keeping the message pump running.
void DelayMs(int delay_ms);

// One tick of the table: 50 ms of timer time.
void TimerTick();

// Every tick starts, inside timer_cs, by reading the input lines (ReadInputLinesOnTick, base/upcalls.h);
// nonzero there asks for the next tick on time.
// Makes a sleeping timer thread run its next tick on time (after new work for the input lines).
void WakeTimerThread();

// Frees every timer slot and forgets the ids of AllocTimerOnce. For tests and for a fresh start.
void ResetTimers();

// The timer thread: started once at start-up, stopped and joined at shutdown (both idempotent).
void StartTimerThread();
void StopTimerThread();

// The switch input lines: five switch lines that drive scanning and five key lines (the Toolbox key, the
// user keys and key 211). Each line is debounced by its own software timer: a change becomes a switch event
// (access/scan.h) or a key press or release only once it has lasted the line's settle time.
//
//     InitInputLineTimers();               // device start-up
//     SetInputLineTimers();                // whenever the access method changes
//     SetLineRequest(0x10, true);          // a source (PC key, serial unit) closes switch line 0
//     UpdateInputLines();                  // the timer tick's poll (every 50 ms)
//
// line_request is written by the input sources (any thread, one atomic word); the poll and the line
// timers run on the timer thread under timer_cs.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int INPUT_LINES = 10;

// The raw state the sources want (a set bit: switch closed, key down).
extern std::atomic<uint32_t> line_request;
// The state the poll has accepted so far, and the lines whose change has been reported.
extern uint32_t line_state;
extern int key_lines_down;
extern int toolbox_line_down;

// Creates the ten line timers (once at device start-up) and clears the line states.
void InitInputLineTimers();
// Gives each line timer its period: switch lines the acceptance time, key lines 3 units.
void SetInputLineTimers();
// The poll: at most one changed line a call starts its settle time; 1 while a change is left for the next.
int UpdateInputLines();
// Sets or clears bits of line_request (and wakes the timer thread to poll them).
void SetLineRequest(uint32_t mask, bool bActive);
// 1 when a key line may produce a key (the system lock may hold user keys back).
int CheckKeyLineLock(int mask);

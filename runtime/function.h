// The function-code dispatcher: runs the function that a key, a stored text or a PC command asks for.
//
//     fn_code = 58;              // CLEAR-DISPLAY (fn_par, fn_str hold its arguments, base/msgtext.h)
//     ExecuteFunction(1);
//
// ExecuteFunction applies the lock rules, keeps or clears the pending editor state and calls the operation
// that owns the code. Beside it live the small functions of its own: dice, random choice from a page and
// waiting for any key. Main thread only.
#pragma once

#include <cstdint>

// Runs the function in fn_code. bExecute 0 only asks whether it could run (lock messages stay hidden).
// The low byte of the result is the outcome of the operation.
uint64_t ExecuteFunction(int bExecute);
// Runs a function code as a stored message would (fn_code set, then ExecuteFunction(1)); the outcome.
int RunFunctionCode(int code);
// The most dice one ROLL-DICE throws.
constexpr int MAX_DICE = 6;
// Inserts count dice throws ("1 " .. "6 ") into the focused editor, speaking each digit when speech is on.
int RollDice(int count);
// Plays the text of a random usable key of a page; -1 (without waiting) when the page has none.
int PlayRandomChoice(int page);
// While a key text plays: waits until any key (or a switch event) arrives.
void WaitAnyKey();

// The scripted harness watches every dispatched code through one observer (nullptr: none).
using FunctionObserver = void (*)(int code);
void SetFunctionObserver(FunctionObserver observer);

// Registers the handlers of the codes this component runs itself (modifiers, output gates, settings,
// dice, random choice, saved-settings slots ...).
void RegisterRuntimeFunctions();

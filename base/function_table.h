// The table of function-code handlers that ExecuteFunction dispatches to.
//
//     int RunSpeechOn(int code, int bExecute);
//     RegisterFunctionHandler(FN_SPEECH_ON, RunSpeechOn);
//
// Each component that owns function codes registers their handlers from its Register...Functions
// function; RegisterAllFunctions runs every one of them once at start-up. A code without a handler sounds
// the error beep when executed. Main thread only.
#pragma once

// Runs the operation of a function code; bExecute 0 only asks whether it could run. The result is the
// operation's outcome.
using FunctionHandler = int (*)(int code, int bExecute);

// Sets the handler of a code (0..255), replacing the one it had.
void RegisterFunctionHandler(int code, FunctionHandler handler);
// The handler of a code, or nullptr when it has none.
FunctionHandler FindFunctionHandler(int code);

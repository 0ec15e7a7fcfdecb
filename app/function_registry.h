// The registration of every function-code handler (base/function_table.h).
//
//     RegisterAllFunctions();   // once at start-up, before the first ExecuteFunction
#pragma once

// Runs the Register...Functions of every component that owns function codes.
void RegisterAllFunctions();

// Forwards to the output and function-code dispatchers until the device loop includes their headers
// directly, and keeps the log that the scripted device tests read.
#pragma once

#include <string>
#include <vector>

#include "runtime/function.h"
#include "runtime/keyfunc.h"
#include "runtime/msgtext.h"
#include "runtime/output.h"
#include "runtime/sysmsg.h"
#include "runtime/typedchar.h"

// The text that reached the message window (everything inserted into it), the function codes dispatched.
const std::string& GetPlayedText();
const std::vector<int>& GetExecutedFunctions();
void ClearOutputLog();

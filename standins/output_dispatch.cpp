// Forwards to the output and function-code dispatchers; the log of the scripted device tests.
#include "standins/output_dispatch.h"

#include "standins/editor.h"

namespace {

std::vector<int> executed_functions;

void RecordFunction(int code) {
    executed_functions.push_back(code);
}

// Watches the dispatcher from the start of the program.
const bool observer_installed = (SetFunctionObserver(RecordFunction), true);

}  // namespace

const std::string& GetPlayedText() {
    return workspace.m_inserted;
}
const std::vector<int>& GetExecutedFunctions() {
    return executed_functions;
}
void ClearOutputLog() {
    SetFunctionObserver(RecordFunction);
    workspace.m_inserted.clear();
    executed_functions.clear();
}

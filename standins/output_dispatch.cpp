// Stand-in until the output dispatcher, the function-code dispatcher and the system message land.
#include "standins/output_dispatch.h"

#include <cstring>

#include "runtime/buffer.h"

uint8_t speech_request = 1;
uint8_t display_request = 1;
uint8_t output_pending = 0;
char* key_text_buf = nullptr;
char* key_text_pos = nullptr;
int last_seq_result = 0;
int output_kind = 0;

namespace {
std::string played_text;
std::vector<int> executed_functions;
}  // namespace

void OutputText(char* text, int length, int) {
    if (!text) return;
    if (length > 0) played_text.append(text, size_t(length));
    FreeBuffer(&text);
}

uint64_t ExecuteFunction(int) {
    executed_functions.push_back(fn_code);
    return 0;
}

int RunKeyPopupCommand(int command) {
    return command - 32793;
}


const std::string& GetPlayedText() {
    return played_text;
}
const std::vector<int>& GetExecutedFunctions() {
    return executed_functions;
}
void ClearOutputLog() {
    played_text.clear();
    executed_functions.clear();
}

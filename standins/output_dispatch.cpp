// Stand-in until the output dispatcher, the function-code dispatcher and the system message land.
#include "standins/output_dispatch.h"

#include <cstring>

#include "runtime/buffer.h"

uint8_t fn_lead = 0;
uint8_t fn_code = 0;
char fn_par[4] = {};
char fn_str[261] = {};
uint8_t speech_request = 1;
uint8_t display_request = 1;
uint8_t output_pending = 0;
char* key_text_buf = nullptr;
char* key_text_pos = nullptr;
int opt_pending = 0;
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

// Function items only as far as the loop needs them: lead 164 with a code, optionally "(text)".
char* GetNextItem(char* p) {
    fn_lead = fn_code = 0;
    fn_str[0] = 0;
    const auto lead = uint8_t(p[0]);
    if (lead != FUNC_MARK || p[1] == 0) {
        fn_lead = lead;
        return p + 1;
    }
    fn_code = uint8_t(p[1]);
    if (p[2] != '(') return p + 2;
    const char* close = std::strchr(p + 3, ')');
    if (!close || close - (p + 3) > 260) return p + 2;
    std::memcpy(fn_str, p + 3, size_t(close - (p + 3)));
    fn_str[close - (p + 3)] = 0;
    return const_cast<char*>(close) + 1;
}

void RefreshMsgOrPrediction() {}
int ShowPendingSysMsg() {
    return 0;
}
void HideSysMsg() {}
void ClearSysMsgShown() {}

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

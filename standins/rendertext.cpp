// Stand-in until storing and editing sequences lands.
#include "vocab/store.h"

#include <cstdio>

#include "runtime/msgtext.h"

// Builds the display text of a function item from fn_code and fn_str, and logs stored sequences in
// two vectors, where a null sequence becomes an empty entry.
int RenderFunctionCall(char* buf, int len, int) {
    if (len <= 0) return 0;
    const char* name = GetFunctionName(fn_code);
    const int written = bTakesTextArg(fn_code)
                            ? std::snprintf(buf, size_t(len), "\xAB%s(%s)\xBB", name, fn_str)
                            : std::snprintf(buf, size_t(len), "\xAB%s\xBB", name);
    // snprintf returns the length it wanted, so a cut text must report len - 1.
    return written < len ? written : len - 1;
}

std::vector<std::string> stored_core_sequences;
std::vector<std::string> stored_partial_sequences;

void StoreCore(int, const char* seq, int len) {
    stored_core_sequences.emplace_back(seq ? std::string(seq, size_t(len)) : std::string());
}
int StorePartialSequence(const char* seq, int len) {
    stored_partial_sequences.emplace_back(seq ? std::string(seq, size_t(len)) : std::string());
    return 0;
}

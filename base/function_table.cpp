// The table of function-code handlers.
#include "base/function_table.h"

#include <array>
#include <cstddef>

namespace {

constexpr int NUM_CODES = 256;

// Starts as all nullptr, so an unregistered code is found to have no handler.
std::array<FunctionHandler, NUM_CODES> handlers{};

bool bIsCode(int code) {
    return code >= 0 && code < NUM_CODES;
}

}  // namespace

void RegisterFunctionHandler(int code, FunctionHandler handler) {
    // A code outside 0..255 is dropped silently; nullptr removes a handler.
    if (bIsCode(code)) handlers[std::size_t(code)] = handler;
}

FunctionHandler FindFunctionHandler(int code) {
    return bIsCode(code) ? handlers[std::size_t(code)] : nullptr;
}

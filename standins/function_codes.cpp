// Stand-in until the operations behind the remaining function codes land.
#include "standins/function_codes.h"

#include <algorithm>
#include <iterator>

#include "runtime/io.h"

namespace {

// clang-format off
constexpr int UNBUILT_CODES[] = {
    // Markers that hand text to the output link and the log
    120, 168, 169, 16,
    // Speech
    40, 41, 80, 81, 82, 83, 129, 93, 29, 10, 24,
    // Output menu
    5,
    // Pages
    140, 141, 179, 180, 181, 45, 49, 62, 59, 77, 19,
    // Sequences and themes
    182, 114, 71, 79,
    // Activities
    139, 44, 43, 60, 66, 91, 84,
    // Vocabulary lists
    212, 207,
    // User areas and maps
    20, 76, 100, 92,
    // Settings menu
    72,
    // Menus and screens
    2, 7, 9, 11, 12, 22, 30, 90, 97, 25, 151, 150, 23, 177, 96, 202, 203, 94,
    // Infrared, phone, pointer
    64, 65, 204, 142, 143, 121, 145, 146, 170, 171, 172, 189, 190,
    // Word prediction
    191, 192, 193,
};
// clang-format on

}  // namespace

int bIsUnbuiltFunction(int code) {
    return std::find(std::begin(UNBUILT_CODES), std::end(UNBUILT_CODES), code) != std::end(UNBUILT_CODES) ? 1
                                                                                                          : 0;
}

int RunUnbuiltFunction(int, int bExecute) {
    if (bExecute) ErrorBeep(0);
    return 0;
}

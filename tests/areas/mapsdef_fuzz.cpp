// Fuzz entry point for the overlay list reader: any text gives a list whose counts agree with its entries,
// whose categories lie inside the entry list, and which ends with the blank-layout category.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "screen/overlay.h"
#include "vocab/dbfiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const SVocabularyMaps maps = ParseMapsDef(std::string_view(reinterpret_cast<const char*>(data), size));
    if (maps.categories.empty() || maps.categories.back().name != BLANK_CATEGORY_NAME) __builtin_trap();
    if (maps.start_area < 1 || maps.start_area > NUM_USER_AREAS) __builtin_trap();
    int buttons = 0;
    for (const SMapEntry& entry : maps.entries) {
        if (entry.reference.size() > 500 || entry.label.size() > 500) __builtin_trap();
        if (!entry.in_category && entry.label != "nobutton") ++buttons;
    }
    if (buttons != maps.uncategorised_buttons) __builtin_trap();
    for (const SMapCategory& category : maps.categories) {
        if (category.first_entry < 0 || category.entry_count < 0 ||
            size_t(category.first_entry + category.entry_count) > maps.entries.size())
            __builtin_trap();
    }
    return 0;
}

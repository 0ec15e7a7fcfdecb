// Volume steps and levels.
#include "speech/engine/vol_table.h"

#include <array>
#include <cmath>

namespace {

// Converts between volume steps and 16-bit levels through one table, built at first use and only
// read afterwards. A change turns a flagged channel's level into a step, moves and limits that
// step, and reads the new level back, while an unflagged channel keeps its exact level.
std::array<uint32_t, VOL_STEPS> BuildTable() {
    std::array<uint32_t, VOL_STEPS> table{};
    // Step 0 keeps its initial zero; the formula would give it 2145, not silence.
    for (int step = 1; step < VOL_STEPS; ++step)
        table[static_cast<size_t>(step)] =
            static_cast<uint32_t>(std::floor(65535.0 * std::pow(10.0, -0.015 * (99 - step)) + 1e-9));
    return table;
}

const std::array<uint32_t, VOL_STEPS>& Table() {
    static const std::array<uint32_t, VOL_STEPS> table = BuildTable();
    return table;
}

uint32_t ChangeStep(uint32_t step, int amount, int operation) {
    // Signed, so that step 3 down by 5 becomes -2 and is held at 0 instead of wrapping.
    int result = static_cast<int>(step);
    switch (operation) {
        case 0:
            result = amount;
            break;
        case 1:
            result = static_cast<int>(step) + amount;
            break;
        case 2:
            result = static_cast<int>(step) - amount;
            break;
        default:
            break;
    }
    if (result < 0) result = 0;
    if (result > VOL_STEPS - 1) result = VOL_STEPS - 1;
    return static_cast<uint32_t>(result);
}

}  // namespace

uint32_t vol_step_to_level(uint32_t step) {
    return Table()[step < VOL_STEPS ? step : VOL_STEPS - 1];
}

uint32_t vol_level_to_step(uint32_t level) {
    if (level > 0xFFFF) return VOL_STEPS - 1;
    const auto& table = Table();
    uint32_t low = 0;
    uint32_t high = VOL_STEPS - 1;
    // Throughout, table[low] <= level <= table[high], so the unsigned differences at the end
    // cannot wrap.
    while (high - low > 1) {
        uint32_t middle = (low + high) / 2;
        if (table[middle] == level) return middle;
        if (table[middle] < level) {
            low = middle;
        } else {
            high = middle;
        }
    }
    if (table[high] == level) return high;
    // A tie takes the lower step: between 0 and 2220, level 1110 gives step 0 and 1111 step 1.
    return level - table[low] <= table[high] - level ? low : high;
}

uint32_t vol_apply_change(uint32_t volume, int amount, int operation, bool left, bool right) {
    uint32_t left_level = volume & 0xFFFF;
    uint32_t right_level = volume >> 16;
    if (left) left_level = vol_step_to_level(ChangeStep(vol_level_to_step(left_level), amount, operation));
    if (right) right_level = vol_step_to_level(ChangeStep(vol_level_to_step(right_level), amount, operation));
    return left_level | right_level << 16;
}

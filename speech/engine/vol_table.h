// The 100-step volume table: step 0 is silence, steps 1..99 rise by 0.3 dB up to 65535.
//
// vol_step_to_level(step) gives the 16-bit level of a step (steps above 99 read step 99);
// vol_level_to_step(level) the step of that level, or the nearest step found by bisection.
// vol_apply_change computes a two-channel volume word (left low 16 bits, right high) after an operation:
// 0 set to amount, 1 up by amount (at most 99), 2 down by amount (at least 0), other: unchanged.
#pragma once

#include <cstdint>

constexpr int VOL_STEPS = 100;

uint32_t vol_step_to_level(uint32_t step);
uint32_t vol_level_to_step(uint32_t level);
uint32_t vol_apply_change(uint32_t volume, int amount, int operation, bool left, bool right);

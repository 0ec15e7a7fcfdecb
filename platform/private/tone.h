// The square-wave bursts behind beeps and tones (used by beep.cpp; separate so it can be tested).
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

// Mono 16-bit samples of a square wave at frequency_hz lasting duration_ms at rate_hz, with soft edges.
// 0 Hz gives silence of that length; frequencies above half the rate are limited to it.
std::vector<int16_t> SynthesizeTone(uint32_t frequency_hz, uint32_t duration_ms, uint32_t rate_hz);

}  // namespace plat

// Building packets for the VTM pipe: vtm_alloc_packet(type) gives a zero-filled packet with its type word
// (frame 26 words, speaker 25, index 3, sync 1; other types: empty, no packet), vtm_send_packet writes a
// packet whole into the VTM pipe. Every word a sender leaves unwritten stays zero.
#pragma once

#include <cstdint>
#include <vector>

struct TtsEngineState;

std::vector<uint16_t> vtm_alloc_packet(uint16_t type);
void vtm_send_packet(TtsEngineState* state, const std::vector<uint16_t>& packet);

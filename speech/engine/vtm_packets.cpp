// VTM pipe packets.
#include "speech/engine/vtm_packets.h"

#include "speech/engine/tts_state.h"
#include "speech/engine/vtm_synth.h"

// A packet is made in two calls: the first sizes a zeroed vector by type and sets its head word,
// and after the sender has filled in the rest, the second writes it to the VTM pipe.
std::vector<uint16_t> vtm_alloc_packet(uint16_t type) {
    size_t words = 0;
    switch (type) {
        case VTM_PACKET_FRAME:
            words = 1 + VTM_FRAME_WORDS;
            break;
        case VTM_PACKET_SPEAKER:
            words = 1 + VTM_SPEAKER_WORDS;
            break;
        case VTM_PACKET_INDEX:
            words = 3;
            break;
        case VTM_PACKET_SYNC:
            words = 1;
            break;
        default:
            return {};
    }
    std::vector<uint16_t> packet(words, 0);
    packet[0] = type;
    return packet;
}

void vtm_send_packet(TtsEngineState* state, const std::vector<uint16_t>& packet) {
    // Empty means a type without a size above, such as VTM_PACKET_TONE; nothing is written.
    if (!packet.empty()) write_pipe(state->vtm_pipe, packet.data(), static_cast<uint32_t>(packet.size()));
}

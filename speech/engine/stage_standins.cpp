// Stand-in until the phonetics stage lands.
//
// The least PH stage that lets speech reach the synthesiser: each phoneme item
// (or a letter or digit that reaches it as text) becomes a short steady vowel
// whose phoneme value is the item's code, so visual events follow the sounds;
// word and clause boundaries between sounds become a short silence, sync
// points VTM sync packets and index marks index packets at their place among
// the frames.
#include <cctype>
#include <optional>
#include <vector>

#include "speech/engine/tts_state.h"
#include "speech/engine/vtm_packets.h"
#include "speech/engine/vtm_synth.h"

namespace {

constexpr int LETTER_FRAMES = 12;
constexpr int SILENCE_FRAMES = 6;
constexpr uint16_t PHONEME_ITEM = 0x1E00;
constexpr int PHONEME_COUNT = 57;
constexpr int FIRST_BOUNDARY = 111;  // word, phrase and clause boundaries

void WriteWords(TtsEngineState* state, TtsPipe* pipe, const uint16_t* words, uint32_t count) {
    if (!state->discard) write_pipe(pipe, words, count);
}

struct Vowel {
    uint16_t f1, f2, f3;
};

Vowel VowelOf(uint8_t character) {
    switch (std::tolower(character)) {
        case 'a':
            return {700, 1220, 2600};
        case 'e':
            return {530, 1840, 2480};
        case 'i':
        case 'y':
            return {300, 2200, 2960};
        case 'o':
            return {570, 840, 2410};
        case 'u':
        case 'w':
            return {320, 900, 2300};
        default:
            return {500, 1500, 2500};
    }
}

struct PhStandIn {
    int32_t frames_sent = 0;
    bool pause_pending = false;  // a blank or punctuation waits for the next letter
};

void SendFrames(TtsEngineState* state, PhStandIn* ph, uint8_t character, int count, bool voiced) {
    Vowel vowel = VowelOf(character);
    std::vector<uint16_t> packet = vtm_alloc_packet(VTM_PACKET_FRAME);
    uint16_t* frame = packet.data() + 1;
    frame[VTM_F1] = vowel.f1;
    frame[VTM_F2] = vowel.f2;
    frame[VTM_F3] = vowel.f3;
    frame[VTM_B1] = 60;
    frame[VTM_B2] = 90;
    frame[VTM_B3] = 150;
    frame[VTM_FZ] = 290;
    frame[VTM_FNP] = 290;
    frame[VTM_TILT] = 8;
    frame[VTM_PERIOD] = voiced ? 360 : 0;
    frame[VTM_AV] = voiced ? 52 : 0;
    frame[VTM_PHONEME] = voiced ? character : 0;
    frame[VTM_DURATION] = static_cast<uint16_t>(count);
    for (int i = 0; i < count && !state->discard; ++i) {
        vtm_send_packet(state, packet);
        ph_flush_due_index_marks(&state->index_marks, ++ph->frames_sent, state->vtm_pipe);
    }
}

void RunPhItem(TtsEngineState* state, PhStandIn* ph, const uint16_t* item, uint32_t length) {
    uint16_t head = static_cast<uint16_t>(item[0] & 0x1FFF);
    if (head == TTS_SYMBOL_SYNC) {
        const uint16_t packets[2] = {VTM_PACKET_CLAUSE_END, VTM_PACKET_SYNC};
        WriteWords(state, state->vtm_pipe, packets, 2);
        return;
    }
    if (state->discard) return;
    if ((head >> 8) == 0x1F) {
        uint16_t kind = head & 0xFF;
        bool index = kind == 8 || kind == 9 || (kind >= 19 && kind <= 22);
        if (length == 3 && index) {
            ph_add_index_mark(&state->index_marks, head, item[1], item[2], ph->frames_sent);
            ph_flush_due_index_marks(&state->index_marks, ph->frames_sent, state->vtm_pipe);
        }
        return;
    }
    if (head == TTS_BYTE_CLAUSE_END) {
        ph->pause_pending = false;
        const uint16_t clause_end = VTM_PACKET_CLAUSE_END;
        WriteWords(state, state->vtm_pipe, &clause_end, 1);
        return;
    }
    bool phone = (head & 0x1F00) == PHONEME_ITEM && (head & 0xFF) < PHONEME_COUNT && (head & 0xFF) != 0;
    bool boundary = (head & 0x1F00) == PHONEME_ITEM && (head & 0xFF) >= FIRST_BOUNDARY;
    if (phone || (head < 256 && std::isalnum(head))) {
        if (ph->pause_pending) SendFrames(state, ph, ' ', SILENCE_FRAMES, false);
        ph->pause_pending = false;
        SendFrames(state, ph, static_cast<uint8_t>(head), LETTER_FRAMES, true);
    } else if (boundary || head == ' ' || (head < 256 && std::ispunct(head))) {
        ph->pause_pending = true;
    }
}

}  // namespace

int ph_thread_main(TtsHandle* handle) {
    TtsEngineState* state = handle->state.get();
    PhStandIn ph;
    std::vector<uint16_t> speaker = vtm_alloc_packet(VTM_PACKET_SPEAKER);
    vtm_default_speaker(speaker.data() + 1);
    vtm_send_packet(state, speaker);
    handle->ready.Set();
    for (;;) {
        uint16_t item[4] = {};
        std::optional<CTtsStageBusy> busy;
        uint32_t length = ReadStageInput(state, state->ph_pipe, item, PIPE_PACKET, &busy);
        if (length == 0) return 0;
        RunPhItem(state, &ph, item, length);
    }
}

uint16_t tts_phoneme_visual_code(uint16_t phoneme) {
    return phoneme;
}

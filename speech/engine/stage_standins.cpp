// Stand-in until the in-text command parser, letter-to-sound and phonetics stages land.
//
// The least pass-through stages that let text reach the synthesiser: CMD forwards text bytes as words
// (recognising only "[:index ...]" marks and skipping other bracketed commands), LTS forwards every item,
// and PH turns each letter or digit into a short steady vowel (its phoneme value is the character, so
// visual events follow the letters), blanks and punctuation between letters into a short silence, sync
// points into VTM sync packets and index marks into index packets at their place among the frames.
#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "speech/engine/tts_state.h"
#include "speech/engine/vtm_packets.h"
#include "speech/engine/vtm_synth.h"

namespace {

constexpr size_t MAX_BRACKET = 64;
constexpr int LETTER_FRAMES = 12;
constexpr int SILENCE_FRAMES = 6;

void WriteWords(TtsEngineState* state, TtsPipe* pipe, const uint16_t* words, uint32_t count) {
    if (!state->discard) write_pipe(pipe, words, count);
}

// "[:index mark 5]" and the other index kinds become index items; other commands are dropped.
void RunBracket(TtsEngineState* state, const std::string& bracket) {
    static const struct {
        const char* kind;
        uint16_t head;
    } KINDS[] = {{"mark", 0x5F08},    {"reply", 0x5F09}, {"bookmark", 0x5F13},
                 {"wordpos", 0x5F14}, {"start", 0x5F15}, {"stop", 0x5F16}};
    const char* text = bracket.c_str();
    if (bracket.rfind(":index ", 0) != 0) return;
    text += 7;
    for (const auto& kind : KINDS) {
        size_t length = std::char_traits<char>::length(kind.kind);
        if (bracket.compare(7, length, kind.kind) != 0) continue;
        char* end = nullptr;
        long value = std::strtol(text + length, &end, 10);
        long second = std::strtol(end, nullptr, 10);
        uint16_t item[3] = {kind.head, static_cast<uint16_t>(value), static_cast<uint16_t>(second)};
        WriteWords(state, state->lts_pipe, item, 3);
        return;
    }
}

struct CmdStandIn {
    bool in_bracket = false;
    std::string bracket;
};

void RunCmdByte(TtsEngineState* state, CmdStandIn* cmd, uint8_t byte) {
    if (byte >= 128 && byte <= 130) return;
    if (byte == 255) return;
    if (cmd->in_bracket) {
        if (byte == ']') {
            cmd->in_bracket = false;
            RunBracket(state, cmd->bracket);
        } else if (cmd->bracket.size() < MAX_BRACKET) {
            cmd->bracket.push_back(static_cast<char>(byte));
        }
        return;
    }
    if (byte == '[') {
        cmd->in_bracket = true;
        cmd->bracket.clear();
        return;
    }
    uint16_t word = byte;
    WriteWords(state, state->lts_pipe, &word, 1);
    if (byte == TTS_BYTE_CLAUSE_END) {
        const uint16_t sync[2] = {TTS_SYMBOL_SYNC, ' '};
        WriteWords(state, state->lts_pipe, sync, 2);
    }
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
        if (length == 3) {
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
    if (head < 256 && std::isalnum(head)) {
        if (ph->pause_pending) SendFrames(state, ph, ' ', SILENCE_FRAMES, false);
        ph->pause_pending = false;
        SendFrames(state, ph, static_cast<uint8_t>(head), LETTER_FRAMES, true);
    } else if (head == ' ' || (head < 256 && std::ispunct(head))) {
        ph->pause_pending = true;
    }
}

}  // namespace

int cmd_thread_main(TtsHandle* handle) {
    TtsEngineState* state = handle->state.get();
    CmdStandIn cmd;
    handle->cmd_module = &cmd;
    handle->ready.Set();
    for (;;) {
        uint8_t byte = 0;
        std::optional<CTtsStageBusy> busy;
        if (ReadStageInput(state, state->cmd_pipe, &byte, 1, &busy) == 0) {
            handle->cmd_module = nullptr;
            return 0;
        }
        if (state->discard) {
            cmd = CmdStandIn{};
            continue;
        }
        RunCmdByte(state, &cmd, byte);
    }
}

int ls_thread_main(TtsHandle* handle) {
    TtsEngineState* state = handle->state.get();
    // Until the letter-to-sound stage lands there is no main dictionary to require.
    int result = ls_load_engine_dictionaries(handle, false);
    if (result != 0) return result;
    handle->ready.Set();
    for (;;) {
        uint16_t item[4] = {};
        std::optional<CTtsStageBusy> busy;
        uint32_t length = ReadStageInput(state, state->lts_pipe, item, PIPE_PACKET, &busy);
        if (length == 0) return 0;
        WriteWords(state, state->ph_pipe, item, length);
    }
}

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

void cmd_reset_module(TtsHandle* handle, bool full) {
    if (auto* cmd = static_cast<CmdStandIn*>(handle->cmd_module.load())) *cmd = CmdStandIn{};
    if (full) handle->state->phoneme_mode = 5;
}

void ls_reset_module(TtsHandle*, bool) {}

uint16_t tts_phoneme_visual_code(uint16_t phoneme) {
    return phoneme;
}

// The ten built-in speakers, the voice parameters that the define-voice command changes, and the voice
// packet that tells the synthesiser about the current speaker.
//
// The built-in speakers are the tables of ph_voice_data.h (data/speech/voice/speakers.txt): one for
// output above 8762 samples per second and one for lower rates (its fixed resonators stay below the
// Nyquist frequency).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "speech/engine/ph_state.h"
#include "speech/engine/ph_voice_data.h"
#include "speech/engine/vtm_packets.h"

namespace {

constexpr uint32_t LOW_RATE_LIMIT = 8762;

struct Limit {
    int16_t min, max;
};

// sx sm as ap pr br ri nf la hs f4 b4 f5 b5 f7 f8 gf gh gv gn g1 g2 g3 g4 g5 ft bf lx qu hr sr gs spare nr
constexpr Limit LIMITS[PH_SPEAKER_PARAMS] = {
    {0, 1},       {0, 100},     {0, 200},  {50, 350},    {0, 250},        {0, 72},      {0, 100},
    {0, 100},     {0, 100},     {65, 145}, {2000, 6000}, {100, 6000},     {2500, 6000}, {100, 6000},
    {2500, 6000}, {2500, 6000}, {0, 87},   {0, 87},      {0, 87},         {0, 87},      {0, 87},
    {0, 87},      {0, 87},      {0, 87},   {0, 87},      {0, 100},        {0, 90},      {0, 100},
    {0, 100},     {2, 100},     {1, 100},  {0, 100},     {-32768, 32767}, {0, 8}};

int ClampParam(int number, int value) {
    return std::clamp(value, static_cast<int>(LIMITS[number].min), static_cast<int>(LIMITS[number].max));
}

int32_t GlottalClosure(int gs) {
    if (gs <= 0) return 0;
    if (gs <= 95) return 2850 - 30 * gs;
    return gs - 95;
}

// A fixed resonator scaled by the head size; at 6000 it stays off, above 4950 it is switched off.
void ScaleResonator(int frequency, int bandwidth, int32_t head, uint16_t* out_frequency,
                    uint16_t* out_bandwidth) {
    int32_t scaled = frequency == 6000 ? 6000 : frequency * head / 4096;
    if (scaled > 4950) {
        *out_frequency = 6000;
        *out_bandwidth = 6000;
        return;
    }
    *out_frequency = static_cast<uint16_t>(scaled);
    *out_bandwidth = static_cast<uint16_t>(bandwidth);
}

}  // namespace

int ph_param_min(int number) {
    return LIMITS[number].min;
}

int ph_param_max(int number) {
    return LIMITS[number].max;
}

const int16_t* ph_builtin_speaker(int speaker, uint32_t sample_rate) {
    speaker = std::clamp(speaker, 0, PH_SPEAKERS - 1);
    return ph_builtin_speakers[sample_rate > LOW_RATE_LIMIT ? 0 : 1][speaker];
}

void ph_set_voice_param(PhState* state, int number, int value) {
    if (number < 0 || number >= PH_VOICE_PARAMS) return;
    if (!state->absolute_voice)
        value += ph_builtin_speaker(state->speaker_number, state->engine->sample_rate)[number];
    state->speaker[number] = static_cast<int16_t>(ClampParam(number, value));
    state->voice_changed = true;
}

void ph_load_speaker(PhState* state, int speaker) {
    speaker = std::clamp(speaker, 0, PH_SPEAKERS - 1);
    std::memcpy(state->speaker, ph_builtin_speaker(speaker, state->engine->sample_rate),
                sizeof state->speaker);
    state->speaker_number = speaker;
    state->voice_changed = true;
    ph_derive_speaker_values(state);
}

void ph_save_speaker(PhState* state) {
    std::memcpy(state->saved_speaker, state->speaker, sizeof state->speaker);
}

void ph_derive_speaker_values(PhState* state) {
    const int16_t* p = state->speaker;
    PhSpeakerValues& v = state->voice;
    v.assertiveness = p[VP_AS] * 41;
    v.filter_coef = p[VP_QU] * 15 + 1500;
    v.hat_rise = p[VP_HR] * 10;
    v.stress_rise = p[VP_SR];
    v.baseline_fall = p[VP_BF] * 10;
    v.average_pitch = p[VP_AP] * 10;
    v.pitch_range = p[VP_PR] * 41;
    v.lax = p[VP_LX] * 41;
    v.smoothness = p[VP_SM] / 4;
    v.tilt_with_pitch = p[VP_FT];
    v.breath_factor = p[VP_BR] * p[VP_BR] / 2 + 4096;
    v.glottal_closure = GlottalClosure(p[VP_GS]);
    v.male = p[VP_SX] == 1;
}

void ph_build_voice_packet(const PhState* state, uint16_t words[VTM_SPEAKER_WORDS]) {
    const int16_t* p = state->speaker;
    auto word = [](int value) { return static_cast<uint16_t>(value); };
    int32_t head = 8200 - 41 * p[VP_HS];
    std::fill(words, words + VTM_SPEAKER_WORDS, 0);
    ScaleResonator(p[VP_F4], p[VP_B4], head, &words[0], &words[1]);
    ScaleResonator(p[VP_F5], p[VP_B5], head, &words[2], &words[3]);
    const int from_params[] = {VP_F7, VP_F8, VP_LA, VP_G1, VP_G2, VP_G3, VP_G4, VP_G5};
    int w = 4;
    for (int number : from_params)
        words[w++] = word(p[number]);
    words[w++] = word(20000 - 160 * p[VP_RI]);
    words[w++] = word(4 * p[VP_NF]);
    words[w++] = word(p[VP_BR] + 9);
    words[w++] = word(head);
    for (int number : {VP_GF, VP_GN, VP_GV, VP_GH})
        words[w++] = word(p[number]);
    ++w;  // left as built
    words[w++] = word(p[VP_SPARE]);
    words[w] = word(p[VP_SPEAKER]);
}

void ph_send_voice(PhState* state) {
    ph_derive_speaker_values(state);
    std::vector<uint16_t> packet = vtm_alloc_packet(VTM_PACKET_SPEAKER);
    ph_build_voice_packet(state, packet.data() + 1);
    if (!state->engine->discard) vtm_send_packet(state->engine, packet);
}

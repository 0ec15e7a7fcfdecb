// The ten built-in speakers, the voice parameters that the define-voice command changes, and the voice
// packet that tells the synthesiser about the current speaker.
//
// Each built-in speaker is a base set plus the speaker's own differences; there is one base set for
// output above 8762 samples per second and one for lower rates (its fixed resonators stay below the
// Nyquist frequency).
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "speech/engine/ph_state.h"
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

// The base sets: a plain adult male voice. Gains are dB words of the synthesiser (87 = unity).
//                                sx sm  as   ap   pr br ri nf la  hs    f4   b4    f5   b5    f7    f8
constexpr int16_t BASE_HIGH[PH_SPEAKER_PARAMS] = {
    1, 3, 100, 122, 100, 0, 70, 5, 0, 100, 3300, 250, 3850, 330, 4400, 3800,
    // gf gh gv gn g1  g2  g3  g4  g5  ft bf lx qu hr sr gs
    60, 62, 80, 87, 87, 87, 86, 82, 80, 30, 18, 0, 40, 18, 32, 0,
    // spare, number
    0, 0};
constexpr int16_t BASE_LOW[PH_SPEAKER_PARAMS] = {1,    3,   100,  122,  100, 0,  70, 5,  0,  100, 3250, 250,
                                                 3700, 300, 3600, 3400, 60,  62, 80, 87, 87, 87,  86,   82,
                                                 80,   30,  18,   0,    40,  18, 32, 0,  0,  0};

// Differences of each speaker from the base set (the same for both rate ranges).
//   p Paul: the base voice; b Betty: adult female; h Harry: large, low male; f Frank: older, breathy male;
//   d Dennis: soft male with a wide range; k Kit: child; u Ursula: bright female; r Rita: low, breathy
//   female; w Wendy: whispering female; v Val: low female.
//                                   sx  sm  as   ap   pr  br  ri  nf la  hs  f4..f8           gf..g5
constexpr int16_t SPEAKER_DELTAS[PH_SPEAKERS][PH_SPEAKER_PARAMS] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {-1, 1, -35, 86, 40, 0, -30, 0, 0,  0,  0, 0,  0,  0,   0, 0, 0,
     0,  0, 0,   0,  0,  0, 0,   0, 10, -8, 0, 15, -4, -12, 0, 0, 1},
    {0, 9, 0, -33, -20, 0, 16, 0, 2, 15, 0, 0,   0, 0,  0, 0, 0,
     0, 0, 0, 0,   0,   0, 0,  0, 0, 4,  0, -30, 2, -2, 0, 0, 2},
    {0, 47, -35, 33, -10, 50, -30, 0, 0, 5, 0,  0,   0, 0,   0, 0, 0,
     4, 0,  0,   0,  0,   0,  0,   0, 0, 0, 80, -40, 2, -10, 0, 0, 3},
    {0, 43, 0, -12, 35, 38, -70, 0, 0, 5, 0, 0,   0, 0,   0, 0, 0,
     2, 0,  0, 0,   0,  0,  0,   0, 0, 0, 0, -20, 4, -10, 0, 0, 4},
    {-1, 2, -35, 184, -20, 47, -30, 0, 0,  -20, 0, 0,  0, 0, 0, 0, 0,
     0,  0, 0,   0,   0,   0,  0,   0, 10, -8,  0, 15, 2, 0, 0, 0, 5},
    {-1, 57, 0, 118, 35, 0, 30, 0, 0,  -5, 0, 0,  0, 0,  0, 0, 0,
     0,  0,  0, 0,   0,  0, 0,  0, 10, -8, 0, 15, 0, -2, 0, 0, 6},
    {-1, 21, -35, -16, -20, 46, -50, 0, 0, 5,  0,  0, 0, 0,   0, 0, 0,
     2,  0,  0,   0,   0,   0,  0,   0, 0, -8, 40, 0, 7, -10, 0, 0, 7},
    {-1, 97,  -50, 78, 75, 55, -19, 0, 0, 0,  0,  0, 0,  0,   0, 0, 0,
     8,  -10, 0,   0,  0,  0,  0,   0, 0, -8, 60, 0, -8, -22, 0, 0, 8},
    {-1, 21, -35, -7, 0, 0, -50, 0, 0, 0,  0, 0, 0, 0,  0, 0, 0,
     0,  0,  0,   0,  0, 0, 0,   0, 0, -8, 0, 0, 2, -7, 0, 0, 8},
};

void SetSpeakerTable(int16_t out[PH_SPEAKER_PARAMS], const int16_t* base, const int16_t* delta) {
    for (int i = 0; i < PH_SPEAKER_PARAMS; ++i)
        out[i] = static_cast<int16_t>(base[i] + delta[i]);
}

struct BuiltInSpeakers {
    int16_t high[PH_SPEAKERS][PH_SPEAKER_PARAMS];
    int16_t low[PH_SPEAKERS][PH_SPEAKER_PARAMS];
    BuiltInSpeakers() {
        for (int s = 0; s < PH_SPEAKERS; ++s) {
            SetSpeakerTable(high[s], BASE_HIGH, SPEAKER_DELTAS[s]);
            SetSpeakerTable(low[s], BASE_LOW, SPEAKER_DELTAS[s]);
        }
    }
};

const BuiltInSpeakers& Speakers() {
    static const BuiltInSpeakers speakers;
    return speakers;
}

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
    const BuiltInSpeakers& speakers = Speakers();
    speaker = std::clamp(speaker, 0, PH_SPEAKERS - 1);
    return sample_rate > LOW_RATE_LIMIT ? speakers.high[speaker] : speakers.low[speaker];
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

// Stand-in until the parameter tracks, transition rules and voicing-period generator land.
//
// The least frame making that lets the phonetic stage be heard: each phone has one steady target (three
// formants, voicing, frication and aspiration), the formants glide linearly from the previous phone's
// values over the first frames of a phone, stops are a silent closure with a short burst, and the pitch
// follows the clause's step, reset and impulse commands around the speaker's average pitch with a
// gentle declination.
#include <algorithm>

#include "speech/engine/ls_tables.h"
#include "speech/engine/ph_state.h"

namespace {

constexpr int GLIDE_FRAMES = 5;
constexpr int BURST_FRAMES = 2;

struct Target {
    int16_t f1, f2, f3;
    uint8_t av;         // voicing, dB
    uint8_t high, mid;  // frication in the high (slots 5, 6) and mid (slots 3, 4) parallel branches, dB
    uint8_t flat;       // frication straight to the output, dB
};

// By phone code; formants in Hz (adult male), amplitudes in dB words of the synthesiser.
constexpr Target TARGETS[LS_PHONEME_COUNT] = {
    {500, 1500, 2500, 0, 0, 0, 0},   {310, 2020, 2960, 60, 0, 0, 0},  {400, 1800, 2570, 60, 0, 0, 0},
    {480, 1900, 2550, 60, 0, 0, 0},  {530, 1680, 2500, 60, 0, 0, 0},  {620, 1660, 2430, 60, 0, 0, 0},
    {700, 1220, 2600, 60, 0, 0, 0},  {660, 1400, 2550, 60, 0, 0, 0},  {640, 1230, 2550, 60, 0, 0, 0},
    {620, 1220, 2550, 60, 0, 0, 0},  {600, 990, 2570, 60, 0, 0, 0},   {540, 1000, 2300, 60, 0, 0, 0},
    {550, 1100, 2400, 60, 0, 0, 0},  {450, 1100, 2350, 60, 0, 0, 0},  {350, 1000, 2200, 60, 0, 0, 0},
    {470, 1270, 1540, 60, 0, 0, 0},  {300, 1600, 2400, 60, 0, 0, 0},  {550, 1260, 2470, 56, 0, 0, 0},
    {420, 1680, 2520, 56, 0, 0, 0},  {350, 1900, 1900, 60, 0, 0, 0},  {520, 1650, 1800, 60, 0, 0, 0},
    {680, 1200, 1700, 60, 0, 0, 0},  {550, 950, 1700, 60, 0, 0, 0},   {400, 1150, 1600, 60, 0, 0, 0},
    {290, 610, 2150, 56, 0, 0, 0},   {260, 2070, 3020, 56, 0, 0, 0},  {310, 1060, 1380, 56, 0, 0, 0},
    {310, 1050, 2880, 56, 0, 0, 0},  {500, 1500, 2500, 0, 0, 0, 0},   {490, 1180, 1600, 56, 0, 0, 0},
    {450, 800, 2850, 56, 0, 0, 0},   {480, 1270, 2130, 52, 0, 0, 0},  {480, 1340, 2470, 52, 0, 0, 0},
    {480, 2000, 2900, 52, 0, 0, 0},  {450, 800, 2850, 56, 0, 0, 0},   {300, 1600, 2600, 46, 0, 0, 40},
    {480, 1340, 2470, 52, 0, 0, 0},  {340, 1100, 2080, 0, 0, 0, 50},  {220, 1100, 2080, 46, 0, 0, 44},
    {320, 1290, 2540, 0, 0, 0, 46},  {270, 1290, 2540, 46, 0, 0, 38}, {320, 1390, 2530, 0, 56, 0, 0},
    {240, 1520, 2480, 46, 50, 0, 0}, {300, 1840, 2750, 0, 0, 56, 0},  {300, 1840, 2750, 46, 0, 50, 0},
    {400, 1100, 2150, 0, 0, 0, 56},  {200, 1100, 2150, 0, 0, 0, 50},  {400, 1600, 2600, 0, 54, 0, 0},
    {200, 1600, 2600, 0, 50, 0, 0},  {300, 1990, 2850, 0, 0, 54, 0},  {200, 1990, 2850, 0, 0, 50, 0},
    {300, 1600, 2600, 50, 0, 0, 0},  {400, 1600, 2600, 0, 0, 0, 0},   {400, 1400, 2450, 30, 0, 0, 0},
    {350, 1800, 2820, 0, 0, 56, 0},  {260, 1800, 2820, 40, 0, 50, 0}, {300, 1600, 2600, 50, 0, 0, 0}};

struct StandInTracks {
    int16_t from[3] = {500, 1500, 2500};
    int16_t now[3] = {500, 1500, 2500};
    int command = 0;
    int until_command = 0;
    int32_t steps = 0;
    int32_t impulse = 0;
    int32_t clause_frame = 0;
    bool aspirate = false;
};

StandInTracks& Tracks(const PhState* state) {
    static thread_local const PhState* owner = nullptr;
    static thread_local StandInTracks tracks;
    if (owner != state) {
        owner = state;
        tracks = StandInTracks{};
    }
    return tracks;
}

uint8_t CurrentCode(const PhState* state) {
    return state->phones.code[std::clamp(state->phone_index, 0, std::max(0, state->phones.count - 1))];
}

const Target& TargetOf(const PhState* state, int index) {
    if (index < 0 || index >= state->phones.count) return TARGETS[0];
    uint8_t code = state->phones.code[index];
    if (code == PH_SIL || code == PH_HX) {
        int next = index + 1 < state->phones.count ? state->phones.code[index + 1] : uint8_t{PH_SIL};
        return TARGETS[next];
    }
    return TARGETS[code];
}

void TakeCommands(const PhState* state, StandInTracks* t) {
    while (t->command < state->pitch_command_count && t->until_command <= 0) {
        const PhPitchCommand& c = state->pitch_commands[t->command++];
        if (c.kind == PITCH_STEP) t->steps += c.amplitude;
        if (c.kind == PITCH_RESET) t->steps = 0;
        if (c.kind == PITCH_IMPULSE) t->impulse += c.amplitude;
        if (t->command < state->pitch_command_count)
            t->until_command += state->pitch_commands[t->command].time;
    }
    --t->until_command;
}

}  // namespace

void ph_setup_phone(PhState* state) {
    StandInTracks& t = Tracks(state);
    std::copy(t.now, t.now + 3, t.from);
    if (state->phone_index == 0) {
        t.command = 0;
        t.until_command = state->pitch_command_count > 0 ? state->pitch_commands[0].time : 0;
        t.steps = 0;
        t.impulse = 0;
        t.clause_frame = 0;
    }
    uint8_t previous = state->phone_index > 0 ? state->phones.code[state->phone_index - 1] : uint8_t{PH_SIL};
    uint16_t previous_features = ph_phone_features(previous);
    t.aspirate = (previous_features & PHF_STOP) && !(previous_features & PHF_VOICED) &&
                 (ph_phone_features(CurrentCode(state)) & PHF_SONORANT);
}

void ph_voicing_period(PhState* state) {
    StandInTracks& t = Tracks(state);
    TakeCommands(state, &t);
    t.impulse = t.impulse * 15 / 16;
    int32_t frames = std::max(1, state->clause.total / 71);
    int32_t declination = 150 * t.clause_frame++ / frames;
    int32_t contour = 1000 + t.steps + t.impulse - declination;
    int32_t pitch = state->voice.average_pitch + state->voice.pitch_range * (contour - 1000) / 4096;
    pitch = std::clamp(pitch, 500, 5121);
    state->frame[VTM_PERIOD] = static_cast<uint16_t>(400 * 1000 / pitch);
}

void ph_frame_values(PhState* state) {
    StandInTracks& t = Tracks(state);
    uint16_t* f = state->frame;
    int index = state->phone_index;
    const Target& target = TargetOf(state, index);
    uint8_t code = CurrentCode(state);
    uint16_t features = ph_phone_features(code);
    int glide = std::min(GLIDE_FRAMES, std::max(1, static_cast<int>(state->phone_duration)));
    int step = std::min(state->frame_in_phone + 1, glide);
    const int16_t goal[3] = {target.f1, target.f2, target.f3};
    for (int k = 0; k < 3; ++k)
        t.now[k] = static_cast<int16_t>(t.from[k] + (goal[k] - t.from[k]) * step / glide);
    f[VTM_F1] = static_cast<uint16_t>(t.now[0]);
    f[VTM_F2] = static_cast<uint16_t>(t.now[1]);
    f[VTM_F3] = static_cast<uint16_t>(t.now[2]);
    f[VTM_B1] =
        static_cast<uint16_t>(((features & PHF_NASAL) ? 100 : 60) * state->voice.breath_factor / 4096);
    f[VTM_B2] = 90;
    f[VTM_B3] = 150;
    f[VTM_FZ] = (features & PHF_NASAL) ? 400 : 290;
    f[VTM_FNP] = 290;
    f[VTM_CLOSURE] = static_cast<uint16_t>(state->voice.glottal_closure);
    bool stop = (features & PHF_STOP) != 0;
    bool sounding = !stop || state->frame_in_phone >= state->phone_duration - BURST_FRAMES;
    uint8_t av = TARGETS[code].av;
    if (stop && (features & PHF_VOICED) && !sounding) av = 0;
    bool aspiration = code == PH_HX || (t.aspirate && state->frame_in_phone < 3);
    f[VTM_AV] = aspiration ? 0 : av;
    f[VTM_ASPIRATION] = aspiration ? 56 : 0;
    f[VTM_A2] = 0;
    f[VTM_A3] = sounding ? target.mid : 0;
    f[VTM_A4] = sounding ? target.mid : 0;
    f[VTM_A5] = sounding ? target.high : 0;
    f[VTM_A6] = sounding ? target.high : 0;
    f[VTM_BYPASS] = sounding ? target.flat : 0;
    f[VTM_TILT] = static_cast<uint16_t>(std::clamp(8 + state->voice.smoothness, 1, 31));
}

uint16_t tts_phoneme_visual_code(uint16_t phoneme) {
    return phoneme;
}

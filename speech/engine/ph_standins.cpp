// Stand-in until the phonetics stage's input conversion, durations and speakers land: the phone
// features, inherent durations and voice-parameter limits that the frame making reads. Goes when
// ph_input.cpp, ph_durations.cpp and ph_speakers.cpp define them.
#include "speech/engine/ph_state.h"

namespace {

constexpr uint16_t FEATURES[57] = {
    0x10,   0x1F,   0x1F,   0x1F,   0x1F,   0x1F,   0x1F,  0x1F,  0x1F, 0x1F, 0x1F, 0x1F,  // _ .. ow
    0x1F,   0x1F,   0x1F,   0x1F,   0x41F,  0x1F,   0x1F,  0x1F,  0x1F, 0x1F, 0x1F, 0x1F,  // oy .. ur
    0x71A,  0x71A,  0x71A,  0x71A,  0x100,  0x31A,  0x31A,                                 // w .. lx
    0x259A, 0x259A, 0x259A, 0x1B,   0x2962, 0x249B,                                        // m .. en
    0x120,  0x122,  0x120,  0x122,  0x120,  0x122,  0x120, 0x122,                          // f .. zh
    0x2960, 0x2962, 0x2960, 0x2962, 0x2960, 0x2962,                                        // p .. g
    0x2122, 0x2962, 0x2002, 0x2920, 0x2922, 0x2120,                                        // dx .. df
};

constexpr int16_t INHERENT_MS[57] = {
    305, 170, 160, 200, 160, 230, 240, 250, 260, 160, 240, 220, 220, 170, 210, 180, 230, 120, 120,
    230, 250, 250, 250, 230, 60,  75,  65,  75,  70,  120, 100, 70,  65,  80,  160, 60,  150, 100,
    70,  100, 60,  115, 75,  115, 70,  85,  80,  85,  80,  90,  90,  30,  70,  30,  160, 100, 30};

constexpr int16_t PARAM_MIN[PH_VOICE_PARAMS] = {0,   0,    0,   50,   0,    0, 0, 0, 0, 65, 2000,
                                                100, 2500, 100, 2500, 2500, 0, 0, 0, 0, 0,  0,
                                                0,   0,    0,   0,    0,    0, 0, 2, 1, 0};
constexpr int16_t PARAM_MAX[PH_VOICE_PARAMS] = {1,    100,  200,  350,  250,  72,  100, 100, 100, 145, 6000,
                                                6000, 6000, 6000, 6000, 6000, 87,  87,  87,  87,  87,  87,
                                                87,   87,   87,   100,  90,   100, 100, 100, 100, 100};

}  // namespace

uint16_t ph_phone_features(int code) {
    return code >= 0 && code < 57 ? FEATURES[code] : 0;
}

int ph_inherent_ms(int code) {
    return code >= 0 && code < 57 ? INHERENT_MS[code] : 0;
}

int ph_param_min(int number) {
    return number >= 0 && number < PH_VOICE_PARAMS ? PARAM_MIN[number] : -32768;
}

int ph_param_max(int number) {
    return number >= 0 && number < PH_VOICE_PARAMS ? PARAM_MAX[number] : 32767;
}

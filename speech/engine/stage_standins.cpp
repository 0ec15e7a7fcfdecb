// Stand-in until the engine's phoneme table gives each phoneme its visual code.
#include "speech/engine/tts_state.h"

uint16_t tts_phoneme_visual_code(uint16_t phoneme) {
    return phoneme;
}

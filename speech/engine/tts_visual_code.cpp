// The engine's phoneme table carries no mouth-shape codes of its own, so a phoneme's visual code is its
// phoneme value: a client that draws mouths maps the values it knows.
#include "speech/engine/tts_state.h"

uint16_t tts_phoneme_visual_code(uint16_t phoneme) {
    return phoneme;
}

// Changing the engine's output volume by steps of the volume table.
#include "speech/engine/tts_state.h"
#include "speech/engine/vol_table.h"

// Both calls build one volume word for the two channels and hand it to the audio output, and both
// return 0 when there is none.
int vol_change_output(TtsHandle* handle, int amount, int operation, bool left, bool right) {
    if (!handle->audio) return 0;
    uint32_t volume = 0;
    // A channel that is not flagged keeps its level from this word, so a failed read must end
    // here.
    int result = audio_get_volume(handle->audio, &volume);
    if (result != 0) return result;
    return audio_set_volume(handle->audio, vol_apply_change(volume, amount, operation, left, right));
}

int vol_set_output_steps(TtsHandle* handle, int left_step, int right_step) {
    if (!handle->audio || left_step < 0 || left_step >= VOL_STEPS || right_step < 0 ||
        right_step >= VOL_STEPS)
        return 0;
    // Steps 99 and 0 give 0x0000FFFF.
    uint32_t volume = vol_step_to_level(static_cast<uint32_t>(left_step)) |
                      vol_step_to_level(static_cast<uint32_t>(right_step)) << 16;
    return audio_set_volume(handle->audio, volume);
}

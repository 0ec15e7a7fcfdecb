// Master mixer: the "Master" playback volume of ALSA's "default" card, or a volume kept in the process
// when there is no such control (null and WAV back ends, machines without a mixer).
#include <alsa/asoundlib.h>

#include <atomic>

#include "platform/audio.h"

namespace plat {
namespace {

std::atomic<uint32_t> kept_master_volume{0xFFFFFFFF};

// Runs the action on the Master element; false when the back end or the card has none.
template <typename Action>
bool WithMasterElement(Action action) {
    if (GetAudioBackend() != "alsa") return false;
    snd_mixer_t* mixer = nullptr;
    if (snd_mixer_open(&mixer, 0) < 0) return false;
    bool done = false;
    if (snd_mixer_attach(mixer, "default") >= 0 && snd_mixer_selem_register(mixer, nullptr, nullptr) >= 0 &&
        snd_mixer_load(mixer) >= 0) {
        snd_mixer_selem_id_t* id = nullptr;
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_name(id, "Master");
        snd_mixer_elem_t* element = snd_mixer_find_selem(mixer, id);
        if (element && snd_mixer_selem_has_playback_volume(element)) done = action(element);
    }
    snd_mixer_close(mixer);
    return done;
}

uint32_t ToLevel(long value, long min, long max) {
    if (max <= min) return 0;
    return static_cast<uint32_t>((value - min) * 65535 / (max - min));
}

long FromLevel(uint32_t level, long min, long max) {
    return min + static_cast<long>(level) * (max - min) / 65535;
}

}  // namespace

int GetMasterVolume(uint32_t* volume) {
    bool read = WithMasterElement([&](snd_mixer_elem_t* element) {
        long min = 0, max = 0, left = 0, right = 0;
        snd_mixer_selem_get_playback_volume_range(element, &min, &max);
        if (snd_mixer_selem_get_playback_volume(element, SND_MIXER_SCHN_FRONT_LEFT, &left) < 0) return false;
        if (snd_mixer_selem_get_playback_volume(element, SND_MIXER_SCHN_FRONT_RIGHT, &right) < 0)
            right = left;
        *volume = ToLevel(left, min, max) | ToLevel(right, min, max) << 16;
        return true;
    });
    if (!read) *volume = kept_master_volume;
    return WAVE_OK;
}

int SetMasterVolume(uint32_t volume) {
    kept_master_volume = volume;
    WithMasterElement([&](snd_mixer_elem_t* element) {
        long min = 0, max = 0;
        snd_mixer_selem_get_playback_volume_range(element, &min, &max);
        snd_mixer_selem_set_playback_volume(element, SND_MIXER_SCHN_FRONT_LEFT,
                                            FromLevel(volume & 0xFFFF, min, max));
        snd_mixer_selem_set_playback_volume(element, SND_MIXER_SCHN_FRONT_RIGHT,
                                            FromLevel(volume >> 16, min, max));
        return true;
    });
    return WAVE_OK;
}

}  // namespace plat

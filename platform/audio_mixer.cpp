// Master mixer: the "Master" playback volume of ALSA's "default" card, or a volume kept in the process
// when there is no such control (null and WAV back ends, machines without a mixer). The value is a linear
// share of full level (MasterVolumeGain); it is put on the card in decibels when its control tells its range
// in decibels, else on the control's raw steps.
#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/audio.h"
#include "platform/private/audio_sink.h"

namespace plat {
namespace {

std::atomic<uint32_t> kept_master_volume{0xFFFFFFFF};

// Runs the action on the Master element; false when the back end or the card has none.
template <typename Action>
bool WithMasterElement(Action action) {
    if (GetAudioBackend() != "alsa") return false;
    SilenceAlsaErrors();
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

// The level of a value (1..65535) in hundredths of a decibel below full (0 for 65535), and back.
long CentiDbBelowFull(uint32_t value) {
    return std::lround(-2000 * std::log10(static_cast<double>(value) / 65535));
}

uint32_t ValueOfCentiDbBelowFull(long below_full) {
    const double value = 65535 * std::pow(10.0, -static_cast<double>(below_full) / 2000);
    return static_cast<uint32_t>(std::clamp(std::lround(value), 1L, 65535L));
}

bool HasDbRange(snd_mixer_elem_t* element, long* min_db, long* max_db) {
    return snd_mixer_selem_get_playback_dB_range(element, min_db, max_db) >= 0 && *min_db < *max_db;
}

long ReadChannel(snd_mixer_elem_t* element, snd_mixer_selem_channel_id_t channel, long fallback) {
    long value = fallback;
    return snd_mixer_selem_get_playback_volume(element, channel, &value) < 0 ? fallback : value;
}

uint32_t ToLevel(long value, long min, long max) {
    if (max <= min) return 0;
    return static_cast<uint32_t>((value - min) * 65535 / (max - min));
}

long FromLevel(uint32_t level, long min, long max) {
    return min + static_cast<long>(level) * (max - min) / 65535;
}

}  // namespace

double MasterVolumeGain(uint32_t value) {
    return static_cast<double>(std::min<uint32_t>(value, 65535)) / 65535;
}

int GetMasterVolume(uint32_t* volume) {
    bool read = WithMasterElement([&](snd_mixer_elem_t* element) {
        long min = 0, max = 0, min_db = 0, max_db = 0;
        snd_mixer_selem_get_playback_volume_range(element, &min, &max);
        long left = 0;
        if (snd_mixer_selem_get_playback_volume(element, SND_MIXER_SCHN_FRONT_LEFT, &left) < 0) return false;
        const long right = ReadChannel(element, SND_MIXER_SCHN_FRONT_RIGHT, left);
        if (!HasDbRange(element, &min_db, &max_db)) {
            *volume = ToLevel(left, min, max) | ToLevel(right, min, max) << 16;
            return true;
        }
        auto level = [&](long raw) -> uint32_t {
            long db = 0;
            if (raw <= min || snd_mixer_selem_ask_playback_vol_dB(element, raw, &db) < 0) return 0;
            return ValueOfCentiDbBelowFull(max_db - db);
        };
        *volume = level(left) | level(right) << 16;
        return true;
    });
    if (!read) *volume = kept_master_volume;
    return WAVE_OK;
}

int SetMasterVolume(uint32_t volume) {
    kept_master_volume = volume;
    WithMasterElement([&](snd_mixer_elem_t* element) {
        long min = 0, max = 0, min_db = 0, max_db = 0;
        snd_mixer_selem_get_playback_volume_range(element, &min, &max);
        const bool in_db = HasDbRange(element, &min_db, &max_db);
        auto set = [&](snd_mixer_selem_channel_id_t channel, uint32_t value) {
            if (!in_db)
                snd_mixer_selem_set_playback_volume(element, channel, FromLevel(value, min, max));
            else if (value == 0)
                snd_mixer_selem_set_playback_volume(element, channel, min);
            else
                snd_mixer_selem_set_playback_dB(element, channel,
                                                std::max(min_db, max_db - CentiDbBelowFull(value)), 0);
        };
        set(SND_MIXER_SCHN_FRONT_LEFT, volume & 0xFFFF);
        set(SND_MIXER_SCHN_FRONT_RIGHT, volume >> 16);
        return true;
    });
    return WAVE_OK;
}

}  // namespace plat

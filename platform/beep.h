// Beeps and tones, made audible through ALSA.
//
// PlayMessageBeep(BEEP_EXCLAMATION) and PlayTone(880, 200) return at once: the sound is synthesized and
// played by a small worker thread on the "default" ALSA device, one sound after another. When
// ZEPH_AUDIO=null is set or no device opens, nothing is heard and the sound is logged. Every sound asked for
// is also kept in a short log that tests read (GetSoundLog). Any thread may call these functions;
// StopSound() (at shutdown) ends the worker.
#pragma once

#include <cstdint>
#include <vector>

namespace plat {

// MessageBeep kinds (Win32 values).
constexpr uint32_t BEEP_SIMPLE = 0xFFFFFFFFu;
constexpr uint32_t BEEP_OK = 0x00;
constexpr uint32_t BEEP_ERROR = 0x10;
constexpr uint32_t BEEP_QUESTION = 0x20;
constexpr uint32_t BEEP_EXCLAMATION = 0x30;
constexpr uint32_t BEEP_INFORMATION = 0x40;

void PlayMessageBeep(uint32_t kind);
// A square-wave burst. 0 Hz (or a zero duration) is a silent pause of that length, never a division by
// zero; frequencies are limited to what the output can carry.
void PlayTone(uint32_t frequency_hz, uint32_t duration_ms);

struct SSoundRecord {
    bool is_beep = false;       // PlayMessageBeep when true, PlayTone otherwise
    uint32_t beep_kind = 0;     // BEEP_* for beeps
    uint32_t frequency_hz = 0;  // tones
    uint32_t duration_ms = 0;   // tones
};

// The most recent sounds asked for (at most 256), oldest first.
std::vector<SSoundRecord> GetSoundLog();
void ClearSoundLog();

// Waits for the sound playing now and ends the worker; later sounds start it again.
void StopSound();

}  // namespace plat

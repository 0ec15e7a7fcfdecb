// The PC master volume: the device's speech volume (status.Volume, 0..20) applied to the sound card's
// master volume before every utterance, and the volume found at start put back at the end.
//
//     master_volume.Open();      // at speech start-up: remembers the volume found
//     SetMasterVolume(10);       // 36,260 of 65,535 on both channels
//     master_volume.Close();     // at shutdown: the volume found at start again
#pragma once

#include <cstdint>

class CMasterVolume {
public:
    // Remembers the current master volume; false when there is no mixer (then nothing is ever written).
    bool Open();
    // Puts the remembered volume back.
    void Close();
    bool bIsOpen() const { return m_bOpen; }
    // One value for both channels, 0..65535.
    void SetVolume(uint32_t value);
    bool GetVolume(uint32_t* value) const;

private:
    bool m_bOpen = false;
    uint32_t m_start_volume = 0;
};

extern CMasterVolume master_volume;

// The mixer value of a device volume level: 0 for 0, else level * 2926 + 7000 (65,520 at 20); the master
// volume is a linear share of full level (platform/audio.h), so the default 10 lies 5.1 dB below full.
uint32_t MasterVolumeOfLevel(int level);
// Sets the master volume for a device volume level (above 20 is a reported fault and gives 20).
void SetMasterVolume(int level);

// The PC master volume, through the platform's master mixer.
#include "speech/pc_demo.h"

#include "base/io.h"
#include "platform/audio.h"

// Turns a level of 0 to 20 into a mixer volume and sets it through this one shared object. Setting
// and reading need a successful Open first; Close puts back the volume that Open found.
CMasterVolume master_volume;

bool CMasterVolume::Open() {
    uint32_t volume = 0;
    m_bOpen = plat::GetMasterVolume(&volume) == plat::WAVE_OK;
    if (m_bOpen) m_start_volume = volume;
    return m_bOpen;
}

void CMasterVolume::Close() {
    if (!m_bOpen) return;
    plat::SetMasterVolume(m_start_volume);
    m_bOpen = false;
}

void CMasterVolume::SetVolume(uint32_t value) {
    // Both 16-bit halves get the same value: 0x1234 becomes 0x12341234.
    if (m_bOpen) plat::SetMasterVolume(value | value << 16);
}

bool CMasterVolume::GetVolume(uint32_t* value) const {
    uint32_t both = 0;
    if (!m_bOpen || plat::GetMasterVolume(&both) != plat::WAVE_OK) return false;
    *value = both & 0xFFFF;
    return true;
}

uint32_t MasterVolumeOfLevel(int level) {
    if (!ZEPH_ASSERT(level <= 20 && "val <= 20")) level = 20;
    // Level 1 gives 9926 and level 20 gives 65520, which still fits in 16 bits; 0 and below give
    // silence.
    return level <= 0 ? 0 : uint32_t(level) * 2926 + 7000;
}

void SetMasterVolume(int level) {
    master_volume.SetVolume(MasterVolumeOfLevel(level));
}

// GSM 6.10 decoding over libgsm in its WAV49 mode: the first frame of a block takes 33 bytes, the second
// the remaining 32.
#include "platform/gsm610.h"

#include <gsm.h>

namespace plat {
namespace {

constexpr size_t FIRST_FRAME_BYTES = 33;
constexpr size_t FRAME_SAMPLES = 160;

}  // namespace

CGsm610Decoder::CGsm610Decoder() {
    gsm state = gsm_create();
    if (!state) return;
    int wav49 = 1;
    gsm_option(state, GSM_OPT_WAV49, &wav49);
    m_state = state;
}

CGsm610Decoder::~CGsm610Decoder() {
    if (m_state) gsm_destroy(m_state);
}

bool CGsm610Decoder::DecodeBlock(const uint8_t* block, std::vector<uint8_t>* pcm) {
    if (!m_state) return false;
    gsm_signal samples[GSM610_BLOCK_SAMPLES];
    // libgsm reads the frames through non-const pointers but does not change them.
    auto* bytes = const_cast<gsm_byte*>(block);
    if (gsm_decode(m_state, bytes, samples) != 0 ||
        gsm_decode(m_state, bytes + FIRST_FRAME_BYTES, samples + FRAME_SAMPLES) != 0)
        return false;
    const size_t start = pcm->size();
    pcm->resize(start + 2 * GSM610_BLOCK_SAMPLES);
    for (size_t i = 0; i < GSM610_BLOCK_SAMPLES; ++i) {
        const auto sample = static_cast<uint16_t>(samples[i]);
        (*pcm)[start + 2 * i] = static_cast<uint8_t>(sample & 0xFF);
        (*pcm)[start + 2 * i + 1] = static_cast<uint8_t>(sample >> 8);
    }
    return true;
}

}  // namespace plat

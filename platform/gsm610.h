// GSM 6.10 decoding through libgsm, in the layout WAVE files use (format tag 49): blocks of 65 bytes, each
// two GSM frames of 160 samples packed together, decoded to 320 samples of 16-bit PCM.
//
//     CGsm610Decoder decoder;
//     std::vector<uint8_t> pcm;
//     decoder.DecodeBlock(block, &pcm);   // appends 640 bytes (320 samples, little-endian)
//
// Any thread; one decoder per stream (the second frame of a block continues the first's state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct gsm_state;

namespace plat {

constexpr size_t GSM610_BLOCK_BYTES = 65;
constexpr size_t GSM610_BLOCK_SAMPLES = 320;

class CGsm610Decoder {
public:
    CGsm610Decoder();
    ~CGsm610Decoder();
    CGsm610Decoder(const CGsm610Decoder&) = delete;
    CGsm610Decoder& operator=(const CGsm610Decoder&) = delete;

    // Decodes one block of GSM610_BLOCK_BYTES and appends its samples to pcm. False when the decoder could
    // not be made or the block is not valid GSM data (nothing appended then).
    bool DecodeBlock(const uint8_t* block, std::vector<uint8_t>* pcm);

private:
    ::gsm_state* m_state = nullptr;
};

}  // namespace plat

// MPEG audio (MP3) decoding through libmpg123: a stream fed piece by piece comes out as 16-bit mono PCM at
// 11025 Hz, the device's recording format, whatever rate and channels the stream has.
//
//     CMp3Decoder decoder;
//     std::vector<uint8_t> pcm;
//     while (read some bytes) if (!decoder.Decode(bytes, length, &pcm)) break;   // pcm grows
//
// A stream that is not MPEG audio, or breaks off, yields what was decoded before; garbage between frames
// is skipped by the decoder. Any thread; one decoder per thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct mpg123_handle_struct;

namespace plat {

constexpr uint32_t MP3_OUTPUT_RATE_HZ = 11025;

class CMp3Decoder {
public:
    CMp3Decoder();
    ~CMp3Decoder();
    CMp3Decoder(const CMp3Decoder&) = delete;
    CMp3Decoder& operator=(const CMp3Decoder&) = delete;

    // Feeds bytes of the stream and appends the samples now decoded to pcm (16-bit little-endian mono).
    // False when the decoder failed for good (no memory, a library error); what was decoded stays.
    bool Decode(const uint8_t* data, size_t length_bytes, std::vector<uint8_t>* pcm);
    // True once a frame header was found and the output format settled.
    bool bFoundAudio() const { return m_found_audio; }

private:
    ::mpg123_handle_struct* m_handle = nullptr;
    bool m_found_audio = false;
};

// True when the bytes begin (after an ID3v2 tag, when there is one) with MPEG audio the decoder accepts:
// a decodable frame within the first 64 KB.
bool bIsMp3Stream(const uint8_t* data, size_t length_bytes);

}  // namespace plat

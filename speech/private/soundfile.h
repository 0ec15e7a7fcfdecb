// Sound files of recorded speech, read for playing: the kind of file (RIFF WAVE, MP3, raw samples), its
// header checked against the data that is really there, and the samples turned into 16-bit PCM chunks for
// the wave output (A-law expanded, MP3 decoded). Used by the recorded-speech player and the import.
//
//     CMemorySoundInput input(bytes, size);            // or CFileSoundInput over an open file
//     SSoundStream stream;
//     std::string reason;
//     if (!OpenSoundStream(input, &stream, &reason)) ...   // reason says why, for the user
//     CSoundDecoder decoder(stream);
//     while (decoder.NextChunk(input, &pcm) > 0) ...        // at most PLAY_CHUNK_BYTES each
//
// Every size in a header is checked against the bytes left, so a lying header never makes a read beyond
// the data; the reader never allocates more than one chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/files.h"
#include "platform/gsm610.h"
#include "platform/mp3.h"

constexpr uint16_t WAVE_FORMAT_ALAW = 6;
constexpr uint16_t WAVE_FORMAT_GSM610 = 49;
constexpr uint16_t WAVE_FORMAT_MPEGLAYER3 = 85;
// PCM bytes per play buffer.
constexpr size_t PLAY_CHUNK_BYTES = 44100;

// Where the bytes come from: a file or memory.
class CSoundInput {
public:
    virtual ~CSoundInput() = default;
    // Reads up to size bytes; the count read (0 at the end or on an error).
    virtual size_t Read(uint8_t* out, size_t size) = 0;
    // Bytes from the current position to the end.
    virtual uint64_t Remaining() = 0;
    // Skips forward; false when fewer bytes are left.
    virtual bool Skip(uint64_t count) = 0;
    virtual bool Rewind() = 0;
};

class CMemorySoundInput : public CSoundInput {
public:
    CMemorySoundInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    size_t Read(uint8_t* out, size_t size) override;
    uint64_t Remaining() override { return m_size - m_at; }
    bool Skip(uint64_t count) override;
    bool Rewind() override;

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

class CFileSoundInput : public CSoundInput {
public:
    explicit CFileSoundInput(plat::FileHandle file) : m_file(file) {}
    size_t Read(uint8_t* out, size_t size) override;
    uint64_t Remaining() override;
    bool Skip(uint64_t count) override;
    bool Rewind() override;

private:
    plat::FileHandle m_file;
};

enum class ESoundFileKind { FAILURE, RIFF, RAW };
enum class ESoundCoding { PCM, ALAW, MP3, GSM610 };

struct SSoundStream {
    ESoundFileKind kind = ESoundFileKind::FAILURE;
    ESoundCoding coding = ESoundCoding::PCM;
    uint16_t file_format_tag = 0;  // the format tag of the file (RIFF), or 0 (raw)
    plat::WaveFormat output;       // what the wave output is opened with
    uint64_t data_bytes = 0;       // bytes of sound data from the input's position, never beyond its end
};

// The file's kind from its first bytes; the input is rewound.
ESoundFileKind GetSoundFileKind(CSoundInput& input);
// Reads the header and leaves the input at the first byte of sound data. False with the reason (device
// text) when the file cannot be played: too short, no format or data chunk, a format we cannot play.
bool OpenSoundStream(CSoundInput& input, SSoundStream* stream, std::string* reason);

// G.711 A-law.
int16_t AlawToLinear(uint8_t alaw);
uint8_t LinearToAlaw(int16_t pcm);

// Turns the sound data of a stream into PCM chunks.
class CSoundDecoder {
public:
    explicit CSoundDecoder(const SSoundStream& stream);
    // Replaces pcm by the next chunk (at most PLAY_CHUNK_BYTES, whole sample frames); 0 at the end.
    size_t NextChunk(CSoundInput& input, std::vector<uint8_t>* pcm);

private:
    size_t ReadData(CSoundInput& input, uint8_t* out, size_t size);

    SSoundStream m_stream;
    uint64_t m_left_bytes;
    size_t NextGsmChunk(CSoundInput& input, std::vector<uint8_t>* pcm);
    size_t NextMp3Chunk(CSoundInput& input, std::vector<uint8_t>* pcm);

    std::unique_ptr<plat::CMp3Decoder> m_mp3;
    std::unique_ptr<plat::CGsm610Decoder> m_gsm;
    std::vector<uint8_t> m_carry;  // decoded MP3 samples beyond the last chunk
    bool m_input_done = false;
};

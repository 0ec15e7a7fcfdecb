// Reading recorded-speech sound files: kind, header, and the samples as PCM chunks.
#include "speech/private/soundfile.h"

#include <algorithm>
#include <cstring>

#include "base/lebytes.h"

namespace {

// Turns a byte source into 16-bit or 8-bit PCM in two stages. OpenSoundStream works out the kind
// of file, checks its header and leaves the input at the first sound byte, with the coding and
// byte count in SSoundStream. CSoundDecoder then takes that description and pulls bytes from the
// same input, so nothing else may move the position between the two stages or between chunks. Both
// stages see the bytes only through CSoundInput, which makes memory and files interchangeable.
constexpr size_t MIN_SOUND_FILE_BYTES = 12;
constexpr size_t MP3_PROBE_BYTES = 65536;
constexpr size_t MP3_READ_BYTES = 8192;
constexpr uint32_t MIN_RATE_HZ = 2000;
constexpr uint32_t MAX_RATE_HZ = 96000;

// A short read counts as failure, but the bytes that were there are consumed all the same.
bool ReadExactly(CSoundInput& input, uint8_t* out, size_t size) {
    return input.Read(out, size) == size;
}

// Skips a chunk body and its pad byte (chunks start on even offsets); a pad missing at the very end is fine.
bool SkipChunk(CSoundInput& input, uint64_t size) {
    if (!input.Skip(size)) return false;
    if ((size & 1) && input.Remaining() > 0) input.Skip(1);
    return true;
}

// Finds the chunk of that name; the input is left at its body, *size is its declared size.
bool FindChunk(CSoundInput& input, const char* name, uint32_t* size) {
    // A chunk header is a four-character name and a little-endian 32-bit body size. The search
    // runs forward only, so a chunk lying before the current position is not found.
    uint8_t header[8];
    while (ReadExactly(input, header, sizeof header)) {
        *size = GetLe32(header + 4);
        if (std::memcmp(header, name, 4) == 0) return true;
        if (!SkipChunk(input, *size)) return false;
    }
    return false;
}

void SetPcmOutput(SSoundStream* stream, uint16_t channels, uint32_t rate_hz, uint16_t bits) {
    stream->output.format_tag = plat::WAVE_FORMAT_PCM;
    stream->output.channels = channels;
    stream->output.samples_per_sec = rate_hz;
    stream->output.bits_per_sample = bits;
    plat::FillPcmFormat(&stream->output);
}

// A GSM 6.10 format: one channel in blocks of 65 bytes, played as 16-bit PCM at its rate.
bool TakeGsmFormat(uint16_t channels, uint32_t rate_hz, uint16_t block_align, SSoundStream* stream,
                   std::string* reason) {
    // The block size must match because the decoder reads fixed blocks into a buffer of exactly
    // that size.
    if (channels != 1 || block_align != plat::GSM610_BLOCK_BYTES || rate_hz < MIN_RATE_HZ ||
        rate_hz > MAX_RATE_HZ) {
        *reason = "the GSM 6.10 sound format is not valid (" + std::to_string(channels) + " channels, " +
                  std::to_string(rate_hz) + " Hz, blocks of " + std::to_string(block_align) + " bytes)";
        return false;
    }
    stream->coding = ESoundCoding::GSM610;
    SetPcmOutput(stream, 1, rate_hz, 16);
    return true;
}

// The format of a RIFF file checked and turned into what the wave output plays.
bool TakeFormat(const uint8_t* format, SSoundStream* stream, std::string* reason) {
    const auto tag = GetLe16(format);
    const auto channels = GetLe16(format + 2);
    const uint32_t rate_hz = GetLe32(format + 4);
    const auto block_align = GetLe16(format + 12);
    const auto bits = GetLe16(format + 14);
    // Stored before the checks, so the tag is also there for a format that is refused.
    stream->file_format_tag = tag;
    if (tag == WAVE_FORMAT_MPEGLAYER3) {
        stream->coding = ESoundCoding::MP3;
        // The channels and rate in the header are ignored here; the output is mono at the
        // decoder's fixed rate.
        SetPcmOutput(stream, 1, plat::MP3_OUTPUT_RATE_HZ, 16);
        return true;
    }
    // Taken before the bits check below, which accepts only 8 or 16 and would judge GSM by a field
    // that has no meaning for it.
    if (tag == WAVE_FORMAT_GSM610) return TakeGsmFormat(channels, rate_hz, block_align, stream, reason);
    if (tag != plat::WAVE_FORMAT_PCM && tag != WAVE_FORMAT_ALAW) {
        *reason = "the sound is stored in a format that cannot be played (" + std::to_string(tag) + ")";
        return false;
    }
    const bool bits_ok = tag == WAVE_FORMAT_ALAW ? bits == 8 : (bits == 8 || bits == 16);
    if (!bits_ok || channels < 1 || channels > 2 || rate_hz < MIN_RATE_HZ || rate_hz > MAX_RATE_HZ) {
        *reason = "the sound format is not valid (" + std::to_string(channels) + " channels, " +
                  std::to_string(rate_hz) + " Hz, " + std::to_string(bits) + " bits)";
        return false;
    }
    stream->coding = tag == WAVE_FORMAT_ALAW ? ESoundCoding::ALAW : ESoundCoding::PCM;
    // A-law bytes expand to 16-bit samples, so the output width differs from the 8 bits in the
    // file.
    SetPcmOutput(stream, channels, rate_hz, tag == WAVE_FORMAT_ALAW ? 16 : bits);
    return true;
}

bool OpenRiffStream(CSoundInput& input, SSoundStream* stream, std::string* reason) {
    uint8_t riff[12];
    uint8_t format[16];
    uint32_t size = 0;
    if (!ReadExactly(input, riff, sizeof riff) || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        *reason = "it is not a WAVE file";
        return false;
    }
    // The size check also keeps the subtraction further down from wrapping below zero.
    if (!FindChunk(input, "fmt ", &size) || size < sizeof format ||
        !ReadExactly(input, format, sizeof format)) {
        *reason = "the file has no sound format";
        return false;
    }
    if (!TakeFormat(format, stream, reason)) return false;
    if (stream->coding == ESoundCoding::MP3) {  // the MPEG data follows; the decoder finds its frames
        stream->data_bytes = input.Remaining();
        return true;
    }
    // Skips what the format chunk holds beyond the 16 bytes read: a size of 18 leaves 2 to skip.
    // Since 16 is even, the remainder is odd exactly when the whole chunk is, so the pad byte is
    // still handled correctly.
    if (!SkipChunk(input, size - sizeof format) || !FindChunk(input, "data", &size)) {
        *reason = "the file holds no sound data";
        return false;
    }
    // A declared size larger than the rest of the file is cut to what is there, so a truncated
    // recording still plays.
    stream->data_bytes = std::min<uint64_t>(size, input.Remaining());
    return true;
}

bool OpenRawStream(CSoundInput& input, SSoundStream* stream) {
    std::vector<uint8_t> probe(size_t(std::min<uint64_t>(input.Remaining(), MP3_PROBE_BYTES)));
    // Cut to the bytes actually read, so the MP3 test never looks at the zero filling.
    probe.resize(input.Read(probe.data(), probe.size()));
    input.Rewind();
    stream->data_bytes = input.Remaining();
    if (plat::bIsMp3Stream(probe.data(), probe.size())) {
        stream->coding = ESoundCoding::MP3;
        SetPcmOutput(stream, 1, plat::MP3_OUTPUT_RATE_HZ, 16);
    } else {
        // Raw data carries no header, so whatever is not recognised as MP3 is taken as 16-bit mono
        // at 11,025 Hz.
        stream->coding = ESoundCoding::PCM;
        SetPcmOutput(stream, 1, 11025, 16);
    }
    return true;
}

}  // namespace

size_t CMemorySoundInput::Read(uint8_t* out, size_t size) {
    // m_at never passes m_size, so the subtraction cannot wrap.
    const size_t count = std::min(size, m_size - m_at);
    if (count) std::memcpy(out, m_data + m_at, count);
    m_at += count;
    return count;
}

bool CMemorySoundInput::Skip(uint64_t count) {
    // Compared with the bytes left rather than added to m_at, so a huge count cannot overflow.
    if (count > m_size - m_at) return false;
    m_at += size_t(count);
    return true;
}

bool CMemorySoundInput::Rewind() {
    m_at = 0;
    return true;
}

size_t CFileSoundInput::Read(uint8_t* out, size_t size) {
    size_t read = 0;
    return plat::ReadFile(m_file, out, size, read) ? read : 0;
}

uint64_t CFileSoundInput::Remaining() {
    const int64_t size = plat::GetFileSize(m_file);
    // A seek by 0 from the current position moves nothing and returns where the file stands.
    const int64_t at = plat::SeekFile(m_file, 0, plat::ESeekOrigin::CURRENT);
    return size >= 0 && at >= 0 && size > at ? uint64_t(size - at) : 0;
}

bool CFileSoundInput::Skip(uint64_t count) {
    // Checked first because a seek may go past the end of a file without failing.
    if (count > Remaining()) return false;
    return plat::SeekFile(m_file, int64_t(count), plat::ESeekOrigin::CURRENT) >= 0;
}

bool CFileSoundInput::Rewind() {
    return plat::SeekFile(m_file, 0, plat::ESeekOrigin::BEGIN) == 0;
}

ESoundFileKind GetSoundFileKind(CSoundInput& input) {
    uint8_t head[MIN_SOUND_FILE_BYTES];
    const bool long_enough = ReadExactly(input, head, sizeof head);
    // Rewound even after a short read; the openers read the header again from the first byte.
    input.Rewind();
    if (!long_enough) return ESoundFileKind::FAILURE;
    return std::memcmp(head, "RIFF", 4) == 0 ? ESoundFileKind::RIFF : ESoundFileKind::RAW;
}

bool OpenSoundStream(CSoundInput& input, SSoundStream* stream, std::string* reason) {
    *stream = SSoundStream{};
    stream->kind = GetSoundFileKind(input);
    switch (stream->kind) {
        case ESoundFileKind::FAILURE:
            *reason = "the file is too short";
            return false;
        case ESoundFileKind::RIFF:
            return OpenRiffStream(input, stream, reason);
        case ESoundFileKind::RAW:
            return OpenRawStream(input, stream);
    }
    return false;
}

int16_t AlawToLinear(uint8_t alaw) {
    // A-law bytes travel with every other bit inverted; this undoes it. For example 0xFA becomes
    // 0xAF: positive, segment 2, low bits 15, giving (240 + 264) << 1 = 1008.
    alaw ^= 0x55;
    const int segment = (alaw & 0x70) >> 4;
    int value = (alaw & 0x0F) << 4;
    if (segment == 0)
        value += 8;
    else
        value = (value + 0x108) << (segment - 1);
    return int16_t((alaw & 0x80) ? value : -value);
}

uint8_t LinearToAlaw(int16_t pcm) {
    int value = pcm >> 3;  // A-law works on 13-bit magnitudes
    uint8_t mask = 0xD5;   // sign bit set: positive
    if (value < 0) {
        mask = 0x55;
        // Maps -1 to 0 and -4096 to 4095, so both signs share the same range of magnitudes.
        value = -value - 1;
    }
    int segment = 0;
    // The limits run 31, 63, 127 and so on, doubling the range with each segment. A sample of 1000
    // gives 125, which stops at segment 2; the code is 0x2F, and with the mask 0xFA.
    for (int limit = 0x1F; segment < 8 && value > limit; limit = limit << 1 | 1)
        ++segment;
    if (segment >= 8) return uint8_t(0x7F ^ mask);
    uint8_t code = uint8_t(segment << 4);
    // Segments 0 and 1 have the same step size, hence the same shift.
    code |= segment < 2 ? uint8_t((value >> 1) & 0x0F) : uint8_t((value >> segment) & 0x0F);
    return uint8_t(code ^ mask);
}

CSoundDecoder::CSoundDecoder(const SSoundStream& stream) : m_stream(stream), m_left_bytes(stream.data_bytes) {
    if (stream.coding == ESoundCoding::MP3) m_mp3 = std::make_unique<plat::CMp3Decoder>();
    if (stream.coding == ESoundCoding::GSM610) m_gsm = std::make_unique<plat::CGsm610Decoder>();
}

size_t CSoundDecoder::ReadData(CSoundInput& input, uint8_t* out, size_t size) {
    // Capped by the bytes left, so chunks that follow the sound data in the file are not played as
    // sound.
    const size_t count = input.Read(out, size_t(std::min<uint64_t>(size, m_left_bytes)));
    m_left_bytes -= count;
    return count;
}

// Whole blocks only: a block cut off at the end, or one that is no GSM data, ends the sound.
size_t CSoundDecoder::NextGsmChunk(CSoundInput& input, std::vector<uint8_t>* pcm) {
    // On entry the size of pcm is the room for this chunk; it is read before the vector is cleared
    // and filled block by block.
    const size_t blocks = pcm->size() / (2 * plat::GSM610_BLOCK_SAMPLES);
    pcm->clear();
    uint8_t block[plat::GSM610_BLOCK_BYTES];
    for (size_t i = 0; i < blocks && !m_input_done; ++i) {
        if (ReadData(input, block, sizeof block) != sizeof block || !m_gsm->DecodeBlock(block, pcm))
            m_input_done = true;
    }
    return pcm->size();
}

size_t CSoundDecoder::NextMp3Chunk(CSoundInput& input, std::vector<uint8_t>* pcm) {
    uint8_t piece[MP3_READ_BYTES];
    // One piece may decode to more than a chunk or to nothing yet, so reading goes on until the
    // carry can fill a chunk. After the input ends or a decode fails, later calls still hand out
    // what the carry holds.
    while (m_carry.size() < pcm->size() && !m_input_done) {
        const size_t read = ReadData(input, piece, sizeof piece);
        if (read == 0 || !m_mp3->Decode(piece, read, &m_carry)) m_input_done = true;
    }
    const size_t length = std::min(m_carry.size(), pcm->size());
    std::copy_n(m_carry.begin(), length, pcm->begin());
    m_carry.erase(m_carry.begin(), m_carry.begin() + std::ptrdiff_t(length));
    return length;
}

size_t CSoundDecoder::NextChunk(CSoundInput& input, std::vector<uint8_t>* pcm) {
    // At least 1, so a stream whose output format was never filled in does not divide by zero.
    const size_t frame = std::max<size_t>(1, m_stream.output.block_align);
    pcm->assign(PLAY_CHUNK_BYTES / frame * frame, 0);
    size_t length = 0;
    if (m_stream.coding == ESoundCoding::PCM) {
        length = ReadData(input, pcm->data(), pcm->size());
    } else if (m_stream.coding == ESoundCoding::ALAW) {
        // Expanded from the end backwards, so the bytes read into the front half are not overwritten early.
        const size_t read = ReadData(input, pcm->data(), pcm->size() / 2);
        for (size_t i = read; i-- > 0;) {
            // The sample is taken before the two bytes are written, because at i = 0 the first of
            // them lands on its own source byte.
            const auto sample = uint16_t(AlawToLinear(pcm->at(i)));
            (*pcm)[2 * i] = uint8_t(sample & 0xFF);
            (*pcm)[2 * i + 1] = uint8_t(sample >> 8);
        }
        length = 2 * read;
    } else if (m_stream.coding == ESoundCoding::GSM610) {
        length = NextGsmChunk(input, pcm);
    } else {
        length = NextMp3Chunk(input, pcm);
    }
    // Drops an incomplete frame: 10 bytes of 16-bit stereo become 8. A rest shorter than one frame
    // gives 0, which the caller takes as the end.
    pcm->resize(length / frame * frame);
    return pcm->size();
}

/*
 * Reads a RIFF file chunk by chunk into a format and a sample buffer. The walk stops at the "data"
 * chunk, so the "fmt " chunk has to come before it; the block size taken from the format then
 * trims the samples to whole blocks. Mu-law expansion runs last and rewrites samples and format
 * together, so that they still agree and the caller sees 16-bit PCM. Failures come back as return
 * codes, and by then the caller's format and samples may already be partly written.
 */
#include "speech/engine/cmd_wave.h"
#include "platform/files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr size_t FORMAT_CHUNK_MIN_BYTES = 16;
constexpr size_t FORMAT_CHUNK_READ_BYTES = 18;
// 256 << 20 is 268,435,456 bytes; a larger data chunk is turned away before any buffer is sized
// for it.
constexpr uint32_t MAX_DATA_BYTES = 256u << 20;

uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

struct CFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool ReadExactly(std::FILE* file, void* buffer, size_t length) {
    return std::fread(buffer, 1, length, file) == length;
}

// The format of a "fmt " chunk; false for a chunk too short or a format that cannot be played.
bool ParseFormat(const std::vector<uint8_t>& chunk, plat::WaveFormat* format) {
    if (chunk.size() < FORMAT_CHUNK_MIN_BYTES) return false;
    format->format_tag = Read16(chunk.data());
    format->channels = Read16(chunk.data() + 2);
    format->samples_per_sec = Read32(chunk.data() + 4);
    format->avg_bytes_per_sec = Read32(chunk.data() + 8);
    format->block_align = Read16(chunk.data() + 12);
    format->bits_per_sample = Read16(chunk.data() + 14);
    bool known = format->format_tag == plat::WAVE_FORMAT_PCM || format->format_tag == CMD_WAVE_FORMAT_MULAW;
    return known && format->channels > 0 && format->block_align > 0 && format->samples_per_sec > 0;
}

// Each byte becomes two, low byte first, so the byte rate and block size double with it: mono at
// 8000 bytes per second and block size 1 becomes 16000 and 2.
void ExpandMulaw(plat::WaveFormat* format, std::vector<uint8_t>* samples) {
    std::vector<uint8_t> expanded(samples->size() * 2);
    for (size_t i = 0; i < samples->size(); ++i) {
        auto sample = static_cast<uint16_t>(cmd_mulaw_sample((*samples)[i]));
        expanded[2 * i] = static_cast<uint8_t>(sample & 0xFF);
        expanded[2 * i + 1] = static_cast<uint8_t>(sample >> 8);
    }
    samples->swap(expanded);
    format->format_tag = plat::WAVE_FORMAT_PCM;
    format->avg_bytes_per_sec *= 2;
    format->block_align = static_cast<uint16_t>(format->block_align * 2);
    format->bits_per_sample = 16;
}

}  // namespace

int16_t cmd_mulaw_sample(uint8_t byte) {
    uint8_t u = static_cast<uint8_t>(~byte);
    // Byte 0x80 inverts to 0x7F: (0x78 + 0x84) << 7 is 32256, less the bias 0x84 gives 32124. Byte
    // 0x00 has the sign bit set after inversion and gives -32124; 0xFF gives 0.
    int magnitude = (((u & 0x0F) << 3) + 0x84) << ((u & 0x70) >> 4);
    return static_cast<int16_t>((u & 0x80) ? 0x84 - magnitude : magnitude - 0x84);
}

int cmd_read_wav_file(const std::string& path, plat::WaveFormat* format, std::vector<uint8_t>* samples) {
    std::unique_ptr<std::FILE, CFileCloser> file(plat::OpenRegularFileStream(path));
    if (!file) return CMD_WAVE_CANNOT_OPEN;
    uint8_t riff[12];
    if (!ReadExactly(file.get(), riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0)
        return CMD_WAVE_NOT_WAVE;
    bool have_format = false;
    try {
        for (;;) {
            uint8_t header[8];
            if (!ReadExactly(file.get(), header, sizeof header)) return CMD_WAVE_NOT_WAVE;
            uint32_t size = Read32(header + 4);
            if (std::memcmp(header, "fmt ", 4) == 0) {
                if (size > 1024) return CMD_WAVE_NOT_WAVE;
                std::vector<uint8_t> chunk(std::max<size_t>(size, FORMAT_CHUNK_READ_BYTES));
                if (!ReadExactly(file.get(), chunk.data(), size) || !ParseFormat(chunk, format))
                    return CMD_WAVE_NOT_WAVE;
                have_format = true;
            } else if (std::memcmp(header, "data", 4) == 0) {
                if (!have_format) return CMD_WAVE_NOT_WAVE;
                if (size > MAX_DATA_BYTES) return CMD_WAVE_NO_MEMORY;
                samples->resize(size);
                size_t read = std::fread(samples->data(), 1, size, file.get());
                if (read < size && std::ferror(file.get())) return CMD_WAVE_READ_ERROR;
                // A file that ends early is accepted with what it holds, cut to whole blocks: 1001
                // bytes at block size 4 leave 1000. ParseFormat has refused a block size of 0, so
                // the remainder is defined.
                samples->resize(read - read % format->block_align);
                break;
            } else if (std::fseek(file.get(), static_cast<long>(size), SEEK_CUR) != 0) {
                return CMD_WAVE_NOT_WAVE;
            }
            // RIFF chunks are padded to an even length and the pad byte is not counted in the
            // size.
            if (size & 1) std::fseek(file.get(), 1, SEEK_CUR);
        }
        if (format->format_tag == CMD_WAVE_FORMAT_MULAW) ExpandMulaw(format, samples);
    } catch (const std::bad_alloc&) {
        return CMD_WAVE_NO_MEMORY;
    }
    return CMD_WAVE_OK;
}

// WAV capture: a sink that writes everything played into a PCM WAV file at full speed.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/log.h"
#include "platform/private/audio_sink.h"

namespace plat {
namespace {

constexpr long WAV_HEADER_BYTES = 44;
// The engine plays a few kilobytes at a time; a large stream buffer spares a system call per play.
constexpr size_t WRITE_BUFFER_BYTES = 256 * 1024;

// One open file per path, shared by every device writing into it (speech, beeps and tones), so their
// sounds follow one another in the file instead of overwriting each other.
struct SWavFile {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::unique_ptr<char[]> buffer;  // the stream's write buffer, freed only after the stream is closed
    WaveFormat format;
    int open_sinks = 0;
    uint64_t data_bytes = 0;  // sound written so far
    bool full = false;        // the 32-bit sizes were reached and sound was left out
};

std::mutex wav_files_mutex;
std::map<std::string, std::shared_ptr<SWavFile>> wav_files_started;  // files this process created, by path

void PutLe(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void BuildHeader(const WaveFormat& format, uint32_t data_bytes, uint8_t* header) {
    std::memcpy(header, "RIFF", 4);
    PutLe(header + 4, 36 + data_bytes, 4);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    PutLe(header + 16, 16, 4);
    PutLe(header + 20, format.format_tag, 2);
    PutLe(header + 22, format.channels, 2);
    PutLe(header + 24, format.samples_per_sec, 4);
    PutLe(header + 28, format.avg_bytes_per_sec, 4);
    PutLe(header + 32, format.block_align, 2);
    PutLe(header + 34, format.bits_per_sample, 2);
    std::memcpy(header + 36, "data", 4);
    PutLe(header + 40, data_bytes, 4);
}

// Patches the sizes so that the file is a valid WAV; the caller holds the file's mutex.
void PatchHeader(SWavFile& wav) {
    std::fseek(wav.file, 0, SEEK_END);
    const long end = std::ftell(wav.file);
    const uint32_t data_bytes = end > WAV_HEADER_BYTES ? static_cast<uint32_t>(end - WAV_HEADER_BYTES) : 0;
    uint8_t header[WAV_HEADER_BYTES];
    BuildHeader(wav.format, data_bytes, header);
    std::fseek(wav.file, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, wav.file);
    std::fseek(wav.file, 0, SEEK_END);
}

class CWavSink : public CAudioSink {
public:
    explicit CWavSink(std::shared_ptr<SWavFile> wav) : m_wav(std::move(wav)) {}
    ~CWavSink() override { Finish(); }

    // The file gets what a speaker would play: 16-bit samples scaled by the master volume's gain (the file
    // has no mixer of its own), unchanged at full volume.
    bool Play(const uint8_t* data, size_t length_bytes) override {
        if (!m_wav) return false;
        uint32_t volume = 0xFFFF;
        GetMasterVolume(&volume);
        volume &= 0xFFFF;
        if (volume != 0xFFFF && m_wav->format.bits_per_sample == 16) {
            const auto gain_q16 = static_cast<int64_t>(std::lround(MasterVolumeGain(volume) * 65536));
            m_scaled.resize(length_bytes);
            for (size_t i = 0; i + 1 < length_bytes; i += 2) {
                const int16_t sample = static_cast<int16_t>(data[i] | data[i + 1] << 8);
                const auto scaled =
                    static_cast<uint16_t>(static_cast<int16_t>(int64_t{sample} * gain_q16 / 65536));
                m_scaled[i] = static_cast<uint8_t>(scaled & 0xFF);
                m_scaled[i + 1] = static_cast<uint8_t>(scaled >> 8);
            }
            data = m_scaled.data();
        }
        std::lock_guard lock(m_wav->mutex);
        const size_t fits = FitWavData(m_wav->data_bytes, length_bytes, m_wav->format.block_align);
        if (fits < length_bytes && !m_wav->full) {
            m_wav->full = true;
            ZLOG_ERROR(ELogChannel::AUDIO,
                       "the WAV file is full (4 GiB): the rest of the sound is not written");
        }
        m_wav->data_bytes += fits;
        return fits == 0 || std::fwrite(data, 1, fits, m_wav->file) == fits;
    }
    uint64_t GetLatencyBytes() override { return 0; }
    void Interrupt() override {}
    void ClearInterrupt() override {}
    void Drop() override {}
    bool ConsumesAtOnce() const override { return true; }

    // The file is a valid WAV after every close; the last sink of a file closes it.
    void Finish() override {
        if (!m_wav) return;
        {
            std::lock_guard files_lock(wav_files_mutex);
            std::lock_guard lock(m_wav->mutex);
            PatchHeader(*m_wav);
            if (--m_wav->open_sinks == 0) {
                std::fclose(m_wav->file);
                m_wav->file = nullptr;
                m_wav->buffer.reset();
            } else {
                std::fflush(m_wav->file);
            }
        }
        m_wav.reset();
    }

private:
    std::shared_ptr<SWavFile> m_wav;
    std::vector<uint8_t> m_scaled;
};

// Opens the file with a large write buffer of its own (set before any other operation on the stream). The
// buffer is left unfilled, so a short file's pages of it are never touched.
std::FILE* OpenWavFile(const std::string& path, const char* mode, std::unique_ptr<char[]>* buffer) {
    std::FILE* file = std::fopen(path.c_str(), mode);
    if (!file) return nullptr;
    *buffer = std::make_unique_for_overwrite<char[]>(WRITE_BUFFER_BYTES);
    std::setvbuf(file, buffer->get(), _IOFBF, WRITE_BUFFER_BYTES);
    return file;
}

}  // namespace

size_t FitWavData(uint64_t data_bytes, size_t length_bytes, uint32_t block_align) {
    if (data_bytes >= MAX_WAV_DATA_BYTES) return 0;
    const uint64_t room = MAX_WAV_DATA_BYTES - data_bytes;
    if (length_bytes <= room) return length_bytes;
    const uint64_t frame = block_align > 0 ? block_align : 1;
    return static_cast<size_t>(room / frame * frame);
}

int CreateWavSink(const std::string& path, const WaveFormat& format, std::unique_ptr<CAudioSink>* out) {
    if (format.format_tag != WAVE_FORMAT_PCM) return WAVE_BAD_FORMAT;
    std::lock_guard lock(wav_files_mutex);
    std::shared_ptr<SWavFile>& wav = wav_files_started[path];
    if (wav) {
        const WaveFormat& first = wav->format;
        if (first.samples_per_sec != format.samples_per_sec || first.channels != format.channels ||
            first.bits_per_sample != format.bits_per_sample)
            return WAVE_BAD_FORMAT;
        if (!wav->file) {
            wav->file = OpenWavFile(path, "r+b", &wav->buffer);
            if (wav->file) std::fseek(wav->file, 0, SEEK_END);
        }
    } else {
        wav = std::make_shared<SWavFile>();
        wav->format = format;
    }
    if (!wav->file) {  // first open in this process, or the file was removed meanwhile
        wav->data_bytes = 0;
        wav->full = false;
        wav->file = OpenWavFile(path, "w+b", &wav->buffer);
        if (!wav->file) {
            wav_files_started.erase(path);
            return WAVE_ERROR;
        }
        uint8_t header[WAV_HEADER_BYTES];
        BuildHeader(wav->format, 0, header);
        if (std::fwrite(header, 1, sizeof header, wav->file) != sizeof header) {
            std::fclose(wav->file);
            wav_files_started.erase(path);
            return WAVE_ERROR;
        }
    }
    ++wav->open_sinks;
    *out = std::make_unique<CWavSink>(wav);
    return WAVE_OK;
}

}  // namespace plat

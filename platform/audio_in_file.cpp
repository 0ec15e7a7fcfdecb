// A recording source fed from a PCM WAV file (ZEPH_AUDIO_IN, or SetAudioInputFile): the file's samples in
// place of a microphone, then silence, paced like the null source of the chosen back end.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/private/audio_sink.h"

namespace plat {
namespace {

// Parses a WAV file into one block of raw samples and plays that block back as if it were being
// recorded. Creation reads the file, checks its format against the requested one and pairs the
// samples with a null source. That null source sets the pace and fills each buffer with silence,
// over which the samples are copied. The chosen path is shared by the process under a mutex.
constexpr size_t INPUT_FILE_LIMIT_BYTES = size_t{64} << 20;

std::mutex input_file_mutex;
std::string input_file;
bool input_file_chosen = false;

// Works from the highest byte down, so the bytes 11 2B 00 00 give 0x2B11, which is 11025. The
// caller makes sure that the bytes lie inside the string.
uint32_t GetLe(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// The samples of a PCM WAV file in the given format; false when the file is not one.
bool ReadPcmSamples(const std::string& bytes, const WaveFormat& format, std::string* samples) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    bool format_matches = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = GetLe(bytes, at + 4, 4);
        const size_t body = at + 8;
        // A chunk may claim more than the file holds: with 1000 bytes claimed and 600 left, 600
        // are used. This also keeps the next position from running far past the end.
        const size_t available = std::min<size_t>(size, bytes.size() - body);
        // The last field read, the bits per sample, ends at byte 16 of the chunk, so a shorter one
        // is passed over.
        if (bytes.compare(at, 4, "fmt ") == 0 && available >= 16) {
            format_matches = GetLe(bytes, body, 2) == WAVE_FORMAT_PCM &&
                             GetLe(bytes, body + 2, 2) == format.channels &&
                             GetLe(bytes, body + 4, 4) == format.samples_per_sec &&
                             GetLe(bytes, body + 14, 2) == format.bits_per_sample;
        } else if (bytes.compare(at, 4, "data") == 0) {
            // The format chunk has to come before the data, since the samples can't be judged
            // without it.
            if (!format_matches) return false;
            *samples = bytes.substr(body, available);
            return true;
        }
        // RIFF chunks are padded to an even length: a body of 5 bytes moves the position on by 6.
        at = body + available + (available & 1);
    }
    return false;
}

class CFileSource : public CAudioSource {
public:
    CFileSource(std::string samples, std::unique_ptr<CAudioSource> pacer)
        : m_samples(std::move(samples)), m_pacer(std::move(pacer)) {}
    bool Record(uint8_t* data, size_t length_bytes) override {
        // Runs first because it overwrites the whole buffer. When it is interrupted, m_offset
        // stays put and no samples are skipped.
        if (!m_pacer->Record(data, length_bytes)) return false;  // silence, at the pace of the back end
        const size_t left = m_samples.size() - m_offset;
        // With 500 bytes left and a buffer of 2048, 500 are copied and 1548 stay silent. From then
        // on nothing is copied, and m_offset never passes the end.
        const size_t taken = std::min(left, length_bytes);
        std::memcpy(data, m_samples.data() + m_offset, taken);
        m_offset += taken;
        return true;
    }
    void Interrupt() override { m_pacer->Interrupt(); }
    void ClearInterrupt() override { m_pacer->ClearInterrupt(); }

private:
    std::string m_samples;
    size_t m_offset = 0;
    std::unique_ptr<CAudioSource> m_pacer;
};

}  // namespace

void SetAudioInputFile(const std::string& host_path) {
    std::lock_guard lock(input_file_mutex);
    input_file = host_path;
    input_file_chosen = true;
}

std::string GetAudioInputFile() {
    std::lock_guard lock(input_file_mutex);
    // The flag, not the string, tells whether a choice was made, so a path set earlier keeps the
    // environment from being read.
    if (!input_file_chosen) {
        const char* env = std::getenv("ZEPH_AUDIO_IN");
        input_file = env ? env : "";
        input_file_chosen = true;
    }
    return input_file;
}

int CreateFileSource(const std::string& host_path, const WaveFormat& format, ENullClock clock,
                     std::unique_ptr<CAudioSource>* out) {
    std::string bytes;
    std::string samples;
    if (!ReadHostFile(host_path, bytes, INPUT_FILE_LIMIT_BYTES) || !ReadPcmSamples(bytes, format, &samples)) {
        ZLOG_WARN(ELogChannel::AUDIO,
                  "the recording source %s is not a PCM WAV file of %u Hz, %u bits, %u channels",
                  host_path.c_str(), format.samples_per_sec, unsigned{format.bits_per_sample},
                  unsigned{format.channels});
        return WAVE_BAD_FORMAT;
    }
    // Cuts a partial frame off the end, so 1001 bytes at 2 bytes a frame become 1000.
    samples.resize(samples.size() / format.block_align * format.block_align);
    *out = std::make_unique<CFileSource>(std::move(samples), CreateNullSource(format, clock));
    return WAVE_OK;
}

}  // namespace plat

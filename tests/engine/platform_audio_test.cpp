/*
 * Checks sound output, recording, tones and volume on back ends that need no speaker, null devices
 * and WAV capture files, and on the sound card with its fallback. A check selects the back end
 * first, because Open uses the selection, then writes headers whose buffers it keeps alive until
 * the callback hands them back. Where another thread may play, a helper counts returned headers
 * under a lock and waits with a time limit. Capture checks close the device before they read the
 * file, and compare the bytes behind its 44-byte header with the expected samples.
 */
#include "platform/audio.h"
#include "platform/beep.h"
#include "platform/private/audio_sink.h"
#include "tests/support/hang_guard.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

class Returned {
public:
    // The callback keeps a pointer to this object, so it has to outlive the device; the checks
    // declare it before the device and so destroy it after.
    plat::WaveOutCallback Callback() {
        return [this](plat::EWaveOutEvent event, plat::WaveHeader* header) {
            std::lock_guard lock(m_lock);
            if (event == plat::EWaveOutEvent::DONE) m_done.push_back(header);
            m_changed.notify_all();
        };
    }
    // The count is the total since construction, not since the last wait. False means that the
    // time ran out first.
    bool WaitForDone(size_t count) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(HANG_GUARD_MS),
                                  [&] { return m_done.size() >= count; });
    }
    // Returns a copy, so the caller can look at it while callbacks still add headers.
    std::vector<plat::WaveHeader*> Done() {
        std::lock_guard lock(m_lock);
        return m_done;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<plat::WaveHeader*> m_done;
};

class PlatformAudio : public ::testing::Test {
protected:
    void TearDown() override {
        // Both settings belong to the process and not to a device, so they would carry over into
        // the next check.
        plat::SetNullAudioRefuses16Bit(false);
        plat::SelectAudioBackend("null:fast");
    }
    static plat::WaveFormat Format() {
        plat::WaveFormat format;
        plat::FillPcmFormat(&format);
        return format;
    }
};

TEST_F(PlatformAudio, BackendSpecsAreChecked) {
    EXPECT_TRUE(plat::SelectAudioBackend("null"));
    EXPECT_TRUE(plat::SelectAudioBackend("wav:/tmp/x.wav"));
    EXPECT_FALSE(plat::SelectAudioBackend("wav:"));
    EXPECT_FALSE(plat::SelectAudioBackend("pulse"));
    // A refused spec leaves the last accepted one selected.
    EXPECT_EQ(plat::GetAudioBackend(), "wav:/tmp/x.wav");
}

// The default back end always gives a device: the sound card where one opens, else the null device. An
// unwritable capture file is refused with an error instead.
TEST_F(PlatformAudio, TheSoundCardFallsBackToNullAndABadCaptureFileIsRefused) {
    ASSERT_TRUE(plat::SelectAudioBackend("alsa"));
    Returned returned;
    std::unique_ptr<plat::CWaveOut> out;
    ASSERT_EQ(plat::CWaveOut::Open(-1, Format(), returned.Callback(), &out), plat::WAVE_OK);
    // 220 bytes are 110 samples of 16 bits, about 10 ms, so a real sound card returns them quickly
    // too.
    std::vector<uint8_t> silence(220);
    plat::WaveHeader header{silence.data(), 220, nullptr};
    ASSERT_EQ(out->Write(&header), plat::WAVE_OK);
    EXPECT_TRUE(returned.WaitForDone(1));
    EXPECT_EQ(out->Close(), plat::WAVE_OK);

    // Selecting the path succeeds, since the spec is well formed; the failure comes when the
    // device is opened.
    ASSERT_TRUE(plat::SelectAudioBackend("wav:/nonexistent-folder/zeph.wav"));
    std::unique_ptr<plat::CWaveOut> refused;
    EXPECT_NE(plat::CWaveOut::Open(-1, Format(), returned.Callback(), &refused), plat::WAVE_OK);
    EXPECT_EQ(refused, nullptr);
}

TEST_F(PlatformAudio, DrivenClockPlaysOnlyWhatWasAllowedAndResetHandsEverythingBack) {
    plat::SelectAudioBackend("null:driven");
    Returned returned;
    std::unique_ptr<plat::CWaveOut> out;
    ASSERT_EQ(plat::CWaveOut::Open(-1, Format(), returned.Callback(), &out), plat::WAVE_OK);
    std::vector<uint8_t> data(2200);
    plat::WaveHeader headers[3];
    for (auto& h : headers) {
        h.data = data.data();
        h.length_bytes = 2200;  // just under 100 ms each
        ASSERT_EQ(out->Write(&h), plat::WAVE_OK);
    }
    // 100 ms at 22050 bytes a second allow about 2205 bytes: the first buffer of 2200 and not a
    // second.
    plat::AdvanceNullAudioClock(100);
    ASSERT_TRUE(returned.WaitForDone(1));
    EXPECT_EQ(returned.Done()[0], &headers[0]);
    uint64_t position = 0;
    out->GetPositionBytes(&position);
    EXPECT_EQ(position, 2200u);  // the second buffer waits for more clock
    // Reset returns the two waiting buffers before it comes back, so Done is read without another
    // wait: 1 + 2 = 3.
    ASSERT_EQ(out->Reset(), plat::WAVE_OK);
    EXPECT_EQ(returned.Done().size(), 3u);
    out->GetPositionBytes(&position);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(out->Close(), plat::WAVE_OK);
}

// A device whose sink consumes at once plays in the writing thread: buffers come back in the order
// written, one written from the callback included; paused buffers wait for the restart, and a reset hands
// them back and sets the position to 0.
TEST_F(PlatformAudio, AnAtOnceDevicePlaysInOrderInTheWritingThread) {
    plat::SelectAudioBackend("null:fast");
    std::vector<plat::WaveHeader*> done;
    std::vector<uint8_t> data(400);
    plat::WaveHeader first{data.data(), 400, nullptr}, from_callback{data.data(), 200, nullptr},
        second{data.data(), 100, nullptr}, held{data.data(), 300, nullptr};
    std::unique_ptr<plat::CWaveOut> out;
    auto on_event = [&](plat::EWaveOutEvent event, plat::WaveHeader* header) {
        if (event != plat::EWaveOutEvent::DONE) return;
        done.push_back(header);
        // This writes to the device from inside its own callback. The new buffer is played before
        // the outer Write returns, which puts it ahead of second.
        if (header == &first) out->Write(&from_callback);
    };
    ASSERT_EQ(plat::CWaveOut::Open(-1, Format(), on_event, &out), plat::WAVE_OK);
    ASSERT_EQ(out->Write(&first), plat::WAVE_OK);
    ASSERT_EQ(out->Write(&second), plat::WAVE_OK);
    EXPECT_EQ(done, (std::vector<plat::WaveHeader*>{&first, &from_callback, &second}));
    uint64_t position = 0;
    out->GetPositionBytes(&position);
    // 400 + 200 + 100 bytes have been played.
    EXPECT_EQ(position, 700u);

    out->Pause();
    out->Write(&held);
    EXPECT_EQ(done.size(), 3u);
    out->Restart();
    EXPECT_EQ(done.back(), &held);
    out->Pause();
    out->Write(&held);
    ASSERT_EQ(out->Reset(), plat::WAVE_OK);
    // Three buffers, then held after Restart, then held again through Reset: 5.
    EXPECT_EQ(done.size(), 5u);
    out->GetPositionBytes(&position);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(out->Close(), plat::WAVE_OK);
}

TEST_F(PlatformAudio, WavCaptureAppendsAcrossOpensAndStaysValid) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("zeph-platform-audio-" + std::to_string(getpid()) + ".wav"))
                                 .string();
    // The capture appends, so a file left by an earlier run with the same process number would
    // spoil the sizes.
    std::filesystem::remove(path);
    plat::SelectAudioBackend("wav:" + path);
    std::vector<uint8_t> data(1000, 0x11);
    for (int round = 0; round < 2; ++round) {
        Returned returned;
        std::unique_ptr<plat::CWaveOut> out;
        ASSERT_EQ(plat::CWaveOut::Open(-1, Format(), returned.Callback(), &out), plat::WAVE_OK);
        plat::WaveHeader header{data.data(), 1000, nullptr};
        out->Write(&header);
        ASSERT_TRUE(returned.WaitForDone(1));
        // Destroying the device closes it, and the file has to be complete after each round: 1044
        // bytes, then 2044.
        out.reset();
        EXPECT_EQ(std::filesystem::file_size(path), 44u + 1000u * (round + 1));
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    uint8_t header[44];
    ASSERT_EQ(std::fread(header, 1, 44, file), 44u);
    std::fclose(file);
    // WAV fields are little-endian, and two bytes are enough here: 2000 and 11025 both lie under
    // 65536.
    EXPECT_EQ(header[40] | header[41] << 8, 2000);  // data size
    EXPECT_EQ(header[24] | header[25] << 8, 11025);
    std::filesystem::remove(path);
}

TEST_F(PlatformAudio, VolumeScalesWhatIsPlayed) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zeph-volume-" + std::to_string(getpid()) + ".wav"))
            .string();
    std::filesystem::remove(path);
    plat::SelectAudioBackend("wav:" + path);
    Returned returned;
    std::unique_ptr<plat::CWaveOut> out;
    ASSERT_EQ(plat::CWaveOut::Open(-1, Format(), returned.Callback(), &out), plat::WAVE_OK);
    // Each 16-bit half of the word is one channel's level. 0x8000 of 0x10000 is one half, so 16384
    // becomes 8192.
    out->SetVolume(0x8000 | 0x8000 << 16);
    const uint8_t samples[4] = {0x00, 0x40, 0x00, 0xC0};  // 16384, -16384
    plat::WaveHeader header{samples, 4, nullptr};
    out->Write(&header);
    ASSERT_TRUE(returned.WaitForDone(1));
    out.reset();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    uint8_t wav[48];
    ASSERT_EQ(std::fread(wav, 1, 48, file), 48u);
    std::fclose(file);
    EXPECT_EQ(static_cast<int16_t>(wav[44] | wav[45] << 8), 8192);
    // The cast brings the sign back: the bytes 00 E0 are 57344 as a plain number and -8192 as a
    // sample.
    EXPECT_EQ(static_cast<int16_t>(wav[46] | wav[47] << 8), -8192);
    std::filesystem::remove(path);
}

// A WAV capture has no mixer of its own: the master volume scales what is written, as a speaker would hear
// it, as a linear share of full level (a quarter of the range: a quarter of the samples).
TEST_F(PlatformAudio, TheMasterVolumeScalesWhatAWavCaptureWrites) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zeph-master-" + std::to_string(getpid()) + ".wav"))
            .string();
    std::filesystem::remove(path);
    plat::SelectAudioBackend("wav:" + path);
    uint32_t start_volume = 0;
    // The master volume is not part of what TearDown resets, so the check saves it here and puts
    // it back once the device is gone.
    plat::GetMasterVolume(&start_volume);
    plat::SetMasterVolume(0x4000 | 0x4000 << 16);
    Returned returned;
    std::unique_ptr<plat::CWaveOut> out;
    ASSERT_EQ(plat::CWaveOut::Open(-1, Format(), returned.Callback(), &out), plat::WAVE_OK);
    const uint8_t samples[4] = {0xFF, 0x7F, 0x00, 0x80};  // 32767, -32768
    plat::WaveHeader header{samples, 4, nullptr};
    out->Write(&header);
    ASSERT_TRUE(returned.WaitForDone(1));
    out.reset();
    plat::SetMasterVolume(start_volume);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    uint8_t wav[48];
    ASSERT_EQ(std::fread(wav, 1, 48, file), 48u);
    std::fclose(file);
    // A quarter of 32767 is 8191.75, cut to 8191; -32768 divides exactly to -8192.
    EXPECT_EQ(static_cast<int16_t>(wav[44] | wav[45] << 8), 8191);
    EXPECT_EQ(static_cast<int16_t>(wav[46] | wav[47] << 8), -8192);
    std::filesystem::remove(path);
}

TEST_F(PlatformAudio, FormatsAreQueried) {
    plat::SelectAudioBackend("null:fast");
    plat::WaveFormat format = Format();
    EXPECT_EQ(plat::CWaveOut::QueryFormat(-1, format), plat::WAVE_OK);
    EXPECT_EQ(plat::CWaveOut::QueryFormat(5, format), plat::WAVE_BAD_DEVICE_ID);
    plat::SetNullAudioRefuses16Bit(true);
    EXPECT_EQ(plat::CWaveOut::QueryFormat(-1, format), plat::WAVE_BAD_FORMAT);
    // The refusal covers 16 bits alone. FillPcmFormat runs again after the change to bring the
    // derived fields in line: one byte a sample gives 11025 bytes a second.
    format.bits_per_sample = 8;
    plat::FillPcmFormat(&format);
    EXPECT_EQ(plat::CWaveOut::QueryFormat(-1, format), plat::WAVE_OK);
    EXPECT_EQ(format.avg_bytes_per_sec, 11025u);
}

TEST_F(PlatformAudio, NullRecordingFillsBuffersWithSilence) {
    plat::SelectAudioBackend("null:fast");
    std::mutex lock;
    std::condition_variable changed;
    int filled = 0;
    std::unique_ptr<plat::CWaveIn> in;
    ASSERT_EQ(plat::CWaveIn::Open(
                  -1, Format(),
                  [&](plat::EWaveInEvent event, plat::WaveInHeader*) {
                      std::lock_guard guard(lock);
                      if (event == plat::EWaveInEvent::DATA) ++filled;
                      changed.notify_all();
                  },
                  &in),
              plat::WAVE_OK);
    // The 0x55 filling lets the check tell silence that was written from a buffer left untouched.
    std::vector<uint8_t> buffer(2000, 0x55);
    plat::WaveInHeader header{buffer.data(), 2000, 0, nullptr};
    in->AddBuffer(&header);
    in->Start();
    std::unique_lock guard(lock);
    ASSERT_TRUE(
        changed.wait_for(guard, std::chrono::milliseconds(HANG_GUARD_MS), [&] { return filled == 1; }));
    // The callback takes this same lock, so it is released before Close, during which another
    // event may still arrive.
    guard.unlock();
    EXPECT_EQ(header.recorded_bytes, 2000u);
    EXPECT_EQ(buffer[1999], 0);
    EXPECT_EQ(in->Close(), plat::WAVE_OK);
}

}  // namespace

namespace {

// Speech and beeps write into one capture file: a beep asked for while a speech device is open lands
// after what was played before it, and the file stays a valid WAV with every sample counted.
TEST_F(PlatformAudio, BeepsAndTonesAreWrittenIntoTheCaptureFileBesideSpeech) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zeph-beeps-" + std::to_string(getpid()) + ".wav"))
            .string();
    std::filesystem::remove(path);
    plat::SelectAudioBackend("wav:" + path);
    Returned returned;
    std::unique_ptr<plat::CWaveOut> speech;
    ASSERT_EQ(plat::CWaveOut::Open(-1, Format(), returned.Callback(), &speech), plat::WAVE_OK);
    std::vector<uint8_t> words(2000, 0x11);
    plat::WaveHeader first{words.data(), 2000, nullptr};
    speech->Write(&first);
    ASSERT_TRUE(returned.WaitForDone(1));

    // Dividing before doubling keeps whole samples: 1102 samples or 2204 bytes for the tone, 2756
    // or 5512 for the beep.
    const size_t tone_bytes = 11025 * 100 / 1000 * 2;
    const size_t beep_bytes = 11025 * 250 / 1000 * 2;
    plat::PlayTone(1000, 100);
    plat::PlayMessageBeep(plat::BEEP_ERROR);
    const size_t after_sounds = 44 + 2000 + tone_bytes + beep_bytes;
    // The sounds have no callback to wait on, so the file's size tells when both are written.
    // Writing the second words earlier could put them ahead of the sounds and break the offsets
    // checked below. If the time runs out, the size check after closing fails.
    for (uint32_t waited_ms = 0; std::filesystem::file_size(path) < after_sounds && waited_ms < HANG_GUARD_MS;
         waited_ms += 5)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    plat::WaveHeader second{words.data(), 2000, nullptr};
    speech->Write(&second);
    ASSERT_TRUE(returned.WaitForDone(2));
    speech.reset();

    const size_t data_bytes = 4000 + tone_bytes + beep_bytes;
    ASSERT_EQ(std::filesystem::file_size(path), 44 + data_bytes);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::vector<uint8_t> wav(44 + data_bytes);
    ASSERT_EQ(std::fread(wav.data(), 1, wav.size(), file), wav.size());
    std::fclose(file);
    // The top byte is made unsigned before the shift, so that it cannot run into the sign of an
    // int.
    const uint32_t declared = wav[40] | wav[41] << 8 | wav[42] << 16 | uint32_t(wav[43]) << 24;
    EXPECT_EQ(declared, data_bytes);
    EXPECT_EQ(wav[44 + 1999], 0x11);                            // the first words
    EXPECT_NE(wav[44 + 2000 + tone_bytes / 2], 0x11);           // then the tone
    EXPECT_EQ(wav[44 + 2000 + tone_bytes + beep_bytes], 0x11);  // then the words again
    std::filesystem::remove(path);
}

}  // namespace

namespace {

// A WAV file's sizes are 32-bit: sound past 4 GiB is left out in whole frames, never wrapped into the size.
TEST(WavSizeTest, SoundPastTheThirtyTwoBitSizeIsLeftOutInWholeFrames) {
    // The room left is the limit less what is written, cut down to a multiple of the block: 4095
    // bytes left with blocks of 2 give 4094, and 5 with blocks of 4 give 4. A count already past
    // the limit gives 0 and not a huge unsigned difference.
    const struct {
        uint64_t written;
        size_t length;
        uint32_t block_align;
        size_t fits;
    } cases[] = {
        {0, 4096, 2, 4096},
        {plat::MAX_WAV_DATA_BYTES - 4096, 4096, 2, 4096},
        {plat::MAX_WAV_DATA_BYTES - 4095, 4096, 2, 4094},
        {plat::MAX_WAV_DATA_BYTES - 5, 8, 4, 4},
        {plat::MAX_WAV_DATA_BYTES, 2, 2, 0},
        {plat::MAX_WAV_DATA_BYTES + 10, 2, 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::FitWavData(c.written, c.length, c.block_align), c.fits) << c.written;
}

}  // namespace

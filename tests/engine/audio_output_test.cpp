/*
 * Checks the audio output from its start rules to the bytes that reach the device. The tests open
 * an output, write generated samples, and look at the state, the played position, the events, or a
 * wave file that the device writes. Two clocks can be held still: a manual one for the rule that
 * starts waiting sound, and the driven null device's own for the playing. A helper gathers the
 * events under a lock so that a test can wait for one, and time guards keep a failing test from
 * hanging. Backend, clock and the 16-bit refusal are process-wide and are put back after each
 * fixture test.
 */
#include "speech/engine/audio_output.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "tests/support/hang_guard.h"

namespace {

// Collects the events of one output and lets the test wait for them. Use one object for each
// output, since the events do not say where they came from.
class AudioEvents {
public:
    // The callback holds a bare pointer to this object, so the object has to live until its output
    // is closed.
    AudioEventCallback Callback() {
        return [this](int event, int64_t value) {
            std::lock_guard lock(m_lock);
            m_events.emplace_back(event, value);
            m_changed.notify_all();
        };
    }
    // Looks through all events gathered so far, so one that came before the call counts too.
    // Events are not removed: a second wait for the same kind returns at once. False means the
    // time ran out, which tests also use to show that nothing happened.
    bool WaitFor(int event, uint32_t timeout_ms = HANG_GUARD_MS) {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), [&] {
            for (auto& e : m_events)
                if (e.first == event) return true;
            return false;
        });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::pair<int, int64_t>> m_events;
};

// Makes 16-bit samples, low byte first, that vary with their place, so lost or swapped pieces show
// up in a comparison. bytes must be even, or the last pair would write one past the end. At i = 2
// the sample is 74 - 10000 = -9926, stored as 0x3A, 0xD9.
std::vector<uint8_t> Samples(size_t bytes) {
    std::vector<uint8_t> data(bytes);
    for (size_t i = 0; i < bytes; i += 2) {
        int16_t sample = static_cast<int16_t>((i * 37) % 20000 - 10000);
        data[i] = static_cast<uint8_t>(sample & 0xFF);
        data[i + 1] = static_cast<uint8_t>((sample >> 8) & 0xFF);
    }
    return data;
}

// Polls (without sleeping) until the output reports at least the position, or the guard runs out.
int64_t WaitForPosition(AudioOutput* output, int64_t at_least) {
    // On a timeout the last position read is returned, so the caller still has to check it.
    int64_t position = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(HANG_GUARD_MS);
    while (std::chrono::steady_clock::now() < end) {
        audio_get_position(output, &position, false);
        if (position >= at_least) break;
        std::this_thread::yield();
    }
    return position;
}

// Time for the start rule that moves only through Advance. Real time spent in a wait does not
// count, which makes the limits of 99 and 100 ms exact.
class ManualClock : public plat::IClock {
public:
    uint64_t GetNowMs() const override { return m_now; }
    void Advance(uint64_t ms) { m_now += ms; }

private:
    // Atomic, so that the clock can be read on another thread while the test moves it on.
    std::atomic<uint64_t> m_now{1000};
};

class AudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override { plat::SelectAudioBackend("null:fast"); }
    // This also runs when an assertion has ended a test early, so no clock, refusal or backend is
    // carried into the next test.
    void TearDown() override {
        plat::SetClock(nullptr);
        plat::SetNullAudioRefuses16Bit(false);
        plat::SelectAudioBackend("null:fast");
    }
};

// This format plays 22050 bytes a second, so the threshold of 12800 bytes is about 580 ms of
// sound, the play time used in the tests below.
TEST(AudioOutputRules, ChunkSizesAt11025HzMono16Bit) {
    plat::WaveFormat format;
    plat::FillPcmFormat(&format);
    AudioChunkSizes sizes = audio_chunk_sizes(format);
    EXPECT_EQ(sizes.max_chunk, 16384u);
    EXPECT_EQ(sizes.base_chunk, 1600u);
    EXPECT_EQ(sizes.start_threshold, 12800u);
}

// Each limit is tested on both sides: 99 and 100 ms of quiet, 579 and 580 ms since the first
// bytes. The last two rows show a ceiling: with a threshold of 5000 ms the start is still due
// after 1000.
TEST(AudioOutputRules, IdleOutputStartsAfter100MsQuietOrTheThresholdPlayTime) {
    struct Case {
        uint32_t since_first_ms, since_last_ms, threshold_ms;
        bool due;
    };
    const Case cases[] = {
        {0, 0, 580, false},   {60, 99, 580, false},   {60, 100, 580, true},   {579, 10, 580, false},
        {580, 10, 580, true}, {999, 10, 5000, false}, {1000, 10, 5000, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(audio_idle_start_due(c.since_first_ms, c.since_last_ms, c.threshold_ms), c.due)
            << c.since_first_ms << " " << c.since_last_ms << " " << c.threshold_ms;
}

TEST_F(AudioOutputTest, ThresholdStartsAtOnceAndLessStartsLater) {
    plat::SelectAudioBackend("null:driven");
    ManualClock clock;  // the 100 ms of quiet pass only when the test says so
    plat::SetClock(&clock);
    AudioEvents events;
    AudioOutput* output = nullptr;
    ASSERT_EQ(audio_open_output(&output, -1, nullptr, 0, events.Callback()), 0);
    // 12798 bytes is one sample short of the threshold.
    auto below = Samples(12798);
    ASSERT_EQ(audio_write(output, below.data(), static_cast<uint32_t>(below.size())), 0);
    EXPECT_EQ(audio_get_state(output), 0);  // waits for more, or for 100 ms of quiet
    clock.Advance(100);
    ASSERT_TRUE(events.WaitFor(AUDIO_EVENT_STARTED));
    audio_reset(output);

    AudioEvents second;
    AudioOutput* other = nullptr;
    ASSERT_EQ(audio_open_output(&other, -1, nullptr, 0, second.Callback()), 0);
    auto threshold = Samples(12800);
    ASSERT_EQ(audio_write(other, threshold.data(), static_cast<uint32_t>(threshold.size())), 0);
    EXPECT_NE(audio_get_state(other), 0);  // the write itself started the device
    EXPECT_EQ(audio_close_output(other), 0);
    plat::AdvanceNullAudioClock(60000);
    EXPECT_EQ(audio_close_output(output), 0);
    // The clock is a local object, so it is taken out before it goes out of scope.
    plat::SetClock(nullptr);
}

// Sound below the start threshold waits: it starts once 100 ms went by without new data, and while data
// keeps coming, once the threshold's play time (12800 bytes: 580 ms) went by since its first bytes.
TEST_F(AudioOutputTest, SoundBelowTheThresholdStartsAfter100MsQuietOrItsPlayTime) {
    plat::SelectAudioBackend("null:driven");
    ManualClock clock;
    plat::SetClock(&clock);
    const auto data = Samples(1000);
    AudioEvents quiet_events;
    AudioOutput* quiet = nullptr;
    ASSERT_EQ(audio_open_output(&quiet, -1, nullptr, 0, quiet_events.Callback()), 0);
    ASSERT_EQ(audio_write(quiet, data.data(), 1000), 0);
    clock.Advance(99);
    // The 50 is real time, and only bounds how long the test watches for an event that must not
    // come; the manual clock stays at 99 ms.
    EXPECT_FALSE(quiet_events.WaitFor(AUDIO_EVENT_STARTED, 50));
    clock.Advance(1);
    EXPECT_TRUE(quiet_events.WaitFor(AUDIO_EVENT_STARTED));

    AudioEvents steady_events;
    AudioOutput* steady = nullptr;
    ASSERT_EQ(audio_open_output(&steady, -1, nullptr, 0, steady_events.Callback()), 0);
    ASSERT_EQ(audio_write(steady, data.data(), 1000), 0);
    // Eleven writes follow the first one. The total stays below 12800 bytes, so the amount cannot
    // start the device, and the gaps of 50 ms keep the quiet rule out as well.
    for (int ms = 50; ms <= 550; ms += 50) {  // 12000 bytes in all, never 100 ms apart
        clock.Advance(50);
        ASSERT_EQ(audio_write(steady, data.data(), 1000), 0);
    }
    // The loop ends 550 ms after the first write; 29 more make 579, and the next one reaches 580.
    // The last write is then just 30 ms old, so the start can come from the play time alone.
    clock.Advance(29);
    EXPECT_FALSE(steady_events.WaitFor(AUDIO_EVENT_STARTED, 50));
    clock.Advance(1);
    EXPECT_TRUE(steady_events.WaitFor(AUDIO_EVENT_STARTED));

    EXPECT_EQ(audio_close_output(steady), 0);
    EXPECT_EQ(audio_close_output(quiet), 0);
    plat::SetClock(nullptr);
}

TEST_F(AudioOutputTest, PositionsCountPlayedBytesAndReturnTo0AfterAReset) {
    plat::SelectAudioBackend("null:driven");
    AudioEvents events;
    AudioOutput* output = nullptr;
    ASSERT_EQ(audio_open_output(&output, -1, nullptr, 0, events.Callback()), 0);
    auto data = Samples(40000);
    ASSERT_EQ(audio_write(output, data.data(), static_cast<uint32_t>(data.size())), 0);
    // 200 ms of 22050 bytes a second are 4410 bytes.
    plat::AdvanceNullAudioClock(200);                        // 4410 bytes
    // 10 ms are about 220 bytes, so the position may lag behind the clock by one piece, but it
    // must not run ahead of it.
    int64_t position = WaitForPosition(output, 4410 - 220);  // whole pieces of 10 ms
    EXPECT_GE(position, 4410 - 220);
    EXPECT_LE(position, 4410);
    ASSERT_EQ(audio_reset(output), 0);
    EXPECT_TRUE(audio_is_idle(output)) << "the reset returns once the device is stopped";
    // The position is asked for with the last argument false and then true; after a reset both
    // have to give 0.
    audio_get_position(output, &position, false);
    EXPECT_EQ(position, 0);
    audio_get_position(output, &position, true);
    EXPECT_EQ(position, 0);
    EXPECT_TRUE(events.WaitFor(AUDIO_EVENT_STOPPED));
    EXPECT_TRUE(audio_is_idle(output));
    EXPECT_EQ(audio_close_output(output), 0);
}

// A writer reads the reset count before it checks its own stop flag; a reset after that drops its write,
// whether the write comes after the reset or waits for room when the reset comes.
TEST_F(AudioOutputTest, AWriteBegunBeforeAResetIsDropped) {
    plat::SelectAudioBackend("null:driven");  // the clock stands still: nothing is played
    AudioOutput* output = nullptr;
    ASSERT_EQ(audio_open_output(&output, -1, nullptr, 0, nullptr), 0);
    const auto batch = Samples(8192);
    // The count is read before the reset, so the write below carries an outdated one. It returns
    // 12 and queues nothing, which the idle check confirms.
    uint64_t before = audio_reset_count(output);
    ASSERT_EQ(audio_reset(output), 0);
    EXPECT_EQ(audio_write_since_reset(output, batch.data(), 8192, before), 12);
    EXPECT_TRUE(audio_is_idle(output));

    // Fills the ring completely. With the device standing still no room comes free, so the next
    // write cannot finish by itself.
    const auto full = Samples(AUDIO_RING_BYTES);
    ASSERT_EQ(audio_write(output, full.data(), AUDIO_RING_BYTES), 0);
    before = audio_reset_count(output);
    int result = 0;
    // The outcome does not depend on which thread is faster: a writer already waiting for room is
    // released by the reset, and one that comes later finds its count outdated. Either way the
    // result is 12.
    std::thread writer([&] { result = audio_write_since_reset(output, batch.data(), 8192, before); });
    ASSERT_EQ(audio_reset(output), 0);
    // The join has to come before result is read, as the writer thread sets it.
    writer.join();
    EXPECT_EQ(result, 12);
    EXPECT_TRUE(audio_is_idle(output));
    EXPECT_EQ(audio_close_output(output), 0);
}

TEST_F(AudioOutputTest, WritesLargerThanTheRingAreRefused) {
    AudioOutput* output = nullptr;
    ASSERT_EQ(audio_open_output(&output, -1, nullptr, 0, nullptr), 0);
    // Two bytes over the ring is the smallest excess that is still whole samples. Such a write
    // could never fit, so it is refused with 11 and does not wait.
    std::vector<uint8_t> huge(AUDIO_RING_BYTES + 2);
    EXPECT_EQ(audio_write(output, huge.data(), static_cast<uint32_t>(huge.size())), 11);
    EXPECT_EQ(audio_write(nullptr, huge.data(), 2), 5);
    EXPECT_EQ(audio_close_output(output), 0);
}

TEST_F(AudioOutputTest, MoreThanTheRingPlaysThroughInOrder) {
    // The process number in the name keeps test runs going on at the same time from sharing a
    // file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zeph-audio-ring-" + std::to_string(getpid()) + ".wav"))
            .string();
    std::filesystem::remove(path);
    plat::SelectAudioBackend("wav:" + path);
    AudioOutput* output = nullptr;
    ASSERT_EQ(audio_open_output(&output, -1, nullptr, 0, nullptr), 0);
    // More than three rings of data in pieces of 142 bytes, so the ring wraps several times and
    // the writes have to wait for room. The last piece is whatever remains.
    auto data = Samples(3 * AUDIO_RING_BYTES + 1000);
    for (size_t done = 0; done < data.size(); done += 142)
        ASSERT_EQ(audio_write(output, data.data() + done,
                              static_cast<uint32_t>(std::min<size_t>(142, data.size() - done))),
                  0);
    audio_wait_played(output);
    int64_t position = 0;
    audio_get_position(output, &position, false);
    EXPECT_EQ(position, static_cast<int64_t>(data.size()));
    EXPECT_EQ(audio_close_output(output), 0);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // 16 bytes more than expected are asked for, so a file that is too long gives a larger count
    // and fails the check below.
    std::vector<uint8_t> wav(44 + data.size() + 16);
    size_t read = std::fread(wav.data(), 1, wav.size(), file);
    std::fclose(file);
    ASSERT_EQ(read, 44 + data.size());
    EXPECT_TRUE(std::equal(data.begin(), data.end(), wav.begin() + 44));
    std::filesystem::remove(path);
}

TEST_F(AudioOutputTest, DeviceRefusing16BitIsDrivenWith8BitAndPositionsCount16BitBytes) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("zeph-audio-8bit-" + std::to_string(getpid()) + ".wav"))
            .string();
    std::filesystem::remove(path);
    plat::SelectAudioBackend("wav:" + path);
    // Set before the output is opened, because the device's format is settled there.
    plat::SetNullAudioRefuses16Bit(true);
    AudioOutput* output = nullptr;
    ASSERT_EQ(audio_open_output(&output, -1, nullptr, 0, nullptr), 0);
    const uint8_t samples[6] = {0x00, 0x00, 0xFF, 0x7F, 0x00, 0x80};  // 0, 32767, -32768
    ASSERT_EQ(audio_write(output, samples, 6), 0);
    audio_wait_played(output);
    int64_t position = 0;
    audio_get_position(output, &position, false);
    // Three bytes went to the device, but the position counts the six bytes the caller wrote.
    EXPECT_EQ(position, 6);
    plat::WaveFormat format;
    audio_get_format(output, &format);
    EXPECT_EQ(format.bits_per_sample, 16);  // the caller's format
    EXPECT_EQ(audio_close_output(output), 0);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    uint8_t wav[64] = {};
    size_t read = std::fread(wav, 1, sizeof wav, file);
    std::fclose(file);
    // A header of 44 bytes and one byte for each of the three samples.
    ASSERT_EQ(read, 47u);
    EXPECT_EQ(wav[34], 8);  // bits per sample
    // The 8-bit value is the sample's high byte plus 128: 0 gives 128, 0x7F gives 255, and 0x80
    // wraps round to 0.
    EXPECT_EQ(wav[44], 128);
    EXPECT_EQ(wav[45], 255);
    EXPECT_EQ(wav[46], 0);
    std::filesystem::remove(path);
}

TEST_F(AudioOutputTest, AKeptOpenDeviceCountsOnAcrossUtterances) {
    AudioEvents events;
    AudioOutput* output = nullptr;
    ASSERT_EQ(audio_open_output(&output, -1, nullptr, AUDIO_KEEP_OPEN, events.Callback()), 0);
    auto data = Samples(20000);
    // The position is not set back between the two rounds: 20000 after the first and 40000 after
    // the second.
    for (int64_t utterance = 1; utterance <= 2; ++utterance) {
        ASSERT_EQ(audio_write(output, data.data(), static_cast<uint32_t>(data.size())), 0);
        audio_wait_played(output);
        int64_t position = 0;
        audio_get_position(output, &position, false);
        EXPECT_EQ(position, 20000 * utterance);
    }
    EXPECT_TRUE(events.WaitFor(AUDIO_EVENT_STOPPED));
    EXPECT_EQ(audio_close_output(output), 0);
}

TEST_F(AudioOutputTest, MarkersAreRaisedWhenPlayed) {
    AudioEvents events;
    AudioOutput* output = nullptr;
    ASSERT_EQ(audio_open_output(&output, -1, nullptr, 0, events.Callback()), 0);
    auto data = Samples(16000);
    audio_write(output, data.data(), 8000);
    // The marker is placed between the two halves, so it falls due after 8000 bytes, while there
    // is still sound to play.
    audio_add_marker(output, 77);
    audio_write(output, data.data() + 8000, 8000);
    EXPECT_TRUE(events.WaitFor(AUDIO_EVENT_MARKER));
    audio_wait_played(output);
    EXPECT_EQ(audio_close_output(output), 0);
}

}  // namespace

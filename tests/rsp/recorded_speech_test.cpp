// Recorded speech: the file names, the recording file (golden header, A-law data from a fed wave input),
// playing a key's recording to a WAV device, importing WAV and MP3 files, refusing bad sound files, the
// tag-dropping copy, the housekeeping of RSP\ and the built-in songs.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/main.h"
#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "platform/audio.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "platform/window_input.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/activityeditor.h"
#include "screen/editcmds.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/page.h"
#include "screen/pageedit.h"
#include "screen/seqentry.h"
#include "screen/store.h"
#include "speech/Digspch.h"
#include "speech/mp3player.h"
#include "speech/private/soundfile.h"
#include "speech/speech.h"
#include "tests/support/device_script.h"
#include "tests/support/fuzz_campaign.h"
#include "tests/support/speech_tap.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"

// Builds sound files byte by byte, runs them through the recorder, the importer, the editors and
// the player, and compares stored files and the output of the wav: device with the expected bytes.
// The fixture puts back the process-wide settings, hooks and audio backend around each test.
// Volume ties playing to checking: played_volume is taken once the player has ended, and
// AtMasterVolume then scales the expected samples by it. Recording tests feed a tone in and let
// ReleaseAfterTheTone decide when the key goes up. The last test hands damaged files to the fuzz
// entry point declared here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using testsupport::CSpeechTap;

// Writes the low count bytes of value, lowest first, as RIFF fields need: Le(0x1234, 2) gives 34
// 12. A count above 4 would shift a 32-bit value by its full width or more, which is undefined.
std::string Le(uint32_t value, int count) {
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += char(value >> (8 * i));
    return bytes;
}

// The size field counts the body alone, while an odd body is followed by a zero byte so that the
// next chunk starts at an even offset. A body of "abc" gives size 3 but 12 bytes in all: 4 + 4 + 3
// + 1.
std::string Chunk(const std::string& name, const std::string& body) {
    return name + Le(uint32_t(body.size()), 4) + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

// Builds the 16-byte body of a format chunk. Mono 16-bit sound at 11025 Hz gets a block of 2 bytes
// and 22050 bytes a second.
std::string Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    // Less than 8 bits, as with the compressed tags given 0 or 4 bits, would round the block down
    // to 0 bytes, so one byte per channel is the least. Zero channels still give a block of 0,
    // which a refusal case relies on.
    const uint16_t align = uint16_t(channels * std::max(1, bits / 8));
    return Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * align, 4) + Le(align, 2) + Le(bits, 2);
}

// The RIFF size counts from "WAVE" on, so it is the file length less 8: four data bytes make 4 +
// 24 + 12 = 40 in a file of 48 bytes.
std::string Wave(const std::string& format, const std::string& data) {
    const std::string body = "WAVE" + Chunk("fmt ", format) + Chunk("data", data);
    return "RIFF" + Le(uint32_t(body.size()), 4) + body;
}

// The step of 0.3 radians gives a period of about 21 samples, and the peak of 12000 is well inside
// the 16-bit range. The samples depend on the index alone, so equal counts give equal tones.
std::vector<int16_t> Tone(size_t count) {
    std::vector<int16_t> samples(count);
    for (size_t i = 0; i < count; ++i)
        samples[i] = int16_t(12000 * std::sin(double(i) * 0.3));
    return samples;
}

// Negative samples go through uint16_t and keep their two's complement bytes: -2 becomes FE FF.
std::string PcmBytes(const std::vector<int16_t>& samples) {
    std::string bytes;
    for (int16_t s : samples)
        bytes += Le(uint16_t(s), 2);
    return bytes;
}

// The headers before the samples take 12 + 24 + 8 = 44 bytes.
std::string PcmWave(const std::vector<int16_t>& samples) {
    return Wave(Format(1, 1, 11025, 16), PcmBytes(samples));
}

// A GSM 6.10 WAVE file at 8000 Hz (65-byte blocks of 320 samples) holding the bytes given as its data.
std::string GsmWave(const std::string& blocks) {
    // Written out field by field because Format cannot give the block layout: 25 blocks a second
    // of 65 bytes make 1625 bytes a second, the bit count is 0, and two extra bytes hold the 320
    // samples of a block.
    const std::string format =
        Le(49, 2) + Le(1, 2) + Le(8000, 4) + Le(1625, 4) + Le(65, 2) + Le(0, 2) + Le(2, 2) + Le(320, 2);
    return Wave(format, blocks);
}

// MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, mono) whose side information is empty: silence.
std::string SilentMp3(int frames) {
    // At 128 kbit/s and 44.1 kHz a frame without padding has 144 * 128000 / 44100 = 417 bytes,
    // rounded down. The four header bytes must be followed by exactly that many in total, or the
    // next header is not where a decoder looks for it.
    std::string frame = "\xFF\xFB\x90\xC0";
    frame.resize(417, '\0');
    std::string stream;
    for (int i = 0; i < frames; ++i)
        stream += frame;
    return stream;
}

std::string HostPath(const std::string& name) {
    return testsupport::GetDataFolder() + "/" + name;
}

// A failed ASSERT here marks the test as failed but returns from this helper only; the calling
// test runs on.
void WriteHostFile(const std::string& name, const std::string& bytes) {
    ASSERT_TRUE(testsupport::WriteDataFile(name, bytes));
}

// The master volume (left level) while a recording played.
uint32_t played_volume = 0xFFFF;

// Only the low 16 bits, the left level, are returned.
uint32_t CurrentMasterVolume() {
    uint32_t volume = 0xFFFF;
    plat::GetMasterVolume(&volume);
    return volume & 0xFFFF;
}

// 16-bit samples as the wav: device writes them: scaled by the master volume they were played at.
std::string AtMasterVolume(const std::string& pcm, uint32_t volume = played_volume) {
    std::string scaled = pcm;
    // The gain is a fixed-point number with 65536 as 1.0. It has to round just as the device does,
    // because callers compare bytes exactly. The 64-bit type leaves room for the product with a
    // sample.
    const auto gain_q16 = int64_t(std::lround(plat::MasterVolumeGain(volume) * 65536));
    // An odd last byte is no sample and stays as it was copied.
    for (size_t i = 0; i + 1 < scaled.size(); i += 2) {
        // Both bytes are made unsigned before they are joined; otherwise a low byte of 0x80 or
        // more would be sign-extended over the high byte. The outer cast then brings back the sign
        // of the sample.
        const int32_t sample = int16_t(uint8_t(pcm[i]) | uint8_t(pcm[i + 1]) << 8);
        // Division cuts towards zero on both sides: at half gain (32768) 1001 becomes 500 and
        // -1001 becomes -500, where a right shift would give -501.
        const auto out = uint16_t(int16_t(sample * gain_q16 / 65536));
        scaled[i] = char(out & 0xFF);
        scaled[i + 1] = char(out >> 8);
    }
    return scaled;
}

// The samples of a WAV file the wav: device wrote.
std::string WavDeviceSamples(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(plat::ReadHostFile(path, bytes, 1 << 26)) << path;
    // The first 44 bytes are the headers; a file with nothing after them gives an empty string,
    // which then fails the caller's comparison.
    return bytes.size() > 44 ? bytes.substr(44) : std::string();
}

// The key whose release ends a recording. It comes once the recorder's level bar has shown the fed tone
// and then the silence after it, so every fed sample was taken in however slowly the input arrived; a
// recorder that never shows them is released after RELEASE_LIMIT.
int release_key = 0;
// Kept between polls, because the tone and the silence after it are seen in different calls.
bool tone_shown = false;
std::chrono::steady_clock::time_point release_limit;
constexpr auto RELEASE_LIMIT = std::chrono::seconds(20);

// Polled by the recorder in place of the keyboard. It is a plain function without captures, so its
// state lives in the variables above, which FeedWaveInput has to set first.
int ReleaseAfterTheTone() {
    const std::string line = GetPromptLine();
    // A run of 20 dashes on the prompt line is read as a bar without any level.
    const bool silent_bar = line.find(std::string(20, '-')) != std::string::npos;
    // The bar can be silent before the tone arrives too, so silence counts only after a level mark
    // has been seen once. Without this memory the key could be released before any fed sample was
    // taken in.
    tone_shown = tone_shown || line.find('|') != std::string::npos;
    const bool release = (tone_shown && silent_bar) || std::chrono::steady_clock::now() > release_limit;
    // -1 tells the recorder that no key event has come, so that it goes on recording.
    return release ? (release_key | KEY_RELEASE) : -1;
}

// The player ends by itself once its file is played; WaitRecordingPlayer gives up after a bound of its
// own, which a loaded machine may pass.
void WaitForThePlayer() {
    // Asking again until the wait succeeds makes a slow machine pass, while a player that never
    // ends still fails the test.
    EXPECT_TRUE(testsupport::WaitUntil(WaitRecordingPlayer)) << "the recording player ended";
}

// Tests reach the audio device, the file dialog and the recording keys through process-wide hooks,
// so whatever a test sets here has to be undone before the next one.
class RecordedSpeechTest : public testing::Test {
protected:
    // The wave input gives these samples; the recording key is released after a while.
    static void FeedWaveInput(const std::vector<int16_t>& samples, int key) {
        WriteHostFile("voice.wav", PcmWave(samples));
        plat::SetAudioInputFile(HostPath("voice.wav"));
        plat::SelectAudioBackend("null");
        release_key = key;
        // A value left from an earlier recording would let the first silent bar release the key at
        // once.
        tone_shown = false;
        // The time limit counts from here, so the recording should follow directly.
        release_limit = std::chrono::steady_clock::now() + RELEASE_LIMIT;
        // The second hook supplies the key events; the others do nothing or report nothing.
        SetRecordingInputHooks({[] { return 0; }, ReleaseAfterTheTone, [] {}, [] { return false; }});
    }

    void SetUp() override {
        InitBufferPools();
        status.SetDefaults();
        // Recordings asked for with area 0 land in the current area, so tests that don't choose
        // one find theirs under RSP\1\.
        global_settings.Area.SetClamped(1, 0);
    }
    void TearDown() override {
        // Playing is stopped and waited for before the backend and the hooks change, so that no
        // sound of this test runs on into the next.
        StopSpeech();
        WaitForThePlayer();
        // The dialog hooks hold references to local variables of the test body, which are gone by
        // now, so the hook must not stay installed.
        plat::SetOpenFilesHook({});
        plat::SetAudioInputFile("");
        plat::SelectAudioBackend("null");
        SetRecordingInputHooks({});
        FlushKeyQueue();
        status.SetDefaults();
    }

    // Plays the key's recording to a fresh WAV device and returns what was written.
    std::string PlayKeyRecording(int code, const std::string& device_name) {
        std::optional<CSpeechTap> speech;
        // A tap is made only when no speech is available yet, so a tap of the caller's is kept.
        // Being held in the optional, it lasts until the playing is over.
        if (!bIsSpeechAvailable()) speech.emplace();
        const std::string device = HostPath(device_name);
        plat::SelectAudioBackend("wav:" + device);
        SpeakKeyRecording(code);
        WaitForThePlayer();
        // Read after the player has ended. Callers must play first and call AtMasterVolume
        // afterwards, since its default argument takes this value at the moment of the call.
        played_volume = CurrentMasterVolume();
        plat::SelectAudioBackend("null");
        return WavDeviceSamples(device);
    }
};

TEST_F(RecordedSpeechTest, RecordingNamesFollowKindAreaAndCodes) {
    // An area that differs from those given in the cases, so that the path made for area 0 shows
    // that the current one was used.
    global_settings.Area.SetClamped(3, 0);
    struct SCase {
        std::vector<char> codes;
        int kind;
        int area;
        const char* path;
    } cases[] = {
        {{0x2A}, 'E', 0, "RSP\\E2A.WAV"},
        {{0x05, 0x01, 0x10}, 'P', 2, "RSP\\2\\P050110.WAV"},
        {{0x01, 0x02}, 'M', 1, "RSP\\1\\M0102.WAV"},
        {{0x01, 0x02}, 'M', 0, "RSP\\3\\M0102.WAV"},  // the current area
        {{0x00}, 'C', 4, "RSP\\C00.WAV"},
        {{char(0xFF), 0x0A}, 0, 2, "RSP\\2\\FF0A.WAV"},
        {{1, 2, 3, 4, 5}, 'A', 5, "RSP\\5\\A0102030405.WAV"},
    };
    // Each code becomes two capital hex digits, 0xFF included, although it is negative as a signed
    // char. Kinds E and C lie directly in RSP\, even with area 4 given, and kind 0 puts no letter
    // before the codes.
    for (const SCase& c : cases)
        EXPECT_STREQ(BuildRecordingPath(c.codes.data(), int(c.codes.size()), c.kind, c.area), c.path);
}

TEST_F(RecordedSpeechTest, ARecordingFromTheWaveInputIsAnAlawFileThatPlaysBack) {
    testsupport::CDeviceScript device;  // the recorder shows its level on the device's prompt line
    const std::vector<int16_t> fed = Tone(3000);
    FeedWaveInput(fed, 0x2A);
    ASSERT_EQ(RecordKeySound(0x2A), 1);

    const std::string file = testsupport::ReadDataFile("RSP\\E2A.WAV");
    // The file must be longer than the tone because the key is released only after some silence
    // has been recorded too.
    ASSERT_GT(file.size(), size_t(RECORDING_HEADER_BYTES + fed.size()));
    // A-law holds one byte per sample, so n is both the byte count and the sample count, and the
    // fact and data chunks carry the same number.
    const auto n = uint32_t(file.size() - RECORDING_HEADER_BYTES);
    // The 18 format bytes read, low byte first: tag 6 (A-law), one channel, 0x2B11 = 11025 samples
    // and as many bytes a second, one-byte blocks, 8 bits, no extra bytes. The length is passed to
    // the string because the zero bytes would otherwise end it.
    const std::string header =
        "RIFF" + Le(n + 46, 4) + "WAVEfmt " + Le(18, 4) +
        std::string("\x06\x00\x01\x00\x11\x2B\x00\x00\x11\x2B\x00\x00\x01\x00\x08\x00\x00\x00", 18) + "fact" +
        Le(4, 4) + Le(n, 4) + "data" + Le(n, 4);
    EXPECT_EQ(file.substr(0, RECORDING_HEADER_BYTES), header);
    std::string alaw;
    for (int16_t s : fed)
        alaw += char(LinearToAlaw(s));
    EXPECT_EQ(file.substr(RECORDING_HEADER_BYTES, fed.size()), alaw) << "the fed samples come first";

    const std::string played = PlayKeyRecording(0x2A, "out.wav");
    // Each A-law byte is played as one 16-bit sample.
    ASSERT_EQ(played.size(), 2 * size_t(n));
    std::vector<int16_t> expanded;
    for (int16_t s : fed)
        expanded.push_back(AlawToLinear(LinearToAlaw(s)));
    // The expected sound is the tone after a trip through A-law and not the tone itself, since the
    // encoding loses the fine steps.
    EXPECT_EQ(played.substr(0, 2 * fed.size()), AtMasterVolume(PcmBytes(expanded)));
    // A-law steps grow with the level, so the tolerance does too: 16 near zero, 12000 / 16 + 16 =
    // 766 at the peak. Every 97th sample is enough to meet many points of the wave.
    for (size_t i = 0; i + 1 < fed.size(); i += 97)
        EXPECT_NEAR(expanded[i], fed[i], std::abs(fed[i]) / 16 + 16) << "A-law keeps the sample " << i;
}

TEST_F(RecordedSpeechTest, ReleasingBeforeAnythingWasCapturedKeepsTheOldRecording) {
    testsupport::CDeviceScript device;
    // The content need not be a sound: the test only compares it to see whether the file was
    // touched.
    WriteHostFile("RSP\\E2A.WAV", "old");
    SetRecordingInputHooks(
        {[] { return 0; }, [] { return 0x2A | KEY_RELEASE; }, [] {}, [] { return false; }});
    plat::SelectAudioBackend("null:driven");  // no sound arrives before the release
    EXPECT_EQ(RecordKeySound(0x2A), 0);
    EXPECT_EQ(testsupport::ReadDataFile("RSP\\E2A.WAV"), "old");
}

// A PC without a microphone records nothing: the user is told so, and the key keeps the recording it had.
TEST_F(RecordedSpeechTest, WithNoMicrophoneNothingIsRecordedAndTheUserIsTold) {
    testsupport::CDeviceScript device;
    WriteHostFile("RSP\\E2A.WAV", "old");
    // No release ever comes, so the recorder has to give up by itself for the test to end.
    SetRecordingInputHooks({[] { return 0; }, [] { return -1; }, [] {}, [] { return false; }});  // key held
    plat::SelectAudioBackend("null:fast");
    plat::SetNullAudioHasNoInput(true);
    bool told = false;
    // The box waits for an answer inside RecordKeySound, so both the look at popup_shown and the
    // key that closes it have to come from this callback.
    device.WhenWaiting([&] {
        told = popup_shown == 1;
        plat::PressKey("Return");
    });
    EXPECT_EQ(RecordKeySound(0x2A), 0);
    // The switch is process-wide and is not reset in TearDown, so it goes back before any check.
    plat::SetNullAudioHasNoInput(false);
    EXPECT_TRUE(told) << "a message box said that nothing can be recorded";
    EXPECT_EQ(testsupport::ReadDataFile("RSP\\E2A.WAV"), "old");
}

// Keys taken on release cannot be held to record: the key's timer stops, then a PC message box says to
// activate keys when pushed.
TEST_F(RecordedSpeechTest, WithKeysTakenOnReleaseThePcSaysHowToRecord) {
    testsupport::CDeviceScript device;
    // Static so that the hook can reach it without a capture. 99 means that the timer has not been
    // stopped yet.
    static size_t boxes_when_timer_stopped = 99;
    SetRecordingInputHooks({[] { return 0; }, [] { return 0x2A | KEY_RELEASE; },
                            [] {
                                // Only the first stop counts; later calls leave the number alone.
                                if (boxes_when_timer_stopped == 99)
                                    boxes_when_timer_stopped = testsupport::GetShownBoxes().size();
                            },
                            [] { return false; }});
    plat::SelectAudioBackend("null:driven");
    // The answer is laid down beforehand, because the box opens within the call below.
    testsupport::ScriptAnswers({plat::IDOK});
    status.UseKeyRelease.SetClamped(1);
    RecordKeySound(0x2A);
    status.UseKeyRelease.SetClamped(0);
    // 0 shows that no box had opened when the timer stopped. A timer that was never stopped leaves
    // 99 and fails here as well.
    EXPECT_EQ(boxes_when_timer_stopped, 0u) << "the timer stops first";
    ASSERT_EQ(testsupport::GetShownBoxes().size(), 1u);
    EXPECT_EQ(testsupport::GetShownBoxes()[0].text,
              "In order to record, please change the setting in the Access Method Menu to Activate Key When "
              "Pushed");
}

TEST_F(RecordedSpeechTest, ImportedFilesPlayAsTheKeysRecording) {
    const std::vector<int16_t> tone = Tone(2000);
    const std::string mp3 = SilentMp3(20);
    // An ID3 size has 7 bits in each byte: 00 00 02 01 is 2 * 128 + 1 = 257, which leaves out the
    // 10 header bytes. The explicit length keeps the zeros in the string.
    const std::string tag =
        std::string("ID3\x03\x00\x00\x00\x00\x02\x01", 10) + std::string(257, 'T');  // 257-byte tag
    // An empty stored text skips the comparison of the stored file. The MP3 is expected without
    // its tag, and its 20 frames of 1152 samples at 44100 Hz come out at a quarter of the rate:
    // 5760 samples or 11520 bytes.
    struct SCase {
        const char* name;
        std::string file;
        std::string stored;
        std::string played;  // "" : only the length is checked
        size_t played_bytes;
        bool at_master_volume;  // 16-bit sound reaches the file scaled by the master volume
    } cases[] = {
        {"pcm.wav", PcmWave(tone), PcmWave(tone), PcmBytes(tone), 2 * tone.size(), true},
        {"eight.wav", Wave(Format(1, 1, 11025, 8), std::string(500, '\x7F')), "", std::string(500, '\x7F'),
         500, false},
        {"song.mp3", tag + mp3, mp3, "", 20 * 1152 / 4 * 2, true},
        // Three whole blocks and a cut-off one, which is not played.
        {"voice-gsm.wav", GsmWave(std::string(3 * 65 + 30, '\x55')), "", "", 3 * 320 * 2, true},
    };
    // Each case gets its own key, so that no file can pass with the recording of the case before
    // it.
    int code = 0x30;
    for (SCase& c : cases) {
        WriteHostFile(c.name, c.file);
        const std::string host = HostPath(c.name);
        plat::SetOpenFilesHook([&](const plat::SOpenFilesRequest&, std::vector<std::string>* paths) {
            *paths = {host};
            return true;
        });
        ASSERT_EQ(ImportKeyRecording(code), 1) << c.name;
        const char key = char(code);
        if (!c.stored.empty()) {
            EXPECT_EQ(testsupport::ReadDataFile(BuildRecordingPath(&key, 1, 'E', 0)), c.stored);
        }
        const std::string played = PlayKeyRecording(code, std::string("out-") + c.name + ".wav");
        // The length may differ by an eighth, so that 4000 bytes allow 500 either way; where the
        // samples are known, the exact comparison below is the stricter one.
        EXPECT_NEAR(double(played.size()), double(c.played_bytes), double(c.played_bytes) / 8) << c.name;
        if (!c.played.empty()) {
            EXPECT_EQ(played, c.at_master_volume ? AtMasterVolume(c.played) : c.played) << c.name;
        }
        ++code;
    }
}

// Setup Key on two icons, "Import Sound File" and OK: the sequence keeps the file, and touching its icons
// plays it in place of the message.
TEST_F(RecordedSpeechTest, ASequenceStoredWithAnImportedFileSpeaksIt) {
    testsupport::CDeviceScript device;
    std::vector<int> keys;
    // Looks for two free keys instead of fixed ones: without text, not activity keys, with the low
    // four bits of the location under 9 and the bits above them under 5. Location 0x23 passes with
    // 3 and 2.
    for (int location = 0; location < KEY_TABLE_SIZE && keys.size() < 2; ++location)
        if (!key_table[location].bHasText() && !bIsActivityKey(location) && (location & 15) < 9 &&
            (location >> 4) < 5)
            keys.push_back(location);
    ASSERT_EQ(keys.size(), 2u);
    const std::string sequence = {char(int(key_table[keys[0]].Icon)), char(int(key_table[keys[1]].Icon))};
    const std::vector<int16_t> tone = Tone(1500);
    WriteHostFile("hello.wav", PcmWave(tone));
    const std::string host = HostPath("hello.wav");
    plat::SetOpenFilesHook([&](const plat::SOpenFilesRequest&, std::vector<std::string>* paths) {
        *paths = {host};
        return true;
    });
    auto push = [](int key) { return std::function<void()>([key] { PushKeyEvent(key, 1); }); };
    // Each step runs when the program waits idle, so a key arrives only once the prompt or menu
    // before it is up.
    device.AtIdleWaits({push(keys[0]), push(keys[1]), push(SEQUENCE_OK_KEY),
                        push(STORE_MENU_TYPE_OF_MESSAGE | MENU_RIGHT_BUTTON), push(STORE_MENU_IMPORT_SOUND),
                        push(STORE_MENU_OK)});
    fn_code = FN_STORE_CORE;
    ExecuteFunction(1);
    // A step left over means that the dialog ended early and that some of the keys were never
    // asked for.
    EXPECT_EQ(device.IdleStepsLeft(), 0u);

    const std::string stored = BuildRecordingPath(sequence.data(), 2, 'M', 0);
    EXPECT_EQ(testsupport::ReadDataFile(stored), PcmWave(tone));
    int has_recording = 0;
    char* message = nullptr;
    // The call may hand over a buffer for the message, which has to be given back; the null start
    // value tells whether it did.
    FetchDbRecord(ORV_AREA, sequence.data(), 2, &message, nullptr, nullptr, &has_recording, nullptr, nullptr,
                  nullptr, nullptr);
    if (message) FreeBuffer(&message);
    EXPECT_EQ(has_recording, 1);

    plat::SelectAudioBackend("wav:" + HostPath("said.wav"));
    PushKeyEvent(keys[0], 1);
    PushKeyEvent(keys[1], 1);
    device.RunUntilIdle();
    WaitForThePlayer();
    played_volume = CurrentMasterVolume();
    plat::SelectAudioBackend("null");
    EXPECT_EQ(WavDeviceSamples(HostPath("said.wav")), AtMasterVolume(PcmBytes(tone)));
}

TEST_F(RecordedSpeechTest, BadSoundFilesAreRefusedWithAReason) {
    const std::string pcm = Format(1, 1, 11025, 16);
    // The size of 100 is not the real length. These cases still have to get as far as their chunk
    // errors, so this number alone must not cause the refusal.
    const std::string riff_head = "RIFF" + Le(100, 4) + "WAVE";
    // Each reason is a part of the message to be found, so that a file refused on other grounds
    // than the intended one fails too. The huge chunk tests offsets: its body starts at 44, and 44
    // + 0xFFFFFFF0 in 32 bits would wrap to 28, back inside the file. The last case has only half
    // of the 16-byte mark and must not pass for Windows Media.
    struct SCase {
        const char* what;
        std::string file;
        const char* reason;
    } cases[] = {
        {"short", "RIFF", "too short"},
        {"not WAVE", "RIFF" + Le(4, 4) + "AVI " + Chunk("fmt ", pcm), "not a WAVE"},
        {"no format", riff_head + Chunk("data", "abcd"), "no sound format"},
        {"short format", riff_head + Chunk("fmt ", pcm.substr(0, 10)) + Chunk("data", "ab"),
         "no sound format"},
        {"format cut", riff_head + "fmt " + Le(16, 4) + pcm.substr(0, 8), "no sound format"},
        {"no data", riff_head + Chunk("fmt ", pcm) + Chunk("LIST", "xy"), "no sound data"},
        {"huge chunk", riff_head + Chunk("fmt ", pcm) + "LIST" + Le(0xFFFFFFF0, 4) + "data", "no sound data"},
        {"empty data", Wave(pcm, ""), "no sound data"},
        {"GSM in 1-byte blocks", Wave(Format(49, 1, 8000, 0), "abcd"), "GSM 6.10 sound format is not valid"},
        {"ADPCM", Wave(Format(2, 1, 11025, 4), "abcd"), "cannot be played"},
        {"24 bits", Wave(Format(1, 1, 11025, 24), "abcdef"), "not valid"},
        {"no channels", Wave(Format(1, 0, 11025, 16), "abcd"), "not valid"},
        {"rate 0", Wave(Format(1, 1, 0, 16), "abcd"), "not valid"},
        {"A-law 16 bits", Wave(Format(6, 1, 8000, 16), "abcd"), "not valid"},
        {"MP3 garbage", Wave(Format(85, 1, 44100, 0), std::string(600, 'x')), "cannot be decoded"},
        {"text", "Hello, this is not a sound at all.", "neither"},
        {"WMA",
         std::string("\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16) +
             std::string(300, '\0'),
         "Windows Media"},
        {"8 bytes of the WMA mark",
         std::string("\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8) + std::string(300, '\0'), "neither"},
    };
    for (const SCase& c : cases) {
        std::string reason;
        EXPECT_FALSE(
            bIsPlayableSoundFile(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), &reason))
            << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

TEST_F(RecordedSpeechTest, LyingSizesAreCutToTheDataThatIsThere) {
    const std::string data(1001, '\x55');  // an odd byte of a 16-bit frame is dropped
    // Both size fields claim far more than the file holds; only the 1001 bytes after the headers
    // may be counted.
    const std::string file = "RIFF" + Le(0xFFFFFFFF, 4) + "WAVE" + Chunk("fmt ", Format(1, 1, 11025, 16)) +
                             "data" + Le(0x7FFFFFFF, 4) + data;
    CMemorySoundInput input(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    SSoundStream stream;
    std::string reason;
    ASSERT_TRUE(OpenSoundStream(input, &stream, &reason)) << reason;
    EXPECT_EQ(stream.data_bytes, data.size());
    CSoundDecoder decoder(stream);
    std::vector<uint8_t> pcm;
    // 1001 bytes are 500 whole samples and one byte over, so the first chunk has 1000 bytes and
    // the next call reports the end with 0.
    EXPECT_EQ(decoder.NextChunk(input, &pcm), 1000u);
    EXPECT_EQ(decoder.NextChunk(input, &pcm), 0u);
}

TEST_F(RecordedSpeechTest, RawFilesPlayAsPcmAndShortOnesNotAtAll) {
    // Twelve bytes are the least that can be told apart, and the first four alone make a file RIFF
    // here, whatever follows them.
    struct SCase {
        std::string file;
        ESoundFileKind kind;
    } cases[] = {
        {"12345678901", ESoundFileKind::FAILURE},
        {"123456789012", ESoundFileKind::RAW},
        {"RIFF00000000", ESoundFileKind::RIFF},
    };
    for (const SCase& c : cases) {
        CMemorySoundInput input(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size());
        EXPECT_EQ(GetSoundFileKind(input), c.kind) << c.file;
    }
    WriteHostFile("RSP\\1\\M0102.WAV", "raw samples!");
    // The lambda ends the life of the tap before the result is compared. The 12 characters are
    // played as six 16-bit samples.
    const std::string played = [&] {
        CSpeechTap speech;
        plat::SelectAudioBackend("wav:" + HostPath("raw.wav"));
        SpeakCodes("\x01\x02", 2, 'M');
        WaitForThePlayer();
        played_volume = CurrentMasterVolume();
        return WavDeviceSamples(HostPath("raw.wav"));
    }();
    EXPECT_EQ(played, AtMasterVolume("raw samples!"));
}

TEST_F(RecordedSpeechTest, StopSpeechEndsPlayingWithoutContinuingTheQueue) {
    WriteHostFile("RSP\\E2A.WAV", PcmWave(Tone(11025)));
    CSpeechTap speech;
    plat::SelectAudioBackend("null:driven");  // the sound never moves on by itself
    SpeakKeyRecording(0x2A);
    SpeechPutString("after");
    FlushSpeechText(1);
    // The recording cannot end on this backend, so the flushed text has to stay queued behind it.
    EXPECT_TRUE(speech.Utterances().empty()) << "the text waits behind the recording";
    StopSpeech();
    WaitForThePlayer();
    // Stopping must drop the queued text; a player that took up the queue on its way out would
    // speak it here.
    EXPECT_TRUE(speech.Utterances().empty());
    EXPECT_EQ(speech_busy, 0);
}

TEST_F(RecordedSpeechTest, TheCopyDropsALeadingId3Tag) {
    const std::string body = "\xFF\xFB audio";
    // Two bytes are too few for a tag header and are copied as they are. A tag size of 7F 7F 7F 7F
    // means 268435455 bytes, more than the file has, so the copy is empty and the call still
    // returns 1.
    struct SCase {
        const char* what;
        std::string file;
        std::string copied;
    } cases[] = {
        {"tag of 257 bytes",
         std::string("ID3\x04\x00\x00\x00\x00\x02\x01", 10) + std::string(257, 't') + body, body},
        {"no tag", body, body},
        {"two bytes", "ID", "ID"},
        {"tag longer than the file", std::string("ID3\x04\x00\x00\x7F\x7F\x7F\x7F", 10) + body, ""},
    };
    for (const SCase& c : cases) {
        WriteHostFile("in.mp3", c.file);
        ASSERT_EQ(CopyMp3WithoutTag(HostPath("in.mp3").c_str(), "COPY.MP3"), 1) << c.what;
        EXPECT_EQ(testsupport::ReadDataFile("COPY.MP3"), c.copied) << c.what;
    }
    EXPECT_EQ(CopyMp3WithoutTag(HostPath("missing.mp3").c_str(), "COPY.MP3"), 0);
}

TEST_F(RecordedSpeechTest, HousekeepingKeepsTheFilesInStep) {
    global_settings.Area.SetClamped(2, 0);
    // Each file holds its own name, so that later checks can tell where a moved or copied file
    // came from.
    for (const char* name : {"RSP\\2\\P050001.WAV", "RSP\\2\\P050002.WAV", "RSP\\2\\P060001.WAV",
                             "RSP\\2\\A05000101.WAV", "RSP\\E2A.WAV"})
        WriteHostFile(name, name);
    // Page 5 is written as the codes 05 00, so P0500 followed by any key goes. Area 0 stands for
    // the current area, 2.
    DeletePageRecordings('P', 5, 0);
    EXPECT_FALSE(testsupport::DataFileExists("RSP\\2\\P050001.WAV"));
    EXPECT_FALSE(testsupport::DataFileExists("RSP\\2\\P050002.WAV"));
    EXPECT_TRUE(testsupport::DataFileExists("RSP\\2\\P060001.WAV")) << "another page";
    EXPECT_TRUE(testsupport::DataFileExists("RSP\\2\\A05000101.WAV")) << "another kind";

    EXPECT_EQ(MoveKeyRecording(0x2A, "\x07\x00\x03", 3, 'P'), 1);
    EXPECT_EQ(testsupport::ReadDataFile("RSP\\2\\P070003.WAV"), "RSP\\E2A.WAV");
    EXPECT_FALSE(testsupport::DataFileExists("RSP\\E2A.WAV"));
    EXPECT_EQ(CopyRecording("\x07\x00\x03", 3, "\x08\x00\x03", 3, 'P'), 1);
    EXPECT_EQ(testsupport::ReadDataFile("RSP\\2\\P080003.WAV"), "RSP\\E2A.WAV");

    CopyAreaRecordings(2, 4);
    EXPECT_EQ(testsupport::ReadDataFile("RSP\\4\\P060001.WAV"), "RSP\\2\\P060001.WAV");
    EXPECT_EQ(DeleteRecording("\x08\x00\x03", 3, 'P'), 1);
    EXPECT_FALSE(testsupport::DataFileExists("RSP\\2\\P080003.WAV"));
    // Page -1 takes every page of the kind in area 4, while the activity file copied there stays.
    DeletePageRecordings('P', -1, 4);
    EXPECT_FALSE(testsupport::DataFileExists("RSP\\4\\P060001.WAV"));
    EXPECT_TRUE(testsupport::DataFileExists("RSP\\4\\A05000101.WAV"));
}

TEST_F(RecordedSpeechTest, SingSingsTheSongOfItsParameter) {
    CSpeechTap speech;
    // The song index is the distance of the letter from '@': 'M' gives 13, the last song, 'N' lies
    // past the end and '?' before the start.
    struct SCase {
        char parameter;
        int song;
    } cases[] = {{'@', 0}, {'M', 13}, {'N', -1}, {'?', -1}};
    for (const SCase& c : cases) {
        speech.Clear();
        fn_par[0] = c.parameter;
        EXPECT_EQ(SingSong(), c.song) << c.parameter;
        if (c.song >= 0)
            EXPECT_NE(speech.AllText().find(builtin_songs[c.song].singing_text), std::string::npos)
                << c.parameter;
        else
            EXPECT_TRUE(speech.EngineTexts().empty());
    }
    EXPECT_STREQ(builtin_songs[0].title, "Amazing Grace");
    EXPECT_STREQ(builtin_songs[13].title, "Joy to the World");
    // With speech off the song number still comes back, so the result alone does not tell whether
    // anything was sung.
    status.SpeechOn.SetClamped(0);
    speech.Clear();
    fn_par[0] = 'A';
    EXPECT_EQ(SingSong(), 1);
    EXPECT_TRUE(speech.EngineTexts().empty()) << "speech off: nothing sung";
}

using testsupport::Push;

std::string PageKeyRecording(int page, int location) {
    // The page number is split into its low 6 bits and the rest, followed by the key: page 70 with
    // key 0x13 gives 06 01 13.
    const char codes[] = {char(page & 0x3F), char(page >> 6), char(location)};
    return BuildRecordingPath(codes, 3, 'P', 0);
}

// The result stays 0 when the read does not set it, so a key without a record counts as having no
// recording.
int PageKeyHasRecording(int page, int location) {
    char* message = nullptr;
    int has_recording = 0;
    ReadPageKey(page, location, &message, nullptr, nullptr, &has_recording, nullptr, nullptr, nullptr);
    if (message) FreeBuffer(&message);
    return has_recording;
}

// The page editor on the scripted device: "Recorded Speech", "Record Message" from the fed wave input,
// "Listen", OK: the key keeps the recording and speaks it; Cancel keeps nothing; back to computer speech
// the recording goes.
TEST_F(RecordedSpeechTest, ThePageEditorRecordsAKeysMessageThatTheKeyThenPlays) {
    testsupport::CDeviceScript device;
    const int page = FindPageByName("FOOD");
    ASSERT_GT(page, 0);
    constexpr int KEY = 0x13, OTHER_KEY = 0x14;
    // The keys are emptied first, so that whatever the page held before has no part in the result.
    testsupport::SetPageKeyText(KEY, "", page);
    testsupport::SetPageKeyText(OTHER_KEY, "", page);
    const std::vector<int16_t> fed = Tone(3000);
    FeedWaveInput(fed, 0x22);

    device.AtIdleWaits({Push(PAGE_EDITOR_TYPE_OF_MESSAGE | MENU_RIGHT_BUTTON), Push(PAGE_EDITOR_RECORD),
                        Push(RECORD_MENU_RECORD), Push(PAGE_EDITOR_LISTEN), Push(PAGE_EDITOR_OK)});
    ModifyPage(page, KEY);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    const std::string file = testsupport::ReadDataFile(PageKeyRecording(page, KEY));
    ASSERT_GT(file.size(), size_t(RECORDING_HEADER_BYTES + fed.size()));
    EXPECT_EQ(file.substr(0, 4), "RIFF");
    EXPECT_EQ(PageKeyHasRecording(page, KEY), 1);
    const char single = char(KEY);
    EXPECT_FALSE(testsupport::DataFileExists(BuildRecordingPath(&single, 1, 'E', 0)))
        << "attached to the key";

    plat::SelectAudioBackend("wav:" + HostPath("page-key.wav"));
    GoToPage(page, 0);
    PushKeyEvent(KEY, 1);
    device.RunUntilIdle();
    WaitForThePlayer();
    played_volume = CurrentMasterVolume();
    plat::SelectAudioBackend("null");
    std::vector<int16_t> expanded;
    for (int16_t sample : fed)
        expanded.push_back(AlawToLinear(LinearToAlaw(sample)));
    // Only the fed part is compared, since the recording goes on with silence.
    EXPECT_EQ(WavDeviceSamples(HostPath("page-key.wav")).substr(0, 2 * fed.size()),
              AtMasterVolume(PcmBytes(expanded)));

    WriteHostFile("hello.wav", PcmWave(Tone(500)));
    const std::string host = HostPath("hello.wav");
    plat::SetOpenFilesHook([&](const plat::SOpenFilesRequest&, std::vector<std::string>* paths) {
        *paths = {host};
        return true;
    });
    device.AtIdleWaits({Push(PAGE_EDITOR_TYPE_OF_MESSAGE | MENU_RIGHT_BUTTON), Push(PAGE_EDITOR_IMPORT_SOUND),
                        Push(PAGE_EDITOR_CANCEL)});
    ModifyPage(page, OTHER_KEY);
    EXPECT_FALSE(testsupport::DataFileExists(PageKeyRecording(page, OTHER_KEY))) << "Cancel keeps nothing";
    EXPECT_EQ(PageKeyHasRecording(page, OTHER_KEY), 0);

    // Without the right button flag the same menu item goes back to computer speech, and OK then
    // has to remove the file as well as the mark in the record.
    device.AtIdleWaits({Push(PAGE_EDITOR_TYPE_OF_MESSAGE), Push(PAGE_EDITOR_OK)});
    ModifyPage(page, KEY);
    EXPECT_FALSE(testsupport::DataFileExists(PageKeyRecording(page, KEY))) << "computer speech again";
    EXPECT_EQ(PageKeyHasRecording(page, KEY), 0);
}

// The files of page and activity keys follow the keys when they are swapped, moved or deleted.
TEST_F(RecordedSpeechTest, RecordingsFollowPageAndActivityKeys) {
    testsupport::CDeviceScript device;
    const int page = FindPageByName("FOOD");
    ASSERT_GT(page, 0);
    // The contents use decimal numbers: 0x30 is "key 48" and 0x31 is "key 49", which is why the
    // names look crossed after the swap.
    for (const int key : {0x30, 0x31}) {
        ASSERT_EQ(WritePageKey(page, key, "x", 1, "", "", 1, 0xFFFFFF, 0, 0), DB_OK);
        WriteHostFile(PageKeyRecording(page, key), "key " + std::to_string(key));
    }
    // The first two pushes pick the keys to swap, and the third ends the swapping.
    device.AtIdleWaits({Push(0x30), Push(0x31), Push(TEXT_AREA_KEY)});
    GoToPage(page, 0);
    RunPageKeySwap(page);
    EXPECT_EQ(testsupport::ReadDataFile(PageKeyRecording(page, 0x30)), "key 49");
    EXPECT_EQ(testsupport::ReadDataFile(PageKeyRecording(page, 0x31)), "key 48");
    DeletePageRecords(page);
    EXPECT_FALSE(testsupport::DataFileExists(PageKeyRecording(page, 0x30)));
    EXPECT_FALSE(testsupport::DataFileExists(PageKeyRecording(page, 0x31)));

    const int activity = AllocateActivityNumber();
    ASSERT_EQ(CreateActivityHeader("", "sounds", "", 1, 0, activity, 0xFFFFFF, -1), DB_OK);
    ASSERT_EQ(WriteActivityHeader(activity, 1, 0, 3, "", "sounds", "", 0xFFFFFF), DB_OK);
    const auto path = [&](int frame, int key) {
        char codes[4];
        ActivityKeyBytes(activity, frame, key, codes);
        return std::string(BuildRecordingPath(codes, 4, 'A', 0));
    };
    // Every frame's file names its first frame number, so the order can be followed through the
    // swap and the removal.
    for (const int frame : {0, 1, 2}) {
        ASSERT_EQ(WriteActivityKey(activity, frame, 0, "x", 1, "", "", 1, 0xFFFFFF, 0, nullptr, 0), DB_OK);
        WriteHostFile(path(frame, 0), "frame " + std::to_string(frame));
    }
    SwapActivityKeys(activity, 1, 0, 2, 0);
    EXPECT_EQ(testsupport::ReadDataFile(path(1, 0)), "frame 2");
    EXPECT_EQ(testsupport::ReadDataFile(path(2, 0)), "frame 1");
    // After the swap the files read 0, 2, 1. Taking out frame 0 moves the others down to 2, 1 and
    // must leave no file at the old last place.
    EXPECT_EQ(RemoveActivityFrame(activity, 0), 1);
    EXPECT_EQ(testsupport::ReadDataFile(path(0, 0)), "frame 2") << "later frames move down with their files";
    EXPECT_EQ(testsupport::ReadDataFile(path(1, 0)), "frame 1");
    EXPECT_FALSE(testsupport::DataFileExists(path(2, 0)));
    DeleteActivity(activity);
    EXPECT_FALSE(testsupport::DataFileExists(path(0, 0)));
    EXPECT_FALSE(testsupport::DataFileExists(path(1, 0)));
}

// SING inserted into a message in the text-entry prompt asks which song; the item keeps it.
TEST_F(RecordedSpeechTest, InsertingSingAsksForTheSong) {
    testsupport::CDeviceScript device;
    workspace->ClearText();
    device.AtIdleWaits({Push(1)});  // "Jack and Jill"
    const char sing[] = {char(FUNC_MARK), char(FN_SING), 0};
    InsertFunctionCall(sing);
    // Taken with its length and not up to a zero byte, so that the comparison covers the whole
    // text.
    std::string text(workspace->GetText(), size_t(workspace->iTextLen()));
    EXPECT_EQ(text, "\xABSING(Jack and Jill)\xBB");
    // The encoder works in place on the buffer, which is given to it with its ending zero counted
    // in; the returned length is that of the shorter encoded form.
    text.push_back('\0');
    const int length = EncodeFunctionReferences(text.data(), int(text.size()));
    // The title is turned back into the letter for song 1, 'A', the same parameter that SingSong
    // takes.
    EXPECT_EQ(std::string(text.data(), size_t(length)), ByteArgumentItem(FN_SING, 'A'));
    workspace->ClearText();
    // The songs have the numbers 0 to SONG_COUNT - 1, so the next number is the Cancel key.
    device.AtIdleWaits({Push(SONG_COUNT)});  // Cancel
    InsertFunctionCall(sing);
    EXPECT_EQ(workspace->iTextLen(), 0) << "cancelled: nothing";
}

// Random damage to good sound files: each is refused or decodes within its bounds.
TEST_F(RecordedSpeechTest, MutatedSoundFilesNeverBreakTheReader) {
    std::string alaw;
    for (int16_t s : Tone(3000))
        alaw += char(LinearToAlaw(s));
    // One good file for each way in: plain samples, A-law, MP3 inside a WAVE file and bare MP3
    // frames.
    const std::string seeds[] = {PcmWave(Tone(3000)), Wave(Format(6, 1, 11025, 8), alaw),
                                 Wave(Format(85, 1, 44100, 0), SilentMp3(4)), SilentMp3(4)};
    std::mt19937 rng(fuzz::Seed(28));
    for (int i = 0, rounds = fuzz::Rounds(4000); i < rounds; ++i) {
        std::string file = seeds[rng() % std::size(seeds)];
        // Between one and four edits are made. A cut can leave nothing, and the loop must stop
        // then, because the next remainder by the file size would divide by zero.
        for (int e = 0, edits = 1 + int(rng() % 4); e < edits && !file.empty(); ++e) {
            // Offsets stay under 80, so that most edits meet sizes and format fields and not the
            // samples.
            const size_t at = rng() % std::min<size_t>(file.size(), 80);  // mostly the header
            switch (rng() % 3) {
                case 0:
                    file[at] = char(rng());
                    break;
                case 1:
                    // The new length lies between 0 and one less than the old, so the file always
                    // gets shorter.
                    file.resize(rng() % file.size());
                    break;
                default:
                    // One more byte shifts all that follows, so that the sizes no longer match the
                    // places of the chunks.
                    file.insert(at, 1, char(rng()));
                    break;
            }
        }
        // Nothing is checked on return: a broken bound shows itself by stopping the test program.
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    }
}

}  // namespace

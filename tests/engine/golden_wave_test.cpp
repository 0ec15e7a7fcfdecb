// The engine's sound for a few fixed sentences at fixed settings is what it was: each sentence is spoken into
// a WAV file and the file's hash is compared with the one kept in tests/engine/data/golden_wave.txt. On a
// mismatch the WAV is left in the test's temporary folder for a listen; after a change that is meant to
// alter the sound, ZEPH_UPDATE_GOLDEN=1 writes the hashes anew.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include <unistd.h>

#include "platform/audio.h"
#include "speech/engine/tts_engine.h"
#include "speech/engine/tts_notifications.h"

namespace {

namespace fs = std::filesystem;

// The sentences: the default voice, other voices and rates by in-text commands, numbers, abbreviations and
// punctuation for the text rules.
const char* const SENTENCES[] = {
    "Hello, how are you today?",
    "[:nb]The quick brown fox jumps over the lazy dog.",
    "[:nh][:rate 250]I would like a glass of water, please.",
    "It costs $12.50 on Jan. 3rd, 2010 at 4:30 p.m.",
};

// A WAV file of this test in the temporary folder (named by the process, as test programs run side by side).
fs::path TempWave(const std::string& name) {
    return fs::path(testing::TempDir()) / ("golden_wave_" + std::to_string(getpid()) + "_" + name + ".wav");
}

std::string GoldenPath() {
    return std::string(ZEPH_SOURCE_DIR) + "/tests/engine/data/golden_wave.txt";
}

// 64-bit FNV-1a: a hash that stays the same on every platform and compiler.
uint64_t Fnv1a(const std::string& bytes) {
    uint64_t hash = 0xcbf29ce484222325u;
    for (const char c : bytes) {
        hash ^= uint8_t(c);
        hash *= 0x100000001b3u;
    }
    return hash;
}

std::string Hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The kept hashes: one line per sentence, "hash sentence".
std::map<std::string, std::string> ReadGolden() {
    std::map<std::string, std::string> hashes;
    std::istringstream lines(ReadFile(GoldenPath()));
    std::string line;
    while (std::getline(lines, line))
        if (line.size() > 17) hashes[line.substr(17)] = line.substr(0, 16);
    return hashes;
}

// The sentence spoken by a fresh engine into a WAV file; "" when the engine failed.
std::string SpeakToWave(const std::string& sentence, const fs::path& wav) {
    fs::remove(wav);
    plat::SelectAudioBackend("wav:" + wav.string());
    SetTtsDictionaryPaths(
        (fs::canonical("/proc/self/exe").parent_path() / "../share/zeph/SPEECH_US.DIC").string(),
        "USER_US.DIC");
    CTtsNotificationQueue queue;
    TtsHandle* tts = nullptr;
    if (StartTtsEngine(&tts, -1, 0, queue.GetCallback(), nullptr) != TTS_OK) return "";
    const bool spoken =
        SpeakTtsText(tts, sentence.c_str(), TTS_SPEAK_FORCE_END) == TTS_OK && SyncTtsEngine(tts) == TTS_OK;
    ShutDownTtsEngine(tts);
    plat::SelectAudioBackend("null:fast");
    return spoken ? ReadFile(wav) : "";
}

TEST(GoldenWave, FixedSentencesSoundAsTheyDid) {
    const bool update = std::getenv("ZEPH_UPDATE_GOLDEN") != nullptr;
    const std::map<std::string, std::string> golden = ReadGolden();
    std::string written;
    for (size_t i = 0; i < std::size(SENTENCES); ++i) {
        const std::string sentence = SENTENCES[i];
        const fs::path wav = TempWave(std::to_string(i));
        const std::string bytes = SpeakToWave(sentence, wav);
        ASSERT_GT(bytes.size(), 44u) << sentence << ": no sound";
        const std::string hash = Hex(Fnv1a(bytes));
        written += hash + " " + sentence + "\n";
        const auto kept = golden.find(sentence);
        if (update || (kept != golden.end() && kept->second == hash)) {
            fs::remove(wav);
            continue;
        }
        ADD_FAILURE()
            << "\"" << sentence << "\" sounds different (hash " << hash << ", kept "
            << (kept == golden.end() ? "none" : kept->second) << "); the sound is in " << wav.string()
            << ". If the change is meant, keep the new sound: ZEPH_UPDATE_GOLDEN=1 tests/test_engine "
               "--gtest_filter=GoldenWave.* in the build folder.";
    }
    if (update) {
        std::ofstream(GoldenPath(), std::ios::binary) << written;
        std::printf("wrote %s\n", GoldenPath().c_str());
    }
}

// The same sentence spoken twice gives the same bytes, so that a kept hash can mean anything.
TEST(GoldenWave, ASentenceSoundsTheSameEveryTime) {
    const fs::path wav = TempWave("again");
    const std::string first = SpeakToWave(SENTENCES[0], wav);
    EXPECT_GT(first.size(), 44u);
    EXPECT_EQ(SpeakToWave(SENTENCES[0], wav), first);
    fs::remove(wav);
}

}  // namespace

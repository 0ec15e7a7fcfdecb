// Fuzz entry point for the user voice file "VoiceDef%d.txt": any bytes are checked as a definition and
// loaded as the main voice without overrunning the voice command, and a fixed-seed campaign replays it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "platform/files.h"
#include "speech/speech.h"
#include "tests/support/fuzz_campaign.h"
#include "tests/support/speech_tap.h"

// Puts one input through both ways a definition is used: the checker gets a copy cut to
// VOICE_COMMAND_SIZE - 1 bytes and still ended by a NUL, while the file gets the bytes uncut, so
// over-long input reaches the loading side. A voice command that fills its buffer traps, which
// ends the process instead of failing an expectation. The campaign below mutates seed definitions
// and calls the same entry point, after setting up the buffer pools.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char text[VOICE_COMMAND_SIZE] = {};
    std::memcpy(text, data, std::min(size, sizeof text - 1));
    if (ValidateVoiceDefinition(text, 0) && std::strlen(text) >= VOICE_COMMAND_SIZE) __builtin_trap();
    char name[32];
    std::snprintf(name, sizeof name, "VoiceDef%d.txt", int(global_settings.Area));
    plat::SaveFileAtomically(name, std::string(reinterpret_cast<const char*>(data), size));
    status.DecMainVoice.SetClamped(USER_VOICE);
    user_voice_pending = 1;
    ConfigureVoice(0, 0);
    if (std::strlen(voice_command[0]) >= VOICE_COMMAND_SIZE) __builtin_trap();
    return 0;
}

namespace {

TEST(VoiceDefFuzz, MutatedDefinitionsAreCheckedAndLoadedSafely) {
    InitBufferPools();
    testsupport::CSpeechTap speech;
    const std::string seeds[] = {"[:dv ap 100 pr 50 save ]", "[:np :rate 200 ]", "[:name KIT :dv sx 1]",
                                 "[:ra ]"};
    std::mt19937 random(fuzz::Seed(16));
    for (int round = 0; round < fuzz::Rounds(300); ++round) {
        std::string bytes = seeds[random() % std::size(seeds)];
        // Counts down to 0 inclusive, so a draw of 0 makes one edit and a draw of 5 makes six.
        for (int edit = random() % 6; edit >= 0; --edit) {
            // The + 1 lets an insertion land at the end and keeps the divisor above zero once
            // edits have emptied the string.
            const size_t at = random() % (bytes.size() + 1);
            if (random() % 2)
                bytes.insert(at, 1,
                             char(random() % 2 ? ":[] 0123456789apsvrt"[random() % 20] : char(random())));
            else if (at < bytes.size())
                bytes.erase(at, 1);
        }
        if (random() % 8 == 0) bytes.append(200, 'x');
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    status.SetDefaults();
}

}  // namespace

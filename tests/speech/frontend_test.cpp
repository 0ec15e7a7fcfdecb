// The speech front end on a tap in place of the engine: the engine text made from fed characters, the
// ring of eight and its full-queue wait, speech on and off, and the voice commands.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/Settings.h"
#include "base/buffer.h"
#include "platform/audio.h"
#include "runtime/keyqueue.h"
#include "speech/audp.h"
#include "speech/pc_demo.h"
#include "speech/speech.h"
#include "tests/support/speech_tap.h"

namespace {

using testsupport::CSpeechTap;

class FrontEndTest : public testing::Test {
protected:
    void SetUp() override {
        InitBufferPools();
        status.SetDefaults();
        speech = std::make_unique<CSpeechTap>();
    }
    void TearDown() override {
        speech.reset();
        FlushKeyQueue();
        status.SetDefaults();
    }

    // The engine text of the last utterance between its opening "[:sync]" and its closing mark.
    std::string LastEngineText() const {
        const std::string all = speech->AllText();
        const size_t open = all.rfind("[:sync]");
        const size_t close = all.rfind("\v[:index mark 02]\v");
        if (open == std::string::npos || close == std::string::npos || close < open) return "<none>";
        return all.substr(open + 7, close - open - 7);
    }
    std::unique_ptr<CSpeechTap> speech;
};

TEST_F(FrontEndTest, FedTextBecomesTheEngineTextOfOneUtterance) {
    struct SCase {
        std::string fed;
        std::string engine;
    };
    const SCase cases[] = {
        {"hello", "hello "},
        {"hello,world", "hello, world "},
        {"a word .", "a word."},         // spaces before closing punctuation go
        {"word.5", "word .5"},           // the digits after a word read as a fraction
        {"read", "[:pr pr]read "},       // a homograph read alone
        {"\xA0read", " [:pr al]read "},  // the alternate pronunciation after a no-break space
        {"\xA0house", " house "},        // not a homograph: plain, and the mark is gone
        {"\x80"
         "5.",
         "5 Euros."},  // the amount first, the period after the word
        {"\x80", " Euro"},
        {"say [:nv]", "say [:np]"},  // the user voice is not the main voice
        {"x\x1b"
         "y",
         "xy "},                                                     // ESC says nothing
        {std::string(33, 'a') + "b", std::string(32, 'a') + "ab "},  // a word of 32 letters at most
    };
    for (const SCase& c : cases) {
        speech->Clear();
        SpeechPutString(c.fed.c_str());
        FlushSpeechText(1);
        EXPECT_EQ(LastEngineText(), c.engine) << c.fed;
    }
}

TEST_F(FrontEndTest, AnUtteranceStartsWithTheVoiceAndItsMarksAndEndsWithTheClosingMark) {
    const char* text = "hi";
    SpeakTextRange(text, text + 1);
    ASSERT_EQ(speech->EngineTexts().size(), 2u);
    EXPECT_EQ(speech->EngineTexts()[0], "[:np :rate 175 :dv ap 120 pr 100][:index mark 01][:sync]hi ");
    EXPECT_EQ(speech->EngineTexts()[1], "\v[:index mark 02]\v");
    EXPECT_EQ(speech_busy, 0) << "the closing mark was answered";
}

TEST_F(FrontEndTest, SevenBlocksWaitBehindTheSpokenOneAndTheNextWaitsUntilTheUserGivesUp) {
    speech->HoldMarks(true);
    for (int i = 0; i < 8; ++i)
        ASSERT_EQ(SpeakCharacter('a' + i), 1);
    EXPECT_EQ(CountQueuedSpeechBlocks(), 7) << "one spoken, seven waiting";
    EXPECT_EQ(speech_busy, 1);
    PostPcChar('q');  // a typed character abandons the wait
    EXPECT_EQ(SpeakCharacter('z'), -1);
    EXPECT_EQ(CountQueuedSpeechBlocks(), 0) << "given up: the queue is emptied";
    EXPECT_EQ(speech->CountResets(), 1);
    EXPECT_EQ(PeekPcChar(), 'q') << "the character stays for the device loop";
    ClearPcChars();

    speech->Clear();
    SpeakCharacter('x');
    SpeakCharacter('y');
    EXPECT_EQ(speech->Utterances().size(), 1u) << "y waits for the end of x";
    speech->AnswerMarks();
    speech->AnswerMarks();
    EXPECT_EQ(speech->Utterances(), (std::vector<std::string>{"x", "y"}));
}

TEST_F(FrontEndTest, SpeechOffStopsAndItsIndicatorFollowsTheSetting) {
    speech->HoldMarks(true);
    SpeakCharacter('a');
    SpeakCharacter('b');
    TurnSpeechOff();
    EXPECT_EQ(status.SpeechOn, 0);
    EXPECT_EQ(CountQueuedSpeechBlocks(), 0);
    EXPECT_EQ(speech_busy, 0);
    TurnSpeechOn();
    EXPECT_EQ(status.SpeechOn, 1);
}

TEST_F(FrontEndTest, VoiceCommandsComeFromTheVoiceTableAndTheSettings) {
    SetMainVoiceDefaults(4);  // BETTY
    SetPromptVoiceDefaults(8);
    status.DecPromptSpeed.SetClamped(9);
    ConfigureVoice(0, 0);
    ConfigureVoice(1, 0);
    EXPECT_STREQ(voice_command[0], "[:nb :rate 175 :dv ap 210 pr 130]");
    EXPECT_STREQ(voice_command[1], "[:nk :rate 375 :dv ap 300 pr 220]");
}

TEST_F(FrontEndTest, UserVoiceDefinitionsAreCheckedBeforeUse) {
    struct SCase {
        const char* text;
        int valid;
        const char* edited;
    };
    const SCase cases[] = {
        {"[:np :dv ap 100 pr 50]", 1, "[:np :dv ap 100 pr 50]"},
        {"[:ra 200 :nh ]", 1, "[:rate 200 :nh ]"},
        {"[:rate ]", 1, "[:rate 175 ]"},
        {"[:dv sx 1 save ]", 1, "[:dv sx 1 save ]"},
        {"[:rate 50 ]", 0, nullptr},
        {"[:dv zz 3]", 0, nullptr},
        {"[:np [:dv ap 1]]", 0, nullptr},
        {":bogus ]", 0, nullptr},
    };
    for (const SCase& c : cases) {
        char text[VOICE_COMMAND_SIZE];
        std::snprintf(text, sizeof text, "%s", c.text);
        EXPECT_EQ(ValidateVoiceDefinition(text, 0), c.valid) << c.text;
        if (c.edited) {
            EXPECT_STREQ(text, c.edited);
        }
    }
}

TEST_F(FrontEndTest, MasterVolumeLevelsAndSpokenNames) {
    EXPECT_EQ(MasterVolumeOfLevel(0), 0u);
    EXPECT_EQ(MasterVolumeOfLevel(1), 9926u);
    EXPECT_EQ(MasterVolumeOfLevel(10), 36260u);
    EXPECT_EQ(MasterVolumeOfLevel(20), 65520u);
    // The master volume is a linear share of full level: the default step is 5.1 dB below full, step 1
    // 16.4 dB, and every step is louder than the one below it.
    auto decibels = [](int level) {
        return 20 * std::log10(plat::MasterVolumeGain(MasterVolumeOfLevel(level)));
    };
    EXPECT_NEAR(decibels(10), -5.1, 0.05);
    EXPECT_NEAR(decibels(1), -16.4, 0.05);
    for (int level = 2; level <= 20; ++level)
        EXPECT_GT(decibels(level), decibels(level - 1) + 0.35) << level;
    char name[64];
    GetCharacterName(',', name);
    EXPECT_STREQ(name, "comma ");
    GetFunctionPromptName(51, name);
    EXPECT_STREQ(name, "up  ");
    GetFunctionPromptName(40, name);
    EXPECT_STREQ(name, "SPEECH ON");
}

}  // namespace

// The SPEECH MENU's value rows on the running device: the voice, pitch, rate and range of the main and of the
// prompt voice step within their limits, show their value and reach the voice the engine is given; Cancel
// puts back both voices, OK keeps them over a restart.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/txt.h"
#include "runtime/function.h"
#include "runtime/keyqueue.h"
#include "screen/menu.h"
#include "speech/speech.h"
#include "tests/support/device_menus.h"
#include "tests/support/device_script.h"

namespace {

using testsupport::bMenuRowShows;
using testsupport::VALUE_DOWN;
using testsupport::VALUE_UP;

class SpeechMenuTest : public testsupport::DeviceMenuTest {
protected:
    void TearDown() override { status.SetDefaults(); }
};

using testsupport::Push;

// The main voice's or the prompt voice's settings.
struct SVoice {
    CIntSetting* voice;
    CIntSetting* pitch;
    CIntSetting* rate;
    CIntSetting* range;
};
const SVoice MAIN = {&status.DecMainVoice, &status.DecMainPitch, &status.DecMainSpeed, &status.DecMainRange};
const SVoice PROMPT = {&status.DecPromptVoice, &status.DecPromptPitch, &status.DecPromptSpeed,
                       &status.DecPromptRange};

void SetVoice(const SVoice& v, int voice, int pitch, int rate, int range) {
    v.voice->SetClamped(voice);
    v.pitch->SetClamped(pitch);
    v.rate->SetClamped(rate);
    v.range->SetClamped(range);
}

std::vector<int> Values(const SVoice& v) {
    return {*v.voice, *v.pitch, *v.rate, *v.range};
}

// The value rows of the voice that the voice-kind row chose (right: main, left: prompt) step from 0 to 9 and
// show the digit; the other voice keeps its values; Cancel puts both back.
TEST_F(SpeechMenuTest, TheNumberRowsStepFromZeroToNineShowTheDigitAndCancelPutsThemBack) {
    struct SCase {
        const char* name;
        int kind_button;
        const SVoice* edited;
        const SVoice* other;
    } const cases[] = {{"main voice", VALUE_UP, &MAIN, &PROMPT},
                       {"prompt voice", VALUE_DOWN, &PROMPT, &MAIN}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetVoice(*c.edited, 2, 9, 0, 4);
        SetVoice(*c.other, 3, 5, 5, 5);
        const std::vector<int> other_before = Values(*c.other);
        std::vector<int> edited, other;
        bool shows_pitch = false, shows_rate = false, shows_range = false;
        Run(FN_SPEECH_MENU, {Push(SPEECH_MENU_VOICE_KIND | c.kind_button),
                             [] {
                                 PushKeyEvent(SPEECH_MENU_AVERAGE_PITCH | VALUE_UP, 1);  // stays at 9
                                 PushKeyEvent(SPEECH_MENU_RATE | VALUE_DOWN, 1);         // stays at 0
                                 PushKeyEvent(SPEECH_MENU_PITCH_RANGE | VALUE_UP, 1);
                                 PushKeyEvent(SPEECH_MENU_PITCH_RANGE | VALUE_UP, 1);
                             },
                             [&] {
                                 edited = Values(*c.edited);
                                 other = Values(*c.other);
                                 shows_pitch = bMenuRowShows(SPEECH_MENU_AVERAGE_PITCH, "9");
                                 shows_rate = bMenuRowShows(SPEECH_MENU_RATE, "0");
                                 shows_range = bMenuRowShows(SPEECH_MENU_PITCH_RANGE, "6");
                                 PushKeyEvent(SPEECH_MENU_CANCEL, 1);
                             }});
        EXPECT_EQ(edited, (std::vector<int>{2, 9, 0, 6}));
        EXPECT_EQ(other, other_before) << "the other voice is left alone";
        EXPECT_TRUE(shows_pitch);
        EXPECT_TRUE(shows_rate);
        EXPECT_TRUE(shows_range);
        EXPECT_EQ(Values(*c.edited), (std::vector<int>{2, 9, 0, 4})) << "Cancel";
    }
}

// The voice row steps through the named voices (the user-defined voice only after CTRL SHIFT), shows the
// voice's name and gives the voice its own pitch, rate and range.
TEST_F(SpeechMenuTest, TheVoiceRowStepsThroughTheNamedVoicesAndTakesTheirSettings) {
    SetVoice(MAIN, USER_VOICE - 2, 0, 0, 0);
    std::vector<int> after_up, after_down;
    bool shows_last = false, shows_previous = false;
    Run(FN_SPEECH_MENU,
        {[] {
             PushKeyEvent(SPEECH_MENU_VOICE | VALUE_UP, 1);
             PushKeyEvent(SPEECH_MENU_VOICE | VALUE_UP, 1);  // the user-defined voice is not offered
         },
         [&] {
             after_up = Values(MAIN);
             shows_last = bMenuRowShows(SPEECH_MENU_VOICE, TXT[TXT_PAUL + USER_VOICE - 1]);
             PushKeyEvent(SPEECH_MENU_VOICE | VALUE_DOWN, 1);
         },
         [&] {
             after_down = Values(MAIN);
             shows_previous = bMenuRowShows(SPEECH_MENU_VOICE, TXT[TXT_PAUL + USER_VOICE - 2]);
             PushKeyEvent(SPEECH_MENU_OK, 1);
         }});
    EXPECT_TRUE(shows_last);
    EXPECT_TRUE(shows_previous);
    SetMainVoiceDefaults(USER_VOICE - 1);
    EXPECT_EQ(after_up, Values(MAIN)) << "the last named voice with its own settings";
    SetMainVoiceDefaults(USER_VOICE - 2);
    EXPECT_EQ(after_down, Values(MAIN));
}

// After a voice change the value rows show the new voice's own pitch, rate and range, and the arrows step
// from them.
TEST_F(SpeechMenuTest, AfterAVoiceChangeTheRowsShowAndStepFromTheNewVoicesValues) {
    SetMainVoiceDefaults(1);
    const std::vector<int> second = Values(MAIN);
    SetMainVoiceDefaults(0);
    const std::vector<int> first = Values(MAIN);
    ASSERT_NE(second, first) << "the two voices must differ to show anything";
    bool shows_pitch = false, shows_rate = false, shows_range = false;
    std::vector<int> stepped;
    Run(FN_SPEECH_MENU, {Push(SPEECH_MENU_VOICE | VALUE_UP),
                         [&] {
                             shows_pitch =
                                 bMenuRowShows(SPEECH_MENU_AVERAGE_PITCH, std::to_string(second[1]));
                             shows_rate = bMenuRowShows(SPEECH_MENU_RATE, std::to_string(second[2]));
                             shows_range = bMenuRowShows(SPEECH_MENU_PITCH_RANGE, std::to_string(second[3]));
                             PushKeyEvent(SPEECH_MENU_AVERAGE_PITCH | VALUE_UP, 1);
                         },
                         [&] {
                             stepped = Values(MAIN);
                             PushKeyEvent(SPEECH_MENU_CANCEL, 1);
                         }});
    EXPECT_TRUE(shows_pitch);
    EXPECT_TRUE(shows_rate);
    EXPECT_TRUE(shows_range);
    EXPECT_EQ(stepped, (std::vector<int>{second[0], second[1] + 1, second[2], second[3]}));
}

// "Test Speech" speaks with the voice as the rows set it: a faster rate reaches the engine's voice command.
TEST_F(SpeechMenuTest, TestSpeechSpeaksWithTheRateTheRowSet) {
    status.SpeechOn.SetClamped(1);
    SetVoice(MAIN, 0, 5, 3, 5);
    const auto spoken_rate = [this] {
        const std::string text = device->Speech().AllText();
        const std::regex rate(":rate (\\d+)");
        std::smatch last;
        for (std::sregex_iterator it(text.begin(), text.end(), rate), end; it != end; ++it)
            last = *it;
        return last.empty() ? -1 : std::stoi(last[1]);
    };
    int slower = -1, faster = -1;
    Run(FN_SPEECH_MENU, {Push(SPEECH_MENU_TEST),
                         [&] {
                             slower = spoken_rate();
                             PushKeyEvent(SPEECH_MENU_RATE | VALUE_UP, 1);
                             PushKeyEvent(SPEECH_MENU_TEST, 1);
                         },
                         [&] {
                             faster = spoken_rate();
                             PushKeyEvent(SPEECH_MENU_CANCEL, 1);
                         }});
    EXPECT_EQ(slower, GetSpeechRateValue(3));
    EXPECT_EQ(faster, GetSpeechRateValue(4));
}

TEST_F(SpeechMenuTest, OkKeepsBothVoicesOverARestart) {
    SetVoice(MAIN, 1, 4, 4, 4);
    SetVoice(PROMPT, 2, 4, 4, 4);
    Run(FN_SPEECH_MENU, {[] {
                             PushKeyEvent(SPEECH_MENU_RATE | VALUE_UP, 1);
                             PushKeyEvent(SPEECH_MENU_VOICE_KIND | VALUE_DOWN, 1);
                         },
                         [] {
                             PushKeyEvent(SPEECH_MENU_PITCH_RANGE | VALUE_DOWN, 1);
                             PushKeyEvent(SPEECH_MENU_OK, 1);
                         }});
    Restart();
    EXPECT_EQ(Values(MAIN), (std::vector<int>{1, 4, 5, 4})) << "kept in SETTINGS.X";
    EXPECT_EQ(Values(PROMPT), (std::vector<int>{2, 4, 4, 3}));
}

}  // namespace

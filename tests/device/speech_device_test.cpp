// Scripted runs of the device with speech on a tap: what reaches the engine for a stored message, for
// function codes inside a message, and for the speak functions on the message window.
#include <gtest/gtest.h>

#include <string>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "runtime/function.h"
#include "runtime/output.h"
#include "screen/Editor.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "tests/support/device_script.h"

namespace {

using testsupport::CDeviceScript;

// The length is passed explicitly, so the bytes go out by count and a zero byte among them would
// not end the copy.
void Play(const std::string& bytes) {
    char* text = AllocBuffer(166, int(bytes.size()) + 1);
    std::memcpy(text, bytes.data(), bytes.size());
    OutputText(text, int(bytes.size()), 1);
}

// ExecuteFunction gets no code as an argument, so the global fn_code must be set first; the cast
// keeps only the low eight bits.
void RunCode(int code) {
    fn_code = uint8_t(code);
    ExecuteFunction(1);
}

// Builds the two-byte form of a function inside a message: the mark, then the code, which must fit
// in one byte.
std::string Fn(int code) {
    return std::string(1, char(FUNC_MARK)) + char(code);
}

class SpeechDeviceTest : public testing::Test {
protected:
    // The settings are global and outlive a test, so a changed SpeechOn would otherwise carry over
    // into the next one.
    void TearDown() override { status.SetDefaults(); }
};

TEST_F(SpeechDeviceTest, TouchingTheHelloKeySpeaksItsMessage) {
    CDeviceScript device;
    int location = -1;
    // Takes the first match; without one, location stays -1 and the assertion below stops the test
    // before it is used as a cell.
    for (int l = 0; l < KEY_TABLE_SIZE && location < 0; ++l)
        if (std::string(key_table[l].IconFile) == "hello" && !key_table[l].bHasText()) location = l;
    ASSERT_GE(location, 0);
    int x = 0;
    int y = 0;
    GetCellPosition(location, status.Locations, &x, &y);
    const SKeyGeometry& geometry = screen_layout[int(status.Locations)];
    // Half the key's size added to the cell position aims at the middle of the key.
    ASSERT_TRUE(device.Click(x + geometry.key_width / 2, y + geometry.key_height / 2));
    device.RunUntilIdle();
    ASSERT_EQ(device.Speech().Utterances().size(), 1u) << device.GetPlayedText();
    EXPECT_EQ(device.Speech().Utterances()[0].find("Hello!"), 0u) << device.Speech().Utterances()[0];
}

TEST_F(SpeechDeviceTest, FunctionCodesInAMessageSwitchSpeechForTheRestOfIt) {
    CDeviceScript device;
    // Even "one", which stands before the code, is expected to stay unspoken.
    Play("one" + Fn(FN_SPEECH_OFF) + " two");
    EXPECT_TRUE(device.Speech().Utterances().empty()) << "speech off silences the message";
    EXPECT_EQ(status.SpeechOn, 0);
    // Speech is still off from the first message, so the code has to precede the text.
    Play(Fn(FN_SPEECH_ON) + "three");
    ASSERT_EQ(device.Speech().Utterances().size(), 1u);
    EXPECT_EQ(device.Speech().Utterances()[0], "three ");
}

TEST_F(SpeechDeviceTest, SpeakFunctionsSayTheMessageWindow) {
    CDeviceScript device;
    crntedit->InsertText("Hi there. How are you?");
    struct SCase {
        int code;
        std::string spoken;
    };
    // Two sentences tell the cases apart: the sentence case expects only the second, the word case
    // its last word with a space in place of the question mark.
    const SCase cases[] = {
        {FN_SPEAK_ALL, "Hi there. How are you?"},
        {FN_SPEAK_DISPLAY, "Hi there. How are you?"},
        {FN_SPEAK_SENTENCE, "How are you?"},
        {FN_SPEAK_WORD, "you "},
    };
    for (const SCase& c : cases) {
        // Without this, utterances of earlier cases would add to the count and index 0 would be
        // the first case's.
        device.Speech().Clear();
        RunCode(c.code);
        ASSERT_EQ(device.Speech().Utterances().size(), 1u) << c.code;
        EXPECT_EQ(device.Speech().Utterances()[0], c.spoken) << c.code;
    }
}

}  // namespace

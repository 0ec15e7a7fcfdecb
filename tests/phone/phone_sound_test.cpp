// The ringer and the notify tone of a phone: their tones, their order, and that every stop returns with
// the thread gone, however the sounds are interleaved; what the phone hears of speech.
#include <gtest/gtest.h>

#include <vector>

#include "base/GlobalSettings.h"
#include "base/buffer.h"
#include "links/phone.h"
#include "platform/beep.h"
#include "speech/speech.h"
#include "tests/phone/quiet_phone.h"
#include "tests/support/speech_tap.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::WaitUntil;

using testsupport::TonesHeard;

// Runs the two phone sounds on a phone with nothing behind it and judges them by the log of tones
// that the platform layer keeps. Each fixture test begins with ringer volume 3 and an empty log,
// starts and stops sounds in some order, then compares the log and the stopped flags with what
// that order should give. The sounds run beside the test, so it waits on a condition before it
// judges what they did by themselves. The speech test stands outside the fixture: it makes a phone
// of its own the current one and records what speech tells it.
class PhoneSound : public testing::Test {
protected:
    void SetUp() override {
        saved_volume_ = global_settings.PhoneRingerVol;
        global_settings.PhoneRingerVol.SetClamped(3, 0);
        plat::ClearSoundLog();
    }
    void TearDown() override {
        phone_.Close();
        global_settings.PhoneRingerVol.SetClamped(saved_volume_, 0);
    }
    CQuietPhone phone_;
    int saved_volume_ = 0;
};

TEST_F(PhoneSound, RingerRingsAtOneKilohertzUntilStopped) {
    EXPECT_TRUE(phone_.bRingerStopped());
    phone_.StartRinger();
    // Two tones show that the ringer repeats until it is stopped, where the notify tone plays its
    // steps once.
    ASSERT_TRUE(WaitUntil([] { return TonesHeard().size() >= 2; }));
    EXPECT_FALSE(phone_.bRingerStopped());
    phone_.StopRinger();
    EXPECT_TRUE(phone_.bRingerStopped());
    for (const uint32_t hz : TonesHeard())
        EXPECT_EQ(hz, 1000u);
    const size_t heard = TonesHeard().size();
    phone_.StopRinger();  // a second stop is harmless
    EXPECT_EQ(TonesHeard().size(), heard) << "no tone after the stop returned";
}

TEST_F(PhoneSound, NotifyToneRisesInFourStepsAndEndsByItself) {
    phone_.StartNotifyTone();
    ASSERT_TRUE(WaitUntil([&] { return phone_.bNotifyStopped(); }));
    EXPECT_EQ(TonesHeard(), (std::vector<uint32_t>{1000, 1200, 1500, 1700}));
}

TEST_F(PhoneSound, SilentAtVolumeZeroAndStillStopsAtOnce) {
    global_settings.PhoneRingerVol.SetClamped(0, 0);
    phone_.StartRinger();
    phone_.StopRinger();
    phone_.StartNotifyTone();
    ASSERT_TRUE(WaitUntil([&] { return phone_.bNotifyStopped(); }));
    phone_.StopNotifyTone();
    EXPECT_TRUE(TonesHeard().empty());
}

TEST_F(PhoneSound, EachSoundStopsTheOtherAndItsEarlierRun) {
    phone_.StartRinger();
    phone_.StartRinger();
    EXPECT_FALSE(phone_.bRingerStopped());
    phone_.StartNotifyTone();
    EXPECT_TRUE(phone_.bRingerStopped()) << "the notify tone ends the ringer first";
    phone_.StartRinger();
    EXPECT_TRUE(phone_.bNotifyStopped()) << "the ringer ends the notify tone first";
    EXPECT_FALSE(phone_.bRingerStopped());
    // The ringer is still running here, so Close has to end it as well as answer 1.
    EXPECT_EQ(phone_.Close(), 1);
    EXPECT_TRUE(phone_.bRingerStopped());
    EXPECT_TRUE(phone_.bNotifyStopped());
}

}  // namespace

// The current phone hears when speech starts, when the spoken text has ended and when speech is stopped.
TEST(PhoneSpeechActivity, ThePhoneHearsSpeechStartEndAndStop) {
    class CListeningPhone : public CQuietPhone {
    public:
        void SpeechActivity(int bStopped) override { told.push_back(bStopped); }
        std::vector<int> told;
    } phone;
    InitBufferPools();
    testsupport::CSpeechTap tap;
    // With the marks held, the end of the spoken text is not reported until AnswerMarks, which
    // lets the start be seen alone as {0}.
    tap.HoldMarks(true);
    CPhone* const real = crnt_phone;
    // This points a global at a local object, so the old phone must be back before the function
    // returns. The checks in between are EXPECT, which carry on after a failure and so still reach
    // that line.
    crnt_phone = &phone;
    SpeechPutString("hello");
    FlushSpeechText(1);
    EXPECT_EQ(phone.told, (std::vector<int>{0}));
    tap.AnswerMarks();
    EXPECT_EQ(phone.told, (std::vector<int>{0, 1})) << "told when the text has ended";
    SpeechPutString("again");
    FlushSpeechText(1);
    StopSpeech();
    EXPECT_EQ(phone.told, (std::vector<int>{0, 1, 0, 1})) << "told when stopped";
    crnt_phone = real;
}

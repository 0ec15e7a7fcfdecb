// The Bluetooth phone's event lines and AT results: call state and ringer, caller number, signal and
// battery levels; and the dial numbers it accepts.
#include <gtest/gtest.h>

#include <string>

#include "base/GlobalSettings.h"
#include "links/btphone.h"

namespace {

// The test framework builds a new fixture object for each test, so phone_ starts fresh every time.
// The ringer volume is global and outlives the test, which is why it is saved and put back.
class BTPhoneEvents : public testing::Test {
protected:
    void SetUp() override {
        saved_volume_ = global_settings.PhoneRingerVol;
        global_settings.PhoneRingerVol.SetClamped(0, 0);  // the ringer thread runs, silently
        phone_.Open();
    }
    void TearDown() override {
        // Closing comes first; in the other order a phone still open would get its audible volume
        // back.
        phone_.Close();
        global_settings.PhoneRingerVol.SetClamped(saved_volume_, 0);
    }
    // The result tells whether the keyword was recognised, not whether its arguments were usable:
    // a bare STATUS gives 1, WHATEVER gives 0.
    int Event(const std::string& line) { return phone_.OnHfpEvent(line.c_str()); }
    CBTPhone phone_;
    int saved_volume_ = 0;
};

TEST_F(BTPhoneEvents, IncomingCallRingsUntilTheCallComesUp) {
    EXPECT_EQ(Event("STATUS \"CALLSETUP\" 1"), 1);
    EXPECT_EQ(phone_.bCallState1(), 1);
    EXPECT_NE(phone_.StatusBits() & PHONE_BIT_RINGING, 0);
    EXPECT_EQ(Event("CALLERID \"5551234\" 129"), 1);
    EXPECT_STREQ(phone_.CallerNumber(), "5551234");
    // This one event both stops the ringer and ends the incoming state; no CALLSETUP 0 is sent.
    Event("STATUS \"CALL\" 1");
    EXPECT_TRUE(phone_.bRingerStopped());
    EXPECT_EQ(phone_.bInCall(), 1);
    EXPECT_EQ(phone_.bCallState1(), 0);
    Event("STATUS \"CALL\" 0");
    EXPECT_EQ(phone_.bInCall(), 0);
    EXPECT_EQ(phone_.StatusBits() & PHONE_BIT_CALL, 0);
}

TEST_F(BTPhoneEvents, SignalAndBatteryFollowResultsAndIndicators) {
    // A level of -1 means the row does not check it. The rows share one phone, so order matters:
    // the empty +CSQ follows a signal of 5, and its 0 shows that the level is really overwritten.
    // An indicator of 9 is held to 5.
    struct Case {
        const char* line;
        int signal;
        int battery;
    } cases[] = {
        {"UNKNOWN +CSQ: 15,99", 3, -1}, {"UNKNOWN +CSQ: 99,99", 0, -1}, {"UNKNOWN +CSQ: 31,0", 5, -1},
        {"UNKNOWN +CSQ:", 0, -1},       {"UNKNOWN +CBC: 0,80", -1, 5},  {"UNKNOWN +CBC: 0,40", -1, 2},
        {"UNKNOWN +CBC: 0", -1, 0},     {"STATUS \"SIGNAL\" 4", 4, -1}, {"STATUS \"BATTCHG\" 3", -1, 3},
        {"STATUS \"SIGNAL\" 9", 5, -1},
    };
    for (const Case& c : cases) {
        Event(c.line);
        if (c.signal >= 0) {
            EXPECT_EQ(phone_.m_iSignal, c.signal) << c.line;
        }
        if (c.battery >= 0) {
            EXPECT_EQ(phone_.Battery(), c.battery) << c.line;
        }
    }
}

TEST_F(BTPhoneEvents, RepliesSetTheirFlagsAndUnknownKeywordsAreIgnored) {
    Event("OK");
    EXPECT_EQ(phone_.m_bOk, 1);
    Event("UNKNOWN +CMS ERROR: 500");
    EXPECT_EQ(phone_.m_bError, 1);
    Event("READY");
    EXPECT_EQ(phone_.m_bReady, 1);
    // The READY reply sets only the member flag; the method also asks for the link.
    EXPECT_EQ(phone_.bReady(), 0) << "not ready without its link";
    EXPECT_EQ(Event("WHATEVER 1"), 0);
    EXPECT_EQ(Event("STATUS"), 1);
    EXPECT_EQ(Event("CALLERID \"unterminated"), 1);
    EXPECT_EQ(Event("CALLERID \"" + std::string(200, '1') + "\""), 1);
    // Neither the unterminated number nor the one of 200 digits leaves anything behind.
    EXPECT_STREQ(phone_.CallerNumber(), "") << "an over-long caller number is not taken";
}

TEST(DialNumbers, OnlyDialCharactersAndFortyOfThem) {
    // A semicolon or carriage return could end the dial command and let the text after it count as
    // another, so such numbers are refused whole rather than trimmed. Forty characters pass, 41 do
    // not, and an empty number is accepted.
    struct Case {
        std::string number;
        bool taken;
    } cases[] = {
        {"123,45", true},
        {"+4412*#", true},
        {"123;ATH", false},
        {"12\rAT+CHUP", false},
        {std::string(40, '1'), true},
        {std::string(41, '1'), false},
        {"", true},
    };
    for (const Case& c : cases) {
        // One byte more than PHONE_DIAL_MAX leaves room for the terminating zero.
        char out[PHONE_DIAL_MAX + 1];
        EXPECT_EQ(CleanDialNumber(c.number.c_str(), out), c.taken) << c.number;
        // The buffer starts uninitialised, so it is compared only after success, when it must
        // equal the input unchanged.
        if (c.taken) {
            EXPECT_EQ(out, c.number);
        }
    }
}

}  // namespace

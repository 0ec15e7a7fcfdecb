// The Bluetooth phone against a scripted phone behind the scripted Bluetooth module, through the real serial
// layer: connecting and the messaging probe, dialling with tones, an incoming call and its ringer, hanging
// up, signal and battery bars, sending, listing, reading and deleting messages, and a phone that stops
// answering.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "base/GlobalSettings.h"
#include "links/BTDevice.h"
#include "links/BTDeviceList.h"
#include "links/BTModule.h"
#include "links/btphone.h"
#include "links/phone.h"
#include "links/phonemenus.h"
#include "platform/beep.h"
#include "screen/display.h"
#include "tests/support/phone_peer.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::CPhonePeer;
using testsupport::WaitUntil;

using testsupport::TonesHeard;

// Published GSM 03.40 SMS-DELIVER examples: "hellohello" from +27838890001, and "hi" from 1.
constexpr const char* HELLO_PDU = "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37";
constexpr const char* HI_PDU = "000401810100009930925161958002E834";
// "hi" from the alphanumeric sender "hello".
constexpr const char* NAMED_PDU = "00040AD0E8329BFD0600009930925161958002E834";

// The phone peer is built on COM1 before SetUp opens the Bluetooth phone. TearDown closes the
// phone first and the module it talks through after it, then empties the global device lists, so
// that a phone paired in one test is not known in the next.
class PhoneLink : public testing::Test {
protected:
    void SetUp() override {
        ForgetBTFramingChoice();
        std::memset(bt_devices, 0, sizeof bt_devices);
        ASSERT_EQ(OpenPhone(1), 1);
    }
    void TearDown() override {
        ClosePhone(1);
        bt_module1.Close(1);
        bt_module_ok = 0;
        std::memset(bt_devices, 0, sizeof bt_devices);
        bt_found = BTFoundList();
        DropBTFilter();
    }
    // Waits because a command may reach the scripted phone after the call that caused it. The
    // whole log is searched, so a command sent earlier also satisfies it: it cannot show that the
    // same line was sent a second time.
    bool bCommandSent(const std::string& command) {
        return WaitUntil([&] {
            for (const std::string& line : phone.Commands())
                if (line == command) return true;
            return false;
        });
    }
    // The commands that begin with one of the prefixes, in order.
    std::vector<std::string> CommandsOf(std::initializer_list<std::string> prefixes) {
        // Reads the log as it stands, without waiting, so what is looked for must already have
        // reached the phone. A line that matches two prefixes is listed twice.
        std::vector<std::string> found;
        for (const std::string& line : phone.Commands())
            for (const std::string& prefix : prefixes)
                if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
        return found;
    }

    CPhonePeer phone{"COM1"};
};

TEST_F(PhoneLink, ConnectingProbesMessagingAndStartsThePoll) {
    ASSERT_TRUE(phone.Connect());
    EXPECT_EQ(crnt_phone, &bt_phone);
    EXPECT_EQ(bt_phone.bSupportsMessages(), 1);
    EXPECT_TRUE(bCommandSent("AT+CPMS=\"ME\",\"ME\",\"ME\""));
    // Format 0 is PDU mode, which the messages in these tests are sent and listed in.
    EXPECT_TRUE(bCommandSent("AT+CMGF=0"));
    EXPECT_EQ(bt_phone.bPollThreadRunning(), 1) << "battery and signal are not reported by indicators";
}

TEST_F(PhoneLink, APhoneWithoutMessagingLeavesItOff) {
    phone.SetMessaging(false);
    ASSERT_TRUE(phone.Connect());
    EXPECT_EQ(bt_phone.bSupportsMessages(), 0);
    EXPECT_EQ(ComposeTextMessage("123"), 0);
    EXPECT_EQ(bt_phone.ReadMessages(), 0);
}

TEST_F(PhoneLink, APhoneWithTextModeOnlyLeavesMessagingOff) {
    phone.SetFormats("(1)");
    ASSERT_TRUE(phone.Connect());
    EXPECT_EQ(bt_phone.bSupportsMessages(), 0);
    EXPECT_EQ(bt_phone.SendTextMessage("hi", "12345"), 0);
    // The prefixes also match the queries ending in =?, so the list shows the probe itself and
    // that neither AT+CMGF=0 nor a send followed it.
    EXPECT_EQ(CommandsOf({"AT+CMGF=", "AT+CMGS="}), (std::vector<std::string>{"AT+CMGS=?", "AT+CMGF=?"}))
        << "no format chosen, nothing sent";
}

TEST_F(PhoneLink, APhoneThatOnlyStoresSendsTheStoredCopyAndDeletesIt) {
    phone.SetDirectSend(false);
    ASSERT_TRUE(phone.Connect());
    ASSERT_EQ(bt_phone.SendTextMessage("hi", "12345"), 1);
    EXPECT_EQ(phone.SentPdus(), (std::vector<std::string>{"00110005812143F50000FF02E834"}));
    // The prefixes include the first digit to leave out queries such as AT+CMGW=?. The PDU has 14
    // octets and the first, for the service centre, is not counted, hence 13.
    EXPECT_EQ(CommandsOf({"AT+CMGW=1", "AT+CMSS=1", "AT+CMGD=1"}),
              (std::vector<std::string>{"AT+CMGW=13", "AT+CMSS=1", "AT+CMGD=1"}));
}

TEST_F(PhoneLink, DiallingWithACommaSendsTheTonesOnceTheCallIsUp) {
    ASSERT_TRUE(phone.Connect());
    bt_phone.Dial("123,45", 0);
    // The log is read with no wait, so Dial must not return before the tones are sent. The part
    // before the comma is dialled, and each digit after it becomes a command of its own.
    EXPECT_EQ(CommandsOf({"ATD", "AT+VTS"}), (std::vector<std::string>{"ATD123;", "AT+VTS=4", "AT+VTS=5"}));
    EXPECT_EQ(bt_phone.bInCall(), 1);
    bt_phone.Dial(nullptr, 1);  // PHONE-SEND/END during a call
    EXPECT_TRUE(bCommandSent("AT+CHUP"));
    EXPECT_TRUE(WaitUntil([] { return bt_phone.bInCall() == 0; }));
}

TEST_F(PhoneLink, AStoredNumberCannotCarryCommands) {
    ASSERT_TRUE(phone.Connect());
    // Both strings are refused whole, with not even ATD123; sent: the first for its characters,
    // the second for its length, 41 where the dial string holds 40.
    bt_phone.Dial("123;\rAT+CMGD=1", 0);
    bt_phone.Dial(std::string(41, '1').c_str(), 0);
    bt_phone.HangUp();  // a command after them: everything before it has reached the phone
    ASSERT_TRUE(bCommandSent("AT+CHUP"));
    EXPECT_TRUE(CommandsOf({"ATD"}).empty());
}

TEST_F(PhoneLink, AnIncomingCallRingsShowsTheCallerAndIsAnswered) {
    ASSERT_TRUE(phone.Connect());
    // Emptied first, so that the number waited for below can only have come from the CALLERID
    // event.
    SetDialText("");
    phone.Event("STATUS \"CALLSETUP\" 1");
    phone.Event("CALLERID \"5551234\" 129");
    ASSERT_TRUE(WaitUntil([] { return DialText() == "5551234"; }));
    EXPECT_EQ(bt_phone.bCallState1(), 1) << "the events came in order";
    EXPECT_FALSE(bt_phone.bRingerStopped());
    // The same call that hangs up during a call answers here, as the choice depends on the call
    // state.
    bt_phone.Dial(nullptr, 1);  // PHONE-SEND/END while it rings answers
    EXPECT_TRUE(bCommandSent("ATA"));
    ASSERT_TRUE(WaitUntil([] { return bt_phone.bInCall() == 1; }));
    // The ringer's own thread ends the ring after the answer.
    EXPECT_TRUE(WaitUntil([] { return bt_phone.bRingerStopped(); }));
}

TEST_F(PhoneLink, SignalAndBatteryBarsFollowThePoll) {
    device_screen_drawn = 0;  // the strip is drawn below by hand only
    phone.SetSignal(99);
    phone.SetBattery(80);
    ASSERT_TRUE(phone.Connect());
    ASSERT_TRUE(WaitUntil([] { return bt_phone.Battery() == 5; }));
    // A poll still running would read 99 again and undo the reading of 20 sent as an event below.
    bt_phone.StopPollThread();  // after the poll's answers, which come in order
    EXPECT_TRUE(bCommandSent("AT+CSQ"));
    EXPECT_EQ(bt_phone.m_iSignal.load(), 0) << "99 is no reading: no bars";

    phone.Event("STATUS \"SERVICE\" 1");
    phone.Event("UNKNOWN +CSQ: 20,99");  // after the service event: its arrival shows both arrived
    ASSERT_TRUE(WaitUntil([] { return bt_phone.m_iSignal == 4; }));
    bt_phone.DrawStatus();
    const plat::COLORREF green = plat::MakeRgb(0, 187, 0);
    EXPECT_EQ(GetScreenSurface().GetPixelColor(580, 120), green) << "the fourth bar";
    EXPECT_NE(GetScreenSurface().GetPixelColor(587, 120), green) << "no fifth bar";
    EXPECT_EQ(GetScreenSurface().GetPixelColor(534, 101), green) << "the fifth battery bar";
}

TEST_F(PhoneLink, AMessageIsSentAsItsPdu) {
    ASSERT_TRUE(phone.Connect());
    EXPECT_EQ(bt_phone.SendTextMessage("hellohello", "+46708251358"), 1);
    EXPECT_EQ(bt_phone.SendTextMessage("hi", "12345"), 1);
    // 160 seven-bit characters fill one message, so 161 are refused rather than split.
    EXPECT_EQ(bt_phone.SendTextMessage(std::string(161, 'a').c_str(), "12345"), 0) << "more than one message";
    EXPECT_EQ(bt_phone.SendTextMessage("hi", "12;ATH"), 0);
    // Ten characters of 7 bits make 70 bits, packed into 9 octets; two make 14 bits in 2 octets.
    // The two refused messages leave no entry.
    EXPECT_EQ(phone.SentPdus(), (std::vector<std::string>{"0011000B916407281553F80000FF0AE8329BFD4697D9EC37",
                                                          "00110005812143F50000FF02E834"}));
    // This prefix picks the first message: its 24 octets less one give 23, while the second's
    // length is 13.
    EXPECT_EQ(CommandsOf({"AT+CMGS=2"}).front(), "AT+CMGS=23") << "octets after the service-centre one";
}

TEST_F(PhoneLink, MessagesAreListedReadAndDeleted) {
    phone.AddMessage(1, 0, HELLO_PDU);
    phone.AddMessage(2, 2, HI_PDU);  // a sent message: not listed
    phone.AddMessage(3, 1, HI_PDU);
    ASSERT_TRUE(phone.Connect());
    // Messages are addressed by their place in this list, from 0, and not by the phone's own
    // numbers: places 0 and 1 here are the phone's 1 and 3.
    ASSERT_EQ(bt_phone.ReadMessages(), 2);
    char preview[1024];
    EXPECT_EQ(bt_phone.MessagePreview(preview, 0), 1) << "unread";
    EXPECT_STREQ(preview, "27838890001\nhellohello");
    EXPECT_EQ(bt_phone.MessagePreview(preview, 1), 0);
    char text[1025], sender[24];
    ASSERT_EQ(bt_phone.ReadMessage(text, 0, sender), 1);
    EXPECT_STREQ(text, "hellohello");
    EXPECT_EQ(bt_phone.MessagePreview(preview, 0), 0) << "read now";
    EXPECT_EQ(bt_phone.ReadMessage(text, 2, sender), 0);

    bt_phone.DeleteMessage(0);
    EXPECT_TRUE(bCommandSent("AT+CMGD=1"));
    // The local list shrinks at once; the ReadMessages at the end checks it against what the phone
    // holds.
    EXPECT_EQ(bt_phone.MessageCount(), 1);
    ASSERT_EQ(bt_phone.ReadMessage(text, 0, sender), 1);
    EXPECT_STREQ(sender, "1") << "the last message took the deleted one's place";
    EXPECT_EQ(bt_phone.ReadMessages(), 1);
}

TEST_F(PhoneLink, AReplyGoesToTheSenderAndANamedSenderCannotBeAnswered) {
    phone.AddMessage(1, 1, HELLO_PDU);
    phone.AddMessage(2, 1, NAMED_PDU);
    ASSERT_TRUE(phone.Connect());
    ASSERT_EQ(bt_phone.ReadMessages(), 2);
    EXPECT_EQ(bt_phone.ReplyToMessage(0, "ok"), 1);
    EXPECT_EQ(bt_phone.ReplyToMessage(1, "ok"), 0) << "a name is no number to send to";
    EXPECT_EQ(bt_phone.ReplyToMessage(2, "ok"), 0) << "no such message";
    EXPECT_EQ(phone.SentPdus(), (std::vector<std::string>{"0011000B817238880900F10000FF02EF35"}));
}

TEST_F(PhoneLink, ANewMessageSoundsTheNotifyToneByIndicatorOrByTheCount) {
    global_settings.PhoneRingerVol.SetClamped(3, 0);
    ASSERT_TRUE(phone.Connect());
    ASSERT_EQ(bt_phone.ReadMessages(), 0);
    // Cleared so that the four tones counted are the notification's own.
    plat::ClearSoundLog();
    phone.Event("STATUS \"MESSAGE\" 1");
    ASSERT_TRUE(WaitUntil([] { return TonesHeard().size() == 4; }));
    EXPECT_EQ(TonesHeard(), (std::vector<uint32_t>{1000, 1200, 1500, 1700}));
    EXPECT_NE(bt_phone.StatusBits() & PHONE_BIT_MESSAGE, 0);

    // A phone whose indicators say nothing of messages: the poll finds the count grown.
    ASSERT_TRUE(WaitUntil([] { return bt_phone.bNotifyStopped(); }));
    // Cleared only after the first notification has ended, or a late tone of it would be counted
    // with the second four.
    plat::ClearSoundLog();
    phone.AddMessage(4, 0, HI_PDU);
    bt_phone.StartPollThread();  // polls once at once
    ASSERT_TRUE(WaitUntil([] { return TonesHeard().size() == 4; }));
}

TEST_F(PhoneLink, APhoneThatStopsAnsweringIsReportedAndNothingWaitsForIt) {
    testsupport::CTestClock& clock = testsupport::UseTestClock();  // before any thread reads the ticks
    ASSERT_TRUE(phone.Connect());
    phone.StopAnswering();
    // Time runs on while the device waits for the silent phone.
    std::atomic<bool> done{false};
    // Advancing the test clock a second at a time lets the waits for the silent phone run out
    // without the real delay. Until the join, use only EXPECT checks: a failed ASSERT would return
    // with the thread still joinable, and its destructor would end the program.
    std::thread time_passes([&] {
        while (!done) {
            clock.AdvanceMs(1000);
            std::this_thread::yield();
        }
    });
    // Each of these three calls must give up on its own and return 0 instead of blocking.
    EXPECT_EQ(bt_phone.SendTextMessage("hi", "12345"), 0);
    EXPECT_EQ(bt_phone.ReadMessages(), 0);
    EXPECT_EQ(bt_phone.SendTone('1'), 0);
    done = true;
    time_passes.join();
    bt_phone.HangUp();
    EXPECT_TRUE(bCommandSent("AT+CHUP")) << "the device still sends";
}

}  // namespace

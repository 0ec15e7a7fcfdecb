// The infrared adapter's packet receiver, the analysis of captured remote signals, learning and sending
// through the set-up menus, the remote-control screen's keys and queue, and the code IR from a message.
#include <functional>
#include <string>
#include <vector>

#include "base/fncodes.h"
#include "base/msgtext.h"
#include "base/timers.h"
#include "base/txt_ids.h"
#include "links/infrared.h"
#include "links/irlearn.h"
#include "links/irmenus.h"
#include "platform/window_input.h"
#include "runtime/function.h"
#include "runtime/keyqueue.h"
#include "screen/menu.h"
#include "tests/links/mti_fixture.h"
#include "tests/support/device_script.h"
#include "tests/support/prompt_script.h"
#include "tests/support/serial_peer.h"
#include "tests/support/testsupport.h"
#include "vocab/dbfiles.h"

namespace {

// ---- The packet receiver ----

// A packet with its two check bytes: both Fletcher sums (modulo 255) over it come to 0.
std::vector<uint8_t> Packet(uint8_t address, uint8_t id, const std::string& data, bool bLong) {
    // A short packet is 5 header bytes and 2 check bytes, 7 in all. A long one adds a length byte
    // and the data, so it takes data.size() + 8 bytes. The length must fit in one byte.
    std::vector<uint8_t> bytes{0x00, address, 0x42, uint8_t(bLong ? 0xFF : 0x01), id};
    if (bLong) {
        bytes.push_back(uint8_t(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    int sum1 = 0;
    int sum2 = 0;
    for (uint8_t byte : bytes) {
        sum1 = (sum1 + byte) % 255;
        sum2 = (sum2 + sum1) % 255;
    }
    // check1 is chosen so that sum2 comes to 0 once it is added, and check2 then brings sum1 to 0
    // while sum2 stays 0. For the short packet with address 0x21 and id 1 the sums are 101 and 78:
    // check1 = 255 - 179 = 76, sum1 becomes 177, and check2 = 255 - 177 = 78. The outer modulo
    // turns a result of 255 into 0.
    const int check1 = (255 - (sum1 + sum2) % 255) % 255;
    const int check2 = (255 - (sum1 + check1) % 255) % 255;
    bytes.push_back(uint8_t(check1));
    bytes.push_back(uint8_t(check2));
    return bytes;
}

// Each test gets a started receiver that expects address 0x20. The tests take 0x21 and 0x2F as
// this unit's too and 0x30 as another's, so a different low hex digit does not make an address
// foreign.
class IrPacketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The receiver times the pause between bytes, so the timers start afresh before it does.
        ResetTimers();
        receiver.Start(1);
        receiver.SetExpectedAddress(0x20);
    }
    void TearDown() override { receiver.Stop(); }
    // Feeds the bytes; the count fed when the packet ended (done or refused), else -1.
    int Feed(const std::vector<uint8_t>& bytes) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            receiver.ReceiveByte(bytes[i]);
            // Bytes after the one that ended the packet are not fed, so the count tells exactly
            // where the receiver decided.
            if (!receiver.bReceiving()) return int(i) + 1;
        }
        return -1;
    }
    CIrPacketReceiver receiver;
};

TEST_F(IrPacketTest, PacketsAreAcceptedAtTheirLastByteAndCheckedInOrder) {
    const std::vector<uint8_t> shortPacket = Packet(0x21, 1, "", false);
    ASSERT_EQ(shortPacket.size(), 7u);
    EXPECT_EQ(Feed(shortPacket), 7);
    EXPECT_TRUE(receiver.bPacketDone());
    EXPECT_EQ(receiver.Result(), IR_PACKET_NONE);
    EXPECT_EQ(receiver.PacketId(), 1);

    // A packet that was accepted holds the receiver until it is restarted. The restart keeps the
    // last id, or the next packet could not be recognised as a repeat.
    receiver.RestartReceive();
    EXPECT_EQ(Feed(Packet(0x2F, 1, "", false)), 7);
    EXPECT_EQ(receiver.Result(), IR_PACKET_REPEATED) << "the same id again";
    EXPECT_FALSE(receiver.bPacketDone());

    const std::string text = "TURN ON";
    // No restart is needed here: after a refused packet the receiver takes the next start byte by
    // itself. The 7 characters make a packet of 15 bytes.
    EXPECT_EQ(Feed(Packet(0x20, 2, text, true)), int(text.size()) + 8);
    EXPECT_EQ(receiver.Result(), IR_PACKET_NONE);
    EXPECT_STREQ(receiver.Data(), "TURN ON") << "the first check byte ends the text";

    // Each case has an id not accepted before, or no id at all, so a refusal cannot come from the
    // check for repeats.
    const struct {
        std::vector<uint8_t> bytes;
        EIrPacketResult result;
        const char* why;
    } refused[] = {
        {Packet(0x30, 3, "", false), IR_PACKET_WRONG_ADDRESS, "another unit's address"},
        {[] {
             std::vector<uint8_t> p = Packet(0x20, 4, "AB", true);
             // Bytes 0 to 4 are the header, 5 is the length, 6 is 'A' and 7 is 'B', which becomes
             // 'C'. The check bytes still belong to "AB", so the sums no longer come to 0.
             p[7] ^= 1;
             return p;
         }(),
         IR_PACKET_BAD_CHECK, "a changed data byte"},
        {{0x07}, IR_PACKET_NO_START, "no start byte"},
    };
    for (const auto& c : refused) {
        receiver.RestartReceive();
        // The count is not compared, since the cases may be refused at different bytes; the result
        // alone matters.
        Feed(c.bytes);
        EXPECT_EQ(receiver.Result(), c.result) << c.why;
        EXPECT_FALSE(receiver.bPacketDone()) << c.why;
    }
}

TEST_F(IrPacketTest, ALongPacketThatWouldOverrunTheBufferIsRefusedAtItsLength) {
    const std::vector<uint8_t> longest = Packet(0x20, 5, std::string(IR_MAX_PACKET_DATA, 'x'), true);
    // The longest data plus its 8 other bytes fills the buffer exactly, so this is the last length
    // that must still be accepted.
    EXPECT_EQ(Feed(longest), IR_PACKET_BUFFER);
    EXPECT_EQ(receiver.Result(), IR_PACKET_NONE);

    receiver.RestartReceive();
    // The sixth byte is the length, one more than allowed. The refusal must come there, before a
    // data byte is stored; the 'y' bytes only stand ready to overrun the buffer if it does not.
    std::vector<uint8_t> tooLong{0x00, 0x20, 0x42, 0xFF, 6, IR_MAX_PACKET_DATA + 1};
    tooLong.resize(200, 'y');
    EXPECT_EQ(Feed(tooLong), 6);
    EXPECT_EQ(receiver.Result(), IR_PACKET_TOO_LONG);
}

TEST_F(IrPacketTest, APauseInsideAPacketStartsANewOne) {
    const std::vector<uint8_t> packet = Packet(0x20, 6, "", false);
    // Only 0x00, the address and 0x42 arrive, which leaves the receiver in the middle of the
    // header.
    Feed({packet.begin(), packet.begin() + 3});
    for (int tick = 0; tick < 9; ++tick)  // past the 400 ms between bytes
        TimerTick();
    // Without the pause these 4 bytes would complete the packet. After it, the first of them is
    // judged as a start byte and refused at once, hence the count of 1.
    EXPECT_EQ(Feed({packet.begin() + 3, packet.end()}), 1);
    EXPECT_EQ(receiver.Result(), IR_PACKET_NO_START) << "0x01 cannot begin a packet";
    EXPECT_EQ(Feed(packet), 7) << "a whole packet after the pause";
    EXPECT_TRUE(receiver.bPacketDone());
}

// The adapter on a scripted infrared receiver: the device's answer restarts the receiver once the
// transmitter has run empty, and the next packet is taken.
TEST(IrAdapter, AnAnswerRestartsTheReceiverOnceTheTransmitterRanEmpty) {
    ResetTimers();
    testsupport::CSerialPeer peer("COM5");
    CInfrared adapter;
    ASSERT_EQ(adapter.Open("COM5", 1200, 1), 1);
    adapter.Receiver().Start(1);
    adapter.Receiver().SetExpectedAddress(0x20);
    const auto send = [&](const std::vector<uint8_t>& bytes) {
        peer.Send(std::string(bytes.begin(), bytes.end()));
    };
    send(Packet(0x20, 1, "", false));
    // The bytes come in through the port while the test goes on, so it has to wait for the packet
    // instead of checking straight after sending.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return adapter.Receiver().bPacketDone() != 0; }));

    // The answer leaves a restart pending, which is carried out when the transmitter has run
    // empty. The checks below therefore have to follow the wait.
    ASSERT_EQ(adapter.SendAnswer("\x06", 1), 1);
    ASSERT_TRUE(adapter.WaitTransmitterEmpty(testsupport::PEER_WAIT_MS));
    EXPECT_EQ(adapter.bRestartPending(), 0);
    EXPECT_EQ(adapter.Receiver().bPacketDone(), 0) << "restarted for the next packet";
    EXPECT_EQ(adapter.bIsIdle(), 1);
    ASSERT_TRUE(peer.WaitForBytes(1));
    EXPECT_EQ(peer.ReceivedBytes(), "\x06");

    // The id has to differ from the first packet's, or this one would be refused as repeated even
    // by a receiver that was properly restarted.
    send(Packet(0x20, 2, "", false));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return adapter.Receiver().bPacketDone() != 0; }));
    EXPECT_EQ(adapter.Receiver().PacketId(), 2);
    adapter.Close(1);
}

// ---- Signal analysis ----

// A capture: runs of light (positive) and dark (negative) bits, most significant bit first, padded with dark.
std::vector<uint32_t> Capture(const std::vector<int>& runs) {
    // The runs {-3, 5, -2, 4} give the bits 00011111 001111 and then dark, which is the single
    // word 0x1F3C0000. No runs give no words.
    std::vector<uint32_t> words;
    size_t bit = 0;
    for (int run : runs)
        for (int i = 0; i < std::abs(run); ++i, ++bit) {
            // A new word starts dark, so dark runs only move the bit position on and the rest of
            // the last word needs no padding step.
            if (bit / 32 == words.size()) words.push_back(0);
            if (run > 0) words[bit / 32] |= 0x80000000u >> (bit % 32);
        }
    return words;
}

// Bursts of a carrier (mark 3, space 5: period 8) separated by gaps.
std::vector<int> CarrierBursts(const std::vector<int>& periods, int gap) {
    // The 40 dark bits before the first mark turn up in the compressed burst code as its first
    // pause.
    std::vector<int> runs{-40};
    for (size_t b = 0; b < periods.size(); ++b)
        for (int p = 0; p < periods[b]; ++p) {
            // The last space of a burst is replaced by the gap, not followed by it. Periods {12,
            // 20} with a gap of 300 give 12 marks with 11 spaces of 5 between them, 300 dark bits,
            // then 20 marks. The last burst keeps its closing space of 5.
            runs.push_back(3);
            runs.push_back(p + 1 == periods[b] && b + 1 < periods.size() ? -gap : -5);
        }
    return runs;
}

TEST(IrSignal, RegularCarriersBecomeBurstsAndIrregularSignalsStayRaw) {
    const std::vector<uint32_t> bursts = CompressIRSignal(Capture(CarrierBursts({12, 20, 9}, 300)));
    // The first word, 1, marks a burst code, and 11 is the number of words in it. Period 8 and
    // mark 3 follow, then pairs of a burst's periods and the dark time after it. The first pair
    // has no periods, only the leading 40; the last burst has no dark time.
    const std::vector<uint32_t> expected{
        1, 11, 8, 3, IR_BURST, 40, IR_BURST | 12, 300, IR_BURST | 20, 300, IR_LAST_BURST | 9};
    EXPECT_EQ(bursts, expected);

    // Marks and spaces of a pulse-width code without a carrier: raw pairs up to the third longest space.
    const std::vector<int> pulses{-10, 20,  -30, 20,   -100, 20,  -30, 20, -101,
                                  20,  -60, 20,  -100, 20,   -30, 20,  -30};
    // The longest spaces are 101, 100 and 100, so the code ends with the second 100 and the two
    // pulses after it are dropped. That leaves 6 pairs, and with the leading 0 for raw and the
    // count itself 14 words. The leading 10 dark bits are not kept.
    const std::vector<uint32_t> raw = CompressIRSignal(Capture(pulses));
    const std::vector<uint32_t> expectedRaw{0, 14, 20, 30, 20, 100, 20, 30, 20, 101, 20, 60, 20, 100};
    EXPECT_EQ(raw, expectedRaw);

    EXPECT_TRUE(CompressIRSignal(Capture({-64})).empty()) << "no light";
    EXPECT_TRUE(CompressIRSignal({}).empty());

    // More pairs than the analysis buffer holds, the longest space last.
    std::vector<int> overfull{-4};
    // The spaces grow by one bit each time, so there is no regular period, and the three longest
    // all lie at the very end, beyond what the buffer takes.
    for (int i = 0; i < IR_CODE_MAX_WORDS; ++i) {
        overfull.push_back(2);
        overfull.push_back(-(2 + i));
    }
    EXPECT_TRUE(CompressIRSignal(Capture(overfull)).empty());
}

TEST(IrSignal, RunsEndWithTheDataAndOverlongDarkness) {
    // The third argument of NextIRRun is the level wanted, 0 dark and 1 light. Each call moves the
    // position past the run it measured, so the calls have to alternate from the capture's first
    // level.
    const std::vector<uint32_t> samples = Capture({-3, 5, -2, 4});
    size_t position = 0;
    EXPECT_EQ(NextIRRun(samples, &position, 0), 3);
    EXPECT_EQ(NextIRRun(samples, &position, 1), 5);
    EXPECT_EQ(NextIRRun(samples, &position, 0), 2);
    EXPECT_EQ(NextIRRun(samples, &position, 1), 4);
    EXPECT_EQ(NextIRRun(samples, &position, 0), -1) << "the padding runs to the end";
    // This makes 23042 words, or 737344 bits, with light only in the very last one. The dark run
    // of 737343 bits does end inside the data, so the -1 comes from its length and not from
    // running out of samples.
    std::vector<uint32_t> dark(737280 / 32 + 2, 0);
    dark.back() = 1;
    position = 0;
    EXPECT_EQ(NextIRRun(dark, &position, 0), -1);
}

// ---- Learning and sending through the menus ----

std::vector<uint32_t> captured;
// The codes handed to the transmitter, in sending order. Like the capture, they live outside the
// fixture so that the hardware functions, which capture nothing, can reach them.
std::vector<std::vector<uint32_t>> transmitted;

// The tests drive the real menus: a list of steps is queued, the menu is opened, and a step runs
// whenever the device waits for input. The capture and transmit functions stand in for the
// adapter.
class IrLearningTest : public MtiTest {
protected:
    // The started device's own infrared devices go; the test's take their place.
    void SetUp() override {
        for (int area : {ORV_AREA, IR_AREA})
            ClearArea(area);
        testsupport::AnswerPromptsFromScript(true);
        captured = Capture(CarrierBursts({12, 20}, 300));
        transmitted.clear();
        SetIrHardware({[] { return captured; },
                       [](const std::vector<uint32_t>& code) { transmitted.push_back(code); }});
    }
    void TearDown() override {
        SetIrHardware({});
        testsupport::AnswerPromptsFromScript(false);
    }
    static std::function<void()> Label(int text) {
        // The item is looked up when the step runs, not when the list is built, because the menu
        // that holds it is not on the screen before then.
        return [text] { PushKeyEvent(FindMenuItemByLabel(text), 1); };
    }
    static std::function<void()> Press(const char* key) {
        // Only the pointer is kept until the step runs, so the key has to be a string that lives
        // that long, such as a literal.
        return [key] { plat::PressKey(key); };
    }
    void RunSetupMenu(std::vector<std::function<void()>> steps) {
        // The steps must be queued first, since ShowIRSetupMenu returns only when the menu is
        // closed. The last steps therefore have to close it, and a step left over means that the
        // menus took another path.
        device.AtIdleWaits(std::move(steps));
        ShowIRSetupMenu();
        EXPECT_EQ(device.IdleStepsLeft(), 0u);
    }
    static std::string Ir(const std::string& key) { return testsupport::StoredMessage(IR_AREA, key); }
    testsupport::CDeviceScript device;
};

TEST_F(IrLearningTest, ANamedDeviceLearnsAndSendsItsFunctionsAndSurvivesARestart) {
    // The prompts take these answers in order. Names typed in small letters are stored in
    // capitals.
    prompt_answers = {"tv", "power", "mute"};
    RunSetupMenu({Label(TXT_ADD_A_DEVICE),  // "TV", then at once its first function "POWER"
                  Label(TXT_RE_LEARN_A_SIGNAL), Label(TXT_TEST_SIGNAL), Label(TXT_ADD_A_FUNCTION),
                  Label(TXT_OK), Label(TXT_OK)});
    ASSERT_EQ(prompts_asked.size(), 3u);
    EXPECT_EQ(prompts_asked[0], "Spell name for new device, then select OK");
    EXPECT_EQ(prompts_asked[1], "Spell new TV function name, then OK");
    // Learning does not transmit; the one code comes from the Test Signal step.
    ASSERT_EQ(transmitted.size(), 1u);
    EXPECT_EQ(transmitted[0], CompressIRSignal(captured));

    // The records: the name, zeros to a multiple of 4, the code's words.
    const std::string power = Ir(std::string{2, 0});
    // "POWER" and its zero take 6 bytes and are padded to 8; each word of the code adds 4. MUTE
    // has learned nothing, so its record is just the name and one zero, without padding.
    ASSERT_EQ(power.size(), 8u + 4 * transmitted[0].size());
    EXPECT_EQ(power.substr(0, 8), std::string("POWER\0\0\0", 8));
    EXPECT_EQ(Ir(std::string{2, 1}), std::string("MUTE\0", 5));

    // Saved and read back as the next start does.
    const std::string file = MakeAreaFileBytes(IR_AREA);
    // The area is emptied so that what is found afterwards can come only from the file's bytes.
    // The device and function lists are then built again from the records.
    ClearArea(IR_AREA);
    std::string message;
    ASSERT_EQ(LoadAreaFileBytes(IR_AREA, file, &message), 1) << message;
    LoadIRDeviceList();
    ASSERT_EQ(ir_device_count, 1);
    EXPECT_STREQ(ir_devices[0].name, "TV");
    EXPECT_EQ(ir_devices[0].has_signals, 1);
    LoadIRFunctionList();
    ASSERT_EQ(ir_function_count, 2);
    EXPECT_STREQ(ir_functions[0].name, "MUTE") << "sorted by name";
    EXPECT_EQ(ir_functions[1].has_signals, 1);

    // Sent from a stored message: IR with the device and function, each + 1.
    transmitted.clear();
    // The 3 stands for device 2 and the 1 for function 0, which is POWER. Unshifted, function 0
    // would look the same as the zero that ends the item.
    const char item[] = {char(FUNC_MARK_ARG2), char(FN_IR), 3, 1, 0};
    GetNextItem(const_cast<char*>(item));
    ExecuteFunction(1);
    ASSERT_EQ(transmitted.size(), 1u);
    EXPECT_EQ(transmitted[0][0], 1u) << "a carrier-burst code";

    // Renamed to a longer name, the function keeps its signal on a 4-byte boundary.
    ASSERT_EQ(RenameIRFunction(2, 0, "POWER ON"), DB_OK);
    EXPECT_EQ(Ir(std::string{2, 0}).substr(0, 12), std::string("POWER ON\0\0\0\0", 12));
    transmitted.clear();
    GetNextItem(const_cast<char*>(item));
    ExecuteFunction(1);
    ASSERT_EQ(transmitted.size(), 1u);
    EXPECT_EQ(transmitted[0], CompressIRSignal(captured));
}

TEST_F(IrLearningTest, NoSignalAsksAgainAndADeletedFunctionsIdIsNotGivenOutAgain) {
    Store(IR_AREA, std::string{char(IR_DEVICE_KEY), 2}, std::string("TV\0", 3));
    Store(IR_AREA, std::string{2, 0}, std::string("POWER\0", 6));
    // An empty capture means that no signal was seen, which leads to the question. A capture that
    // is all dark takes another path, as the test of re-learning all signals shows.
    captured.clear();
    prompt_answers = {"volume"};
    // "No Signal Was Detected! Try Again?": No; then delete POWER (YES) and add VOLUME.
    RunSetupMenu({Label(TXT_MODIFY_SELECTED_DEVICE), Label(TXT_RE_LEARN_A_SIGNAL), Press("N"),
                  Label(TXT_DELETE_SELECTED_FUNCTION), Press("Y"), Label(TXT_ADD_A_FUNCTION), Label(TXT_OK),
                  Label(TXT_OK)});
    EXPECT_EQ(Ir(std::string{2, 0}), "<none>");
    EXPECT_EQ(Ir(std::string{2, 0, 0}), " ") << "the deletion mark";
    // VOLUME gets id 1 although 0 is free again. A stored message that still names function 0 thus
    // cannot start sending VOLUME.
    EXPECT_EQ(Ir(std::string{2, 1}), std::string("VOLUME\0", 7));
    EXPECT_TRUE(transmitted.empty());
}

// "Re-Learn All Signals" goes on past a signal that could not be compressed (the user is told); only No
// ends it.
int captures = 0;
TEST_F(IrLearningTest, ReLearnAllGoesOnPastASignalThatCouldNotBeCompressed) {
    Store(IR_AREA, std::string{char(IR_DEVICE_KEY), 2}, std::string("TV\0", 3));
    Store(IR_AREA, std::string{2, 0}, std::string("MUTE\0", 5));
    Store(IR_AREA, std::string{2, 1}, std::string("POWER\0", 6));
    captures = 0;
    // The first capture has samples but no light, so it counts as received and then fails to
    // compress. MUTE comes first and gets this one; POWER gets the good one. Nothing is sent here,
    // so there is no transmit function.
    SetIrHardware({[] { return ++captures == 1 ? Capture({-64}) : captured; }, nullptr});
    RunSetupMenu({Label(TXT_MODIFY_SELECTED_DEVICE), Label(TXT_RE_LEARN_ALL_SIGNALS),
                  Press("Return"),  // "Could not compress signal."
                  Label(TXT_OK), Label(TXT_OK)});
    // One capture for each function: the failed one is not tried again. MUTE keeps its bare name
    // record.
    EXPECT_EQ(captures, 2);
    EXPECT_EQ(Ir(std::string{2, 0}), std::string("MUTE\0", 5));
    const std::string power = Ir(std::string{2, 1});
    ASSERT_GT(power.size(), 8u) << "the next function learned its signal";
    EXPECT_EQ(power.substr(0, 8), std::string("POWER\0\0\0", 8));
}

TEST_F(IrLearningTest, RemoteKeysTakeTheirKeypadNamesFirstAndTheQueueHoldsFive) {
    Store(IR_AREA, std::string{char(IR_DEVICE_KEY), 2}, std::string("TV\0", 3));
    const char* names[] = {"POWER", "TWO", "1", "STAR", "MUTE"};
    for (int i = 0; i < 5; ++i)
        Store(IR_AREA, std::string{2, char(i)}, std::string(names[i]) + '\0');
    LoadIRDeviceList();
    LoadIRFunctionList();  // sorted: 1, MUTE, POWER, STAR, TWO
    MapRemoteKeys();
    // The map holds positions in the sorted function list, not function ids, and a negative value
    // means a free key. STAR, stored with id 3, is also at position 3, but POWER has id 0 and
    // position 2.
    auto nameOn = [](int key) {
        return ir_remote_key_map[key] < 0 ? std::string("-")
                                          : std::string(ir_functions[ir_remote_key_map[key]].name);
    };
    // Keys are numbered row by row, 9 to a row, so (3,0) is 27. Digits match both as a figure,
    // "1", and as a word, "TWO". MUTE and POWER match no key name and take the first free keys, 2
    // and 3.
    EXPECT_EQ(nameOn(0), "1");
    EXPECT_EQ(nameOn(1), "TWO");
    EXPECT_EQ(nameOn(27), "STAR") << "the * key, (3,0)";
    EXPECT_EQ(nameOn(2), "MUTE") << "the rest fill the free keys in screen order";
    EXPECT_EQ(nameOn(3), "POWER");
    EXPECT_EQ(nameOn(4), "-");

    // The queue takes device and function ids, and names[i] was stored under id i, so the pairs
    // belong together.
    for (int i = 0; i < IR_QUEUE_SIZE; ++i)
        EXPECT_TRUE(QueueIRCommand(2, i, names[i]));
    EXPECT_FALSE(QueueIRCommand(2, 0, "POWER")) << "a sixth command";
    EXPECT_EQ(QueuedIRCommands(), IR_QUEUE_SIZE);
    SendQueuedIRCommands();
    // Sending empties the queue even when its functions have no signal to send.
    EXPECT_EQ(QueuedIRCommands(), 0);
    EXPECT_TRUE(transmitted.empty()) << "nothing was learned, so nothing is sent";
}

TEST_F(IrLearningTest, TheRemoteScreensKeysQueueTheirFunctionsAndSendSendsThemInOrder) {
    Store(IR_AREA, std::string{char(IR_DEVICE_KEY), 2}, std::string("TV\0", 3));
    Store(IR_AREA, std::string{2, 0}, std::string("1\0", 2));
    Store(IR_AREA, std::string{2, 1}, std::string("POWER\0", 6));
    LoadIRDeviceList();
    ir_current_device = 0;
    LoadIRFunctionList();
    const std::vector<uint32_t> code = CompressIRSignal(captured);
    ASSERT_EQ(StoreIRSignal(2, 0, code), DB_OK);
    // A raw code of 4 words with one pair, mark 7 and space 9. It differs from the other code, so
    // the order of sending can be told.
    ASSERT_EQ(StoreIRSignal(2, 1, std::vector<uint32_t>{0, 4, 7, 9}), DB_OK);
    // The keypad's "1" key is (0,0); POWER takes the first free key, (0,1).
    device.AtIdleWaits({[] { PushKeyEvent(FindMenuItemByKey(0x01, -1), 1); },
                        [] { PushKeyEvent(FindMenuItemByKey(0x00, -1), 1); }, Label(TXT_SEND_COMMANDS),
                        Label(TXT_CANCEL)});
    // The steps press POWER and then "1", against both the key order and the id order, so only a
    // queue that keeps the order of pressing gives the result below. Cancel closes the screen
    // after sending.
    ShowRemoteControlMenu();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    ASSERT_EQ(transmitted.size(), 2u);
    EXPECT_EQ(transmitted[0], (std::vector<uint32_t>{0, 4, 7, 9})) << "POWER first, as queued";
    EXPECT_EQ(transmitted[1], code);
    EXPECT_EQ(QueuedIRCommands(), 0);
}

}  // namespace

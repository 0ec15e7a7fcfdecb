// Memory transfers over the serial link with a scripted peer on a pseudo-terminal: the sender's handshake
// (time-outs, NAKs, the peer's "?", its busy byte), the receiver's answers, and a whole-device image sent
// and received byte for byte.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/commport.h"
#include "base/timers.h"
#include "base/txt.h"
#include "base/txt_ids.h"
#include "links/mti_link.h"
#include "links/serial.h"
#include "screen/erasevocab.h"
#include "tests/links/mti_fixture.h"
#include "tests/support/device_script.h"
#include "tests/support/prompt_script.h"
#include "tests/support/serial_peer.h"

namespace {

using testsupport::CSerialPeer;

const std::string ONE_AREA_HEADER = "v350 1 CORVALE\r\n";

// The timer thread's part: the link's waits count down on the software timers.
class CTicker {
public:
    CTicker()
        : m_thread([this] {
              while (!m_stop) {
                  std::this_thread::sleep_for(std::chrono::milliseconds(TIMER_TICK_MS));
                  TimerTick();
              }
          }) {}
    ~CTicker() {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class MtiLinkTest : public MtiTest {
protected:
    void SetUp() override {
        MtiTest::SetUp();
        ResetSerialInput();
        ASSERT_TRUE(comm_port.Open("COM1", 115200, 1));
    }
    void TearDown() override {
        comm_port.ClosePort(1);
        MtiTest::TearDown();
    }

    // What the device sent, without the busy bytes between its records.
    std::string ReceivedStream() {
        std::string bytes = peer.ReceivedBytes();
        std::erase(bytes, char(MTI_BUSY));
        return bytes;
    }

    CSerialPeer peer{"COM1"};
    CTicker ticker;
    CMtiLinkChannel link{MTI_LINK_SERIAL};
};

TEST_F(MtiLinkTest, TheSenderTriesARecordThreeTimesOnASilentPeerThenGivesUp) {
    int error = 0;
    EXPECT_EQ(SaveMtiToLink(link, 1, &error), 0);
    EXPECT_EQ(error, MTI_TIMEOUT);
    ASSERT_TRUE(peer.WaitForBytes(3 * ONE_AREA_HEADER.size() + 1));
    EXPECT_EQ(peer.ReceivedBytes(), ONE_AREA_HEADER + ONE_AREA_HEADER + ONE_AREA_HEADER + "?");
}

TEST_F(MtiLinkTest, TheSenderAnswersEachPeerSignal) {
    struct Case {
        const char* answer;
        int result;
        int error;
        size_t headers;  // times the header was sent
    } const cases[] = {
        {"\x0F", 0, 0, 20},          // 20 NAKs end the record with a bad result
        {"?", 0, MTI_CANCELLED, 1},  // the peer gave up
        {"\x05\x06", 1, 0, 1},       // busy, then the acknowledgement
    };
    for (const Case& c : cases) {
        peer.ClearReceived();
        peer.AnswerWith([&c](const std::string& line) { return line.empty() ? "" : std::string(c.answer); });
        int error = 1;
        EXPECT_EQ(SaveMtiToLink(link, 1, &error), c.result) << c.answer;
        EXPECT_EQ(error, c.error) << c.answer;
        const std::vector<std::string> lines = peer.ReceivedLines();
        ASSERT_GE(lines.size(), c.headers) << c.answer;
        for (size_t i = 0; i < c.headers; ++i)
            EXPECT_EQ(lines[i] + "\r\n", ONE_AREA_HEADER) << c.answer << " " << i;
        if (c.result == 0) {
            ASSERT_TRUE(peer.WaitForBytes(c.headers * ONE_AREA_HEADER.size() + 1)) << c.answer;
            EXPECT_EQ(peer.ReceivedBytes().back(), '?') << c.answer;
        }
    }
}

TEST_F(MtiLinkTest, TheEntireDeviceTravelsByteForByteAndEndsWithEnd) {
    testsupport::CopyBuiltInContent();
    ASSERT_EQ(EraseVocabulary(1), 1);
    FillVocabulary();
    const std::string saved = SaveToBytes(0);
    peer.AnswerWith([](const std::string& line) { return line.empty() ? "" : std::string("\x06"); });
    int error = 1;
    ASSERT_EQ(SaveMtiToLink(link, 0, &error), 1);
    EXPECT_EQ(error, 0);
    ASSERT_TRUE(peer.WaitForBytes(saved.size() + 3 + NUM_USER_AREAS - 1));
    EXPECT_EQ(ReceivedStream(), saved + "end");
    EXPECT_EQ(peer.ReceivedBytes().size(), saved.size() + 3 + NUM_USER_AREAS - 1)
        << "a busy byte before each user area that is not the current one";
}

// A receiver busy for longer than the answer's time-out (a device erasing a user area) says so with the
// busy byte: the sender waits for it without a time-out and sends the record once.
TEST_F(MtiLinkTest, AfterTheBusyByteTheSenderWaitsForTheAnswerWithoutATimeOut) {
    bool first = true;
    peer.AnswerWith([&](const std::string& line) {
        if (line.empty()) return std::string();
        if (!first) return std::string("\x06");
        first = false;
        peer.Send("\x05");
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return std::string("\x06");
    });
    int error = 1;
    EXPECT_EQ(SaveMtiToLink(link, 1, &error), 1);
    EXPECT_EQ(error, 0);
    const std::vector<std::string> lines = peer.ReceivedLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0] + "\r\n", ONE_AREA_HEADER);
    EXPECT_NE(lines[1] + "\r\n", ONE_AREA_HEADER) << "the header was sent once";
}

// The peer sends the image record by record and waits for each answer: a damaged copy of a record is
// answered with NAK and sent again; the image comes out as it went in.
TEST_F(MtiLinkTest, TheReceiverAnswersEveryRecordAndStoresTheEntireDevice) {
    testsupport::CopyBuiltInContent();
    ASSERT_EQ(EraseVocabulary(1), 1);
    FillVocabulary();
    const std::vector<std::string> before = AreaBytes();
    const std::string saved = SaveToBytes(0);
    ASSERT_EQ(EraseVocabulary(1), 1);

    std::vector<std::string> records;
    for (size_t at = 0; at < saved.size();) {
        const size_t end = saved.find("\r\n", at) + 2;
        records.push_back(saved.substr(at, end - at));
        at = end;
    }
    // The peer sends a record again when the device answers NAK. A long record goes as a line of about
    // 115,200 baud carries it (pieces of 64 bytes 5 ms apart), so that the device's 256-byte receive queue
    // takes it while the device still stores the record before. The answers to each record, up to the
    // first ACK or NAK, are kept.
    std::vector<std::string> answers;
    std::thread script([&] {
        size_t heard = 0;
        auto answer_to = [&](const std::string& record) {
            const size_t piece = record.size() > 128 ? 64 : record.size();
            for (size_t at = 0; at < record.size(); at += piece) {
                if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                peer.Send(record.substr(at, piece));
            }
            std::string got;
            while (got.empty() || (got.back() != char(MTI_ACK) && got.back() != char(MTI_NAK))) {
                if (!peer.WaitForBytes(heard + 1)) return std::string();
                got += peer.ReceivedBytes().substr(heard, 1);
                ++heard;
            }
            return got;
        };
        auto send = [&](const std::string& record) {
            for (int tries = 0; tries < 20; ++tries) {
                answers.push_back(answer_to(record));
                if (answers.back().empty()) return false;  // the device gave up
                if (answers.back().back() == char(MTI_ACK)) return true;
            }
            return false;
        };
        std::string damaged = records[1];
        damaged[damaged.size() - 3] ^= 1;  // the check value
        if (!send(records[0])) return;
        answers.push_back(answer_to(damaged));
        for (size_t i = 1; i < records.size(); ++i)
            if (!send(records[i])) return;
        peer.Send("end");
    });
    std::string message;
    const int loaded = LoadMtiFromChannel(link, MTI_MODE_LOAD, 0, &message);
    script.join();
    ASSERT_EQ(loaded, 1) << message;
    ASSERT_GE(answers.size(), records.size() + 1);
    EXPECT_EQ(answers[0], "\x06") << "the header";
    EXPECT_EQ(answers[1], "\x0F") << "the damaged copy of the first area record";
    EXPECT_EQ(answers[2], "\x05\x06") << "busy, then the acknowledgement of the area record";
    const std::vector<std::string> after = AreaBytes();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << "area index " << i;
    EXPECT_EQ(SaveToBytes(0), saved);
}

TEST_F(MtiLinkTest, AReceiverThatRefusesTheImageSaysSoWithAQuestionMark) {
    peer.Send("v360 6 CORVALE\r\n");
    std::string message;
    EXPECT_EQ(LoadMtiFromChannel(link, MTI_MODE_LOAD, 0, &message), 0);
    EXPECT_EQ(message, TXT[TXT_THE_FILE_YOU_ARE]);
    ASSERT_TRUE(peer.WaitForBytes(1));
    EXPECT_EQ(peer.ReceivedBytes(), "?");
}

// A notebook over the link travels in the text form: its 'N' record, then 'n' records of a count and the
// bytes without block numbers; zero bytes are dropped on receipt.
TEST_F(MtiLinkTest, ANotebookTravelsInTheTextForm) {
    const std::string text = std::string(40, 'a') + "\r\nend of note";
    std::string fields = std::string("\x01\x00", 2) + "diary";
    fields.resize(2 + NOTEBOOK_NAME_FIELD_BYTES, '\0');
    const std::string expected =
        MtiRecord('N', char(fields.size() + 1) + std::string(1, char(MTI_FILE_NOTEBOOK)) + fields) +
        MtiRecord('n', char(32) + text.substr(0, 32)) +
        MtiRecord('n', char(text.size() - 32) + text.substr(32));
    peer.AnswerWith([](const std::string& line) { return line.empty() ? "" : std::string("\x06"); });
    doing_mti = 4;
    CMtiStreamWriter out(link);
    ASSERT_EQ(SendNotebookText(out, "diary", text), 1);
    EndLinkTransfer(link, true);
    ASSERT_TRUE(peer.WaitForBytes(expected.size() + 3));
    EXPECT_EQ(peer.ReceivedBytes(), expected + "end");

    peer.AnswerWith([](const std::string&) { return std::string(); });
    peer.ClearReceived();
    const std::string zero_block = MtiRecord('n', std::string{'\x03', 'a', '\0', 'b'});
    std::thread script([&] {
        size_t answers = 0;
        for (const std::string& record : {expected.substr(0, expected.find("\r\n") + 2), zero_block}) {
            peer.Send(record);
            if (!peer.WaitForBytes(++answers)) return;
        }
        peer.Send("end");
    });
    std::string received;
    EXPECT_EQ(ReceiveNotebookText(link, &received), 1);
    script.join();
    doing_mti = 0;
    EXPECT_EQ(received, "ab");
    EXPECT_EQ(peer.ReceivedBytes(), std::string(2, char(MTI_ACK)));
}

// The transfer menu's load over the link in a started device (its transfer port is COM2 here, apart from
// the Bluetooth module's COM1).
class MtiLinkDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        ResetSerialInput();
        ASSERT_TRUE(comm_port.Open("COM2", 115200, 1));
    }
    void TearDown() override {
        comm_port.ClosePort(1);
        doing_mti = 0;
    }

    testsupport::CDeviceScript device;
    CSerialPeer peer{"COM2"};
    CTicker ticker;
};

// A notebook from the peer: its name is asked first; declining answers the peer "?", a name takes the text.
TEST_F(MtiLinkDeviceTest, ANotebookFromThePeerIsNamedFirstAndDecliningAnswersAQuestionMark) {
    testsupport::AnswerPromptsFromScript(true);
    EXPECT_EQ(ImportNotebookText(), 0);
    ASSERT_EQ(prompts_asked.size(), 1u);
    EXPECT_EQ(prompts_asked[0], "Spell name for notebook, then select OK");
    ASSERT_TRUE(peer.WaitForBytes(1));
    EXPECT_EQ(peer.ReceivedBytes(), "?");

    peer.ClearReceived();
    prompt_answers = {"diary"};
    std::string fields = std::string("\x01\x00", 2) + "note";
    fields.resize(2 + NOTEBOOK_NAME_FIELD_BYTES, '\0');
    peer.Send(MtiRecord('N', char(fields.size() + 1) + std::string(1, char(MTI_FILE_NOTEBOOK)) + fields) +
              MtiRecord('n', std::string("\x05hello", 6)) + "end");
    device.AtIdleWaits({testsupport::CDeviceScript::PressStep("Return")});  // "Memory Transfer Complete."
    EXPECT_EQ(ImportNotebookText(), 1);
    EXPECT_EQ(
        testsupport::ReadDataFile("Notebooks\\" + std::to_string(int(global_settings.Area)) + "\\diary.txt"),
        "hello");
    testsupport::AnswerPromptsFromScript(false);
}

// A peer that gives up ("?") ends the load silently: no beeps, no message, no "?" back.
TEST_F(MtiLinkDeviceTest, APeerThatCancelsEndsTheLoadSilently) {
    device.ClearLogs();
    peer.Send(ONE_AREA_HEADER + "?");
    EXPECT_EQ(LoadMtiFile(MTI_MODE_LOAD, 1), 0);
    EXPECT_EQ(device.CountBeeps(), 0);
    ASSERT_TRUE(peer.WaitForBytes(1));
    EXPECT_FALSE(peer.WaitForBytes(2, 1000)) << peer.ReceivedBytes();
    EXPECT_EQ(peer.ReceivedBytes(), "\x06") << "the header was acknowledged, nothing more";
}

// An image older than version 350 draws the caution over the link as it does from a file.
TEST_F(MtiLinkDeviceTest, AnOlderImageOverTheLinkIsLoadedAfterTheCaution) {
    ASSERT_TRUE(bTransferByLink());
    peer.Send("v349 1 CORVALE\r\n" + MtiRecord('d', "\x02to\x02tu") + "end");
    testsupport::ScriptAnswers({plat::IDOK});
    device.AtIdleWaits({testsupport::CDeviceScript::PressStep("Return")});
    EXPECT_EQ(LoadMtiFile(MTI_MODE_LOAD, 1), 1);
    const std::vector<plat::SMessageBoxRequest> boxes = testsupport::GetShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "        ### CAUTION ###");
    EXPECT_EQ(boxes[0].text.rfind("CAUTION: MTI version mis-match.", 0), 0u);
}

}  // namespace

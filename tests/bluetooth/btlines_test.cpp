// The Bluetooth module's line reader (text and framed), the event parser's routing, switch packets and
// the paired-device list "\BTDEVICES".
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "links/BTDevice.h"
#include "links/BTDeviceList.h"
#include "links/BTModule.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "tests/support/testsupport.h"

namespace {

// Checks the way from received bytes to lines, from lines to events and on to the attached device,
// and the file that keeps the paired devices. LinesOf plays the receiving side: it puts one byte
// at a time into a ring and then drains the reader, so a line is taken as soon as it is complete.
// The file tests share the global bt_devices table and the filter over it, which their fixture
// clears after each test.
std::vector<std::string> LinesOf(const std::string& bytes, int bFramed, int* garbage = nullptr) {
    CBTByteRing ring;
    CBTLineReader reader;
    std::vector<std::string> lines;
    for (const char c : bytes) {
        ring.Put(uint8_t(c));
        char line[128];
        while (reader.ReadLine(ring, bFramed, line, int(sizeof line)) > 0)
            lines.emplace_back(line);
    }
    if (garbage) *garbage = reader.Garbage();
    return lines;
}

TEST(BTLineReader, TextLinesEndAtCrOrLfAndEmptyOnesAreSkipped) {
    using L = std::vector<std::string>;
    // The carriage return ends the line and stays in it; the line feed after it is then an empty
    // line of its own and is skipped.
    EXPECT_EQ(LinesOf("READY\r\nSET BT NAME x\r\n", 0), (L{"READY\r", "SET BT NAME x\r"}));
    EXPECT_EQ(LinesOf("\n\nRING\n", 0), (L{"RING\n"}));
    EXPECT_EQ(LinesOf("PARTIAL", 0), L{}) << "an unended line waits in the ring";
    int garbage = 0;
    EXPECT_EQ(LinesOf(std::string(200, 'x') + "\r\nOK\r\n", 0, &garbage), (L{"OK\r"}))
        << "a line longer than the buffer is dropped, the next one read";
    EXPECT_EQ(garbage, 1);
}

std::string Frame(int link, const std::string& data) {
    return BuildBTFrame(link, data.data(), int(data.size()));
}

TEST(BTLineReader, FramesCarryTheirDataAsALineAndBadFramesAreSkipped) {
    using L = std::vector<std::string>;
    // The check byte for link 1 is 0xFE, with a line feed after it. The literal is split after
    // \x02 because A and B would be read as further hex digits, and the length 8 is given because
    // of the zero byte inside.
    EXPECT_EQ(Frame(1, "AB"), std::string("\xBF\x01\x00\x02"
                                          "AB\xFE\n",
                                          8));
    EXPECT_EQ(LinesOf(Frame(0xFF, "READY") + Frame(2, "data"), 1), (L{"READY\n", "data\n"}));
    std::string bad_check = Frame(3, "lost");
    // The check byte is the last but one, before the line feed. The noise and this broken frame
    // together count as one piece of garbage.
    bad_check[bad_check.size() - 2] = 0;
    int garbage = 0;
    EXPECT_EQ(LinesOf("noise" + bad_check + Frame(3, "kept"), 1, &garbage), (L{"kept\n"}));
    EXPECT_EQ(garbage, 1);
    // The frame is complete: length 0x64 is 100, and the check byte suits link 1. The data would
    // fit the 128-byte line of LinesOf, so the refusal doesn't come from that buffer.
    const std::string too_long = std::string("\xBF\x01\x00\x64", 4) + std::string(100, 'z') + "\xFE";
    EXPECT_EQ(LinesOf(too_long + Frame(1, "ok"), 1, &garbage), (L{"ok\n"}));
    EXPECT_GE(garbage, 1);
}

// A device that records what the module hands it.
class CRecordingDevice : public CBTDevice {
public:
    explicit CRecordingDevice(int type) : CBTDevice(type) {}
    void OnReceive(const char* data, int length) override { received.emplace_back(data, size_t(length)); }
    int OnEventText(char* text) override {
        events.emplace_back(text);
        return 1;
    }
    std::vector<std::string> received;
    std::vector<std::string> events;
};

TEST(BTEvents, KeywordLinesAreEventsAndOnlyASwitchTakesAnFFLine) {
    CBTModule module(2, 0x7D);
    CRecordingDevice speaker(BT_SPEAKER);
    ASSERT_EQ(module.AttachDevice(&speaker), 1);
    struct Case {
        const char* line;
        int event;
    } const cases[] = {
        {"INQUIRY_PARTIAL 00:11:22:33:44:55 240404\r", 1},
        {"NAME ERROR 0x1 00:11:22:33:44:55\r", 1},
        {"IDENT BT WT32\r", 0},
        {"BATTERY 4000\r", 0},
        {"ready.\r", 1},
        {"AVRCP UP\r", 1},
        {"\xFF"
         "00010099\r",
         1},
        {"VOLUME 5\r", 0},
        {"SYNTAX ERROR\r", 1},
        {"CALL 0\r", 0},
    };
    for (const Case& c : cases) {
        std::string line = c.line;
        EXPECT_EQ(module.HandleEvent(line.data()), c.event) << c.line;
    }
    EXPECT_EQ(module.bIsReady(), 1);
    // Only one of the ten lines gets as far as the device; the others, events or not, stay with
    // the module.
    EXPECT_EQ(speaker.events, std::vector<std::string>{"AVRCP UP\r"}) << "the speaker gets its AVRCP line";
    EXPECT_TRUE(speaker.received.empty()) << "an FF line reaches only a switch";
    // The module is declared before both devices and so is destroyed after them; detaching keeps
    // it from holding a pointer to a device that is gone.
    module.DetachDevice();
    CRecordingDevice a_switch(BT_SWITCH);
    module.AttachDevice(&a_switch);
    std::string packet =
        "\xFF"
        "00010099\r";
    module.HandleEvent(packet.data());
    EXPECT_EQ(a_switch.received, std::vector<std::string>{packet});
    module.DetachDevice();
}

TEST(BTSwitchPacket, SwitchBitsAndBatteryComeFromTheHexCharacters) {
    struct Case {
        std::string packet;
        bool valid;
        int bits;
        int battery;
    } const cases[] = {
        {"\xFF"
         "0100C800\r",
         true, 1, 14},
        {"\xFF"
         "0F00EB00\r",
         true, 7, 100},
        {"\xFF"
         "0200FF00\r",
         true, 2, 100},
        {"\xFF"
         "03000000\r",
         true, 3, 0},
        {"\xFF"
         "0100C8\r",
         false, 0, 0},
        {"x0100C800\r", false, 0, 0},
    };
    // A packet is 0xFF, eight hex characters and a carriage return; two characters fewer and it is
    // refused. In 0F00EB00 the first pair has four bits set but gives 7, so only the low three
    // count. The third pair is the battery: C8 gives 14 percent, EB and FF both give 100.
    for (const Case& c : cases) {
        BTSwitchPacket packet{};
        EXPECT_EQ(ParseBTSwitchPacket(c.packet.data(), int(c.packet.size()), &packet), c.valid) << c.packet;
        if (!c.valid) continue;
        EXPECT_EQ(packet.switch_bits, c.bits) << c.packet;
        EXPECT_EQ(packet.battery, c.battery) << c.packet;
    }
}

class BTDeviceFileTest : public testing::Test {
protected:
    void TearDown() override {
        std::memset(bt_devices, 0, sizeof bt_devices);
        DropBTFilter();
    }
};

TEST_F(BTDeviceFileTest, AMissingFileIsCreatedEmptyAndRecordsRoundTrip) {
    ReadBTDeviceFile();
    EXPECT_EQ(testsupport::ReadDataFile("BTDEVICES"), std::string(size_t(BT_FILE_SIZE), '\0'));
    // The result is the record's index: 0, then 1, then 0 again, because the third call finds the
    // first address and leaves the name as it was.
    EXPECT_EQ(AddPairedBTDevice("00:11:22:33:44:55", "Speaker", BT_SPEAKER, BT_MODULE1), 0);
    EXPECT_EQ(AddPairedBTDevice("00:AA:BB:CC:DD:EE", "", BT_SWITCH, BT_MODULE2), 1);
    EXPECT_EQ(AddPairedBTDevice("00:11:22:33:44:55", "again", BT_SWITCH, BT_MODULE2), 0) << "by address";
    ASSERT_TRUE(WriteBTDeviceFile());
    const std::string bytes = testsupport::ReadDataFile("BTDEVICES");
    ASSERT_EQ(bytes.size(), size_t(BT_FILE_SIZE));
    // A record takes 277 bytes, with the address and its terminator at 257 and the type at 275.
    // Record 1 therefore has its address at 534 and its type at 552.
    EXPECT_EQ(bytes.substr(277 + 257, 18), std::string("00:AA:BB:CC:DD:EE\0", 18)) << "record layout";
    EXPECT_EQ(uint8_t(bytes[277 + 275]), BT_SWITCH);
    ReadBTDeviceFile();
    EXPECT_STREQ(bt_devices[0].name, "Speaker");
    EXPECT_EQ(bt_devices[0].modules, 0) << "reading clears the module bits";
    MarkPairedBTDevice("00:aa:bb:cc:dd:ee", BT_MODULE2);
    // Only record 1 was marked, by its address in lower case, so record 0 with its cleared bits
    // goes and record 1 moves into its place.
    CompactBTDevices();
    EXPECT_STREQ(bt_devices[0].address, "00:AA:BB:CC:DD:EE") << "only claimed records stay";
    EXPECT_EQ(bt_devices[1].address[0], 0);
}

TEST_F(BTDeviceFileTest, AFileOfTheWrongSizeOrWithoutTerminatorsIsReadAsFarAsItIsSound) {
    std::string bytes(size_t(BT_FILE_SIZE), 'N');  // no terminators anywhere
    std::memcpy(&bytes[257], "00:11:22:33:44:55N", 18);
    std::memcpy(&bytes[277 + 257], "not an address!!!", 17);
    // 600 bytes hold records 0 and 1, which end at 554, and 46 bytes of record 2, whose address
    // would start at 811.
    testsupport::WriteDataFile("BTDEVICES", bytes.substr(0, 600));
    testsupport::ScriptAnswers({plat::IDOK});  // told, and kept aside
    ReadBTDeviceFile();
    EXPECT_EQ(std::strlen(bt_devices[0].name), size_t(BT_NAME_LEN));
    EXPECT_STREQ(bt_devices[0].address, "00:11:22:33:44:55");
    EXPECT_EQ(bt_devices[1].address[0], 0) << "no address: an empty record";
    EXPECT_EQ(bt_devices[2].address[0], 0) << "beyond the short file";
}

// A damaged paired-device file is kept as BTDEVICES.BAD and told once; the list is then written whole.
TEST_F(BTDeviceFileTest, ADamagedFileIsKeptAsideToldAndWrittenWhole) {
    std::string named_without_address(size_t(BT_FILE_SIZE), '\0');
    // The size is right and a record of zeros would just be empty; it is the name without an
    // address that makes this one damaged.
    named_without_address[0] = 'x';
    struct SCase {
        std::string bytes;
        bool folder;
        const char* told;
    };
    const SCase cases[] = {
        {"abc", false, "it has 3 bytes instead of"},
        {named_without_address, false, "record 1 is damaged"},
        {"", true, "it is a folder"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.told);
        plat::DeleteFile("\\BTDEVICES");
        if (c.folder) {
            ASSERT_TRUE(plat::CreateFolder("\\BTDEVICES"));
        } else {
            ASSERT_TRUE(testsupport::WriteDataFile("BTDEVICES", c.bytes));
        }
        testsupport::ScriptAnswers({plat::IDOK});
        ReadBTDeviceFile();
        ASSERT_FALSE(testsupport::GetShownBoxes().empty());
        const std::string told = testsupport::GetShownBoxes().back().text;
        EXPECT_NE(told.find(c.told), std::string::npos) << told;
        EXPECT_NE(told.find("kept as BTDEVICES.BAD"), std::string::npos) << told;
        if (c.folder) {
            EXPECT_TRUE(plat::RemoveFolder("\\BTDEVICES.BAD"));
        } else {
            EXPECT_EQ(testsupport::ReadDataFile("BTDEVICES.BAD"), c.bytes);
        }
        EXPECT_TRUE(WriteBTDeviceFile());
        EXPECT_EQ(testsupport::ReadDataFile("BTDEVICES"), std::string(size_t(BT_FILE_SIZE), '\0'));
        const size_t boxes = testsupport::GetShownBoxes().size();
        ReadBTDeviceFile();
        EXPECT_EQ(testsupport::GetShownBoxes().size(), boxes) << "told once";
    }
}

TEST_F(BTDeviceFileTest, TheFilterListsOneTypeAndMoreThanSixteenAreNeverListed) {
    for (int i = 0; i < 20; ++i) {
        char address[18];
        std::snprintf(address, sizeof address, "00:00:00:00:00:%02X", i);
        AddPairedBTDevice(address, "", i % 2 ? BT_SWITCH : BT_SPEAKER, BT_MODULE1);
    }
    EXPECT_EQ(FilterPairedBTDevices(0), BT_MAX_LISTED);
    EXPECT_EQ(FilterIndex(5), 5);
    // Odd numbers are switches, so ten were added, but only 1, 3 and so on up to 15 are listed,
    // which makes eight. Row 2 is then record 5, and row 0 is record 1, the one used for the
    // unpairing below.
    EXPECT_EQ(FilterPairedBTDevices(BT_SWITCH), 8);
    EXPECT_EQ(FilterIndex(2), 5);
    std::string name, type;
    ASSERT_EQ(PairedDeviceText(2, &name, &type), 1);
    EXPECT_EQ(name, "00:00:00:00:00:05") << "the address stands for a missing name";
    EXPECT_EQ(type, "Switch");
    EXPECT_EQ(BTTypeText(0), "None");
    EXPECT_EQ(BTTypeText(BT_SERIAL | BT_PHONE | BT_COMP_ACCESS), "Serial | Phone | Computer Access");
    UnpairBTDevice(FilterIndex(0), BT_MODULE2);
    EXPECT_EQ(PairedModuleBits("00:00:00:00:00:01"), BT_MODULE1) << "no module-2 pairing to remove";
}

TEST(BTClass, ClassesOfDeviceGiveTheDeviceTypes) {
    // In hex these two are 0x21FBA and 0x21FB5: they differ only in the last four bits, so the
    // upper part alone can't tell them apart.
    EXPECT_EQ(BTClassToType(139194, 0), BT_COMP_ACCESS);
    EXPECT_EQ(BTClassToType(139189, 0), BT_SWITCH);
    EXPECT_EQ(BTClassToType(0x5A020C, 0), BT_PHONE);
    EXPECT_EQ(BTClassToType(0x240404, 0), BT_SPEAKER);
    // The class is the same as for the speaker above; the second argument alone makes it a
    // headset.
    EXPECT_EQ(BTClassToType(0x240404, 1), BT_HEADSET);
    EXPECT_EQ(BTClassToType(0x000100, 0), BT_SERIAL);
}

}  // namespace

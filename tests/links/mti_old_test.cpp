// Memory images older than version 350: their page files become pages, and their links by number become
// links by name.
#include <string>
#include <vector>

#include "base/msgtext.h"
#include "links/private/mti_image.h"
#include "links/private/mti_old.h"
#include "screen/activity.h"
#include "screen/keygrid.h"
#include "tests/links/mti_fixture.h"

namespace {

// One key of an old page file: key byte, 22-byte header (flags, label, icon name, message length), message.
std::string OldKey(int key, int flags, const std::string& label, const std::string& icon,
                   const std::string& message) {
    std::string header(22, '\0');
    header[0] = char(flags);
    header.replace(1, label.size(), label);
    header.replace(10, icon.size(), icon);
    header[20] = char(message.size() & 0xFF);
    header[21] = char(message.size() >> 8);
    return std::string(1, char(key)) + header + message;
}

// An old page file in a stream: its 'N' record (page number and name) and its blocks.
std::string OldPageRecords(int page, const std::string& name, const std::string& file) {
    const std::string n{char(2 + name.size()), char(MTI_FILE_OLD_PAGE), char(page)};
    std::string records = MtiRecord('N', n + name);
    for (size_t at = 0, number = 0; at < file.size(); at += MTI_BLOCK_BYTES, ++number) {
        const std::string piece = file.substr(at, MTI_BLOCK_BYTES);
        records +=
            MtiRecord('n', std::string{char(2 + piece.size()), char(number >> 8), char(number)} + piece);
    }
    return records;
}

// An old frame file: its key count, then per key a 24-byte header (flags, label, icon name, the message
// length last) and the message.
std::string OldFrameFile(const std::vector<std::string>& messages) {
    std::string file(1, char(messages.size()));
    for (const std::string& message : messages) {
        std::string header(24, '\0');
        header.replace(1, 3, "key");
        header[22] = char(message.size() & 0xFF);
        header[23] = char(message.size() >> 8);
        file += header + message;
    }
    return file;
}

// A file's blocks after its 'N' record.
std::string FileBlocks(const std::string& file) {
    std::string records;
    for (size_t at = 0, number = 0; at < file.size(); at += MTI_BLOCK_BYTES, ++number) {
        const std::string piece = file.substr(at, MTI_BLOCK_BYTES);
        records +=
            MtiRecord('n', std::string{char(2 + piece.size()), char(number >> 8), char(number)} + piece);
    }
    return records;
}

// An old activity (type 1, number, name, icon, prompt) and one frame file.
std::string OldActivityRecords(int number, const std::string& name, int frame, const std::string& frameFile) {
    const std::string header =
        std::string{char(1), char(number)} + name + '\0' + "ball" + '\0' + "Play" + '\0';
    return MtiRecord('N', std::string{char(1 + header.size()), char(MTI_FILE_OLD_ACT_HEADER)} + header) +
           MtiRecord('N', std::string{2, char(MTI_FILE_OLD_FRAME), char(frame)}) + FileBlocks(frameFile);
}

// A sequence record ('m') as the writer encodes it.
std::string SequenceRecord(const std::string& icons, const std::string& message) {
    SMtiDbRecord fields;
    fields.message = message;
    const std::string data = EncodeStructured(fields, false);
    return MtiRecord('m', std::string{0, char(icons.size())} + icons + char(data.size()) + data);
}

std::string OldStream(const std::string& pageFile) {
    return "V290\r\n" + MtiRecord('A', std::string("\x04\x01OLD", 5)) +
           OldPageRecords(5, "DRINK", std::string(1, '\x01')) + OldPageRecords(4, "FOOD", pageFile);
}

// "eat ", a link to page 5 by number (old lead 253, code 6, 5) and one to 4,000 (old lead 254, code 6,
// 33, 63), which names no page.
const std::string OLD_MESSAGE = std::string("eat \xFD\x06\x05\xFE\x06\x21\x3F", 11);

class MtiOldTest : public MtiTest {};

TEST_F(MtiOldTest, OldPageFileBecomesAPageWhoseLinksGoByName) {
    const std::string file = std::string(1, '\x01') + OldKey(0x12, 3 << 1 | 1, "Eat", "apple", OLD_MESSAGE) +
                             OldKey(0x1A, 0, "tool", "", "a prompt") + OldKey(0x1C, 0, "tool", "", "more") +
                             OldKey(0x2A, 0, "beyond", "", "skipped") + OldKey(0x13, 0, "empty", "", "");
    std::string message;
    ASSERT_EQ(LoadMtiBytes(OldStream(file), MTI_MODE_LOAD, 0, &message), 1) << message;

    char* text = nullptr;
    char label[DB_LABEL_LEN + 1]{};
    char icon[DB_ICON_NAME_LEN + 1]{};
    int recording = 0;
    int colour = 0;
    ASSERT_EQ(FetchDbRecord(PAGE_AREA, "\x40\x04\x00", 3, &text, nullptr, label, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
              1);
    EXPECT_EQ(text[0], 1) << "the page's locations";
    EXPECT_STREQ(label, "FOOD");
    const std::string expected = std::string("eat \xA4\x06(DRINK)\xA6\x06\x21\x3F", 17);
    ASSERT_EQ(FetchDbRecord(PAGE_AREA, "\x04\x00\x12", 3, &text, icon, label, &recording, &colour, nullptr,
                            nullptr, nullptr),
              int(expected.size()));
    EXPECT_EQ(std::string(text, expected.size()), expected);
    EXPECT_STREQ(label, "Eat");
    EXPECT_STREQ(icon, "apple");
    EXPECT_EQ(recording, 1);
    EXPECT_NE(colour, DB_NO_COLOR);
    FreeBuffer(&text);
    // Tool keys: key byte 26 is tool 7, key byte 28 tool (28 - 27) x 16.
    const struct {
        std::string key, message;
    } tools[] = {{std::string("\x04\x00\xF0\x07", 4), "a prompt"},
                 {std::string("\x04\x00\xF0\x10", 4), "more"}};
    for (const auto& tool : tools) {
        ASSERT_EQ(FetchDbRecord(PAGE_AREA, tool.key.data(), 4, &text, nullptr, label, nullptr, nullptr,
                                nullptr, nullptr, nullptr),
                  int(tool.message.size()));
        EXPECT_EQ(std::string(text, tool.message.size()), tool.message);
        FreeBuffer(&text);
    }
    EXPECT_EQ(FindDbSequence(PAGE_AREA, "\x04\x00\x1A", 3) & 2, 0) << "a tool key is not a page key";
    EXPECT_EQ(FindDbSequence(PAGE_AREA, "\x04\x00\x2A", 3) & 2, 0) << "neither key nor tool";
    EXPECT_EQ(FindDbSequence(PAGE_AREA, "\x04\x00\x13", 3) & 2, 0) << "an empty key is not stored";
}

// Activities come as a header and frame files; links by number anywhere in the area (sequences, page keys,
// activity keys) name what the stream numbered so, even when it comes later in the stream.
TEST_F(MtiOldTest, OldActivitiesAndLinksToWhatComesLaterArriveByName) {
    // Old lead 253 (one argument byte): code 78 names activity n - 1, code 6 page n. Sequences carry the
    // lead bytes of today (165) with the old numbers.
    const std::string to_activity("\xFD\x4E\x08", 3);
    const std::string to_later_page("\xFD\x06\x09", 3);
    const std::string page_file = std::string(1, '\x01') + OldKey(0x00, 0, "Play", "", "go " + to_activity);
    const std::string stream = "V290\r\n" + MtiRecord('A', std::string("\x04\x01OLD", 5)) +
                               SequenceRecord("\x05", std::string("\xA5\x06\x09", 3)) +
                               OldActivityRecords(7, "GAMES", 1, OldFrameFile({"kick", "", to_later_page})) +
                               OldPageRecords(4, "FOOD", page_file) +
                               OldPageRecords(9, "LATER", std::string(1, '\x01'));
    std::string message;
    ASSERT_EQ(LoadMtiBytes(stream, MTI_MODE_LOAD, 0, &message), 1) << message;

    int type = 0, frames = 0;
    char name[ACT_NAME_LEN + 1]{}, icon[DB_ICON_NAME_LEN + 1]{}, prompt[ACTPROMPTLEN + 1]{};
    ASSERT_EQ(ReadActivityHeader(7, &type, nullptr, &frames, icon, name, prompt, nullptr), 1);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(frames, 2) << "frame 1 arrived";
    EXPECT_STREQ(name, "GAMES");
    EXPECT_STREQ(icon, "ball");
    EXPECT_STREQ(prompt, "Play");
    EXPECT_EQ(GetActivityPosition(7), 0);
    const struct {
        int area;
        std::string key, message;
    } expected[] = {
        {ACT_AREA, std::string("\x07\x00\x01\x00", 4), "kick"},
        {ACT_AREA, std::string("\x07\x00\x01\x02", 4), std::string("\xA4\x06(LATER)", 9)},
        {ORV_AREA, "\x05", std::string("\xA4\x06(LATER)", 9)},
        {PAGE_AREA, std::string("\x04\x00\x00", 3), std::string("go \xA4\x8B(GAMES)", 12)},
    };
    for (const auto& e : expected) {
        char* text = nullptr;
        ASSERT_EQ(FetchDbRecord(e.area, e.key.data(), int(e.key.size()), &text, nullptr, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr),
                  int(e.message.size()))
            << e.message;
        EXPECT_EQ(std::string(text, e.message.size()), e.message);
        FreeBuffer(&text);
    }
    EXPECT_EQ(FindDbSequence(ACT_AREA, "\x07\x00\x01\x01", 4) & 2, 0) << "an empty key is not stored";
}

TEST_F(MtiOldTest, DamagedOldActivityRefusesTheLoadAndChangesNothing) {
    FillVocabulary();
    const std::vector<std::string> before = AreaBytes();
    const std::string cut_header = MtiRecord('N', std::string{4, char(MTI_FILE_OLD_ACT_HEADER), 1, 7, 'G'});
    const struct {
        const char* what;
        std::string records;
    } cases[] = {
        {"header without its texts", cut_header},
        {"frame cut short", OldActivityRecords(7, "GAMES", 0, OldFrameFile({"kick"}).substr(0, 20))},
        {"more keys than a frame", OldActivityRecords(7, "GAMES", 0, std::string(1, '\x0D'))},
    };
    for (const auto& c : cases) {
        std::string message;
        const std::string stream = "V290\r\n" + MtiRecord('A', std::string("\x04\x01OLD", 5)) + c.records;
        EXPECT_NE(LoadMtiBytes(stream, MTI_MODE_LOAD, 0, &message), 1) << c.what;
        EXPECT_TRUE(AreaBytes() == before) << c.what;
    }
}

TEST_F(MtiOldTest, DamagedOldPageFileRefusesTheLoadAndChangesNothing) {
    FillVocabulary();
    const std::vector<std::string> before = AreaBytes();
    const std::string key = OldKey(0x12, 0, "Eat", "", "eat");
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"no locations byte", ""},
        {"header cut short", std::string(1, '\x01') + key.substr(0, 10)},
        {"message cut short", std::string(1, '\x01') + key.substr(0, key.size() - 1)},
    };
    for (const auto& c : cases) {
        std::string message;
        EXPECT_NE(LoadMtiBytes(OldStream(c.file), MTI_MODE_LOAD, 0, &message), 1) << c.what;
        EXPECT_TRUE(AreaBytes() == before) << c.what;
    }
}

// One entry of the old key layout: icon index, kind, label, icon name, colour index.
std::string LayoutEntry(int index, int kind, const std::string& label, const std::string& icon, int colour) {
    std::string entry(COldKeyLayout::ENTRY_BYTES, '\0');
    entry[0] = char(index);
    entry[1] = char(kind);
    entry.replace(2, label.size(), label);
    entry.replace(12, icon.size(), icon);
    entry[20] = char(colour);
    return entry;
}

// The 'K' records of the layout's first bytes, piece by piece.
std::string LayoutRecords(const std::string& table) {
    std::string records;
    for (size_t at = 0, piece = 0; at < table.size(); at += COldKeyLayout::PIECE_BYTES, ++piece) {
        std::string bytes = table.substr(at, COldKeyLayout::PIECE_BYTES);
        bytes.resize(COldKeyLayout::PIECE_BYTES, '\0');
        records += MtiRecord('K', char(piece) + bytes);
    }
    return records;
}

// The key layout becomes the user area's keys: a spelled-word key takes its record (its links named) out of
// the spell area, a function kind becomes that function, and locations the layout did not bring whole keep
// their defaults.
TEST_F(MtiOldTest, OldKeyLayoutBecomesTheKeysOfTheUserArea) {
    constexpr int SPELLED = 0x12, FUNCTION = 0x13, PLAIN = 0x14, PARTLY_SENT = 0x18, NOT_SENT = 0x20;
    std::string table(24 * COldKeyLayout::ENTRY_BYTES, '\0');  // locations 0 to 23
    table.replace(SPELLED * 21, 21, LayoutEntry(9, 254, "Drink", "cup", 0));
    table.replace(FUNCTION * 21, 21, LayoutEntry(10, 152, "", "", 30));
    table.replace(PLAIN * 21, 21, LayoutEntry(7, 0, "Dog", "dog", 3));
    table += LayoutEntry(1, 0, "half", "", 0).substr(0, 6);  // location 24 (0x18) is cut by the piece's end
    table.resize(2 * COldKeyLayout::PIECE_BYTES, '\0');
    const std::string stream = "V290\r\n" + MtiRecord('A', std::string("\x04\x01OLD", 5)) +
                               MtiRecord('P', std::string("\x01\x12\x06go \xFD\x06\x05", 9)) +
                               MtiRecord('P', std::string("\x03"
                                                          "cat\x03"
                                                          "kat",
                                                          8)) +
                               LayoutRecords(table.substr(0, 2 * COldKeyLayout::PIECE_BYTES)) +
                               OldPageRecords(5, "DRINK", std::string(1, '\x01'));
    std::string message;
    ASSERT_EQ(LoadMtiBytes(stream, MTI_MODE_LOAD, 0, &message), 1) << message;

    const KeyRecord& spelled = key_table[SPELLED];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(static_cast<const uint8_t*>(spelled.Contents))),
              std::string("go \xA4\x06(DRINK)", 12));
    EXPECT_STREQ(spelled.Label, "Drink");
    EXPECT_STREQ(spelled.IconName, "cup");
    EXPECT_EQ(int(spelled.Transparent), 1) << "colour index 0 is no colour";
    EXPECT_EQ(FindDbSequence(SPELL_AREA, "\x12", 1) & 2, 0) << "the spelled-word record went into the key";
    EXPECT_NE(FindDbSequence(SPELL_AREA, "cat", 3) & 2, 0) << "a spelled word stays";

    const uint8_t* function = key_table[FUNCTION].Contents;
    EXPECT_EQ(function[0], FUNC_MARK);
    EXPECT_EQ(function[1], 187) << "old function code 152";
    EXPECT_EQ(int(key_table[FUNCTION].Transparent), 1) << "colour index 30 is past the key colours";

    const KeyRecord& plain = key_table[PLAIN];
    EXPECT_EQ(int(plain.Icon), 7);
    EXPECT_EQ(plain.Contents.Length(), 0);
    EXPECT_STREQ(plain.Label, "Dog");
    EXPECT_STREQ(plain.IconName, "dog");
    EXPECT_EQ(int(plain.Transparent), 0);
    EXPECT_EQ(int(plain.Color), int(GetPaletteColor(3) & 0xFFFFFF));
    EXPECT_EQ(key_index_map[7], PLAIN);

    KeyRecord defaults[KEY_TABLE_SIZE];
    ResetKeyRecords(defaults, status.Locations);
    for (int location : {PARTLY_SENT, NOT_SENT}) {
        EXPECT_EQ(int(key_table[location].Icon), int(defaults[location].Icon)) << location;
        EXPECT_STREQ(key_table[location].IconName, defaults[location].IconName) << location;
    }
}

TEST_F(MtiOldTest, KeyLayoutPiecePastTheTableRefusesTheLoadAndChangesNothing) {
    FillVocabulary();
    const std::vector<std::string> before = AreaBytes();
    const std::string stream = "V290\r\n" + MtiRecord('A', std::string("\x04\x01OLD", 5)) +
                               MtiRecord('K', '\x0C' + std::string(COldKeyLayout::PIECE_BYTES, '\x01'));
    std::string message;
    EXPECT_NE(LoadMtiBytes(stream, MTI_MODE_LOAD, 0, &message), 1);
    EXPECT_TRUE(AreaBytes() == before);
}

TEST(MtiOldLinks, NumbersBecomeNamesOnlyWhereTheyNameSomething) {
    const auto names = [](int number, bool bActivity) -> std::string {
        if (bActivity) return number == 7 ? "PLAY" : "";
        return number == 5 ? "DRINK" : number == 70 ? "FAR" : "";
    };
    const struct {
        std::string old_text, expected;
    } cases[] = {
        {std::string("\xA5\x06\x05", 3), std::string("\xA4\x06(DRINK)", 9)},
        {std::string("\xA6\x06\x07\x02", 4), std::string("\xA4\x06(FAR)", 7)},  // (2 - 1) x 64 + 6
        {std::string("\xA5\x2E\x05", 3), std::string("\xA4\x8C(DRINK)", 9)},
        {std::string("\xA5\x3D\x05", 3), std::string("\xA4\x8D(DRINK)", 9)},
        {std::string("\xA5\x4E\x08", 3), std::string("\xA4\x8B(PLAY)", 8)},
        {std::string("\xA5\x06\x09 x", 5), std::string("\xA5\x06\x09 x", 5)},      // no such page
        {std::string("\xA6\x06\x21\x3F", 4), std::string("\xA6\x06\x21\x3F", 4)},  // 4,000
        {std::string("\xA5\x07\x05", 3), std::string("\xA5\x07\x05", 3)},          // not a link
        {std::string("\xA6\x06\x05", 3), std::string("\xA6\x06\x05", 3)},          // cut short
    };
    for (const auto& c : cases) {
        std::string text = c.old_text;
        EXPECT_EQ(ConvertOldLinks(text, names), c.old_text != c.expected);
        EXPECT_EQ(text, c.expected);
    }
}

// What an older image holds that this device cannot take is left out, the rest loads, and the message says
// what was left: the key entries ('I') and settings blocks ('U') of the oldest streams, and keys of old
// pages whose row lies below every key grid.
TEST_F(MtiOldTest, WhatAnOlderImageCannotBringIsLeftOutAndTold) {
    const std::string area = "V290\r\n" + MtiRecord('A', std::string("\x04\x01OLD", 5));
    const std::string good_key = OldKey(0x12, 0, "Eat", "", "eat");
    const struct {
        const char* what;
        std::string stream;
        const char* told;
    } cases[] = {
        {"settings block", area + MtiRecord('U', std::string("\x02\x00\x55", 3)), "settings blocks"},
        {"key entry", area + MtiRecord('I', std::string("\x00\x05\x02\x01\x02", 5)), "key entries"},
        {"key below the grid",
         OldStream(std::string(1, '\x01') + OldKey(0x72, 0, "Low", "", "low") + good_key),
         "1 key(s) of its pages lay outside the key grid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string message;
        ASSERT_EQ(LoadMtiBytes(c.stream, MTI_MODE_LOAD, 0, &message), 1) << message;
        EXPECT_EQ(message.rfind("Memory Transfer Complete.", 0), 0u) << message;
        EXPECT_NE(message.find(c.told), std::string::npos) << message;
    }
    EXPECT_NE(FindDbSequence(PAGE_AREA, "\x04\x00\x12", 3) & 2, 0) << "the key in the grid was converted";
    EXPECT_EQ(FindDbSequence(PAGE_AREA, "\x04\x00\x72", 3) & 2, 0);
}

// In a stream older than version 310 a file that comes before any area record belongs to user area 1,
// whichever area is current.
TEST_F(MtiOldTest, AFileBeforeTheFirstAreaOfAVeryOldStreamGoesToUserAreaOne) {
    global_settings.Area.SetClamped(2, 0);
    const std::string settings = "[Settings]\r\nVolume=3\r\n";
    const std::string stream = "V300\r\n" + MtiRecord('N', "\x01\x55") + FileBlocks(settings);
    std::string message;
    ASSERT_EQ(LoadMtiBytes(stream, MTI_MODE_LOAD, 0, &message), 1) << message;
    global_settings.Area.SetClamped(1, 0);
    EXPECT_NE(testsupport::ReadDataFile(GetSettingsFileName(1)).find("Volume=3"), std::string::npos);
    EXPECT_FALSE(testsupport::DataFileExists(GetSettingsFileName(2)) &&
                 testsupport::ReadDataFile(GetSettingsFileName(2)).find("Volume=3") != std::string::npos);
}

// The settings file of an older image keeps its settings but its ten colours, which go back to their
// defaults; an image of this version keeps its colours.
TEST_F(MtiTest, AnOlderSettingsFileLosesItsColours) {
    const std::string saved_slots = "[Settings1]\r\nActBgColor=9\r\n[Settings2]\r\n[Settings3]\r\n";
    const std::string settings =
        "[Settings]\r\nVolume=3\r\nActBgColor=123\r\nWkspFgColor=77\r\nWpTxtColor=5\r\n" + saved_slots;
    for (const bool bOlder : {true, false}) {
        const std::string stream = std::string(bOlder ? "v349 1 CORVALE\r\n" : "v350 1 CORVALE\r\n") +
                                   MtiRecord('a', std::string("\x02\x01\x00", 3)) +
                                   MtiRecord('N', "\x01\x55") + FileBlocks(settings);
        std::string message;
        ASSERT_EQ(LoadMtiBytes(stream, MTI_MODE_LOAD, 1, &message), 1) << message;
        const std::string loaded = testsupport::ReadDataFile(GetSettingsFileName(1));
        if (bOlder) {
            EXPECT_EQ(loaded,
                      "[Settings]\r\nVolume=3\r\nActBgColor=" + std::to_string(status.ActBgColor.Default()) +
                          "\r\nWkspFgColor=0\r\nWpTxtColor=0\r\n" + saved_slots);
            EXPECT_EQ(int(status.ActBgColor), status.ActBgColor.Default());
        } else {
            EXPECT_EQ(loaded, settings);
            EXPECT_EQ(int(status.ActBgColor), 123);
        }
        EXPECT_EQ(int(status.Volume), 3);
    }
}

}  // namespace

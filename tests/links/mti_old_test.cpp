// Memory images older than version 350: their page files become pages, and their links by number become
// links by name.
#include <string>
#include <vector>

#include "links/private/mti_old.h"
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
                             OldKey(0x1A, 0, "tool", "", "skipped") + OldKey(0x13, 0, "empty", "", "");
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
    EXPECT_EQ(FindDbSequence(PAGE_AREA, "\x04\x00\x1A", 3) & 2, 0) << "a tool key is not a page key";
    EXPECT_EQ(FindDbSequence(PAGE_AREA, "\x04\x00\x13", 3) & 2, 0) << "an empty key is not stored";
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
        {"row outside every grid", std::string(1, '\x01') + OldKey(0x72, 0, "Eat", "", "eat")},
    };
    for (const auto& c : cases) {
        std::string message;
        EXPECT_NE(LoadMtiBytes(OldStream(c.file), MTI_MODE_LOAD, 0, &message), 1) << c.what;
        EXPECT_TRUE(AreaBytes() == before) << c.what;
    }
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

}  // namespace

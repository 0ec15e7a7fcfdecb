// Device text table: size, empty ids, sample texts byte for byte, and the bytes a device text may hold.
#include "base/txt.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

namespace {

// Pins the device text table to its ids and bytes, so that a text added, dropped or re-encoded by
// mistake fails here. The checks go from the table's size, through the ids that must stay empty
// and exact samples, to a scan of each byte in the table. The last test covers the lookup
// function, which adds a range check that plain indexing lacks.
TEST(TxtTable, HoldsEveryIdAsAString) {
    static_assert(MAX_PROMPTS == 2291);
    static_assert(std::size(TXT) == MAX_PROMPTS);
    // The size check cannot find a missing entry: an array declared with its length takes too few
    // initialisers and fills the rest with null pointers.
    for (int id = 0; id < MAX_PROMPTS; ++id) {
        ASSERT_NE(TXT[id], nullptr) << "id " << id;
    }
}

TEST(TxtTable, IdsWithoutATextAreEmpty) {
    const int unused_ids[] = {0,    10,   293,  466,  467,  468,  469,  470,  856,  857,  858,  859,
                              860,  864,  865,  869,  924,  1106, 1120, 1121, 1122, 1311, 1313, 1314,
                              1315, 1316, 1317, 1318, 1410, 1992, 2015, 2031, 2161, 2162, 2163};
    for (int id : unused_ids) {
        EXPECT_STREQ(TXT[id], "") << "id " << id;
    }
    // Neighbours of the gaps keep their own texts: the table has not shifted.
    EXPECT_STREQ(TXT[TXT_SELECT_AN_MTI_FILE], "Select an MTI File");
    EXPECT_STREQ(TXT[TXT_CURRENT_AREA], "\n(Current Area)");
    EXPECT_STREQ(TXT[TXT_ACTIVITIES_2164], "Activities");
}

struct SampleText {
    int id;
    std::string bytes;
};

TEST(TxtTable, SampleTextsMatchTheDeviceBytes) {
    // The texts are compared unexpanded, so format marks stay as they are (%% in 569) and trailing
    // blanks count (34).
    const SampleText samples[] = {
        {1, "Select key where prompt is to be stored"},
        {2, "Spell prompt for Row %d Col %d, then select OK"},
        {4, "Select ERASE to erase prompt at [??]"},
        {34, "up  "},
        {104, "Your batteries are dead!\nTurning off!"},
        {530,
         "Searching for BlueTooth Adapter...\r\n\r\nPlease press the Pair button\r\non the BlueTooth "
         "Adapter now."},
        {569, "Battery:  %d%%"},
        {678, "\x18"},
        {679, "\x19"},
        {680, "\x8E\x8F"},
        {681, "\x8F\x90"},
        {700, "OFF"},
        {701, "ON"},
        {1411,
         "Error: The image must be %.1f megapixels (%d x %d) or less to import on the device. Try "
         "selecting a lower resolution on your camera."},
        {1930, "&New...\tCtrl+N"},
        {2004, "Error saving document [%ld]"},
        {2190,
         "\xB7 Print manual boards for training and implementation by using the \"Screen Capture\" "
         "feature of this program.\n\n"},
        {2290, "Create/Edit Manual Board"},
    };
    for (const auto& sample : samples) {
        EXPECT_EQ(std::string(TXT[sample.id]), sample.bytes) << "id " << sample.id;
    }
}

TEST(TxtTable, GettingStartedBulletsBeginWithAMiddleDot) {
    for (int id : {2189, 2190, 2191, 2195, 2196, 2197}) {
        // Where plain char is signed, byte 0xB7 reads as -73 and would never equal 183 without the
        // cast.
        EXPECT_EQ(static_cast<unsigned char>(TXT[id][0]), 0xB7) << "id " << id;
        EXPECT_EQ(TXT[id][1], ' ') << "id " << id;
    }
    // The indented sub-items between them are plain dashes.
    for (int id : {2192, 2193, 2194}) {
        // Searching backwards from position 0 can only match at the start, so this is a prefix
        // test.
        EXPECT_EQ(std::string(TXT[id]).rfind("        - ", 0), 0u) << "id " << id;
    }
}

TEST(TxtTable, EveryByteIsADeviceCharacter) {
    // Printable ASCII plus the few controls and glyphs the device uses: a stray UTF-8 sequence or a
    // lost escape shows up here as a byte outside the set.
    const std::set<unsigned char> special = {'\t', '\n', '\r', 0x18, 0x19, 0x8E, 0x8F, 0x90, 0xB7};
    std::set<unsigned char> seen;
    for (int id = 0; id < MAX_PROMPTS; ++id) {
        for (const char* p = TXT[id]; *p != '\0'; ++p) {
            const auto byte = static_cast<unsigned char>(*p);
            if (byte < 0x20 || byte >= 0x7F) {
                EXPECT_TRUE(special.count(byte)) << "id " << id << " byte 0x" << std::hex << int(byte);
                seen.insert(byte);
            }
        }
    }
    // Equality works both ways: a stray byte fails, and so does a listed glyph that no text uses
    // any more.
    EXPECT_EQ(seen, special);
}

TEST(TxtTable, LookupFromDataRefusesIdsOutsideTheTable) {
    EXPECT_STREQ(GetTextById(TXT_OFF), "OFF");
    EXPECT_STREQ(GetTextById(MAX_PROMPTS - 1), TXT[MAX_PROMPTS - 1]);
    // Ids just below and just past the table, and a far one, give an empty string rather than
    // null.
    for (int id : {-1, MAX_PROMPTS, 65535}) {
        EXPECT_STREQ(GetTextById(id), "") << "id " << id;
    }
}

}  // namespace

// The built-in starter vocabulary: user area 1 as the device finds it on its first start.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "screen/icon.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "tests/support/vocab_fixture.h"
#include "vocab/dbfiles.h"
#include "vocab/iconpred.h"
#include "vocab/orvndl.h"

namespace {

// Loads the built-in content as user area 1 and checks it as a whole: the keys, the stored
// sequences and the messages they give. CoreKeys walks the key grid, AllSequences walks the
// database, and KeysOf turns picture names into a sequence, so the tests can compare what the keys
// offer with what is stored. The content has to be copied and the area chosen before
// LoadUserAreaFiles runs.
class StarterVocabularyTest : public VocabTest {
protected:
    void SetUp() override {
        VocabTest::SetUp();
        testsupport::CopyBuiltInContent();
        global_settings.Area.SetClamped(1, 0);
        // Defaults come before the load, so that they cannot overwrite what the load brings in.
        status.SetDefaults();
        ASSERT_EQ(LoadUserAreaFiles(nullptr, 1), 1);
    }
    void TearDown() override {
        status.SetDefaults();
        ResetKeyTable();
        ResetSequence(0, 0, 0);
        VocabTest::TearDown();
    }

    // Every key of area 1 whose first icon is a core icon.
    static std::vector<std::string> AllSequences() {
        std::vector<std::string> keys;
        for (int first = 0; first < NUM_ICON_CODES; ++first) {
            const char prefix[1] = {char(first)};
            // This call starts the search for one first icon and tells whether there is anything
            // to find; the keys themselves are collected from FindNextDbPrefixMatch, which carries
            // that search on.
            if (FindFirstDbPrefixMatch(prefix, 1, nullptr, ORV_AREA) <= 0) continue;
            char key[DB_MAX_KEY];
            int length = 0;
            while (FindNextDbPrefixMatch(prefix, 1, key, &length) == 1)
                keys.emplace_back(key, size_t(length));
        }
        return keys;
    }

    // The grid locations of the core icon keys.
    static std::vector<int> CoreKeys() {
        std::vector<int> locations;
        int rows = 0;
        int columns = 0;
        GetKeyGrid(status.Locations, &rows, &columns);
        // Row 0 is skipped when it is the activity row, since its keys are not core icon keys.
        for (int row = bHasActivityRow(status.Locations) ? 1 : 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                // Row in the high four bits, column in the low four: row 2, column 3 gives 35 =
                // 0x23.
                const int location = row << 4 | column;
                if (!key_table[location].bHasText() && !key_table[location].Hidden)
                    locations.push_back(location);
            }
        }
        return locations;
    }

    // The sequence of the keys showing these pictures.
    static std::string KeysOf(const std::vector<std::string>& pictures) {
        std::string sequence;
        for (const std::string& picture : pictures) {
            // The icons follow the order of the pictures. A picture that no key shows adds nothing
            // and one shown on two keys adds two icons, so the result is right only while every
            // picture is on exactly one key.
            for (int location : CoreKeys()) {
                if (picture == static_cast<const char*>(key_table[location].IconFile))
                    sequence.push_back(char(int(key_table[location].Icon)));
            }
        }
        return sequence;
    }
};

TEST_F(StarterVocabularyTest, StartsInIconSequenceModeWithPicturedAndLabelledCoreKeys) {
    EXPECT_EQ(status.SpCom, 2);
    EXPECT_STREQ(area_name, "Starter");
    const std::vector<int> keys = CoreKeys();
    EXPECT_GE(keys.size(), 45u);
    std::set<int> icons;
    std::set<std::string> pictures;
    // Without the icon library the pictures cannot be looked up, so that one check is left out and
    // the others still run.
    const bool have_library =
        testsupport::DataFileExists(CIconStore::GetLibraryFileName(ICON_SET_MAIN, 1, false));
    for (int location : keys) {
        const KeyRecord& key = key_table[location];
        EXPECT_NE(key.IconName[0], 0) << location;
        EXPECT_NE(key.IconFile[0], 0) << location;
        icons.insert(key.Icon);
        pictures.insert(static_cast<const char*>(key.IconFile));
        if (have_library) {
            EXPECT_TRUE(icon_store.bIconExists(key.IconFile)) << key.IconFile;
        }
    }
    // A set drops duplicates, so equal sizes mean that no two keys share an icon.
    EXPECT_EQ(icons.size(), keys.size()) << "every key its own icon";
    EXPECT_EQ(pictures.size(), keys.size()) << "every key its own picture";
}

TEST_F(StarterVocabularyTest, EveryStoredSequenceCanBeKeyedAndSaysSomething) {
    const std::vector<std::string> sequences = AllSequences();
    EXPECT_GE(sequences.size(), 200u);
    for (const std::string& sequence : sequences) {
        EXPECT_LE(sequence.size(), size_t(DB_MAX_ICONS));
        // The cast matters where char is signed: an icon code of 128 or more would otherwise
        // become a negative index.
        for (char icon : sequence)
            EXPECT_NE(key_index_map[uint8_t(icon)], NO_ICON_LOCATION) << "icon without a key: " << int(icon);
        // The messages tested below end in a space, so one byte alone could be just that space;
        // more is asked for.
        EXPECT_GT(FetchMessage(ORV_AREA, sequence).size(), 1u);
    }
}

TEST_F(StarterVocabularyTest, PhrasesOfEveryKindAreThere) {
    struct SCase {
        std::vector<std::string> pictures;
        const char* message;
    };
    // The messages are compared exactly, with the closing space. The cases name pictures, so they
    // do not depend on which icon code a key has.
    const SCase cases[] = {
        {{"hello"}, "Hello! "},
        {{"i", "want", "eat"}, "I want to eat. "},
        {{"i", "sad"}, "I am sad. "},
        {{"question", "bathroom"}, "Where is the bathroom? "},
        {{"mom", "thanks"}, "Thank you, Mom. "},
        {{"i", "want", "apple"}, "I want an apple. "},
        {{"i", "go", "school"}, "I am going to school. "},
        {{"we", "play"}, "Let's play! "},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(FetchMessage(ORV_AREA, KeysOf(c.pictures)), c.message) << c.message;
}

TEST_F(StarterVocabularyTest, EveryCoreKeyStartsSomethingAtTheFirstLevel) {
    // Empties the sequence, so that pred_keys describes the first icon of a sequence.
    ResetSequence(1, 1, 0);
    // Either flag is enough: the key may begin longer sequences, complete one by itself, or both.
    for (int location : CoreKeys())
        EXPECT_NE(pred_keys[location] & (PRED_CONTINUES | PRED_COMPLETES), 0) << key_table[location].IconFile;
}

}  // namespace

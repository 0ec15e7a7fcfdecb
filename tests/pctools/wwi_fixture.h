// A small vocabulary for the document window's tests: core words (two ways to say "want"), a phrase, the
// PLURAL sequence, page words (one on a page nothing links to) and an activity word.
#pragma once

#include <string>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "pctools/wwisearch.h"
#include "screen/activity.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "tests/support/vocab_fixture.h"
#include "vocab/tutor.h"

// Fills a fresh vocabulary database with words, pages and an activity before each test, so that
// expected sequences, picture counts and page links can be written as constants. SetUp resets
// settings, key table and search state first, since the records are stored for area 1 and layout
// 7. TearDown puts the settings back before the base class closes down.
class WwiVocabularyTest : public VocabTest {
protected:
    void SetUp() override {
        VocabTest::SetUp();
        ResetItArea(1);
        global_settings.Area.SetClamped(1, 0);
        status.SetDefaults();
        status.Locations.SetClamped(7);
        ResetKeyTable();
        LoadPageNames();
        search_database = SSearchDatabaseState{};
        WritePageRecord(12, 1, "Food", nullptr);
        ASSERT_EQ(CreateActivityHeader("", "Games", "", 1, 0, 40, 0xFFFFFF, 0), DB_OK);
        Store(ORV_AREA, "\x01", "I ");
        Store(ORV_AREA, "\x02", "want ");
        Store(ORV_AREA, "\x03\x04", "want ");
        Store(ORV_AREA, "\x05", "eat ");
        Store(ORV_AREA, "\x06", "\xA4\x8C(Food)");
        Store(ORV_AREA, "\x07", "\xA4\x3F");  // PLURAL
        Store(ORV_AREA, "\x08\x09", "I want ");
        Store(ORV_AREA, "\x10", "cat ");
        StorePageKey(12, 3, "apple ");
        WritePageRecord(13, 1, "Loose", nullptr);
        StorePageKey(13, 0, "pear ");
        Store(ACT_AREA, std::string{char(40), 0, 1, 2}, "ball ");
        // Cleared last, because the stores above may mark their areas as changed; a test then
        // starts with nothing waiting to be saved.
        orv_area_dirty = page_area_dirty = act_area_dirty = spell_area_dirty = keys_dirty = 0;
        SetSequenceChooser({});
    }
    void TearDown() override {
        SetSequenceChooser({});
        status.SetDefaults();
        LoadPageNames();
        VocabTest::TearDown();
    }
    static void StorePageKey(int page, int key, const std::string& msg) {
        // The key holds the page's low six bits, then the rest, then the location: page 12 gives
        // 12, 0, while page 70 would give 6, 1.
        ASSERT_EQ(Store(PAGE_AREA, std::string{char(page & 0x3F), char(page >> 6), char(key)}, msg), DB_OK);
    }
};

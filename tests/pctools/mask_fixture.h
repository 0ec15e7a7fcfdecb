// Shared set-up for the masking and list tests: empty database images and icon tutor, a small
// vocabulary of words on core keys and on two pages, and helpers to read masked bits.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "base/Settings.h"
#include "base/buffer.h"
#include "pctools/VocMask.h"
#include "screen/page.h"
#include "tests/support/testsupport.h"
#include "tests/support/vocab_fixture.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/masking.h"
#include "vocab/tutor.h"

// Gives the masking tests byte-string builders for database keys and tutor paths, and a fixture
// that starts each test with fresh database images. Tests fill the areas through Store and the
// helpers built on it, or take the ready-made SmallVocabulary, then read results back with Masked
// or AreaBytes. Keys may contain zero bytes, so they travel as std::string with an explicit
// length.
inline const std::string SEP(1, char(PATH_SEPARATOR));

// The texts of a list of masking items, in order.
inline std::vector<std::string> Texts(const std::vector<SeqMaskItem*>& list) {
    std::vector<std::string> texts;
    for (const SeqMaskItem* item : list)
        texts.emplace_back(item->text);
    return texts;
}
inline std::string Key(std::initializer_list<int> icons) {
    return std::string(icons.begin(), icons.end());
}
// A page reference inside a tutor path: the page is split into its low six bits and the rest, and
// each part is stored plus one. Page 70, location 0x10 gives 7, 2, 0x11 after the marker.
inline std::string PageRef(int page, int location) {
    return {char(SEQ_PAGE_REF), char((page & 0x3F) + 1), char((page >> 6) + 1), char(location + 1)};
}
// The same split without the added one: page 4, location 0x10 gives 4, 0, 0x10.
inline std::string PageKey(int page, int location) {
    return {char(page & 0x3F), char(page >> 6), char(location)};
}
// The first byte, 0x40, lies just above the largest first byte of a PageKey, 0x3F, so the two
// kinds of key cannot collide.
inline std::string PageRecord(int page) {
    return {'\x40', char(page & 0x3F), char(page >> 6)};
}

// The state lives in globals that outlast the fixture object, so it is reset on both sides of a
// test.
class MaskTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitBufferPools();
        InitDbImages(1);
        ResetItArea(1);
        status.SetDefaults();
        FreeMaskLists();
        pending_masking = masking_changed = masking_cancelled = 0;
    }
    void TearDown() override {
        FreeMaskLists();
        status.SetDefaults();
        std::memset(page_names, 0, sizeof page_names);
        mask_building = 0;
        FreeDbImages();
    }

    // A failed ASSERT leaves only this helper; the calling test runs on.
    static void Store(int area, const std::string& key, const std::string& message, int masked = 0) {
        ASSERT_EQ(StoreDbRecord(area, key.data(), int(key.size()), message.data(), int(message.size()),
                                nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr, masked),
                  DB_OK);
    }
    static void StoreWord(std::initializer_list<int> icons, const std::string& word, int masked = 0) {
        Store(ORV_AREA, Key(icons), word, masked);
    }
    static void Page(int page) {
        Store(PAGE_AREA, PageRecord(page), "\x01");
        std::snprintf(page_names[page], sizeof page_names[page], "P%d", page);
    }
    // The name in brackets must match the one Page writes: page 4 is "P4" in both.
    static std::string SetPage(int page) { return "\xA4\x8C(P" + std::to_string(page) + ")"; }
    // The word's paths in the tutor (replacing those it had).
    static void Tutor(const std::string& word, const std::string& paths) {
        DeleteTutorWord(word.data(), int(word.size()));
        ASSERT_EQ(InsertTutorWord(word.data(), int(word.size()), paths.data(), int(paths.size())), 1);
    }

    // apple on icon 3; icon 5 opens page 4 (dog, cat), icon 6 opens page 5 (bird).
    static void SmallVocabulary() {
        StoreWord({3}, "apple");
        Store(ORV_AREA, Key({5}), SetPage(4));
        Store(ORV_AREA, Key({6}), SetPage(5));
        Page(4);
        Page(5);
        Store(PAGE_AREA, PageKey(4, 0x10), "dog");
        Store(PAGE_AREA, PageKey(4, 0x11), "cat");
        Store(PAGE_AREA, PageKey(5, 0x20), "bird");
        Tutor("apple", Icons({3}));
        Tutor("bird", Icons({6}) + PageRef(5, 0x20));
        Tutor("cat", Icons({5}) + PageRef(4, 0x11));
        Tutor("dog", Icons({5}) + PageRef(4, 0x10));
        // Cleared last, so a flag found set later comes from the test and not from this set-up.
        orv_area_dirty = page_area_dirty = act_area_dirty = 0;
    }

    static int Masked(int area, const std::string& key) {
        // Stays -1 if the fetch writes nothing, which keeps a missing record apart from an
        // unmasked one.
        int masked = -1;
        FetchDbRecord(area, key.data(), int(key.size()), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, &masked);
        return masked;
    }
    static std::string AreaBytes() {
        return MakeAreaFileBytes(ORV_AREA) + MakeAreaFileBytes(PAGE_AREA) + MakeAreaFileBytes(ACT_AREA);
    }
    // Moves the visible item with this text to the hidden list.
    static void HideText(const char* text) {
        for (size_t i = 0; i < LBActiveSeqs.size(); ++i)
            if (std::strcmp(LBActiveSeqs[i]->text, text) == 0) {
                // Returns right after the move, since the list being walked may have changed.
                MoveMaskItems(1, {int(i)}, MASK_ORDER_WORDS);
                return;
            }
        ADD_FAILURE() << text << " is not visible";
    }
};

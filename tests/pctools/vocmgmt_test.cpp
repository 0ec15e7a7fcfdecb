// Vocabulary Management through the PC dialog: an opening that hides words and saves, one that is cancelled,
// one that only switches masking on.
#include "pctools/vocmgmt.h"

#include <gtest/gtest.h>

#include <string>

#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/txt_ids.h"
#include "pctools/prefs.h"
#include "runtime/keyqueue.h"
#include "screen/menu.h"
#include "screen/progress.h"
#include "tests/pctools/mask_fixture.h"
#include "tests/support/device_script.h"

namespace {

class VocabManagementTest : public ::testing::Test {
protected:
    void TearDown() override {
        SetVocabManagementDialogHook({});
        FreeMaskLists();
    }
    // The visible item's index.
    static int Visible(const char* text) {
        for (size_t i = 0; i < LBActiveSeqs.size(); ++i)
            if (std::strcmp(LBActiveSeqs[i]->text, text) == 0) return int(i);
        return -1;
    }
    static std::string Vocabulary() {
        return MakeAreaFileBytes(ORV_AREA) + MakeAreaFileBytes(PAGE_AREA) + MakeAreaFileBytes(ACT_AREA);
    }
    testsupport::CDeviceScript device_;
};

// Cancel leaves the database as it was; the moves stay in the lists, the next opening shows them, and its
// "Save Mask Info" writes them even with no further move.
TEST_F(VocabManagementTest, CancelKeepsTheMovesForTheNextOpeningWhichSavesThem) {
    const std::string before = Vocabulary();
    size_t visible = 0;
    std::string busy;
    SetVocabManagementDialogHook([&] {
        busy = GetShownProgressText();
        visible = LBActiveSeqs.size();
        HideAllItems(MASK_ORDER_WORDS);
        masking_changed = 1;
        pending_masking = 1;
        return 0;
    });
    ShowVocabularyManagement();
    EXPECT_EQ(busy, "Please Wait...") << "on the device screen while the dialog is up";
    ASSERT_GT(visible, 0u);
    EXPECT_EQ(Vocabulary(), before);
    EXPECT_EQ(status.VocabMasking, 0);
    size_t visible_again = visible;
    SetVocabManagementDialogHook([&] {
        visible_again = LBActiveSeqs.size();
        pending_masking = 1;
        return 1;
    });
    ShowVocabularyManagement();
    EXPECT_EQ(visible_again, 0u) << "the cancelled moves are shown again";
    EXPECT_NE(Vocabulary(), before) << "and saved";
    EXPECT_EQ(status.VocabMasking, 1);
}

// The order and display chosen in an opening last only when it is saved.
TEST_F(VocabManagementTest, ACancelledOpeningLeavesTheOrderAsItWas) {
    for (const int saved : {0, 1}) {
        SetVocabOrder(MASK_ORDER_WORDS);
        SetVocabManagementDialogHook([saved] {
            SetVocabOrder(MASK_ORDER_LAST_ICONS);
            return saved;
        });
        ShowVocabularyManagement();
        EXPECT_EQ(GetVocabOrder(), saved ? MASK_ORDER_LAST_ICONS : MASK_ORDER_WORDS) << saved;
    }
}

// Function code 207 takes the menu command's way: without the icon tutor "Not available for <area>"; with
// its manual update the question to turn "Tutor Auto-Update" on, No ending, Yes turning it on and opening.
TEST_F(VocabManagementTest, FunctionCode207ChecksTheIconTutorFirst) {
    int opened = 0;
    SetVocabManagementDialogHook([&] {
        ++opened;
        return 0;
    });
    if (!GetPreference(PREF_VOCAB_MANAGEMENT_WINDOWS_STYLE))
        TogglePreference(PREF_VOCAB_MANAGEMENT_WINDOWS_STYLE);
    const FunctionHandler builder = FindFunctionHandler(FN_VOCAB_ULARY_BUILDER_MENU);
    ASSERT_NE(builder, nullptr);
    const struct {
        int no_tutor;
        int manual_update;
        int answer;
        int opened;
        int manual_update_after;
    } cases[] = {
        {1, 0, TXT_OK, 0, 0},
        {0, 1, TXT_NO, 0, 1},
        {0, 1, TXT_YES, 1, 0},
    };
    for (const auto& c : cases) {
        opened = 0;
        status.NoIconTutor.SetClamped(c.no_tutor);
        status.ITManualUpd.SetClamped(c.manual_update);
        bool asked = false;
        device_.AtIdleWaits({[&, answer = c.answer] {
            asked = true;
            PushKeyEvent(FindMenuItemByLabel(answer), 1);
        }});
        builder(FN_VOCAB_ULARY_BUILDER_MENU, 1);
        EXPECT_TRUE(asked) << c.no_tutor << c.manual_update;
        EXPECT_EQ(opened, c.opened) << c.no_tutor << c.manual_update;
        EXPECT_EQ(status.ITManualUpd, c.manual_update_after);
    }
    status.NoIconTutor.SetClamped(0);
}

// Showing everything again unmasks every word's records (the records no word governs stay masked: with
// nothing hidden masking is off).
TEST_F(VocabManagementTest, SavingHidesTheWordsAndShowingThemAgainUnmasksThem) {
    const std::string before = Vocabulary();
    SetVocabManagementDialogHook([] {
        MoveMaskItems(1, {0, 1}, GetVocabOrder());
        masking_changed = 1;
        pending_masking = 1;
        return 1;
    });
    ShowVocabularyManagement();
    EXPECT_EQ(status.VocabMasking, 1);
    EXPECT_NE(Vocabulary(), before);
    EXPECT_EQ(orv_area_dirty, 0) << "saved";

    SetVocabManagementDialogHook([] {
        EXPECT_EQ(LBDisabledSeqs.size(), 2u) << "the lists come from the database";
        ShowAllItems(GetVocabOrder());
        masking_changed = 1;
        return 1;
    });
    ShowVocabularyManagement();
    EXPECT_EQ(status.VocabMasking, 0);
    int masked_items = 0;
    for (const SeqMaskItem* item : all_items) {
        int area = 0, key_length = 0;
        char key[DB_MAX_KEY];
        ASSERT_TRUE(GetFinalRecordKey(item->sequence, item->length, &area, key, &key_length));
        int masked = 0;
        FetchDbRecord(area, key, key_length, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      &masked);
        masked_items += masked;
    }
    EXPECT_EQ(masked_items, 0);
}

TEST_F(VocabManagementTest, EnablingMaskingWithWordsHiddenNeedsNoRewrite) {
    SetVocabManagementDialogHook([] {
        MoveMaskItems(1, {0}, GetVocabOrder());
        masking_changed = 1;
        pending_masking = 0;
        return 1;
    });
    ShowVocabularyManagement();
    EXPECT_EQ(status.VocabMasking, 0) << "hidden, but masking left off";
    const std::string masked = Vocabulary();
    SetVocabManagementDialogHook([] {
        pending_masking = 1;
        return 1;
    });
    ShowVocabularyManagement();
    EXPECT_EQ(status.VocabMasking, 1);
    EXPECT_EQ(Vocabulary(), masked);
}

}  // namespace

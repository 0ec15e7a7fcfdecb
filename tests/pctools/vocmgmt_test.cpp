// Vocabulary Management through the PC dialog: an opening that hides words and saves, one that is cancelled,
// one that only switches masking on.
#include "pctools/vocmgmt.h"

#include <gtest/gtest.h>

#include <string>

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

TEST_F(VocabManagementTest, CancelLeavesTheDatabaseAndTheNextOpeningAsTheyWere) {
    const std::string before = Vocabulary();
    size_t visible = 0;
    SetVocabManagementDialogHook([&] {
        visible = LBActiveSeqs.size();
        HideAllItems(MASK_ORDER_WORDS);
        masking_changed = 1;
        pending_masking = 1;
        return 0;
    });
    ShowVocabularyManagement();
    ASSERT_GT(visible, 0u);
    EXPECT_EQ(Vocabulary(), before);
    EXPECT_EQ(status.VocabMasking, 0);
    size_t visible_again = 0;
    SetVocabManagementDialogHook([&] {
        visible_again = LBActiveSeqs.size();
        return 0;
    });
    ShowVocabularyManagement();
    EXPECT_EQ(visible_again, visible) << "the cancelled moves are not shown again";
}

TEST_F(VocabManagementTest, SavingHidesTheWordsAndShowingThemAgainRestoresEveryByte) {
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
    EXPECT_EQ(Vocabulary(), before);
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

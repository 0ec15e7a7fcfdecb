// The device-style Vocabulary Builder: the list panels' decisions as tables, the display options' bits,
// and the screens run from a key (function code 207): a clicked and a found word hidden and saved, a cancel
// that changes nothing, a word list loaded, the visible items saved as lists.
#include "pctools/vocbuilder.h"

#include <gtest/gtest.h>

#include <string>

#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/txt_ids.h"
#include "pctools/SeqList.h"
#include "pctools/VocMask.h"
#include "pctools/vocbuilder_panel.h"
#include "pctools/vocmgmt.h"
#include "runtime/function.h"
#include "runtime/keyqueue.h"
#include "screen/activityrow.h"
#include "screen/display.h"
#include "screen/menu.h"
#include "screen/page.h"
#include "screen/prompt.h"
#include "screen/store.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/iconpred.h"

namespace {

using testsupport::CDeviceScript;

// The geometry, and so the x positions in the tables below, depends on this width. With it the
// left scroll bar starts at 360 and takes clicks from half a key further left, 360 - 44 = 316,
// which is why x 320 counts as the bar and not as a row.
constexpr int KEY_WIDTH_PX = 88;

TEST(MaskPanels, ClicksAreTakenOnlyOnAListThatHasRows) {
    const SMaskPanelGeometry g = MaskPanelGeometry(KEY_WIDTH_PX, 0);
    const int counts[2] = {30, 5};
    // The same point (100, 300) is tried with both count arrays: with 30 rows it is a row, with
    // none it is no click at all.
    const int no_visible[2] = {0, 5};
    struct SCase {
        int x, y;
        const int* counts;
        EMaskClick kind;
        int list;
    } cases[] = {
        {100, 140, counts, EMaskClick::NONE, 0},  // above the panels
        {100, 506, counts, EMaskClick::NONE, 0},  // below them
        {400, 300, counts, EMaskClick::NONE, 0},  // the key column
        {100, 300, counts, EMaskClick::ROW, 0},        {600, 300, counts, EMaskClick::ROW, 1},
        {320, 300, counts, EMaskClick::SCROLL_BAR, 0},  // from 360 less half a key
        {760, 300, counts, EMaskClick::SCROLL_BAR, 1},  // right of 754
        {100, 300, no_visible, EMaskClick::NONE, 0},    // an empty list
    };
    for (const SCase& c : cases) {
        const SMaskClick click = HitTestMaskPanels(g, c.x, c.y, c.counts);
        EXPECT_EQ(click.kind, c.kind) << c.x << "," << c.y;
        // The list is compared only for a click that was taken; the 0 in the NONE rows of the
        // table is a filler.
        if (c.kind != EMaskClick::NONE) {
            EXPECT_EQ(click.list, c.list) << c.x << "," << c.y;
        }
    }
}

// One panel is carried through all the steps, so each expectation depends on the clicks before it.
// Rows are 32 pixels apart from y 151, and 11 of them make a page of 352 pixels.
TEST(MaskPanels, RowsAreSelectedAndTheScrollBarShowsThePageUnderTheClick) {
    const SMaskPanelGeometry g = MaskPanelGeometry(KEY_WIDTH_PX, 0);
    ASSERT_EQ(g.rows_per_page, 11);
    const SMaskClick row{EMaskClick::ROW, 0};
    SMaskPanel panel;
    // y is 151 + 64 + 5 = 220, five pixels into the row at index 2; the panel still shows its
    // first page, so the row on screen is also the item's index.
    EXPECT_TRUE(ApplyMaskClick(g, row, 151 + 2 * 32 + 5, 30, &panel));
    EXPECT_EQ(panel.selected, 2);
    EXPECT_FALSE(ApplyMaskClick(g, row, 151 + 2 * 32 + 5, 30, &panel)) << "a touch asked about again";
    EXPECT_EQ(panel.selected, 2);
    // Index 3 is pointed at, but a list of 3 ends at index 2, so the click changes nothing.
    EXPECT_FALSE(ApplyMaskClick(g, row, 151 + 3 * 32 + 5, 3, &panel)) << "below the last row";

    const SMaskClick bar{EMaskClick::SCROLL_BAR, 0};
    // The place on the bar picks an item, and the page holding that item is shown. For y 317, (317
    // - 151) * 30 / 352 is item 14, on the page from 11; for y 502 it is item 29, on the page from
    // 22. A y beyond the bar's end, 600, stays on the last page.
    const struct { int y, first; } scrolls[] = {{502, 22}, {317, 11}, {151, 0}, {600, 22}};
    for (const auto& s : scrolls) {
        ApplyMaskClick(g, bar, s.y, 30, &panel);
        EXPECT_EQ(panel.first, s.first) << s.y;
    }
    EXPECT_EQ(MaskThumbTop(0, 30, 11), 151);
    EXPECT_EQ(MaskThumbTop(11, 30, 11), 151 + 11 * 352 / 30);
    // The last page is a special case: proportion alone would give 151 + 22 * 352 / 30 = 409, but
    // the thumb is expected at the bottom end of its travel, so that the end of the list looks
    // like the end.
    EXPECT_EQ(MaskThumbTop(22, 30, 11), 481);
}

TEST(MaskPanels, PagingStopsAtTheEndsAndAMoveKeepsTheNextItemOnItsPage) {
    SMaskPanel panel;
    EXPECT_TRUE(PageMaskPanel(&panel, 1, 30, 11));
    EXPECT_TRUE(PageMaskPanel(&panel, 1, 30, 11));
    EXPECT_EQ(panel.first, 22);
    // From 22 a further page would start at 33, past the 30 items, so the call reports no change
    // and the panel stays at 22.
    EXPECT_FALSE(PageMaskPanel(&panel, 1, 30, 11));
    EXPECT_TRUE(PageMaskPanel(&panel, -1, 30, 11));
    EXPECT_EQ(panel.first, 11);

    // Each panel is written as {first row shown, selected row}, and the count is the one after the
    // item has left. With {22, 22} and 22 items left, the last index is 21: the page from 22 is
    // empty, so the panel falls back to 11 and the selection is cleared to -1.
    const struct {
        SMaskPanel before;
        int count;
        SMaskPanel after;
    } moves[] = {
        {{0, 10}, 29, {0, 10}},    // the next item moved up into the selected row
        {{0, 10}, 10, {0, -1}},    // no next item
        {{11, 21}, 29, {11, 21}},  // still on the second page
        {{22, 22}, 22, {11, -1}},  // the last page went: the page before it is shown
    };
    for (const auto& m : moves) {
        SMaskPanel p = m.before;
        AfterMaskItemLeft(&p, m.count, 11);
        EXPECT_EQ(p.first, m.after.first) << m.before.first << "/" << m.before.selected << " " << m.count;
        EXPECT_EQ(p.selected, m.after.selected)
            << m.before.first << "/" << m.before.selected << " " << m.count;
    }
}

// The two settings exclude each other and the later call wins: asking for words only turns the
// icon order into word order, and choosing an icon order then switches words only off.
TEST(MaskDisplayOptions, WordsOnlyGoesWithWordOrderAndAnIconOrderShowsIcons) {
    status.SetDefaults();
    SetVocabOrder(MASK_ORDER_LAST_ICONS);
    SetVocabWordsOnly(1);
    EXPECT_EQ(GetVocabOrder(), MASK_ORDER_WORDS);
    EXPECT_EQ(GetVocabWordsOnly(), 1);
    SetVocabOrder(MASK_ORDER_FIRST_ICONS);
    EXPECT_EQ(GetVocabWordsOnly(), 0);
    EXPECT_EQ(GetVocabOrder(), MASK_ORDER_FIRST_ICONS);
    // The status is shared by the whole test program, so the defaults are put back for the tests
    // that follow.
    status.SetDefaults();
}

// Ten pixels into the first row, which starts at y 151.
constexpr int FIRST_ROW_Y = 151 + 10;

class VocabularyBuilderTest : public ::testing::Test {
protected:
    // The mask lists outlive the screens, which lets the tests inspect them after the menu has
    // closed; without this a later test would start with the items already moved.
    void TearDown() override { FreeMaskLists(); }
    // Joins the bytes of three database areas, so that one string comparison notices a change in
    // any of them.
    static std::string Vocabulary() {
        return MakeAreaFileBytes(ORV_AREA) + MakeAreaFileBytes(PAGE_AREA) + MakeAreaFileBytes(ACT_AREA);
    }
    CDeviceScript device_;
};

TEST_F(VocabularyBuilderTest, AKeyOpensTheScreensWhereAFoundWordIsHiddenAndSaved) {
    std::string clicked;
    plat::COLORREF row_colour = 0;
    SetPromptAnswerSource([](const char*, std::string* answer) {
        *answer = "bab";
        return true;
    });
    // The whole script is set up beforehand because the call that opens the menu returns only when
    // the menu is closed; each step runs at one idle wait.
    device_.AtIdleWaits({CDeviceScript::PushStep(BUILDER_SELECT_VOCABULARY),
                         [&] {
                             clicked = LBActiveSeqs.empty() ? "" : LBActiveSeqs[0]->text;
                             device_.Click(100, FIRST_ROW_Y);
                         },
                         [&] {
                             // The colour is read one step after the click, when the row has been
                             // redrawn, and before the search moves the selection elsewhere.
                             row_colour = GetScreenSurface().GetPixelColor(330, 152);  // beside the text
                             PushKeyEvent(MASKING_SPELL_TO_FIND, 1);
                         },
                         CDeviceScript::PushStep(MASKING_HIDE_ONE), CDeviceScript::PushStep(MASKING_OK),
                         CDeviceScript::PushStep(BUILDER_ON_OFF | MENU_RIGHT_BUTTON),
                         CDeviceScript::PushStep(BUILDER_SAVE_MASK_INFO)});
    EXPECT_EQ(RunFunctionCode(FN_VOCAB_ULARY_BUILDER_MENU), 1);
    SetPromptAnswerSource(nullptr);
    EXPECT_EQ(device_.IdleStepsLeft(), 0u);
    ASSERT_FALSE(clicked.empty());
    EXPECT_EQ(row_colour, plat::COLORREF(0xFF3300)) << "the clicked row is shown selected";
    // Exactly one hidden item shows that the search for "bab" replaced the clicked selection: had
    // both stayed selected, or the clicked row alone, "Hide" would have left something else here.
    ASSERT_EQ(LBDisabledSeqs.size(), 1u);
    EXPECT_STREQ(LBDisabledSeqs[0]->text, "baby");
    EXPECT_EQ(status.VocabMasking, 1);
    EXPECT_EQ(orv_area_dirty + page_area_dirty, 0) << "saved";

    ASSERT_TRUE(bLayoutHasActivityRow());
    DrawActivityRow();
    constexpr int SPELL_TOOL = 3;  // GOTO-SPELL: masking hides the way to spelling
    for (int key = 0; key < 10; ++key)
        EXPECT_EQ(pred_keys2[key], key == SPELL_TOOL ? 1 : 0)
            << "activity row key " << key << " (its MORE key too) is hidden only when it leads to spelling";
    // The keys are asked about by their position, so the page they belong to must be the current
    // one. The neighbouring key is checked as well, to show that only the one word is masked and
    // not the page.
    GoToPage(FindPageByName("PEOPLE"), 0);
    constexpr int BABY = 0x02, GRANDMA = 0x03;
    EXPECT_EQ(bIsKeyMasked(BABY, 0, 0, 0), 1) << "the hidden word is not shown on its page";
    EXPECT_EQ(bIsKeyMasked(GRANDMA, 0, 0, 0), 0);
}

// A switch user reaches the rows of the lists: the scan takes a list as a group, then its rows one at a
// time; the row taken is selected as a touched one is, and "Hide -->" hides it.
TEST_F(VocabularyBuilderTest, AOneSwitchUserHidesAScannedRow) {
    testsupport::CSwitchUser user;
    const SMaskPanelGeometry g = MaskPanelGeometry(KEY_WIDTH_PX, 0);
    const auto visible_panel = [g] {
        return plat::RECT{5, MASK_PANEL_TOP_PX, g.left_right_px, MASK_PANEL_BOTTOM_PX};
    };
    const auto second_row = [g] {
        // The second row's top is one row height and one gap below the first. The rectangles are
        // computed from the same geometry as the panels, so the scan is expected to frame exactly
        // these areas, first the list and then the row.
        const int y = MASK_ROWS_TOP_PX + g.row_height_px + MASK_ROW_GAP_PX;
        return plat::RECT{9, y, MaskScrollBarX(g, 0) - 2, y + g.row_height_px};
    };
    std::string scanned;
    constexpr int HIDE_ONE_KEY = 0x14;
    device_.AtIdleWaits({CDeviceScript::PushStep(BUILDER_SELECT_VOCABULARY),
                         [&] {
                             // The text is noted before the row is hidden, since hiding moves the
                             // item out of this list.
                             if (LBActiveSeqs.size() > 1) scanned = LBActiveSeqs[1]->text;
                             device_.ScanFaceStep(visible_panel, second_row)();
                         },
                         device_.ScanKeyStep(HIDE_ONE_KEY, 1), CDeviceScript::PushStep(MASKING_OK),
                         CDeviceScript::PushStep(BUILDER_ON_OFF | MENU_RIGHT_BUTTON),
                         CDeviceScript::PushStep(BUILDER_SAVE_MASK_INFO)});
    EXPECT_EQ(RunFunctionCode(FN_VOCAB_ULARY_BUILDER_MENU), 1);
    EXPECT_EQ(device_.IdleStepsLeft(), 0u);
    ASSERT_FALSE(scanned.empty());
    ASSERT_EQ(LBDisabledSeqs.size(), 1u);
    EXPECT_EQ(LBDisabledSeqs[0]->text, scanned);
    EXPECT_EQ(status.VocabMasking, 1);
}

TEST_F(VocabularyBuilderTest, TheMenusCancelLeavesTheDatabaseAsItWas) {
    // Taken before the screens open, as the reference for the comparison after the cancel.
    const std::string before = Vocabulary();
    device_.AtIdleWaits({CDeviceScript::PushStep(BUILDER_SELECT_VOCABULARY),
                         CDeviceScript::PushStep(MASKING_HIDE_ALL), CDeviceScript::PushStep(MASKING_OK),
                         CDeviceScript::PushStep(BUILDER_ON_OFF | MENU_RIGHT_BUTTON),
                         CDeviceScript::PushStep(BUILDER_CANCEL)});
    ShowVocabularyManagement(true);
    EXPECT_EQ(device_.IdleStepsLeft(), 0u);
    EXPECT_EQ(Vocabulary(), before);
    EXPECT_EQ(status.VocabMasking, 0);
    ASSERT_TRUE(bMaskListsExist()) << "the moves stay for the next opening";
    EXPECT_TRUE(LBActiveSeqs.empty());
    // Cancelling drops neither the moves nor the note that they are unsaved: the lists in memory
    // now differ from the database, which is unchanged.
    EXPECT_EQ(mask_lists_unsaved, 1);
}

TEST_F(VocabularyBuilderTest, ALoadedWordListLeavesOnlyItsWordsVisible) {
    int box_answered = 0;
    device_.AtIdleWaits(
        {CDeviceScript::PushStep(BUILDER_USE_WORD_LISTS), CDeviceScript::PushStep(LIST_MENU_LOAD),
         CDeviceScript::PushStep(LIST_CHOOSER_FIRST_NAME),  // "Core words", the first list
         [&] {  // "... words not found.  Do you want to save these words to a file?"
             // If the question does not appear, OK is pressed instead so that the script can go
             // on, and the check of box_answered below reports it.
             box_answered = FindMenuItemByLabel(TXT_NO) >= 0;
             PushKeyEvent(box_answered ? FindMenuItemByLabel(TXT_NO) : MASKING_OK, 1);
         },
         CDeviceScript::PushStep(MASKING_OK), CDeviceScript::PushStep(BUILDER_SAVE_MASK_INFO)});
    ShowVocabularyManagement(true);
    EXPECT_EQ(device_.IdleStepsLeft(), 0u);
    EXPECT_EQ(box_answered, 1) << "the starter vocabulary lacks some core words";
    // The line break put in front lets the first word be found like the others, as a whole line
    // between two breaks; a plain search would also accept "apple" inside "pineapple". Both sides
    // are folded the same way before they are compared.
    const std::string list =
        "\r\n" + FoldedMaskText(testsupport::ReadDataFile("WordLists\\Core words.txt").c_str());
    // Both lists must hold something: with no visible items the loop below would pass without
    // checking anything.
    ASSERT_FALSE(LBActiveSeqs.empty());
    ASSERT_FALSE(LBDisabledSeqs.empty());
    for (const SeqMaskItem* item : LBActiveSeqs)
        EXPECT_NE(list.find("\r\n" + FoldedMaskText(item->text) + "\r\n"), std::string::npos) << item->text;
}

TEST_F(VocabularyBuilderTest, TheVisibleItemsAreSavedAsAWordListAndASequenceList) {
    // Both save prompts get the same name. A word list is a text file and a sequence list is
    // looked up separately, so the two can share it.
    SetPromptAnswerSource([](const char*, std::string* answer) {
        *answer = "Mine";
        return true;
    });
    // The menu is left by Cancel on purpose: the two lists are written when their keys are pressed
    // and do not depend on the masking being saved.
    device_.AtIdleWaits({CDeviceScript::PushStep(BUILDER_SELECT_VOCABULARY),
                         CDeviceScript::PushStep(MASKING_SAVE_WORD_LIST),
                         CDeviceScript::PushStep(MASKING_SAVE_SEQUENCE_LIST),
                         CDeviceScript::PushStep(MASKING_OK), CDeviceScript::PushStep(BUILDER_CANCEL)});
    ShowVocabularyManagement(true);
    SetPromptAnswerSource(nullptr);
    EXPECT_EQ(device_.IdleStepsLeft(), 0u);
    EXPECT_NE(testsupport::ReadDataFile("WordLists\\Mine.txt").find("\r\napple\r\n"), std::string::npos);
    int index = 0, chunks = 0;
    EXPECT_TRUE(FindSequenceList("Mine", &index, &chunks));
}

}  // namespace

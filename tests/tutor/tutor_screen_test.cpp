// The icon tutor on the device started from the built-in starter vocabulary: the tutor pop-up in the
// status strip and the ICON-TUTOR search screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "base/timers.h"
#include "platform/window_input.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "screen/tutor_search.h"
#include "screen/tutorpopup.h"
#include "tests/support/device_script.h"
#include "tests/support/prompt_script.h"
#include "tests/support/screen_fixture.h"
#include "vocab/orvndl.h"
#include "vocab/tutor.h"
#include "vocab/wordpred.h"

namespace {

// Pixels of the status strip that are not white: the faces drawn there.
int InkInStrip() {
    int ink = 0;
    for (int y = 73; y < 143; ++y)
        for (int x = 4; x < 670; ++x)
            ink += ScreenTest::Pixel(x, y) != 0xFFFFFF ? 1 : 0;
    return ink;
}

void TickSeconds(int seconds) {
    for (int i = 0; i < seconds * 20; ++i)
        TimerTick();
}

TEST(TutorPopupTest, AWordOfTheStarterVocabularyShowsItsPathsOneAfterTheOther) {
    testsupport::CDeviceScript device;
    const plat::CSurface before = ScreenTest::CopyScreen();
    for (const char* word : {"", "   ", ".,!?", "qwertyuiop", "abcdefghijklmnopqrstuvwxyzabcdefg"})
        EXPECT_EQ(ShowTutorPopup(word), 0) << word;
    EXPECT_TRUE(ScreenTest::SameScreen(before)) << "nothing was shown";

    status.NumTutorOnFlySeqs.SetClamped(2);
    ASSERT_EQ(ShowTutorPopup("Apple "), 1);
    const int first = InkInStrip();
    EXPECT_GT(first, 500) << "the first path is drawn at once";
    ScreenTest::DumpScreenForReview("tutor_popup");
    TickSeconds(status.TutorOnFlyDelay);
    EXPECT_GT(InkInStrip(), 500) << "the second path";
    TickSeconds(status.TutorOnFlyDelay);
    EXPECT_TRUE(ScreenTest::SameScreen(before)) << "after two paths the strip is as it was";

    ASSERT_EQ(ShowTutorPopup("yes"), 1);
    CloseTutorPopup();
    EXPECT_TRUE(ScreenTest::SameScreen(before));
    CloseTutorPopup();
    status.IconTutor.SetClamped(0);
    EXPECT_EQ(ShowTutorPopup("yes"), 0) << "only while the tutor is on";
    status.SetDefaults();
}

void Touch(testsupport::CDeviceScript& device, int key) {
    PostKey(key);
    PostKey(key | KEY_RELEASE);
    device.RunUntilIdle();
}

// A word picked from the prediction bar after its first letters: the pop-up tells how the whole word is
// said, not the letters that completed it.
TEST(TutorPopupTest, APredictionPickedAfterItsFirstLettersShowsHowTheWholeWordIsSaid) {
    testsupport::CDeviceScript device;
    SetWordPrediction(1);
    GoToPage(FindPageByName("SPELLING"), 0);
    device.RunUntilIdle();
    constexpr int LETTER_A = 0x00, LETTER_P = 0x16;
    Touch(device, LETTER_A);
    Touch(device, LETTER_P);
    int slot = -1;
    for (int i = 0; i < TOTAL_WP_WORDS && slot < 0; ++i)
        if (std::string(wp_slots[i].text) == "apple" || std::string(wp_slots[i].text) == "APPLE") slot = i;
    ASSERT_GE(slot, 0) << "\"apple\" is offered";
    plat::CSurface with_popup;
    device.AtIdleWaits({[&with_popup] {
        with_popup = ScreenTest::CopyScreen();
        CloseTutorPopup();
    }});
    Touch(device, WP_FIRST_SLOT_KEY + slot);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(std::string(crntedit->GetText(), size_t(crntedit->iTextLen())), "apple ");
    EXPECT_FALSE(ScreenTest::SameScreen(with_popup)) << "the pop-up was up until it was closed";
    SetWordPrediction(0);
    status.SetDefaults();
}

// A row of icon names: each name and a blank, the no-match mark by its fixed text, nothing past the room.
TEST(TutorPopupTest, IconLabelsAppendNamesAndTheNoMatchMark) {
    testsupport::CDeviceScript device;
    const std::string first = std::string(static_cast<const char*>(key_table[key_index_map[0]].Label)).empty()
                                  ? static_cast<const char*>(key_table[key_index_map[0]].IconName)
                                  : static_cast<const char*>(key_table[key_index_map[0]].Label);
    char row[32] = "";
    char* end = AppendIconLabel(row, row, int(sizeof row), 0);
    end = AppendIconLabel(end, row, int(sizeof row), NO_MATCH_MARK);
    EXPECT_EQ(std::string(row), first.substr(0, 8) + " NO MATCH ");
    EXPECT_EQ(end, row + std::strlen(row));
    char small[6] = "";
    EXPECT_EQ(AppendIconLabel(small, small, int(sizeof small), NO_MATCH_MARK), small + 5);
    EXPECT_STREQ(small, "NO MA");
}

TEST(TutorSearchTest, AWordIsAskedForAndItsPathsShown) {
    testsupport::CDeviceScript device;
    testsupport::AnswerPromptsFromScript(true);
    prompt_answers = {"I want an apple \xA0 "};
    bool shown = false;
    device.WhenWaiting([&] {
        shown = true;
        EXPECT_EQ(in_menu, 1);
        EXPECT_NE(std::string(GetPromptLine()).find("i want an apple"), std::string::npos) << GetPromptLine();
        EXPECT_GT(ScreenTest::CountPixels(10, 150, 3 * SMALL_FACE_STEP, SMALL_FACE_HEIGHT, KEY_AREA_GREY), 0);
        // The shortest path first: the Eating activity's key; then I + want + apple on the next line.
        EXPECT_LT(ScreenTest::CountPixels(10, 150 + SMALL_FACE_HEIGHT, 3 * SMALL_FACE_STEP, SMALL_FACE_HEIGHT,
                                          KEY_AREA_GREY),
                  3 * SMALL_FACE_STEP * SMALL_FACE_HEIGHT / 2)
            << "three faces on the second line";
        ScreenTest::DumpScreenForReview("tutor_search");
        plat::PressKey("Return");
    });
    EXPECT_EQ(RunIconTutor(), 1);
    EXPECT_TRUE(shown);
    EXPECT_EQ(in_menu, 0);
    ASSERT_EQ(prompts_asked.size(), 1u);
    EXPECT_EQ(prompts_asked.back(), "Enter word to find, then select OK");
}

// The typed text is made a word as a stored message is: a message typed as the key says it, with its
// capitals and closing punctuation, finds its sequence.
TEST(TutorSearchTest, AMessageTypedAsTheKeySaysItIsFound) {
    testsupport::CDeviceScript device;
    testsupport::AnswerPromptsFromScript(true);
    for (const char* typed : {"I am happy.", "Help me, please!", "  I want to eat. "}) {
        prompt_answers = {typed};
        bool matches_shown = false;
        device.WhenWaiting([&] {
            matches_shown = in_menu == 1 && popup_shown == 0;
            plat::PressKey("Return");
        });
        EXPECT_EQ(RunIconTutor(), 1);
        EXPECT_TRUE(matches_shown) << typed;
    }
}

TEST(TutorSearchTest, AWordNoSequenceSaysGetsNoMatches) {
    testsupport::CDeviceScript device;
    testsupport::AnswerPromptsFromScript(true);
    prompt_answers = {"xylophone"};
    bool boxed = false;
    device.WhenWaiting([&] {
        boxed = popup_shown == 1;
        ScreenTest::DumpScreenForReview("tutor_no_match");
        plat::PressKey("Return");
    });
    EXPECT_EQ(RunIconTutor(), 1);
    EXPECT_TRUE(boxed) << "\"No matches found!\"";
    prompt_answers = {};
    EXPECT_EQ(RunIconTutor(), 1) << "a cancelled prompt ends the search";
}

// ICON-TUTOR asks for the word on the user's own spelling keyboard. A spelling page has no Cancel key, so
// the prompt says how to go back (an empty word), and OK with no word goes back without a search. The
// QWERTY keyboard has its Cancel key and gets no such line.
TEST(TutorSearchTest, OnTheSpellingPageThePromptSaysThatOkWithNoWordGoesBack) {
    testsupport::CDeviceScript device;
    const char* const way_back = "Select OK with no word to go back.";
    for (const int qwerty : {0, 1}) {
        status.QwertySpell.SetClamped(qwerty);
        bool said = false;
        device.WhenWaiting([&] {
            const plat::CSurface shown = ScreenTest::CopyScreen();
            DrawSmallTextAt(8, 78, 0x000000, 0xFFFFFF, way_back, 0, 0);
            said = ScreenTest::SameScreen(shown);
            plat::PressKey("Return");
        });
        tutor_running = 1;
        EXPECT_EQ(RunIconTutor(), 1);
        tutor_running = 0;
        EXPECT_EQ(said, qwerty == 0) << "QWERTY " << qwerty;
        EXPECT_EQ(popup_shown, 0) << "no search, no \"No matches found!\"";
    }
}

// GOTO CORE and back to the spelling page while the word is asked: the line on how to go back is there
// again with the prompt's title.
TEST(TutorSearchTest, TheWayBackLineStaysWhenTheCoreKeysAreShownUnderThePrompt) {
    testsupport::CDeviceScript device;
    const uint8_t core[] = {FUNC_MARK, FN_GOTO_CORE, 0}, spell[] = {FUNC_MARK, FN_GOTO_SPELL, 0};
    status.Udk1.SetBytes(core);
    status.Udk2.SetBytes(spell);
    status.QwertySpell.SetClamped(0);
    const auto way_back_shown = [] {
        const plat::CSurface shown = ScreenTest::CopyScreen();
        DrawSmallTextAt(8, 78, 0x000000, 0xFFFFFF, "Select OK with no word to go back.", 0, 0);
        return ScreenTest::SameScreen(shown);
    };
    bool before = false, on_core = false, after = false;
    device.AtIdleWaits({[&] {
                            before = way_back_shown();
                            PushKeyEvent(USER_KEY1, 1);
                        },
                        [&] {
                            on_core = bIsCommMode();
                            PushKeyEvent(USER_KEY2, 1);
                        },
                        [&] {
                            after = way_back_shown();
                            plat::PressKey("Return");
                        }});
    tutor_running = 1;
    EXPECT_EQ(RunIconTutor(), 1);
    tutor_running = 0;
    status.Udk1.SetDefault();
    status.Udk2.SetDefault();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_TRUE(before);
    EXPECT_TRUE(on_core);
    EXPECT_TRUE(after);
}

TEST(TutorSearchTest, ASearchDatabaseInTheAreaIsSavedAndTheTutorLoadedBack) {
    testsupport::CDeviceScript device;
    EXPECT_EQ(search_db_due, 0) << "the start changes no vocabulary the search database is built from";
    ResetItArea(0);
    search_db_in_area = 1;
    ASSERT_EQ(AddTutorPath("searched", 8, "\x05"), 1);
    testsupport::AnswerPromptsFromScript(true);
    prompt_answers = {"yes"};
    device.WhenWaiting([] { plat::PressKey("Return"); });
    EXPECT_EQ(RunIconTutor(), 1);
    EXPECT_EQ(search_db_in_area, 0);
    EXPECT_TRUE(testsupport::DataFileExists("VOC\\DASEARCH.1"));
    char* paths = nullptr;
    EXPECT_GT(FindTutorWord("yes", 3, &paths), 0) << "the starter's tutor is back";
    FreeBuffer(&paths);
    EXPECT_EQ(FindTutorWord("searched", 8, &paths), -1);
}

}  // namespace

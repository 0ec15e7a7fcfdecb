// The help viewer in the started device on the built-in help: the manual pages through its text, goes to a
// page by number, speaks a page; HELP arms context help for the next function; F1 in a device menu shows that
// menu's help; a missing file says so. Each step runs at the device's next wait for input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "base/txt_ids.h"
#include "menus/fileorg.h"
#include "menus/private/helpfile.h"
#include "menus/qzhelp.h"
#include "pctools/localize.h"
#include "platform/files.h"
#include "platform/window_input.h"
#include "runtime/function.h"
#include "runtime/keyqueue.h"
#include "runtime/sysmsg.h"
#include "screen/display.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "tests/support/device_script.h"
#include "tests/support/prompt_script.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::CDeviceScript;

using testsupport::Push;

// ExecuteFunction takes no function code as an argument, so the code goes into the global fn_code
// first. The scripted waits run inside this call. When it returns the viewer has closed, and a
// test can check what its steps recorded.
void Execute(int code) {
    fn_code = code;
    ExecuteFunction(1);
}

// The built-in manual laid out in the small font.
SHelpTopic ManualTopic() {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function has to return a topic. A failed load therefore shows up as a failure here and again
    // as a nearly empty topic in the caller.
    std::string bytes;
    CHelpFile file;
    SHelpTopic topic;
    EXPECT_TRUE(plat::ReadWholeFile("HELP\\CORVALE.MAN", bytes));
    EXPECT_TRUE(file.Load(bytes, nullptr));
    // 20 lines to a page and false for the large font: the page numbers the tests expect from the
    // viewer rest on this layout matching its own.
    EXPECT_TRUE(LayoutHelpTopic(file, {'D', "Document", ""}, 20, false, &topic));
    return topic;
}

// Taken from the manual's own layout, so its text can grow or shrink without a page number in the
// tests having to change.
int CountManualPages() {
    return int(ManualTopic().pages.size());
}

// Page numbers asked for by the viewer are answered from the global prompt_answers. TearDown
// switches this off and empties both global lists even after an ASSERT has ended a test early, so
// no answer is left over for the next test.
class HelpViewerTest : public testing::Test {
protected:
    void SetUp() override { testsupport::AnswerPromptsFromScript(true); }
    void TearDown() override {
        testsupport::AnswerPromptsFromScript(false);
        prompt_answers.clear();
        prompts_asked.clear();
    }
};

TEST_F(HelpViewerTest, TheManualPagesThroughItsTextAndGoesToAPageByNumber) {
    CDeviceScript device;
    const int pages = CountManualPages();
    // More than five pages also keeps page 2 and the last page apart, so the checks below can tell
    // Page Down from Go To Page.
    ASSERT_GT(pages, 5) << "the manual is real documentation";
    std::string prompt;
    int menu_id = 0;
    // Used up in this order by the two Go To Page steps: 999 lies past the end, 0 lies before the
    // first page.
    prompt_answers = {"999", "0"};
    // The prompt and the menu are recorded during the first wait, because both belong to the open
    // viewer and are gone once Cancel has closed it. The same step then turns to page 2.
    device.AtIdleWaits({[&] {
                            prompt = GetPromptLine();
                            menu_id = menutab ? int(menutab->id) : 0;
                            PushKeyEvent(HELP_DOCUMENT_PAGE_DOWN, 1);
                        },
                        Push(HELP_DOCUMENT_SPEAK_PAGE), Push(HELP_DOCUMENT_GO_TO_PAGE),
                        Push(HELP_DOCUMENT_SPEAK_PAGE), Push(HELP_DOCUMENT_GO_TO_PAGE),
                        Push(HELP_DOCUMENT_SPEAK_PAGE), Push(HELP_DOCUMENT_CANCEL)});
    Execute(FN_ONLINE_MANUAL);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(prompt, "On-Line Manual");
    EXPECT_EQ(menu_id, MENU_ID_HELP);
    const std::vector<std::string> said = device.Speech().Utterances();
    // Three Speak Page steps give two utterances apiece: the page's text at the even indexes, then
    // its number at the odd ones. So said[1] belongs to page 2, said[3] to the page reached with
    // 999 and said[5] to the page after 0.
    ASSERT_EQ(said.size(), 6u);
    EXPECT_EQ(said[1], "Page 2");
    EXPECT_EQ(said[3], "Page " + std::to_string(pages)) << "999 goes to the last page";
    EXPECT_EQ(said[5], said[3]) << "0 leaves the page as it was";
    EXPECT_NE(said[0].find("device"), std::string::npos) << said[0];
}

// In the table of contents a touch on a section's line selects it; View Selection then shows that section.
TEST_F(HelpViewerTest, ATouchOnAContentsLineSelectsThatSection) {
    CDeviceScript device;
    const SHelpTopic topic = ManualTopic();
    // The last section listed on the first contents page: far from the one selected at first.
    int entry = std::min(int(topic.contents.size()), 21) - 1;
    // Steps back over lines that lead nowhere: number 0 is a line such as the heading, a target
    // below 0 a section that is not in the file. If nothing suits, entry ends at 0 or close to it
    // and the ASSERT below stops the test.
    while (entry > 0 &&
           (topic.contents[size_t(entry)].number == 0 || topic.contents[size_t(entry)].target < 0))
        --entry;
    ASSERT_GT(entry, 2);
    // A target is a line of the file. FindHelpPage turns it into a page index counted from 0,
    // while the spoken page numbers count from 1.
    const int expected_page = FindHelpPage(topic, topic.contents[size_t(entry)].target) + 1;
    // Contents lines are 12 pixels high from y = 152, and the added 6 aims at the middle of one.
    // Entry 20, the furthest the test picks, is touched at 152 + 240 + 6 = 398. Index and row
    // agree because the entry is on the first contents page.
    device.AtIdleWaits({Push(HELP_DOCUMENT_CONTENTS), [&] { device.Click(400, 152 + entry * 12 + 6); },
                        Push(HELP_DOCUMENT_VIEW_SELECTION), Push(HELP_DOCUMENT_SPEAK_PAGE),
                        Push(HELP_DOCUMENT_CANCEL)});
    Execute(FN_ONLINE_MANUAL);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    const std::vector<std::string> said = device.Speech().Utterances();
    ASSERT_FALSE(said.empty());
    // The number is the last thing Speak Page says, so the text before it does not matter here.
    EXPECT_EQ(said.back(), "Page " + std::to_string(expected_page));
}

// The keyboard's Page Down and Page Up keys turn the pages of a topic as the keys of those names do.
TEST_F(HelpViewerTest, ThePcPageKeysTurnTheTopicsPages) {
    CDeviceScript device;
    // PressKey sends the PC key by name instead of pushing the menu item's event, so the step from
    // key to page turn is tested too. Speak Page after each turn makes the page reached visible in
    // the speech log.
    device.AtIdleWaits({[] { plat::PressKey("PgDown"); }, Push(HELP_TOPIC_SPEAK_PAGE),
                        [] { plat::PressKey("PgUp"); }, Push(HELP_TOPIC_SPEAK_PAGE),
                        Push(HELP_TOPIC_CANCEL)});
    // The topic chosen has to fill at least two pages, or Page Down would have nowhere to go and
    // the first number spoken would not be 2.
    ShowHelp(0, MENU_ID_FEEDBACK, 0);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    const std::vector<std::string> said = device.Speech().Utterances();
    ASSERT_EQ(said.size(), 4u);
    EXPECT_EQ(said[1], "Page 2");
    EXPECT_EQ(said[3], "Page 1");
}

// HELP reads the next input: a function chosen shows its topic instead of running; the HELP key again
// takes the request back.
TEST_F(HelpViewerTest, HelpShowsTheTopicOfTheNextFunctionInsteadOfRunningIt) {
    CDeviceScript device;
    // A key's message that runs a function: the function mark, the function's code and a closing
    // zero.
    const uint8_t organizer[] = {FUNC_MARK, FN_FILE_ORGANIZER, 0};
    const uint8_t help[] = {FUNC_MARK, FN_HELP, 0};
    // User key 1 now holds the File Organizer and user key 2 holds HELP, so pushing those keys
    // chooses these functions just as a user would.
    status.Udk1.SetBytes(organizer);
    status.Udk2.SetBytes(help);
    std::string prompt, told;
    int menu_id = 0;
    // The first wait is HELP asking for a key, the second is the help topic that key brought up.
    // Prompt, message and box are read in the first, since they are gone once a key is chosen.
    device.AtIdleWaits({[&] {
                            prompt = GetPromptLine();
                            told = sysmsgbuf;
                            // The request's yellow box stands on the status strip while the key is awaited.
                            EXPECT_EQ(GetScreenSurface().GetPixelColor(145, 75), plat::COLORREF{0xFFFF});
                            EXPECT_EQ(bIsContextHelpArmed(), 1);
                            PushKeyEvent(USER_KEY1, 1);
                        },
                        [&] {
                            menu_id = menutab ? int(menutab->id) : 0;
                            PushKeyEvent(HELP_TOPIC_SPEAK_PAGE, 1);
                        },
                        Push(HELP_TOPIC_CANCEL)});
    Execute(FN_HELP);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(prompt,
              "Select the key you want HELP for.\r\nSelect the Help key again if you don't want HELP.");
    EXPECT_EQ(told, "Select the key you want HELP for.")
        << "told over the message window, which hides the prompt";
    EXPECT_EQ(menu_id, MENU_ID_CONTEXT_HELP) << "the help, not the File Organizer";
    ASSERT_FALSE(device.Speech().Utterances().empty());
    // rfind with position 0 tests whether the text starts this way: the first words spoken must be
    // the topic's heading and opening sentence.
    EXPECT_EQ(device.Speech().Utterances()[0].rfind("FILE-ORGANIZER. Opens the File Organizer", 0), 0u)
        << device.Speech().Utterances()[0];
    // One chosen function uses the request up; the next key runs normally again.
    EXPECT_EQ(bIsContextHelpArmed(), 0);

    // HELP twice takes the request back.
    device.AtIdleWaits({[] { PushKeyEvent(USER_KEY2, 1); }});
    // The single step pushes user key 2, which holds HELP, while HELP is already waiting for a
    // key.
    Execute(FN_HELP);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(bIsContextHelpArmed(), 0);

    // Esc takes it back quietly: no "No Help available" box waits for its OK.
    int box_id = 0;
    // The second step is there for the failing case: if a box did open after Esc, it would be
    // closed with OK and its id kept in box_id, so the test could report it instead of waiting.
    device.AtIdleWaits({CDeviceScript::PressStep("Escape"), [&] {
                            box_id = menutab ? int(menutab->id) : 0;
                            PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1);
                        }});
    Execute(FN_HELP);
    // One step left is the passing result here, unlike the 0 elsewhere: the step for the box must
    // not have run.
    EXPECT_EQ(device.IdleStepsLeft(), 1u) << "nothing waited for input after Esc";
    EXPECT_EQ(box_id, 0);
    EXPECT_EQ(bIsContextHelpArmed(), 0);
    EXPECT_NE(std::string(GetPromptLine()).rfind("Select the key you want HELP for.", 0), 0u)
        << "the old prompt is back";
    // status is global, so the keys get their default messages back for the tests that follow.
    status.Udk1.SetDefault();
    status.Udk2.SetDefault();
}

// GOTO-TOOLBOX chosen after HELP is asked whether it could run (its locks are checked) and not run: the
// toolbox does not open, its help does.
TEST_F(HelpViewerTest, HelpForGotoToolboxAsksTheFunctionWithoutRunningIt) {
    CDeviceScript device;
    const uint8_t toolbox[] = {FUNC_MARK, FN_GOTO_TOOLBOX, 0};
    status.Udk1.SetBytes(toolbox);
    int menu_id = 0;
    device.AtIdleWaits({Push(USER_KEY1), [&menu_id] {
                            menu_id = menutab ? int(menutab->id) : 0;
                            PushKeyEvent(HELP_TOPIC_CANCEL, 1);
                        }});
    // Empties the logs so that the functions read below come from this HELP request alone.
    device.ClearLogs();
    Execute(FN_HELP);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    const std::vector<int> run = device.GetExecutedFunctions();
    // Being asked also puts a function into this log, so finding GOTO-TOOLBOX here does not mean
    // that the toolbox opened. bIsCommMode below settles that.
    EXPECT_NE(std::find(run.begin(), run.end(), int(FN_GOTO_TOOLBOX)), run.end());
    EXPECT_NE(menu_id, 0) << "its help is shown";
    EXPECT_TRUE(bIsCommMode()) << "the toolbox did not open";
    status.Udk1.SetDefault();
}

TEST_F(HelpViewerTest, F1AndTheHelpMenuOnTheMainScreenOpenTheManual) {
    CDeviceScript device;
    // Both ways in must give the same result, so they share one script and differ only in how the
    // manual is called up.
    for (const bool from_menu : {false, true}) {
        int menu_id = 0;
        device.AtIdleWaits({[&menu_id] {
            menu_id = menutab ? int(menutab->id) : 0;
            PushKeyEvent(HELP_DOCUMENT_CANCEL, 1);
        }});
        if (from_menu) {
            ASSERT_TRUE(device.ChooseMenu(IDM_HELP));
        } else {
            ASSERT_TRUE(device.PressKey("F1"));
        }
        device.RunUntilIdle();
        EXPECT_EQ(device.IdleStepsLeft(), 0u) << (from_menu ? "Help menu" : "F1");
        EXPECT_EQ(menu_id, MENU_ID_HELP) << (from_menu ? "Help menu" : "F1");
        // On the main screen F1 goes straight to the manual; it does not arm context help as the
        // HELP function does.
        EXPECT_EQ(bIsContextHelpArmed(), 0);
    }
}

TEST_F(HelpViewerTest, EveryKeyOfTheToolboxHasItsHelp) {
    CDeviceScript device;
    std::string bytes;
    CHelpFile file;
    ASSERT_TRUE(plat::ReadWholeFile("HELP\\CORVALE.HLP", bytes));
    ASSERT_TRUE(file.Load(bytes, nullptr));
    std::string missing;
    int keys = 0;
    // Goes through the toolbox page location by location and collects the codes without a topic,
    // so that one failure names them all.
    for (int location = 0; location < 112; ++location) {
        char* message = nullptr;
        const int length = ReadPageKey(TOOLBOX_PAGE, location, &message, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, nullptr);
        // Keys with no message, or with one that does not begin with the function mark, run no
        // function and need no topic.
        if (length >= 2 && uint8_t(message[0]) == FUNC_MARK) {
            ++keys;
            const int code = uint8_t(message[1]);
            char key[8];
            // Topic keys carry the code in three digits: code 22 is looked up as T022.
            std::snprintf(key, sizeof key, "T%03d", code);
            SHelpTopic topic;
            if (!LayoutHelpTopic(file, {'T', key, ""}, 20, false, &topic))
                missing += " " + std::to_string(code);
        }
        // The buffer ReadPageKey hands back is the caller's to free, also for keys that were
        // skipped above.
        if (message) FreeBuffer(&message);
    }
    // Without this, a toolbox page that could not be read would pass with nothing missing.
    EXPECT_GT(keys, 20);
    EXPECT_EQ(missing, "") << "function codes of toolbox keys without help";
}

TEST_F(HelpViewerTest, F1InADeviceMenuShowsThatMenusHelp) {
    CDeviceScript device;
    std::vector<int> menus;
    // Three waits: the organizer menu gets F1, the help gets Cancel, and the organizer, back on
    // the screen, gets OK. The two ids recorded show the help opening and then the menu returning.
    device.AtIdleWaits({[] { plat::PressKey("F1"); },
                        [&] {
                            menus.push_back(menutab ? int(menutab->id) : 0);
                            PushKeyEvent(HELP_TOPIC_CANCEL, 1);
                        },
                        [&] {
                            menus.push_back(menutab ? int(menutab->id) : 0);
                            PushKeyEvent(ORGANIZER_OK, 1);
                        }});
    ShowFileOrganizerMenu();
    EXPECT_EQ(menus, (std::vector<int>{MENU_ID_CONTEXT_HELP, MENU_ID_FILE_ORGANIZER}));
}

TEST_F(HelpViewerTest, AMissingOrOversizedHelpFileSaysNoHelpIsAvailable) {
    CDeviceScript device;
    // The first round deletes the lesson file, the second writes one 10 bytes over the limit.
    // Either way an OK box has to come up in place of the viewer.
    for (const bool oversized : {false, true}) {
        if (oversized)
            ASSERT_TRUE(
                testsupport::WriteDataFile("HELP\\LESSON.TXT", std::string(HELP_FILE_MAX_BYTES + 10, '{')));
        else
            ASSERT_TRUE(plat::DeleteFile("HELP\\LESSON.TXT"));
        int menu_id = 0;
        device.AtIdleWaits({[&] {
            menu_id = menutab ? int(menutab->id) : 0;
            // The box's OK is found by its label, and pushing it lets Execute return.
            PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1);
        }});
        Execute(FN_LESSON_PLAN);
        EXPECT_EQ(menu_id, MENU_ID_OK_BOX) << (oversized ? "oversized" : "missing");
    }
}

}  // namespace

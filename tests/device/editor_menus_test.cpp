// Scripted runs of the editor's device menus: EDIT MENU, FIND AND REPLACE MENU, NOTEBOOK MENU with its
// notebook list, and the debugging menu's settings.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "platform/clipboard.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "runtime/randomkeys.h"
#include "runtime/typedchar.h"
#include "screen/Editor.h"
#include "screen/colorpicker.h"
#include "screen/display.h"
#include "screen/editcmds.h"
#include "screen/editmenus.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/notebook.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "tests/support/device_script.h"
#include "tests/support/prompt_script.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::CDeviceScript;

using testsupport::FUNCTION_KEY;
using testsupport::TEXT_KEY;

// Chooses an item of the menu open at the time: its index (-1 none). The clicks of one run all go to the
// menu the function opened (a menu a handler opens would see its clicks only after the queued ones).
using FItemChooser = std::function<int()>;

FItemChooser ByLabel(int textId) {
    return [textId] { return FindMenuItemByLabel(textId); };
}
FItemChooser ByIndex(int index) {
    return [index] { return index; };
}

class EditorMenusTest : public testing::Test {
protected:
    void SetUp() override {
        status.SpCom.SetClamped(0);
        testsupport::AnswerPromptsFromScript(true);
    }
    void TearDown() override {
        testsupport::AnswerPromptsFromScript(false);
        status.SetDefaults();
    }

    void PlayMessage(const std::string& text) {
        testsupport::SetPageKeyText(TEXT_KEY, text);
        PostKey(TEXT_KEY);
        device.RunUntilIdle();
    }
    // Runs a function code from a page key; the menus it opens get the clicks, one at each wait.
    void RunFunction(int code, std::vector<FItemChooser> clicks = {}) {
        ClickInTurn(std::move(clicks));
        testsupport::SetPageKeyText(FUNCTION_KEY, std::string{char(FUNC_MARK), char(code)});
        PostKey(FUNCTION_KEY);
        device.RunUntilIdle();
    }
    // At the next wait, clicks the chosen item's button; the rest follow at the waits after it.
    void ClickInTurn(std::vector<FItemChooser> clicks) {
        if (clicks.empty()) return;
        device.WhenWaiting([this, clicks] {
            const int index = clicks.front()();
            ASSERT_GE(index, 0) << "no such item in the open menu";
            ClickInTurn(std::vector<FItemChooser>(clicks.begin() + 1, clicks.end()));
            for (int y = 140; y < 600; y += 4)
                for (int x = 0; x < 800; x += 4)
                    if (HitTestMenuItem(x, y) == index) {
                        device.Click(x, y);
                        return;
                    }
            ADD_FAILURE() << "item " << index << " is not on the screen";
        });
    }
    std::string Shown() const { return std::string(crntedit->GetText(), size_t(crntedit->iTextLen())); }

    CDeviceScript device;
};

TEST_F(EditorMenusTest, TheEditMenuRunsItsActionOnTheFocusedEditor) {
    PlayMessage("copy this");
    workspace->SetSelection(5, 9);
    RunFunction(FN_EDIT_MENU, {ByLabel(TXT_COPY_TEXT)});
    std::string host;
    ASSERT_TRUE(plat::GetClipboardUtf8(host));
    EXPECT_EQ(host, "this");
    EXPECT_TRUE(workspace->bIsVisible());

    workspace->SetSelection(-1, -1);
    RunFunction(FN_EDIT_MENU, {ByLabel(TXT_PASTE_TEXT)});
    EXPECT_EQ(Shown(), "copy thisthis");
    RunFunction(FN_EDIT_MENU, {ByLabel(TXT_UNDO_TEXT)});
    EXPECT_EQ(Shown(), "copy this");
    RunFunction(FN_EDIT_MENU, {ByLabel(TXT_CANCEL)});
    EXPECT_EQ(Shown(), "copy this");
}

TEST_F(EditorMenusTest, FindAndReplaceAsksTheTextsAndReplacesEveryMatch) {
    PlayMessage("I like tea. Tea is good.");
    prompt_answers = {"tea", "coffee"};
    RunFunction(FN_FIND_AND_REPLACE, {ByLabel(TXT_REPLACE_ALL)});
    EXPECT_EQ(Shown(), "I like coffee. coffee is good.");
    EXPECT_EQ(prompts_asked, (std::deque<std::string>{"Spell text to Find, then select OK",
                                                      "Spell replacement text, then select OK"}));

    workspace->SetSelection(0, 0);
    prompt_answers = {"good"};
    RunFunction(FN_FIND_AND_REPLACE, {ByLabel(TXT_FIND)});
    EXPECT_EQ(workspace->iSelAnchor(), 25);
    EXPECT_EQ(workspace->m_iCaretLoc, 29);

    prompt_answers.clear();
    RunFunction(FN_FIND_AND_REPLACE, {ByLabel(TXT_FIND)});  // a cancelled entry ends the command
    EXPECT_EQ(Shown(), "I like coffee. coffee is good.");
}

TEST_F(EditorMenusTest, TheNotebookMenuCreatesOpensAndClosesNotebooks) {
    prompt_answers = {"Diary"};
    RunFunction(FN_NOTEBOOK_MENU, {ByLabel(TXT_NEW_NOTEBOOK), ByLabel(TXT_OK)});
    ASSERT_TRUE(bNotebookOpen());
    EXPECT_EQ(crntedit, notebook);
    EXPECT_TRUE(notebook->bIsVisible());
    EXPECT_FALSE(workspace->bIsVisible());
    device.TypeText("dear diary");
    RunFunction(FN_SAVE_NOTEBOOK);
    EXPECT_EQ(testsupport::ReadDataFile("Notebooks\\1\\Diary.txt"), "dear diary");
    // The menu's Save Notebook says that the notebook is saved.
    device.TypeText("!");
    bool told = false;
    const auto push_label = [](int textId) {
        return [textId] { PushKeyEvent(FindMenuItemByLabel(textId), 1); };
    };
    device.AtIdleWaits({push_label(TXT_SAVE_NOTEBOOK),
                        [&told] {
                            told = popup_shown != 0;
                            PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1);
                        },
                        push_label(TXT_OK)});
    RunFunction(FN_NOTEBOOK_MENU);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_TRUE(told);
    EXPECT_EQ(testsupport::ReadDataFile("Notebooks\\1\\Diary.txt"), "dear diary!");

    RunFunction(FN_NOTEBOOK_MENU, {ByLabel(TXT_CLOSE_NOTEBOOK), ByLabel(TXT_OK)});
    EXPECT_FALSE(bNotebookOpen());
    EXPECT_EQ(crntedit, workspace);
    EXPECT_TRUE(workspace->bIsVisible());

    // The notebook list, as Open Notebook shows it: one click on the only name.
    ClickInTurn({ByIndex(0)});
    std::string chosen;
    ASSERT_EQ(ChooseNotebook(&chosen, TXT_SELECT_THE_NOTEBOOK_TO), 1);
    EXPECT_EQ(chosen, "Diary");
    ASSERT_EQ(LoadNotebook(chosen.c_str(), 0), 1);
    ASSERT_TRUE(bNotebookOpen());
    EXPECT_EQ(Shown(), "dear diary!");
}

// From 15 names on the list has page rows; they and its cancel row are on the screen whatever the count.
TEST_F(EditorMenusTest, TheNotebookListPagesAndCancelsOnTheScreen) {
    const auto on_screen = [](int index) {
        for (int y = 140; y < 600; y += 4)
            for (int x = 0; x < 800; x += 4)
                if (HitTestMenuItem(x, y) == index) return true;
        return false;
    };
    std::string chosen;
    for (int count : {1, 16}) {
        for (int i = 1; i <= count; ++i)
            testsupport::WriteDataFile("Notebooks\\1\\Note" + std::to_string(100 + i) + ".txt", "x");
        bool arrows_shown = false;
        ClickInTurn({[&] {
            const int up = FindMenuItemByLabel(TXT_ARROW_UP), down = FindMenuItemByLabel(TXT_ARROW_DOWN);
            arrows_shown = up >= 0 && down >= 0 && on_screen(up) && on_screen(down);
            return FindMenuItemByLabel(TXT_CANCEL);
        }});
        EXPECT_EQ(ChooseNotebook(&chosen, TXT_SELECT_THE_NOTEBOOK_TO), 0) << count << " names";
        EXPECT_EQ(arrows_shown, count > 14) << count << " names";
    }
    constexpr int PAGE_UP_ROW = 14, PAGE_DOWN_ROW = 15;
    device.AtIdleWaits({CDeviceScript::PushStep(PAGE_DOWN_ROW), CDeviceScript::PushStep(0)});
    ASSERT_EQ(ChooseNotebook(&chosen, TXT_SELECT_THE_NOTEBOOK_TO), 1);
    EXPECT_EQ(chosen, "Note115");
    device.AtIdleWaits({CDeviceScript::PushStep(PAGE_UP_ROW), CDeviceScript::PushStep(1)});
    ASSERT_EQ(ChooseNotebook(&chosen, TXT_SELECT_THE_NOTEBOOK_TO), 1);
    EXPECT_EQ(chosen, "Note116") << "page-up from the first page goes to the last";
}

// One order for OK and Cancel wherever a menu has both: Cancel at row 4, column 7, OK at column 8.
TEST_F(EditorMenusTest, MenusPutCancelAndOkInTheSamePlaces) {
    for (int code : {FN_NOTEBOOK_MENU, FN_EDIT_MENU, FN_FIND_AND_REPLACE, FN_WORD_PREDICT_MENU,
                     FN_SPEECH_MENU, FN_USER_AREA_MENU}) {
        int ok_key = -1, cancel_key = -1;
        RunFunction(code, {[&] {
                        const int ok = FindMenuItemByLabel(TXT_OK), cancel = FindMenuItemByLabel(TXT_CANCEL);
                        if (ok >= 0) ok_key = menutab->menu_ptr[ok].key;
                        if (cancel >= 0) cancel_key = menutab->menu_ptr[cancel].key;
                        return cancel;
                    }});
        EXPECT_EQ(cancel_key, 0x47) << "function " << code;
        EXPECT_EQ(ok_key, 0x48) << "function " << code;
    }
}

// The computer command for Delete: the prompt asks in its own words, the question of the row stands beside
// the entry (not run into the prompt), and the answer is kept.
TEST_F(EditorMenusTest, TheDeleteCommandPromptAsksInItsOwnWords) {
    prompts_asked.clear();
    prompt_answers = {"DEL"};
    RunFunction(FN_WORD_PREDICT_MENU, {ByLabel(TXT_COMMAND_TO_SEND_TO), ByLabel(TXT_OK)});
    ASSERT_EQ(prompts_asked.size(), 1u);
    EXPECT_EQ(prompts_asked.front(), TXT[TXT_ENTER_THE_COMPUTER_COMMAND]);
    EXPECT_EQ(status.SerialDel.Length(), 3);
}

TEST_F(EditorMenusTest, TheNotebookMenuTitlesItselfWhateverScreenCameBefore) {
    ShowPrompt("MP3 Player");  // left by the screen before
    std::string title;
    RunFunction(FN_NOTEBOOK_MENU, {[&title] {
                    title = GetPromptLine();
                    return FindMenuItemByLabel(TXT_OK);
                }});
    EXPECT_EQ(title, std::string(TXT[TXT_NOTEBOOK_MENU]) + "\r\n" + TXT[TXT_NO_NOTEBOOK_OPEN_395]);
}

// The notebook menu (here opened on the toolbox) covers the key area; when it closes the page's keys are
// drawn again, also after an item that asked for a name (New Notebook) and so showed the text-entry prompt.
TEST_F(EditorMenusTest, TheKeyAreaShowsThePageAgainWhenTheNotebookMenuCloses) {
    struct Case {
        const char* what;
        std::vector<FItemChooser> clicks;
    };
    const Case cases[] = {
        {"OK at once", {ByLabel(TXT_OK)}},
        {"New Notebook, then OK", {ByLabel(TXT_NEW_NOTEBOOK), ByLabel(TXT_OK)}},
        {"New Notebook, then Cancel", {ByLabel(TXT_NEW_NOTEBOOK), ByLabel(TXT_CANCEL)}},
    };
    GoToPage(TOOLBOX_PAGE, 0);
    testsupport::SetPageKeyText(FUNCTION_KEY,
                                std::string{char(FUNC_MARK), char(FN_NOTEBOOK_MENU)});  // as RunFunction does
    GoToPage(TOOLBOX_PAGE, 0);
    device.RunUntilIdle();
    const plat::CSurface page = GetScreenSurface();
    auto changed_pixels = [&page] {
        const plat::CSurface& now = GetScreenSurface();
        int changed = 0;
        for (int y = KEY_AREA_TOP_PX; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                changed += now.GetPixel(x, y) != page.GetPixel(x, y) ? 1 : 0;
        return changed;
    };
    int name = 0;
    for (const Case& c : cases) {
        prompt_answers = {"Book" + std::to_string(++name)};
        RunFunction(FN_NOTEBOOK_MENU, c.clicks);
        EXPECT_EQ(changed_pixels(), 0) << c.what;
    }
}

TEST_F(EditorMenusTest, NotebookTextColorSetsBothNotebookColoursOnOk) {
    status.NoteBgColor.SetClamped(0xFFFFFF);
    status.NoteFgColor.SetClamped(0x000000);
    status.CustomColor1.SetClamped(0x0000FF);
    // The colour row is chosen from inside the notebook menu's wait, so that the picker's own wait gets
    // the clicks; the notebook menu then takes its OK.
    device.WhenWaiting([this] {
        device.WhenWaiting([this] {
            device.Click(107, 490);       // the background: hue 0, saturation 1 (taken at once)
            device.Click(445 + 40, 550);  // "Background Color" -> "Text Color"
            device.Click(445 + 30, 466);  // the text: "Custom Color 1"
            device.Click(709 + 40, 550);  // OK
        });
        const MenuItem& row = menutab->menu_ptr[FindMenuItemByLabel(TXT_NOTEBOOK_TEXT_COLOR)];
        row.opt_fn(MENU_SELECT, row.key);
        PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1);
    });
    RunFunction(FN_NOTEBOOK_MENU);
    const auto hsl = [](int hue, int saturation, int luminosity) {
        int r = 0, g = 0, b = 0;
        HslToRgb240(hue, saturation, luminosity, &r, &g, &b);
        return int(r | g << 8 | b << 16);
    };
    // White was at the end of the luminosity scale: moving the cross-hair brought it to 120.
    EXPECT_EQ(status.NoteBgColor, hsl(0, 1, 120));
    EXPECT_EQ(status.NoteFgColor, 0x0000FF);
}

TEST_F(EditorMenusTest, AnInvalidNotebookNameIsAskedAgain) {
    prompt_answers = {"bad*name", "Good name"};
    RunFunction(FN_NOTEBOOK_MENU, {ByLabel(TXT_NEW_NOTEBOOK), ByLabel(TXT_OK)});
    EXPECT_EQ(prompts_asked.size(), 2u);
    EXPECT_STREQ(static_cast<const char*>(status.CrntNotebook), "Good name");
    EXPECT_FALSE(testsupport::DataFileExists("Notebooks\\1\\bad*name.txt"));
    CloseNotebook();
}

// Copy Notebook: the notebook, the area, then a name when the copy would land on itself or the user keeps an
// existing one; the text goes along, the view does not.
TEST_F(EditorMenusTest, CopyNotebookCopiesTheTextToTheChosenAreaUnderAFreeOrReplacedName) {
    using testsupport::Press;
    using testsupport::Push;
    const auto Label = [](int textId) { return [textId] { PushKeyEvent(FindMenuItemByLabel(textId), 1); }; };
    testsupport::WriteDataFile("Notebooks\\1\\Diary.txt", "dear diary");
    testsupport::WriteDataFile("Notebooks\\1\\Info\\Diary.nif", std::string(12, '\0'));
    struct SCase {
        const char* what;
        int area;
        std::vector<std::string> names;
        std::vector<std::function<void()>> tail;  // after the area: the question's answer
        const char* file;                         // where the copy lands; nullptr: nothing copied
    } const cases[] = {
        {"to area 2", 2, {}, {}, "Notebooks\\2\\Diary.txt"},
        {"kept in area 2, so a new name", 2, {"Other"}, {Press("N")}, "Notebooks\\2\\Other.txt"},
        {"replaced in area 2", 2, {}, {Press("Y")}, "Notebooks\\2\\Diary.txt"},
        {"a cancelled area", 0, {}, {}, nullptr},
        {"into its own area under a new name",
         1,
         {"Copy"},
         {},
         "Notebooks\\1\\Copy.txt"},  // listed first then
    };
    for (const SCase& c : cases) {
        // The cases that answer the question find a Diary in area 2.
        plat::DeleteFile("Notebooks\\2\\Diary.txt");
        if (!c.tail.empty()) testsupport::WriteDataFile("Notebooks\\2\\Diary.txt", "old text");
        std::vector<std::function<void()>> steps = {
            Label(TXT_COPY_NOTEBOOK), Push(0),
            Push(c.area ? AREA_CHOICE_FIRST_AREA + c.area - 1 : AREA_CHOICE_CANCEL)};
        steps.insert(steps.end(), c.tail.begin(), c.tail.end());
        steps.push_back(Label(TXT_OK));
        device.AtIdleWaits(steps);
        prompt_answers.assign(c.names.begin(), c.names.end());
        RunFunction(FN_NOTEBOOK_MENU);
        EXPECT_EQ(device.IdleStepsLeft(), 0u) << c.what;
        if (c.file) {
            EXPECT_EQ(testsupport::ReadDataFile(c.file), "dear diary") << c.what;
        } else {
            EXPECT_FALSE(testsupport::DataFileExists("Notebooks\\2\\Diary.txt")) << c.what;
        }
        if (!c.tail.empty() && std::string(c.file) != "Notebooks\\2\\Diary.txt") {
            EXPECT_EQ(testsupport::ReadDataFile("Notebooks\\2\\Diary.txt"), "old text") << c.what;
        }
        EXPECT_EQ(testsupport::ReadDataFile("Notebooks\\1\\Diary.txt"), "dear diary") << c.what;
    }
    EXPECT_FALSE(testsupport::DataFileExists("Notebooks\\2\\Info\\Diary.nif")) << "the view stays behind";
}

TEST_F(EditorMenusTest, TheDebuggingMenuKeepsTheSeedAndLimit) {
    prompt_answers = {"1234", "50"};
    opt_pending = 1;  // MAINT-MENU with CTRL
    RunFunction(FN_MAINT_MENU, {ByIndex(1), ByIndex(2), ByLabel(TXT_OK)});
    EXPECT_EQ(random_keys_seed, 1234);
    EXPECT_EQ(random_keys_limit, 50);
    prompt_answers = {"wrong"};
    opt_pending = 1;
    RunFunction(FN_MAINT_MENU, {ByLabel(TXT_EXIT), ByLabel(TXT_OK)});
    EXPECT_FALSE(device.bHasQuit()) << "a wrong access code is ignored";
}

}  // namespace

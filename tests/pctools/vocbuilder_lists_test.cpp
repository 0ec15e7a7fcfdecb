// The device-style Vocabulary Builder's list menus, run from its menu as a user would: a word list merged
// into what is visible, word and sequence lists deleted (or kept when the question is declined), a word list
// backed up over an older copy, and text files imported as word lists through the device's file browser.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/txt_ids.h"
#include "pctools/SeqList.h"
#include "pctools/VocList.h"
#include "pctools/VocMask.h"
#include "pctools/prefs.h"
#include "pctools/vocbuilder.h"
#include "pctools/vocmgmt.h"
#include "platform/filedialog.h"
#include "runtime/keyqueue.h"
#include "screen/filebrws.h"
#include "screen/menu.h"
#include "screen/page.h"
#include "screen/prompt.h"
#include "tests/support/browser_steps.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::CDeviceScript;

// The list choosers offer "Animals" at LIST_CHOOSER_FIRST_NAME: it sorts before the default lists.

// The names the text prompts are answered with, in turn.
std::vector<std::string> spelled_names;

std::function<void()> Answer(int textId) {
    return [textId] { PushKeyEvent(FindMenuItemByLabel(textId), 1); };
}

class VocabularyBuilderListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
        m_home = testsupport::GetDataFolder() + "/home";
        for (const char* folder : {"", "/Documents"})
            mkdir((m_home + folder).c_str(), 0755);
        setenv("HOME", m_home.c_str(), 1);
        ASSERT_TRUE(testsupport::WriteDataFile("WordLists\\Animals.txt", "apple\r\n"));
    }
    void TearDown() override {
        SetPromptAnswerSource(nullptr);
        setenv("HOME", m_saved_home.c_str(), 1);
        file_browser = CFileBrowser{};
        FreeMaskLists();
    }
    void WriteHome(const std::string& name, const std::string& text) const {
        std::ofstream(m_home + "/" + name, std::ios::binary) << text;
    }
    std::string ReadHome(const std::string& name) const {
        std::ifstream in(m_home + "/" + name, std::ios::binary);
        if (!in) return "<missing>";
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::set<std::string> VisibleTexts() {
        std::set<std::string> texts;
        for (const SeqMaskItem* item : LBActiveSeqs)
            texts.insert(item->text);
        return texts;
    }

    CDeviceScript device_;
    std::string m_home;
    std::string m_saved_home;
};

TEST_F(VocabularyBuilderListsTest, AMergedWordListShowsItsWordsBesideWhatWasVisible) {
    ASSERT_TRUE(BuildMaskItemLists(0));
    HideAllItems(MASK_ORDER_WORDS);
    int baby = -1;
    for (size_t i = 0; i < LBDisabledSeqs.size(); ++i)
        if (std::string(LBDisabledSeqs[i]->text) == "baby") baby = int(i);
    ASSERT_GE(baby, 0);
    MoveMaskItems(0, {baby}, MASK_ORDER_WORDS);
    device_.AtIdleWaits(
        {CDeviceScript::PushStep(BUILDER_USE_WORD_LISTS), CDeviceScript::PushStep(LIST_MENU_MERGE),
         CDeviceScript::PushStep(LIST_CHOOSER_FIRST_NAME), CDeviceScript::PushStep(MASKING_OK),
         CDeviceScript::PushStep(BUILDER_ON_OFF | MENU_RIGHT_BUTTON),
         CDeviceScript::PushStep(BUILDER_SAVE_MASK_INFO)});
    ShowVocabularyManagement(true);
    EXPECT_EQ(device_.IdleStepsLeft(), 0u);
    EXPECT_EQ(VisibleTexts(), (std::set<std::string>{"apple", "baby"}));
    EXPECT_EQ(status.VocabMasking, 1);
}

// The list chooser holds 36 names a screen; with 40, "More Items" shows names 37 to 40 (a row for each)
// and then the first screen again, "Previous Items" from the first screen the last.
TEST_F(VocabularyBuilderListsTest, TheListChooserShowsThirtySixNamesAScreenAndWraps) {
    std::vector<std::string> names;
    for (int i = 1; i <= 40; ++i)
        names.push_back("list " + std::to_string(i));
    std::vector<int> rows;
    const auto note_rows = [&rows] { rows.push_back(menuitems); };
    const struct {
        std::vector<int> pages;  // LIST_CHOOSER_MORE or LIST_CHOOSER_PREVIOUS, in turn
        int chosen;
    } cases[] = {{{}, 0},
                 {{LIST_CHOOSER_MORE}, 36},
                 {{LIST_CHOOSER_MORE, LIST_CHOOSER_MORE}, 0},
                 {{LIST_CHOOSER_PREVIOUS}, 36}};
    for (const auto& c : cases) {
        rows.clear();
        std::vector<std::function<void()>> steps;
        for (const int page : c.pages)
            steps.push_back([page, &note_rows] {
                note_rows();
                PushKeyEvent(page, 1);
            });
        steps.push_back([&note_rows] {
            note_rows();
            PushKeyEvent(LIST_CHOOSER_FIRST_NAME, 1);
        });
        device_.AtIdleWaits(steps);
        EXPECT_EQ(ChooseListName("Lists", names), c.chosen) << c.pages.size();
        EXPECT_EQ(rows.front(), LIST_CHOOSER_FIRST_NAME + 36);
        EXPECT_EQ(rows.back(), LIST_CHOOSER_FIRST_NAME + (c.chosen ? 4 : 36));
    }
    device_.AtIdleWaits({CDeviceScript::PushStep(LIST_CHOOSER_CANCEL)});
    EXPECT_EQ(ChooseListName("Lists", names), -1);
}

TEST_F(VocabularyBuilderListsTest, ADeletedListIsGoneAndADeclinedDeleteKeepsIt) {
    ASSERT_TRUE(BuildMaskItemLists(0));
    ASSERT_GT(SaveVisibleAsSequenceList("Animals", nullptr), 0);
    FreeMaskLists();
    const struct {
        const char* name;
        int menu, answer;
        bool gone;
    } cases[] = {
        {"word list kept on No", BUILDER_USE_WORD_LISTS, TXT_NO, false},
        {"word list deleted on Yes", BUILDER_USE_WORD_LISTS, TXT_YES, true},
        {"sequence list deleted on Yes", BUILDER_USE_SEQUENCE_LISTS, TXT_YES, true},
    };
    for (const auto& c : cases) {
        device_.AtIdleWaits({CDeviceScript::PushStep(c.menu), CDeviceScript::PushStep(LIST_MENU_DELETE),
                             CDeviceScript::PushStep(LIST_CHOOSER_FIRST_NAME), Answer(c.answer),
                             CDeviceScript::PushStep(LIST_MENU_CANCEL),
                             CDeviceScript::PushStep(BUILDER_CANCEL)});
        ShowVocabularyManagement(true);
        EXPECT_EQ(device_.IdleStepsLeft(), 0u) << c.name;
        int index = 0, chunks = 0;
        const bool exists = c.menu == BUILDER_USE_WORD_LISTS ? bWordListExists("Animals")
                                                             : FindSequenceList("Animals", &index, &chunks);
        EXPECT_EQ(exists, !c.gone) << c.name;
    }
}

// A backup goes where the user says: with the device's choosers into the folder chosen under the name
// spelled (the list's offered; an older copy replaced after Yes), with the PC file dialogs through "Backup
// List".
TEST_F(VocabularyBuilderListsTest, ABackupGoesWhereTheUserSays) {
    if (GetPreference(PREF_WINDOWS_FILE_PICKER)) TogglePreference(PREF_WINDOWS_FILE_PICKER);
    ASSERT_TRUE(SetRecentFolder(RECENT_FOLDER_REVIEW, m_home + "/Documents"));
    WriteHome("Documents/Animals.txt", "old copy\r\n");
    spelled_names.clear();
    SetPromptAnswerSource([](const char*, std::string* answer) {
        spelled_names.push_back(*answer);  // the name offered, taken as it is
        return true;
    });
    device_.AtIdleWaits({CDeviceScript::PushStep(BUILDER_USE_WORD_LISTS),
                         CDeviceScript::PushStep(LIST_MENU_BACKUP),
                         CDeviceScript::PushStep(LIST_CHOOSER_FIRST_NAME),
                         CDeviceScript::PushStep(SAVE_FOLDER_USE_PRESET), Answer(TXT_YES),
                         CDeviceScript::PushStep(LIST_MENU_CANCEL), CDeviceScript::PushStep(BUILDER_CANCEL)});
    ShowVocabularyManagement(true);
    EXPECT_EQ(device_.IdleStepsLeft(), 0u);
    EXPECT_EQ(spelled_names, std::vector<std::string>{"Animals"});
    EXPECT_EQ(ReadHome("Documents/Animals.txt"), "apple\r\n");

    TogglePreference(PREF_WINDOWS_FILE_PICKER);
    plat::SSaveFileRequest asked;
    plat::SetSaveFileHook([&](const plat::SSaveFileRequest& request, std::string* path) {
        asked = request;
        *path = m_home + "/copy.txt";
        return true;
    });
    device_.AtIdleWaits({CDeviceScript::PushStep(BUILDER_USE_WORD_LISTS),
                         CDeviceScript::PushStep(LIST_MENU_BACKUP),
                         CDeviceScript::PushStep(LIST_CHOOSER_FIRST_NAME),
                         CDeviceScript::PushStep(LIST_MENU_CANCEL), CDeviceScript::PushStep(BUILDER_CANCEL)});
    ShowVocabularyManagement(true);
    plat::SetSaveFileHook({});
    EXPECT_EQ(device_.IdleStepsLeft(), 0u);
    EXPECT_EQ(asked.title, "Backup List");
    EXPECT_EQ(asked.default_name, "Animals.txt");
    EXPECT_EQ(ReadHome("copy.txt"), "apple\r\n");
}

// Two files chosen at once: the first becomes a new list (cleaned, sorted, each word once); the second is
// named after a list that exists, and declining to replace it skips the file.
TEST_F(VocabularyBuilderListsTest, ChosenFilesAreImportedUnderSpelledNamesAndAnExistingListIsAskedAbout) {
    WriteHome("Documents/a.txt", " Hello!\r\n\"zebra\r\nhello\r\nzebra\r\n");
    WriteHome("Documents/b.txt", "lion\r\n");
    spelled_names = {"Imported", "Animals"};
    SetPromptAnswerSource([](const char*, std::string* answer) {
        if (spelled_names.empty()) return false;
        *answer = spelled_names.front();
        spelled_names.erase(spelled_names.begin());
        return true;
    });
    device_.AtIdleWaits({CDeviceScript::PushStep(BUILDER_IMPORT_NEW_LIST),
                         testsupport::PressBrowserEntry("Home"), testsupport::PressBrowserEntry("Documents"),
                         testsupport::PressBrowserEntry("a.txt"), testsupport::PressBrowserEntry("b.txt"),
                         CDeviceScript::PushStep(BROWSER_OK), Answer(TXT_NO),
                         CDeviceScript::PushStep(BUILDER_CANCEL)});
    ShowVocabularyManagement(true);
    EXPECT_EQ(device_.IdleStepsLeft(), 0u);
    EXPECT_EQ(testsupport::ReadDataFile("WordLists\\Imported.txt"), "Hello\r\nhello\r\nzebra\r\n");
    EXPECT_EQ(testsupport::ReadDataFile("WordLists\\Animals.txt"), "apple\r\n");
    EXPECT_TRUE(spelled_names.empty());
}

}  // namespace

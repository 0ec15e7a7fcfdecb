// The PC tools' Qt dialogs themselves, run offscreen with a driver that acts in them as a user would:
// "Save List" and "Word List Words" of the vocabulary management, the "Activities" and "Core Icons"
// choices with each item's key picture, and the busy pop-ups while the document window goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pctools/dialogrun.h"
#include "pctools/listdialogs.h"
#include "pctools/localize.h"
#include "pctools/prefs.h"
#include "pctools/wwibyicon.h"
#include "pctools/wwidefs.h"
#include "pctools/wwidoc.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "screen/progress.h"
#include "tests/pctools/wwi_fixture.h"
#include "tests/support/testsupport.h"

namespace {

bool bHas(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

class PcDialogsTest : public WwiVocabularyTest {
protected:
    void TearDown() override {
        SetDialogDriver({});
        plat::SetSaveFileHook({});
        WwiVocabularyTest::TearDown();
    }
};

// "Save List": its texts from the text table, the existing word lists (sequence lists once that kind is
// chosen), a click on an existing name copies it into the name.
TEST_F(PcDialogsTest, SaveListOffersTheExistingListsAndAClickCopiesTheName) {
    ASSERT_TRUE(testsupport::WriteDataFile("WordLists\\Food.txt", "apple\r\npear\r\n"));
    std::string title, typed;
    std::vector<std::string> labels, word_lists, sequence_lists, sequence_labels;
    SetDialogDriver([&](CShownDialog& dialog) {
        title = dialog.Title();
        labels = dialog.Labels();
        word_lists = dialog.ListItems();
        dialog.ClickListItem(0);
        typed = dialog.EditText();
        EXPECT_TRUE(dialog.Click("Sequence list (only show the listed sequences)"));
        sequence_lists = dialog.ListItems();
        sequence_labels = dialog.Labels();
        EXPECT_TRUE(dialog.Click("Word list (may show multiple sequences for each word)"));
        dialog.Accept();
    });
    bool bSequenceList = true;
    std::string name;
    ASSERT_TRUE(AskListToSave(&bSequenceList, &name));
    EXPECT_FALSE(bSequenceList);
    EXPECT_EQ(name, "Food");
    EXPECT_EQ(typed, "Food");
    EXPECT_EQ(title, "Save List As");
    EXPECT_EQ(word_lists, std::vector<std::string>{"Food"});
    EXPECT_TRUE(sequence_lists.empty());
    EXPECT_TRUE(bHas(labels, "Existing Word Lists"));
    EXPECT_TRUE(bHas(labels, "Enter new list name"));
    EXPECT_TRUE(bHas(sequence_labels, "Existing Sequence Lists"));

    SetDialogDriver([](CShownDialog& dialog) { EXPECT_TRUE(dialog.Click("Cancel")); });
    EXPECT_FALSE(AskListToSave(&bSequenceList, &name));
}

// "Word List Words": the words no visible item says, counted against the list; "Save" writes them to the
// file chosen, once, and "Continue" goes on.
TEST_F(PcDialogsTest, WordListWordsListsTheWordsNotFoundAndSavesThemOnce) {
    SWordListLoad loaded;
    loaded.bRead = true;
    loaded.words = 5;
    loaded.not_found = {"kiwi", "fig"};
    const std::string saved = testsupport::HostFile("rejected.txt", "");
    plat::SetSaveFileHook([&](const plat::SSaveFileRequest&, std::string* path) {
        *path = saved;
        return true;
    });
    std::string title;
    std::vector<std::string> labels, words;
    bool save_enabled_after = true;
    SetDialogDriver([&](CShownDialog& dialog) {
        title = dialog.Title();
        labels = dialog.Labels();
        words = dialog.ListItems();
        EXPECT_TRUE(dialog.Click("Save"));
        save_enabled_after = dialog.bIsEnabled("Save");
        EXPECT_TRUE(dialog.Click("&Continue"));
    });
    testsupport::ScriptAnswers({plat::IDOK});
    ShowWordsNotFound("Food", loaded);
    EXPECT_EQ(title, "Word List Words");
    EXPECT_TRUE(bHas(labels, "2 Words of 5 not found"));
    EXPECT_EQ(words, (std::vector<std::string>{"kiwi", "fig"}));
    EXPECT_FALSE(save_enabled_after) << "saved once";
    ASSERT_EQ(testsupport::GetShownBoxes().size(), 1u);
    EXPECT_EQ(testsupport::GetShownBoxes()[0].text, "2 words saved to " + saved + ".");
    const std::string written = testsupport::ReadHostBytes(saved);
    EXPECT_NE(written.find("kiwi"), std::string::npos);
    EXPECT_NE(written.find("fig"), std::string::npos);
}

struct SOffered {
    std::string title;
    std::vector<std::string> labels;
    std::vector<std::string> names;
    int pictures = 0;
};

// Records what a choice dialog offers and chooses its first item.
DialogDriver ChooseFirst(SOffered* offered) {
    return [offered](CShownDialog& dialog) {
        offered->title = dialog.Title();
        offered->labels = dialog.Labels();
        offered->names = dialog.ChoiceItems();
        offered->pictures = dialog.ChoicePictures();
        dialog.SelectChoice(0);
        dialog.Accept();
    };
}

// The "Activities" and "Core Icons" choices show each item's key picture beside its name.
TEST_F(PcDialogsTest, TheActivityAndCoreIconChoicesShowEachItemsKeyPicture) {
    SOffered activities;
    SetDialogDriver(ChooseFirst(&activities));
    const std::vector<SNamedChoice> listed = ListActivities();
    ASSERT_FALSE(listed.empty());
    EXPECT_EQ(ChooseActivity(), listed[0].number);
    EXPECT_EQ(activities.title, "Activities");
    EXPECT_TRUE(bHas(activities.labels, "Select an activity"));
    EXPECT_EQ(activities.names.size(), listed.size());
    EXPECT_EQ(activities.pictures, int(listed.size()));

    SOffered icons;
    SetDialogDriver(ChooseFirst(&icons));
    const std::vector<SCoreIconChoice> core = ListCoreIcons();
    ASSERT_FALSE(core.empty());
    EXPECT_EQ(ChooseCoreIcon(), core[0].icon);
    EXPECT_EQ(icons.title, "Core Icons");
    EXPECT_TRUE(bHas(icons.labels, "Select a Core Icon"));
    EXPECT_EQ(icons.pictures, int(core.size()));
}

// The document window goes under a busy pop-up: "Clearing display area..." when a new document takes its
// place, "Please wait while I clean up!" when it closes.
TEST_F(PcDialogsTest, TheDocumentWindowGoesUnderABusyPopUp) {
    std::vector<std::string> shown;
    SetDocumentClosingHook([&shown] { shown.push_back(GetShownProgressText()); });
    if (!GetPreference(PREF_WWI_SETUP_DIALOG)) TogglePreference(PREF_WWI_SETUP_DIALOG);
    SetSetupDialogHook([] { return true; });
    RunDocumentCommand(IDM_WWI);
    RunDocumentCommand(IDM_WWI);
    CloseWwIWindow(0);
    SetSetupDialogHook({});
    SetDocumentClosingHook({});
    FreeWwIResources();
    EXPECT_EQ(shown, (std::vector<std::string>{"Clearing display area...", "Please wait while I clean up!"}));
    EXPECT_STREQ(GetShownProgressText(), "");
}

}  // namespace

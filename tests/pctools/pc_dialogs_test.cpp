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
#include "pctools/vocmgmt.h"
#include "pctools/wwibyicon.h"
#include "pctools/wwidefs.h"
#include "pctools/wwidoc.h"
#include "pctools/wwisetup.h"
#include "platform/filedialog.h"
#include "platform/msgbox.h"
#include "screen/progress.h"
#include "tests/pctools/mask_fixture.h"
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

class SaveListTest : public MaskTest {
protected:
    void SetUp() override {
        MaskTest::SetUp();
        SmallVocabulary();
        ASSERT_EQ(BuildMaskItemLists(0), 1);
        ASSERT_TRUE(testsupport::WriteDataFile("WordLists\\Food.txt", "pear\r\n"));
    }
    void TearDown() override {
        SetDialogDriver({});
        MaskTest::TearDown();
    }
};

// "Save List As": its texts from the text table, the existing lists of the kind chosen, a click on a name
// copies it. OK with an empty name, or after "No" to replacing a list, keeps the dialog with what was
// entered; it closes once the visible items are saved.
TEST_F(SaveListTest, SaveListStaysOpenUntilItSaved) {
    std::string title, typed;
    std::vector<std::string> labels, word_lists, sequence_lists, sequence_labels;
    std::vector<bool> open_after_ok;
    SetDialogDriver([&](CShownDialog& dialog) {
        title = dialog.Title();
        labels = dialog.Labels();
        word_lists = dialog.ListItems();
        EXPECT_TRUE(dialog.Click("Sequence list (only show the listed sequences)"));
        sequence_lists = dialog.ListItems();
        sequence_labels = dialog.Labels();
        EXPECT_TRUE(dialog.Click("Word list (may show multiple sequences for each word)"));
        for (int ok = 0; ok < 3 && dialog.bIsOpen(); ++ok) {
            if (ok == 1) dialog.ClickListItem(0);
            EXPECT_TRUE(dialog.Click("OK"));
            open_after_ok.push_back(dialog.bIsOpen());
            if (ok == 1) typed = dialog.EditText();
        }
        if (dialog.bIsOpen()) dialog.Reject();
    });
    testsupport::ScriptAnswers({plat::IDOK, plat::IDNO, plat::IDYES});
    EXPECT_TRUE(SaveVisibleListWithDialog());
    EXPECT_EQ(open_after_ok, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(typed, "Food") << "the name stays after No";
    EXPECT_EQ(title, "Save List As");
    EXPECT_EQ(word_lists, std::vector<std::string>{"Food"});
    EXPECT_TRUE(sequence_lists.empty());
    EXPECT_TRUE(bHas(labels, "Existing Word Lists"));
    EXPECT_TRUE(bHas(labels, "Enter new list name"));
    EXPECT_TRUE(bHas(sequence_labels, "Existing Sequence Lists"));
    const std::vector<plat::SMessageBoxRequest> boxes = testsupport::GetShownBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "You must enter a list name, or Cancel");
    EXPECT_EQ(boxes[0].flags & 0xF, plat::MB_OKCANCEL);
    EXPECT_EQ(boxes[1].text, boxes[2].text) << "asked again on the second OK";
    EXPECT_EQ(boxes[1].text, "Word list " + testsupport::GetDataFolder() +
                                 "/WordLists/Food.txt already exists.  Do you want to replace it?");
    EXPECT_EQ(testsupport::ReadDataFile("WordLists\\Food.txt"), "apple\r\nbird\r\ncat\r\ndog\r\n");

    // Cancel at the empty-name message gives up the save, as does the dialog's own Cancel.
    SetDialogDriver([](CShownDialog& dialog) {
        EXPECT_TRUE(dialog.Click("OK"));
        EXPECT_FALSE(dialog.bIsOpen());
        if (dialog.bIsOpen()) dialog.Reject();
    });
    testsupport::ScriptAnswers({plat::IDCANCEL});
    EXPECT_FALSE(SaveVisibleListWithDialog());
    SetDialogDriver([](CShownDialog& dialog) { EXPECT_TRUE(dialog.Click("Cancel")); });
    EXPECT_FALSE(SaveVisibleListWithDialog());
}

// "Word/Sequence Lists": the lists of the kind chosen; without one the list buttons are greyed, and
// "Backup List" shows for word lists only. A deleted list leaves the dialog's list; Load and Merge hand the
// chosen list back, and using it shows the lists in word order.
TEST_F(SaveListTest, WordSequenceListsGreyTheirButtonsWithoutAList) {
    struct SSeen {
        std::vector<std::string> lists;
        bool load = false;
        bool backup_shown = false;
    };
    std::vector<SSeen> seen;
    const auto look = [&seen](CShownDialog& dialog) {
        seen.push_back({dialog.ListItems(), dialog.bIsEnabled("&Load List"), dialog.bIsShown("Backup List")});
    };
    SetDialogDriver([&](CShownDialog& dialog) {
        look(dialog);
        EXPECT_TRUE(dialog.Click("Choose Sequence List"));
        look(dialog);
        EXPECT_TRUE(dialog.Click("Choose Word List"));
        EXPECT_TRUE(dialog.Click("&Delete List"));
        look(dialog);
        EXPECT_TRUE(dialog.Click("Exit"));
    });
    testsupport::ScriptAnswers({plat::IDYES});
    SChosenList choice;
    EXPECT_FALSE(ChooseListToUse(&choice));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].lists, std::vector<std::string>{"Food"});
    EXPECT_TRUE(seen[0].load);
    EXPECT_TRUE(seen[0].backup_shown);
    EXPECT_TRUE(seen[1].lists.empty()) << "no sequence list";
    EXPECT_FALSE(seen[1].load);
    EXPECT_FALSE(seen[1].backup_shown);
    EXPECT_TRUE(seen[2].lists.empty()) << "deleted";
    EXPECT_FALSE(seen[2].load);
    EXPECT_FALSE(testsupport::DataFileExists("WordLists\\Food.txt"));
    ASSERT_EQ(testsupport::GetShownBoxes().size(), 1u);
    EXPECT_EQ(testsupport::GetShownBoxes()[0].text, "Are you sure you want to permanently delete Food?");
    EXPECT_EQ(testsupport::GetShownBoxes()[0].title, "Delete Word List");

    ASSERT_TRUE(testsupport::WriteDataFile("WordLists\\Pets.txt", "dog\r\ncat\r\n"));
    SetDialogDriver([](CShownDialog& dialog) { EXPECT_TRUE(dialog.Click("&Merge List")); });
    ASSERT_TRUE(ChooseListToUse(&choice));
    EXPECT_TRUE(choice.bWordList);
    EXPECT_TRUE(choice.bMerge);
    EXPECT_EQ(choice.name, "Pets");
    SetVocabOrder(MASK_ORDER_LAST_ICONS);
    HideAllItems(MASK_ORDER_LAST_ICONS);
    masking_changed = 0;
    UseChosenList(choice);
    EXPECT_EQ(GetVocabOrder(), MASK_ORDER_WORDS);
    EXPECT_EQ(Texts(LBActiveSeqs), (std::vector<std::string>{"cat", "dog"}));
    EXPECT_EQ(masking_changed, 1);
}

// Deleting the last list of the dialog's list chooses the first one, which Load then takes.
TEST_F(SaveListTest, DeletingTheLastListChoosesTheFirst) {
    ASSERT_TRUE(testsupport::WriteDataFile("WordLists\\Pets.txt", "dog\r\n"));
    ASSERT_TRUE(testsupport::WriteDataFile("WordLists\\Toys.txt", "ball\r\n"));
    std::vector<std::string> before, after;
    SetDialogDriver([&](CShownDialog& dialog) {
        before = dialog.ListItems();
        dialog.ClickListItem(int(before.size()) - 1);
        EXPECT_TRUE(dialog.Click("&Delete List"));
        after = dialog.ListItems();
        EXPECT_TRUE(dialog.Click("&Load List"));
    });
    testsupport::ScriptAnswers({plat::IDYES});
    SChosenList choice;
    ASSERT_TRUE(ChooseListToUse(&choice));
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(after, std::vector<std::string>(before.begin(), before.end() - 1));
    EXPECT_EQ(choice.name, before[0]);
}

// A list that can no longer be read: Load builds the lists again from the vocabulary's masks (the moves
// made since the last save are given up, as a load replaces them); Merge leaves them as they are.
TEST_F(SaveListTest, AFailedLoadRebuildsTheListsAndAFailedMergeKeepsThem) {
    const std::vector<std::string> saved = Texts(LBActiveSeqs);
    ASSERT_FALSE(saved.empty());
    const struct {
        bool bWordList;
        bool bMerge;
        bool bRebuilt;
    } cases[] = {{true, false, true}, {false, false, true}, {true, true, false}, {false, true, false}};
    for (const auto& c : cases) {
        HideAllItems(MASK_ORDER_WORDS);
        masking_changed = 0;
        UseChosenList({c.bWordList, c.bMerge, "Gone"});
        EXPECT_EQ(Texts(LBActiveSeqs), c.bRebuilt ? saved : std::vector<std::string>{})
            << "word list " << c.bWordList << ", merge " << c.bMerge;
        EXPECT_EQ(masking_changed, 1);
    }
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

// The Ruzod uver Ivero set-up dialog has an "Advanced..." button, without an action, so greyed; the
// Preferences dialog has none.
TEST_F(PcDialogsTest, OnlyTheSetUpDialogHasAGreyedAdvancedButton) {
    for (const bool preferences : {false, true}) {
        bool shown = !preferences, enabled = true;
        SetDialogDriver([&](CShownDialog& dialog) {
            shown = dialog.bIsShown("Advanced...");
            enabled = dialog.bIsEnabled("Advanced...");
            dialog.Reject();
        });
        EXPECT_FALSE(ShowSettingsDialog(preferences));
        EXPECT_EQ(shown, !preferences) << preferences;
        EXPECT_FALSE(enabled) << preferences;
    }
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

// Notebooks: creating, saving, reopening, locking and listing; the view-state file; every change saved;
// names that never leave the notebook folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "runtime/sysmsg.h"
#include "screen/notebook.h"
#include "tests/support/editor_fixture.h"

namespace {

// Runs the notebook code against real files: most tests plant or create a text file, load it into
// the notebook editor, change something, then compare the stored bytes. SetUp selects user area 1
// and clears the open notebook's name, so files planted by hand under Notebooks\1 are the ones the
// code finds when given area -1. The name and focus in status, the crntedit pointer and the last
// system message are shared state that each call leaves for the next, so the checks must directly
// follow the call they belong to.
class NotebookTest : public EditorTest {
public:
    void SetUp() override {
        EditorTest::SetUp();
        global_settings.Area.SetClamped(1, 0);
        status.CrntNotebook.SetText("");
        status.WhichEdit.SetClamped(0);
        ResetSysMsg();
    }
    void TearDown() override {
        // The lock is an attribute of the file, so a test that stops halfway could leave it set.
        // It has to be lifted while the notebook is still open, before its name is cleared below.
        if (bNotebookOpen()) SetNotebookLocked(0);
        status.CrntNotebook.SetText("");
        EditorTest::TearDown();
    }
    static std::string Stored(const char* name) {
        return testsupport::ReadDataFile(BuildNotebookPath(name, -1));
    }
    // Writes past the notebook code, with no name check or limit, so that tests can plant files
    // the code itself would refuse to create. A failed ASSERT here leaves only this helper, not
    // the calling test.
    static void WriteNotebook(const std::string& name, const std::string& text) {
        ASSERT_TRUE(testsupport::WriteDataFile("Notebooks\\1\\" + name + ".txt", text));
    }
};

TEST_F(NotebookTest, ANotebookIsCreatedSavedAndReopenedWhereItWasLeft) {
    ASSERT_EQ(CreateNotebook("Diary", 0), 1);
    EXPECT_EQ(crntedit, notebook);
    EXPECT_EQ(status.WhichEdit, 1);
    EXPECT_STREQ(static_cast<const char*>(status.CrntNotebook), "Diary");
    EXPECT_EQ(Stored("Diary"), "");
    crntedit->InsertText("Dear diary,\rtoday");
    crntedit->SetSelection(4, 4);
    EXPECT_EQ(SaveNotebook(1), 1);
    // The single return typed into the editor is stored as a return and line feed pair.
    EXPECT_EQ(Stored("Diary"), "Dear diary,\r\ntoday");

    EXPECT_EQ(CloseNotebook(), 1);
    EXPECT_EQ(crntedit, workspace);
    EXPECT_FALSE(bNotebookOpen());
    EXPECT_EQ(CloseNotebook(), 0) << "none open";

    ASSERT_EQ(LoadNotebook("Diary", 0), 1);
    EXPECT_EQ(Text(*notebook), "Dear diary,\r\ntoday");
    EXPECT_EQ(notebook->m_iCaretLoc, 4) << "the view state came back";
    // Filling the window from the file must not count as an edit, or the first undo would empty
    // the notebook.
    EXPECT_EQ(notebook->iUndoSteps(), 0);
}

TEST_F(NotebookTest, EveryChangeIsSavedEvenWhenTheByteSumStaysTheSame) {
    WriteNotebook("Swap", "ab");
    ASSERT_EQ(LoadNotebook("Swap", 0), 1);
    // Both texts add up to 97 + 98 = 195, so a change check based on a byte sum would miss this
    // edit and lose it.
    Put(*notebook, "ba");
    EXPECT_TRUE(bNotebookChanged());
    SaveNotebook(1);
    EXPECT_EQ(Stored("Swap"), "ba");
    EXPECT_FALSE(bNotebookChanged());
}

TEST_F(NotebookTest, MovingTheCaretInAnUnchangedNotebookRewritesOnlyTheViewState) {
    WriteNotebook("Still", "one two three");
    ASSERT_EQ(LoadNotebook("Still", 0), 1);
    EXPECT_EQ(notebook->m_iCaretLoc, 0) << "no view state: the caret at the start";
    SaveNotebook(1);
    EXPECT_FALSE(testsupport::DataFileExists(BuildNotebookInfoPath("Still", -1))) << "nothing moved";
    notebook->SetSelection(8, 8);
    // Closing alone has to store the new caret position, since SaveNotebook is not called after
    // the selection moved.
    CloseNotebook();
    EXPECT_EQ(Stored("Still"), "one two three");
    const std::string view = testsupport::ReadDataFile(BuildNotebookInfoPath("Still", -1));
    // Three 32-bit numbers, low byte first: 0, 8 and 8, the last two matching the selection set
    // above. The length 12 is given because the literal would otherwise end at its first zero
    // byte.
    EXPECT_EQ(view, std::string("\0\0\0\0\x08\0\0\0\x08\0\0\0", 12));
}

TEST_F(NotebookTest, ALockedNotebookRefusesChangesAndIsNeverWritten) {
    WriteNotebook("Locked", "fixed");
    ASSERT_EQ(LoadNotebook("Locked", 0), 1);
    ASSERT_EQ(SetNotebookLocked(1), 1);
    EXPECT_TRUE(plat::GetFileAttributes(BuildNotebookPath("Locked", -1)) & plat::FILE_ATTR_READONLY);
    notebook->SetSelection(-1, -1);
    EXPECT_EQ(notebook->InsertText("more"), 0);
    EXPECT_EQ(notebook->DeleteCharacter(), 0);
    EXPECT_EQ(notebook->DeleteWord(0), 0);
    EXPECT_EQ(notebook->PasteFromClipboard(), 0);
    EXPECT_EQ(Text(*notebook), "fixed");
    // Saving a locked notebook reports success: there is nothing to write, as every edit above was
    // refused.
    EXPECT_EQ(SaveNotebook(1), 1);
    EXPECT_EQ(DeleteNotebook("Locked"), 0);
    EXPECT_EQ(RenameNotebook("Locked", "Other"), 0);

    CloseNotebook();
    ASSERT_EQ(LoadNotebook("Locked", 0), 1);
    EXPECT_EQ(notebook_locked, 1) << "the lock is the file's read-only attribute";
    ASSERT_EQ(SetNotebookLocked(0), 1);
    EXPECT_EQ(notebook->InsertText("!"), 1);
}

TEST_F(NotebookTest, NamesOutsideTheAllowedSetAreRefusedEverywhere) {
    // Covers the empty name, climbing out of the folder, both separators, a drive, a dot, a
    // wildcard, a control character and 31 characters, one more than the longest name accepted
    // below.
    const std::string refused[] = {"",      "../escape",         "a/b", "a\\b", "C:x", "a.b", "a*b",
                                   "tab\t", std::string(31, 'n')};
    for (const std::string& name_text : refused) {
        const char* name = name_text.c_str();
        EXPECT_EQ(bIsValidNotebookName(name), 0) << name;
        EXPECT_EQ(BuildNotebookPath(name, -1), "") << name;
        // The 1 allows an existing notebook to be replaced; a bad name is refused even then.
        EXPECT_EQ(CreateNotebook(name, 1), 0) << name;
        EXPECT_EQ(LoadNotebook(name, 0), 0) << name;
    }
    EXPECT_FALSE(testsupport::DataFileExists("escape.txt"));
    const std::string longest(30, 'L');
    // The bytes 0x91 and 0xE9 lie above ASCII, so the check has to treat characters as unsigned or
    // list such bytes as allowed.
    for (const std::string& name : {std::string("My notes 2"), std::string("x$^-_{}~!#()"),
                                    std::string("\x91quoted"), std::string("caf\xE9"), longest}) {
        EXPECT_EQ(bIsValidNotebookName(name.c_str()), 1) << name;
        EXPECT_EQ(CreateNotebook(name.c_str(), 0), 1) << name;
    }
}

TEST_F(NotebookTest, ABadNameInTheSettingsIsForgottenAtStartUp) {
    status.CrntNotebook.SetText("..\\..\\VOC\\QJ");
    status.WhichEdit.SetClamped(1);
    // InitEditors reads the stored name and focus, so both are set before it runs. A refused name
    // also moves the focus back to the workspace.
    InitEditors(1);
    EXPECT_FALSE(bNotebookOpen());
    EXPECT_EQ(status.WhichEdit, 0);
    EXPECT_EQ(crntedit, workspace);

    WriteNotebook("Kept", "kept text");
    status.CrntNotebook.SetText("Kept");
    status.WhichEdit.SetClamped(1);
    InitEditors(1);
    EXPECT_EQ(crntedit, notebook);
    EXPECT_EQ(Text(*notebook), "kept text");
}

TEST_F(NotebookTest, TheListIsSortedWithoutRegardToCaseAndSkipsNamesFromOutside) {
    for (const char* name : {"beta", "Alpha", "gamma", "bad.name", "Zulu"})
        WriteNotebook(name, "");
    WriteNotebook(std::string(31, 'x'), "");
    std::vector<std::string> names;
    // Six files are planted and four listed: one name has a dot and one has 31 characters.
    EXPECT_EQ(ListNotebooks(&names, -1), 4);
    // Plain byte order would give Alpha, Zulu, beta, gamma.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "gamma", "Zulu"}));
    // Without a list only the count is returned. It is 0 because the files above belong to area 1.
    EXPECT_EQ(ListNotebooks(nullptr, 2), 0);
}

TEST_F(NotebookTest, TheThousandAndFirstNotebookIsRefused) {
    // The files are planted directly, so the limit has to be found from the folder and not from a
    // tally of created notebooks.
    for (int i = 0; i < MAX_NOTEBOOKS; ++i)
        WriteNotebook("n" + std::to_string(i), "");
    EXPECT_EQ(CreateNotebook("one more", 0), 0);
    EXPECT_STREQ(sysmsgbuf, "The maximum number of notebooks already exist!");
    EXPECT_EQ(CreateNotebook("n5", 1), 1) << "replacing an existing one is still possible";
}

TEST_F(NotebookTest, LongAndOddTextsLoadSafely) {
    WriteNotebook("Returns", std::string(100000, '\r'));
    ASSERT_EQ(LoadNotebook("Returns", 0), 1);
    // Each of the 100000 returns ends a line, and the empty line after the last one makes 100001.
    EXPECT_EQ(notebook->iLineCount(), 100001);
}

TEST_F(NotebookTest, ANotebookTooLargeForTheWindowIsRefusedWithAMessageAndKeptWhole) {
    const std::string huge(1500000, 'h');
    WriteNotebook("Huge", huge);
    EXPECT_NE(OpenNotebook("Huge"), 1);
    EXPECT_FALSE(bNotebookOpen());
    EXPECT_GE(Beeps(), 1u);
    EXPECT_NE(plat::GetLastFileError().find("too large"), std::string::npos) << plat::GetLastFileError();
    // Reopened with the user area (quietly): the status strip says so.
    status.CrntNotebook.SetText("Huge");
    ReopenAreaNotebook();
    EXPECT_FALSE(bNotebookOpen());
    EXPECT_STREQ(sysmsgbuf, "The notebook Huge could not be opened.");
    // A refused load must not be followed by a save of the empty or cut-off window over the file.
    EXPECT_EQ(Stored("Huge"), huge) << "kept whole";
}

TEST_F(NotebookTest, RenameAndDeleteFollowTheOpenNotebook) {
    WriteNotebook("Old", "text");
    WriteNotebook("Taken", "");
    ASSERT_EQ(LoadNotebook("Old", 0), 1);
    // The target name exists, so the rename is refused and the open notebook keeps its name.
    EXPECT_EQ(RenameNotebook("Old", "Taken"), 0);
    EXPECT_EQ(RenameNotebook("Old", "New"), 1);
    // The stored name has to move with the file, because it is what reopens the notebook at
    // start-up.
    EXPECT_STREQ(static_cast<const char*>(status.CrntNotebook), "New");
    EXPECT_EQ(Stored("New"), "text");
    EXPECT_EQ(DeleteNotebook("New"), 1);
    EXPECT_FALSE(bNotebookOpen());
    EXPECT_EQ(crntedit, workspace);
    EXPECT_FALSE(testsupport::DataFileExists("Notebooks\\1\\New.txt"));
}

TEST_F(NotebookTest, TheNotebookWindowTogglesOnlyWithANotebookOpen) {
    EXPECT_EQ(ToggleNotebookWindow(), 0);
    EXPECT_STREQ(sysmsgbuf, "No notebook open");
    EXPECT_EQ(Beeps(), 1u);
    WriteNotebook("Page", "page text");
    // The 1 asks for a quiet load: the text is loaded but the workspace stays current, which
    // leaves the first toggle something to switch.
    ASSERT_EQ(LoadNotebook("Page", 1), 1);
    EXPECT_EQ(crntedit, workspace) << "a quiet load keeps the focus";
    EXPECT_EQ(ToggleNotebookWindow(), 1);
    EXPECT_EQ(crntedit, notebook);
    EXPECT_TRUE(notebook->bIsVisible());
    EXPECT_FALSE(workspace->bIsVisible());
    EXPECT_EQ(ToggleNotebookWindow(), 1);
    EXPECT_EQ(crntedit, workspace);
    EXPECT_EQ(status.WhichEdit, 0);
}

}  // namespace

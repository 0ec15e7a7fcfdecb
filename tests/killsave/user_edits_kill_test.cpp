// The saves of a user's edits cut off at every file operation, as when the program is killed there
// (nothing more reaches the disk, not even the clean-up): on the next start every file is the old or the
// new one, and the files of the vocabulary save set are all old or all new.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "pctools/VocMask.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "screen/Editor.h"
#include "screen/keytable.h"
#include "screen/notebook.h"
#include "screen/page.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/saveset.h"

namespace {

using FileSet = std::map<std::string, std::string>;

using testsupport::VOCABULARY_SET_FILES;

// The files one vocabulary save writes on their own after the set.
const char* const SINGLE_FILES[] = {"VOC\\TUTOR.1", "VOC\\WP_DICT", "VOC\\WP_REC", "Voc\\QJ.INI"};

FileSet Read(const std::vector<std::string>& names) {
    FileSet files;
    for (const std::string& name : names) {
        std::string bytes;
        files[name] = plat::FileExists(name) && plat::ReadWholeFile(name, bytes) ? bytes : "<missing>";
    }
    return files;
}

void Restore(const FileSet& files) {
    for (const auto& [name, bytes] : files) {
        if (bytes == "<missing>")
            plat::DeleteFile(name);
        else
            testsupport::WriteDataFile(name, bytes);
    }
}

// The files of the set and those written on their own.
std::vector<std::string> VocabularyFiles() {
    std::vector<std::string> names(std::begin(VOCABULARY_SET_FILES), std::end(VOCABULARY_SET_FILES));
    names.insert(names.end(), std::begin(SINGLE_FILES), std::end(SINGLE_FILES));
    return names;
}

// Runs save after the old files are put back, cut off after 0, 1, 2 ... file operations, until it goes
// through; each time the next start's recovery runs and check(files after it) is called. Returns the
// number of cut-off saves.
template <typename Save, typename Check>
int CutAtEveryOperation(const FileSet& old_files, const std::vector<std::string>& names, Save save,
                        Check check) {
    int cuts = 0;
    for (int operations = 0; operations < 2000; ++operations) {
        Restore(old_files);
        testsupport::FailWritesAfterOperations(operations);
        const bool saved = save();
        testsupport::StopFailingWrites();
        EXPECT_TRUE(RecoverInterruptedSave()) << "cut after " << operations;  // the next start
        const FileSet after = Read(names);
        if (saved) return cuts;
        check(after, operations);
        ++cuts;
    }
    ADD_FAILURE() << "the save never went through";
    return cuts;
}

// After every cut the set's files are all old or all new, each single file old or new, and cuts after the
// commit point give the new set.
void ExpectOldOrNewSets(const std::vector<FileSet>& cut_sets, const FileSet& old_files,
                        const FileSet& new_files) {
    int whole_new_sets = 0;
    for (size_t cut = 0; cut < cut_sets.size(); ++cut) {
        bool set_old = true, set_new = true;
        for (const char* name : VOCABULARY_SET_FILES) {
            set_old = set_old && cut_sets[cut].at(name) == old_files.at(name);
            set_new = set_new && cut_sets[cut].at(name) == new_files.at(name);
        }
        EXPECT_TRUE(set_old || set_new) << "cut after " << cut;
        whole_new_sets += set_new && !set_old;
        for (const char* name : SINGLE_FILES) {
            EXPECT_TRUE(cut_sets[cut].at(name) == old_files.at(name) ||
                        cut_sets[cut].at(name) == new_files.at(name))
                << name << " cut after " << cut;
        }
    }
    EXPECT_GT(whole_new_sets, 0) << "cuts after the commit point complete the new set";
}

TEST(UserEditsKill, ASavedSequenceKeyAndPageAreOldOrNewWhereverTheSaveIsCut) {
    testsupport::AnswerUnscriptedBoxesByDefault(true);  // each failed save says so
    testsupport::CDeviceScript device;
    global_settings.Area.SetClamped(1, 0);
    ASSERT_EQ(SaveDatabase(1, 0, 1, 0), 1);
    const std::vector<std::string> names = VocabularyFiles();
    const FileSet old_files = Read(names);

    // The edits: a sequence stored, a key changed, a key of a page written.
    const char sequence[] = {'\x31', '\x32', '\x33'};
    ASSERT_EQ(StoreDbRecord(ORV_AREA, sequence, 3, "kill test words", 15, nullptr, nullptr, 0, DB_NO_COLOR,
                            nullptr, nullptr, 0),
              DB_OK);
    key_table[0x12].Label.SetText("Changed");
    keys_dirty = 1;
    testsupport::SetPageKeyText(0x13, "page words", 1);
    status.Volume.SetClamped(status.Volume == 3 ? 4 : 3);

    std::vector<FileSet> cut_sets;
    const int cuts = CutAtEveryOperation(
        old_files, names, [] { return SaveDatabase(0, 0, 1, 0) == 1; },
        [&](const FileSet& after, int) { cut_sets.push_back(after); });
    const FileSet new_files = Read(names);
    ASSERT_GT(cuts, 10);
    ExpectOldOrNewSets(cut_sets, old_files, new_files);
    EXPECT_NE(new_files.at("VOC\\ORVANDEL.1"), old_files.at("VOC\\ORVANDEL.1"));
    EXPECT_NE(new_files.at("VOC\\KEYS.1"), old_files.at("VOC\\KEYS.1"));
    EXPECT_NE(new_files.at("VOC\\PAGE.1"), old_files.at("VOC\\PAGE.1"));
}

TEST(UserEditsKill, AppliedMasksAreSavedAllOldOrAllNewWhereverTheSaveIsCut) {
    testsupport::AnswerUnscriptedBoxesByDefault(true);
    testsupport::CDeviceScript device;
    global_settings.Area.SetClamped(1, 0);
    ASSERT_EQ(SaveDatabase(1, 0, 0, 0), 1);
    const std::vector<std::string> names = VocabularyFiles();
    const FileSet old_files = Read(names);

    // Half the words hidden, masking on, the decision written into the database.
    ASSERT_EQ(BuildMaskItemLists(0), 1);
    ASSERT_GT(LBActiveSeqs.size(), 4u);
    std::vector<int> half;
    for (size_t i = 0; i < LBActiveSeqs.size(); i += 2)
        half.push_back(int(i));
    MoveMaskItems(1, half, MASK_ORDER_WORDS);
    pending_masking = 1;
    ApplyMaskLists();
    ASSERT_EQ(status.VocabMasking, 1);

    std::vector<FileSet> cut_sets;
    const int cuts = CutAtEveryOperation(
        old_files, names, [] { return SaveDatabase(0, 0, 1, 0) == 1; },
        [&](const FileSet& after, int) { cut_sets.push_back(after); });
    const FileSet new_files = Read(names);
    ASSERT_GT(cuts, 5);
    ExpectOldOrNewSets(cut_sets, old_files, new_files);
    EXPECT_NE(new_files.at("VOC\\ORVANDEL.1"), old_files.at("VOC\\ORVANDEL.1")) << "the masked bits";
    EXPECT_NE(new_files.at("VOC\\SETTINGS.1"), old_files.at("VOC\\SETTINGS.1")) << "masking on";
    FreeMaskLists();
}

// Opens the notebook from its files, as a start would, and makes the edit.
void OpenAndEditDiary() {
    ASSERT_EQ(LoadNotebook("Diary", 0), 1);
    notebook->SetSelection(notebook->iTextLen(), notebook->iTextLen());
    notebook->InsertText(" and new words");
    notebook->SetSelection(9, 9);
}

TEST(UserEditsKill, ASavedNotebookIsOldOrNewWhereverTheSaveIsCut) {
    testsupport::AnswerUnscriptedBoxesByDefault(true);
    testsupport::CDeviceScript device;
    global_settings.Area.SetClamped(1, 0);
    ASSERT_EQ(CreateNotebook("Diary", 0), 1);
    notebook->InsertText("Dear diary,\rold words");
    notebook->SetSelection(3, 3);
    ASSERT_EQ(SaveNotebook(1), 1);
    const std::vector<std::string> names = {BuildNotebookPath("Diary", -1),
                                            BuildNotebookInfoPath("Diary", -1)};
    const FileSet old_files = Read(names);
    OpenAndEditDiary();
    ASSERT_EQ(SaveNotebook(1), 1);
    const FileSet new_files = Read(names);
    ASSERT_NE(new_files.begin()->second, old_files.begin()->second);
    ASSERT_NE(new_files.rbegin()->second, old_files.rbegin()->second);

    // Each cut-off save starts from the old files, as the program killed during the last one would.
    int cuts_new = 0, cuts_old = 0;
    for (int operations = 0; operations < 40; ++operations) {
        Restore(old_files);
        OpenAndEditDiary();
        testsupport::FailWritesAfterOperations(operations);
        SaveNotebook(1);
        testsupport::StopFailingWrites();
        const FileSet after = Read(names);
        for (const std::string& name : names)
            EXPECT_TRUE(after.at(name) == old_files.at(name) || after.at(name) == new_files.at(name))
                << name << " cut after " << operations;
        cuts_new += after == new_files;
        cuts_old += after == old_files;
    }
    EXPECT_GT(cuts_old, 0);
    EXPECT_GT(cuts_new, 0);
    CloseNotebook();
}

}  // namespace

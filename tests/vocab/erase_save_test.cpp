// Erasing vocabulary (one user area or all of them) and the steps of a save around the area files: the
// progress pop-up, the icon-tutor rebuild and the files outside the save set.
#include <string>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/txt.h"
#include "links/mti.h"
#include "screen/erasevocab.h"
#include "screen/keytable.h"
#include "screen/progress.h"
#include "tests/support/vocab_fixture.h"
#include "vocab/dbfiles.h"
#include "vocab/tutor.h"
#include "vocab/wpdbase.h"

namespace {

// Keeps user area 2 current, so that erasing one area can be told from erasing all, which ends
// with area 1 current. TearDown puts back the globals that the tests change; doing_mti left at 1
// would make later tests run as if a transfer were going on.
class EraseSaveTest : public VocabTest {
protected:
    void SetUp() override {
        VocabTest::SetUp();
        global_settings.Area.SetClamped(2, 0);
        status.SetDefaults();
        area_name_dirty = 0;
        it_dirty = 0;
        wp_dict_dirty = 0;
        doing_mti = 0;
    }
    void TearDown() override {
        doing_mti = 0;
        global_settings.Area.SetClamped(1, 0);
        status.SetDefaults();
        VocabTest::TearDown();
    }

    // Stores the same key in seven areas, TOOLS_AREA included, so that looking it up after an
    // erase shows which areas were emptied.
    static void FillAllAreas() {
        for (int area : {ORV_AREA, SPELL_AREA, PAGE_AREA, ACT_AREA, DICT_AREA, IR_AREA, TOOLS_AREA})
            ASSERT_EQ(Store(area, "\x01\x02", "kept?"), DB_OK) << area;
    }
    // Called after filling, so that a flag found set later comes from the call under test. It
    // leaves it_dirty and wp_dict_dirty alone; SetUp clears those.
    static void ClearFlags() {
        orv_area_dirty = spell_area_dirty = page_area_dirty = act_area_dirty = dict_area_dirty =
            ir_area_dirty = area_name_dirty = keys_dirty = 0;
    }
};

TEST_F(EraseSaveTest, ErasingTheCurrentAreaLeavesTheSharedAreasAndTheOtherUserAreas) {
    FillAllAreas();
    ClearFlags();
    // The files numbered 2 belong to the area being erased and have to go; those numbered 3 have
    // to stay.
    for (const char* name : {"VOC\\DASEARCH.2", "VOC\\DASEARCH.3", "RSP\\2\\1_2.WAV", "RSP\\3\\1_2.WAV"})
        testsupport::WriteDataFile(name, "x");
    key_table[0x12].IconName.SetText("CHANGED");

    EXPECT_EQ(EraseVocabulary(0), 1);
    for (int area : {ORV_AREA, SPELL_AREA, PAGE_AREA, ACT_AREA})
        EXPECT_EQ(Find(area, "\x01\x02"), 0) << area;
    for (int area : {DICT_AREA, IR_AREA, TOOLS_AREA})
        EXPECT_EQ(FetchMessage(area, "\x01\x02"), "kept?") << area;
    // With flags of 0 or 1, a sum of 5 needs all of them set: the four emptied areas and the reset
    // key table still wait for a save.
    EXPECT_EQ(orv_area_dirty + spell_area_dirty + page_area_dirty + act_area_dirty + keys_dirty, 5);
    EXPECT_EQ(it_dirty, 1);
    EXPECT_EQ(dict_area_dirty + ir_area_dirty + wp_dict_dirty, 0) << "the shared files are not saved again";
    EXPECT_STREQ(key_table[0x12].IconName, "ICON_12") << "the key table is reset";
    EXPECT_FALSE(testsupport::DataFileExists("VOC\\DASEARCH.2"));
    EXPECT_FALSE(testsupport::DataFileExists("RSP\\2\\1_2.WAV"));
    EXPECT_TRUE(testsupport::DataFileExists("VOC\\DASEARCH.3"));
    EXPECT_TRUE(testsupport::DataFileExists("RSP\\3\\1_2.WAV"));
}

TEST_F(EraseSaveTest, ErasingAllAreasSavesEveryUserAreaEmptyAndDropsTheToolbox) {
    FillAllAreas();
    status.Volume.SetClamped(3);
    // This recording and the name below belong to user areas other than the current one, so they
    // show that the erase reaches those as well: AREA.4 has to go from "Home" to "Area 4".
    testsupport::WriteDataFile("RSP\\5\\1_2.WAV", "x");
    testsupport::WriteDataFile("VOC\\AREA.4", "Home");

    ExpectReports(1);  // this folder has no toolbox file to load afresh
    EXPECT_EQ(EraseVocabulary(1), 1);
    EXPECT_EQ(global_settings.Area, 1) << "user area 1 is current afterwards";
    for (int area : {ORV_AREA, SPELL_AREA, PAGE_AREA, ACT_AREA, DICT_AREA, IR_AREA, TOOLS_AREA})
        EXPECT_EQ(Find(area, "\x01\x02"), 0) << area;
    for (int user_area = 1; user_area <= NUM_USER_AREAS; ++user_area) {
        // The bare signature is the file of an area without records. The erase writes these files
        // itself, which is why no area is left modified at the end.
        EXPECT_EQ(testsupport::ReadDataFile(GetAreaFileName(ORV_AREA, user_area)), "DB1") << user_area;
        EXPECT_EQ(testsupport::ReadDataFile(MakeVocPath("AREA.X", user_area)),
                  "Area " + std::to_string(user_area));
        EXPECT_TRUE(testsupport::DataFileExists(GetSettingsFileName(user_area)));
    }
    EXPECT_NE(status.Volume, 3) << "the settings are reset";
    EXPECT_FALSE(testsupport::DataFileExists("RSP\\5\\1_2.WAV"));
    EXPECT_FALSE(bAnyAreaModified());
}

TEST_F(EraseSaveTest, DuringATransferErasingAllAreasKeepsTheImageAndTheToolbox) {
    FillAllAreas();
    doing_mti = 1;
    // Taken before the call to show that the image is emptied where it stands. No report is
    // expected here, since the toolbox is not loaded afresh.
    const uint8_t* image = OrvAreaStart;
    EXPECT_EQ(EraseVocabulary(1), 1);
    EXPECT_EQ(OrvAreaStart, image);
    EXPECT_EQ(FetchMessage(TOOLS_AREA, "\x01\x02"), "kept?") << "the transfer brings its own toolbox";
    for (int area : {ORV_AREA, SPELL_AREA, PAGE_AREA, ACT_AREA, DICT_AREA, IR_AREA})
        EXPECT_EQ(Find(area, "\x01\x02"), 0) << area;
}

TEST_F(EraseSaveTest, ErasingAllAreasReportsAUserAreaThatCouldNotBeSaved) {
    // With a limit of 0 bytes the very first write fails. The erase still has to run to its end,
    // return 0 and leave the unsaved areas marked.
    testsupport::FailWritesAfterBytes(0);
    ExpectReports(1);  // this folder has no toolbox file to load afresh
    testsupport::ScriptAnswers({plat::IDOK, plat::IDOK, plat::IDOK, plat::IDOK, plat::IDOK, plat::IDOK});
    EXPECT_EQ(EraseVocabulary(1), 0);
    testsupport::StopFailingWrites();
    EXPECT_TRUE(bAnyAreaModified()) << "what was not saved stays modified";
}

// When a save rebuilds the icon tutor.
TEST_F(EraseSaveTest, TheTutorIsRebuiltWhenItsVocabularyChangedUnlessUpdatedByHand) {
    // The cases follow one rule: force always rebuilds; otherwise a rebuild needs modified or
    // needs_built, and manual_update or no_rebuild prevents it. For example, {1, 0, 1, 0, 0} gives
    // 0, and the same case with force set gives 1.
    struct SCase {
        int manual_update, needs_built, modified, no_rebuild, force;
        int rebuilt;
    };
    const SCase cases[] = {
        {0, 0, 1, 0, 0, 1}, {0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 0}, {1, 0, 1, 0, 1, 1}, {0, 0, 1, 1, 0, 0},
        {0, 0, 1, 1, 1, 1}, {0, 1, 0, 0, 0, 1}, {1, 1, 0, 0, 0, 0}, {0, 1, 0, 1, 0, 0},
    };
    ASSERT_EQ(Store(ORV_AREA, "\x01\x02", "Rebuilt"), DB_OK);
    for (const SCase& c : cases) {
        ClearFlags();
        // The tutor is emptied each round, so finding the word proves that this round's save
        // rebuilt it.
        ResetItArea(0);
        status.ITManualUpd.SetClamped(c.manual_update);
        status.ITNeedsBuilt.SetClamped(c.needs_built);
        // The word sits in ORV_AREA, whose flag is clear by now; a change in PAGE_AREA alone has
        // to be enough for the rebuild.
        page_area_dirty = c.modified;
        EXPECT_EQ(SaveDatabase(0, 0, c.no_rebuild, c.force), 1);
        char* paths = nullptr;
        EXPECT_EQ(FindTutorWord("rebuilt", 7, &paths) > 0, c.rebuilt == 1)
            << c.manual_update << c.needs_built << c.modified << c.no_rebuild << c.force;
        // The caller owns the path buffer that a lookup hands back; the pointer stays null when
        // there is none.
        if (paths) FreeBuffer(&paths);
    }
}

TEST_F(EraseSaveTest, ASaveStepsTheProgressPopupAlreadyShownAndClosesItsOwn) {
    ASSERT_EQ(Store(ORV_AREA, "\x01", "one"), DB_OK);
    {
        // The inner braces end this pop-up before the second half, where the save has to open one
        // of its own and close it again.
        ProgressPopup shared(TXT[TXT_PLEASE_WAIT], 0, PROGRESS_ANIMATED, nullptr);
        EXPECT_EQ(SaveDatabase(0, 1, 0, 0), 1);
        EXPECT_STREQ(shared.GetText(), TXT[TXT_UPDATING_ICON_TUTOR_PLEASE])
            << "the tutor rebuild is shown in the same pop-up";
        EXPECT_TRUE(shared.bIsActive());
    }
    ASSERT_EQ(Store(ORV_AREA, "\x02", "two"), DB_OK);
    wp_dict_dirty = 1;
    EXPECT_EQ(SaveDatabase(0, 1, 0, 0), 1);
    EXPECT_EQ(progress_popup_active, 0);
    EXPECT_EQ(current_progress_popup, nullptr);
    EXPECT_EQ(wp_dict_dirty, 0) << "the prediction dictionary is saved with the vocabulary";
}

TEST_F(EraseSaveTest, AFailedWriteUnderTheProgressPopupIsStillReported) {
    ASSERT_EQ(Store(ORV_AREA, "\x01", "one"), DB_OK);
    // Ten bytes are too few for the area file: 3 for the signature, 6 for the link and at least 4
    // for the record make 13.
    testsupport::FailWritesAfterBytes(10);
    testsupport::ScriptAnswers({plat::IDOK});
    std::string message;
    EXPECT_EQ(SaveDatabase(0, 1, 0, 0, &message), 0);
    testsupport::StopFailingWrites();
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(orv_area_dirty, 1);
    // The pop-up that the save opened has to be closed on the failure path too.
    EXPECT_EQ(progress_popup_active, 0);
    char* paths = nullptr;
    EXPECT_EQ(FindTutorWord("one", 3, &paths), -1) << "nothing is built from a vocabulary that was not saved";
}

}  // namespace

// User areas on the running device: switching keeps each area's vocabulary (also over a restart), the
// user-area menu's paths with a cancel at every step, copying an area, replacing it by a blank layout, and
// switching or copying cut off at any file operation or on a full disk.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "menus/menu.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "runtime/GlobalSettings.h"
#include "runtime/Settings.h"
#include "runtime/buffer.h"
#include "runtime/function.h"
#include "runtime/keyqueue.h"
#include "runtime/msgtext.h"
#include "screen/areamenu.h"
#include "screen/overlay.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/saveset.h"
#include "vocab/store.h"

namespace {

using testsupport::CDeviceScript;

// User-area menu items by index, and the area list: Cancel, then paging and filter items, then areas 1..6.
constexpr int MENU_SWITCH = 0;
constexpr int MENU_RENAME = 1;
constexpr int MENU_REPLACE = 2;
constexpr int MENU_COPY = 3;
constexpr int MENU_OK = 4;
constexpr int MENU_CANCEL = 5;
constexpr int LIST_CANCEL = 0;
constexpr int LIST_FIRST = 4;
constexpr int AREA_MENU_CODE = 20;
const std::string KEY_A = "\x01\x02";
const std::string KEY_B = "\x01\x03";

int ListArea(int area) {
    return LIST_FIRST + area - 1;
}

std::string Fetch(const std::string& key) {
    char* buf = nullptr;
    const int len = FetchDbRecord(ORV_AREA, key.data(), int(key.size()), &buf, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, nullptr, nullptr);
    std::string text = len >= 0 && buf ? std::string(buf, size_t(len)) : "<none>";
    if (buf) FreeBuffer(&buf);
    return text;
}

void Store(const std::string& key, const std::string& text) {
    ASSERT_EQ(StoreDbRecord(ORV_AREA, key.data(), int(key.size()), text.data(), int(text.size()), nullptr,
                            nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0),
              DB_OK);
}

std::string AreaName(int area) {
    char name[AREA_NAME_LEN + 1];
    GetAreaName(area, name);
    return name;
}

// The files of a user area's save set.
using FileSet = std::map<std::string, std::string>;
FileSet ReadArea(int area) {
    FileSet set;
    for (const char* name : {"ORVANDEL.X", "SPELL.X", "PAGE.X", "ACT.X", "AREA.X", "SETTINGS.X", "KEYS.X"}) {
        const std::string path = MakeVocPath(name, area);
        std::string bytes;
        set[path] = plat::ReadWholeFile(path, bytes) ? bytes : "<missing>";
    }
    return set;
}

class UserAreaDeviceTest : public testing::Test {
protected:
    void TearDown() override {
        prompt_answers.clear();
        testsupport::StopFailingWrites();
    }
    // The keys given at the device's waits, one list a wait; -id stands for the open menu's item with the
    // button text id.
    void AtWaits(std::vector<std::vector<int>> waits) {
        if (waits.empty()) return;
        device->WhenWaiting([this, waits] {
            AtWaits(std::vector<std::vector<int>>(waits.begin() + 1, waits.end()));
            for (int key : waits.front())
                PushKeyEvent(key >= 0 ? key : FindMenuItemByLabel(-key), 1);
        });
    }
    void Run(int code, int argument = 0) {
        fn_code = uint8_t(code);
        fn_par[0] = char(argument);
        ExecuteFunction(1);
        device->RunUntilIdle();
    }
    void Restart() {
        EXPECT_EQ(device->Exit(), 0);
        device.reset();
        device = std::make_unique<CDeviceScript>();
    }

    std::unique_ptr<CDeviceScript> device = std::make_unique<CDeviceScript>();
};

TEST_F(UserAreaDeviceTest, EachAreaKeepsItsVocabularyOverSwitchesAndARestart) {
    ASSERT_EQ(global_settings.Area, 1);
    Store(KEY_A, "area one");
    Run(76, 2);  // SWITCH-USER-AREA 2: never used, so it starts empty
    ASSERT_EQ(global_settings.Area, 2);
    EXPECT_EQ(Fetch(KEY_A), "<none>");
    EXPECT_EQ(AreaName(2), "Area 2");
    Store(KEY_B, "area two");
    Run(76, 1);
    ASSERT_EQ(global_settings.Area, 1);
    EXPECT_EQ(Fetch(KEY_A), "area one");
    EXPECT_EQ(Fetch(KEY_B), "<none>");
    Run(76, 9);
    EXPECT_EQ(global_settings.Area, 1) << "no such area";

    Restart();
    EXPECT_EQ(global_settings.Area, 1);
    EXPECT_EQ(Fetch(KEY_A), "area one");
    std::snprintf(fn_str, sizeof fn_str, "AREA 2");
    Run(100);  // by name, case ignored
    ASSERT_EQ(global_settings.Area, 2);
    EXPECT_EQ(Fetch(KEY_B), "area two");
    EXPECT_EQ(Fetch(KEY_A), "<none>");
}

TEST_F(UserAreaDeviceTest, SwitchingAndRenamingFromTheMenuCanBeCancelledAtEveryStep) {
    AtWaits({{MENU_SWITCH}, {LIST_CANCEL}, {MENU_CANCEL}});
    Run(AREA_MENU_CODE);
    EXPECT_EQ(global_settings.Area, 1);
    AtWaits({{MENU_SWITCH}, {ListArea(3)}, {MENU_OK}});
    Run(AREA_MENU_CODE);
    EXPECT_EQ(global_settings.Area, 3);

    AtWaits({{MENU_RENAME}, {LIST_CANCEL}, {MENU_CANCEL}});
    Run(AREA_MENU_CODE);
    AtWaits({{MENU_RENAME}, {ListArea(4)}, {MENU_CANCEL}});
    Run(AREA_MENU_CODE);  // the name entry cancelled
    EXPECT_EQ(AreaName(4), "Area 4");
    prompt_answers = {"Outings"};
    AtWaits({{MENU_RENAME}, {ListArea(4)}, {MENU_OK}});
    Run(AREA_MENU_CODE);
    EXPECT_EQ(AreaName(4), "Outings");
    EXPECT_EQ(global_settings.Area, 3);
}

TEST_F(UserAreaDeviceTest, CopyingAnAreaAsksAndLeavesTheSourceAsItWas) {
    Store(KEY_A, "home words");
    std::snprintf(area_name, sizeof area_name, "Home");
    area_name_dirty = 1;
    Run(76, 2);
    Run(76, 1);  // area 1 saved, area 2 made
    const FileSet source = ReadArea(1);
    const FileSet target = ReadArea(5);
    for (const auto& waits : std::vector<std::vector<std::vector<int>>>{
             {{MENU_COPY}, {LIST_CANCEL}, {MENU_CANCEL}},
             {{MENU_COPY}, {ListArea(1)}, {LIST_CANCEL}, {MENU_CANCEL}},
             {{MENU_COPY}, {ListArea(1)}, {ListArea(1)}, {MENU_CANCEL}},  // the same area: a beep
             {{MENU_COPY}, {ListArea(1)}, {ListArea(5)}, {-TXT_NO}, {MENU_CANCEL}}}) {
        AtWaits(waits);
        Run(AREA_MENU_CODE);
        EXPECT_EQ(ReadArea(5), target);
    }
    AtWaits({{MENU_COPY}, {ListArea(1)}, {ListArea(5)}, {-TXT_YES}, {MENU_OK}});
    Run(AREA_MENU_CODE);
    EXPECT_EQ(ReadArea(1), source) << "the source is unchanged";
    EXPECT_EQ(AreaName(5), "Copy of Home");
    EXPECT_EQ(global_settings.Area, 1);
    Run(76, 5);
    EXPECT_EQ(Fetch(KEY_A), "home words");
}

TEST_F(UserAreaDeviceTest, ReplacingAnAreaByABlankLayoutAsksForTheWord) {
    Run(76, 2);
    Store(KEY_B, "keep me");
    Run(76, 1);
    const FileSet before = ReadArea(2);
    const int blank_8 = LIST_FIRST + 4;  // "Load Blank 8 Loc Overlay"
    for (const auto& waits : std::vector<std::vector<std::vector<int>>>{
             {{MENU_REPLACE}, {LIST_CANCEL}, {MENU_CANCEL}},
             {{MENU_REPLACE}, {ListArea(2)}, {LIST_CANCEL}, {MENU_CANCEL}},
             {{MENU_REPLACE}, {ListArea(2)}, {LIST_FIRST}, {LIST_CANCEL}, {MENU_CANCEL}},
             {{MENU_REPLACE}, {ListArea(2)}, {LIST_FIRST}, {blank_8}, {-TXT_NO}, {MENU_CANCEL}},
             {{MENU_REPLACE}, {ListArea(2)}, {LIST_FIRST}, {blank_8}, {-TXT_YES}, {MENU_CANCEL}}}) {
        prompt_answers = {"wrong"};  // a wrong word beeps and asks again; then the entry is cancelled
        AtWaits(waits);
        Run(AREA_MENU_CODE);
        EXPECT_EQ(ReadArea(2), before);
    }
    prompt_answers = {"Replace"};
    AtWaits({{MENU_REPLACE}, {ListArea(2)}, {LIST_FIRST}, {blank_8}, {-TXT_YES}, {MENU_OK}});
    Run(AREA_MENU_CODE);
    EXPECT_EQ(global_settings.Area, 1) << "the area that was current comes back";
    Run(76, 2);
    EXPECT_EQ(Fetch(KEY_B), "<none>");
    EXPECT_EQ(status.Locations, 2);

    testsupport::WriteDataFile("DontConfirmLoad", "");
    vocabulary_maps.entries.push_back({"NoSuchFolder", "nobutton", 1, 0, false});
    AtWaits({{-TXT_YES}});
    std::snprintf(fn_str, sizeof fn_str, "nosuchfolder");
    Run(92);  // LOAD-MAP: the name is found, its folder is not: the area is kept
    EXPECT_EQ(status.Locations, 2);
}

// Cut off after every number of file operations, as when the program is killed there; the next start
// finds each area's files all old or all new.
TEST_F(UserAreaDeviceTest, AKillDuringASwitchOrACopyLeavesOldOrNewAreas) {
    testsupport::WriteDataFile("VOC\\REPORTING.OFF", "");
    Store(KEY_A, "saved");
    Run(76, 2);
    Run(76, 1);
    const FileSet old_one = ReadArea(1);
    const FileSet old_five = ReadArea(5);
    Store(KEY_A, "changed");
    std::vector<std::pair<FileSet, FileSet>> after_kill;
    bool copied = false;
    for (int ops = 0; ops < 400 && !copied; ++ops) {
        testsupport::FailWritesAfterOperations(ops);
        copied = CopyUserAreaOnto(1, 5) == 1;
        testsupport::StopFailingWrites();
        ASSERT_TRUE(RecoverInterruptedSave());  // the next start
        after_kill.push_back({ReadArea(1), ReadArea(5)});
    }
    ASSERT_TRUE(copied);
    ASSERT_GT(after_kill.size(), 3u);
    const FileSet new_one = ReadArea(1);
    const FileSet new_five = ReadArea(5);
    ASSERT_NE(new_one, old_one);
    ASSERT_NE(new_five, old_five);
    for (size_t ops = 0; ops < after_kill.size(); ++ops) {
        const auto& [one, five] = after_kill[ops];
        EXPECT_TRUE(one == old_one || one == new_one) << ops;
        EXPECT_TRUE(five == old_five || five == new_five) << ops;
    }
    EXPECT_EQ(global_settings.Area, 1);
    EXPECT_EQ(Fetch(KEY_A), "changed");
    plat::DeleteFile("VOC\\REPORTING.OFF");
}

TEST_F(UserAreaDeviceTest, AFullDiskKeepsTheAreaBeingLeftAndTellsTheUser) {
    testsupport::WriteDataFile("VOC\\REPORTING.OFF", "");
    Store(KEY_A, "unsaved");
    const FileSet before = ReadArea(1);
    const size_t boxes = testsupport::GetShownBoxes().size();
    testsupport::FailWritesAfterBytes(100);
    EXPECT_EQ(SwitchUserArea(2), 0);
    testsupport::StopFailingWrites();
    EXPECT_EQ(global_settings.Area, 1);
    EXPECT_EQ(Fetch(KEY_A), "unsaved");
    EXPECT_EQ(ReadArea(1), before);
    EXPECT_GT(testsupport::GetShownBoxes().size(), boxes) << "the user is told";
    EXPECT_EQ(SwitchUserArea(2), 1);
    plat::DeleteFile("VOC\\REPORTING.OFF");
}

}  // namespace

// User areas on the running device: switching keeps each area's vocabulary (also over a restart), copying
// an area, and a switch on a full disk.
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

const std::string KEY_A = "\x01\x02";
const std::string KEY_B = "\x01\x03";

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
    void TearDown() override { testsupport::StopFailingWrites(); }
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

TEST_F(UserAreaDeviceTest, CopyingAnAreaNamesTheCopyAndKeepsTheSource) {
    Store(KEY_A, "home words");
    std::snprintf(area_name, sizeof area_name, "Home");
    area_name_dirty = 1;
    Run(76, 2);
    ASSERT_EQ(CopyUserAreaOnto(1, 5), 1);
    EXPECT_EQ(AreaName(1), "Home") << "the source keeps its name";
    EXPECT_EQ(global_settings.Area, 2) << "the area that was current";
    EXPECT_EQ(AreaName(5), "Copy of Home");
    Run(76, 5);
    EXPECT_EQ(Fetch(KEY_A), "home words");
}

TEST_F(UserAreaDeviceTest, AFullDiskKeepsTheAreaBeingLeftAndTellsTheUser) {
    testsupport::WriteDataFile("VOC\\REPORTING.OFF", "");
    Store(KEY_A, "unsaved");
    const FileSet before = ReadArea(1);
    const size_t boxes = testsupport::GetShownBoxes().size();
    testsupport::ScriptAnswers({plat::IDOK});  // "The vocabulary could not be saved."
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

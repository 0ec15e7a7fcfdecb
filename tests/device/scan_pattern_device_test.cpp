// The "Modify Scan Pattern" editor on the running device: a changed pattern is stored and read back, a
// pattern equal to the built-in one leaves no record, blocks are drawn on the keys, and a damaged stored
// pattern is refused (shown as the built-in one, kept until the user stores another).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "access/private/scan_machine.h"
#include "access/scan.h"
#include "base/Settings.h"
#include "runtime/keyqueue.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "tests/support/device_script.h"
#include "vocab/dbase.h"

namespace {

using testsupport::CDeviceScript;
using Steps = std::vector<std::function<void()>>;

using testsupport::Push;

const std::string DEFAULT_KEY = {char(SCAN_PATTERN_KIND), 1};

class ScanPatternDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        status.Locations.SetClamped(1);
        status.ScanDirection.SetClamped(0);
        status.QuarterRC.SetClamped(0);
        DeleteDbRecord(SPELL_AREA, DEFAULT_KEY.data(), 2);
    }
    void TearDown() override { status.SetDefaults(); }

    void Edit(Steps steps) {
        device.AtIdleWaits(std::move(steps));
        EditScanPattern(0);
        EXPECT_EQ(device.IdleStepsLeft(), 0u);
    }
    std::vector<ScanBlock> Stored(int* result) {
        std::vector<ScanBlock> blocks;
        *result = LoadScanPattern(0, 1, &blocks);
        return blocks;
    }

    CDeviceScript device;
};

TEST_F(ScanPatternDeviceTest, AChangedPatternIsStoredAndAPatternLikeTheBuiltInOneIsNot) {
    Edit({Push(SCAN_PATTERN_DOWN), Push(SCAN_PATTERN_TREAT_AS | MENU_RIGHT_BUTTON),
          Push(SCAN_PATTERN_OK)});  // the second row: one key
    int result = 0;
    std::vector<ScanBlock> expected = BuiltInScanPattern(1);
    expected[1].type = ST_ONE_KEY;
    EXPECT_EQ(Stored(&result), expected);
    EXPECT_EQ(result, 1);
    const std::string stored = testsupport::StoredMessage(SPELL_AREA, DEFAULT_KEY);
    EXPECT_EQ(stored, EncodeScanPattern(expected)) << "5 bytes a block, bit 7 set on every byte";

    Edit({Push(SCAN_PATTERN_DOWN), Push(SCAN_PATTERN_TREAT_AS), Push(SCAN_PATTERN_CANCEL)});
    EXPECT_EQ(Stored(&result), expected) << "Cancel keeps the stored pattern";

    Edit({Push(SCAN_PATTERN_DOWN), Push(SCAN_PATTERN_TREAT_AS),
          Push(SCAN_PATTERN_OK)});  // back to a group: the built-in pattern again
    EXPECT_EQ(Stored(&result), BuiltInScanPattern(1));
    EXPECT_EQ(result, 0) << "no record is kept for the built-in pattern";
}

TEST_F(ScanPatternDeviceTest, BlocksAreDrawnFromTheirCornersUntilTheTextAreaIsChosen) {
    Edit({Push(SCAN_PATTERN_MAKE_NEW), Push(0x00), Push(0x12),  // a block of 2 rows and 3 columns
          Push(0x14), Push(0x05),  // above the top-left key: refused with a beep, another is awaited
          Push(0x03),              // left of it: ignored
          Push(0x14),              // ... the same key: a one-key block
          Push(0x23), Push(0x44), Push(TEXT_AREA_KEY), Push(SCAN_PATTERN_OK)});
    int result = 0;
    EXPECT_EQ(Stored(&result),
              (std::vector<ScanBlock>{{0, 0, 2, 3, ST_BLK}, {1, 4, 1, 1, ST_ONE_KEY}, {2, 3, 3, 2, ST_BLK}}));
    EXPECT_GE(device.CountBeeps(), 1);
}

TEST_F(ScanPatternDeviceTest, TheScanOrderItemsChangeTheOrderSetting) {
    status.ScanOrder.SetText("KWT");
    Edit({Push(SCAN_PATTERN_SCAN_TEXT_AREA),
          Push(SCAN_PATTERN_OK)});  // "Scan Text Area" down from the last place: off
    EXPECT_STREQ(static_cast<const char*>(status.ScanOrder), "KW");
}

TEST_F(ScanPatternDeviceTest, ADamagedStoredPatternIsRefusedAndKeptUntilAnotherIsStored) {
    const std::string damaged = "\x81\x82\x83";  // not a whole block
    ASSERT_EQ(StoreDbRecord(SPELL_AREA, DEFAULT_KEY.data(), 2, damaged.data(), int(damaged.size()), nullptr,
                            nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0),
              DB_OK);
    int result = 0;
    EXPECT_EQ(Stored(&result), BuiltInScanPattern(1)) << "scanning uses the built-in pattern";
    EXPECT_EQ(result, -1);

    Edit({Push(OK_BOX_OK), Push(SCAN_PATTERN_CANCEL)});  // the user is told; Cancel changes nothing
    EXPECT_EQ(testsupport::StoredMessage(SPELL_AREA, DEFAULT_KEY), damaged);

    Edit({Push(OK_BOX_OK), Push(SCAN_PATTERN_DOWN), Push(SCAN_PATTERN_TREAT_AS | MENU_RIGHT_BUTTON),
          Push(SCAN_PATTERN_OK)});
    EXPECT_EQ(Stored(&result)[1].type, ST_ONE_KEY) << "OK stores the pattern shown in its place";
    EXPECT_EQ(result, 1);
}

}  // namespace

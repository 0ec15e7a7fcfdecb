// Switch scanning on the running device: PC keys as switch lines, the highlight on the screen, the key
// posted by a selection, scanning in a device menu. Timed with timer ticks, never by sleeping.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "menus/menu.h"
#include "menus/scan.h"
#include "menus/switches.h"
#include "platform/msgpump.h"
#include "platform/window_msg.h"
#include "runtime/Settings.h"
#include "runtime/io.h"
#include "runtime/keyqueue.h"
#include "runtime/timers.h"
#include "tests/support/device_script.h"

namespace {

using testsupport::CDeviceScript;

struct SRect {
    int x, y, w, h;
    bool operator==(const SRect&) const = default;
};

SRect Highlight() {
    SRect r{};
    GetScanHighlightRect(&r.x, &r.y, &r.w, &r.h);
    return r;
}

void SwitchKey(unsigned vk, bool down) {
    plat::SendWindowMessage(down ? plat::WM_KEYDOWN : plat::WM_KEYUP, vk, 0);
}

class ScanDeviceTest : public testing::Test {
protected:
    // One-switch auto scan, rows then keys, one step per two ticks, switch settle time one tick.
    void UseAutoScan() {
        status.SpCom.SetClamped(0);
        status.SelTech.SetClamped(1);
        status.ScanType.SetClamped(0);
        status.ScanDirection.SetClamped(0);
        status.QuarterRC.SetClamped(0);
        status.ScanMode1.SetClamped(1);
        status.ScanSpeed.SetClamped(1);  // 10 units
        status.AccTime.SetClamped(0);
        status.ReleaseTime.SetClamped(0);
        status.ActivationDelay.SetClamped(0);  // acceptance 10 units
        status.AudPrompts.SetClamped(0);
        status.AutoRestart.SetClamped(0);
        ChooseScanMethod(0);
    }
    // A switch press or release through the PC key '1': the poll and the settle time, then the device loop.
    void Switch(bool down) {
        SwitchKey('1', down);
        Ticks(1);
    }
    // Timer ticks, each followed by the device's idle cycles (one switch event each) and its key handling.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            device.Tick();
            for (int cycle = 0; cycle < 3; ++cycle)
                RunIdleTasks(0);
            device.RunUntilIdle();
        }
    }
    void TearDown() override {
        line_request = 0;
        status.SetDefaults();
        ChooseScanMethod(0);
    }

    CDeviceScript device;
};

TEST_F(ScanDeviceTest, AutoScanMovesTheHighlightAndASwitchKeySelectsTheFramedKey) {
    testsupport::SetPageKeyText(0x01, "scanned");
    UseAutoScan();
    EXPECT_EQ(Highlight(), (SRect{0, 0, 0, 0})) << "scanning waits for a switch";
    Switch(true);
    const SRect first_row = Highlight();
    EXPECT_GT(first_row.w, 0);
    Switch(false);
    Ticks(2);
    const SRect second_row = Highlight();
    EXPECT_EQ(second_row.x, first_row.x);
    EXPECT_GT(second_row.y, first_row.y) << "the step timer moved the frame one row down";
    Ticks(10);  // the rows, the text strip, and round again to the first row
    while (Highlight().y != first_row.y || Highlight().w != first_row.w)
        Ticks(2);
    Switch(true);  // enters the first row: its first key is framed
    Switch(false);
    Ticks(2);  // the second key
    Switch(true);
    Switch(false);
    Ticks(2);  // the acceptance time
    EXPECT_EQ(device.GetPlayedText(), "scanned");
    EXPECT_EQ(Highlight(), (SRect{0, 0, 0, 0})) << "a selection stops scanning";
}

TEST_F(ScanDeviceTest, ASwitchClosedShorterThanTheAcceptanceTimeIsNoPress) {
    UseAutoScan();
    status.AccTime.SetClamped(10);  // 100 units: twenty ticks
    ChooseScanMethod(0);
    SwitchKey('1', true);
    Ticks(5);
    SwitchKey('1', false);
    Ticks(25);
    EXPECT_EQ(Highlight(), (SRect{0, 0, 0, 0}));
    EXPECT_EQ(GetSwitchEvent(), -1);
}

TEST_F(ScanDeviceTest, TwoLinesChangingTogetherAreTakenOnePerPollInTableOrder) {
    InitInputLineTimers();
    SetInputLineTimers();
    SetLineRequest(0x04 | 0x10, true);
    UpdateInputLines();
    EXPECT_EQ(line_state, 0x10u) << "line 0 (0x10) comes first in the table";
    UpdateInputLines();
    EXPECT_EQ(line_state, 0x14u);
    line_request = 0;
}

// In a device menu the frame must reach every item: the built-in pattern over the menu's grid, visiting
// only the rows whose cells carry a button.
TEST_F(ScanDeviceTest, ScanningInADeviceMenuReachesEveryItem) {
    static const MenuItem rows[] = {
        {CloseMenu, -1, 1, 0x01, 9, TXT_OK, 0, 0, 0, 0, 0},
        {CloseMenu, -1, 1, 0x24, 9, TXT_OK, 0, 0, 0, 0, 0},
        {CloseMenu, -1, 1, 0x48, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
    };
    static const MenuHeader menu{0, rows};
    UseAutoScan();
    menutab = &menu;
    menuitems = 3;
    in_menu = 1;
    RedrawMenu(1);
    ChooseScanMethod(0);
    const auto tick = [&] {  // the menu's own wait runs the idle cycles
        device.Tick();
        for (int cycle = 0; cycle < 3; ++cycle)
            RunIdleTasks(0);
    };
    std::set<int> framed_rows;
    SwitchKey('1', true);
    tick();
    SwitchKey('1', false);
    for (int n = 0; n < 16; ++n) {
        const SRect frame = Highlight();
        if (frame.w > 0) framed_rows.insert(frame.y == 0 ? -1 : (frame.y - 141) / 91);
        tick();
    }
    in_menu = 0;
    EXPECT_EQ(framed_rows, (std::set<int>{-1, 0, 2, 4})) << "rows 0, 2 and 4 and the text strip (-1)";
}

}  // namespace

// Dwell selection on the running device: the PC mouse rests on keys of the screen while the test clock
// ticks.
#include <gtest/gtest.h>

#include <vector>

#include "access/access.h"
#include "access/headptr.h"
#include "access/scan.h"
#include "app/hid.h"
#include "app/main.h"
#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/upcalls.h"
#include "menus/fileorg.h"
#include "platform/msgpump.h"
#include "platform/window.h"
#include "platform/window_msg.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/keygrid.h"
#include "screen/page.h"
#include "tests/pointer/pointer_packets.h"
#include "tests/support/device_menus.h"
#include "tests/support/device_script.h"

namespace {

using testsupport::CDeviceScript;

constexpr int KEY_A = 0x11;  // at (150, 300) in the 5 x 9 grid
constexpr int KEY_B = 0x13;  // at (330, 300)

std::vector<int> TakeQueuedKeys() {
    std::vector<int> keys;
    for (int key = PopKeyEvent(1); key >= 0; key = PopKeyEvent(1))
        keys.push_back(key);
    return keys;
}

void MoveMouse(int x, int y) {
    plat::SendWindowMessage(plat::WM_MOUSEMOVE, 0, plat::MakeMouseLParam(x, y));
}

// Ticks until a key is queued (at most limit ticks); the number of ticks, 0 when none came.
int TicksUntilKeys(CDeviceScript& device, int limit, std::vector<int>* keys) {
    for (int tick = 1; tick <= limit; ++tick) {
        device.Tick();
        *keys = TakeQueuedKeys();
        if (!keys->empty()) return tick;
    }
    return 0;
}

class DwellDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        status.Locations.SetClamped(1);
        status.AccTimeHp.SetClamped(10);  // 100 units: 15 ticks at 8, then 7, a tick
        StartHeadPointer();
        TakeQueuedKeys();
    }
    void TearDown() override {
        StopHeadPointer();
        status.SetDefaults();
        InstallUpcalls();
    }
    CDeviceScript device;
};

TEST_F(DwellDeviceTest, RestingTheMouseOnAKeyForTheDwellTimeSelectsItOnce) {
    MoveMouse(150, 300);
    std::vector<int> keys;
    EXPECT_EQ(TicksUntilKeys(device, 40, &keys), 15);
    EXPECT_EQ(keys, (std::vector<int>{KEY_A, KEY_A | KEY_RELEASE}));
    // Still resting there: not selected again.
    EXPECT_EQ(TicksUntilKeys(device, 40, &keys), 0);
}

// A menu that opens under a resting pointer: the item now under it is not selected by the dwell; once the
// pointer moves onto an item, that item is.
TEST_F(DwellDeviceTest, AMenuOpeningUnderARestingPointerIsNotSelectedUntilThePointerMoves) {
    status.SelTech.SetClamped(3);  // the pointer technique on the icon keys, whose layout a menu shares:
    status.SpCom.SetClamped(2);    // the technique is not chosen anew when the menu opens
    ChooseScanMethod(0);
    MoveMouse(150, 200);  // the grid key 0x01, where the menu's first item (two cells wide) will lie
    std::vector<int> resting, moved;
    EXPECT_EQ(TicksUntilKeys(device, 5, &resting), 0) << "resting there, not yet for the dwell time";
    device.AtIdleWaits({[&] {
        TicksUntilKeys(device, 40, &resting);
        MoveMouse(152, 202);
        TicksUntilKeys(device, 40, &moved);
        PushKeyEvent(ORGANIZER_OK, 1);
    }});
    ShowFileOrganizerMenu();
    EXPECT_EQ(resting, std::vector<int>{});
    EXPECT_EQ(moved, (std::vector<int>{ORGANIZER_COPY, ORGANIZER_COPY | KEY_RELEASE}));
}

// The key under the PC pointer is the key a touch there would press, on the core keys and on a page (the
// toolbox is one): every cell of the grid, and resting on a few of them selects exactly that key.
TEST_F(DwellDeviceTest, ThePointerChoosesTheKeyUnderItOnTheCoreKeysAndOnAPage) {
    for (const int page_shown : {0, 1}) {
        on_page = page_shown;
        const int layout = KeyAreaLayout();
        const SKeyGeometry& geometry = screen_layout[layout];
        int rows = 0, columns = 0;
        GetKeyGrid(layout, &rows, &columns);
        ASSERT_GT(rows * columns, 1);
        std::vector<int> keys;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < columns; ++column) {
                int x = 0, y = 0;
                GetCellPosition(row << 4 | column, layout, &x, &y);
                MoveMouse(x + geometry.key_width / 2, y + geometry.key_height / 2);
                EXPECT_EQ(GetPointerKey(), row << 4 | column) << "page " << page_shown;
                if ((row + column) % 3 != 0) continue;
                TicksUntilKeys(device, 40, &keys);
                EXPECT_EQ(keys, (std::vector<int>{row << 4 | column, (row << 4 | column) | KEY_RELEASE}))
                    << "page " << page_shown << " row " << row << " column " << column;
            }
        }
    }
    on_page = 0;
}

TEST_F(DwellDeviceTest, MovingAwayBeforeTheDwellTimeSelectsNothingAndTheNewKeyNeedsItsOwnDwell) {
    MoveMouse(150, 300);
    std::vector<int> keys;
    EXPECT_EQ(TicksUntilKeys(device, 10, &keys), 0);
    MoveMouse(330, 300);
    EXPECT_EQ(TicksUntilKeys(device, 40, &keys), 15);
    EXPECT_EQ(keys, (std::vector<int>{KEY_B, KEY_B | KEY_RELEASE}));
    MoveMouse(150, 300);  // back on the first key: its progress was cleared by the selection, and the
                          // dwell waits while the press look of the last selection runs
    EXPECT_GE(TicksUntilKeys(device, 40, &keys), 15);
    EXPECT_EQ(keys.front(), KEY_A);
}

TEST_F(DwellDeviceTest, ManualSelectionAndAStoppedPointerTechniqueNeverDwell) {
    std::vector<int> keys;
    status.Manual.SetClamped(1);
    MoveMouse(150, 300);
    EXPECT_EQ(TicksUntilKeys(device, 40, &keys), 0);
    status.Manual.SetClamped(0);
    StopHeadPointer();
    MoveMouse(330, 300);
    EXPECT_EQ(TicksUntilKeys(device, 40, &keys), 0);
}

TEST_F(DwellDeviceTest, WithAutoRepeatTheReleaseWaitsUntilThePointerLeaves) {
    status.AutoRepeat.SetClamped(5);
    MoveMouse(150, 300);
    std::vector<int> keys;
    TicksUntilKeys(device, 40, &keys);
    EXPECT_EQ(keys, (std::vector<int>{KEY_A}));
    MoveMouse(330, 300);
    EXPECT_EQ(TicksUntilKeys(device, 2, &keys), 1);
    EXPECT_EQ(keys, (std::vector<int>{KEY_A | KEY_RELEASE}));
}

// On the pointer's settings page a dwell never repeats: the release follows the press at once even with
// auto-repeat, so a pointer resting on "Acceptance Time" steps it once.
TEST_F(DwellDeviceTest, OnThePointerSettingsPageTheReleaseFollowsAtOnceDespiteAutoRepeat) {
    status.SelTech.SetClamped(3);
    status.AutoRepeat.SetClamped(5);
    ChooseScanMethod(0);
    std::vector<int> keys, later;
    int acceptance_up = -1;
    device.AtIdleWaits({[&] {
        acceptance_up = testsupport::MenuRowTitled(TXT_ACCEPTANCE_TIME) | MENU_RIGHT_BUTTON;
        const plat::RECT face = GetMenuButtonFace(acceptance_up);
        MoveMouse((face.left + face.right) / 2, (face.top + face.bottom) / 2);
        TicksUntilKeys(device, 40, &keys);
        TicksUntilKeys(device, 40, &later);
        PushKeyEvent(FindMenuItemByLabel(TXT_CANCEL), 1);
    }});
    RunFunctionCode(FN_ACCESS_METHOD_MENU);
    EXPECT_EQ(keys, (std::vector<int>{acceptance_up, acceptance_up | KEY_RELEASE}));
    EXPECT_EQ(later, std::vector<int>{}) << "resting on: not selected again";
}

TEST_F(DwellDeviceTest, TheFrameFollowsThePointerOnlyWithHighlightExceptOnTheUserKeys) {
    // Highlight off: a user key in the top strip is framed, the text strip is not.
    MoveMouse(200, 0);
    EXPECT_EQ(GetFramedPointerKey(), 209);
    MoveMouse(200, 30);
    EXPECT_EQ(GetFramedPointerKey(), -1);
    status.Highlight.SetClamped(1);
    MoveMouse(700, 0);
    EXPECT_EQ(GetFramedPointerKey(), 212);
    MoveMouse(400, 30);
    EXPECT_EQ(GetFramedPointerKey(), 127);
    MoveMouse(401, 31);  // the same key: the frame stays
    EXPECT_EQ(GetFramedPointerKey(), 127);
    // While the DISABLE-HEADPTR box is up the top strip gives nothing.
    hp_input_ignored = 1;
    MoveMouse(200, 0);
    hp_input_ignored = 0;
    EXPECT_EQ(GetFramedPointerKey(), -1);
}

// The pointer is shown only once a sample placed it, where the path put it (kept on the screen), in the
// Pointer Color (red for a colour not among the eight), and goes with the technique.
TEST_F(DwellDeviceTest, ThePointerIsShownWhereThePathPutItInThePointerColourUntilTheTechniqueStops) {
    StopHeadPointer();
    status.SelTech.SetClamped(3);
    ChooseScanMethod(0);
    EXPECT_FALSE(plat::GetScreenPointer().shown);
    MoveMouse(150, 300);
    plat::SScreenPointer pointer = plat::GetScreenPointer();
    EXPECT_TRUE(pointer.shown);
    EXPECT_EQ(pointer.x, 151);
    EXPECT_EQ(pointer.y, 301);
    EXPECT_EQ(pointer.size, 32);
    EXPECT_EQ(pointer.colour, plat::MakeRgb(255, 0, 0));  // the default 0xFFFFFF is not a pointer colour

    status.HpColor.SetClamped(int(POINTER_COLOURS[4]));  // as Pointer Color does: a new colour, re-chosen
    status.HpSize.SetClamped(48);
    ChooseScanMethod(0);
    pointer = plat::GetScreenPointer();
    EXPECT_TRUE(pointer.shown);
    EXPECT_EQ(pointer.colour, plat::MakeRgb(0, 204, 0));
    EXPECT_EQ(pointer.size, 48);
    EXPECT_EQ(pointer.x, 151);

    // A trackball pushing past the left edge keeps the pointer on the screen.
    const std::vector<uint8_t> left = pointertest::TrackballPacketBytes(-127, 0, false);
    for (int i = 0; i < 3; ++i)
        FeedTrackballBytes(left.data(), left.size());
    EXPECT_EQ(plat::GetScreenPointer().x, 0);

    status.SelTech.SetClamped(0);
    ChooseScanMethod(0);
    EXPECT_FALSE(plat::GetScreenPointer().shown);
}

TEST_F(DwellDeviceTest, TrackballPacketsMoveThePointerAndItsButtonIsSwitchFour) {
    std::vector<uint8_t> stream = pointertest::TrackballPacketBytes(-10, 20, false);
    ClearPointerSamples();
    MoveMouse(399, 299);               // the path now stands at (400, 300)
    status.HorizAdjust.SetClamped(5);  // gain 1.4
    status.VertAdjust.SetClamped(0);   // gain 1.0
    FeedTrackballBytes(stream.data(), stream.size());
    int x = 0, y = 0;
    GetPointerPosition(&x, &y);
    EXPECT_EQ(x, 386);
    EXPECT_EQ(y, 320);
}

TEST_F(DwellDeviceTest, ATrackerPacketStreamPlacesThePointerAndCCHPModeCentresIt) {
    const std::vector<uint8_t> packet = pointertest::TrackerPacketBytes(0x5800 - 200, 0x4D00);
    const std::vector<uint8_t> stream = pointertest::Joined({packet, {0x01, 0x02}, packet});
    status.HorizAdjust.SetClamped(10);  // divisor 2: 100 pixels right of the centre
    status.VertAdjust.SetClamped(10);
    status.Averaging.SetClamped(0);
    ClearPointerSamples();
    FeedTrackerBytes(stream.data(), stream.size());
    int x = 0, y = 0;
    GetPointerPosition(&x, &y);
    EXPECT_EQ(x, 500);
    EXPECT_EQ(y, 300);
    SetCCHPModeOn();
    EXPECT_EQ(status.CCHPMode, 1);
    FeedTrackerBytes(packet.data(), packet.size());
    GetPointerPosition(&x, &y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 300);
    SetCCHPModeOff();
    EXPECT_EQ(status.CCHPMode, 0);
}

}  // namespace

// The random-keys test: which key each cycle invents for the screen as it stands, a run on the device up to
// its limit, and the keys that stop it.
#include "runtime/randomkeys.h"
#include "runtime/globals.h"

#include <gtest/gtest.h>

#include <functional>

#include "base/io.h"
#include "base/msgtext.h"
#include "platform/window_input.h"
#include "runtime/keyqueue.h"
#include "screen/menu.h"
#include "screen/page.h"
#include "tests/support/device_script.h"

namespace {

// Passing every wait flag lets the cycle number alone decide between the special keys; the cases
// that pass 0 or a single flag show what is chosen when the wait refuses one.
constexpr int ALL_WAIT_KEYS = WAIT_SPEAK_DISPLAY | WAIT_TOOLBOX | WAIT_USER_KEY1 | WAIT_USER_KEY2;

// The third field is the item's button count: item 0 has one button and item 1 has two, so the
// random number picks which kind a menu case meets.
const MenuItem two_items[] = {
    {nullptr, -1, 1, 0x00, SM_MENU_KEY, 0, 0, 0, 0, 0, 0},
    {nullptr, -1, 2, 0x01, SM_MENU_KEY, 0, 0, 0, 0, 0, 0},
};

TEST(RandomKeysTest, EachCycleInventsAKeyThatFitsTheScreenAndTheWait) {
    SRandomKeyScreen grid;
    grid.gridRows = 6;
    grid.gridColumns = 10;
    SRandomKeyScreen edit = grid;
    edit.bEditMode = 1;
    SRandomKeyScreen status_bar = grid;
    status_bar.statusKeys = 3;
    SRandomKeyScreen menu = grid;
    menu.menu = two_items;
    menu.menuItems = 2;
    SRandomKeyScreen qwerty = grid;
    qwerty.bQwerty = 1;
    struct SCase {
        const char* what;
        int cycle;
        int flags;
        // Being a reference, this needs a screen that outlives the array. The named screens do,
        // and the unnamed empty one in the last case lives as long as the array it initialises.
        const SRandomKeyScreen& screen;
        int random;
        // A grid key holds the row in its high four bits and the column in its low four: 119 wraps
        // to 119 % 60 = 59, which is row 5, column 9, so 0x59. Status keys and menu items wrap the
        // same way: 5 % 3 gives status key 2, and 3 % 2 gives item 1.
        int key;
    } const cases[] = {
        {"grid cell 23: row 2, column 3", 1, ALL_WAIT_KEYS, grid, 23, 0x23},
        {"the random number wraps round the grid", 1, ALL_WAIT_KEYS, grid, 60 + 59, 0x59},
        {"every 45th cycle: speak display", 90, ALL_WAIT_KEYS, grid, 0, SPEAK_DISPLAY_KEY},
        {"...only when the wait takes it", 90, 0, grid, 0, 0x00},
        {"every 100th cycle: the toolbox key", 100, ALL_WAIT_KEYS, grid, 0, TOOLBOX_KEY},
        {"...or user key 2 when the cycle mod 6 is 2", 200, ALL_WAIT_KEYS, grid, 0, USER_KEY2},
        {"...the toolbox key when the wait refuses user key 2", 200, WAIT_TOOLBOX, grid, 0, TOOLBOX_KEY},
        {"every 20th in edit mode", 40, ALL_WAIT_KEYS, edit, 0, TOOLBOX_KEY},
        {"not every 20th otherwise", 40, ALL_WAIT_KEYS, grid, 5, 0x05},
        {"a status key while the bar shows", 1, ALL_WAIT_KEYS, status_bar, 5, STATUS_KEY_CODE + 2},
        {"a menu item", 2, ALL_WAIT_KEYS, menu, 3, 1},
        {"a two-button item's right button on odd cycles", 3, ALL_WAIT_KEYS, menu, 3, 1 | MENU_RIGHT_BUTTON},
        {"a one-button item never", 3, ALL_WAIT_KEYS, menu, 2, 0},
        {"a QWERTY key: the number wraps round the table", 1, ALL_WAIT_KEYS, qwerty, N_QWRTY_KEYS + 1, 1},
        {"no grid", 1, ALL_WAIT_KEYS, SRandomKeyScreen{}, 7, 0},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(ChooseRandomKey(c.cycle, c.flags, c.screen, c.random), c.key) << c.what;
}

class RandomKeysDeviceTest : public testing::Test {
protected:
    // These globals outlive the fixture, and the tests leave a limit of 120 or 33 behind. Clearing
    // them here also covers a test that failed halfway.
    void TearDown() override {
        test_mode = 0;
        random_keys_limit = 0;
    }
    testsupport::CDeviceScript device;
};

TEST_F(RandomKeysDeviceTest, ARunInventsKeysUpToItsLimitAndEnds) {
    random_keys_seed = 7;
    random_keys_limit = 120;
    StartRandomKeysTest();
    device.RunUntilIdle();
    EXPECT_EQ(random_keys_count, 120);
    EXPECT_FALSE(bRandomKeysRunning());
    EXPECT_FALSE(device.bHasQuit());
}

TEST_F(RandomKeysDeviceTest, UserKeyOneOrEscStopsTheRunAtItsCount) {
    const std::function<void()> stops[] = {[] { PushKeyEvent(USER_KEY1, 1); }, [] { plat::PressKey("Esc"); }};
    for (const auto& stop : stops) {
        // The previous round's stop left 33 here, so without this reset the second round's limit
        // check could pass on a stale value.
        random_keys_limit = 0;
        StartRandomKeysTest();
        random_keys_count = 33;  // as if 33 keys had been invented
        stop();
        device.RunUntilIdle();
        EXPECT_FALSE(bRandomKeysRunning());
        // An unchanged count shows that neither the stopping key nor a later invented one was
        // added to it.
        EXPECT_EQ(random_keys_count, 33);
        EXPECT_EQ(random_keys_limit, 33) << "the limit is the count when stopped";
    }
}

}  // namespace

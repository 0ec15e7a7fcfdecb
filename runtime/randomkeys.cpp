// The random-keys test of the debugging menu: keys invented for every wait while the run mode holds its tag.
#include "runtime/randomkeys.h"

#include <cstdio>
#include <cstdlib>

#include "base/Settings.h"
#include "base/io.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "runtime/typedchar.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/page.h"

// Feeds invented keys to whoever waits for input while test_mode holds the test's tag. Each
// request first drains the real key queue for a stop key, then checks the limit, and only then
// counts and chooses a key from a snapshot of the screen. The seed, limit and count are shared
// globals; starting a run resets the count and reseeds the generator but leaves the limit alone.
unsigned short random_keys_seed = 0;
int random_keys_limit = 0;
int random_keys_count = 0;

namespace {

constexpr int SPEAK_DISPLAY_EVERY = 45;
constexpr int TOOLBOX_EVERY = 100;
constexpr int TOOLBOX_EVERY_IN_EDIT_MODE = 20;

// Gathers the global screen state into one value, so that ChooseRandomKey depends on its arguments
// alone.
SRandomKeyScreen ScreenAsItStands() {
    SRandomKeyScreen screen;
    screen.bEditMode = edit_step != 0;
    screen.statusKeys = bStatusBarHasItems() ? status_keys.m_iMenuItems : 0;
    if (in_menu && menutab) {
        screen.menu = menutab->menu_ptr;
        screen.menuItems = menuitems;
    }
    screen.bQwerty = qwerty_shown;
    const int layout = bIsCommMode() ? int(status.Locations) : page_locations;
    GetKeyGrid(layout, &screen.gridRows, &screen.gridColumns);
    return screen;
}

void EndTest() {
    test_mode = 0;
}

// Real input while the test runs: a stop key ends it; anything else is dropped. 1 when it ended.
int bStoppedByUser() {
    // Loops until the queue is empty, so real keys do not pile up during the run.
    for (;;) {
        const int key = PopKeyEvent(1);
        if (key < 0) return 0;
        if (key == USER_KEY1 || (key == 0 && pc_key_pending == PC_ESC)) {
            // The limit outlives the run: stopped after 37 keys, it stays 37 for a restart that
            // does not set it anew.
            random_keys_limit = random_keys_count;
            EndTest();
            return 1;
        }
    }
}

void ShowCounters(int key) {
    char text[48];
    std::snprintf(text, sizeof text, " %d %d %02X ", random_keys_count, random_keys_limit, key & 0xFFFF);
    DrawSmallTextAt(0, 0, 0x000000, 0xFFFFFF, text, 1, 0);
}

}  // namespace

// The periodic keys come first, then the screen's layers in order: status keys, menu, QWERTY,
// grid. A periodic key whose flag is missing falls through to these.
int ChooseRandomKey(int cycle, int flags, const SRandomKeyScreen& screen, int random) {
    if (cycle % SPEAK_DISPLAY_EVERY == 0 && (flags & WAIT_SPEAK_DISPLAY)) return SPEAK_DISPLAY_KEY;
    // The user keys' turn never falls on user key 1, the key that stops the test.
    if (cycle % (screen.bEditMode ? TOOLBOX_EVERY_IN_EDIT_MODE : TOOLBOX_EVERY) == 0) {
        // Picks every third of these turns: in edit mode cycle 20 leaves 2, while 40 and 60 leave
        // 4 and 0 and go to the toolbox.
        if (cycle % 6 == 2 && (flags & WAIT_USER_KEY2)) return USER_KEY2;
        if (flags & WAIT_TOOLBOX) return TOOLBOX_KEY;
    }
    if (screen.statusKeys > 0) return STATUS_KEY_CODE + random % screen.statusKeys;
    if (screen.menu && screen.menuItems > 0) {
        const int item = random % screen.menuItems;
        const bool right_button = screen.menu[item].buttons == 2 && cycle % 2 == 1;
        return right_button ? item | MENU_RIGHT_BUTTON : item;
    }
    if (screen.bQwerty) return random % N_QWRTY_KEYS;
    const int cells = screen.gridRows * screen.gridColumns;
    // Without cells the modulo below would divide by zero.
    if (cells <= 0) return 0;
    const int cell = random % cells;
    // Row in the high bits, column in the low four: with 8 columns, cell 19 is row 2, column 3,
    // giving 0x23.
    return (cell / screen.gridColumns) << 4 | cell % screen.gridColumns;
}

void StartRandomKeysTest() {
    test_mode = RANDOM_KEYS_TEST;
    random_keys_count = 0;
    std::srand(random_keys_seed);
}

int bRandomKeysRunning() {
    return test_mode == RANDOM_KEYS_TEST;
}

int NextRandomKey(int flags) {
    // The running test comes first, so real keys are not taken from the queue when no test is on.
    if (!bRandomKeysRunning() || bStoppedByUser()) return -1;
    if (random_keys_limit > 0 && random_keys_count >= random_keys_limit) {
        EndTest();
        return -1;
    }
    // Counted before choosing, so cycles start at 1; a cycle of 0 would meet every periodic
    // condition.
    ++random_keys_count;
    const int key = ChooseRandomKey(random_keys_count, flags, ScreenAsItStands(), std::rand());
    ShowCounters(key);
    PumpMessage(0, 0);
    return key;
}

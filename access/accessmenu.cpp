// The ACCESS METHOD MENU: the settings page of each kind of access method and the method chooser.
#include "access/accessmenu.h"

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "access/headptr.h"
#include "access/scan.h"
#include "base/Settings.h"
#include "base/io.h"
#include "base/timers.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/display.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/progress.h"

namespace {

// Runs the access-method settings menu and the nested menus that choose another method.
// GetAccessSettingsPage turns the scan settings into a page letter, ShowAccessMethodMenu maps that
// to an item table, and the menu calls a row's handler with MENU_DRAW to paint it or with a select
// action to act. Setting rows write straight into the global status and call ChooseScanMethod;
// access_settings_backup holds the copy that Cancel goes back to. Handlers return nothing, so
// those of the chooser leave their answer in file-level variables and clear in_menu, and the
// function that ran the menu reads it afterwards.
constexpr int FIELD_OF_VIEW_SETTLE_MS = 6000;
// How many idle steps (one message-pump wait each, at most 50 ms) Released waits for its key's release.
constexpr int RELEASE_WAIT_STEPS = 40;

// How a setting is stepped and shown.
enum EShown { SHOWN_TIME, SHOWN_OFF_OR_TIME, SHOWN_NUMBER, SHOWN_OFF_OR_NUMBER, SHOWN_WORDS };

// The accessor is a function called at each use, so the table can be constant and still reach the
// live setting. The limits are applied before a value is stored; step has no part in SHOWN_WORDS
// items.
struct SSettingItem {
    int title;  // text id
    CIntSetting& (*setting)();
    int min;
    int max;
    int step;
    EShown shown;
};

// The settings items, in the order of the handlers below.
const SSettingItem setting_items[] = {
    {TXT_SCANNING_SPEED, []() -> CIntSetting& { return status.ScanSpeed; }, 1, 21, 1, SHOWN_TIME},
    {TXT_ACCEPTANCE_TIME, []() -> CIntSetting& { return status.AccTime; }, 0, 21, 1, SHOWN_TIME},
    {TXT_ACCEPTANCE_TIME, []() -> CIntSetting& { return status.AccTimeHp; }, 2, 21, 1, SHOWN_TIME},
    {TXT_RELEASE_TIME, []() -> CIntSetting& { return status.ReleaseTime; }, 0, 21, 1, SHOWN_TIME},
    {TXT_AUTO_REPEAT, []() -> CIntSetting& { return status.AutoRepeat; }, 0, 21, 1, SHOWN_OFF_OR_TIME},
    {TXT_ACTIVATION_DELAY, []() -> CIntSetting& { return status.ActivationDelay; }, 0, 21, 1,
     SHOWN_OFF_OR_TIME},
    {TXT_CANCEL_TIME, []() -> CIntSetting& { return status.ScanResetTime; }, 0, 30, 5, SHOWN_OFF_OR_NUMBER},
    {TXT_NUMBER_OF_RESCANS, []() -> CIntSetting& { return status.Rescans; }, 0, 10, 1, SHOWN_NUMBER},
    {TXT_PREDICTIVE_SELECTION, []() -> CIntSetting& { return status.PredSel; }, 0, 1, 1, SHOWN_WORDS},
    {TXT_SCAN_AUTO_RESTART, []() -> CIntSetting& { return status.AutoRestart; }, 0, 1, 1, SHOWN_WORDS},
    {TXT_USE_SCREEN_AS_SWITCH, []() -> CIntSetting& { return status.ScreenAsSwitch; }, 0, 1, 1, SHOWN_WORDS},
    {TXT_HIGHLIGHT_KEYS, []() -> CIntSetting& { return status.Highlight; }, 0, 1, 1, SHOWN_WORDS},
    {TXT_SELECTION_TYPE, []() -> CIntSetting& { return status.Manual; }, 0, 1, 1, SHOWN_WORDS},
    {TXT_ACTIVATE_USER_KEYS, []() -> CIntSetting& { return status.HPUserKeys; }, 0, 1, 1, SHOWN_WORDS},
    {TXT_HORIZONTAL_ADJUST, []() -> CIntSetting& { return status.HorizAdjust; }, 0, 10, 1, SHOWN_NUMBER},
    {TXT_VERTICAL_ADJUST, []() -> CIntSetting& { return status.VertAdjust; }, 0, 10, 1, SHOWN_NUMBER},
    {TXT_AVERAGING, []() -> CIntSetting& { return status.Averaging; }, 1, 5, 1, SHOWN_NUMBER},
    {TXT_ACTIVATE_KEY_WHEN, []() -> CIntSetting& { return status.UseKeyRelease; }, 0, 1, 1, SHOWN_WORDS},
};
// These values index setting_items, so a new entry must go in the same place in both lists. For
// example CANCEL_TIME is 6 and setting_items[6] is ScanResetTime; an entry added above it in one
// list alone would make that row change another setting.
enum {
    SPEED,
    ACC,
    ACC_HP,
    RELEASE,
    REPEAT,
    DELAY,
    CANCEL_TIME,
    RESCANS,
    PRED_SEL,
    RESTART,
    SCREEN_SWITCH,
    HIGHLIGHT,
    MANUAL,
    HP_USER_KEYS,
    HORIZ,
    VERT,
    AVERAGING,
    KEY_RELEASE_ITEM
};

CSettings access_settings_backup;

// Reads the setting again instead of taking a value, so what is drawn after a step is the stored,
// limited value. Text longer than 15 characters is cut to fit the buffer.
void ShowSettingValue(const SSettingItem& item, int key) {
    const int value = item.setting();
    char text[16];
    switch (item.shown) {
        case SHOWN_TIME:
            std::snprintf(text, sizeof text, "%s", GetScanTimeLabel(value));
            break;
        case SHOWN_OFF_OR_TIME:
            std::snprintf(text, sizeof text, "%s", value ? GetScanTimeLabel(value) : TXT[value_text_ids[0]]);
            break;
        case SHOWN_OFF_OR_NUMBER:
            if (value) {
                std::snprintf(text, sizeof text, "%d", value);
            } else {
                std::snprintf(text, sizeof text, "%s", TXT[value_text_ids[0]]);
            }
            break;
        case SHOWN_NUMBER:
            std::snprintf(text, sizeof text, "%d", value);
            break;
        case SHOWN_WORDS: {
            // The word of the button that matches the value: left for 0, right for 1.
            if (!menutab) return;
            // The words come from the row of the menu now in menutab, found by its key, so the
            // same code serves rows with different words: HIGHLIGHT shows the default pair, MANUAL
            // the pair passed to Words.
            const MenuItem& row = menutab->menu_ptr[FindMenuItemByKey(key, SM_MENU_KEY)];
            std::snprintf(text, sizeof text, "%s", TXT[value ? row.label2 : row.label1]);
            break;
        }
    }
    DrawKeyValue(key, text);
}

// A menu handler receives just an action and a key, so the item index is a template argument and
// each item gets its own function. MENU_SELECT steps up or stores 1, MENU_SELECT_LEFT steps down
// or stores 0, and other actions, drawing among them, go straight to showing the value.
template <int ITEM>
void OnSettingItem(int action, int key) {
    const SSettingItem& item = setting_items[ITEM];
    if (action == MENU_SELECT || action == MENU_SELECT_LEFT) {
        int value = item.setting();
        if (item.shown == SHOWN_WORDS) {
            value = action == MENU_SELECT ? 1 : 0;
        } else {
            value += action == MENU_SELECT ? item.step : -item.step;
        }
        // Stepping stops at the limits without wrapping: Cancel Time at 30 plus its step of 5
        // gives 35 and is stored as 30.
        if (value < item.min) value = item.min;
        if (value > item.max) value = item.max;
        item.setting().SetClamped(value);
        ChooseScanMethod(0);
    }
    ShowSettingValue(item, key);
}

// "Activate Key When": Released takes effect only once the release of the key that chose it has reached the
// key ring, so that release does not act as a selection. The PC keys (Enter) post no release: the wait is
// bounded. In the random-keys test the row changes nothing.
void OnActivateKeyWhen(int action, int key) {
    if (test_mode == RANDOM_KEYS_TEST) action = MENU_DRAW;
    // Waits just for the change from Pushed to Released. With 40 steps of at most 50 ms the wait
    // ends after about two seconds, or sooner when the release is queued or the device is
    // quitting.
    if (action == MENU_SELECT && !status.UseKeyRelease)
        for (int step = 0; step < RELEASE_WAIT_STEPS && !bIsReleaseQueued() && !bIsDeviceQuitting(); ++step)
            RunIdleStep(1);
    OnSettingItem<KEY_RELEASE_ITEM>(action, key);
}

// Steps through POINTER_COLOURS by index, although status stores the colour itself. HpColorIndex
// gives 3 for a colour that is not in the table, so the first step from such a colour lands on 4
// or 2.
void OnPointerColour(int action, int) {
    int index = HpColorIndex(plat::COLORREF(int(status.HpColor)));
    if (action == MENU_SELECT || action == MENU_SELECT_LEFT) {
        index += action == MENU_SELECT ? 1 : -1;
        index = index < 0 ? 0 : index > 7 ? 7 : index;
        status.HpColor.SetClamped(int(POINTER_COLOURS[index]));
        ChooseScanMethod(0);
    }
    FillScreenRect(379, 457, 421, 475, 0x000000);
    FillScreenRect(380, 458, 420, 474, POINTER_COLOURS[HpColorIndex(plat::COLORREF(int(status.HpColor)))]);
}

// The head tracker is sent the new field of view and takes a while to settle on it: the technique is chosen
// again with the head pointer stopped, under "Please Wait...".
void SettleFieldOfView() {
    // Callers must store the new field of view first, because SendFieldOfView takes it from
    // status. The popup object lives to the end of the function and so covers the six-second
    // delay, which runs even if the tracker's port is closed and nothing was sent.
    ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
    StopHeadPointer();
    SendFieldOfView();
    ChooseScanMethod(0);
    DelayMs(FIELD_OF_VIEW_SETTLE_MS);
}

void OnFieldOfView(int action, int key) {
    if (action == MENU_SELECT || action == MENU_SELECT_LEFT) {
        const int value = status.FieldOfView + (action == MENU_SELECT ? 1 : -1);
        // A step past either end is dropped here, not clamped, so pressing on at 0 or 2 does not
        // cost another settling wait.
        if (value >= 0 && value <= 2 && value != status.FieldOfView) {
            status.FieldOfView.SetClamped(value);
            SettleFieldOfView();
        }
    }
    DrawKeyValue(key, TXT[TXT_LOW + status.FieldOfView]);
}

void OnModifyScanPattern(int action, int) {
    if (action == MENU_DRAW) return;
    EditScanPattern(0);
    RefreshMenuScreen();
}

// OK has nothing to save: the rows stored their changes as they were made.
void OnAccessOk(int action, int) {
    if (action == MENU_DRAW) return;
    in_menu = 0;
}

void OnAccessCancel(int action, int) {
    // Drawing the Cancel row also paints the current method's name, so the name is refreshed along
    // with the page. Prompt and name are joined and then split at the first newline into two lines
    // of text.
    if (action == MENU_DRAW) {
        char name[160];
        GetAccessMethodName(FindCurrentAccessMethod(), name, sizeof name);
        const std::string text = std::string(TXT[TXT_CURRENT_ACCESS_METHOD]) + name;
        FillScreenRect(289, 146, 799, 237, KEY_AREA_GREY);
        const size_t line_break = text.find('\n');
        DrawSmallTextAt(299, 170, 0, KEY_AREA_GREY, text.substr(0, line_break).c_str(), 0, 0);
        DrawSmallTextAt(299, 196, 0, KEY_AREA_GREY, text.substr(line_break + 1).c_str(), 0, 0);
        return;
    }
    in_menu = 0;
    // The comparison must come before CopyFrom, which makes the two values equal.
    const bool fieldOfViewChanged = status.FieldOfView != access_settings_backup.FieldOfView;
    status.CopyFrom(access_settings_backup);
    // SelTech is tested after the restore, so the technique being returned to decides whether the
    // tracker must settle again. SettleFieldOfView chooses the scan method itself, hence the early
    // return.
    if (status.SelTech == 3 && fieldOfViewChanged) {
        SettleFieldOfView();
        return;
    }
    ChooseScanMethod(0);
}

void OnBluetoothSwitch(int action, int) {
    if (action != MENU_SELECT) return;
    ShowBluetoothSwitchMenu();
    RefreshMenuScreen();
}

void OnChooseMethod(int action, int) {
    if (action == MENU_DRAW) {
        if ((status.Locations == 2 || status.Locations == 4) && status.SelTech == 4)
            status.SelTech.SetClamped(1);
        return;
    }
    const int method = ChooseAccessMethod();
    if (method < 0) return;
    ApplyAccessMethod(method);
    StopKeyTimer();  // a key repeating under the old method stops with it
    ChooseScanMethod(0);
    // in_menu is set again by now, so this call swaps the page under the running menu and leaves
    // the backup alone. Cancel on the new page therefore takes back the change of method too.
    ShowAccessMethodMenu();
}

constexpr MenuItem Numeric(MenuHandler handler, int title, uint8_t key) {
    return MenuItem{handler, title, 2, key, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0};
}
// off must be the word for 0 and on the word for 1, whatever they say: ShowSettingValue picks the
// label by the value, and OnSettingItem stores 0 for the left button.
constexpr MenuItem Words(MenuHandler handler, int title, uint8_t key, int off = TXT_OFF, int on = TXT_ON) {
    return MenuItem{handler, title, 2, key, SM_MENU_KEY, off, on, 0, 0, 0, 0};
}
constexpr MenuItem CHOOSE = {
    OnChooseMethod, -1, 1, 0x00, WIDE, TXT_CHOOSE_DIFFERENT_ACCESS_METHOD, 0, 0, 0, 0, 0};
constexpr MenuItem MODIFY_PATTERN = {
    OnModifyScanPattern, -1, 1, 0x16, WIDE, TXT_MODIFY_SCAN_PATTERN, 0, 0, 0, 0, 0};
constexpr MenuItem OK_ITEM = {OnAccessOk, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0};
constexpr MenuItem CANCEL_ITEM = {OnAccessCancel, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0};
// The last item of the switch pages, counted only while a Bluetooth module is set up.
constexpr MenuItem BT_SWITCH_ITEM = {
    OnBluetoothSwitch, -1, 1, 0x36, WIDE, TXT_BLUETOOTH_SWITCH, 0, 0, 0, 0, 0};

// Every page begins with CHOOSE (ACCESS_PAGE_CHOOSE_METHOD).
const MenuItem page_a[] = {
    CHOOSE,
    Numeric(OnSettingItem<SPEED>, TXT_SCANNING_SPEED, 0x10),
    Numeric(OnSettingItem<ACC>, TXT_ACCEPTANCE_TIME, 0x20),
    Numeric(OnSettingItem<RELEASE>, TXT_RELEASE_TIME, 0x30),
    Numeric(OnSettingItem<REPEAT>, TXT_AUTO_REPEAT, 0x40),
    Words(OnSettingItem<PRED_SEL>, TXT_PREDICTIVE_SELECTION, 0x13),
    Numeric(OnSettingItem<DELAY>, TXT_ACTIVATION_DELAY, 0x23),
    Words(OnSettingItem<RESTART>, TXT_SCAN_AUTO_RESTART, 0x33),
    Numeric(OnSettingItem<RESCANS>, TXT_NUMBER_OF_RESCANS, 0x43),
    MODIFY_PATTERN,
    Words(OnSettingItem<SCREEN_SWITCH>, TXT_USE_SCREEN_AS_SWITCH, 0x26),
    OK_ITEM,
    CANCEL_ITEM,
    BT_SWITCH_ITEM,
};
const MenuItem page_b[] = {
    CHOOSE,
    Numeric(OnSettingItem<SPEED>, TXT_SCANNING_SPEED, 0x10),
    Numeric(OnSettingItem<ACC>, TXT_ACCEPTANCE_TIME, 0x20),
    Numeric(OnSettingItem<RELEASE>, TXT_RELEASE_TIME, 0x30),
    Numeric(OnSettingItem<REPEAT>, TXT_AUTO_REPEAT, 0x40),
    Words(OnSettingItem<PRED_SEL>, TXT_PREDICTIVE_SELECTION, 0x13),
    Words(OnSettingItem<RESTART>, TXT_SCAN_AUTO_RESTART, 0x23),
    Words(OnSettingItem<SCREEN_SWITCH>, TXT_USE_SCREEN_AS_SWITCH, 0x33),
    MODIFY_PATTERN,
    OK_ITEM,
    CANCEL_ITEM,
    BT_SWITCH_ITEM,
};
// The page for SelTech 2 without ScanMode1 when ScanType is not 1. It has no scanning speed row,
// so Acceptance Time starts at 0x10.
const MenuItem page_c[] = {
    CHOOSE,
    Numeric(OnSettingItem<ACC>, TXT_ACCEPTANCE_TIME, 0x10),
    Numeric(OnSettingItem<RELEASE>, TXT_RELEASE_TIME, 0x20),
    Numeric(OnSettingItem<REPEAT>, TXT_AUTO_REPEAT, 0x30),
    Words(OnSettingItem<PRED_SEL>, TXT_PREDICTIVE_SELECTION, 0x13),
    Words(OnSettingItem<RESTART>, TXT_SCAN_AUTO_RESTART, 0x23),
    Numeric(OnSettingItem<CANCEL_TIME>, TXT_CANCEL_TIME, 0x33),
    MODIFY_PATTERN,
    OK_ITEM,
    CANCEL_ITEM,
    BT_SWITCH_ITEM,
};
const MenuItem page_d[] = {
    CHOOSE,
    Numeric(OnSettingItem<SPEED>, TXT_SCANNING_SPEED, 0x10),
    Numeric(OnSettingItem<ACC>, TXT_ACCEPTANCE_TIME, 0x20),
    Numeric(OnSettingItem<RELEASE>, TXT_RELEASE_TIME, 0x30),
    Numeric(OnSettingItem<REPEAT>, TXT_AUTO_REPEAT, 0x40),
    Words(OnSettingItem<PRED_SEL>, TXT_PREDICTIVE_SELECTION, 0x13),
    Words(OnSettingItem<RESTART>, TXT_SCAN_AUTO_RESTART, 0x23),
    Numeric(OnSettingItem<CANCEL_TIME>, TXT_CANCEL_TIME, 0x33),
    MODIFY_PATTERN,
    OK_ITEM,
    CANCEL_ITEM,
    BT_SWITCH_ITEM,
};
// Shown whenever SelTech is 2 and ScanMode1 is set, whatever ScanType says. Unlike the other
// two-switch pages it has no rows for auto restart, cancel time or the scan pattern.
const MenuItem page_e[] = {
    CHOOSE,
    Numeric(OnSettingItem<SPEED>, TXT_SCANNING_SPEED, 0x10),
    Numeric(OnSettingItem<ACC>, TXT_ACCEPTANCE_TIME, 0x20),
    Numeric(OnSettingItem<RELEASE>, TXT_RELEASE_TIME, 0x30),
    Numeric(OnSettingItem<REPEAT>, TXT_AUTO_REPEAT, 0x40),
    Words(OnSettingItem<PRED_SEL>, TXT_PREDICTIVE_SELECTION, 0x13),
    Numeric(OnSettingItem<DELAY>, TXT_ACTIVATION_DELAY, 0x23),
    Words(OnSettingItem<MANUAL>, TXT_SELECTION_TYPE, 0x33, TXT_AUTO_731, TXT_MANUAL),
    OK_ITEM,
    CANCEL_ITEM,
    BT_SWITCH_ITEM,
};
const MenuItem page_f[] = {
    CHOOSE,
    Numeric(OnSettingItem<SPEED>, TXT_SCANNING_SPEED, 0x10),
    Numeric(OnSettingItem<ACC>, TXT_ACCEPTANCE_TIME, 0x20),
    Numeric(OnSettingItem<RELEASE>, TXT_RELEASE_TIME, 0x30),
    Numeric(OnSettingItem<REPEAT>, TXT_AUTO_REPEAT, 0x40),
    Words(OnSettingItem<PRED_SEL>, TXT_PREDICTIVE_SELECTION, 0x13),
    Words(OnSettingItem<MANUAL>, TXT_SELECTION_TYPE, 0x23, TXT_AUTO_731, TXT_MANUAL),
    Numeric(OnSettingItem<DELAY>, TXT_ACTIVATION_DELAY, 0x33),
    Numeric(OnSettingItem<RESCANS>, TXT_NUMBER_OF_RESCANS, 0x43),
    OK_ITEM,
    CANCEL_ITEM,
    BT_SWITCH_ITEM,
};
// Acceptance time here is AccTimeHp, with a minimum of 2, not AccTime. Field of View must stay the
// last row, because ShowAccessMethodMenu hides it by counting one item fewer.
const MenuItem page_g[] = {
    CHOOSE,
    Numeric(OnSettingItem<ACC_HP>, TXT_ACCEPTANCE_TIME, 0x10),
    Numeric(OnSettingItem<HORIZ>, TXT_HORIZONTAL_ADJUST, 0x20),
    Numeric(OnSettingItem<VERT>, TXT_VERTICAL_ADJUST, 0x30),
    Numeric(OnSettingItem<REPEAT>, TXT_AUTO_REPEAT, 0x40),
    Words(OnSettingItem<PRED_SEL>, TXT_PREDICTIVE_SELECTION, 0x13),
    Words(OnSettingItem<MANUAL>, TXT_SELECTION_TYPE, 0x23, TXT_AUTO_731, TXT_MANUAL),
    Numeric(OnPointerColour, TXT_POINTER_COLOR, 0x33),
    Words(OnSettingItem<HP_USER_KEYS>, TXT_ACTIVATE_USER_KEYS, 0x43),
    Numeric(OnSettingItem<AVERAGING>, TXT_AVERAGING, 0x16),
    Words(OnSettingItem<HIGHLIGHT>, TXT_HIGHLIGHT_KEYS, 0x26),
    OK_ITEM,
    CANCEL_ITEM,
    Numeric(OnFieldOfView, TXT_FIELD_OF_VIEW, 0x36),
};
const MenuItem page_h[] = {
    CHOOSE,
    Numeric(OnSettingItem<ACC>, TXT_ACCEPTANCE_TIME, 0x10),
    Numeric(OnSettingItem<RELEASE>, TXT_RELEASE_TIME, 0x20),
    Words(OnActivateKeyWhen, TXT_ACTIVATE_KEY_WHEN, 0x30, TXT_PUSHED, TXT_RELEASED),
    Numeric(OnSettingItem<REPEAT>, TXT_AUTO_REPEAT, 0x40),
    Words(OnSettingItem<PRED_SEL>, TXT_PREDICTIVE_SELECTION, 0x13),
    OK_ITEM,
    CANCEL_ITEM,
};

// The items of a switch page: "BlueTooth Switch", the last, only while a module is set up.
int SwitchPageItems(size_t size) {
    // Works by position alone: page_a has 14 items, so 13 are run without a module and the last
    // stays hidden. A row placed after BT_SWITCH_ITEM would be hidden in its place.
    return int(size) - (bt_module_ok ? 0 : 1);
}

// ---- The chooser ----

int chooser_result = -1;
int chooser_first = 0;  // the method of the list's first key
std::vector<MenuItem> chooser_items;

void OnChooserCancel(int action, int) {
    if (action == MENU_DRAW) return;
    chooser_result = -1;
    in_menu = 0;
}

template <int SLOT>
void OnMethodKey(int action, int key) {
    // A key's method is the first method of the list plus the key's slot: in the list that starts
    // at 13, slot 2 is method 15.
    const int method = chooser_first + SLOT;
    if (action == MENU_DRAW) {
        char name[160];
        GetAccessMethodName(method, name, sizeof name);
        DrawKeyText(key, WIDE, name, 1, 0, 0);
        return;
    }
    chooser_result = method;
    in_menu = 0;
}

// Enough for 12 keys, the length of the longest lists ChooseAccessMethod passes. ShowMethodList
// indexes this array by key position, so a longer list needs more instances here first.
const MenuHandler method_key_handlers[] = {
    OnMethodKey<0>, OnMethodKey<1>, OnMethodKey<2>, OnMethodKey<3>, OnMethodKey<4>,  OnMethodKey<5>,
    OnMethodKey<6>, OnMethodKey<7>, OnMethodKey<8>, OnMethodKey<9>, OnMethodKey<10>, OnMethodKey<11>,
};

int ShowMethodList(int first, const std::vector<uint8_t>& keys, bool bMore);

void OnMoreMethods(int action, int) {
    if (action == MENU_DRAW) return;
    chooser_result = -2;
    in_menu = 0;
}

// A list of method keys, each two cells wide so that a long name ("1 Switch Auto Scan, Row/Column, Extra
// Hit") is shown whole; -2 when "More Items" was chosen.
int ShowMethodList(int first, const std::vector<uint8_t>& keys, bool bMore) {
    MenuStateSaver saver;
    saver.Save(1);
    chooser_first = first;
    chooser_items.clear();
    for (size_t i = 0; i < keys.size(); ++i)
        chooser_items.push_back(MenuItem{method_key_handlers[i], -1, 1, keys[i], WIDE, -1, 0, 0, 0, 0, 0});
    if (bMore)
        chooser_items.push_back(MenuItem{OnMoreMethods, -1, 1, 0x46, BUTTON, TXT_MORE_ITEMS, 0, 0, 0, 0, 0});
    chooser_items.push_back(MenuItem{OnChooserCancel, -1, 1, 0x48, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0});
    // The list is complete before its address is taken, since a later push_back could move the
    // items and leave the header pointing at freed memory.
    const MenuHeader header{MENU_ID_ACCESS_METHOD_LIST, chooser_items.data()};
    // Reset before the menu runs, so that leaving it without a handler setting a result reads as
    // cancelled and not as the previous choice.
    chooser_result = -1;
    RunMenuById(&header, int(chooser_items.size()), 0, 0, 1, 0);
    return chooser_result;
}

int kind_choice = -1;
template <int KIND>
void OnKindItem(int action, int) {
    if (action == MENU_DRAW) return;
    kind_choice = KIND;
    in_menu = 0;
}
const MenuItem kind_items[] = {
    {OnKindItem<ACCESS_KIND_TOUCH>, -1, 1, 0x03, WIDE, TXT_TOUCH, 0, 0, 0, 0, 0},
    {OnKindItem<ACCESS_KIND_ONE_SWITCH>, -1, 1, 0x13, WIDE, TXT_1_SWITCH, 0, 0, 0, 0, 0},
    {OnKindItem<ACCESS_KIND_TWO_SWITCH>, -1, 1, 0x23, WIDE, TXT_2_SWITCH, 0, 0, 0, 0, 0},
    {OnKindItem<ACCESS_KIND_HEADPOINTING>, -1, 1, 0x33, WIDE, TXT_HEADPOINTING_JOYSTICK, 0, 0, 0, 0, 0},
    {OnKindItem<-1>, -1, 1, 0x48, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
};
// Catches a missing or extra row, not a wrong order. The order must follow EAccessKindItem, whose
// values are the row numbers.
static_assert(std::size(kind_items) == ACCESS_KIND_ITEMS);

}  // namespace

// For SelTech 2, ScanMode1 is tested first, so ScanType matters there just when ScanMode1 is 0:
// with ScanType 1 that gives 'D'. The letters must stay within 'A' to 'H', since
// ShowAccessMethodMenu uses them as an index.
char GetAccessSettingsPage() {
    switch (int(status.SelTech)) {
        case 1:
            return status.ScanType == 2 ? 'B' : 'A';
        case 2:
            return status.ScanMode1 ? 'E' : status.ScanType == 1 ? 'D' : 'C';
        case 4:
            return 'F';
        case 3:
            return 'G';
        default:
            return 'H';
    }
}

// Asks for the kind first and then, except for touch, for a method of that kind. The lists share
// one run of indexes: 0 is touch, 1 to 12 and 13 to 19 one switch, 20 to 31 two switches, 32 to 34
// headpointing. A method added to a list therefore shifts the starting numbers of the lists after
// it.
int ChooseAccessMethod() {
    kind_choice = -1;
    {
        MenuStateSaver saver;
        saver.Save(1);
        const MenuHeader header{MENU_ID_ACCESS_KIND, kind_items};
        RunMenuById(&header, int(std::size(kind_items)), 0, 0, 1, 0);
    }
    switch (kind_choice) {
        case ACCESS_KIND_TOUCH:
            return 0;
        case ACCESS_KIND_ONE_SWITCH: {
            // More Items leads from either list to the other until a method or Cancel is chosen.
            for (;;) {
                int result = ShowMethodList(
                    1, {0x00, 0x10, 0x20, 0x30, 0x03, 0x13, 0x23, 0x33, 0x06, 0x16, 0x26, 0x36}, true);
                if (result != -2) return result;
                result = ShowMethodList(13, {0x00, 0x10, 0x20, 0x30, 0x03, 0x13, 0x23}, true);
                if (result != -2) return result;
            }
        }
        case ACCESS_KIND_TWO_SWITCH:
            return ShowMethodList(
                20, {0x00, 0x10, 0x20, 0x30, 0x40, 0x03, 0x13, 0x23, 0x33, 0x43, 0x06, 0x16}, false);
        case ACCESS_KIND_HEADPOINTING:
            return ShowMethodList(32, {0x03, 0x13, 0x23}, false);
        default:
            return -1;
    }
}

void ShowAccessMethodMenu() {
    if (status.SelTech != 1 && status.SelTech != 2 && status.SelTech != 3 && status.SelTech != 4)
        status.SelTech.SetClamped(0);
    if (status.SelTech == 4 && (status.Locations == 2 || status.Locations == 4)) status.SelTech.SetClamped(1);
    // Taken after the corrections above, so Cancel returns to the corrected settings, and skipped
    // while a menu is open, so the copy still dates from the first opening.
    if (!in_menu) access_settings_backup.CopyFrom(status);
    // In the order of the page letters, because the letter minus 'A' is the index: 'C' is entry 2.
    // The array is static since menutab may keep pointing at an entry after this function has
    // returned.
    static constexpr MenuHeader pages[] = {
        {MENU_ID_ACCESS_ONE_SWITCH_AUTO, page_a},
        {MENU_ID_ACCESS_ONE_SWITCH_STEP, page_b},
        {MENU_ID_ACCESS_TWO_SWITCH_STEP, page_c},
        {MENU_ID_ACCESS_TWO_SWITCH_HOLD, page_d},
        {MENU_ID_ACCESS_TWO_SWITCH_DIRECTED, page_e},
        {MENU_ID_ACCESS_JOYSTICK, page_f},
        {MENU_ID_ACCESS_POINTER, page_g},
        {MENU_ID_ACCESS_TOUCH, page_h},
    };
    const char page = GetAccessSettingsPage();
    const MenuHeader& header = pages[page - 'A'];
    int count = int(std::size(page_h));
    switch (page) {
        case 'A':
            count = SwitchPageItems(std::size(page_a));
            break;
        case 'B':
            count = SwitchPageItems(std::size(page_b));
            break;
        case 'C':
            count = SwitchPageItems(std::size(page_c));
            break;
        case 'D':
            count = SwitchPageItems(std::size(page_d));
            break;
        case 'E':
            count = SwitchPageItems(std::size(page_e));
            break;
        case 'F':
            count = SwitchPageItems(std::size(page_f));
            break;
        case 'G':
            // Field of View (the last item) belongs to the internal tracker only.
            count = int(std::size(page_g)) - (status.Tracker ? 0 : 1);
            break;
        default:
            break;
    }
    if (in_menu) {
        // The chooser picked a method: its page replaces the current one.
        menutab = &header;
        menuitems = count;
        RefreshMenuScreen();
        return;
    }
    RunMenu(&header, count, JoinPromptsById(TXT_ACCESS_METHOD_MENU, TXT_CHOOSE_ACCESS_METHOD_THEN), 1, 1, 0);
}

// Every device menu can be left by a touch or switch user: it has a Cancel, OK or exit row that scanning
// visits, and choosing that row closes the menu; its value rows step down with a down arrow on the left and
// up with an up arrow on the right. Each menu is reached as a user reaches it (a function code,
// then the rows that lead to it), checked, and every menu on the way is left again by its own exit row.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "access/accessmenu.h"
#include "access/mouse.h"
#include "access/scan.h"
#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "base/txt_ids.h"
#include "links/BTDeviceList.h"
#include "links/BTMenus.h"
#include "links/BTModule.h"
#include "links/BTPairMenus.h"
#include "links/BTTestMenu.h"
#include "links/aircard.h"
#include "links/btphone.h"
#include "links/irlearn.h"
#include "links/irmenus.h"
#include "links/phone.h"
#include "links/phonemenus.h"
#include "menus/diagnostics.h"
#include "menus/feedback.h"
#include "platform/window_input.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/activityeditor.h"
#include "screen/areamenu.h"
#include "screen/colorpicker.h"
#include "screen/editmenus.h"
#include "screen/filebrws.h"
#include "screen/inserttool.h"
#include "screen/keyedit.h"
#include "screen/keygrid.h"
#include "screen/manageactivities.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "screen/pageedit.h"
#include "screen/store.h"
#include "screen/tutor_search.h"
#include "screen/vscene.h"
#include "speech/Digspch.h"
#include "speech/mp3player.h"
#include "speech/speech.h"
#include "tests/phone/quiet_phone.h"
#include "tests/support/bt_module_peer.h"
#include "tests/support/device_script.h"
#include "tests/support/prompt_script.h"
#include "tests/support/testsupport.h"
#include "vocab/iconpred.h"

namespace {

using testsupport::CDeviceScript;

// The rows that leave a menu, in the order a user who wants out would take them.
constexpr int EXIT_TEXTS[] = {TXT_CANCEL, TXT_NO, TXT_OK, TXT_EXIT};

// Tries the texts in the order of EXIT_TEXTS, so a menu with both Cancel and OK is left by its
// Cancel. Returns -1 when the open menu has none of them. The callers make sure that a menu is
// open first.
int ExitRowOfOpenMenu() {
    for (const int text : EXIT_TEXTS) {
        const int row = FindMenuItemByLabel(text);
        // The upper bound keeps the result usable as an index into the rows the menu has now.
        if (row >= 0 && row < menuitems) return row;
    }
    return -1;
}

// Whether scanning frames a cell whose press chooses the row: the scan visits the marked cells of the menu's
// scan grid.
bool bScanReaches(int row) {
    // Walks the grid cell by cell, with a cell coded as row << 4 | column: row 4, column 8 is
    // 0x48. A cell counts only if it is marked in pred_keys and its press leads to the wanted row,
    // so an unmarked cell that belongs to the row does not help. It reads the state of the menu
    // now open and must run before that menu closes.
    int rows = 0, columns = 0;
    GetMenuScanGrid(&rows, &columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (pred_keys[r << 4 | c] && MenuButtonScannedOnKey(r << 4 | c) == row) return true;
    return false;
}

// A value row's two buttons step its value down (left) and up (right): a down and an up arrow, or a left
// and a right one.
bool bArrowsPointTheWayTheyStep(const MenuItem& item) {
    // The range test relies on the arrow texts having consecutive ids, with up first and right
    // last.
    const auto arrow = [](int text) { return text >= TXT_ARROW_UP && text <= TXT_ARROW_RIGHT; };
    // Rows without two buttons, and rows with two buttons but no arrow on either, have no
    // direction to judge and pass.
    if (item.buttons != 2 || (!arrow(item.label1) && !arrow(item.label2))) return true;
    // A row with an arrow on one button and a word on the other fails here, as does a pair that
    // mixes the two axes or is the wrong way round.
    return (item.label1 == TXT_ARROW_DOWN && item.label2 == TXT_ARROW_UP) ||
           (item.label1 == TXT_ARROW_LEFT && item.label2 == TXT_ARROW_RIGHT);
}

// Gives one line per row for the failure messages: index, cell, title and button texts. The result
// is empty when no menu table is set.
std::string DescribeOpenMenu() {
    std::string text;
    for (int row = 0; menutab && row < menuitems; ++row) {
        const MenuItem& item = menutab->menu_ptr[row];
        char line[160];
        // A negative title id prints as nothing and a first button id of 0 or less as a dash, so
        // neither is used as an index into TXT. A line longer than the buffer is cut short by
        // snprintf.
        std::snprintf(line, sizeof line, "  %2d (%d,%d)%s [%s] %s%s%s\n", row, item.key >> 4, item.key & 15,
                      item.y ? " at pixels" : "", item.label >= 0 ? TXT[item.label] : "",
                      item.label1 > 0 ? TXT[item.label1] : "-", item.buttons == 2 ? " / " : "",
                      item.buttons == 2 ? TXT[item.label2] : "");
        text += line;
    }
    return text;
}

// How a user reaches a menu: a way in (a function code or the routine behind it), then the input given at
// the waits on the way (rows chosen by their button texts, keys, PC keys).
using Step = std::function<void()>;
// The name serves both as the trace in failures and as the key for WayTo. The id tells WalkStep
// when the menu has been reached, and the path may be empty when the way in opens the menu
// directly.
struct SMenuWay {
    const char* name;
    int id;
    Step open;
    std::vector<Step> path = {};
};

// Gives back a step to be run later; nothing is opened while the table of ways is being built.
Step Code(int code) {
    return [code] { RunFunctionCode(code); };
}
// The text is looked up when the step runs, not when the way is written down, since the row can be
// found only once its menu is open.
Step Row(int text) {
    return [text] { PushKeyEvent(FindMenuItemByLabel(text), 1); };
}
// For rows that have no fixed text to search for, such as list entries: the index itself is the
// key pushed.
Step Item(int index) {
    return [index] { PushKeyEvent(index, 1); };
}

// What a walk saw of the menu it looked for.
struct SWalk {
    // Stays null until the menu with the wanted id is met. Later waits compare menutab with this
    // pointer to see whether that same menu is still open.
    const MenuHeader* target = nullptr;
    // Holds -1 both when the menu was not reached and when it has no exit row, so target has to be
    // checked first.
    int exit_row = -1;
    bool scan_reaches_exit = false;
    bool left = false;
    std::string rows;
    std::vector<MenuItem> items;  // the menu's rows as it showed them
    std::string seen;             // the ids of the menus met on the way
    size_t next_step = 0;
};

// One step at each wait of the device: on the way to the menu, choose the next row; at the menu, look at it
// and choose its exit; on the way back, leave whatever is open.
void WalkStep(const SMenuWay& way, SWalk* walk) {
    // Menu ids and rows are read only when this is true; a wait without an open menu is noted as a
    // dash in seen.
    const bool open = in_menu && menutab;
    walk->seen += open ? " " + std::to_string(int(menutab->id)) : " -";
    // Decided at the waits after the target was found: it has been left once another menu, or
    // none, is open. The flag then stays set, even if the same menu shows up again on the way
    // back.
    if (walk->target && !walk->left) walk->left = !(open && menutab == walk->target);
    // Tested before the path is followed, so a menu opened directly by the way in is recognised at
    // the first wait. Only the first menu with the id becomes the target.
    if (open && !walk->target && int(menutab->id) == way.id) {
        walk->target = menutab;
        walk->rows = DescribeOpenMenu();
        // The rows are copied because the tests look at them after the walk, when the menu has
        // been closed.
        walk->items.assign(menutab->menu_ptr, menutab->menu_ptr + menuitems);
        walk->exit_row = ExitRowOfOpenMenu();
        // Scanning is examined before the exit key is pushed, while the grid still belongs to this
        // menu.
        if (walk->exit_row >= 0) walk->scan_reaches_exit = bScanReaches(walk->exit_row);
        if (walk->exit_row >= 0) PushKeyEvent(walk->exit_row, 1);
        return;
    }
    // One step of the path is used up at each wait until the target is met, whatever is open at
    // that moment. If a step misses its row, the later ones still run, and seen shows where the
    // walk went astray.
    if (!walk->target && walk->next_step < way.path.size()) {
        way.path[walk->next_step++]();
        return;
    }
    // Reached when the path is used up without a target, or after the target was found. Each wait
    // then leaves one level by its own exit row, and Escape deals with an editor, a prompt or a
    // menu that has no such row.
    const int exit = open ? ExitRowOfOpenMenu() : -1;
    if (exit >= 0)
        PushKeyEvent(exit, 1);
    else
        plat::PressKey("Escape");
}

// Runs a whole visit on a device of its own: the steps are queued first, because the way in may
// already wait for input before it returns.
SWalk Walk(const SMenuWay& way) {
    CDeviceScript device;
    SWalk walk;
    // Every step is the same call, and WalkStep decides from the open menu what to do. Forty is
    // the ceiling on the waits served in one walk, counting the way in and the way back. The
    // lambda refers to way and walk, so both have to live as long as the steps are in use.
    std::vector<Step> steps(40, [&] { WalkStep(way, &walk); });
    device.AtIdleWaits(std::move(steps));
    way.open();
    device.RunUntilIdle();
    // If no further wait followed the closing of the menu, WalkStep had no chance to notice it, so
    // the question is asked once more at the end.
    if (walk.target && !walk.left) walk.left = !(in_menu && menutab == walk.target);
    return walk;
}

// Two icon codes, 1 and 2. The length is passed along with it: 2 for the whole sequence, 1 for the
// partial one.
const char SEQUENCE[] = "\x01\x02";

// A tool inserted as the insert-tool menu inserts it: its parameter is chosen first.
void InsertTool(int code) {
    // The call is written as a mark byte followed by the function code. It is passed on as a C
    // string, so a code of 0 would end it after the mark.
    const std::string item{char(FUNC_MARK), char(code)};
    InsertFunctionCall(item.c_str());
}

// A phone with one text message.
class CMessagesPhone : public CQuietPhone {
public:
    int bLinkUp() override { return 1; }
    int bReady() override { return 1; }
    // The sender's number and the text are divided by a line feed. The size is written out because
    // the length parameter is unused, so dst must have room for 1024 bytes.
    int MessagePreview(char* dst, int) override {
        std::snprintf(dst, 1024, "5550001\nhello");
        return 0;
    }
    // Fills both buffers with the same number and text as the preview; the caller must provide
    // 1025 bytes for the text and 24 for the sender.
    int ReadMessage(char* text, int, char* sender) override {
        std::snprintf(text, 1025, "hello");
        std::snprintf(sender, 24, "5550001");
        return 1;
    }
    int ReadMessages() override { return 1; }
};

// Builds the whole table anew at each call. Building has no effect on the device, since settings
// are changed and menus opened only when a way's open or path steps run. The helpers capture by
// value, because the steps they return outlive the helpers' own parameters.
std::vector<SMenuWay> MenuWays() {
    // The output method selects which menu ShowOutputMenu shows: 1 gives the USB one, 2 the
    // Bluetooth one and 3 the IrDA one. It is therefore set just before opening, not when the
    // table is built.
    const auto output = [](int method) {
        return [method] {
            status.OutMethod.SetClamped(method);
            ShowOutputMenu();
        };
    };
    // The three settings together select the access menu. With selTech 2, for example, 0 and 0
    // give two switch step, scanType 1 gives hold and scanMode1 1 gives directed.
    const auto access = [](int selTech, int scanType, int scanMode1) {
        return [=] {
            status.SelTech.SetClamped(selTech);
            status.ScanType.SetClamped(scanType);
            status.ScanMode1.SetClamped(scanMode1);
            ShowAccessMethodMenu();
        };
    };
    // Simple mode is on only while open runs, and is switched off before the next way. The same
    // routine can lead to another menu under it: food_page reaches the page editor normally and
    // the simple page editor here.
    const auto simple = [](std::function<void()> open) {
        return [open] {
            global_settings.SimpleMode.SetClamped(1, 0);
            open();
            global_settings.SimpleMode.SetClamped(0, 0);
        };
    };
    const auto diagnostics = [] { ShowDiagnosticsMenu(0); };
    // Answers text prompts from a script, for menus that come after a question. The answers are
    // copied into prompt_answers at every run, so the same way can be walked again with a full
    // set.
    const auto answered = [](std::deque<std::string> answers, std::function<void()> open) {
        return [answers, open] {
            testsupport::AnswerPromptsFromScript(true);
            prompt_answers = answers;
            open();
            testsupport::AnswerPromptsFromScript(false);
        };
    };
    // Sets up a module with one device to discover and one paired switch, so that both device
    // lists have something to show. The peer is a local object and has to exist for as long as the
    // menu talks to it.
    const auto bluetooth = [] {
        testsupport::CBTModulePeer module("COM1");
        module.AddDevice("00:11:22:33:44:66", "240404", "Headset");
        ForgetBTFramingChoice();
        if (bt_module1.Setup() != 1) ADD_FAILURE() << "no Bluetooth module";
        // Emptied first so that the switch added next is the only paired device the menu starts
        // with.
        std::memset(bt_devices, 0, sizeof bt_devices);
        AddPairedBTDevice("00:11:22:33:44:55", "Switch", BT_SWITCH, BT_MODULE1);
        ShowBluetoothMenu();
        // The module is closed while its peer still exists, and the device table and the filter
        // are cleared so that later ways do not start with this way's Bluetooth devices.
        bt_module1.Close(1);
        bt_module_ok = 0;
        std::memset(bt_devices, 0, sizeof bt_devices);
        DropBTFilter();
    };
    const auto messages = [] {
        CMessagesPhone phone;
        CPhone* const real = crnt_phone;
        crnt_phone = &phone;
        ShowTextMessages();
        crnt_phone = real;
    };
    const auto key_colour = [] {
        int colour = 0xFFFFFF;
        PickKeyColor("", "", &colour);
    };
    // Writes two notebooks into the folder named after the current user area, so that the chooser
    // has names to list.
    const auto notebooks = [] {
        for (const char* name : {"one", "two"})
            testsupport::WriteDataFile(
                std::string("Notebooks\\") + std::to_string(int(global_settings.Area)) + "\\" + name + ".txt",
                "text");
        std::string chosen;
        ChooseNotebook(&chosen, TXT_SELECT_THE_NOTEBOOK_TO);
    };
    // The key decides which menu ModifyPage brings up: 0x01 leads to the page editor, while the
    // way to the prompt kind passes 0x00 to reach the row for the category prompt.
    const auto food_page = [] { ModifyPage(FindPageByName("FOOD"), 0x01); };
    // An id may appear more than once, as for the touch screen and tracker tests, which share one
    // menu but are reached by different rows. Names have to differ, because WayTo takes the first
    // match. A new device menu needs an entry here or in MENUS_NOT_WALKED, or
    // EveryDeviceMenuHasAWay fails.
    return {
        // Activities, keys and pages.
        {"Modify activity", MENU_ID_MODIFY_ACTIVITY, Code(FN_MODIFY_ACTIVITY)},
        {"Activity editor", MENU_ID_ACTIVITY_EDITOR, [] { OpenActivityEditor(0, 0, 4); }},
        {"Icon chooser", MENU_ID_ICON_CHOOSER, Code(FN_BROWSE_ICONS)},
        {"Page editor", MENU_ID_PAGE_EDITOR, food_page},
        {"Page editor, simple", MENU_ID_PAGE_SIMPLE, simple(food_page)},
        {"Page prompt kind",
         MENU_ID_PAGE_PROMPT_KIND,
         [] { ModifyPage(FindPageByName("FOOD"), 0x00); },
         {Row(TXT_STORE_CATEGORY_PROMPT)}},
        {"Page scene", MENU_ID_PAGE_SCENE, food_page, {Row(TXT_CHANGE_SCENE)}},
        {"Scene pictures", MENU_ID_PICTURES, food_page, {Row(TXT_CHANGE_SCENE), Row(TXT_CHOOSE_SCENE)}},
        {"Scene options", MENU_ID_SCENE_OPTIONS,
         [] {
             CVisualScene scene;
             char name[SCENE_NAME_LEN + 1] = "";
             int fit = 0, same = 0;
             ChooseSceneOptions(scene, "", name, &fit, &same, 0, 0);
         }},
        // Help.
        {"Context help", MENU_ID_CONTEXT_HELP, [] { ShowSpeechMenu(); }, {[] { plat::PressKey("F1"); }}},
        {"Manual", MENU_ID_HELP, Code(FN_ONLINE_MANUAL)},
        // Hardware diagnostics.
        {"Diagnostics", MENU_ID_DIAGNOSTICS, diagnostics},
        {"Speech and amplifier test", MENU_ID_SPEECH_AMP_TEST, diagnostics, {Row(TXT_SPEECH_AMP_TEST)}},
        {"Switch test", MENU_ID_SWITCH_TEST, diagnostics, {Row(TXT_SWITCH_TEST)}},
        {"Touch screen test", MENU_ID_TOUCH_TEST, diagnostics, {Row(TXT_TOUCHSCREEN_TEST)}},
        {"Tracker test", MENU_ID_TOUCH_TEST, diagnostics, {Row(TXT_TRACKER_TEST)}},
        {"Palette test", MENU_ID_LCD_COLOR_TEST, diagnostics, {Row(TXT_LCD_COLOR_MATCH_TEST)}},
        // Settings menus.
        {"Feedback", MENU_ID_FEEDBACK, Code(FN_FEEDBACK_MENU)},
        {"Text settings", MENU_ID_TEXT_SETTINGS, Code(FN_FEEDBACK_MENU), {Row(TXT_TEXT_SETTINGS)}},
        {"Output USB", MENU_ID_OUTPUT_USB, output(1)},
        {"Output Bluetooth", MENU_ID_OUTPUT, output(2)},
        {"Output IrDA", MENU_ID_OUTPUT_IRDA, output(3)},
        {"Maintenance", MENU_ID_MAINTENANCE, Code(FN_MAINT_MENU)},
        {"Maintenance, simple", MENU_ID_MAINTENANCE, simple(Code(FN_MAINT_MENU))},
        {"System lock settings", MENU_ID_LOCK_SETTINGS, Code(FN_MAINT_MENU), {Row(TXT_SYSTEM_LOCK_SETTINGS)}},
        {"Review", MENU_ID_REVIEW, Code(FN_REVIEW_VOCAB_MENU)},
        {"Review paging", MENU_ID_REVIEW_PAGING, Code(FN_REVIEW_VOCAB_MENU), {Row(TXT_REVIEW_TO_DISPLAY)}},
        {"Tutor advanced",
         MENU_ID_TUTOR_ADVANCED,
         Code(FN_REVIEW_VOCAB_MENU),
         {Row(TXT_ICON_TUTOR_ADVANCED_SETTINGS)}},
        {"Dictionary", MENU_ID_DICTIONARY, Code(FN_DIC_TIONARY_MENU)},
        {"Auditory prompts", MENU_ID_AUDITORY_PROMPTS, Code(FN_AUDITORY_PROMPT_MENU)},
        {"Dynamic activity", MENU_ID_DYNAMIC_ACTIVITY, Code(FN_DYNAMIC_ACTIVITY_MENU)},
        {"Dynamic activity, simple", MENU_ID_DYNAMIC_ACTIVITY, simple(Code(FN_DYNAMIC_ACTIVITY_MENU))},
        {"Clock", MENU_ID_CLOCK, Code(FN_CLOCK_MENU)},
        {"Calculator", MENU_ID_CALCULATOR, Code(FN_CALCU_LATOR)},
        // Message boxes and the busy pop-up.
        {"Yes/no box", MENU_ID_YES_NO_BOX, [] { DeviceMessageBox(MSGBOX_YES_NO, "?"); }},
        {"OK/Cancel box", MENU_ID_OK_CANCEL_BOX, [] { DeviceMessageBox(MSGBOX_OK_CANCEL, "?"); }},
        {"OK box", MENU_ID_OK_BOX, [] { DeviceMessageBox(MSGBOX_OK, "!"); }},
        {"Cancel box", MENU_ID_BUSY_CANCEL, [] { DeviceMessageBox(MSGBOX_CANCEL, "..."); }},
        // Phone.
        {"Phone", MENU_ID_PHONE, Code(FN_PHONE_DIAL_PAD)},
        {"Modem", MENU_ID_MODEM,
         [] {
             CSWModem modem;
             ShowModemMenu(&modem);
         }},
        {"Text messages", MENU_ID_MESSAGE_LIST, messages},
        {"Text message", MENU_ID_TEXT_MESSAGE, messages, {Item(MESSAGE_LIST_FIRST_SLOT)}},
        // Files.
        {"File Organizer", MENU_ID_FILE_ORGANIZER, Code(FN_FILE_ORGANIZER)},
        {"File browser", MENU_ID_FILE_BROWSER, Code(FN_FILE_ORGANIZER), {Row(TXT_COPY_FILE)}},
        {"Advanced file options",
         MENU_ID_FILE_ADVANCED,
         Code(FN_VOCAB_ULARY_BUILDER_MENU),
         {Row(TXT_IMPORT_NEW_LIST), Item(BROWSER_FIRST_ENTRY), Row(TXT_ADVANCED)}},
        // Access methods.
        {"Access touch", MENU_ID_ACCESS_TOUCH, access(0, 0, 0)},
        {"Access one switch auto", MENU_ID_ACCESS_ONE_SWITCH_AUTO, access(1, 0, 0)},
        {"Access one switch step", MENU_ID_ACCESS_ONE_SWITCH_STEP, access(1, 2, 0)},
        {"Access two switch step", MENU_ID_ACCESS_TWO_SWITCH_STEP, access(2, 0, 0)},
        {"Access two switch hold", MENU_ID_ACCESS_TWO_SWITCH_HOLD, access(2, 1, 0)},
        {"Access two switch directed", MENU_ID_ACCESS_TWO_SWITCH_DIRECTED, access(2, 0, 1)},
        {"Access joystick", MENU_ID_ACCESS_JOYSTICK, access(4, 0, 0)},
        {"Access pointer", MENU_ID_ACCESS_POINTER, access(3, 0, 0)},
        {"Access kind", MENU_ID_ACCESS_KIND, access(0, 0, 0), {Row(TXT_CHOOSE_DIFFERENT_ACCESS_METHOD)}},
        {"Access method list",
         MENU_ID_ACCESS_METHOD_LIST,
         access(0, 0, 0),
         {Row(TXT_CHOOSE_DIFFERENT_ACCESS_METHOD), Row(TXT_1_SWITCH)}},
        {"Mouse chooser", MENU_ID_MOUSE_CHOOSER, [] { ChooseMouseMovement(); }},
        {"Mouse calibration", MENU_ID_MOUSE_CALIBRATION, [] { CalibrateMouse(); }},
        {"Scan pattern", MENU_ID_SCAN_PATTERN, access(1, 0, 0), {Row(TXT_MODIFY_SCAN_PATTERN)}},
        // Bluetooth and infrared.
        {"Bluetooth", MENU_ID_BLUETOOTH, bluetooth},
        {"Bluetooth paired devices", MENU_ID_BT_PAIRED, bluetooth, {Row(TXT_PAIRED_DEVICES)}},
        {"Bluetooth available devices", MENU_ID_BT_FOUND, bluetooth, {Row(TXT_AVAILABLE_DEVICES)}},
        {"Bluetooth phone configuration", MENU_ID_BT_PHONE_CONFIG, [] { CBTPhone().ShowConfigMenu(); }},
        {"Bluetooth speaker", MENU_ID_BT_SPEAKER, [] { ShowBTSpeakerMenu(); }},
        {"Bluetooth switch", MENU_ID_BT_SWITCH, [] { ShowBTSwitchMenu(); }},
        {"Bluetooth test", MENU_ID_BT_TEST, [] { ShowBTTestMenu(); }},
        {"IR setup", MENU_ID_IR_SETUP, Code(FN_IR_SETUP_MENU)},
        {"IR functions",
         MENU_ID_IR_FUNCTIONS,
         answered({"TV"}, Code(FN_IR_SETUP_MENU)),
         {Row(TXT_ADD_A_DEVICE)}},
        {"IR pick", MENU_ID_IR_PICK, [] { ChooseIRDevice(TXT_MODIFY_SELECTED_DEVICE); }},
        {"IR advanced", MENU_ID_IR_ADVANCED, [] { ShowAdvancedIRSetupMenu(); }},
        {"IR remote", MENU_ID_IR_REMOTE, Code(FN_IR_REMOTE)},
        // Transfers.
        {"Transfer", MENU_ID_TRANSFER, Code(FN_TRANSFER_MEMORY_MENU)},
        {"Save pages",
         MENU_ID_SAVE_PAGES,
         Code(FN_TRANSFER_MEMORY_MENU),
         {Row(TXT_SAVE_PAGES_AND_ACTIVITIES)}},
        {"Save folder", MENU_ID_SAVE_FOLDER, Code(FN_TRANSFER_MEMORY_MENU), {Row(TXT_SELECT_SAVE_DIRECTORY)}},
        {"Ringer", MENU_ID_RINGER, [] { ShowRingerMenu(); }},
        {"Phone test", MENU_ID_PHONE_TEST, [] { ShowPhoneTestMenu(); }},
        // Vocabulary tools.
        {"Vocabulary builder", MENU_ID_VOCABULARY_BUILDER, Code(FN_VOCAB_ULARY_BUILDER_MENU)},
        {"Settings slots", MENU_ID_SETTINGS_SLOTS, Code(FN_SETTINGS_MENU)},
        {"Dice", MENU_ID_DICE, [] { InsertTool(FN_ROLL_DICE); }},
        {"User area", MENU_ID_USER_AREA, Code(FN_USER_AREA_MENU)},
        {"User area, simple", MENU_ID_USER_AREA_SIMPLE, simple(Code(FN_USER_AREA_MENU))},
        {"Area copy", MENU_ID_AREA_COPY, Code(FN_USER_AREA_MENU), {Row(TXT_COPY_PAGES_ACTIVITIES)}},
        {"Page check list",
         MENU_ID_PAGE_CHECK_LIST,
         Code(FN_USER_AREA_MENU),
         {Row(TXT_COPY_PAGES_ACTIVITIES), Row(TXT_COPY_SELECTED_PAGES), Item(AREA_CHOICE_FIRST_AREA + 1)}},
        {"Area templates", MENU_ID_AREA_COMMANDS, Code(FN_USER_AREA_MENU), {Row(TXT_TEMPLATES)}},
        {"Overlay size", MENU_ID_OVERLAY_SIZE, [] { ChooseOverlaySize(4, "?"); }},
        {"Area choice", MENU_ID_AREA_CHOICE, [] { ChooseUserArea("?"); }},
        {"Overlay list", MENU_ID_OVERLAY_LIST,
         [] {
             std::string reference;
             int layout = 0;
             ChooseVocabularyMap(&reference, &layout, 1);
         }},
        {"Edit", MENU_ID_EDIT, Code(FN_EDIT_MENU)},
        {"Find and replace", MENU_ID_FIND_REPLACE, Code(FN_FIND_AND_REPLACE)},
        {"Notebook", MENU_ID_NOTEBOOK, Code(FN_NOTEBOOK_MENU)},
        {"Debugging", MENU_ID_DEBUGGING, [] { ShowDebuggingMenu(); }},
        {"Key assign", MENU_ID_KEY_ASSIGN, [] { AssignCoreKeys(0x11); }},
        {"Prompt kind", MENU_ID_PROMPT_KIND, [] { AssignCoreKeys(0x10); }, {Row(TXT_STORE_CATEGORY_PROMPT)}},
        {"Activity key", MENU_ID_ACTIVITY_TOOL, [] { AssignActivityKeys(5); }},
        {"Activity copy", MENU_ID_ACTIVITY_COPY, Code(FN_MODIFY_ACTIVITY), {Row(TXT_COPY_ACTIVITIES)}},
        {"Key colour", MENU_ID_KEY_COLOR, key_colour},
        {"Advanced colours", MENU_ID_ADVANCED_COLORS, key_colour, {Row(TXT_ADVANCED_COLORS)}},
        {"Notebook list", MENU_ID_NAME_LIST, notebooks},
        {"Tutor matches", MENU_ID_TUTOR_MATCHES, answered({"I want an apple"}, [] { RunIconTutor(); })},
        {"Prediction colours",
         MENU_ID_PREDICTION_COLORS,
         Code(FN_WORD_PREDICT_MENU),
         {Row(TXT_HIGHLIGHT_COLOR)}},
        {"Prediction review",
         MENU_ID_PREDICTION_REVIEW,
         answered({""}, Code(FN_WORD_PREDICT_MENU)),
         {Row(TXT_REVIEW_TO_DISPLAY)}},
        {"Mask screen",
         MENU_ID_MASK_SCREEN,
         Code(FN_VOCAB_ULARY_BUILDER_MENU),
         {Row(TXT_SELECT_VOCABULARY_TO_HIDE)}},
        {"Vocabulary display",
         MENU_ID_VOCABULARY_DISPLAY,
         Code(FN_VOCAB_ULARY_BUILDER_MENU),
         {Row(TXT_SELECT_VOCABULARY_TO_HIDE), Row(TXT_VOCABULARY_DISPLAY_OPTIONS)}},
        {"Word lists",
         MENU_ID_VOCABULARY_LISTS,
         Code(FN_VOCAB_ULARY_BUILDER_MENU),
         {Row(TXT_USE_WORD_LISTS)}},
        {"New page", MENU_ID_NEW_PAGE, answered({"NEWPAGE"}, Code(FN_CREATE_PAGE))},
        {"Dependent icon", MENU_ID_DEPENDENT_ICON, [] { DefineDependentIcon(0x11); }},
        {"Shuffle", MENU_ID_SHUFFLE, [] { ShuffleActivitiesMenu(); }},
        {"Page list", MENU_ID_PAGE_LIST, Code(FN_PAGE_MENU)},
        {"Record", MENU_ID_RECORD, [] { ShowRecordMenu(0); }},
        {"Song", MENU_ID_SONG, [] { InsertTool(FN_SING); }},
        {"Key chooser",
         MENU_ID_KEY_CHOOSER,
         [] { InsertTool(FN_ACTIVATE_KEY); },
         {Item(NAME_LIST_FIRST_NAME)}},
        {"MP3", MENU_ID_MP3, Code(FN_MP3_PLAYER_MENU)},
        {"Playlist", MENU_ID_PLAYLIST, Code(FN_MP3_PLAYER_MENU), {Row(TXT_PLAYLIST)}},
        {"Speech", MENU_ID_SPEECH, Code(FN_SPEECH_MENU)},
        {"Insert tool", MENU_ID_INSERT_TOOL, [] { ShowInsertToolMenu(); }},
        {"Store", MENU_ID_STORE, [] { StoreCore(0, SEQUENCE, 2); }},
        {"Store steps", MENU_ID_STORE_STEPS, simple([] { StoreCore(0, SEQUENCE, 2); })},
        {"Store partial", MENU_ID_STORE_PARTIAL, [] { StorePartialSequence(SEQUENCE, 1); }},
        {"Word prediction", MENU_ID_WORD_PREDICTION, Code(FN_WORD_PREDICT_MENU)},
    };
}

// Returns a copy, since the table it searches is a temporary that ends with the loop. For an
// unknown name it records a failure and returns a way that opens nothing, so the caller can go on
// to report an unreached menu.
SMenuWay WayTo(const std::string& name) {
    for (SMenuWay& way : MenuWays())
        if (name == way.name) return way;
    ADD_FAILURE() << "no way to " << name;
    return {"", 0, [] {}};
}

// The menus no user reaches on the PC: no output method shows the infrared set, and the connected-devices
// list and the icon naming screen need a connected Bluetooth device and a picture being imported.
constexpr int MENUS_NOT_WALKED[] = {MENU_ID_OUTPUT_INFRARED, MENU_ID_BT_CONNECTED, MENU_ID_ICON_NAMING};

// Guards the table against gaps by comparing it with DEVICE_MENUS. No menu is opened here.
TEST(MenuExits, EveryDeviceMenuHasAWay) {
    std::string missing;
    for (const SDeviceMenu& menu : DEVICE_MENUS) {
        // Menus listed as not walked count as found from the start.
        bool found = std::find(std::begin(MENUS_NOT_WALKED), std::end(MENUS_NOT_WALKED), menu.id) !=
                     std::end(MENUS_NOT_WALKED);
        for (const SMenuWay& way : MenuWays())
            found = found || way.id == menu.id;
        // The ids are gathered into one string, so a single failure names all the menus without a
        // way.
        if (!found) missing += " " + std::to_string(menu.id);
    }
    EXPECT_EQ(missing, "");
}

// Walks each way once and judges it by what the walk recorded. A failing menu does not keep the
// others from being checked.
TEST(MenuExits, EveryDeviceMenuHasAnExitRowThatScanningReachesAndThatClosesIt) {
    for (const SMenuWay& way : MenuWays()) {
        SCOPED_TRACE(way.name);
        const SWalk walk = Walk(way);
        // Without a target the exit row, the rows and the flags still have their starting values,
        // so further checks would only repeat the same failure. The ids met on the way are printed
        // instead.
        if (!walk.target) {
            ADD_FAILURE() << "the menu was not reached; met:" << walk.seen;
            continue;
        }
        EXPECT_GE(walk.exit_row, 0) << "no Cancel, OK or exit row:\n" << walk.rows;
        // This flag is computed only when an exit row exists, so a menu without one fails here as
        // well as in the check before.
        EXPECT_TRUE(walk.scan_reaches_exit) << "scanning does not reach the exit row:\n" << walk.rows;
        EXPECT_TRUE(walk.left) << "the exit row did not close the menu:\n" << walk.rows;
        // Uses the copied rows, as the menu itself is closed by now.
        for (const MenuItem& item : walk.items)
            EXPECT_TRUE(bArrowsPointTheWayTheyStep(item))
                << "the arrows of the row at (" << (item.key >> 4) << "," << (item.key & 15) << ")";
    }
}

// Where the menus put their Cancel and OK: Cancel left of OK on the bottom row, Cancel alone on the bottom
// row's last cell, every one of them on a cell of the grid.
TEST(MenuExits, CancelAndOkTakeTheBottomRowsLastCells) {
    // The menu is a name from MenuWays and the text is the one on the row's first button. Row and
    // column count from 0, so 4, 8 is the ninth cell of the fifth row.
    struct SPlace {
        const char* menu;
        int text;
        int row;
        int column;
    };
    const SPlace places[] = {
        {"Store", TXT_CANCEL, 4, 7},          {"Store", TXT_OK, 4, 8},
        {"Store partial", TXT_CANCEL, 4, 7},  {"Store partial", TXT_OK, 4, 8},
        {"Key assign", TXT_CANCEL, 4, 7},     {"Key assign", TXT_OK, 4, 8},
        {"Dependent icon", TXT_CANCEL, 4, 7}, {"Dependent icon", TXT_OK, 4, 8},
        {"Dice", TXT_CANCEL, 4, 7},           {"Dice", TXT_OK, 4, 8},
        {"Prompt kind", TXT_CANCEL, 4, 8},    {"Song", TXT_CANCEL, 4, 8},
        {"Review paging", TXT_CANCEL, 4, 8},  {"Tutor matches", TXT_OK, 4, 8},
    };
    for (const SPlace& place : places) {
        SCOPED_TRACE(std::string(place.menu) + ": " + TXT[place.text]);
        // Every place gets a walk of its own, so Store is opened once for its Cancel and once more
        // for its OK.
        const SWalk walk = Walk(WayTo(place.menu));
        const MenuItem* found = nullptr;
        // Compares the first button's text, not the row's title. The pointer leads into walk.items
        // and is good only while this walk exists; if several rows matched, the last would be
        // taken.
        for (const MenuItem& item : walk.items)
            if (item.label1 == place.text) found = &item;
        if (!found) {
            ADD_FAILURE() << "no such row:\n" << walk.rows;
            continue;
        }
        // A nonzero y marks a row placed by pixels, so the cell is compared only alongside this
        // check. For a row on the grid, key 0x48 splits into row 4 and column 8.
        EXPECT_EQ(found->y, 0) << "placed by pixels";
        EXPECT_EQ(found->key >> 4, place.row);
        EXPECT_EQ(found->key & 15, place.column);
    }
}

// A row with two named settings shows the two words on its buttons, the one a left press sets on the left.
TEST(MenuExits, TwoWordRowsShowTheirWordsOnTheirButtons) {
    // The title finds the row; left and right are the texts expected on its first and second
    // button.
    struct SWords {
        const char* menu;
        int title;
        int left;
        int right;
    };
    const SWords rows[] = {
        {"Review", TXT_REVIEW_METHOD, TXT_STEP, TXT_AUTO},
        {"Dictionary", TXT_REVIEW_METHOD, TXT_STEP, TXT_AUTO},
        {"Scan pattern", TXT_TREAT_BLOCK_AS, TXT_BLOCK_972, TXT_SINGLE_KEY},
        {"Dynamic activity", TXT_ACTIVITY_PERSISTENCE, TXT_TEMPORARY, TXT_PERMANENT},
    };
    for (const SWords& row : rows) {
        SCOPED_TRACE(std::string(row.menu) + ": " + TXT[row.title]);
        const SWalk walk = Walk(WayTo(row.menu));
        // Searches by the title, because the button texts are what is being tested.
        const auto found = std::find_if(walk.items.begin(), walk.items.end(),
                                        [&row](const MenuItem& item) { return item.label == row.title; });
        // Ends the whole test when the row is missing, since the lines after it would dereference
        // the end iterator. Rows further down the table are then not tried.
        ASSERT_NE(found, walk.items.end()) << walk.rows;
        EXPECT_EQ(found->label1, row.left);
        EXPECT_EQ(found->label2, row.right);
    }
}

}  // namespace

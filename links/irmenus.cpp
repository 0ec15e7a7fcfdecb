// The infrared set-up menus, the remote-control screen and the infrared function codes.
#include "links/irmenus.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "base/Settings.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "links/irlearn.h"
#include "menus/vocreview.h"
#include "screen/display.h"
#include "screen/keydraw.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/prompt.h"
#include "screen/store.h"
#include "vocab/dbase.h"

// Runs the infrared menus as tables of rows whose handlers draw themselves on MENU_DRAW and act on
// a button press. The handlers share ir_devices and ir_functions with the current index into each,
// so a change of device or a stored record is followed by loading the list again before it is
// used. Records go into the infrared area under two-byte keys: a marker and a device id for a
// device's name, or a device id and a function id for a function. The remote-control screen maps
// the current function list onto its keys, collects commands in ir_queue and sends them through
// fn_par and SendIRSignal. The function code handlers at the end open the same menus or send one
// signal.
int ir_remote_key_map[IR_REMOTE_KEYS];

namespace {

constexpr int MAX_FUNCTION_DELETES = 48;

// ---- Shared steps ----

int CurrentDeviceId() {
    // With an empty list the index points at nothing, so -1 stands for "no device". Callers test
    // for a negative id before they use ir_devices[ir_current_device].
    return ir_device_count > 0 ? ir_devices[ir_current_device].id : -1;
}

// A row that works on the selected device, with no device stored yet: the error beep and why.
void TellNoDeviceYet() {
    ErrorBeep(0);
    DeviceMessageBoxById(MSGBOX_OK, TXT_NO_USER_DEVICES_STORED);
}

int CurrentFunctionId() {
    return ir_function_count > 0 ? ir_functions[ir_current_function].id : -1;
}

// Makes the device with this id current by searching the freshly loaded list, since its position
// may differ from before. An id that is not found leaves the index alone. The function list is
// loaded last because it belongs to the device selected by then.
void SelectDevice(int device) {
    LoadIRDeviceList();
    for (int i = 0; i < ir_device_count; ++i)
        if (ir_devices[i].id == device) ir_current_device = uint8_t(i);
    LoadIRFunctionList();
}

void SelectFunction(int function) {
    LoadIRFunctionList();
    for (int i = 0; i < ir_function_count; ++i)
        if (ir_functions[i].id == function) ir_current_function = uint8_t(i);
}

// Steps an index over count entries, wrapping: the right-hand button forward, the left-hand one back.
void StepIndex(uint8_t* index, int count, int action) {
    // The count test also prevents a division by zero in the remainder. Stepping back adds count -
    // 1 rather than subtracting 1, so the sum never goes negative: with 5 entries, index 0 goes
    // back to (0 + 4) % 5 = 4, and index 4 goes forward to (4 + 1) % 5 = 0.
    if (count <= 0 || action == MENU_DRAW) return;
    *index = uint8_t((*index + (action == MENU_SELECT_LEFT ? count - 1 : 1)) % count);
}

// Asks for a new name (upper-cased) until it is not in use; false when cancelled or left empty.
bool AskForName(const char* prompt, char* name, bool (*bInUse)(const char* name)) {
    // The name buffer needs room for IR_NAME_LEN characters and the closing zero. A name in use is
    // told and the prompt comes again, so the loop ends only with a free name or when the user
    // gives up.
    for (;;) {
        int length = 0;
        if (!PromptForText(IR_NAME_LEN, name, &length, FN_PROMPT_OK, prompt) || length == 0) return false;
        StrUpper(name);
        if (!bInUse(name)) return true;
        DeviceMessageBoxById(MSGBOX_OK, TXT_THAT_NAME_IS_ALREADY_IN);
    }
}

// The id that the two name checks below leave out. AskForName takes a plain function pointer that
// carries no extra data, so the caller sets this first: -1 for a new entry, or the entry's own id
// for a rename, so that its present name does not count as taken.
int excepted_id = -1;
bool bDeviceNameTaken(const char* name) {
    return bIrDeviceNameInUse(name, excepted_id);
}
bool bFunctionNameTaken(const char* name) {
    return bIrFunctionNameInUse(CurrentDeviceId(), name, excepted_id);
}

// Stores one record under the key bytes a and b: IR_DEVICE_KEY and a device id, or a device id and
// a function id. The key length is passed as 2 because an id of 0 gives a zero byte, which would
// end an ordinary C string.
int StoreIrRecord(int a, int b, const std::string& data) {
    const char key[2] = {char(a), char(b)};
    return StoreDbRecord(IR_AREA, key, 2, data.data(), int(data.size()), nullptr, nullptr, 0, DB_NO_COLOR,
                         nullptr, nullptr, 0);
}

// A list panel: the frame, the white box, the title and the names (a dot before those with signals).
void DrawListPanel(int width, int height, int titleText, const SIRListEntry* entries, int count,
                   int perColumn) {
    DrawKeyFrame(285, 250, width, height);
    FillScreenRect(289, 254, 285 + width - 5, 250 + height - 6, plat::WHITE);
    DrawReviewText(9, 37, TXT[titleText], plat::WHITE);
    for (int i = 0; i < count; ++i) {
        // Names fill a column from top to bottom, then start the next one 144 pixels to the right.
        // With 16 per column, entry 17 lands at x = 315 + 144 = 459 and y = 284 + 12 = 296.
        const int x = 315 + (i / perColumn) * 144;
        const int y = 284 + (i % perColumn) * 12;
        if (entries[i].has_signals) DrawSmallTextAt(x - 8, y, plat::BLACK, plat::WHITE, ".", 0, 0);
        DrawSmallTextAt(x, y, plat::BLACK, plat::WHITE, entries[i].name, 0, 0);
    }
}

// ---- The function menu ----

bool add_function_at_open = false;

void DrawFunctionPanel() {
    char title[MAX_MENU_MSG + 1];
    std::snprintf(title, sizeof title, TXT[TXT_ADD_MODIFY_OR_TEST], ir_devices[ir_current_device].name);
    ShowPrompt(TXT[TXT_IR_SETUP_MENU], title);
    DrawListPanel(450, 244, TXT_FUNCTION_LIST, ir_functions, ir_function_count, 16);
}

// Internal devices, whose ids lie below IR_INTERNAL_DEVICES, keep their signals and take no new
// functions. The id -1 of an empty device list is refused by the same comparison. The beep is
// given here, so callers just return.
bool bLearningAllowed() {
    if (CurrentDeviceId() >= IR_INTERNAL_DEVICES) return true;
    ErrorBeep(0);
    return false;
}

// Only a result of 1 stores the signal; after any other result nothing is written for the
// function.
void LearnAndStore(int function) {
    std::vector<uint32_t> code;
    if (LearnIRSignal(nullptr, function, &code) == 1) StoreIRSignal(CurrentDeviceId(), function, code);
}

void AddFunction() {
    if (!bLearningAllowed()) return;
    const int id = NextFreeIRId(0);
    if (id == IR_NO_ROOM_FOR_ID || id < 0) {
        ErrorBeep(0);
        if (id == IR_NO_ROOM_FOR_ID) DeviceMessageBoxById(MSGBOX_OK, TXT_TOO_MANY_FUNCTIONS_FOR);
        return;
    }
    char prompt[MAX_MENU_MSG + 1];
    std::snprintf(prompt, sizeof prompt, TXT[TXT_SPELL_NEW_FUNCTION_NAME],
                  ir_devices[ir_current_device].name);
    char name[IR_NAME_LEN + 1] = "";
    excepted_id = -1;
    if (!AskForName(prompt, name, bFunctionNameTaken)) return;
    // The record is the name with its closing zero. The zero is appended by hand because
    // std::string(name) stops before it, and StoreIrRecord writes exactly data.size() bytes.
    if (StoreIrRecord(CurrentDeviceId(), id, std::string(name) + '\0') != DB_OK) {
        DeviceMessageBoxById(MSGBOX_OK, TXT_NOT_ENOUGH_MEMORY_TO_STORE);
        return;
    }
    SelectFunction(id);
}

void OnAddFunction(int action, int) {
    if (action != MENU_SELECT) return;
    AddFunction();
    RefreshMenuScreen();
}

void OnRenameFunction(int action, int) {
    if (action != MENU_SELECT) return;
    const int device = CurrentDeviceId();
    const int function = CurrentFunctionId();
    if (function < 0) {
        ErrorBeep(0);
        return;
    }
    char prompt[MAX_MENU_MSG + 1];
    std::snprintf(prompt, sizeof prompt, TXT[TXT_SPELL_NEW_NAME_FOR], ir_functions[ir_current_function].name);
    char name[IR_NAME_LEN + 1] = "";
    excepted_id = function;
    // The function is selected again by id, since its place in the reloaded list may have changed.
    // A cancelled prompt or a failed rename skips this and leaves the selection as it was.
    if (AskForName(prompt, name, bFunctionNameTaken) && RenameIRFunction(device, function, name) == DB_OK)
        SelectFunction(function);
    RefreshMenuScreen();
}

void OnDeleteFunction(int action, int) {
    if (action != MENU_SELECT) return;
    const int function = CurrentFunctionId();
    if (function < 0) {
        ErrorBeep(0);
        return;
    }
    char question[MAX_MSGBOX_LEN + 1];
    std::snprintf(question, sizeof question, TXT[TXT_DO_YOU_REALLY_WANT_TO_DELETE_1226],
                  ir_functions[ir_current_function].name);
    if (DeviceMessageBox(MSGBOX_YES_NO, question) == MSGBOX_YES) {
        DeleteIRRecord(CurrentDeviceId(), function);
        LoadIRFunctionList();
    }
    RefreshMenuScreen();
}

void OnRelearn(int action, int) {
    if (action != MENU_SELECT) return;
    if (!bLearningAllowed() || CurrentFunctionId() < 0) {
        if (CurrentFunctionId() < 0) ErrorBeep(0);
        return;
    }
    LearnAndStore(CurrentFunctionId());
    LoadIRFunctionList();
    RefreshMenuScreen();
}

void OnRelearnAll(int action, int) {
    if (action != MENU_SELECT) return;
    if (!bLearningAllowed()) return;
    if (ir_function_count == 0) {
        ErrorBeep(0);
        return;
    }
    // The ids are copied first, so the round does not depend on ir_functions while signals are
    // being learned and stored.
    std::vector<int> functions;
    for (int i = 0; i < ir_function_count; ++i)
        functions.push_back(ir_functions[i].id);
    // Only the user's No ends the round: a signal that could not be compressed was told, and the next
    // function follows.
    for (int function : functions) {
        std::vector<uint32_t> code;
        const int learned = LearnIRSignal(nullptr, function, &code);
        if (learned == -1) break;
        if (learned == 1) StoreIRSignal(CurrentDeviceId(), function, code);
    }
    // The dots in the list panel come from has_signals in the loaded entries, so the list is read
    // again before the screen is redrawn.
    LoadIRFunctionList();
    RefreshMenuScreen();
}

void OnTestSignal(int action, int) {
    if (action != MENU_SELECT) return;
    const int function = CurrentFunctionId();
    if (function < 0 || CurrentDeviceId() < IR_INTERNAL_DEVICES) {
        ErrorBeep(0);
        return;
    }
    // SendIRSignal(1) is preceded by the device and function in fn_par, each as id + 1, so an id
    // of 0 does not become a zero byte. Device 2 with function 0 gives the bytes 3 and 1.
    fn_par[0] = char(CurrentDeviceId() + 1);
    fn_par[1] = char(function + 1);
    SendIRSignal(1);
}

void OnFunctionChoice(int action, int key) {
    // StepIndex ignores MENU_DRAW, so the same code serves the first drawing and both arrow
    // buttons.
    StepIndex(&ir_current_function, ir_function_count, action);
    const char* name = ir_function_count > 0 ? ir_functions[ir_current_function].name : "";
    DrawKeyValue(key, SplitIRLabel(name).c_str());
}

void OnFunctionMenuCancel(int action, int key) {
    // The Cancel row's draw call is used to paint the title and the list panel for the whole menu.
    // Without it the function menu would open with no prompt, as ShowFunctionMenu passes none to
    // RunMenu.
    if (action == MENU_DRAW) {
        DrawFunctionPanel();
        return;
    }
    CloseMenu(action, key);
}

// The fourth value is the key's cell, row << 4 | column: 0x43 is row 4, column 3. Cancel closes
// the menu just as OK does, since the rows store their changes when they are pressed.
const MenuItem function_rows[] = {
    {OnAddFunction, -1, 1, 0x00, WIDE, TXT_ADD_A_FUNCTION, 0, 0, 0, 0, 0},
    {OnRenameFunction, -1, 1, 0x10, WIDE, TXT_RENAME_A_FUNCTION, 0, 0, 0, 0, 0},
    {OnDeleteFunction, -1, 1, 0x20, WIDE, TXT_DELETE_SELECTED_FUNCTION, 0, 0, 0, 0, 0},
    {OnRelearn, -1, 1, 0x30, WIDE, TXT_RE_LEARN_A_SIGNAL, 0, 0, 0, 0, 0},
    {OnRelearnAll, -1, 1, 0x40, WIDE, TXT_RE_LEARN_ALL_SIGNALS, 0, 0, 0, 0, 0},
    {OnTestSignal, -1, 1, 0x43, BUTTON, TXT_TEST_SIGNAL, 0, 0, 0, 0, 0},
    {OnFunctionChoice, TXT_FUNCTION, 2, 0x03, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnFunctionMenuCancel, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
const MenuHeader function_menu{MENU_ID_IR_FUNCTIONS, function_rows};

// Needs a current device, because the panel and the prompts read ir_devices[ir_current_device].
// OnModifyDevice checks the count first, and OnAddDevice selects the device it has just stored.
void ShowFunctionMenu() {
    LoadIRFunctionList();
    if (add_function_at_open) {
        // Cleared before the prompt, so the next opening of the menu does not ask for a function
        // again.
        add_function_at_open = false;
        AddFunction();
    }
    RunMenu(&function_menu, int(std::size(function_rows)), nullptr, 0, 1, 0);
    LoadIRDeviceList();
}

// ---- IR SETUP MENU ----

void OnAddDevice(int action, int) {
    if (action != MENU_SELECT) return;
    const int id = NextFreeIRId(1);
    if (id < 0) {
        ErrorBeep(0);
        if (id == IR_NO_ROOM_FOR_ID) DeviceMessageBoxById(MSGBOX_OK, TXT_TOO_MANY_DEVICES);
        return;
    }
    char name[IR_NAME_LEN + 1] = "";
    excepted_id = -1;
    if (AskForName(TXT[TXT_SPELL_NAME_FOR_NEW_DEVICE], name, bDeviceNameTaken)) {
        if (StoreIrRecord(IR_DEVICE_KEY, id, std::string(name) + '\0') != DB_OK) {
            DeviceMessageBoxById(MSGBOX_OK, TXT_NOT_ENOUGH_MEMORY_TO_STORE_NEW);
        } else {
            // The new device must be current before the function menu opens, since that menu works
            // on the current device. SelectDevice finds it only because its record has already
            // been stored.
            SelectDevice(id);
            add_function_at_open = true;
            ShowFunctionMenu();
        }
    }
    RefreshMenuScreen();
}

void OnModifyDevice(int action, int) {
    if (action != MENU_SELECT) return;
    if (ir_device_count == 0) {
        TellNoDeviceYet();
        return;
    }
    ShowFunctionMenu();
    // The function menu has replaced the prompt with its own title, so the set-up menu's prompt is
    // put back before the redraw.
    ShowPromptById(TXT_IR_SETUP_MENU, TXT_CREATE_OR_MODIFY_INFRARED);
    RefreshMenuScreen();
}

void OnDeleteDevice(int action, int) {
    if (action != MENU_SELECT) return;
    const int device = CurrentDeviceId();
    if (device < 0) {
        TellNoDeviceYet();
        return;
    }
    char question[MAX_MSGBOX_LEN + 1];
    std::snprintf(question, sizeof question, TXT[TXT_DO_YOU_REALLY_WANT_TO_DELETE_1226],
                  ir_devices[ir_current_device].name);
    if (DeviceMessageBox(MSGBOX_YES_NO, question) == MSGBOX_YES) {
        // A device's function records share its id as their first key byte, so a prefix search
        // finds them. The keys are gathered first and deleted afterwards. The cast to uint8_t
        // keeps high ids positive: where char is signed, the byte 0x90 would otherwise read as
        // -112.
        std::vector<int> functions;
        for (const std::string& key : FindDbKeysWithPrefix(IR_AREA, std::string(1, char(device))))
            if (key.size() == 2 && int(functions.size()) < MAX_FUNCTION_DELETES)
                functions.push_back(uint8_t(key[1]));
        for (int function : functions)
            DeleteIRRecord(device, function);
        DeleteIRRecord(IR_DEVICE_KEY, device);
        // The old index may now lie past the end: after deleting the last of three devices, index
        // 2 would point beyond a list of two.
        ir_current_device = 0;
        LoadIRDeviceList();
    }
    RefreshMenuScreen();
}

void OnRenameDevice(int action, int) {
    if (action != MENU_SELECT) return;
    const int device = CurrentDeviceId();
    if (device < 0) {
        TellNoDeviceYet();
        return;
    }
    char prompt[MAX_MENU_MSG + 1];
    std::snprintf(prompt, sizeof prompt, TXT[TXT_SPELL_NEW_NAME_FOR], ir_devices[ir_current_device].name);
    char name[IR_NAME_LEN + 1] = "";
    // Leaves the device itself out of the name check, so spelling its present name again is not
    // refused as a duplicate.
    excepted_id = device;
    if (AskForName(prompt, name, bDeviceNameTaken) &&
        ReplaceIRRecord(IR_DEVICE_KEY, device, std::string(name) + '\0',
                        TXT_NOT_ENOUGH_MEMORY_TO_RENAME_DEVICE) == DB_OK)
        SelectDevice(device);
    RefreshMenuScreen();
}

void OnDeviceChoice(int action, int key) {
    StepIndex(&ir_current_device, ir_device_count, action);
    const char* name = ir_device_count > 0 ? ir_devices[ir_current_device].name : "";
    DrawKeyValue(key, SplitIRLabel(name).c_str());
    // The panel is painted only on a draw call; a step changes just the value on the key. With
    // IR_MAX_DEVICES per column, the list stays in one column.
    if (action == MENU_DRAW)
        DrawListPanel(165, 250, TXT_DEVICE_LIST, ir_devices, ir_device_count, IR_MAX_DEVICES);
}

const MenuItem setup_rows[] = {
    {OnAddDevice, -1, 1, 0x10, WIDE, TXT_ADD_A_DEVICE, 0, 0, 0, 0, 0},
    {OnModifyDevice, -1, 1, 0x20, WIDE, TXT_MODIFY_SELECTED_DEVICE, 0, 0, 0, 0, 0},
    {OnDeleteDevice, -1, 1, 0x30, WIDE, TXT_DELETE_A_DEVICE, 0, 0, 0, 0, 0},
    {OnRenameDevice, -1, 1, 0x40, WIDE, TXT_RENAME_A_DEVICE, 0, 0, 0, 0, 0},
    {OnDeviceChoice, TXT_DEVICE, 2, 0x03, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
const MenuHeader setup_menu{MENU_ID_IR_SETUP, setup_rows};

// ---- ADVANCED INFRARED SETUP MENU ----

// A value row over the settings' range: select steps up, the left button down, both wrapping.
void StepWrapping(CIntSetting& setting, int action) {
    if (action == MENU_DRAW) return;
    // Works on the offset from Min(), so ranges that do not start at 0 wrap correctly. For a range
    // of 1 to 4 the count is 4: stepping up from 4 gives 1 + (3 + 1) % 4 = 1, and stepping down
    // from 1 gives 1 + (0 + 3) % 4 = 4.
    const int count = setting.Max() - setting.Min() + 1;
    const int step = action == MENU_SELECT_LEFT ? count - 1 : 1;
    setting.SetClamped(setting.Min() + (setting - setting.Min() + step) % count);
}

void OnUnitNumber(int action, int key) {
    StepWrapping(status.OurIrId, action);
    // The setting counts from 0 while the screen counts from 1, so a stored 0 is shown as 1. The
    // two other unit rows do the same.
    DrawKeyNumber(key, status.OurIrId + 1);
}
void OnTellwickUnit(int action, int key) {
    StepWrapping(status.PhoneIrId, action);
    DrawKeyNumber(key, status.PhoneIrId + 1);
}
void OnTellwickBaud(int action, int key) {
    StepWrapping(status.IrPhoneBaud, action);
    DrawKeyValue(key, status.IrPhoneBaud ? "1200" : "300");
}
void OnIrrUnit(int action, int key) {
    StepWrapping(status.IrrIrId, action);
    DrawKeyNumber(key, status.IrrIrId + 1);
}
void OnReceiverProtocol(int action, int key) {
    // Each button picks a fixed value instead of stepping: select sets 0, shown as pipeline, and
    // the left button sets 1, shown as packet. Pressing the same button again changes nothing.
    if (action == MENU_SELECT) status.IrrProtocol.SetClamped(0);
    if (action == MENU_SELECT_LEFT) status.IrrProtocol.SetClamped(1);
    DrawKeyValue(key, TXT[status.IrrProtocol ? TXT_PACKET : TXT_PIPELINE]);
}

// Cancel runs CancelMenuChanges here, not CloseMenu, because the rows above write into the
// settings at each press.
const MenuItem ir_advanced_rows[] = {
    {OnUnitNumber, TXT_UNIT_NUMBER, 2, 0x00, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnTellwickUnit, TXT_TELLWICK_UNIT_NUMBER, 2, 0x10, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0,
     0},
    {OnTellwickBaud, TXT_TELLWICK_BAUD, 2, 0x20, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnIrrUnit, TXT_IRR_UNIT_NUMBER, 2, 0x30, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnReceiverProtocol, TXT_IR_RECEIVER_PROTOCOL, 2, 0x40, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0,
     0, 0},
    {CancelMenuChanges, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
const MenuHeader ir_advanced_menu{MENU_ID_IR_ADVANCED, ir_advanced_rows};

// ---- The remote-control screen ----

// The keypad keys and the names of the functions they take first (alternatives after "~"), in screen order
// of the keys (0,0)-(0,2), (1,0)-(1,2), (2,0)-(2,2), (3,0)-(3,2).
constexpr const char* KEYPAD_NAMES[] = {
    "1~ONE",   "2~TWO",   "3~THREE", "4~FOUR",          "5~FIVE", "6~SIX",
    "7~SEVEN", "8~EIGHT", "9~NINE",  "*~STAR~ASTERISK", "0~ZERO", "#~POUND~HASH",
};
constexpr int KEYPAD_COLUMNS = 3;

// Holds ids and a copy of the name rather than indexes into ir_functions, so queued commands stay
// valid when another device is chosen and the function list is replaced. QueueIRCommand keeps it
// within IR_QUEUE_SIZE.
std::vector<SIrCommand> ir_queue;

// The cell (row << 4 | column) of function key index (screen order).
constexpr int RemoteKeyCell(int index) {
    // The first 36 keys fill four rows of nine, and the last three start row 4. Index 13 gives
    // 0x14, and indexes 36 to 38 give 0x40 to 0x42, which leaves 0x43 onwards for the other rows
    // of the menu.
    return index < 36 ? (index / 9) << 4 | index % 9 : 0x40 | (index - 36);
}

// The screen index of the keypad key k (0..11).
int KeypadKeyIndex(int k) {
    // The keypad takes the first three columns of the nine-column rows. Key 4, the "5", gives 1 *
    // 9 + 1 = 10, which is cell 0x11.
    return (k / KEYPAD_COLUMNS) * 9 + k % KEYPAD_COLUMNS;
}

// Compares the name with each alternative between the "~" marks, ignoring case. The whole name
// must match: "ONE" fits "1~ONE", but "ONE TOUCH" does not.
bool bNameIsOneOf(const char* name, const char* names) {
    for (const char* p = names;;) {
        const char* end = std::strchr(p, '~');
        const std::string one = end ? std::string(p, end) : std::string(p);
        if (StrCmpNoCase(one.c_str(), name) == 0) return true;
        if (!end) return false;
        p = end + 1;
    }
}

void DrawQueue() {
    FillScreenRect(4, 73, 384, 134, plat::WHITE);
    for (size_t i = 0; i < ir_queue.size(); ++i) {
        char device[IR_NAME_LEN + 1] = "";
        GetIRDeviceName(ir_queue[i].device, device);
        // The text is the device label, a dash and a new line, then the function label. Labels may
        // hold line breaks of their own, so the loop below cuts the text at each one and draws the
        // parts 12 pixels apart.
        const std::string text = SplitIRLabel(device) + "-\n" + SplitIRLabel(ir_queue[i].name);
        int y = 75;
        size_t from = 0;
        for (;;) {
            const size_t end = text.find('\n', from);
            // Each command has a strip 74 pixels wide, so a full queue of five starts its last
            // strip at x = 6 + 4 * 74 = 302, inside the white area.
            DrawSmallTextAt(6 + int(i) * 74, y, plat::BLACK, plat::WHITE,
                            text.substr(from, end - from).c_str(), 0, 0);
            if (end == std::string::npos) break;
            from = end + 1;
            y += 12;
        }
    }
}

// The reverse of RemoteKeyCell, found by trying each index. A cell that belongs to no function key
// gives -1, which OnRemoteKey treats like a key without a function.
int RemoteKeyIndexOf(int key) {
    for (int i = 0; i < IR_REMOTE_KEYS; ++i)
        if (RemoteKeyCell(i) == key) return i;
    return -1;
}

void OnRemoteKey(int action, int key) {
    const int index = RemoteKeyIndexOf(key);
    // The map gives an index into ir_functions, not a function id; the id is looked up only when
    // the command is queued. An unmapped key is drawn without a label and beeps when pressed.
    const int function = index < 0 ? -1 : ir_remote_key_map[index];
    if (action == MENU_DRAW) {
        if (function >= 0)
            DrawKeyText(key, 1, SplitIRLabel(ir_functions[function].name).c_str(), 1, plat::WHITE, 0);
        return;
    }
    if (function < 0) {
        ErrorBeep(0);
        return;
    }
    if (QueueIRCommand(CurrentDeviceId(), ir_functions[function].id, ir_functions[function].name))
        DrawQueue();
}

void OnRemoteDevice(int action, int key) {
    StepIndex(&ir_current_device, ir_device_count, action);
    const char* name = ir_device_count > 0 ? ir_devices[ir_current_device].name : "";
    if (action == MENU_DRAW) {
        DrawKeyValue(key, SplitIRLabel(name).c_str());
        DrawQueue();
        return;
    }
    // The order matters: the function list follows the newly chosen device, the key map is built
    // from that list, and the redraw labels the keys from the map. The queue is kept, so it can
    // mix commands for several devices.
    LoadIRFunctionList();
    MapRemoteKeys();
    RedrawMenu(1);
}

void OnClearCommands(int action, int) {
    if (action != MENU_SELECT) return;
    ClearIRCommands();
    DrawQueue();
}

void OnSendCommands(int action, int) {
    if (action != MENU_SELECT) return;
    SendQueuedIRCommands();
    DrawQueue();
}

constexpr std::array<MenuItem, IR_REMOTE_KEYS + 4> MakeRemoteRows() {
    std::array<MenuItem, IR_REMOTE_KEYS + 4> rows{};
    // Row i is function key i for the first 39 rows, and the four control rows follow. The table
    // is built at compile time, so remote_menu can point straight at its data.
    for (int i = 0; i < IR_REMOTE_KEYS; ++i)
        rows[size_t(i)] = {OnRemoteKey, -1, 1, uint8_t(RemoteKeyCell(i)), 1, 0, 0, 0, 0, 0, 0};
    rows[IR_REMOTE_KEYS] = {
        OnRemoteDevice, TXT_DEVICE, 2, 0x43, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0};
    rows[IR_REMOTE_KEYS + 1] = {OnClearCommands, -1, 1, 0x46, BUTTON, TXT_CLEAR_COMMANDS, 0, 0, 0, 0, 0};
    rows[IR_REMOTE_KEYS + 2] = {CloseMenu, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0};
    rows[IR_REMOTE_KEYS + 3] = {OnSendCommands, -1, 1, 0x48, BUTTON, TXT_SEND_COMMANDS, 0, 0, 0, 0, 0};
    return rows;
}
constexpr auto remote_rows = MakeRemoteRows();
const MenuHeader remote_menu{MENU_ID_IR_REMOTE, remote_rows.data()};

// ---- Function codes ----

int RunIrSetupMenu(int, int bExecute) {
    // With bExecute at zero nothing is opened or sent and 1 is returned. The two handlers below
    // follow the same rule.
    return bExecute ? ShowIRSetupMenu() : 1;
}

int RunIr(int, int bExecute) {
    return bExecute ? SendIRSignal(1) : 1;
}

int RunIrRemote(int, int bExecute) {
    return bExecute ? ShowRemoteControlMenu() : 1;
}

// IR in a message: a device, then one of its functions; the item carries both ids + 1.
int ChooseIrParameter(int code, std::string* item) {
    const int device = ChooseIRDevice(TXT_SELECT_THE_DEVICE_TO_STORE);
    if (device < 0) return 0;
    const int function = ChooseIRFunction(device);
    // Giving up either choice returns 0 and leaves *item untouched. Otherwise the item's last two
    // bytes have the same id + 1 form that OnTestSignal puts into fn_par.
    if (function < 0) return 0;
    *item = std::string{char(FUNC_MARK_ARG2), char(code), char(device + 1), char(function + 1)};
    return 1;
}

}  // namespace

// Two passes: keypad keys first take the functions named for them, then the remaining functions
// fill the free keys in list order, including keypad keys that found no match. With the list
// VOLUME, 1, ONE, the function "1" takes key 0, VOLUME goes to key 1 and ONE to key 2. Call it
// again whenever ir_functions is reloaded, as the map holds indexes into that list.
void MapRemoteKeys() {
    std::fill(std::begin(ir_remote_key_map), std::end(ir_remote_key_map), -1);
    std::vector<bool> assigned(size_t(ir_function_count), false);
    for (int k = 0; k < int(std::size(KEYPAD_NAMES)); ++k)
        for (int f = 0; f < ir_function_count; ++f)
            if (!assigned[size_t(f)] && bNameIsOneOf(ir_functions[f].name, KEYPAD_NAMES[k])) {
                ir_remote_key_map[KeypadKeyIndex(k)] = f;
                assigned[size_t(f)] = true;
                break;
            }
    int key = 0;
    for (int f = 0; f < ir_function_count; ++f) {
        if (assigned[size_t(f)]) continue;
        // key only moves forward, since every key before it is already taken. Once all 39 keys are
        // in use, the remaining functions get none.
        while (key < IR_REMOTE_KEYS && ir_remote_key_map[key] >= 0)
            ++key;
        if (key == IR_REMOTE_KEYS) break;
        ir_remote_key_map[key] = f;
    }
}

bool QueueIRCommand(int device, int function, const std::string& name) {
    // A negative device, which CurrentDeviceId gives for an empty list, is refused in the same way
    // as a full queue.
    if (int(ir_queue.size()) >= IR_QUEUE_SIZE || device < 0) {
        ErrorBeep(0);
        return false;
    }
    ir_queue.push_back({device, function, name});
    return true;
}

int QueuedIRCommands() {
    return int(ir_queue.size());
}

void SendQueuedIRCommands() {
    if (ir_queue.empty()) {
        ErrorBeep(0);
        return;
    }
    for (const SIrCommand& command : ir_queue) {
        // fn_par is shared, so it is filled again for each command just before its send. The queue
        // is cleared only after the loop, which still refers to its entries.
        fn_par[0] = char(command.device + 1);
        fn_par[1] = char(command.function + 1);
        SendIRSignal(1);
    }
    ir_queue.clear();
}

void ClearIRCommands() {
    ir_queue.clear();
}

int ShowIRSetupMenu() {
    // Both lists are loaded before RunMenu, because the rows read them as soon as they are drawn.
    LoadIRDeviceList();
    LoadIRFunctionList();
    RunMenu(&setup_menu, int(std::size(setup_rows)),
            JoinPromptsById(TXT_IR_SETUP_MENU, TXT_CREATE_OR_MODIFY_INFRARED), 1, 1, 0);
    return 1;
}

int ShowAdvancedIRSetupMenu() {
    RunMenu(&ir_advanced_menu, int(std::size(ir_advanced_rows)),
            JoinPromptsById(TXT_ADVANCED_INFRARED_SETUP_MENU, TXT_MODIFY_SETTINGS_AS_NEEDED), 0, 1, 0);
    RefreshMenuScreen();
    return 1;
}

int ShowRemoteControlMenu() {
    LoadIRDeviceList();
    LoadIRFunctionList();
    // The map needs the function list loaded just above, and the keys need the map for their
    // labels. The queue is emptied too, so commands left from an earlier visit are not sent by
    // this one.
    MapRemoteKeys();
    ClearIRCommands();
    RunMenu(&remote_menu, int(remote_rows.size()), TXT[TXT_REMOTE_CONTROL_CHOOSE_COMMANDS], 1, 1, 0);
    return 1;
}

void RegisterIRFunctions() {
    RegisterFunctionHandler(FN_IR_SETUP_MENU, RunIrSetupMenu);
    RegisterFunctionHandler(FN_IR, RunIr);
    RegisterFunctionHandler(FN_IR_REMOTE, RunIrRemote);
    // Only FN_IR gets a chooser, since it is the code that carries a device and a function with it
    // in a message.
    RegisterParameterChooser(FN_IR, ChooseIrParameter);
}

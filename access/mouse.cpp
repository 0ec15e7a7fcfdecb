// Mouse emulation: the mouse function table, the command texts and continuous movement.
#include "access/mouse.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/timers.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "platform/msgpump.h"
#include "runtime/globals.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/store.h"

int mouse_emulation_active = 0;

namespace {

constexpr char COMMAND_ESC = 27;
// The period of the movement timer in timer units. MouseGoTick moves the pointer by one step per
// period, so the pointer's pace depends on this value as well as on the speed argument.
constexpr int MOUSE_GO_PERIOD_UNITS = 12;

// Row order of the settings rows (32..55).
enum SettingRow {
    // ULEFT must equal MOUSE_MOVEMENTS, because the settings rows follow the 32 movement rows in
    // the same table. The values then run on to COMPMENU1 = 46, NUDGEL = 54 and NUDGER = 55.
    // RunMouseSetting tests ranges of them, so their order matters as much as their values.
    ULEFT = 32,
    UCENTER,
    URIGHT,
    MLEFT,
    CENTER,
    MRIGHT,
    LLEFT,
    LCENTER,
    LRIGHT,
    DOWN1,
    DOWN3,
    LEFT1,
    RIGHT1,
    UP1,
    COMPMENU1,
    NUDGEL = COMPMENU1 + 8,
    NUDGER,
};

// Indexed by row, so the order ties this table to MOVE_STEPS, SettingRow and the two key tables of
// the choosers. Names are not unique: the small moves and the nudges share theirs, and the eight
// computer menus are all COMPMENU. Only the row or the text id tells such functions apart.
constexpr MouseFunction MOUSE_FUNCTION_TABLE[MOUSE_FUNCTIONS] = {
    {"LRGUP", TXT_LG_UP},        {"LRGU&R1", TXT_UP_UP_RT},   {"LRGU&R2", TXT_LG_UP_RT},
    {"LRGU&R3", TXT_RT_UP_RT},   {"LRGRIGHT", TXT_LG_RIGHT},  {"LRGD&R1", TXT_RT_DN_RT},
    {"LRGD&R3", TXT_LG_DN_RT},   {"LRGD&R2", TXT_DN_DN_RT},   {"LRGDOWN", TXT_LG_DOWN},
    {"LRGD&L3", TXT_DN_DN_LFT},  {"LRGD&L2", TXT_LG_DN_LFT},  {"LRGD&L1", TXT_LFT_DN_LFT},
    {"LRGLEFT", TXT_LG_LEFT},    {"LRGU&L3", TXT_LFT_UP_LFT}, {"LRGU&L1", TXT_LG_UP_LFT},
    {"LRGU&L2", TXT_UP_UP_LFT},  {"SMUP", TXT_SM_UP},         {"SMU&R", TXT_SM_UP_RT},
    {"SMRIGHT", TXT_SM_RIGHT},   {"SMD&R", TXT_SM_DN_RT},     {"SMDOWN", TXT_SM_DOWN},
    {"SMD&L", TXT_SM_DN_LFT},    {"SMLEFT", TXT_SM_LEFT},     {"SMU&L", TXT_SM_UP_LFT},
    {"SMUP", TXT_NDG_UP},        {"SMU&R", TXT_NDG_UP_RT},    {"SMRIGHT", TXT_NDG_RIGHT},
    {"SMD&R", TXT_NDG_DN_RT},    {"SMDOWN", TXT_NDG_DOWN},    {"SMD&L", TXT_NDG_DN_LFT},
    {"SMLEFT", TXT_NDG_LEFT},    {"SMU&L", TXT_NDG_UP_LFT},   {"ULEFT", TXT_UPPER_LFT},
    {"UCENTER", TXT_UPPER_CNTR}, {"URIGHT", TXT_UPPER_RT},    {"MLEFT", TXT_MIDDLE_LFT},
    {"CENTER", TXT_CENTER},      {"MRIGHT", TXT_MIDDLE_RT},   {"LLEFT", TXT_LOWER_LFT},
    {"LCENTER", TXT_LOWER_CNTR}, {"LRIGHT", TXT_LOWER_RT},    {"DOWN1", TXT_MENU_DN},
    {"DOWN3", TXT_MENU_DN3},     {"LEFT1", TXT_MENU_LFT},     {"RIGHT1", TXT_MENU_RT},
    {"UP1", TXT_MENU_UP},        {"COMPMENU", TXT_MENU_1},    {"COMPMENU", TXT_MENU_2},
    {"COMPMENU", TXT_MENU_3},    {"COMPMENU", TXT_MENU_4},    {"COMPMENU", TXT_MENU_5},
    {"COMPMENU", TXT_MENU_6},    {"COMPMENU", TXT_MENU_7},    {"COMPMENU", TXT_MENU_8},
    {"NUDGEL", TXT_NUDGE_LFT},   {"NUDGER", TXT_NUDGE_RT},
};

// The step of each movement row: {dx, dy} for remote type 0, then for remote type 1.
struct MoveStep {
    int dx0, dy0, dx1, dy1;
};
// Rows 0..15 are the large moves in sixteen directions clockwise from up, 16..23 the small moves
// and 24..31 the nudges, each in eight directions. Positive y points down. Row 4 moves 81 to the
// right on remote type 0 and 270 on type 1.
constexpr MoveStep MOVE_STEPS[MOUSE_MOVEMENTS] = {
    {0, -81, 0, -270}, {31, -74, 104, -249},   {57, -57, 190, -190},   {74, -31, 249, -104},
    {81, 0, 270, 0},   {74, 31, 249, 104},     {57, 57, 190, 190},     {31, 74, 104, 249},
    {0, 81, 0, 270},   {-31, 74, -104, 249},   {-57, 57, -190, 190},   {-74, 31, -249, 104},
    {-81, 0, -270, 0}, {-74, -31, -249, -104}, {-57, -57, -190, -190}, {-31, -74, -104, -249},
    {0, -11, 0, -36},  {8, -8, 26, -26},       {11, 0, 36, 0},         {8, 8, 26, 26},
    {0, 11, 0, 36},    {-8, 8, -26, 26},       {-11, 0, -36, 0},       {-8, -8, -26, -26},
    {0, -1, 0, -4},    {1, -1, 4, -4},         {1, 0, 4, 0},           {1, 1, 4, 4},
    {0, 1, 0, 4},      {-1, 1, -4, 4},         {-1, 0, -4, 0},         {-1, -1, -4, -4},
};

struct GoDirection {
    int x_step;
    int y_step;
    const char* name;
};
// A diagonal takes the full step on both axes: speed 5 towards "upleft" gives (-5, -5). The names
// are also the direction words in the mougo command, so changing one changes what the remote
// computer receives.
constexpr GoDirection MOUSEGO_TABLE[MOUSEGO_DIRS] = {
    {0, -1, "up"},  {1, -1, "upright"},  {1, 0, "right"}, {1, 1, "downright"},
    {0, 1, "down"}, {-1, 1, "downleft"}, {-1, 0, "left"}, {-1, -1, "upleft"},
};

// Indexed by bits 0-1 of a button action; SendMouseButton takes the left or right button from bit
// 2.
constexpr const char* BUTTON_ACTIONS[4] = {"moulock", "mourel", "click", "dblclick"};
// The x coordinate at which OpenComputerMenu presses the button for computer menus 1..8 on remote
// type 1.
constexpr int COMPMENU_X[8] = {62, 150, 280, 420, 542, 700, 843, 1715};

// A timer index, or -1 while no continuous movement runs; bMouseGoRunning relies on exactly this.
// The main thread and the timer thread both use it, hence timer_cs around starting, stopping and
// asking.
int mouse_go_timer = -1;
int mouse_go_x = 0;
int mouse_go_y = 0;

bool bTestMode() {
    return test_mode == RANDOM_KEYS_TEST;
}

// Decides where continuous movement takes place: a timer that moves this PC's pointer, or a mougo
// command that leaves the repetition to the remote side. Single moves, gotos and button actions do
// not ask it and go out as command texts with every output method.
bool bLocalOutput() {
    return status.OutMethod == OUT_METHOD_USB || status.OutMethod == OUT_METHOD_BLUETOOTH;
}

void Send(const std::string& text) {
    SendMouseCommand(text.c_str());
}

// The format must take a character and then two ints, in that order. The %+d of the callers writes
// the sign even for zero and positive values, as in "+11,+0".
std::string FormatMouseCommand(const char* format, int a, int b) {
    char text[64];
    std::snprintf(text, sizeof text, format, COMMAND_ESC, a, b);
    return text;
}

// Does nothing when no timer is held, so callers may stop the movement without asking first.
void StopMouseGoTimer() {
    plat::CScopedLock lock(timer_cs);
    if (mouse_go_timer >= 0) FreeTimer(&mouse_go_timer);
}

// Timer thread: one step of continuous movement, as long as the output method still moves this PC.
void MouseGoTick() {
    // The output method can change while the pointer is moving. The timer then frees itself here
    // and is not armed again, so the movement ends without a call of MouseStop.
    if (!bLocalOutput()) {
        FreeTimer(&mouse_go_timer);
        return;
    }
    if (!bTestMode()) {
        // Both steps pass through uint16_t so that the sign bits of a negative x cannot spill into
        // the y half. With x = 3 and y = -3 the low 32 bits are 0xFFFD0003.
        const intptr_t lParam = intptr_t((uint32_t(uint16_t(mouse_go_y)) << 16) | uint16_t(mouse_go_x));
        plat::PostWindowMessage(WM_MOUSE_STEP, 0, lParam);
    }
    // Each tick arms the timer for the next one. In test mode the ticks go on but post no step, so
    // the movement resumes when that mode ends.
    RestartTimer(mouse_go_timer);
}

int RemoteWidth() {
    return status.RemoteType ? status.MACwidth : status.IBMwidth;
}

int RemoteHeight() {
    return status.RemoteType ? status.MACheight : status.IBMheight;
}

void GotoScreenPlace(int row) {
    const int w = RemoteWidth();
    const int h = RemoteHeight();
    const int place = row - ULEFT;
    const int xs[3] = {int(w * 0.025), w / 2, int(w * 0.965)};
    const int ys[3] = {h / 10, h / 2, int(h * 0.97)};
    SendMouseGoto(xs[place % 3], ys[place / 3]);
}

// Remote type 0 gets cursor keys, type 1 a pointer movement in the same direction. KEYS and MOVES
// both follow the order DOWN1, DOWN3, LEFT1, RIGHT1, UP1.
void SendKeyboardOrMove(int row) {
    static constexpr const char* KEYS[5] = {"%cdown.", "%cdown.%cdown.%cdown.", "%cleft.", "%cright.",
                                            "%cup."};
    static constexpr int MOVES[5][2] = {{0, 45}, {0, 135}, {-90, 0}, {90, 0}, {0, -45}};
    const int which = row - DOWN1;
    if (status.RemoteType) {
        SendMouseMove(MOVES[which][0], MOVES[which][1]);
        return;
    }
    char text[32];
    // Three escape characters are passed for every format because DOWN3 needs three; snprintf
    // ignores the arguments a shorter format leaves over.
    std::snprintf(text, sizeof text, KEYS[which], COMMAND_ESC, COMMAND_ESC, COMMAND_ESC);
    Send(text);
}

// The menu is 0-based. Remote type 1 is driven by the pointer: go to the corner, reset, go to the
// menu's x on the menu bar, lock the button and drag down by 45. The button stays locked, so that
// a later function can move on to an item and release it.
void OpenComputerMenu(int menu) {
    char text[160];
    if (status.RemoteType) {
        std::snprintf(text, sizeof text,
                      "%c,goto,+0,+0.%c,moureset.%c,goto,+%d,+25.%c,moulock.%c,move,+0,+45.", COMMAND_ESC,
                      COMMAND_ESC, COMMAND_ESC, COMPMENU_X[menu], COMMAND_ESC, COMMAND_ESC);
        Send(text);
        return;
    }
    // Remote type 0 is driven by keys: two escapes, then alt and up, then one "right" for each
    // menu to pass. Menu 0 needs none, menu 2 needs two.
    std::snprintf(text, sizeof text, "%cesc.%cesc.%calt.%cup.", COMMAND_ESC, COMMAND_ESC, COMMAND_ESC,
                  COMMAND_ESC);
    std::string commands = text;
    for (int i = 0; i < menu; ++i)
        commands += std::string(1, COMMAND_ESC) + "right.";
    Send(commands);
}

// Moves up by 70, sideways by a thirtieth of the calibrated width and down by 70 again, so the
// height ends where it began. A width of 640 gives 21 to either side. Remote type 0 has no such
// function and gets nothing.
void Nudge(int sign) {
    if (!status.RemoteType) return;
    SendMouseMove(0, -70);
    SendMouseMove(sign * (RemoteWidth() / 30), 0);
    SendMouseMove(0, 70);
}

void RunMouseSetting(int row) {
    // Either dimension being 0 means that the current remote type is not calibrated. The check
    // covers all settings rows, even those that only send keys, and comes before the stop, so a
    // refused setting leaves a running movement alone.
    if (RemoteWidth() == 0 || RemoteHeight() == 0) {
        ErrorBeep(1);
        DeviceMessageBoxById(MSGBOX_OK, TXT_PLEASE_CALIBRATE_YOUR_MOUSE);
        return;
    }
    StopMouseGoTimer();
    // The comparisons go upwards through SettingRow, each relying on the one before it to have
    // taken the lower rows. A new row has to be placed in the group that handles it.
    if (row <= LRIGHT) {
        GotoScreenPlace(row);
    } else if (row <= UP1) {
        SendKeyboardOrMove(row);
    } else if (row < NUDGEL) {
        OpenComputerMenu(row - COMPMENU1);
    } else {
        Nudge(row == NUDGEL ? -1 : 1);
    }
}

// The argument byte of a stored function: 1..count, or 0 when it is out of range.
int ArgumentIndex(int count) {
    // The cast reads the byte as 0..255 even where char is signed, so a large byte fails the upper
    // bound and does not turn negative.
    const int n = uint8_t(fn_par[0]);
    return n >= 1 && n <= count ? n : 0;
}

// Without bExecute the call only tells whether the stored argument is valid. Stored arguments
// count from 1 and rows from 0, so argument 5 runs row 4.
int RunMouseMoveFunction(int, int bExecute) {
    const int n = ArgumentIndex(MOUSE_MOVEMENTS);
    if (!bExecute || n == 0) return n != 0;
    RunMouseFunction(n - 1);
    return 1;
}

int RunMouseSetFunction(int, int bExecute) {
    const int n = ArgumentIndex(MOUSE_SETTINGS);
    if (!bExecute || n == 0) return n != 0;
    // Argument 1 becomes row 32, the first settings row.
    RunMouseFunction(MOUSE_MOVEMENTS - 1 + n);
    return 1;
}

int RunMouseButtonFunction(int, int bExecute) {
    // Returns 1 for any argument; the range check is left to SendMouseButton, which drops an
    // argument of 0 (action -1) or one above 8.
    if (bExecute) SendMouseButton(uint8_t(fn_par[0]) - 1);
    return 1;
}

int RunMouseGoFunction(int, int bExecute) {
    // The first byte is the 1-based direction, the second the speed. A direction out of range
    // still moves, because MouseGo replaces it.
    if (bExecute) MouseGo(uint8_t(fn_par[0]) - 1, uint8_t(fn_par[1]));
    return 1;
}

int RunMouseStopFunction(int, int bExecute) {
    if (bExecute) MouseStop();
    return 1;
}

}  // namespace

const MouseFunction& GetMouseFunction(int row) {
    return MOUSE_FUNCTION_TABLE[row >= 0 && row < MOUSE_FUNCTIONS ? row : 0];
}

// Relies on the text ids running on from TXT_LEFT_DOWN in pairs. Action 3 has its label at +6 and
// its name at +7, which OnButtonActionKey reads as the id after this one.
int MouseButtonActionText(int action) {
    return TXT_LEFT_DOWN + 2 * std::clamp(action, 0, MOUSE_BUTTON_CMDS - 1);  // label, then name
}

const char* MouseGoDirectionName(int direction) {
    return MOUSEGO_TABLE[std::clamp(direction, 0, MOUSEGO_DIRS - 1)].name;
}

// Takes the argument as it is stored, counted from 1: choice 1 of FN_MOUSE_SET is row 32. The
// range is tested before the lookups, because these would turn a bad index into an existing row
// and show a wrong label instead of none.
std::string MouseChoiceText(int code, int n) {
    switch (code) {
        case FN_MOUSE_MOVE:
            return n >= 1 && n <= MOUSE_MOVEMENTS ? TXT[GetMouseFunction(n - 1).text_id] : "";
        case FN_MOUSE_SET:
            return n >= 1 && n <= MOUSE_SETTINGS ? TXT[GetMouseFunction(MOUSE_MOVEMENTS + n - 1).text_id]
                                                 : "";
        case FN_MOUSE_BUTTON:
            return n >= 1 && n <= MOUSE_BUTTON_CMDS ? TXT[MouseButtonActionText(n - 1)] : "";
        default:  // MOUSE-GO
            return n >= 1 && n <= MOUSEGO_DIRS ? MouseGoDirectionName(n - 1) : "";
    }
}

int MouseChoiceCount(int code) {
    switch (code) {
        case FN_MOUSE_MOVE:
            return MOUSE_MOVEMENTS;
        case FN_MOUSE_SET:
            return MOUSE_SETTINGS;
        case FN_MOUSE_BUTTON:
            return MOUSE_BUTTON_CMDS;
        default:
            return MOUSEGO_DIRS;
    }
}

void SendMouseMove(int dx, int dy) {
    if (bTestMode()) return;
    Send(FormatMouseCommand("%c,move,%+d,%+d.", dx, dy));
}

void SendMouseGoto(int x, int y) {
    if (bTestMode()) return;
    // A running movement would carry the pointer away from the place it is sent to.
    StopMouseGoTimer();
    Send(FormatMouseCommand("%c,goto,%+d,%+d.", x, y));
}

void SendMouseButton(int action) {
    // The result of the assertions is used as well, so an action out of range is dropped and never
    // indexes BUTTON_ACTIONS.
    const bool in_range = ZEPH_ASSERT(action >= 0) && ZEPH_ASSERT(action < MOUSE_BUTTON_CMDS);
    if (!in_range || bTestMode()) return;
    char text[32];
    // Action 6 has the low bits 2 and bit 2 set, which gives "click" and "right".
    std::snprintf(text, sizeof text, "%c,%s,%s.", COMMAND_ESC, BUTTON_ACTIONS[action & 3],
                  action & 4 ? "right" : "left");
    Send(text);
}

void MouseGo(int direction, int speed) {
    if (bTestMode()) return;
    // Guards the index into MOUSEGO_TABLE; direction 1 is "upright".
    if (!ZEPH_ASSERT(direction < MOUSEGO_DIRS && direction >= 0)) direction = 1;
    const GoDirection& dir = MOUSEGO_TABLE[direction];
    if (!bLocalOutput()) {
        char text[48];
        std::snprintf(text, sizeof text, "\033,mougo,%s,%d", dir.name, speed);
        Send(std::string(text) + ".");
        return;
    }
    // The steps and the timer change under one lock. Calling this while the pointer already moves
    // changes its direction and speed, since the tick reads the steps afresh each time.
    plat::CScopedLock lock(timer_cs);
    mouse_go_x = speed * dir.x_step;
    mouse_go_y = speed * dir.y_step;
    // No timer could be had, so no movement starts.
    if (AllocTimerOnce(&mouse_go_timer) < 0) return;
    InitTimer(mouse_go_timer, MOUSE_GO_PERIOD_UNITS, MouseGoTick);
    RestartTimer(mouse_go_timer);
}

// Must choose between timer and command the same way as MouseGo, or a movement would be started in
// one place and stopped in the other.
void MouseStop() {
    if (bLocalOutput()) {
        StopMouseGoTimer();
        return;
    }
    Send("\33,moustop.");
}

void RunMouseFunction(int row) {
    if (row < 0 || row >= MOUSE_FUNCTIONS) return;
    // Settings rows leave before the stop below because RunMouseSetting does its own, after its
    // calibration check. Movement rows need no calibration, as their steps are relative.
    if (row >= MOUSE_MOVEMENTS) {
        RunMouseSetting(row);
        return;
    }
    StopMouseGoTimer();
    const MoveStep& step = MOVE_STEPS[row];
    if (status.RemoteType) {
        SendMouseMove(step.dx1, step.dy1);
    } else {
        SendMouseMove(step.dx0, step.dy0);
    }
}

bool bMouseGoRunning() {
    plat::CScopedLock lock(timer_cs);
    return mouse_go_timer >= 0;
}

void ForgetMouseGoTimer() {
    // The index is dropped without FreeTimer, because after the reset it no longer stands for a
    // timer of this code.
    mouse_go_timer = -1;
}

namespace {

constexpr int KEY_FACE = 1;  // the standard key face
constexpr int CHOOSER_CANCEL_KEY = 0x48;
constexpr int NUDGE_TITLE_KEY = 0x17;  // the middle key of the nudges' top row
constexpr int MAX_MOUSE_SPEED = 10;

// The key position of each movement row 0..31 in the movement chooser: large moves on the outer ring,
// small moves inside, nudges on the right.
constexpr uint8_t MOVEMENT_KEYS[MOUSE_MOVEMENTS] = {
    0x02, 0x03, 0x04, 0x14, 0x24, 0x34, 0x44, 0x43,  // LRGUP .. LRGDOWN, clockwise
    0x42, 0x41, 0x40, 0x30, 0x20, 0x10, 0x00, 0x01,  // LRGD&L3 .. LRGU&L2
    0x12, 0x13, 0x23, 0x33, 0x32, 0x31, 0x21, 0x11,  // the small moves from up, clockwise
    0x17, 0x18, 0x28, 0x38, 0x37, 0x36, 0x26, 0x16,  // the nudges from up, clockwise
};
// The key position of each settings row 32..55 in the settings chooser.
constexpr uint8_t SETTING_KEYS[MOUSE_SETTINGS] = {
    0x00, 0x01, 0x02, 0x10, 0x11, 0x12, 0x20, 0x21, 0x22,  // the nine screen places
    0x26, 0x27, 0x23, 0x24, 0x25,                          // DOWN1, DOWN3, LEFT1, RIGHT1, UP1
    0x04, 0x05, 0x06, 0x07, 0x14, 0x15, 0x16, 0x17,        // computer menus 1..8
    0x03, 0x13,                                            // NUDGEL, NUDGER
};
// The direction keys 0 (up) .. 7 (up-left) around the empty centre of a 3 x 3 block.
constexpr uint8_t DIRECTION_KEYS[MOUSEGO_DIRS] = {0x15, 0x16, 0x26, 0x36, 0x35, 0x34, 0x24, 0x14};

// The chooser that runs and what it returned.
int chooser_choice = -1;
// Kept within 1..MAX_MOUSE_SPEED. ChooseMouseSpeedAndDirection sets it before the menu opens,
// OnMouseSpeed changes it, and it is read back once the menu has closed.
int chooser_speed = 1;

// Turns a key position into its index in a chooser's key table, which is also the choice; -1 when
// the table lacks the key.
template <size_t N>
int FindKey(const uint8_t (&keys)[N], int key) {
    const auto found = std::find(std::begin(keys), std::end(keys), uint8_t(key));
    return found == std::end(keys) ? -1 : int(found - std::begin(keys));
}

// A chooser key shows two lines: the function's label and its name.
void DrawTwoLineKey(int key, const char* label, const char* name) {
    const std::string text = std::string(label) + "|" + name;
    DrawKeyText(key, KEY_FACE, text.c_str(), 1, 0, 0);
}

// Clearing in_menu ends the menu, after which RunMouseChooser returns the choice stored here.
void Choose(int choice) {
    chooser_choice = choice;
    in_menu = 0;
}

void OnMouseChooserCancel(int action, int) {
    if (action == MENU_SELECT) Choose(-1);
}

// One handler serves drawing and selection: MENU_SELECT ends the chooser with the row, any other
// action draws the key.
void OnMovementKey(int action, int key) {
    const int row = FindKey(MOVEMENT_KEYS, key);
    if (row < 0) return;
    if (action == MENU_SELECT) {
        Choose(row);
        return;
    }
    const MouseFunction& function = GetMouseFunction(row);
    DrawTwoLineKey(key, TXT[function.text_id], function.name);
    // The title above the nudges has no menu row of its own, so it is drawn along with the key
    // beneath it and comes back whenever that key is redrawn.
    if (key == NUDGE_TITLE_KEY) {
        const plat::RECT rect{528, 176, 792, 206};
        DrawTextInRect(KEY_AREA_GREY, 0, 3, TXT[TXT_NUDGE_MOVES], &rect,
                       plat::DT_CENTER | plat::DT_SINGLELINE, -1);
    }
}

void OnSettingKey(int action, int key) {
    const int index = FindKey(SETTING_KEYS, key);
    if (index < 0) return;
    if (action == MENU_SELECT) {
        Choose(index);
        return;
    }
    const MouseFunction& function = GetMouseFunction(MOUSE_MOVEMENTS + index);
    DrawTwoLineKey(key, TXT[function.text_id], function.name);
}

void OnButtonActionKey(int action, int key) {
    // The low four bits are the column and the next four the line, at eight actions a line. Key
    // 0x05 is action 5, the release of the right button.
    const int button_action = (key & 0x0F) + ((key >> 4) & 0x0F) * 8;
    if (action == MENU_SELECT) {
        Choose(button_action);
        return;
    }
    const int text = MouseButtonActionText(button_action);  // the label, then the name
    DrawTwoLineKey(key, TXT[text], TXT[text + 1]);
}

void OnMouseSpeed(int action, int key) {
    // The two kinds of selection step the speed up and down and stop at the limits without
    // wrapping. The number is redrawn for every action, which also covers the first drawing; the
    // menu stays open.
    if (action == MENU_SELECT) chooser_speed = std::min(chooser_speed + 1, MAX_MOUSE_SPEED);
    if (action == MENU_SELECT_LEFT) chooser_speed = std::max(chooser_speed - 1, 1);
    DrawKeyNumber(key, chooser_speed);
}

void OnDirectionKey(int action, int key) {
    const int direction = FindKey(DIRECTION_KEYS, key);
    if (direction < 0) return;
    if (action == MENU_SELECT) {
        Choose(direction);
        return;
    }
    // Needs the eight direction texts to have consecutive ids in the order of MOUSEGO_TABLE.
    DrawTwoLineKey(key, TXT[TXT_UP_1808 + direction], MOUSEGO_TABLE[direction].name);  // "Up" .. "Up Lt"
}

// Cancel first, then one item per key of the table.
template <size_t N>
std::vector<MenuItem> ChooserItems(MenuHandler handler, const uint8_t (&keys)[N]) {
    // The order of the rows is a contract with EMouseChooserItem: Cancel at index 0, the first
    // choice at index 1.
    std::vector<MenuItem> items{
        {OnMouseChooserCancel, -1, 1, CHOOSER_CANCEL_KEY, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0}};
    for (const uint8_t key : keys)
        items.push_back({handler, -1, 1, key, KEY_FACE, 0, 0, 0, 0, 0, 0});
    return items;
}

int RunMouseChooser(const std::vector<MenuItem>& items, int titleId) {
    // Reset before the menu runs, so that a menu that closes without a choice counts as Cancel and
    // not as the previous choice.
    chooser_choice = -1;
    // The header only points into the vector, so the items must live until RunMenuById returns;
    // the temporaries passed by the callers do.
    const MenuHeader menu{MENU_ID_MOUSE_CHOOSER, items.data()};
    RunMenuById(&menu, int(items.size()), titleId, 0, 1, 0);
    return chooser_choice;
}

// ---- Calibration ----

constexpr int INSTRUCTION_FONT = 7;
// The same distances as the large and small straight moves in MOVE_STEPS, here for both axes.
constexpr int LARGE_STEP[2] = {81, 270};  // by remote type
constexpr int SMALL_STEP[2] = {11, 36};

// The point is added up from the steps sent; nothing is read back from the remote computer. homed
// tells whether the pointer has been sent to the corner since the menu was opened.
struct SCalibration {
    int x = 0;
    int y = 0;
    bool homed = false;
};
SCalibration calibration;

void GoHome() {
    calibration = SCalibration{0, 0, true};
    SendMouseGoto(0, 0);
}

int RemoteTypeIndex() {
    return status.RemoteType ? 1 : 0;
}

// Sends the absolute point and not the step, so the remote pointer matches the values OK will
// store. From home on remote type 0, three large and two small steps down give y = 3 * 81 + 2 * 11
// = 265.
void MoveCalibrationPoint(int dx, int dy) {
    calibration.x += dx;
    calibration.y += dy;
    SendMouseGoto(calibration.x, calibration.y);
}

void OnLargeMoveDown(int action, int) {
    if (action == MENU_SELECT) MoveCalibrationPoint(0, LARGE_STEP[RemoteTypeIndex()]);
}
void OnSmallMoveDown(int action, int) {
    if (action == MENU_SELECT) MoveCalibrationPoint(0, SMALL_STEP[RemoteTypeIndex()]);
}
void OnLargeMoveRight(int action, int) {
    if (action == MENU_SELECT) MoveCalibrationPoint(LARGE_STEP[RemoteTypeIndex()], 0);
}
void OnSmallMoveRight(int action, int) {
    if (action == MENU_SELECT) MoveCalibrationPoint(SMALL_STEP[RemoteTypeIndex()], 0);
}

// The instruction, on grey from the face top of its menu row (row 2) to the bottom of the screen, three
// menu keys wide; the text shrinks until it fits.
void DrawCalibrationInstruction() {
    constexpr int MENU_TOP = 146, MENU_KEY_WIDTH = 88, MENU_KEY_HEIGHT = 91, FACE_TOP_INSET = 16;
    // The top is 146 + 2 * 91 + 16 = 344 and the right edge 9 + 3 * 88 = 273. Right and bottom lie
    // just outside the area, hence the -1 for the fill.
    const plat::RECT rect{9, MENU_TOP + 2 * MENU_KEY_HEIGHT + FACE_TOP_INSET, 9 + 3 * MENU_KEY_WIDTH, 600};
    FillScreenRect(rect.left, rect.top, rect.right - 1, rect.bottom - 1, KEY_AREA_GREY);
    DrawTextInRect(KEY_AREA_GREY, 0, INSTRUCTION_FONT, TXT[TXT_USE_LARGE_AND_SMALL], &rect,
                   plat::DT_CENTER | plat::DT_WORDBREAK, 0);
}

// Drawing this row also starts the calibration: the first draw falls through to GoHome, and later
// draws stop at homed so that a redraw does not throw away the point reached. A press restarts
// from the corner.
void OnCalibrationRestart(int action, int) {
    if (action == MENU_DRAW) {
        DrawCalibrationInstruction();
        if (calibration.homed) return;
    }
    GoHome();
}

// Writes only the pair of the current remote type. These are the sizes that RemoteWidth and
// RemoteHeight return for the screen places and nudges.
void OnCalibrationOk(int action, int) {
    if (action != MENU_SELECT) return;
    if (status.RemoteType) {
        status.MACwidth.SetClamped(calibration.x);
        status.MACheight.SetClamped(calibration.y);
    } else {
        status.IBMwidth.SetClamped(calibration.x);
        status.IBMheight.SetClamped(calibration.y);
    }
    in_menu = 0;
}

void OnCalibrationCancel(int action, int) {
    if (action == MENU_SELECT) in_menu = 0;
}

// The order must match EMouseCalibrationItem, since a menu key is the index of its row.
const MenuItem calibration_rows[] = {
    {OnLargeMoveDown, -1, 1, 0x00, WIDE, TXT_LARGE_MOVE_DOWN, 0, 0, 0, 0, 0},
    {OnSmallMoveDown, -1, 1, 0x10, WIDE, TXT_SMALL_MOVE_DOWN, 0, 0, 0, 0, 0},
    {OnLargeMoveRight, -1, 1, 0x03, WIDE, TXT_LARGE_MOVE_RIGHT, 0, 0, 0, 0, 0},
    {OnSmallMoveRight, -1, 1, 0x13, WIDE, TXT_SMALL_MOVE_RIGHT, 0, 0, 0, 0, 0},
    {OnCalibrationRestart, -1, 1, 0x46, BUTTON, TXT_RESTART, 0, 0, 0, 0, 0},
    {OnCalibrationOk, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {OnCalibrationCancel, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
};
// Catches a row added or removed on one side only; it does not notice two rows that were swapped.
static_assert(std::size(calibration_rows) == CALIBRATION_ITEMS);
const MenuHeader calibration_menu{MENU_ID_MOUSE_CALIBRATION, calibration_rows};

// ---- The parameter choosers of the stored functions ----

int ChooseMovementParameter(int code, std::string* item) {
    const int row = ChooseMouseMovement();
    if (row < 0) return 0;
    *item = ByteArgumentItem(code, row + 1);
    return 1;
}

int ChooseSettingParameter(int code, std::string* item) {
    const int index = ChooseMouseSetting();
    if (index < 0) return 0;
    *item = ByteArgumentItem(code, index + 1);
    return 1;
}

int ChooseButtonParameter(int code, std::string* item) {
    const int action = ChooseMouseButtonAction();
    if (action < 0) return 0;
    *item = ByteArgumentItem(code, action + 1);
    return 1;
}

// The item carries two argument bytes, the 1-based direction and the speed as it is: "upleft" at
// speed 5 is stored as 8 and 5.
int ChooseGoParameter(int code, std::string* item) {
    int speed = 1;
    const int direction = ChooseMouseSpeedAndDirection(&speed);
    if (direction < 0) return 0;
    *item = std::string{char(FUNC_MARK_ARG2), char(code), char(direction + 1), char(speed)};
    return 1;
}

}  // namespace

int ChooseMouseMovement() {
    return RunMouseChooser(ChooserItems(OnMovementKey, MOVEMENT_KEYS), TXT_SELECT_A_MOUSE_MOVEMENT);
}

int ChooseMouseSetting() {
    return RunMouseChooser(ChooserItems(OnSettingKey, SETTING_KEYS), TXT_SELECT_A_MOUSE_SETTING);
}

int ChooseMouseButtonAction() {
    static constexpr uint8_t ACTION_KEYS[MOUSE_BUTTON_CMDS] = {0, 1, 2, 3, 4, 5, 6, 7};
    return RunMouseChooser(ChooserItems(OnButtonActionKey, ACTION_KEYS), TXT_SELECT_A_MOUSE_BUTTON);
}

// *speed is both the starting value and the result. It is brought into 1..10 first, and it is
// written back on Cancel too, so callers must look at the returned direction first.
int ChooseMouseSpeedAndDirection(int* speed) {
    chooser_speed = std::clamp(*speed, 1, MAX_MOUSE_SPEED);
    // The speed row is appended after Cancel and the eight directions and so gets index 9; the
    // assertion keeps that equal to MOUSE_CHOOSER_SPEED.
    static_assert(std::size(DIRECTION_KEYS) == MOUSE_CHOOSER_SPEED - MOUSE_CHOOSER_FIRST_CHOICE);
    std::vector<MenuItem> items = ChooserItems(OnDirectionKey, DIRECTION_KEYS);
    items.push_back(
        {OnMouseSpeed, TXT_MOUSE_SPEED, 2, 0x20, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0});
    const int direction = RunMouseChooser(items, TXT_SET_MOUSE_SPEED_AND);
    *speed = chooser_speed;
    return direction;
}

void CalibrateMouse() {
    // Must come before the menu runs: clearing homed is what makes the first draw send the pointer
    // to the corner.
    calibration = SCalibration{};
    RunMenuById(&calibration_menu, int(std::size(calibration_rows)), TXT_CALIBRATE_MOUSE, 0, 1, 0);
    RefreshMenuScreen();
}

// Each function with an argument needs both a handler to run it and a chooser to build it, and the
// two must agree on the argument bytes. FN_MOUSE_STOP takes no argument and so has no chooser.
void RegisterMouseFunctions() {
    RegisterFunctionHandler(FN_MOUSE_MOVE, RunMouseMoveFunction);
    RegisterFunctionHandler(FN_MOUSE_SET, RunMouseSetFunction);
    RegisterFunctionHandler(FN_MOUSE_BUTTON, RunMouseButtonFunction);
    RegisterFunctionHandler(FN_MOUSE_GO, RunMouseGoFunction);
    RegisterFunctionHandler(FN_MOUSE_STOP, RunMouseStopFunction);
    RegisterParameterChooser(FN_MOUSE_MOVE, ChooseMovementParameter);
    RegisterParameterChooser(FN_MOUSE_SET, ChooseSettingParameter);
    RegisterParameterChooser(FN_MOUSE_BUTTON, ChooseButtonParameter);
    RegisterParameterChooser(FN_MOUSE_GO, ChooseGoParameter);
}

// Mouse emulation: the mouse function table, the command texts and continuous movement.
#include "menus/mouse.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "menus/msgbox.h"
#include "platform/msgpump.h"
#include "runtime/Settings.h"
#include "runtime/fncodes.h"
#include "runtime/function_table.h"
#include "runtime/io.h"
#include "runtime/msgtext.h"
#include "runtime/timers.h"

// Turns mouse functions, chosen by table row or by a stored function's argument bytes, into short
// text commands that start with an escape character and go to one output hook. Rows below
// MOUSE_MOVEMENTS are relative moves; the rows above jump to screen places, press keys, open
// computer menus or nudge, often differently for each remote type. Continuous movement takes one
// of two paths: with local output a timer posts steps to this PC's window, otherwise a single
// start command is sent and a stop command ends it. Both timer callers and the tick share the
// timer index and the current step.
int mouse_emulation_active = 0;

namespace {

constexpr char ESC = 27;
constexpr int MOUSE_GO_PERIOD_UNITS = 12;
constexpr int CALIBRATE_TEXT_ID = 1770;

// Row order of the settings rows (32..55).
enum SettingRow {
    // These values are row numbers in MOUSE_FUNCTION_TABLE, and RunMouseSetting picks its action
    // by comparing ranges of them, so the order here, in the table and in the arrays indexed by
    // differences must change together.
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
    // Eight consecutive rows, COMPMENU1 to COMPMENU1 + 7, belong to the computer menus; only the
    // first has a name.
    NUDGEL = COMPMENU1 + 8,
    NUDGER,
};

// Rows 16 to 23 and 24 to 31 carry the same names but have their own text ids and step sizes, so a
// row can't be found by name alone.
constexpr MouseFunction MOUSE_FUNCTION_TABLE[MOUSE_FUNCTIONS] = {
    {"LRGUP", 1719},    {"LRGU&R1", 1720},  {"LRGU&R2", 1721},  {"LRGU&R3", 1722},  {"LRGRIGHT", 1723},
    {"LRGD&R1", 1724},  {"LRGD&R3", 1725},  {"LRGD&R2", 1726},  {"LRGDOWN", 1727},  {"LRGD&L3", 1728},
    {"LRGD&L2", 1729},  {"LRGD&L1", 1730},  {"LRGLEFT", 1731},  {"LRGU&L3", 1732},  {"LRGU&L1", 1733},
    {"LRGU&L2", 1734},  {"SMUP", 1735},     {"SMU&R", 1736},    {"SMRIGHT", 1737},  {"SMD&R", 1738},
    {"SMDOWN", 1739},   {"SMD&L", 1740},    {"SMLEFT", 1741},   {"SMU&L", 1742},    {"SMUP", 1798},
    {"SMU&R", 1799},    {"SMRIGHT", 1800},  {"SMD&R", 1801},    {"SMDOWN", 1802},   {"SMD&L", 1803},
    {"SMLEFT", 1804},   {"SMU&L", 1805},    {"ULEFT", 1743},    {"UCENTER", 1744},  {"URIGHT", 1745},
    {"MLEFT", 1746},    {"CENTER", 1747},   {"MRIGHT", 1748},   {"LLEFT", 1749},    {"LCENTER", 1750},
    {"LRIGHT", 1751},   {"DOWN1", 1752},    {"DOWN3", 1753},    {"LEFT1", 1754},    {"RIGHT1", 1755},
    {"UP1", 1756},      {"COMPMENU", 1757}, {"COMPMENU", 1758}, {"COMPMENU", 1759}, {"COMPMENU", 1760},
    {"COMPMENU", 1761}, {"COMPMENU", 1762}, {"COMPMENU", 1763}, {"COMPMENU", 1764}, {"NUDGEL", 1775},
    {"NUDGER", 1776},
};

// The step of each movement row: {dx, dy} for remote type 0, then for remote type 1.
struct MoveStep {
    int dx0, dy0, dx1, dy1;
};
// Each group of rows starts at up and runs clockwise: sixteen large steps, eight medium and eight
// single ones. Negative dy is up. The large diagonals keep roughly the length of the straight
// steps: 57 across and 57 up is about 81.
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
// Indexed by the direction given to MouseGo. The steps are multiplied by the speed for local
// movement; the name goes into the remote command.
constexpr GoDirection MOUSEGO_TABLE[MOUSEGO_DIRS] = {
    {0, -1, "up"},  {1, -1, "upright"},  {1, 0, "right"}, {1, 1, "downright"},
    {0, 1, "down"}, {-1, 1, "downleft"}, {-1, 0, "left"}, {-1, -1, "upleft"},
};

constexpr const char* BUTTON_ACTIONS[4] = {"moulock", "mourel", "click", "dblclick"};
constexpr int COMPMENU_X[8] = {62, 150, 280, 420, 542, 700, 843, 1715};

// While no hook is set, Send drops every command silently.
MouseOutputHook output_hook = nullptr;
// Timer index of the running continuous movement, or -1 when there is none.
int mouse_go_timer = -1;
int mouse_go_x = 0;
int mouse_go_y = 0;

bool bTestMode() {
    return test_mode == RANDOM_KEYS_TEST;
}

// Decides whether continuous movement is made here by the timer or handed over as a mougo command.
bool bLocalOutput() {
    return status.OutMethod == 1 || status.OutMethod == 2;
}

void Send(const std::string& text) {
    if (output_hook) output_hook(text.c_str());
}

// Supplies ESC itself as the first argument, so the format must begin with %c and then take
// exactly two ints.
std::string Format(const char* format, int a, int b) {
    char text[64];
    std::snprintf(text, sizeof text, format, ESC, a, b);
    return text;
}

// May be called when nothing is moving; the index is tested under timer_cs before the timer is
// freed.
void StopMouseGoTimer() {
    plat::CScopedLock lock(timer_cs);
    if (mouse_go_timer >= 0) FreeTimer(&mouse_go_timer);
}

// Timer thread: one step of continuous movement, as long as the output method still moves this PC.
void MouseGoTick() {
    // The output method can change while the timer runs, so it is tested on each tick, and the
    // movement ends here without MouseStop.
    if (!bLocalOutput()) {
        FreeTimer(&mouse_go_timer);
        return;
    }
    if (!bTestMode()) {
        // Packs both signed steps into 16-bit halves, y high and x low. Steps x = 5, y = -5 give
        // 0xFFFB0005; the uint16_t casts keep a negative x from overwriting the y half.
        const intptr_t lParam = intptr_t((uint32_t(uint16_t(mouse_go_y)) << 16) | uint16_t(mouse_go_x));
        plat::PostWindowMessage(WM_MOUSE_STEP, 0, lParam);
    }
    // The timer is rearmed by hand after each tick; without this the movement would stop after one
    // step.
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

// Remote type 0 gets cursor keys, other types get pointer moves of 45 down or up and 90 sideways
// per key. DOWN3 is three DOWN1 steps: three key commands or one move of 135.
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
    // Three ESC arguments cover the longest format; the shorter ones ignore the extras.
    std::snprintf(text, sizeof text, KEYS[which], ESC, ESC, ESC);
    Send(text);
}

void OpenComputerMenu(int menu) {
    char text[160];
    if (status.RemoteType) {
        std::snprintf(text, sizeof text,
                      "%c,goto,+0,+0.%c,moureset.%c,goto,+%d,+25.%c,moulock.%c,move,+0,+45.", ESC, ESC, ESC,
                      COMPMENU_X[menu], ESC, ESC);
        Send(text);
        return;
    }
    // For remote type 0 the menu is reached by keys alone: after the opening keys, one "right" is
    // sent per menu index, so menu 2 gets two.
    std::snprintf(text, sizeof text, "%cesc.%cesc.%calt.%cup.", ESC, ESC, ESC, ESC);
    std::string commands = text;
    for (int i = 0; i < menu; ++i)
        commands += std::string(1, ESC) + "right.";
    Send(commands);
}

// Does nothing for remote type 0. Otherwise the pointer goes up 70, sideways by a thirtieth of the
// screen width (34 on a width of 1024) and back down 70, so only the sideways part remains.
void Nudge(int sign) {
    if (!status.RemoteType) return;
    SendMouseMove(0, -70);
    SendMouseMove(sign * (RemoteWidth() / 30), 0);
    SendMouseMove(0, 70);
}

void RunMouseSetting(int row) {
    // Places and nudges are computed from the remote screen size, so a zero width or height
    // refuses all settings rows, even those that only press keys.
    if (RemoteWidth() == 0 || RemoteHeight() == 0) {
        ErrorBeep(1);
        DeviceMessageBoxById(MSGBOX_OK, CALIBRATE_TEXT_ID);
        return;
    }
    StopMouseGoTimer();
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
    // The cast keeps a byte above 127 from turning negative where char is signed.
    const int n = uint8_t(fn_par[0]);
    return n >= 1 && n <= count ? n : 0;
}

// With bExecute 0 this only reports whether the argument is valid and moves nothing. An invalid
// argument returns 0 in both cases.
int RunMouseMoveFunction(int, int bExecute) {
    const int n = ArgumentIndex(MOUSE_MOVEMENTS);
    if (!bExecute || n == 0) return n != 0;
    RunMouseFunction(n - 1);
    return 1;
}

int RunMouseSetFunction(int, int bExecute) {
    const int n = ArgumentIndex(MOUSE_SETTINGS);
    if (!bExecute || n == 0) return n != 0;
    // Arguments count from 1 while settings rows follow the movements, so argument 1 becomes row
    // 32, ULEFT.
    RunMouseFunction(MOUSE_MOVEMENTS - 1 + n);
    return 1;
}

int RunMouseButtonFunction(int, int bExecute) {
    if (bExecute) SendMouseButton(uint8_t(fn_par[0]) - 1);
    return 1;
}

int RunMouseGoFunction(int, int bExecute) {
    // The first byte is the direction counted from 1, the second the speed, 0 to 255.
    if (bExecute) MouseGo(uint8_t(fn_par[0]) - 1, uint8_t(fn_par[1]));
    return 1;
}

int RunMouseStopFunction(int, int bExecute) {
    if (bExecute) MouseStop();
    return 1;
}

}  // namespace

const MouseFunction& GetMouseFunction(int row) {
    // An out-of-range row yields row 0, so the returned reference is valid for any int.
    return MOUSE_FUNCTION_TABLE[row >= 0 && row < MOUSE_FUNCTIONS ? row : 0];
}

void SetMouseOutputHook(MouseOutputHook hook) {
    output_hook = hook;
}

void SendMouseMove(int dx, int dy) {
    if (bTestMode()) return;
    Send(Format("%c,move,%+d,%+d.", dx, dy));
}

void SendMouseGoto(int x, int y) {
    if (bTestMode()) return;
    StopMouseGoTimer();
    Send(Format("%c,goto,%+d,%+d.", x, y));
}

void SendMouseButton(int action) {
    const bool in_range = ZEPH_ASSERT(action >= 0) && ZEPH_ASSERT(action < MOUSE_BUTTON_CMDS);
    if (!in_range || bTestMode()) return;
    char text[32];
    // The low two bits choose the action and bit 2 the right button: 6 gives "click" and "right".
    std::snprintf(text, sizeof text, "%c,%s,%s.", ESC, BUTTON_ACTIONS[action & 3],
                  action & 4 ? "right" : "left");
    Send(text);
}

void MouseGo(int direction, int speed) {
    if (bTestMode()) return;
    // A direction outside the table is replaced by 1, upright, before it is used as an index.
    if (!ZEPH_ASSERT(direction < MOUSEGO_DIRS && direction >= 0)) direction = 1;
    const GoDirection& dir = MOUSEGO_TABLE[direction];
    if (!bLocalOutput()) {
        char text[48];
        std::snprintf(text, sizeof text, "\033,mougo,%s,%d", dir.name, speed);
        Send(std::string(text) + ".");
        return;
    }
    plat::CScopedLock lock(timer_cs);
    mouse_go_x = speed * dir.x_step;
    mouse_go_y = speed * dir.y_step;
    // A movement already running keeps its timer and just takes the new step; if no timer can be
    // had, nothing moves.
    if (mouse_go_timer < 0) mouse_go_timer = AllocTimer();
    if (mouse_go_timer < 0) return;
    InitTimer(mouse_go_timer, MOUSE_GO_PERIOD_UNITS, MouseGoTick);
    RestartTimer(mouse_go_timer);
}

void MouseStop() {
    if (bLocalOutput()) {
        StopMouseGoTimer();
        return;
    }
    Send("\33,moustop.");
}

// Out-of-range rows are ignored. Any single movement first ends local continuous movement, so the
// two don't add up.
void RunMouseFunction(int row) {
    if (row < 0 || row >= MOUSE_FUNCTIONS) return;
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

// Unlike StopMouseGoTimer this frees nothing and takes no lock. The index is lost, so it fits only
// when the timer itself no longer needs freeing.
void ForgetMouseGoTimer() {
    mouse_go_timer = -1;
}

void RegisterMouseFunctions() {
    RegisterFunctionHandler(FN_MOUSE_MOVE, RunMouseMoveFunction);
    RegisterFunctionHandler(FN_MOUSE_SET, RunMouseSetFunction);
    RegisterFunctionHandler(FN_MOUSE_BUTTON, RunMouseButtonFunction);
    RegisterFunctionHandler(FN_MOUSE_GO, RunMouseGoFunction);
    RegisterFunctionHandler(FN_MOUSE_STOP, RunMouseStopFunction);
}

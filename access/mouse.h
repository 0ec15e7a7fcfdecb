// Mouse emulation: stored messages drive the mouse pointer of a computer the device controls.
//
// Each mouse function becomes a short command text ("\x1b,move,+81,+0.") handed to the output channel
// to the output link (SendMouseCommand, base/upcalls.h). With output
// methods 1 and 2 continuous movement (MOUSE-GO) moves the pointer of this PC instead: a 12-unit timer posts
// WM_MOUSE_STEP with the step, and the window procedure moves the pointer (platform/cursor.h).
//
//     RegisterMouseFunctions();                  // MOUSE-MOVE, MOUSE-SET, MOUSE-BUTTON, MOUSE-GO, MOUSE-STOP
//     SendMouseMove(11, 0);                      // one small step right on an IBM-type remote
//
// Two kinds of remote computer (status.RemoteType 0 "IBM" and 1 "MAC") have their own step sizes and their
// own calibrated screen size (status.IBMwidth/IBMheight, MACwidth/MACheight; 0 = not calibrated). Nothing
// is sent in the random-keys test mode. Main thread, except the movement timer's tick (timer thread).
#pragma once

#include <string>

// 1 while mouse emulation is the active input method.
extern int mouse_emulation_active;

// The window message of one continuous-movement step: lParam = (y step << 16) | (x step & 0xFFFF), both
// signed 16-bit pixels.
constexpr unsigned WM_MOUSE_STEP = 0x8000 + 300;

constexpr int MOUSE_FUNCTIONS = 56;  // rows 0..31 movements (MOUSE-MOVE), 32..55 settings (MOUSE-SET)
constexpr int MOUSE_MOVEMENTS = 32;
constexpr int MOUSE_SETTINGS = 24;
constexpr int MOUSE_BUTTON_CMDS = 8;  // bits 0-1: lock, release, click, double click; bit 2: right
constexpr int MOUSEGO_DIRS = 8;       // 0 up, then clockwise to 7 up-left

// One row of the mouse function table: its short name and the text that labels it.
struct MouseFunction {
    const char* name;
    int text_id;
};
// Row 0..55 of the table (row 0 for a row out of range).
const MouseFunction& GetMouseFunction(int row);

// The label of button action 0..7 ("Left Down" .. "R Dbl-Click"), a text id.
int MouseButtonActionText(int action);
// The name of direction 0..7 of continuous movement ("up" .. "upleft").
const char* MouseGoDirectionName(int direction);
// The label of choice n (1-based) of a mouse function code (a movement, setting or button action by its
// label, a MOUSE-GO direction by its name); "" out of range. The number of choices of the code. Function
// texts (vocab/fnrefs) reach them through the upcalls MouseArgumentName and MouseArgumentCount.
std::string MouseChoiceText(int code, int n);
int MouseChoiceCount(int code);

// "\x1b,move,%+d,%+d." (remote pixels).
void SendMouseMove(int dx, int dy);
// Stops continuous movement, then "\x1b,goto,%+d,%+d.".
void SendMouseGoto(int x, int y);
// "\x1b,<action>,<left|right>." for action 0..7.
void SendMouseButton(int action);
// Continuous movement in direction 0..7 (1 for a direction out of range) at speed pixels a step.
void MouseGo(int direction, int speed);
void MouseStop();
// Runs movement row 0..31 (MOUSE-MOVE) or setting row 32..55 (MOUSE-SET) for the current remote type.
void RunMouseFunction(int row);

// True while continuous movement of this PC's pointer runs.
bool bMouseGoRunning();
// The timer table was reset (a fresh start): forgets the movement timer.
void ForgetMouseGoTimer();

void RegisterMouseFunctions();

// The device menus that pick a mouse function's argument when a message is built (each returns -1 for
// Cancel): a movement row 0..31, a setting row less 32 (0..23), a button action 0..7, and a direction
// 0..7 with its speed 1..10 in *speed. RegisterMouseFunctions registers them as the parameter choosers of
// MOUSE-MOVE, MOUSE-SET, MOUSE-BUTTON and MOUSE-GO.
int ChooseMouseMovement();
int ChooseMouseSetting();
int ChooseMouseButtonAction();
int ChooseMouseSpeedAndDirection(int* speed);
// The rows of these choosers, in table order (a menu key is the index of its row): Cancel, then one row per
// choice in the order of the choices; the direction chooser's eight directions are followed by its speed.
enum EMouseChooserItem {
    MOUSE_CHOOSER_CANCEL,
    MOUSE_CHOOSER_FIRST_CHOICE,
    MOUSE_CHOOSER_SPEED = MOUSE_CHOOSER_FIRST_CHOICE + 8
};

// The "Calibrate Mouse" menu: the user moves the remote pointer from the top left corner to the lower
// right one with large and small steps; OK keeps the point reached as the calibrated width and height of
// the current remote type, Cancel keeps the old ones.
void CalibrateMouse();
// Its rows, in table order.
enum EMouseCalibrationItem {
    CALIBRATION_LARGE_DOWN,
    CALIBRATION_SMALL_DOWN,
    CALIBRATION_LARGE_RIGHT,
    CALIBRATION_SMALL_RIGHT,
    CALIBRATION_RESTART,
    CALIBRATION_OK,
    CALIBRATION_CANCEL,
    CALIBRATION_ITEMS
};

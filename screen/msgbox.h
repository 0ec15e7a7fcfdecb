// Device message boxes: a yellow panel in the middle of the device screen with a text and one or two
// buttons, which are the items of a small device menu, so touch, scanning and the PC keys (Enter, Esc, Y,
// N) all answer it.
//
//     if (DeviceMessageBoxById(MSGBOX_YES_NO, TXT_ARE_YOU_SURE_YOU) == MSGBOX_YES) EraseEverything();
//     DeviceMessageBox(MSGBOX_OK, "Nothing to save.");
//
// A box may open inside any device menu or outside one; the screen under it and the menu that was current
// (items, count, prompt line) come back afterwards. The folders below the screen ask and tell through the
// upcalls ConfirmOnDevice and TellOnDevice; the longest box text, MAX_MSGBOX_LEN, is in base/popups.h.
// Main thread only.
#pragma once

#include <string>
#include <vector>

#include "base/popups.h"
#include "platform/gdi.h"

struct MenuHeader;

// Box types: their buttons, left to right.
constexpr int MSGBOX_OK_CANCEL = 0;  // "OK", "Cancel": 1 or 2
constexpr int MSGBOX_OK = 1;         // "OK": 1
constexpr int MSGBOX_YES_NO = 2;     // "YES", "NO": MSGBOX_YES or 0
constexpr int MSGBOX_CANCEL = 3;     // "Cancel": 2
// Results.
constexpr int MSGBOX_RESULT_OK = 1;
constexpr int MSGBOX_RESULT_CANCEL = 2;
constexpr int MSGBOX_YES = 6;
// The rows of the boxes, in table order (a menu key is the index of its row).
enum EOkBoxItem { OK_BOX_OK, OK_BOX_ITEMS };
enum EOkCancelBoxItem { OK_CANCEL_BOX_CANCEL, OK_CANCEL_BOX_OK, OK_CANCEL_BOX_ITEMS };
enum EYesNoBoxItem { YES_NO_BOX_NO, YES_NO_BOX_YES, YES_NO_BOX_ITEMS };

// The box panel: (220, 140) of 360 x 190 pixels.
constexpr int MSGBOX_LEFT = 220;
constexpr int MSGBOX_TOP = 140;
constexpr int MSGBOX_WIDTH = 360;
constexpr int MSGBOX_HEIGHT = 190;

// Where a box shows its text: the standard panel when the text fits it in one of the box fonts, else a
// wider panel, raised over the status area as far as the text needs; the text area ends above the
// buttons, and every line fits it whole.
struct SMessageBoxLayout {
    plat::RECT box{};   // the panel, right and bottom exclusive
    plat::RECT text{};  // the text area inside it
    int font = 0;
    std::vector<std::string> lines;
};
SMessageBoxLayout LayOutMessageBox(const char* text);

// The result the last button handler set: 1 for OK and YES, 2 for Cancel and NO.
extern int msgbox_result;

// Shows the box and returns when a button was chosen (or the device shuts down: then the last result).
int DeviceMessageBox(int type, const char* text);
int DeviceMessageBoxById(int type, int textId);

// The button handlers: OK and YES rows, Cancel and NO rows. Both end the menu on MENU_SELECT.
void MsgBoxButtonOk(int action, int key);
void MsgBoxButtonCancel(int action, int key);

// The one-button Cancel menu (the type-3 box and the progress pop-up's Cancel button), and the key position
// of its button (row << 4 | column).
extern const MenuHeader cancel_box_menu;
void SetCancelButtonKey(int key);

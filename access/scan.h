// The switch scanning engine: the access methods, the choice of scan technique, the step, acceptance and
// cancel timers, where the scan highlight goes, the switch event ring and its dispatch.
//
// A switch user reaches the keys by scanning: a frame moves over groups, keys, the prediction bar, the
// status keys of a key pick, the lists of a menu's screen and the text strip, and one or two switches
// select. A selection is posted into the key ring as a touch would be.
// The engine works out the frame's rectangle; screen/scanframe draws it (and hides it around redraws).
//
//     ChooseScanMethod(0);            // after every access-method change and at start-up
//     PostSwitchEvent(0x10, 1);       // switch line 0 closed (from the input lines, any thread)
//     DispatchSwitchEvent();          // once per idle cycle: start requests, prompts, one switch event
//     ResumeScanning();               // after a redraw: re-chooses when the layout changed
//
// The engine's state is guarded by timer_cs (the scan/speech lock): the timer callbacks run under it, and
// the entry points here take it. The decisions of the techniques are access/private/scan_machine.h.
#pragma once

#include <cstdint>

// Block types; bit ST_BLK marks a group, bit ST_KEY a single key.
constexpr int ST_BLK = 1;
constexpr int ST_KEY = 8;
constexpr int ST_ONE_KEY = 9;
constexpr int ST_PREDICTION_BAR = 3;
constexpr int ST_USER_KEYS = 5;
constexpr int ST_PREDICTION_SLOT = 10;
constexpr int ST_USER_KEY = 12;
constexpr int ST_TEXT_STRIP = 24;
// A group of the screen beside the key grid (the status keys of a key pick, a list of a menu's screen),
// and one entry of it.
constexpr int ST_SCREEN_GROUP = 65;
constexpr int ST_SCREEN_ENTRY = 72;
// The screen group of the status keys; a menu's groups follow it.
constexpr int STATUS_KEYS_GROUP = 0;

// A key from another source went out: no auto restart is pending.
void ClearScanRestart();

// ---- Access methods ----

// The table has 36 rows; the chooser offers the first iAccessMethods() of them.
constexpr int ACCESS_METHOD_ROWS = 36;
int iAccessMethods();
// The method's name ("1 Switch Auto Scan, Quarter Row/Column, Extra Hit") into out.
void GetAccessMethodName(int index, char* out, int size);
// Applies a method's settings (a -1 leaves a setting as it is); a changed direction or quarter pattern
// deletes the stored default scan pattern of the layout.
void ApplyAccessMethod(int index);
// The offered method the settings match (the last match); 0 (Touch) when none does.
int FindCurrentAccessMethod();

// The period of a time setting (0..21) in timer units of 10 ms, and its label (".01" .. "5.0").
int GetScanPeriodUnits(int setting);
const char* GetScanTimeLabel(int setting);

// ---- The engine ----

// The grid scanning walks inside a menu: the key cells of layout 1, widened to every cell a button of the
// menu holds (a button placed by pixels may hold a cell beyond them).
void GetMenuScanGrid(int* rows, int* cols);
// The button a scan press on key cell `key` chooses inside a menu (as HitTestMenuItem answers): the button
// placed by pixels that holds the key, else the button under the cell; NO_MENU_ITEM when none.
int MenuButtonScannedOnKey(int key);

// Chooses the technique for the settings and the screen and leaves it stopped; bKeepLayout keeps the
// layout scanned now. Drains the switch ring. Returns the technique chosen.
int ChooseScanMethod(int bKeepLayout);
// After a screen change: re-chooses when the layout or technique changed.
void ResumeScanning();
// START-SCAN: the idle cycle starts the technique once the key ring is empty.
void RequestScanStart();
// SCAN-WORD-LIST: the word-prediction slots are scanned next.
void RequestWordListScan();
// Stops the timers and puts the highlight to rest.
void StopScanning();
// Re-chooses, keeping the layout, while the directed or joystick technique is current.
void ResetDirectedScan();
// One idle cycle of the engine (main thread): a pending start or auto restart, the prompt of the framed
// item, then one switch event handed to the technique.
void DispatchSwitchEvent();
// A switch event: the switch code 0x01..0x10, bit 15 set on its release.
using SwitchEvent = uint16_t;
// The switch event ring (8 entries; producers leave one free). mask: switch code 0x01..0x10.
void PostSwitchEvent(int mask, int bPressed);
// The next event, or -1.
int GetSwitchEvent();
// 1 while a scanning technique (not touch, not the pointer) is chosen.
int bScanInputActive();

// WAIT-ANY-KEY's wait (running the idle work) until a key or a switch press arrives: scanning stops first
// unless the head pointer is in use, and while the wait runs switch events are left for it (the technique
// does not get them). The dispatcher reaches it through the upcall WaitForKeyOrSwitchPress.
void WaitForAnyKeyOrSwitch();

// Places the frame (screen/scanframe): type, first row, first column, rows and columns of a block (type 32:
// a pixel rectangle x, y, width, height). Type 0 with all 0 removes it.
void DrawScanHighlight(int type, int row_start, int led, int to_row, int to_col);
// The pointer's frame on the key under it: a prediction choice (224..), a user key's light, the text strip
// (127), a menu item's cell (inside a menu, key is HitTestMenuItem's answer) or a key of the grid of layout.
void FramePointedKey(int key, int layout);

// Puts the scan position on a key and speaks its prompt (direct selection with auditory prompts).
void SetScanPosition(int level, int row, int column);
// The prompt of the framed item has been spoken: the waiting step (and acceptance) timer starts (speech
// reaches it through the upcall ScanPromptSpoken).
void OnScanPromptDone();
// 1 while auditory prompts hold the scanner (the prompt is waited for).
int bScanWaitsForPrompt();

// Start-up: no frame drawn and none hidden, no switch event waiting and no switch held.
void ResetScanFrameAndSwitches();
// Start-up: the timer ids are -1 until first use.
void ResetScanTimerIds();

// The scan-block flags of a key of a page (page < 1: the core keys) in a grid layout: 1 when a group of
// the page's scan pattern starts there. The key and page editors ask through the upcall
// ScanGroupStartsAtKey.
int GetScanBlockFlagsAtKey(int page, int locations, int keyPosition);

// The "Modify Scan Pattern" editor: page < 1 edits the default pattern of status.Locations, page >= 1 the
// page's own pattern. OK stores the pattern (none when it equals the built-in one); Cancel keeps the stored
// one. The page editor opens it through the upcall ShowScanPatternEditor.
void EditScanPattern(int page);
// The rows of the editor, in table order (a menu key is the index of its row).
enum EScanPatternItem {
    SCAN_PATTERN_UP,
    SCAN_PATTERN_DOWN,
    SCAN_PATTERN_PREVIEW,
    SCAN_PATTERN_MAKE_NEW,
    SCAN_PATTERN_COPY_FROM_PAGE,
    SCAN_PATTERN_USE_DEFAULT,
    SCAN_PATTERN_TREAT_AS,  // left button a group, right button one key
    SCAN_PATTERN_SCAN_KEYS,
    SCAN_PATTERN_SCAN_WORD_LIST,
    SCAN_PATTERN_SCAN_TEXT_AREA,
    SCAN_PATTERN_SCAN_USER_KEYS,
    SCAN_PATTERN_OK,
    SCAN_PATTERN_CANCEL,
    SCAN_PATTERN_ITEMS
};
// A key chosen on the shown screen with every key selectable (key-selection mode): a grid location, 127 for
// the text area, -1 when the device stops.
int WaitForSelectedKey();

// Function codes 23 SCAN-WORD-LIST and 177 START-SCAN.
void RegisterScanFunctions();

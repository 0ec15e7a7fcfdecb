// The application tools around the device window: the two start-up steps, the PC message box, the
// user-key items of the menu bar, the welcome dialog, starting outside programs, the screen dump and the
// program-switch items that start the maker's other installed programs.
//
//     InitApplicationTools();        // before the main window exists: the registry key and install entries
//     InitMainWindowTools();         // once the device loop starts: the menu bar, e-mail check, switch items
//     ShowMessageBox("Cannot open graphics program.", "", plat::MB_ICONINFORMATION);
//     if (!SaveScreenCapture()) ...     // "BMP\SCREENDUMP.BMP" below the data folder
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pctools/wwidoc.h"
#include "platform/gdi.h"

void InitApplicationTools();
// Loads the menu bar (grays the items whose command cannot run: the document window's, and e-mail when no
// mail program is installed, telling so), and adds the program-switch items.
void InitMainWindowTools();

// A PC message box (MB_* flags of platform/msgbox.h); any pending touch is cancelled first. Shows nothing
// and answers 1 during the random-keys test.
int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type);

// Rewrites the user-key items (209, 210, 212 = user key 1, 2, 3; 0 = all three): a set user key's message,
// as display text, goes between the item's name and its shortcut.
void SetUserKeyMenuTexts(int which);

// The welcome dialog; on OK a changed "show at start-up" box changes the preference.
void ShowTipsDialog();
// The About box: the program's version and the maker's contact.
void ShowAboutBox();
// Tells the user why the last file operation of this thread failed, in a message box without caption;
// bSkip nonzero (or no reason known) shows nothing.
void ShowLastErrorText(int bSkip);

// Starts a command line (the program in double quotes, then its arguments); false when it cannot start.
bool RunProgram(const std::string& command_line);

// Writes the device screen as "BMP\SCREENDUMP.BMP" and remembers it as the recent bitmap; 1 on success.
int SaveScreenCapture();
// The 24-bit BMP file of a surface (file header, 40-byte info header, bottom-up rows).
std::string BuildBitmapFile(const plat::CSurface& surface);

// The program-switch commands (IDM_GO_TO_FIRST_PROGRAM ..): the program of the command is started in its
// install folder; "%s not available" when it has none. false for a command without a program.
bool RunProgramSwitchItem(int command);

// ---- The word search database's marked sequences: the PC edition keeps none (standins/pctools.cpp) ----

// The tutor rebuild offers every core sequence and its message to the search database's marked-sequence
// list.
void RememberMarkedSequence(const char* sequence, int length, const char* text);

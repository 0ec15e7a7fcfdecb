// The captions of the PC menu bar and of the PC dialogs, taken from the device text table at run time, so a
// translated text table re-labels the whole PC side.
//
//     LoadMainMenu();          // the main menu bar with its captions
//     LocalizeMainMenu();      // captions again, keeping every item's id, state and any added item
//     plat::SCheckDialogRequest welcome = LocalizeWelcomeBox();
//
// Main thread only.
#pragma once

#include <string>

#include "platform/pcdialogs.h"

// Menu command ids of the menu bar.
constexpr int IDM_NEW = 32700;
constexpr int IDM_OPEN = 32701;
constexpr int IDM_SAVE = 32702;
constexpr int IDM_SAVE_AND_OPEN = 32703;
constexpr int IDM_PLAY_WAV = 32706;
constexpr int IDM_UNDO = 32707;
constexpr int IDM_FIND_NEXT = 32714;
constexpr int IDM_SCREEN_CAPTURE = 32715;
constexpr int IDM_MEMORY_TRANSFER = 32718;
constexpr int IDM_MEMORY_TRANSFER2 = 32719;
constexpr int IDM_VOCAB_DISPLAY = 32720;
constexpr int IDM_CORE_KEY_ASSIGNMENTS = 32722;
constexpr int IDM_LOOKUP_VOCABULARY = 32724;
constexpr int IDM_BROWSE_ICONS = 32725;
constexpr int IDM_WWI = 32727;
constexpr int IDM_SPECIFIC_ACTIVITY = 32728;
constexpr int IDM_SPECIFIC_PAGE = 32729;
constexpr int IDM_CORE_STARTS_WITH = 32730;
constexpr int IDM_DYNAMIC_CONTAINS = 32735;
constexpr int IDM_WELCOME = 32738;
constexpr int IDM_HELP = 32739;
constexpr int IDM_GO_TO_FIRST_PROGRAM = 32775;
constexpr int IDM_GO_TO_SECOND_PROGRAM = 32776;
constexpr int IDM_GO_TO_LAST_PROGRAM = 32786;
constexpr int IDM_PREFERENCES = 32792;
constexpr int IDM_VOCAB_SORT = 32797;
constexpr int IDM_VOCAB_MANAGEMENT = 1047;
constexpr int IDM_EXIT = 40001;
constexpr int IDM_TOOLBOX = 40002;
constexpr int IDM_HIDE_MENU_BAR = 40003;
constexpr int IDM_USER_KEY1 = 40004;
constexpr int IDM_USER_KEY2 = 40005;
constexpr int IDM_SETUP_KEY = 40006;
constexpr int IDM_ABOUT = 40008;
constexpr int IDM_TOOLBOX2 = 40009;
constexpr int IDM_USER_KEY3 = 40010;

// Positions of the top-level menus.
constexpr int MENU_POS_TOOLS = 3;
constexpr int MENU_POS_VOCABULARY = 4;

// Text ids of captions other components set.

// Whether the PC's input language is US English (the C locale counts as US English): the document window
// then shows icon sizes in inches, else in millimetres.
bool bIsUsEnglishInputLanguage();

// Sets the main menu bar (every item enabled) and captions it.
void LoadMainMenu();
// Re-captions the current menu bar in place.
void LocalizeMainMenu();
// The welcome dialog's texts; the check box is left unchecked.
plat::SCheckDialogRequest LocalizeWelcomeBox();
// The About box's texts: its title, the version text with the program's version, the maker's contact.
plat::SAboutDialogRequest LocalizeAboutBox();

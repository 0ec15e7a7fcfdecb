// The icon chooser: a device menu that lists the icon categories of ICONS\CATS (and the categories inside
// category folders such as the Alphabet tree), then the icons of the chosen category, nine to a row, with
// Previous / Next to page through long lists, Categories to go back and Cancel.
//
//     IconIndexRecord icon{};
//     char word[33];
//     if (ChooseIcon(-1, &icon, word, sizeof(word), TXT[TXT_CHOOSE_CATEGORY_THEN_SELECT], nullptr))   //
//     "Choose Category, then select Icon"
//         ... icon.name, word ...
//
// Main thread only; the chooser's lists live while its menu is open.
#pragma once

#include "base/txt_ids.h"
#include "screen/icon.h"

// ChooseIcon and BrowseIcons add Import Icon (the PC tools' import, then the categories read again), Delete
// Icon (delete mode: a confirmed imported icon leaves ICONS\CATS\IMPORTS) and Words (word mode: an icon's
// word is shown in the prompt line and on the icon-name line instead of choosing it).
// Chooser cells: four rows of nine, below the title bar.
constexpr int CHOOSER_COLUMNS = 9;
constexpr int CHOOSER_CELLS = 36;

// slot >= 0 starts with the icon list "<IconFile of the key at slot>.MPH" (the categories when it cannot
// be read), -1 with the categories, -2 with the category shown last. On a choice *out gets the icon's
// index record (its name at least) and word (when given) the icon's word, or its name in lower case,
// cut to len - 1 characters; 1 then, 0 when cancelled.
int ChooseIcon(int slot, IconIndexRecord* out, char* word, int len, const char* promptA, const char* promptB);
// The categories alone: the chosen category's name into dst (up to 50 bytes with its end); 1 when chosen,
// 0 when cancelled.
int ChooseIconCategory(char* dst, const char* title);

// BrowseIcons modes: icons show their words, or imported icons are deleted.
constexpr int BROWSE_WORDS = 0;
constexpr int BROWSE_DELETE = 1;
// The Browse Icons command: the chooser, starting with the categories (or, to delete, the imported icons),
// where activating an icon shows its word or offers to delete it; argId is the prompt's text id.
void BrowseIcons(int mode, int argId);

// The pop-up menu of the icon list's cells and its commands.
constexpr int IDM_COPY_ICON = 271;
constexpr int IDM_SAVE_ICON = 272;
// A right click while the chooser lists icons: over an icon cell, the pop-up menu "Copy Icon to Clipboard" /
// "Save Icon as BMP" at the point; the chosen command is posted to the window as a menu command.
void ShowIconContextMenu(int x, int y);
// IDM_COPY_ICON puts the icon of the last pop-up on the clipboard (74 x 62, on white); IDM_SAVE_ICON also
// asks where to save it as a .bmp file. 0 when handled, non-zero for other commands.
int OnIconMenuCommand(int command);

// Registers the handler of BROWSE-ICONS.
void RegisterIconChooserFunctions();

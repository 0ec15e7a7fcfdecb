// The ACCESS METHOD MENU: choose one of the access methods of the scan engine and tune its timings. Every
// change is stored at once and re-chooses the scan technique, so it takes effect while the menu is open;
// Cancel puts the settings back as they were when the menu opened.
//
//     ShowAccessMethodMenu();          // function code 7 ACCESS-METHOD-MENU
//     int method = ChooseAccessMethod();   // the chooser alone: an access-method index, or -1
//
// Main thread only.
#pragma once

void ShowAccessMethodMenu();
// Every settings page opens with the row that chooses another access method; the other rows differ from
// page to page (their titles name them).
enum EAccessPageItem { ACCESS_PAGE_CHOOSE_METHOD };
int ChooseAccessMethod();
// The rows of the chooser's first menu, the kinds of access method (a menu key is the index of its row).
enum EAccessKindItem {
    ACCESS_KIND_TOUCH,
    ACCESS_KIND_ONE_SWITCH,
    ACCESS_KIND_TWO_SWITCH,
    ACCESS_KIND_HEADPOINTING,
    ACCESS_KIND_CANCEL,
    ACCESS_KIND_ITEMS
};
// Its lists of methods: one row per method of the list, then "More Items" (the one-switch lists) and Cancel.
enum EAccessMethodListItem { ACCESS_METHOD_LIST_FIRST };
// The settings page shown for the current settings: 'A' .. 'H'.
char GetAccessSettingsPage();

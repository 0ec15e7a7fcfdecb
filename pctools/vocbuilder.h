// The device-style face of Vocabulary Management: the "Vocabulary Builder Menu" and its screens drawn on
// the emulated device screen with the device menus, for users who reach it from a key (function code 207)
// or who prefer it to the PC dialog.
//
//     RunVocabularyBuilderMenu();   // returns when "Save Mask Info" or "Cancel" closed it
//     CommitVocabularyManagement(); // (vocmgmt.h) unless masking_cancelled
//
// "Select Vocabulary to Hide/Show" opens the masking screen "Vocabulary Builder SetUp": the visible words
// and phrases on the left, the hidden ones on the right, each row with the item's keys at half size (unless
// words only) and its text; a click selects a row or scrolls a list, and switch scanning takes each list
// as a group and then its rows one at a time; the keys in the middle move items.
// Word lists and sequence lists are loaded, merged, deleted and backed up from their own menus. Main thread
// only.
#pragma once

#include <string>
#include <vector>

// Runs the "Vocabulary Builder Menu". pending_masking follows its "Vocabulary Builder" OFF/ON value;
// masking_changed is set by any move or list load; masking_cancelled by its "Cancel".
void RunVocabularyBuilderMenu();
// The rows of the Vocabulary Builder Menu, in table order (a menu key is the index of its row).
enum EVocabularyBuilderItem {
    BUILDER_SELECT_VOCABULARY,
    BUILDER_USE_WORD_LISTS,
    BUILDER_USE_SEQUENCE_LISTS,
    BUILDER_IMPORT_NEW_LIST,
    BUILDER_ON_OFF,
    BUILDER_CANCEL,
    BUILDER_SAVE_MASK_INFO,
    BUILDER_ITEMS
};

// The masking screen alone (the menu's "Select Vocabulary to Hide/Show").
void RunMaskingScreen();
// The rows of the masking screen; the last, off the screen, takes the clicks on the lists and the rows
// scanning chose.
enum EMaskingScreenItem {
    MASKING_SHOW_ONE,
    MASKING_HIDE_ONE,
    MASKING_SHOW_ALL,
    MASKING_HIDE_ALL,
    MASKING_DISPLAY_OPTIONS,
    MASKING_PAGE_UP,
    MASKING_PAGE_DOWN,
    MASKING_SAVE_WORD_LIST,
    MASKING_SAVE_SEQUENCE_LIST,
    MASKING_SPELL_TO_FIND,
    MASKING_CANCEL,
    MASKING_OK,
    MASKING_LIST_CLICK,
    MASKING_ITEMS
};

// The two list menus of the Vocabulary Builder Menu (pctools/vocbuilder_lists.cpp): bWordLists 1 the word
// lists ("No Word Lists available." when there are none), 0 the sequence lists. A list chosen to load or
// merge opens the masking screen with it applied.
void RunMaskListMenu(int bWordLists);
// The rows of a list menu; "Backup List", the last, only in the word lists' one.
enum EMaskListMenuItem {
    LIST_MENU_LOAD,
    LIST_MENU_MERGE,
    LIST_MENU_DELETE,
    LIST_MENU_CANCEL,
    LIST_MENU_BACKUP,
    LIST_MENU_ITEMS
};
// The list chooser of the list menus: the names 36 a screen as keys in rows 0 to 3, "Previous\nItems",
// "More\nItems" (with more than 36 names: a screen back or on, both wrapping) and "Cancel" in the last row;
// the menu has a row for each name shown besides these. The index of the name chosen, -1 for none.
int ChooseListName(const char* title, const std::vector<std::string>& names);
// Its rows: the three keys of the last row, then the names shown.
enum EListChooserItem {
    LIST_CHOOSER_PREVIOUS,
    LIST_CHOOSER_MORE,
    LIST_CHOOSER_CANCEL,
    LIST_CHOOSER_FIRST_NAME
};

// "Import New List...": text files chosen with the device file browser become word lists.
void ImportNewListsOnDevice();
// "Save Word List" and "Save Sequence List" of the masking screen: the visible items under a spelled name.
void SaveWordListOnDevice();
void SaveSequenceListOnDevice();

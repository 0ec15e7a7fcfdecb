// The page editor: changes the keys of one page (message, icon, label, colour, category prompt), copies one
// key's assignment to other keys, hides and shows keys, swaps keys, renames the page and sets up the page's
// visual scene (picture, the block of cells it covers, transparency).
//
//     ModifyPage(-1, -1);      // MODIFY-PAGE: choose a page, then edit its keys
//     ModifyPage(12, 0x21);    // edit key row 2, column 1 of page 12
//
// Every item that leaves a key (next key, swap, copy, hide/show, OK) stores it first; Cancel leaves without
// storing. Main thread only.
#pragma once

#include <string>

// The rows of the page editor, in table order (a menu key is the index of its row).
enum EPageEditorItem {
    PAGE_EDITOR_OK,
    PAGE_EDITOR_CANCEL,
    PAGE_EDITOR_CLEAR_KEY,
    PAGE_EDITOR_STORE_PROMPT,
    PAGE_EDITOR_RENAME_PAGE,
    PAGE_EDITOR_HIDE_SHOW,
    PAGE_EDITOR_SPELL_MESSAGE,
    PAGE_EDITOR_HIDE_ALL,
    PAGE_EDITOR_SHOW_ALL,
    PAGE_EDITOR_COPY_ASSIGNMENT,
    PAGE_EDITOR_NEXT_KEY,
    PAGE_EDITOR_SWAP_KEYS,
    PAGE_EDITOR_CHANGE_SCENE,
    PAGE_EDITOR_SCAN_PATTERN,
    PAGE_EDITOR_CHANGE_ICON,
    PAGE_EDITOR_CHANGE_LABEL,
    PAGE_EDITOR_CHANGE_COLOUR,
    PAGE_EDITOR_COPY_PAGES,
    PAGE_EDITOR_TYPE_OF_MESSAGE,  // left button computer speech, right button recorded speech
    PAGE_EDITOR_RECORD,
    PAGE_EDITOR_LISTEN,
    PAGE_EDITOR_DISPLAY_TEXT,
    PAGE_EDITOR_IMPORT_SOUND,
    PAGE_EDITOR_ITEMS
};
// The rows of the scene menu ("Change Scene").
enum ESceneMenuItem {
    SCENE_MENU_OK,
    SCENE_MENU_CANCEL,
    SCENE_MENU_CHOOSE_SCENE,
    SCENE_MENU_REMOVE_SCENE,
    SCENE_MENU_TRANSPARENCY,
    SCENE_MENU_PICTURE_SIZE,
    SCENE_MENU_IMPORT_SCENES,
    SCENE_MENU_ITEMS
};
// The rows of the scene picture chooser: its command keys, then one row per picture cell of the screen.
enum EScenePictureItem {
    SCENE_PICTURE_CANCEL,
    SCENE_PICTURE_OK,
    SCENE_PICTURE_PREVIOUS_ITEMS,
    SCENE_PICTURE_MORE_ITEMS,
    SCENE_PICTURE_DELETE,
    SCENE_PICTURE_IMPORT,
    SCENE_PICTURE_FIRST_CELL
};
// Every menu of the simple mode opens with these two rows.
enum ESimplePageEditorItem { SIMPLE_PAGE_OK, SIMPLE_PAGE_CANCEL };

// The simple mode's offer for a blank page just made (and loaded): "Would you like to add a scene picture?";
// Yes opens the scene picture chooser, and the picture chosen becomes the page's scene over its whole grid.
void OfferScenePicture(int page);
// MODIFY-PAGE: page < 0 asks for the page; key < 0 asks for the key to define.
void ModifyPage(int page, int key);
// The editor on the page made current (LoadPage) for the key given (-1: asks for one).
void EditPageKeys(int key);
// The hide/show mode of a page's keys: each selected key is hidden or shown; 216 hides all, 217 shows all,
// the text area ends.
void EditHiddenKeys(int page);
// Stores the key being edited (-1), or its assignment into another key of the page (with the recording in
// recorded-speech mode, else the target loses its recording). The store result. A recording made or
// imported while editing becomes the key's recording; leaving recorded-speech mode deletes the old one.
int StoreEditedPageKey(int key);
// The category prompt of the key being edited (quadrant or row/column prompt, spelled anew).
void StoreKeyPrompt();
// Replaces the page's scene record by the current scene (none when it is inactive). 1 on success.
int StoreSceneRecord();

// The scene's block as the scene menu's size box shows it: "Start: Row %d Col %d", "End: Row %d Col %d"
// (1-based) and "Size: %d x %d" (pixels), one a line.
std::string SceneSizeText();

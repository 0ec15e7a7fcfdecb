// Editing the core keys of the key table from the device: ASSIGN-CORE-KEYS edits one key (picture, label,
// contents, key type, visible flag) or, in dependent-icon mode, which icon it depends on; SWAP-CORE-KEYS
// exchanges two keys of the grid; the hide/show mode hides and shows keys.
//
// Both wait for keys through the key queue (runtime/keyqueue.h); the text-area key (127) ends them. Keys of
// the activity row and keys outside the grid are refused (with an error beep when swapping). Main thread
// only.
#pragma once

// Set by the command that asks for dependent-icon editing: the next AssignCoreKeys clears it and opens the
// dependent-icon menu instead of the key menu.
extern int dependent_icon_mode;

// ASSIGN-CORE-KEYS: cmd is the key location to edit, or negative to let the user pick a key of the grid
// (any key but the activity row; others get an error beep). Opens the menu "ASSIGN CORE KEY"; OK and
// "Choose next key" store the edits into the key table and set keys_dirty, Cancel drops them. The menu's
// "Make All Last Hits This Color" gives every stored sequence ending in the key's icon the key colour.
// The user keys 209, 210 and 212 (given or picked) take a new text instead, after a yes/no question
// when they have one; the menu bar's user-key items follow.
void AssignCoreKeys(int cmd);
// The rows of "ASSIGN CORE KEY", in table order (a menu key is the index of its row); the last one only for
// tool keys.
enum EAssignCoreKeyItem {
    ASSIGN_KEY_CHANGE_ICON,
    ASSIGN_KEY_CHANGE_LABEL,
    ASSIGN_KEY_TYPE,  // left button TOOL, right button ICON
    ASSIGN_KEY_HIDE_ALL,
    ASSIGN_KEY_HIDE_SHOW,
    ASSIGN_KEY_SHOW_ALL,
    ASSIGN_KEY_NEXT_KEY,
    ASSIGN_KEY_CLEAR_KEY,
    ASSIGN_KEY_OK,
    ASSIGN_KEY_CANCEL,
    ASSIGN_KEY_CHANGE_COLOUR,
    ASSIGN_KEY_RECOLOUR_LAST_HITS,
    ASSIGN_KEY_CATEGORY_PROMPT,
    ASSIGN_KEY_ENTER_ASSIGNMENT,
    ASSIGN_KEY_ITEMS
};

// The menu "DEFINE DEPENDENT ICON" for the icon key at location (negative: let the user pick one). A
// dependent icon's text is stored in the sequence area under (240, its icon, the target icon).
void DefineDependentIcon(int location);
// The rows of "DEFINE DEPENDENT ICON"; the last two only for a dependent icon.
enum EDependentIconItem {
    DEPENDENT_NEXT_ICON,
    DEPENDENT_ICON_TYPE,  // left button REGULAR, right button DEPENDENT
    DEPENDENT_OK,
    DEPENDENT_CANCEL,
    DEPENDENT_CHOOSE_TARGET,
    DEPENDENT_ENTER_TEXT,
    DEPENDENT_ITEMS
};

// SWAP-CORE-KEYS: pick a key, then the key to swap it with, as often as wanted; both keys are redrawn and
// keys_dirty is set after every pair (also a key picked twice, which changes nothing).
void SwapCoreKeys();

// Hide/show mode: every key of the grid is drawn with its picture, hidden ones dimmed; touching a key hides
// or shows it, status key 216 hides all and 217 shows all; keys_dirty is set after every change. On leaving,
// the grid is drawn as the prediction shows it.
void EditHiddenCoreKeys();

// A key of the grid the user may edit: inside the grid of status.Locations and not on its activity row.
bool bIsEditableCoreKey(int location);
// An editable core key without text of its own: an icon key.
bool bIsCoreIconKey(int location);
// Shows prompt over "Select the text area to cancel" and waits for a key that accept takes, with an error
// beep for every other key; -1 when the text area or Esc cancels the pick (or the device stops). waitFlags
// are WaitForKey's (WAIT_USER_KEY1 .. 3 hand the user keys over). Where a menu or a page covers the core
// keys they are shown for the pick, and touched or scanned there; a page is drawn again afterwards, a menu
// draws itself again.
int WaitForAcceptedKey(const char* prompt, bool (*accept)(int location), int waitFlags = 0);
// Every key of the grid below the activity row hidden (1) or shown (0).
void SetAllCoreKeysHidden(int hidden);

// Registers the handlers of ASSIGN-CORE-KEYS and SWAP-CORE-KEYS.
void RegisterKeyEditFunctions();

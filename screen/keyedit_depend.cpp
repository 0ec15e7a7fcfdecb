// The menu "DEFINE DEPENDENT ICON": makes an icon key regular or dependent on a target icon, with the text
// it then stands for stored in the sequence area under (240, its icon, the target icon).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "base/buffer.h"
#include "base/io.h"
#include "base/txt.h"
#include "runtime/globals.h"
#include "screen/Editor.h"
#include "screen/keyedit.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/prompt.h"
#include "vocab/dbase.h"

namespace {

// Edits one icon key at a time through a working copy, dependent_edit. LoadIcon fills the copy
// from key_table and from the stored text, the row handlers change it, and StoreIcon writes it
// back to the table and the sequence area. Storing happens on OK and also before the next icon is
// chosen, so Cancel drops only what was changed since the last load. A handler called with
// MENU_DRAW only draws or does nothing; other actions carry out the choice. LoadIcon must run
// before the menu starts, because the prompt and the row count are both taken from the copy.
constexpr uint8_t DEPENDENT_TEXT_CODE = 240;
constexpr int DEPENDENT_KEY_LEN = 3;

// The text belongs to the pair of edited icon and target, so it is loaded again whenever either
// changes. text_len gives its length; the room past KEY_CONTENTS_LEN stays zero after a load, so
// even the longest loaded text is terminated.
struct SDependentEditState {
    int location = 0;
    bool bDependent = false;
    int target = -1;  // icon code, -1 none
    char text[KEY_CONTENTS_LEN + 16] = "";
    int text_len = 0;
};
SDependentEditState dependent_edit;

// The order of the bytes matters: icon 5 depending on icon 18 gives 240, 5, 18, a different record
// from 18 depending on 5.
void MakeTextKey(char* key, int icon, int target) {
    key[0] = char(DEPENDENT_TEXT_CODE);
    key[1] = char(icon);
    key[2] = char(target);
}

// Clears the old text first, so having no target or no stored record leaves an empty text. Reads
// the icon at dependent_edit.location, which LoadIcon therefore sets before calling this.
void LoadTextOf(int target) {
    std::memset(dependent_edit.text, 0, sizeof dependent_edit.text);
    dependent_edit.text_len = 0;
    if (target < 0) return;
    char key[DEPENDENT_KEY_LEN];
    MakeTextKey(key, key_table[dependent_edit.location].Icon, target);
    char* message = nullptr;
    const int length = FetchDbRecord(ORV_AREA, key, DEPENDENT_KEY_LEN, &message, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr);
    if (length > 0 && message) {
        dependent_edit.text_len = std::min(length, KEY_CONTENTS_LEN);
        std::memcpy(dependent_edit.text, message, size_t(dependent_edit.text_len));
    }
    // The record's buffer is released even when its length was not positive; the text was copied
    // out above.
    if (message) FreeBuffer(&message);
}

void LoadIcon(int location) {
    const KeyRecord& key = key_table[location];
    dependent_edit.location = location;
    dependent_edit.bDependent = key.IsDependent != 0;
    // DependsOn is 0 for a regular key, and 0 is also a real icon code, so "no target" has to be
    // told from IsDependent and kept as -1.
    dependent_edit.target = dependent_edit.bDependent ? int(key.DependsOn) : -1;
    LoadTextOf(dependent_edit.target);
}

void DeleteText(int icon, int target) {
    char key[DEPENDENT_KEY_LEN];
    MakeTextKey(key, icon, target);
    DeleteDbRecord(ORV_AREA, key, DEPENDENT_KEY_LEN);
}

void StoreIcon() {
    KeyRecord& key = key_table[dependent_edit.location];
    const int icon = key.Icon;
    // The text under the target stored so far and under the one chosen now: neither may outlive the edit.
    if (key.IsDependent) DeleteText(icon, key.DependsOn);
    if (dependent_edit.target >= 0) DeleteText(icon, dependent_edit.target);
    // A dependent icon needs both a target and a text. With DEPENDENT chosen, target 18 and
    // text_len 0, the key is stored as regular with DependsOn 0, and the texts deleted above are
    // not replaced.
    const bool dependent =
        dependent_edit.bDependent && dependent_edit.target >= 0 && dependent_edit.text_len > 0;
    key.IsDependent.SetClamped(dependent ? 1 : 0);
    key.DependsOn.SetClamped(dependent ? dependent_edit.target : 0);
    if (dependent) {
        char text_key[DEPENDENT_KEY_LEN];
        MakeTextKey(text_key, icon, dependent_edit.target);
        const int stored =
            StoreDbRecord(ORV_AREA, text_key, DEPENDENT_KEY_LEN, dependent_edit.text, dependent_edit.text_len,
                          "", "", 0, DB_NO_COLOR, nullptr, nullptr, 0);
        if (stored != DB_OK) ErrorBeep(0);
    }
    keys_dirty = 1;
}

// An icon may not depend on itself, so the key being edited is refused as a target.
bool bIsTargetKey(int location) {
    return bIsCoreIconKey(location) && location != dependent_edit.location;
}

int PickIcon() {
    return WaitForAcceptedKey(TXT[TXT_SELECT_ICON_TO_VIEW],
                              bIsCoreIconKey);  // "Select icon to view or modify"
}

// The buffer is static so that the pointer outlives the call; the next call overwrites it. Row and
// column are shown from 1: location 0x23 gives 3 and 4.
const char* IconPrompt() {
    static char prompt[MAX_MENU_MSG];
    std::snprintf(prompt, sizeof prompt, TXT[TXT_SET_ICON_TYPE_FOR], (dependent_edit.location >> 4) + 1,
                  (dependent_edit.location & 15) + 1);
    return prompt;
}

int DependentMenuRowCount();

void OnIconType(int action, int key) {
    if (action != MENU_DRAW) {
        dependent_edit.bDependent = action == MENU_SELECT;
        // Going to REGULAR only hides the last two rows. Target and text stay in the copy, so
        // going back to DEPENDENT before storing brings them back.
        menuitems = DependentMenuRowCount();
        RedrawMenu(1);
        return;
    }
    DrawKeyValue(
        key, dependent_edit.bDependent ? TXT[TXT_DEPENDENT] : TXT[TXT_REGULAR]);  // "DEPENDENT", "REGULAR"
}

void OnChooseNextIcon(int action, int) {
    if (action == MENU_DRAW) return;
    // Stored before the next icon is picked, so this edit is kept even if no key is then chosen
    // and the menu closes.
    StoreIcon();
    const int location = PickIcon();
    if (location < 0) {
        in_menu = 0;
        return;
    }
    LoadIcon(location);
    menuitems = DependentMenuRowCount();
    ShowPrompt(IconPrompt());
    RedrawMenu(1);
}

void OnChooseTarget(int action, int) {
    if (action == MENU_DRAW) return;
    const int location =
        WaitForAcceptedKey(TXT[TXT_SELECT_THE_ICON_TO], bIsTargetKey);  // "Select the icon to depend on."
    if (location >= 0) {
        dependent_edit.target = key_table[location].Icon;
        // The text stored under the new target replaces the one in the copy, including a text
        // entered for the former target but not yet stored.
        LoadTextOf(dependent_edit.target);
    }
    ShowPrompt(IconPrompt());
    RedrawMenu(1);
}

void OnEnterText(int action, int) {
    if (action == MENU_DRAW) return;
    // The prompt works on its own copy, so leaving it without accepting keeps the former text.
    char text[sizeof dependent_edit.text] = "";
    std::memcpy(text, dependent_edit.text, size_t(dependent_edit.text_len));
    int length = 0;
    if (PromptForText(KEY_CONTENTS_LEN, text, &length, FN_PROMPT_OK, TXT[TXT_ENTER_ASSIGNMENT_THEN_SELECT],
                      1)) {
        std::memset(dependent_edit.text, 0, sizeof dependent_edit.text);
        std::memcpy(dependent_edit.text, text, size_t(length));
        dependent_edit.text_len = length;
    }
    RedrawMenu(1);
}

void OnDependentOk(int action, int) {
    if (action == MENU_DRAW) return;
    StoreIcon();
    in_menu = 0;
}

void OnDependentCancel(int action, int) {
    if (action != MENU_DRAW) in_menu = 0;
}

// Dependent icons have two rows more, at the end: their target and their text.
const MenuItem dependent_rows[] = {
    {OnChooseNextIcon, -1, 1, 0x15, 9, TXT_CHOOSE_NEXT_ICON_TO, 0, 0, 0, 0,
     0},  // "Choose next icon\nto define"
    {OnIconType, TXT_ICON_TYPE, 2, 0x11, SM_MENU_KEY, TXT_REGULAR, TXT_DEPENDENT, 0, 0, 0,
     0},  // "Icon Type:" REGULAR / DEPENDENT
    {OnDependentOk, -1, 1, 0x48, 9, TXT_OK, 0, 0, 0, 0, 0},
    {OnDependentCancel, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnChooseTarget, -1, 1, 0x21, 9, TXT_CHOOSE_TARGET_ICON, 0, 0, 0, 0, 0},  // "Choose\ntarget icon"
    {OnEnterText, -1, 1, 0x22, 9, TXT_ENTER_ASSIGNMENT, 0, 0, 0, 0, 0},       // "Enter Assignment"
};
// Rows are counted from the front of the table, so the two dependent-only rows must stay last and
// the table must match the row ids.
static_assert(std::size(dependent_rows) == DEPENDENT_ITEMS);
const MenuHeader dependent_menu{MENU_ID_DEPENDENT_ICON, dependent_rows};

int DependentMenuRowCount() {
    // The id of the first dependent-only row doubles as the number of rows before it, which are
    // the ones a regular icon shows.
    return dependent_edit.bDependent ? DEPENDENT_ITEMS : DEPENDENT_CHOOSE_TARGET;
}

}  // namespace

void DefineDependentIcon(int location) {
    if (location < 0) {
        // The edit window is shown again only if it was visible before the pick, and this is done
        // before the early return.
        const bool editor_shown = crntedit->bIsVisible();
        crntedit->Hide();
        location = PickIcon();
        if (editor_shown) crntedit->Show();
        if (location < 0) return;
    } else if (!bIsCoreIconKey(location)) {
        ErrorBeep(0);
        return;
    }
    LoadIcon(location);
    RunMenu(&dependent_menu, DependentMenuRowCount(), IconPrompt(), 0, 1, 0);
}

bool bIsCoreIconKey(int location) {
    return location < KEY_TABLE_SIZE && bIsEditableCoreKey(location) && !key_table[location].bHasText();
}

// The key menu of ASSIGN-CORE-KEYS: one core key loaded into an edit state, changed by the menu's rows and
// stored back into the key table on OK.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/crt.h"
#include "base/io.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/colorpicker.h"
#include "screen/iconchooser.h"
#include "screen/keyedit.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/prompt.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"

int dependent_icon_mode = 0;

namespace {

constexpr uint32_t TRANSPARENT_BIT = 0x80000000u;
constexpr uint32_t COLOUR_BITS = 0xFFFFFF;
constexpr int USER_KEY_TEXT_LEN = 265;
constexpr int MAX_SHOWN_USER_KEY = 50;
constexpr int CATEGORY_PROMPT_LEN = 250;
constexpr int CATEGORY_PROMPT_BUFFER = 256;
constexpr uint8_t CATEGORY_PROMPT_CODE = 36;  // area-2 key (36, location): the prompt of a row or column
constexpr uint8_t BLOCK_PROMPT_CODE = 44;     // area-2 key (44, location): the prompt of a scan block

// The key being edited.
struct SKeyEditState {
    int location = 0;
    char picture[KEY_LABEL_LEN + 1] = "";
    char label[KEY_LABEL_LEN + 1] = "";
    char contents[KEY_CONTENTS_LEN + 16] = "";
    int contents_len = 0;
    bool bTool = false;
    bool bVisible = true;
    uint32_t colour = COLOUR_BITS;  // bit 31: transparent
};
SKeyEditState assign_edit;

int LabelLimit() {
    return assign_edit.bTool ? KEY_LABEL_LEN : KEY_ICON_NAME_LEN;
}

void LoadKey(int location) {
    const KeyRecord& key = key_table[location];
    assign_edit.location = location;
    assign_edit.bTool = key.bHasText();
    CopyBoundedText(
        assign_edit.label,
        assign_edit.bTool ? static_cast<const char*>(key.Label) : static_cast<const char*>(key.IconName),
        KEY_LABEL_LEN);
    std::memset(assign_edit.contents, 0, sizeof assign_edit.contents);
    assign_edit.contents_len = key.Contents.Length();
    std::memcpy(assign_edit.contents, static_cast<const uint8_t*>(key.Contents),
                size_t(assign_edit.contents_len));
    CopyBoundedText(assign_edit.picture, key.IconFile, KEY_LABEL_LEN);
    assign_edit.bVisible = !key.Hidden;
    assign_edit.colour = uint32_t(int(key.Color)) | (key.Transparent ? TRANSPARENT_BIT : 0);
}

void StoreKey() {
    KeyRecord& key = key_table[assign_edit.location];
    // A tool key's longer label and picture name are cut when it becomes an icon key.
    char label[KEY_LABEL_LEN + 1];
    CopyBoundedText(label, assign_edit.label, LabelLimit());
    char picture[KEY_ICON_FILE_LEN + 1];
    CopyBoundedText(picture, assign_edit.picture, KEY_ICON_FILE_LEN);
    if (assign_edit.bTool) {
        key.Label.SetText(label);
        key.Contents.SetBytes(reinterpret_cast<const uint8_t*>(assign_edit.contents));
    } else {
        key.IconName.SetText(label);
        key.Contents.SetBytes(reinterpret_cast<const uint8_t*>(""));
    }
    key.IconFile.SetText(picture);
    key.Color.SetClamped(int(assign_edit.colour & COLOUR_BITS));
    key.Transparent.SetClamped((assign_edit.colour & TRANSPARENT_BIT) ? 1 : 0);
    key.Hidden.SetClamped(assign_edit.bVisible ? 0 : 1);
    RebuildKeyIndexMap();  // a key that became an icon key (or stopped being one) changes the map
    keys_dirty = 1;
}

int PickKey(bool (*accept)(int location), int waitFlags = 0) {
    return WaitForAcceptedKey(TXT[TXT_SELECT_KEY_TO_VIEW], accept,
                              waitFlags);  // "Select key to view or modify"
}

bool bIsUserKey(int key) {
    return key == USER_KEY1 || key == USER_KEY2 || key == USER_KEY3;
}

bool bIsAssignableKey(int key) {
    return bIsUserKey(key) || bIsEditableCoreKey(key);
}

// The status key of the pick that leads into DEFINE DEPENDENT ICON.
constexpr int DEPENDENT_ICON_KEY = STATUS_KEY_CODE;

bool bIsAssignableOrDependentKey(int key) {
    return key == DEPENDENT_ICON_KEY || bIsAssignableKey(key);
}

// The key to edit, or (after the status key) the icon to be made dependent with the dependent-icon mode on;
// -1 when the wait ended.
int PickKeyOrDependentIcon() {
    static const StatusKeyEntry keys[] = {{DEPENDENT_ICON_KEY, TXT_DEFINE_DEPENDENT_ICON}};
    status_keys.SetKeys(keys, int(std::size(keys)));
    status_keys.DrawKeys();
    int key = PickKey(bIsAssignableOrDependentKey, WAIT_USER_KEY1 | WAIT_USER_KEY2 | WAIT_USER_KEY3);
    status_keys.ClearKeys();
    if (key != DEPENDENT_ICON_KEY) return key;
    key = WaitForAcceptedKey(TXT[TXT_SELECT_THE_ICON_TO_BE],
                             bIsCoreIconKey);  // "Select the icon to be made dependent."
    dependent_icon_mode = key >= 0 ? 1 : 0;
    return key;
}

CArraySetting& UserKeySetting(int key) {
    if (key == USER_KEY1) return status.Udk1;
    if (key == USER_KEY2) return status.Udk2;
    return status.Udk3;
}

// The user key's text as shown in its messages: function items by name, cut to 50 characters.
const char* ShownUserKeyText(int key) {
    static char shown[MAX_SHOWN_USER_KEY + 1];
    ConvertToDisplayText(reinterpret_cast<const char*>(static_cast<const uint8_t*>(UserKeySetting(key))),
                         shown, sizeof shown);
    return shown;
}

// A set user key is changed only when the user says so; an empty one is asked for at once.
void EditUserKey(int key) {
    char message[MAX_MSGBOX_LEN + 1];
    if (UserKeySetting(key).Length() > 0) {
        std::snprintf(message, sizeof message, TXT[TXT_USER_KEY_IS_CHANGE],
                      ShownUserKeyText(key));  // "User key is %s. Change it?"
        if (DeviceMessageBox(MSGBOX_YES_NO, message) != MSGBOX_YES) return;
    }
    char text[USER_KEY_TEXT_LEN + 1] = {};
    int length = 0;
    if (!PromptForText(USER_KEY_TEXT_LEN, text, &length, FN_PROMPT_OK, nullptr, 1)) return;
    UserKeySetting(key).SetBytes(reinterpret_cast<const uint8_t*>(text));
    std::snprintf(message, sizeof message, TXT[TXT_USER_KEY_IS], ShownUserKeyText(key));  // "User key is %s."
    ShowPrompt(message);
    UpdateUserKeyMenuTexts(key);
}

const char* KeyPrompt() {
    static char prompt[MAX_MENU_MSG];
    std::snprintf(prompt, sizeof prompt, TXT[TXT_CHOOSE_KEY_ASSIGNMENT_FOR], (assign_edit.location >> 4) + 1,
                  (assign_edit.location & 15) + 1);
    return prompt;
}

void OnAssignChangeIcon(int action, int) {
    if (action == MENU_DRAW) return;
    IconIndexRecord icon{};
    if (ChooseIcon(assign_edit.location, &icon, nullptr, 0, TXT[TXT_CHOOSE_CATEGORY_THEN_SELECT], nullptr)) {
        CopyBoundedText(assign_edit.picture, icon.name,
                        assign_edit.bTool ? KEY_LABEL_LEN : KEY_ICON_FILE_LEN);
        if (!assign_edit.bTool) CopyBoundedText(assign_edit.label, icon.name, KEY_ICON_NAME_LEN);
    }
    RefreshMenuScreen();
}

void OnAssignChangeLabel(int action, int) {
    if (action == MENU_DRAW) return;
    char text[KEY_LABEL_LEN + 1];
    CopyBoundedText(text, assign_edit.label, LabelLimit());
    int length = 0;
    if (PromptForText(LabelLimit(), text, &length, FN_PROMPT_OK, TXT[TXT_SPELL_TEXT_FOR_LABEL]))
        CopyBoundedText(assign_edit.label, text, LabelLimit());
    RedrawMenu(1);
}

void OnEnterAssignment(int action, int) {
    if (action == MENU_DRAW) return;
    char text[sizeof assign_edit.contents] = "";
    std::memcpy(text, assign_edit.contents, size_t(assign_edit.contents_len));
    int length = 0;
    if (PromptForText(KEY_CONTENTS_LEN, text, &length, FN_PROMPT_OK, TXT[TXT_ENTER_ASSIGNMENT_THEN_SELECT],
                      1)) {
        std::memset(assign_edit.contents, 0, sizeof assign_edit.contents);
        std::memcpy(assign_edit.contents, text, size_t(length));
        assign_edit.contents_len = length;
    }
    RedrawMenu(1);
}

void OnChangeKeyColour(int action, int) {
    if (action == MENU_DRAW) return;
    int colour = int(assign_edit.colour);
    if (PickKeyColor(assign_edit.picture, assign_edit.label, &colour)) assign_edit.colour = uint32_t(colour);
    RefreshMenuScreen();
}

int AssignMenuRowCount();

// A sequence record of area 1: a key of icon codes only (kind-byte records such as dependent-icon texts
// are not sequences).
bool bIsSequenceKey(const char* key, int length) {
    for (int i = 0; i < length; ++i)
        if (uint8_t(key[i]) >= NUM_ICON_CODES) return false;
    return length > 0;
}

// Stores the sequence record again with colour; false (the record kept as it was) when it has that colour
// already, cannot be read or does not fit with it.
bool RecolourSequence(const char* key, int length, int colour) {
    char* message = nullptr;
    char icon_name[DB_ICON_NAME_LEN + 1] = "";
    char label[DB_LABEL_LEN + 1] = "";
    int has_recording = 0, old_colour = DB_NO_COLOR, font = 0, masked = 0;
    uint8_t prediction[2] = {};
    const int message_length = FetchDbRecordRaw(ORV_AREA, key, length, &message, icon_name, label,
                                                &has_recording, &old_colour, &font, prediction, &masked);
    if (!ZEPH_ASSERT(message_length >= 0)) {
        if (message) FreeBuffer(&message);
        return false;
    }
    if (old_colour == colour) {
        FreeBuffer(&message);
        return false;
    }
    const void* pred = FoundRecord.m_rechdr.has_ppred ? prediction : nullptr;
    const void* font_def = font ? &font : nullptr;
    DeleteDbRecord(ORV_AREA, key, length);
    const bool stored = StoreDbRecord(ORV_AREA, key, length, message, message_length, icon_name, label,
                                      has_recording, colour, font_def, pred, masked) == DB_OK;
    if (!stored)
        StoreDbRecord(ORV_AREA, key, length, message, message_length, icon_name, label, has_recording,
                      old_colour, font_def, pred, masked);
    FreeBuffer(&message);
    return stored;
}

// Every stored sequence ending in this key's icon takes the key colour; the number changed.
int RecolourLastHits() {
    const int icon = key_table[assign_edit.location].Icon;
    const int colour = int(assign_edit.colour & COLOUR_BITS);
    std::vector<std::string> keys;
    char key[DB_MAX_KEY];
    int position = -1;
    while (FindDbTextMatch(ORV_AREA, key, &position, "") == 1) {
        if (bIsSequenceKey(key, position) && uint8_t(key[position - 1]) == icon)
            keys.emplace_back(key, size_t(position));
    }
    int changed = 0;
    for (const std::string& sequence : keys)
        if (RecolourSequence(sequence.data(), int(sequence.size()), colour)) ++changed;
    return changed;
}

void OnRecolourLastHits(int action, int) {
    if (action == MENU_DRAW) return;
    char message[MAX_MENU_MSG];
    std::snprintf(message, sizeof message, TXT[TXT_SEQUENCES_CHANGED],
                  RecolourLastHits());  // "%d Sequences Changed."
    ShowPrompt(message);
}

void OnKeyType(int action, int key) {
    if (action != MENU_DRAW) {
        assign_edit.bTool = action == MENU_SELECT_LEFT;
        menuitems = AssignMenuRowCount();
        RedrawMenu(1);
        return;
    }
    DrawKeyValue(key, assign_edit.bTool ? TXT[TXT_TOOL] : TXT[TXT_ICON]);  // "TOOL", "ICON"
}

// The hide/show mode changes the table itself: the edited key's visible flag follows it.
void RunHideShow(int setAll) {
    if (setAll >= 0) {
        SetAllCoreKeysHidden(setAll);
        keys_dirty = 1;
    }
    EditHiddenCoreKeys();
    assign_edit.bVisible = !key_table[assign_edit.location].Hidden;
    RedrawMenu(1);
}
void OnAssignHideAll(int action, int) {
    if (action != MENU_DRAW) RunHideShow(1);
}
void OnAssignHideShow(int action, int) {
    if (action != MENU_DRAW) RunHideShow(-1);
}
void OnAssignShowAll(int action, int) {
    if (action != MENU_DRAW) RunHideShow(0);
}

void OnChooseNextKey(int action, int) {
    if (action == MENU_DRAW) return;
    StoreKey();
    const int location = PickKey(bIsEditableCoreKey);
    if (location < 0) {
        in_menu = 0;
        return;
    }
    LoadKey(location);
    menuitems = AssignMenuRowCount();
    ShowPrompt(KeyPrompt());
    RedrawMenu(1);
}

// A key that begins a scanned row or column: in column 0 or in the grid's first key row.
bool bStartsRowOrColumn(int location) {
    return (location & 15) == 0 || (location >> 4) == (bHasActivityRow(status.Locations) ? 1 : 0);
}

void OnAssignClearKey(int action, int) {
    if (action == MENU_DRAW) return;
    if (bStartsRowOrColumn(assign_edit.location)) {
        const char prompt_key[] = {char(CATEGORY_PROMPT_CODE), char(assign_edit.location)};
        DeleteDbRecord(SPELL_AREA, prompt_key, 2);
    }
    assign_edit.picture[0] = assign_edit.label[0] = '\0';
    std::memset(assign_edit.contents, 0, sizeof assign_edit.contents);
    assign_edit.contents_len = 0;
    assign_edit.colour = (assign_edit.colour & ~COLOUR_BITS) | COLOUR_BITS;
    RedrawMenu(1);
}

int prompt_kind_choice = 0;
void OnQuadrantPrompt(int action, int) {
    if (action == MENU_DRAW) return;
    prompt_kind_choice = BLOCK_PROMPT_CODE;
    in_menu = 0;
}
void OnRowColumnPrompt(int action, int) {
    if (action == MENU_DRAW) return;
    prompt_kind_choice = CATEGORY_PROMPT_CODE;
    in_menu = 0;
}
void OnCancelChoice(int action, int) {
    if (action != MENU_DRAW) in_menu = 0;
}
const MenuItem prompt_kind_rows[] = {
    {OnCancelChoice, -1, 1, 0x48, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnQuadrantPrompt, -1, 1, 0x11, 9, TXT_QUADRANT_PROMPT, 0, 0, 0, 0, 0},     // "Quadrant Prompt"
    {OnRowColumnPrompt, -1, 1, 0x13, 9, TXT_ROW_COLUMN_PROMPT, 0, 0, 0, 0, 0},  // "Row/Column Prompt"
};
const MenuHeader prompt_kind_menu{MENU_ID_PROMPT_KIND, prompt_kind_rows};

// The kind of category prompt the key can have: a block prompt where a scan block starts, a row or column
// prompt where a scanned row or column starts, the user's choice where both do; 0 for none or cancelled.
int ChoosePromptKind(int location) {
    const bool block = ScanGroupStartsAtKey(0, status.Locations, location) != 0;
    const bool row_or_column = bStartsRowOrColumn(location);
    if (!block || !row_or_column) return block ? BLOCK_PROMPT_CODE : row_or_column ? CATEGORY_PROMPT_CODE : 0;
    prompt_kind_choice = 0;
    RunMenu(&prompt_kind_menu, int(std::size(prompt_kind_rows)), TXT[TXT_SELECT_THE_TYPE_OF], 0, 1, 0);
    return prompt_kind_choice;
}

// The category prompt of the key, spelled anew from the stored one; an empty text deletes it.
void StoreCategoryPrompt(int kind) {
    const char key[] = {char(kind), char(assign_edit.location)};
    char text[CATEGORY_PROMPT_BUFFER] = "";
    char* stored = nullptr;
    const int stored_length = FetchDbRecord(SPELL_AREA, key, 2, &stored, nullptr, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    if (stored_length > 0) CopyBoundedText(text, stored, std::min(stored_length, CATEGORY_PROMPT_LEN));
    if (stored) FreeBuffer(&stored);
    char prompt[MAX_MENU_MSG];
    std::snprintf(prompt, sizeof prompt, TXT[TXT_SPELL_PROMPT_FOR_ROW], (assign_edit.location >> 4) + 1,
                  (assign_edit.location & 15) + 1);
    int length = 0;
    if (!PromptForText(CATEGORY_PROMPT_LEN, text, &length, FN_PROMPT_OK, prompt)) return;
    DeleteDbRecord(SPELL_AREA, key, 2);
    if (length > 0 && StoreDbRecord(SPELL_AREA, key, 2, text, length, nullptr, nullptr, 0, DB_NO_COLOR,
                                    nullptr, nullptr, 0) != DB_OK)
        DeviceMessageBox(MSGBOX_OK,
                         TXT[TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS]);  // "Not enough memory to store this item"
}

void OnStoreCategoryPrompt(int action, int) {
    if (action == MENU_DRAW) return;
    const int kind = ChoosePromptKind(assign_edit.location);
    if (kind == 0) {
        if (!bStartsRowOrColumn(assign_edit.location)) ErrorBeep(0);
    } else {
        StoreCategoryPrompt(kind);
    }
    RefreshMenuScreen();
}

void OnAssignOk(int action, int) {
    if (action == MENU_DRAW) return;
    StoreKey();
    in_menu = 0;
}

void OnAssignCancel(int action, int) {
    if (action != MENU_DRAW) in_menu = 0;
}

// Tool keys have one row more: the row of their contents comes last.
const MenuItem assign_rows[] = {
    {OnAssignChangeIcon, -1, 1, 0x10, 9, TXT_CHANGE_ICON, 0, 0, 0, 0, 0},    // "Change\nIcon"
    {OnAssignChangeLabel, -1, 1, 0x11, 9, TXT_CHANGE_LABEL, 0, 0, 0, 0, 0},  // "Change\nLabel"
    {OnKeyType, TXT_ASSIGN_KEY_AS, 2, 0x13, SM_MENU_KEY, TXT_TOOL, TXT_ICON, 0, 0, 0,
     0},                                                             // "Assign Key As:" TOOL / ICON
    {OnAssignHideAll, -1, 1, 0x20, 9, TXT_HIDE_ALL, 0, 0, 0, 0, 0},  // "Hide\nAll"
    {OnAssignHideShow, -1, 1, 0x21, 9, TXT_HIDE_SHOW_KEYS_807, 0, 0, 0, 0, 0},  // "Hide/Show Keys"
    {OnAssignShowAll, -1, 1, 0x22, 9, TXT_SHOW_ALL, 0, 0, 0, 0, 0},             // "Show\nAll"
    {OnChooseNextKey, -1, 1, 0x24, 9, TXT_CHOOSE_NEXT_KEY_TO, 0, 0, 0, 0, 0},  // "Choose next key\nto define"
    {OnAssignClearKey, -1, 1, 0x25, 9, TXT_CLEAR_KEY_CONTENTS, 0, 0, 0, 0, 0},  // "Clear Key\nContents"
    {OnAssignOk, -1, 1, 0x48, 9, TXT_OK, 0, 0, 0, 0, 0},
    {OnAssignCancel, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnChangeKeyColour, -1, 1, 0x12, 9, TXT_CHANGE_KEY_COLOR, 0, 0, 0, 0, 0},  // "Change\nKey\nColor"
    {OnRecolourLastHits, -1, 1, 0x23, 9, TXT_MAKE_ALL_LAST_HITS, 0, 0, 0, 0,
     0},  // "Make All Last Hits This Color"
    {OnStoreCategoryPrompt, -1, 1, 0x26, 9, TXT_STORE_CATEGORY_PROMPT, 0, 0, 0, 0,
     0},                                                                       // "Store Category\nPrompt"
    {OnEnterAssignment, -1, 1, 0x30, 9, TXT_ENTER_ASSIGNMENT, 0, 0, 0, 0, 0},  // "Enter Assignment"
};
static_assert(std::size(assign_rows) == ASSIGN_KEY_ITEMS);
const MenuHeader assign_menu{MENU_ID_KEY_ASSIGN, assign_rows};

int AssignMenuRowCount() {
    return assign_edit.bTool ? ASSIGN_KEY_ITEMS : ASSIGN_KEY_ENTER_ASSIGNMENT;
}

}  // namespace

void AssignCoreKeys(int cmd) {
    if (dependent_icon_mode) {
        dependent_icon_mode = 0;
        DefineDependentIcon(cmd);
        return;
    }
    int location = cmd;
    if (location < 0) {
        const bool editor_shown = crntedit->bIsVisible();
        crntedit->Hide();
        location = PickKeyOrDependentIcon();
        if (editor_shown) crntedit->Show();
        if (dependent_icon_mode) {
            AssignCoreKeys(location);
            return;
        }
    } else if (!bIsAssignableKey(location)) {
        ErrorBeep(0);
        return;
    }
    if (location < 0) return;
    if (bIsUserKey(location)) {
        EditUserKey(location);
        return;
    }
    LoadKey(location);
    RunMenu(&assign_menu, AssignMenuRowCount(), KeyPrompt(), 0, 1, 0);
    ResetIconPrediction(0);  // the edited keys are drawn as they are now
}

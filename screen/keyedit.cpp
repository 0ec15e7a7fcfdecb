// Editing the core keys of the key table from the device.
#include "screen/keyedit.h"

#include <cstdio>

#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/txt.h"
#include "base/txt_ids.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "runtime/uimode.h"
#include "screen/Editor.h"
#include "screen/activityrow.h"
#include "screen/display.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "vocab/iconpred.h"

namespace {

// The next key accept takes, with an error beep for every other key; -1 when the text area or Esc ends the
// pick (or the device stops). Other typed characters pick nothing.
int WaitForKeyTaken(bool (*accept)(int location), int waitFlags) {
    for (;;) {
        const int key = WaitForKey(waitFlags | WAIT_SPEAK_DISPLAY | WAIT_PC_CHAR);
        if (key < 0 || key == SPEAK_DISPLAY_KEY) return -1;
        if (key == 0 && pc_key_pending) {
            if (pc_key_pending == PC_ESC) return -1;
            continue;
        }
        if (accept(key)) return key;
        ErrorBeep(0);
    }
}

const char* CancelPrompt() {
    return TXT[TXT_SELECT_THE_TEXT_AREA];  // "Select the text area to cancel"
}

void ExchangeKeys(int first, int second) {
    key_scratch = key_table[first];
    key_table[first] = key_table[second];
    key_table[second] = key_scratch;
    for (int location : {first, second}) {
        const KeyRecord& key = key_table[location];
        if (!key.bHasText()) key_index_map[int(key.Icon)] = uint8_t(location);
    }
}

// The grid's key locations below the activity row.
template <typename FVisit>
void ForEachCoreKey(FVisit visit) {
    int rows = 0;
    int columns = 0;
    GetKeyGrid(status.Locations, &rows, &columns);
    for (int row = bHasActivityRow(status.Locations) ? 1 : 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            visit(row << 4 | column);
}

// A key as it looks with nothing hidden, dimmed when it is hidden.
void DrawKeyWithHiddenMark(int location) {
    const KeyRecord& record = key_table[location];
    KeyDef key;
    key.kind = KEY_WITH_CONTENTS;
    key.prediction = PREDICT_NORMAL;
    key.row = location >> 4;
    key.column = location & 15;
    key.type = status.Locations;
    key.colour = uint32_t(int(record.Color)) | (record.Transparent ? KEY_COLOUR_TRANSPARENT : 0);
    key.textColour = uint32_t(int(record.TextColor));
    std::snprintf(key.iconName, sizeof key.iconName, "%s", static_cast<const char*>(record.IconFile));
    std::snprintf(key.label, sizeof key.label, "%s",
                  static_cast<const char*>(record.bHasText() ? record.Label : record.IconName));
    DrawKey(&key, 0, nullptr, 0);
    if (record.Hidden) DimKeyAtLocation(location, key.type);
}

// The core keys drawn for a pick where a menu or a page covers them: hidden and masked ones too.
void ShowCoreKeysForPick() {
    ClearScreenAreas(0);
    if (bHasActivityRow(status.Locations)) DrawActivityRow();
    UpdateIconPrediction(0, 0, 1, 0);
}

}  // namespace

bool bIsEditableCoreKey(int location) {
    int rows = 0;
    int columns = 0;
    GetKeyGrid(status.Locations, &rows, &columns);
    const int row = location >> 4;
    const int column = location & 15;
    if (location < 0 || row >= rows || column >= columns) return false;
    return !(bHasActivityRow(status.Locations) && row == 0);
}

int WaitForAcceptedKey(const char* prompt, bool (*accept)(int location), int waitFlags) {
    ShowPrompt(prompt, CancelPrompt());
    const CGridPickScope pick(status.Locations);
    const bool show_core_keys = pick.bFromMenu() || !bIsCommMode();
    if (show_core_keys) ShowCoreKeysForPick();
    const int key = WaitForKeyTaken(accept, waitFlags);
    // A menu draws itself again after its pick; a page is put back here.
    if (show_core_keys && !pick.bFromMenu()) RedrawLiveScreen();
    return key;
}

void SetAllCoreKeysHidden(int hidden) {
    ForEachCoreKey([hidden](int location) { key_table[location].Hidden.SetClamped(hidden); });
}

void EditHiddenCoreKeys() {
    static const StatusKeyEntry keys[] = {{STATUS_KEY_CODE, TXT_HIDE_ALL},
                                          {STATUS_KEY_CODE + 1, TXT_SHOW_ALL}};
    ShowPromptById(TXT_SELECT_KEYS_TO_HIDE, TXT_SELECT_TEXT_AREA_TO);
    status_keys.SetKeys(keys, 2);
    status_keys.DrawKeys();
    ForEachCoreKey(DrawKeyWithHiddenMark);
    const CGridPickScope pick(status.Locations);
    for (;;) {
        // A click on the text area ends the mode, as its prompt says; so does Esc.
        const int key = WaitForKey(WAIT_SPEAK_DISPLAY | WAIT_PC_CHAR);
        if (key < 0 || key == SPEAK_DISPLAY_KEY || (key == 0 && pc_key_pending == 27)) break;
        if (key == 0) continue;
        if (key == STATUS_KEY_CODE || key == STATUS_KEY_CODE + 1)
            SetAllCoreKeysHidden(key == STATUS_KEY_CODE);
        else if (bIsEditableCoreKey(key))
            key_table[key].Hidden.SetClamped(!key_table[key].Hidden);
        else
            continue;
        keys_dirty = 1;
        ForEachCoreKey(DrawKeyWithHiddenMark);
    }
    status_keys.ClearKeys();
    ClearKeyGrid();  // the grid was drawn here: the prediction draws every key again
    ResetIconPrediction(0);
}

void SwapCoreKeys() {
    const int mode = status.SpCom;
    const bool editor_shown = crntedit->bIsVisible();
    crntedit->Hide();
    char prompt[80];
    for (;;) {
        ShowPrompt("Select one of the keys to swap...", CancelPrompt());
        const int first = WaitForKeyTaken(bIsEditableCoreKey, 0);
        if (first < 0) break;
        std::snprintf(prompt, sizeof prompt, "Select key to swap with Row %d Column %d", (first >> 4) + 1,
                      (first & 15) + 1);
        ShowPrompt(prompt, CancelPrompt());
        const int second = WaitForKeyTaken(bIsEditableCoreKey, 0);
        if (second < 0) break;
        std::snprintf(prompt, sizeof prompt, "Swapped Row %d Column %d, Row %d Column %d", (second >> 4) + 1,
                      (second & 15) + 1, (first >> 4) + 1, (first & 15) + 1);
        ShowPrompt(prompt);
        if (first != second) {
            ExchangeKeys(first, second);
            ResetIconPrediction(0);  // redraws the keys whose look changed: these two
        }
        keys_dirty = 1;
    }
    if (editor_shown) crntedit->Show();
    status.SpCom.SetClamped(mode);
}

namespace {

int RunAssignCoreKeys(int, int) {
    AssignCoreKeys(-1);
    return 1;
}

int RunSwapCoreKeys(int, int) {
    SwapCoreKeys();
    return 1;
}

}  // namespace

void RegisterKeyEditFunctions() {
    RegisterFunctionHandler(FN_ASSIGN_CORE_KEYS, RunAssignCoreKeys);
    RegisterFunctionHandler(FN_SWAP_CORE_KEYS, RunSwapCoreKeys);
}

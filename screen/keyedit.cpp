// Editing the core keys of the key table from the device.
#include "screen/keyedit.h"

#include <cstdio>

#include "menus/menu.h"
#include "runtime/Settings.h"
#include "runtime/io.h"
#include "runtime/keyqueue.h"
#include "screen/keytable.h"
#include "standins/editor.h"
#include "vocab/iconpred.h"

namespace {

constexpr const char* CANCEL_PROMPT = "Select the text area to cancel";

bool bIsEditableCoreKey(int location) {
    int rows = 0;
    int columns = 0;
    GetKeyTableGrid(status.Locations, &rows, &columns);
    const int row = location >> 4;
    const int column = location & 15;
    if (location < 0 || row >= rows || column >= columns) return false;
    return !(bHasActivityRow(status.Locations) && row == 0);
}

// The next core key picked, or -1 when the text-area key ends the command (or the device stops).
int PickCoreKey() {
    for (;;) {
        const int key = WaitForKey(0);
        if (key < 0 || key == SPEAK_DISPLAY_KEY) return -1;
        if (bIsEditableCoreKey(key)) return key;
        ErrorBeep(0);
    }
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

}  // namespace

void SwapCoreKeys() {
    const int mode = status.SpCom;
    const bool editor_shown = crntedit->bIsVisible();
    crntedit->Hide();
    char prompt[80];
    for (;;) {
        ShowPrompt("Select one of the keys to swap...", CANCEL_PROMPT);
        const int first = PickCoreKey();
        if (first < 0) break;
        std::snprintf(prompt, sizeof prompt, "Select key to swap with Row %d Column %d", (first >> 4) + 1,
                      (first & 15) + 1);
        ShowPrompt(prompt, CANCEL_PROMPT);
        const int second = PickCoreKey();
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

// The filter of grid-key presses in front of the key queue.
#include "access/keyfilter.h"

#include "access/scan.h"
#include "base/Settings.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "speech/audp.h"
#include "vocab/iconpred.h"

namespace {

constexpr int GRID_KEY_LIMIT = 112;

// The key whose auditory prompt was spoken last (direct selection with auditory prompts); -1 none.
int prompt_key = -1;

bool bDirectSelectionWithPrompts() {
    return status.SelTech == 0 && status.AudPrompts;
}

// The first press of a key speaks its prompt, the second selects it. True when the code is to be dropped.
bool bTakenByAuditoryPrompt(int code) {
    const int key = code & 0x7FFF;
    if (code & KEY_RELEASE) {
        CancelPromptSpeech();
        StopKeyTimer();
        return true;
    }
    if (key != prompt_key) {
        prompt_key = key;
        SetScanPosition(1, key >> 4, key & 0x0F);
        return true;
    }
    prompt_key = -1;
    return false;
}

bool bFilteredOut(int code) {
    const int key = code & 0x7FFF;
    if (!key_select_mode && bIsCommMode() && key_table[key].Hidden) return true;
    if (!key_select_mode && !qwerty_shown && pred_keys2[key]) {
        if (!bDirectSelectionWithPrompts()) return true;
        if (key == prompt_key) return true;
    }
    if (!key_select_mode && !bIsCommMode() && !qwerty_shown && bIsKeyHidden(GetKeyPage(key), key))
        return true;
    if (bDirectSelectionWithPrompts()) return bTakenByAuditoryPrompt(code);
    return false;
}

bool bIsGridPress(int code) {
    return (code & 0x7FFF) < GRID_KEY_LIMIT && !in_menu;
}

}  // namespace

int PostKeyIfSelectable(int code) {
    if (bIsGridPress(code) && bFilteredOut(code)) return 0;
    return PostKey(code);
}

void ForgetPromptedKey() {
    prompt_key = -1;
}

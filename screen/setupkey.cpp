// SETUP-KEY: the editor that fits the key picked.
#include "screen/setupkey.h"

#include <cstring>
#include <iterator>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/txt.h"
#include "runtime/devio.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "runtime/uimode.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/activityeditor.h"
#include "screen/keyclip.h"
#include "screen/keyedit.h"
#include "screen/keypopup.h"
#include "screen/keytable.h"
#include "screen/manageactivities.h"
#include "screen/menu.h"
#include "screen/page.h"
#include "screen/pageedit.h"
#include "screen/store.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"
#include "vocab/orvndl.h"

namespace {

constexpr int HIDE_SHOW_KEY = STATUS_KEY_CODE;
constexpr int CUT_KEY = STATUS_KEY_CODE + 1;
constexpr int COPY_KEY = STATUS_KEY_CODE + 2;
constexpr int PASTE_KEY = STATUS_KEY_CODE + 3;
// Every key may be picked; a click on the message window or Esc cancels.
constexpr int SELECT_WAIT_FLAGS = 126;

// The toolbox page is not set up here, and neither is the QWERTY keyboard.
bool bRefusedHere() {
    if (global_settings.SystemLock) {
        ShowSystemLockMessage();
        return true;
    }
    if (!bIsCommMode() && status.CrntPage == TOOLBOX_PAGE) {
        ReturnToPreviousPage();
        if (!bIsCommMode() && status.CrntPage == TOOLBOX_PAGE) {
            ErrorBeep(0);
            return true;
        }
    }
    if (qwerty_shown) {
        ErrorBeep(0);
        return true;
    }
    return false;
}

// Asks for the key with the status keys shown and the hidden keys drawn; -1 when the user cancelled or
// the wait ended.
int AskForKey() {
    static const StatusKeyEntry keys[] = {{HIDE_SHOW_KEY, TXT_HIDE_SHOW_KEYS},
                                          {CUT_KEY, TXT_CUT},
                                          {COPY_KEY, TXT_COPY},
                                          {PASTE_KEY, TXT_PASTE}};
    status_keys.SetKeys(keys, int(std::size(keys)));
    status_keys.DrawKeys();
    const int key = AskForKeyToChange(TXT[TXT_SELECT_THE_KEY_YOU], SELECT_WAIT_FLAGS);
    status_keys.ClearKeys();
    return key;
}

int RunStatusKey(int key) {
    switch (key) {
        case HIDE_SHOW_KEY:
            if (bIsCommMode()) {
                EditHiddenCoreKeys();
            } else if (status.CrntPage == TOOLBOX_PAGE) {
                return ErrorBeep(0);
            } else {
                if (temp_page) ClearTemporaryPage();  // the keys hidden are the page's own
                SaveUiMode();
                EditHiddenKeys(status.CrntPage);
                RestoreUiMode();  // the page drawn as it is now, the message window whole again
            }
            return 1;
        case CUT_KEY:
            return CutKey(-1);
        case COPY_KEY:
            return CopyKey(-1);
        default:
            return PasteKey(-1);
    }
}

// A key of the activity row: the activity key's editor, or in choice mode the row's own editors.
int SetUpActivityRowKey(int key) {
    const int column = key & 15;
    if (!status.GetActivity) {
        const int activity = temp_activity >= 0 ? temp_activity : int(status.CrntActivity);
        const int frame = temp_activity >= 0 ? act_frame : int(status.CrntActRow);
        OpenActivityEditor(activity, frame, column);
        return 1;
    }
    const int activity = bIsActTool(column) ? -1 : GetChoiceKeyActivity(column);
    if (activity < 0) {
        AssignActivityKeys(key);
    } else {
        ShowModifyActivityMenu(activity);
    }
    return 1;
}

// An icon key: the sequence it would complete is stored; a partial one gets its mid-sequence category
// (when those are in use), otherwise the key itself is edited.
int SetUpIconKey(int key) {
    const KeyRecord& record = key_table[key];
    // After a message (or a sequence that matched nothing) the next icon begins a new sequence.
    if (seq_state == SEQ_COMPLETE || seq_state == SEQ_NO_MATCH) ResetSequence(1, 0, 0);
    if (icon_seq_len >= DB_MAX_ICONS) return ErrorBeep(0);
    char sequence[DB_MAX_ICONS + 1];
    std::memcpy(sequence, icon_seq, size_t(icon_seq_len));
    sequence[icon_seq_len] = char(int(record.Icon));
    const int length = icon_seq_len + 1;
    const int flags = FindDbSequence(ORV_AREA, sequence, length);
    const bool unnamed = static_cast<const char*>(record.IconName)[0] == '\0';
    if ((flags & SEQ_PREFIX) || (flags == SEQ_NO_MATCH && unnamed)) {
        if (status.DoMidSeqCats) {
            StorePartialSequence(sequence, length);
        } else {
            AssignCoreKeys(key);
        }
        return 1;
    }
    StoreCore(0, sequence, length);
    return 1;
}

int SetUpKey(int key) {
    if (key >= STATUS_KEY_CODE && key <= PASTE_KEY) return RunStatusKey(key);
    if (key < 0 || key > LAST_GRID_KEY || (key >= WP_FIRST_KEY && key <= WP_LAST_KEY) || pc_key_pending)
        return ErrorBeep(0);
    if (!bIsCommMode()) {
        const bool temporary = temp_page != 0;
        SaveUiMode();
        ModifyPage(GetKeyPage(key), key);
        RestoreUiMode();
        if (temporary) ResetIconPrediction(0);
        return 1;
    }
    if (key >= KEY_TABLE_SIZE) return ErrorBeep(0);
    if (bIsActivityKey(key)) return SetUpActivityRowKey(key);
    if (key_table[key].bHasText()) {
        AssignCoreKeys(key);
        return 1;
    }
    return SetUpIconKey(key);
}

}  // namespace

int SetupKey(int key) {
    if (bRefusedHere()) return 0;
    if (key >= 0) return SetUpKey(key);
    crntedit->Hide();
    const int picked = AskForKey();
    const int result = picked < 0 ? 0 : SetUpKey(picked);
    RedrawLiveScreen();  // the keys drawn for the choice are drawn as they are now
    crntedit->Show();    // the hide count as it was
    return result;
}

namespace {

int RunSetupKey(int, int) {
    return SetupKey(-1);
}

}  // namespace

void RegisterSetupKeyFunctions() {
    RegisterFunctionHandler(FN_SETUP_KEY, RunSetupKey);
}

// The modal icon-sequence entry: its screen, its keys and its loops over the sequence engine's steps.
#include "screen/seqentry.h"

#include <cstdint>

#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "base/txt_ids.h"
#include "base/upcalls.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/keyfunc.h"
#include "runtime/keyqueue.h"
#include "runtime/uimode.h"
#include "screen/Editor.h"
#include "screen/activityrow.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "vocab/iconpred.h"
#include "vocab/orvndl.h"

namespace {

// The keys besides the grid's that end a wait of the modal sequence entry: the toolbox and user keys, and
// the PC's Esc (Cancel) and F1 (help).
constexpr int MODAL_WAIT_FLAGS =
    WAIT_TOOLBOX | WAIT_USER_KEY1 | WAIT_USER_KEY2 | WAIT_USER_KEY3 | WAIT_PC_CHAR;

// The status keys of the sequence screen.
const StatusKeyEntry SEQUENCE_KEYS[] = {
    {SEQUENCE_DELETE_KEY, TXT_DELETE_1569}, {SEQUENCE_OK_KEY, TXT_OK}, {SEQUENCE_CANCEL_KEY, TXT_CANCEL}};
constexpr int SEQUENCE_KEY_COUNT = 3;

// The screen of a modal sequence entry while it lasts: the status keys Delete, OK and Cancel shown and the
// editor hidden (the entry's loop keeps its prompt on the prompt line).
class CSequenceScreen {
public:
    CSequenceScreen() : m_editor(crntedit) {
        // A menu that asks for icons steps aside: the keys touched are icons, and the sequence is drawn.
        m_menu.Save(in_menu ? 1 : 0);
        in_menu = 0;
        if (m_menu.bWasInMenu()) RedrawLiveScreen();
        status_keys.SetKeys(SEQUENCE_KEYS, SEQUENCE_KEY_COUNT);
        if (m_editor) m_editor->Hide();
    }
    ~CSequenceScreen() {
        if (m_editor) m_editor->Show();
        status_keys.ClearKeys();
        m_menu.RestoreAndRedraw();
    }
    CSequenceScreen(const CSequenceScreen&) = delete;
    CSequenceScreen& operator=(const CSequenceScreen&) = delete;

private:
    CEditor* m_editor;
    MenuStateSaver m_menu;
};

// One input of a modal sequence entry: an icon, a function code (bUserKey: stored on a user key), help
// shown and closed again, or the end of input.
struct SSequenceInput {
    enum EKind { ICON, FUNCTION, NONE, HELP_SHOWN, END } kind;
    int value;
    bool bUserKey = false;
};

// The function code a user key stores (FUNC_MARK and the code), or 0.
int GetUserKeyFunction(int key) {
    const uint8_t* text = key == USER_KEY1 ? status.Udk1 : key == USER_KEY2 ? status.Udk2 : status.Udk3;
    return text[0] == FUNC_MARK ? text[1] : 0;
}

// The next input from the key text being played: its ACTIVATE-KEY items that name an icon key, and the
// item of the end code; the text's other items are passed over. false when the text has no more.
bool TakeKeyTextInput(int endCode, SSequenceInput* input) {
    while (key_text_buf && key_text_pos && *key_text_pos) {
        key_text_pos = GetNextItem(key_text_pos);
        const int location = uint8_t(fn_par[0]) - 1;
        if (fn_code == FN_ACTIVATE_KEY && location >= 0 && location < KEY_TABLE_SIZE &&
            !key_table[location].bHasText()) {
            *input = {SSequenceInput::ICON, key_table[location].Icon};
            return true;
        }
        if (fn_code != 0 && fn_code == endCode) {
            *input = {SSequenceInput::FUNCTION, endCode};
            return true;
        }
    }
    return false;
}

SSequenceInput ReadSequenceInput(int endCode) {
    SSequenceInput from_text{SSequenceInput::NONE, 0};
    if (TakeKeyTextInput(endCode, &from_text)) return from_text;
    int key = 0;
    while ((key = WaitForKey(MODAL_WAIT_FLAGS)) == 0) {  // a PC key: only Esc and F1 mean something here
        if (pc_key_pending == PC_ESC) return {SSequenceInput::FUNCTION, FN_CANCEL};
        if (pc_key_pending == PC_F1) {
            // The help is a screen of its own: the entry's status keys leave with the rest of the entry, and
            // the icons chosen so far come back with it (going back to the keys starts a sequence afresh).
            const SSequenceSnapshot chosen = TakeSequenceSnapshot();
            status_keys.ClearKeys();
            ShowHelpOfCurrentPlace();
            RedrawLiveScreen();
            RestoreSequence(chosen);
            status_keys.SetKeys(SEQUENCE_KEYS, SEQUENCE_KEY_COUNT);
            ShowIconSequence(0, 1);
            ResetIconPrediction(1);
            return {SSequenceInput::HELP_SHOWN, 0};
        }
    }
    if (key < 0) return {SSequenceInput::END, 0};
    switch (key) {
        case TOOLBOX_KEY:
            return {SSequenceInput::FUNCTION, FN_GOTO_TOOLBOX};
        case USER_KEY1:
        case USER_KEY2:
        case USER_KEY3:
            return {SSequenceInput::FUNCTION, GetUserKeyFunction(key), true};
        case SEQUENCE_DELETE_KEY:
            return {SSequenceInput::FUNCTION, FN_DELETE_ICON};
        case SEQUENCE_OK_KEY:
            return {SSequenceInput::FUNCTION, FN_OK};
        case SEQUENCE_CANCEL_KEY:
            return {SSequenceInput::FUNCTION, FN_CANCEL};
        default:
            break;
    }
    if (key < KEY_TABLE_SIZE && !key_table[key].bHasText())
        return {SSequenceInput::ICON, key_table[key].Icon};
    const int item = GetKeyFunction(key);
    if ((item & 0xFF) == 0xFF) return {SSequenceInput::FUNCTION, fn_code};
    return {SSequenceInput::NONE, 0};
}

// A function code during modal sequence entry: -1 to go on, else the result that ends the entry.
int TakeSequenceFunction(int code, int bApplyTheme) {
    switch (code) {
        case FN_DELETE_LAST_SELECTION:
        case FN_DELETE_ICON:
            RemoveLastIcon();
            ShowSequenceState();
            ResetIconPrediction(1);
            return -1;
        case FN_CLEAR_DISPLAY:
            ResetSequence(bApplyTheme, 1, 1);
            return -1;
        case FN_CANCEL:
            return 0;
        case FN_CHOOSE_ACTIVITY:
        case FN_MORE_ITEMS:
        case FN_GOTO_CORE:
        case FN_CALL:
        case FN_GOTO_TOOLBOX:
            RunFunctionCode(code);
            return -1;
        default:
            ErrorBeep(0);
            return -1;
    }
}

// An icon during modal sequence entry: -1 to go on, or 1 when it completed a sequence and endCode is 0.
int TakeSequenceIcon(int icon, int endCode) {
    if (AddIconToSequence(icon) < 0) return -1;
    ShowSequenceState();
    if (seq_state == SEQ_COMPLETE && endCode == 0) return 1;
    ResetIconPrediction(1);
    return -1;
}

}  // namespace

int EnterIconSequence(const char* prompt, int endCode, int bApplyTheme, int bPredict) {
    const CSequenceScreen screen;
    // Selection is not narrowed to the predicted keys while the entry lasts.
    const int pred_off_before = pred_off;
    pred_off = bPredict;
    if (!bIsCommMode()) EnterCommMode(1, 0);
    if (bPredict && status.IconPred == 3) {
        ResetSequence(bApplyTheme, 0, 1);
        DrawActivityRow();
        UpdateIconPrediction(1, 0, 1, 1);
    } else {
        ResetSequence(bApplyTheme, 1, 1);
    }
    int result = -1;
    while (result < 0) {
        ShowPrompt(prompt);  // on the prompt line: the strip below shows the icons chosen
        const SSequenceInput input = ReadSequenceInput(endCode);
        if (input.kind == SSequenceInput::END) {
            result = 0;
        } else if (input.kind == SSequenceInput::FUNCTION && input.value == endCode && endCode != 0) {
            if (seq_state == SEQ_COMPLETE_PREFIX) seq_state = SEQ_COMPLETE;
            result = 2;
        } else if (input.kind == SSequenceInput::FUNCTION) {
            result = TakeSequenceFunction(input.value, bApplyTheme);
        } else if (input.kind == SSequenceInput::ICON) {
            result = TakeSequenceIcon(input.value, endCode);
        } else if (input.kind != SSequenceInput::HELP_SHOWN) {
            ErrorBeep(0);
        }
    }
    pred_off = pred_off_before;
    return icon_seq_len == 0 ? 0 : result;
}

int SelectThemeIcons(int nIcons) {
    static const int PROMPTS[2][2] = {
        {TXT_SELECT_ICON_FOR_1, 0},
        {TXT_SELECT_1ST_ICON_FOR, TXT_SELECT_2ND_ICON_FOR},
    };
    if (nIcons != 1 && nIcons != 2) return 0;
    uint8_t chosen[2];
    for (int i = 0; i < nIcons; ++i) {
        const int icon = SelectOneIcon(TXT[PROMPTS[nIcons - 1][i]], SELECT_ICONS_ONLY);
        if (icon < 0) return 0;
        chosen[i] = uint8_t(icon + THEME_PARAMETER_OFFSET);
    }
    for (int i = 0; i < nIcons; ++i)
        fn_par[i] = char(chosen[i]);
    return 1;
}

int SelectOneIcon(const char* prompt, int flag) {
    const CSequenceScreen screen;
    int result = -2;
    while (result == -2) {
        ShowPrompt(prompt);  // on the prompt line: the strip below shows the icons chosen
        const SSequenceInput input = ReadSequenceInput(0);
        if (input.kind == SSequenceInput::ICON) {
            result = input.value;
        } else if (input.kind == SSequenceInput::END) {
            result = -1;
        } else if (input.kind == SSequenceInput::FUNCTION) {
            const bool leaves =
                input.value == FN_CANCEL || input.value == FN_DELETE_ICON || input.value == FN_OK;
            if (leaves) {
                result = -1;
            } else if (input.bUserKey && flag != SELECT_ICONS_ONLY) {
                result = input.value;
            } else {
                ErrorBeep(0);
            }
        } else if (input.kind != SSequenceInput::HELP_SHOWN) {
            ErrorBeep(0);
        }
    }
    return result;
}

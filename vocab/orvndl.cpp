// Icon-sequence engine.
#include "vocab/orvndl.h"

#include <cstring>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt_ids.h"
#include "base/upcalls.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyfunc.h"
#include "runtime/keyqueue.h"
#include "runtime/uimode.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/activityrow.h"
#include "screen/display.h"
#include "screen/iconstrip.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/page.h"
#include "screen/scanframe.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"
#include "vocab/masking.h"

uint8_t icon_seq[ICON_SEQ_SIZE] = {SEQ_END_MARK};
int icon_seq_len = 0;
int seq_state = SEQ_EMPTY;
int msg_len = 0;
uint8_t recorded_seq[ICON_SEQ_SIZE];
int recorded_seq_len = 0;

namespace {

constexpr int MAX_THEME_ICONS = 4;
constexpr int MAX_ACTIVITY_LINK_ICONS = 4;

// Function codes the modal sequence entry answers itself.
constexpr int MODAL_WAIT_FLAGS = WAIT_TOOLBOX | WAIT_USER_KEY1 | WAIT_USER_KEY2 | WAIT_USER_KEY3;

const char* SequenceKey() {
    return reinterpret_cast<const char*>(icon_seq);
}

int LookUpSequence() {
    return FindDbSequence(ORV_AREA, SequenceKey(), icon_seq_len);
}

void EndSequence() {
    icon_seq[icon_seq_len] = SEQ_END_MARK;
}

void FreeMessage(char** ppMessage) {
    if (ppMessage && *ppMessage) FreeBuffer(ppMessage);
}

// The state the confirm code gives the unchanged sequence.
int ConfirmSequence() {
    switch (LookUpSequence()) {
        case SEQ_COMPLETE_PREFIX:
            icon_seq[icon_seq_len] = CONFIRM_ICON;
            return SEQ_COMPLETE;
        case SEQ_COMPLETE:
            return SEQ_COMPLETE;
        default:
            return SEQ_NO_MATCH;
    }
}

// State 2: the stored message into *ppMessage.
void FetchSequenceMessage(char** ppMessage, int bEvaluateOnly) {
    int has_recording = 0;
    const int length = FetchDbRecord(ORV_AREA, SequenceKey(), icon_seq_len, ppMessage, nullptr, nullptr,
                                     &has_recording, nullptr, nullptr, nullptr, nullptr);
    if (!ZEPH_ASSERT(length >= 0)) {
        FreeMessage(ppMessage);
        msg_len = 0;
        return;
    }
    msg_len = length;
    if (bEvaluateOnly) return;
    if (has_recording) {
        std::memcpy(recorded_seq, icon_seq, sizeof(recorded_seq));
        recorded_seq_len = icon_seq_len;
        log_tag = "SEM";
    }
    ResetIconPrediction(0);
}

void SetTheme(const uint8_t* icons, int count) {
    CIntSetting* members[MAX_THEME_ICONS] = {&status.ThemeIcon1, &status.ThemeIcon2, &status.ThemeIcon3,
                                             &status.ThemeIcon4};
    for (int i = 0; i < count; ++i)
        members[i]->SetClamped(icons[i]);
    status.Theme.SetClamped(count);
}

// The screen of a modal sequence entry while it lasts: the prompt on the prompt line, the status keys Delete,
// OK and Cancel shown and the editor hidden.
class CSequenceScreen {
public:
    CSequenceScreen() : m_editor(crntedit) {
        // A menu that asks for icons steps aside: the keys touched are icons, and the sequence is drawn.
        m_menu.Save(in_menu ? 1 : 0);
        in_menu = 0;
        if (m_menu.bWasInMenu()) RedrawLiveScreen();
        static const StatusKeyEntry keys[] = {{SEQUENCE_DELETE_KEY, TXT_DELETE_1569},
                                              {SEQUENCE_OK_KEY, TXT_OK},
                                              {SEQUENCE_CANCEL_KEY, TXT_CANCEL}};
        status_keys.SetKeys(keys, 3);
        status_keys.DrawKeys();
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

// One input of a modal sequence entry: an icon, a function code (bUserKey: stored on a user key), or the
// end of input.
struct SSequenceInput {
    enum EKind { ICON, FUNCTION, NONE, END } kind;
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
    const int key = WaitForKey(MODAL_WAIT_FLAGS);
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

// The no-match mark is shown while the sequence matches nothing.
void ShowStateMark() {
    seq_state = icon_seq_len == 0 ? SEQ_EMPTY : LookUpSequence();
    if (seq_state == SEQ_NO_MATCH) AddIconToSequence(NO_MATCH_MARK);
}

// A function code during modal sequence entry: -1 to go on, else the result that ends the entry.
int TakeSequenceFunction(int code, int bApplyTheme) {
    switch (code) {
        case FN_DELETE_LAST_SELECTION:
        case FN_DELETE_ICON:
            RemoveLastIcon();
            ShowStateMark();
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
    ShowStateMark();
    if (seq_state == SEQ_COMPLETE && endCode == 0) return 1;
    ResetIconPrediction(1);
    return -1;
}

// The activity a stored message names: one byte b is activity b, two bytes b0 b1 activity
// (b0 - 1) | (b1 - 1) << 6; -1 for any other message.
int DecodeActivityNumber(const char* message, int length) {
    const auto byte = [message](int i) { return int(uint8_t(message[i])); };
    if (length == 1) return byte(0);
    if (length == 2 && byte(0) >= 1 && byte(1) >= 1) return (byte(0) - 1) | (byte(1) - 1) << 6;
    return -1;
}

// The activity linked to the current sequence (area 2, {48} + sequence), or -1.
int FindSequenceActivity() {
    if (seq_state == SEQ_EMPTY || icon_seq_len < 1 || icon_seq_len > MAX_ACTIVITY_LINK_ICONS) return -1;
    char key[1 + MAX_ACTIVITY_LINK_ICONS] = {ACTIVITY_LINK_KIND};
    std::memcpy(key + 1, icon_seq, size_t(icon_seq_len));
    char* message = nullptr;
    const int length = FetchDbRecord(SPELL_AREA, key, icon_seq_len + 1, &message, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr);
    const int activity = length > 0 && message ? DecodeActivityNumber(message, length) : -1;
    FreeMessage(&message);
    return activity;
}

// Ends the temporary activity a sequence showed; the activity row is redrawn with bRedraw.
void EndSequenceActivity(bool bRedraw) {
    if (temp_activity < 0) return;
    temp_activity = -1;
    act_row_drawn = 0;
    if (bRedraw) DrawActivityRow();
}

}  // namespace

void ShowSequenceActivity() {
    if (!status.DynAct) return;
    const int activity = FindSequenceActivity();
    if (activity >= 0) {
        SetActivity(activity, 1);
    } else if (temp_activity >= 0) {
        ZEPH_ASSERT(bIsCommMode());
        EndSequenceActivity(true);
    }
}

int ProcessSequenceIcon(int iconCode, int reserved, char** ppMessage, int bEvaluateOnly) {
    (void)reserved;
    if (seq_state == SEQ_NO_MATCH || (seq_state == SEQ_COMPLETE && iconCode != CONFIRM_ICON))
        ResetSequence(1, 0, 0);
    if (iconCode == CONFIRM_ICON) {
        seq_state = ConfirmSequence();
    } else {
        AddIconToSequence(iconCode);
        seq_state = LookUpSequence();
    }
    if (!bEvaluateOnly) ShowSequenceActivity();
    switch (seq_state) {
        case SEQ_COMPLETE:
            FetchSequenceMessage(ppMessage, bEvaluateOnly);
            break;
        case SEQ_PREFIX:
        case SEQ_COMPLETE_PREFIX:
        case SEQ_EMPTY:
            FreeMessage(ppMessage);
            msg_len = 0;
            if (!bEvaluateOnly) ResetIconPrediction(0);
            break;
        default:
            seq_state = SEQ_NO_MATCH;
            msg_len = 0;
            FreeMessage(ppMessage);
            if (!bEvaluateOnly) {
                AddIconToSequence(NO_MATCH_MARK);
                ResetIconPrediction(0);
            }
            break;
    }
    return seq_state;
}

int ResetSequence(int bApplyTheme, int bRefresh, int predArg) {
    EndSequenceActivity(!bRefresh && bIsCommMode());
    icon_seq_len = 0;
    const int theme = status.Theme;
    if (bApplyTheme && theme > 0) {
        const int icons[MAX_THEME_ICONS] = {status.ThemeIcon1, status.ThemeIcon2, status.ThemeIcon3,
                                            status.ThemeIcon4};
        for (int i = 0; i < theme; ++i)
            icon_seq[i] = uint8_t(icons[i]);
        icon_seq_len = theme;
        EndSequence();
        seq_state = LookUpSequence();
        if (seq_state > SEQ_COMPLETE_PREFIX) seq_state = SEQ_NO_MATCH;
    } else {
        EndSequence();
        seq_state = SEQ_EMPTY;
    }
    if (bRefresh && bIsCommMode()) ResetIconPrediction(predArg);
    return ShowIconSequence(0, 1);
}

int ShowIconSequence(int bLookup, int bClear) {
    if (!in_menu) DrawIconSequence(icon_seq, icon_seq_len, bClear);
    if (!bIsCommMode() || !bLookup) return 0;
    if (icon_seq_len == 0) return SEQ_EMPTY;
    if (icon_seq[icon_seq_len - 1] == NO_MATCH_MARK) return SEQ_NO_MATCH;
    const int flags = LookUpSequence();
    if (flags == SEQ_COMPLETE_PREFIX && icon_seq[icon_seq_len] == CONFIRM_ICON) return SEQ_COMPLETE;
    return flags;
}

int AddIconToSequence(int code) {
    if (code == CONFIRM_ICON) {
        ShowIconSequence(1, 0);
        return icon_seq_len;
    }
    if (code == NO_MATCH_MARK) {
        icon_seq[icon_seq_len++] = NO_MATCH_MARK;
        ShowIconSequence(1, 0);
        --icon_seq_len;
        EndSequence();
        return icon_seq_len;
    }
    if (icon_seq_len >= DB_MAX_ICONS) {
        ShowIconSequence(1, 0);
        ErrorBeep(0);
        return -1;
    }
    icon_seq[icon_seq_len++] = uint8_t(code);
    EndSequence();
    ShowIconSequence(1, 0);
    return icon_seq_len;
}

int RemoveLastIcon() {
    if (icon_seq_len > 0) --icon_seq_len;
    EndSequence();
    seq_state = icon_seq_len == 0 ? SEQ_EMPTY : LookUpSequence();
    ShowIconSequence(1, 0);
    return 1;
}

int DeleteLastIcon(int bNoActivity) {
    if (!bIsCommMode()) return 1;
    if (icon_seq_len == 0) {
        ResetSequence(0, 1, bNoActivity);
        return 1;
    }
    RemoveLastIcon();
    ResetIconPrediction(bNoActivity);
    if (!bNoActivity) ShowSequenceActivity();
    return 1;
}

void EnterCommMode(int bForce, int bRefresh) {
    const bool was_comm_mode = bIsCommMode();
    status.SpCom.SetClamped(COMM_MODE);
    if (!bForce && was_comm_mode) return;
    UpdatePageReturn();
    qwerty_shown = 0;
    SaveScanHighlight();
    ClearScreenAreas(1);
    ClearKeyGrid();  // the key area is blank: the prediction draws every key and the activity row
    act_row_drawn = 0;
    // The cleared band held the message window and the status panel: both come back at once (the clock
    // at its next check).
    RedrawStatusArea();
    if (crntedit) {
        crntedit->Invalidate();
        crntedit->Draw();
    }
    ResetSequence(1, bRefresh, 0);
    ResumeScanningOnScreen();
    RestoreScanHighlight();
}

void EnterSpellMode(int unused) {
    ShowSpellPage(unused);
    status.SpCom.SetClamped(SPELL_MODE);
}

void ShowSpellPage(int) {
    GoToPage(SPELL_PAGE, 0);
}

void SetThemeHere() {
    if (!bIsCommMode()) return;
    int length = icon_seq_len;
    const bool stored = (LookUpSequence() & SEQ_COMPLETE) != 0;
    if (std::strcmp(log_tag, "SEM") == 0) {
        // Reached from a completed stored sequence: its last icon chose the message, not the theme.
        if (stored && length > 0) --length;
    } else if (std::strcmp(log_tag, "???") == 0) {
        const bool keep_old = status.Theme > 0 && status.Theme < length &&
                              (seq_state == SEQ_COMPLETE || seq_state == SEQ_NO_MATCH);
        if (keep_old) length = -1;
    }
    if (length >= 0) SetTheme(icon_seq, length < MAX_THEME_ICONS ? length : MAX_THEME_ICONS);
    ResetSequence(1, 1, 0);
}

int SetIconTheme(int nIcons) {
    uint8_t icons[2];
    bool named = nIcons == 1 || nIcons == 2;
    for (int i = 0; named && i < nIcons; ++i) {
        const int icon = uint8_t(fn_par[i]) - THEME_PARAMETER_OFFSET;
        named = icon >= 0 && icon < NUM_ICON_CODES;
        icons[i] = uint8_t(icon);
    }
    if (!named) {
        ErrorBeep(0);
        return 0;
    }
    int masked = IsNextIconMasked(nullptr, 0, icons[0]);
    if (!masked && nIcons == 2) masked = IsNextIconMasked(icons, 1, icons[1]);
    if (masked) return masked;
    SetTheme(icons, nIcons);
    ResetSequence(1, 1, 0);
    return 0;
}

char* EvaluateKeySequence(int keyIndex) {
    if (!bIsCommMode() || keyIndex < 0 || keyIndex >= KEY_TABLE_SIZE) return nullptr;
    if (key_table[keyIndex].bHasText()) return nullptr;
    uint8_t saved_seq[ICON_SEQ_SIZE];
    std::memcpy(saved_seq, icon_seq, sizeof(saved_seq));
    const int saved_len = icon_seq_len;
    const int saved_state = seq_state;
    const char* saved_tag = log_tag;
    char* message = nullptr;
    ProcessSequenceIcon(key_table[keyIndex].Icon, -1, &message, 1);
    std::memcpy(icon_seq, saved_seq, sizeof(icon_seq));
    icon_seq_len = saved_len;
    seq_state = saved_state;
    log_tag = saved_tag;
    return message;
}

int EnterIconSequence(const char* prompt, int endCode, int bApplyTheme, int bPredict) {
    const CSequenceScreen screen;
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
        } else {
            ErrorBeep(0);
        }
    }
    return icon_seq_len == 0 ? 0 : result;
}

int SelectThemeIcons(int nIcons) {
    static const char* const PROMPTS[2][2] = {
        {"Select Icon for 1-icon theme", nullptr},
        {"Select 1st Icon for 2-icon theme", "Select 2nd Icon for 2-icon theme"},
    };
    if (nIcons != 1 && nIcons != 2) return 0;
    uint8_t chosen[2];
    for (int i = 0; i < nIcons; ++i) {
        const int icon = SelectOneIcon(PROMPTS[nIcons - 1][i], SELECT_ICONS_ONLY);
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
        } else {
            ErrorBeep(0);
        }
    }
    return result;
}

namespace {

int RunGotoCore(int, int) {
    ClearPageReturn();
    EnterCommMode(0, 1);
    status.Theme.SetClamped(0);
    ResetSequence(1, 1, 0);
    return 1;
}

int RunGotoSpell(int, int) {
    ClearPageReturn();
    EnterSpellMode(status.SpellOneWord);
    return 1;
}

int RunDeleteIcon(int, int) {
    return DeleteLastIcon(1);
}

// EXIT-THEME: the first press resets the sequence, a second one in a row also leaves the theme.
int RunExitTheme(int, int) {
    if (prev_fn_code == FN_EXIT_THEME) {
        status.Theme.SetClamped(0);
        ResetSequence(1, 1, 0);
    } else {
        ResetSequence(0, 1, 0);
    }
    return 1;
}

int RunSetIconTheme(int code, int) {
    return SetIconTheme(code == FN_SET_1_ICON_THEME ? 1 : 2);
}

int RunSetThemeHere(int, int) {
    SetThemeHere();
    return 1;
}

}  // namespace

void RegisterSequenceFunctions() {
    RegisterFunctionHandler(FN_GOTO_CORE, RunGotoCore);
    RegisterFunctionHandler(FN_GOTO_SPELL, RunGotoSpell);
    RegisterFunctionHandler(FN_DELETE_ICON, RunDeleteIcon);
    RegisterFunctionHandler(FN_EXIT_THEME, RunExitTheme);
    RegisterFunctionHandler(FN_SET_1_ICON_THEME, RunSetIconTheme);
    RegisterFunctionHandler(FN_SET_2_ICON_THEME, RunSetIconTheme);
    RegisterFunctionHandler(FN_SET_THEME_HERE, RunSetThemeHere);
}

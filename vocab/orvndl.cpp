// Icon-sequence engine.
#include "vocab/orvndl.h"

#include <cstring>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/upcalls.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/activityrow.h"
#include "screen/display.h"
#include "screen/iconstrip.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "screen/scanframe.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"
#include "vocab/masking.h"

// Keeps one global icon sequence and turns each incoming icon into a lookup state and, when the
// sequence is complete, a message. ProcessSequenceIcon drives it: it restarts a finished sequence,
// appends or confirms, looks the result up, then fetches the message or marks the miss. The reset,
// delete, theme and mode functions change the same icon_seq, icon_seq_len and seq_state, so these
// three must be kept in step. EvaluateKeySequence borrows them for a trial run and puts them back,
// and the handlers at the end connect the function codes to these operations.
uint8_t icon_seq[ICON_SEQ_SIZE] = {SEQ_END_MARK};
int icon_seq_len = 0;
int seq_state = SEQ_EMPTY;
int msg_len = 0;
int seq_evaluating = 0;
uint8_t recorded_seq[ICON_SEQ_SIZE];
int recorded_seq_len = 0;

namespace {

constexpr int MAX_THEME_ICONS = 4;
constexpr int MAX_ACTIVITY_LINK_ICONS = 4;

const char* SequenceKey() {
    return reinterpret_cast<const char*>(icon_seq);
}

int LookUpSequence() {
    return FindDbSequence(ORV_AREA, SequenceKey(), icon_seq_len);
}

// Must follow each change of icon_seq_len. It also overwrites a confirm icon or no-match mark
// standing just behind the last icon.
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
            // The confirm icon replaces the end mark without raising icon_seq_len, so the key for
            // the fetch stays the stored sequence. ShowIconSequence looks for it at this position
            // to report SEQ_COMPLETE instead of SEQ_COMPLETE_PREFIX.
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
    // An evaluation stops here with the message and msg_len set, but leaves the log tag, the
    // recorded sequence and the prediction as they were.
    if (bEvaluateOnly) return;
    // The message of a stored sequence is logged (and taken by a theme) as the sequence's own text.
    log_tag = "SEM";
    if (has_recording) {
        std::memcpy(recorded_seq, icon_seq, sizeof(recorded_seq));
        recorded_seq_len = icon_seq_len;
    }
    ResetIconPrediction(0);
}

// Requires count to be at most MAX_THEME_ICONS. Slots from count on keep their old icons, which
// are not read because status.Theme limits the readers.
void SetTheme(const uint8_t* icons, int count) {
    CIntSetting* members[MAX_THEME_ICONS] = {&status.ThemeIcon1, &status.ThemeIcon2, &status.ThemeIcon3,
                                             &status.ThemeIcon4};
    for (int i = 0; i < count; ++i)
        members[i]->SetClamped(icons[i]);
    status.Theme.SetClamped(count);
}

// The activity a stored message names: one byte b is activity b, two bytes b0 b1 activity
// (b0 - 1) | (b1 - 1) << 6; -1 for any other message.
int DecodeActivityNumber(const char* message, int length) {
    const auto byte = [message](int i) { return int(uint8_t(message[i])); };
    if (length == 1) return byte(0);
    // Both bytes are stored plus one, so a zero byte makes the message invalid. Bytes 5 and 3 give
    // 4 | 2 << 6 = 132.
    if (length == 2 && byte(0) >= 1 && byte(1) >= 1) return (byte(0) - 1) | (byte(1) - 1) << 6;
    return -1;
}

// The activity linked to the current sequence (area 2, {48} + sequence), or -1.
int FindSequenceActivity() {
    // A sequence without a stored message still passes, because an activity link is a separate
    // record; only an empty or too long one is refused.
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
    if (temp_activity < 0 || seq_evaluating) return;
    temp_activity = -1;
    // Cleared even when nothing is drawn here, because the caller may leave the row to the
    // prediction refresh.
    act_row_drawn = 0;
    if (bRedraw) DrawActivityRow();
}

}  // namespace

// Reads seq_state through FindSequenceActivity, so the lookup of the changed sequence must come
// first.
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
    // State 3 does not restart, since the next icon may extend the sequence. The restart happens
    // once, before the icon is added: if a one-icon theme is itself complete, the next icon
    // reloads the theme and still becomes the second icon.
    if (seq_state == SEQ_NO_MATCH || (seq_state == SEQ_COMPLETE && iconCode != CONFIRM_ICON))
        ResetSequence(1, 0, 0);
    if (iconCode == CONFIRM_ICON) {
        // Confirming a sequence already in state 2 skips the restart above and fetches the same
        // message again. Confirming a mere beginning gives no match.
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
        // Any other lookup result is folded into SEQ_NO_MATCH, so callers and the restart test see
        // one value for a miss.
        default:
            seq_state = SEQ_NO_MATCH;
            msg_len = 0;
            FreeMessage(ppMessage);
            if (!bEvaluateOnly) {
                AddIconToSequence(NO_MATCH_MARK);
                ResetIconPrediction(0);
                ErrorBeep(0);  // the raspberry: this sequence holds no message
            }
            break;
    }
    return seq_state;
}

int ResetSequence(int bApplyTheme, int bRefresh, int predArg) {
    // The row is redrawn here only when no prediction refresh follows below.
    EndSequenceActivity(!bRefresh && bIsCommMode());
    icon_seq_len = 0;
    const int theme = status.Theme;
    if (bApplyTheme && theme > 0) {
        const int icons[MAX_THEME_ICONS] = {status.ThemeIcon1, status.ThemeIcon2, status.ThemeIcon3,
                                            status.ThemeIcon4};
        // A theme of two icons leaves them at indexes 0 and 1, the end mark at index 2 and a
        // length of 2, so the next icon is appended as the third.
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
    // Without a lookup this returns 0; the state of the restarted sequence is in seq_state.
    return ShowIconSequence(0, 1);
}

int ShowIconSequence(int bLookup, int bClear) {
    if (!in_menu) DrawIconSequence(icon_seq, icon_seq_len, bClear);
    if (!bIsCommMode() || !bLookup) return 0;
    if (icon_seq_len == 0) return SEQ_EMPTY;
    // True only while AddIconToSequence counts the mark for drawing.
    if (icon_seq[icon_seq_len - 1] == NO_MATCH_MARK) return SEQ_NO_MATCH;
    const int flags = LookUpSequence();
    if (flags == SEQ_COMPLETE_PREFIX && icon_seq[icon_seq_len] == CONFIRM_ICON) return SEQ_COMPLETE;
    return flags;
}

int AddIconToSequence(int code) {
    // Only redraws: ConfirmSequence is what writes the confirm icon into the buffer.
    if (code == CONFIRM_ICON) {
        ShowIconSequence(1, 0);
        return icon_seq_len;
    }
    if (code == NO_MATCH_MARK) {
        // The mark is counted just long enough to be drawn. With three icons it stands at index 3
        // while the length is 4; then the length returns to 3 and the end mark takes index 3, so
        // later lookups do not see it.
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
    // The shorter sequence needs its own lookup: dropping an icon from a miss can leave a
    // beginning or a complete sequence.
    seq_state = icon_seq_len == 0 ? SEQ_EMPTY : LookUpSequence();
    ShowIconSequence(1, 0);
    return 1;
}

void ShowSequenceState() {
    seq_state = icon_seq_len == 0 ? SEQ_EMPTY : LookUpSequence();
    if (seq_state == SEQ_NO_MATCH) AddIconToSequence(NO_MATCH_MARK);
}

int DeleteLastIcon(int bNoActivity) {
    if (!bIsCommMode()) return 1;
    if (icon_seq_len == 0) {
        // Restarts without the theme, so deleting on an empty strip does not bring the theme icons
        // back.
        ResetSequence(0, 1, bNoActivity);
        return 1;
    }
    RemoveLastIcon();
    ResetIconPrediction(bNoActivity);
    if (!bNoActivity) ShowSequenceActivity();
    return 1;
}

void EnterCommMode(int bForce, int bRefresh) {
    // Read before the mode is set, or the early return below would also be taken on a real change
    // of mode.
    const bool was_comm_mode = bIsCommMode();
    status.SpCom.SetClamped(COMM_MODE);
    if (!bForce && was_comm_mode) return;
    UpdatePageReturn();
    qwerty_shown = 0;
    // Saved before the screen is cleared and restored once the sequence and scanning are back.
    SaveScanHighlight();
    ClearScreenAreas(1);
    ClearKeyGrid();  // the key area is blank: the prediction draws every key and the activity row
    act_row_drawn = 0;
    // The cleared band held the message window and the status panel: both come back at once (the clock
    // at its next check).
    RedrawDeviceScreen();
    if (crntedit) {
        crntedit->Invalidate();
        crntedit->Draw();
    }
    ResetSequence(1, bRefresh, 0);
    ResumeScanningOnScreen();
    RestoreScanHighlight();
}

void EnterSpellMode(int bOneWord) {
    ShowSpellPage(0);
    if (bOneWord) status.SpCom.SetClamped(SPELL_MODE);
}

void ShowSpellPage(int) {
    GoToPage(SPELL_PAGE, 0);
}

void SetThemeHere() {
    if (!bIsCommMode()) return;
    int length = icon_seq_len;
    // The SEQ_COMPLETE bit is set in both state 2 and state 3.
    const bool stored = (LookUpSequence() & SEQ_COMPLETE) != 0;
    if (std::strcmp(log_tag, "SEM") == 0) {
        // Reached from a completed stored sequence: its last icon chose the message, not the theme.
        if (stored && length > 0) --length;
    } else if (std::strcmp(log_tag, "???") == 0) {
        // A finished or failed sequence longer than the current theme leaves that theme in place;
        // -1 skips SetTheme and only the restart below runs.
        const bool keep_old = status.Theme > 0 && status.Theme < length &&
                              (seq_state == SEQ_COMPLETE || seq_state == SEQ_NO_MATCH);
        if (keep_old) length = -1;
    }
    // Longer sequences give their first four icons. Length 0, as when the single icon of a
    // completed sequence was dropped above, clears the theme.
    if (length >= 0) SetTheme(icon_seq, length < MAX_THEME_ICONS ? length : MAX_THEME_ICONS);
    ResetSequence(1, 1, 0);
}

int SetIconTheme(int nIcons) {
    uint8_t icons[2];
    bool named = nIcons == 1 || nIcons == 2;
    for (int i = 0; named && i < nIcons; ++i) {
        // A parameter byte of 65 names icon 1, while 63 gives -1 and is refused.
        const int icon = uint8_t(fn_par[i]) - THEME_PARAMETER_OFFSET;
        named = icon >= 0 && icon < NUM_ICON_CODES;
        icons[i] = uint8_t(icon);
    }
    if (!named) {
        ErrorBeep(0);
        return 0;
    }
    int masked = IsNextIconMasked(nullptr, 0, icons[0]);
    // The second icon is judged as a successor of the first, since it may be masked after one icon
    // and not after another.
    if (!masked && nIcons == 2) masked = IsNextIconMasked(icons, 1, icons[1]);
    if (masked) return masked;
    SetTheme(icons, nIcons);
    ResetSequence(1, 1, 0);
    return 0;
}

// Copies the whole buffer, so the end mark or confirm icon behind the last icon survives too.
// msg_len, log_tag and the theme are not part of it.
SSequenceSnapshot TakeSequenceSnapshot() {
    SSequenceSnapshot snapshot{{}, icon_seq_len, seq_state};
    std::memcpy(snapshot.icons, icon_seq, sizeof(snapshot.icons));
    return snapshot;
}

void RestoreSequence(const SSequenceSnapshot& snapshot) {
    std::memcpy(icon_seq, snapshot.icons, sizeof(icon_seq));
    icon_seq_len = snapshot.length;
    seq_state = snapshot.state;
}

char* EvaluateKeySequence(int keyIndex) {
    if (!bIsCommMode() || keyIndex < 0 || keyIndex >= KEY_TABLE_SIZE) return nullptr;
    if (key_table[keyIndex].bHasText()) return nullptr;
    const SSequenceSnapshot saved = TakeSequenceSnapshot();
    const char* saved_tag = log_tag;
    char* message = nullptr;
    // Needed besides bEvaluateOnly: a restart inside ProcessSequenceIcon calls ResetSequence,
    // which does not get that argument and would end the temporary activity on show. msg_len is
    // not put back and keeps the length of the evaluated message.
    seq_evaluating = 1;
    ProcessSequenceIcon(key_table[keyIndex].Icon, -1, &message, 1);
    seq_evaluating = 0;
    RestoreSequence(saved);
    log_tag = saved_tag;
    return message;
}

namespace {

int RunGotoCore(int, int bExecute) {
    if (!bExecute) return 1;
    // The icon tutor under the system lock is left only by its own keys.
    if (global_settings.SystemLock && tutor_running) return ErrorBeep(0);
    ClearPageReturn();
    EnterCommMode(0, 1);
    status.Theme.SetClamped(0);
    // EnterCommMode may have loaded the theme, or returned early when already in core mode; this
    // second reset leaves an empty sequence in both cases.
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
        // The theme setting stays: the next sequence starts without its icons, and they return
        // when the icon after that sequence causes a restart.
        ResetSequence(0, 1, 0);
    }
    return 1;
}

// Serves both theme codes and tells them apart by the code it receives.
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

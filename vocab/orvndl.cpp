// Icon-sequence engine.
#include "vocab/orvndl.h"

#include <cstring>

#include "runtime/Settings.h"
#include "runtime/buffer.h"
#include "runtime/io.h"
#include "runtime/main.h"
#include "screen/keytable.h"
#include "standins/page.h"
#include "standins/screen.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"

uint8_t icon_seq[ICON_SEQ_SIZE] = {SEQ_END_MARK};
int icon_seq_len = 0;
int seq_state = SEQ_EMPTY;
int msg_len = 0;
uint8_t recorded_seq[ICON_SEQ_SIZE];
int recorded_seq_len = 0;

namespace {

constexpr int COMM_MODE = 2;
constexpr int SPELL_MODE = 1;
constexpr int SPELL_PAGE = 1;
constexpr int MAX_THEME_ICONS = 4;

bool InCommMode() {
    return status.SpCom == COMM_MODE;
}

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

}  // namespace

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
    if (bRefresh && InCommMode()) ResetIconPrediction(predArg);
    return ShowIconSequence(0, 1);
}

int ShowIconSequence(int bLookup, int bClear) {
    // The sequence strip of the message window draws icon_seq itself when it repaints.
    (void)bClear;
    if (!InCommMode() || !bLookup) return 0;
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
    if (!InCommMode()) return 1;
    if (icon_seq_len == 0) {
        ResetSequence(0, 1, bNoActivity);
        return 1;
    }
    RemoveLastIcon();
    ResetIconPrediction(bNoActivity);
    return 1;
}

void EnterCommMode(int bForce, int bRefresh) {
    const bool was_comm_mode = InCommMode();
    status.SpCom.SetClamped(COMM_MODE);
    if (!bForce && was_comm_mode) return;
    UpdatePageReturn();
    qwerty_shown = 0;
    ClearScreenAreas(1, 1);
    ResetSequence(1, bRefresh, 0);
}

void EnterSpellMode(int) {
    GoToPage(SPELL_PAGE, 0);
    status.SpCom.SetClamped(SPELL_MODE);
}

void SetThemeHere() {
    if (!InCommMode()) return;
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

char* EvaluateKeySequence(int keyIndex) {
    if (!InCommMode() || keyIndex < 0 || keyIndex >= KEY_TABLE_SIZE) return nullptr;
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

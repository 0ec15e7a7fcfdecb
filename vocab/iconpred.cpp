// Next-icon prediction on the keys of the core grid.
#include "vocab/iconpred.h"

#include <cstring>
#include <memory>

#include "base/Settings.h"
#include "base/io.h"
#include "runtime/globals.h"
#include "screen/activity.h"
#include "screen/activityrow.h"
#include "screen/keygrid.h"
#include "screen/page.h"
#include "vocab/dbase.h"
#include "vocab/masking.h"
#include "vocab/orvndl.h"

// Works out which grid keys can follow the current icon sequence or theme and redraws those whose
// look changed. ResetIconPrediction clears the tables and, when bIsCommMode holds and qwerty_shown
// is off, runs UpdateIconPrediction, which picks a prefix, fills one next-icon table for it and
// hands the grid keys to PredictKey. That sets the byte in pred_keys and builds a KeyDef, which
// SetDrawnKey compares with drawn_keys before drawing. GetKeyScanMark later reads the same bytes
// to decide selection. Once something else has painted over the grid, ClearKeyGrid has to run, or
// unchanged keys are skipped.
uint8_t pred_keys[KEY_TABLE_SIZE];
uint8_t pred_keys2[KEY_TABLE_SIZE];
int pred_off = 0;
KeyDef drawn_keys[PRED_GRID_ROWS][PRED_GRID_COLUMNS];
int keys_changed = 0;

namespace {

constexpr const char* TEXT_ICON = "TEXTICON";

bool ActivityRowShown() {
    return bIsCommMode() && bHasActivityRow(status.Locations);
}

// Cuts src to N - 1 characters and zeroes the rest of dst. The zeroed tail matters: SetDrawnKey
// compares whole definitions byte by byte, so leftovers behind a short name would look like a
// change.
template <size_t N>
void CopyText(char (&dst)[N], const char* src) {
    const size_t length = strnlen(src, N - 1);
    std::memcpy(dst, src, length);
    std::memset(dst + length, 0, N - length);
}

// The face colour of a key of the table: its colour, with the transparent flag in bit 31.
uint32_t KeyColour(const KeyRecord& record) {
    return uint32_t(int(record.Color)) | (record.Transparent ? KEY_COLOUR_TRANSPARENT : 0);
}

KeyDef NewKeyDef(int location, const KeyRecord& record, int predMode) {
    KeyDef key;
    // Location 0x25 gives row 2, column 5.
    key.row = location >> 4;
    key.column = location & 15;
    key.type = status.Locations;
    key.prediction = predMode;
    key.colour = KeyColour(record);
    key.textColour = uint32_t(int(record.TextColor));
    key.font = record.Font;
    return key;
}

// The sequence whose continuations are shown: the one in progress (*pbInProgress set), the theme, or none
// (first level).
int PredictionPrefix(int bNoTheme, char* prefix, bool* pbInProgress) {
    *pbInProgress = icon_seq_len > 0 && (seq_state == 1 || seq_state == 3 || bNoTheme);
    if (*pbInProgress) {
        std::memcpy(prefix, icon_seq, size_t(icon_seq_len));
        return icon_seq_len;
    }
    const int theme = status.Theme;
    if (theme > 0 && seq_state != SEQ_EMPTY && !bNoTheme) {
        // A theme has at most these four icons; with status.Theme 2 the prefix becomes ThemeIcon1,
        // ThemeIcon2 and the result is 2.
        const int icons[4] = {status.ThemeIcon1, status.ThemeIcon2, status.ThemeIcon3, status.ThemeIcon4};
        for (int i = 0; i < theme; ++i)
            prefix[i] = char(icons[i]);
        return theme;
    }
    return 0;
}

// A category record {196} + prefix + icon of area 1 gives the key its own picture, label and colour.
void ApplyPartialSequenceRecord(KeyDef& key, const char* prefix, int prefixLen, int icon) {
    // The key needs two bytes besides the prefix, the kind in front and the icon behind, and must
    // fit record_key.
    if (!status.DoMidSeqCats || prefixLen + 2 > DB_MAX_ICONS) return;
    // An empty prefix means the first level, which has its own setting for category records.
    if (!status.DoFirstCats && prefixLen == 0) return;
    char record_key[DB_MAX_ICONS];
    record_key[0] = char(MID_SEQUENCE_KIND);
    std::memcpy(record_key + 1, prefix, size_t(prefixLen));
    record_key[prefixLen + 1] = char(icon);
    char iconName[DB_ICON_NAME_LEN + 1];
    char label[DB_LABEL_LEN + 1];
    int colour = DB_NO_COLOR;
    // Without such a record the key keeps what DefineIconKey gave it.
    if (FetchDbRecord(ORV_AREA, record_key, prefixLen + 2, nullptr, iconName, label, nullptr, &colour,
                      nullptr, nullptr, nullptr) < 0)
        return;
    if (iconName[0]) CopyText(key.iconName, iconName);
    if (label[0]) CopyText(key.label, label);
    key.colour = uint32_t(colour);
}

KeyDef DefineIconKey(int location, const KeyRecord& record, const IconKeyInfo& entry, uint8_t state,
                     int predMode) {
    KeyDef key = NewKeyDef(location, record, predMode);
    // Keeps only the continues and completes bits: state 7 (both, plus an icon name) is drawn as
    // kind 3.
    key.kind = state & 3;
    // The table's name and label win; an empty one falls back to the key's own record.
    CopyText(key.iconName, entry.iconName[0] ? entry.iconName : static_cast<const char*>(record.IconFile));
    CopyText(key.label, entry.label[0] ? entry.label : static_cast<const char*>(record.IconName));
    // A text icon has no picture of its own to tell it apart, so while it continues a sequence it
    // shows the key's label if there is one.
    if ((state & PRED_CONTINUES) && strcasecmp(key.iconName, TEXT_ICON) == 0 && record.Label[0])
        CopyText(key.label, record.Label);
    if ((entry.flags & PRED_COMPLETES) && entry.colour != DB_NO_COLOR) key.colour = uint32_t(entry.colour);
    return key;
}

KeyDef DefineTextKey(int location, const KeyRecord& record, int predMode) {
    KeyDef key = NewKeyDef(location, record, predMode);
    key.kind = KEY_WITH_CONTENTS;
    CopyText(key.iconName, record.IconFile);
    CopyText(key.label, record.Label);
    return key;
}

KeyDef DefineBlankKey(int location, const KeyRecord& record, int drawnState) {
    KeyDef key = NewKeyDef(location, record, drawnState);
    key.kind = KEY_EMPTY;
    return key;
}

void SetDrawnKey(const KeyDef& key) {
    KeyDef& drawn = drawn_keys[key.row][key.column];
    // An equal definition means the screen already shows this key, so neither the drawing nor the
    // count is touched.
    if (std::memcmp(&drawn, &key, sizeof(KeyDef)) == 0) return;
    drawn = key;
    DrawKey(&key, 0, nullptr, 0);
    ++keys_changed;
}

// What one UpdateIconPrediction computes every key from.
struct SPredictionRun {
    const IconKeyInfo* table;  // next-icon table, by icon code
    const char* prefix;        // the sequence (or theme) the table continues
    int prefixLen;
    int predMode;
    bool bNoRedraw;
    bool bMasking;          // masked keys are drawn blank
    const uint8_t* states;  // per location overriding the table's bytes, or null
};

// A text key is judged by the message it carries, an icon key by the sequence it would form with
// the prefix.
bool bIsMaskedInRun(const SPredictionRun& run, const KeyRecord& record) {
    if (!run.bMasking) return false;
    if (record.bHasText())
        return IsMessageMasked(reinterpret_cast<const char*>(static_cast<const uint8_t*>(record.Contents))) !=
               0;
    return IsNextIconMasked(reinterpret_cast<const uint8_t*>(run.prefix), run.prefixLen, record.Icon) != 0;
}

// A hidden or masked key: blank, never chosen.
void BlankKey(const SPredictionRun& run, int location, const KeyRecord& record, int drawnState) {
    pred_keys[location] = 0;
    pred_keys2[location] = 1;
    if (!run.bNoRedraw) SetDrawnKey(DefineBlankKey(location, record, drawnState));
}

void PredictKey(const SPredictionRun& run, int location, const KeyRecord& record) {
    if (record.Hidden) {
        BlankKey(run, location, record, PREDICT_HIDDEN);
        return;
    }
    if (bIsMaskedInRun(run, record)) {
        BlankKey(run, location, record, PREDICT_BLANK);
        return;
    }
    if (record.bHasText()) {
        // This byte is nonzero, so text keys stay selectable whatever the sequence is.
        pred_keys[location] = PRED_TEXT_KEY;
        SetDrawnKey(DefineTextKey(location, record, run.predMode));
        return;
    }
    const int icon = record.Icon;
    // The icon code is the index, so it has to be below NUM_ICON_CODES.
    const IconKeyInfo& entry = run.table[icon];
    // An override replaces only the prediction byte; names, label and the completing colour still
    // come from the table entry.
    const uint8_t state = run.states ? run.states[location] : entry.flags;
    pred_keys[location] = state;
    KeyDef key = DefineIconKey(location, record, entry, state, run.predMode);
    // Comes after DefineIconKey so that a category record overrides the table's picture, label and
    // colour.
    ApplyPartialSequenceRecord(key, run.prefix, run.prefixLen, icon);
    SetDrawnKey(key);
}

}  // namespace

void UpdateIconPrediction(int bNoTheme, int bNoRedraw, int bIgnoreMask, int predMode, const KeyRecord* keys,
                          const uint8_t* states) {
    if (!ZEPH_ASSERT(status.Locations)) return;
    if (predMode < 0) predMode = status.IconPred;
    if (!keys) keys = key_table;
    // Reset here because SetDrawnKey counts up during this run.
    keys_changed = 0;

    auto table = std::make_unique<IconKeyInfo[]>(NUM_ICON_CODES);
    char prefix[DB_MAX_KEY];
    bool in_progress = false;
    const int prefixLen = PredictionPrefix(bNoTheme, prefix, &in_progress);
    // Links from sequences to activities count as continuing a sequence in progress, not a theme.
    FillNextIconTable(prefix, prefixLen, table.get(), in_progress);

    int rows = 0;
    int columns = 0;
    GetKeyGrid(status.Locations, &rows, &columns);
    // Row 0 belongs to the activity row when there is one, so prediction starts below it.
    const int first_row = bHasActivityRow(status.Locations) ? 1 : 0;
    const bool masking = !bIgnoreMask && status.VocabMasking;
    const SPredictionRun run{table.get(), prefix, prefixLen, predMode, bNoRedraw != 0, masking, states};
    // drawn_keys has only PRED_GRID_ROWS by PRED_GRID_COLUMNS entries, so a larger grid is cut to
    // that.
    for (int row = first_row; row < rows && row < PRED_GRID_ROWS; ++row) {
        for (int column = 0; column < columns && column < PRED_GRID_COLUMNS; ++column) {
            const int location = row << 4 | column;
            PredictKey(run, location, keys[location]);
        }
    }
}

int ResetIconPrediction(int bFirstLevel) {
    // Locations 0 to 15 are row 0; while the activity row is shown, its bytes in both tables
    // survive the reset.
    const int first = ActivityRowShown() ? 16 : 0;
    std::memset(pred_keys + first, 0, sizeof(pred_keys) - size_t(first));
    std::memset(pred_keys2 + first, 0, sizeof(pred_keys2) - size_t(first));
    ResetMaskLinks();
    // No prediction is computed here: the bytes stay cleared, and the forgotten definitions make
    // the next prediction draw the grid anew.
    if (qwerty_shown) {
        ClearKeyGrid();
        return 1;
    }
    if (bIsCommMode()) {
        if (!act_row_drawn) DrawActivityRow();
        // bFirstLevel serves three times: it drops the theme, offers masked keys too and forces
        // mode 1 in place of status.IconPred.
        UpdateIconPrediction(bFirstLevel, 0, bFirstLevel, bFirstLevel ? 1 : int(status.IconPred));
    } else {
        if (page_locations) DrawPageKeys(0, 0, 0, nullptr, 1);
        ClearKeyGrid();
    }
    return 1;
}

void SetAllKeyPredictStates() {
    std::memset(pred_keys, 1, sizeof(pred_keys));
}

int GetKeyScanMark(int pos) {
    // The last grid location is 6 << 4 | 11 = 107, so the bound admits the whole grid; positions
    // outside it fall through to 1.
    if (pos >= 0 && pos < 108 && status.PredSel && status.IconPred && !pred_off)
        return pred_keys[pos] != 0 ? 1 : 0;
    return 1;
}

void ClearKeyGrid() {
    std::memset(static_cast<void*>(drawn_keys), 0, sizeof(drawn_keys));
}

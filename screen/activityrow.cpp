// Drawing the activity row, paging its frames and choices, and the band behind it.
#include "screen/activityrow.h"

#include <algorithm>
#include <cstring>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "screen/activity.h"
#include "screen/display.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/scanframe.h"
#include "vocab/iconpred.h"
#include "vocab/masking.h"

// Draws row 0 of the key grid from one of two sources: the keys of one activity frame, or a page
// of the activities to choose from. Cells are drawn through DrawContentKey or DrawMaskedKey, which
// also record the result in pred_keys and pred_keys2. DrawActivityRow returns at once while
// act_row_drawn is set, so code that changes the frame or the band clears that flag before calling
// it. Paging of choices starts from act_first_choice, which each drawing of the choices sets anew.
const int act_band_colours[ACT_BAND_COLOURS] = {0x00FFFF, 0x6699FF, 0x66FF00, 0xFFCC99, 0xEE,
                                                0xFF99CC, 0xFF3300, 0x009900, 0xDDDDDD};

namespace {

constexpr uint32_t COLOUR_KEEP_BITS = 0x7F000000u;

// The key index doubles as the column, and the layout code as the key type. Callers override the
// normal prediction where a cell is hidden, blank or dimmed.
KeyDef RowKey(int key) {
    KeyDef def;
    def.row = 0;
    def.column = key;
    def.type = status.Locations;
    def.prediction = PREDICT_NORMAL;
    return def;
}

void DrawMaskedKey(int key, uint32_t colour, plat::CDeviceContext* hdc) {
    KeyDef def = RowKey(key);
    def.kind = KEY_EMPTY;
    def.prediction = PREDICT_HIDDEN;
    // Only bits 24 to 30 of the colour survive, and the rest becomes white: 0x01123456 gives
    // 0x01FFFFFF.
    def.colour = (colour & COLOUR_KEEP_BITS) | 0xFFFFFF;
    DrawKey(&def, 0, hdc, 0);
    pred_keys2[key] = 1;
    pred_keys[key] = 0;
}

// A key with a message, icon, label and colour; an empty label shows the start of the message.
void DrawContentKey(int key, const char* message, int length, const char* icon, const char* label, int colour,
                    int emptyMark, plat::CDeviceContext* hdc) {
    KeyDef def = RowKey(key);
    const bool has_content = length > 0;
    def.kind = has_content ? KEY_WITH_CONTENTS : KEY_EMPTY;
    // The mark replaces the normal prediction only on a key without content; 0 leaves it normal.
    if (!has_content && emptyMark) def.prediction = emptyMark;
    def.colour = uint32_t(colour);
    CopyBoundedText(def.iconName, icon, int(sizeof def.iconName) - 1);
    if (label[0]) {
        CopyBoundedText(def.label, label, int(sizeof def.label) - 1);
    } else if (message && length > 0) {
        // The message is cut at LABELLEN characters and terminated here, so def.label must hold
        // LABELLEN + 1.
        const size_t shown = std::min<size_t>(size_t(length), LABELLEN);
        std::memcpy(def.label, message, shown);
        def.label[shown] = '\0';
    }
    DrawKey(&def, 0, hdc, 0);
    // A key is offered for prediction only when it has content and prediction is on; otherwise the
    // entry from an earlier drawing is cleared.
    pred_keys[key] = (has_content && status.IconPred != 0) ? PRED_TEXT_KEY : 0;
}

// As on a page: a key with content of its own (a shown word, an action such as MORE-ITEMS) stays; another
// is hidden when what it leads to is.
bool bIsActivityKeyMasked(int activity, int frame, int key) {
    char bytes[4];
    ActivityKeyBytes(activity, frame, key, bytes);
    if (HasUnmaskedContent(ACT_AREA, bytes, 4)) return false;
    // Frame and key are packed into one number, the key in the low four bits: frame 2, key 3 gives
    // 0x23. This needs key indexes below 16.
    return IsActivityKeyMasked(activity, frame << 4 | key, 1, nullptr) != 0;
}

void DrawFrameKey(int activity, int frame, int key, int bPrediction, plat::CDeviceContext* hdc) {
    char* message = nullptr;
    char icon[ACT_ICON_NAME_LEN + 1] = "", label[ACT_NAME_LEN + 1] = "";
    int recording = 0, colour = 0xFFFFFF;
    int length = ReadActivityKey(activity, frame, key, &message, icon, label, &recording, &colour);
    // A negative length from the read is treated as an empty key.
    if (length < 0) length = 0;
    if (bIsActivityKeyMasked(activity, frame, key)) {
        DrawMaskedKey(key, uint32_t(colour), hdc);
    } else {
        const int mark = bPrediction && status.IconPred == 3 ? PREDICT_BLANK : 0;
        // A key with a recording but no text counts as length 1, so it is drawn and predicted as a
        // key with contents.
        DrawContentKey(key, message, recording ? std::max(length, 1) : length, icon, label, colour, mark,
                       hdc);
    }
    if (message) FreeBuffer(&message);
}

// A tool key's record is found by its kind and key index alone, so it is the same for every
// activity and frame. bNoMask skips the mask check.
void DrawToolKey(int key, int bNoMask, plat::CDeviceContext* hdc) {
    const char bytes[2] = {char(ACT_TOOL_KIND), char(key)};
    char* message = nullptr;
    char icon[ACT_ICON_NAME_LEN + 1] = "", label[ACT_NAME_LEN + 1] = "";
    int colour = 0xFFFFFF;
    int length =
        FetchDbRecord(ACT_AREA, bytes, 2, &message, icon, label, nullptr, &colour, nullptr, nullptr, nullptr);
    if (length < 0) length = 0;
    if (!bNoMask && message && IsMessageMasked(message)) {
        DrawMaskedKey(key, uint32_t(colour), hdc);
    } else {
        DrawContentKey(key, message, length, icon, label, colour, 0, hdc);
    }
    if (message) FreeBuffer(&message);
}

void DrawChoiceKey(int key, int activity, int bNoMask, plat::CDeviceContext* hdc) {
    char icon[ACT_ICON_NAME_LEN + 1] = "", name[ACT_NAME_LEN + 1] = "";
    int colour = 0xFFFFFF;
    ReadActivityHeader(activity, nullptr, nullptr, nullptr, icon, name, nullptr, &colour);
    if (!bNoMask && IsActivityMasked(activity, 0, nullptr)) {
        DrawMaskedKey(key, uint32_t(colour), hdc);
        return;
    }
    // The added 1 keeps the length above zero, so even an activity without a name is drawn as a
    // key with contents.
    DrawContentKey(key, name, int(strlen(name)) + 1, icon, name, colour, 0, hdc);
}

void DrawEmptyChoiceKey(int key, int bNoMask, plat::CDeviceContext* hdc) {
    const int mark = bNoMask && status.IconPred == 3 ? PREDICT_DIMMED : 0;
    DrawContentKey(key, nullptr, 0, "", "", 0xFFFFFF, mark, hdc);
}

int ToolKeyCount() {
    int tools = 0;
    for (int key = 0; key < KeysPerRow(); ++key)
        tools += bIsActTool(key);
    return tools;
}

// The first shown position of the page after the one starting at first (0 when the list ends first).
int NextChoicePage(int first) {
    // Tool keys take no choices. With 12 keys, 2 of them tools, a page has 10 places: from
    // position 0, with every activity shown, the next page starts at 10, or at 11 if one of the
    // first ten is hidden. With just 10 activities the loop runs out and paging returns to 0.
    const int places = KeysPerRow() - ToolKeyCount();
    const int count = NumberOfActivities();
    int shown = 0;
    for (int position = std::max(first, 0); position < count; ++position) {
        if (!bIsActivityShown(position)) continue;
        if (shown == places) return position;
        ++shown;
    }
    return 0;
}

}  // namespace

bool bLayoutHasActivityRow() {
    return bHasActivityRow(status.Locations);
}

void GetActivityCellPosition(int key, int* x, int* y) {
    GetCellPosition(key, status.Locations, x, y);
}

void DrawActivityRow(int bPrediction, plat::CDeviceContext* hdc) {
    if (act_row_drawn || !bLayoutHasActivityRow() || !bIsActivityKey(0)) return;
    std::memset(pred_keys2, 0, size_t(MAX_KEYS_PER_FRAME));
    // The cached pictures of the row's cells belong to the keys drawn before.
    ClearActivityRowMarks();
    // A temporary activity takes precedence over choice mode.
    if (status.GetActivity == 1 && temp_activity < 0) {
        if (act_first_choice == -1 && NumberOfActivities() > 0) act_first_choice = 0;
        // bPrediction is passed as bNoMask, so a prediction drawing also shows masked activities.
        DrawActivityChoices(act_first_choice, 0, bPrediction, hdc);
        act_row_drawn = 1;
        return;
    }
    SaveScanHighlight();
    int activity = status.CrntActivity;
    int frame = status.CrntActRow;
    if (temp_activity >= 0) {
        activity = temp_activity;
        frame = act_frame;
    } else if (frame == 255) {
        // A stored frame of 255 is replaced by 0 in the settings too, so that the next MORE-ITEMS
        // counts on from the first frame.
        frame = 0;
        status.CrntActRow.SetClamped(0);
    }
    // The mask stack starts with the activity being drawn as its one entry, before the keys are
    // checked.
    act_mask_depth = 1;
    act_mask_stack[0] = activity;
    frame = std::clamp(frame, 0, MAX_FRAMES - 1);
    activity = std::clamp(activity, 0, MAX_ACTIVITIES - 1);
    for (int key = 0; key < KeysPerRow(); ++key) {
        if (bIsActTool(key)) {
            DrawToolKey(key, 0, hdc);
        } else {
            DrawFrameKey(activity, frame, key, bPrediction, hdc);
        }
    }
    RestoreScanHighlight();
    act_row_drawn = 1;
}

void DrawActivityChoices(int first, int bAdvance, int bNoMask, plat::CDeviceContext* hdc) {
    if (!bLayoutHasActivityRow()) return;
    std::memset(pred_keys2, 0, size_t(MAX_KEYS_PER_FRAME));
    if (bAdvance) first = NextChoicePage(first);
    ClearActivityRowMarks();
    // Stays -1 when no activity is shown; callers then start again from position 0.
    act_first_choice = -1;
    SaveScanHighlight();
    const int count = NumberOfActivities();
    int position = first >= 0 && first < count ? first : 0;
    for (int key = 0; key < KeysPerRow(); ++key) {
        if (!bIsActivityKey(key)) continue;
        if (bIsActTool(key)) {
            DrawToolKey(key, bNoMask, hdc);
            continue;
        }
        // Hidden activities use up no key, and tool keys use up no position.
        while (position < count && !bIsActivityShown(position))
            ++position;
        // Past the end of the list the remaining cells are still drawn, as empty keys, which
        // replaces what the previous page left there.
        if (position >= count) {
            DrawEmptyChoiceKey(key, bNoMask, hdc);
            continue;
        }
        if (act_first_choice == -1) act_first_choice = position;
        // position counts in display order; act_choice_table turns it into the activity number.
        DrawChoiceKey(key, act_choice_table[position], bNoMask, hdc);
        ++position;
    }
    RestoreScanHighlight();
}

void ShowNextActivityFrame() {
    if (!bIsCommMode() || !bLayoutHasActivityRow()) return;
    if (temp_activity >= 0) {
        // Wraps after the last frame: with 3 frames, 2 steps to 3 and becomes 0.
        if (++act_frame >= NumberOfFrames(temp_activity)) act_frame = 0;
        act_row_drawn = 0;
    } else if (status.GetActivity == 1) {
        int first = act_first_choice;
        if (first == -1 && NumberOfActivities() > 0) first = 0;
        DrawActivityChoices(first, 1, 0, nullptr);
        return;
    } else {
        int frame = status.CrntActRow + 1;
        if (frame >= NumberOfFrames(status.CrntActivity)) frame = 0;
        status.CrntActRow.SetClamped(frame);
        act_row_drawn = 0;
        if (NumberOfActivities() > 0) ClearActivityRowMarks();
    }
    DrawActivityRow();
}

void ShowActivityChoices() {
    if (!bIsCommMode() || !bLayoutHasActivityRow()) return;
    // Dropping the temporary activity lets later redraws take the choice branch of
    // DrawActivityRow.
    temp_activity = -1;
    status.CrntActRow.SetClamped(0);
    // Already in choice mode, the command pages on; otherwise it enters the mode at the first
    // page.
    if (status.GetActivity == 1) {
        int first = act_first_choice;
        if (first == -1 && NumberOfActivities() > 0) first = 0;
        DrawActivityChoices(first, 1, 0, nullptr);
    } else {
        status.GetActivity.SetClamped(1);
        DrawActivityChoices(0, 0, 0, nullptr);
    }
    // DrawActivityChoices leaves this flag alone, so it is set here to keep DrawActivityRow from
    // drawing the row again.
    act_row_drawn = 1;
}

int NextBandColour(int colour) {
    const int* found = std::find(act_band_colours, act_band_colours + ACT_BAND_COLOURS, colour);
    // An unlisted colour counts as index 0, so its successor is 0x6699FF. The modulo takes the
    // last colour, 0xDDDDDD, back to 0x00FFFF.
    if (found == act_band_colours + ACT_BAND_COLOURS) found = act_band_colours;
    return act_band_colours[(found - act_band_colours + 1) % ACT_BAND_COLOURS];
}

void RecolorActivityBitmaps() {
    LoadVMBitmap(1, 151, status.ActBgColor);
    LoadVMBitmap(3, 242, status.ActBgColor);
    LoadVMBitmap(5, 216, status.ActBgColor);
}

void FillActivityBand() {
    // The bottom coordinate, 138 + height, is 210 in layout 5, 221 in layout 7 and 236 otherwise.
    const int height = status.Locations == 5 ? 72 : status.Locations == 7 ? 83 : 98;
    FillScreenRect(0, 139, SCREEN_WIDTH - 1, 138 + height, plat::COLORREF(int(status.ActBgColor)));
}

void NextActivityBandColor() {
    // The new colour must be stored first, because the bitmaps and the band both read it. The fill
    // paints over the row, so the cell marks and act_row_drawn are cleared before the redraw; with
    // the flag still set nothing would be drawn.
    status.ActBgColor.SetClamped(NextBandColour(status.ActBgColor));
    RecolorActivityBitmaps();
    FillActivityBand();
    ClearActivityRowMarks();
    act_row_drawn = 0;
    DrawActivityRow();
}

void DrawActivityCellFrame(int key, plat::COLORREF colour) {
    int x = key * 88, y = 141, w = 88, h = 91;
    if (status.Locations == 5 || status.Locations == 7) {
        GetActivityCellPosition(key, &x, &y);
        const bool five = status.Locations == 5;
        x += five ? -3 : -4;
        y += five ? -4 : -3;
        w = five ? 66 : 78;
        h = five ? 68 : 75;
    }
    // Four strips that don't overlap. For key 2 in the default layout (x 176, y 141) the top
    // covers y 141 to 148, the sides 149 to 224 and the bottom 225 to 233, all within x 176 to
    // 266.
    FillScreenRect(x, y, x + w + 2, y + 7, colour);
    FillScreenRect(x, y + h - 7, x + w + 2, y + h + 1, colour);
    FillScreenRect(x, y + 8, x + 7, y + h - 8, colour);
    FillScreenRect(x + w - 6, y + 8, x + w + 2, y + h - 8, colour);
}

namespace {

// Without bExecute the handler changes nothing and just returns 1; RunMoreItems does the same.
int RunChooseActivity(int, int bExecute) {
    if (bExecute) ShowActivityChoices();
    return 1;
}

int RunMoreItems(int, int bExecute) {
    if (bExecute) ShowNextActivityFrame();
    return 1;
}

}  // namespace

void RegisterActivityRowFunctions() {
    RegisterFunctionHandler(FN_CHOOSE_ACTIVITY, RunChooseActivity);
    RegisterFunctionHandler(FN_MORE_ITEMS, RunMoreItems);
}

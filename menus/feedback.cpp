// The FEEDBACK MENU with its text settings menu, and the OUTPUT MENU with one item set per output method.
#include "menus/feedback.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "access/mouse.h"
#include "access/scan.h"
#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/commport.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/typedchar.h"
#include "screen/colorpicker.h"
#include "screen/display.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"

namespace {

// Builds two settings menus out of row tables, where a callback both changes its setting on a
// button press and draws the current value on its key. Most callbacks go through a few shared
// helpers for on/off, two-word and stepped values. The feedback menu keeps two pages in one table
// and moves its header's pointer between them; the output menu swaps in another table whenever the
// output method changes. Both do this while the menu is running, by changing the shared menutab or
// menuitems and then calling RedrawMenu, so pointer and count have to be changed together and
// before the redraw.
constexpr int ICON_PREDICTION_TEXTS[] = {TXT_OFF, TXT_GREY, TXT_WHITE, TXT_BLANK};
constexpr int SPEAK_SPELL_TEXTS[] = {TXT_OFF, TXT_LETTERS, TXT_WORDS, TXT_LETTERS_AND_WORDS};
constexpr int TEXT_SIZE_TEXTS[] = {TXT_SMALLEST, TXT_SMALL, TXT_MEDIUM, TXT_LARGE, TXT_LARGEST};
// The order is the numbering of KbdLayout, 0 for TXT_US up to 11 for TXT_SLOVENIAN, so a new
// layout belongs at the end unless stored values are to change meaning.
constexpr int KEYBOARD_LAYOUT_TEXTS[] = {
    TXT_US,     TXT_UK,      TXT_GERMAN, TXT_SWISS,   TXT_FRENCH,  TXT_FRENCH_CANADIAN,
    TXT_DANISH, TXT_SPANISH, TXT_DUTCH,  TXT_ITALIAN, TXT_SWEDISH, TXT_SLOVENIAN};
// Indexed by OutMethod, as is output_sets further down, so a method needs the same position in
// both: 1 gives TXT_USB here and usb_rows there.
constexpr int OUTPUT_METHOD_TEXTS[] = {TXT_RS232, TXT_USB, TXT_BLUETOOTH, TXT_IRDA, TXT_INFRARED};
// Indexed by IrBaudRate, which OnBaudRate flips between 0 and 1.
constexpr const char* INFRARED_RATES[] = {"300", "1200"};

void DrawText(int key, int textId) {
    DrawKeyValue(key, TXT[textId]);
}

// An OFF / ON item: the right button sets 1, the left 0 (inverted: the setting holds the opposite).
void OnOff(CIntSetting& setting, int action, int key, bool inverted = false) {
    // The buttons set fixed values rather than toggling, so pressing the same one again changes
    // nothing. MENU_DRAW matches neither test and just shows the value.
    if (action == MENU_SELECT) setting.SetClamped(inverted ? 0 : 1);
    if (action == MENU_SELECT_LEFT) setting.SetClamped(inverted ? 1 : 0);
    // The second comparison swaps the word for an inverted setting: NoRasp at 1 gives true !=
    // true, so the raspberries row reads OFF, and at 0 it reads ON.
    DrawText(key, (int(setting) != 0) != inverted ? TXT_ON : TXT_OFF);
}

// A choice of two words: the right button sets 1 (shown as text1), the left 0 (text0).
void ChoiceOfTwo(CIntSetting& setting, int action, int key, int text0, int text1) {
    if (action == MENU_SELECT) setting.SetClamped(1);
    if (action == MENU_SELECT_LEFT) setting.SetClamped(0);
    DrawText(key, setting ? text1 : text0);
}

// A stepped item shown by a table of texts.
template <size_t N>
void Stepped(CIntSetting& setting, int action, int key, const int (&texts)[N]) {
    setting.SetClamped(setting + ValueStep(action));
    const int value = setting;
    // A value outside the table shows the first text instead of reading past the array; the
    // setting itself is not changed here. With the four SPEAK_SPELL_TEXTS a value of 4 would show
    // TXT_OFF.
    DrawText(key, texts[value >= 0 && value < int(N) ? value : 0]);
}

// Draws from the setting after the store, not from the requested sum, so the key shows the value
// that was really kept.
void SteppedNumber(CIntSetting& setting, int action, int key) {
    setting.SetClamped(setting + ValueStep(action));
    DrawKeyNumber(key, setting);
}

// ---- FEEDBACK MENU ----

void OnFeedbackPicturePrediction(int action, int key) {
    OnOff(status.PictPred, action, key);
}

void OnEarphoneVolume(int action, int key) {
    SteppedNumber(status.EarVolume, action, key);
    // The volume bar is redrawn for button presses only; drawing the row leaves it alone.
    if (action != MENU_DRAW) DrawEarVolumeBar();
}

void OnBacklight(int action, int key) {
    global_settings.Brightness.SetClamped(global_settings.Brightness + ValueStep(action));
    DrawKeyNumber(key, global_settings.Brightness);
}

// Two settings make up this row: BeepVolume holds the level and Beeps says whether it is in use.
// They can differ, with Beeps at 0 and a volume kept for later, and the row then reads OFF when
// drawn.
void OnActivationBeep(int action, int key) {
    const int volume = status.BeepVolume;
    // With Beeps at 0 and a volume of 3 the press does not raise the volume; it just turns Beeps
    // back on below, and the row shows 3. From volume 0 it goes to 1, and at 5 it stays.
    if (action == MENU_SELECT && ((volume < 5 && status.Beeps) || volume == 0))
        status.BeepVolume.SetClamped(volume + 1);
    if (action == MENU_SELECT_LEFT && volume > 0 && status.Beeps) status.BeepVolume.SetClamped(volume - 1);
    // The Beeps flag counts as off only while drawing. On a press a volume above 0 is enough to
    // switch the beeps on, and stepping down from 1 to 0 switches them off.
    const bool off = status.BeepVolume == 0 || (action == MENU_DRAW && !status.Beeps);
    status.Beeps.SetClamped(off ? 0 : 1);
    if (off) {
        DrawText(key, TXT_OFF);
        return;
    }
    DrawKeyNumber(key, status.BeepVolume);
}

void OnScanBeep(int action, int key) {
    status.ScanBeepVolume.SetClamped(status.ScanBeepVolume + ValueStep(action));
    // Unlike the activation beep there is no separate flag: volume 0 is the off state.
    if (status.ScanBeepVolume == 0)
        DrawText(key, TXT_OFF);
    else
        DrawKeyNumber(key, status.ScanBeepVolume);
}

void OnEmbellished(int action, int key) {
    OnOff(status.ShowEmbellished, action, key);
}

// Steps through three states held in two flags: OFF (both 0), BOTTOM (ShowLabels 1) and TOP
// (LabelsOnTop also 1). From OFF, two right presses reach TOP; the left button undoes them in
// reverse order, clearing LabelsOnTop first so that the labels fall back to the bottom before they
// disappear.
void OnMessageLabels(int action, int key) {
    if (action == MENU_SELECT) {
        if (status.ShowLabels)
            status.LabelsOnTop.SetClamped(1);
        else
            status.ShowLabels.SetClamped(1);
    }
    if (action == MENU_SELECT_LEFT) {
        if (status.LabelsOnTop)
            status.LabelsOnTop.SetClamped(0);
        else
            status.ShowLabels.SetClamped(0);
    }
    // LabelsOnTop is tested first because ShowLabels is normally still set in the TOP state and
    // would otherwise read as BOTTOM.
    DrawText(key, status.LabelsOnTop ? TXT_TOP : status.ShowLabels ? TXT_BOTTOM : TXT_OFF);
}

void OnShowSelections(int action, int key) {
    ChoiceOfTwo(status.ShowIconNames, action, key, TXT_ICON_776, TXT_ICON_NAME);
}

void OnSpellOneWord(int action, int key) {
    OnOff(status.SpellOneWord, action, key);
}

void OnIconPrediction(int action, int key) {
    // The table has texts for 0 to 3. A larger stored value becomes 1 before the step, even when
    // the row is merely drawn, so a stored 5 shows TXT_GREY.
    if (status.IconPred > 3) status.IconPred.SetClamped(1);
    Stepped(status.IconPred, action, key, ICON_PREDICTION_TEXTS);
}

void OnRaspberries(int action, int key) {
    OnOff(status.NoRasp, action, key, true);
}

void OnScanTextArea(int action, int key) {
    const int before = status.SkipTextArea;
    OnOff(status.SkipTextArea, action, key, true);
    // Runs only after a real change, so drawing the row or pressing the button already in force
    // does not choose the scan method again. The row is inverted: ON means SkipTextArea is 0.
    if (status.SkipTextArea != before) ChooseScanMethod(0);
}

void OnExternalSpeaker(int action, int key) {
    OnOff(status.ExtSpeaker, action, key);
    // Called on drawing as well as on presses.
    RestartAudioRouteTimer();
}

// Text settings: the size and the three colour pairs.
void OnTextSize(int action, int key) {
    Stepped(status.TextSize, action, key, TEXT_SIZE_TEXTS);
}

// Works on local copies, so both settings stay as they were when the picker returns 0. The
// settings come in as text then background, while PickTextColors takes the background first; keep
// the two orders apart when adding a colour pair.
void PickColours(int kind, CIntSetting& fg, CIntSetting& bg) {
    int background = bg;
    int text = fg;
    if (PickTextColors(kind, &background, &text)) {
        // Keeps the low 24 bits: 0x01FF8040 would be stored as 0xFF8040.
        fg.SetClamped(text & 0xFFFFFF);
        bg.SetClamped(background & 0xFFFFFF);
    }
    RedrawMenu(1);
}

void OnWorkspaceColours(int action, int) {
    if (action == MENU_SELECT) PickColours(TEXT_PREVIEW_WORKSPACE, status.WkspFgColor, status.WkspBgColor);
}

void OnNotebookColours(int action, int) {
    if (action == MENU_SELECT) PickColours(TEXT_PREVIEW_NOTEBOOK, status.NoteFgColor, status.NoteBgColor);
}

void OnMarkedColours(int action, int) {
    if (action == MENU_SELECT) PickColours(TEXT_PREVIEW_MARKED, status.MarkFgColor, status.MarkBgColor);
}

// In these tables a row with 2 in the third column has a title and two button texts, and a row
// with 1 has -1 for the title and a single text.
const MenuItem text_settings_rows[] = {
    {OnTextSize, TXT_TEXT_SIZE, 2, 0x00, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnWorkspaceColours, -1, 1, 0x10, WIDE, TXT_WORKSPACE_TEXT_COLOR, 0, 0, 0, 0, 0},
    {OnNotebookColours, -1, 1, 0x20, WIDE, TXT_NOTEBOOK_TEXT_COLOR, 0, 0, 0, 0, 0},
    {OnMarkedColours, -1, 1, 0x30, WIDE, TXT_MARKED_TEXT_COLOR, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
};
const MenuHeader text_settings_menu{MENU_ID_TEXT_SETTINGS, text_settings_rows};

void OnTextSettings(int action, int) {
    if (action != MENU_SELECT) return;
    RunMenu(&text_settings_menu, int(std::size(text_settings_rows)),
            JoinPromptsById(TXT_FEEDBACK_MENU, TXT_MODIFY_SETTINGS_AS_NEEDED), 0, 1, 0);
    // The nested menu has taken over the screen, so the feedback menu is drawn again once it
    // returns.
    RedrawMenu(1);
}

void OnIconTutor(int action, int key) {
    OnOff(status.IconTutor, action, key);
}

void OnTutorDelay(int action, int key) {
    SteppedNumber(status.TutorOnFlyDelay, action, key);
}

void OnTutorCount(int action, int key) {
    SteppedNumber(status.NumTutorOnFlySeqs, action, key);
}

void OnSpeakSpell(int action, int key) {
    Stepped(status.SpeakSpell, action, key, SPEAK_SPELL_TEXTS);
}

// First Categories is the last row of page 2, so it is hidden simply by counting one row fewer:
// its index equals the number of rows before it.
int Page2Items() {
    return status.DoMidSeqCats ? FEEDBACK_PAGE2_ITEMS : FEEDBACK2_FIRST_CATEGORIES;
}

void OnMidSequenceCategories(int action, int key) {
    const int before = status.DoMidSeqCats;
    OnOff(status.DoMidSeqCats, action, key);
    // Drawing never changes the setting, so it stops here. Without this test the redraw below,
    // which draws this row too, would ask for yet another redraw.
    if (status.DoMidSeqCats == before) return;
    // The count is set before the redraw so that First Categories appears or disappears with it.
    menuitems = Page2Items();
    RedrawMenu(1);
}

void OnFirstCategories(int action, int key) {
    OnOff(status.DoFirstCats, action, key);
}

void OnBluetoothSpeaker(int action, int) {
    if (action != MENU_SELECT) return;
    ShowBluetoothSpeakerMenu();
    RefreshMenuScreen();
}

// Declared ahead because the table names this handler, while its body needs the table and the
// header.
void OnFeedbackMoreItems(int action, int);

// Both pages lie in one array, page 2 starting at FEEDBACK_PAGE1_ITEMS. They reuse the same
// fourth-column values, such as 0x00 and 0x10, which works because one page is shown at a time.
// Each page has its own More Items, OK and Cancel rows.
const MenuItem feedback_rows[] = {
    // page 1
    {OnFeedbackPicturePrediction, TXT_PICTURE_PREDICTION, 2, 0x00, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnEarphoneVolume, TXT_EARPHONE_VOLUME, 2, 0x10, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnBacklight, TXT_BACKLIGHT_INTENSITY, 2, 0x20, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnActivationBeep, TXT_ACTIVATION_BEEP, 2, 0x30, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnScanBeep, TXT_SCAN_BEEP, 2, 0x40, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnEmbellished, TXT_EMBELLISHED_ICONS, 2, 0x03, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnMessageLabels, TXT_ICON_MESSAGE_LABELS, 2, 0x13, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0,
     0},
    {OnShowSelections, TXT_SHOW_SELECTIONS_BY, 2, 0x23, SM_MENU_KEY, TXT_ICON_776, TXT_ICON_NAME, 0, 0, 0, 0},
    {OnSpellOneWord, TXT_SPELL_ONE_WORD, 2, 0x33, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnIconPrediction, TXT_ICON_PREDICTION, 2, 0x43, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnTextSettings, -1, 1, 0x06, WIDE, TXT_TEXT_SETTINGS, 0, 0, 0, 0, 0},
    {OnRaspberries, TXT_RASPBERRIES, 2, 0x16, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnScanTextArea, TXT_SCAN_TEXT_AREA, 2, 0x26, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnExternalSpeaker, TXT_EXTERNAL_SPEAKER, 2, 0x36, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnFeedbackMoreItems, -1, 1, 0x46, BUTTON, TXT_MORE_ITEMS, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {CancelAudioMenuChanges, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    // page 2; First Categories last, counted only while Mid-Sequence Categories is on
    {OnIconTutor, TXT_ICON_TUTOR_ON_THE, 2, 0x00, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnTutorDelay, TXT_ICON_TUTOR_VIEW_DELAY, 2, 0x10, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnTutorCount, TXT_ICON_TUTOR_VIEW_COUNT, 2, 0x20, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnSpeakSpell, TXT_SPEAK_WHEN_SPELLING, 2, 0x30, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnMidSequenceCategories, TXT_MID_SEQUENCE_CATEGORIES, 2, 0x40, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnBluetoothSpeaker, -1, 1, 0x03, WIDE, TXT_BLUETOOTH_SPEAKER_MENU, 0, 0, 0, 0, 0},
    {OnFeedbackMoreItems, -1, 1, 0x46, BUTTON, TXT_MORE_ITEMS, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {CancelAudioMenuChanges, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnFirstCategories, TXT_FIRST_CATEGORIES, 2, 0x43, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
};
// Page 1 has 17 rows and page 2 has 10, 27 in all. The check catches a row added without its enum
// entry, but not rows in the wrong order.
static_assert(std::size(feedback_rows) == int(FEEDBACK_PAGE1_ITEMS) + int(FEEDBACK_PAGE2_ITEMS));
// Not const, unlike the other headers here, because paging moves its menu_ptr.
MenuHeader feedback_menu{MENU_ID_FEEDBACK, feedback_rows};

void OnFeedbackMoreItems(int action, int) {
    if (action != MENU_SELECT) return;
    // The header's pointer is the only record of the current page; the More Items rows of both
    // pages share this handler.
    const bool on_page1 = feedback_menu.menu_ptr == feedback_rows;
    feedback_menu.menu_ptr = on_page1 ? feedback_rows + FEEDBACK_PAGE1_ITEMS : feedback_rows;
    // Pointer and count must change together: page 2 starts at row 17, and keeping page 1's count
    // of 17 there would run to row 34 of a 27-row table.
    menuitems = on_page1 ? Page2Items() : FEEDBACK_PAGE1_ITEMS;
    RedrawMenu(1);
}

// ---- OUTPUT MENU ----

void InstallOutputItems();

void OnOutputMethod(int action, int key) {
    const int before = status.OutMethod;
    Stepped(status.OutMethod, action, key, OUTPUT_METHOD_TEXTS);
    // Drawing, or a step that leaves the method unchanged, ends here; going on would redraw the
    // menu from within its own drawing.
    if (status.OutMethod == before) return;
    // The new method's rows have to be in place before the redraw, or the old set would be drawn
    // again.
    InstallOutputItems();
    RedrawMenu(1);
    DrawLinkLamp();
}

void OnOutput(int action, int key) {
    const int before = status.Output;
    OnOff(status.Output, action, key);
    // Copied on each call, drawing included, and reduced to 0 or 1.
    output_pending = uint8_t(status.Output != 0);
    if (status.Output != before) DrawLinkLamp();
}

void OnOutputMode(int action, int key) {
    ChoiceOfTwo(status.DelayedOutput, action, key, TXT_IMMEDIATE, TXT_DELAYED);
}

void OnAutoLineFeed(int action, int key) {
    OnOff(status.AutoLF, action, key);
}

void OnPacing(int action, int key) {
    OnOff(status.Pacing, action, key);
}

// The serial rate; the infrared adapter's rate with infrared output (its port opens nothing on the PC);
// IrDA has no rate to choose.
void OnBaudRate(int action, int key) {
    if (status.OutMethod == OUT_METHOD_IRDA) {
        if (action != MENU_DRAW) ErrorBeep(0);
        DrawText(key, TXT_IRDA);
        return;
    }
    if (status.OutMethod == OUT_METHOD_INFRARED) {
        if (action != MENU_DRAW) {
            // Both buttons flip the rate, so left and right do the same: from 0 either one gives
            // 1, shown as "1200".
            status.IrBaudRate.SetClamped(!status.IrBaudRate);
            ApplyInfraredOutputRate();
        }
        DrawKeyValue(key, INFRARED_RATES[int(status.IrBaudRate)]);
        return;
    }
    // The setting is a step, not the rate itself; SerialOutputBaud turns it into the number shown.
    status.BaudRate.SetClamped(status.BaudRate + ValueStep(action));
    DrawKeyValue(key, std::to_string(SerialOutputBaud(status.BaudRate)).c_str());
}

void OnKeyboardLayout(int action, int key) {
    const int before = global_settings.KbdLayout;
    global_settings.KbdLayout.SetClamped(before + ValueStep(action));
    // The layout is selected again only when the step really changed it, not on drawing.
    if (global_settings.KbdLayout != before) SelectKeyboardLayout(global_settings.KbdLayout);
    // Indexed directly, without the fallback that Stepped has, so KbdLayout must stay within 0 to
    // 11.
    DrawText(key, KEYBOARD_LAYOUT_TEXTS[int(global_settings.KbdLayout)]);
}

void OnHostType(int action, int key) {
    ChoiceOfTwo(status.RemoteType, action, key, TXT_IBM_1795, TXT_MAC);
}

void OnCalibrateMouse(int action, int) {
    if (action != MENU_SELECT) return;
    CalibrateMouse();
}

// The Bluetooth items act on the computer-access adapter that takes the output.
void OnPairedAdapters(int action, int) {
    if (action == MENU_SELECT) ShowPairedBluetoothAdapters();
}

void OnPairWithAdapter(int action, int) {
    if (action == MENU_SELECT) PairWithBluetoothAdapter();
}

// The adapter's status panel stands beside the items: it is drawn with the last of them.
void OnDisconnectAdapter(int action, int) {
    if (action == MENU_SELECT) DisconnectBluetoothAdapter();
    if (action == MENU_DRAW) DrawBluetoothStatus();
}

// These six rows open each output set, so Output Method is row 0 in all of them and the row just
// pressed keeps its index when the set is swapped. The macro ends without a comma; the table using
// it supplies one.
#define OUTPUT_COMMON_ROWS                                                                               \
    {OnOutputMethod, TXT_OUTPUT_METHOD, 2, 0x03, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0}, \
        {OnOutput, TXT_OUTPUT, 2, 0x10, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},                       \
        {OnOutputMode, TXT_OUTPUT_MODE, 2, 0x20, SM_MENU_KEY, TXT_IMMEDIATE, TXT_DELAYED, 0, 0, 0, 0},   \
        {OnAutoLineFeed, TXT_AUTO_LINE_FEED, 2, 0x13, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},         \
        {OnHostType, TXT_HOST_COMPUTER_TYPE, 2, 0x16, SM_MENU_KEY, TXT_IBM_1795, TXT_MAC, 0, 0, 0, 0}, { \
        OnCalibrateMouse, -1, 1, 0x26, WIDE, 1769, 0, 0, 0, 0, 0                                         \
    }
#define OUTPUT_END_ROWS                                                   \
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0}, {            \
        CancelMenuChanges, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0 \
    }
#define PACING_ROW \
    { OnPacing, TXT_CHARACTER_PACING, 2, 0x30, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0 }
#define BAUD_ROW \
    { OnBaudRate, TXT_BAUD_RATE, 2, 0x40, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0 }
// Has the same fourth-column value, 0x40, as BAUD_ROW, so a set takes one or the other, not both.
#define LAYOUT_ROW \
    { OnKeyboardLayout, TXT_KEYBOARD_LAYOUT, 2, 0x40, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0 }

const MenuItem serial_rows[] = {OUTPUT_COMMON_ROWS, PACING_ROW, BAUD_ROW, OUTPUT_END_ROWS};
const MenuItem usb_rows[] = {OUTPUT_COMMON_ROWS, PACING_ROW, LAYOUT_ROW, OUTPUT_END_ROWS};
const MenuItem bluetooth_feedback_rows[] = {
    OUTPUT_COMMON_ROWS,
    PACING_ROW,
    LAYOUT_ROW,
    {OnPairedAdapters, -1, 1, 0x23, WIDE, TXT_PAIRED_DEVICES, 0, 0, 0, 0, 0},
    {OnPairWithAdapter, -1, 1, 0x33, WIDE, TXT_PAIR_WITH_BT_ADAPTER, 0, 0, 0, 0, 0},
    {OnDisconnectAdapter, -1, 1, 0x43, WIDE, TXT_DISCONNECT, 0, 0, 0, 0, 0},
    OUTPUT_END_ROWS};
// The shortest set, with 8 rows: the common six, OK and Cancel, without pacing, rate or layout.
const MenuItem irda_rows[] = {OUTPUT_COMMON_ROWS, OUTPUT_END_ROWS};
// "Advanced Settings": the infrared remote learning's settings (unit numbers, receiver protocol).
void OnAdvancedInfrared(int action, int) {
    if (action != MENU_SELECT) return;
    ShowAdvancedInfraredSetup();
}
const MenuItem infrared_rows[] = {
    OUTPUT_COMMON_ROWS,
    PACING_ROW,
    BAUD_ROW,
    {OnAdvancedInfrared, -1, 1, 0x23, WIDE, TXT_ADVANCED_SETTINGS, 0, 0, 0, 0, 0},
    OUTPUT_END_ROWS};

// Pairs a header with its row count, since the header holds just the menu id and the row pointer
// and the count must travel with it.
struct SOutputItemSet {
    MenuHeader header;
    int items;
};
// The position is the OutMethod value, in the order of OUTPUT_METHOD_TEXTS. The counts come from
// the arrays, so adding a row to a set needs no change here.
const SOutputItemSet output_sets[] = {
    {{MENU_ID_OUTPUT, serial_rows}, int(std::size(serial_rows))},
    {{MENU_ID_OUTPUT_USB, usb_rows}, int(std::size(usb_rows))},
    {{MENU_ID_OUTPUT, bluetooth_feedback_rows}, int(std::size(bluetooth_feedback_rows))},
    {{MENU_ID_OUTPUT_IRDA, irda_rows}, int(std::size(irda_rows))},
    {{MENU_ID_OUTPUT_INFRARED, infrared_rows}, int(std::size(infrared_rows))},
};

void InstallOutputItems() {
    // Taken by reference because menutab keeps pointing into the entry after this returns; a local
    // copy would leave it dangling. The index is not checked here: ShowOutputMenu brings OutMethod
    // into range before the menu opens.
    const SOutputItemSet& set = output_sets[int(status.OutMethod)];
    // Replaces the rows of the menu already running rather than opening a second one; the caller
    // does the redraw.
    menutab = &set.header;
    menuitems = set.items;
}

int RunFeedbackMenu(int, int) {
    return ShowFeedbackMenu();
}

}  // namespace

// Makes the row handler, which is private to this file, usable in other menus' tables.
void OnExternalSpeakerItem(int action, int key) {
    OnExternalSpeaker(action, key);
}

int ShowFeedbackMenu() {
    // The header outlives the call, so it is pointed at page 1 to match the count passed to
    // RunMenu.
    feedback_menu.menu_ptr = feedback_rows;
    RunMenu(&feedback_menu, FEEDBACK_PAGE1_ITEMS,
            JoinPromptsById(TXT_FEEDBACK_MENU, TXT_MODIFY_SETTINGS_AS_NEEDED), 1, 1, 0);
    // The menu may have been closed on page 2; this puts the header back on page 1.
    feedback_menu.menu_ptr = feedback_rows;
    return 1;
}

int ShowOutputMenu() {
    const int method = status.OutMethod;
    // The result of the check is used as well: a method outside the five sets, say 7, is replaced
    // by 0, the serial set, before it is used as an index.
    if (!ZEPH_ASSERT(method >= 0 && method < int(std::size(output_sets)))) status.OutMethod.SetClamped(0);
    // Read from the setting again, not from method, which may still hold the rejected value. The
    // set matters for opening only; later changes of method go through InstallOutputItems.
    const SOutputItemSet& set = output_sets[int(status.OutMethod)];
    RunMenu(&set.header, set.items, JoinPromptsById(TXT_OUTPUT_MENU, TXT_CHOOSE_OUTPUT_METHOD_THEN), 1, 1, 0);
    return 1;
}

namespace {

// OUTPUT-MENU with CTRL pending switches the output off; otherwise it opens the OUTPUT MENU.
int RunOutputMenu(int, int) {
    if (!opt_pending) return ShowOutputMenu();
    // Uses up the pending CTRL, so the next OUTPUT-MENU opens the menu again.
    opt_pending = 0;
    status.Output.SetClamped(0);
    return 1;
}

}  // namespace

// Connects both function codes to their wrappers, which take the two handler arguments and ignore
// them.
void RegisterFeedbackFunctions() {
    RegisterFunctionHandler(FN_FEEDBACK_MENU, RunFeedbackMenu);
    RegisterFunctionHandler(FN_OUTPUT_MENU, RunOutputMenu);
}

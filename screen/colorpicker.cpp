// The colour picker: the key palette menu, the advanced picker with its field, slider and previews, and the
// colour conversions.
#include "screen/colorpicker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/crt.h"
#include "base/io.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "platform/gdi.h"
#include "platform/sync.h"
#include "runtime/globals.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"

namespace {

constexpr uint32_t Rgb(int r, int g, int b) {
    return plat::MakeRgb(r, g, b);
}

}  // namespace

// Column by column as the palette shows them (4 rows of 9): greys, reds, oranges, yellows, greens, cyans,
// blues, purples, magentas, light to dark; then brown.
const uint32_t std_key_colours[NUM_STD_KEY_COLOURS] = {
    Rgb(255, 255, 255), Rgb(192, 192, 192), Rgb(128, 128, 128), Rgb(0, 0, 0),       Rgb(255, 192, 192),
    Rgb(255, 128, 128), Rgb(255, 0, 0),     Rgb(128, 0, 0),     Rgb(255, 224, 192), Rgb(255, 192, 128),
    Rgb(255, 128, 0),   Rgb(128, 64, 0),    Rgb(255, 255, 192), Rgb(255, 255, 128), Rgb(255, 255, 0),
    Rgb(128, 128, 0),   Rgb(192, 255, 192), Rgb(128, 255, 128), Rgb(0, 255, 0),     Rgb(0, 128, 0),
    Rgb(192, 255, 255), Rgb(128, 255, 255), Rgb(0, 255, 255),   Rgb(0, 128, 128),   Rgb(192, 192, 255),
    Rgb(128, 128, 255), Rgb(0, 0, 255),     Rgb(0, 0, 128),     Rgb(224, 192, 255), Rgb(192, 128, 255),
    Rgb(128, 0, 255),   Rgb(64, 0, 128),    Rgb(255, 192, 255), Rgb(255, 128, 255), Rgb(255, 0, 255),
    Rgb(128, 0, 128),   Rgb(153, 102, 51),
};

namespace {

constexpr uint32_t RGB_BITS = 0xFFFFFF;
constexpr uint32_t KEPT_BITS = 0x7F000000;  // bits 24-30 of a caller's colour
// Largest difference per channel, inclusive, at which text still counts as too close to its
// background; all three channels must be within it.
constexpr int CONTRAST_DISTANCE = 20;

constexpr int HSL_MAX = 240;
// Hue runs round a circle, so 240 would be the same colour as 0 and 239 is the last distinct step.
// Saturation and luminosity are plain scales and do reach 240.
constexpr int HUE_MAX = 239;
constexpr int LUMINOSITY_MIDDLE = 120;
constexpr int PICKER_STEP = 5;

// Bitmap resources and the picker's geometry (screen pixels, inclusive bounds).
constexpr int FIELD_BITMAP = 259;
constexpr int SLIDER_MARK_BITMAP = 262;
constexpr int BANNER_BITMAP = 263;
constexpr int SLIDER_BITMAP = 264;
constexpr int FIELD_X = 103, FIELD_Y = 165, FIELD_SIZE = 330;
// The part of the field that takes clicks: the 330-pixel bitmap less a 4-pixel border on each
// side, so 103 + 4 = 107 up to 103 + 330 - 4 - 1 = 428.
constexpr int FIELD_LEFT = 107, FIELD_TOP = 169, FIELD_RIGHT = 428, FIELD_BOTTOM = 490;
constexpr int SLIDER_X = 34, SLIDER_Y = 234, SLIDER_WIDTH = 32, SLIDER_HEIGHT = 190;
// The clickable strip is wider than the gradient: its right edge, 80, is also the last column of
// the slider mark (66 + 15 - 1), so a press on the mark counts too. Its 182 rows, 238 to 419,
// cover luminosity 240 down to 0.
constexpr int SLIDER_LEFT = 38, SLIDER_TOP = 238, SLIDER_RIGHT = 80, SLIDER_BOTTOM = 419;
constexpr int GRADIENT_RIGHT = 60, GRADIENT_BOTTOM = 420, GRADIENT_LINES = 181;
constexpr int MARK_X = 66, MARK_WIDTH = 15, MARK_HEIGHT = 28, MARK_TIP = 13;
constexpr int BANNER_X = 103, BANNER_Y = 530, BANNER_WIDTH = 330, BANNER_HEIGHT = 32;
constexpr plat::RECT PREVIEW_BOX{107, 534, 429, 558};
constexpr int PREVIEW_FONT = 6;
constexpr int CROSS_HALF = 15;  // the cross-hair's area is 31 x 31 around its point
constexpr int CAPTION_FONT = 2;

// Menu keys and key types. The swatches are small key faces; the buttons the standard menu button.
constexpr int SWATCH_TYPE = 5;
constexpr int BUTTON_TYPE = 9;
constexpr int SWATCH_PITCH = 66;
constexpr int SWATCH_ROWS = 4, SWATCH_COLUMNS = 9;
constexpr int NUM_SHOWN_STD = SWATCH_ROWS * SWATCH_COLUMNS;
// One more custom colour is loaded and written back than the menus offer, so the sixth setting
// passes through a session without a swatch to change it.
constexpr int NUM_CUSTOM_COLOURS = 6;
constexpr int NUM_OFFERED_CUSTOM = 5;
constexpr uint8_t CUSTOM_KEY = 0x50;  // + custom colour index
constexpr int SWATCH_TOP = 146;
constexpr int PALETTE_CUSTOM_X = 5, PALETTE_CUSTOM_Y = 420;
constexpr int PICKER_CUSTOM_X = 445, PICKER_CUSTOM_Y = 436;
constexpr int PALETTE_PREVIEW_X = 620, PALETTE_PREVIEW_Y = 146;
// FILL / OUTLINE ends the third row of swatches, face to face with it, and is scanned with it.
constexpr int PALETTE_FILL_X = 620, PALETTE_FILL_Y = 262;
constexpr uint8_t PALETTE_FILL_KEY = 0x29;
constexpr uint8_t PALETTE_ADVANCED_KEY = 0x44;
constexpr uint8_t PALETTE_OK_CANCEL_KEY = 0x46;
constexpr uint8_t HUE_KEY = 0x05, SATURATION_KEY = 0x15, LUMINOSITY_KEY = 0x25;  // + 2: the up button
constexpr uint8_t COLOUR_PREVIEW_KEY = 0x45;                                     // row 4, column 5
constexpr uint8_t TOGGLE_KEY = 0x45;  // text mode, where key mode shows its preview key
constexpr uint8_t SAVE_CUSTOM_KEY = 0x46, PICKER_CANCEL_KEY = 0x47, PICKER_OK_KEY = 0x48;
// The palette menu: the standard colours, FILL/OUTLINE, OK/Cancel, then (more than 256 colours) the custom
// colours and Advanced Colors.
constexpr int FILL_ROW = NUM_SHOWN_STD;
// FILL/OUTLINE and OK/Cancel take rows 36 and 37, so the custom colours start at row 38.
// PaletteRowColour uses this border to tell the two colour sources apart, and BuildPaletteRows
// must push its rows in the same order.
constexpr int FIRST_CUSTOM_ROW = FILL_ROW + 2;
constexpr int LOW_COLOUR_PALETTE_ROWS = FIRST_CUSTOM_ROW;
constexpr int HIGH_COLOUR_PALETTE_ROWS = FIRST_CUSTOM_ROW + NUM_OFFERED_CUSTOM + 1;

// The state of the open picker. preview_kind 0 is key mode (colour is edited), else text mode (text or
// background is edited). chosen_row is the palette row chosen last, -1 none.
struct SPicker {
    // These three are what the marks and the numbers show. They are derived from the edited colour
    // when it is loaded or replaced, and the colour is computed from them after a step or a click,
    // so the two have to be updated together.
    int hue = 0;
    int saturation = 0;
    int luminosity = 0;
    // The colours may carry flag bits above the low 24; RgbOf strips them for drawing and WithRgb
    // keeps them when the RGB part changes.
    uint32_t colour = 0;
    uint32_t text = 0;
    uint32_t background = 0;
    bool editing_text = false;
    int preview_kind = 0;
    bool fill = true;
    bool advanced_ok = false;
    bool palette_ok = false;
    bool saving_custom = false;
    int chosen_row = -1;
    // Borrowed pointers: PickKeyColor stores its arguments here without copying them, so the
    // strings must stay valid while its menu runs.
    const char* icon_name = "";
    const char* label = "";
    std::array<uint32_t, NUM_CUSTOM_COLOURS> custom{};
    // Number of live CCustomColoursSession objects; only the change from 0 to 1 loads the settings
    // and only the change back to 0 stores them.
    int open_count = 0;
    // The screen under the cross-hair and the slider mark; the position -1 while nothing is saved.
    CSavedBitmap under_cross;
    int cross_x = -1, cross_y = -1;
    CSavedBitmap under_mark;
    int mark_y = -1;
};
// One shared instance, because menu handlers receive just an action and a key and have to find
// everything else here. The entry functions must therefore reset the fields they rely on before
// running a menu.
SPicker picker;

// Maps a zero-based index to its numbered setting, so index 0 is CustomColor1. Every index outside
// 0 to 4 ends at CustomColor6, so callers keep to 0 to 5.
CIntSetting& CustomColourSetting(int index) {
    switch (index) {
        case 0:
            return status.CustomColor1;
        case 1:
            return status.CustomColor2;
        case 2:
            return status.CustomColor3;
        case 3:
            return status.CustomColor4;
        case 4:
            return status.CustomColor5;
        default:
            return status.CustomColor6;
    }
}

// The custom colours are the settings' while no picker is open: read by the outermost picker, written back
// when it closes.
class CCustomColoursSession {
public:
    CCustomColoursSession() {
        if (picker.open_count++ > 0) return;
        for (int i = 0; i < NUM_CUSTOM_COLOURS; ++i)
            picker.custom[size_t(i)] = uint32_t(int(CustomColourSetting(i)));
    }
    // Runs on every way out of the entry functions, so a custom colour saved in the advanced
    // picker is kept even when the picker or the palette is then cancelled. The mask keeps flag
    // bits out of the settings.
    ~CCustomColoursSession() {
        if (--picker.open_count > 0) return;
        for (int i = 0; i < NUM_CUSTOM_COLOURS; ++i)
            CustomColourSetting(i).SetClamped(int(picker.custom[size_t(i)] & RGB_BITS));
    }
    CCustomColoursSession(const CCustomColoursSession&) = delete;
    CCustomColoursSession& operator=(const CCustomColoursSession&) = delete;
};

plat::COLORREF RgbOf(uint32_t colour) {
    return colour & RGB_BITS;
}

// Replaces the low 24 bits and keeps the top byte of the old value: colour 0x02FFFFFF with rgb
// 0x0000FF gives 0x020000FF.
uint32_t WithRgb(uint32_t colour, plat::COLORREF rgb) {
    return (colour & ~RGB_BITS) | (rgb & RGB_BITS);
}

// ---- the colour being edited and the HSL values ----

uint32_t& EditedColour() {
    if (picker.preview_kind == 0) return picker.colour;
    return picker.editing_text ? picker.text : picker.background;
}

// Only the HSL values change here. The colour keeps its exact RGB, so opening the picker and
// pressing OK without a change does not round it to the 240-step scale.
void TakeHslFromEditedColour() {
    const plat::COLORREF rgb = RgbOf(EditedColour());
    RgbToHsl240(plat::GetRed(rgb), plat::GetGreen(rgb), plat::GetBlue(rgb), &picker.hue, &picker.saturation,
                &picker.luminosity);
}

plat::COLORREF HslColour(int hue, int saturation, int luminosity) {
    int r = 0, g = 0, b = 0;
    HslToRgb240(hue, saturation, luminosity, &r, &g, &b);
    return plat::MakeRgb(r, g, b);
}

void SetEditedColourFromHsl() {
    EditedColour() = WithRgb(EditedColour(), HslColour(picker.hue, picker.saturation, picker.luminosity));
}

// ---- drawing ----

void SwatchText(int key, const char* text, plat::COLORREF colour) {
    // The fill flag is added for the drawing only; the colour held in the picker or the table is
    // not touched.
    DrawKeyText(key, SWATCH_TYPE, text, 1, colour | COLOUR_FILL_FLAG, 0);
}

void ButtonText(int key, int textId) {
    DrawKeyText(key, BUTTON_TYPE, TXT[textId], 1, plat::WHITE, 0);
}

// The caption spans the five offered swatches, 5 * 66 = 330 pixels, and is two pixels taller than
// its font.
void DrawCaption(int x, int y, int textId) {
    const plat::RECT rect{x, y, x + NUM_OFFERED_CUSTOM * SWATCH_PITCH, y + GetFontHeight(CAPTION_FONT) + 2};
    DrawTextInRect(KEY_AREA_GREY, plat::BLACK, CAPTION_FONT, TXT[textId], &rect,
                   plat::DT_SINGLELINE | plat::DT_VCENTER, -1);
}

void DrawCustomSwatch(int index) {
    char text[32];
    std::snprintf(text, sizeof text, TXT[TXT_CUSTOM_COLOR], index + 1);
    SwatchText(CUSTOM_KEY + index, text, RgbOf(picker.custom[size_t(index)]));
}

// A key as the chosen colour would show it; at (x, y), or at row 4, column 5 of the 5 x 9 grid when both
// are 0.
void DrawPreviewKey(int x, int y, uint32_t colour) {
    KeyDef key;
    key.kind = KEY_WITH_CONTENTS;
    key.prediction = PREDICT_NORMAL;
    key.type = 1;
    key.row = COLOUR_PREVIEW_KEY >> 4;
    key.column = COLOUR_PREVIEW_KEY & 0x0F;
    // The preview shows a key that is still being edited, so its face is kept out of the cache.
    key.bNoCache = 1;
    key.x = x;
    key.y = y;
    key.colour = RgbOf(colour) | (picker.fill ? KEY_COLOUR_TRANSPARENT : 0);
    std::snprintf(key.label, sizeof key.label, "%s", picker.label);
    std::snprintf(key.iconName, sizeof key.iconName, "%s", picker.icon_name);
    DrawKey(&key, 0, nullptr, 0);
}

void DrawTextPreview() {
    // The right and bottom edges of PREVIEW_BOX lie just outside it, as usual for a RECT, while
    // FillScreenRect includes its last pixel; hence the - 1 on both.
    FillScreenRect(PREVIEW_BOX.left, PREVIEW_BOX.top, PREVIEW_BOX.right - 1, PREVIEW_BOX.bottom - 1,
                   RgbOf(picker.background));
    // The preview texts follow one another from TXT_WORKSPACE_PREVIEW in the order of the text
    // preview kinds. Kinds start at 1 because 0 means key mode, so the kind less one is the
    // offset.
    DrawTextInRect(RgbOf(picker.background), RgbOf(picker.text), PREVIEW_FONT,
                   TXT[TXT_WORKSPACE_PREVIEW + picker.preview_kind - 1], &PREVIEW_BOX,
                   plat::DT_CENTER | plat::DT_SINGLELINE | plat::DT_VCENTER | plat::DT_TRANSPARENT_BACKGROUND,
                   -1);
}

void DrawPickerPreview() {
    if (picker.preview_kind == 0)
        DrawPreviewKey(0, 0, picker.colour);
    else
        DrawTextPreview();
}

// Paints one line per luminosity step from the bottom up: i = 0 is black at y 420, i = 90 has
// luminosity 240 * 90 / 181 = 119 at y 330. The colours depend on hue and saturation alone, so a
// luminosity change needs no redraw. The strip ends left of the slider mark and leaves it intact.
void DrawGradient() {
    CScreenLock lock;
    for (int i = 0; i < GRADIENT_LINES; ++i) {
        const int y = GRADIENT_BOTTOM - i;
        FillScreenRect(SLIDER_LEFT, y, GRADIENT_RIGHT, y,
                       HslColour(picker.hue, picker.saturation, HSL_MAX * i / GRADIENT_LINES), lock.m_hDC);
    }
    // The lines went straight to the locked surface, so the whole strip is reported once: 23
    // pixels wide, from y 240, 181 high.
    lock.Invalidate(SLIDER_LEFT, GRADIENT_BOTTOM - GRADIENT_LINES + 1, GRADIENT_RIGHT - SLIDER_LEFT + 1,
                    GRADIENT_LINES);
}

// Moves the cross-hair to the current hue (left to right) and saturation (bottom to top). The old
// spot must be restored before the new one is captured: where the two overlap, the capture would
// otherwise contain the old cross and paint it back later.
void PlaceCrossHair() {
    const int x = FIELD_LEFT + int(picker.hue * FIELD_PIXELS_PER_STEP);
    const int y = FIELD_BOTTOM + 1 - int(picker.saturation * FIELD_PIXELS_PER_STEP);
    if (picker.cross_x >= 0)
        picker.under_cross.Restore(picker.cross_x - CROSS_HALF, picker.cross_y - CROSS_HALF);
    picker.under_cross.Capture(x - CROSS_HALF, y - CROSS_HALF, 2 * CROSS_HALF + 1, 2 * CROSS_HALF + 1);
    picker.cross_x = x;
    picker.cross_y = y;
    // Four arms, each three pixels thick, that leave the centre open so the chosen point stays
    // visible. They reach 15 pixels out, exactly the edge of the captured square, so a restore
    // removes all of the cross.
    FillScreenRect(x - 1, y - 15, x + 1, y - 4, plat::BLACK);
    FillScreenRect(x - 1, y + 4, x + 1, y + 15, plat::BLACK);
    FillScreenRect(x - 15, y - 1, x - 4, y + 1, plat::BLACK);
    FillScreenRect(x + 4, y - 1, x + 15, y + 1, plat::BLACK);
}

void PlaceSliderMark() {
    // Luminosity 240 gives y 238, 120 gives 120 * 181 / 240 = 90 and so y 328, and 0 gives y 419.
    // OnPickerClick holds the reverse formula; the two must change together.
    const int middle = (HSL_MAX - picker.luminosity) * GRADIENT_LINES / HSL_MAX + SLIDER_TOP;
    if (picker.mark_y >= 0) picker.under_mark.Restore(MARK_X, picker.mark_y);
    // The mark's tip lies 13 pixels below the top of its bitmap, so the bitmap starts that much
    // higher to point at the computed line.
    picker.mark_y = middle - MARK_TIP;
    picker.under_mark.Capture(MARK_X, picker.mark_y, MARK_WIDTH, MARK_HEIGHT);
    DrawResourceBitmap(MARK_X, picker.mark_y, MARK_WIDTH, MARK_HEIGHT, SLIDER_MARK_BITMAP, 0, 0);
}

// Drops the saved pixels without painting them back. With the positions at -1 the next placing
// skips its restore, which is needed once the screen beneath has been redrawn or belongs to
// another menu.
void ForgetSavedAreas() {
    picker.under_cross = CSavedBitmap();
    picker.under_mark = CSavedBitmap();
    picker.cross_x = picker.cross_y = picker.mark_y = -1;
}

void DrawHslValues() {
    const int values[] = {picker.hue, picker.saturation, picker.luminosity};
    const uint8_t keys[] = {HUE_KEY, SATURATION_KEY, LUMINOSITY_KEY};
    for (size_t i = 0; i < std::size(keys); ++i)
        DrawKeyValue(keys[i], std::to_string(values[i]).c_str());
}

// The field, the slider and (text mode) the banner as the menu is drawn, with the marks on them.
void DrawPickerSurface() {
    DrawResourceBitmap(FIELD_X, FIELD_Y, FIELD_SIZE, FIELD_SIZE, FIELD_BITMAP, 0, 0);
    DrawResourceBitmap(SLIDER_X, SLIDER_Y, SLIDER_WIDTH, SLIDER_HEIGHT, SLIDER_BITMAP, 0, 0);
    if (picker.preview_kind)
        DrawResourceBitmap(BANNER_X, BANNER_Y, BANNER_WIDTH, BANNER_HEIGHT, BANNER_BITMAP, 0, 0);
    // Must come after the bitmaps and before the marks are placed: the areas saved earlier belong
    // to the previous drawing and would be pasted over the fresh one.
    ForgetSavedAreas();
    DrawGradient();
    PlaceCrossHair();
    PlaceSliderMark();
    DrawHslValues();
    DrawPickerPreview();
}

// ---- picker changes ----

void OnHueSaturationChanged() {
    PlaceCrossHair();
    DrawGradient();
    // At the ends of the scale every hue and saturation looks the same.
    if (picker.luminosity == 0 || picker.luminosity == HSL_MAX) {
        picker.luminosity = LUMINOSITY_MIDDLE;
        PlaceSliderMark();
    }
    SetEditedColourFromHsl();
    DrawHslValues();
    DrawPickerPreview();
}

void OnLuminosityChanged() {
    PlaceSliderMark();
    SetEditedColourFromHsl();
    DrawHslValues();
    DrawPickerPreview();
}

// The edited colour was replaced (a custom colour, the other text colour): the marks follow it.
void OnEditedColourReplaced() {
    // The HSL values come first, since the marks, the gradient and the numbers are all drawn from
    // them. The replaced colour itself is not recomputed, so it keeps its exact RGB.
    TakeHslFromEditedColour();
    PlaceCrossHair();
    DrawGradient();
    PlaceSliderMark();
    DrawHslValues();
    DrawPickerPreview();
}

void ShowTextModePrompt() {
    ShowPrompt(TXT[picker.editing_text ? TXT_SELECT_TEXT_COLOR : TXT_SELECT_BACKGROUND_COLOR]);
}

void ShowPickerPrompt() {
    if (picker.preview_kind)
        ShowTextModePrompt();
    else
        ShowPrompt(TXT[TXT_ADVANCED_COLORS]);
}

// ---- advanced picker items ----

// The six arrows: hue, saturation and luminosity (by the key's row) down (left) and up (right).
void OnPickerStep(int action, int key) {
    plat::CScopedLock lock(timer_cs);  // the touch handling's OnPickerClick shares the picker state
    // The key holds the row in its high four bits and the column in its low four. Key 0x17 is row
    // 1, column 7: saturation, up, so the value rises by 5. Column 5 is the down button in all
    // three rows.
    const int row = key >> 4;
    const bool up = (key & 0x0F) != (HUE_KEY & 0x0F);
    if (action == MENU_DRAW) {
        // Every arrow is asked to draw, but the field, slider and preview are painted for the
        // first one only, so the surface is drawn once per menu drawing.
        if (row == 0 && !up) DrawPickerSurface();
        return;
    }
    // The values are clamped, not wrapped: from hue 237 a step up gives 239, and another step up
    // stays there.
    const int step = up ? PICKER_STEP : -PICKER_STEP;
    if (row == 0) {
        picker.hue = std::clamp(picker.hue + step, 0, HUE_MAX);
        OnHueSaturationChanged();
    } else if (row == 1) {
        picker.saturation = std::clamp(picker.saturation + step, 0, HSL_MAX);
        OnHueSaturationChanged();
    } else {
        picker.luminosity = std::clamp(picker.luminosity + step, 0, HSL_MAX);
        OnLuminosityChanged();
    }
}

void OnPickerCustom(int action, int key) {
    plat::CScopedLock lock(timer_cs);  // the touch handling's OnPickerClick shares the picker state
    const int index = key - CUSTOM_KEY;
    if (action == MENU_DRAW) {
        if (index == 0) DrawCaption(PICKER_CUSTOM_X, PICKER_CUSTOM_Y - 16, TXT_MY_CUSTOM_COLORS);
        DrawCustomSwatch(index);
        return;
    }
    // After the save button the next swatch pressed receives the edited colour instead of
    // supplying one. The flag is cleared at once, so the swatch after that selects again.
    if (picker.saving_custom) {
        picker.saving_custom = false;
        picker.custom[size_t(index)] = RgbOf(EditedColour());
        DrawCustomSwatch(index);
        ShowPickerPrompt();
        return;
    }
    EditedColour() = WithRgb(EditedColour(), RgbOf(picker.custom[size_t(index)]));
    OnEditedColourReplaced();
}

void OnSaveCustom(int action, int) {
    if (action == MENU_DRAW) return;
    // Stores nothing yet; it only changes what the next press in OnPickerCustom means. The flag
    // stays set until then or until the advanced picker is started again.
    picker.saving_custom = true;
    ShowPrompt(TXT[TXT_CHOOSE_A_CUSTOM_COLOR]);
}

void OnPickerOk(int action, int) {
    if (action == MENU_DRAW) return;
    picker.advanced_ok = true;
    in_menu = 0;
}

void OnPickerCancel(int action, int) {
    if (action != MENU_DRAW) in_menu = 0;
}

void OnTextBackgroundToggle(int action, int key) {
    plat::CScopedLock lock(timer_cs);  // the touch handling's OnPickerClick shares the picker state
    if (action != MENU_DRAW) {
        // The switch comes before the redraw because EditedColour, and with it the HSL values and
        // marks, follows editing_text. The colour left behind keeps its edits.
        picker.editing_text = !picker.editing_text;
        ShowTextModePrompt();
        OnEditedColourReplaced();
    }
    // Runs for drawing as well as for a press, so the button names the colour being edited from
    // the start.
    ButtonText(key, picker.editing_text ? TXT_TEXT_COLOR : TXT_BACKGROUND_COLOR);
}

MenuItem PickerButton(MenuHandler handler, uint8_t key, int textId, int titleId = -1) {
    return MenuItem{handler, titleId, 1, key, BUTTON_TYPE, textId, 0, 0, 0, 0, 0};
}

MenuItem Swatch(MenuHandler handler, uint8_t key, int x, int y) {
    return MenuItem{handler, -1, 1, key, SWATCH_TYPE, 0, 0, x, y, 0, 0};
}

// Key mode: 14 rows; text mode: 15, the last choosing which colour is edited.
std::vector<MenuItem> BuildPickerRows(bool bTextMode) {
    std::vector<MenuItem> rows = {
        PickerButton(OnPickerStep, HUE_KEY, TXT_ARROW_DOWN, TXT_HUE),
        PickerButton(OnPickerStep, HUE_KEY + 2, TXT_ARROW_UP),
        PickerButton(OnPickerStep, SATURATION_KEY, TXT_ARROW_DOWN, TXT_SATURATION),
        PickerButton(OnPickerStep, SATURATION_KEY + 2, TXT_ARROW_UP),
        PickerButton(OnPickerStep, LUMINOSITY_KEY, TXT_ARROW_DOWN, TXT_LUMINOSITY),
        PickerButton(OnPickerStep, LUMINOSITY_KEY + 2, TXT_ARROW_UP),
    };
    for (int i = 0; i < NUM_OFFERED_CUSTOM; ++i)
        rows.push_back(Swatch(OnPickerCustom, uint8_t(CUSTOM_KEY + i), PICKER_CUSTOM_X + i * SWATCH_PITCH,
                              PICKER_CUSTOM_Y));
    rows.push_back(PickerButton(OnSaveCustom, SAVE_CUSTOM_KEY, TXT_SAVE_NEW_CUSTOM_COLOR));
    rows.push_back(PickerButton(OnPickerOk, PICKER_OK_KEY, TXT_OK));
    rows.push_back(PickerButton(OnPickerCancel, PICKER_CANCEL_KEY, TXT_CANCEL));
    if (bTextMode) rows.push_back(PickerButton(OnTextBackgroundToggle, TOGGLE_KEY, TXT_BACKGROUND_COLOR));
    return rows;
}

// Runs the advanced picker on the colour(s) in picker; true when closed with OK (the colours then hold the
// choice), false with the colours as they were.
bool RunAdvancedPicker(int previewKind) {
    // All three colours are saved because the handlers edit them in place, and Cancel or any other
    // way of closing puts them back. Custom colours are not part of this and stay changed.
    const uint32_t colour = picker.colour, text = picker.text, background = picker.background;
    picker.preview_kind = previewKind;
    picker.editing_text = false;
    picker.saving_custom = false;
    picker.advanced_ok = false;
    // Needs preview_kind and editing_text as set above, since they decide which colour is read.
    // Text mode therefore starts with the background.
    TakeHslFromEditedColour();
    const std::vector<MenuItem> rows = BuildPickerRows(previewKind != 0);
    // The header points into the vector, so rows must outlive RunMenu and must not grow after this
    // line.
    const MenuHeader menu{MENU_ID_ADVANCED_COLORS, rows.data()};
    {
        // The braces end the hook's life before the saved areas are dropped below, so it covers
        // only the time the menu runs.
        MenuPointerHookScope hook(OnPickerClick);
        const char* title = TXT[previewKind ? TXT_SELECT_BACKGROUND_COLOR : TXT_ADVANCED_COLORS];
        RunMenu(&menu, int(rows.size()), title, 0, 1, 0);
    }
    ForgetSavedAreas();
    if (!picker.advanced_ok) {
        picker.colour = colour;
        picker.text = text;
        picker.background = background;
    }
    return picker.advanced_ok;
}

// ---- key palette items ----

uint32_t PaletteRowColour(int row) {
    // The row passed is 0 to 35 for a swatch or 38 and up for a custom colour: row 40 gives custom
    // colour index 2. Rows 36 and 37 are buttons and are not stored in chosen_row.
    if (row < FIRST_CUSTOM_ROW) return std_key_colours[row];
    return picker.custom[size_t(row - FIRST_CUSTOM_ROW)];
}

// The colour the palette would give now.
uint32_t ShownKeyColour() {
    return picker.chosen_row >= 0 ? WithRgb(picker.colour, PaletteRowColour(picker.chosen_row))
                                  : picker.colour;
}

void DrawPalettePreview() {
    DrawPreviewKey(PALETTE_PREVIEW_X, PALETTE_PREVIEW_Y, ShownKeyColour());
}

// Row r, column c of the swatches shows standard colour r + 4c; the item's key is r << 4 | c.
void OnStdColour(int action, int key) {
    const int index = (key >> 4) + SWATCH_ROWS * (key & 0x0F);
    if (action == MENU_DRAW) {
        SwatchText(key, "", RgbOf(std_key_colours[index]));
        return;
    }
    // Only the row is remembered; picker.colour stays as it was until the choice is read through
    // ShownKeyColour or at the end of PickKeyColor.
    picker.chosen_row = index;
    DrawPalettePreview();
}

void OnPaletteCustom(int action, int key) {
    const int index = key - CUSTOM_KEY;
    if (action == MENU_DRAW) {
        if (index == 0) DrawCaption(PALETTE_CUSTOM_X, PALETTE_CUSTOM_Y - 16, TXT_MY_CUSTOM_COLORS);
        DrawCustomSwatch(index);
        return;
    }
    picker.chosen_row = FIRST_CUSTOM_ROW + index;
    DrawPalettePreview();
}

void OnFillToggle(int action, int key) {
    if (action != MENU_DRAW) picker.fill = !picker.fill;
    ButtonText(key, picker.fill ? TXT_FILL : TXT_OUTLINE);
    // Also runs when the menu is drawn, which is what puts the preview key on the screen before
    // anything is chosen.
    DrawPalettePreview();
}

// OK on the left-hand button, Cancel on the right-hand one.
void OnPaletteOkCancel(int action, int) {
    if (action == MENU_DRAW) return;
    picker.palette_ok = action == MENU_SELECT;  // Cancel on the left, OK on the right
    in_menu = 0;
}

void OnAdvancedColors(int action, int) {
    if (action == MENU_DRAW) return;
    const uint32_t colour = picker.colour;
    // The advanced picker starts from the colour now shown, so a swatch just chosen can be
    // refined. After OK the row is reset to -1, or it would hide the new colour; after Cancel the
    // earlier colour returns and the row still counts.
    picker.colour = ShownKeyColour();
    if (RunAdvancedPicker(0))
        picker.chosen_row = -1;
    else
        picker.colour = colour;
    picker.preview_kind = 0;
    // The advanced menu used the same screen area, so the palette has to be drawn again.
    RefreshMenuScreen();
}

std::vector<MenuItem> BuildPaletteRows() {
    std::vector<MenuItem> rows;
    for (int index = 0; index < NUM_SHOWN_STD; ++index) {
        // The reverse of the sum in OnStdColour: index 5 is row 1, column 1, key 0x11, and there 1
        // + 4 * 1 gives 5 again. Both must change together if the palette's shape does.
        const int row = index % SWATCH_ROWS, column = index / SWATCH_ROWS;
        rows.push_back(Swatch(OnStdColour, uint8_t(row << 4 | column),
                              KEY_AREA_LEFT_PX + column * SWATCH_PITCH, SWATCH_TOP + row * SWATCH_PITCH));
    }
    MenuItem fill = PickerButton(OnFillToggle, PALETTE_FILL_KEY, TXT_FILL);
    fill.x = PALETTE_FILL_X;
    fill.y = PALETTE_FILL_Y;
    rows.push_back(fill);
    rows.push_back(MenuItem{OnPaletteOkCancel, -1, 2, PALETTE_OK_CANCEL_KEY, SM_MENU_KEY, TXT_CANCEL, TXT_OK,
                            0, 0, 0, 0});
    for (int i = 0; i < NUM_OFFERED_CUSTOM; ++i)
        rows.push_back(Swatch(OnPaletteCustom, uint8_t(CUSTOM_KEY + i), PALETTE_CUSTOM_X + i * SWATCH_PITCH,
                              PALETTE_CUSTOM_Y));
    rows.push_back(PickerButton(OnAdvancedColors, PALETTE_ADVANCED_KEY, TXT_ADVANCED_COLORS));
    return rows;
}

}  // namespace

// Runs the palette for one key. Returns 1 with *colour replaced, or 0 with *colour untouched, both
// on Cancel and on OK without a change. A null icon name or label is shown as empty.
int PickKeyColor(const char* iconName, const char* label, int* colour) {
    CCustomColoursSession custom_colours;
    const uint32_t old = uint32_t(*colour);
    picker.colour = old;
    picker.fill = (old & COLOUR_FILL_FLAG) || RgbOf(old) == plat::WHITE;  // a white key counts as fill
    // Taken after the white rule, so confirming an unflagged white key without touching anything
    // is not mistaken for a switch to FILL.
    const bool fill_before = picker.fill;
    picker.preview_kind = 0;
    picker.chosen_row = -1;
    picker.advanced_ok = false;
    picker.palette_ok = false;
    picker.icon_name = iconName ? iconName : "";
    picker.label = label ? label : "";
    const std::vector<MenuItem> rows = BuildPaletteRows();
    const MenuHeader menu{MENU_ID_KEY_COLOR, rows.data()};
    // All 44 rows are always built; with few colours only the first 38 are passed, which cuts off
    // the custom colours and Advanced Colors at the end.
    RunMenuById(&menu, high_colour ? HIGH_COLOUR_PALETTE_ROWS : LOW_COLOUR_PALETTE_ROWS, TXT_SELECT_KEY_COLOR,
                0, 1, 0);
    if (!picker.palette_ok) return 0;
    // A palette row comes first. With no new colour, a changed fill state alone still counts as a
    // result and keeps the old RGB. When none of the cases applies, the caller's value is left
    // alone.
    plat::COLORREF chosen = 0;
    if (picker.chosen_row >= 0)
        chosen = RgbOf(PaletteRowColour(picker.chosen_row));
    else if (picker.advanced_ok)
        chosen = RgbOf(picker.colour);
    else if (picker.fill != fill_before)
        chosen = RgbOf(old);  // only OUTLINE / FILL changed
    else
        return 0;
    *colour = int(chosen | (old & KEPT_BITS) | (picker.fill ? COLOUR_FILL_FLAG : 0));
    return 1;
}

int PickTextColors(int kind, int* background, int* text) {
    // Without high colour a plain menu replaces the picker. It takes the text colour first and the
    // background second, the reverse of this function's own order.
    if (!high_colour) return ChooseTextColorsFromMenu(text, background);
    // A kind outside the range must not reach the picker: 0 would switch it to key mode, and a
    // larger one would pick the wrong preview text.
    if (!ZEPH_ASSERT(kind >= TEXT_PREVIEW_WORKSPACE && kind <= TEXT_PREVIEW_PREDICTION))
        kind = TEXT_PREVIEW_WORKSPACE;
    CCustomColoursSession custom_colours;
    picker.text = uint32_t(*text);
    picker.background = uint32_t(*background);
    if (!RunAdvancedPicker(kind)) return 0;
    int new_text = int(picker.text), new_background = int(picker.background);
    // Only the text colour can change here, so the chosen background always wins. The work is done
    // on copies, and the caller's values are written just once, after OK.
    AdjustTextContrast(&new_text, &new_background);
    *text = int(uint32_t(new_text) & ~COLOUR_FILL_FLAG);
    *background = int(uint32_t(new_background) & ~COLOUR_FILL_FLAG);
    return 1;
}

// Replaces the text colour when it could hardly be told from the background. Text (100, 100, 100)
// on (120, 90, 110) differs by 20, 10 and 10 and is replaced; on (121, 100, 100) one channel
// differs by 21 and the text stays. A replaced colour keeps its bits 24 to 30.
void AdjustTextContrast(int* text, const int* background) {
    const plat::COLORREF fg = RgbOf(uint32_t(*text)), bg = RgbOf(uint32_t(*background));
    const bool close = std::abs(plat::GetRed(fg) - plat::GetRed(bg)) <= CONTRAST_DISTANCE &&
                       std::abs(plat::GetGreen(fg) - plat::GetGreen(bg)) <= CONTRAST_DISTANCE &&
                       std::abs(plat::GetBlue(fg) - plat::GetBlue(bg)) <= CONTRAST_DISTANCE;
    if (close) *text = int((uint32_t(*text) & KEPT_BITS) | GetContrastColor(bg));
}

// Returns 1 when the point lies on the field or the slider, so the press is used up, and 0 for all
// other points. Bounds are inclusive.
int OnPickerClick(int x, int y) {
    if (x >= FIELD_LEFT && x <= FIELD_RIGHT && y >= FIELD_TOP && y <= FIELD_BOTTOM) {
        const int hue = int((x - FIELD_LEFT) / FIELD_PIXELS_PER_STEP);
        // The top of the field is full saturation, so the distance from the top is subtracted;
        // PlaceCrossHair counts up from the bottom to match.
        const int saturation = HSL_MAX - int((y - FIELD_TOP) / FIELD_PIXELS_PER_STEP);
        if (!ZEPH_ASSERT(hue >= 0 && hue <= HSL_MAX) ||
            !ZEPH_ASSERT(saturation >= 0 && saturation <= HSL_MAX))
            return 1;
        picker.hue = hue;
        picker.saturation = saturation;
        OnHueSaturationChanged();
        return 1;
    }
    if (x >= SLIDER_LEFT && x <= SLIDER_RIGHT && y >= SLIDER_TOP && y <= SLIDER_BOTTOM) {
        // The first term is zero or negative: y 238 gives 240, y 419 gives -240 + 240 = 0, and y
        // 328 gives -119 + 240 = 121. Division drops the fraction, so a click can differ by a step
        // from the value whose mark stands there.
        const int luminosity = (SLIDER_TOP - y) * HSL_MAX / GRADIENT_LINES + HSL_MAX;
        if (!ZEPH_ASSERT(luminosity >= 0 && luminosity <= HSL_MAX)) return 1;
        picker.luminosity = luminosity;
        OnLuminosityChanged();
        return 1;
    }
    return 0;
}

void RgbToHsl(double r, double g, double b, double* h, double* s, double* l) {
    const double max = std::fmax(r, std::fmax(g, b));
    const double min = std::fmin(r, std::fmin(g, b));
    *h = *s = 0;
    *l = (max + min) / 2;
    // Leaves before max + min, which is 0 for black, is used as a divisor.
    if (*l <= 0) return;
    const double d = max - min;
    // Greys have no hue, and d is a divisor below. White leaves here too, for which 2 - max - min
    // would be 0.
    if (d <= 0) return;
    *s = *l <= 0.5 ? d / (max + min) : d / (2 - max - min);
    const double rc = (max - r) / d, gc = (max - g) / d, bc = (max - b) / d;
    double hue = 0;
    // Exact comparison works because max and min are copies of the channels. Pure red takes the
    // first case with bc = 1, so its hue is 6 sixths and h comes out as 1, not 0; RgbToHsl240
    // folds that back.
    if (r == max)
        hue = g == min ? 5 + bc : 1 - gc;
    else if (g == max)
        hue = b == min ? 1 + rc : 3 - bc;
    else
        hue = r == min ? 3 + gc : 5 - rc;
    *h = hue / 6;
}

void HslToRgb(double h, double s, double l, double* r, double* g, double* b) {
    // v is the largest channel of the result and m, below, the smallest. In each sixth of the
    // circle one channel is v, one is m, and the third moves between them.
    const double v = l <= 0.5 ? l * (1 + s) : l + s - l * s;
    // Black leaves here, since v is a divisor below.
    if (v <= 0) {
        *r = *g = *b = 0;
        return;
    }
    const double m = 2 * l - v;
    const double sv = (v - m) / v;
    const double hx = 6 * h;
    const int sextant = int(hx);
    const double fract = hx - sextant;
    // Equals (v - m) * fract, the distance covered within the sixth: mid1 climbs from m and mid2
    // falls from v. For h = 20 / 240, s = 1, l = 0.5 the sextant is 0 and fract 0.5, giving (1,
    // 0.5, 0).
    const double vsf = v * sv * fract;
    const double mid1 = m + vsf, mid2 = v - vsf;
    // The remainder makes h = 1 land in case 0 with fract 0, the same red as h = 0.
    switch (sextant % 6) {
        case 0:
            *r = v, *g = mid1, *b = m;
            break;
        case 1:
            *r = mid2, *g = v, *b = m;
            break;
        case 2:
            *r = m, *g = v, *b = mid1;
            break;
        case 3:
            *r = m, *g = mid2, *b = v;
            break;
        case 4:
            *r = mid1, *g = m, *b = v;
            break;
        default:
            *r = v, *g = m, *b = mid2;
            break;
    }
}

void RgbToHsl240(int r, int g, int b, int* h, int* s, int* l) {
    double hue = 0, saturation = 0, luminosity = 0;
    RgbToHsl(r / 255.0, g / 255.0, b / 255.0, &hue, &saturation, &luminosity);
    *h = RoundToInt(hue * HSL_MAX);
    // Pure red arrives as 240 and becomes 0, as do hues that round up to 240, so the result stays
    // within 0 to HUE_MAX.
    if (*h >= HSL_MAX) *h = 0;
    *s = RoundToInt(saturation * HSL_MAX);
    *l = RoundToInt(luminosity * HSL_MAX);
}

void HslToRgb240(int h, int s, int l, int* r, int* g, int* b) {
    // OnPickerClick accepts a hue of 240 at the right edge of the field; it means the same red as
    // 0.
    if (h >= HSL_MAX) h = 0;
    double red = 0, green = 0, blue = 0;
    HslToRgb(double(h) / HSL_MAX, double(s) / HSL_MAX, double(l) / HSL_MAX, &red, &green, &blue);
    *r = RoundToInt(red * 255);
    *g = RoundToInt(green * 255);
    *b = RoundToInt(blue * 255);
}

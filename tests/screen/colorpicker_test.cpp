// The colour picker: the colour conversions, the text contrast rule, and scripted runs of the key palette and
// the advanced picker (clicks on swatches, on the colour field and on the luminosity slider).
#include "screen/colorpicker.h"
#include "runtime/globals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

#include "app/main.h"
#include "base/Settings.h"
#include "base/txt_ids.h"
#include "platform/window_input.h"
#include "runtime/keyqueue.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "tests/support/device_script.h"

namespace {

using testsupport::CDeviceScript;

TEST(ColourConversionTest, PrimaryMixedAndGreyColoursMeetTheirPickerValuesBothWays) {
    struct SCase {
        int r, g, b, h, s, l;
    };
    const SCase cases[] = {
        {255, 0, 0, 0, 240, 120},    {0, 255, 0, 80, 240, 120},    {0, 0, 255, 160, 240, 120},
        {255, 255, 0, 40, 240, 120}, {0, 255, 255, 120, 240, 120}, {255, 0, 255, 200, 240, 120},
        {128, 0, 0, 0, 240, 60},     {0, 0, 0, 0, 0, 0},           {255, 255, 255, 0, 0, 240},
        {128, 128, 128, 0, 0, 120},
    };
    for (const SCase& c : cases) {
        int h = -1, s = -1, l = -1;
        RgbToHsl240(c.r, c.g, c.b, &h, &s, &l);
        EXPECT_EQ(h, c.h) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(s, c.s) << c.r << "," << c.g << "," << c.b;
        EXPECT_EQ(l, c.l) << c.r << "," << c.g << "," << c.b;
        int r = -1, g = -1, b = -1;
        HslToRgb240(c.h, c.s, c.l, &r, &g, &b);
        EXPECT_EQ(r, c.r) << c.h << "," << c.s << "," << c.l;
        EXPECT_EQ(g, c.g) << c.h << "," << c.s << "," << c.l;
        EXPECT_EQ(b, c.b) << c.h << "," << c.s << "," << c.l;
    }
}

TEST(ColourConversionTest, AHueOf240OrMoreIsRed) {
    for (int hue : {240, 300}) {
        int r = -1, g = -1, b = -1;
        HslToRgb240(hue, 240, 120, &r, &g, &b);
        EXPECT_EQ(r, 255) << hue;
        EXPECT_EQ(g, 0) << hue;
        EXPECT_EQ(b, 0) << hue;
    }
}

// The 0..240 scales are coarser than 0..255: a colour comes back within the rounding of one step.
TEST(ColourConversionTest, ColoursComeBackCloseThroughThePickerScales) {
    constexpr int TOLERANCE = 3;
    int worst = 0;
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                int h = 0, s = 0, l = 0, r2 = 0, g2 = 0, b2 = 0;
                RgbToHsl240(r, g, b, &h, &s, &l);
                ASSERT_TRUE(h >= 0 && h < 240 && s >= 0 && s <= 240 && l >= 0 && l <= 240) << r << g << b;
                HslToRgb240(h, s, l, &r2, &g2, &b2);
                const int error = std::max({std::abs(r - r2), std::abs(g - g2), std::abs(b - b2)});
                EXPECT_LE(error, TOLERANCE)
                    << r << "," << g << "," << b << " -> " << h << "," << s << "," << l;
                worst = std::max(worst, error);
            }
    EXPECT_GT(worst, 0) << "the scales do lose precision";
}

TEST(ColourContrastTest, TextTooCloseToItsBackgroundTakesTheContrastColour) {
    struct SCase {
        int text, background, expected;
    };
    const SCase cases[] = {
        {0x0A0A0A, 0x000000, 0xFFFFFF},      // within 10 on black: white
        {0x141414, 0x000000, 0xFFFFFF},      // 20 is still too close
        {0x0A0A15, 0x000000, 0x0A0A15},      // red 21 away: readable
        {0xF0F0F0, 0xFFFFFF, 0x000000},      // on white: black
        {0x000000, 0xFFFFFF, 0x000000},      // far apart: kept
        {0x7F0A0A0A, 0x000000, 0x7FFFFFFF},  // bits 24-30 kept
    };
    for (const SCase& c : cases) {
        int text = c.text;
        AdjustTextContrast(&text, &c.background);
        EXPECT_EQ(text, c.expected) << std::hex << c.text << " on " << c.background;
    }
}

// Screen points of the menus: the swatch of standard colour index (row index % 4, column index / 4), the
// palette's OK and Cancel, the advanced picker's OK.
constexpr int SWATCH_CENTRE = 30;
int SwatchX(int index) {
    return 5 + (index / 4) * 66 + SWATCH_CENTRE;
}
int SwatchY(int index) {
    return 146 + (index % 4) * 66 + SWATCH_CENTRE;
}
constexpr int PALETTE_OK_X = 709 + 40, PALETTE_CANCEL_X = 533 + 40, BOTTOM_ROW_Y = 510 + 40;
constexpr int PICKER_OK_X = 709 + 40;

class ColourPickerTest : public testing::Test {
protected:
    void TearDown() override {
        high_colour = 1;
        in_menu = 0;
        menutab = nullptr;
        menuitems = 0;
    }
    // Clicks at the menu's first wait, one after the other.
    void ClickAtMenu(std::initializer_list<std::pair<int, int>> points) {
        device.WhenWaiting([this, points = std::vector<std::pair<int, int>>(points)] {
            for (const auto& [x, y] : points)
                device.Click(x, y);
        });
    }

    CDeviceScript device;
};

TEST_F(ColourPickerTest, TheKeyPaletteHas44RowsWithTheAdvancedPickerAnd38Without) {
    for (int high : {1, 0}) {
        high_colour = high;
        int rows = 0, advanced = -2;
        device.WhenWaiting([&] {
            rows = menuitems;
            advanced = FindMenuItemByLabel(TXT_ADVANCED_COLORS);
        });
        int colour = 0x123456;
        EXPECT_EQ(PickKeyColor("", "Hi", &colour), 0) << "the menu ended without OK";
        EXPECT_EQ(colour, 0x123456);
        EXPECT_EQ(rows, high ? 44 : 38);
        EXPECT_EQ(advanced >= 0, high == 1);
    }
}

TEST_F(ColourPickerTest, AStandardColourChosenForAKeyIsStoredWithItsFillFlagAndCancelKeepsTheOld) {
    constexpr int KEY = 0x12;
    constexpr int RED = 6;
    KeyRecord& key = key_table[KEY];
    key.Color.SetClamped(0x00FF00);
    key.Transparent.SetClamped(0);
    const auto pick = [&] {
        int colour = int(key.Color) | (key.Transparent ? int(COLOUR_FILL_FLAG) : 0) | 0x05000000;
        const int chosen = PickKeyColor(key.IconFile, key.IconName, &colour);
        if (chosen) {
            key.Color.SetClamped(colour & 0xFFFFFF);
            key.Transparent.SetClamped(colour < 0 ? 1 : 0);
            EXPECT_EQ(colour & 0x7F000000, 0x05000000) << "bits 24-30 are kept";
        }
        return chosen;
    };

    ClickAtMenu({{SwatchX(RED), SwatchY(RED)}, {PALETTE_CANCEL_X, BOTTOM_ROW_Y}});
    EXPECT_EQ(pick(), 0);
    EXPECT_EQ(key.Color, 0x00FF00);

    ClickAtMenu({{SwatchX(RED), SwatchY(RED)}, {PALETTE_OK_X, BOTTOM_ROW_Y}});
    EXPECT_EQ(pick(), 1);
    EXPECT_EQ(uint32_t(int(key.Color)), std_key_colours[RED]);
    EXPECT_EQ(key.Transparent, 0) << "an outlined key stays outlined";
}

// Advanced Colors is chosen from inside the palette's wait, so that the picker's own wait gets its clicks.
TEST_F(ColourPickerTest, TheAdvancedPickersColourIsTheKeyColourWithTheFillFlag) {
    device.WhenWaiting([this] {
        device.WhenWaiting([this] {
            device.Click(107, 490);  // hue 0, saturation 1
            device.Click(PICKER_OK_X, BOTTOM_ROW_Y);
        });
        const MenuItem& row = menutab->menu_ptr[FindMenuItemByLabel(TXT_ADVANCED_COLORS)];
        row.opt_fn(MENU_SELECT, row.key);
        device.Click(PALETTE_OK_X, BOTTOM_ROW_Y);
    });
    int colour = 0x8000FF00;  // green (luminosity 120), fill
    ASSERT_EQ(PickKeyColor("TEXTICON", "Go", &colour), 1);
    int r = 0, g = 0, b = 0;
    HslToRgb240(0, 1, 120, &r, &g, &b);
    EXPECT_EQ(uint32_t(colour), plat::MakeRgb(r, g, b) | COLOUR_FILL_FLAG);
}

// A click in the colour field or the slider of the text picker sets the background colour (edited first);
// the cross-hair's move out of luminosity 240 (white) brings it to 120.
TEST_F(ColourPickerTest, ClicksInTheFieldAndSliderChooseHueSaturationAndLuminosity) {
    struct SCase {
        std::initializer_list<std::pair<int, int>> clicks;
        int hue, saturation, luminosity;
    };
    const SCase cases[] = {
        {{{107, 490}}, 0, 1, 120},                 // the field's bottom-left corner
        {{{428, 169}}, 239, 240, 120},             // its top-right corner
        {{{250, 300}, {50, 238}}, 106, 143, 240},  // then the top of the slider
        {{{250, 300}, {50, 419}}, 106, 143, 0},    // its bottom
        {{{250, 300}, {90, 300}}, 106, 143, 120},  // beside the slider: nothing
    };
    for (const SCase& c : cases) {
        std::vector<std::pair<int, int>> points(c.clicks);
        points.emplace_back(PICKER_OK_X, BOTTOM_ROW_Y);
        device.WhenWaiting([this, points] {
            for (const auto& [x, y] : points)
                device.Click(x, y);
        });
        int background = 0xFFFFFF, text = 0x000000;
        ASSERT_EQ(PickTextColors(TEXT_PREVIEW_NOTEBOOK, &background, &text), 1);
        int r = 0, g = 0, b = 0;
        HslToRgb240(c.hue, c.saturation, c.luminosity, &r, &g, &b);
        int expected_text = 0;
        const int expected = int(plat::MakeRgb(r, g, b));
        AdjustTextContrast(&expected_text, &expected);
        EXPECT_EQ(background, expected) << c.clicks.begin()->first << "," << c.clicks.begin()->second;
        EXPECT_EQ(text, expected_text);
    }
}

TEST_F(ColourPickerTest, CancelOfTheTextPickerKeepsBothColoursAndFewColoursGoToThePredictionPalette) {
    device.WhenWaiting([this] {
        device.Click(200, 200);
        device.Click(621 + 40, BOTTOM_ROW_Y);  // Cancel
    });
    int background = 0x123456, text = 0x654321;
    EXPECT_EQ(PickTextColors(TEXT_PREVIEW_WORKSPACE, &background, &text), 0);
    EXPECT_EQ(background, 0x123456);
    EXPECT_EQ(text, 0x654321);

    high_colour = 0;
    int menus_opened = 0;
    device.WhenWaiting([&menus_opened] { menus_opened += in_menu; });
    EXPECT_EQ(PickTextColors(TEXT_PREVIEW_WORKSPACE, &background, &text), 0);
    EXPECT_GT(menus_opened, 0) << "with 256 colours the prediction bar's palette menu is asked";
    EXPECT_EQ(background, 0x123456);
}

// OK without a touch keeps the colours the picker opened on (the message window's own, not the last picked).
TEST_F(ColourPickerTest, OkWithoutATouchKeepsTheColoursThePickerOpenedOn) {
    for (const int kind : {TEXT_PREVIEW_WORKSPACE, TEXT_PREVIEW_NOTEBOOK}) {
        for (const auto& [start_background, start_text] :
             {std::pair{int(status.WkspBgColor), int(status.WkspFgColor)}, std::pair{0x123456, 0xFFFFFF},
              std::pair{0xFFFFFF, 0x000000}}) {
            device.WhenWaiting([this] { device.Click(PICKER_OK_X, BOTTOM_ROW_Y); });
            int background = start_background, text = start_text;
            ASSERT_EQ(PickTextColors(kind, &background, &text), 1);
            EXPECT_EQ(background, start_background) << kind;
            EXPECT_EQ(text, start_text) << kind;
        }
    }
}

// The touch that opened the picker (a menu row where the colour field now lies) ends there: its release picks
// no colour.
TEST_F(ColourPickerTest, TheReleaseOfTheTouchThatOpenedThePickerPicksNoColour) {
    device.WhenWaiting([this] {
        plat::InjectMouseButton(250.5, 300.5, false, false);
        device.Tick();
        device.Click(PICKER_OK_X, BOTTOM_ROW_Y);
    });
    plat::InjectMouseButton(250.5, 300.5, false, true);  // the press that chose the row
    device.Tick();
    FlushKeyQueue();
    int background = 0xFFFFFF, text = 0x000000;
    ASSERT_EQ(PickTextColors(TEXT_PREVIEW_WORKSPACE, &background, &text), 1);
    EXPECT_EQ(background, 0xFFFFFF);
    EXPECT_EQ(text, 0x000000);
}

// A colour kept as a custom colour is there in the next picker and in the settings.
TEST_F(ColourPickerTest, SaveNewCustomColorKeepsThePickersColourInTheChosenSlot) {
    constexpr int SAVE_X = 533 + 40;
    constexpr int SECOND_CUSTOM_X = 445 + 66 + 30, CUSTOM_Y = 436 + 30;
    status.CustomColor2.SetClamped(0xFFFFFF);
    device.WhenWaiting([this] {
        device.Click(107, 490);  // hue 0, saturation 1
        device.Click(SAVE_X, BOTTOM_ROW_Y);
        device.Click(SECOND_CUSTOM_X, CUSTOM_Y);
        device.Click(621 + 40, BOTTOM_ROW_Y);  // Cancel keeps the custom colour all the same
    });
    int background = 0xFFFFFF, text = 0;
    EXPECT_EQ(PickTextColors(TEXT_PREVIEW_MARKED, &background, &text), 0);
    int r = 0, g = 0, b = 0;
    HslToRgb240(0, 1, 120, &r, &g, &b);
    EXPECT_EQ(status.CustomColor2, int(plat::MakeRgb(r, g, b)));
}

}  // namespace

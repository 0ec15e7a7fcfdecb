// Key grid geometry, the palette and drawing keys from key definitions; the key grid of every layout is
// compared with a golden picture of it (tests/screen/data/golden).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/io_screen.h"
#include "screen/fonts.h"
#include "screen/keydraw.h"
#include "screen/menu.h"
#include "tests/support/screen_fixture.h"

namespace {

constexpr plat::COLORREF PLACEHOLDER = 0xF0FFFF;  // palette entry 245

class KeyDrawTest : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        status.SpCom.SetClamped(1);
        ClearScreenAreas(1);
    }

    static KeyDef MakeKey(int location, int type, const char* label, const char* icon) {
        KeyDef key;
        key.kind = KEY_WITH_CONTENTS;
        key.row = location >> 4;
        key.column = location & 0xF;
        key.type = type;
        std::strcpy(key.label, label);
        std::strcpy(key.iconName, icon);
        return key;
    }

    // The picture area of a key at a location.
    static int CountInPicture(int location, int type, plat::COLORREF colour) {
        int x = 0, y = 0, width = 0, height = 0;
        GetCellPosition(location, type, &x, &y);
        GetIconPixelSize(type, &width, &height);
        const SKeyGeometry& geometry = screen_layout[type];
        return CountPixels(x + geometry.picture_x, y + geometry.picture_y[0], width, height, colour);
    }

    // The screen after drawing a coloured key with a picture and a label.
    static plat::CSurface DrawPictureKey(int location, int type, const char* label) {
        KeyDef key = MakeKey(location, type, label, "APPLE");
        key.colour = 0x99FFFF;
        DrawKey(&key, 0, nullptr, 0);
        return CopyScreen();
    }

    static bool SameArea(const plat::CSurface& a, const plat::CSurface& b, int left, int top, int width,
                         int height) {
        for (int row = top; row < top + height; ++row)
            for (int column = left; column < left + width; ++column)
                if (a.GetPixel(column, row) != b.GetPixel(column, row)) return false;
        return true;
    }
};

TEST_F(KeyDrawTest, PaletteAndContrast) {
    EXPECT_EQ(GetPaletteColor(0), 0x000000u);
    EXPECT_EQ(GetPaletteColor(1), 0xCCFFFFu);  // R FF, G FF, B CC
    EXPECT_EQ(GetPaletteColor(245), PLACEHOLDER);
    EXPECT_EQ(GetPaletteColor(246), 0xDDDDDDu);
    EXPECT_EQ(GetPaletteColor(256), GetPaletteColor(255));
    EXPECT_EQ(GetContrastColor(0x000000), 0xFFFFFFu);
    EXPECT_EQ(GetContrastColor(0xFFFFFF), 0x000000u);
    EXPECT_EQ(GetContrastColor(0x000080), 0xFFFFFFu);  // dark red
}

TEST_F(KeyDrawTest, CellPositionsFollowTheLayout) {
    struct SCase {
        int layout, rows, columns, last_x, last_y;
    };
    const SCase cases[] = {{1, 5, 9, 8 * 88 + 5, 4 * 91 + 146},
                           {2, 2, 4, 3 * 198 + 5, 228 + 146},
                           {3, 3, 5, 4 * 159 + 5, 2 * 149 + 146},
                           {4, 2, 2, 396 + 5, 228 + 146},
                           {5, 7, 12, 731, 536},
                           {7, 6, 10, 9 * 79 + 5, 5 * 75 + 146}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.layout);
        int rows = 0, columns = 0, x = 0, y = 0;
        GetKeyGrid(c.layout, &rows, &columns);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(columns, c.columns);
        GetCellPosition((rows - 1) << 4 | (columns - 1), c.layout, &x, &y);
        EXPECT_EQ(x, c.last_x);
        EXPECT_EQ(y, c.last_y);
    }
}

TEST_F(KeyDrawTest, EveryLayoutDrawsItsWholeGridOnTheScreen) {
    for (int layout : {1, 2, 3, 4, 5, 7}) {
        SCOPED_TRACE(layout);
        status.Locations.SetClamped(layout);
        ClearScreenAreas(0);
        int rows = 0, columns = 0;
        GetKeyGrid(layout, &rows, &columns);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                KeyDef key = MakeKey(row << 4 | column, layout, "Go", "");
                DrawKey(&key, 0, nullptr, 0);
            }
        int x = 0, y = 0;
        GetCellPosition((rows - 1) << 4 | (columns - 1), layout, &x, &y);
        const SRect16& face = screen_layout[layout].face;
        EXPECT_EQ(Pixel(x + face.width / 2, y + 3), 0xFFFFFFu);  // white face inside
        EXPECT_LT(x + face.width, SCREEN_WIDTH);
        EXPECT_LT(y + face.height, SCREEN_HEIGHT);
        EXPECT_EQ(Pixel(2, 300), KEY_AREA_GREY);  // the margin left of the grid
        ExpectAreaMatchesGolden("grid-layout" + std::to_string(layout), 0, KEY_AREA_TOP_PX, SCREEN_WIDTH,
                                SCREEN_HEIGHT - KEY_AREA_TOP_PX);
    }
}

// The whole device screen of each layout: white message window, status panel with volume bars, key grid.
TEST_F(KeyDrawTest, DeviceScreenOfEveryLayout) {
    const char* const icons[] = {"apple", "house", "eat", "drink", "i", "you", "go", "stop", "more"};
    status.SpCom.SetClamped(2);
    status.Volume.SetClamped(12);
    status.EarVolume.SetClamped(6);
    for (int layout : {1, 2, 3, 4, 5, 7}) {
        SCOPED_TRACE(layout);
        status.Locations.SetClamped(layout);
        ClearScreenAreas(0);  // a new layout: the picture marks go
        ClearScreenAreas(1);
        RedrawDeviceScreen();
        int rows = 0, columns = 0;
        GetKeyGrid(layout, &rows, &columns);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const int n = row * columns + column;
                KeyDef key = MakeKey(row << 4 | column, layout, icons[n % 9], icons[n % 9]);
                if (n % 4 == 1) key.colour = GetPaletteColor(20 + n % 150);
                DrawKey(&key, 0, nullptr, 0);
            }
        DumpScreenForReview("layout" + std::to_string(layout));
        EXPECT_EQ(Pixel(100, 20), 0xFFFFFFu);
        EXPECT_EQ(Pixel(431, 103), VOLUME_SEGMENT_COLOUR);
        EXPECT_EQ(Pixel(431, 123), VOLUME_SEGMENT_COLOUR);
        int x = 0, y = 0, width = 0, height = 0;
        GetCellPosition((rows - 1) << 4 | (columns - 1), layout, &x, &y);
        GetIconPixelSize(layout, &width, &height);
        const SKeyGeometry& geometry = screen_layout[layout];
        EXPECT_LT(CountPixels(x + geometry.picture_x, y + geometry.picture_y[0], width, height, 0xFFFFFF),
                  width * height);
    }
}

TEST_F(KeyDrawTest, HiddenPredictionLeavesOnlyTheBackground) {
    status.Locations.SetClamped(1);
    KeyDef key = MakeKey(0x12, 1, "Hi", "apple");
    key.kind = KEY_EMPTY;
    key.prediction = PREDICT_HIDDEN;
    FillScreenRect(0, 146, 799, 599, 0x0000FF);
    DrawKey(&key, 0, nullptr, 0);
    int x = 0, y = 0;
    GetCellPosition(0x12, 1, &x, &y);
    EXPECT_EQ(CountPixels(x, y, 88, 91, KEY_AREA_GREY), 88 * 91);
}

TEST_F(KeyDrawTest, BlankPredictionShowsAWhiteFaceWithoutContents) {
    KeyDef key = MakeKey(0x00, 1, "W", "apple");
    key.kind = KEY_EMPTY;
    key.prediction = PREDICT_BLANK;
    key.colour = 0x0000FF;
    DrawKey(&key, 0, nullptr, 0);
    EXPECT_EQ(CountPixels(5 + 2, 146 + 2, 76, 78, 0xFFFFFF), 76 * 78);
}

TEST_F(KeyDrawTest, DimmingDarkensEverySecondPixelOfTheFace) {
    KeyDef key = MakeKey(0x00, 1, "", "");
    key.kind = KEY_EMPTY;
    key.prediction = PREDICT_DIMMED;
    DrawKey(&key, 0, nullptr, 0);
    const plat::COLORREF a = Pixel(40, 180), b = Pixel(41, 180), c = Pixel(40, 181);
    EXPECT_NE(a, b);
    EXPECT_EQ(b, c);
    EXPECT_TRUE((a == 0x3F3F3F && b == 0xFFFFFF) || (a == 0xFFFFFF && b == 0x3F3F3F));
}

TEST_F(KeyDrawTest, TextIconShowsTheLabelInsteadOfAPicture) {
    KeyDef key = MakeKey(0x00, 1, "Hi", "TextIcon");
    DrawKey(&key, 0, nullptr, 0);
    EXPECT_EQ(CountInPicture(0x00, 1, PLACEHOLDER), 0);
    EXPECT_GT(CountPixels(5, 146, 80, 82, 0x000000), 20);
}

TEST_F(KeyDrawTest, AMissingPictureIsDrawnAsThePlaceholder) {
    KeyDef missing = MakeKey(0x00, 1, "", "nosuch");
    DrawKey(&missing, 0, nullptr, 0);
    int width = 0, height = 0;
    GetIconPixelSize(1, &width, &height);
    EXPECT_EQ(CountInPicture(0x00, 1, PLACEHOLDER), width * height);
    KeyDef apple = MakeKey(0x01, 1, "", "apple");
    DrawKey(&apple, 0, nullptr, 0);
    EXPECT_LT(CountInPicture(0x01, 1, PLACEHOLDER), width * height / 4);
    EXPECT_GT(width * height - CountInPicture(0x01, 1, 0xFFFFFF), 100);  // a real picture
}

TEST_F(KeyDrawTest, CachedPicturesMatchTheFirstDrawingAtEveryLocation) {
    ClearKeyMarks();
    // A large picture at location 0x6B lies past the 84 slots of a 5208-row cache strip.
    KeyDef key = MakeKey(0x6B, 1, "", "apple");
    key.x = 100, key.y = 200;
    DrawKey(&key, 0, nullptr, 0);
    const plat::CSurface first = CopyScreen();
    EXPECT_EQ(bIsKeyMarkValid(6, 11, 0xFFFFFF), 1);
    ClearScreenAreas(0);
    SetKeyMark(6, 11, 0xFFFFFF);  // ClearScreenAreas(0) forgot the marks; the cache still holds the picture
    DrawKey(&key, 0, nullptr, 0);
    EXPECT_TRUE(SameScreen(first));
}

TEST_F(KeyDrawTest, OneCharacterLabelsAreDrawnBig) {
    KeyDef key = MakeKey(0x00, 1, "A", "");
    DrawKey(&key, 0, nullptr, 0);
    EXPECT_GT(CountPixels(5, 146, 80, 82, 0x000000), 300);
    key.colour = 0x000000 | KEY_COLOUR_TRANSPARENT;  // black transparent key: white text
    key.textColour = 0x000000;
    DrawKey(&key, 0, nullptr, 0);
    EXPECT_GT(CountPixels(5, 146, 80, 82, 0xFFFFFF), 300);
}

TEST_F(KeyDrawTest, FunctionLabelsAreSafeForAnyCode) {
    KeyDef name = MakeKey(0x00, 1, "\xA4\x3A", "");
    DrawKey(&name, 0, nullptr, 0);
    EXPECT_GT(CountPixels(5, 146, 80, 82, 0x000000), 0);
    testsupport::ScriptAnswers({plat::IDYES});
    KeyDef bad = MakeKey(0x01, 1, "\xA4\xFF", "");  // not a function code: reported, drawn without a crash
    DrawKey(&bad, 0, nullptr, 0);
    EXPECT_EQ(testsupport::GetShownBoxes().size(), 1u);
}

// A next-key face of a message that begins with a function shows the message's text, not the function; a
// function alone shows its name, and functions among the words are shown by their names.
TEST_F(KeyDrawTest, AMessageThatBeginsWithAFunctionShowsItsText) {
    auto draw = [](const char* label) {
        FillScreenRect(0, 141, 800, 600, 0xC0C0C0);
        KeyDef key = MakeKey(0x00, 1, label, "");
        DrawKey(&key, 0, nullptr, 0);
        return CopyScreen();
    };
    struct SCase {
        const char* label;
        const char* looks_like;
        bool same;
    };
    const SCase cases[] = {
        {"\xA4\x3AHello there", "Hello there", true}, {"\xA4\x3A\xA4\x3AHello there", "Hello there", true},
        {"\xA4\x3A", "Hello there", false},           {"\xA4\x3A ", "\xA4\x3A", true},
        {"Hello \xA4\x3A", "Hello", false},           {"\xA4\x3AHello \xA4\x3A", "Hello \xA4\x3A", true},
    };
    for (const SCase& c : cases) {
        const plat::CSurface expected = draw(c.looks_like);
        draw(c.label);
        EXPECT_EQ(SameScreen(expected), c.same) << testing::PrintToString(c.label);
    }
}

TEST_F(KeyDrawTest, KeysOutsideTheGridAreNotDrawn) {
    const plat::CSurface before = CopyScreen();
    KeyDef key = MakeKey(0x70, 1, "X", "apple");
    DrawKey(&key, 0, nullptr, 0);
    key.row = 0, key.column = 12;
    DrawKey(&key, 0, nullptr, 0);
    EXPECT_TRUE(SameScreen(before));
}

TEST_F(KeyDrawTest, ActivityRowKeysUseTheActivityFace) {
    status.SpCom.SetClamped(2);
    status.Locations.SetClamped(1);
    status.ActBgColor.SetClamped(0x00FF00);
    LoadVMBitmaps();
    ClearScreenAreas(1);
    KeyDef key = MakeKey(0x00, 1, "Hi", "");
    DrawKey(&key, 0, nullptr, 0);
    EXPECT_EQ(Pixel(5 + 85, 146), 0x00FF00u);  // the face bitmap's surround in the row's colour
}

void FirstHandler(int, int) {}
void SecondHandler(int, int) {}

TEST_F(KeyDrawTest, DimmingAMenuItemGreysBothCellsOfATwoButtonItem) {
    const MenuItem items[] = {{FirstHandler, -1, 1, 0x00, 0, 0, 0, 0, 0, 0, 0},
                              {SecondHandler, -1, 2, 0x12, 0, 0, 0, 0, 0, 0, 0}};
    const MenuHeader header{MenuId::Unlisted(1), items};
    menutab = &header;
    menuitems = 2;
    FillScreenRect(0, 146, 799, 599, 0xFFFFFF);
    DimMenuItem(SecondHandler);
    menutab = nullptr;
    menuitems = 0;
    int x = 0, y = 0;
    GetCellPosition(0x12, 0, &x, &y);
    EXPECT_GT(CountPixels(x + 10, y + 20, 60, 40, 0x3F3F3F), 1000);
    GetCellPosition(0x14, 0, &x, &y);
    EXPECT_GT(CountPixels(x + 10, y + 20, 60, 40, 0x3F3F3F), 1000) << "the right-hand button";
    GetCellPosition(0x13, 0, &x, &y);
    EXPECT_EQ(CountPixels(x, y, 88, 91, 0x3F3F3F), 0) << "the value box between the buttons";
    GetCellPosition(0x00, 0, &x, &y);
    EXPECT_EQ(CountPixels(x, y, 88, 91, 0x3F3F3F), 0);
}

TEST_F(KeyDrawTest, MenuButtonFrame) {
    DrawKeyFrame(100, 100, 20, 10);
    EXPECT_EQ(Pixel(100, 100), 0x444444u);
    EXPECT_EQ(Pixel(119, 109), GetPaletteColor(250));
    EXPECT_EQ(Pixel(102, 102), 0xFFFFFFu);
}

// Completed-sequence labels are the first 32 bytes of the message: keys that continue the same sequence
// often share the first words ("Can I have a drink?", "Can I have an apple?"). Such a label takes two lines,
// so the choices can be told apart; a short one keeps its single line under the picture.
TEST_F(KeyDrawTest, ALabelTooWideForOneLineTakesTwoSoKeysWithTheSameFirstWordsDiffer) {
    constexpr int TYPE = 7;
    constexpr int LOCATION = 0x12;
    int x = 0, y = 0;
    GetCellPosition(LOCATION, TYPE, &x, &y);
    const SKeyGeometry& geometry = screen_layout[TYPE];
    // The line above the label rectangle, at the bottom of the picture.
    const int above_top = y + geometry.label_top[0] + 1 - geometry.label_height;
    auto draw = [&](const char* label) { return DrawPictureKey(LOCATION, TYPE, label); };
    auto same_area = SameArea;
    const plat::CSurface picture_only = draw("");
    const plat::CSurface drink = draw("Can I have a drink?");
    DumpScreenForReview("two_line_label");
    EXPECT_FALSE(same_area(drink, picture_only, x + geometry.label_left, above_top, geometry.label_width,
                           geometry.label_height))
        << "the first line sits above the usual label line";
    const plat::CSurface apple = draw("Can I have an apple?");
    EXPECT_FALSE(same_area(drink, apple, x + geometry.label_left, above_top, geometry.label_width,
                           2 * geometry.label_height));
    // Outside the key nothing moved.
    EXPECT_TRUE(same_area(drink, apple, 0, 0, SCREEN_WIDTH, y));

    const plat::CSurface short_label = draw("apple");
    EXPECT_TRUE(same_area(short_label, picture_only, x + geometry.label_left, above_top, geometry.label_width,
                          geometry.label_height))
        << "a label that fits leaves the picture whole";
}

// A label of two lines takes one label line more of the face; the picture makes room for it instead of
// lying under it: it moves away from the lines where the face has room, else it is drawn smaller with its
// proportions kept. Every key shape, labels under and over the picture (a missing picture is drawn as a
// plain placeholder rectangle, so what is left of it shows).
TEST_F(KeyDrawTest, APictureMakesRoomForATwoLineLabelOnEveryKeyShape) {
    constexpr int LOCATION = 0x00;
    const char* const label = "Could I have a drink of water?";
    for (int placement : {0, 1}) {
        status.LabelsOnTop.SetClamped(placement);
        for (int type : {1, 2, 3, 5, 7}) {
            SCOPED_TRACE("type " + std::to_string(type) + ", labels on top " + std::to_string(placement));
            ClearScreenAreas(0);
            KeyDef key = MakeKey(LOCATION, type, label, "nosuch");
            DrawKey(&key, 0, nullptr, 0);
            if (type == 1 && placement == 0) DumpScreenForReview("two_line_label_beside_picture");
            int x = 0, y = 0, width = 0, height = 0;
            GetCellPosition(LOCATION, type, &x, &y);
            GetIconPixelSize(type, &width, &height);
            const SKeyGeometry& geometry = screen_layout[type];
            const int lines_top =
                y + geometry.label_top[placement] + 1 - (placement == 0 ? geometry.label_height : 0);
            const int lines_bottom = lines_top + 2 * geometry.label_height;
            // The placeholder's bounding box on the face.
            int left = SCREEN_WIDTH, right = -1, top = SCREEN_HEIGHT, bottom = -1;
            for (int row = y; row < y + geometry.face.height; ++row)
                for (int column = x; column < x + geometry.face.width; ++column)
                    if (Pixel(column, row) == PLACEHOLDER) {
                        left = std::min(left, column), right = std::max(right, column);
                        top = std::min(top, row), bottom = std::max(bottom, row);
                    }
            ASSERT_GE(right, left) << "the picture is drawn";
            const int shown_width = right - left + 1, shown_height = bottom - top + 1;
            EXPECT_EQ(CountPixels(left, top, shown_width, shown_height, PLACEHOLDER),
                      shown_width * shown_height)
                << "nothing lies over the picture";
            EXPECT_TRUE(bottom < lines_top || top >= lines_bottom)
                << "the picture is clear of the label lines";
            EXPECT_NEAR(double(shown_width) / shown_height, double(width) / height, 0.05)
                << "its proportions";
            EXPECT_GE(shown_height * 5, height * 3) << "at least three fifths of its height";
            EXPECT_GT(CountPixels(x + geometry.label_left, lines_top, geometry.label_width,
                                  geometry.label_height, 0x000000),
                      0)
                << "the first line is written";
            EXPECT_GT(CountPixels(x + geometry.label_left, lines_top + geometry.label_height,
                                  geometry.label_width, geometry.label_height, 0x000000),
                      0)
                << "the second line is written";
        }
    }
    status.LabelsOnTop.SetClamped(0);
}

// A label that is one long word ("Maintenance" on a toolbox key) is not split mid-word over two lines: it
// takes a smaller font on its one line, and is shown whole (without its last letter it looks different).
TEST_F(KeyDrawTest, ALongWordLabelTakesASmallerFontInsteadOfBeingSplit) {
    constexpr int LOCATION = 0x12;
    struct Case {
        int type;
        const char* word;  // wider than the type's label line in its label font, not in font 2
    };
    for (const Case& c : {Case{1, "Maintenance"}, Case{7, "Vocabulary"}}) {
        const int type = c.type;
        int x = 0, y = 0;
        GetCellPosition(LOCATION, type, &x, &y);
        const SKeyGeometry& geometry = screen_layout[type];
        const int left = x + geometry.label_left;
        const int label_top = y + geometry.label_top[0] + 1;
        const int above_top = label_top - geometry.label_height;
        const plat::CSurface picture_only = DrawPictureKey(LOCATION, type, "");
        const char* word = c.word;
        const plat::CSurface whole = DrawPictureKey(LOCATION, type, word);
        if (type == 1) DumpScreenForReview("long_word_label");
        EXPECT_TRUE(
            SameArea(whole, picture_only, left, above_top, geometry.label_width, geometry.label_height))
            << "type " << type << ": one line, the picture untouched";
        EXPECT_FALSE(
            SameArea(whole, picture_only, left, label_top, geometry.label_width, geometry.label_height))
            << "type " << type;
        const std::string shorter(word, std::strlen(word) - 1);
        const plat::CSurface without_last = DrawPictureKey(LOCATION, type, shorter.c_str());
        EXPECT_FALSE(
            SameArea(whole, without_last, left, label_top, geometry.label_width, geometry.label_height))
            << "type " << type << ": the last letter is drawn";
    }
}

// A chooser cell's one-line label (the icon chooser's "HAMBURGER") is shown whole in a smaller font where
// one holds it, and a label that no font holds ("STRAWBERRY" there) ends in "..." rather than being cut off
// without a mark.
TEST_F(KeyDrawTest, AOneLineLabelTakesASmallerFontElseEndsInDots) {
    font_set.CreateFonts();
    constexpr int TYPE = 1;  // the icon chooser's cells
    const SKeyGeometry& geometry = screen_layout[TYPE];
    const auto Width = [](const std::string& text, int font) {
        plat::SIZE size;
        GetTextExtent(text.c_str(), font, &size);
        return int(size.cx);
    };
    std::string long_word;  // wider than the line in the label font, not in a smaller one
    for (const char* word : {"HAMBURGER", "BREAKFAST", "DOUGHNUTS", "CHERRIES"})
        if (Width(word, geometry.label_font) > geometry.label_width && Width(word, 2) <= geometry.label_width)
            long_word = word;
    ASSERT_FALSE(long_word.empty());
    int font = 0;
    EXPECT_EQ(FitKeyLabelLine(long_word.c_str(), TYPE, &font), long_word);
    EXPECT_LE(Width(long_word, font), geometry.label_width) << "font " << font;
    EXPECT_EQ(FitKeyLabelLine("HAT", TYPE, &font), "HAT");
    EXPECT_EQ(font, geometry.label_font) << "a label that fits keeps the label font";
    for (const std::string too_long : {"STRAWBERRY JAM", "FRENCH FRIES WITH KETCHUP"}) {
        const std::string shown = FitKeyLabelLine(too_long.c_str(), TYPE, &font);
        ASSERT_GE(shown.size(), 4u);
        EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        EXPECT_EQ(too_long.rfind(shown.substr(0, shown.size() - 3), 0), 0u) << shown;
        EXPECT_LE(Width(shown, font), geometry.label_width) << shown;
    }
}

TEST_F(KeyDrawTest, WrappingBreaksAfterBlanksAndSlashesSplitsLongWordsAndEndsCutTextWithDots) {
    font_set.CreateFonts();
    constexpr int FONT = 2;
    constexpr int WIDTH = 70;
    auto without_blanks = [](std::string text) {
        text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; }),
                   text.end());
        return text;
    };
    for (const char* text : {"Yes", "", "Copy Pages/Activities",
                             "Erase All\nSequences\nBeginning with selected", "Can I have a drink?"}) {
        const std::vector<std::string> lines = WrapTextToWidth(text, FONT, WIDTH, 0);
        std::string joined;
        for (const std::string& line : lines) {
            plat::SIZE size;
            GetTextExtent(line.c_str(), FONT, &size);
            EXPECT_LE(size.cx, WIDTH) << text << ": " << line;
            joined += line;
        }
        EXPECT_EQ(without_blanks(joined), without_blanks(text)) << "nothing lost";
    }
    EXPECT_EQ(WrapTextToWidth("Erase All\nSequences", FONT, WIDTH, 0)[0], "Erase All");
    const std::vector<std::string> slash = WrapTextToWidth("Copy Pages/Activities", FONT, WIDTH, 0);
    EXPECT_NE(std::find(slash.begin(), slash.end(), "Activities"), slash.end()) << "broken after the slash";
    const std::vector<std::string> split = WrapTextToWidth("ABCDEFGHIJKLMNOPQRSTUVWXYZ", FONT, WIDTH, 0);
    ASSERT_GE(split.size(), 2u);
    std::string joined;
    for (const std::string& line : split)
        joined += line;
    EXPECT_EQ(joined, "ABCDEFGHIJKLMNOPQRSTUVWXYZ") << "a word wider than the line is split, nothing lost";
    const std::vector<std::string> cut = WrapTextToWidth("one two three four five six seven", FONT, 40, 2);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[1].substr(cut[1].size() - 3), "...");
}

}  // namespace

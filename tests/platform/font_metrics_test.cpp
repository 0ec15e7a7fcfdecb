// Screen fonts: face mapping, Windows-style metrics and width tables.
#include <gtest/gtest.h>

#include "platform/font.h"

namespace {

using namespace plat;

// A failed creation is recorded as a non-fatal failure and the null pointer is still returned, so
// callers must assert on the result before using it.
std::unique_ptr<CFont> MakeFont(std::string_view face, int height, int weight) {
    std::string error;
    std::unique_ptr<CFont> font = CFont::Create(face, height, weight, &error);
    EXPECT_TRUE(font) << error;
    return font;
}

TEST(FontMetrics, FacesMapToDejaVu) {
    struct SCase {
        const char* requested;
        int weight;
        const char* given;
    };
    // Different requested names may share one given face, and the requested weight is reported
    // back unchanged even for 600.
    const SCase cases[] = {{"Inder", 400, "DejaVu Sans"},
                           {"Verdana", 700, "DejaVu Sans"},
                           {"Tahoma", 600, "DejaVu Sans Condensed"},
                           {"Muhle", 600, "DejaVu Sans Condensed"},
                           {"DejaVu Sans Mono", 700, "DejaVu Sans Mono"}};
    for (const SCase& c : cases) {
        std::unique_ptr<CFont> font = MakeFont(c.requested, 15, c.weight);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->GetFaceName(), c.given) << c.requested;
        EXPECT_EQ(font->GetWeight(), c.weight);
    }
}

// The height is the requested cell height for every size of the font set.
TEST(FontMetrics, HeightIsTheCellHeight) {
    for (int height : {12, 13, 15, 16, 17, 21, 23, 26, 30, 32, 52, 62, 64}) {
        std::unique_ptr<CFont> font = MakeFont("Verdana", height, 600);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->GetHeight(), height);
        EXPECT_GT(font->GetAscent(), font->GetDescent());
    }
}

TEST(FontMetrics, WidthTablesComeFromTheDesignUnits) {
    std::unique_ptr<CFont> font = MakeFont("Verdana", 21, 400);
    ASSERT_TRUE(font);
    // DejaVu Sans: "A" advances 1401 of 2048 units; 21 px cells are 18.04 px em squares.
    EXPECT_EQ(font->GetCharWidth('A'), 12);
    EXPECT_LT(font->GetCharWidth('i'), font->GetCharWidth('W'));
    EXPECT_GT(font->GetCharWidth(' '), 0);
    // A space still advances the pen but carries no coverage, so code that draws glyphs must
    // accept an empty bitmap.
    EXPECT_TRUE(font->GetGlyph(' ').m_coverage.empty());
    EXPECT_FALSE(font->GetGlyph('A').m_coverage.empty());
    EXPECT_GT(font->GetCharWidth(0x80), 0);  // the euro sign
    EXPECT_GT(font->GetCharWidth(0xE9), 0);
    // Besides the ASCII control codes, 0x81, 0x8D and 0x9D have no character in Windows-1252. All
    // of them must take no room in a line.
    for (uint8_t control : {0x00, 0x0A, 0x0D, 0x1F, 0x7F, 0x81, 0x8D, 0x9D}) {
        EXPECT_EQ(font->GetCharWidth(control), 0) << int(control);
    }
    // Text width is the plain sum of the advances, with no kerning between neighbours.
    EXPECT_EQ(font->MeasureText("AiW"),
              font->GetCharWidth('A') + font->GetCharWidth('i') + font->GetCharWidth('W'));
}

TEST(FontMetrics, BadHeightsAreRefused) {
    std::string error;
    // Refusal means a null font plus an error text. The second call, below, tries the other end of
    // the range.
    EXPECT_FALSE(CFont::Create("Verdana", 0, 400, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(CFont::Create("Verdana", 100000, 400, &error));
}

}  // namespace

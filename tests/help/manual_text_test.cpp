// The built-in manual as the help viewer gets it: numbered steps stand on lines of their own, the keys it
// tells the user to choose carry the names the Toolbox shows on them, and its lines fill both fonts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "menus/private/helpfile.h"
#include "tests/support/testsupport.h"

namespace {

std::vector<std::string> ManualLines() {
    testsupport::CopyBuiltInContent();
    std::istringstream text(testsupport::ReadDataFile("HELP\\CORVALE.MAN"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool bHasLineStarting(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0) return true;
    return false;
}

TEST(ManualTextTest, EachStepOfStoringAMessageStartsItsOwnLine) {
    const std::vector<std::string> lines = ManualLines();
    ASSERT_FALSE(lines.empty());
    for (const char* step : {"1. Choose the first icons", "2. Press F12", "3. Choose \"Spell Message",
                             "4. Select OK in the store menu"})
        EXPECT_TRUE(bHasLineStarting(lines, step)) << step;
    // A step's text that runs on is indented under the step's text.
    EXPECT_TRUE(bHasLineStarting(lines, "   message)."));
}

// Every line fits the page in both fonts (97 characters in the small one, 51 in each large-font part), and
// a paragraph shows in the large font as even lines, not alternately long and short ones.
TEST(ManualTextTest, ParagraphsFillTheLinesOfBothFonts) {
    const std::vector<std::string> lines = ManualLines();
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 97u) << line;
        const std::vector<std::string> parts = SplitHelpLine(line, true);
        EXPECT_LE(parts.size(), 2u) << line;
        for (const std::string& part : parts)
            EXPECT_LE(part.size(), 51u) << line;
    }
    size_t first = 0;
    while (first < lines.size() && lines[first].rfind("ZEPH shows the screen", 0) != 0)
        ++first;
    ASSERT_LT(first, lines.size());
    std::vector<std::string> shown;
    for (size_t at = first; at < lines.size() && !lines[at].empty(); ++at)
        for (const std::string& part : SplitHelpLine(lines[at], true))
            shown.push_back(part);
    ASSERT_GE(shown.size(), 4u);
    for (size_t at = 0; at + 1 < shown.size(); ++at)
        EXPECT_GE(shown[at].size(), 30u) << shown[at];
}

TEST(ManualTextTest, ToolboxKeysAreNamedByTheirLabels) {
    std::string manual;
    for (const std::string& line : ManualLines())
        manual += line + " ";
    for (const char* function_name :
         {"STORE-CORE", "EDIT-CORE", "ERASE-CORE", "ONLINE-MANUAL", "FILE-ORGANIZER"})
        EXPECT_EQ(manual.find(function_name), std::string::npos) << function_name;
    for (const char* label :
         {"Store Message", "Edit Message", "Erase Message", "Online Manual", "File Organizer"})
        EXPECT_NE(manual.find(label), std::string::npos) << label;
}

}  // namespace

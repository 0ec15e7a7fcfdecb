// The built-in manual as the help viewer gets it: numbered steps stand on lines of their own, and the keys it
// tells the user to choose carry the names the Toolbox shows on them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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
    EXPECT_TRUE(bHasLineStarting(lines, "   one-icon message)."));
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

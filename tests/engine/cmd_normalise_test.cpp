/*
 * Runs the cases of a data file through the whole CMD stage and compares the plain text that
 * reaches the LTS pipe with the text expected. The list is read while the tests are being
 * registered, so a file that cannot be opened gives an empty list, which CmdNormaliseData turns
 * into a failure. A last test checks that the rules built into the engine equal their source file
 * byte for byte and still compile.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "speech/engine/cmd_rule_compiler.h"
#include "tests/engine/cmd_harness.h"

namespace {

struct CNormaliseCase {
    std::string input;
    std::string output;
};

std::filesystem::path SourceRoot() {
    return ZEPH_SOURCE_DIR;
}

std::vector<CNormaliseCase> ReadCases() {
    std::ifstream file(SourceRoot() / "tests/engine/data/normalise.txt");
    std::vector<CNormaliseCase> cases;
    std::string line;
    while (std::getline(file, line)) {
        // Without this, a data file with CRLF line ends would put a carriage return into both the
        // input and the expected text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("INPUT: ", 0) == 0) cases.push_back({line.substr(7), ""});
        // An OUTPUT line belongs to the last INPUT line; one that comes before any INPUT is
        // dropped, and an INPUT without one expects empty text.
        if (line.rfind("OUTPUT: ", 0) == 0 && !cases.empty()) cases.back().output = line.substr(8);
    }
    return cases;
}

// Only the text: control items and the blanks that end words before them are left out.
std::string TextOf(const std::string& rendered) {
    std::string text;
    bool in_item = false;
    for (char c : rendered) {
        if (c == '<' || c == '{') in_item = true;
        if (!in_item) text.push_back(c);
        if (c == '>' || c == '}') in_item = false;
    }
    size_t start = text.find_first_not_of(' ');
    text.erase(0, start == std::string::npos ? text.size() : start);
    std::string squeezed;
    // Drops a blank at the end or right before a clause mark: "hi|<1F0A> " is "hi| " without its
    // item and ends as "hi|".
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == ' ' && (i + 1 == text.size() || text[i + 1] == '|'))) squeezed.push_back(text[i]);
    return squeezed;
}

class CmdNormalise : public ::testing::TestWithParam<CNormaliseCase> {};

TEST_P(CmdNormalise, TextReachesLetterToSound) {
    CCmdHarness harness;
    // A new harness for each case keeps modes set by one input away from the next. The "\v" ends
    // the clause, so text still being gathered comes out before Run returns.
    EXPECT_EQ(TextOf(harness.Run(GetParam().input + "\v")), GetParam().output) << GetParam().input;
}

// A case's input as a name: letters and digits, a '_' for each run of anything else.
std::string NameOf(const CNormaliseCase& c) {
    std::string name;
    for (const char ch : c.input) {
        if (std::isalnum(static_cast<unsigned char>(ch)))
            name += ch;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    return name;
}
// A case is named by its input and its number, and shown by the name (in test lists).
std::string CaseName(const ::testing::TestParamInfo<CNormaliseCase>& info) {
    // The number keeps inputs apart that flatten to the same name, such as "a b" and "a-b", since
    // gtest refuses duplicate test names.
    return NameOf(info.param) + std::to_string(info.index);
}
// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CNormaliseCase.
void PrintTo(const CNormaliseCase& c, std::ostream* out) {
    *out << NameOf(c);
}

INSTANTIATE_TEST_SUITE_P(Cases, CmdNormalise, ::testing::ValuesIn(ReadCases()), CaseName);

TEST(CmdNormaliseData, CasesAreThere) {
    EXPECT_GE(ReadCases().size(), 10u);
}

TEST(CmdRules, EmbeddedRulesMatchTheirSourceAndCompile) {
    // Binary mode keeps the line ends as they are in the file, so the comparison covers them too.
    std::ifstream file(SourceRoot() / "data/speech/cmd/rules.txt", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, cmd_rule_source) << "run tools/cmd-rules/embed_rules.py";
    CmdRuleSet rules;
    std::string error;
    EXPECT_TRUE(cmd_compile_rules(cmd_rule_source, &rules, &error)) << error;
    EXPECT_EQ(rules.section_first.size(), 4u);
}

}  // namespace

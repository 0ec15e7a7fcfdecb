// The help files as data: lines and markers, pages in both fonts, menu items, contents, search, and damaged
// or huge files.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "menus/private/helpfile.h"
#include "tests/support/fuzz_campaign.h"

// Defined in helpfile_fuzz.cpp and called by the last test here, so random damage is held to the
// same checks as in fuzzing. A broken check traps and ends the whole test program instead of
// failing one test.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::string Lines(int count, const std::string& text) {
    std::string lines;
    for (int i = 1; i <= count; ++i)
        lines += text + " " + std::to_string(i) + "\r\n";
    return lines;
}

CHelpFile Load(const std::string& bytes) {
    CHelpFile file;
    EXPECT_TRUE(file.Load(bytes, nullptr));
    return file;
}

// The key of the text between {Document B} and {Document E}; the empty third part asks for no item
// within it.
const SHelpKey DOCUMENT{'D', "Document", ""};

TEST(HelpFileTest, PagesFollowTheFontsLineCounts) {
    struct SCase {
        std::string body;
        int lines_per_page;
        bool large;
        std::vector<int> page_sizes;
    };
    const std::string long_line(60, 'x');
    // Page sizes count lines of the file, not lines on the display. In the third case 8 short
    // lines leave one of 9 display lines free; the long line needs more, so it moves whole to page
    // two and stands there with "end", giving 8 and 2. In the small font the 60-character line
    // takes one display line, so 9 lines fit on one page.
    const SCase cases[] = {
        {Lines(45, "line"), 20, false, {20, 20, 5}},
        {Lines(45, "line"), 9, true, {9, 9, 9, 9, 9}},
        // A line of 60 characters takes two display lines in the large font.
        {Lines(8, "line") + long_line + " " + long_line + "\r\n" + Lines(1, "end"), 9, true, {8, 2}},
        {Lines(8, "line") + long_line + "\r\n", 20, false, {9}},
    };
    for (const SCase& c : cases) {
        const CHelpFile file = Load("{Document B}\r\n" + c.body + "{Document E}\r\n");
        SHelpTopic topic;
        ASSERT_TRUE(LayoutHelpTopic(file, DOCUMENT, c.lines_per_page, c.large, &topic));
        std::vector<int> sizes;
        for (size_t page = 0; page < topic.pages.size(); ++page) {
            const int end = page + 1 < topic.pages.size() ? topic.pages[page + 1] : topic.end;
            sizes.push_back(end - topic.pages[page]);
        }
        EXPECT_EQ(sizes, c.page_sizes) << c.lines_per_page << (c.large ? " large" : " small");
    }
}

TEST(HelpFileTest, TopicsAreFoundByTheirOwnKeyOnly) {
    // T0221 begins with the letters of T022, so a lookup that compared only the start of a marker
    // could mix the two up.
    const CHelpFile file = Load(
        "{T022 B}\r\nHELP\r\nhelp text\r\n{T022 E}\r\n"
        "{T0221 B}\r\nnot this\r\n{T0221 E}\r\n"
        "{M1094 B}\r\nFile Organizer\r\n" +
        Lines(30, "intro") + "{M1094:2}\r\nMove File\r\nmove text\r\n{M1094 E}\r\n");
    SHelpTopic topic;
    ASSERT_TRUE(LayoutHelpTopic(file, {'T', "T022", ""}, 28, false, &topic));
    EXPECT_EQ(file.Lines()[topic.pages[0]].text, "HELP") << "the heading opens the first page";
    EXPECT_TRUE(file.Lines()[topic.pages[0]].heading);
    // The end is the index of the end marker, counted from 0: begin marker 0, heading 1, text 2,
    // end marker 3.
    EXPECT_EQ(topic.end, 3);
    EXPECT_FALSE(LayoutHelpTopic(file, {'T', "T023", ""}, 28, false, &topic));

    // A menu item opens its menu's whole topic at the page of its own marker; no marker: the first page.
    ASSERT_TRUE(LayoutHelpTopic(file, {'M', "M1094", "M1094:2"}, 28, false, &topic));
    EXPECT_EQ(topic.pages.size(), 2u);
    // The menu's title and 30 intro lines come before the item's marker. That is 31 lines against
    // 28 to a page, so the marker falls on the second page, index 1.
    EXPECT_EQ(topic.show_page, 1);
    ASSERT_TRUE(LayoutHelpTopic(file, {'M', "M1094", "M1094:3"}, 28, false, &topic));
    EXPECT_EQ(topic.show_page, 0);
}

TEST(HelpFileTest, ContentsLeadToTheirSectionsAndStayOffThePages) {
    const CHelpFile file = Load(
        "{Document B}\r\nManual\r\n{Contents B}\r\nTable of Contents\r\n1  First\r\n2  Second\r\n9  "
        "Missing\r\n"
        "{Contents E}\r\n{#1}\r\n1  First\r\n" +
        Lines(25, "one") + "{#2}\r\n2  Second\r\n" + Lines(3, "two") + "{Document E}\r\n");
    SHelpTopic topic;
    ASSERT_TRUE(LayoutHelpTopic(file, DOCUMENT, 20, false, &topic));
    // The heading and the three numbered lines: lines without a section to go to are kept as
    // entries too.
    ASSERT_EQ(topic.contents.size(), 4u);
    EXPECT_EQ(topic.contents[0].number, 0) << "the contents heading leads nowhere";
    EXPECT_EQ(topic.contents[3].target, -1) << "section 9 is missing";
    // Section 1 starts right below the title. Before section 2 stand the title, the first
    // section's heading and 25 lines, 27 in all, so at 20 to a page it begins on page index 1.
    EXPECT_EQ(FindHelpPage(topic, topic.contents[1].target), 0);
    EXPECT_EQ(FindHelpPage(topic, topic.contents[2].target), 1);
    // A page must open with a line that is shown, not with a marker or a contents line.
    for (const int start : topic.pages)
        EXPECT_TRUE(bIsHelpPageLine(file, topic, start));
    EXPECT_FALSE(bIsHelpPageLine(file, topic, topic.contents[1].line));
}

TEST(HelpFileTest, FindWrapsAroundAndReportsNothingFound) {
    const CHelpFile file =
        Load("{Document B}\r\nTitle\r\n" + Lines(30, "line") + "the Needle is here\r\n{Document E}\r\n");
    SHelpTopic topic;
    ASSERT_TRUE(LayoutHelpTopic(file, DOCUMENT, 20, false, &topic));
    // The search ignores case: "needle" finds "Needle", at column 4 behind "the ". Title and 30
    // lines come before it, so it is on page index 1.
    const SHelpMatch first = FindHelpText(file, topic, "needle", {topic.pages[0], 0}, false, false);
    ASSERT_GE(first.line, 0);
    EXPECT_EQ(first.column, 4);
    EXPECT_EQ(FindHelpPage(topic, first.line), 1);
    // Find Next from just after the only match wraps around to the same match.
    EXPECT_EQ(FindHelpText(file, topic, "needle", {first.line, first.column + 1}, false, false), first);
    // A line of -1 means that nothing was found, after the search has wrapped round the topic
    // once.
    EXPECT_EQ(FindHelpText(file, topic, "absent", {topic.pages[0], 0}, false, false).line, -1);
    EXPECT_EQ(FindHelpText(file, topic, "needle", {topic.pages[0], 0}, false, true).line, -1)
        << "not a heading";
    // With the last argument true only headings match. The search starts on the second page and
    // has to wrap to reach the title, the first line of the first page.
    EXPECT_EQ(FindHelpText(file, topic, "title", {topic.pages[1], 0}, false, true).line, topic.pages[0]);
}

TEST(HelpFileTest, DamagedOrHugeFilesAreReadSafely) {
    std::string error;
    CHelpFile file;
    EXPECT_FALSE(file.Load(std::string(HELP_FILE_MAX_BYTES + 1, 'x'), &error));
    EXPECT_FALSE(error.empty());

    // A long line goes on in the next one; NULs show as blanks; LF and CR alone end lines too.
    ASSERT_TRUE(file.Load(std::string(300, 'a') + std::string("\nb\0c\rd", 6), &error));
    // The 300 letters take three lines, then come "b c" and "d". The length 6 passed to
    // std::string keeps the NUL, at which a plain C string would end.
    ASSERT_EQ(file.Lines().size(), 5u);
    EXPECT_EQ(file.Lines()[0].text.size(), size_t(HELP_LINE_MAX));
    EXPECT_EQ(file.Lines()[3].text, "b c");

    // A begin marker without its end runs to the end of the file; markers reversed are still never shown.
    ASSERT_TRUE(file.Load("{Document B}\r\nx\r\n}{\r\ny\r\n", &error));
    SHelpTopic topic;
    ASSERT_TRUE(LayoutHelpTopic(file, DOCUMENT, 20, false, &topic));
    // Without an end marker the end is the number of lines in the file, here 4.
    EXPECT_EQ(topic.end, 4);
    EXPECT_FALSE(bIsHelpPageLine(file, topic, 2));
}

// Random damage to a built-like help file never breaks the layout.
TEST(HelpFileTest, MutatedHelpFilesLayOutSafely) {
    const std::string base =
        "{Document B}\r\nManual\r\n{Contents B}\r\nContents\r\n1  One\r\n{Contents E}\r\n{#1}\r\n" +
        Lines(40, "text with e") + "{Document E}\r\n{M1094 B}\r\nMenu\r\n{M1094:2}\r\nitem\r\n" +
        "{M1094 E}\r\n{T022 B}\r\nHelp\r\n{T022 E}\r\n";
    // The seed fixes the sequence of edits, so a damaged file that fails can be made again.
    std::mt19937 rng(fuzz::Seed(27));
    for (int i = 0, rounds = fuzz::Rounds(5000); i < rounds; ++i) {
        std::string file = base;
        // One to six edits are made on top of each other before the file is tried.
        for (int e = 0, edits = 1 + int(rng() % 6); e < edits; ++e) {
            const size_t at = rng() % file.size();
            switch (rng() % 3) {
                case 0:
                    file[at] = static_cast<char>(rng());
                    break;
                case 1:
                    // at is always inside the string, and erase stops at its end if fewer bytes
                    // are left than asked for.
                    file.erase(at, 1 + rng() % 20);
                    break;
                default:
                    // Inserts one of the eight characters that markers and line ends are made of,
                    // since these upset the layout more readily than random bytes.
                    file.insert(at, 1, "{}\r\nBE#:"[rng() % 8]);
                    break;
            }
            // An erase can remove the last bytes, and the next edit's rng() % file.size() would
            // then divide by zero.
            if (file.empty()) file = base;
        }
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    }
}

}  // namespace

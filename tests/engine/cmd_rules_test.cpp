/*
 * Tests the rewriting rules at two levels. The CmdRules tests compile small rule sources and run
 * them with par_process_input over a vector of cells, looking at the output text, the reported
 * lines and the count of unprocessed cells. The CmdGathering tests go through the whole module
 * instead and check when gathered text is let go: at a clause end, before a sync, or when a clause
 * grows too long. Cells and TextOf convert between strings and cells for both.
 */
#include "speech/engine/cmd_rules.h"

#include <gtest/gtest.h>

#include "speech/engine/cmd_rule_compiler.h"
#include "tests/engine/cmd_harness.h"

namespace {

std::vector<CmdCell> Cells(const std::string& text) {
    std::vector<CmdCell> cells;
    for (char c : text)
        cells.push_back(CmdCell{static_cast<uint8_t>(c), {}});
    return cells;
}

// Characters as text, index marks as "*<value>".
std::string TextOf(const std::vector<CmdCell>& cells) {
    std::string text;
    for (const CmdCell& cell : cells)
        text += cell.character == CMD_MARK_BYTE ? "*" + std::to_string(cell.mark[1])
                                                : std::string(1, static_cast<char>(cell.character));
    return text;
}

CmdRuleSet Compile(const std::string& source) {
    CmdRuleSet rules;
    std::string error;
    // A failed compile is recorded but does not stop the test, which goes on with whatever rules
    // came back.
    EXPECT_TRUE(cmd_compile_rules(source, &rules, &error)) << error;
    return rules;
}

std::string RunNormal(const CmdRuleSet& rules, const std::vector<CmdCell>& input, bool forced = false,
                      size_t* unprocessed = nullptr) {
    // The context is new for each run, so these tests see no mode bits or report function from one
    // another.
    CmdRunContext context;
    context.forced = forced;
    CmdRunResult result = par_process_input(rules, input, context, CMD_SECTION_NORMAL);
    if (unprocessed) *unprocessed = result.unprocessed;
    return TextOf(result.output);
}

// The compiler insists on the order of the sections. The normal one stands last and open, so rules
// appended to this text land in it, and that is the section RunNormal runs.
const char* const HEAD = "section email\nsection punctuation\nsection normal\n";

TEST(CmdRules, ASectionOutsideTheTableGivesItsText) {
    CmdRunContext context;
    std::string reported;
    context.report = [&](const std::string& line) { reported += line; };
    // The section number is checked before use: 7 gives a fixed text in place of the input and one
    // reported line.
    EXPECT_EQ(TextOf(par_process_input(cmd_language_rules(), Cells(" a"), context, 7).output),
              "Invalid rule section. ");
    EXPECT_EQ(reported, "par_process_input; no such rule section 7\n");
}

// Faults of the rules themselves are reported whether or not rule tracing is on.
TEST(CmdRules, AReturnWithNothingToReturnToAndADeepCallAreReported) {
    // R1 returns with an empty stack and falls through to R2, which calls itself until the stack
    // of return places is full. The first report must therefore open the text, while the second
    // may stand anywhere after it.
    CmdRuleSet rules = Compile(std::string(HEAD) + "R1 return\nR2 call R2\n");
    CmdRunContext context;
    std::string reported;
    context.report = [&](const std::string& line) { reported += line; };
    par_process_input(rules, Cells(" a"), context, CMD_SECTION_NORMAL);
    EXPECT_EQ(reported.rfind("par_get_return_level;no place to go to, going to next rule 1\n", 0), 0u)
        << reported;
    EXPECT_NE(reported.find("par_set_return_level;too many levels of gorets throwing away 2\n"),
              std::string::npos)
        << reported;
}

TEST(CmdRules, ControlRulesJumpCallAndReturn) {
    CmdRuleSet rules = Compile(std::string(HEAD) +
                               "R1 return\n"    // empty stack: next rule
                               "R2 call R10\n"  // R10 then back to R3
                               "R3 : \"cat\" -> \"dog\"\n"
                               "R4 jump R20\n"
                               "R10 : \"bird\" -> \"fish\"\n"
                               "R11 return\n"
                               "R20 : \"cow\" -> \"ox\"\n");
    // R2 sends the run to R10, which rewrites "bird"; R11 returns to R3 for "cat"; R4 then jumps
    // past R10 to R20 for "cow". No rule fits "hen", so it stays.
    EXPECT_EQ(RunNormal(rules, Cells(" cat bird cow hen")), " dog fish ox hen");
}

TEST(CmdRules, PatternsBacktrackOverCountsAndGroups) {
    CmdRuleSet rules = Compile(std::string(HEAD) +
                               "list 0\nabc. = alphabet\nend\n"
                               "R1 : list0( !separator{1,*} )\n"
                               "R2 : digit{1,*} replace( \"x\" ) [ \" by \" ] digit{1,*}\n"
                               "R3 : store1( letter{1,3} ) \"-\" $1 -> \"twice \" $1\n"
                               "R4 : \"ok\"i opt( \"ay\" ) -> \"fine\"\n");
    // "abc.," matches the list without its comma, and "ABC" fails because the list respects case,
    // unlike "ok"i. In "3x4" the digits are kept and only the "x" is replaced. In "la-la" the $1
    // in the pattern must match the same text that store1 took.
    EXPECT_EQ(RunNormal(rules, Cells(" abc., 3x4 la-la OK okay ABC")),
              " alphabet, 3 by 4 twice la fine fine ABC");
}

TEST(CmdRules, TemplatesSelectTheirAlternativeByACount) {
    CmdRuleSet rules = Compile(std::string(HEAD) +
                               "R1 : digit{1,*} \"x\" -> select last \"none\" | \"one\" | \"many\"\n"
                               "R2 : number( \"n\" ) [ \"1\" ] -> select number \"a\" | \"b\"\n"
                               "R3 : \"f\" digit -> select first \"zero\" | \"other\"\n");
    // Alternatives count from 0, and a count past the end takes the last one. "21x" goes by its
    // last digit, 1, and gives "one"; "10x" gives "none"; "7x" runs past the end and gives "many".
    // For "n" the inserted "1" is the number, which selects "b".
    EXPECT_EQ(RunNormal(rules, Cells(" 21x 10x 7x n f0 f5")), " one none many b zero other");
}

TEST(CmdRules, IndexMarksInsideARewrittenWordAreKept) {
    CmdRuleSet rules = Compile(std::string(HEAD) + "R1 : \"abc\" -> \"xyz\"\n");
    std::vector<CmdCell> input = Cells(" ab");
    input.push_back(CmdCell{CMD_MARK_BYTE, {0x5F08, 5, 0}});
    for (CmdCell cell : Cells("c d"))
        input.push_back(cell);
    // The mark stands between "ab" and "c" but does not break the match; it comes out in front of
    // the rewritten word.
    EXPECT_EQ(RunNormal(rules, input), " *5xyz d");
}

TEST(CmdRules, AForcedRunLeavesTheLastWord) {
    CmdRuleSet rules = Compile(std::string(HEAD) + "R1 : \"a\" -> \"A\"\n");
    size_t unprocessed = 0;
    // The first "a" is rewritten, but the last is neither rewritten nor output; it is counted as
    // one unprocessed cell, so the caller can tell what is left.
    EXPECT_EQ(RunNormal(rules, Cells(" a b a"), true, &unprocessed), " A b ");
    EXPECT_EQ(unprocessed, 1u);
}

TEST(CmdRules, ALoopingRuleSetEndsTheRun) {
    CmdRuleSet rules = Compile(std::string(HEAD) + "R1 jump R1\n");
    // R1 jumps to itself forever, so the run has to stop by a limit of its own and hand back the
    // text unchanged.
    EXPECT_EQ(RunNormal(rules, Cells(" a b")), " a b");
}

TEST(CmdRules, BadSourcesAreRefusedWithTheirLine) {
    // Each source has one fault, paired with a piece of the message it must give. A jump may name
    // a rule further down, so a missing target such as R9 is known only once the rest has been
    // read.
    const std::pair<const char*, const char*> CASES[] = {
        {"section normal\n", "sections go"},
        {"section email\nR1 : wobble\n", "line 2: unknown element"},
        {"section email\nR1 jump R9\n", "no rule R9"},
        {"section email\nR1 : \"abc\n", "unterminated"},
        {"section email\nR1 : keep( \"a\"\n", "group without ')'"},
        {"section email\nR1 : list4( \"a\" )\n", "no word list"},
        {"list 0\na = b\n", "list without end"},
        {"section email\nR1 : \"a\"\nR1 : \"b\"\n", "given twice"},
    };
    for (auto [source, reason] : CASES) {
        CmdRuleSet rules;
        std::string error;
        EXPECT_FALSE(cmd_compile_rules(source, &rules, &error)) << source;
        EXPECT_NE(error.find(reason), std::string::npos) << error;
        // A refused source must leave no rules behind, even where earlier lines were good, as with
        // the first R1 of the pair given twice.
        EXPECT_TRUE(rules.rule_offsets.empty());
    }
}

// Damaged rule sources are refused or compile to rules that run; nothing crashes or hangs.
TEST(CmdRules, DamagedSourcesNeverCrash) {
    const std::string source = cmd_rule_source;
    const std::string SYMBOLS = "\"()[]{}!*|$:-> R1234567890abc\n";
    uint32_t seed = 99;
    for (int round = 0; round < 300; ++round) {
        std::string damaged = source;
        for (int i = 0; i < 3; ++i) {
            // The fixed starting seed makes each round repeatable. Every round damages three
            // places in a new copy of the real rules, mostly with characters that have a meaning
            // in the syntax.
            seed = seed * 1103515245 + 12345;
            size_t at = (seed >> 8) % damaged.size();
            damaged[at] = SYMBOLS[(seed >> 20) % SYMBOLS.size()];
        }
        if (round % 3 == 0) damaged.resize((seed >> 4) % damaged.size());
        CmdRuleSet rules;
        std::string error;
        if (!cmd_compile_rules(damaged, &rules, &error)) continue;
        CmdRunContext context;
        // Sets all the mode bits, so that rules which depend on a mode are tried as well.
        context.mode_bits = 0xFFFF;
        for (int section = 0; section < 3; ++section)
            par_process_input(rules, Cells(" a&b joe@x.com (etc.), 12x w/ Mr. 3.5 !?"), context, section);
    }
}

TEST(CmdGathering, ALongClauseIsCutAtItsLastWord) {
    CCmdHarness harness;
    std::string text;
    // Each word carries its own offset ("word0", "word6", "word12"), so a word lost, doubled or
    // moved at the cut would show in the comparison.
    while (text.size() < 320)
        text += "word" + std::to_string(text.size()) + " ";
    std::string first = harness.Run(text);
    // The early part may leave without "\v", but a cut for length must not look like the end of a
    // clause.
    EXPECT_EQ(first.find('|'), std::string::npos);
    std::string rest = harness.Run("\v");
    std::string joined;
    // Leading blanks and runs of blanks are squeezed, as the two parts may each bring their own.
    for (char c : first + rest)
        if (c != ' ' || (!joined.empty() && joined.back() != ' ')) joined.push_back(c);
    EXPECT_EQ(joined.substr(0, joined.find('|')), text.substr(0, text.size() - 1) + " ");
}

// Under punctuation mode all each mark is named once, and a clause mark stays on its name so that it still
// ends the clause.
TEST(CmdGathering, PunctuationAllNamesEachMarkOnce) {
    CCmdHarness harness;
    EXPECT_EQ(harness.Run("[:punctuation all]hi, there!\v"), " hi comma,  there exclamation point! |<1F0A> ");
}

// A command that waits for what came before it to be heard sends the text gathered so far first.
TEST(CmdGathering, ASyncComesAfterTheTextBeforeIt) {
    CCmdHarness harness;
    // "three" is missing because it starts a new clause that is still being gathered when Run
    // returns.
    EXPECT_EQ(harness.Run("one two[:sync]three"), " one two|<1F0A> ");
}

TEST(CmdGathering, IndexMarksKeepTheirPlaceAmongTheWords) {
    CCmdHarness harness;
    EXPECT_EQ(harness.Run("one [:index mark 3]two.\v"), "one <5F08 3 0>two.|<1F0A> ");
    // In pass mode letters come out without a clause end, and the mark still sits exactly between
    // them.
    EXPECT_EQ(harness.Run("[:punctuation pass]a[:index mark 4]b"), " a<5F08 4 0>b");
}

// A dictionary of the given spellings (sorted), each with an empty pronunciation.
TtsDictionary Dictionary(const std::vector<std::string>& spellings) {
    TtsDictionary dictionary;
    for (const std::string& spelling : spellings) {
        // An offset points to the start of its entry, which is four zero bytes, the spelling and
        // two more zero bytes. After "apple" the next entry starts at 4 + 5 + 2 = 11.
        dictionary.offsets.push_back(static_cast<uint32_t>(dictionary.data.size()));
        dictionary.data.insert(dictionary.data.end(), {0, 0, 0, 0});
        dictionary.data.insert(dictionary.data.end(), spelling.begin(), spelling.end());
        dictionary.data.insert(dictionary.data.end(), {0, 0});
    }
    dictionary.loaded = true;
    return dictionary;
}

TEST(CmdGathering, APeriodAfterAKnownAbbreviationDoesNotEndTheClause) {
    CCmdHarness harness;
    EXPECT_EQ(harness.Run("Wed. noon"), "Wed. ");  // a sentence end: the clause went on at once
    // Flushes the "noon" that is still gathered, so it cannot run into the next check.
    harness.Run("\v");
    // The order ignores case: in plain byte order "Tue." would come before "apple".
    harness.State()->user_dictionary = Dictionary({"apple", "Tue.", "wed.", "zoo"});
    EXPECT_EQ(harness.Run("Wed. noon"), "");
    EXPECT_EQ(harness.Run("\v"), "Wed. noon|<1F0A> ");
    // The word is found behind an opening quote too.
    EXPECT_EQ(harness.Run("\"Dr. Who\""), "");
    EXPECT_EQ(harness.Run("\v"), "Dr. Who\"|<1F0A> ");
    std::vector<CmdCell> marked = Cells("(\"e.g.x-y, z");
    marked.insert(marked.begin() + 1, CmdCell{CMD_MARK_BYTE, {0x5F08, 1, 0}});
    // The opening bracket, the mark and the quote are skipped. With periods allowed the word runs
    // up to the comma; the plain copy stops at the first period.
    EXPECT_EQ(cmd_copy_word(marked, 0, 99, CMD_COPY_WITH_PERIODS), "e.g.x-y");
    EXPECT_EQ(cmd_copy_word(marked, 0, 99, CMD_COPY_PLAIN), "e");
    EXPECT_EQ(par_dictionary_word(harness.Module(), "ZOO", false), 1);
    // The flag lets a final period be ignored, so "apple." is found only when it is set. It does
    // not work the other way round: "tue" does not find the entry "Tue.".
    EXPECT_EQ(par_dictionary_word(harness.Module(), "apple.", false), 0);
    EXPECT_EQ(par_dictionary_word(harness.Module(), "apple.", true), 1);
    EXPECT_EQ(par_dictionary_word(harness.Module(), "tue", false), 0);
}

}  // namespace

/*
 * Feeds bracket commands and text to the CMD stage and checks what each leaves behind: items in
 * the LTS pipe, records in the VTM pipe, or fields of the module and the engine state. The fixture
 * gives each test its own harness, but within a test the module keeps its modes from one Run to
 * the next, so the order of the lines matters. Run returns and clears the LTS items, while
 * VtmWords drains the other pipe, so a check sees only what came since the last one.
 */
#include <gtest/gtest.h>

#include "tests/engine/cmd_harness.h"

namespace {

struct CCommandCase {
    const char* input;
    const char* output;
};

class CmdParser : public ::testing::Test {
protected:
    CCmdHarness m_harness;
};

TEST_F(CmdParser, CommandsWriteTheirControlWords) {
    // All rows run on one module, so a row that is refused must also leave the parser fit for the
    // next. Heads are shown in hex and their values in decimal: here 3F05 carries one value, 5F06
    // two and 1F07 none.
    const CCommandCase CASES[] = {
        {"[:np]", " <3F05 0>"},
        {"[:nv]", " <3F05 9>"},
        {"[:name betty]", " <3F05 1>"},
        {"[:name bob]", " bad keyword|<1F0A> "},
        {"[:ra 200]", " <3F00 200>"},
        {"[:p 5]", "bad command|<1F0A> "},
        {"[:rate 1x]", " bad argument|<1F0A> "},
        {"[:cp 250][:pp 500]", " <3F01 250> <3F02 500>"},
        {"[:dv ap 120 save]", " <5F06 3 120><1F07>"},
        {"[:dv ap]", " bad value|<1F0A> "},
        {"[:pronounce primary]", " <3F04 5>"},
        {"[:mode email on]", " <5F04 0 4096>|<1F0A> "},
        {"[:rate 180:np]", " <3F00 180> <3F05 0>"},
        {"[:index mark 7]", ""},
        {"[:index query]", " "},
    };
    for (const CCommandCase& test : CASES)
        EXPECT_EQ(m_harness.Run(test.input), test.output) << test.input;
}

TEST_F(CmdParser, KeywordsMatchByUniquePrefix) {
    const char* const WORDS[] = {"mark", "reply", "query", "start", "stop", nullptr};
    // Case is ignored and a prefix will do if it fits one keyword only: "q" gives 2, but "st" fits
    // both "start" and "stop" and gives 0xFFFF. "marks" is longer than its keyword, so it fails as
    // well.
    EXPECT_EQ(cmd_keyword_index(WORDS, "Mark"), 0);
    EXPECT_EQ(cmd_keyword_index(WORDS, "q"), 2);
    EXPECT_EQ(cmd_keyword_index(WORDS, "st"), 0xFFFF);
    EXPECT_EQ(cmd_keyword_index(WORDS, "sto"), 4);
    EXPECT_EQ(cmd_keyword_index(WORDS, "marks"), 0xFFFF);
}

TEST_F(CmdParser, BracketedPhonemesNeedThePhonemeModeOn) {
    // After a full reset a bracket without a colon is literal text: no phoneme words.
    EXPECT_EQ(m_harness.Run("[hx ax]\v").find('{'), std::string::npos);
    EXPECT_EQ(m_harness.State()->phoneme_mode, 5u);
    m_harness.Run("[:phoneme arpabet speak on]");
    EXPECT_EQ(m_harness.State()->phoneme_mode, 4u);
    EXPECT_EQ(m_harness.Run("[hx ax l ow]"), " {hx}{ax}{l}{ow}");
    // Names may run together: "hxaxlow" splits into the same four phonemes, with "l" standing
    // alone before "ow".
    EXPECT_EQ(m_harness.Run("[hxaxlow]"), " {hx}{ax}{l}{ow}");
    // Values in angle brackets follow their phoneme as parameter words; two are accepted, while
    // the four on the next line make the phoneme bad.
    EXPECT_EQ(m_harness.Run("[ax<600,25>]"), " {ax 600 25}");
    EXPECT_EQ(m_harness.Run("[ax<1,2,3,4>]"), " bad phoneme|<1F0A> ");
    // A colon ends the phonemes and starts a command inside the same bracket.
    EXPECT_EQ(m_harness.Run("[m:np]"), " {m} <3F05 0>");
    m_harness.Run("[:phoneme asky]");
    EXPECT_EQ(m_harness.Run("[R@t]"), " {rr}{ae}{t}");
    // In silent mode the bracket is still consumed, but neither its phonemes nor its characters
    // are passed on.
    m_harness.Run("[:phoneme silent]");
    EXPECT_EQ(m_harness.Run("[R@t]"), " ");
}

// The say mode also travels on to the later stages as a mode item, in its place among the text.
TEST_F(CmdParser, SayLetterSpellsEachCharacter) {
    // The clause is closed before the mode item goes out, then the letter is spelled from its
    // letter string. For 'B' that string is 46, 103, 1, and the 103 shows up as <1E67>, because
    // 0x1E00 + 103 is 0x1E67 and lies above the named phonemes.
    EXPECT_EQ(m_harness.Run("[:say letter]b"), " |<1F0A> <5F04 6 2><1F03>{b}<1E67>{iy}<1E73>");
    EXPECT_EQ(m_harness.Run("[:say syllable]ab\v"), " <5F04 6 8>ab|<1F0A> ");
}

TEST_F(CmdParser, ToneAndDialGoToTheSynthesiser) {
    m_harness.Run("[:tone 440 100]");
    // A record has six words: the kind, the length in milliseconds, then two pairs of frequency
    // and level. A single tone leaves its second pair at level 0.
    EXPECT_EQ(m_harness.VtmWords(), (std::vector<uint16_t>{2, 100, 440, 0x7FFF, 1000, 0}));
    EXPECT_EQ(m_harness.Run("[:tone 6000 100]"), " bad value|<1F0A> ");
    m_harness.Run("[:dial 1#]");
    // Each key is a pair of tones followed by 100 ms of silence: 697 and 1209 Hz for '1', 941 and
    // 1477 Hz for '#'.
    EXPECT_EQ(m_harness.VtmWords(),
              (std::vector<uint16_t>{2, 100, 697, 12676, 1209, 20090, 2, 100, 1000, 0, 1000, 0,
                                     2, 100, 941, 12676, 1477, 20090, 2, 100, 1000, 0, 1000, 0}));
    m_harness.Run("[:error tone][:zz]");
    // With errors set to tone, the unknown command is answered by a beep in the VTM pipe.
    EXPECT_EQ(m_harness.VtmWords(), (std::vector<uint16_t>{2, 100, 697, 0x7FFF, 1000, 0}));
}

// A pause is silence among the sound, not time spent waiting: a file gets it at once.
TEST_F(CmdParser, APauseIsSilenceInItsPlaceAndHasABound) {
    m_harness.Run("[:pause 3000]");
    EXPECT_EQ(m_harness.VtmWords(), (std::vector<uint16_t>{2, 3000, 1000, 0, 1000, 0}));
    m_harness.Run("[:pause 99999999999]");
    const std::vector<uint16_t> words = m_harness.VtmWords();
    long total_ms = 0;
    // Steps over whole records of six words and adds up their lengths. The sum is what counts, not
    // the number of records: the huge request must come to 60000 ms in total.
    for (size_t i = 0; i + 5 < words.size(); i += 6) {
        EXPECT_EQ(words[i + 3], 0) << "silent";
        total_ms += words[i + 1];
    }
    EXPECT_EQ(total_ms, 60000);
    m_harness.Run("[:pause 0]");
    EXPECT_TRUE(m_harness.VtmWords().empty());
}

TEST_F(CmdParser, LoadvStoresTheRestOfTheBracket) {
    // Brackets nest here: the first ']' closes the inner "[:np]" and is stored with it, the second
    // ends the command.
    m_harness.Run("[:loadv 3 [:np]]");
    EXPECT_EQ(m_harness.Module()->stored_texts[3], "[:np]");
    m_harness.Run("[:loadv 4 " + std::string(80, 'x') + "]");
    EXPECT_EQ(m_harness.Module()->stored_texts[4].size(), CMD_STORED_TEXT_BYTES);
    EXPECT_EQ(m_harness.Run("[:setv 12]"), " bad value|<1F0A> ");
    // A bracket that ends at the number stores nothing; one that goes on to another command stores that.
    m_harness.Run("[:loadv 3]");
    // Plain text after the short form shows that the parser has left the bracket and takes "hi" as
    // speech, not as text to store.
    EXPECT_EQ(m_harness.Run("hi\v"), "hi|<1F0A> ");
    EXPECT_EQ(m_harness.Module()->stored_texts[3], "");
    m_harness.Run("[:loadv 2:np]");
    EXPECT_EQ(m_harness.Run("hi\v"), "hi|<1F0A> ");
    // The colon after the number is dropped, but the closing bracket is stored with the rest.
    EXPECT_EQ(m_harness.Module()->stored_texts[2], "np]");
}

TEST_F(CmdParser, LongRunOfNonWordCharactersEndsTheClause) {
    // No "\v" is sent, so the clause mark can only come from the run of 60 dashes.
    std::string output = m_harness.Run("a " + std::string(60, '-'));
    EXPECT_NE(output.find('|'), std::string::npos) << output;
}

TEST_F(CmdParser, EscapeSequencesAreDropped) {
    // Covers a sequence opened by ESC and '[', one opened by the single byte 0x9B, and one
    // cancelled by 0x18. In this say mode letters come out without a clause end. The literal is
    // split because "\x18d" would be read as one hex escape.
    EXPECT_EQ(m_harness.Run("[:say syllable]a\x1b[1;31mb\x9b?25hc\x1b[1\x18"
                            "d"),
              " <5F04 6 8>abcd");
}

// Random bytes never crash or hang the parser, and a closing bracket always brings it back to text.
TEST_F(CmdParser, RandomInputLeavesTheParserSound) {
    const std::string ALPHABET = "[]:<>,.- \"abdeilmnoprsvwxyz0123456789\v\t";
    // A fixed seed makes a failure repeat. The character is picked from the upper bits, since the
    // low bits of such a generator repeat after short periods.
    uint32_t seed = 12345;
    std::string text;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245 + 12345;
        text.push_back(ALPHABET[(seed >> 16) % ALPHABET.size()]);
    }
    m_harness.Run(text);
    m_harness.Run("]]\v");
    EXPECT_EQ(m_harness.Module()->parser_state, CMD_STATE_TEXT);
    // Random text may have formed real commands, so the modes are set back before the last check
    // expects plain speech.
    m_harness.Run("[:error speak][:say clause][:punctuation some][:skip none][:debug 0][:phoneme off]");
    EXPECT_EQ(m_harness.Run("ok\v"), "ok|<1F0A> ");
}

}  // namespace

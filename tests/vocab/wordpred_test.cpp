// Word prediction: ranking, word forms, the bar's layout and hits, picking with its capitals and spacing,
// learning of completed words, and the on/off function codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/buffer.h"
#include "menus/vocreview.h"
#include "menus/wp_menu.h"
#include "runtime/globals.h"
#include "tests/support/editor_fixture.h"
#include "tests/support/prompt_script.h"
#include "tests/support/testsupport.h"
#include "vocab/wordpred.h"
#include "vocab/wp_displ.h"
#include "vocab/wpdbase.h"

namespace {

// Runs word prediction from the dictionary up to the text in the workspace. Each test fills an
// emptied dictionary with Add or loads the built-in one, then looks at the ranking with Ranked, at
// the bar with Slots, or at the edited text after Type and Pick. The dictionary, the list of
// recent words, the slots and the prompt script are global and shared by these steps.
// UpdatePredictionList has to run after the text changes and before the slots are read.
class WordPredTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        crnt_language = 0;
        ResetPredictionDict(1);
        ClearPredictionList(1);
        status.WpActive.SetClamped(1);
        status.SpCom.SetClamped(0);
        status.CrntPage.SetClamped(1);
        testsupport::AnswerPromptsFromScript(true);
    }
    void TearDown() override {
        // The script is global: left on, it would answer the prompts of whatever test runs next,
        // so it is switched off and the unused answers dropped.
        testsupport::AnswerPromptsFromScript(false);
        prompt_answers.clear();
        EditorTest::TearDown();
    }
    static void Add(const char* word, int counter, int rules = 0, int stem = 0, int caps = 0) {
        // WpHeader takes the counter last while Add takes it first, so that tests can leave out
        // the rest. A result above 0 means that the word was stored.
        ASSERT_GT(InsertPredictionWord(word, WpHeader(rules, stem, caps, counter)), 0) << word;
    }
    static std::vector<std::string> Ranked(const char* prefix) {
        // Leaves its result in a shared list, which is copied out as words here because the next
        // ranking replaces it.
        RankPredictions(prefix);
        std::vector<std::string> out;
        for (const WpCandidate& c : RankedCandidates()) {
            char word[WP_MAX_WORD + 1];
            GetWordByNumber(c.number, nullptr, word);
            out.push_back(word);
        }
        return out;
    }
    static std::vector<std::string> Slots() {
        std::vector<std::string> out;
        // A slot with empty text is unused. The words come in slot order, the order of the bar.
        for (const WpSlot& slot : wp_slots)
            if (slot.text[0]) out.push_back(slot.text);
        return out;
    }
    // Types text into the workspace one character at a time, as keys do.
    static void Type(const std::string& text) {
        for (char c : text) {
            const char one[2] = {c, 0};
            workspace->InsertText(one);
        }
    }
    // Picks the slot holding word and inserts what the pick gives.
    static void Pick(const std::string& word) {
        // Refreshes the slots first, since the text may have changed since they were last filled.
        UpdatePredictionList();
        for (int i = 0; i < TOTAL_WP_WORDS; ++i) {
            if (wp_slots[i].text != word) continue;
            // Slots are picked by key code: slot 2 has the code WP_FIRST_SLOT_KEY + 2. The call
            // gives the text to insert but does not insert it, and the caller frees it.
            char* text = PickPredictedWord(WP_FIRST_SLOT_KEY + i);
            ASSERT_NE(text, nullptr);
            workspace->InsertText(text);
            FreeBuffer(&text);
            return;
        }
        FAIL() << word << " is not offered";
    }
};

TEST_F(WordPredTest, FrequentWordsRankByCounterAndTiesKeepDictionaryOrder) {
    Add("want", 200);
    Add("was", 230);
    Add("water", 150);
    Add("wall", 150);
    Add("wax", 150);
    // "was" leads with 230 and "want" follows with 200. The three words at 150 come
    // alphabetically, although "water" was added before "wall".
    EXPECT_EQ(Ranked("wa"), (std::vector<std::string>{"was", "want", "wall", "water", "wax"}));
    EXPECT_EQ(Ranked("wan"), (std::vector<std::string>{"want"}));
    EXPECT_TRUE(Ranked("wz").empty());
}

TEST_F(WordPredTest, RecentWordsComeFirstUpToTheirLimit) {
    for (const char* w : {"aaa", "aab", "aac", "aad", "aae", "aaf", "aag", "aah", "aai", "aaj", "aak", "aal"})
        Add(w, 100);
    status.FirstWords.SetClamped(5);
    // Each call raises the counter from 100 to 101 and moves the word to the front of the recent
    // ones, so the last learned, "aah", comes first.
    for (const char* w : {"aal", "aak", "aaj", "aai", "aah"})
        LearnWord(GetWordNumber(w));
    // Most recent first: aah, aai, aaj, aak, aal (counter 101 each); the rest by counter then order.
    std::vector<std::string> ranked = Ranked("a");
    // Twelve words match, but the list ends at 11.
    ASSERT_EQ(ranked.size(), 11u);
    EXPECT_EQ(std::vector<std::string>(ranked.begin(), ranked.begin() + 5),
              (std::vector<std::string>{"aah", "aai", "aaj", "aak", "aal"}));
    EXPECT_EQ(ranked[5], "aaa");
    // A sixth recent word, more recent than the fifth, pushes the fifth to the frequency list, where its
    // higher counter puts it first.
    LearnWord(GetWordNumber("aag"));
    ranked = Ranked("a");
    EXPECT_EQ(std::vector<std::string>(ranked.begin(), ranked.begin() + 6),
              (std::vector<std::string>{"aag", "aah", "aai", "aaj", "aak", "aal"}));
    // Three forms listed leave room for 8: at most 5 recent, the rest frequent.
    Add("zzz", 1, 5);
    // The forms stay in the prediction list and take up places: 11 - 3 = 8 are left for the
    // ranking that follows.
    ASSERT_EQ(ComputeWordForms(GetWordNumber("zzz")), 3);
    EXPECT_EQ(RankPredictions("a"), 8);
    // Removes the three forms, so that the next ranking has the whole list again.
    ClearPredictionList(1);
    status.FirstWords.SetClamped(0);
    EXPECT_EQ(Ranked("a")[0], "aag") << "no recent list: by counter (102)";
}

TEST_F(WordPredTest, WordFormsFollowTheRuleSetAndStemType) {
    struct Case {
        const char* word;
        int rules;
        int stem;
        std::vector<std::string> forms;
    };
    // Rule set 8 appears twice to show the stem type: with type 1 "stop" doubles its last letter
    // in "stopped" but not in "stops", and with type 2 "like" loses its e in "liking". In
    // "carry{i" the letter after the brace takes the place of the y, giving "carries".
    const std::vector<Case> cases = {
        {"want", 3, 0, {"wants", "wanted", "wanting", "wantment"}},
        {"stop", 8, 1, {"stops", "stopped", "stopping"}},
        {"like", 8, 2, {"likes", "liked", "liking"}},
        {"happy", 20, 2, {"happier", "happiest", "happily"}},
        {"carry{i", 17, 3, {"carries"}},
        {"mark", 11, 0, {"marked", "markedly", "markedness", "marking", "markingly"}},
        {"box", 2, 0, {"boxes"}},
        {"thing~", 1, 0, {}},
        {"word", 0, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MakeWordForms(c.word, WpHeader(c.rules, c.stem, 0, 0)), c.forms) << c.word;
}

TEST_F(WordPredTest, TypingOffersCompletionsAndAFinishedWordOffersItsForms) {
    Add("want", 200, 5);
    Add("was", 230);
    Put(*workspace, "I wa");
    UpdatePredictionList();
    // Only the unfinished word "wa" counts as the prefix. The order is by counter, 230 before 200.
    EXPECT_EQ(Slots(), (std::vector<std::string>{"was", "want"}));
    Pick("want");
    EXPECT_EQ(WithCaret(*workspace), "I want |");
    UpdatePredictionList();
    // The pick ended the word with a space, so nothing is being typed and the slots offer the
    // forms of "want" from its rule set 5.
    EXPECT_EQ(Slots(), (std::vector<std::string>{"wants", "wanted", "wanting"}));
    Pick("wanted");
    EXPECT_EQ(WithCaret(*workspace), "I wanted |") << "a form replaces its base word";
    Type("w");
    UpdatePredictionList();
    // By counter alone "was" would lead with 230.
    EXPECT_EQ(Slots().front(), "want") << "just used: first of the recent words";
}

TEST_F(WordPredTest, PickedWordsTakeTheTypedCapitals) {
    struct Case {
        const char* typed;
        const char* word;
        int caps_lock;
        int always_caps;
        const char* result;
    };
    // The typed letters stay and the pick supplies the rest. Two capitals make the rest capital,
    // while "Wa" and "wA" do not. Caps lock affects just the added letters, giving "waNT". A word
    // flagged for capitals also changes a letter already typed: "jo" becomes "John".
    const Case cases[] = {
        {"wa", "want", 0, 0, "want |"}, {"Wa", "want", 0, 0, "Want |"}, {"WA", "want", 0, 0, "WANT |"},
        {"wa", "want", 1, 0, "waNT |"}, {"jo", "john", 0, 1, "John |"}, {"JO", "john", 0, 1, "JOHN |"},
        {"wA", "want", 0, 0, "wAnt |"},
    };
    for (const Case& c : cases) {
        // Starts each case with an empty dictionary, so that no counter, recent word or capitals
        // flag is carried over from the case before.
        ResetPredictionDict(0);
        ClearPredictionList(1);
        Add(c.word, 10, 0, 0, c.always_caps);
        status.CapsLock.SetClamped(c.caps_lock);
        Put(*workspace, c.typed);
        Pick(c.word);
        EXPECT_EQ(WithCaret(*workspace), c.result) << c.typed << " " << c.word;
    }
}

// Typing a word out counts its use when the dictionary holds it; a word it does not hold stays out, however
// often it is typed (words are added through the word-prediction menu).
TEST_F(WordPredTest, ACompletedWordIsLearnedOnlyWhenTheDictionaryHoldsIt) {
    Add("want", 200);
    Put(*workspace, "");
    // The comma ends the word, so it is completed four times. Number 0 below means that the
    // dictionary does not hold it.
    for (int i = 0; i < 4; ++i)
        Type("Zeph, ");
    EXPECT_EQ(GetWordNumber("zeph"), 0);
    uint32_t header = 0;
    Type(" want ");
    GetWordByNumber(GetWordNumber("want"), &header, nullptr);
    // One completed use raises the counter from 200 to 201.
    EXPECT_EQ(WpCounter(header), 201);
    EXPECT_EQ(WordCount(), 1);
}

TEST_F(WordPredTest, TheBarLaysOutWordsAndLeadsOnToThoseThatDidNotFit) {
    const char* words[] = {"was", "wanted", "wonderful", "water", "whatever", "warm", "wall"};
    int count = 0;
    // Fills the slots directly, without a dictionary, so that the widths in the layout are known.
    for (const char* w : words)
        std::snprintf(wp_slots[count++].text, sizeof wp_slots[0].text, "%s", w);
    wp_first_shown = -1;
    // was 5, wanted 6, wonderful 9, water 5, whatever 8: 5+1+6+1+9+1+5 = 28; +1+8 = 37 fits, warm does not.
    EXPECT_EQ(LayoutPredictionSlots(), 5);
    EXPECT_EQ(wp_slots[0].left, WP_BAR_LEFT_PX);
    // The right edge belongs to the slot, hence the + 1. "was" has three letters but gets the
    // least width of five, 75 pixels at 15 each.
    EXPECT_EQ(wp_slots[0].right - wp_slots[0].left + 1, 75) << "a short word takes five characters";
    // Five characters for "was" and one for the gap put the second slot six characters to the
    // right.
    EXPECT_EQ(wp_slots[1].left, WP_BAR_LEFT_PX + 6 * WP_CHAR_PX);
    EXPECT_TRUE(wp_slots[5].more);
    wp_visible = 1;
    EXPECT_EQ(HitTestPredictionBar(wp_slots[1].left + 3, 91), WP_FIRST_SLOT_KEY + 1);
    EXPECT_EQ(HitTestPredictionBar(wp_slots[1].left + 3, 40), -1) << "above the bar";
    status.ExtSelArea.SetClamped(1);
    EXPECT_EQ(HitTestPredictionBar(wp_slots[1].left + 3, 40), WP_FIRST_SLOT_KEY + 1) << "the larger area";
    // The "more" slot scrolls: its word comes first.
    EXPECT_EQ(PickPredictedWord(WP_FIRST_SLOT_KEY + 5), nullptr);
    EXPECT_EQ(wp_first_shown, 5);
    EXPECT_EQ(wp_slots[5].left, WP_BAR_LEFT_PX);
    wp_visible = 0;
    EXPECT_EQ(HitTestPredictionBar(wp_slots[5].left + 3, 91), -1) << "hidden";
}

TEST_F(WordPredTest, TheFunctionCodesSwitchPredictionOnAndOff) {
    struct Step {
        int code;
        int active;
    };
    // 192 switches off, 191 switches on and 193 changes over. From the 1 set in SetUp this gives
    // 0, 1, 0, 1, and the second 191 leaves it at 1.
    const Step steps[] = {{192, 0}, {193, 1}, {193, 0}, {191, 1}, {191, 1}};
    for (const Step& s : steps) {
        EXPECT_EQ(RunWordPredictionFunction(s.code, 1), 1);
        EXPECT_EQ(int(status.WpActive), s.active) << s.code;
        EXPECT_EQ(wp_visible, s.active) << s.code;
    }
    // With 0 as the second argument the call still answers 1 for a code it handles, but 193 does
    // not change the setting.
    EXPECT_EQ(RunWordPredictionFunction(193, 0), 1);
    EXPECT_EQ(int(status.WpActive), 1) << "asking does not run";
}

TEST_F(WordPredTest, DictionaryEditingChecksTheSpellingAndBorrowsWordForms) {
    struct Spelling {
        const char* word;
        int refusal;
    };
    // 0 means accepted. "ab{cde" is refused like "ab", so the letters after the brace do not count
    // towards the length. A digit and the byte 0xE9 are refused with another number, while 0xA0
    // may join two words. That literal is split because the c of "cream" would otherwise be read
    // as part of the hex number.
    const Spelling spellings[] = {{"ab", 1275},
                                  {"ab{cde", 1275},
                                  {"wa1t", 1281},
                                  {"w\xE9nt", 1281},
                                  {"carry{i", 0},
                                  {"ice\xA0"
                                   "cream",
                                   0},
                                  {"Zeph", 0}};
    for (const Spelling& c : spellings)
        EXPECT_EQ(CheckDictionarySpelling(c.word), c.refusal) << c.word;

    Add("want", 100, 5);
    struct Case {
        std::vector<std::string> answers;
        int added;
        size_t prompts;
    };
    // A prompt with no answer left in the script counts as cancelled, which is why one answer can
    // go with two prompts. The word itself is asked first, then an example whose rules it takes
    // over.
    const Case cases[] = {
        {{"ab"}, 0, 2},              // refused, asked again, then cancelled
        {{"want"}, 0, 1},            // already in the dictionary: no example asked
        {{"Zeph"}, 0, 2},            // the example prompt cancelled
        {{" Zeph ", "want"}, 1, 2},  // borrows the rules of "want"
    };
    AnswerBoxesWith(MSGBOX_RESULT_OK);
    for (const Case& c : cases) {
        prompt_answers.assign(c.answers.begin(), c.answers.end());
        prompts_asked.clear();
        EXPECT_EQ(AddWordToDictionary(), c.added) << c.answers.front();
        EXPECT_EQ(prompts_asked.size(), c.prompts) << c.answers.front();
    }
    uint32_t header = 0;
    ASSERT_TRUE(GetWordByNumber(GetWordNumber("zeph"), &header, nullptr));
    EXPECT_EQ(WpRuleSet(header), 5);
    EXPECT_TRUE(header & WP_ALWAYS_CAPS) << "typed with a capital first letter";
    // "want" from above and the one word added; the three cases that ended early stored nothing.
    EXPECT_EQ(WordCount(), 2);

    review_path = "WP.TXT";
    EXPECT_EQ(ReviewToOutput(1), 2);
    // The second word is listed with the endings of "want", since it borrowed rule set 5.
    EXPECT_EQ(testsupport::ReadDataFile("WP.TXT"), std::string("ROOT WORD            DERIVATIVES\r\n") +
                                                       "want                 wants, wanted, wanting\r\n" +
                                                       "zeph                 zephs, zephed, zephing\r\n\f");

    prompt_answers = {"zeph"};
    EXPECT_EQ(DeleteWordFromDictionary(), 1);
    EXPECT_EQ(GetWordNumber("zeph"), 0);
}

TEST_F(WordPredTest, TheBuiltInDictionaryHoldsTheContractionsButNotTheirHalves) {
    std::string message;
    ASSERT_GT(LoadPredictionDict("DEFAULT", &message), 0) << message;
    struct Case {
        const char* word;
        bool known;
        bool always_caps;
    };
    // "won" is known although it is half of a contraction, because it is a word by itself; "don",
    // "isn" and "didn" are not.
    const Case cases[] = {
        {"don't", true, false}, {"can't", true, false}, {"it's", true, false}, {"let's", true, false},
        {"i'm", true, true},    {"i've", true, true},   {"don", false, false}, {"isn", false, false},
        {"didn", false, false}, {"won", true, false},   {"want", true, false},
    };
    for (const Case& c : cases) {
        const int number = GetWordNumber(c.word);
        EXPECT_EQ(number > 0, c.known) << c.word;
        uint32_t header = 0;
        // The capitals flag is compared only for words that were found, as the others have no
        // header.
        if (number > 0 && GetWordByNumber(number, &header, nullptr)) {
            EXPECT_EQ((header & WP_ALWAYS_CAPS) != 0, c.always_caps) << c.word;
        }
    }
    EXPECT_EQ(Ranked("don").front(), "don't") << "counted as the subtitles' \"don\"";
    Put(*workspace, "i'");
    // The apostrophe belongs to the prefix, so "i'" finds "i'm". Its capitals flag also turns the
    // typed i into I.
    Pick("i'm");
    EXPECT_EQ(WithCaret(*workspace), "I'm |");
}

}  // namespace

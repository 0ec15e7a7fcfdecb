// Plural word endings in English and French, the word finder, and the caret around punctuation.
#include "runtime/plural.h"
#include "runtime/globals.h"

#include "tests/runtime/output_fixture.h"
#include "vocab/wpdbase.h"

namespace {

class PluralTest : public COutputTest {
protected:
    void TearDown() override {
        // The Reset of COutputTest does not touch the language, so without this line French would
        // carry over into the tests that follow.
        crnt_language = 0;
        COutputTest::TearDown();
    }
    // Puts text into the editor with the caret at "|" (or at the end).
    static void Type(std::string text) {
        // The bar only marks the caret and is removed before the text is inserted, so its index is
        // the caret position in the remaining text.
        const size_t caret = text.find('|');
        if (caret != std::string::npos) text.erase(caret, 1);
        crntedit->InsertText(text.c_str());
        if (caret != std::string::npos) crntedit->SetSelection(int(caret), int(caret));
    }
    static std::string WithCaret() {
        std::string text = Shown();
        text.insert(size_t(crntedit->m_iCaretLoc), "|");
        return text;
    }
};

TEST_F(PluralTest, EnglishEndings) {
    // The pairs set rule against exception: "city" changes its y but "day" does not, "knife" turns
    // to v but "safe" only takes an s. "Fly" shows that the capital is kept.
    const char* const cases[][2] = {
        {"box", "boxes"},    {"church", "churches"}, {"city", "cities"}, {"day", "days"},
        {"knife", "knives"}, {"half", "halves"},     {"woman", "women"}, {"safe", "safes"},
        {"dog", "dogs"},     {"bus", "buses"},       {"a", "as"},        {"Fly", "Flies"}};
    status.SpeechOn.SetClamped(0);
    for (const auto& c : cases) {
        // Empties the editor, as the words of earlier cases would otherwise stand before this one.
        InitEditors(1);
        Type(c[0]);
        EXPECT_EQ(ApplyMorphology(), 1) << c[0];
        EXPECT_EQ(WithCaret(), std::string(c[1]) + "|");
    }
}

TEST_F(PluralTest, FrenchEndings) {
    // Language 2 selects the French rules, 0 the English ones; 1 has none and only beeps.
    crnt_language = 2;
    const char* const cases[][2] = {
        {"cheval", "chevaux"}, {"travail", "travaux"}, {"jeu", "jeux"}, {"bras", "bras"}, {"chat", "chats"}};
    for (const auto& c : cases) {
        InitEditors(1);
        Type(c[0]);
        ApplyMorphology();
        EXPECT_EQ(Shown(), c[1]) << c[0];
    }
}

TEST_F(PluralTest, TheWordBeforePunctuationChangesAndThePunctuationStays) {
    // The word at or before the caret is changed, not the one after it. A caret behind punctuation
    // or a blank keeps its place relative to the text, while one inside the word moves to its end:
    // "ci|ty" becomes "cities|".
    const char* const cases[][2] = {
        {"a city.|", "a cities.|"},          {"one city!? |", "one cities!? |"}, {"ci|ty now", "cities| now"},
        {"knife, | fork", "knives, | fork"}, {"the box|", "the boxes|"},
    };
    for (const auto& c : cases) {
        InitEditors(1);
        Type(c[0]);
        ApplyMorphology();
        EXPECT_EQ(WithCaret(), c[1]) << c[0];
    }
}

TEST_F(PluralTest, NoWordBeepsAndChangesNothing) {
    for (const char* text : {"", "   |", "..|"}) {
        InitEditors(1);
        Type(text);
        plat::ClearSoundLog();
        ApplyMorphology();
        EXPECT_EQ(Beeps(), 1u) << text;
        // The empty text has no bar, so one is added to match what WithCaret returns.
        EXPECT_EQ(WithCaret(),
                  std::string(text).find('|') == std::string::npos ? std::string(text) + "|" : text);
    }
    crnt_language = 1;
    Type("Hund");
    plat::ClearSoundLog();
    ApplyMorphology();
    EXPECT_EQ(Beeps(), 1u) << "no rules for this language";
}

TEST_F(PluralTest, CapsLockMakesTheSuffixUpperCaseAndTheNewWordIsSpoken) {
    // The capital S comes from Caps Lock, not from the letters of the word.
    status.CapsLock.SetClamped(1);
    Type("DOG");
    ApplyMorphology();
    EXPECT_EQ(Shown(), "DOGS");
    ASSERT_EQ(Spoken().size(), 1u);
    EXPECT_EQ(Spoken()[0], "DOGS ");
}

TEST_F(PluralTest, SpeakWordFindsTheLastWord) {
    Type("I like cats. ");
    SpeakWordAtCaret();
    ASSERT_EQ(Spoken().size(), 1u);
    // The search passes back over the blank and the full stop, and the word is sent without them
    // but with a closing blank.
    EXPECT_EQ(Spoken()[0], "cats ");
}

}  // namespace

// Plural word endings.
#include "runtime/plural.h"

#include <cstring>
#include <string>

#include "base/Settings.h"
#include "base/crt.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "runtime/globals.h"
#include "runtime/typedchar.h"
#include "screen/Editor.h"
#include "speech/speech.h"

namespace {

// Language codes that ApplyMorphology compares with crnt_language to pick the rule set.
constexpr int ENGLISH = 0;
constexpr int FRENCH = 2;
constexpr const char* WORD_PUNCTUATION = ",.?!;:";

struct SPlural {
    int removed;         // characters taken off the end of the word
    const char* suffix;  // then added
};

// strchr also matches the terminating zero of its list, so without the first test a zero byte
// would count as punctuation.
bool bIsWordPunctuation(char c) {
    return c != 0 && std::strchr(WORD_PUNCTUATION, c) != nullptr;
}
bool bIsAnyOf(const std::string& text, std::initializer_list<const char*> list) {
    for (const char* entry : list) {
        if (text == entry) return true;
    }
    return false;
}

// The word [start, end) of the editor text that PLURAL changes; false (after the error beep) when there
// is none or it holds a function item.
bool FindPluralWord(const char* text, int length, int caret, int* start, int* end) {
    int last = caret;  // index of the word's last character
    // With the caret on a separator the word lies to the left, and blanks and punctuation in
    // between are stepped over: in "city. |" the search ends on the "y". Otherwise the caret is in
    // a word, whose end is sought to the right.
    if (bIsSeparatorChar(uint8_t(text[caret]))) {
        last = caret - 1;
        while (last >= 0 && (bIsSeparatorChar(uint8_t(text[last])) || bIsWordPunctuation(text[last])))
            --last;
        if (last < 0) {
            ErrorBeep(0);
            return false;
        }
    } else {
        while (last + 1 < length && !bIsSeparatorChar(uint8_t(text[last + 1])))
            ++last;
    }
    int first = last;
    while (first > 0 && !bIsSeparatorChar(uint8_t(text[first - 1])))
        --first;
    // Function items standing directly before the word are stepped over. Each step is at least two
    // bytes, so the loop moves on even if GetItemLength reports less.
    while (first <= last && bIsLeadByte(uint8_t(text[first]))) {
        first += std::max(2, GetItemLength(text + first));
    }
    // When first is last + 1, the stretch held nothing but items and there is no word to change.
    if (!ZEPH_ASSERT(first <= last + 1) || first > last) {
        ErrorBeep(0);
        return false;
    }
    // An item further inside the word rules it out, and nothing has been edited yet.
    for (int i = first; i <= last; ++i) {
        if (bIsLeadByte(uint8_t(text[i]))) {
            ErrorBeep(0);
            return false;
        }
    }
    *start = first;
    *end = last + 1;
    return true;
}

// The last three characters of the word (fewer for a shorter word), upper-cased.
std::string EndingOf(const char* word, int length) {
    // Three characters are enough because no ending in either rule is longer.
    const int n = std::min(length, 3);
    std::string ending(word + length - n, size_t(n));
    for (char& c : ending)
        c = char(ToUpperChar(uint8_t(c)));
    return ending;
}

// Tries the ending from longest to shortest by dropping its first character on each pass, so a
// longer match beats a shorter one: "safe" stops at AFE and gets "s" before FE could give "ves",
// and "day" stops at AY before Y. For "city" the passes are ITY, TY and Y, which gives {1, "ies"}
// and so "cities".
SPlural EnglishRule(std::string ending) {
    for (; !ending.empty(); ending.erase(0, 1)) {
        const size_t n = ending.size();
        if ((n == 3 && ending == "AFE") ||
            (n == 2 && bIsAnyOf(ending, {"AY", "EY", "IY", "OY", "UY", "ZO"}))) {
            return {0, "s"};
        }
        if ((n == 2 && bIsAnyOf(ending, {"CH", "SH", "ZZ"})) ||
            (n == 1 && bIsAnyOf(ending, {"O", "S", "X", "Z"}))) {
            return {0, "es"};
        }
        if (ending == "Y") return {1, "ies"};
        if (ending == "FE") return {2, "ves"};
        if (ending == "LF") return {1, "ves"};
        if (ending == "MAN") return {3, "men"};
    }
    return {0, "s"};
}

// An empty suffix leaves the word unchanged.
SPlural FrenchRule(std::string ending) {
    // Same longest-first search as in EnglishRule: "travail" matches AIL, loses two characters and
    // becomes "travaux"; "cheval" passes VAL, matches AL and becomes "chevaux".
    for (; !ending.empty(); ending.erase(0, 1)) {
        if (bIsAnyOf(ending, {"S", "X", "Z"})) return {0, ""};
        if (ending == "AL") return {1, "ux"};
        if (ending == "AIL") return {2, "ux"};
        if (bIsAnyOf(ending, {"AU", "EU", "OU"})) return {0, "x"};
    }
    return {0, "s"};
}

// Replaces the end of the word [start, end) and keeps the caret where it was relative to the text after
// the word (so punctuation after the word stays as it is).
void ApplyPlural(int start, int end, const SPlural& plural) {
    CEditor& editor = *crntedit;
    int new_end = end;
    {
        const CEditorUpdate update;  // one redraw for the whole change
        const int caret = editor.m_iCaretLoc;
        // The caret goes to the word's end first, because both the deletions and the insertion
        // work at the caret.
        editor.SetSelection(end, end);
        for (int i = 0; i < plural.removed; ++i)
            editor.DeleteCharacter();
        // The suffix passes through the same translation as characters played by OutputText.
        std::string suffix;
        for (const char* p = plural.suffix; *p; ++p)
            suffix += char(TranslateTypedChar(uint8_t(*p)));
        editor.InsertText(suffix.c_str());
        new_end = editor.m_iCaretLoc;
        // A caret beyond the word shifts by the change in length. In "city. |" the word ends at 4
        // and the caret is at 6; the new end is 6, so the caret moves to 8. A caret in or right
        // after the word stays behind the new suffix.
        if (caret > end) editor.SetSelection(caret + new_end - end, caret + new_end - end);
    }
    if (status.SpeechOn) {
        // The text is fetched again because the edit has changed it; the range end is the last
        // character itself, hence the - 1.
        const char* text = editor.GetText();
        SpeakTextRange(text + start, text + new_end - 1);
    }
}

// Returns 0 only when no word was found. A word that needs no change counts as success, but is
// neither edited nor spoken.
int PluraliseWordAtCaret(SPlural (*rule)(std::string)) {
    CEditor& editor = *crntedit;
    int start = 0, end = 0;
    if (!FindPluralWord(editor.GetText(), editor.iTextLen(), editor.m_iCaretLoc, &start, &end)) return 0;
    const SPlural plural = rule(EndingOf(editor.GetText() + start, end - start));
    if (plural.suffix[0] == 0) return 1;
    ApplyPlural(start, end, plural);
    return 1;
}

}  // namespace

int ApplyMorphology() {
    if (crnt_language == ENGLISH) return EnglishPlural();
    if (crnt_language == FRENCH) return FrenchPlural();
    return ErrorBeep(0);
}

int EnglishPlural() {
    return PluraliseWordAtCaret(EnglishRule);
}

int FrenchPlural() {
    return PluraliseWordAtCaret(FrenchRule);
}

// Looks only at characters before pos, skipping separators and punctuation leftwards. The two
// outputs are written only when 1 is returned.
int FindWordBeforeCaret(char* pos, char** pStart, unsigned* pLen) {
    char* begin = crntedit->GetText();
    char* last = pos - 1;
    while (last >= begin && (bIsSeparatorChar(uint8_t(*last)) || bIsWordPunctuation(*last)))
        --last;
    if (last < begin) return 0;
    char* start = last;
    // After a closing guillemet the whole quotation counts as the word, spaces included, back to
    // the opening guillemet or, failing that, the start of the text.
    if (uint8_t(*last) == CLOSE_GUILLEMET) {
        while (start > begin && uint8_t(*start) != OPEN_GUILLEMET)
            --start;
    } else {
        while (start > begin && !bIsSeparatorChar(uint8_t(start[-1])))
            --start;
    }
    if (!ZEPH_ASSERT(start <= last)) {
        ErrorBeep(0);
        return 0;
    }
    const unsigned length = unsigned(last - start + 1);
    if (length == 1 && (std::strchr("!.?", *start) || bIsSeparatorChar(uint8_t(*start)))) return 0;
    *pStart = start;
    *pLen = length;
    return 1;
}

void SpeakWordAtCaret() {
    // Cleared before the early return, so this happens even with speech off or an empty editor.
    opt_pending = 0;
    if (!status.SpeechOn || crntedit->iTextLen() == 0) return;
    char* start = nullptr;
    unsigned length = 0;
    if (FindWordBeforeCaret(crntedit->GetText() + crntedit->m_iCaretLoc, &start, &length)) {
        SpeakTextRange(start, start + length - 1);
    }
}

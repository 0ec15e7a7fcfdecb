// Word prediction: the caret's word, ranking, word forms, learning and picking.
#include "vocab/wordpred.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "runtime/globals.h"
#include "screen/Editor.h"
#include "vocab/wp_displ.h"

// Filled from index 0 by AddToSlots and emptied by ClearPredictionList. PickPredictedWord takes a
// slot with empty text as blank.
WpSlot wp_slots[TOTAL_WP_WORDS];
// The index of the "more" slot picked last, or -1 when there is none; each UpdatePredictionList
// sets it back to -1.
int wp_first_shown = -1;
// The number of the completed word whose forms are offered once a blank follows it; 0 means no
// such word.
int wp_forms_base = 0;
int wp_menu_open = 0;

namespace {

constexpr int MAX_SUFFIXES_PER_FORM = 6;

// clang-format off
// Suffixes by number (1..128). "@" first: the stem changes by the word's stem type before the letters are
// added. Inside a suffix followed by an "@" suffix, "&" and "*" drop the last letter and "+" doubles it;
// without such a follower "&" ends the suffix.
const char* const SUFFIXES[129] = {
    "", "s", "es", "ed", "ing", "ment", "@ed", "@ing", "ly", "@ion", "ion", "@es", "@ly", "ity&i", "er", "est",
    "@er", "ness", "@est", "ful", "less", "able", "able&&il", "@y", "@able", "ive", "@ive", "ist", "ism", "al",
    "ally", "@en", "en", "ship", "hood", "@ier", "@iest", "@ies", "@ied", "@ily", "@iness"};
// Rule sets by number (1..): comma-separated forms, each one or more suffix numbers joined by "+".
const char* const RULE_SETS[] = {
    "",
    "1",                         //  1 s
    "2",                         //  2 es
    "1,3,4,5",                   //  3 s ed ing ment
    "1,5,6,7",                   //  4 s ment @ed @ing
    "1,3,4",                     //  5 s ed ing
    "1,6,7,9,9+1",               //  6 s @ed @ing @ion @ion+s
    "2,3,4",                     //  7 es ed ing
    "1,6,7",                     //  8 s @ed @ing
    "1,7",                       //  9 s @ing
    "1,4",                       // 10 s ing
    "3,3+8,3+17,118,118+8",      // 11 ed ed+ly ed+ness (118) (118+ly)
    "8",                         // 12 ly
    "1,3",                       // 13 s ed
    "3,4",                       // 14 ed ing
    "4",                         // 15 ing
    "12",                        // 16 @ly
    "11",                        // 17 @es
    "14,15",                     // 18 er est
    "16,18",                     // 19 @er @est
    "35,36,39",                  // 20 @ier @iest @ily
    "37,38,4",                   // 21 @ies @ied ing
    "1,17",                      // 22 s ness
    "8,17",                      // 23 ly ness
    "1,14",                      // 24 s er
    "1,3,4,14",                  // 25 s ed ing er
    "14,15,8",                   // 26 er est ly
    "1,10",                      // 27 s ion
    "1,4,14",                    // 28 s ing er
    "2,3,4,14",                  // 29 es ed ing er
};
// clang-format on
constexpr int RULE_SET_COUNT = int(std::size(RULE_SETS)) - 1;

// Gives "" for numbers without a suffix, never null, so MakeForm can look at the first character
// unchecked. Entries of SUFFIXES beyond the listed ones are null; 118 and 128 are answered before
// the table is read.
const char* Suffix(int number) {
    if (number == 118) return "@ing";
    if (number == 128) return "@ia";
    if (number < 1 || number >= int(std::size(SUFFIXES)) || !SUFFIXES[number]) return "";
    return SUFFIXES[number];
}

// ---- ranking state ----

WpCandidate recent[MAX_WP_WORDS];
int recent_count = 0;
// Both lists are kept best first: recent by the low 16 bits of the key, frequent by the high 16
// bits.
WpCandidate frequent[MAX_WP_WORDS];
int frequent_count = 0;
char forms[MAX_WP_WORDS][WP_FORM_BYTES];
int forms_count = 0;
// The slots hold the forms of wp_forms_base.
bool slots_are_forms = false;
int ranked_count = 0;

char typed[MAX_TYPED_WORD + 1];
// 1 at each position where the typed letter was a capital: "Hel" gives 1, 0, 0.
uint8_t typed_upper[MAX_TYPED_WORD + 1];
// Set by GetCurrentWord and read by Capitalise and PickPredictedWord, so it describes the word of
// the latest call; 0 when that call found none.
int typed_length = 0;

bool bIsLetter(uint8_t c) {
    return WpLetterIndex(uint8_t(ToLowerChar(c))) >= 0;
}

// A digit does not end a word, so after "ab3" and a blank NoteEditorInsertion learns nothing.
bool bEndsWord(uint8_t c) {
    return !bIsLetter(c) && !(c >= '0' && c <= '9');
}

// Expects at to be no greater than *count. A full list loses its last entry: with capacity 4,
// count 4 and at 1, kept is 3, entries 1 and 2 move to 2 and 3, and the old entry 3 is
// overwritten.
void InsertCandidate(WpCandidate* list, int* count, int capacity, int at, const WpCandidate& c) {
    if (at >= capacity) return;
    const int kept = std::min(*count, capacity - 1);
    std::memmove(list + at + 1, list + at, sizeof(WpCandidate) * size_t(std::max(0, kept - at)));
    list[at] = c;
    *count = kept + 1;
}

void OfferFrequent(const WpCandidate& c, int capacity) {
    if (capacity <= 0) return;
    const int counter = int(c.key >> 16);
    // In a full list a tie with the last entry loses, so the candidate offered earlier stays.
    if (frequent_count == capacity && counter <= int(frequent[frequent_count - 1].key >> 16)) return;
    int at = 0;
    // Passing over equal counters keeps ties in the order in which they were offered.
    while (at < frequent_count && int(frequent[at].key >> 16) >= counter)
        ++at;
    InsertCandidate(frequent, &frequent_count, capacity, at, c);
}

// Applies a stem change to a form: 1 doubles the last letter, 2 drops it, 3 and 4 put the alternative stem
// in its place.
void ChangeStem(std::string& form, int stemType, const std::string& stem) {
    // back() and pop_back() need at least one letter.
    if (form.empty()) return;
    // With "@ing", type 1 turns "run" into "running" and type 2 turns "make" into "making". Types
    // outside 1 to 4 leave the stem alone, so "walk" gives "walking".
    switch (stemType) {
        case 1:
            form += form.back();
            break;
        case 2:
            form.pop_back();
            break;
        case 3:
        case 4:
            form.pop_back();
            form += stem;
            break;
        default:
            break;
    }
}

// Adds one suffix in place. For "able&&il" without a follower the first "&" stops after "able";
// with one, the two "&" take off "le" and the result ends in "abil", ready for the next suffix.
void AppendSuffix(std::string& form, const char* suffix, bool followedByStemChange, int stemType,
                  const std::string& stem) {
    if (*suffix == '@') {
        ChangeStem(form, stemType, stem);
        ++suffix;
    }
    for (; *suffix; ++suffix) {
        const char c = *suffix;
        if (c == '&' || c == '*') {
            if (!followedByStemChange) {
                // Without a follower "&" drops the rest of the suffix, while "*" is merely
                // skipped.
                if (c == '&') return;
                continue;
            }
            if (!form.empty()) form.pop_back();
        } else if (c == '+') {
            if (followedByStemChange && !form.empty()) form += form.back();
        } else {
            form += c;
        }
    }
}

// Applies the numbers from left to right, each to the result of the one before. For "relate" with
// stem type 2, "9+1" gives "relation" and then "relations".
std::string MakeForm(const std::string& word, const std::string& stem, int stemType, const char* group) {
    int numbers[MAX_SUFFIXES_PER_FORM];
    int count = 0;
    for (const char* p = group; *p && count < MAX_SUFFIXES_PER_FORM;) {
        // atoi stops at the "+", and the loop below then moves p to the next number.
        numbers[count++] = std::atoi(p);
        while (*p && *p != '+')
            ++p;
        if (*p == '+') ++p;
    }
    std::string form = word;
    for (int i = 0; i < count; ++i) {
        // Looks one suffix ahead, because the letters "&", "*" and "+" act on depend on what comes
        // next.
        const bool follower = i + 1 < count && Suffix(numbers[i + 1])[0] == '@';
        AppendSuffix(form, Suffix(numbers[i]), follower, stemType, stem);
    }
    return form;
}

// Upper case by CapsLock, else at the typed word's upper-case positions; a typed word in capitals throughout
// makes the whole text capitals.
void Capitalise(char* text, int from) {
    int uppers = 0;
    for (int i = 0; i < typed_length; ++i)
        uppers += typed_upper[i];
    // A single typed capital is not enough: "H" leads to "Hello", while "HE" leads to "HELLO".
    const bool all_caps = status.CapsLock || (typed_length >= 2 && uppers == typed_length);
    for (int i = from; text[i]; ++i) {
        const bool upper = all_caps || (i < typed_length && typed_upper[i]);
        if (upper) text[i] = char(ToUpperChar(uint8_t(text[i])));
    }
}

// The word part of a dictionary text (before '{').
std::string WordPart(const char* text) {
    const char* mark = std::strchr(text, WP_STEM_MARK);
    return mark ? std::string(text, size_t(mark - text)) : std::string(text);
}

void AddFormsToSlots(int number, int* count);

// Does not check the bound: the caller must keep *count below the size of wp_slots.
void AddToSlots(const char* text, int number, int* count) {
    WpSlot& slot = wp_slots[*count];
    // Cuts the text to 32 characters.
    std::snprintf(slot.text, sizeof slot.text, "%.32s", text);
    slot.number = number;
    slot.more = 0;
    ++*count;
}

// Each form carries the number of its base word, as forms have no number of their own. The flag
// set here tells PickPredictedWord to replace the base word instead of completing a typed one.
void AddFormsToSlots(int number, int* count) {
    for (int i = 0; i < forms_count && *count < MAX_WP_WORDS; ++i)
        AddToSlots(forms[i], number, count);
    slots_are_forms = true;
}

// Asks the editor to remove n characters before the caret (the typed letters a pick replaces).
void DeleteBeforeCaret(int n) {
    for (int i = 0; i < n; ++i)
        crntedit->DeleteCharacter();
}

int RunSetWordPrediction(int code, int bExecute) {
    // Without bExecute the function is only reported as handled, and nothing changes.
    if (!bExecute) return 1;
    const int on = code == FN_WORD_PREDICTION_ON ? 1 : code == FN_WORD_PREDICTION_OFF ? 0 : !status.WpActive;
    SetWordPrediction(on);
    return 1;
}

}  // namespace

void InitPredictionLanguages() {
    // Brings a setting outside the range to the nearest language number.
    crnt_language = std::clamp(int(status.Language), 0, NUM_LANGUAGES - 1);
}

// Collects the letters directly before the caret in lower case and records their capitals for
// later calls. out needs maxLen + 1 bytes. Digits stop the walk, so "ab3cd" gives "cd".
int GetCurrentWord(char* out, int maxLen, int bForce) {
    out[0] = 0;
    typed_length = 0;
    if (!crntedit) return 0;
    const char* text = crntedit->GetText();
    const int caret = crntedit->m_iCaretLoc;
    const int earliest = std::max(0, caret - 199);
    if (bIsCommMode() && !status.OrvndlPred && !bForce && caret > 0 && text[caret - 1] == ' ') return 0;
    int start = caret;
    while (start > earliest && bIsLetter(uint8_t(text[start - 1])))
        --start;
    const int length = caret - start;
    // A word that is too long counts as no word instead of being cut, and typed_length stays 0.
    if (length == 0 || length > maxLen || length > MAX_TYPED_WORD) return 0;
    for (int i = 0; i < length; ++i) {
        const uint8_t c = uint8_t(text[start + i]);
        out[i] = char(ToLowerChar(c));
        typed[i] = out[i];
        typed_upper[i] = out[i] != char(c) ? 1 : 0;
    }
    out[length] = 0;
    typed[length] = 0;
    typed_length = length;
    return length;
}

// Sorts the words with this prefix into the recent and frequent lists in one pass. Together with
// any forms they never take more than MAX_WP_WORDS places. UpdatePredictionList clears the forms
// first, so the full room is free there.
int RankPredictions(const char* prefix) {
    const int capacity = MAX_WP_WORDS - forms_count;
    const int recent_limit = std::min(int(status.FirstWords), capacity);
    int frequent_capacity = capacity;
    recent_count = frequent_count = 0;
    const int letter = WpLetterIndex(uint8_t(ToLowerChar(uint8_t(prefix[0]))));
    if (letter < 0) return 0;
    int list_size = 0;
    const uint16_t* list = RecencyList(letter, &list_size);
    VisitWordsWithPrefix(prefix, [&](const WpWord& word) {
        // The counter goes in the high half and the recency score in the low half, so a candidate
        // pushed out of recent can still be ranked by its counter.
        WpCandidate c{word.number, uint32_t(WpCounter(word.header)) << 16};
        if (recent_limit > 0 && (word.header & WP_USED)) {
            int t = 0;
            // A zero entry ends the used part of the recency list.
            while (t < list_size && list[t] != 0 && list[t] != word.number)
                ++t;
            if (t < list_size && list[t] == word.number) {
                // Places nearer the front score higher: in a list of 10, index 0 scores 10 and
                // index 3 scores 7. A word that was found therefore scores at least 1.
                const int score = list_size - t;
                c.key |= uint32_t(score);
                const bool full = recent_count == recent_limit;
                // When recent is full and this score does not beat its last entry, the word falls
                // through to the frequent list.
                if (!(full && int(recent[recent_count - 1].key & 0xFFFF) >= score)) {
                    int at = 0;
                    while (at < recent_count && int(recent[at].key & 0xFFFF) >= score)
                        ++at;
                    if (full) {
                        // Copied before the insertion, which overwrites the last entry; the word
                        // pushed out then competes by its counter.
                        const WpCandidate pushed = recent[recent_count - 1];
                        InsertCandidate(recent, &recent_count, recent_limit, at, c);
                        OfferFrequent(pushed, frequent_capacity);
                    } else {
                        InsertCandidate(recent, &recent_count, recent_limit, at, c);
                        // Each new recent word takes a place from the frequent list, so that list
                        // may lose its lowest counter. OfferFrequent relies on the count not
                        // exceeding the capacity.
                        frequent_capacity = MAX_WP_WORDS - recent_count - forms_count;
                        frequent_count = std::min(frequent_count, frequent_capacity);
                    }
                    // Returning here keeps a word taken into recent from being offered to frequent
                    // as well.
                    return true;
                }
            }
        }
        OfferFrequent(c, frequent_capacity);
        return true;
    });
    ranked_count = recent_count + frequent_count;
    return ranked_count;
}

// Recent words come first, and FillPredictionList fills the slots in this order.
std::vector<WpCandidate> RankedCandidates() {
    std::vector<WpCandidate> all(recent, recent + recent_count);
    all.insert(all.end(), frequent, frequent + frequent_count);
    return all;
}

// Builds one form for each group of the word's rule set. "carry" with rule set 21 and stem type 2
// gives "carries", "carried" and "carrying". An unknown rule set, or a text ending in "~", gives
// none.
std::vector<std::string> MakeWordForms(const char* word, uint32_t header) {
    std::vector<std::string> out;
    const int rule_set = WpRuleSet(header);
    if (rule_set < 1 || rule_set > RULE_SET_COUNT) return out;
    const std::string text = word;
    if (!text.empty() && text.back() == '~') return out;
    const size_t mark = text.find(WP_STEM_MARK);
    // Without a mark, find gives npos and the whole text becomes the base.
    const std::string base = text.substr(0, mark);
    const std::string stem = mark == std::string::npos ? "" : text.substr(mark + 1, WP_MAX_STEM);
    const std::string rules = RULE_SETS[rule_set];
    size_t from = 0;
    // This limit also protects the forms array, which ComputeWordForms fills without a check of
    // its own.
    while (from <= rules.size() && int(out.size()) < MAX_WP_WORDS) {
        const size_t comma = rules.find(',', from);
        const std::string group =
            rules.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        if (!group.empty()) out.push_back(MakeForm(base, stem, WpStemType(header), group.c_str()));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return out;
}

int WordFormRuleSets() {
    return RULE_SET_COUNT;
}

const char* WordFormRuleText(int ruleSet) {
    return ruleSet >= 1 && ruleSet <= RULE_SET_COUNT ? RULE_SETS[ruleSet] : "";
}

int ComputeWordForms(int number) {
    // Reset before the lookup, so an unknown number leaves no old forms behind.
    forms_count = 0;
    uint32_t header = 0;
    char word[WP_MAX_WORD + 1];
    if (!GetWordByNumber(number, &header, word)) return 0;
    for (const std::string& form : MakeWordForms(word, header)) {
        char* out = forms[forms_count++];
        std::snprintf(out, WP_FORM_BYTES, "%s", form.c_str());
        // Follows the capitals of the word last read by GetCurrentWord; with typed_length 0 only
        // CapsLock counts.
        Capitalise(out, 0);
    }
    return forms_count;
}

// Lists the ranked words, unless the only candidate is exactly the typed word: then its forms are
// more useful and take the slots. Needs the results of RankPredictions.
int FillPredictionList(const char* word) {
    int count = 0;
    if (ranked_count == 1) {
        uint32_t header = 0;
        char text[WP_MAX_WORD + 1];
        const int number = recent_count ? recent[0].number : frequent[0].number;
        GetWordByNumber(number, &header, text);
        const std::string part = WordPart(text);
        // The test against wp_forms_base keeps a word from being learned again while it remains
        // the base; it is then listed as an ordinary candidate.
        if (part == word && part.back() != '~' && wp_forms_base != number) {
            wp_forms_base = number;
            LearnWord(number);
            if (ComputeWordForms(number) > 0) {
                AddFormsToSlots(number, &count);
                return count;
            }
        }
    }
    for (const WpCandidate& c : RankedCandidates()) {
        char text[WP_MAX_WORD + 1];
        // A number that no longer gives a word is left out without leaving a gap in the slots.
        if (!GetWordByNumber(c.number, nullptr, text)) continue;
        AddToSlots(WordPart(text).c_str(), c.number, &count);
    }
    ZEPH_ASSERT(count <= MAX_WP_WORDS);
    return count;
}

int ShowWordForms(int number) {
    int count = 0;
    if (ComputeWordForms(number) > 0) AddFormsToSlots(number, &count);
    return count;
}

// With bForgetSelection 0 the base word survives, so that UpdatePredictionList can still offer its
// forms after the blank.
void ClearPredictionList(int bForgetSelection) {
    for (WpSlot& slot : wp_slots)
        slot = WpSlot{};
    recent_count = frequent_count = ranked_count = 0;
    forms_count = 0;
    slots_are_forms = false;
    InvalidatePredictionBar();
    if (bForgetSelection) {
        wp_forms_base = 0;
        wp_first_shown = -1;
    }
}

// Rebuilds the slots from the text at the caret. A word picked elsewhere is taken over first,
// because it becomes the base that the later steps test.
void UpdatePredictionList() {
    ClearPredictionList(0);
    wp_first_shown = -1;
    if (wp_picked_addr > 0) {
        LearnWord(wp_picked_addr);
        wp_forms_base = wp_picked_addr;
        // Zeroed so that the next update does not learn the same pick again.
        wp_picked_addr = 0;
    }
    char word[MAX_TYPED_WORD + 1];
    const int length = GetCurrentWord(word, MAX_TYPED_WORD, 0);
    if (length == 0) {
        // No letters before the caret, but a blank after a completed word: its forms are offered.
        if (wp_forms_base > 0 && crntedit && crntedit->GetCharBeforeCaret() == ' ')
            ShowWordForms(wp_forms_base);
        return;
    }
    if (wp_forms_base > 0) {
        // Typing on after a completed word: its forms are no longer wanted.
        char base[WP_MAX_WORD + 1];
        if (!GetWordByNumber(wp_forms_base, nullptr, base) || WordPart(base) != word) wp_forms_base = 0;
    }
    // Must run before FillPredictionList, which reads the lists and ranked_count left here.
    RankPredictions(word);
    FillPredictionList(word);
}

// Returns a buffer from AllocBuffer with the text still to be inserted, after removing from the
// editor what must be retyped. Returns nullptr for a blank slot, a bad code or a "more" slot,
// which only moves the bar on.
char* PickPredictedWord(int code) {
    const int index = code - WP_FIRST_SLOT_KEY;
    if (!ZEPH_ASSERT(index >= 0 && index < TOTAL_WP_WORDS)) return nullptr;
    WpSlot& slot = wp_slots[index];
    if (slot.text[0] == 0) return nullptr;
    if (slot.more) {
        wp_first_shown = index;
        DrawPredictionBar();
        return nullptr;
    }
    char word[WP_MAX_WORD + 1];
    // A copy, since the capitals are changed below while the slot keeps its text.
    std::snprintf(word, sizeof word, "%s", slot.text);
    const bool is_form = slots_are_forms;
    // Stays 0 if the lookup does not fill it, so no capital is forced then.
    uint32_t header = 0;
    GetWordByNumber(slot.number, &header, nullptr);
    if (is_form) {
        // A picked form ends the offer, so no forms are shown for the blank that follows it.
        wp_forms_base = 0;
        // A form replaces its base word: the blank after the base goes, and the base counts as typed.
        if (crntedit->GetCharBeforeCaret() == ' ') crntedit->DeleteCharacter();
    } else {
        // Makes the forms of this word appear once the inserted blank stands before the caret.
        wp_forms_base = slot.number;
        LearnWord(slot.number);
    }
    char typed_now[MAX_TYPED_WORD + 1];
    // Called for typed_length and typed_upper. It must follow the removal of the blank above, or a
    // form would find no base word before the caret.
    GetCurrentWord(typed_now, MAX_TYPED_WORD, 1);
    // The typed letters stay as they are; the rest takes their capitals; an always-capitalised word gets its
    // first letter in upper case, retyping the typed letters when that changes the first.
    const char* shown = crntedit->GetText() + crntedit->m_iCaretLoc - typed_length;
    // Lower case first, so that the letters can be compared with the typed ones whatever their
    // case.
    for (int i = 0; word[i]; ++i)
        word[i] = char(ToLowerChar(uint8_t(word[i])));
    for (int i = 0; i < typed_length && word[i]; ++i)
        if (word[i] == char(ToLowerChar(uint8_t(shown[i])))) word[i] = shown[i];
    Capitalise(word, typed_length);
    if ((header & WP_ALWAYS_CAPS) && !is_form) word[0] = char(ToUpperChar(uint8_t(word[0])));
    // Counts the leading letters already right on screen. For "carry" and the form "carries" that
    // is 4: one letter is deleted and "ies " returned. For "hel" and an always-capitalised "hello"
    // it is 0: three are deleted and "Hello " returned.
    int same = 0;
    while (same < typed_length && word[same] == shown[same])
        ++same;
    // Comes after all reads of shown, which points into the editor's text.
    DeleteBeforeCaret(typed_length - same);
    const size_t length = std::strlen(word + same);
    // Two more bytes, for the blank and the closing zero.
    char* out = AllocBuffer(117, int(length) + 2);
    std::memcpy(out, word + same, length);
    out[length] = ' ';
    out[length + 1] = 0;
    return out;
}

// Clears the list and the base word in either direction, so nothing from before the switch stays
// on offer.
void SetWordPrediction(int bOn) {
    status.WpActive.SetClamped(bOn ? 1 : 0);
    // Fills in the default only when the setting is empty, so a value already set is kept.
    if (bOn && status.SerialDel.Length() == 0) status.SerialDel.SetDefault();
    ClearPredictionList(1);
    FillPredictionBar();
}

// Learns a word typed out in full when the character that ends it arrives. Longer insertions, such
// as a picked word with its blank, are passed over.
void NoteEditorInsertion(const char* text, int length) {
    if (length != 1 || !status.WpActive || wp_menu_open || !crntedit || !bEndsWord(uint8_t(text[0]))) return;
    // The word before the character just typed.
    const char* all = crntedit->GetText();
    // The new character is already in the text, so the word ends one place before the caret.
    const int end = crntedit->m_iCaretLoc - 1;
    int start = end;
    // Stops after WP_MAX_WORD letters; if another letter comes before them, the test below rejects
    // the word.
    while (start > 0 && end - start < WP_MAX_WORD && bIsLetter(uint8_t(all[start - 1])))
        --start;
    if (start > 0 && !bEndsWord(uint8_t(all[start - 1]))) return;  // digits or a word too long
    const int n = end - start;
    if (n < WP_MIN_WORD || n > WP_MAX_WORD) return;
    char word[WP_MAX_WORD + 1];
    for (int i = 0; i < n; ++i)
        word[i] = char(ToLowerChar(uint8_t(all[start + i])));
    word[n] = 0;
    LearnCompletedWord(word);
}

// Learns only words that already have a number; others are ignored, not added.
void LearnCompletedWord(const char* word) {
    const int number = GetWordNumber(word);
    if (number > 0) LearnWord(number);
}

// Returns 0 for a code it does not handle.
int RunWordPredictionFunction(int code, int bExecute) {
    switch (code) {
        case FN_WORD_PREDICTION_ON:
        case FN_WORD_PREDICTION_OFF:
        case FN_WORD_PREDICTION_ON_OFF:
            return RunSetWordPrediction(code, bExecute);
        default:
            return 0;
    }
}

void RegisterWordPredictionFunctions() {
    // These codes must match the cases in RunWordPredictionFunction, or a registered code would
    // come back as not handled.
    for (const int code : {FN_WORD_PREDICTION_ON, FN_WORD_PREDICTION_OFF, FN_WORD_PREDICTION_ON_OFF})
        RegisterFunctionHandler(code, RunWordPredictionFunction);
}

// The letter-to-sound stage's main loop and word rules: each gathered word goes through a fixed chain
// that decides between spelling, numbers, dates, times, money, abbreviations, dictionary lookup and the
// letter rules.
#include <cstdio>
#include <cstring>
#include <string>

#include "speech/engine/cmd_phonemes.h"
#include "speech/engine/ls_state.h"

namespace {

// Runs the stage's word loop and chooses how each gathered word is read. ls_main_loop gathers a
// word into state->word and hands it to ls_speak_word, which tries one reader after another on a
// range of cells [first, end); a reader that returns true has spoken the word and ends the chain,
// so the order of the calls decides between competing readings. Readers test before they emit, so
// a refused word reaches the next one with nothing written. What must outlast a reader travels in
// the state: trailing_boundary to the main loop, after_number and number_plural to the next words,
// and sign to the number readers.
const char* const QUESTION_WORDS[] = {"what", "when", "where", "why", "who", "how", "which", "whose", "whom"};

// There is no bounds check: callers keep i inside the gathered word.
uint8_t At(const LtsState* state, int i) {
    return static_cast<uint8_t>(state->word[i].character & 0xFF);
}

bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

bool IsLetter(uint8_t c) {
    return (ls_char_class(c) & (LS_CHAR_LOWER | LS_CHAR_UPPER)) != 0;
}

bool IsUpper(uint8_t c) {
    return (ls_char_class(c) & LS_CHAR_UPPER) != 0;
}

// Only the cells are lower-cased, so the word compared with must itself be written in lower case.
// Lengths have to agree, which rules out prefix matches.
bool SameLower(const LtsState* state, int first, int end, const char* word) {
    if (static_cast<size_t>(end - first) != std::strlen(word)) return false;
    for (int i = first; i < end; ++i)
        if (ls_lower(At(state, i)) != static_cast<uint8_t>(word[i - first])) return false;
    return true;
}

void Say(LtsState* state, std::initializer_list<uint8_t> codes) {
    ls_emit_codes(state, codes);
}

// Control and phoneme items have bits of 0x1F00 set in their head word and never match, whatever
// their low byte is.
bool CurrentIs(const LtsState* state, uint16_t character) {
    return (state->input[0] & 0x1F00) == 0 && ls_current(state) == character;
}

// Uses up the period that follows the word: the character after it becomes current.
void TakeFollowingPeriod(LtsState* state) {
    if (CurrentIs(state, '.')) ls_next_input(state);
}

// Values above 255 are no characters of the 8-bit set; they end a word just as a blank does.
bool IsBlankOrEnd(uint16_t character) {
    return character == ' ' || character == 10 || character == 13 || character == 11 || character == 9 ||
           character == 0xA0 || character > 255;
}

// Gives the word its own form-class slot, opening a new clause first if none is open. Afterwards
// form_count == 1 means "first word of the clause", which SayClauseStart, SayTitleOrStreet and the
// name rule rely on.
void StartWordFormClass(LtsState* state) {
    if (!state->clause_open) {
        state->form_count = 0;
        state->form_reported = -1;
        state->clause_open = true;
        state->question_clause = false;
    }
    // The count stops at 256, so a very long clause cannot run past the form_classes array.
    if (state->form_count < LS_FORM_CLASSES) ++state->form_count;
    ls_current_form_class(state) = 0;
    if (state->form_count == 1)
        for (const char* word : QUESTION_WORDS)
            if (SameLower(state, 0, state->word_length, word)) state->question_clause = true;
}

// Dictionary lookups of a word: a final period makes it an abbreviation, as does a period after it.
bool LookUpAbbreviationOrWord(LtsState* state, int first, int end) {
    // With the period inside the word, the lookup gets the cells before it and is told that it is
    // an abbreviation. A miss is final here; the word without its period is tried later in
    // SpeakStripped.
    if (end - first >= 2 && At(state, end - 1) == '.')
        return ls_lookup_word(state, first, end - 1, true) != 0;
    bool period_follows = CurrentIs(state, '.');
    int result = ls_lookup_word(state, first, end, period_follows);
    // Result 2 means the entry used the period after the word. It is taken from the input here, or
    // ls_punctuation would meet it again as the end of a sentence.
    if (result == 2) TakeFollowingPeriod(state);
    return result != 0;
}

// A quote carries both the open and the close bit, so requiring one without the other keeps quotes
// out of both bracket tests.
bool IsOpening(uint8_t c) {
    uint8_t gather = ls_gather_class(c);
    return (gather & 0x0F) == 4 && (gather & LS_GATHER_OPEN) && !(gather & LS_GATHER_CLOSE);
}

bool IsClosing(uint8_t c) {
    uint8_t gather = ls_gather_class(c);
    return (gather & 0x0F) == 4 && (gather & LS_GATHER_CLOSE) && !(gather & LS_GATHER_OPEN);
}

bool IsQuote(uint8_t c) {
    return (ls_gather_class(c) & LS_GATHER_QUOTE) == LS_GATHER_QUOTE;
}

// Colon and semicolon share the comma boundary. 0 means the character makes no boundary, which
// lets StripPunctuation use the result as a test.
uint8_t BoundaryOf(uint8_t c) {
    switch (c) {
        case '!':
            return SYM_EXCLAIM;
        case ',':
        case ':':
        case ';':
            return SYM_COMMA;
        case '?':
            return SYM_QUESTION;
        case '.':
            return SYM_PERIOD;
        default:
            return 0;
    }
}

// A word spoken from a table of its own, with the form class it takes there.
struct FixedWord {
    // Lower case, as SameLower needs it.
    const char* word;
    uint32_t form_class;
    // Phoneme names and symbols separated by blanks, as ls_say_names reads them.
    const char* codes;
};

// At the head of a clause these homographs are read as commands ("Close the door", "Read it to me").
const FixedWord CLAUSE_START_WORDS[6] = {
    {"close", FC_VERB, "k l ' ow z"}, {"excuse", FC_VERB, "ih k s k yx ' uw z"},
    {"lead", FC_VERB, "l ' iy d"},    {"present", FC_VERB, "p r iy z ' eh n t"},
    {"read", FC_VERB, "r ' iy d"},    {"use", FC_VERB, "yx ' uw z"},
};

// Words that open a phrase: the caret and an opening phrase boundary come before their phones.
const FixedWord CLAUSE_INITIAL_WORDS[] = {
    {"and", FC_CONJ | FC_FUNC, "^ ( ae n d"}, {"but", FC_CONJ | FC_FUNC, "^ ( b ah t"},
    {"for", FC_PREP | FC_FUNC, "^ ( f rr"},   {"or", FC_CONJ | FC_FUNC, "^ ( or"},
    {"to", FC_TO | FC_FUNC, "^ ( t uw"},
};

// Compares the whole word from cell 0, so a word with a bracket or quote still attached does not
// match. The result points into the table, or is nullptr.
template <size_t N>
const FixedWord* FindFixedWord(const LtsState* state, int end, const FixedWord (&table)[N]) {
    for (const FixedWord& entry : table)
        if (SameLower(state, 0, end, entry.word)) return &entry;
    return nullptr;
}

// These words skip the dictionaries, so the table's class replaces the 0 that StartWordFormClass
// left.
void SayFixedWord(LtsState* state, const FixedWord& entry) {
    ls_current_form_class(state) = entry.form_class;
    ls_say_names(state, entry.codes);
}

// The first word of a clause found in the clause-start table.
bool SayClauseStart(LtsState* state, int end) {
    // Later in the clause the same words go down the normal chain: "Use it" takes the verb from
    // the table, while in "the use" form_count is 2 and the table is not searched.
    const FixedWord* entry = state->form_count == 1 ? FindFixedWord(state, end, CLAUSE_START_WORDS) : nullptr;
    if (entry) SayFixedWord(state, *entry);
    return entry != nullptr;
}

// A word of the clause-initial list; no boundary stays pending around it.
bool SayClauseInitial(LtsState* state, int end) {
    // The place in the clause is not tested, so "and" is read from this table in mid-clause too.
    const FixedWord* entry = FindFixedWord(state, end, CLAUSE_INITIAL_WORDS);
    if (!entry) return false;
    SayFixedWord(state, *entry);
    // SYM_WORD means that nothing is pending: the main loop then writes no boundary after the
    // word.
    state->trailing_boundary = SYM_WORD;
    return true;
}

// Both forms are phoneme text, turned into codes by cmd_parse_phoneme_text.
struct UnitName {
    const char* abbreviation;
    const char* singular;
    const char* plural;
};

// The number decides the form, not the spelling: "1 lbs." takes the singular and "5 lb." the
// plural. Matches are on the whole abbreviation, so the order of the rows is free.
const UnitName UNITS[] = {
    {"ft", "f ' uh t", "f ' iy t"},
    {"in", "' ih n ch", "' ih n ch ax z"},
    {"yd", "yx ' aa r d", "yx ' aa r d z"},
    {"mi", "m ' ay l", "m ' ay l z"},
    {"lb", "p ' aw n d", "p ' aw n d z"},
    {"lbs", "p ' aw n d", "p ' aw n d z"},
    {"oz", "' aw n s", "' aw n s ax z"},
    {"gal", "g ' ae l ax n", "g ' ae l ax n z"},
    {"qt", "k w ' ao r t", "k w ' ao r t s"},
    {"pt", "p ' ay n t", "p ' ay n t s"},
    {"hr", "' aw rr", "' aw rr z"},
    {"hrs", "' aw rr", "' aw rr z"},
    {"min", "m ' ih n ax t", "m ' ih n ax t s"},
    {"sec", "s ' eh k ax n d", "s ' eh k ax n d z"},
};

// "5 ft." right after a number: the unit's word, plural after a plural number; the period is used up.
bool SayUnit(LtsState* state, int first, int end) {
    // The period may be the word's last cell or still be waiting in the input; without either, the
    // word is no unit. SayNumber leaves after_number at 3 and ls_speak_word takes one off at the
    // start of each word, so 2 is the word right after the number. In "5 in." this gives inches,
    // while "in" elsewhere stays a word.
    bool final_period = end - first >= 2 && At(state, end - 1) == '.';
    if (state->after_number != 2 || !(final_period || CurrentIs(state, '.'))) return false;
    if (final_period) --end;
    for (const UnitName& unit : UNITS) {
        if (!SameLower(state, first, end, unit.abbreviation)) continue;
        for (uint8_t code : cmd_parse_phoneme_text(state->number_plural ? unit.plural : unit.singular))
            ls_emit_phoneme(state, code);
        // A period inside the word left the input when the word was gathered, so only one still
        // waiting there is taken.
        if (!final_period) TakeFollowingPeriod(state);
        return true;
    }
    return false;
}

// Strips brackets and quotes around the word; false when nothing is left.
bool StripPunctuation(LtsState* state, int* first, int* end) {
    // An opening bracket turns into a comma boundary before the word, a quote into nothing. It is
    // emitted only once something is known to be left, because the caller spells the whole word
    // otherwise.
    uint8_t leading = SYM_WORD;
    while (*first < *end && (IsOpening(At(state, *first)) || IsQuote(At(state, *first)))) {
        if (IsOpening(At(state, *first))) leading = SYM_COMMA;
        ++*first;
    }
    bool stripped = false;
    while (*end > *first && (IsClosing(At(state, *end - 1)) || IsQuote(At(state, *end - 1)))) {
        --*end;
        stripped = true;
    }
    // Punctuation inside the closing bracket or quote becomes the boundary after the word:
    // "(hello!)" leaves hello with SYM_EXCLAIM pending. A period stays on the word, since it may
    // belong to an abbreviation; SpeakStripped deals with it.
    if (stripped && *end > *first && BoundaryOf(At(state, *end - 1)) && At(state, *end - 1) != '.') {
        state->trailing_boundary = BoundaryOf(At(state, *end - 1));
        --*end;
    }
    if (*first >= *end) return false;
    if (leading != SYM_WORD) ls_emit_phoneme(state, leading);
    return true;
}

// stripped: punctuation was taken off the word, which makes a lone I stressed.
bool SaySingleCharacter(LtsState* state, int first, int end, bool stripped) {
    uint8_t c = At(state, first);
    // A capital with its period, "B.", is the letter followed by a period boundary.
    if (end - first == 2 && IsUpper(c) && At(state, first + 1) == '.') {
        ls_spell(state, first, first + 1);
        state->trailing_boundary = SYM_PERIOD;
        return true;
    }
    if (end - first != 1) return false;
    // A capital whose period is followed directly by more text is left to the later rules. Peek
    // index 0 is the character after the current one, here the one after the period.
    if (IsUpper(c) && CurrentIs(state, '.') && !IsBlankOrEnd(ls_peek_input(state, 0))) return false;
    // The article: a lone a followed by a blank; "a," or "A." is the letter.
    if ((c == 'a' || c == 'A') && state->after_number == 0 &&
        ((state->input[0] & 0x1F00) != 0 || IsBlankOrEnd(ls_current(state)))) {
        // The article is spoken here without a dictionary, so its class is set by hand. For the
        // two words after a number after_number is still above 0, and the a is then spelled as a
        // letter.
        ls_emit_phoneme(state, SYM_CARET);
        ls_current_form_class(state) = FC_ART;
        ls_emit_phoneme(state, PH_AX);
        return true;
    }
    if (c == 'I' || c == 'i') {
        ls_emit_phoneme(state, stripped ? SYM_PRIMARY : SYM_SECONDARY);
        ls_emit_phoneme(state, PH_AY);
        return true;
    }
    // A digit goes on to SayNumber, which also records it for a unit that follows.
    if (IsDigit(c)) return false;
    ls_spell(state, first, end);
    return true;
}

// "A.B.C." spelled letter by letter.
bool SayInitials(LtsState* state, int first, int end) {
    // Letters must stand at even offsets and periods at odd ones, so "A.B.C" and "A.B.C." both
    // pass. A final period sets no boundary here.
    if (end - first < 3) return false;
    for (int i = first; i < end; ++i)
        if ((i - first) % 2 == 0 ? !IsLetter(At(state, i)) : At(state, i) != '.') return false;
    for (int i = first; i < end; i += 2) {
        if (i > first) ls_emit_phoneme(state, SYM_WORD);
        ls_spell(state, i, i + 1);
    }
    return true;
}

// "St." and "Dr." before a name are titles, elsewhere street and drive.
bool SayTitleOrStreet(LtsState* state, int first, int end) {
    // Needs the period to be waiting in the input with a blank or an end after it. All the
    // look-ahead is done by peeking, so a refusal leaves the input untouched.
    bool street = SameLower(state, first, end, "st");
    if (!street && !SameLower(state, first, end, "dr")) return false;
    if (!CurrentIs(state, '.') || !IsBlankOrEnd(ls_peek_input(state, 0))) return false;
    // Index 0 is the blank after the period, so the search for the next word starts at 1.
    size_t k = 1;
    while (ls_peek_input(state, k) == ' ')
        ++k;
    uint16_t next = ls_peek_input(state, k);
    // The range test comes before the cast: the low byte of an item word could otherwise look like
    // a capital.
    bool next_capital = next < 256 && IsUpper(static_cast<uint8_t>(next));
    if (next_capital) {
        uint16_t second = ls_peek_input(state, k + 1);
        // A capital that begins another "Dr" or "St" is no name. In "Main St. Dr. Jones" the St
        // sees "Dr." next and is read as street; the Dr then sees J and is read as doctor.
        bool title_again = (next == 'D' && (second == 'r' || second == 'R')) ||
                           (next == 'S' && (second == 't' || second == 'T'));
        uint16_t third = ls_peek_input(state, k + 2);
        if (title_again && (third == '.' || IsBlankOrEnd(third))) next_capital = false;
    }
    // At the head of a clause it is a title whatever comes next, as there is no street name before
    // it.
    bool title = next_capital || state->form_count == 1;
    if (street) {
        if (title)
            Say(state, {PH_S, SYM_PRIMARY, PH_EY, PH_N, PH_T});
        else
            Say(state, {PH_S, PH_T, PH_R, SYM_SECONDARY, PH_IY, PH_T});
    } else {
        if (title)
            Say(state, {PH_D, SYM_PRIMARY, PH_AA, PH_K, PH_T, PH_RR});
        else
            Say(state, {PH_D, PH_R, SYM_PRIMARY, PH_AY, PH_V});
    }
    ls_next_input(state);  // the period
    // The period has been used up, so its boundary is set here for street and drive. A title runs
    // on into the name without one.
    if (!title) state->trailing_boundary = SYM_PERIOD;
    return true;
}

bool IsSign(uint8_t c) {
    return c == '+' || c == '-' || c == 0xA7 || c == 0xB1 || c == 0xB6;
}

// "$12.50": dollars and cents; "£3": pounds.
bool SayCurrency(LtsState* state, int first, int end) {
    // Everything is checked before the first sound: a currency sign, an optional sign, a digit,
    // then digits with thousands separators and at most one decimal part. In "$12.50" number is 1
    // and point is 3, so cells 1-2 are the dollars and 4-5 the cents.
    uint8_t currency = At(state, first);
    if ((currency != '$' && currency != 0xA3) || end - first < 2) return false;
    int number = first + 1;
    uint8_t sign = IsSign(At(state, number)) ? At(state, number++) : 0;
    if (number >= end || !IsDigit(At(state, number))) return false;
    int point = number;
    while (point < end && (IsDigit(At(state, point)) || At(state, point) == state->thousands_separator))
        ++point;
    // After the whole part the word must end or go on with a decimal separator and something
    // behind it; "$5." and "$5x" are refused.
    if (point < end && (At(state, point) != state->decimal_separator || point + 1 == end)) return false;
    for (int i = point + 1; i < end; ++i)
        if (!IsDigit(At(state, i))) return false;
    ls_say_sign(state, sign);
    bool plural = ls_say_number(state, number, point, false);
    ls_emit_phoneme(state, SYM_WORD);
    if (currency == '$')
        Say(state, {PH_D, SYM_PRIMARY, PH_AA, PH_L, PH_RR});
    else
        Say(state, {PH_P, SYM_PRIMARY, PH_AW, PH_N, PH_D});
    if (plural) ls_emit_phoneme(state, PH_Z);
    bool cents = false;
    // "$5.00" has nothing but zeros here and stays at five dollars. Without a decimal part point
    // equals end and the loop does not run.
    for (int i = point + 1; i < end; ++i)
        cents = cents || At(state, i) != '0';
    if (!cents) return true;
    ls_emit_codes(state, {SYM_WORD, SYM_PHRASE, PH_EH, PH_N, PH_D, SYM_WORD});
    // At most two decimals are read: in "$1.234" point is 2 and end is 6, so cents_end is 5 and
    // the cents are 23.
    int cents_end = point + 1 + (end - point - 1 > 2 ? 2 : end - point - 1);
    bool cents_plural = ls_say_number(state, point + 1, cents_end, false);
    if (end - point - 1 == 1) {  // "$1.5" is one dollar and fifty cents
        Say(state, {PH_T, PH_IY});
        cents_plural = true;
    }
    ls_emit_phoneme(state, SYM_WORD);
    if (currency == '$')
        Say(state, {PH_S, SYM_PRIMARY, PH_EH, PH_N, PH_T});
    else
        Say(state, {PH_P, SYM_PRIMARY, PH_EH, PH_N, PH_S});
    // The pound's word is already a plural (pence), so only cent takes an s.
    if (cents_plural && currency == '$') ls_emit_phoneme(state, PH_S);
    return true;
}

// After a time, a following "am" or "pm" (any case, a word of its own) is taken from the input and
// spelled: "9:30 am" is nine thirty a m.
void SpellFollowingAmPm(LtsState* state) {
    // Peeks at the next word and consumes nothing until it has proved to be am or pm.
    if (ls_current(state) != ' ') return;
    size_t k = 0;
    while (ls_peek_input(state, k) == ' ')
        ++k;
    const uint16_t letters[2] = {ls_peek_input(state, k), ls_peek_input(state, k + 1)};
    const uint16_t after = ls_peek_input(state, k + 2);
    if (letters[0] > 255 || letters[1] > 255) return;
    // A further word character means the two letters only begin a longer word, as in "9:30 amber".
    // A period or comma after them is fine.
    if (after < 256 && (ls_gather_class(static_cast<uint8_t>(after)) & 0x0F) == GATHER_WORD) return;
    // ls_am_pm_test and ls_spell work on word cells, so the two letters overwrite the start of the
    // time, which has been spoken by now.
    LtsCell* cells = state->word;
    cells[0] = {letters[0], 0};
    cells[1] = {letters[1], 0};
    if (!ls_am_pm_test(state, 0, 2)) return;
    // The current blank, the k peeked blanks and two letters make k + 3 items: with two blanks
    // before "am", k is 1 and four items are taken.
    for (size_t i = 0; i < k + 3; ++i)  // the blanks and the two letters
        ls_next_input(state);
    ls_emit_phoneme(state, SYM_WORD);
    ls_spell(state, 0, 2);
}

bool SayDateTimeOrFraction(LtsState* state, int first, int end) {
    // Dates and times take no sign; a fraction may have one, spoken before it. The date test comes
    // first, so text that also passes as a fraction is read as a date.
    if (state->sign == 0 && ls_date_test(state, first, end)) {
        ls_say_date(state, first, end);
        return true;
    }
    if (state->sign == 0 && ls_time_test(state, first, end)) {
        ls_say_time(state, first, end);
        SpellFollowingAmPm(state);
        return true;
    }
    if (ls_fraction_test(state, first, end)) {
        ls_say_sign(state, state->sign);
        ls_say_fraction(state, first, end);
        return true;
    }
    return false;
}

// The ending is not compared with the digits: "2th" counts as an ordinal too.
bool IsOrdinalEnding(const LtsState* state, int first, int end) {
    return SameLower(state, first, end, "st") || SameLower(state, first, end, "nd") ||
           SameLower(state, first, end, "rd") || SameLower(state, first, end, "th");
}

bool SayNumber(LtsState* state, int first, int end) {
    int digits_end = first;
    bool separated = false;
    // Finds the end of the numeric run. A separator belongs to it only with a digit behind it, an
    // e only after the start and before a digit or sign, and a sign only right after that e:
    // "1,250.5" and "2e-3" are whole runs, "5," stops after the 5.
    while (digits_end < end) {
        uint8_t c = At(state, digits_end);
        if (IsDigit(c) || c == 0xBC || c == 0xBD) {
        } else if ((c == state->thousands_separator || c == state->decimal_separator) &&
                   digits_end + 1 < end && IsDigit(At(state, digits_end + 1))) {
            separated = separated || c == state->thousands_separator;
        } else if (c == 'e' && digits_end > first && digits_end + 1 < end &&
                   (IsDigit(At(state, digits_end + 1)) || IsSign(At(state, digits_end + 1)))) {
        } else if (IsSign(c) && digits_end > first && At(state, digits_end - 1) == 'e') {
        } else {
            break;
        }
        ++digits_end;
    }
    // The loop also accepts a leading separator, so ".5" gets this far and is turned away.
    if (digits_end == first ||
        !(IsDigit(At(state, first)) || At(state, first) == 0xBC || At(state, first) == 0xBD))
        return false;
    int rest = end - digits_end;
    bool ordinal = rest == 2 && IsOrdinalEnding(state, digits_end, end);
    uint8_t unit = rest == 1 ? At(state, digits_end) : 0;
    bool possessive =
        rest == 2 && At(state, digits_end) == '\'' && ls_lower(At(state, digits_end + 1)) == 's';
    // Only a known remainder makes this a number: "1st", "5%" or "1990's". For "5kg" nothing has
    // been emitted yet, and the word goes on to ls_say_mixed.
    if (rest != 0 && !ordinal && unit != '%' && unit != 0xA2 && unit != 0xB0 && !possessive) return false;
    ls_say_sign(state, state->sign);
    bool plural = false;
    // Four plain digits without sign or ordinal ending, the first not 0, are read by
    // ls_say_four_digits: "1984" is, "0123", "-1984" and "1984th" are not.
    bool year = digits_end - first == 4 && state->sign == 0 && !separated && !ordinal &&
                At(state, first) != '0' && IsDigit(At(state, first + 3)) && IsDigit(At(state, first + 1)) &&
                IsDigit(At(state, first + 2));
    if (year) {
        uint8_t digits[4] = {At(state, first), At(state, first + 1), At(state, first + 2),
                             At(state, first + 3)};
        ls_say_four_digits(state, digits);
        // Such a number is at least 1000, so a unit after it is plural.
        plural = true;
    } else {
        plural = ls_say_number(state, first, digits_end, ordinal);
    }
    if (unit == '%') ls_emit_codes(state, {SYM_WORD, PH_P, PH_RR, PH_S, SYM_PRIMARY, PH_EH, PH_N, PH_T});
    if (unit == 0xA2) {
        ls_emit_codes(state, {SYM_WORD, PH_S, SYM_PRIMARY, PH_EH, PH_N, PH_T});
        if (plural) ls_emit_phoneme(state, PH_S);
    }
    if (unit == 0xB0) {
        ls_emit_codes(state, {SYM_WORD, PH_D, PH_IH, PH_G, PH_R, SYM_PRIMARY, PH_IY});
        if (plural) ls_emit_phoneme(state, PH_Z);
    }
    if (possessive) ls_emit_s_ending(state);
    // Kept for SayUnit, which picks the unit's form by it when the next word is an abbreviation
    // such as "ft.".
    state->number_plural = plural;
    // The next word's start lowers this to 2, the value SayUnit looks for.
    state->after_number = 3;
    return true;
}

// Speaks the parts between hyphens one by one: dictionary first, then the letter rules if the mode
// allows them and the part has more than one character, else spelling. "well-known" with both
// parts in the dictionary gives well, SYM_COMPOUND, known. Any hyphen makes this return true, so a
// hyphenated word goes no further down the chain.
bool SayHyphenated(LtsState* state, int first, int end) {
    int hyphens = 0;
    for (int i = first; i < end; ++i)
        hyphens += At(state, i) == '-';
    if (hyphens == 0) return false;
    int part = first;
    bool first_part = true;
    while (part <= end) {
        int part_end = part;
        while (part_end < end && At(state, part_end) != '-')
            ++part_end;
        // Doubled, leading or final hyphens leave empty parts, which are passed over and do not
        // count as the first part.
        if (part_end > part) {
            // A known first part and a part of the letter rules end in a boundary: the compound boundary,
            // or after the rules' part of a word of several hyphens the comma boundary.
            uint8_t boundary = 0;
            if (ls_lookup_word(state, part, part_end, false) != 0) {
                boundary = first_part ? SYM_COMPOUND : 0;
            } else if (part_end - part > 1 && (state->mode_bits & LS_MODE_LTS)) {
                ls_spell_word(state, part, part_end);
                boundary = hyphens == 1 ? SYM_COMPOUND : SYM_COMMA;
            } else {
                ls_spell(state, part, part_end);
            }
            // No boundary follows a part that reaches the end of the word.
            if (part_end < end && boundary != 0) ls_emit_phoneme(state, boundary);
            first_part = false;
        }
        part = part_end + 1;
    }
    return true;
}

// Accented letters become their plain lower-case letters, so that the dictionaries and the letter rules
// know them; other characters keep their case for the capitalised twins.
void RemoveAccents(LtsState* state, int first, int end) {
    // Changes the cells themselves, so every later reader of this word sees the plain letters.
    for (int i = first; i < end; ++i) {
        uint8_t c = At(state, i);
        if (c >= 0xC0 && IsLetter(c)) state->word[i].character = ls_base_letter(c);
    }
}

// The chain for a word of letters, digits and symbols without the surrounding punctuation.
void SpeakStripped(LtsState* state, int first, int end, bool stripped) {
    // A word that lost brackets or quotes gets the lookups of the whole word again, before the spell test.
    if (stripped &&
        (SayUnit(state, first, end) || (end - first > 1 && LookUpAbbreviationOrWord(state, first, end))))
        return;
    if (end - first >= 2 && At(state, end - 1) == '.' && LookUpAbbreviationOrWord(state, first, end)) return;
    // 0 from ls_spell_test is the answer that asks for spelling.
    if (ls_spell_test(state, first, end) == 0) {
        if (ls_debug(state, LS_DEBUG_SPELL_IT)) tts_debug_printf(state->engine, "\nSPELL IT (HIT)");
        return ls_spell(state, first, end);
    }
    if (SaySingleCharacter(state, first, end, stripped) || SayInitials(state, first, end)) return;
    // No lookup took the word with its period, so the period ends the sentence: it becomes the
    // boundary and the rest is read as a plain word.
    if (end - first >= 2 && At(state, end - 1) == '.') {
        state->trailing_boundary = SYM_PERIOD;
        --end;
    }
    // In name mode a capitalised word that does not open the clause switches the name flag on.
    // name_words restarts at 0 and ls_speak_word drops the flag when it passes 2, so the flag
    // covers this word and the next two.
    if ((state->mode_bits & LS_MODE_NAME) && !(state->pronounce_flags & LS_PRONOUNCE_NAME) &&
        state->form_count > 1 && IsUpper(At(state, first))) {
        bool rest_lower = true;
        for (int i = first + 1; i < end; ++i)
            rest_lower = rest_lower && At(state, i) >= 'a' && At(state, i) <= 'z';
        if (rest_lower) {
            state->pronounce_flags |= LS_PRONOUNCE_NAME;
            state->name_words = 0;
        }
    }
    // Has to follow the capital test above, because an accented capital turns into a lower-case
    // letter here.
    RemoveAccents(state, first, end);
    if (SayTitleOrStreet(state, first, end)) return;
    state->sign = 0;
    // A sign is split off only before a digit or a dollar sign: "-5" leaves sign '-' and the range
    // "5". Standing alone it is spelled.
    if (IsSign(At(state, first)) && end - first > 1 &&
        (IsDigit(At(state, first + 1)) || At(state, first + 1) == '$')) {
        state->sign = At(state, first);
        ++first;
    } else if (IsSign(At(state, first)) && end - first == 1) {
        return ls_spell(state, first, end);
    }
    if (SayCurrency(state, first, end) || SayDateTimeOrFraction(state, first, end) ||
        SayNumber(state, first, end)) {
        state->sign = 0;
        return;
    }
    // None of the number readers took the word, so the sign split off above is spoken before the
    // rest is read.
    if (state->sign) {
        ls_say_sign(state, state->sign);
        state->sign = 0;
    }
    bool digits = false;
    bool apostrophe = false;
    for (int i = first; i < end; ++i) {
        uint8_t c = At(state, i);
        // One character outside letters, digits, slash, apostrophe and hyphen is enough to have
        // the whole word spelled.
        if (!IsLetter(c) && !IsDigit(c) && c != '/' && c != '\'' && c != '-')
            return ls_spell(state, first, end);
        digits = digits || IsDigit(c);
        apostrophe = apostrophe || c == '\'';
    }
    // Forms like "1990's" were already spoken by SayNumber; other mixtures of digits and
    // apostrophes are spelled.
    if (digits && apostrophe) return ls_spell(state, first, end);
    if (digits || (end - first > 1 && std::strchr("/", At(state, first))))
        return ls_say_mixed(state, first, end);
    if (SayHyphenated(state, first, end)) return;
    // Looked up again because a period, a sign or accents may have been removed since the first
    // lookup. The letter rules are the last resort.
    if (ls_lookup_word(state, first, end, false)) return;
    ls_spell_word(state, first, end);
}

}  // namespace

void ls_speak_word(LtsState* state) {
    int first = 0;
    int end = state->word_length;
    ls_print_debug_switches(state);
    if (ls_debug(state, LS_DEBUG_INPUT)) ls_debug_word(state, "LTS Input:", first, end, true);
    // Must come before the readers: it turns the 3 left by SayNumber into the 2 that SayUnit
    // expects.
    if (state->after_number > 0) --state->after_number;
    // The words are counted only while the flag is set; the third word after the one that set it
    // clears it.
    if (state->pronounce_flags & LS_PRONOUNCE_NAME && ++state->name_words > 2)
        state->pronounce_flags &= ~LS_PRONOUNCE_NAME;
    // Has to run before SayClauseStart, which depends on the new form_count.
    StartWordFormClass(state);
    if (SayClauseStart(state, end)) return;
    // Spell mode comes after the clause-start table but before everything else, so "Read" at the
    // head of a clause is still spoken as a word.
    if (state->mode_bits & LS_MODE_SPELL) return ls_spell(state, first, end);
    if (SayClauseInitial(state, end)) return;
    if (end == 1 && (state->mode_bits & LS_MODE_MATH) && ls_math_symbol(state, At(state, 0))) return;
    // Before the dictionaries, as some abbreviations are also words: "in." after a number would be
    // found as the preposition.
    if (SayUnit(state, first, end)) return;
    // Looked up before the spell test: a word the dictionaries hold is spoken from them however it is
    // spelled. A single character is left to its own reading below (the article, a stressed I, a letter).
    if (end - first > 1 && LookUpAbbreviationOrWord(state, first, end)) return;
    int stripped_first = first;
    int stripped_end = end;
    // Nothing but brackets and quotes: the untouched range is spelled, which is why the stripping
    // works on copies of first and end.
    if (!StripPunctuation(state, &stripped_first, &stripped_end)) return ls_spell(state, first, end);
    SpeakStripped(state, stripped_first, stripped_end, stripped_first != first || stripped_end != end);
}

// Has no normal return: LtsPipeKilled passes through to ls_thread_main, which ends the stage.
// LtsRestart is caught inside the loop, so a reset costs the word in progress but not the thread.
void ls_main_loop(LtsState* state) {
    bool started = false;
    for (;;) {
        try {
            if (!started) {
                // Set before the read, so a restart thrown by the first read does not make the
                // loop read a first item twice.
                started = true;
                ls_read_input(state);
            }
            ls_gather_word(state);
            if (state->word_length > 0) {
                ls_speak_word(state);
                // Readers leave their closing boundary here instead of writing it, so that it
                // comes after all the word's sounds and before the punctuation that follows.
                if (state->trailing_boundary != SYM_WORD) {
                    ls_emit_phoneme(state, state->trailing_boundary);
                    state->trailing_boundary = SYM_WORD;
                }
            }
            ls_punctuation(state);
            // Steps past the character that ended the word; a control or phoneme item that is
            // current by now is kept for the next round.
            if ((state->input[0] & 0x1F00) == 0) ls_next_input(state);
        } catch (const LtsRestart&) {
            // Drops whatever the interrupted word left behind, so that neither its phoneme nodes
            // nor its pending boundary reach the next one, and begins a new clause.
            state->word_length = 0;
            state->nodes.clear();
            state->trailing_boundary = SYM_WORD;
            ls_start_form_clause(state);
        }
    }
}

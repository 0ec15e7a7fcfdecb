// Dictionary lookup of the letter-to-sound stage: the user and main dictionaries (binary search, the
// capitalisation twins, the homograph choice) and suffix stripping.
#include <cstdio>
#include <cstring>

#include "speech/engine/ls_state.h"
#include "speech/engine/ls_suffix_data.h"

namespace {

// Result codes shared by both dictionary searches. HIGHER and LOWER say on which side of the
// compared entry the word lies, so they only make sense while entries stay sorted by upper-cased
// spelling.
constexpr int LOOK_HIT = 1;
constexpr int LOOK_HIGHER = 0xFFFF;
constexpr int LOOK_LOWER = 0xFFFE;

// A decoded view of one entry. Both pointers point into the dictionary's own bytes, so a DictEntry
// must not outlive the dictionary.
struct DictEntry {
    uint32_t mask = 0;
    const uint8_t* spelling = nullptr;
    const uint8_t* pronunciation = nullptr;
};

// An entry is a four-byte little-endian class mask, a zero-terminated spelling and then the
// pronunciation, whose start is found by measuring the spelling. The index is not checked here, so
// callers keep it within the entry count.
DictEntry EntryAt(const TtsDictionary& dictionary, uint32_t index) {
    const uint8_t* bytes = dictionary.GetEntry(index);
    DictEntry entry;
    entry.mask = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    entry.spelling = bytes + 4;
    entry.pronunciation = entry.spelling + std::strlen(reinterpret_cast<const char*>(entry.spelling)) + 1;
    return entry;
}

bool IsLower(uint8_t c) {
    return (ls_char_class(c) & LS_CHAR_LOWER) != 0;
}

// The match is one-sided: a lower-case entry letter accepts either case, an upper-case one only
// itself. Entry "polish" therefore matches "Polish" and "POLISH", while entry "Polish" does not
// match "polish".
bool CharMatches(uint8_t entry, uint8_t word) {
    return entry == word || (IsLower(entry) && ls_upper(entry) == word);
}

// Gives the direction after a failed match by walking to the first difference that ignores case.
int ls_dict_where_to_look(const uint8_t* entry, const uint8_t* word) {
    size_t i = 0;
    while (word[i] && ls_upper(entry[i]) == ls_upper(word[i]))
        ++i;
    // The spellings differ only in case, as with entry "Polish" and word "polish". The capitalised
    // twin is stored before the lower-case one, so the search has to go on upwards.
    if (word[i] == 0 && entry[i] == 0) return LOOK_HIGHER;
    return ls_upper(entry[i]) >= ls_upper(word[i]) ? LOOK_LOWER : LOOK_HIGHER;
}

// Compares entry `index` with the lookup buffer; *period is set for a hit that used a trailing period.
int ls_dict_dlook(const TtsDictionary& dictionary, int64_t index, const std::string& lookup,
                  bool abbreviation, bool* period) {
    int64_t count = dictionary.GetEntryCount();
    // Positions outside the dictionary point back inside, which lets the search step past either
    // end without a check of its own and stops its crawl there.
    if (index < 0) return LOOK_HIGHER;
    if (index >= count) return LOOK_LOWER;
    const uint8_t* spelling = EntryAt(dictionary, static_cast<uint32_t>(index)).spelling;
    const auto* word = reinterpret_cast<const uint8_t*>(lookup.c_str());
    for (size_t i = 0;; ++i) {
        if (spelling[i] == 0 && word[i] == 0) return LOOK_HIT;
        if (word[i] == 0) {
            // An abbreviation written without its period still hits: word "dr" matches entry "dr."
            // when only the period is left over. The flag is only ever set here, so the caller
            // must start it as false.
            if (abbreviation && spelling[i] == '.' && spelling[i + 1] == 0) {
                *period = true;
                return LOOK_HIT;
            }
            return LOOK_LOWER;
        }
        if (spelling[i] == 0) return LOOK_HIGHER;
        if (CharMatches(spelling[i], word[i])) continue;
        // A mismatch at the first entry answers HIGHER and one at the last answers LOWER, whatever
        // the letters say. This ends the downward and upward crawls at the edges.
        if (index == 0) return LOOK_HIGHER;
        if (index == count - 1) return LOOK_LOWER;
        return ls_dict_where_to_look(spelling, word);
    }
}

// The search trace of debug switch 4010: one line per step of the search, in the engine's own words.
void TraceSearch(TtsEngineState* engine, bool trace, const char* text) {
    if (trace) tts_debug_printf(engine, "ls_dict_find_word:  %s", text);
}

// Binary probe, then a crawl to the neighbours; the index of the hit or -1.
int64_t FindEntry(const TtsDictionary& dictionary, const std::string& lookup, bool abbreviation, bool* period,
                  TtsEngineState* engine, bool trace) {
    int64_t count = dictionary.GetEntryCount();
    int64_t probe = count / 2;
    // The step halves with integer division, so the probe can stop short of the word. With 10
    // entries it starts at 5 and moves by 2 and then 1, reaching at most 8; entry 9 is found only
    // by the crawl below.
    int64_t step = count / 4;
    int look = ls_dict_dlook(dictionary, probe, lookup, abbreviation, period);
    while (look != LOOK_HIT && step > 0) {
        TraceSearch(engine, trace, look == LOOK_HIGHER ? "up \n" : "down \n");
        probe += look == LOOK_HIGHER ? step : -step;
        step /= 2;
        look = ls_dict_dlook(dictionary, probe, lookup, abbreviation, period);
    }
    if (look != LOOK_HIT && trace) tts_debug_printf(engine, "ls_dict_find_word:  crawling, stat=%x\n", look);
    // The upward crawl must come first. It ends on a hit or on an entry past the word, and the
    // downward crawl then steps back until an entry answers HIGHER, which proves a miss. An empty
    // dictionary goes from 0 to -1 and also ends as a miss.
    while (look == LOOK_HIGHER)
        look = ls_dict_dlook(dictionary, ++probe, lookup, abbreviation, period);
    while (look == LOOK_LOWER)
        look = ls_dict_dlook(dictionary, --probe, lookup, abbreviation, period);
    if (look != LOOK_HIT) {
        TraceSearch(engine, trace, "miss \n");
        return -1;
    }
    TraceSearch(engine, trace, "HIT");
    return probe;
}

// Compares exact bytes, so twins that differ in case do not count as the same spelling. Positions
// out of range give false, which lets callers ask about hit - 1 and hit + 1 at the edges.
bool SameSpelling(const TtsDictionary& dictionary, int64_t a, int64_t b) {
    int64_t count = dictionary.GetEntryCount();
    if (a < 0 || b < 0 || a >= count || b >= count) return false;
    return std::strcmp(
               reinterpret_cast<const char*>(EntryAt(dictionary, static_cast<uint32_t>(a)).spelling),
               reinterpret_cast<const char*>(EntryAt(dictionary, static_cast<uint32_t>(b)).spelling)) == 0;
}

// Prefers the entry whose first letter has the same case as the word. The capitalised twin sits
// directly before the lower-case one, so only one neighbour needs a look.
int64_t ChooseCapitalTwin(const TtsDictionary& dictionary, int64_t hit, const std::string& lookup,
                          bool abbreviation) {
    const auto* word = reinterpret_cast<const uint8_t*>(lookup.c_str());
    // Capitalised means an upper-case letter followed by a lower-case one. "Polish" qualifies, but
    // "POLISH" and a single letter do not, so those lean towards the lower-case entry.
    bool capitalised = (ls_char_class(word[0]) & LS_CHAR_UPPER) && word[1] && IsLower(word[1]);
    uint8_t first = EntryAt(dictionary, static_cast<uint32_t>(hit)).spelling[0];
    bool entry_upper = (ls_char_class(first) & LS_CHAR_UPPER) != 0;
    if (capitalised == entry_upper) return hit;
    int64_t neighbour = capitalised ? hit - 1 : hit + 1;
    bool period = false;
    // The neighbour counts only if it matches the word itself; otherwise the first hit stands, as
    // for "Table" when only "table" is listed. The local period flag is dropped, so the caller's
    // flag still describes the first hit.
    return ls_dict_dlook(dictionary, neighbour, lookup, abbreviation, &period) == LOOK_HIT ? neighbour : hit;
}

// One rule for choosing between twins. `this_word` and `context` are conditions, `prefer` and
// `avoid` are classes looked for in the twins' masks, and a zero field is not tested.
struct HomographRow {
    uint32_t this_word, context, prefer, avoid;
};

// Order is priority: the first row that can tell the twins apart decides. After an FC_BEV word,
// for instance, an FC_ADJ twin is tried first, then FC_ED, then FC_VERB. The homograph trace
// prints the row's index, so moving rows changes its numbers too.
constexpr HomographRow HOMOGRAPH_ROWS[27] = {{FC_ED, 0, 0, FC_NOUN},
                                             {FC_ED, FC_ART, FC_ADJ, 0},
                                             {FC_ING, 0, 0, FC_NOUN},
                                             {FC_ING, FC_ART, FC_ADJ, 0},
                                             {FC_ADV, 0, FC_ADJ, 0},
                                             {FC_ADJ | FC_VERB, 0, 0, FC_NOUN},
                                             {FC_NOUN | FC_VERB, 0, 0, FC_ADJ},
                                             {FC_ADJ | FC_NOUN, 0, 0, FC_VERB},
                                             {0, FC_BEV, FC_ADJ, 0},
                                             {0, FC_INTR, FC_VERB, 0},
                                             {0, FC_TO, FC_VERB, 0},
                                             {0, FC_WHO, 0, FC_NOUN},
                                             {0, FC_HAVE, FC_ED, 0},
                                             {0, FC_BEV, FC_ED, 0},
                                             {0, FC_BE, FC_ED, 0},
                                             {0, FC_AUX, FC_VERB, 0},
                                             {0, FC_HAVE, FC_VERB, 0},
                                             {0, FC_BEV, FC_VERB, 0},
                                             {0, FC_BE, FC_VERB, 0},
                                             {0, FC_PRON, FC_VERB, 0},
                                             {0, FC_PREP, 0, FC_VERB},
                                             {0, FC_ART, 0, FC_VERB},
                                             {0, FC_ART, FC_NOUN, 0},
                                             {0, FC_ADJ, 0, FC_VERB},
                                             {0, FC_ADJ, FC_NOUN, 0},
                                             {0, FC_VERB, FC_NOUN, 0},
                                             {0, FC_POS, FC_NOUN, 0}};

// Tests the class of the word before the current one. Slot 0 of form_classes is never read, and a
// previous word without a class counts as a noun.
bool ContextHolds(const LtsState* state, uint32_t context) {
    if (context == 0) return true;
    int index = state->form_count;
    uint32_t previous = index > 1 ? state->form_classes[index - 1] : 0;
    if (previous == 0) previous = FC_NOUN;
    if (previous & context) return true;
    // An adverb is looked through: with FC_BEV in slot 1, FC_ADV in slot 2 and a form_count of 3,
    // the FC_BEV rows still hold.
    return index >= 3 && (previous & FC_ADV) && (state->form_classes[index - 2] & context);
}

// Picks one of a twin pair (first, first + 1) by the pronounce flags, the clause position and the rows.
int64_t ls_dict_choose_homograph(LtsState* state, const TtsDictionary& dictionary, int64_t hit) {
    // The search may have landed on either twin, so the pair is first normalised to start at its
    // lower index. The checks below rely on `first` and `second` being in stored order.
    int64_t first = SameSpelling(dictionary, hit - 1, hit) ? hit - 1 : hit;
    int64_t second = first + 1;
    if (!SameSpelling(dictionary, first, second)) return hit;
    if (&dictionary == state->main_dictionary) {
        uint32_t mask = EntryAt(dictionary, static_cast<uint32_t>(second)).mask;
        // An FC_CHAR second twin is taken the first time it comes up and its index is remembered;
        // later lookups fall through to the ordinary choice while the index stays in the set. This
        // comes before the pronounce flags and leaves them untouched.
        if ((mask & FC_CHAR) && !state->homographs_used.count(static_cast<uint32_t>(second))) {
            state->homographs_used.insert(static_cast<uint32_t>(second));
            return second;
        }
    }
    // A pronounce flag is used up by the choice it makes, so it does not affect the next
    // homograph. If both flags are set, the primary one wins.
    if (state->pronounce_flags & LS_PRONOUNCE_PRIMARY) {
        state->pronounce_flags &= ~LS_PRONOUNCE_PRIMARY;
        return first;
    }
    if (state->pronounce_flags & LS_PRONOUNCE_ALTERNATE) {
        state->pronounce_flags &= ~LS_PRONOUNCE_ALTERNATE;
        return second;
    }
    // Without an earlier word there is no context for the rows to test, so the first twin is the
    // default.
    if (state->form_count <= 1) return first;
    uint32_t first_mask = EntryAt(dictionary, static_cast<uint32_t>(first)).mask;
    uint32_t second_mask = EntryAt(dictionary, static_cast<uint32_t>(second)).mask;
    uint32_t& current = ls_current_form_class(state);
    for (const HomographRow& row : HOMOGRAPH_ROWS) {
        // All the bits of `this_word` must be present, not just one: an FC_NOUN | FC_VERB row
        // needs a word marked as both.
        if (row.this_word && (current & row.this_word) != row.this_word) continue;
        if (!ContextHolds(state, row.context)) continue;
        int64_t chosen = -1;
        // Preference is tested before avoidance, and the first twin before the second. With an
        // FC_VERB first twin and an FC_NOUN second, the row that avoids FC_VERB after FC_ART finds
        // the class in the first and so picks the second.
        if (row.prefer && (first_mask & row.prefer))
            chosen = first;
        else if (row.prefer && (second_mask & row.prefer))
            chosen = second;
        else if (row.avoid && (second_mask & row.avoid))
            chosen = first;
        else if (row.avoid && (first_mask & row.avoid))
            chosen = second;
        // Neither twin has a class this row asks about, so a later row may still decide.
        if (chosen < 0) continue;
        // A row that tested the word's own class replaces that class with the chosen twin's mask,
        // so following words see the narrowed class as context.
        if (row.this_word) current = chosen == first ? first_mask : second_mask;
        if (ls_debug(state, LS_DEBUG_HOMOGRAPH))
            tts_debug_printf(state->engine, "\nHOMO:(%d)", static_cast<int>(&row - HOMOGRAPH_ROWS));
        return chosen;
    }
    return first;
}

// Writes the entry's symbols and pronunciation and records its class. The alternate request is
// cleared even when the word was no homograph, so that it cannot carry over to a later word.
void SpeakMainEntry(LtsState* state, const DictEntry& entry) {
    state->pronounce_flags &= ~LS_PRONOUNCE_ALTERNATE;
    uint32_t& current = ls_current_form_class(state);
    // A class that is already set is kept, because ls_strip_suffix sets the suffix's class before
    // looking up the root. Only the FC_HOMO mark is added to it.
    if (current == 0)
        current = entry.mask;
    else if (entry.mask & FC_HOMO)
        current |= FC_HOMO;
    if ((entry.mask & FC_CHAR) && (entry.mask & FC_PREP)) ls_emit_phoneme(state, SYM_LEFT_PAREN);
    // FC_HOMO is masked out so that an entry marked FC_VERB and FC_HOMO still counts as purely a
    // verb in the test below.
    uint32_t classes = entry.mask & ~FC_HOMO;
    if ((((entry.mask & FC_CHAR) && (entry.mask & FC_VERB)) || classes == FC_VERB) && !state->abbreviation)
        ls_emit_phoneme(state, SYM_PHRASE);
    ls_emit_string(state, entry.pronunciation);
}

// Finds state->lookup and speaks it at once. Returns 0 for a miss, 1 for a hit and 2 for a hit
// that used a trailing period. The main dictionary must not be null; callers check that with
// HasEntries.
int ls_dict_find_word(LtsState* state) {
    const TtsDictionary& dictionary = *state->main_dictionary;
    bool period = false;
    const bool trace = ls_debug(state, LS_DEBUG_SEARCH);
    int64_t hit = FindEntry(dictionary, state->lookup, state->abbreviation, &period, state->engine, trace);
    if (hit < 0) return 0;
    const int64_t twin = ChooseCapitalTwin(dictionary, hit, state->lookup, state->abbreviation);
    if (trace)
        tts_debug_printf(state->engine, "ls_dict_find_word:  cap:%x\n", static_cast<unsigned>(twin != hit));
    // The capital twin is settled before the homograph choice, because that choice looks for an
    // identically spelled neighbour around this index.
    hit = twin;
    TraceSearch(state->engine, trace, "HIT complete.\n");
    if (EntryAt(dictionary, static_cast<uint32_t>(hit)).mask & FC_HOMO)
        hit = ls_dict_choose_homograph(state, dictionary, hit);
    SpeakMainEntry(state, EntryAt(dictionary, static_cast<uint32_t>(hit)));
    return period ? 2 : 1;
}

// Where the word lies from a user-dictionary entry at their first mismatch: a word that ends first lies
// before it, else the upper-cased characters decide.
int ls_user_dict_where_to_look(uint8_t entry, uint8_t word) {
    if (word == 0) return LOOK_LOWER;
    // Letters that differ only in case give LOWER here, unlike in ls_dict_where_to_look: entry "P"
    // against word "p" sends the search downwards.
    return ls_upper(entry) < ls_upper(word) ? LOOK_HIGHER : LOOK_LOWER;
}

// Compares a user-dictionary entry's spelling with the word: a hit, or where to look.
int ls_user_dict_look(const uint8_t* spelling, const uint8_t* word) {
    for (size_t i = 0;; ++i) {
        if (spelling[i] == 0 && word[i] == 0) return LOOK_HIT;
        if (spelling[i] == 0) return LOOK_HIGHER;
        if (!CharMatches(spelling[i], word[i])) return ls_user_dict_where_to_look(spelling[i], word[i]);
    }
}

// A plain binary search that speaks the pronunciation on a hit and leaves the form class alone.
// The spelling is a parameter, so a variant with a period can be tried without changing
// state->lookup.
int ls_user_dict_find(LtsState* state, const std::string& lookup) {
    const TtsDictionary& dictionary = *state->user_dictionary;
    int64_t low = 0;
    int64_t high = static_cast<int64_t>(dictionary.GetEntryCount()) - 1;
    const auto* word = reinterpret_cast<const uint8_t*>(lookup.c_str());
    while (low <= high) {
        int64_t middle = (low + high) / 2;
        DictEntry entry = EntryAt(dictionary, static_cast<uint32_t>(middle));
        int look = ls_user_dict_look(entry.spelling, word);
        if (look == LOOK_HIT) {
            ls_emit_string(state, entry.pronunciation);
            return 1;
        }
        if (look == LOOK_HIGHER)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return 0;
}

bool HasEntries(const TtsDictionary* dictionary) {
    return dictionary && dictionary->GetEntryCount() > 0;
}

// ---- Suffix stripping: the interpreter of the suffix table (ls_suffix_data.h)

constexpr size_t NO_POSITION = std::string::npos;

// The position of the word's first vowel letter, which no suffix or context may take.
size_t FirstVowel(const std::string& word) {
    for (size_t i = 0; i < word.size(); ++i)
        if (ls_char_class(static_cast<uint8_t>(word[i])) & LS_CHAR_VOWEL) return i;
    return NO_POSITION;
}

// Suffixes are chained by their last letter: "walking" ends in g and uses chain 6. Words ending in
// anything but a letter share the last chain. The word must not be empty.
int SuffixChain(const std::string& word) {
    const uint8_t last = ls_lower(static_cast<uint8_t>(word.back()));
    return last >= 'a' && last <= 'z' ? last - 'a' : LS_SUFFIX_CHAINS - 1;
}

// Matches the pattern's letters at *at backwards against the letters before `end`, never reaching the
// first vowel letter. The new end, or NO_POSITION on a mismatch; *at is left on the byte after the letters.
size_t MatchBackwards(const std::string& word, size_t end, size_t first_vowel, size_t* at) {
    bool matched = true;
    for (; ls_suffix_bytes[*at] < LS_SUFFIX_ALT_END; ++*at) {
        // After a mismatch the loop still runs on, because the caller needs *at behind the pattern
        // letters to read the rest of the rule.
        if (!matched) continue;
        // Table letters are stored last letter first. In "sing" the first vowel is at 1, so g and
        // n can match, but at end 2 the i is refused and "ing" is not stripped.
        if (first_vowel == NO_POSITION || end <= first_vowel + 1 ||
            ls_lower(static_cast<uint8_t>(word[end - 1])) != ls_suffix_bytes[*at])
            matched = false;
        else
            --end;
    }
    return matched ? end : NO_POSITION;
}

// The byte after a rule's action: AGAIN, or the alternatives and their END.
size_t SkipAction(size_t at) {
    if (ls_suffix_bytes[at] == LS_SUFFIX_AGAIN) return at + 1;
    while (ls_suffix_bytes[at] != LS_SUFFIX_END)
        ++at;
    return at + 1;
}

// Speaks the first alternative whose features the last phoneme written has.
void SpeakSuffixSound(LtsState* state, size_t at) {
    // The features are read once, before anything is written, so every alternative is judged by
    // the root's last phoneme and not by the suffix's own sounds.
    const uint16_t features = ls_phoneme_features(state->last_phoneme);
    while (ls_suffix_bytes[at] == LS_SUFFIX_ALT) {
        const uint8_t mask = ls_suffix_bytes[at + 1];
        const uint8_t value = ls_suffix_bytes[at + 2];
        // Only the low eight feature bits can be tested. A mask and value of zero match any
        // phoneme, and if no alternative matches, nothing is spoken.
        const bool chosen = (features & mask) == value;
        for (at += 3; ls_suffix_bytes[at] != LS_SUFFIX_ALT_END; ++at)
            if (chosen) ls_emit_phoneme(state, ls_suffix_bytes[at]);
        if (chosen) return;
        ++at;
    }
}

}  // namespace

// The user dictionary goes first, so its entries override the main one. A hit has already been
// spoken when this returns true.
bool ls_find_root(LtsState* state) {
    if (HasEntries(state->user_dictionary) && ls_user_dict_find(state, state->lookup)) return true;
    return HasEntries(state->main_dictionary) && ls_dict_find_word(state) != 0;
}

// Tries each suffix in the word's chain, rebuilds a root for each of its rules and speaks the
// first root that is found. `top` is false when the function calls itself for a further suffix.
bool ls_strip_suffix(LtsState* state, bool top) {
    // A copy is needed because state->lookup is overwritten with each candidate root and must be
    // put back afterwards.
    const std::string word = state->lookup;
    if (word.size() < 3) return false;
    const size_t first_vowel = FirstVowel(word);
    for (uint16_t entry = ls_suffix_chains[SuffixChain(word)]; entry != LS_SUFFIX_NO_ENTRY;
         entry = ls_suffix_entries[entry].next) {
        size_t at = ls_suffix_entries[entry].pattern;
        const size_t stem_end = MatchBackwards(word, word.size(), first_vowel, &at);
        if (stem_end == NO_POSITION) continue;
        // Such a suffix only tells the word's class. The search ends as a miss, and only the
        // outermost call records the class.
        if (ls_suffix_bytes[at] == LS_SUFFIX_CLASS_ONLY) {
            if (top) ls_current_form_class(state) = ls_suffix_entries[entry].form_class;
            return false;
        }
        for (++at; ls_suffix_bytes[at] == LS_SUFFIX_RULE;) {
            ++at;
            // A rule may also demand letters before the suffix; these are cut off together with
            // it. The letters in root_end are then added to complete the root.
            const size_t root_start = MatchBackwards(word, stem_end, first_vowel, &at);
            std::string root_end;
            for (++at; ls_suffix_bytes[at] != LS_SUFFIX_ACTION; ++at)
                root_end += static_cast<char>(ls_suffix_bytes[at]);
            const size_t action = ++at;
            // The position moves past the action before the rule is judged, so `continue` lands on
            // the next rule or on the end of the list.
            at = SkipAction(at);
            if (root_start == NO_POSITION) continue;
            // "making" without "ing" leaves "mak", and a root_end of "e" gives "make". For
            // "running", a rule with context "nn" and root_end "n" gives "ru" + "n".
            state->lookup = word.substr(0, root_start) + root_end;
            // The class is set before the root is looked up, so SpeakMainEntry keeps it and the
            // homograph rows can test it.
            ls_current_form_class(state) = ls_suffix_entries[entry].form_class;
            const bool again = ls_suffix_bytes[action] == LS_SUFFIX_AGAIN;
            // With AGAIN the rebuilt word must lose another suffix, and the inner call then speaks
            // both root and ending; otherwise the root itself must be in a dictionary.
            if (again ? ls_strip_suffix(state, false) : ls_find_root(state)) {
                if (ls_debug(state, LS_DEBUG_SUFFIX))
                    tts_debug_printf(state->engine, "\nHITS(%s)", state->lookup.c_str());
                if (!again) SpeakSuffixSound(state, action);
                state->lookup = word;
                return true;
            }
            // A failed attempt must leave no class behind, or the next root would not receive its
            // own from the dictionary.
            ls_current_form_class(state) = 0;
            state->lookup = word;
        }
    }
    return false;
}

// Chooses the ending by the last phoneme written, so the word must be spoken first. The sibilant
// test comes first because a voiceless sibilant, as in "bus", would otherwise get a bare S. "Cat"
// takes S; "dog" and "day" take Z.
void ls_emit_s_ending(LtsState* state) {
    uint16_t features = ls_phoneme_features(state->last_phoneme);
    if ((features & (LS_FEAT_CONSONANT | LS_FEAT_SIBILANT)) == (LS_FEAT_CONSONANT | LS_FEAT_SIBILANT))
        ls_emit_codes(state, {PH_IX, PH_Z});
    else if ((features & (LS_FEAT_CONSONANT | LS_FEAT_VOICED)) == LS_FEAT_CONSONANT)
        ls_emit_phoneme(state, PH_S);
    else
        ls_emit_phoneme(state, PH_Z);
}

// Tries the user dictionary, the main dictionary and then suffix stripping, stopping at the first
// hit. The result is 0 for a miss, 1 for a hit and 2 when the hit includes the period after an
// abbreviation.
int ls_search_dictionaries(LtsState* state, const std::string& text, bool abbreviation) {
    state->lookup = text;
    state->abbreviation = abbreviation;
    int result = 0;
    if (HasEntries(state->user_dictionary)) {
        // The form with the period is tried first, so "dr" prefers a user entry "dr." over "dr".
        if (abbreviation && ls_user_dict_find(state, text + "."))
            result = 2;
        else if (ls_user_dict_find(state, text))
            result = 1;
    }
    // A lone "a" skips the main dictionary but can still be found in the user's. Otherwise the
    // result is 0 and the caller has to handle it.
    const bool single_a = text.size() == 1 && (text[0] == 'a' || text[0] == 'A');
    if (result == 0 && HasEntries(state->main_dictionary) && !single_a) result = ls_dict_find_word(state);
    if (result == 0 && text.size() >= 3 && ls_strip_suffix(state, true)) result = 1;
    // The flag is cleared only after suffix stripping, whose root lookups also read it, so it does
    // not reach later lookups.
    state->abbreviation = false;
    state->lookup_result = result;
    return result;
}

// Looks up the characters from `first` up to but not including `end`, using the low byte of each.
// An empty range returns 0 and leaves state->lookup_result as it was.
int ls_lookup_word(LtsState* state, int first, int end, bool abbreviation) {
    std::string text;
    for (int i = first; i < end; ++i)
        text += static_cast<char>(state->word[i].character & 0xFF);
    if (text.empty()) return 0;
    // In these two modes only the first character is looked up, whatever the length of the range.
    if ((state->say_mode == 2 || state->say_mode == 16) && text.size() > 1) text.resize(1);
    int result = ls_search_dictionaries(state, text, abbreviation);
    if (ls_debug(state, LS_DEBUG_HIT)) tts_debug_printf(state->engine, "\nDictionary (%d)", result);
    if (result == 0 && ls_debug(state, LS_DEBUG_MISS))
        ls_debug_word(state, abbreviation ? "\nAbbr Miss-hit:" : "\nWord Miss-hit:", first, end, true);
    return result;
}

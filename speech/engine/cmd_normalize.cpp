// The CMD stage's text paths: bracketed phonemic text becomes phoneme words; ordinary text is gathered
// into clauses, rewritten by the e-mail, punctuation and normal rule runs, and sent on to letter-to-sound.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "speech/engine/cmd_module.h"
#include "speech/engine/cmd_phonemes.h"
#include "speech/engine/cmd_rule_compiler.h"
#include "speech/engine/tts_state.h"

namespace {

constexpr size_t GATHER_LIMIT = 300;
// cmd_emit_phoneme depends on this limit twice: its array has room for the head word and three
// values, and the count goes into bits 13 and 14 of the head, which hold 0 to 3.
constexpr size_t MAX_PHONEME_VALUES = 3;
constexpr long MAX_PHONEME_VALUE = 32767;
constexpr uint16_t LAST_VOICE = TTS_SYMBOL_LAST_VOICE;
constexpr uint16_t COMMA_SYMBOL = TTS_PHONEME_ITEM | TTS_SYMBOL_COMMA;

uint16_t Classes(uint8_t c) {
    return cmd_char_class(c);
}

// ---- phonemic text ----

void PhonemeError(CmdModule* module) {
    // The gathering is cleared first, so a later call cannot emit the half-read phoneme. Phonemes
    // already written stay in the pipe, and the skip state drops the rest of the bracket.
    module->phoneme = CmdPhonemeGatherer{};
    cmd_echo_error(module, CMD_ERROR_PHONEME);
    cmd_reset_parser(module, CMD_STATE_SKIP);
}

}  // namespace

// Writes one pipe item, the head word followed by its values. A code of -1 writes nothing, so
// callers may call this at any phoneme border, even twice in a row.
void cmd_emit_phoneme(CmdModule* module) {
    CmdPhonemeGatherer& phoneme = module->phoneme;
    if (phoneme.code >= 0 && (module->state->phoneme_mode & 4)) {
        // With the values 120 and -5 the count 2 adds 2 << 13 = 0x4000 to the head, and the words
        // after it are 120 and 0xFFFB. Unused places are not sent.
        uint16_t words[4] = {
            static_cast<uint16_t>(TTS_PHONEME_ITEM | phoneme.code | phoneme.values.size() << 13)};
        for (size_t i = 0; i < phoneme.values.size(); ++i)
            words[i + 1] = static_cast<uint16_t>(phoneme.values[i]);
        cmd_write_lts(module, words, static_cast<uint32_t>(phoneme.values.size() + 1));
    }
    // Cleared also when phoneme_mode lacks the bit 4, so phonemes that are not to be spoken are
    // still read and checked but leave nothing behind.
    phoneme = CmdPhonemeGatherer{};
}

namespace {

// A held arpabet letter alone is a one-letter name; false when it is none.
bool ResolveHeld(CmdModule* module) {
    CmdPhonemeGatherer& phoneme = module->phoneme;
    if (phoneme.held == 0) return true;
    int code = cmd_arpabet_phoneme(phoneme.held, ' ');
    phoneme.held = 0;
    if (code < 0) return false;
    phoneme.code = code;
    return true;
}

// Reads the values between "<" and ">". For "<120,-5>" the digits build 120, the comma stores it,
// "-" sets the sign for the 5, and ">" stores -5 and emits the phoneme. A value without digits or
// a fourth value gives false.
bool TakeValueChar(CmdModule* module, uint8_t c) {
    CmdPhonemeGatherer& phoneme = module->phoneme;
    auto end_value = [&] {
        if (!phoneme.value_started) return false;
        if (phoneme.values.size() >= MAX_PHONEME_VALUES) return false;
        phoneme.values.push_back(static_cast<int>(phoneme.value_negative ? -phoneme.value : phoneme.value));
        phoneme.value_started = phoneme.value_negative = false;
        phoneme.value = 0;
        return true;
    };
    if (c == '-' && !phoneme.value_started && !phoneme.value_negative) {
        phoneme.value_negative = true;
        return true;
    }
    if (c >= '0' && c <= '9') {
        phoneme.value_started = true;
        // Clamping after each digit keeps the product small, so a long digit string cannot
        // overflow: 99999 becomes 32767 at its fifth digit and stays there if more digits follow.
        phoneme.value = std::min(phoneme.value * 10 + (c - '0'), MAX_PHONEME_VALUE);
        return true;
    }
    if (c == ',') return end_value();
    if (c == '>') {
        phoneme.in_values = false;
        if (!end_value()) return false;
        cmd_emit_phoneme(module);
        return true;
    }
    return false;
}

// A complete name is not written at once, because a "<" may still bring values for it. It waits in
// phoneme.code until the next name begins or a blank, "]" or ":" comes.
bool TakeNameChar(CmdModule* module, uint8_t c) {
    CmdPhonemeGatherer& phoneme = module->phoneme;
    if (module->state->phoneme_mode & 2) {
        int code = cmd_asky_phoneme(static_cast<char>(c));
        if (code < 0) return false;
        // The waiting phoneme goes out before the new code is stored, because emitting resets the
        // whole gatherer.
        cmd_emit_phoneme(module);
        phoneme.code = code;
        return true;
    }
    // Two letters are tried as a pair first. If "t" is held, "a" comes and the pair is no name,
    // "t" is settled as a one-letter name; below, it is emitted and "a" is held in its turn.
    if (phoneme.held != 0) {
        int code = cmd_arpabet_phoneme(phoneme.held, static_cast<char>(c));
        if (code >= 0) {
            phoneme.held = 0;
            phoneme.code = code;
            return true;
        }
        if (!ResolveHeld(module)) return false;
    }
    if (!cmd_arpabet_can_begin(static_cast<char>(c))) return false;
    cmd_emit_phoneme(module);
    phoneme.held = static_cast<char>(c);
    return true;
}

// ---- gathered text ----

CmdCell Cell(uint8_t c) {
    return CmdCell{c, {}};
}

// Covers the Latin-1 letters as well: 0xE9 becomes 0xC9. 0xF7 is the division sign and 0xFF has no
// capital in Latin-1, so both stay.
uint8_t Upper(uint8_t c) {
    bool lower = (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
    return static_cast<uint8_t>(lower ? c - 32 : c);
}

// The entry's spelling compared with the word through the upper-case map: <0, 0 or >0. An entry that
// runs past the dictionary's data compares as not equal.
int CompareEntry(const TtsDictionary& dictionary, uint32_t index, const std::string& word) {
    size_t offset = dictionary.GetOffset(index) + 4;
    for (size_t i = 0;; ++i, ++offset) {
        if (offset >= dictionary.GetDataSize()) return 1;
        uint8_t entry = Upper(dictionary.GetData()[offset]);
        // The end of the word counts as 0, so a shorter spelling sorts first: for the word "cat"
        // the entry "cats" gives 'S' - 0, above zero, and the entry "ca" gives 0 - 'T', below
        // zero.
        uint8_t wanted = i < word.size() ? Upper(static_cast<uint8_t>(word[i])) : 0;
        if (entry != wanted || entry == 0) return entry - wanted;
    }
}

// A binary search, so it relies on the entries being sorted by their upper-cased spelling, the
// order CompareEntry uses. A null or unloaded dictionary and an empty word count as not found.
bool InDictionary(const TtsDictionary* dictionary, const std::string& word) {
    if (!dictionary || !dictionary->loaded || word.empty()) return false;
    uint32_t low = 0, high = dictionary->GetEntryCount();
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        int order = CompareEntry(*dictionary, middle, word);
        if (order == 0) return true;
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return false;
}

void EchoDebug(CmdModule* module, const std::string& text) {
    tts_debug_printf(module->state, "%s", text.c_str());
    std::lock_guard lock(module->handle->log_lock);
    if (module->handle->log_file) std::fputs(text.c_str(), module->handle->log_file);
}

bool DebugSwitch(const CmdModule* module, uint32_t bit) {
    uint32_t word = module->state->debug_word;
    // The top four bits must be exactly 8, whatever bit is asked for: 0x8012 turns on 0x010 and
    // 0x002, while 0x9010 turns on nothing.
    return (word & 0xF000) == 0x8000 && (word & bit) != 0;
}

bool KnownWord(CmdModule* module, const std::string& word) {
    return par_dictionary_word(module, word, false) != 0;
}

// The cells of the word that ends before `end`: back to the separator (or index mark) before it.
size_t WordStart(const std::vector<CmdCell>& cells, size_t end) {
    size_t start = end;
    while (start > 0 && !(Classes(cells[start - 1].character) & CMD_CLASS_SEPARATOR) &&
           cells[start - 1].character != CMD_MARK_BYTE)
        --start;
    return start;
}

bool IsAbbreviation(CmdModule* module, const std::string& word_with_period) {
    const CmdRuleSet& rules = cmd_language_rules();
    for (size_t list = 1; list < rules.word_lists.size() && list <= 2; ++list)
        if (cmd_find_list_word(rules.word_lists[list], word_with_period)) return true;
    return par_dictionary_word(module, word_with_period, false) != 0;
}

void EchoCells(CmdModule* module, const char* title, const std::vector<CmdCell>& cells) {
    std::string text = title;
    bool phonemes = false;
    for (const CmdCell& cell : cells) {
        char line[32];
        uint8_t c = cell.character;
        if (c == CMD_PHONEMES_START || c == CMD_PHONEMES_END) phonemes = c == CMD_PHONEMES_START;
        const char* format = c == CMD_MARK_BYTE ? "\n*%c[%x]" : phonemes ? "\n%c[%x]" : "\n%c(%x)";
        std::snprintf(line, sizeof line, format, c, c);
        text += line;
    }
    EchoDebug(module, text);
}

// The section number indexes the switch and title tables below, so their order must follow the
// section constants.
CmdRunResult RunSection(CmdModule* module, const std::vector<CmdCell>& input, int section,
                        uint32_t mode_bits) {
    CmdRunContext context;
    context.language_bit = module->language_bit;
    context.mode_bits = mode_bits;
    context.halting = &module->state->halting;
    if (section != CMD_SECTION_EMAIL)
        context.known_word = [module](const std::string& word) { return KnownWord(module, word); };
    if (DebugSwitch(module, 0x010))
        context.debug = [module](const std::string& line) { EchoDebug(module, line); };
    context.report = [module](const std::string& line) { EchoDebug(module, line); };
    static const uint32_t INPUT_SWITCHES[] = {0x040, 0x002, 0};
    static const uint32_t OUTPUT_SWITCHES[] = {0x080, 0x004, 0x008};
    static const char* const INPUT_TITLES[] = {"\nInput to Email:", "\nInput to Punct:", ""};
    static const char* const OUTPUT_TITLES[] = {"\nEmail output:", "\nPunct output:", "\nNormal output:"};
    size_t index = static_cast<size_t>(section);
    if (INPUT_SWITCHES[index] && DebugSwitch(module, INPUT_SWITCHES[index])) {
        char title[64];
        std::snprintf(title, sizeof title, "%s(%d)(%x)", INPUT_TITLES[index], static_cast<int>(input.size()),
                      mode_bits);
        EchoCells(module, title, input);
    }
    CmdRunResult result = par_process_input(cmd_language_rules(), input, context, section);
    if (DebugSwitch(module, OUTPUT_SWITCHES[index])) EchoCells(module, OUTPUT_TITLES[index], result.output);
    return result;
}

// Symbols that begin a word the letter-to-sound stage reads (money, signs, fractions, decimals): kept when
// the other non-word characters at the start of the output are dropped.
bool StartsAWord(uint8_t c) {
    // strchr also finds the terminating zero, so without the first test a zero byte would count as
    // such a symbol.
    return c != 0 && std::strchr("$-+.\xA3\xA7\xB1\xB6\xBC\xBD", c) != nullptr;
}

void WriteOutput(CmdModule* module, const std::vector<CmdCell>& cells) {
    CmdGatherer& gatherer = module->gatherer;
    bool leading = true;
    bool skipped_blank = false;
    bool phonemes = false;
    for (const CmdCell& cell : cells) {
        uint8_t c = cell.character;
        if (c == CMD_MARK_BYTE) {
            if (cell.mark[0] == 0) continue;
            if (!gatherer.last_output_blank) cmd_write_word(module, ' ');
            cmd_write_lts(module, cell.mark.data(), 3);
            gatherer.last_output_blank = true;
            continue;
        }
        if (c == CMD_PHONEMES_START || c == CMD_PHONEMES_END) {
            phonemes = c == CMD_PHONEMES_START;
            continue;
        }
        if (leading && (Classes(c) & CMD_CLASS_NON_WORD) && !StartsAWord(c)) {
            // With "one" just written and " , two" to send, the blank is noted, the comma is
            // dropped, and one blank is written before the "t".
            skipped_blank |= (Classes(c) & CMD_CLASS_SEPARATOR) != 0;
            continue;
        }
        // The blank that ended the last clause's word is kept, so words of two clauses never run together.
        if (leading && skipped_blank && !gatherer.last_output_blank) cmd_write_word(module, ' ');
        leading = false;
        cmd_write_word(module, phonemes ? static_cast<uint16_t>(TTS_PHONEME_ITEM | c) : c);
        gatherer.last_output_blank = (Classes(c) & CMD_CLASS_SEPARATOR) != 0;
    }
}

// Where a forced clause is cut: after its last separator, so that the last word (with its index marks)
// starts the next clause; the whole text when it has no separator past its first cell.
size_t ForcedCut(const std::vector<CmdCell>& cells) {
    // For " one two" the cut goes from 8 back to 5, after the second blank: " one " is processed
    // and "two" waits. For " onetwo" it reaches 1, where just the leading blank would be cut off,
    // so everything goes.
    size_t cut = cells.size();
    while (cut > 1 && !(Classes(cells[cut - 1].character) & CMD_CLASS_SEPARATOR))
        --cut;
    return cut > 1 ? cut : cells.size();
}

// Runs the rule sections over the gathered clause and sends it on; the boundary character goes last.
// A forced clause keeps its last word for the next one.
void ProcessClause(CmdModule* module, bool forced) {
    CmdGatherer& gatherer = module->gatherer;
    size_t cut = forced ? ForcedCut(gatherer.cells) : gatherer.cells.size();
    std::vector<CmdCell> text(gatherer.cells.begin(), gatherer.cells.begin() + static_cast<long>(cut));
    std::vector<CmdCell> rest(gatherer.cells.begin() + static_cast<long>(cut), gatherer.cells.end());
    uint8_t boundary = 0;
    // The boundary is taken off before the rules run and written by hand below, so no rule can
    // change or drop it.
    if (!forced && !text.empty() &&
        (text.back().character == CMD_CLAUSE_END || text.back().character == '\t')) {
        boundary = text.back().character;
        text.pop_back();
    }
    bool email = (module->mode_flags & CMD_MODE_EMAIL) != 0;
    // The values 1, 2 and 3 of skip_mode leave out the e-mail, the punctuation and the normal run;
    // each run takes the text the one before it left.
    if (email && module->skip_mode != 1)
        text = RunSection(module, text, CMD_SECTION_EMAIL, module->mode_flags).output;
    if (module->skip_mode != 2) {
        // One bit for the punctuation mode plus the e-mail bits: mode 1 gives 0x02 outside e-mail
        // mode, 0x22 in a mail's body and 0x32 in its header.
        uint32_t bits =
            1u << module->punctuation_mode | (email ? (gatherer.email_header ? 0x30u : 0x20u) : 0u);
        text = RunSection(module, text, CMD_SECTION_PUNCTUATION, bits).output;
    }
    if (module->skip_mode != 3)
        text = RunSection(module, text, CMD_SECTION_NORMAL, module->mode_flags | 0x100).output;
    WriteOutput(module, text);
    if (boundary != 0) {
        cmd_write_word(module, boundary);
        if (boundary == CMD_CLAUSE_END) cmd_write_word(module, TTS_SYMBOL_SYNC);
        gatherer.last_output_blank = true;
    }
    // The next clause starts with a blank, so its first word too has a separator before it.
    // ForcedCut counts on this cell being there.
    rest.insert(rest.begin(), Cell(' '));
    gatherer.cells = std::move(rest);
}

// Looks at the newest cell and the one before it, so a sentence end is found one character late:
// the period in "a.b" ends nothing, while "a. " may end the clause. The cells must not be empty.
bool IsBoundary(CmdModule* module) {
    CmdGatherer& gatherer = module->gatherer;
    const std::vector<CmdCell>& cells = gatherer.cells;
    uint8_t c = cells.back().character;
    if (c == CMD_CLAUSE_END) return true;
    if (module->mode_flags & CMD_MODE_EMAIL) {
        if (cells.size() >= 2 && cells[cells.size() - 2].character == '\r' && (c == '\n' || c == ' '))
            return true;
    }
    if (cells.size() < 2 || !((Classes(c) & CMD_CLASS_NON_WORD) || c == CMD_MARK_BYTE)) return false;
    uint8_t before = cells[cells.size() - 2].character;
    if (!(Classes(before) & CMD_CLASS_SENTENCE)) return false;
    if (before == '.') {
        // For " Dr. " end is 3, the place of the period; the word copied is "Dr", and it is looked
        // up as "Dr." with the period. If that is an abbreviation, the clause goes on.
        const size_t end = cells.size() - 2;
        std::string word = cmd_copy_word(cells, WordStart(cells, end), end, CMD_COPY_WITH_PERIODS);
        if (!word.empty() && IsAbbreviation(module, word + ".")) return false;
    }
    return true;
}

void UpdateEmailHeader(CmdModule* module) {
    CmdGatherer& gatherer = module->gatherer;
    std::string text;
    for (const CmdCell& cell : gatherer.cells)
        if (cell.character != ' ' && cell.character != CMD_MARK_BYTE)
            text.push_back(static_cast<char>(cell.character));
    for (const char* start : {"From", "Return-Path:", "%======Internet", "Message-ID:"})
        if (text.rfind(start, 0) == 0) gatherer.email_header = true;
    // In e-mail mode CR LF closes a clause, so a clause that starts with CR LF is an empty line,
    // which ends a mail header.
    if (text.rfind("\r\n", 0) == 0) gatherer.email_header = false;
}

// Step 2 of the text path: TAB, table and e-mail rewriting of one character.
uint8_t RewriteCharacter(CmdModule* module, uint8_t c) {
    CmdGatherer& gatherer = module->gatherer;
    if (c == '\t' && (module->mode_flags & CMD_MODE_EMAIL) && gatherer.email_header) return ' ';
    if ((module->mode_flags & CMD_MODE_TABLE) && (c == '\t' || c == '\n' || c == '\r')) return CMD_CLAUSE_END;
    if (c == '\t') {
        // A TAB right after a word ends the clause. After a non-word character it does so only if
        // DropPunctuation has remembered a punctuation character; otherwise it is one more blank.
        // With no text yet, a blank is assumed before it.
        uint8_t before = gatherer.cells.empty() ? ' ' : gatherer.cells.back().character;
        if (Classes(before) & CMD_CLASS_NON_WORD)
            return gatherer.last_punctuation != 0 ? CMD_CLAUSE_END : ' ';
        return CMD_CLAUSE_END;
    }
    if (c == 0 || c == 17) return ' ';
    return c;
}

// Under punctuation mode some, a punctuation character is remembered and becomes a blank, except the
// closing ones; in e-mail mode a parenthesis after ^, - or : (a smiley) stays, and a header's quotes go.
uint8_t DropPunctuation(CmdModule* module, uint8_t c) {
    CmdGatherer& gatherer = module->gatherer;
    if (module->punctuation_mode != 1 || !(Classes(c) & CMD_CLASS_PUNCTUATION)) return c;
    bool email = (module->mode_flags & CMD_MODE_EMAIL) != 0;
    uint8_t before = gatherer.cells.empty() ? ' ' : gatherer.cells.back().character;
    if (email && (c == '(' || c == ')') && (before == '^' || before == '-' || before == ':')) return c;
    gatherer.last_punctuation = c;
    if (email && gatherer.email_header && c == '"') return ' ';
    // c is not 0 here, since RewriteCharacter has turned 0 into a blank; strchr would find a 0 at
    // the end of the string.
    if (std::strchr("\")>\\]}", c)) return c;
    return ' ';
}

void SpellCharacter(CmdModule* module, uint8_t c) {
    cmd_write_word(module, LAST_VOICE);
    for (const uint8_t* code = cmd_letter_string(c); *code; ++code)
        cmd_write_word(module, static_cast<uint16_t>(TTS_PHONEME_ITEM | *code));
    cmd_write_word(module, COMMA_SYMBOL);
}

}  // namespace

// Takes one character of bracketed phonemes. Values are looked at first, so "]" or ":" between "<"
// and ">" is an error and does not close the bracket. Line ends are skipped, so a name may be
// split over two lines.
void cmd_phonemic_char(CmdModule* module, uint8_t c) {
    CmdPhonemeGatherer& phoneme = module->phoneme;
    if (module->state->halting || c == '\r' || c == '\n') return;
    if (phoneme.in_values) {
        if (!TakeValueChar(module, c)) PhonemeError(module);
        return;
    }
    if (c == ']' || c == ':') {
        if (!ResolveHeld(module)) return PhonemeError(module);
        cmd_emit_phoneme(module);
        if (c == ']')
            module->parser_state = CMD_STATE_TEXT;
        else
            cmd_reset_parser(module, CMD_STATE_NAME);
        return;
    }
    if (c == '<') {
        // Values need a phoneme in front: "<" at the start of the bracket or after a blank is
        // refused, since the blank has already emitted the phoneme.
        if (!ResolveHeld(module) || phoneme.code < 0) return PhonemeError(module);
        phoneme.in_values = true;
        return;
    }
    if (c == ' ' || c == '\t') {
        if (!ResolveHeld(module)) return PhonemeError(module);
        cmd_emit_phoneme(module);
        return;
    }
    if (!TakeNameChar(module, c)) PhonemeError(module);
}

int par_dictionary_word(CmdModule* module, const std::string& word, bool strip_period) {
    const char* result = "PMISS";
    int found = 0;
    for (const std::string& candidate :
         {word, strip_period && word.size() > 1 && word.back() == '.' ? word.substr(0, word.size() - 1)
                                                                      : std::string()}) {
        if (candidate.empty() || found) continue;
        if (InDictionary(&module->state->user_dictionary, candidate)) {
            result = "PUHIT";
            found = 1;
        } else if (InDictionary(module->state->main_dictionary, candidate)) {
            result = "PHIT";
            found = 1;
        }
    }
    if (DebugSwitch(module, 0x020)) EchoDebug(module, "\n(" + word + ")(" + result + ")");
    return found;
}

std::string cmd_copy_word(const std::vector<CmdCell>& cells, size_t from, size_t to, int mode) {
    auto is_word_char = [](uint8_t c) { return !(Classes(c) & CMD_CLASS_NON_WORD); };
    to = std::min(to, cells.size());
    while (from < to && (!is_word_char(cells[from].character) || cells[from].character == CMD_MARK_BYTE))
        ++from;
    std::string word;
    for (size_t i = from; i < to; ++i) {
        uint8_t c = cells[i].character;
        // In "U.S. " the first period has a word character after it and is kept, the last has not,
        // so the result is "U.S"; CMD_COPY_PLAIN stops at "U".
        bool inside = i + 1 < to && is_word_char(cells[i + 1].character);
        bool kept = is_word_char(c) || c == '-' || (mode == CMD_COPY_WITH_PERIODS && c == '.' && inside);
        if (!kept) break;
        word.push_back(static_cast<char>(c));
    }
    return word;
}

void cmd_gather_index_mark(CmdModule* module, const std::array<uint16_t, 3>& packet) {
    CmdGatherer& gatherer = module->gatherer;
    if (gatherer.cells.size() >= GATHER_LIMIT) {
        cmd_write_word(module, ' ');
        cmd_write_word(module, ' ');
    }
    gatherer.cells.push_back(CmdCell{CMD_MARK_BYTE, packet});
}

void cmd_normalize_text(CmdModule* module) {
    CmdGatherer& gatherer = module->gatherer;
    // During a halt the clause is thrown away, so text gathered before it cannot come out with
    // later text.
    if (module->state->halting) {
        gatherer.cells.clear();
        return;
    }
    uint8_t c = RewriteCharacter(module, module->byte);
    // These modes pass the character on at once: no gathering and no rules, just the TAB, table
    // and e-mail rewriting above.
    if (module->punctuation_mode == 3 || module->skip_mode == 4) {
        cmd_write_word(module, c);
        if (c == CMD_CLAUSE_END) cmd_write_word(module, TTS_SYMBOL_SYNC);
        return;
    }
    c = DropPunctuation(module, c);
    if (gatherer.cells.empty()) gatherer.cells.push_back(Cell(' '));
    gatherer.cells.push_back(Cell(c));
    // The header flag is brought up to date before ProcessClause runs, which picks the punctuation
    // bits by it.
    if (module->mode_flags & CMD_MODE_EMAIL) UpdateEmailHeader(module);
    if (IsBoundary(module))
        ProcessClause(module, false);
    else if (gatherer.cells.size() > GATHER_LIMIT)
        ProcessClause(module, true);
}

void cmd_flush_gathered_text(CmdModule* module) {
    const std::vector<CmdCell>& cells = module->gatherer.cells;
    // ProcessClause leaves a single blank behind, which is not worth a run, so blanks alone do not
    // count as text. Index marks do count.
    bool holds_text =
        std::any_of(cells.begin(), cells.end(), [](const CmdCell& cell) { return cell.character != ' '; });
    if (holds_text && !module->state->halting) ProcessClause(module, false);
}

void cmd_text_char(CmdModule* module, uint8_t c) {
    switch (module->say_mode) {
        case CMD_SAY_LETTER:
        case CMD_SAY_FILTERED_LETTER:
            if (c == CMD_CLAUSE_END) {
                cmd_write_word(module, c);
                cmd_write_word(module, TTS_SYMBOL_SYNC);
            } else if (module->say_mode == CMD_SAY_LETTER || c > 31) {
                SpellCharacter(module, c);
            }
            return;
        case CMD_SAY_SYLLABLE:
            cmd_write_word(module, c);
            if (c == CMD_CLAUSE_END) cmd_write_word(module, TTS_SYMBOL_SYNC);
            return;
        case CMD_SAY_WORD:
            if (Classes(c) & CMD_CLASS_NON_WORD) c = CMD_CLAUSE_END;
            break;
        case CMD_SAY_LINE:
            if (c == '\r' || c == '\n') c = CMD_CLAUSE_END;
            break;
        default:
            break;
    }
    // cmd_normalize_text reads module->byte, so a changed character, or a "[" the parser sends in
    // place of the current byte, must be put there first.
    module->byte = c;
    cmd_normalize_text(module);
}

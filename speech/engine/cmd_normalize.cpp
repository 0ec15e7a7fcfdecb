// The CMD stage's text paths: bracketed phonemic text becomes phoneme words; ordinary text is gathered
// into clauses, rewritten by the e-mail, punctuation and normal rule runs, and sent on to letter-to-sound.
#include <cstdio>
#include <cstring>

#include "speech/engine/cmd_module.h"
#include "speech/engine/cmd_phonemes.h"
#include "speech/engine/cmd_rule_compiler.h"
#include "speech/engine/tts_state.h"

namespace {

constexpr size_t GATHER_LIMIT = 300;
constexpr size_t MAX_PHONEME_VALUES = 3;
constexpr long MAX_PHONEME_VALUE = 32767;
constexpr uint16_t LAST_VOICE = TTS_SYMBOL_LAST_VOICE;
constexpr uint16_t COMMA_SYMBOL = TTS_PHONEME_ITEM | TTS_SYMBOL_COMMA;

uint16_t Classes(uint8_t c) {
    return cmd_char_class(c);
}

// ---- phonemic text ----

void PhonemeError(CmdModule* module) {
    module->phoneme = CmdPhonemeGatherer{};
    cmd_echo_error(module, CMD_ERROR_PHONEME);
    cmd_reset_parser(module, CMD_STATE_SKIP);
}

void EmitPhoneme(CmdModule* module) {
    CmdPhonemeGatherer& phoneme = module->phoneme;
    if (phoneme.code >= 0 && (module->state->phoneme_mode & 4)) {
        uint16_t words[4] = {
            static_cast<uint16_t>(TTS_PHONEME_ITEM | phoneme.code | phoneme.values.size() << 13)};
        for (size_t i = 0; i < phoneme.values.size(); ++i)
            words[i + 1] = static_cast<uint16_t>(phoneme.values[i]);
        cmd_write_lts(module, words, static_cast<uint32_t>(phoneme.values.size() + 1));
    }
    phoneme = CmdPhonemeGatherer{};
}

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
        phoneme.value = std::min(phoneme.value * 10 + (c - '0'), MAX_PHONEME_VALUE);
        return true;
    }
    if (c == ',') return end_value();
    if (c == '>') {
        phoneme.in_values = false;
        if (!end_value()) return false;
        EmitPhoneme(module);
        return true;
    }
    return false;
}

bool TakeNameChar(CmdModule* module, uint8_t c) {
    CmdPhonemeGatherer& phoneme = module->phoneme;
    if (module->state->phoneme_mode & 2) {
        int code = cmd_asky_phoneme(static_cast<char>(c));
        if (code < 0) return false;
        EmitPhoneme(module);
        phoneme.code = code;
        return true;
    }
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
    EmitPhoneme(module);
    phoneme.held = static_cast<char>(c);
    return true;
}

// ---- gathered text ----

CmdCell Cell(uint8_t c) {
    return CmdCell{c, {}};
}

bool KnownWord(CmdModule* module, const std::string& word) {
    const TtsDictionary* dictionaries[] = {&module->state->user_dictionary, module->state->main_dictionary};
    for (const TtsDictionary* dictionary : dictionaries) {
        if (!dictionary || !dictionary->loaded) continue;
        for (uint32_t i = 0; i < dictionary->GetEntryCount(); ++i) {
            const uint8_t* entry = dictionary->GetEntry(i);
            size_t room = dictionary->data.size() - dictionary->offsets[i];
            if (room <= 4) continue;
            const char* spelling = reinterpret_cast<const char*>(entry + 4);
            if (strnlen(spelling, room - 4) == word.size() &&
                strncasecmp(spelling, word.c_str(), word.size()) == 0)
                return true;
        }
    }
    return false;
}

// The word that ends at the gatherer's last cell (the cell before a final ".").
std::string LastWord(const std::vector<CmdCell>& cells, size_t end) {
    size_t start = end;
    while (start > 0 && !(Classes(cells[start - 1].character) & CMD_CLASS_SEPARATOR) &&
           cells[start - 1].character != CMD_MARK_BYTE)
        --start;
    std::string word;
    for (size_t i = start; i < end; ++i)
        word.push_back(static_cast<char>(cells[i].character));
    return word;
}

bool IsAbbreviation(CmdModule* module, const std::string& word_with_period) {
    const CmdRuleSet& rules = cmd_language_rules();
    for (size_t list = 1; list < rules.word_lists.size() && list <= 2; ++list)
        if (cmd_find_list_word(rules.word_lists[list], word_with_period)) return true;
    return KnownWord(module, word_with_period);
}

CmdRunResult RunSection(CmdModule* module, const std::vector<CmdCell>& input, int section, uint32_t mode_bits,
                        bool forced) {
    CmdRunContext context;
    context.language_bit = module->language_bit;
    context.mode_bits = mode_bits;
    context.forced = forced;
    context.halting = &module->state->halting;
    if (section == CMD_SECTION_NORMAL)
        context.known_word = [module](const std::string& word) { return KnownWord(module, word); };
    if ((module->state->debug_word & 0xF010) == 0x8010)
        context.debug = [](const std::string& line) { std::fputs(line.c_str(), stderr); };
    return par_process_input(cmd_language_rules(), input, context, section);
}

void WriteOutput(CmdModule* module, const std::vector<CmdCell>& cells) {
    CmdGatherer& gatherer = module->gatherer;
    bool leading = true;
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
        if (leading && (Classes(c) & CMD_CLASS_NON_WORD) && c != '$' && c != '-' && c != '+' && c != '.')
            continue;
        leading = false;
        cmd_write_word(module, phonemes ? static_cast<uint16_t>(TTS_PHONEME_ITEM | c) : c);
        gatherer.last_output_blank = (Classes(c) & CMD_CLASS_SEPARATOR) != 0;
    }
}

// Runs the rule sections over the gathered clause and sends it on; the boundary character goes last.
void ProcessClause(CmdModule* module, bool forced) {
    CmdGatherer& gatherer = module->gatherer;
    std::vector<CmdCell> text = gatherer.cells;
    uint8_t boundary = 0;
    if (!forced && !text.empty() &&
        (text.back().character == CMD_CLAUSE_END || text.back().character == '\t')) {
        boundary = text.back().character;
        text.pop_back();
    }
    bool email = (module->mode_flags & CMD_MODE_EMAIL) != 0;
    if (email && module->skip_mode != 1)
        text = RunSection(module, text, CMD_SECTION_EMAIL, module->mode_flags, false).output;
    if (module->skip_mode != 2) {
        uint32_t bits =
            1u << module->punctuation_mode | (email ? (gatherer.email_header ? 0x30u : 0x20u) : 0u);
        text = RunSection(module, text, CMD_SECTION_PUNCTUATION, bits, false).output;
    }
    size_t unprocessed = 0;
    if (module->skip_mode != 3) {
        CmdRunResult normal =
            RunSection(module, text, CMD_SECTION_NORMAL, module->mode_flags | 0x100, forced);
        unprocessed = normal.unprocessed;
        text = std::move(normal.output);
    } else if (forced) {
        size_t cut = text.size();
        while (cut > 0 && !(Classes(text[cut - 1].character) & CMD_CLASS_SEPARATOR))
            --cut;
        unprocessed = text.size() - cut;
        text.resize(cut);
    }
    std::vector<CmdCell> rest(
        gatherer.cells.end() - static_cast<long>(std::min(unprocessed, gatherer.cells.size())),
        gatherer.cells.end());
    if (forced) text.resize(text.size());
    WriteOutput(module, text);
    if (boundary != 0) {
        cmd_write_word(module, boundary);
        if (boundary == CMD_CLAUSE_END) cmd_write_word(module, TTS_SYMBOL_SYNC);
        gatherer.last_output_blank = true;
    }
    gatherer.cells = forced ? rest : std::vector<CmdCell>{Cell(' ')};
}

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
        std::string word = LastWord(cells, cells.size() - 2);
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
    if (text.rfind("\r\n", 0) == 0) gatherer.email_header = false;
}

// Step 2 of the text path: TAB, table and e-mail rewriting of one character.
uint8_t RewriteCharacter(CmdModule* module, uint8_t c) {
    CmdGatherer& gatherer = module->gatherer;
    if (c == '\t' && (module->mode_flags & CMD_MODE_EMAIL) && gatherer.email_header) return ' ';
    if ((module->mode_flags & CMD_MODE_TABLE) && (c == '\t' || c == '\n' || c == '\r')) return CMD_CLAUSE_END;
    if (c == '\t') {
        uint8_t before = gatherer.cells.empty() ? ' ' : gatherer.cells.back().character;
        if (Classes(before) & CMD_CLASS_NON_WORD)
            return gatherer.last_punctuation != 0 ? CMD_CLAUSE_END : ' ';
        return CMD_CLAUSE_END;
    }
    if (c == 0 || c == 17) return ' ';
    return c;
}

uint8_t DropPunctuation(CmdModule* module, uint8_t c) {
    if (module->punctuation_mode != 1 || !(Classes(c) & CMD_CLASS_PUNCTUATION)) return c;
    if (std::strchr("\")>\\]}", c)) return c;
    module->gatherer.last_punctuation = c;
    return ' ';
}

void SpellCharacter(CmdModule* module, uint8_t c) {
    cmd_write_word(module, LAST_VOICE);
    for (const uint8_t* code = cmd_letter_string(c); *code; ++code)
        cmd_write_word(module, static_cast<uint16_t>(TTS_PHONEME_ITEM | *code));
    cmd_write_word(module, COMMA_SYMBOL);
}

}  // namespace

void cmd_phonemic_char(CmdModule* module, uint8_t c) {
    CmdPhonemeGatherer& phoneme = module->phoneme;
    if (module->state->halting || c == '\r' || c == '\n') return;
    if (phoneme.in_values) {
        if (!TakeValueChar(module, c)) PhonemeError(module);
        return;
    }
    if (c == ']' || c == ':') {
        if (!ResolveHeld(module)) return PhonemeError(module);
        EmitPhoneme(module);
        if (c == ']')
            module->parser_state = CMD_STATE_TEXT;
        else
            cmd_reset_parser(module, CMD_STATE_NAME);
        return;
    }
    if (c == '<') {
        if (!ResolveHeld(module) || phoneme.code < 0) return PhonemeError(module);
        phoneme.in_values = true;
        return;
    }
    if (c == ' ' || c == '\t') {
        if (!ResolveHeld(module)) return PhonemeError(module);
        EmitPhoneme(module);
        return;
    }
    if (!TakeNameChar(module, c)) PhonemeError(module);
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
    if (module->state->halting) {
        gatherer.cells.clear();
        return;
    }
    uint8_t c = RewriteCharacter(module, module->byte);
    if (module->punctuation_mode == 3 || module->skip_mode == 4) {
        cmd_write_word(module, c);
        if (c == CMD_CLAUSE_END) cmd_write_word(module, TTS_SYMBOL_SYNC);
        return;
    }
    c = DropPunctuation(module, c);
    if (gatherer.cells.empty()) gatherer.cells.push_back(Cell(' '));
    gatherer.cells.push_back(Cell(c));
    if (module->mode_flags & CMD_MODE_EMAIL) UpdateEmailHeader(module);
    if (IsBoundary(module))
        ProcessClause(module, false);
    else if (gatherer.cells.size() > GATHER_LIMIT)
        ProcessClause(module, true);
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
    module->byte = c;
    cmd_normalize_text(module);
}

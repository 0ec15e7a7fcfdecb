// Letter-to-sound input and output: reading items from the LTS pipe, gathering words, the punctuation
// after a word, the single writer into the PH pipe and the clause's form classes.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "speech/engine/ls_state.h"
#include "speech/engine/tts_state.h"

namespace {

// Bits 8 to 12 of an item's first word. Any of them set marks an item, whose code is in the low
// eight bits; bits 13 and 14 carry the number of words that follow.
constexpr uint16_t TAG_MASK = 0x1F00;
constexpr uint16_t RESET_ITEM = 0x1F12;

// A control or phoneme item rather than a text character: handed on as it stands, never part of a word.
bool IsItem(uint16_t word) {
    return (word & TAG_MASK) != 0;
}

// Strips the bits above the tag, so an item compares equal however many words follow it: 0x5F17,
// with two words after it, becomes 0x1F17.
uint16_t Head(uint16_t word) {
    return static_cast<uint16_t>(word & 0x1FFF);
}

// The busy mark is given up for the wait and taken again before the read, so the stage does not
// count as busy while it has nothing to do. A failed wait and an empty read both leave by
// LtsPipeKilled, so callers can rely on item[0] being there.
std::vector<uint16_t> ReadItem(LtsState* state) {
    uint16_t item[4] = {};
    state->busy.reset();
    if (!wait_pipe_data(state->engine->lts_pipe)) throw LtsPipeKilled{};
    state->busy.emplace(state->engine);
    uint32_t length = read_pipe(state->engine->lts_pipe, item, PIPE_PACKET);
    if (length == 0) throw LtsPipeKilled{};
    return std::vector<uint16_t>(item, item + length);
}

// A mode item becomes current in its place among the words: the mode word, the say mode and the pronounce
// flags change there, and PH is handed the mode-word and say-mode changes in the same place.
void ApplyMode(LtsState* state) {
    bool with_value = state->input_length > 2;
    // An item without an operation word gets 0xFFFF, which matches none of the numbered cases;
    // lacking a value too, it is not forwarded.
    uint16_t operation = state->input_length > 1 ? state->input[1] : 0xFFFF;
    uint16_t value = with_value ? state->input[2] : 0;
    // Saved before the change and put back after a replacement, so that replacing the mode word
    // cannot switch this bit off.
    uint32_t lts_bit = state->mode_bits & LS_MODE_LTS;
    state->mode_bits = tts_changed_mode_word(state->mode_bits, operation, value);
    switch (operation) {
        case TTS_MODE_REPLACE:
            state->mode_bits |= lts_bit;
            break;
        case 3:
            state->pronounce_flags |= LS_PRONOUNCE_ALTERNATE;
            break;
        case 4:
            state->pronounce_flags |= LS_PRONOUNCE_NAME;
            state->name_words = 0;
            break;
        case 5:
            state->pronounce_flags |= LS_PRONOUNCE_PRIMARY;
            break;
        case TTS_MODE_SAY:
            state->say_mode = value;
            break;
        default:
            break;
    }
    // Worked out again after every mode item, so the separators always follow the mode word:
    // 1,234.5 is written 1.234,5 in the European mode.
    state->decimal_separator = state->mode_bits & LS_MODE_EUROPE ? ',' : '.';
    state->thousands_separator = state->mode_bits & LS_MODE_EUROPE ? '.' : ',';
    bool for_ph = operation <= TTS_MODE_REPLACE || operation == TTS_MODE_SAY;
    if (with_value && for_ph) ls_forward_control(state);
}

// The next item from the pipe, after the reset controls that the stage hands straight on.
std::vector<uint16_t> NextItem(LtsState* state) {
    for (;;) {
        std::vector<uint16_t> item = ReadItem(state);
        uint16_t head = Head(item[0]);
        // While the engine discards, items are dropped up to a sync or a clause end. That one is
        // still returned, with discarding set, so that RestartAfterReset drops the word in
        // progress once the item has become current.
        if (state->engine->discard) {
            state->discarding = true;
            if (head != TTS_SYMBOL_SYNC && head != LS_CLAUSE_END) continue;
        }
        if (head != RESET_ITEM) return item;
        ls_write_ph_items(state, item.data(), static_cast<uint32_t>(item.size()));
    }
}

// Words the item does not have are set to 0, so nothing of a longer earlier item can be read from
// input.
void SetCurrent(LtsState* state, const std::vector<uint16_t>& item) {
    state->input_length = static_cast<uint32_t>(item.size());
    for (uint32_t i = 0; i < 4; ++i)
        state->input[i] = i < item.size() ? item[i] : 0;
}

// After a reset, or input discarded up to a sync, the word in progress is dropped: the loop starts over
// with the current item.
void RestartAfterReset(LtsState* state) {
    // Takes and clears the request in one atomic step, so a request made at the same moment is
    // neither lost nor served twice. Request 2 also restores the default modes; any other value
    // only drops the word.
    int request = state->reset_request.exchange(0);
    if (request == 2) {
        state->mode_bits = LS_MODE_LTS;
        state->pronounce_flags = 0;
        state->decimal_separator = '.';
        state->thousands_separator = ',';
    }
    if (!state->discarding && request == 0) return;
    state->discarding = false;
    throw LtsRestart{};
}

void StoreCharacter(LtsState* state, uint16_t character) {
    // The last cell is kept free for the terminator that ls_gather_word writes; characters beyond
    // that are dropped silently.
    if (state->word_length < LS_WORD_CELLS - 1) state->word[state->word_length++] = {character, 0};
}

}  // namespace

// Items already peeked at come first, in their order, and the pipe is read only when none are
// left. The item is made current before the restart check, because the check may throw and the
// loop then resumes from that item.
void ls_read_input(LtsState* state) {
    std::vector<uint16_t> item;
    if (!state->ahead.empty()) {
        item = std::move(state->ahead.front());
        state->ahead.pop_front();
    } else {
        item = NextItem(state);
    }
    SetCurrent(state, item);
    RestartAfterReset(state);
}

// Index 0 is the item after the current one. Reads until that many items are queued, so it can
// block, and leaves the current item alone unless a reset comes in.
uint16_t ls_peek_input(LtsState* state, size_t ahead_index) {
    while (state->ahead.size() <= ahead_index) {
        std::vector<uint16_t> item = NextItem(state);
        if (state->discarding || state->reset_request.load()) {
            // The queued items belong to the input being dropped, so they go as well; the new item
            // becomes current and the restart leaves by exception, before the item could be
            // queued.
            state->ahead.clear();
            SetCurrent(state, item);
            RestartAfterReset(state);
        }
        state->ahead.push_back(std::move(item));
    }
    return Head(state->ahead[ahead_index][0]);
}

void ls_next_input(LtsState* state) {
    ls_read_input(state);
}

uint16_t ls_current(const LtsState* state) {
    return Head(state->input[0]);
}

void ls_forward_control(LtsState* state) {
    uint16_t words[4];
    for (uint32_t i = 0; i < 4; ++i)
        words[i] = state->input[i];
    // Writes the number of following words into bits 13 and 14: a length of 3 gives 2 << 13 =
    // 0x4000. The rest of the word passes unchanged.
    words[0] = static_cast<uint16_t>((words[0] & 0x9FFF) | ((state->input_length - 1) << 13));
    ls_write_ph_items(state, words, state->input_length);
}

// The debug dump of one item: phonemes by name, symbols by code, controls and form classes by name.
static void DumpItem(TtsEngineState* engine, const uint16_t* words, uint32_t count) {
    uint16_t head = Head(words[0]);
    int code = head & 0xFF;
    std::string shown;
    if ((head & TAG_MASK) == LS_PHONEME_ITEM) {
        shown = code < LS_PHONEME_COUNT ? ls_phoneme_name(code) : std::to_string(code);
    } else if (code == CTL_FORM_CLASS && count == 3) {
        // The form-class mask travels as two words, high half first, the order in which
        // ls_emit_phoneme writes it.
        uint32_t mask = static_cast<uint32_t>(words[1]) << 16 | words[2];
        for (int bit = 0; bit < 32; ++bit)
            if (mask & (1u << bit)) shown += std::string(ls_form_class_name(bit)) + " ";
    } else {
        shown = ls_control_name(code);
    }
    tts_debug_printf(engine, "%s ", shown.c_str());
}

void ls_write_ph_items(LtsState* state, const uint16_t* words, uint32_t count) {
    if (ls_debug(state, LS_DEBUG_DUMP)) DumpItem(state->engine, words, count);
    // Draining returns before the capture as well, so only the controls from sync to flush sync
    // get any further.
    if (ls_debug(state, LS_DEBUG_DRAIN)) {
        uint16_t head = Head(words[0]);
        if (head < LS_CONTROL_ITEM + CTL_SYNC || head > LS_CONTROL_ITEM + CTL_FLUSH_SYNC) return;
    }
    if (state->capture) {
        uint16_t head = Head(words[0]);
        int code = head & 0xFF;
        std::string& capture = *state->capture;
        // Once the capture comes within four characters of its limit, nothing more is added; the
        // phonemes themselves still go on to the pipe.
        if ((head & TAG_MASK) == LS_PHONEME_ITEM && capture.size() + 4 < state->capture_limit) {
            // Codes without a name from 101 to 107 are shown as the sign at code - 100 in the
            // string: 101 gives = and 103 an apostrophe. Other codes are left out.
            if (code < LS_PHONEME_COUNT)
                capture += ls_phoneme_name(code) + " ";
            else if (code >= 101 && code <= 107)
                capture += std::string(1, " =`'\"/\\/"[code - 100]) + " ";
        }
    }
    // Without an engine only the capture is filled, and while the engine discards nothing reaches
    // PH.
    if (state->engine && !state->engine->discard) write_pipe(state->engine->ph_pipe, words, count);
}

bool ls_debug(const LtsState* state, uint32_t debug_switch) {
    if (!state->engine) return false;
    uint32_t debug = state->engine->debug_word;
    // The top hexadecimal digit has to be 4 for the lower bits to count as switches of this stage:
    // 0x4020 turns on 0x0020, 0x2020 does not.
    return (debug & 0xF000) == 0x4000 && (debug & debug_switch) != 0;
}

bool ls_log_wanted(const LtsState* state, uint32_t log_option, uint32_t debug_switch) {
    return (state->engine && (state->engine->log_flags & log_option)) || ls_debug(state, debug_switch);
}

void ls_debug_word(const LtsState* state, const char* title, int first, int end, bool to_file) {
    std::string text = title;
    for (int i = first; i < end; ++i) {
        char shown[16];
        // Shows the low byte as character and code, so a capital A comes out as A(41).
        std::snprintf(shown, sizeof shown, "%c(%02x)", state->word[i].character & 0xFF,
                      state->word[i].character & 0xFF);
        text += shown;
    }
    tts_debug_printf(state->engine, "%s", text.c_str());
    if (!to_file) return;
    if (std::FILE* log = plat::OpenRegularFileForAppending("output.log")) {
        std::fprintf(log, "%s -- ", title);
        // The text already begins with the title, so it is skipped here and the file gets the
        // title, " -- " and then the characters.
        std::fputs(text.c_str() + std::strlen(title), log);
        std::fclose(log);
    }
}

void ls_print_debug_switches(LtsState* state) {
    if (!state->engine || state->engine->debug_word != 0x4FFF) return;
    tts_debug_printf(state->engine, "%s",
                     "LTS debug switch description:\n"
                     "4001 -- Incoming data string  4002 -- Dictionary HIT/MISS (0) for miss\n"
                     "4004 -- Suffix stripping HIT  4008 -- Display MISS word, not speaking\n"
                     "4010 -- Dict. search trace    4020 -- Homograph rule HIT\n"
                     "4040 -- Form class array dump 4080 -- ACNA name type\n"
                     "4100 -- log form class        4200 -- dump data before write_pipe\n"
                     "4400 -- Spell it rule HIT     4800 -- drain data before write_pipe\n");
    // 0x4FFF only asks for this list; clearing it keeps the list from being printed again and
    // leaves all switches off.
    state->engine->debug_word = 0;
}

uint32_t& ls_current_form_class(LtsState* state) {
    // Words of a clause count from 1, so before its first word this is slot 0, which the dump and
    // the report skip.
    return state->form_classes[state->form_count];
}

void ls_emit_phoneme(LtsState* state, int code) {
    // A trial run only remembers the code: nothing is written, and the word's form classes stay
    // unreported for the real run.
    if (state->trial) {
        state->last_phoneme = code;
        return;
    }
    // The mask goes out once per word, just ahead of the word's first phoneme; form_reported
    // remembers which word it was sent for. 0x5F17 is 0x1F17 with a count of two following words,
    // the mask's high and low halves.
    if (state->form_count != state->form_reported && state->form_count != 0) {
        uint32_t mask = ls_current_form_class(state);
        const uint16_t item[3] = {0x5F17, static_cast<uint16_t>(mask >> 16),
                                  static_cast<uint16_t>(mask & 0xFFFF)};
        ls_write_ph_items(state, item, 3);
        state->form_reported = state->form_count;
    }
    state->last_phoneme = code;
    uint16_t word = static_cast<uint16_t>(LS_PHONEME_ITEM + (code & 0xFF));
    ls_write_ph_items(state, &word, 1);
}

void ls_emit_string(LtsState* state, const uint8_t* codes) {
    // A zero byte ends the string, so code 0 cannot be sent this way.
    for (; *codes; ++codes)
        ls_emit_phoneme(state, *codes);
}

void ls_emit_codes(LtsState* state, std::initializer_list<uint8_t> codes) {
    for (uint8_t code : codes)
        ls_emit_phoneme(state, code);
}

void ls_start_form_clause(LtsState* state) {
    state->form_count = 0;
    // -1 equals no word number. If the 1 of a one-word clause stayed here, the first word of the
    // next clause would look reported already and its form classes would not be sent.
    state->form_reported = -1;
    state->clause_open = false;
    state->question_clause = false;
}

// Clause punctuation starts a word (and is spelled) only when no control came before it: after an index
// mark or a command it is the punctuation of the word before.
void ls_gather_word(LtsState* state) {
    state->word_length = 0;
    bool after_control = false;
    // Ignored characters, and backspaces with nothing to erase, are passed over like blanks: their
    // empty branches fall through to the next read.
    for (;;) {  // blanks and controls before the word
        uint16_t current = ls_current(state);
        // Tested before the general item test, because ApplyMode itself decides whether PH gets
        // the item.
        if (Head(state->input[0]) == TTS_SYMBOL_MODE) {
            ApplyMode(state);
            after_control = true;
        } else if (IsItem(state->input[0])) {
            ls_forward_control(state);
            after_control = true;
        } else if (current == 10 || current == 12 || current == 13 || current == ' ' || current == 0xA0 ||
                   (current < 256 && ls_gather_class(static_cast<uint8_t>(current)) == GATHER_IGNORED)) {
        } else if (current < 256 &&
                   (ls_gather_class(static_cast<uint8_t>(current)) & 0x0F) == GATHER_BACKSPACE) {
        } else {
            break;
        }
        ls_next_input(state);
    }
    for (;;) {
        uint16_t current = ls_current(state);
        // An item or a character above 255 ends the word and stays current for the caller; met at
        // once, it leaves the word empty.
        if (IsItem(state->input[0]) || current > 255) break;
        uint8_t klass = ls_gather_class(static_cast<uint8_t>(current)) & 0x0F;
        if (klass == GATHER_BLANK) break;
        if (klass == GATHER_BACKSPACE) {
            if (state->word_length > 0) --state->word_length;
        } else if (klass == GATHER_CLAUSE) {
            // One item of look-ahead decides whether the mark belongs to the word. A full stop
            // followed by a digit, as in 3.5, is kept; followed by a blank it ends the word and
            // stays current for ls_punctuation. The peek can wait for input and can throw on a
            // reset.
            uint16_t next = ls_peek_input(state, 0);
            uint8_t next_class = next < 256 ? ls_gather_class(static_cast<uint8_t>(next)) & 0x0F : 0;
            bool keeps = next < 256 && (next_class == GATHER_WORD || next_class == GATHER_CLAUSE ||
                                        next_class == GATHER_BACKSPACE);
            if (after_control && state->word_length == 0) break;
            if (!keeps && state->word_length > 0) break;
            // Reached with an empty word too: a mark standing alone, with no control before it,
            // becomes a word of its own, and the step below consumes it.
            StoreCharacter(state, current);
            if (!keeps) {
                ls_next_input(state);
                break;
            }
        } else if (klass == GATHER_WORD) {
            // Characters of any class not handled here are dropped without ending the word.
            StoreCharacter(state, current);
        }
        ls_next_input(state);
    }
    // The empty cell ends the word; StoreCharacter keeps word_length low enough for it to fit.
    state->word[state->word_length] = {};
}

// Turns the current character into a symbol for PH without consuming it, so moving on is up to the
// caller. Items and characters with no case below produce nothing.
void ls_punctuation(LtsState* state) {
    uint16_t current = ls_current(state);
    if (IsItem(state->input[0])) return;
    uint8_t symbol = 0;
    bool closes = false;
    switch (current) {
        case '\t':
        case ',':
        case ':':
        case ';':
            symbol = SYM_COMMA;
            // Runs before the comma is emitted, so form_count is 0 by then and no form-class item
            // goes out with it. Unlike the closing marks, this drops the masks without logging
            // them.
            ls_start_form_clause(state);
            break;
        case 10:
        case 12:
        case 13:
        case ' ':
        case 0xA0:
            // In spell mode every blank counts as a comma, which sets the words apart.
            symbol = state->mode_bits & LS_MODE_SPELL ? SYM_COMMA : SYM_WORD;
            break;
        case LS_CLAUSE_END: {
            // A clause end goes out as a breath-break control instead of a symbol, so symbol stays
            // 0.
            ls_start_form_clause(state);
            const uint16_t item = LS_CONTROL_ITEM + CTL_BREATH_BREAK;
            ls_write_ph_items(state, &item, 1);
            break;
        }
        case '!':
            symbol = SYM_EXCLAIM;
            closes = true;
            break;
        case '.':
            symbol = SYM_PERIOD;
            closes = true;
            break;
        case '?':
            // In a clause marked as a question clause the question mark is sent as a period;
            // ls_start_form_clause clears that mark for the next clause.
            symbol = state->question_clause ? SYM_PERIOD : SYM_QUESTION;
            closes = true;
            break;
        default:
            break;
    }
    if (symbol) ls_emit_phoneme(state, symbol);
    // The log and the dump read the clause's masks up to form_count, so both have to run before
    // the restart sets it to 0.
    if (closes) {
        if (ls_log_wanted(state, LS_LOG_FORMS, LS_DEBUG_FORM_LOG)) ls_report_form_classes(state);
        if (ls_debug(state, LS_DEBUG_FORM_DUMP)) ls_dump_form_classes(state);
        ls_start_form_clause(state);
    }
}

// The clause's form-class masks as they stand, one hexadecimal word per word of the clause.
void ls_dump_form_classes(const LtsState* state) {
    std::string dump = "\n[form class array:";
    for (int index = 1; index <= state->form_count; ++index) {
        char mask[16];
        std::snprintf(mask, sizeof mask, " %08x", state->form_classes[index]);
        dump += mask;
    }
    dump += "]\n";
    tts_debug_printf(state->engine, "%s", dump.c_str());
}

// The log file's copy names each class as "%s fc ", the console's as " %s fc " with "/ " between words.
void ls_report_form_classes(LtsState* state) {
    std::string logged = "\n[:form ";
    std::string shown = logged;
    for (int index = 1; index <= state->form_count; ++index) {
        uint32_t mask = state->form_classes[index];
        if (index > 1) shown += "/ ";
        // A word without any class gets a line with its number; the bit loop below then adds
        // nothing for it.
        if (mask == 0) {
            const std::string unknown = "\n  " + std::to_string(index) + " : unknown. \n";
            logged += unknown;
            shown += unknown;
        }
        for (int bit = 0; bit < 32; ++bit) {
            if ((mask & (1u << bit)) == 0) continue;
            logged += std::string(ls_form_class_name(bit)) + " fc ";
            shown += " " + std::string(ls_form_class_name(bit)) + " fc ";
        }
    }
    logged += "]\n";
    shown += "]\n";
    tts_debug_printf(state->engine, "%s", shown.c_str());
    // The debug switch alone brings the report to the console; the file copy needs the log option
    // as well.
    if (!state->handle || !state->engine || !(state->engine->log_flags & LS_LOG_FORMS)) return;
    // Held over both the test for an open log file and the write, and still held when a failed
    // write is reported.
    std::lock_guard lock(state->handle->log_lock);
    if (state->handle->log_file && std::fputs(logged.c_str(), state->handle->log_file) < 0)
        ReportTtsError(state->handle, TTS_ERROR_LOG_FILE, 0);
}

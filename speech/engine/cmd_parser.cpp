// The CMD thread: the in-text command parser's main loop and state machine, argument collection, the
// writes into the LTS pipe and the error echo.
#include <cstdio>
#include <cstring>
#include <optional>

#include "speech/engine/cmd_module.h"
#include "speech/engine/cmd_phonemes.h"
#include "speech/engine/cmd_wave.h"
#include "speech/engine/tts_state.h"

namespace {

constexpr int NON_WORD_RUN_LIMIT = 40;
constexpr uint32_t DEFINE_VOICE_CODE = 500;
constexpr size_t MAX_ARGUMENT_CHARS = 250;
constexpr size_t MAX_NUMBER_DIGITS = 9;
constexpr uint16_t BREATH_BREAK = 0x1F0B;
constexpr uint16_t DEBUG_DROP_TEXT = 0x8800;

const char* const ERROR_TEXTS[] = {"",           "bad keyword", "bad value", "bad command", "bad argument",
                                   "bad phoneme"};

const char* const DEBUG_SWITCHES[] = {
    "8001 input echo",
    "8002 input to the punctuation rules",
    "8004 punctuation output",
    "8008 normal output",
    "8010 rule hit numbers",
    "8020 dictionary hit or miss",
    "8040 input to the e-mail rules",
    "8080 e-mail output",
    "8100 parser timing",
    "8800 drop every LTS word except sync, breath_break, kill_task and flush_sync"};

bool IsBlank(uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Needs a chosen command: cmd_reset_parser sets command to -1, so nothing that calls this may run
// after a reset.
const TtsCommandEntry& Command(const CmdModule* module) {
    return cmd_command_table[module->command];
}

// The signature letter of the current argument; '*' groups start again; 0 past the end.
char CurrentLetter(CmdModule* module) {
    const char* signature = Command(module).signature;
    size_t length = std::strlen(signature);
    size_t index = module->arguments.letter;
    if (length > 0 && signature[length - 1] == '*') {
        // With the signature "dd*" the group is 2, so argument 3, counted from 0, has letter 3 % 2
        // = 1, the second "d". A "*" alone takes no argument, which also keeps the remainder from
        // dividing by 0.
        size_t group = length - 1;
        return group == 0 ? 0 : signature[index % group];
    }
    return index < length ? signature[index] : 0;
}

bool Repeats(const CmdModule* module) {
    const char* signature = Command(module).signature;
    size_t length = std::strlen(signature);
    return length > 0 && signature[length - 1] == '*';
}

size_t GroupSize(const CmdModule* module) {
    return std::strlen(Command(module).signature) - (Repeats(module) ? 1 : 0);
}

CmdArgument& CurrentArgument(CmdModule* module) {
    auto& values = module->arguments.values;
    // Arguments are stored by their place in the group: with a group of 2, letter 5 goes to slot 5
    // - 5 / 2 * 2 = 1. A slot that is passed over stays marked as not present.
    size_t slot = module->arguments.letter -
                  (Repeats(module) ? module->arguments.letter / GroupSize(module) * GroupSize(module) : 0);
    if (values.size() <= slot) values.resize(slot + 1);
    return values[slot];
}

// Runs the chosen command; false when it failed (the error has been echoed).
bool cmd_run_command(CmdModule* module) {
    int result = Command(module).handler(module);
    // Cleared after the handler on success and failure alike, so a repeating command starts its
    // next group with no old values. This also sets the letter count to 0.
    module->arguments = CmdArgumentParser{};
    if (result == CMD_ERROR_NONE) return true;
    if (result != CMD_ERROR_HALTED) cmd_echo_error(module, result);
    return false;
}

void FailArgument(CmdModule* module) {
    // A wave file name too long to take is also told as a file that cannot be played.
    if (std::strcmp(Command(module).name, "play") == 0 &&
        CurrentArgument(module).word.size() >= MAX_ARGUMENT_CHARS)
        ReportTtsError(module->handle, CMD_WAVE_CANNOT_OPEN, CMD_WAVE_SUB_NAME_TOO_LONG);
    cmd_echo_error(module, CMD_ERROR_ARGUMENT);
    cmd_reset_parser(module, CMD_STATE_SKIP);
}

// Ends the current argument; with a repeating signature a completed group runs the handler.
bool FinishArgument(CmdModule* module) {
    CmdArgumentParser& parser = module->arguments;
    parser.started = false;
    parser.negative = false;
    parser.quote_end = 0;
    parser.quote_closed = false;
    // Counts also when no character was taken, so an empty argument keeps its place: in "1,,2" the
    // second is missing and 2 is the third.
    ++parser.letter;
    // "save" takes no number: it makes a group of its own.
    bool save_alone = Command(module).code == DEFINE_VOICE_CODE && parser.values.size() == 1 &&
                      parser.letter % GroupSize(module) == 1 && parser.values[0].word == "save";
    if (!Repeats(module) || (parser.letter % GroupSize(module) != 0 && !save_alone)) return true;
    size_t letter = parser.letter + (save_alone ? 1 : 0);
    bool ok = cmd_run_command(module);
    module->arguments.letter = letter;
    // The reset forgets the command, so a caller that gets false must return without looking at
    // the command again.
    if (!ok) cmd_reset_parser(module, CMD_STATE_SKIP);
    return ok;
}

// Runs the command at the end of its arguments and leaves the parser in next_state.
void EndCommand(CmdModule* module, int next_state) {
    CmdArgumentParser& parser = module->arguments;
    // Finds a group that was begun but not completed. With groups of 2 and "1 2 3" the handler has
    // run for 1 and 2, and runs once more here with 3 alone. A repeating command with no arguments
    // at all does not run.
    bool pending = parser.started || (Repeats(module) && parser.letter % GroupSize(module) != 0);
    bool ok = true;
    if (!Repeats(module) || pending) ok = cmd_run_command(module);
    // If the bracket goes on, a failure skips the rest of it. With the text state next there is
    // nothing left to skip, and skipping would swallow plain text up to the next "]".
    if (!ok && next_state != CMD_STATE_TEXT) {
        cmd_reset_parser(module, CMD_STATE_SKIP);
        return;
    }
    cmd_reset_parser(module, next_state);
}

bool TakeWordChar(CmdModule* module, uint8_t c) {
    CmdArgumentParser& parser = module->arguments;
    CmdArgument& argument = CurrentArgument(module);
    // A quote opens only as the first character of the argument: "<a b>" gives the word a b. An
    // empty pair of quotes counts as present, with an empty word.
    if (!parser.started && (c == '"' || c == '<')) {
        parser.quote_end = c == '"' ? '"' : '>';
        parser.started = true;
        argument.present = true;
        return true;
    }
    if (parser.quote_end != 0 && c == parser.quote_end) {
        parser.quote_end = 0;
        parser.quote_closed = true;
        return true;
    }
    if (parser.quote_closed || argument.word.size() >= MAX_ARGUMENT_CHARS) return false;
    parser.started = true;
    argument.present = true;
    argument.word.push_back(static_cast<char>(c));
    return true;
}

bool TakeNumberChar(CmdModule* module, uint8_t c, char letter) {
    CmdArgumentParser& parser = module->arguments;
    CmdArgument& argument = CurrentArgument(module);
    int digit = -1;
    if (c >= '0' && c <= '9') digit = c - '0';
    if (letter == 'h' && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    if (letter == 'h' && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    // The letters h, o and b give base 16, 8 and 2, other letters 10. The test below then refuses
    // a digit too large for the base, such as 8 in an octal number.
    int base = letter == 'h' ? 16 : letter == 'o' ? 8 : letter == 'b' ? 2 : 10;
    if (c == '-' && letter == 'd' && !parser.started) {
        parser.started = true;
        parser.negative = true;
        return true;
    }
    if (digit < 0 || digit >= base) return false;
    parser.started = true;
    argument.present = true;
    if (argument.word.size() < MAX_NUMBER_DIGITS) {
        argument.word.push_back(static_cast<char>(c));
        argument.number = argument.number * base + digit;
    }
    if (parser.negative && argument.number > 0) {
        argument.number = -argument.number;
        parser.negative = false;
    }
    return true;
}

// Hands the current input byte on as text by the say mode.
void TextByte(CmdModule* module, uint8_t c) {
    cmd_text_char(module, c);
}

void StateBracket(CmdModule* module, uint8_t c) {
    if (IsBlank(c)) return;
    if (c == ':') {
        cmd_reset_parser(module, CMD_STATE_NAME);
    } else if (c == '[') {
        // The state stays at the bracket, so "[[:" sends one "[" out as text and still opens a
        // command.
        TextByte(module, '[');
    } else if (c == ']') {
        module->parser_state = CMD_STATE_TEXT;
    } else if ((module->state->phoneme_mode & 1) == 0) {
        // Phonemes go straight into the LTS pipe, while text waits in the gatherer; without this
        // flush they would be heard before the text in front of them.
        cmd_flush_gathered_text(module);
        cmd_write_word(module, ' ');
        module->phoneme = CmdPhonemeGatherer{};
        module->parser_state = CMD_STATE_PHONEMIC;
        cmd_phonemic_char(module, c);
    } else {
        module->parser_state = CMD_STATE_TEXT;
        // The bracket turned out to be plain text, so the "[" that was held back is sent ahead of
        // the current character. Blanks between the two are lost.
        TextByte(module, '[');
        TextByte(module, c);
    }
}

int OnlyCandidate(const CmdModule* module) {
    int found = -1;
    for (int i = 0; i < CMD_COMMAND_COUNT; ++i) {
        if (!module->candidates[static_cast<size_t>(i)]) continue;
        if (found >= 0) return -2;
        found = i;
    }
    return found;
}

void ChooseCommand(CmdModule* module, int command) {
    module->command = command;
    module->arguments = CmdArgumentParser{};
    module->parser_state = CMD_STATE_ARGUMENTS;
    if (cmd_command_table[command].code != 20) cmd_write_word(module, ' ');
}

void StateName(CmdModule* module, uint8_t c) {
    if (IsBlank(c) && module->name_length == 0) return;
    if (IsBlank(c) || c == ']') {
        // One remaining name is enough, so a name may be shortened as long as no other command
        // begins the same way.
        int only = OnlyCandidate(module);
        if (only < 0) {
            cmd_echo_error(module, CMD_ERROR_COMMAND);
            cmd_reset_parser(module, c == ']' ? CMD_STATE_TEXT : CMD_STATE_SKIP);
            return;
        }
        ChooseCommand(module, only);
        if (c == ']')
            EndCommand(module, CMD_STATE_TEXT);
        else
            cmd_parse_argument_char(module, c);
        return;
    }
    uint8_t lower = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    // Taken before this character rules out names. If one name was left and the character fits
    // none, the name has ended and the character belongs to its arguments, so a number may follow
    // the name without a blank.
    int before = OnlyCandidate(module);
    bool any = false;
    for (int i = 0; i < CMD_COMMAND_COUNT; ++i) {
        auto& candidate = module->candidates[static_cast<size_t>(i)];
        const char* name = cmd_command_table[i].name;
        if (candidate && (std::strlen(name) <= module->name_length || name[module->name_length] != lower))
            candidate = false;
        any |= candidate;
    }
    ++module->name_length;
    if (any) return;
    if (before >= 0) {
        ChooseCommand(module, before);
        cmd_parse_argument_char(module, c);
        return;
    }
    cmd_echo_error(module, CMD_ERROR_COMMAND);
    cmd_reset_parser(module, CMD_STATE_SKIP);
}

void RunStateMachine(CmdModule* module, uint8_t c) {
    switch (module->parser_state) {
        case CMD_STATE_TEXT:
            if (c == '[')
                module->parser_state = CMD_STATE_BRACKET;
            else
                TextByte(module, c);
            break;
        case CMD_STATE_BRACKET:
            StateBracket(module, c);
            break;
        case CMD_STATE_NAME:
        case CMD_STATE_KEEP_CANDIDATES:
            StateName(module, c);
            break;
        case CMD_STATE_PHONEMIC:
            cmd_phonemic_char(module, c);
            break;
        case CMD_STATE_ARGUMENTS:
            cmd_parse_argument_char(module, c);
            break;
        default:
            if (c == ']') module->parser_state = CMD_STATE_TEXT;
            break;
    }
}

void PrintDebugSwitches(TtsEngineState* engine) {
    tts_debug_printf(engine, "CMD debug switch description:\n");
    for (const char* line : DEBUG_SWITCHES)
        tts_debug_printf(engine, "%s\n", line);
}

// Escape sequences (ESC, DCS, CSI, 157-159) are gathered to their final byte and dropped; true while one
// takes the byte.
bool TakeEscapeByte(CmdModule* module, uint8_t c) {
    CmdEscapeSequence& escape = module->escape;
    if (c == 27 || c == 144 || c == 155 || (c >= 157 && c <= 159)) {
        escape = CmdEscapeSequence{true, 0, 0, c == 27};
        return true;
    }
    if (!escape.active) return false;
    bool after_esc = escape.after_esc;
    escape.after_esc = false;
    // Without this line "[" would count as the final byte, and in ESC [ 3 1 m the "31m" would be
    // read as text. Here the digits are swallowed and "m" ends the sequence.
    if (after_esc && (c == '[' || c == 'P' || c == ']')) return true;  // ESC [ is CSI, ESC P is DCS
    if (c == 24 || c == 26) {
        escape.active = false;
    } else if (c >= 32 && c <= 47) {
        escape.active = ++escape.intermediates <= 20;
    } else if (c == ';') {
        escape.active = ++escape.parameters <= 20;
    } else if ((c >= '0' && c <= '9') || (c >= '<' && c <= '?')) {
    } else {
        escape.active = false;  // the final byte
    }
    return true;
}

}  // namespace

CmdModule::CmdModule(TtsHandle* owner) : handle(owner), state(owner->state.get()) {
    candidates.fill(true);
}

void cmd_write_lts(CmdModule* module, const uint16_t* words, uint32_t count) {
    TtsEngineState* state = module->state;
    if (state->discard) return;
    bool control_only = (state->debug_word & 0xF800) == DEBUG_DROP_TEXT;
    for (uint32_t i = 0; i < count;) {
        // Cut to what was passed in, so an item whose head promises more words than there are is
        // not read past the end.
        uint32_t length = std::min<uint32_t>(pipe_item_length(words[i]), count - i);
        // The loop steps from head to head, so a value word that happens to equal a symbol is not
        // taken for one. The mask removes the top three bits, which include the count of values.
        const auto head = static_cast<uint16_t>(words[i] & 0x1FFF);
        bool kept = !control_only || (head >= TTS_SYMBOL_SYNC && head <= 0x1F0D);
        if (kept) write_pipe(state->lts_pipe, words + i, length);
        if (kept && (head == TTS_SYMBOL_SYNC || head == BREATH_BREAK)) {
            const uint16_t blank = ' ';
            write_pipe(state->lts_pipe, &blank, 1);
        }
        i += length;
    }
}

void cmd_write_word(CmdModule* module, uint16_t word) {
    cmd_write_lts(module, &word, 1);
}

void cmd_echo_error(CmdModule* module, int error) {
    const char* text = error > 0 && error <= CMD_ERROR_PHONEME ? ERROR_TEXTS[error] : "error";
    switch (module->error_mode) {
        case 1: {
            std::lock_guard lock(module->handle->log_lock);
            if (cmd_open_log_output_locked(module->handle) &&
                std::fprintf(module->handle->log_file, "\n[:error %s]", text) < 0)
                ReportTtsError(module->handle, TTS_ERROR_LOG_FILE, 0);
            break;
        }
        case 3:
            // The text is written past the gatherer and the rules; a clause end and a sync follow,
            // so it does not wait for later text.
            for (const char* p = text; *p; ++p)
                cmd_write_word(module, static_cast<uint8_t>(*p));
            cmd_write_word(module, TTS_BYTE_CLAUSE_END);
            cmd_write_word(module, TTS_SYMBOL_SYNC);
            break;
        case 4: {
            const uint16_t tone[6] = {VTM_PACKET_TONE, 100, 697, 0x7FFF, 1000, 0};
            // The tone goes to the VTM pipe, past cmd_write_lts, so the discard test has to be
            // made here.
            if (!module->state->discard) write_pipe(module->state->vtm_pipe, tone, 6);
            break;
        }
        default:
            break;
    }
}

void cmd_reset_parser(CmdModule* module, int state) {
    if (state != CMD_STATE_KEEP_CANDIDATES) {
        module->candidates.fill(true);
        module->name_length = 0;
    }
    module->command = -1;
    module->arguments = CmdArgumentParser{};
    // CMD_STATE_KEEP_CANDIDATES is a request rather than a state to stay in: the names matched so
    // far are kept and parsing goes on in the name state.
    module->parser_state = state == CMD_STATE_KEEP_CANDIDATES ? CMD_STATE_NAME : state;
}

void cmd_parse_argument_char(CmdModule* module, uint8_t c) {
    CmdArgumentParser& parser = module->arguments;
    char letter = CurrentLetter(module);
    // Between quotes, blanks, commas, "]", ":" and "." belong to the word, so none of the tests
    // below applies.
    bool quoted = parser.quote_end != 0;
    if (!quoted) {
        if (IsBlank(c)) {
            // Worked out before FinishArgument, which clears started and, on failure, the command.
            bool loading = Command(module).handler == cmd_command_table[CMD_LOADV].handler && parser.started;
            if (parser.started && !FinishArgument(module)) return;
            if (loading) EndCommand(module, CMD_STATE_TEXT);  // the rest of the bracket is the stored text
            return;
        }
        if (c == ',') {
            FinishArgument(module);
            return;
        }
        if (c == ']') {
            EndCommand(module, CMD_STATE_TEXT);
            return;
        }
        // Inside a word ":" and "." are ordinary characters, as file names need them. After a
        // number ":" starts the next command in the bracket, and "." ends this one with the rest
        // skipped.
        bool in_word = letter == 'a' && parser.started;
        if (c == ':' && !in_word) {
            EndCommand(module, CMD_STATE_NAME);
            return;
        }
        if (c == '.' && !in_word) {
            EndCommand(module, CMD_STATE_SKIP);
            return;
        }
    }
    // Letter 0 means the signature has no more arguments, so an extra one is an error.
    bool taken = letter == 'a' ? TakeWordChar(module, c) : letter != 0 && TakeNumberChar(module, c, letter);
    if (!taken) FailArgument(module);
}

void cmd_parse_command_char(CmdModule* module, uint8_t c) {
    StateName(module, c);
}

void cmd_clear_module(CmdModule* module, bool full) {
    cmd_reset_parser(module, CMD_STATE_TEXT);
    module->phoneme = CmdPhonemeGatherer{};
    module->escape = CmdEscapeSequence{};
    module->gatherer = CmdGatherer{};
    module->non_word_run = 0;
    module->replay.clear();
    module->replay_position = 0;
    module->replayed_slots = 0;
    module->loading_slot = -1;
    // A reset that is not full keeps the mode words and the stored texts and drops just what was
    // being read.
    if (!full) return;
    module->error_mode = 3;
    module->punctuation_mode = 1;
    module->skip_mode = 0;
    module->say_mode = CMD_SAY_CLAUSE;
    module->mode_flags = 0;
    module->pitch_word = 35;
    module->gender_word = 0;
    // 5 sets the bits 1 and 4: a bracket without ":" is read as text, and phonemes that are
    // gathered get written. The bit 2 is off, which selects the arpabet names.
    module->state->phoneme_mode = 5;
    module->state->debug_word = 0;
    for (std::string& text : module->stored_texts)
        text.clear();
}

void cmd_feed_byte(CmdModule* module, uint8_t c) {
    TtsEngineState* state = module->state;
    if ((c >= 128 && c <= 130) || c == 255) return;
    if (state->discard) {
        // While discarding, each byte acts as a clause end in the text state, so an open command
        // or phoneme bracket does not survive it.
        cmd_reset_parser(module, CMD_STATE_TEXT);
        c = TTS_BYTE_CLAUSE_END;
    }
    // Comes before the escape and parser steps, so brackets and escape codes are stored as they
    // are and take effect when the text is replayed. Bytes past the size limit are read and
    // dropped.
    if (module->loading_slot >= 0) {
        std::string& text = module->stored_texts[static_cast<size_t>(module->loading_slot)];
        if (text.size() < CMD_STORED_TEXT_BYTES) text.push_back(static_cast<char>(c));
        if (c == ']') {
            module->loading_slot = -1;
            cmd_reset_parser(module, CMD_STATE_TEXT);
        }
        return;
    }
    if (TakeEscapeByte(module, c)) return;
    if (state->debug_word == 0x8FFF) {
        PrintDebugSwitches(state);
        state->debug_word = 0;
    }
    if ((state->debug_word & 0xF001) == 0x8001) tts_debug_printf(state, "\nCMD input:%c(%x)", c, c);
    if (state->log_flags & 1) {
        std::lock_guard lock(module->handle->log_lock);
        if (module->handle->log_file) std::fputc(c, module->handle->log_file);
    }
    // Only text is cut: a forced clause end inside a bracket would corrupt the command's argument.
    if (module->parser_state == CMD_STATE_TEXT && (cmd_char_class(c) & CMD_CLASS_NON_WORD)) {
        // Forty non-word characters in a row pass; the 41st is replaced by a clause end, and the
        // count starts again from 0.
        if (++module->non_word_run > NON_WORD_RUN_LIMIT) {
            c = TTS_BYTE_CLAUSE_END;
            module->non_word_run = 0;
        }
    } else {
        module->non_word_run = 0;
    }
    module->byte = c;
    RunStateMachine(module, c);
}

// The next byte: from a stored text being replayed, else from the CMD pipe. False when the pipe was killed.
// The busy mark of the byte that started a replay lasts until the replay is over, so a reset never sees
// the stage idle (and clears its module) in the middle of one; a reset drops the replay at once.
static bool cmd_scan_input(CmdModule* module, uint8_t* c, std::optional<CTtsStageBusy>* busy) {
    if (module->state->discard) {
        module->replay.clear();
        module->replay_position = 0;
    }
    if (module->replay_position < module->replay.size()) {
        if (!busy->has_value()) busy->emplace(module->state);
        *c = static_cast<uint8_t>(module->replay[module->replay_position++]);
        // The replay is cleared before its last byte is parsed, so a command that this byte
        // completes can start a new replay without having it wiped.
        if (module->replay_position == module->replay.size()) {
            module->replay.clear();
            module->replay_position = 0;
        }
        return true;
    }
    module->replayed_slots = 0;
    return ReadStageInput(module->state, module->state->cmd_pipe, c, 1, busy) != 0;
}

// The CMD thread's loop: every input byte through the parser until the CMD pipe is killed.
static void cmd_main_loop(CmdModule* module, std::optional<CTtsStageBusy>* busy) {
    for (;;) {
        uint8_t c = 0;
        if (!cmd_scan_input(module, &c, busy)) return;
        cmd_feed_byte(module, c);
    }
}

int cmd_thread_main(TtsHandle* handle) {
    CmdModule module(handle);
    // The module lives on this thread's stack. It is published before ready is set and withdrawn
    // before it is destroyed, so the pointer does not outlive it.
    handle->cmd_module = &module;
    handle->ready.Set();
    std::optional<CTtsStageBusy> busy;
    cmd_main_loop(&module, &busy);
    handle->cmd_module = nullptr;
    return 0;
}

void cmd_reset_module(TtsHandle* handle, bool full) {
    // The pointer is null once the thread has ended; a full reset restores the phoneme mode in the
    // engine state even then.
    if (auto* module = static_cast<CmdModule*>(handle->cmd_module.load())) cmd_clear_module(module, full);
    if (full) handle->state->phoneme_mode = 5;
}

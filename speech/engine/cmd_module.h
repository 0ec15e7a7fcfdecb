// The CMD stage's module state: the in-text command parser, its mode words and the text gatherer. Created
// by the CMD thread (cmd_thread_main) and cleared by every reset; the parser (cmd_parser.cpp), the command
// handlers (cmd_commands.cpp), the phonemic path and the text pre-processing (cmd_normalize.cpp) work on it.
//
// A test drives a module without a thread: CmdModule module(handle); cmd_feed_byte(&module, byte) for each
// input byte, then read the LTS pipe.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "speech/engine/cmd_rules.h"

struct TtsHandle;
struct TtsEngineState;

constexpr int CMD_COMMAND_COUNT = 41;
constexpr int CMD_LOADV = 39;  // the table index of loadv
constexpr int CMD_STORED_TEXTS = 10;
constexpr size_t CMD_STORED_TEXT_BYTES = 59;

enum ECmdParserState {
    CMD_STATE_TEXT = 0,
    CMD_STATE_BRACKET = 1,
    CMD_STATE_NAME = 2,
    CMD_STATE_PHONEMIC = 3,
    CMD_STATE_ARGUMENTS = 4,
    CMD_STATE_SKIP = 5,
    CMD_STATE_KEEP_CANDIDATES = 6,
};

// Error numbers of cmd_echo_error (and handler results).
enum ECmdError {
    CMD_ERROR_NONE = 0,
    CMD_ERROR_KEYWORD = 1,
    CMD_ERROR_VALUE = 2,
    CMD_ERROR_COMMAND = 3,
    CMD_ERROR_ARGUMENT = 4,
    CMD_ERROR_PHONEME = 5,
    CMD_ERROR_HALTED = 11,
};

enum ECmdSayMode {
    CMD_SAY_CLAUSE = 0,
    CMD_SAY_WORD = 1,
    CMD_SAY_LETTER = 2,
    CMD_SAY_LINE = 4,
    CMD_SAY_SYLLABLE = 8,
    CMD_SAY_FILTERED_LETTER = 16
};

// Mode flags of [:mode] that the text pre-processing reads.
constexpr uint32_t CMD_MODE_EMAIL = 0x1000;
constexpr uint32_t CMD_MODE_TABLE = 0x0400;

// One collected argument: a number, a word, or missing.
struct CmdArgument {
    bool present = false;
    long number = 0;
    std::string word;
};

struct CmdArgumentParser {
    size_t letter = 0;     // position in the signature
    bool started = false;  // characters of the current argument were taken
    bool negative = false;
    char quote_end = 0;  // the closing quote of a quoted word, 0 outside quotes
    bool quote_closed = false;
    std::vector<CmdArgument> values;
};

struct CmdPhonemeGatherer {
    int code = -1;  // the phoneme gathered, -1 none
    char held = 0;  // an arpabet letter waiting for its second letter
    bool in_values = false;
    std::vector<int> values;
    bool value_started = false;
    bool value_negative = false;
    long value = 0;
};

struct CmdEscapeSequence {
    bool active = false;
    int intermediates = 0;
    int parameters = 0;
    bool after_esc = false;  // the byte before was ESC: "[" or "P" make it a CSI or DCS
};

struct CmdGatherer {
    std::vector<CmdCell> cells;  // the gathered text, with index marks beside it
    uint8_t last_punctuation = 0;
    bool email_header = false;
    bool last_output_blank = true;
};

struct CmdModule {
    explicit CmdModule(TtsHandle* handle);

    TtsHandle* handle;
    TtsEngineState* state;
    int parser_state = CMD_STATE_TEXT;
    std::array<bool, CMD_COMMAND_COUNT> candidates{};
    size_t name_length = 0;
    int command = -1;  // the chosen command
    CmdArgumentParser arguments;
    CmdPhonemeGatherer phoneme;
    CmdEscapeSequence escape;
    int non_word_run = 0;
    uint8_t byte = 0;  // the current input byte

    uint32_t error_mode = 3;
    uint32_t punctuation_mode = 1;
    uint32_t skip_mode = 0;
    uint32_t say_mode = CMD_SAY_CLAUSE;
    uint32_t mode_flags = 0;
    uint32_t pitch_word = 35;
    uint32_t gender_word = 0;
    uint32_t language_bit = 1;

    std::array<std::string, CMD_STORED_TEXTS> stored_texts;
    std::string replay;  // a stored text being read by setv
    size_t replay_position = 0;
    // The stored texts replayed since the last byte from the pipe (a bit each): a text that would replay one
    // of them again, itself or through others, would loop forever, so its setv is refused.
    uint32_t replayed_slots = 0;
    int loading_slot = -1;  // loadv: the slot the rest of the bracket goes to

    CmdGatherer gatherer;
};

// One input byte through the main loop (forced clause ends, state machine).
void cmd_feed_byte(CmdModule* module, uint8_t byte);
// Back to the state after a reset; full also restores the mode words.
void cmd_clear_module(CmdModule* module, bool full);

// Writes words into the LTS pipe (a blank follows sync and breath_break; nothing while discarding).
void cmd_write_lts(CmdModule* module, const uint16_t* words, uint32_t count);
void cmd_write_word(CmdModule* module, uint16_t word);
void cmd_echo_error(CmdModule* module, int error);
void cmd_reset_parser(CmdModule* module, int state);
// Feed the command-name and the argument states.
void cmd_parse_command_char(CmdModule* module, uint8_t character);
void cmd_parse_argument_char(CmdModule* module, uint8_t character);

// Handlers and their table (cmd_commands.cpp).
using TtsCommandHandler = int (*)(CmdModule* module);
struct TtsCommandEntry {
    const char* name;
    const char* signature;
    int count;
    uint32_t code;
    TtsCommandHandler handler;
};
extern const TtsCommandEntry cmd_command_table[CMD_COMMAND_COUNT + 1];
// Index of the keyword the word matches exactly or is the only one to begin; 0xFFFF for none or several.
uint16_t cmd_keyword_index(const char* const* keywords, const std::string& word);
// Synchronises with the sound: 0 once everything before has been heard, 11 when a reset halts.
int cmd_sync(CmdModule* module);
// Opens log output ("log.txt"; while open the sound is not played) unless it is open; the caller holds the
// handle's log lock. False, with the error reported, when log.txt is not a regular file that can be opened.
bool cmd_open_log_output_locked(TtsHandle* handle);

// Text paths (cmd_normalize.cpp).
void cmd_phonemic_char(CmdModule* module, uint8_t character);
// Writes the gathered phoneme word and its values (when phonemes are spoken) and clears the gathering.
void cmd_emit_phoneme(CmdModule* module);
void cmd_normalize_text(CmdModule* module);
// Sends on the text gathered so far (rule runs included, no boundary), so that what follows directly in
// the LTS pipe, such as bracketed phonemes, keeps its place after it.
void cmd_flush_gathered_text(CmdModule* module);
// 1 when the user or the main dictionary knows the word (with strip_period, also the word without a
// final "."), else 0.
int par_dictionary_word(CmdModule* module, const std::string& word, bool strip_period);
// One text character by the say mode (clause, word, letter, line, syllable, filtered letter).
void cmd_text_char(CmdModule* module, uint8_t character);
// cmd_copy_word's modes: word characters and hyphens; those and "." inside the word as well.
constexpr int CMD_COPY_WITH_PERIODS = 0;
constexpr int CMD_COPY_PLAIN = 1;
// The word among cells[from, to): leading non-word characters and index-mark bytes are skipped, the copy
// stops at the first character the mode does not keep.
std::string cmd_copy_word(const std::vector<CmdCell>& cells, size_t from, size_t to, int mode);
// Stores an index-mark packet with the word being gathered.
void cmd_gather_index_mark(CmdModule* module, const std::array<uint16_t, 3>& packet);

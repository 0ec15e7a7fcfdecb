// The in-text commands: their table (name, signature, code, handler) and the handlers.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/files.h"
#include "speech/engine/cmd_module.h"
#include "speech/engine/cmd_wave.h"
#include "speech/engine/tts_state.h"

namespace {

// Carries out the commands embedded in the text. cmd_command_table ties a command's name to a
// handler, which reads its arguments through Arg and Keyword and returns an error code. Settings
// for text still to come go as packets down the same pipe as the text, so they take effect in
// their place among it. Handlers that act on sound first wait in cmd_sync or WaitLaterPipes until
// earlier text is through, then touch the audio output or write tones straight to the last pipe. A
// reset ends these waits with CMD_ERROR_HALTED, and the handler then stops.
constexpr uint16_t RATE = 0x3F00;
constexpr uint16_t CPAUSE = 0x3F01;
constexpr uint16_t PPAUSE = 0x3F02;
constexpr uint16_t LTS_SYNC = 0x3F04;
constexpr uint16_t NEW_SPEAKER = 0x3F05;
// In the packet heads spelled out as numbers here, the top three bits equal the count of words
// that follow: 0x5F06 >> 13 is 2 (parameter and value), 0x3F00 >> 13 is 1, and 0x1F07 >> 13 is 0.
// A new head has to keep to this.
constexpr uint16_t NEW_PARAM = 0x5F06;
constexpr uint16_t SAVE_VOICE = 0x1F07;
constexpr uint16_t LATIN = 0x3F0F;
// Table codes from here up name a speaker directly when the handler is cmd_name: 32768 is speaker
// 0, 32777 is speaker 9.
constexpr uint32_t SHORTCUT_BASE = 32768;
constexpr uint32_t HALF_SAMPLE_RATE_HZ = 5512;
constexpr uint32_t PAUSE_SLICE_MS = 10;
// A busy audio output is asked again for a format switch after this long.
constexpr uint32_t FORMAT_RETRY_MS = 200;
constexpr long MAX_PAUSE_MS = 60000;
constexpr uint32_t LOG_DEBUG_FILE = 0x40;  // the log flag dbglog
// The silence of a pause goes out in tones of no loudness of at most this length each.
constexpr long SILENCE_PACKET_MS = 10000;

// The position is the speaker number sent after NEW_SPEAKER, and the shortcut rows np to nv of the
// command table count in the same order, so neither list can be reordered alone.
const char* const SPEAKERS[] = {"paul",   "betty", "harry", "frank", "dennis", "kit",
                                "ursula", "rita",  "wendy", "val",   nullptr};
const char* const PHONEME_WORDS[] = {"asky", "arpabet", "speak", "silent", "off", "on", nullptr};
// The position is the bit number in log_flags: dbglog is word 6, and 1 << 6 is LOG_DEBUG_FILE
// (0x40).
const char* const LOG_WORDS[] = {"text",      "phonemes", "types",  "forms",
                                 "syllables", "outphon",  "dbglog", nullptr};
const char* const SWITCH_WORDS[] = {"on", "off", "set", nullptr};
const char* const ERROR_WORDS[] = {"ignore", "text", "escape", "speak", "tone", nullptr};
const char* const INDEX_WORDS[] = {"mark",    "reply", "query", "pause", "bookmark",
                                   "wordpos", "start", "stop",  nullptr};
const char* const SAY_WORDS[] = {"clause", "word", "letter", "filtered_letter", "line", "syllable", nullptr};
// Runs parallel to SAY_WORDS: the keyword's index picks the mode, so both lists change together.
const uint32_t SAY_MODES[] = {CMD_SAY_CLAUSE,          CMD_SAY_WORD, CMD_SAY_LETTER,
                              CMD_SAY_FILTERED_LETTER, CMD_SAY_LINE, CMD_SAY_SYLLABLE};
const char* const PUNCTUATION_WORDS[] = {"none", "some", "all", "pass", nullptr};
const char* const SKIP_WORDS[] = {"none", "email", "punct", "rule", "all", "cpg", nullptr};
// The first nine words form three groups of three (both channels, left, right), each in the order
// set, up, down; cmd_volume splits the index by division. The word sset stands outside this
// pattern and must stay at index 9.
const char* const VOLUME_WORDS[] = {"set",  "up",  "down",  "lset", "lup",  "ldown",
                                    "rset", "rup", "rdown", "sset", nullptr};
const char* const MODE_WORDS[] = {"math",     "europe", "spell", "name",  "homograph",
                                  "citation", "latin",  "table", "email", nullptr};
// Runs parallel to MODE_WORDS, one bit per word; cmd_mode checks the keyword index against the
// length of this array.
const uint16_t MODE_FLAGS[] = {0x0004, 0x0008, 0x0010, 0x0040, 0x0080, 0x0100, 0x0200, 0x0400, 0x1000};
const char* const PRONOUNCE_WORDS[] = {"alternate", "name", "primary", nullptr};
const char* const GENDER_WORDS[] = {"masculine", "neuter", "feminine", nullptr};
// Index 0 is the action save, not a parameter. The others are numbered from 0 in packets, one less
// than their index here: sx is 0, sm is 1.
const char* const VOICE_PARAMETERS[] = {"save", "sx", "sm", "as", "ap", "pr", "br",   "ri", "nf",
                                        "la",   "hs", "f4", "b4", "f5", "b5", "f7",   "f8", "gf",
                                        "gh",   "gv", "gn", "g1", "g2", "g3", "g4",   "g5", "ft",
                                        "bf",   "lx", "qu", "hr", "sr", "gs", nullptr};

// An index past the given arguments yields a shared default argument instead of reading out of
// bounds, so handlers may ask for optional arguments without counting them first. It is static
// because the caller keeps a reference.
const CmdArgument& Arg(const CmdModule* module, size_t index) {
    static const CmdArgument missing;
    const auto& values = module->arguments.values;
    return index < values.size() ? values[index] : missing;
}

// Keeps the low 16 bits, so a negative number travels in two's complement: -1 becomes 0xFFFF.
uint16_t Word(long value) {
    return static_cast<uint16_t>(value & 0xFFFF);
}

int WritePacket(CmdModule* module, std::initializer_list<uint16_t> words) {
    cmd_write_lts(module, words.begin(), static_cast<uint32_t>(words.size()));
    return CMD_ERROR_NONE;
}

// Sends a head with one number. A missing number is an error and nothing is written, so the
// setting stays as it was.
int WriteNumber(CmdModule* module, uint16_t head) {
    const CmdArgument& number = Arg(module, 0);
    if (!number.present) return CMD_ERROR_VALUE;
    return WritePacket(module, {head, Word(number.number)});
}

// A reset is running, or one began after the count was noted.
bool ResetSince(const CmdModule* module, uint32_t resets) {
    // The flag shows a reset that is still running; the count also shows one that began and
    // finished between two looks, when the flag is already down again.
    return module->state->discard || module->handle->resets_begun != resets;
}

// Gives 0xFFFF for an empty, unknown or ambiguous word, so a handler's single upper-bound test on
// the index catches these too.
uint16_t Keyword(const char* const* keywords, const CmdModule* module, size_t index) {
    return cmd_keyword_index(keywords, Arg(module, index).word);
}

// Waits until the later stages have emptied their pipes (after a sync).
int WaitLaterPipes(CmdModule* module) {
    // Noted before the sync, so that a reset falling between the end of cmd_sync and the first
    // look at the pipes is still noticed.
    const uint32_t resets = module->handle->resets_begun;
    int result = cmd_sync(module);
    if (result != CMD_ERROR_NONE) return result;
    TtsEngineState* state = module->state;
    // What is written to vtm_pipe next skips the two pipes before it. Without this wait, text
    // still in lts_pipe or ph_pipe would come out after a tone that follows it in the text.
    while (!ResetSince(module, resets) &&
           (pipe_count(state->lts_pipe) || pipe_count(state->ph_pipe) || pipe_count(state->vtm_pipe)))
        os_sleep(PAUSE_SLICE_MS);
    return ResetSince(module, resets) ? CMD_ERROR_HALTED : CMD_ERROR_NONE;
}

// Writes past the earlier stages, so callers run WaitLaterPipes first to keep the order. During a
// reset the packet is dropped, since it belongs to the sound being thrown away.
void WriteVtm(CmdModule* module, std::initializer_list<uint16_t> words) {
    if (!module->state->discard)
        write_pipe(module->state->vtm_pipe, words.begin(), static_cast<uint32_t>(words.size()));
}

int cmd_rate(CmdModule* module) {
    return WriteNumber(module, RATE);
}

int cmd_latin(CmdModule* module) {
    return WriteNumber(module, LATIN);
}

int cmd_comma(CmdModule* module) {
    return WriteNumber(module, CPAUSE);
}

int cmd_period(CmdModule* module) {
    return WriteNumber(module, PPAUSE);
}

int cmd_name(CmdModule* module) {
    uint32_t code = cmd_command_table[module->command].code;
    // One handler serves both forms: nb has code 32769 and gives 1 (betty) without an argument,
    // while name has code 201 and looks its word up.
    uint32_t speaker = code >= SHORTCUT_BASE ? code - SHORTCUT_BASE : Keyword(SPEAKERS, module, 0);
    if (speaker > 9) return CMD_ERROR_KEYWORD;
    return WritePacket(module, {NEW_SPEAKER, static_cast<uint16_t>(speaker)});
}

int cmd_pronounce(CmdModule* module) {
    for (size_t i = 0; i < module->arguments.values.size(); ++i) {
        if (!Arg(module, i).present) continue;
        uint16_t kind = Keyword(PRONOUNCE_WORDS, module, i);
        if (kind > 2) return CMD_ERROR_KEYWORD;
        // Kinds 0 to 2 go out as 3 to 5. Each word is sent as soon as it is read, so an unknown
        // second word leaves the first in effect.
        WritePacket(module, {LTS_SYNC, static_cast<uint16_t>(3 + kind)});
    }
    return CMD_ERROR_NONE;
}

int cmd_pitch(CmdModule* module) {
    module->pitch_word = static_cast<uint32_t>(Arg(module, 0).number);
    return CMD_ERROR_NONE;
}

int cmd_phoneme(CmdModule* module) {
    // The words work on a copy that is stored only after all of them are recognised, so one bad
    // word changes nothing. They act on three separate bits: from 0, \"asky speak on\" gives 2 | 4
    // | 1 = 7.
    uint32_t mode = module->state->phoneme_mode;
    for (size_t i = 0; i < module->arguments.values.size(); ++i) {
        if (!Arg(module, i).present) continue;
        switch (Keyword(PHONEME_WORDS, module, i)) {
            case 0:
                mode |= 2;
                break;
            case 1:
                mode &= ~2u;
                break;
            case 2:
                mode |= 4;
                break;
            case 3:
                mode &= ~4u;
                break;
            case 4:
                mode |= 1;
                break;
            case 5:
                mode &= ~1u;
                break;
            default:
                return CMD_ERROR_KEYWORD;
        }
    }
    module->state->phoneme_mode = mode;
    return CMD_ERROR_NONE;
}

int cmd_mode(CmdModule* module) {
    uint16_t flag = Keyword(MODE_WORDS, module, 0);
    uint16_t operation = Keyword(SWITCH_WORDS, module, 1);
    if (flag >= std::size(MODE_FLAGS) || operation > 2) return CMD_ERROR_KEYWORD;
    uint32_t bits = MODE_FLAGS[flag];
    // On adds the bit, off removes it, and set makes it the only one. With flags 0x0004, \"spell
    // on\" gives 0x0014 and \"spell set\" gives 0x0010.
    module->mode_flags = operation == 0   ? module->mode_flags | bits
                         : operation == 1 ? module->mode_flags & ~bits
                                          : bits;
    // Text gathered before the command has to enter the pipe ahead of the mode item, or it would
    // be handled under the new mode.
    cmd_flush_gathered_text(module);
    WritePacket(module, {TTS_MODE_ITEM, operation, static_cast<uint16_t>(bits)});
    return cmd_sync(module);
}

int cmd_say(CmdModule* module) {
    uint16_t kind = Keyword(SAY_WORDS, module, 0);
    if (kind >= std::size(SAY_MODES)) return CMD_ERROR_KEYWORD;
    // The two letter modes first wait until the text so far has been heard. If that wait is cut
    // short, the old say mode stays.
    if (SAY_MODES[kind] == CMD_SAY_LETTER || SAY_MODES[kind] == CMD_SAY_FILTERED_LETTER) {
        int result = cmd_sync(module);
        if (result != CMD_ERROR_NONE) return result;
    }
    module->say_mode = SAY_MODES[kind];
    cmd_flush_gathered_text(module);
    return WritePacket(module, {TTS_MODE_ITEM, TTS_MODE_SAY, static_cast<uint16_t>(module->say_mode)});
}

// Stores the keyword's index, and leaves the target untouched when the word is not recognised.
int SetFromKeyword(CmdModule* module, const char* const* keywords, uint32_t* target) {
    uint16_t index = Keyword(keywords, module, 0);
    if (index == 0xFFFF) return CMD_ERROR_KEYWORD;
    *target = index;
    return CMD_ERROR_NONE;
}

int cmd_punctuation(CmdModule* module) {
    return SetFromKeyword(module, PUNCTUATION_WORDS, &module->punctuation_mode);
}

int cmd_skip(CmdModule* module) {
    return SetFromKeyword(module, SKIP_WORDS, &module->skip_mode);
}

int cmd_error(CmdModule* module) {
    return SetFromKeyword(module, ERROR_WORDS, &module->error_mode);
}

int cmd_gender(CmdModule* module) {
    uint32_t index = 0;
    int result = SetFromKeyword(module, GENDER_WORDS, &index);
    // Stored counting from 1: masculine 1, neuter 2, feminine 3.
    if (result == CMD_ERROR_NONE) module->gender_word = index + 1;
    return result;
}

int cmd_index(CmdModule* module) {
    // Indexed by the position in INDEX_WORDS. The 0 belongs to query, which returns before the
    // table is read.
    static const uint16_t HEADS[] = {0x5F08, 0x5F09, 0, 0x5F08, 0x5F13, 0x5F14, 0x5F15, 0x5F16};
    uint16_t kind = Keyword(INDEX_WORDS, module, 0);
    if (kind == 2) return WritePacket(module, {' '});
    if (kind >= std::size(HEADS)) {
        // An unrecognised kind still leaves a space in the text before the error is returned.
        cmd_write_word(module, ' ');
        return CMD_ERROR_KEYWORD;
    }
    // mark and pause share the head 0x5F08 and differ in this word: \"index mark 5\" sends 0x5F08,
    // 5, 0 and \"index pause 5\" sends 0x5F08, 5, 2. From bookmark on, it is the command's third
    // argument.
    uint16_t second = kind == 3 ? 2 : kind <= 1 ? 0 : Word(Arg(module, 2).number);
    const std::array<uint16_t, 3> packet = {HEADS[kind], Word(Arg(module, 1).number), second};
    // With punctuation \"pass\" (3) or skip \"all\" (4) the mark goes straight down the pipe;
    // otherwise it joins the gathered text, so that it keeps its place there.
    if (module->punctuation_mode == 3 || module->skip_mode == 4) {
        cmd_write_lts(module, packet.data(), 3);
        return CMD_ERROR_NONE;
    }
    cmd_gather_index_mark(module, packet);
    return CMD_ERROR_NONE;
}

int cmd_sync_command(CmdModule* module) {
    return cmd_sync(module);
}

// A pause is silence in its place among the sound: a file gets it at once and costs no waiting, a device
// plays it (a reset ends it with the rest), and no number makes it longer than MAX_PAUSE_MS.
int cmd_pause(CmdModule* module) {
    const long pause_ms = std::min(Arg(module, 0).number, MAX_PAUSE_MS);
    // Zero, a negative number or a missing one that reads as 0 returns before the wait, so such a
    // pause does not even hold up the text.
    if (pause_ms <= 0) return CMD_ERROR_NONE;
    int result = WaitLaterPipes(module);
    if (result != CMD_ERROR_NONE) return result;
    // 25000 ms go out as 10000, 10000 and 5000. Slicing keeps each length within the packet's
    // 16-bit word. Both tones of the packet have loudness 0, so their 1000 Hz is not heard.
    for (long left_ms = pause_ms; left_ms > 0; left_ms -= SILENCE_PACKET_MS)
        WriteVtm(module, {VTM_PACKET_TONE, Word(std::min(left_ms, SILENCE_PACKET_MS)), 1000, 0, 1000, 0});
    return CMD_ERROR_NONE;
}

int cmd_resume(CmdModule* module) {
    int result = cmd_sync(module);
    if (result == CMD_ERROR_NONE && module->handle->audio) audio_resume(module->handle->audio);
    return result;
}

int cmd_volume(CmdModule* module) {
    uint16_t kind = Keyword(VOLUME_WORDS, module, 0);
    if (kind > 9) return CMD_ERROR_KEYWORD;
    // The change acts on the output itself, not on a place in the text, so earlier text must be
    // heard first or it would change loudness too.
    int result = cmd_sync(module);
    if (result != CMD_ERROR_NONE) return result;
    int first = static_cast<int>(Arg(module, 1).number);
    if (kind == 9) {
        vol_set_output_steps(module->handle, first, static_cast<int>(Arg(module, 2).number));
        return CMD_ERROR_NONE;
    }
    // For example rup is index 7: 7 % 3 = 1 is up and 7 / 3 = 2 is the right channel, so the left
    // flag below is false and the right one true.
    int operation = kind % 3;
    int channels = kind / 3;  // 0 both, 1 left, 2 right
    vol_change_output(module->handle, first, operation, channels != 2, channels != 1);
    return CMD_ERROR_NONE;
}

// Sets both output steps to the same value, like \"volume sset\" with two equal numbers, but
// without waiting for a sync.
int cmd_vs(CmdModule* module) {
    int step = static_cast<int>(Arg(module, 0).number);
    vol_set_output_steps(module->handle, step, step);
    return CMD_ERROR_NONE;
}

int cmd_tone(CmdModule* module) {
    long frequency_hz = Arg(module, 0).number;
    long duration_ms = Arg(module, 1).number;
    // Checked before any waiting. 5512 Hz, half of the 11025 Hz sample rate rounded down, is the
    // highest tone that rate can carry.
    if (frequency_hz < 0 || frequency_hz > HALF_SAMPLE_RATE_HZ || duration_ms < 0) return CMD_ERROR_VALUE;
    int result = WaitLaterPipes(module);
    if (result != CMD_ERROR_NONE) return result;
    WriteVtm(module, {VTM_PACKET_TONE, Word(duration_ms), Word(frequency_hz), 0x7FFF, 1000, 0});
    return CMD_ERROR_NONE;
}

// The keys stand row by row, four to a row, so a key's index gives its pair of tones: 5 is at
// index 5, row 5 / 4 = 1 (770 Hz) and column 5 % 4 = 1 (1336 Hz).
int cmd_dial(CmdModule* module) {
    static const char KEYS[] = "123A456B789C*0#D";
    static const uint16_t ROWS_HZ[] = {697, 770, 852, 941};
    static const uint16_t COLUMNS_HZ[] = {1209, 1336, 1477, 1633};
    const std::string& number = Arg(module, 0).word;
    // The whole number is checked before the first tone, so a wrong character gives an error and
    // not a half-dialled number.
    for (char c : number) {
        char upper = static_cast<char>(c >= 'a' && c <= 'd' ? c - 32 : c);
        if (c != ' ' && c != ',' && c != '-' && !std::strchr(KEYS, upper)) return CMD_ERROR_VALUE;
    }
    int result = WaitLaterPipes(module);
    if (result != CMD_ERROR_NONE) return result;
    for (char c : number) {
        char upper = static_cast<char>(c >= 'a' && c <= 'd' ? c - 32 : c);
        if (upper != ' ' && upper != ',' && upper != '-') {
            size_t key = static_cast<size_t>(std::strchr(KEYS, upper) - KEYS);
            WriteVtm(module, {VTM_PACKET_TONE, 100, ROWS_HZ[key / 4], 12676, COLUMNS_HZ[key % 4], 20090});
        }
        // Every character ends with 100 ms of silence, which separates repeated digits. A space,
        // comma or hyphen gives only this silence, so \"5-5\" has 200 ms between its tones.
        WriteVtm(module, {VTM_PACKET_TONE, 100, 1000, 0, 1000, 0});
    }
    return CMD_ERROR_NONE;
}

int cmd_define_voice(CmdModule* module) {
    const CmdArgument& name = Arg(module, 0);
    const CmdArgument& value = Arg(module, 1);
    uint16_t parameter = Keyword(VOICE_PARAMETERS, module, 0);
    if (!name.present || parameter == 0xFFFF) return CMD_ERROR_KEYWORD;
    // The word save takes no value and is refused with one; all other names need one.
    if (parameter == 0) return value.present ? CMD_ERROR_VALUE : WritePacket(module, {SAVE_VOICE});
    if (!value.present) return CMD_ERROR_VALUE;
    return WritePacket(module, {NEW_PARAM, static_cast<uint16_t>(parameter - 1), Word(value.number)});
}

int cmd_debug(CmdModule* module) {
    int result = cmd_sync(module);
    if (result != CMD_ERROR_NONE) return result;
    // Set between two syncs, so text before the command is through before the word changes.
    module->state->debug_word = static_cast<uint32_t>(Arg(module, 0).number & 0xFFFF);
    return cmd_sync(module);
}

// Gives -1 for a missing, negative or too large number, so callers can index stored_texts with any
// other result.
int StoredSlot(CmdModule* module) {
    long slot = Arg(module, 0).number;
    return Arg(module, 0).present && slot >= 0 && slot < CMD_STORED_TEXTS ? static_cast<int>(slot) : -1;
}

int cmd_setv(CmdModule* module) {
    int slot = StoredSlot(module);
    if (slot < 0) return CMD_ERROR_VALUE;
    // One bit per slot in a 32-bit word, so CMD_STORED_TEXTS must not exceed 32. A slot whose bit
    // is set is refused: a stored text that calls setv on its own slot, directly or through
    // another slot, would otherwise replay without end.
    const uint32_t bit = 1u << slot;
    if ((module->replayed_slots & bit) != 0) return CMD_ERROR_VALUE;
    module->replayed_slots |= bit;
    module->replay = module->stored_texts[static_cast<size_t>(slot)];
    module->replay_position = 0;
    return CMD_ERROR_NONE;
}

int cmd_loadv(CmdModule* module) {
    int slot = StoredSlot(module);
    if (slot < 0) return CMD_ERROR_VALUE;
    // Emptied first, so loading a slot again replaces its text instead of adding to it.
    module->stored_texts[static_cast<size_t>(slot)].clear();
    // A bracket that ends right after the number leaves the text empty.
    if (module->byte != ']') module->loading_slot = slot;
    return CMD_ERROR_NONE;
}

// Opens or closes log output by the flags left, and dbglog.txt by the flag dbglog.
void UpdateLogOutput(CmdModule* module) {
    TtsHandle* handle = module->handle;
    if (!tts_set_debug_log(module->state, (module->state->log_flags & LOG_DEBUG_FILE) != 0))
        ReportTtsError(handle, TTS_ERROR_LOG_FILE, 1);
    // The flag dbglog alone does not open log.txt, because it has its own output, switched just
    // above.
    bool wanted = (module->state->log_flags & ~LOG_DEBUG_FILE) != 0;
    std::lock_guard lock(handle->log_lock);
    if (wanted) {
        cmd_open_log_output_locked(handle);
    } else if (handle->log_file) {
        // fclose writes out what is still buffered, so a full disk may show only here. The pointer
        // is dropped even on failure, because a FILE must not be used after fclose.
        if (std::fclose(handle->log_file) != 0) ReportTtsError(handle, TTS_ERROR_LOG_FILE, 0);
        handle->log_file = nullptr;
        handle->output_mode = handle->audio ? TTS_OUTPUT_AUDIO : TTS_OUTPUT_NONE;
    }
}

int cmd_log(CmdModule* module) {
    uint16_t flag = Keyword(LOG_WORDS, module, 0);
    uint16_t operation = Keyword(SWITCH_WORDS, module, 1);
    if (flag > 6 || operation > 2) return CMD_ERROR_KEYWORD;
    uint32_t bits = 1u << flag;
    uint32_t flags = module->state->log_flags;
    // \"types on\" adds 1 << 2 = 4. \"dbglog set\" leaves only 0x40, which also makes
    // UpdateLogOutput close log.txt.
    module->state->log_flags = operation == 0 ? flags | bits : operation == 1 ? flags & ~bits : bits;
    UpdateLogOutput(module);
    return CMD_ERROR_NONE;
}

// Switches the audio output's format, trying again every FORMAT_RETRY_MS while it is busy. With bUntilDone
// it keeps trying through a reset (the engine's own format must come back); else a reset ends the wait.
int SwitchAudioFormat(CmdModule* module, const plat::WaveFormat& format, bool bUntilDone) {
    for (;;) {
        const int result = audio_set_format(module->handle->audio, &format);
        // Only AUDIO_BUSY is worth another try; a refusal would be the same next time and is
        // returned at once. The format is asked for at least once, even during a reset.
        if (result != AUDIO_BUSY || (!bUntilDone && module->state->discard)) return result;
        os_sleep(FORMAT_RETRY_MS);
    }
}

// Plays a wave file between utterances: the audio output switches to the file's format for it and back to
// the engine's afterwards. A format the output refuses is error class 10.
int cmd_play(CmdModule* module) {
    TtsHandle* handle = module->handle;
    if (!handle->audio) return CMD_ERROR_NONE;
    int result = WaitLaterPipes(module);
    if (result != CMD_ERROR_NONE) return result;
    // The output takes another format only while it is idle, so the speech already queued has to
    // play out first.
    audio_wait_played(handle->audio);
    plat::WaveFormat format;
    std::vector<uint8_t> samples;
    int error = cmd_read_wav_file(Arg(module, 0).word, &format, &samples);
    if (error != CMD_WAVE_OK) {
        std::error_code ignored;
        // symlink_status looks at the link itself, so a link whose target is gone counts as
        // present and is reported as unreadable, not missing. The error_code form keeps a failed
        // lookup from throwing.
        const bool missing =
            error == CMD_WAVE_CANNOT_OPEN &&
            !std::filesystem::exists(std::filesystem::symlink_status(Arg(module, 0).word, ignored));
        ReportTtsError(handle, static_cast<uint32_t>(error),
                       error == CMD_WAVE_NO_MEMORY ? 7
                       : missing                   ? CMD_WAVE_SUB_MISSING
                                                   : 1);
        return CMD_ERROR_NONE;
    }
    plat::WaveFormat engine_format;
    // Noted before the switch, as it is what the output must return to at the end.
    audio_get_format(handle->audio, &engine_format);
    if (format.block_align > CMD_WAVE_MAX_BLOCK_ALIGN || SwitchAudioFormat(module, format, false) != 0) {
        ReportTtsError(handle, CMD_WAVE_REFUSED, 1);
        return CMD_WAVE_REFUSED;
    }
    // The largest whole number of sample blocks within the limit, so no write splits a block: a
    // limit of 10 with blocks of 4 would give 8.
    const size_t block_bytes = CMD_WAVE_MAX_BLOCK_ALIGN - CMD_WAVE_MAX_BLOCK_ALIGN % format.block_align;
    for (size_t offset = 0; offset < samples.size(); offset += block_bytes) {
        const uint64_t resets = audio_reset_count(handle->audio);  // a reset after the check drops it
        if (module->state->discard) break;
        size_t length = std::min(block_bytes, samples.size() - offset);
        audio_write_since_reset(handle->audio, samples.data() + offset, static_cast<uint32_t>(length),
                                resets);
    }
    audio_wait_played(handle->audio);
    // The output counts played bytes since its last reset, so the position is zeroed and the
    // output reset here; otherwise the file's bytes would count towards the speech that follows.
    SetPlayPosition(handle, 0);
    audio_reset(handle->audio);
    SwitchAudioFormat(module, engine_format, true);
    return CMD_ERROR_NONE;
}

}  // namespace

// The reverse of the numbering in cmd_define_voice. The 2 taken off stands for save and the
// closing nullptr, leaving 0 (sx) to 31 (gs); 32 and above give \"?\".
const char* tts_voice_param_name(uint16_t index) {
    return index < std::size(VOICE_PARAMETERS) - 2 ? VOICE_PARAMETERS[index + 1] : "?";
}

// The caller holds the handle's log_lock. Calling it with the log already open changes nothing,
// and after a failed open output_mode keeps its old value.
bool cmd_open_log_output_locked(TtsHandle* handle) {
    if (handle->log_file) return true;
    // Only a regular file is appended to: a pipe or device in its place would block or swallow the log.
    handle->log_file = plat::OpenRegularFileForAppending("log.txt");
    if (!handle->log_file) {
        ReportTtsError(handle, TTS_ERROR_LOG_FILE, 1);
        return false;
    }
    handle->output_mode = TTS_OUTPUT_LOG;
    return true;
}

// Each row gives name, argument signature, a count, code and handler; module->command is the row
// number. The extra row of nulls ends the list. A new command needs CMD_COMMAND_COUNT raised with
// it, or the array does not compile.
const TtsCommandEntry cmd_command_table[CMD_COMMAND_COUNT + 1] = {
    {"rate", "d", 1, 200, cmd_rate},
    {"latin", "d", 1, 32778, cmd_latin},
    {"name", "a", 1, 201, cmd_name},
    {"np", "", 0, 32768, cmd_name},
    {"nb", "", 0, 32769, cmd_name},
    {"nh", "", 0, 32770, cmd_name},
    {"nf", "", 0, 32771, cmd_name},
    {"nd", "", 0, 32772, cmd_name},
    {"nk", "", 0, 32773, cmd_name},
    {"nu", "", 0, 32774, cmd_name},
    {"nr", "", 0, 32775, cmd_name},
    {"nw", "", 0, 32776, cmd_name},
    {"nv", "", 0, 32777, cmd_name},
    {"comma", "d", 1, 202, cmd_comma},
    {"cp", "d", 1, 202, cmd_comma},
    {"period", "d", 1, 203, cmd_period},
    {"pp", "d", 1, 203, cmd_period},
    {"volume", "add", 3, 100, cmd_volume},
    {"vs", "d", 1, 0, cmd_vs},
    {"index", "add", 2, 20, cmd_index},
    {"error", "a", 1, 300, cmd_error},
    {"phoneme", "aaa", 3, 600, cmd_phoneme},
    {"log", "aa", 2, 81, cmd_log},
    {"mode", "aa", 2, 80, cmd_mode},
    {"say", "a", 1, 82, cmd_say},
    {"punctuation", "a", 1, 204, cmd_punctuation},
    {"skip", "a", 1, 0, cmd_skip},
    {"pause", "d", 1, 12, cmd_pause},
    {"play", "a", 1, 0, cmd_play},
    {"resume", "", 0, 13, cmd_resume},
    {"sync", "", 0, 11, cmd_sync_command},
    {"dial", "a", 1, 400, cmd_dial},
    {"tone", "dd", 1, 401, cmd_tone},
    {"pronounce", "aa", 2, 700, cmd_pronounce},
    {"pitch", "d", 1, 1200, cmd_pitch},
    {"define_voice", "ad*", 2, 500, cmd_define_voice},
    {"dv", "ad*", 2, 500, cmd_define_voice},
    {"debug", "h", 1, 0, cmd_debug},
    {"setv", "d", 1, 0, cmd_setv},
    {"loadv", "d", 1, 0, cmd_loadv},
    {"gender", "a", 1, 0, cmd_gender},
    {nullptr, nullptr, 0, 0, nullptr},
};

uint16_t cmd_keyword_index(const char* const* keywords, const std::string& word) {
    // An empty word would match as a prefix of every keyword.
    if (word.empty()) return 0xFFFF;
    std::string lower;
    for (char c : word)
        lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
    uint16_t found = 0xFFFF;
    int prefixed = 0;
    for (uint16_t i = 0; keywords[i]; ++i) {
        // A full match wins at once, even over longer keywords that begin with it. Otherwise a
        // prefix counts if exactly one keyword has it: in SAY_WORDS \"li\" finds line, but \"l\"
        // fits letter and line and gives 0xFFFF.
        if (lower == keywords[i]) return i;
        if (std::strncmp(keywords[i], lower.c_str(), lower.size()) == 0) {
            found = i;
            ++prefixed;
        }
    }
    return prefixed == 1 ? found : 0xFFFF;
}

// The text gathered before the command goes on first, so that the sync point comes after it. The point
// carries its own number, and the wait ends only when that number is heard: a forced clause end (a text's
// end) has a sync point too, and an earlier one may be heard while this one waits. The event is cleared
// before each look at the number and the reset count: the sync thread notes the number before it sets the
// event, and a reset raises the discard flag and counts itself before it sets the event, so the wait either
// sees the change at once or wakes again to look.
int cmd_sync(CmdModule* module) {
    TtsHandle* handle = module->handle;
    TtsEngineState* state = module->state;
    handle->sync_done.Reset();
    // Noted before the flag is looked at: a reset already running shows in the flag, and one that
    // begins later changes the count.
    const uint32_t resets = handle->resets_begun;
    if (state->discard) return CMD_ERROR_HALTED;
    cmd_flush_gathered_text(module);
    cmd_write_word(module, TTS_BYTE_CLAUSE_END);
    // Runs from 1 to 255 and back to 1, never 0: 254 % 255 + 1 = 255, then 255 % 255 + 1 = 1. It
    // therefore fits the 8-bit field.
    handle->last_sync_number = static_cast<uint8_t>(handle->last_sync_number % 255 + 1);
    const uint8_t number = handle->last_sync_number;
    const uint16_t point[2] = {static_cast<uint16_t>(TTS_SYMBOL_SYNC | 1 << 13), number};
    cmd_write_lts(module, point, 2);
    while (handle->sync_number_heard != number && !ResetSince(module, resets) && !state->halting) {
        handle->sync_done.Wait();
        handle->sync_done.Reset();
    }
    // A reset or halt takes precedence even when the number was heard, so a handler does not go on
    // with work that belongs to discarded text.
    return ResetSince(module, resets) || state->halting ? CMD_ERROR_HALTED : CMD_ERROR_NONE;
}

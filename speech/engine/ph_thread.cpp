// The phonetics thread: reads items from the PH pipe, collects phonemes and symbols into the clause
// buffer, applies the control symbols, and runs each finished clause through the clause stages and the
// frame loop.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "speech/engine/ls_tables.h"
#include "speech/engine/ph_state.h"

namespace {

constexpr uint16_t SYM_PLAIN_SILENCE = 0;
constexpr uint16_t PHONETIC_TAG = 0x1E;
constexpr uint16_t CONTROL_TAG = 0x1F;
// Phones and symbols fill slots 1 to 298. Slot 299 is left for the comma or period that RunPhoneme
// or RunControl adds before it ends a full clause, so the buffer arrays need at least 300 entries.
constexpr int BUFFER_LIMIT = 299;
// From this entry on a plain word boundary becomes a comma, so a long stretch without punctuation
// ends between two words. The cut at BUFFER_LIMIT, which can fall inside a word, is left for text
// with no word boundary in the remaining slots.
constexpr int COMMA_FROM_ENTRY = 275;
// Higher than a mark's position in the buffer can be (at most 299), so a flush up to here covers
// the marks of the whole clause.
constexpr int32_t CLAUSE_DONE_POSITION = 9999;
constexpr uint32_t LOG_PHONEMES = 0x02;
constexpr uint32_t LOG_SYLLABLES = 0x10;

const char SPEAKER_LETTERS[PH_SPEAKERS + 1] = "pbhfdkurwv";

bool LogPhonemes(const PhState* state) {
    return (state->engine->log_flags & LOG_PHONEMES) != 0 || ph_debug_switch(state, 0x002);
}

bool LogSyllables(const PhState* state) {
    return (state->engine->log_flags & LOG_SYLLABLES) != 0 || ph_debug_switch(state, 0x004);
}

void WriteVtmWord(PhState* state, uint16_t word) {
    if (!state->engine->discard) write_pipe(state->engine->vtm_pipe, &word, 1);
}

bool IsBoundary(uint16_t code) {
    return code >= SYM_WORD && code <= SYM_EXCLAIM;
}

bool IsIndex(uint8_t control) {
    return control == CONTROL_INDEX || control == CONTROL_INDEX_REPLY ||
           (control >= CONTROL_INDEX_BOOKMARK && control <= CONTROL_INDEX_STOP);
}

void PrintSwitchList(TtsEngineState* engine) {
    tts_debug_printf(engine, "%s",
                     "PH debug switch description:\n"
                     "2001 -- Incoming PH code      2002 -- log phonemes\n"
                     "2004 -- log syllable          2008 -- log outphone\n"
                     "2010 -- log inton commands    2020 -- not used\n"
                     "2040 -- not used              2080 -- not used\n"
                     "2100 -- not used              2200 -- not used\n"
                     "2400 -- not used              2800 -- no voice output\n");
}

// The index marks queued at each position of the clause buffer, as "[:i value]".
std::vector<std::string> QueuedMarkTexts(PhState* state) {
    // One slot more than the entries need: a mark that arrives after the last entry is queued at
    // position count, and LogClause's loop runs to count inclusive to show it.
    std::vector<std::string> texts(static_cast<size_t>(state->buffer.count) + 1);
    TtsIndexMarkList& list = state->engine->index_marks;
    std::lock_guard lock(list.lock);
    for (const TtsIndexMark& mark : list.marks)
        if (mark.position >= 0 && mark.position < static_cast<int32_t>(texts.size()))
            texts[static_cast<size_t>(mark.position)] += "[:i " + std::to_string(mark.value) + "]";
    return texts;
}

void LogClause(PhState* state) {
    const PhClauseBuffer& b = state->buffer;
    const std::vector<std::string> marks = QueuedMarkTexts(state);
    std::string text, line;
    for (int i = 1; i <= b.count; ++i) {
        std::string entry = marks[static_cast<size_t>(i)];
        if (i < b.count) entry += ph_entry_text(b.code[i]);
        if (i < b.count && b.code[i] == SYM_PLAIN_SILENCE && (b.user_duration[i] || b.user_pitch[i]))
            entry += "<0,0>\n";
        else if (i < b.count && (b.user_duration[i] || b.user_pitch[i]))
            entry += "<" + std::to_string(b.user_duration[i]) + "," + std::to_string(b.user_pitch[i]) + ">";
        // Wraps at 72 characters between entries; an entry with its marks and numbers is not
        // split.
        if (line.size() + entry.size() > 72) {
            text += line + "\n";
            line.clear();
        }
        line += entry;
    }
    ph_write_log(state, text + line + "\n");
}

// Logs the argument as received, before RunControl limits it: a rate of 700 shows as ":ra 700"
// while 600 is set. Controls without a text here leave the log untouched.
void LogCommand(PhState* state, uint8_t control, const uint16_t* args) {
    if (!LogPhonemes(state)) return;
    char text[48] = {};
    int16_t value = static_cast<int16_t>(args[0]);
    switch (control) {
        case CONTROL_RATE:
            std::snprintf(text, sizeof text, ":ra %d\n", value);
            break;
        case CONTROL_CPAUSE:
            std::snprintf(text, sizeof text, ":cp %d\n", value);
            break;
        case CONTROL_PPAUSE:
            std::snprintf(text, sizeof text, ":pp %d\n", value);
            break;
        case CONTROL_NEW_SPEAKER:
            std::snprintf(text, sizeof text, ":n%c\n", SPEAKER_LETTERS[args[0] > 9 ? 1 : args[0]]);
            break;
        case CONTROL_NEW_PARAM:
            std::snprintf(text, sizeof text, ":dv %s %d\n", tts_voice_param_name(args[0]),
                          static_cast<int16_t>(args[1]));
            break;
        case CONTROL_SAVE:
            std::snprintf(text, sizeof text, ":dv save\n");
            break;
        default:
            return;
    }
    ph_write_log(state, text);
}

// The low limit is in milliseconds too, and may be negative to shorten the built-in pause: -40 ms
// gives -400 >> 6 = -7 frames, -380 ms gives -60.
int ClampPause(int ms, int low) {
    return ph_ms_to_frames(std::clamp(ms, low, 30000));
}

// Ends the one-clause life of a pitch change. The derived speaker values must be computed again
// after the average pitch is put back, or the next clause would keep the changed ones.
void UndoPitchChange(PhState* state) {
    if (!state->pitch_change_pending) return;
    state->speaker[VP_AP] = state->saved_average_pitch;
    state->pitch_change_pending = false;
    ph_derive_speaker_values(state);
}

// The clause gathered before a reset is dropped unheard.
void DropClause(PhState* state) {
    UndoPitchChange(state);
    ph_reset_buffer(state);
}

// Does not check for room; callers keep count within BUFFER_LIMIT. Afterwards last is the new
// entry and count the next free slot. Boundaries stronger than SYM_PHRASE leave last_boundary as
// it was.
void StoreEntry(PhState* state, uint16_t code, int16_t duration, int16_t pitch) {
    PhClauseBuffer& b = state->buffer;
    b.code[b.count] = code;
    b.user_duration[b.count] = duration;
    b.user_pitch[b.count] = pitch;
    b.form_class[b.count] = state->word_form_class;
    b.last = b.count++;
    if (IsBoundary(code) && code <= SYM_PHRASE) b.last_boundary = code;
}

// Client changes waiting for this thread; each ends the clause before it applies.
void ApplyClientRequests(PhState* state) {
    PhClientRequests* r = state->requests;
    if (!r || r->pending == 0) return;
    // The clause gathered so far is spoken with the old settings before the caller reads the new
    // value.
    auto take = [&](uint32_t bit) {
        if ((r->pending & bit) == 0) return false;
        ph_end_clause(state);
        r->pending &= ~bit;
        return true;
    };
    // The absolute rate goes before the step, so when both wait, 200 with a step of 20 gives 220.
    if (take(TTS_REQUEST_RATE)) state->rate = std::clamp<int>(r->rate, 50, 600);
    if (take(TTS_REQUEST_RATE_STEP)) state->rate = std::clamp<int>(state->rate + r->rate_step, 50, 600);
    if (take(TTS_REQUEST_SPEAKER)) ph_load_speaker(state, r->speaker);
    if (take(TTS_REQUEST_COMMA_PAUSE)) state->comma_pause = ClampPause(r->comma_pause_ms, -40);
    if (take(TTS_REQUEST_PERIOD_PAUSE)) state->period_pause = ClampPause(r->period_pause_ms, -380);
}

void TakeFormClass(PhState* state, const uint16_t* args) {
    // The mask comes as two words, high half first: 0x0001 and 0x0002 give 0x00010002.
    uint32_t mask = (static_cast<uint32_t>(args[0]) << 16) | args[1];
    state->word_form_class = mask;
    state->buffer.form_class[state->buffer.count] = mask;
    if ((mask & FC_VERB) == 0) return;
    // The flag is true just while the clause has exactly one verb and that verb is a function
    // word; a second verb clears it.
    if (++state->verb_count == 1)
        state->first_verb_is_function = (mask & FC_FUNC) != 0;
    else
        state->first_verb_is_function = false;
}

void ApplyMode(PhState* state, uint16_t operation, uint16_t value) {
    state->mode_bits = tts_changed_mode_word(state->mode_bits, operation, value);
    if (operation == TTS_MODE_SAY) state->say_mode = value;
}

void RunControl(PhState* state, uint8_t control, const uint16_t* args, int arguments) {
    // Text already gathered is closed with a period and spoken first, so a command acts on what
    // follows it. The command is logged after that, which keeps the log in spoken order.
    if (state->buffer.count > 1) {
        StoreEntry(state, SYM_PERIOD, 0, 0);
        ph_end_clause(state);
    }
    LogCommand(state, control, args);
    int16_t value = static_cast<int16_t>(args[0]);
    switch (control) {
        case CONTROL_RATE:
            state->rate = std::clamp<int>(value, 75, 600);
            break;
        case CONTROL_CPAUSE:
            state->comma_pause = ClampPause(value, -40);
            break;
        case CONTROL_PPAUSE:
            state->period_pause = ClampPause(value, -380);
            break;
        case CONTROL_LAST_VOICE:
            state->last_voice = true;
            break;
        case CONTROL_MODE:
            if (arguments >= 2) ApplyMode(state, args[0], args[1]);
            break;
        case CONTROL_NEW_SPEAKER:
            ph_load_speaker(state, args[0] > 9 ? 1 : args[0]);
            break;
        case CONTROL_NEW_PARAM:
            if (arguments >= 2) ph_set_voice_param(state, args[0], static_cast<int16_t>(args[1]));
            break;
        case CONTROL_SAVE:
            ph_save_speaker(state);
            break;
        case CONTROL_PITCH_CHANGE:
            // A second change before the clause ends is ignored. With an average of 120 and a
            // change of +20 the clause gets 140 and 120 is saved; saving again here would keep 140
            // as the value to return to.
            if (state->pitch_change_pending) break;
            state->saved_average_pitch = state->speaker[VP_AP];
            state->speaker[VP_AP] = static_cast<int16_t>(state->speaker[VP_AP] + (arguments ? value : 0));
            state->pitch_change_pending = true;
            ph_derive_speaker_values(state);
            break;
        default:
            break;
    }
}

// A boundary after a boundary: the stronger one stays.
void MergeBoundary(PhState* state, uint16_t code) {
    // Code order serves as strength. On an empty buffer last is entry 0, the comma set by
    // ph_reset_buffer, so a leading word boundary vanishes into it, while a leading period
    // replaces it without making the clause count as filled.
    PhClauseBuffer& b = state->buffer;
    uint16_t stored = b.code[b.last];
    if (code == SYM_PHRASE && (stored == SYM_LEFT_PAREN || stored == SYM_PHRASE)) return;
    if (code <= stored) return;
    b.code[b.last] = code;
    if (code <= SYM_PHRASE) b.last_boundary = code;
}

void RunPhoneme(PhState* state, uint16_t code, const uint16_t* args, int arguments) {
    PhClauseBuffer& b = state->buffer;
    // A second untimed silence in a row adds nothing. One with a duration or pitch of its own is
    // kept, and entry 0 is not compared.
    if (code == SYM_PLAIN_SILENCE && arguments == 0 && b.code[b.last] == SYM_PLAIN_SILENCE && b.last > 0)
        return;
    if (b.count >= BUFFER_LIMIT) {
        StoreEntry(state, SYM_COMMA, 0, 0);
        ph_end_clause(state);
    }
    if (code == SYM_WORD && b.count >= COMMA_FROM_ENTRY) code = SYM_COMMA;
    // An entry with user values is stored as it stands: it returns before both the merging of
    // boundaries and the clause-end test below.
    if (arguments > 0) {
        StoreEntry(state, code, static_cast<int16_t>(args[0]),
                   arguments > 1 ? static_cast<int16_t>(args[1]) : 0);
        return;
    }
    if (IsBoundary(code) && IsBoundary(b.code[b.last])) {
        MergeBoundary(state, code);
    } else {
        StoreEntry(state, code, 0, 0);
    }
    // Tests the incoming code, not the stored one, so a closing symbol ends the clause even after
    // it was merged into an earlier boundary.
    if (code >= SYM_COMMA && code <= SYM_EXCLAIM) ph_end_clause(state);
}

void PrintItem(TtsEngineState* engine, const uint16_t* item, int arguments) {
    uint16_t head = item[0];
    uint16_t code = head & 0xFF;
    if (((head >> 8) & 0x1F) == CONTROL_TAG) {
        tts_debug_printf(engine, "\n(*%d-%d--%d)", code, head >> 8, arguments);
    } else {
        // The added space guarantees a second character for names of one letter, since two are
        // printed.
        std::string name = ph_entry_text(code) + " ";
        tts_debug_printf(engine, "\n(%d-%d--%d-%c%c)", code, head >> 8, arguments, name[0], name[1]);
    }
    for (int i = 1; i <= arguments; ++i)
        tts_debug_printf(engine, "\n(#%u[0x%x])", item[i], item[i]);
}

}  // namespace

std::string ph_entry_text(uint16_t code) {
    if (code < LS_PHONEME_COUNT) return ls_phoneme_name(code);
    // Character k belongs to code SYM_TILDE + k, so the string must follow the order and number of
    // the symbol codes.
    static const char SYMBOLS[] = "~=`'\"/\\/-*# ();,.?!+^";
    if (code >= SYM_TILDE && code <= SYM_CARET) return std::string(1, SYMBOLS[code - SYM_TILDE]);
    return "?";
}

// Writes a log text to the engine's log file (when open) and, with the debug switch, to the console.
void ph_write_log(PhState* state, const std::string& text) {
    if (ph_debug_switch(state, 0x002)) tts_debug_printf(state->engine, "%s", text.c_str());
    if (!state->handle) return;
    std::lock_guard lock(state->handle->log_lock);
    if (state->handle->log_file && std::fputs(text.c_str(), state->handle->log_file) < 0)
        ReportTtsError(state->handle, TTS_ERROR_LOG_FILE, 0);
}

// The top digit 2 addresses the switches to this stage: 0x2005 turns on bits 0x001 and 0x004,
// while 0x1005 turns on none here.
bool ph_debug_switch(const PhState* state, uint32_t bit) {
    uint32_t word = state->engine->debug_word;
    return (word & 0xF000) == 0x2000 && (word & bit) != 0;
}

// A frame is 6.4 ms. The shift rounds down, so 100 ms gives 1000 >> 6 = 15 frames, and negative
// values move away from zero.
int ph_ms_to_frames(int ms) {
    return (ms * 10) >> 6;
}

// Returns the number of arguments, or -1 when the input has ended. Packets that are skipped do not
// reach the caller.
int ph_read_item(PhState* state, uint16_t item[4]) {
    TtsEngineState* engine = state->engine;
    for (;;) {
        uint32_t length = ReadStageInput(engine, engine->ph_pipe, item, PIPE_PACKET, &state->busy);
        if (length == 0) return -1;
        // The request is taken once, after the read and before the new item is handled, so the old
        // clause is dropped and the item starts a fresh one.
        if (engine->ph_reset_request.exchange(false)) DropClause(state);
        uint16_t code = item[0] & 0xFF;
        bool reserved = ((item[0] >> 8) & 0x1F) == PHONETIC_TAG && code >= 121 && code <= 129;
        if (reserved) continue;
        item[0] &= static_cast<uint16_t>(~0x6000);
        int arguments = static_cast<int>(length) - 1;
        // While discarding, packets are thrown away until one holds a sync, in its head or among
        // its arguments; that packet is cut down to a bare sync without arguments.
        if (engine->discard) {
            bool sync = item[0] == TTS_SYMBOL_SYNC;
            for (int i = 1; i <= arguments; ++i)
                sync = sync || item[i] == TTS_SYMBOL_SYNC;
            if (!sync) continue;
            item[0] = TTS_SYMBOL_SYNC;
            return 0;
        }
        if (ph_debug_switch(state, 0x001)) PrintItem(state->engine, item, arguments);
        return arguments;
    }
}

void ph_reset_buffer(PhState* state) {
    PhClauseBuffer& b = state->buffer;
    // Entry 0 is a permanent comma, so code[last] can be read on an empty buffer and a count above
    // 1 means there is something to speak.
    b.count = 1;
    b.last = 0;
    b.code[0] = SYM_COMMA;
    b.user_duration[0] = 0;
    b.user_pitch[0] = 0;
    b.form_class[0] = 0;
    b.last_boundary = SYM_COMMA;
    b.paren_count = 0;
    state->verb_count = 0;
    state->first_verb_is_function = false;
}

void ph_end_clause(PhState* state) {
    TtsEngineState* engine = state->engine;
    if (state->buffer.count > 1 && !engine->discard) {
        // Logging comes before speaking because ph_speak_syllables overwrites the buffer with one
        // syllable after another.
        if (LogPhonemes(state)) LogClause(state);
        if (LogSyllables(state)) ph_log_syllables(state);
        if (state->say_mode == TTS_SAY_SYLLABLE)
            ph_speak_syllables(state);
        else
            ph_process_clause(state);
    }
    UndoPitchChange(state);
    // Tested again because discarding can begin while the clause is being spoken. Marks are
    // flushed and the clause end is sent even for an empty clause.
    if (!engine->discard)
        ph_flush_due_index_marks(&engine->index_marks, CLAUSE_DONE_POSITION, engine->vtm_pipe);
    ph_reset_buffer(state);
    if (!ph_debug_switch(state, 0x800)) WriteVtmWord(state, VTM_PACKET_CLAUSE_END);
}

void ph_handle_item(PhState* state, const uint16_t* item, int arguments) {
    uint16_t head = item[0] & 0x1FFF;
    // Handlers read up to three arguments; the ones the item lacks read as zero.
    arguments = std::clamp(arguments, 0, 3);
    uint16_t padded[3] = {};
    std::copy(item + 1, item + 1 + arguments, padded);
    const uint16_t* args = padded;
    if (state->engine->discard) {
        ph_end_clause(state);
        if (head != TTS_SYMBOL_SYNC) return;
    }
    auto code = static_cast<uint8_t>(head & 0xFF);
    bool control = (head >> 8) == CONTROL_TAG;
    if (control && (code == CONTROL_SYNC || code == CONTROL_CNTRLK)) {
        ph_end_clause(state);
        // The number travels in the high byte of the word: sync 5 adds 0x0500. The clause end
        // before it keeps the sync behind the speech it follows.
        const uint16_t number = code == CONTROL_SYNC ? args[0] & 0xFF : 0;
        WriteVtmWord(state, static_cast<uint16_t>(VTM_PACKET_SYNC | number << 8));
        return;
    }
    ApplyClientRequests(state);
    if (!control && code == SYM_CARET && arguments == 0) {
        state->clause.caret = true;
        if (LogPhonemes(state)) ph_write_log(state, " sp ");
        return;
    }
    if (control && IsIndex(code)) {
        // The mark takes the position of the next entry to be stored and does not end the clause.
        ph_add_index_mark(&state->engine->index_marks, head, args[0], args[1], state->buffer.count);
        return;
    }
    state->buffer.form_class[state->buffer.count] = state->word_form_class;
    if (control && code == CONTROL_FORM_CLASS) {
        if (arguments >= 2) TakeFormClass(state, args);
        return;
    }
    if (control) {
        RunControl(state, code, args, arguments);
        return;
    }
    // Items with another tag or an unknown code are dropped without effect.
    if ((head >> 8) == PHONETIC_TAG && (code < LS_PHONEME_COUNT || (code >= SYM_TILDE && code <= SYM_CARET)))
        RunPhoneme(state, code, args, arguments);
}

void ph_start(PhState* state) {
    state->rate = PH_DEFAULT_RATE;
    state->pitch_change_pending = false;
    ph_reset_buffer(state);
    ph_load_speaker(state, 0);
    ph_save_speaker(state);
}

void ph_main_loop(PhState* state) {
    ph_start(state);
    for (;;) {
        // The word is cleared after the list is printed; left in place it would print again on the
        // next turn and act as every switch at once.
        if (state->engine->debug_word == 0x2FFF) {
            PrintSwitchList(state->engine);
            state->engine->debug_word = 0;
        }
        uint16_t item[4] = {};
        int arguments = ph_read_item(state, item);
        if (arguments < 0) return;
        ph_handle_item(state, item, arguments);
    }
}

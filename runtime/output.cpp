// The output dispatcher.
#include "runtime/output.h"

#include <cstring>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/upcalls.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/typedchar.h"
#include "runtime/wordend.h"
#include "screen/Editor.h"
#include "speech/speech.h"
#include "vocab/datalog.h"
#include "vocab/masking.h"
#include "vocab/orvndl.h"
#include "vocab/wpdbase.h"

namespace {

constexpr int ECHO_CHARACTERS = 0x01;
constexpr int LOG_LINE_SIZE = 256;

// A scratch buffer collecting characters until it is flushed.
class CChunk {
public:
    CChunk(int tag, int size, int flushAt) : m_buffer(AllocBuffer(tag, size)), m_flushAt(flushAt) {}
    ~CChunk() { FreeBuffer(&m_buffer); }
    CChunk(const CChunk&) = delete;
    CChunk& operator=(const CChunk&) = delete;

    void Append(int c) { m_buffer[m_length++] = char(c); }
    bool bIsEmpty() const { return m_length == 0; }
    bool bIsFull() const { return m_length >= m_flushAt; }
    // The text so far (terminated), and the chunk emptied for the next one.
    char* Take() {
        m_buffer[m_length] = 0;
        m_length = 0;
        return m_buffer;
    }

private:
    char* m_buffer;
    int m_flushAt;
    int m_length = 0;
};

// One playback: the chunks and the log line of one OutputText call.
class CPlayback {
public:
    CPlayback(int length, int bFinal) : m_bSingleTyped(length == 1 && bFinal) {}

    void FlushEditor() {
        if (m_editor.bIsEmpty()) return;
        if (m_bFirstFlush) crntedit->MarkSelectionStart();
        m_bFirstFlush = false;
        crntedit->InsertText(m_editor.Take());
    }
    void FlushReview() {
        if (m_review.bIsEmpty()) return;
        const char* text = m_review.Take();
        if (output_pending && AppendToOutput(text) < 0) output_pending = 0;
    }
    void FlushAll() {
        FlushEditor();
        FlushReview();
    }
    void PlayCharacter(int c);
    // The data-log line (terminated), empty when nothing was logged.
    char* TakeLogLine() { return m_log.Take(); }

private:
    void Speak(int c);
    void Log(int c) {
        if (!m_log.bIsFull()) m_log.Append(c);
    }

    bool m_bSingleTyped;
    bool m_bFirstFlush = true;
    CChunk m_editor{4, 256, 252};
    CChunk m_review{5, 64, 60};
    CChunk m_log{117, LOG_LINE_SIZE, LOG_LINE_SIZE - 1};
};

void CPlayback::Speak(int c) {
    if (crntedit->GetCharBeforeCaret() == NO_BREAK_SPACE) speech_after_nbsp = 1;
    if (m_bSingleTyped) {
        if (status.SpeakSpell & ECHO_CHARACTERS) SpeakCharacter(c);
    } else if (bIsCommMode() || !(status.SpeakSpell & SPEAK_WORDS)) {
        if (SpeechPutChar(c) < 0) speech_request = 0;
    }
}

void CPlayback::PlayCharacter(int c) {
    c = TranslateTypedChar(c);
    edit_step = 0;
    if (speech_request) Speak(c);
    const bool word_end = !bIsCommMode() && (char_class[uint8_t(c)] & (CC_SEPARATOR | CC_PUNCTUATION));
    if (word_end) {
        // The word goes to the editor before the character that ends it.
        FlushEditor();
        WordEndActions(c);
    }
    if (display_request) {
        m_editor.Append(c);
        if (status.SpCom == SPELL_MODE && c == ' ') {
            FlushEditor();
            EnterCommMode(0, 1);
        }
    }
    if (status.Output && !status.DelayedOutput && output_pending) m_review.Append(c);
    if (global_settings.DataLogging && display_request) Log(c);
    if (m_editor.bIsFull()) FlushEditor();
    if (m_review.bIsFull()) FlushReview();
}

// Learning of a played word for word prediction (in icon-sequence mode with prediction of sequences).
void LearnPlayedWord(char* text) {
    if (std::strcmp(log_tag, "WPR") == 0 || !bIsCommMode() || !status.WpActive || !status.OrvndlPred) return;
    size_t length = std::strlen(text);
    if (length > 0 && text[length - 1] == ' ') text[--length] = 0;
    for (size_t i = 0; i < length; ++i) {
        if (FindModeChar(uint8_t(text[i])) < 0) return;
    }
    wp_picked_addr = GetWordNumber(text);
}

void LogPlayedText(char* line, int length) {
    if (line[0] == 0) return;
    for (char* p = line; *p; ++p) {
        if (*p == '\r' || *p == '\n') *p = ' ';
    }
    if (std::strcmp(log_tag, "PAG") == 0 && length == 1) log_tag = "SPE";
    data_log.AddEvent(line, log_tag);
}

// Ends the text at length when the buffer holds more, so that nothing after it is played.
void TerminateAt(char* text, int length) {
    if (length >= 0 && length < BufferSize(text)) text[length] = 0;
}

}  // namespace

void OutputText(char* text, int length, int bFinal) {
    if (!text) return;
    TerminateAt(text, length);
    page_mask_depth = act_mask_depth = 0;  // a new masking walk for what the text's functions ask
    CPlayback playback(length, bFinal);
    if (key_text_buf) FreeBuffer(&key_text_buf);
    key_text_buf = key_text_pos = text;
    while (key_text_buf && key_text_pos && *key_text_pos) {
        key_text_pos = ParseNextItem(key_text_pos);
        if (fn_code != 0) {
            playback.FlushAll();
            ExecuteFunction(1);
        } else if (fn_lead != 0) {
            playback.PlayCharacter(fn_lead);
        }
    }
    playback.FlushAll();
    if (key_text_buf) {
        LearnPlayedWord(key_text_buf);
        FreeBuffer(&key_text_buf);
    }
    key_text_pos = nullptr;
    if (bFinal) {
        speech_after_nbsp = 0;
        FlushSpeechText(1);
        speech_request = uint8_t(int(status.SpeechOn));
        display_request = 1;
        output_pending = uint8_t(int(status.Output));
    }
    LogPlayedText(playback.TakeLogLine(), length);
}

// The speech front end's text side: gathering characters into words, pronunciation-dictionary words,
// homograph marks, punctuation spacing, cutting the text into blocks, and the other ways text and codes
// enter the queue.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "base/buffer.h"
#include "base/crt.h"
#include "base/io.h"
#include "runtime/typedchar.h"
#include "screen/editcmds.h"
#include "speech/audp.h"
#include "speech/private/speechtext.h"
#include "speech/speech.h"
#include "vocab/dbase.h"

namespace {

// Turns characters into SpeechBlocks for the queue. SpeechPutChar collects a word until another
// character ends it; PutGatheredWord then sends the word, its dictionary text or a marked
// homograph through SpeechPutRaw, which applies the punctuation spacing and fills gather.buffer. A
// full buffer leaves as a partial block, and FlushSpeechText(1) closes the utterance. All of this
// shares the one gather object, so text not yet flushed is joined by whatever is put next.
// Prompts, single characters, codes and raw text build their own blocks and leave gather alone.
constexpr int GATHER_TAG = 146;
constexpr int PROMPT_TAG = 147;
// Text up to this length is copied into the block itself; longer text is passed as a pointer to
// its buffer.
constexpr int INLINE_TEXT_BYTES = 5;
constexpr int MAX_CODES = 6;
constexpr int PROMPT_BUFFER_SIZE = 256;
// Keeps a prompt inside PROMPT_BUFFER_SIZE and its length inside the block's one-byte field.
constexpr int MAX_PROMPT_TEXT = 175;
constexpr int ESC_CHAR = 27;
constexpr int EURO_SIGN = 0x80;

// clang-format off
const char* const homograph_words[] = {
    "abstract", "abuse", "addict", "advocate", "affix", "ally", "alternate", "animate", "annex", "appropriate",
    "arithmetic", "articulate", "associate", "attribute", "august", "bass", "baton", "bow", "close", "combat",
    "combine", "compact", "complex", "compound", "compress", "concert", "conduct", "confederate", "confine",
    "conflict", "conglomerate", "console", "construct", "content", "contest", "contract", "contrast",
    "converse", "convert", "convict", "coordinate", "decrease", "defect", "delegate", "deliberate", "desert",
    "desolate", "diffuse", "digest", "discharge", "discount", "dove", "duplicate", "elaborate", "estimate",
    "excerpt", "excuse", "expatriate", "exploit", "export", "extract", "ferment", "frequent", "geminate",
    "graduate", "guesstimate", "impact", "implant", "import", "imprint", "incense", "incline", "increase",
    "insert", "insult", "interchange", "intimate", "invalid", "just", "kennt", "lead", "live", "minute",
    "miscount", "misprint", "misuse", "moderate", "object", "overrun", "perfect", "permit", "pervert",
    "polish", "postulate", "predicate", "predominate", "present", "proceed", "produce", "progress", "project",
    "protest", "read", "reading", "rebel", "recall", "recap", "recess", "record", "recount", "refill",
    "refresh", "refund", "refuse", "reject", "relapse", "relay", "remake", "rerun", "research", "resume",
    "retake", "rewrite", "segment", "separate", "sow", "subject", "sublet", "subordinate", "survey",
    "suspect", "syndicate", "tear", "torment", "transform", "transplant", "transport", "upset", "use",
    "wind", "wound",
};
// clang-format on
static_assert(std::size(homograph_words) == 141);

// Everything remembered between two calls of SpeechPutChar. The arrays word and upper hold the
// same word and share word_length; upper is the dictionary key, word is what gets spoken.
struct SSpeechGather {
    char* buffer = nullptr;  // GATHER_BUFFER_SIZE bytes; the last one is kept for the terminator
    int length = 0;
    char word[MAX_GATHERED_WORD + 1] = {};
    char upper[MAX_GATHERED_WORD + 2] = {};
    int word_length = 0;
    // Set after a partial block, so that the next block goes out without SB_START.
    bool utterance_in_progress = false;
    // True between "[" and "]", where characters skip word gathering and so meet neither the
    // dictionary nor the homograph marks.
    bool in_command = false;
    // Set by a no-break space and used up by the next word, which then skips the dictionary and,
    // if it is a homograph, gets the alternate pronunciation.
    bool alternate_mark = false;
};
SSpeechGather gather;

// Expects a byte value of 0 to 255 in the Windows-1252 code page; a plain signed char would miss
// the accented letters. 0xD7 and 0xF7 are the multiplication and division signs amid the letters.
bool bIsLetterOrDigit(int ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           (ch >= 0xC0 && ch != 0xD7 && ch != 0xF7) || ch == 0x8A || ch == 0x8C || ch == 0x8E || ch == 0x9A ||
           ch == 0x9C || ch == 0x9E || ch == 0x9F;
}

// Letters, digits, punctuation (the Euro sign among it) and blanks are spoken; anything else is a space.
bool bIsSpeakable(int ch) {
    if (bIsLetterOrDigit(ch)) return true;
    if (ch == ' ' || (ch >= '\t' && ch <= '\r')) return true;
    if (ch > ' ' && ch < 0x7F) return true;  // ASCII punctuation
    return ch == EURO_SIGN || (ch >= 0xA1 && ch <= 0xBF) || ch == 0xD7 || ch == 0xF7 ||
           (ch >= 0x82 && ch <= 0x99 && !bIsLetterOrDigit(ch));
}

bool bIsDigit(int ch) {
    return ch >= '0' && ch <= '9';
}

void EnsureGatherBuffer() {
    if (gather.buffer) return;
    gather.buffer = AllocBuffer(GATHER_TAG, GATHER_BUFFER_SIZE);
    gather.length = 0;
}

// Counts back from 1 for the last byte; -1 means that not so much has been gathered. The cast
// keeps bytes above 127 from turning negative and being taken for that answer.
int LastGathered(int back) {
    return gather.length >= back ? uint8_t(gather.buffer[gather.length - back]) : -1;
}

// Does not check for space. SpeechPutRaw calls MakeRoom after storing, so there is room for one
// byte on the next entry.
void StoreGathered(int ch) {
    gather.buffer[gather.length++] = char(ch);
}

// Room for one more byte: a full buffer goes out as a partial block first.
int MakeRoom() {
    if (gather.length < GATHER_BUFFER_SIZE - 1) return 1;
    return FlushSpeechText(0);
}

// The spacing rule of a character that follows ",", ".", "!", ";" or "?".
int SpaceAfterPunctuation(int ch) {
    const int last = LastGathered(1);
    const bool quote_or_space = ch == ' ' || ch == '\'' || ch == '"';
    // "1,000" stays together, while "a,b" becomes "a, b".
    if (last == ',') return quote_or_space || bIsDigit(ch) ? 0 : ' ';
    if (last == '.' && bIsDigit(ch)) {
        const int before = LastGathered(2);
        if (before >= 0 && before != ' ' && !bIsDigit(before)) {
            // "word.5": the period moves on behind a space, so the digits read as a fraction.
            gather.buffer[gather.length - 1] = ' ';
            return '.';
        }
    }
    // In "..." this asks for a space before the second period, but SpeechPutRaw removes it again
    // because a period is closing punctuation, so the dots stay together.
    if (last == '.' || last == '!' || last == ';' || last == '?') return quote_or_space ? 0 : ' ';
    return 0;
}

bool bIsClosingPunctuation(int ch) {
    // strchr would also match the terminator for 0, hence the test of ch first.
    return ch && std::strchr(",.!:;?", ch) != nullptr;
}

// The word in the pronunciation dictionary: its stored text, put out raw. 0 when not found.
int PutDictionaryWord(int* result) {
    char* stored = nullptr;
    const int length = FetchDbRecord(DICT_AREA, gather.upper, gather.word_length, &stored, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, nullptr);
    if (length <= 0 || !stored) {
        if (stored) FreeBuffer(&stored);
        return 0;
    }
    *result = 1;
    // Raw output keeps the stored text from being looked up again. A queue failure is reported
    // through result, while the return value still says that the word was found.
    for (int i = 0; i < length && stored[i] && *result >= 0; ++i)
        *result = SpeechPutRaw(uint8_t(stored[i]));
    FreeBuffer(&stored);
    return 1;
}

int PutGatheredWord() {
    gather.word[gather.word_length] = 0;
    gather.upper[gather.word_length] = 0;
    int result = 1;
    if (!gather.alternate_mark && PutDictionaryWord(&result)) return result;
    // "lead" goes out as "[:pr pr]lead", or as "[:pr al]lead" after a no-break space.
    if (bIsHomograph(gather.word)) {
        result = SpeechPutRawString(gather.alternate_mark ? "[:pr al]" : "[:pr pr]");
        if (result < 0) return result;
    }
    // Any word uses up the mark, homograph or not.
    gather.alternate_mark = false;
    return SpeechPutRawString(gather.word);
}

// The character that ends a pending word, or -1 when it says nothing.
int MapWordEnd(int ch) {
    if (ch == NO_BREAK_SPACE) return ' ';
    if (ch == ESC_CHAR) return -1;
    // The 0 that FlushSpeechText sends to finish a word becomes a space here.
    return bIsSpeakable(ch) ? ch : ' ';
}

// Unless the main voice command itself selects ":nv", that selection in the text is changed to
// ":np". The length stays the same, so it can be done in place.
void ReplaceNvWithNp(char* text) {
    if (std::strstr(voice_command[0], ":nv")) return;
    for (char* p = std::strstr(text, ":nv"); p; p = std::strstr(p + 3, ":nv"))
        p[2] = 'p';
}

// The abbreviation rule on the gathered text (closed form, a space after a final period when there is room).
void ApplyAbbreviations() {
    gather.buffer[gather.length] = 0;
    if (gather.length == 0 || !MatchAbbreviation(gather.buffer, gather.length, 1)) return;
    // The match may have changed the text, so the length is measured again.
    gather.length = int(std::strlen(gather.buffer));
    if (gather.length > 0 && gather.buffer[gather.length - 1] == '.' &&
        gather.length < GATHER_BUFFER_SIZE - 1)
        StoreGathered(' ');
    gather.buffer[gather.length] = 0;
}

// The prompt text as SpeechPutChar would gather it: dictionary words, homograph marks, no spacing rules.
class CPromptGatherer {
public:
    // Works on its own word and flags, so a prompt can be built while other text is half gathered.
    std::string Gather(const char* text) {
        for (const char* p = text;; ++p) {
            const int ch = uint8_t(*p);
            if (!m_in_command && ch != 0 && FindModeChar(ch) >= 0 && m_word.size() < PROMPT_BUFFER_SIZE - 1) {
                m_word += char(ch);
                continue;
            }
            // The pending word goes out before the character is examined, so a bracket or no-break
            // space affects what follows it, not the word before.
            PutWord();
            if (ch == 0) break;
            if (ch == '[') m_in_command = true;
            if (ch == ']') m_in_command = false;
            if (ch != ESC_CHAR) m_out += ch == NO_BREAK_SPACE || !bIsSpeakable(ch) ? ' ' : char(ch);
            if (ch == NO_BREAK_SPACE) m_alternate = true;
        }
        if (m_out.size() > MAX_PROMPT_TEXT) m_out.resize(MAX_PROMPT_TEXT);
        return m_out;
    }

private:
    void PutWord() {
        if (m_word.empty()) return;
        std::string upper;
        for (char c : m_word)
            upper += char(ToUpperChar(uint8_t(c)));
        char* stored = nullptr;
        const int length = m_alternate
                               ? 0
                               : FetchDbRecord(DICT_AREA, upper.data(), int(upper.size()), &stored, nullptr,
                                               nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (length > 0 && stored) {
            // The stored text ends at its first null byte or at the record length, whichever comes
            // first.
            m_out.append(stored, strnlen(stored, size_t(length)));
        } else {
            if (bIsHomograph(m_word.c_str())) m_out += m_alternate ? "[:pr al]" : "[:pr pr]";
            m_out += m_word;
            m_alternate = false;
        }
        if (stored) FreeBuffer(&stored);
        m_word.clear();
    }

    std::string m_word;
    std::string m_out;
    bool m_in_command = false;
    bool m_alternate = false;
};

}  // namespace

void InitSpeechText() {
    // The buffer must be freed before gather is overwritten, or its pointer would be lost.
    if (gather.buffer) FreeBuffer(&gather.buffer);
    gather = SSpeechGather{};
    EnsureGatherBuffer();
}

void ReleaseSpeechText() {
    if (gather.buffer) FreeBuffer(&gather.buffer);
    gather = SSpeechGather{};
}

// Drops gathered text and a half-finished word without queueing them; the buffer is kept, and the
// next block starts a new utterance.
void ResetSpeechGatherer() {
    gather.in_command = false;
    gather.utterance_in_progress = false;
    gather.word_length = 0;
    gather.length = 0;
}

int bIsHomograph(const char* word) {
    // Compares whole words without regard to case, so "Lead" matches but "leads" does not.
    if (std::strlen(word) > MAX_GATHERED_WORD + 1) return 0;
    for (const char* homograph : homograph_words)
        if (StrCmpNoCase(word, homograph) == 0) return 1;
    return 0;
}

int SpeechPutChar(int ch) {
    ch &= 0xFF;
    EnsureGatherBuffer();
    // A word that has reached MAX_GATHERED_WORD is put out and the character follows it raw, so an
    // overlong word is split without losing anything.
    if (!gather.in_command && ch != 0 && FindModeChar(ch) >= 0 && gather.word_length < MAX_GATHERED_WORD) {
        gather.word[gather.word_length] = char(ch);
        gather.upper[gather.word_length] = char(ToUpperChar(ch));
        ++gather.word_length;
        return 1;
    }
    int result = 1;
    if (gather.word_length > 0) {
        const int end = MapWordEnd(ch);
        result = PutGatheredWord();
        // Cleared before the end character goes out: a vertical tab flushes with bEnd set, and a
        // word still pending would then be spoken twice.
        gather.word_length = 0;
        if (result >= 0 && end >= 0) result = SpeechPutRaw(end);
    } else if (ch != ESC_CHAR && ch != 0) {
        result = SpeechPutRaw(ch == NO_BREAK_SPACE || !bIsSpeakable(ch) ? ' ' : ch);
    }
    if (ch == '[') gather.in_command = true;
    if (ch == ']') gather.in_command = false;
    // Set after the pending word has gone out, so the mark applies to the next word and not to the
    // one before the space.
    if (ch == NO_BREAK_SPACE) gather.alternate_mark = true;
    return result;
}

int SpeechPutString(const char* text) {
    int result = 1;
    for (const char* p = text; *p && result >= 0; ++p)
        result = SpeechPutChar(uint8_t(*p));
    return result;
}

int SpeechPutRaw(int ch) {
    ch &= 0xFF;
    EnsureGatherBuffer();
    if (gather.length > 0) {
        const int space = SpaceAfterPunctuation(ch);
        if (space) {
            StoreGathered(space);
            // The added space may have filled the buffer, and the character itself still needs a
            // byte.
            if (const int room = MakeRoom(); room < 0) return room;
        }
    }
    // The two guillemets are spoken as commas. The spacing above was still decided on the original
    // character.
    if (ch == 171 || ch == 187) ch = ',';
    if (bIsClosingPunctuation(ch)) {
        // "word ," becomes "word,". The period that SpaceAfterPunctuation moves is stored
        // directly, so it keeps the space in front of it.
        while (gather.length > 0 && gather.buffer[gather.length - 1] == ' ')
            --gather.length;
    }
    StoreGathered(ch);
    // A vertical tab ends the utterance and is itself the last byte sent.
    if (ch == '\v') return FlushSpeechText(1);
    return MakeRoom();
}

int SpeechPutRawString(const char* text) {
    int result = 1;
    for (const char* p = text; *p && result >= 0; ++p)
        result = SpeechPutRaw(uint8_t(*p));
    return result;
}

int FlushSpeechText(int bEnd) {
    if (!gather.buffer) {
        EnsureGatherBuffer();
        return 0;
    }
    // A partial flush can come from MakeRoom while PutGatheredWord is still putting the word out,
    // so the pending word is completed at the end of an utterance only.
    if (bEnd && gather.word_length > 0) {
        const int completed = SpeechPutChar(0);
        if (completed < 0) return completed;
    }
    // With nothing gathered but an utterance in progress, the code goes on and queues an empty
    // block, whose SB_END closes the utterance.
    if (gather.length == 0 && !gather.utterance_in_progress) {
        gather.utterance_in_progress = !bEnd;
        return 0;
    }
    gather.buffer[gather.length] = 0;
    ReplaceNvWithNp(gather.buffer);
    ApplyAbbreviations();
    SpeechBlock blk{};
    // A text that fits one block carries both start and end; a longer one has SB_START on its
    // first block and SB_END on its last.
    blk.flags = uint8_t(SB_TEXT | (bEnd ? SB_END : 0) | (gather.utterance_in_progress ? 0 : SB_START));
    blk.len = uint8_t(gather.length);
    // "Yes" plus its closing space is 4 bytes and travels inside the block. "Hello" makes 6, so
    // the buffer itself is handed over and a new one is allocated for the following text.
    if (gather.length > INLINE_TEXT_BYTES) {
        blk.flags |= SB_BUFFER;
        blk.buf.sptr = gather.buffer;
        gather.buffer = nullptr;
        EnsureGatherBuffer();
    } else {
        std::memcpy(blk.blk.ch, gather.buffer, size_t(gather.length));
        std::memset(gather.buffer, 0, GATHER_BUFFER_SIZE);
    }
    // The state is reset before queueing, so a failed call does not leave the old text to be sent
    // again.
    gather.length = 0;
    gather.utterance_in_progress = !bEnd;
    return QueueSpeechBlock(&blk);
}

// Here last is the final character to speak, unlike the end of SpeakTextBuffer, which lies one
// past it.
int SpeakTextRange(const char* first, const char* last) {
    int result = 1;
    for (const char* p = first; p <= last && result >= 0; ++p)
        result = SpeechPutChar(uint8_t(*p));
    if (result >= 0) result = SpeechPutChar(' ');
    if (result < 0) return result;
    return FlushSpeechText(1);
}

int SpeakText(const char* text) {
    if (SpeechPutString(text) < 0) return -1;
    return FlushSpeechText(1);
}

int SpeakTextBuffer(const char* begin, const char* end) {
    int result = 1;
    for (const char* p = begin; p < end && result >= 0; ++p) {
        const int ch = uint8_t(*p);
        if (ch >= 164 && ch <= 167) {
            // Bytes 164 to 167 are skipped together with the 1, 2, 3 or 3 bytes after them. For
            // 165, p moves by 2 and the loop adds 1, so three bytes are passed over in all.
            p += ch == 164 ? 1 : ch == 165 ? 2 : 3;
            continue;
        }
        result = SpeechPutChar(ch);
    }
    if (result < 0) return result;
    return FlushSpeechText(1);
}

// Queues the text as it stands, without dictionary or spacing rules, and cuts it at 255 because
// the length is one byte. The text is not copied here; the block carries the caller's pointer.
int SpeakRawText(char* text) {
    SpeechBlock blk{};
    blk.flags = SB_START | SB_TEXT | SB_BUFFER | SB_END;
    blk.len = uint8_t(std::min<size_t>(std::strlen(text), 255));
    blk.buf.sptr = text;
    return QueueSpeechBlock(&blk);
}

int SpeakCharacter(int ch) {
    ch &= 0xFF;
    // A lone "[" would open a command and a no-break space is a mark, so both count as done
    // without being queued.
    if (ch == '[' || ch == NO_BREAK_SPACE) return 1;
    SpeechBlock blk{};
    blk.flags = SB_START | SB_TEXT | SB_END;
    blk.len = 1;
    blk.blk.ch[0] = char(ch);
    return QueueSpeechBlock(&blk);
}

int SpeakCodes(const void* codes, int numcodes, int kind) {
    // The codes are stored in the block itself, so a larger count is cut to what fits.
    if (!ZEPH_ASSERT(numcodes <= MAX_CODES && "numcodes <= sizeof(spblk.blk.ch)")) numcodes = MAX_CODES;
    SpeechBlock blk{};
    blk.len = uint8_t(numcodes);
    blk.blk.kind = uint8_t(kind);
    std::memcpy(blk.blk.ch, codes, size_t(numcodes));
    return QueueSpeechBlock(&blk);
}

int SpeakPrompt(const char* text) {
    const std::string gathered = CPromptGatherer().Gather(text);
    char* buffer = AllocBuffer(PROMPT_TAG, PROMPT_BUFFER_SIZE);
    std::memcpy(buffer, gathered.data(), gathered.size());
    SpeechBlock blk{};
    blk.flags = SB_START | SB_END | SB_TEXT | SB_BUFFER | SB_PROMPT | SB_PROMPT_VOICE;
    blk.len = uint8_t(gathered.size());
    blk.buf.sptr = buffer;
    // Set before queueing, so that code running during the call already sees the prompt as
    // speaking.
    prompt_speaking = 1;
    const int result = QueueSpeechBlock(&blk);
    // If the block was refused or there is no speech, the prompt is finished here so that nothing
    // waits for its end.
    if (result < 0 || !bIsSpeechAvailable()) {
        prompt_speaking = 0;
        PromptSpeechDone();
    }
    return result;
}

// Moves the amount in front of the currency word, since the sign is written before it. The text
// can grow, so the caller's buffer must hold DECBUF_SIZE bytes.
void ConvertEuroAmounts(char* text) {
    if (!std::strchr(text, char(EURO_SIGN))) return;
    std::string out;
    const char* p = text;
    while (*p) {
        if (uint8_t(*p) != EURO_SIGN) {
            out += *p++;
            continue;
        }
        const char* run = ++p;
        while (bIsDigit(uint8_t(*p)) || *p == ',' || *p == '.')
            ++p;
        const char* run_end = p;
        // In "€5." the run is "5."; its period is given back to the text, which gives "5 Euros.".
        // A sign without digits becomes " Euro".
        if (run_end > run && (run_end[-1] == '.' || run_end[-1] == ',')) --run_end;  // back to the text
        out.append(run, run_end);
        out += run_end > run && bIsDigit(uint8_t(run_end[-1])) ? " Euros" : " Euro";
        p = run_end;
    }
    if (!ZEPH_ASSERT(out.size() < DECBUF_SIZE)) out.resize(DECBUF_SIZE - 1);
    std::memcpy(text, out.c_str(), out.size() + 1);
}

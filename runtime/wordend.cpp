// What happens when a typed word ends.
#include "runtime/wordend.h"

#include <algorithm>
#include <cstring>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/crt.h"
#include "base/msgtext.h"
#include "screen/Editor.h"
#include "screen/editcmds.h"
#include "speech/speech.h"

// Fetches the word before the caret when a separator or punctuation ends it, speaks it if
// speak-words is on, and keeps a copy for the icon tutor. WordEndActions does this on a scratch
// buffer, while abbreviation_pending carries its state from one word end to the next.
int abbreviation_pending = 0;
char* tutor_word = nullptr;

namespace {

constexpr int MAX_END_WORD = 62;

// The word (without what speaking appended to it) for the tutor popup of the next cycle.
void KeepTutorWord(const char* word, int length) {
    if (!tutor_word) tutor_word = AllocBuffer(164, 64);
    std::memset(tutor_word, 0, 64);
    // At most 63 characters are copied, so a zero from the fill above ends the text.
    std::memcpy(tutor_word, word, size_t(std::min(length, 63)));
}

}  // namespace

void WordEndActions(int c) {
    char* word = AllocBuffer(62, 64);
    const int length = crntedit->GetWordBeforeCaret(word, MAX_END_WORD);
    if (length > 0) {
        // A longer word that already ends in punctuation is not spoken here; a single mark is.
        const bool sentence_final = length > 1 && (char_class[uint8_t(word[length - 1])] & CC_PUNCTUATION);
        if (status.SpeechOn && (status.SpeakSpell & SPEAK_WORDS)) {
            if (c == '.' && MatchAbbreviation(word, length, 0)) {
                std::strcat(word, ". ");
                abbreviation_pending = 1;
            } else {
                std::strcat(word, " ");
                if (abbreviation_pending) {
                    // Used up by this word, so the following one is lower-cased again.
                    abbreviation_pending = 0;
                } else {
                    StrLower(word);
                }
                if (!sentence_final) SpeechPutString(word);
            }
        }
        StrLower(word);
        if (status.IconTutor) KeepTutorWord(word, length);
    }
    FreeBuffer(&word);
}

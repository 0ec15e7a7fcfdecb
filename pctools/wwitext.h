// The rules of writing with icons that do not depend on the window: which typed word a separator ends, the
// phrase buffer of automatic phrase handling, the icon display sizes and the menu state of the document
// commands.
//
//     STypedWord typed = ExtractTypedWord(text, caret, ' ', marks);   // "want " from "I want|"
//     CPhraseBuffer phrases;
//     phrases.Add(typed.word, typed.start);
//     for (const SPhraseCandidate& c : phrases.Candidates()) ...       // longest phrase first
//
// Texts are Windows-1252, positions are character positions of the document (a picture is one character).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How far before the caret a typed word may begin, and the most text taken.
constexpr int TYPED_WORD_REACH = 25;
constexpr int TYPED_TEXT_MAX = 256;
// Automatic phrase handling keeps this many words of at most PHRASE_WORD_MAX characters.
constexpr int PHRASE_MAX_WORDS = 5;
constexpr int PHRASE_WORD_MAX = 41;

// The phrase marks set by F6 (start) and F7 (end); -1 when unset.
struct SPhraseMarks {
    int start = -1;
    int end = -1;
};

// The word a typed separator ends.
struct STypedWord {
    bool found = false;
    std::string word;            // the word with the separator appended (CR and LF as a blank)
    int start = 0;               // position of its first character
    bool marked_phrase = false;  // the text between the phrase marks (phrase handling off for this step)
};

// text is the document's text from position offset on (it must reach back TYPED_WORD_REACH characters
// before the caret, or to the phrase marks); the separator has not been inserted yet at caret. Both marks
// set: the
// marked text (the caller clears the marks). Only the start mark set: nothing. Otherwise the word after the
// last separator of the text from TYPED_WORD_REACH characters before the caret; nothing when a separator
// lies directly before the caret, or when no separator precedes the word and the text taken does not begin
// at the start of the document.
STypedWord ExtractTypedWord(std::string_view text, int caret, uint8_t separator, const SPhraseMarks& marks,
                            int offset = 0);

struct SPhraseCandidate {
    std::string text;    // the words joined by blanks, the last one with its separator
    int start = 0;       // where the first word begins
    int first_word = 0;  // index of its first word in the buffer
};

// The last words typed and where each begins.
class CPhraseBuffer {
public:
    // A word (with its separator) typed at start. A word at the same place as the last one replaces it when
    // it differs (case-insensitively) and is not stored again when it does not; a word before the last one
    // empties the buffer first. The sixth word drops the oldest.
    void Add(const std::string& word, int start);
    // The phrases from word j to the last, j = 0 (the longest) upward.
    std::vector<SPhraseCandidate> Candidates() const;
    // Keeps only the words from first_word on (the phrase just written).
    void KeepFrom(int first_word);
    void Clear();
    int Count() const { return int(m_words.size()); }
    const std::vector<std::string>& Words() const { return m_words; }

private:
    std::vector<std::string> m_words;
    std::vector<int> m_starts;
};

// ---- Icon display sizes ----

struct SIconSize {
    int locations;  // the key layout whose key size is drawn
    double scale;
    const char* inches;
    const char* inches_with_key;
    const char* millimetres;
    const char* millimetres_with_key;
};
constexpr int ICON_SIZE_COUNT = 11;
// Sizes above 10 count as 10, below 0 as 0.
const SIconSize& GetIconSize(int size);
// The text the dialogs show for a size: inches on a US English PC, else millimetres.
std::string IconSizeText(int size, bool us_english, bool key_background);

// ---- Key details ----

// Where the details of a key of a read-only document open: their left edge, top and the width their text
// may take.
struct SKeyDetailsPlace {
    int left = 0;
    int top = 0;
    int width = 0;
};
// x, y: where the key's picture begins in the window; key_width: the width of a key of the document's
// layout; text_width: the details' widest line. At the picture, the text wrapped to end before the window's
// right edge; for a picture at or past that edge, left of the key.
SKeyDetailsPlace PlaceKeyDetails(int x, int y, int key_width, int text_width, int window_width);

// ---- Menu state ----

// The window's state as the menu bar sees it.
struct SDocumentMenuInput {
    bool window_exists = false;
    bool shown = false;
    bool writable = false;  // not a read-only information document
    bool device_menu_open = false;
    bool has_recording = false;  // the sound list holds an entry
};
// Whether a command is enabled: 32720 while a window exists; Save, Save and Open and Find Next only while
// shown; the edit commands 32707 to 32714 while a writable document is shown; Play WAV File while shown
// with a recording; the user and set-up keys (40004, 40005, 40010, 40006) only while the window is hidden and
// no device menu is open.
bool bIsDocumentCommandEnabled(int command, const SDocumentMenuInput& state);

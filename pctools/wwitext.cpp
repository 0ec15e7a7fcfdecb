// Writing with icons: typed words, the phrase buffer, icon sizes and the document commands' menu state.
#include "pctools/wwitext.h"

#include <algorithm>

#include "base/crt.h"
#include "pctools/wwisearch.h"

namespace {

// Finds the word just typed, gathers such words into phrases, and answers questions about icon
// sizes, the place of key details and menu state. ExtractTypedWord gives a word with its separator
// and its start in the document, which is the form CPhraseBuffer::Add takes. Candidates offers the
// phrases that end on the newest word, and KeepFrom drops the words before a chosen one. Only
// CPhraseBuffer holds state; the other functions work from their arguments and a constant table.
bool bIsWordBreak(uint8_t c) {
    return bIsWordSeparator(c);
}

bool bEqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToLowerChar(uint8_t(a[i])) != ToLowerChar(uint8_t(b[i]))) return false;
    return true;
}

// The word without its separator.
std::string_view Bare(std::string_view word) {
    while (!word.empty() && bIsWordSeparator(uint8_t(word.back())))
        word.remove_suffix(1);
    return word;
}

const SIconSize icon_sizes[ICON_SIZE_COUNT] = {
    {5, 0.53, "0.29 in", "0.35 in", "7.37 mm", "8.89 mm"},
    {5, 0.7, "0.39 in", "0.47 in", "9.91 mm", "11.94 mm"},
    {5, 0.85, "0.47 in", "0.57 in", "11.94 mm", "14.48 mm"},
    {5, 1.0, "0.55 in", "0.68 in", "13.97 mm", "17.27 mm"},
    {1, 0.8, "0.61 in", "0.71 in", "15.49 mm", "18.03 mm"},
    {1, 1.0, "0.77 in", "0.90 in", "19.56 mm", "22.86 mm"},
    {2, 0.56, "0.85 in", "1.11 in", "21.59 mm", "28.19 mm"},
    {2, 0.67, "1.03 in", "1.33 in", "26.16 mm", "33.78 mm"},
    {2, 0.78, "1.20 in", "1.55 in", "30.48 mm", "39.37 mm"},
    {2, 0.89, "1.36 in", "1.77 in", "34.54 mm", "44.96 mm"},
    {2, 1.0, "1.54 in", "2.00 in", "39.12 mm", "50.8 mm"},
};

}  // namespace

STypedWord ExtractTypedWord(std::string_view text, int caret, uint8_t separator, const SPhraseMarks& marks,
                            int offset) {
    STypedWord typed;
    const int end_of_text = offset + int(text.size());
    const auto at = [&](int position) { return text.substr(size_t(position - offset)); };
    caret = std::clamp(caret, offset, end_of_text);
    const char appended = separator == '\r' || separator == '\n' ? ' ' : char(separator);
    if (marks.start >= 0 && marks.end >= 0) {
        // The marks may come in either order: 9 and 4 give the range 4 to 9. Clamping keeps both
        // inside the text at hand, and a range left empty gives no word.
        const int from = std::clamp(std::min(marks.start, marks.end), offset, end_of_text);
        const int to = std::clamp(std::max(marks.start, marks.end), offset, end_of_text);
        if (to <= from) return typed;
        typed.found = true;
        typed.marked_phrase = true;
        typed.word = std::string(at(from).substr(0, size_t(to - from))) + appended;
        typed.start = from;
        return typed;
    }
    // With only the start marked the phrase is still open, so no single word is taken from it.
    if (marks.start >= 0) return typed;
    const int from = std::max(offset, caret - TYPED_WORD_REACH);
    const std::string_view taken = at(from).substr(0, size_t(std::min(caret - from, TYPED_TEXT_MAX)));
    if (taken.empty() || bIsWordBreak(uint8_t(taken.back()))) return typed;
    size_t begin = taken.size();
    while (begin > 0 && !bIsWordBreak(uint8_t(taken[begin - 1])))
        --begin;
    // The scan reached the edge of the text it took without meeting a break, so the word may have
    // begun earlier. Only at position 0 is that edge surely the start of the word.
    if (begin == 0 && from != 0) return typed;
    typed.found = true;
    typed.word = std::string(taken.substr(begin)) + appended;
    typed.start = from + int(begin);
    return typed;
}

void CPhraseBuffer::Add(const std::string& word, int start) {
    std::string kept = word.substr(0, size_t(PHRASE_WORD_MAX));
    if (!m_words.empty()) {
        // The same start means the same word again. A version that differs only in case or
        // separator keeps the old text; any other replaces it.
        if (start == m_starts.back()) {
            if (!bEqualIgnoringCase(Bare(m_words.back()), Bare(kept))) m_words.back() = kept;
            return;
        }
        // A start before the last one means that the caret went back, so the old words no longer
        // lead up to this one. The starts in the buffer therefore always rise.
        if (start < m_starts.back()) Clear();
    }
    // A full buffer loses its oldest word. Both vectors change together, since an index must mean
    // the same word in each.
    if (int(m_words.size()) == PHRASE_MAX_WORDS) {
        m_words.erase(m_words.begin());
        m_starts.erase(m_starts.begin());
    }
    m_words.push_back(kept);
    m_starts.push_back(start);
}

std::vector<SPhraseCandidate> CPhraseBuffer::Candidates() const {
    std::vector<SPhraseCandidate> candidates;
    for (size_t j = 0; j < m_words.size(); ++j) {
        SPhraseCandidate candidate;
        for (size_t k = j; k < m_words.size(); ++k) {
            // Inner words lose their separators and are joined by one space; the last keeps what
            // was typed after it.
            if (k + 1 < m_words.size()) {
                candidate.text += std::string(Bare(m_words[k])) + " ";
            } else {
                candidate.text += m_words[k];
            }
        }
        candidate.start = m_starts[j];
        candidate.first_word = int(j);
        candidates.push_back(candidate);
    }
    return candidates;
}

void CPhraseBuffer::KeepFrom(int first_word) {
    first_word = std::clamp(first_word, 0, int(m_words.size()));
    m_words.erase(m_words.begin(), m_words.begin() + first_word);
    m_starts.erase(m_starts.begin(), m_starts.begin() + first_word);
}

void CPhraseBuffer::Clear() {
    m_words.clear();
    m_starts.clear();
}

const SIconSize& GetIconSize(int size) {
    return icon_sizes[std::clamp(size, 0, ICON_SIZE_COUNT - 1)];
}

std::string IconSizeText(int size, bool us_english, bool key_background) {
    const SIconSize& entry = GetIconSize(size);
    if (us_english) return key_background ? entry.inches_with_key : entry.inches;
    return key_background ? entry.millimetres_with_key : entry.millimetres;
}

SKeyDetailsPlace PlaceKeyDetails(int x, int y, int key_width, int text_width, int window_width) {
    constexpr int KEY_GAP_PX = 4;
    constexpr int POPUP_GAP_PX = 8;
    // Left of the window's edge the width is cut to what remains: x 700 in a window of 800 leaves
    // at most 99. At x 799 nothing remains, and the width becomes 1.
    if (x < window_width) return {x, y, std::max(1, std::min(text_width, window_width - 1 - x))};
    const int key_left = x - key_width - KEY_GAP_PX;
    // Otherwise the text goes to the left of the key. With x 800, key width 60 and text width 200,
    // the key begins at 736 and the text at 528; the place never falls below 0.
    return {std::max(0, key_left - text_width - POPUP_GAP_PX), y, std::max(1, text_width)};
}

bool bIsDocumentCommandEnabled(int command, const SDocumentMenuInput& state) {
    switch (command) {
        case 32720:
            return state.window_exists;
        case 32702:
        case 32703:
        case 32714:
            return state.window_exists && state.shown;
        case 32706:
            return state.window_exists && state.shown && state.has_recording;
        case 40004:
        case 40005:
        case 40010:
        case 40006:
            // These are the reverse of the cases above: they work only while no document is shown
            // and the device menu is closed.
            return !(state.window_exists && state.shown) && !state.device_menu_open;
        default:
            break;
    }
    // These seven commands also need a writable document. A command not named here stays enabled.
    if (command >= 32707 && command <= 32713) return state.window_exists && state.shown && state.writable;
    return true;
}

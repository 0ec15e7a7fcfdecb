// Stand-in until the text editor lands.
#include "standins/editor.h"

#include <algorithm>
#include <cstring>

// Edits a string of plain bytes at a caret, with a mark for where the last selection began. Caret
// and mark are byte offsets into m_text.
CEditor workspace;
CEditor* crntedit = &workspace;

void InitEditors(int) {
    // Assigning in place resets text, caret, mark and the m_inserted log, yet keeps the object's
    // address valid.
    workspace = CEditor();
    crntedit = &workspace;
}
void DestroyEditors() {}

int MatchAbbreviation(const char* word) {
    return std::strcmp(word, "Mr") == 0 || std::strcmp(word, "Dr") == 0 ? 1 : 0;
}

int CEditor::InsertText(const char* text) {
    const std::string inserted(text);
    m_text.insert(size_t(m_iCaretLoc), inserted);
    m_iCaretLoc += int(inserted.size());
    // The log only grows here; deletions and ClearText leave it alone.
    m_inserted += inserted;
    return 1;
}

int CEditor::DeleteCharacter() {
    if (m_iCaretLoc == 0) return 0;
    m_text.erase(size_t(--m_iCaretLoc), 1);
    return 1;
}

int CEditor::DeleteLastSelection() {
    // A mark at or after the caret deletes nothing and stays set.
    if (m_mark < 0 || m_mark >= m_iCaretLoc) return 0;
    m_text.erase(size_t(m_mark), size_t(m_iCaretLoc - m_mark));
    m_iCaretLoc = m_mark;
    m_mark = -1;
    return 1;
}

void CEditor::ClearText() {
    m_text.clear();
    m_iCaretLoc = 0;
    m_mark = -1;
}

void CEditor::SetSelection(int, int iEnd) {
    // A negative end means the end of the text.
    m_iCaretLoc = iEnd < 0 ? iTextLen() : std::min(iEnd, iTextLen());
}

int CEditor::GetCharBeforeCaret() const {
    // The cast keeps bytes above 127 from turning negative.
    return m_iCaretLoc > 0 ? static_cast<unsigned char>(m_text[size_t(m_iCaretLoc - 1)]) : 0;
}

int CEditor::GetWordBeforeCaret(char* word, int max_len) const {
    int start = m_iCaretLoc;
    while (start > 0 && m_text[size_t(start - 1)] != ' ' && m_iCaretLoc - start < max_len)
        --start;
    const int length = m_iCaretLoc - start;
    std::memcpy(word, m_text.data() + start, size_t(length));
    word[length] = 0;
    return length;
}

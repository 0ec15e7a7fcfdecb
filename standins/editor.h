// Stand-in until the text editor lands.
//
// Keeps the text and the caret so the output and the editing functions can be tested: plain bytes, no line
// breaking, no drawing, no undo. Everything ever inserted is also kept in m_inserted.
#pragma once

#include <string>

class CEditor {
public:
    void ShiftUndoBuffers() { ++m_undoShifts; }
    void Show() { m_visible = true; }
    void Hide() { m_visible = false; }
    bool bIsVisible() const { return m_visible; }
    void SetSelectionMark(int mark) { m_mark = mark; }
    // The start of the next selection is the caret.
    void MarkSelectionStart() { m_mark = m_iCaretLoc; }

    // Inserts the text at the caret and moves the caret after it; returns 1.
    int InsertText(const char* text);
    // Deletes the character before the caret; 0 when there is none.
    int DeleteCharacter();
    // Deletes from the selection mark to the caret (the last output); 0 when nothing is marked.
    int DeleteLastSelection();
    void ClearText();
    // Moves the caret (clamped to the text).
    void SetSelection(int iBeg, int iEnd);
    // The character before the caret, 0 at the start.
    int GetCharBeforeCaret() const;
    // Copies the word before the caret (at most max_len characters) into word; its length.
    int GetWordBeforeCaret(char* word, int max_len) const;
    char* GetText() { return m_text.data(); }
    int iTextLen() const { return int(m_text.size()); }

    int m_iCaretLoc = 0;
    int m_undoShifts = 0;    // how often the undo buffers were shifted (read by tests)
    std::string m_inserted;  // every text inserted, in order (read by tests)

private:
    bool m_visible = true;
    int m_mark = -1;
    std::string m_text;
};

extern CEditor workspace;
extern CEditor* crntedit;

// 1 when the word is in the abbreviation list (it then keeps its period).
int MatchAbbreviation(const char* word);
void InitEditors(int bClear);
void DestroyEditors();

// Stand-in until the text editor lands.
#pragma once

class CEditor {
public:
    void ShiftUndoBuffers() { ++m_undoShifts; }
    void ClearText() {}
    void Show() { m_visible = true; }
    void Hide() { m_visible = false; }
    bool bIsVisible() const { return m_visible; }
    void SetSelectionMark(int mark) { m_mark = mark; }

    int m_undoShifts = 0;  // how often the undo buffers were shifted (read by tests)

private:
    bool m_visible = true;
    int m_mark = -1;
};

extern CEditor workspace;
extern CEditor* crntedit;

void InitEditors(int bClear);
void DestroyEditors();

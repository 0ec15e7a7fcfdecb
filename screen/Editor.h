// The text editor behind the message window and the notebook page: the text, the caret and the selection,
// line breaking by the pixel widths of the editor's font, scrolling, drawing on the emulated screen, the
// blinking caret and thirty steps of undo.
//
// Two long-lived editors exist after InitEditors(1): `workspace` (the message window) and `notebook`.
// `crntedit` is the one with the focus; the other is hidden. Output reaches the focused editor through
// InsertText, which takes stored text (function items become their names between guillemets):
//
//     crntedit->ShiftUndoBuffers();          // opens an undo step
//     crntedit->InsertText("Hello ");        // at the caret; the window is re-broken and redrawn
//     crntedit->UndoLastEdit();              // takes the step back
//
// Text in an editor is display text: Windows-1252 bytes with CR LF line ends; a CR LF pair and a function
// reference move and delete as one unit. Editing operations hold a CEditorUpdate, so a composite edit
// redraws once when the outermost update ends. Main thread only, except the caret blink, which the timer
// thread runs under the screen lock, and WakeCaret.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/crt.h"
#include "platform/gdi.h"

constexpr int WORKSPACE_CAPACITY = 30000;
constexpr int NOTEBOOK_CAPACITY = 1000000;
// The converted text of one insertion is at most this long.
constexpr int MAX_INSERT_TEXT = 8149;
constexpr int MAX_VIS_LINES = 11;
constexpr int UNDO_SLOTS = 30;
constexpr uint8_t OPEN_GUILLEMET = 171;
constexpr uint8_t CLOSE_GUILLEMET = 187;
constexpr int TAB_STOP_PX = 150;
constexpr int SCROLL_BAR_WIDTH_PX = 19;

// Editor types.
constexpr int EDITOR_WORKSPACE = 0;
constexpr int EDITOR_NOTEBOOK = 1;
constexpr int EDITOR_TEXT_ENTRY = 3;

class CEditor {
public:
    // type EDITOR_WORKSPACE, EDITOR_NOTEBOOK or EDITOR_TEXT_ENTRY; initial: stored text or nullptr (one undo
    // insertion, caret at its end).
    CEditor(int type, int capacity, const char* initial);
    ~CEditor();
    CEditor(const CEditor&) = delete;
    CEditor& operator=(const CEditor&) = delete;

    // Visibility by a hide count: visible at 0. Show at 0 takes the font from status.TextSize again and
    // redraws everything.
    void Hide();
    // Show, with the prediction bar back when it was shown at the Hide.
    void Show();
    // Show, with the prediction bar back when bPrediction is set (status.WpActive after a menu that may
    // have changed it).
    void ShowWithPredictionState(int bPrediction);
    int iHideCount() const { return m_iHideCount; }
    bool bIsVisible() const { return m_iHideCount == 0; }
    // Both editors hidden: exchanges their hide counts (the focus moves without a redraw in between).
    void SwapHideCount(CEditor& other);
    // Forgets what the screen shows of the editor, so the next draw repaints the frame and every line.
    void Invalidate();

    char* GetText() { return m_text.data(); }
    const char* GetText() const { return m_text.data(); }
    int iTextLen() const { return m_iTextLen; }
    int iCapacity() const { return m_iCapacity; }
    int iType() const { return m_iType; }

    // Inserts stored text at the caret (the selection is replaced); 0 when refused (a locked notebook).
    int InsertText(const char* stored);
    // Inserts display text at the caret as it stands (the selection is replaced); cut to the room left.
    void InsertDisplayText(const char* text, int length);
    // Deletes the selection; 0 when there is none.
    int DeleteSelection();
    // Selects iBeg..iEnd (-1 = end of text); equal ends without block marking clear the selection.
    void SetSelection(int iBeg, int iEnd);
    // The selection anchor (-1 none); the selection runs between it and the caret.
    int iSelAnchor() const { return m_iSelAnchor; }
    bool bBlockMarking() const { return m_bBlockMarking; }
    void SetBlockMarking(bool on);

    // The start of the last inserted selection (-1 none), used by DELETE-LAST-SELECTION.
    void SetSelectionMark(int mark) { m_iLastSelStart = mark; }
    void MarkSelectionStart();
    // Deletes from the last inserted selection's start to the caret; 0 when there is none.
    int DeleteLastSelection();
    // The selection, or the unit before the caret (a CR LF pair or a function reference counts as one).
    int DeleteCharacter();
    // The selection, or the unit after the caret (the PC's Delete key).
    int DeleteCharacterAfter();
    // Mode 0: the word touching the caret with the separators after it; mode 1: from the word's start to
    // the caret.
    int DeleteWord(int mode);
    // Selects all and deletes (nothing on the notebook).
    void ClearText();
    // The clipboard (screen/editcmds.cpp): 0 when there is no selection, the clipboard fails or the
    // notebook is locked.
    int CopyToClipboard();
    int CutBlock();
    int PasteFromClipboard();

    // Undo: ShiftUndoBuffers opens a step; UndoLastEdit takes the newest step back (0 when none).
    void ShiftUndoBuffers();
    int UndoLastEdit();
    void ClearUndoBuffers();
    int iUndoSteps() const;

    // Queries (no redraw).
    int GetTextBeforeCaret(char* buffer, int size, int* caretOffset) const;
    int GetWordBeforeCaret(char* buffer, int maximum) const;
    int GetCharBeforeCaret() const;
    int GetSelection(int* start, int* length) const;
    int GetSelectionLength() const;
    int GetCurrentSentence(int* start, int* length) const;
    // The first character of the top visible line, and of the first line below the window.
    int GetLineStart() const;
    int GetLineEnd() const;

    // Layout.
    int iLineCount() const { return int(m_lines.size()); }
    int iTopLine() const { return m_iTopLine; }
    int iVisibleLines() const;
    int iLineHeight() const;
    int iFontType() const { return m_iFontType; }
    int LineStartOf(int line) const { return m_lines[size_t(line)]; }
    // The end of a line's text, before its CR LF.
    int LineTextEnd(int line) const;
    int LineOfOffset(int offset) const;
    // Makes line the top line (kept within the text).
    void SetTopLine(int line);
    // Scrolls so that the caret's line is visible.
    void ScrollToCaret();
    // Pixel width of text [from, to) drawn from x = 0 (tab stops counted).
    int TextWidth(int from, int to) const;
    int CharWidth(uint8_t c) const;
    // The preferred pixel column of vertical moves (-1: take it from the caret).
    int m_iPreferredX = -1;

    // What a pointer press at (x, y) of the screen means for the editor: a place in its text (*offset), a
    // line or a page up or down (its scroll bar's arrows and track), or nothing of the editor's.
    enum class EPointer { NONE, TEXT, LINE_UP, LINE_DOWN, PAGE_UP, PAGE_DOWN };
    EPointer HitTestPointer(int x, int y, int* offset) const;

    // Draws what changed (nothing while hidden or inside an update).
    void Draw();
    // The caret's rectangle on the screen.
    plat::RECT CaretRect() const;

    int m_iCaretLoc = 0;

private:
    struct SUndoRecord {
        bool bDeletion = false;
        std::string text;
        int anchor = -1;  // the anchor before (insertion) or the deleted span's start (deletion)
        int caret = 0;    // the caret before (insertion) or the deleted span's end (deletion)
        bool bBlockMarking = false;
    };
    struct SCachedLine {
        bool valid = false;
        int highlightBegin = 0;
        int highlightEnd = 0;
        std::string text;
    };

    void SetFontType(int fontType);
    // Re-breaks the lines from the line before the one holding offset to the end of the text.
    void BreakLines(int offset);
    int BreakOneLine(int start) const;
    void Insert(const char* text, int length);
    void DropFrontForInsertion(int length);
    void DeleteRange(int begin, int end);
    void Record(SUndoRecord record);
    void ReplayUndo(const SUndoRecord& record);
    int UnitStartBefore(int offset) const;
    int UnitEndAfter(int offset) const;
    void DrawLines(plat::CDeviceContext& dc);
    void DrawLine(plat::CDeviceContext& dc, int row);
    void DrawScrollBar(plat::CDeviceContext& dc);
    plat::COLORREF BackgroundColour() const;
    plat::COLORREF TextColour() const;

    int m_iType;
    int m_iCapacity;
    std::vector<char> m_text;
    int m_iTextLen = 0;
    int m_iSelAnchor = -1;
    bool m_bBlockMarking = false;
    int m_iLastSelStart = -1;
    std::vector<int> m_lines{0};
    int m_iTopLine = 0;
    int m_iFontType = 10;
    const std::array<int, 256>* m_widths = nullptr;
    int m_iHideCount = 0;
    bool m_bFrameDrawn = false;
    int m_iLeft;
    int m_iTop;
    int m_iWidth;
    int m_iHeight;
    std::array<std::vector<SUndoRecord>, UNDO_SLOTS> m_arrUndoBuffers;
    bool m_bUndoing = false;
    std::array<SCachedLine, MAX_VIS_LINES> m_cache;
};

// One nested editing operation: the outermost one ending redraws the focused editor.
class CEditorUpdate {
public:
    CEditorUpdate();
    ~CEditorUpdate();
    CEditorUpdate(const CEditorUpdate&) = delete;
    CEditorUpdate& operator=(const CEditorUpdate&) = delete;
    static bool bInside();
};

extern CEditor* workspace;
extern CEditor* notebook;
extern CEditor* crntedit;
// While a text-entry prompt holds the focus: the editor (workspace or notebook) the prompt gives the focus
// back to when it ends; nullptr when no prompt runs.
extern CEditor* prompt_return_editor;

// bCreate 1 (start-up): builds both editors, reopens the area's notebook and gives the focus by
// status.WhichEdit. 0 (after a user-area change): reopens the new area's notebook, refocuses, clears the
// workspace when it has the focus and empties both editors' undo steps.
void InitEditors(int bCreate);
void DestroyEditors();
// Moves the focus to the workspace (0) or the notebook (1) without a redraw in between. While a text-entry
// prompt holds the focus, the editor the prompt returns to changes instead.
void FocusEditor(int which);
// A key or a touch: a caret that stopped blinking for want of input blinks again (any thread). The caret
// blinks for ten seconds after it was placed or after the last input, then stays drawn.
void WakeCaret();

// Converts stored text into display text (function items by name); at most size - 1 bytes, terminated.
// Returns the length.
int ConvertToDisplayText(const char* stored, char* out, int size);

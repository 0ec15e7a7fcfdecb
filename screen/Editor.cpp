// The text editor: text, selection, line breaking, undo, drawing and the caret.
#include "screen/Editor.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "base/Settings.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/timers.h"
#include "runtime/globals.h"
#include "runtime/sysmsg.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/notebook.h"
#include "screen/store.h"
#include "vocab/wordpred.h"
#include "vocab/wp_displ.h"

// Holds, edits and draws the text of the workspace, the notebook and text entry fields; crntedit
// is the one in focus. Stored text goes through ConvertToDisplayText and then Insert, which
// together with DeleteRange records changes for undo, breaks the lines again from the change and
// scrolls to the caret. Drawing waits until the outermost CEditorUpdate ends, and Draw then
// compares each row with a cache to paint only what differs. The editors share one caret, which
// Draw places and a timer blinks under the screen lock. InitEditors creates the two lasting
// editors and must have done so before they are used.
CEditor* workspace = nullptr;
CEditor* notebook = nullptr;
CEditor* crntedit = nullptr;
CEditor* prompt_return_editor = nullptr;

namespace {

// When the workspace would pass 2000 characters, whole lines are dropped from its front until
// fewer than 1800 remain. The gap between the two values keeps the cut from recurring at each
// typed character.
constexpr int WORKSPACE_KEEP_LIMIT = 2000;
constexpr int WORKSPACE_KEEP = 1800;
constexpr int MAX_RENDERED_ITEM = 324;
constexpr int CARET_BLINK_UNITS = 50;
// After this many blinks (ten seconds) without a key or a touch the caret stays drawn until the next one, so
// that an idle device does not wake twice a second for it.
constexpr int CARET_BLINKS_WITHOUT_INPUT = 20;
constexpr int TEXT_MARGIN_X = 5;
constexpr int TEXT_MARGIN_Y = 2;
constexpr int LINE_END_MARGIN = 20;
constexpr plat::COLORREF SCROLL_TRACK_GREY = 0xBBBBBB;

// Depth of the nested CEditorUpdate objects; Draw does nothing while it is above zero.
int update_nesting = 0;
// What the last effective Hide found and Show puts back; one value serves all editors.
bool prediction_was_visible = false;

// The one caret of the program; guarded by the screen lock (the blink runs on the timer thread).
struct SCaret {
    plat::RECT rect{};
    const CEditor* owner = nullptr;  // the editor that placed it
    bool bShown = false;             // its pixels are inverted now
    bool bEnabled = false;           // it blinks
};
SCaret caret;
// Read by the blink on the timer thread.
std::atomic<int> caret_timer{-1};
// The blinks left before the caret stays drawn; set again by every placement, key and touch.
std::atomic<int> caret_blinks_left{CARET_BLINKS_WITHOUT_INPUT};

// A second inversion restores the pixels, so bShown must flip with each call and caret.rect must
// not change while the caret is drawn.
void InvertCaret(plat::CDeviceContext& dc, CScreenLock& lock) {
    dc.InvertRect(caret.rect);
    lock.InvalidateRect(&caret.rect);
    caret.bShown = !caret.bShown;
}

// A caret taken off the screen stops blinking: its timer is started again when the caret is placed. A caret
// that has blinked long enough without input is left drawn and its timer stopped (see WakeCaret).
void BlinkCaret() {
    CScreenLock lock;
    // A timer that fires after the caret was removed must not draw it again.
    if (!caret.bEnabled) return;
    // fetch_sub returns the count before the decrement. With 1 left this is the last blink: it
    // draws the caret if it is off and does not restart the timer.
    const bool keeps_blinking = caret_blinks_left.fetch_sub(1) > 1;
    if (keeps_blinking || !caret.bShown) InvertCaret(*lock.m_hDC, lock);
    // Read once for both the test and the restart, because the main thread can set it to -1 in
    // between.
    const int timer = caret_timer;
    if (keeps_blinking && timer >= 0) RestartTimer(timer);
}

// Takes the caret off the screen and stops it (inside a lock the caller holds).
void RemoveCaret(CScreenLock& lock) {
    if (caret.bShown) InvertCaret(*lock.m_hDC, lock);
    caret.bEnabled = false;
}

void StopCaret() {
    CScreenLock lock;
    RemoveCaret(lock);
}

// The timer is allocated on first use and then kept. If none can be had, the caret stands still
// and the next call tries again.
void StartCaretTimer() {
    caret_blinks_left = CARET_BLINKS_WITHOUT_INPUT;
    if (caret_timer < 0) {
        const int timer = AllocTimer();
        if (timer < 0) return;
        InitTimer(timer, CARET_BLINK_UNITS, BlinkCaret);
        caret_timer = timer;
    }
    RestartTimer(caret_timer);
}

bool bIsCrLfAt(const char* text, int length, int offset) {
    return offset + 1 < length && text[offset] == '\r' && text[offset + 1] == '\n';
}

}  // namespace

// Plain characters are copied, and an item that starts with a lead byte is replaced by what
// RenderFunctionCall makes of it. size must be at least 1; the result is terminated, and the
// returned length leaves out the zero.
int ConvertToDisplayText(const char* stored, char* out, int size) {
    CItemStateSaver saver;
    int length = 0;
    const int limit = size - 1;
    std::string item;
    for (char* p = const_cast<char*>(stored); *p && length < limit;) {
        if (!bIsLeadByte(uint8_t(*p))) {
            // A lone CR is completed to CR LF, the pair that the caret and the delete functions
            // treat as one unit. In an existing pair the LF is copied by the next round.
            const bool lone_cr = *p == '\r' && p[1] != '\n';
            out[length++] = *p++;
            if (lone_cr && length < limit) out[length++] = '\n';
            continue;
        }
        p = GetNextItem(p);
        if (fn_code == 0) continue;
        char rendered[MAX_RENDERED_ITEM + 1];
        const int rendered_length = RenderFunctionCall(rendered, sizeof rendered, 0);
        // A rendering that does not fit is left out whole and ends the conversion, instead of
        // being cut in the middle.
        if (length + rendered_length > limit) break;
        std::memcpy(out + length, rendered, size_t(rendered_length));
        length += rendered_length;
    }
    out[length] = 0;
    return length;
}

CEditorUpdate::CEditorUpdate() {
    ++update_nesting;
}

CEditorUpdate::~CEditorUpdate() {
    // Only the outermost object draws, and it draws the focused editor, whichever one was changed.
    if (--update_nesting == 0 && crntedit) crntedit->Draw();
}

bool CEditorUpdate::bInside() {
    return update_nesting > 0;
}

// The buffer has one byte more than the capacity, for the terminating zero that each edit moves
// along with the text.
CEditor::CEditor(int type, int capacity, const char* initial)
    : m_iType(type), m_iCapacity(capacity), m_text(size_t(capacity) + 1, 0) {
    if (type == EDITOR_TEXT_ENTRY) {
        m_iLeft = 35;
        m_iTop = 38;
        m_iWidth = 730;
        m_iHeight = 27;
        SetFontType(10);
    } else {
        if (!ZEPH_ASSERT(type == EDITOR_WORKSPACE || type == EDITOR_NOTEBOOK)) m_iType = EDITOR_WORKSPACE;
        m_iLeft = 0;
        m_iTop = 0;
        m_iWidth = 781;
        m_iHeight = 68;
        SetFontType(8 + status.TextSize);
    }
    if (initial) {
        std::vector<char> converted(size_t(m_iCapacity) + 1);
        const int length = ConvertToDisplayText(initial, converted.data(), m_iCapacity + 1);
        Insert(converted.data(), length);
    }
    StartCaretTimer();
}

// An editor that goes away takes its caret with it: no blink may land on what is drawn there next.
CEditor::~CEditor() {
    if (caret.owner != this) return;  // owner is written on the main thread only
    CScreenLock lock;
    RemoveCaret(lock);
    caret.owner = nullptr;
}

void CEditor::SetFontType(int fontType) {
    m_iFontType = fontType;
    m_widths = font_set.GetCharWidths(fontType);
}

int CEditor::CharWidth(uint8_t c) const {
    return m_widths ? (*m_widths)[c] : 8;
}

// At least 1, because callers divide by it.
int CEditor::iLineHeight() const {
    return std::max(1, GetFontHeight(m_iFontType));
}

int CEditor::iVisibleLines() const {
    // Four pixels go to the top and bottom margins. A height of 68 with 16-pixel lines gives 64 /
    // 16 = 4 lines, within the MAX_VIS_LINES cap.
    return std::clamp((m_iHeight - 4) / iLineHeight(), 1, MAX_VIS_LINES);
}

// A text entry field has no colours of its own and takes those of the workspace.
plat::COLORREF CEditor::BackgroundColour() const {
    return plat::COLORREF(m_iType == EDITOR_NOTEBOOK ? int(status.NoteBgColor) : int(status.WkspBgColor));
}

plat::COLORREF CEditor::TextColour() const {
    return plat::COLORREF(m_iType == EDITOR_NOTEBOOK ? int(status.NoteFgColor) : int(status.WkspFgColor));
}

// ---- Visibility ----

void CEditor::Hide() {
    // Hides nest: only the first takes the caret and the prediction bar away, and Show has to be
    // called as often before the editor is back.
    if (++m_iHideCount != 1) return;
    StopCaret();
    prediction_was_visible = wp_visible != 0;
    if (wp_visible) HidePredictionBar();
}

void CEditor::Show() {
    ShowWithPredictionState(prediction_was_visible);
}

void CEditor::ShowWithPredictionState(int bPrediction) {
    if (m_iHideCount < 1) return;
    if (--m_iHideCount != 0) return;
    // The text size may have changed while the editor was hidden. Other character widths move the
    // line breaks, so all lines are broken again before the caret is brought into view.
    if (m_iType != EDITOR_TEXT_ENTRY && m_iFontType != 8 + status.TextSize) {
        SetFontType(8 + status.TextSize);
        BreakLines(0);
        ScrollToCaret();
    }
    if (bPrediction) FillPredictionBar();
    // Other things may have been drawn over the area meanwhile, so the frame and the rows are
    // painted in full.
    Invalidate();
    Draw();
}

// Both editors must be hidden, so that neither becomes visible through the exchange.
void CEditor::SwapHideCount(CEditor& other) {
    ZEPH_ASSERT(m_iHideCount > 0);
    ZEPH_ASSERT(other.m_iHideCount > 0);
    std::swap(m_iHideCount, other.m_iHideCount);
}

// Forgets what is on the screen, so that the next Draw paints the frame and each visible row
// again.
void CEditor::Invalidate() {
    m_bFrameDrawn = false;
    for (SCachedLine& line : m_cache)
        line.valid = false;
}

void WakeCaret() {
    caret_blinks_left = CARET_BLINKS_WITHOUT_INPUT;
    const int timer = caret_timer;
    // Only a timer that has run out is restarted; a running one keeps its rhythm, or fast typing
    // would hold off the blink.
    if (timer >= 0 && GetTimerCount(timer) == 0) RestartTimer(timer);
}

// Any non-zero value means the notebook. An editor not created yet leaves the focus where it is.
void FocusEditor(int which) {
    CEditor* target = which ? notebook : workspace;
    if (!target) return;
    if (crntedit != workspace && crntedit != notebook) {
        // Both are hidden behind the prompt: their hide counts change places as the focus does.
        CEditor*& back = prompt_return_editor;
        if ((back == workspace || back == notebook) && back != target) {
            back->SwapHideCount(*target);
            back = target;
        }
        return;
    }
    if (target == crntedit) return;
    if (!crntedit->bIsVisible() && !target->bIsVisible()) {
        // Inside a menu both are hidden: swapping the hide counts moves the focus without a redraw.
        crntedit->SwapHideCount(*target);
    } else {
        // Hide comes first, because it notes the state of the prediction bar that the target's
        // Show puts back.
        crntedit->Hide();
        target->Show();
    }
    crntedit = target;
}

// ---- Line layout ----

int CEditor::BreakOneLine(int start) const {
    const char* text = m_text.data();
    // Text wraps 20 pixels before the right edge: in the 781-pixel workspace a line has to stay
    // below 761.
    const int limit = m_iWidth - LINE_END_MARGIN;
    int width = 0;
    int break_point = -1;
    for (int i = start; i < m_iTextLen; ++i) {
        const uint8_t c = uint8_t(text[i]);
        // A line end belongs to the line it closes, so the next line starts behind it.
        if (c == '\r') return i + (bIsCrLfAt(text, m_iTextLen, i) ? 2 : 1);
        if (c == '\n') return i + 1;
        // A tab reaches to the next multiple of TAB_STOP_PX from the line start. TextWidth and
        // DrawLine count the same way; if they differed, the caret would drift from the text.
        const int w = c == '\t' ? TAB_STOP_PX - width % TAB_STOP_PX : CharWidth(c);
        if (width + w >= limit) {
            // The line wraps after its last blank. A word wider than the line is cut before the
            // character that no longer fits, and a single character that is too wide is still
            // taken. The result thus lies beyond start, without which BreakLines would loop
            // forever.
            if (break_point > start) return break_point;
            return i > start ? i : i + 1;
        }
        width += w;
        if (c == '\t' || c == ' ' || c == NO_BREAK_SPACE) break_point = i + 1;
    }
    return m_iTextLen;
}

void CEditor::BreakLines(int offset) {
    const int first = std::max(0, LineOfOffset(offset) - 1);
    m_lines.resize(size_t(first) + 1);
    for (int start = m_lines.back(); start < m_iTextLen;) {
        const int next = BreakOneLine(start);
        if (next >= m_iTextLen) {
            // A text ending in a line end has an empty last line for the caret.
            if (next == m_iTextLen && (m_text[size_t(next - 1)] == '\r' || m_text[size_t(next - 1)] == '\n'))
                m_lines.push_back(next);
            break;
        }
        m_lines.push_back(next);
        start = next;
    }
    // The text may now have fewer lines, and the top line must still be one of them.
    m_iTopLine = std::min(m_iTopLine, iLineCount() - 1);
}

int CEditor::LineOfOffset(int offset) const {
    const auto it = std::upper_bound(m_lines.begin(), m_lines.end(), offset);
    return std::max(0, int(it - m_lines.begin()) - 1);
}

// The end of the line's visible text, without its CR and LF. An empty line gives its own start.
int CEditor::LineTextEnd(int line) const {
    int end = line + 1 < iLineCount() ? LineStartOf(line + 1) : m_iTextLen;
    while (end > LineStartOf(line) && (m_text[size_t(end - 1)] == '\n' || m_text[size_t(end - 1)] == '\r'))
        --end;
    return end;
}

// from must be a line start if the range contains a tab, because tab stops are counted from the
// width gathered so far.
int CEditor::TextWidth(int from, int to) const {
    int width = 0;
    for (int i = from; i < to; ++i) {
        const uint8_t c = uint8_t(m_text[size_t(i)]);
        width += c == '\t' ? TAB_STOP_PX - width % TAB_STOP_PX : CharWidth(c);
    }
    return width;
}

// Sets *offset only when it returns TEXT. A text entry field has no scroll bar, so a press to its
// right is NONE.
CEditor::EPointer CEditor::HitTestPointer(int x, int y, int* offset) const {
    const int right = m_iLeft + m_iWidth;
    if (y < m_iTop || y >= m_iTop + m_iHeight || x < m_iLeft || x >= right + SCROLL_BAR_WIDTH_PX)
        return EPointer::NONE;
    if (x >= right) {
        if (m_iType == EDITOR_TEXT_ENTRY) return EPointer::NONE;
        if (y < m_iTop + SCROLL_BAR_WIDTH_PX) return EPointer::LINE_UP;
        if (y >= m_iTop + m_iHeight - SCROLL_BAR_WIDTH_PX) return EPointer::LINE_DOWN;
        // The track: a page towards the side of the thumb the press is on.
        const int track_top = m_iTop + SCROLL_BAR_WIDTH_PX;
        const int track = m_iHeight - 2 * SCROLL_BAR_WIDTH_PX;
        // This has to match the arithmetic in DrawScrollBar, or presses would not go by the thumb
        // on the screen. A press on the thumb itself pages down.
        const int range = std::max(1, iLineCount() - iVisibleLines());
        const int thumb = std::max(8, iVisibleLines() * track / std::max(1, iLineCount()));
        const int thumb_top = track_top + (track - thumb) * m_iTopLine / range;
        return y < thumb_top ? EPointer::PAGE_UP : EPointer::PAGE_DOWN;
    }
    // A press below the last line counts as one on the last line.
    const int line = std::min(m_iTopLine + std::max(0, y - m_iTop - TEXT_MARGIN_Y) / iLineHeight(),
                              std::max(0, iLineCount() - 1));
    int place = iLineCount() ? LineStartOf(line) : 0;
    const int end = iLineCount() ? LineTextEnd(line) : 0;
    // With 8-pixel characters and a press 13 pixels into the text, the middles at 4 and 12 are
    // passed and the one at 20 is not, so the caret goes before the third character.
    const int column = x - m_iLeft - TEXT_MARGIN_X;
    // The caret goes before the character whose middle lies right of the press.
    while (place < end &&
           TextWidth(LineStartOf(line), place) + CharWidth(uint8_t(m_text[size_t(place)])) / 2 < column)
        ++place;
    *offset = place;
    return EPointer::TEXT;
}

void CEditor::SetTopLine(int line) {
    m_iTopLine = std::clamp(line, 0, std::max(0, iLineCount() - iVisibleLines()));
}

void CEditor::ScrollToCaret() {
    const int line = LineOfOffset(m_iCaretLoc);
    const int visible = iVisibleLines();
    int top = m_iTopLine;
    if (line < top) top = line;
    if (line >= top + visible) top = line - visible + 1;
    SetTopLine(top);
}

int CEditor::GetLineStart() const {
    return LineStartOf(m_iTopLine);
}

// The end is the start of the first line below the view, or the text end when there is none.
int CEditor::GetLineEnd() const {
    const int below = m_iTopLine + iVisibleLines();
    return below < iLineCount() ? LineStartOf(below) : m_iTextLen;
}

// ---- Editing ----

void CEditor::Record(SUndoRecord record) {
    // ReplayUndo edits through Insert and DeleteRange, and their records would otherwise land in
    // the buffers being replayed.
    if (m_bUndoing) return;
    m_arrUndoBuffers[0].push_back(std::move(record));
}

void CEditor::DropFrontForInsertion(int length) {
    const int new_length = m_iTextLen + length;
    // The cut falls on the first line start that leaves fewer than 1800 characters, the new ones
    // included. With 1990 characters and 20 to come, that is the first start above 2010 - 1800 =
    // 210. If no line starts that late, the whole old text goes.
    int cut = m_iTextLen;
    for (int line = 1; line < iLineCount(); ++line) {
        if (LineStartOf(line) > new_length - WORKSPACE_KEEP) {
            cut = LineStartOf(line);
            break;
        }
    }
    // The extra byte is the terminating zero.
    std::memmove(m_text.data(), m_text.data() + cut, size_t(m_iTextLen - cut + 1));
    m_iTextLen -= cut;
    m_iCaretLoc = std::max(0, m_iCaretLoc - cut);
    m_iSelAnchor = -1;
    m_iLastSelStart = m_iLastSelStart >= cut ? m_iLastSelStart - cut : -1;
    // The recorded offsets no longer hold.
    ClearUndoBuffers();
    m_lines.assign(1, 0);
    m_iTopLine = 0;
    BreakLines(0);
}

void CEditor::Insert(const char* text, int length) {
    CEditorUpdate update;
    // Done before the length test, so an empty insertion still removes the selection.
    DeleteSelection();
    if (length <= 0) return;
    if (m_iType == EDITOR_WORKSPACE) {
        if (length > WORKSPACE_KEEP_LIMIT && m_iCaretLoc == m_iTextLen) length = WORKSPACE_KEEP;
        if (m_iTextLen + length > WORKSPACE_KEEP_LIMIT) DropFrontForInsertion(length);
    }
    // Measured after the deletion and the dropped front, both of which make room.
    length = std::min(length, m_iCapacity - m_iTextLen);
    if (!ZEPH_ASSERT(length >= 0) || length == 0) return;
    // Read only here, because the steps above can move the caret.
    const int at = m_iCaretLoc;
    Record({false, std::string(text, size_t(length)), at, at + length, m_bBlockMarking});
    std::memmove(m_text.data() + at + length, m_text.data() + at, size_t(m_iTextLen - at + 1));
    std::memcpy(m_text.data() + at, text, size_t(length));
    m_iTextLen += length;
    m_iCaretLoc = at + length;
    m_iPreferredX = -1;
    BreakLines(at);
    ScrollToCaret();
}

void CEditor::InsertDisplayText(const char* text, int length) {
    Insert(text, length);
}

int CEditor::InsertText(const char* stored) {
    if (this == notebook && notebook_locked) return 0;
    char converted[MAX_INSERT_TEXT + 1];
    int length = ConvertToDisplayText(stored, converted, sizeof converted);
    if (m_iType != EDITOR_WORKSPACE) {
        // Both stay 0 without a selection. Selected characters are about to be replaced and count
        // as room: with a capacity of 100, a text of 95 and 10 selected, 12 more fit, as 95 - 10 +
        // 12 = 97.
        int selected = 0;
        int start = 0;
        GetSelection(&start, &selected);
        if (m_iTextLen - selected + length > m_iCapacity) {
            ErrorBeep(0);
            if (m_iType == EDITOR_NOTEBOOK) {
                char message[64];
                std::snprintf(message, sizeof message, "Maximum text length is %d", m_iCapacity);
                ShowSysMsg(message);
            }
            // The insertion is cut to the room left rather than refused.
            length = std::max(0, m_iCapacity - (m_iTextLen - selected));
        }
    }
    // Ends the marking but leaves the anchor in place, so Insert still replaces the marked block.
    m_bBlockMarking = false;
    Insert(converted, length);
    if (this == crntedit) NoteEditorInsertion(converted, length);
    return 1;
}

// Expects offsets within the text and leaves the caret at begin with no selection. An empty range
// changes nothing and is not recorded.
void CEditor::DeleteRange(int begin, int end) {
    if (begin >= end) return;
    // Copies the characters for undo before the move below overwrites them.
    Record({true, std::string(m_text.data() + begin, size_t(end - begin)), begin, end, m_bBlockMarking});
    std::memmove(m_text.data() + begin, m_text.data() + end, size_t(m_iTextLen - end + 1));
    m_iTextLen -= end - begin;
    m_iCaretLoc = begin;
    m_iSelAnchor = -1;
    if (m_iLastSelStart > m_iTextLen) m_iLastSelStart = -1;
    ZEPH_ASSERT(m_iCaretLoc <= m_iTextLen);
    ZEPH_ASSERT(m_iTextLen >= 0);
    m_iPreferredX = -1;
    BreakLines(begin);
    ScrollToCaret();
}

int CEditor::DeleteSelection() {
    // An anchor at the caret is an empty selection. It is dropped and 0 returned, which lets
    // DeleteCharacter go on to delete a single unit.
    if (m_iSelAnchor < 0 || m_iSelAnchor == m_iCaretLoc) {
        m_iSelAnchor = -1;
        return 0;
    }
    CEditorUpdate update;
    DeleteRange(std::min(m_iSelAnchor, m_iCaretLoc), std::max(m_iSelAnchor, m_iCaretLoc));
    return 1;
}

void CEditor::SetSelection(int iBeg, int iEnd) {
    ZEPH_ASSERT(iBeg >= -1);
    ZEPH_ASSERT(iEnd >= -1);
    // -1 stands for the end of the text, and larger offsets are cut to it. The caret goes to iEnd,
    // which may lie before iBeg.
    iBeg = iBeg < 0 ? m_iTextLen : std::min(iBeg, m_iTextLen);
    iEnd = iEnd < 0 ? m_iTextLen : std::min(iEnd, m_iTextLen);
    // While a block is being marked, even an empty selection keeps its anchor, as the block grows
    // from there.
    if (iBeg != iEnd || m_bBlockMarking) {
        m_iSelAnchor = iBeg;
    } else {
        m_iSelAnchor = -1;
    }
    m_iCaretLoc = iEnd;
    ScrollToCaret();
    Draw();
}

void CEditor::SetBlockMarking(bool on) {
    m_bBlockMarking = on;
    if (on) {
        m_iSelAnchor = m_iCaretLoc;
        MarkSelectionStart();
    } else {
        m_iSelAnchor = -1;
    }
    Draw();
}

// Remembers the lower end of the selection, or the caret when there is none, as the place
// DeleteLastSelection deletes from.
void CEditor::MarkSelectionStart() {
    m_iLastSelStart = m_iSelAnchor >= 0 ? std::min(m_iSelAnchor, m_iCaretLoc) : m_iCaretLoc;
}

// Deletes from the remembered start up to the caret. The start is then forgotten, so a second call
// does nothing until it is marked again.
int CEditor::DeleteLastSelection() {
    if (m_iLastSelStart < 0 || m_iLastSelStart >= m_iCaretLoc) return 0;
    CEditorUpdate update;
    m_iSelAnchor = -1;
    DeleteRange(m_iLastSelStart, m_iCaretLoc);
    m_iLastSelStart = -1;
    return 1;
}

// Finds where one backward deletion begins: before a CR LF pair, before a whole text in
// guillemets, or one character back. The search for the opening guillemet gives up at a CR or
// another closing one, and the mark then counts as a single character.
int CEditor::UnitStartBefore(int offset) const {
    if (offset <= 0) return 0;
    const char* text = m_text.data();
    if (offset >= 2 && bIsCrLfAt(text, m_iTextLen, offset - 2)) return offset - 2;
    if (uint8_t(text[offset - 1]) == CLOSE_GUILLEMET) {
        for (int i = offset - 2; i >= 0; --i) {
            if (uint8_t(text[i]) == OPEN_GUILLEMET) return i;
            if (uint8_t(text[i]) == CLOSE_GUILLEMET || text[i] == '\r') break;
        }
    }
    return offset - 1;
}

// The forward counterpart of UnitStartBefore, with the same units; its search stops at a CR or a
// second opening guillemet.
int CEditor::UnitEndAfter(int offset) const {
    if (offset >= m_iTextLen) return m_iTextLen;
    const char* text = m_text.data();
    if (bIsCrLfAt(text, m_iTextLen, offset)) return offset + 2;
    if (uint8_t(text[offset]) == OPEN_GUILLEMET) {
        for (int i = offset + 1; i < m_iTextLen; ++i) {
            if (uint8_t(text[i]) == CLOSE_GUILLEMET) return i + 1;
            if (uint8_t(text[i]) == OPEN_GUILLEMET || text[i] == '\r') break;
        }
    }
    return offset + 1;
}

int CEditor::DeleteCharacterAfter() {
    if (this == notebook && notebook_locked) return 0;
    CEditorUpdate update;
    if (DeleteSelection()) return 1;
    if (m_iCaretLoc >= m_iTextLen) return 0;
    DeleteRange(m_iCaretLoc, UnitEndAfter(m_iCaretLoc));
    return 1;
}

int CEditor::DeleteCharacter() {
    if (this == notebook && notebook_locked) return 0;
    CEditorUpdate update;
    if (DeleteSelection()) return 1;
    if (m_iCaretLoc == 0) return 0;
    DeleteRange(UnitStartBefore(m_iCaretLoc), m_iCaretLoc);
    return 1;
}

// Does nothing for the notebook. The deletion is recorded like any other, so undo can bring the
// text back until the undo buffers are cleared.
void CEditor::ClearText() {
    if (this == notebook) return;
    CEditorUpdate update;
    m_bBlockMarking = false;
    m_iSelAnchor = -1;
    DeleteRange(0, m_iTextLen);
    m_iLastSelStart = -1;
}

// ---- Undo ----

void CEditor::ShiftUndoBuffers() {
    // An empty slot 0 is already open for the next step; shifting it would use up a slot for
    // nothing.
    if (m_arrUndoBuffers[0].empty()) return;
    // Each step moves one slot up and the oldest comes round to slot 0, where it is cleared: A B C
    // becomes C A B, then an empty slot, A and B.
    std::rotate(m_arrUndoBuffers.rbegin(), m_arrUndoBuffers.rbegin() + 1, m_arrUndoBuffers.rend());
    m_arrUndoBuffers[0].clear();
}

void CEditor::ClearUndoBuffers() {
    for (std::vector<SUndoRecord>& slot : m_arrUndoBuffers)
        slot.clear();
}

int CEditor::iUndoSteps() const {
    return int(std::count_if(m_arrUndoBuffers.begin(), m_arrUndoBuffers.end(),
                             [](const std::vector<SUndoRecord>& slot) { return !slot.empty(); }));
}

// Applies the reverse of a record: inserted text is deleted, and deleted text is inserted again.
void CEditor::ReplayUndo(const SUndoRecord& record) {
    const int length = int(record.text.size());
    if (!record.bDeletion) {
        if (!ZEPH_ASSERT(record.anchor + length <= m_iTextLen)) return;
        m_iSelAnchor = -1;
        DeleteRange(record.anchor, record.anchor + length);
        return;
    }
    if (!ZEPH_ASSERT(record.anchor <= m_iTextLen)) return;
    // With a selection still set, Insert would delete that first.
    m_iSelAnchor = -1;
    m_iCaretLoc = std::min(record.anchor, record.caret);
    Insert(record.text.data(), length);
    // Text deleted as a marked block comes back marked, with marking on again.
    if (record.bBlockMarking) {
        m_bBlockMarking = true;
        m_iSelAnchor = record.anchor;
        m_iCaretLoc = record.caret;
    }
}

int CEditor::UndoLastEdit() {
    if (this == notebook && notebook_locked) return 0;
    // Slot 0 is empty right after ShiftUndoBuffers, so the newest step is the first slot that
    // holds records.
    const auto newest = std::find_if(m_arrUndoBuffers.begin(), m_arrUndoBuffers.end(),
                                     [](const std::vector<SUndoRecord>& slot) { return !slot.empty(); });
    if (newest == m_arrUndoBuffers.end()) return 0;
    CEditorUpdate update;
    m_bUndoing = true;
    m_bBlockMarking = false;
    // Runs from the last change to the first, because the offsets of a record fit the text only as
    // it stood right after that change.
    for (auto record = newest->rbegin(); record != newest->rend(); ++record)
        ReplayUndo(*record);
    m_bUndoing = false;
    // The later steps move down so that slot 0 is again the newest.
    std::rotate(m_arrUndoBuffers.begin(), newest + 1, m_arrUndoBuffers.end());
    // The rotation has put the replayed step last: with slot 0 empty and then A B C, it gives B C,
    // the empty slot and A.
    m_arrUndoBuffers.back().clear();
    ScrollToCaret();
    return 1;
}

// ---- Queries ----

int CEditor::GetCharBeforeCaret() const {
    // The cast keeps characters above 127 from turning negative; 0 means the caret is at the
    // start.
    return m_iCaretLoc > 0 ? uint8_t(m_text[size_t(m_iCaretLoc - 1)]) : 0;
}

// Up to half the room goes to the text after the caret and the rest to the text before it. With
// size 65 and the caret at 100 of 110 characters, 10 come from behind it and 54 from before it.
// size must be at least 1.
int CEditor::GetTextBeforeCaret(char* buffer, int size, int* caretOffset) const {
    const int room = std::max(0, size - 1);
    const int after = std::min(room / 2, m_iTextLen - m_iCaretLoc);
    const int before = std::min(room - after, m_iCaretLoc);
    const int begin = m_iCaretLoc - before;
    std::memcpy(buffer, m_text.data() + begin, size_t(before + after));
    buffer[before + after] = 0;
    if (caretOffset) *caretOffset = before;
    return before + after;
}

int CEditor::GetSelection(int* start, int* length) const {
    // While marking, a missing anchor counts as an empty selection at the caret. When 0 is
    // returned, *start and *length are left untouched.
    if (m_iSelAnchor < 0 && !m_bBlockMarking) return 0;
    const int anchor = m_iSelAnchor < 0 ? m_iCaretLoc : m_iSelAnchor;
    *start = std::min(anchor, m_iCaretLoc);
    *length = std::abs(anchor - m_iCaretLoc);
    return 1;
}

// -1 means no selection, while 0 is an empty one.
int CEditor::GetSelectionLength() const {
    int start = 0;
    int length = 0;
    return GetSelection(&start, &length) ? length : -1;
}

// ---- Drawing ----

plat::RECT CEditor::CaretRect() const {
    const int line = LineOfOffset(m_iCaretLoc);
    const int height = iLineHeight();
    const int x = m_iLeft + TEXT_MARGIN_X + TextWidth(LineStartOf(line), m_iCaretLoc);
    const int y = m_iTop + TEXT_MARGIN_Y + height * (line - m_iTopLine);
    // The caret gets wider with the font: a 21-pixel line gives 3 pixels, and 1 is the least.
    return plat::RECT{x, y, x + std::max(1, height / 7), y + height};
}

void CEditor::Draw() {
    if (!bIsVisible() || CEditorUpdate::bInside()) return;
    CScreenLock lock;
    // The old caret has to be inverted back at its old place before anything is painted. A row
    // that the cache skips would otherwise keep it.
    RemoveCaret(lock);
    plat::CDeviceContext& dc = *lock.m_hDC;
    const plat::RECT area{m_iLeft, m_iTop, m_iLeft + m_iWidth, m_iTop + m_iHeight};
    if (!m_bFrameDrawn) {
        dc.FillSolidRect(area, BackgroundColour());
        dc.FillSolidRect({area.left, area.top, area.right, area.top + 1}, 0);
        dc.FillSolidRect({area.left, area.bottom - 1, area.right, area.bottom}, 0);
        dc.FillSolidRect({area.left, area.top, area.left + 1, area.bottom}, 0);
        dc.FillSolidRect({area.right - 1, area.top, area.right, area.bottom}, 0);
        // The fill has wiped the rows, so their cache no longer holds. Invalidate also resets
        // m_bFrameDrawn, which is why that is set afterwards.
        Invalidate();
        m_bFrameDrawn = true;
        lock.InvalidateRect(&area);
    }
    DrawLines(dc);
    if (m_iType != EDITOR_TEXT_ENTRY) DrawScrollBar(dc);
    lock.Invalidate(m_iLeft, m_iTop, m_iWidth + SCROLL_BAR_WIDTH_PX, m_iHeight);
    caret.rect = CaretRect();
    caret.owner = this;
    caret.bEnabled = true;
    // RemoveCaret left the caret off, so this inversion shows it.
    InvertCaret(dc, lock);
    StartCaretTimer();
}

void CEditor::DrawLines(plat::CDeviceContext& dc) {
    const plat::CFont* font = font_set.GetFont(m_iFontType);
    dc.SelectFont(font);
    dc.SetBkMode(plat::OPAQUE);
    for (int row = 0; row < iVisibleLines(); ++row)
        DrawLine(dc, row);
}

void CEditor::DrawLine(plat::CDeviceContext& dc, int row) {
    if (!ZEPH_ASSERT(row < MAX_VIS_LINES)) return;
    const int line = m_iTopLine + row;
    SCachedLine shown;
    shown.valid = true;
    int begin = 0;
    // A row below the last line stays an empty text, which wipes whatever stood there.
    if (line < iLineCount()) {
        begin = LineStartOf(line);
        shown.text.assign(m_text.data() + begin, size_t(LineTextEnd(line) - begin));
    }
    int sel_start = 0;
    int sel_length = 0;
    if (GetSelection(&sel_start, &sel_length) && sel_length > 0) {
        // Limits the selection to this line. For a line of 10 characters starting at 40, a
        // selection from 45 to 60 marks 5 to 10; one that lies elsewhere comes out empty.
        shown.highlightBegin = std::clamp(sel_start - begin, 0, int(shown.text.size()));
        shown.highlightEnd = std::clamp(sel_start + sel_length - begin, 0, int(shown.text.size()));
    }
    SCachedLine& cached = m_cache[size_t(row)];
    // Colours and font are not compared, so a change of either needs Invalidate before it shows.
    if (cached.valid && cached.text == shown.text && cached.highlightBegin == shown.highlightBegin &&
        cached.highlightEnd == shown.highlightEnd)
        return;
    cached = shown;

    const int height = iLineHeight();
    const int y = m_iTop + TEXT_MARGIN_Y + row * height;
    const int right = m_iLeft + m_iWidth - 1;
    // Keeps the text off the one-pixel frame, also where the last row reaches below the editor.
    dc.SetClipRect({m_iLeft + 1, y, right, std::min(y + height, m_iTop + m_iHeight - 1)});
    dc.FillSolidRect({m_iLeft + 1, y, right, y + height}, BackgroundColour());
    int x = 0;
    for (int i = 0; i < int(shown.text.size());) {
        const bool marked = i >= shown.highlightBegin && i < shown.highlightEnd;
        const plat::COLORREF fg = marked ? plat::COLORREF(int(status.MarkFgColor)) : TextColour();
        const plat::COLORREF bg = marked ? plat::COLORREF(int(status.MarkBgColor)) : BackgroundColour();
        if (shown.text[size_t(i)] == '\t') {
            const int gap = TAB_STOP_PX - x % TAB_STOP_PX;
            const int left = m_iLeft + TEXT_MARGIN_X + x;
            dc.FillSolidRect({left, y, left + gap, y + height}, bg);
            x += gap;
            ++i;
            continue;
        }
        int end = i;
        // A run ends at a tab or where the marking changes, so each TextOut needs just one pair of
        // colours.
        while (end < int(shown.text.size()) && shown.text[size_t(end)] != '\t' &&
               (end >= shown.highlightBegin && end < shown.highlightEnd) == marked)
            ++end;
        dc.SetTextColor(fg);
        dc.SetBkColor(bg);
        dc.TextOut(m_iLeft + TEXT_MARGIN_X + x, y,
                   std::string_view(shown.text).substr(size_t(i), size_t(end - i)));
        x += TextWidth(begin + i, begin + end);
        i = end;
    }
    dc.ClearClipRect();
}

void CEditor::DrawScrollBar(plat::CDeviceContext& dc) {
    const int left = m_iLeft + m_iWidth;
    const int right = left + SCROLL_BAR_WIDTH_PX;
    const int arrow = SCROLL_BAR_WIDTH_PX;
    const int lines = iLineCount();
    const int visible = iVisibleLines();
    const bool all_fits = lines <= visible;
    // When all lines fit, the arrows turn grey and the track is drawn without a thumb.
    const plat::COLORREF arrow_colour = all_fits ? SCROLL_TRACK_GREY : 0;
    dc.FillSolidRect({left, m_iTop, right, m_iTop + m_iHeight}, 0xFFFFFF);
    // Row i is 2 * i + 1 pixels wide, so six rows form a triangle from 1 to 11 pixels, one growing
    // downwards and one upwards.
    for (int i = 0; i < 6; ++i) {
        const int mid = left + SCROLL_BAR_WIDTH_PX / 2;
        const int up_y = m_iTop + 6 + i;
        const int down_y = m_iTop + m_iHeight - 7 - i;
        dc.FillSolidRect({mid - i, up_y, mid + i + 1, up_y + 1}, arrow_colour);
        dc.FillSolidRect({mid - i, down_y, mid + i + 1, down_y + 1}, arrow_colour);
    }
    const int track_top = m_iTop + arrow;
    const int track = m_iHeight - 2 * arrow;
    if (track <= 0) return;
    dc.SetTextColor(SCROLL_TRACK_GREY);
    dc.SetBkColor(0xFFFFFF);
    dc.SelectBrush(plat::SBrush::MakePattern({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}));
    dc.FillRect({left, track_top, right, track_top + track});
    if (all_fits) return;
    const int thumb = std::max(8, visible * track / lines);
    const int travel = track - thumb;
    const int range = std::max(1, lines - visible);
    const int thumb_top = track_top + travel * m_iTopLine / range;
    dc.FillSolidRect({left + 2, thumb_top, right - 2, thumb_top + thumb}, 0x666666);
}

// ---- The two editors ----

void InitEditors(int bCreate) {
    if (bCreate) {
        DestroyEditors();
        notebook = new CEditor(EDITOR_NOTEBOOK, NOTEBOOK_CAPACITY, nullptr);
        workspace = new CEditor(EDITOR_WORKSPACE, WORKSPACE_CAPACITY, nullptr);
        // The workspace gets the focus first, so the notebook starts hidden and FocusEditor can
        // change over from there.
        notebook->Hide();
        crntedit = workspace;
        if (status.WhichEdit == 1 && static_cast<const char*>(status.CrntNotebook)[0] == 0)
            status.WhichEdit.SetClamped(0);
    }
    ReopenAreaNotebook();
    FocusEditor(status.WhichEdit);
    if (!bCreate) {
        if (crntedit == workspace || prompt_return_editor == workspace) workspace->ClearText();
        // Comes after ClearText, whose recorded deletion could otherwise be undone.
        workspace->ClearUndoBuffers();
        notebook->ClearUndoBuffers();
    }
}

void DestroyEditors() {
    {
        CScreenLock lock;
        // The caret goes before the editors do, so that no blink inverts pixels for a deleted one.
        RemoveCaret(lock);
    }
    // Set to -1 so that a later StartCaretTimer allocates a new timer instead of using the freed
    // one.
    int timer = caret_timer.exchange(-1);
    if (timer >= 0) FreeTimer(&timer);
    delete workspace;
    delete notebook;
    workspace = notebook = crntedit = nullptr;
}

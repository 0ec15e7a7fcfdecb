// The editing function codes, word and sentence moves, the clipboard and find and replace.
#include "screen/editcmds.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "base/Settings.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/upcalls.h"
#include "platform/clipboard.h"
#include "runtime/globals.h"
#include "runtime/sysmsg.h"
#include "runtime/typedchar.h"
#include "screen/Editor.h"
#include "screen/msgbox.h"
#include "screen/notebook.h"
#include "screen/store.h"
#include "vocab/fnrefs.h"
#include "vocab/orvndl.h"
#include "vocab/wordpred.h"
#include "vocab/wp_displ.h"

namespace {

// One budget for both scans of GetCurrentSentence together: 30000 steps back leave 20000 forward
// before it gives up.
constexpr int SENTENCE_STEP_LIMIT = 50000;
// These marks count as part of the gap between words, and a period that directly follows one of
// them ends no sentence.
constexpr const char* SENTENCE_PUNCTUATION = ",.?!;:";

// clang-format off
// Every entry that holds a blank directly follows its closed form.
constexpr const char* ABBREVIATIONS[] = {
    "Adm", "A.M", "A. M", "a.m", "a. m", "Apr", "Assoc", "asst", "atty", "Aug", "Av", "Ave", "bldg", "Blvd",
    "Bros", "Capt", "CH", "Ch", "cm", "cms", "Cntr", "Co", "comdr", "cont", "Corp", "Ctr", "cu", "Dec", "deg",
    "Dept", "Dist", "doz", "Dr", "e.g", "e. g", "equip", "esp", "est", "etc", "ext", "Feb", "fig", "Flt", "fn",
    "Fr", "Fri", "ft", "Ft", "Gen", "gm", "Gov", "ha", "hr", "hrs", "i.e", "i. e", "in", "Inc", "ins", "Intl",
    "Jan", "Jr", "Jul", "Jun", "kg", "kgs", "km", "kt", "lb", "lbs", "Ltd", "Mar", "Mfg", "mg", "mgs", "mi",
    "min", "misc", "ml", "mm", "Mon", "Mr", "Mrs", "Ms", "msde", "msec", "msecs", "mss", "Mt", "Nov", "ns",
    "nsec", "nt.wt", "nt. wt", "Oct", "oz", "ozs", "Pl", "P.M", "P. M", "p.m", "p. m", "P.O", "P. O", "p.p.d",
    "p. p. d", "pp", "ppd", "Pres", "Prof", "qt", "Rd", "recd", "Rep", "Rev", "Rte", "Sat", "sec", "secs",
    "secy", "Sen", "Sep", "Sept", "sq", "Sr", "St", "Ste", "Sun", "tbsp", "tbsps", "Thu", "Thurs", "tsp",
    "tsps", "Tue", "Tues", "Univ", "U.S", "U. S", "U.S.A", "U. S. A", "usec", "Vol", "vs", "Wed", "yd", "yds",
};
// clang-format on
static_assert(std::size(ABBREVIATIONS) == 147);

// Indexed by edit_step, so the order must follow its values 0, 1, 2 and the length must match the
// modulus in CycleEditMode.
constexpr const char* EDIT_MODE_NAMES[] = {"CHARACTER MODE", "WORD MODE", "SENTENCE MODE"};

// Both texts are cut to MAX_SEARCH_TEXT bytes and the options masked by the setters below. The
// search code relies on that and checks only for an empty search text.
struct SSearch {
    std::string search;
    std::string replacement;
    int options = 0;
};
SSearch search_state;

// Bytes from 0x80 up are ruled out before isspace sees them, so the C locale has no say about
// guillemets and other high characters.
bool bIsSpace(uint8_t c) {
    return c < 0x80 && std::isspace(c);
}
// The test for 0 is needed because strchr also finds the terminator of the list, which would make
// a zero byte count as punctuation.
bool bIsSentencePunctuation(uint8_t c) {
    return c != 0 && std::strchr(SENTENCE_PUNCTUATION, c) != nullptr;
}
bool bIsGap(uint8_t c) {
    return bIsSeparatorChar(c) || bIsSpace(c);
}
bool bIsWordGap(uint8_t c) {
    return bIsGap(c) || bIsSentencePunctuation(c);
}

// The cast keeps high characters from turning negative, which would break comparisons with the
// guillemet constants. There is no range check: the caller keeps offset inside the text.
uint8_t At(const CEditor& editor, int offset) {
    return uint8_t(editor.GetText()[offset]);
}

// The end of the function reference that starts at offset (an opening guillemet), or offset itself.
int ReferenceEnd(const CEditor& editor, int offset) {
    for (int i = offset + 1; i < editor.iTextLen(); ++i) {
        if (At(editor, i) == CLOSE_GUILLEMET) return i + 1;
        // A line end or a second opening mark shows that the first one was never closed. The
        // result is then offset itself, which callers recognise by testing for an end greater than
        // offset.
        if (At(editor, i) == '\r' || At(editor, i) == OPEN_GUILLEMET) break;
    }
    return offset;
}

// The mirror of ReferenceEnd: end lies just after a closing guillemet, so the search starts at end
// - 2. Returning end unchanged means that no opening mark was found on the same line.
int ReferenceStart(const CEditor& editor, int end) {
    for (int i = end - 2; i >= 0; --i) {
        if (At(editor, i) == OPEN_GUILLEMET) return i;
        if (At(editor, i) == '\r' || At(editor, i) == CLOSE_GUILLEMET) break;
    }
    return end;
}

// The unit after offset: a CR LF pair, a function reference or one character.
int UnitEnd(const CEditor& editor, int offset) {
    if (offset >= editor.iTextLen()) return offset;
    if (At(editor, offset) == '\r' && offset + 1 < editor.iTextLen() && At(editor, offset + 1) == '\n')
        return offset + 2;
    if (At(editor, offset) == OPEN_GUILLEMET) {
        const int end = ReferenceEnd(editor, offset);
        if (end > offset) return end;
    }
    return offset + 1;
}

// The inverse of UnitEnd, so that left and right arrows stop at the same places. In "ab", CR, LF
// the step back from 4 gives 2, never 3 between CR and LF. An unmatched closing guillemet is
// stepped over as a single character.
int UnitStart(const CEditor& editor, int offset) {
    if (offset <= 0) return 0;
    if (offset >= 2 && At(editor, offset - 2) == '\r' && At(editor, offset - 1) == '\n') return offset - 2;
    if (At(editor, offset - 1) == CLOSE_GUILLEMET) {
        const int start = ReferenceStart(editor, offset);
        if (start < offset) return start;
    }
    return offset - 1;
}

bool bIsLockedNotebook(const CEditor& editor) {
    return &editor == notebook && notebook_locked;
}

// Moves the caret; with block marking the anchor stays and the selection follows.
void MoveCaretTo(CEditor& editor, int offset, bool keepColumn = false) {
    // Read before the selection is set, so that a vertical move writes back the column it aimed
    // for. Other moves store -1, which makes the next vertical move measure the column afresh.
    const int column = editor.m_iPreferredX;
    // A negative anchor means that marking is on but nothing has been marked yet; the caret's
    // place before this move then becomes the anchor.
    if (editor.bBlockMarking())
        editor.SetSelection(editor.iSelAnchor() < 0 ? editor.m_iCaretLoc : editor.iSelAnchor(), offset);
    else
        editor.SetSelection(offset, offset);
    editor.m_iPreferredX = keepColumn ? column : -1;
}

// VerticalMoveTarget runs first, as an argument, and may store a freshly measured column;
// MoveCaretTo then reads and keeps it. Without keepColumn a walk across a short line would lose
// the original column.
void MoveVertically(CEditor& editor, int lines) {
    MoveCaretTo(editor, VerticalMoveTarget(editor, lines), true);
}

// The edit mode sets the size of the step. An arrow returns 1 even when the caret is already at
// the edge of the text and cannot move; 0 means only that the code is no arrow.
int RunArrow(int code) {
    CEditor& editor = *crntedit;
    ClearPredictionList();
    const int caret = editor.m_iCaretLoc;
    const int page = editor.iVisibleLines();
    switch (code) {
        case FN_ARROW_UP:
        case FN_ARROW_DOWN: {
            const int direction = code == FN_ARROW_UP ? -1 : 1;
            // There is no vertical step by sentence, so up and down go to the very start or end of
            // the text in this mode. In word mode they move by a page of visible lines.
            if (edit_step == SENTENCE_MODE)
                MoveCaretTo(editor, direction < 0 ? 0 : editor.iTextLen());
            else
                MoveVertically(editor, direction * (edit_step == WORD_MODE ? page : 1));
            return 1;
        }
        case FN_ARROW_LEFT:
            MoveCaretTo(editor, edit_step == WORD_MODE       ? PreviousWordStart(editor, caret)
                                : edit_step == SENTENCE_MODE ? PreviousSentenceStart(editor, caret)
                                                             : UnitStart(editor, caret));
            return 1;
        case FN_ARROW_RIGHT:
            MoveCaretTo(editor, edit_step == WORD_MODE       ? NextWordStart(editor, caret)
                                : edit_step == SENTENCE_MODE ? NextSentenceStart(editor, caret)
                                                             : UnitEnd(editor, caret));
            return 1;
        default:
            return 0;
    }
}

int RunLineKey(int code) {
    CEditor& editor = *crntedit;
    const int line = editor.LineOfOffset(editor.m_iCaretLoc);
    switch (code) {
        case FN_PAGE_UP:
        case FN_PAGE_DOWN:
            MoveVertically(editor, code == FN_PAGE_UP ? -editor.iVisibleLines() : editor.iVisibleLines());
            return 1;
        case FN_HOME:
        case FN_END:
            // The pending flag is used up here, so it widens one HOME or END from the line to the
            // whole text, and the next one works on the line again. The page keys leave it
            // pending.
            if (opt_pending) {
                opt_pending = 0;
                MoveCaretTo(editor, code == FN_HOME ? 0 : editor.iTextLen());
            } else {
                MoveCaretTo(editor, code == FN_HOME ? editor.LineStartOf(line) : editor.LineTextEnd(line));
            }
            return 1;
        default:
            return 0;
    }
}

// In the delayed output mode the message goes out as a line when the message window is cleared.
void OutputClearedMessage() {
    // Only the workspace is sent, and only with both output settings on; clearing another editor
    // or an empty text sends nothing.
    if (crntedit != workspace || !status.Output || !status.DelayedOutput || crntedit->iTextLen() == 0) return;
    const std::string message(crntedit->GetText(), size_t(crntedit->iTextLen()));
    // The closing CR goes out only when the text itself was accepted, so a failed output leaves no
    // empty line behind.
    if (AppendToOutput(message.c_str()) > 0) AppendToOutput("\r");
}

int RunClearDisplay() {
    // Must come before ClearText, since it reads the message out of the editor.
    OutputClearedMessage();
    crntedit->ClearText();
    if (wp_visible) ClearPredictionList();
    // On the core keys a started icon sequence goes with the text: the next key starts afresh.
    if (bIsCommMode() && icon_seq_len > 0) ResetSequence(1, 1, 0);
    return 1;
}

// Makes no bounds check: offset plus the length of text must not pass the end of the editor's
// text. FindMatch ensures this by never going beyond its last offset.
bool bEditorMatchesAt(const CEditor& editor, int offset, const std::string& text, bool match_case) {
    const char* at = editor.GetText() + offset;
    if (match_case) return std::memcmp(at, text.data(), text.size()) == 0;
    return StrNCmpNoCase(at, text.c_str(), unsigned(text.size())) == 0;
}

// The first match at or after from (forward), or before from (backward); -1 when none.
int FindMatch(const CEditor& editor, int from, bool backward) {
    const std::string& text = search_state.search;
    // The last offset at which the search text still fits: 10 characters of text and a search text
    // of 3 give 7. It is negative when the search text is the longer one.
    const int last = editor.iTextLen() - int(text.size());
    if (text.empty() || last < 0) return -1;
    const bool match_case = search_state.options & SEARCH_MATCH_CASE;
    if (backward) {
        // Starting at from - 1 means that a backward match must begin before from, though it may
        // reach past it. After a backward find has left the caret at the start of a match, the
        // same match is therefore not found again.
        for (int i = std::min(from - 1, last); i >= 0; --i)
            if (bEditorMatchesAt(editor, i, text, match_case)) return i;
        return -1;
    }
    for (int i = from; i <= last; ++i)
        if (bEditorMatchesAt(editor, i, text, match_case)) return i;
    return -1;
}

void ReportNotFound() {
    ErrorBeep(0);
    DeviceMessageBox(MSGBOX_OK, "Text not found.");
}

void InsertReplacement(CEditor& editor) {
    editor.InsertDisplayText(search_state.replacement.data(), int(search_state.replacement.size()));
}

}  // namespace

// ---- Word and sentence rules ----

int MatchAbbreviation(char* word, int length, int bReplace) {
    // The last character of word, normally the period, is counted in length but not compared, and
    // a leading no-break space is skipped. "Dr." has length 3, so the 2 characters "Dr" are looked
    // up. Case matters.
    if (length < 1) return 0;
    int start = uint8_t(word[0]) == NO_BREAK_SPACE ? 1 : 0;
    const int compared = length - 1 - start;
    if (compared <= 0) return 0;
    for (size_t i = 0; i < std::size(ABBREVIATIONS); ++i) {
        const char* entry = ABBREVIATIONS[i];
        if (int(std::strlen(entry)) != compared || std::strncmp(word + start, entry, size_t(compared)) != 0)
            continue;
        // Closes up a spaced form without changing the length. "e. g." has length 5, compared 4
        // and closed_length 3: "e.g" is copied in, the period moves from index 4 to 3, and one
        // blank fills index 4, giving "e.g. ". The closed form is taken from the entry just
        // before, so the order of the table matters.
        if (bReplace && std::strchr(entry, ' ') && i > 0) {
            const char* closed = ABBREVIATIONS[i - 1];
            const int closed_length = int(std::strlen(closed));
            std::memcpy(word + start, closed, size_t(closed_length));
            std::memmove(word + start + closed_length, word + start + compared,
                         size_t(length - start - compared));
            std::memset(word + length - (compared - closed_length), ' ', size_t(compared - closed_length));
        }
        return 1;
    }
    return 0;
}

// Tells whether the character at offset ends a sentence. One character past offset is read, so the
// text needs a readable byte, such as its terminator, after the last character.
int bIsSentenceEnd(const char* text, int offset) {
    const uint8_t c = uint8_t(text[offset]);
    if (c == '!' || c == '?') return 1;
    if (c != '.') return 0;
    // A period inside a word ("3.14", the first one of "e.g.") ends nothing.
    const uint8_t next = uint8_t(text[offset + 1]);
    if (next != 0 && !bIsGap(next) && !bIsSentencePunctuation(next) && next != '"' && next != ')') return 0;
    // In "Wait..." only the first period ends the sentence; the others follow punctuation.
    // NextSentenceStart then passes the whole run.
    if (offset > 0 && bIsSentencePunctuation(uint8_t(text[offset - 1]))) return 0;
    int start = offset;
    while (start > 0 && !bIsGap(uint8_t(text[start - 1])))
        --start;
    // A period standing alone, with no word in front, ends a sentence at the start of the text or
    // after white space, but not after another kind of separator.
    if (start == offset) return offset == 0 || bIsSpace(uint8_t(text[offset - 1])) ? 1 : 0;
    std::string word(text + start, size_t(offset - start + 1));
    // The word is passed as a copy with its period, because MatchAbbreviation takes a writable
    // buffer. For "e.g." the last period compares "e.g", finds it and ends nothing. The word
    // contains no gap, so the spaced entries cannot match here.
    return MatchAbbreviation(word.data(), int(word.size()), 0) ? 0 : 1;
}

// Passes any gap at offset, then one word, then the gap behind it. In "one, two three" offset 0
// gives 5; offset 3, on the comma, gives 9, since "two" is then the word that is passed. Without a
// further word the result is the end of the text.
int NextWordStart(const CEditor& editor, int offset) {
    const int length = editor.iTextLen();
    int i = offset;
    while (i < length && bIsWordGap(At(editor, i)))
        ++i;
    // A complete function reference counts as one word, whatever blanks its name or argument
    // holds. An unclosed guillemet falls through to the ordinary scan.
    if (i < length && At(editor, i) == OPEN_GUILLEMET && ReferenceEnd(editor, i) > i) {
        i = ReferenceEnd(editor, i);
    } else {
        while (i < length && !bIsGap(At(editor, i)))
            ++i;
    }
    while (i < length && bIsWordGap(At(editor, i)))
        ++i;
    // A no-break space belongs to the word after it, so the result lies in front of it. The test
    // against offset + 1 keeps this step back from returning to offset, which would leave the
    // caret stuck.
    if (i > offset + 1 && At(editor, i - 1) == NO_BREAK_SPACE) --i;
    return i;
}

// Skips the gap before offset, then goes to the start of the word in front of it: in "one two"
// offset 7 gives 4, and 4 gives 0. A leading no-break space is included, so that both directions
// stop in front of it.
int PreviousWordStart(const CEditor& editor, int offset) {
    int i = offset;
    while (i > 0 && bIsWordGap(At(editor, i - 1)))
        --i;
    if (i > 0 && At(editor, i - 1) == CLOSE_GUILLEMET && ReferenceStart(editor, i) < i) {
        i = ReferenceStart(editor, i);
    } else {
        while (i > 0 && !bIsWordGap(At(editor, i - 1)) && At(editor, i - 1) != NO_BREAK_SPACE)
            --i;
    }
    if (i > 0 && At(editor, i - 1) == NO_BREAK_SPACE) --i;
    return i;
}

int NextSentenceStart(const CEditor& editor, int offset) {
    const char* text = editor.GetText();
    const int length = editor.iTextLen();
    int i = offset;
    while (i < length && !bIsSentenceEnd(text, i))
        ++i;
    // Passes the mark that was found, any repeated marks and the gap. In "Hi. Yes." offset 0 finds
    // the period at 2 and ends at 4. When no sentence end was found, i is already at the end of
    // the text.
    while (i < length && (bIsGap(At(editor, i)) || std::strchr("!.?", At(editor, i))))
        ++i;
    if (i > offset + 1 && At(editor, i - 1) == NO_BREAK_SPACE) --i;
    return i;
}

int PreviousSentenceStart(const CEditor& editor, int offset) {
    const char* text = editor.GetText();
    int last = offset - 1;
    while (last >= 0 && bIsGap(At(editor, last)))
        --last;
    // The search starts one before the last non-gap character, because that character may be the
    // mark of the very sentence to go back over. In "Hi. Yes." offset 8 skips the period at 7,
    // stops at the one at 2 and gives 4; offset 4 skips the period at 2 and gives 0.
    int end = last - 1;
    while (end >= 0 && !bIsSentenceEnd(text, end))
        --end;
    int i = end + 1;
    while (i < offset && bIsGap(At(editor, i)))
        ++i;
    return i;
}

int VerticalMoveTarget(CEditor& editor, int lines) {
    const int caret = editor.m_iCaretLoc;
    const int line = editor.LineOfOffset(caret);
    // Measured only when no column is stored, so a run of vertical moves keeps aiming for the
    // column of the first one. The value is a text width, not a character count.
    if (editor.m_iPreferredX < 0) editor.m_iPreferredX = editor.TextWidth(editor.LineStartOf(line), caret);
    const int last_line = editor.iLineCount() - 1;
    int target = line + lines;
    if (lines < 0) {
        if (line == 0 && caret == 0) return caret;
        target = std::max(0, target);
    } else {
        // Moving down from the last line goes to the end of the text, while a page that would
        // overshoot from a higher line stops on the last line at the wanted column.
        if (line == last_line) return editor.iTextLen();
        target = std::min(target, last_line);
    }
    const int end = editor.LineTextEnd(target);
    int offset = editor.LineStartOf(target);
    int width = 0;
    while (offset < end) {
        const int w = editor.TextWidth(offset, offset + 1);
        // Picks the character boundary nearest to the wanted column. With characters 10 wide,
        // column 24 stops at offset 2 (20 + 5 >= 24), while 26 goes on to offset 3. A line that is
        // too short gives its end.
        if (width + w / 2 >= editor.m_iPreferredX) break;
        width += w;
        ++offset;
    }
    return offset;
}

// ---- Function references ----

namespace {

constexpr int MAX_REFERENCE_ARGUMENT = 324;

// Hyphen and blank are interchangeable, but case must match. The equal length checked first is
// what makes indexing name with typed's positions valid.
bool bNamesMatch(const std::string& typed, const char* name) {
    if (typed.size() != std::strlen(name)) return false;
    for (size_t i = 0; i < typed.size(); ++i) {
        const char a = typed[i] == '-' ? ' ' : typed[i];
        const char b = name[i] == '-' ? ' ' : name[i];
        if (a != b) return false;
    }
    return true;
}

// The full name is tried against every function before the part in front of the first hyphen is
// tried alone, so a function whose own name has a hyphen is not taken for a shorter one. Codes
// start at 1 because 0 means not found.
int FindFunctionByName(const std::string& typed) {
    for (int code = 1; code < NUM_FCODE_NAMES; ++code)
        if (isfunc(code) && bNamesMatch(typed, fcode_names[code])) return code;
    const std::string first = typed.substr(0, typed.find('-'));
    for (int code = 1; code < NUM_FCODE_NAMES; ++code)
        if (isfunc(code) && first == fcode_names[code]) return code;
    return 0;
}

}  // namespace

int EncodeFunctionReferences(char* text, int size) {
    // Works on a copy because a stored item may differ in length from the typed reference. The
    // result goes back into text, cut to size - 1 bytes plus the terminator, so size must be at
    // least 1.
    std::string result(text);
    for (size_t from = 0;;) {
        const size_t open = result.find(char(OPEN_GUILLEMET), from);
        if (open == std::string::npos) break;
        const size_t close = result.find(char(CLOSE_GUILLEMET), open + 1);
        if (close == std::string::npos) break;
        const std::string inside = result.substr(open + 1, close - open - 1);
        const size_t paren = inside.find('(');
        const std::string name = inside.substr(0, paren);
        // The argument runs to the last closing parenthesis, so inner ones are kept: in
        // "NAME(a(b))" it is "a(b)". Without a closing one the count wraps to a huge value, and
        // substr takes all that is left.
        std::string argument;
        if (paren != std::string::npos)
            argument =
                inside.substr(paren + 1, inside.rfind(')') - paren - 1).substr(0, MAX_REFERENCE_ARGUMENT);
        const int code = FindFunctionByName(name);
        const std::string stored = code ? StoredFunctionItem(code, argument) : "";
        // An unknown name, or a function that yields no stored form, stays in the text as typed,
        // and the scan goes on behind it.
        if (stored.empty()) {
            from = close + 1;
            continue;
        }
        result.replace(open, close - open + 1, stored);
        // Continues behind the stored item, so its bytes are never searched for guillemets.
        from = open + stored.size();
    }
    const int length = std::min(int(result.size()), size - 1);
    std::memcpy(text, result.data(), size_t(length));
    text[length] = 0;
    return length;
}

// ---- Queries and deletions of the editor ----

int CEditor::GetWordBeforeCaret(char* buffer, int maximum) const {
    int end = m_iCaretLoc;
    // A lead byte 3 or 2 bytes before the end marks a stored item there; the end moves in front of
    // it, so that the word is not read out of the item's bytes. With the caret at 10 and a lead
    // byte at 7, the end becomes 7.
    for (int item = 3; item >= 2; --item)
        if (end >= item && bIsLeadByte(uint8_t(m_text[size_t(end - item)]))) end -= item;
    if (end == 0 || bIsSeparatorChar(uint8_t(m_text[size_t(end - 1)]))) {
        buffer[0] = 0;
        return 0;
    }
    // The character before the end is taken whatever its class; punctuation stops the scan only
    // further back. A word longer than maximum keeps its last part, and the buffer needs maximum +
    // 1 bytes.
    int start = end - 1;
    while (start > 0 && end - start < maximum) {
        const uint8_t c = uint8_t(m_text[size_t(start - 1)]);
        if (bIsSeparatorChar(c) || (char_class[c] & CC_PUNCTUATION)) break;
        --start;
    }
    const int length = std::min(end - start, maximum);
    std::memcpy(buffer, m_text.data() + end - length, size_t(length));
    buffer[length] = 0;
    return length;
}

int CEditor::GetCurrentSentence(int* start, int* length) const {
    const char* text = m_text.data();
    int steps = 0;
    // Starts at caret - 2 to leave out a mark just before the caret, so a sentence that was just
    // finished is still the current one. In "Hi. Yes." caret 3 gives "Hi." and caret 4 gives
    // "Yes.". The floor of -1 makes the increment below yield 0.
    int begin = std::max(m_iCaretLoc - 2, -1);
    while (begin >= 0 && !bIsSentenceEnd(text, begin)) {
        if (++steps > SENTENCE_STEP_LIMIT) return 0;
        --begin;
    }
    ++begin;
    while (begin < m_iTextLen && bIsGap(uint8_t(text[begin])))
        ++begin;
    // The length includes the closing mark, or stops at the end of the text if there is none. With
    // only gaps left it is 0 and the call still succeeds; when the step limit is hit, start and
    // length are not written.
    int end = begin;
    while (end < m_iTextLen && !bIsSentenceEnd(text, end)) {
        if (++steps > SENTENCE_STEP_LIMIT) return 0;
        ++end;
    }
    *start = begin;
    *length = std::min(end + 1, m_iTextLen) - begin;
    return 1;
}

int CEditor::DeleteWord(int mode) {
    if (bIsLockedNotebook(*this)) return 0;
    const char* text = m_text.data();
    int point = m_iCaretLoc;
    while (point > 0 && bIsSeparatorChar(uint8_t(text[point - 1])) && text[point - 1] != '\n' &&
           text[point - 1] != '\r')
        --point;
    int start = point;
    int end = m_iCaretLoc;
    // Behind a line end no word is deleted: the CR LF pair goes, with any separators between it
    // and the caret, which joins the two lines.
    if (point >= 2 && text[point - 2] == '\r' && text[point - 1] == '\n') {
        start = point - 2;
    } else {
        while (start > 0 && !bIsSeparatorChar(uint8_t(text[start - 1])))
            --start;
        // Mode 0 also takes the rest of the word and the separators after it, up to the line end.
        // In "one two three" with the caret at 5 it removes "two " (4 to 8); other modes remove
        // only the "t" before the caret.
        if (mode == 0) {
            end = std::max(end, start);
            while (end < m_iTextLen && !bIsSeparatorChar(uint8_t(text[end])))
                ++end;
            while (end < m_iTextLen && bIsSeparatorChar(uint8_t(text[end])) && text[end] != '\r' &&
                   text[end] != '\n')
                ++end;
        }
    }
    if (start >= end) return 0;
    CEditorUpdate update;
    SetSelection(start, end);
    DeleteSelection();
    return 1;
}

// ---- Clipboard ----

int CEditor::CopyToClipboard() {
    int start = 0;
    int length = 0;
    if (!GetSelection(&start, &length) || length == 0) return 0;
    return plat::SetClipboardText(std::string_view(m_text.data() + start, size_t(length))) ? 1 : 0;
}

int CEditor::CutBlock() {
    // The text is deleted only once the clipboard has taken it, so a failed copy loses nothing.
    if (bIsLockedNotebook(*this) || !CopyToClipboard()) return 0;
    CEditorUpdate update;
    DeleteSelection();
    SetBlockMarking(false);
    return 1;
}

int CEditor::PasteFromClipboard() {
    if (bIsLockedNotebook(*this)) return 0;
    std::string clip;
    if (!plat::GetClipboardText(clip) || clip.empty()) return 0;
    // The clipboard of the host may hold LF or CR line ends; the editor's are CR LF.
    std::string text;
    for (size_t i = 0; i < clip.size(); ++i) {
        if (clip[i] == 0) break;
        if (clip[i] == '\r' || clip[i] == '\n') {
            text += "\r\n";
            // A CR LF pair is one line end; without this skip its LF would add a second one.
            if (clip[i] == '\r' && i + 1 < clip.size() && clip[i + 1] == '\n') ++i;
        } else {
            text += clip[i];
        }
    }
    // The selection is about to be replaced, so its length counts as free room. With 100
    // characters, 20 selected and 50 to paste, the check compares 130 with the capacity. Converted
    // line ends are already included.
    const int selected = std::max(0, GetSelectionLength());
    if (m_iType == EDITOR_NOTEBOOK && m_iTextLen - selected + int(text.size()) > m_iCapacity &&
        DeviceMessageBox(MSGBOX_YES_NO, "Not enough room to paste ALL text. Do you want to paste?") !=
            MSGBOX_YES)
        return 0;
    // Deletion starts only after the question, so a refused paste leaves both the selection and
    // the text as they were.
    CEditorUpdate update;
    DeleteSelection();
    // Goes in as pieces of at most MAX_INSERT_TEXT bytes and stops once the editor is full; what
    // is left over is dropped.
    for (size_t at = 0; at < text.size() && m_iTextLen < m_iCapacity; at += MAX_INSERT_TEXT) {
        const int piece = int(std::min(text.size() - at, size_t(MAX_INSERT_TEXT)));
        InsertDisplayText(text.data() + at, piece);
    }
    ScrollToCaret();
    return 1;
}

// ---- Commands ----

int CycleEditMode() {
    edit_step = (edit_step + 1) % 3;
    ShowSysMsg(EDIT_MODE_NAMES[edit_step]);
    return 1;
}

int ToggleBlockMark() {
    // With no text there is nothing to mark, and the marking state is left as it is.
    if (crntedit->iTextLen() == 0) return 0;
    crntedit->SetBlockMarking(!crntedit->bBlockMarking());
    return 1;
}

int DeleteCharacterAfterCaret() {
    // Has to come before the deletion, while the text is still complete.
    crntedit->ShiftUndoBuffers();
    const int deleted = crntedit->DeleteCharacterAfter();
    if (wp_visible) FillPredictionBar();
    return deleted;
}

int RunEditorFunction(int code) {
    // Lives until the command returns. DeleteWord, CutBlock and PasteFromClipboard create their
    // own inside it, so these objects must be able to nest.
    CEditorUpdate update;
    CEditor& editor = *crntedit;
    switch (code) {
        case FN_UNDO:
            return editor.UndoLastEdit();
        case FN_DELETE_CHARACTER: {
            const int deleted = editor.DeleteCharacter();
            if (wp_visible) FillPredictionBar();
            return deleted;
        }
        case FN_DELETE_WORD:
            ClearPredictionList();
            return editor.DeleteWord(0);
        case FN_CLEAR_DISPLAY:
            return RunClearDisplay();
        case FN_EDIT_MODE:
            return CycleEditMode();
        case FN_ARROW_UP:
        case FN_ARROW_LEFT:
        case FN_ARROW_RIGHT:
        case FN_ARROW_DOWN:
            return RunArrow(code);
        case FN_PAGE_UP:
        case FN_PAGE_DOWN:
        case FN_HOME:
        case FN_END:
            return RunLineKey(code);
        case FN_BLOCK_MARK:
            return ToggleBlockMark();
        case FN_CUT_BLOCK:
            return editor.CutBlock();
        case FN_COPY_BLOCK:
            return editor.CopyToClipboard();
        case FN_PASTE_BLOCK:
            return editor.PasteFromClipboard();
        default:
            // Sets a code that is not handled here apart from 0, which a known command returns
            // when it did nothing.
            return -1;
    }
}

// ---- Find and replace ----

void SetSearchTexts(const std::string& search, const std::string& replacement) {
    search_state.search = search.substr(0, MAX_SEARCH_TEXT);
    search_state.replacement = replacement.substr(0, MAX_SEARCH_TEXT);
}

void SetSearchOptions(int options) {
    search_state.options = options & (SEARCH_MATCH_CASE | SEARCH_BACKWARD | SEARCH_CONFIRM);
}

int GetSearchOptions() {
    return search_state.options;
}

int FindText(CEditor& editor) {
    const bool backward = search_state.options & SEARCH_BACKWARD;
    const int at = FindMatch(editor, editor.m_iCaretLoc, backward);
    if (at < 0) {
        ReportNotFound();
        return 0;
    }
    const int end = at + int(search_state.search.size());
    CEditorUpdate update;
    // The caret goes to the far end in the direction of the search, so repeating the command moves
    // on. For a match of 4 characters at 10 the caret ends at 14 going forward and at 10 going
    // backward.
    if (backward)
        editor.SetSelection(end, at);
    else
        editor.SetSelection(at, end);
    return 1;
}

int ReplaceText(CEditor& editor) {
    // Searches for itself from the caret, in the set direction. If the question is then declined,
    // the match stays selected and the result is 0, as when nothing was found.
    if (bIsLockedNotebook(editor) || !FindText(editor)) return 0;
    if ((search_state.options & SEARCH_CONFIRM) &&
        DeviceMessageBox(MSGBOX_YES_NO, "Replace highlighted text?") != MSGBOX_YES)
        return 0;
    {
        // The inner scope ends the update before the message box opens, so that the box appears
        // over the changed text.
        CEditorUpdate update;
        InsertReplacement(editor);
    }
    DeviceMessageBox(MSGBOX_OK, "Text replaced.");
    return 1;
}

int ReplaceAll(CEditor& editor) {
    // -1 tells a locked notebook from a search that replaced nothing, which returns 0.
    if (bIsLockedNotebook(editor)) return -1;
    const int caret = editor.m_iCaretLoc;
    const int top = editor.iTopLine();
    const bool confirm = search_state.options & SEARCH_CONFIRM;
    int count = 0;
    {
        // With confirmation every match is shown before the question; otherwise one redraw at the end.
        std::optional<CEditorUpdate> update;
        if (!confirm) update.emplace();
        for (int from = 0;;) {
            // Runs forward from the start of the text whatever SEARCH_BACKWARD says, so the
            // caret's place does not limit what is replaced.
            const int at = FindMatch(editor, from, false);
            if (at < 0) break;
            const int end = at + int(search_state.search.size());
            editor.SetSelection(at, end);
            if (confirm) {
                editor.SetTopLine(editor.LineOfOffset(at));
                editor.Draw();
                if (DeviceMessageBox(MSGBOX_YES_NO, "Replace highlighted text?") != MSGBOX_YES) {
                    from = end;
                    continue;
                }
            }
            InsertReplacement(editor);
            // Continues from the caret after the insertion, not from the match, so replacing "a"
            // with "aa" does not find its own output and loop for ever.
            from = editor.m_iCaretLoc;
            ++count;
        }
        // When nothing was replaced, also when every question was declined, the caret and scroll
        // position from before the search come back.
        if (count == 0) {
            editor.SetSelection(caret, caret);
            editor.SetTopLine(top);
        }
    }
    // 64 bytes are ample: an int of 11 characters, 22 of fixed text and the terminator make 34.
    char message[64];
    std::snprintf(message, sizeof message, "%d occurrences replaced.", count);
    DeviceMessageBox(MSGBOX_OK, message);
    return count;
}

namespace {

// Adapts RunEditorFunction to the handler signature; the second argument has no meaning for these
// commands.
int RunEditorHandler(int code, int) {
    return RunEditorFunction(code);
}

}  // namespace

void RegisterEditorFunctions() {
    // Keep this list in step with the switch in RunEditorFunction: a code registered here without
    // a case there returns -1, and a case not listed here is not reached through the function
    // table.
    for (const int code :
         {FN_UNDO, FN_DELETE_CHARACTER, FN_DELETE_WORD, FN_CLEAR_DISPLAY, FN_EDIT_MODE, FN_ARROW_UP,
          FN_ARROW_LEFT, FN_ARROW_RIGHT, FN_ARROW_DOWN, FN_PAGE_UP, FN_PAGE_DOWN, FN_HOME, FN_END,
          FN_BLOCK_MARK, FN_CUT_BLOCK, FN_COPY_BLOCK, FN_PASTE_BLOCK})
        RegisterFunctionHandler(code, RunEditorHandler);
}

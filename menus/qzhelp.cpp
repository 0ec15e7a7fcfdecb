// The help viewer: opening a topic, drawing pages and the contents, paging, find, font change, speaking a
// page, and context help armed by the HELP function.
#include "menus/qzhelp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "menus/private/helpfile.h"
#include "platform/files.h"
#include "runtime/function.h"
#include "runtime/getnext.h"
#include "runtime/globals.h"
#include "runtime/sysmsg.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "screen/progress.h"
#include "screen/prompt.h"
#include "speech/speech.h"

namespace {

// Shows one help topic at a time inside a device menu, whose row handlers change one shared viewer
// state and redraw the page area from it. ShowHelp clears that state, turns the request into a
// topic key and hands it to RunViewer, which loads the file, lays out the topic and runs the menu
// until a handler sets in_menu to 0. The layout depends on the kind of topic and the font, so both
// must be set before LayOut runs. Context help adds a waiting state: the HELP function arms it,
// and the next ShowHelp call takes it as a request for a topic and disarms it.
constexpr int CONTENTS_KEY_TYPE = 8;

constexpr plat::COLORREF TEXT_BLACK = 0x000000;
constexpr plat::COLORREF CONTEXT_TEXT = 0xFF3300;
constexpr plat::COLORREF HEADING_TEXT = 0x0033FF;
constexpr plat::COLORREF PAGE_WHITE = 0xFFFFFF;

constexpr int TEXT_LEFT = 11;
constexpr int TEXT_TOP = 152;
constexpr int MAX_FIND_CHARS = 256;
constexpr int SPEAK_BUFFER_BYTES = 10240;

// Cell size and page size of one font. The counts fit the page areas: 20 document lines of 12
// pixels from y 152 end at 392, which leaves the page number line up to 404, above the bottom at
// 411. Changing a height or a count means checking this sum again.
struct SFontMetrics {
    int line_height_px;
    int char_width_px;
    int document_lines;
    int context_lines;
    int page_number_column;
    int bitmap_size;
};
constexpr SFontMetrics SMALL_FONT{12, 8, 20, 28, 85, 0};
constexpr SFontMetrics HELP_LARGE_FONT{25, 15, 9, 13, 44, 1};

// The state shared by the menu handlers. page counts from 0 in topic.pages, and selected is an
// index into topic.contents, not a line number. key.kind stays the same while a topic is open,
// whereas mode changes when the contents are switched on or off.
struct SViewer {
    CHelpFile file;
    SHelpTopic topic;
    SHelpKey key;
    char mode = 0;  // 'D' manual, 'L' lesson plan, 'C' / 'P' their contents, 'M' / 'T' context help
    bool large_font = false;
    int page = 0;
    int selected = -1;  // the selected contents entry
    std::string find_text;
    SHelpMatch match;
    bool headings_only = false;
    bool go_to_manual = false;
};

// Owned here: InitHelpBuffers creates it and FreeHelpBuffers deletes it. The handlers and drawing
// functions use it without a null check, so they may run only between the two.
SViewer* viewer = nullptr;
void SpeakUnlessEmpty(const std::string& text) {
    if (!text.empty()) SpeakText(text.c_str());
}
int help_armed = 0;
// The prompt line that the HELP request replaced, put back when the request ends.
char saved_prompt[MAX_MENU_MSG + 1] = "";

const SFontMetrics& Metrics() {
    return viewer->large_font ? HELP_LARGE_FONT : SMALL_FONT;
}

bool bInContents() {
    return viewer->mode == 'C' || viewer->mode == 'P';
}

bool bIsDocument() {
    return viewer->key.kind == 'D' || viewer->key.kind == 'L';
}

// Counts display lines, so a text line split in the large font uses up two. LayOut and DrawPage
// both take the number from here, which keeps the page starts in step with what is drawn.
int LinesPerPage() {
    return bIsDocument() ? Metrics().document_lines : Metrics().context_lines;
}

int PageAreaBottom() {
    return bIsDocument() ? 411 : 501;
}

// ---- Drawing

void ClearPageArea() {
    FillScreenRect(9, 150, 790, PageAreaBottom(), PAGE_WHITE);
}

void DrawTextLine(int row, const std::string& text, plat::COLORREF colour) {
    const SFontMetrics& metrics = Metrics();
    DrawDeviceText(TEXT_LEFT, TEXT_TOP + row * metrics.line_height_px, colour, PAGE_WHITE,
                   metrics.bitmap_size, text.c_str());
}

void InvertText(int row, int column, int length) {
    const SFontMetrics& metrics = Metrics();
    const int left = TEXT_LEFT + column * metrics.char_width_px;
    const int top = TEXT_TOP + row * metrics.line_height_px;
    InvertScreenRect(left, top, left + length * metrics.char_width_px, top + metrics.line_height_px);
}

// Inverts the match when it lies on the line shown at row (its pieces start at row).
void InvertMatchOn(int line, int row, const std::vector<std::string>& pieces) {
    // The match column counts in the unsplit text line, so it is walked down through the pieces.
    // With a first piece of 50 characters, column 53 becomes 53 - 51 = 2 in the second piece.
    if (viewer->match.line != line) return;
    int column = viewer->match.column;
    for (size_t piece = 0; piece < pieces.size(); ++piece) {
        const int length = int(pieces[piece].size());
        // A column equal to the length is the blank at the break and stays with this piece. The
        // last piece takes whatever column is left.
        if (column <= length || piece + 1 == pieces.size()) {
            InvertText(row + int(piece), column, int(viewer->find_text.size()));
            return;
        }
        // The extra 1 stands for the blank at which the line was broken, which is in neither
        // piece.
        column -= length + 1;
    }
}

// Starts at the page's first line and fills rows until the page is full or the topic ends. Markers
// and contents lines are skipped without using a row.
void DrawPage() {
    ClearPageArea();
    const SHelpTopic& topic = viewer->topic;
    const auto& lines = viewer->file.Lines();
    const plat::COLORREF ink = bIsDocument() ? TEXT_BLACK : CONTEXT_TEXT;
    int row = 0;
    for (int line = topic.pages[viewer->page]; line < topic.end && row < LinesPerPage(); ++line) {
        if (!bIsHelpPageLine(viewer->file, topic, line)) continue;
        const std::vector<std::string> pieces = SplitHelpLine(lines[line].text, viewer->large_font);
        // A split line that does not fit whole is left off, so its pieces are not torn apart at
        // the bottom of the page.
        if (row + int(pieces.size()) > LinesPerPage()) break;
        for (size_t piece = 0; piece < pieces.size(); ++piece)
            DrawTextLine(row + int(piece), pieces[piece], lines[line].heading ? HEADING_TEXT : ink);
        InvertMatchOn(line, row, pieces);
        row += int(pieces.size());
    }
    char number[32];
    std::snprintf(number, sizeof number, "Page %d", viewer->page + 1);
    const SFontMetrics& metrics = Metrics();
    // The page number stands on the row just below the text: in the small font of a document at y
    // 152 + 20 * 12 = 392.
    DrawDeviceText(TEXT_LEFT + metrics.char_width_px * metrics.page_number_column,
                   TEXT_TOP + LinesPerPage() * metrics.line_height_px, TEXT_BLACK, PAGE_WHITE,
                   metrics.bitmap_size, number);
}

// The contents view shows no page number, so its entries use that row too: 21 rows for a document
// in the small font.
int ContentsRowsPerPage() {
    return LinesPerPage() + 1;
}

// The contents entry on the first line of the contents page shown (the page of the selected entry).
int FirstContentsEntryShown() {
    // The integer division rounds down to the start of a page: with 21 rows, entry 25 gives 25 /
    // 21 * 21 = 21. With nothing selected (-1) the first page is shown.
    return std::max(0, viewer->selected) / ContentsRowsPerPage() * ContentsRowsPerPage();
}

// The contents page is not stored but follows from the selected entry, so moving the selection
// past the edge of a page also turns the page.
void DrawContents() {
    ClearPageArea();
    const auto& contents = viewer->topic.contents;
    if (contents.empty()) return;
    const int first = FirstContentsEntryShown();
    const int height = Metrics().line_height_px;
    for (int entry = first; entry < int(contents.size()) && entry < first + ContentsRowsPerPage(); ++entry) {
        const std::string& text = viewer->file.Lines()[contents[entry].line].text;
        const int y = TEXT_TOP + (entry - first) * height;
        DrawDeviceText(TEXT_LEFT, y, TEXT_BLACK, PAGE_WHITE, Metrics().bitmap_size, text.c_str());
        if (entry == viewer->selected) InvertScreenRect(9, y, 790, y + height);
    }
}

// The pointer hook of the manual and the lesson plan: in the table of contents a touch on an entry's line
// selects it, as Line Up and Line Down do ("View Selection" then shows its page). Every point of a touch is
// offered, so a touch only selects.
int OnContentsTouch(int x, int y) {
    // Returns 0 for a touch outside the contents area or while a page is shown, and 1 for a touch
    // inside it, whether or not the selection changed.
    if (!bInContents() || x < 9 || x > 790 || y < TEXT_TOP || y >= PageAreaBottom()) return 0;
    const int entry = FirstContentsEntryShown() + (y - TEXT_TOP) / Metrics().line_height_px;
    const auto& contents = viewer->topic.contents;
    // A touch that stays on the selected entry draws nothing again, which matters as each point of
    // the touch comes through here. Entries without a section to lead to are passed over.
    if (entry < int(contents.size()) && entry != viewer->selected && contents[entry].number &&
        contents[entry].target >= 0) {
        viewer->selected = entry;
        DrawContents();
    }
    return 1;
}

void DrawView() {
    if (bInContents())
        DrawContents();
    else
        DrawPage();
}

// ---- Layout

bool LayOut(int textId) {
    // The popup lives until the function returns, so it covers the whole layout. The old match is
    // dropped, so Find Next starts again from the page shown.
    ProgressPopup busy(textId, 0, PROGRESS_PLAIN, nullptr);
    viewer->match = {};
    return LayoutHelpTopic(viewer->file, viewer->key, LinesPerPage(), viewer->large_font, &viewer->topic);
}

void ShowViewerPrompt() {
    const int document = viewer->key.kind == 'L' ? TXT_LESSON_PLAN : TXT_ON_LINE_MANUAL;
    if (!bIsDocument()) {
        ShowPromptById(TXT_TOOL_AND_MENU_HELP, 0);
    } else if (bInContents()) {
        char text[MAX_MENU_MSG + 1];
        std::snprintf(text, sizeof text, "%s %s", TXT[document], TXT[TXT_TABLE_OF_CONTENTS]);
        ShowPrompt(text);
    } else {
        ShowPromptById(document, 0);
    }
}

// The first selectable contents entry at or after from going by step; -1 when none.
int NextSelectableEntry(int from, int step) {
    // A start outside the list gives -1 at once, so callers may pass selected + step without
    // checking it: from entry 0 upwards, from is -1 and nothing is found.
    const auto& contents = viewer->topic.contents;
    for (int entry = from; entry >= 0 && entry < int(contents.size()); entry += step)
        if (contents[entry].number && contents[entry].target >= 0) return entry;
    return -1;
}

// ---- Menu handlers

void OnSearchScope(int action, int key) {
    // Select means all text and select left means headings. The value is drawn for other actions
    // as well, so the key also shows its state when the menu is first drawn.
    if (action == MENU_SELECT) viewer->headings_only = false;
    if (action == MENU_SELECT_LEFT) viewer->headings_only = true;
    DrawKeyValue(key, TXT[viewer->headings_only ? TXT_HEADINGS : TXT_ALL_TEXT]);
}

// Turns the line found into what the current view needs: the contents entry with that line, or the
// page that holds it.
void ShowMatch(const SHelpMatch& found) {
    viewer->match = found;
    if (bInContents()) {
        for (size_t entry = 0; entry < viewer->topic.contents.size(); ++entry)
            if (viewer->topic.contents[entry].line == found.line) viewer->selected = int(entry);
    } else {
        viewer->page = FindHelpPage(viewer->topic, found.line);
    }
    DrawView();
}

void RunFind(bool next) {
    SHelpMatch from{viewer->topic.pages[viewer->page], 0};
    if (bInContents() && viewer->selected >= 0) from = {viewer->topic.contents[viewer->selected].line, 0};
    if (next && viewer->match.line >= 0) from = {viewer->match.line, viewer->match.column + 1};
    SHelpMatch found;
    {
        const int scope = bInContents()   ? TXT_TABLE_OF_CONTENTS
                          : bIsDocument() ? (viewer->key.kind == 'L' ? TXT_LESSON_PLAN : TXT_ON_LINE_MANUAL)
                                          : TXT_TOOL_AND_MENU_HELP;
        char text[MAX_MENU_MSG + 1];
        std::snprintf(text, sizeof text, TXT[TXT_PLEASE_BE_PATIENT_SEARCHING], TXT[scope]);
        // Lives only in this block, so it is gone before the message box or the redrawn page
        // appears.
        ProgressPopup busy(text, 0, PROGRESS_PLAIN, nullptr);
        // The search scope counts only in the text of the manual or lesson plan. The contents and
        // the context topics are searched in full, whatever headings_only says.
        const bool headings = bIsDocument() && !bInContents() && viewer->headings_only;
        found = FindHelpText(viewer->file, viewer->topic, viewer->find_text, from, bInContents(), headings);
    }
    if (found.line < 0) {
        DeviceMessageBoxById(MSGBOX_OK, TXT_TEXT_NOT_FOUND);
        return;
    }
    // Can be true only for Find Next, since OnFind clears the match first.
    if (found == viewer->match) return;  // wrapped around to the match already shown
    ShowMatch(found);
}

void OnFind(int action, int) {
    if (action != MENU_SELECT) return;
    char text[MAX_FIND_CHARS + 1] = "";
    int length = 0;
    const int answered =
        PromptForText(MAX_FIND_CHARS, text, &length, FN_PROMPT_OK, TXT[TXT_ENTER_FIND_TEXT_THEN]);
    // The screen and prompt are restored before the answer is looked at, so a cancelled or empty
    // answer leaves the viewer intact too.
    RefreshMenuScreen();
    ShowViewerPrompt();
    if (!answered || length == 0) return;
    viewer->find_text.assign(text, size_t(length));
    viewer->match = {};
    RunFind(false);
}

void OnFindNext(int action, int key) {
    if (action != MENU_SELECT) return;
    // With no text to repeat, Find Next asks for one as Find does.
    if (viewer->find_text.empty()) {
        OnFind(action, key);
        return;
    }
    RunFind(true);
}

// Switches between the text and its contents, then draws the label. The label names where the key
// leads next, so it must be drawn after the mode has changed.
void OnContents(int action, int key) {
    if (action == MENU_SELECT) {
        if (viewer->topic.contents.empty()) {
            ErrorBeep(0);
            return;
        }
        const bool lesson = viewer->key.kind == 'L';
        if (bInContents()) {
            viewer->mode = lesson ? 'L' : 'D';
        } else {
            viewer->mode = lesson ? 'P' : 'C';
            // Selects the first usable entry on the first visit. Later visits keep the selection;
            // if no entry is usable, entry 0 is selected.
            if (viewer->selected < 0) viewer->selected = std::max(0, NextSelectableEntry(0, 1));
        }
        // A match belongs to the view it was found in, so it does not carry over to the other one.
        viewer->match = {};
        ShowViewerPrompt();
        DrawView();
    }
    const int label = !bInContents()            ? TXT_TABLE_OF_CONTENTS
                      : viewer->key.kind == 'L' ? TXT_RETURN_TO_LESSON_PLAN
                                                : TXT_RETURN_TO_MANUAL;
    DrawKeyText(key, CONTENTS_KEY_TYPE, TXT[label], 1, 0, 0);
}

// In the contents, moves the selection by a whole page and keeps its row. The entry reached may
// have no target; View Selection then beeps.
void MovePage(int step) {
    StopSpeech();
    if (bInContents()) {
        const int count = int(viewer->topic.contents.size());
        const int moved = viewer->selected + step * ContentsRowsPerPage();
        if (moved < 0 || moved >= count) {
            // The last contents page may be shorter than the step. With 30 entries, 21 rows and
            // entry 15 selected, 15 + 21 = 36 is past the end, but page 0 comes before page 29 /
            // 21 = 1, so the last entry, 29, is selected instead of a beep.
            if (step > 0 && viewer->selected / ContentsRowsPerPage() < (count - 1) / ContentsRowsPerPage()) {
                viewer->selected = count - 1;
            } else {
                ErrorBeep(0);
                return;
            }
        } else {
            viewer->selected = moved;
        }
        DrawContents();
        return;
    }
    const int page = viewer->page + step;
    if (page < 0 || page >= int(viewer->topic.pages.size())) {
        ErrorBeep(0);
        return;
    }
    viewer->page = page;
    DrawPage();
}

void OnPageDown(int action, int) {
    if (action == MENU_SELECT) MovePage(1);
}

void OnPageUp(int action, int) {
    if (action == MENU_SELECT) MovePage(-1);
}

// Skips entries that lead nowhere. On a page, where there is no selection to move, it beeps.
void MoveLine(int step) {
    const int entry = bInContents() ? NextSelectableEntry(viewer->selected + step, step) : -1;
    if (entry < 0) {
        ErrorBeep(0);
        return;
    }
    viewer->selected = entry;
    DrawContents();
}

void OnLineUp(int action, int) {
    if (action == MENU_SELECT) MoveLine(-1);
}

void OnLineDown(int action, int) {
    if (action == MENU_SELECT) MoveLine(1);
}

// The kind letters 'D' and 'L' are also the modes of the text view. The contents key is redrawn
// because its label depends on the mode.
void ReturnToDocument() {
    viewer->mode = viewer->key.kind;
    ShowViewerPrompt();
    RedrawItemByHandler(OnContents);
}

void OnViewSelection(int action, int) {
    if (action != MENU_SELECT) return;
    const auto& contents = viewer->topic.contents;
    if (!bInContents() || viewer->selected < 0 || contents[viewer->selected].target < 0) {
        ErrorBeep(0);
        return;
    }
    viewer->page = FindHelpPage(viewer->topic, contents[viewer->selected].target);
    ReturnToDocument();
    DrawPage();
}

// Collects the page or contents page into one string and speaks it in one call. When the next line
// would exceed the buffer limit, the rest of the page is left out.
void OnSpeakPage(int action, int) {
    if (action != MENU_SELECT) return;
    std::string text;
    const auto& lines = viewer->file.Lines();
    // Headings and contents entries often lack a full stop, so tidy gives them one: "Contents:  "
    // loses its blanks, then the colon, and becomes "Contents. ". Returns false when the line does
    // not fit.
    const auto add = [&text](std::string line, bool tidy) {
        if (tidy) {
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            if (!line.empty() && std::strchr(".,;:!?", line.back())) line.pop_back();
            line += ". ";
        }
        if (text.size() + line.size() + 1 > size_t(SPEAK_BUFFER_BYTES)) return false;
        if (!text.empty() && text.back() != ' ') text += ' ';
        text += line;
        return true;
    };
    if (bInContents()) {
        const int first = std::max(0, viewer->selected) / ContentsRowsPerPage() * ContentsRowsPerPage();
        const auto& contents = viewer->topic.contents;
        for (int entry = first; entry < int(contents.size()) && entry < first + ContentsRowsPerPage();
             ++entry)
            if (!add(lines[contents[entry].line].text, true)) break;
    } else {
        // The page ends where the next one starts, and the last page ends at the topic's end.
        const int end = viewer->page + 1 < int(viewer->topic.pages.size())
                            ? viewer->topic.pages[viewer->page + 1]
                            : viewer->topic.end;
        for (int line = viewer->topic.pages[viewer->page]; line < end; ++line)
            if (bIsHelpPageLine(viewer->file, viewer->topic, line) &&
                !add(lines[line].text, lines[line].heading))
                break;
    }
    StopSpeech();
    SpeakUnlessEmpty(text);
    if (!bInContents()) {
        char number[32];
        std::snprintf(number, sizeof number, "Page %d", viewer->page + 1);
        SpeakUnlessEmpty(number);
    }
}

void OnFont(int action, int key) {
    if (action == MENU_SELECT) {
        // Page numbers change with the font but file lines do not, so the first line shown is kept
        // to find the page that holds it in the new layout.
        const int first_line = viewer->topic.pages[viewer->page];
        viewer->large_font = !viewer->large_font;
        LayOut(TXT_PLEASE_WAIT);
        viewer->page = FindHelpPage(viewer->topic, first_line);
        RefreshMenuScreen();
        return;
    }
    // The label names the font the key would switch to, not the one in use.
    if (action == MENU_DRAW)
        DrawKeyText(key, SM_MENU_KEY, TXT[viewer->large_font ? TXT_SMALL_FONT : TXT_LARGE_FONT], 1, 0, 0);
}

// "" when the answer holds anything but digits.
bool bIsAllDigits(const char* text) {
    // An empty text passes as digits, so the caller must deal with it first.
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

// Asks again with another prompt until the answer is digits, empty or cancelled.
void OnGoToPage(int action, int) {
    if (action != MENU_SELECT) return;
    int prompt = TXT_ENTER_PAGE_NUMBER_TO;
    for (;;) {
        char text[4] = "";
        int length = 0;
        const int answered = PromptForText(3, text, &length, FN_PROMPT_OK, TXT[prompt]);
        if (!answered || length == 0) break;
        if (!bIsAllDigits(text)) {
            prompt = TXT_PLEASE_ENTER_A_PAGE;
            continue;
        }
        const int number = std::atoi(text);
        const int count = int(viewer->topic.pages.size());
        // Page 0 does not exist and leaves the page as it is. A number past the end goes to the
        // last page: of 12 pages, 999 gives index 11.
        if (number >= 1) viewer->page = std::min(number, count) - 1;
        if (bInContents()) viewer->mode = viewer->key.kind;
        break;
    }
    RefreshMenuScreen();
    ShowViewerPrompt();
}

// Besides closing the viewer, this row draws the page area when the menu is drawn. Both tables
// hold it as their last row; without it the text would not appear with the menu.
void OnHelpCancel(int action, int) {
    if (action == MENU_DRAW) {
        DrawView();
        return;
    }
    if (action != MENU_SELECT) return;
    StopSpeech();
    viewer->find_text.clear();
    in_menu = 0;
}

// Only leaves a note and ends the menu. ShowHelp opens the manual once RunViewer has returned, so
// the two viewers do not run inside each other.
void OnGoToManual(int action, int) {
    if (action != MENU_SELECT) return;
    viewer->go_to_manual = true;
    in_menu = 0;
}

// Must keep the order of EHelpDocumentItem, as a menu key is the index of its row.
const MenuItem document_rows[] = {
    {OnSearchScope, TXT_SEARCH_SCOPE, 2, 0x32, SM_MENU_KEY, TXT_HEADINGS, TXT_ALL_TEXT},
    {OnFind, -1, 1, 0x43, SM_MENU_KEY, TXT_FIND_1368, 0},
    {OnFindNext, -1, 1, 0x44, SM_MENU_KEY, TXT_FIND_NEXT, 0},
    {OnContents, -1, 1, 0x40, CONTENTS_KEY_TYPE, TXT_TABLE_OF_CONTENTS, 0},
    {OnPageDown, -1, 1, 0x47, SM_MENU_KEY, TXT_PAGE_DOWN_1380, 0},
    {OnViewSelection, -1, 1, 0x37, SM_MENU_KEY, TXT_VIEW_SELECTION, 0},
    {OnSpeakPage, -1, 1, 0x45, SM_MENU_KEY, TXT_SPEAK_PAGE, 0},
    {OnFont, -1, 1, 0x42, SM_MENU_KEY, TXT_LARGE_FONT, 0},
    {OnLineUp, -1, 1, 0x35, SM_MENU_KEY, TXT_LINE_UP, 0},
    {OnLineDown, -1, 1, 0x36, SM_MENU_KEY, TXT_LINE_DOWN, 0},
    {OnPageUp, -1, 1, 0x46, SM_MENU_KEY, TXT_PAGE_UP_1379, 0},
    {OnGoToPage, -1, 1, 0x38, SM_MENU_KEY, TXT_GO_TO_PAGE, 0},
    {OnHelpCancel, -1, 1, 0x48, SM_MENU_KEY, TXT_CANCEL, 0},
};
// Checks the number of rows but not their order.
static_assert(std::size(document_rows) == HELP_DOCUMENT_ITEMS);
const MenuHeader document_menu{MENU_ID_HELP, document_rows};

// Must keep the order of EHelpTopicItem. It shares its handlers with the document table, so they
// have to work for both kinds of topic.
const MenuItem context_rows[] = {
    {OnGoToManual, -1, 1, 0x40, CONTENTS_KEY_TYPE, TXT_GO_TO_MANUAL, 0},
    {OnFont, -1, 1, 0x42, SM_MENU_KEY, TXT_LARGE_FONT, 0},
    {OnFind, -1, 1, 0x43, SM_MENU_KEY, TXT_FIND_1368, 0},
    {OnFindNext, -1, 1, 0x44, SM_MENU_KEY, TXT_FIND_NEXT, 0},
    {OnSpeakPage, -1, 1, 0x45, SM_MENU_KEY, TXT_SPEAK_PAGE, 0},
    {OnPageUp, -1, 1, 0x46, SM_MENU_KEY, TXT_PAGE_UP_1379, 0},
    {OnPageDown, -1, 1, 0x47, SM_MENU_KEY, TXT_PAGE_DOWN_1380, 0},
    {OnHelpCancel, -1, 1, 0x48, SM_MENU_KEY, TXT_CANCEL, 0},
};
static_assert(std::size(context_rows) == HELP_TOPIC_ITEMS);
const MenuHeader context_menu{MENU_ID_CONTEXT_HELP, context_rows};

// ---- Opening

const char* FileOfKind(char kind) {
    if (kind == 'D') return "HELP\\CORVALE.MAN";
    if (kind == 'L') return "HELP\\LESSON.TXT";
    return "HELP\\CORVALE.HLP";
}

// The caller gets no reason for a failure: the error text is dropped here, and RunViewer shows one
// message for a file that cannot be loaded and a topic that is not in it.
bool LoadHelpFile(char kind) {
    std::string bytes;
    std::string error;
    return plat::ReadWholeFile(FileOfKind(kind), bytes, HELP_FILE_MAX_BYTES) &&
           viewer->file.Load(bytes, &error);
}

void RunViewer(const SHelpKey& key) {
    viewer->key = key;
    viewer->mode = key.kind;
    viewer->page = 0;
    viewer->selected = -1;
    viewer->match = {};
    viewer->go_to_manual = false;
    if (!LoadHelpFile(key.kind) || !LayOut(TXT_PLEASE_BE_PATIENT_HELP)) {
        viewer->file = CHelpFile{};
        DeviceMessageBoxById(MSGBOX_OK, TXT_NO_HELP_AVAILABLE);
        return;
    }
    viewer->page = viewer->topic.show_page;
    const bool document = bIsDocument();
    const int title = !document         ? TXT_TOOL_AND_MENU_HELP
                      : key.kind == 'L' ? TXT_LESSON_PLAN
                                        : TXT_ON_LINE_MANUAL;
    if (document) {
        // The touch hook is tied to this block, so it ends with the document menu and does not
        // reach the context menu.
        const MenuPointerHookScope contents_touch(OnContentsTouch);
        RunMenuById(&document_menu, int(std::size(document_rows)), title, 1, 1, 0);
    } else {
        RunMenuById(&context_menu, int(std::size(context_rows)), title, 1, 1, 0);
    }
    // Runs however the menu ended, so speech does not go on after the viewer closes. The file and
    // topic are then dropped to free their memory.
    StopSpeech();
    viewer->file = CHelpFile{};
    viewer->topic = SHelpTopic{};
}

// Loads and lays out into its own objects, so asking does not disturb the viewer and works before
// it is allocated. It reads the help file anew at each call.
bool bHasMenuTopic(int menu_id) {
    std::string bytes;
    CHelpFile file;
    SHelpTopic topic;
    const std::string key = "M" + std::to_string(menu_id);
    return plat::ReadWholeFile(FileOfKind('M'), bytes, HELP_FILE_MAX_BYTES) && file.Load(bytes, nullptr) &&
           LayoutHelpTopic(file, {'M', key, ""}, SMALL_FONT.context_lines, false, &topic);
}

// A menu takes precedence over the function number. Menu 1094 with item 2 gives key "M1094" and
// item "M1094:2", and function 22 gives "T022". Item 0 leaves the item marker empty.
SHelpKey ContextKey(int help_type, int menu_id, int item) {
    char text[32];
    if (menu_id) {
        std::snprintf(text, sizeof text, "M%d", menu_id);
        SHelpKey key{'M', text, ""};
        if (item) key.item = key.key + ":" + std::to_string(item);
        return key;
    }
    std::snprintf(text, sizeof text, "T%03d", help_type);
    return {'T', text, ""};
}

}  // namespace

// An existing viewer is cleared whatever bAllocate says; without one, bAllocate 0 does nothing.
void InitHelpBuffers(int bAllocate) {
    if (bAllocate && !viewer) viewer = new SViewer;
    if (viewer) *viewer = SViewer{};
}

void FreeHelpBuffers() {
    delete viewer;
    viewer = nullptr;
    // A HELP key still waiting for its function ends with the device.
    help_armed = 0;
    saved_prompt[0] = '\0';
}

void ShowHelp(int help_type, int menu_id, int item) {
    if (test_mode == RANDOM_KEYS_TEST) return;
    InitHelpBuffers(viewer == nullptr);
    // Must be read before the next line disarms the request. While armed, even the manual's own
    // function, 30, shows its topic "T030" rather than opening the manual.
    const bool context = help_armed != 0;
    if (context) ShowHelpKeyPrompt(0);
    SHelpKey key;
    if (!context && help_type == FN_ONLINE_MANUAL) {
        key = {'D', "Document", ""};
    } else if (!context && help_type == FN_LESSON_PLAN) {
        key = {'L', "Lesson", ""};
    } else {
        if (!ZEPH_ASSERT((help_type || menu_id) && "No HELP")) return;
        key = ContextKey(help_type, menu_id, item);
    }
    const int page = status.CrntPage;
    // Help called from the page editor's menu comes back to the page that was current before.
    const bool keep_page = menu_id == MENU_ID_PAGE_EDITOR;
    const bool saved_large_font = viewer->large_font;
    *viewer = SViewer{};
    viewer->large_font = saved_large_font;
    RunViewer(key);
    const bool go_to_manual = viewer->go_to_manual;
    if (keep_page) GoToPage(page, 0);
    // Goes no deeper than one call, since the manual's menu has no Go to Manual row. By now the
    // request is disarmed, so the manual itself opens.
    if (go_to_manual) ShowHelp(FN_ONLINE_MANUAL, 0, 0);
}

void ShowHelpKeyPrompt(int bOn) {
    // mode stays set after the viewer closes, so it cannot tell alone that the viewer is running;
    // the current menu has to be one of its two.
    if (viewer && viewer->mode && in_menu && (menutab == &document_menu || menutab == &context_menu)) {
        ShowViewerPrompt();
        return;
    }
    if (bOn) {
        // Saved only on the first arming. A second call would otherwise save the HELP request
        // itself as the prompt to put back.
        if (!help_armed) std::snprintf(saved_prompt, sizeof saved_prompt, "%s", GetPromptLine());
        help_armed = 1;
        ShowPromptById(TXT_SELECT_THE_KEY_YOU_WANT, TXT_SELECT_THE_HELP_KEY);
        // The prompt line shows only where the message window is hidden; over it the request is told as a
        // system message until the next key.
        if (crntedit && crntedit->bIsVisible()) {
            // Shown at once: the device loop would show it only when the next key has ended the cycle.
            ShowSysMsgById(TXT_SELECT_THE_KEY_YOU_WANT);
            ShowPendingSysMsg();
        }
        return;
    }
    // Without a waiting request there is no saved prompt to restore, so the prompt line is left
    // alone.
    if (!help_armed) return;
    help_armed = 0;
    ShowPrompt(saved_prompt);
}

int bIsContextHelpArmed() {
    return help_armed;
}

void ShowHelpForCurrentPlace() {
    // The viewer is already open, and opening it again would clear the state that its running menu
    // still uses.
    if (in_menu && menutab && (menutab == &document_menu || menutab == &context_menu)) return;
    if (in_menu && menutab && menutab->id > 0 && bHasMenuTopic(menutab->id)) {
        // The menu's topic, opened at the help of the item chosen last (items count from 1).
        const bool bItemShown = current_item >= 0 && current_item < menuitems;
        // current_item counts from 0 and the markers from 1, so index 1 opens the help of item 2.
        // An index outside the menu opens the help of the menu as a whole.
        ShowHelp(0, menutab->id, bItemShown ? current_item + 1 : 0);
        RefreshMenuScreen();
        return;
    }
    ShowHelp(FN_ONLINE_MANUAL, 0, 0);
}

namespace {

// Called with bExecute 0 it only reports that the function can run, and shows nothing.
int RunHelpFunction(int code, int bExecute) {
    if (!bExecute) return 1;
    if (code == FN_HELP) {
        // The next input names the function whose help is shown; the HELP key again, Cancel (the PC's
        // Esc), a character or an icon takes the request back.
        ShowHelpKeyPrompt(1);
        const int chosen = GetNextInput(GET_NEXT_ANY) > 0 ? int(fn_code) : 0;
        if (chosen == 0 || chosen == FN_HELP || chosen == FN_CANCEL) {
            ShowHelpKeyPrompt(0);
            return 1;
        }
        if (chosen == FN_GOTO_TOOLBOX) {
            // Only asked whether it could run: its locks are checked, nothing moves.
            fn_code = uint8_t(chosen);
            ExecuteFunction(0);
        }
        // The request is still armed here, which makes ShowHelp look up the topic of the chosen
        // function instead of running the manual or lesson plan.
        ShowHelp(chosen, 0, 0);
        return 1;
    }
    ShowHelp(code, 0, 0);
    return 1;
}

}  // namespace

// One handler serves the three codes and tells them apart by the code passed to it.
void RegisterHelpFunctions() {
    RegisterFunctionHandler(FN_HELP, RunHelpFunction);
    RegisterFunctionHandler(FN_ONLINE_MANUAL, RunHelpFunction);
    RegisterFunctionHandler(FN_LESSON_PLAN, RunHelpFunction);
}

// The device's file browser, its save-folder menu and the recent folders (see screen/filebrws.h).
#include "screen/filebrws.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string>
#include <string_view>

#include "base/io.h"
#include "base/paging.h"
#include "base/txt.h"
#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/hostfolders.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "runtime/globals.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/prompt.h"

// Lets the user walk through the host's folders on a device menu and pick files or a folder, and
// remembers a recent folder per kind of file. Browse sets the mode and the filters and fills one
// list of entries through ListFolder or ListPlaces. The menu handlers then act on this single
// shared object until one of them clears in_menu, with m_result 0 for a choice. Afterwards
// GetNextFile hands out the marked names and empties the list, so it must be called before the
// next Browse. ChooseSaveFolder puts a menu with a pre-set folder in front of Browse, and
// MtiInfoLabel words the information line of memory images.
CFileBrowser file_browser;

namespace {

// Index into screen_layout for the wide face of a list cell; the control keys use SM_MENU_KEY.
constexpr int LIST_KEY_TYPE = 11;

// Sits in the high half of FileEntry::flags, while bit 0 is the mark. Code that clears marks keeps
// the high half with 0xF0, so a further lasting flag belongs there too.
constexpr uint8_t FOLDER_FLAG = 0x10;
constexpr uint8_t NOT_WRITABLE = 0x01;

// ---- Recent folders

const char* const RECENT_VALUE_NAMES[] = {"MTI",    "Graphics", "Notebooks", "Sounds",
                                          "Review", "MP3",      "RUV",       "PlayList"};
// The key in force until SetRecentFoldersProgramKey replaces it.
std::string recent_key = "Software\\Corvale\\Corvale(Lite) - Talveron ZEPH\\recent";

// The cast matters for CP1252 letters above 0x7F: as a negative char they would be outside the
// range that tolower accepts.
std::string Lower(std::string text) {
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The root already ends in a slash: "/" and "a" give "/a", where plain joining would give "//a".
std::string JoinPath(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Compares whole path components: "/media/a/x" lies in "/media/a", but "/media/ab" does not,
// because the character after the prefix must be a slash. The root contains every longer path that
// begins with it.
bool bStartsWithFolder(const std::string& path, const std::string& folder) {
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              (folder == "/" || path[folder.size()] == '/'));
}

// The place of the "My Computer" view that path is, or null.
bool bIsPlaceRoot(const std::string& path) {
    // The texts must be equal, so a folder below a place does not count. The places are listed
    // afresh on each call.
    for (const plat::SHostPlace& place : plat::ListHostPlaces())
        if (place.path == path) return true;
    return false;
}

// The entry starts unmarked. name is the CP1252 text on the screen; host is what opens it: a UTF-8
// name within the folder, a full path for a place, or empty for the entries the browser adds
// itself.
FileEntry MakeEntry(const std::string& name, const std::string& host, bool folder, bool writable) {
    FileEntry entry;
    entry.flags = folder ? FOLDER_FLAG : 0;
    entry.attribute = writable ? 0 : NOT_WRITABLE;
    entry.name = name;
    entry.host = host;
    return entry;
}

}  // namespace

std::string GetRecentFolder(int kind) {
    // kind indexes RECENT_VALUE_NAMES, so that table must keep the order of the RECENT_FOLDER
    // constants. The -1 of KindOfPattern ends here as "no recent folder".
    if (kind < 0 || kind >= int(std::size(RECENT_VALUE_NAMES))) return "";
    std::string folder;
    if (!plat::ReadRegistryString(plat::ERegistryRoot::CURRENT_USER, recent_key, RECENT_VALUE_NAMES[kind],
                                  folder))
        return "";
    // A remembered folder may be gone by now, for example on a medium that was pulled out. The
    // empty result makes Browse start at "My Computer".
    if (folder.size() > MAX_BROWSE_PATH || !plat::HostFolderExists(folder)) return "";
    return folder;
}

// Returns false without writing for an unknown kind or an overlong path, so the value stored
// before stays.
bool SetRecentFolder(int kind, const std::string& folder) {
    if (kind < 0 || kind >= int(std::size(RECENT_VALUE_NAMES)) || folder.size() > MAX_BROWSE_PATH)
        return false;
    return plat::WriteRegistryString(plat::ERegistryRoot::CURRENT_USER, recent_key, RECENT_VALUE_NAMES[kind],
                                     folder);
}

// Worked out on the first call and kept, so the reference stays valid for later callers.
const std::string& GetProgramFilesDir() {
    static const std::string folder = plat::GetHostParentFolder(plat::GetProgramFilePath());
    return folder;
}

// Affects later reads and writes alone; folders remembered under the former key are not carried
// over. Call it before the first GetRecentFolder.
void SetRecentFoldersProgramKey(const std::string& program_key) {
    recent_key = program_key + "\\recent";
}

// ---- The browse menu

namespace {

void OnBrowseUp(int action, int key);
void OnCreate(int action, int key);
void OnSelectAll(int action, int key);
void OnAdvanced(int action, int key);
void OnBrowsePrevious(int action, int key);
void OnBrowseMore(int action, int key);
void OnBrowseCancel(int action, int key);
void OnBrowseOk(int action, int key);
void OnEntry(int action, int key);
void DrawStatusLine();

// Eight control keys, then twelve list cells. The cells must stay last and in reading order:
// CountRows shortens the menu by cutting off the end of this table, and RedrawBrowseEntry finds a
// cell by its position. In a key code the high digit is the row and the low one the column; a cell
// is three columns wide.
const MenuItem browse_rows[] = {
    {OnBrowseUp, -1, 1, 0x40, SM_MENU_KEY, TXT_UP_DIRECTORY, 0},
    {OnCreate, -1, 1, 0x41, SM_MENU_KEY, TXT_CREATE_DIRECTORY, 0},
    {OnSelectAll, -1, 1, 0x42, SM_MENU_KEY, TXT_SELECT_ALL, 0},
    {OnAdvanced, -1, 1, 0x43, SM_MENU_KEY, TXT_ADVANCED, 0},
    {OnBrowsePrevious, -1, 1, 0x44, SM_MENU_KEY, TXT_PREVIOUS_ITEMS, 0},
    {OnBrowseMore, -1, 1, 0x45, SM_MENU_KEY, TXT_MORE_ITEMS, 0},
    {OnBrowseCancel, -1, 1, 0x47, SM_MENU_KEY, TXT_CANCEL, 0},
    {OnBrowseOk, -1, 1, 0x48, SM_MENU_KEY, TXT_OK, 0},
    {OnEntry, -1, 1, 0x00, LIST_KEY_TYPE, 0, 0},
    {OnEntry, -1, 1, 0x03, LIST_KEY_TYPE, 0, 0},
    {OnEntry, -1, 1, 0x06, LIST_KEY_TYPE, 0, 0},
    {OnEntry, -1, 1, 0x10, LIST_KEY_TYPE, 0, 0},
    {OnEntry, -1, 1, 0x13, LIST_KEY_TYPE, 0, 0},
    {OnEntry, -1, 1, 0x16, LIST_KEY_TYPE, 0, 0},
    {OnEntry, -1, 1, 0x20, LIST_KEY_TYPE, 0, 0},
    {OnEntry, -1, 1, 0x23, LIST_KEY_TYPE, 0, 0},
    {OnEntry, -1, 1, 0x26, LIST_KEY_TYPE, 0, 0},
    {OnEntry, -1, 1, 0x30, LIST_KEY_TYPE, 0, 0},
    {OnEntry, -1, 1, 0x33, LIST_KEY_TYPE, 0, 0},
    {OnEntry, -1, 1, 0x36, LIST_KEY_TYPE, 0, 0},
};
// CountRows lets the menu use up to BROWSER_ITEMS rows, so a shorter table would be read past its
// end.
static_assert(std::size(browse_rows) == BROWSER_ITEMS);
const MenuHeader browse_menu{MENU_ID_FILE_BROWSER, browse_rows};

CFileBrowser& fb = file_browser;

// An empty m_szFilePath is the mark of the "My Computer" view throughout the browser.
bool bAtMyComputer() {
    return fb.m_szFilePath.empty();
}

bool bHasFiles() {
    return std::any_of(fb.m_aNames.begin(), fb.m_aNames.end(),
                       [](const FileEntry& e) { return !e.bIsFolder(); });
}

// The value shown on a refused key is a dimmed face: the grey box over the key's text.
void DrawDimmed(int key, int textId, bool dimmed) {
    DrawKeyText(key, SM_MENU_KEY, TXT[textId], 1, dimmed ? (0x80000000u | KEY_AREA_GREY) : 0, 0);
}

// The row count must be set before drawing: the last page usually has fewer cells, and a stale
// count would draw or accept cells without an entry.
void Refresh() {
    menuitems = fb.CountRows();
    RefreshMenuScreen();
}

void OnBrowseUp(int action, int key) {
    if (action == MENU_DRAW) {
        // Dimming changes the look alone. A press still arrives, and GoUp answers it with a beep
        // at the top.
        DrawDimmed(key, TXT_UP_DIRECTORY, fb.bAtTop());
        return;
    }
    if (action == MENU_SELECT) fb.GoUp();
}

void OnCreate(int action, int key) {
    if (action == MENU_DRAW) {
        DrawDimmed(key, TXT_CREATE_DIRECTORY, bAtMyComputer());
        return;
    }
    if (action == MENU_SELECT) fb.CreateFolder();
}

void OnSelectAll(int action, int key) {
    if (action == MENU_DRAW) {
        // The key names what the next press will do, so it turns to "unselect" once SelectAll has
        // marked the files.
        DrawDimmed(key, fb.m_bSelectAllState ? TXT_UNSELECT_ALL : TXT_SELECT_ALL,
                   fb.m_bSingle || bAtMyComputer() || !bHasFiles());
        return;
    }
    if (action == MENU_SELECT) fb.SelectAll();
}

// The "Advanced File Options" menu.
int advanced_show_all = 0;
// Tells OK from Cancel after the menu has ended, as both handlers just clear in_menu.
int advanced_ok = 0;

// Select sets yes and left-select sets no. Other actions, drawing included, fall through to the
// last line, which shows the present value.
void OnBrowseShowAll(int action, int key) {
    if (action == MENU_SELECT) advanced_show_all = 1;
    if (action == MENU_SELECT_LEFT) advanced_show_all = 0;
    DrawKeyValue(key, TXT[advanced_show_all ? TXT_YES : TXT_NO]);
}

void OnAdvancedCancel(int action, int) {
    if (action == MENU_SELECT) in_menu = 0;
}

void OnAdvancedOk(int action, int) {
    if (action != MENU_SELECT) return;
    advanced_ok = 1;
    in_menu = 0;
}

const MenuItem file_advanced_rows[] = {
    {OnBrowseShowAll, TXT_SHOW_ALL_FILES, 2, 0x00, SM_MENU_KEY, TXT_NO, TXT_YES},
    {OnAdvancedCancel, -1, 1, 0x47, SM_MENU_KEY, TXT_CANCEL, 0},
    {OnAdvancedOk, -1, 1, 0x48, SM_MENU_KEY, TXT_OK, 0},
};
const MenuHeader file_advanced_menu{MENU_ID_FILE_ADVANCED, file_advanced_rows};

void OnAdvanced(int action, int key) {
    if (action == MENU_DRAW) {
        // "*.*;" is the text Browse builds from a filter of "*.*" alone. Everything is listed
        // then, so the option to show all files has nothing to change.
        DrawDimmed(key, TXT_ADVANCED, bAtMyComputer() || fb.m_saved_filter_text == "*.*;");
        return;
    }
    if (action != MENU_SELECT) return;
    if (fb.m_saved_filter_text == "*.*;" || bAtMyComputer()) {
        ErrorBeep(0);
        return;
    }
    // The menu edits a copy; m_bShowAll changes after OK, and Cancel leaves it as it was.
    advanced_show_all = fb.m_bShowAll;
    advanced_ok = 0;
    RunMenuById(&file_advanced_menu, int(std::size(file_advanced_rows)), TXT_ADVANCED_FILE_OPTIONS, 0, 1, 0);
    if (advanced_ok) {
        fb.m_bShowAll = advanced_show_all;
        // Reading the folder again with the new setting drops all marks and goes back to the first
        // page.
        fb.ListFolder(fb.m_szFilePath);
    }
    // Needed after Cancel too, because the options menu was drawn over the browser.
    Refresh();
}

void OnBrowsePrevious(int action, int) {
    if (action == MENU_SELECT) fb.Page(-1);
}

void OnBrowseMore(int action, int) {
    if (action == MENU_SELECT) fb.Page(1);
}

void OnBrowseCancel(int action, int) {
    if (action != MENU_SELECT) return;
    // 1 stands for "nothing chosen"; Browse returns true for 0 alone.
    fb.m_result = 1;
    in_menu = 0;
}

void OnBrowseOk(int action, int) {
    // Drawn with this key as well as with the cells, so that an empty folder, which has no cells,
    // still gets its status line.
    if (action == MENU_DRAW) DrawStatusLine();
    if (action != MENU_SELECT) return;
    // In single-choice mode the press on an entry is the choice, so OK without one counts as
    // cancel. In folder mode OK takes the folder on view, and with several files allowed it needs
    // at least one mark.
    if (fb.m_bSingle)
        fb.m_result = 1;
    else if (fb.m_bFolderMode)
        fb.m_result = 0;
    else
        fb.m_result = fb.m_selected > 0 ? 0 : 1;
    in_menu = 0;
}

// Turns a key code into an index of m_aNames. Key 0x13 is row 1, column 3: 3 / 3 + 3 * 1 = 4, the
// fifth entry of the page.
int EntryIndexOfKey(int key) {
    return fb.m_page_start + (key & 0x0F) / 3 + 3 * (key >> 4);
}

// Day and month change places with the date format setting. The time is taken as UTC, so near
// midnight the day can differ from local time. The blanks at the end separate the size that
// InfoLine appends.
std::string FormatDate(int64_t modified_s) {
    const std::time_t time = std::time_t(modified_s);
    std::tm parts{};
    gmtime_r(&time, &parts);
    const bool day_first = status.DateFormat == 1;
    const char separator = '/';
    char text[40];
    std::snprintf(text, sizeof text, "%d%c%d%c%d   ", day_first ? parts.tm_mday : parts.tm_mon + 1, separator,
                  day_first ? parts.tm_mon + 1 : parts.tm_mday, separator, parts.tm_year + 1900);
    return text;
}

// The first bytes of a file (at most MTI_HEAD_BYTES); "" when it cannot be read.
std::string ReadFileHead(const std::string& host_path) {
    const plat::FileHandle file = plat::OpenHostFileForReading(host_path);
    if (file == plat::INVALID_FILE) return "";
    char bytes[MTI_HEAD_BYTES];
    size_t read = 0;
    // A failed read counts as zero bytes, so the file is still closed and the caller gets "".
    if (!plat::ReadFile(file, bytes, sizeof bytes, read)) read = 0;
    plat::CloseFile(file);
    // Built with the length, as the head may hold zero bytes and MtiInfoLabel looks at fixed
    // offsets in it.
    return std::string(bytes, read);
}

bool bIsMtiName(const std::string& name) {
    // The length test must come first: for a shorter name size() - 4 wraps around and substr
    // throws.
    return name.size() >= 4 && Lower(name.substr(name.size() - 4)) == ".mti";
}

// The information line of a file: for a memory image its family and content, then its date and size.
std::string InfoLine(const FileEntry& entry) {
    std::string info;
    if (bIsMtiName(entry.host)) info = MtiInfoLabel(ReadFileHead(JoinPath(fb.m_szFilePath, entry.host)));
    std::vector<plat::SHostEntry> found;
    struct SStat {
        uint64_t size = 0;
        int64_t modified = 0;
    } file_stat;
    // Entries carry no size or date, so the folder is read again for each file cell drawn. A file
    // that has vanished meanwhile keeps the zeros and shows as 1K of 1/1/1970.
    if (plat::ListHostFolder(fb.m_szFilePath, found)) {
        for (const plat::SHostEntry& host : found)
            if (host.name == entry.host) file_stat = {host.size_bytes, host.modified_s};
    }
    char size[32];
    // Whole kilobytes plus one, so an empty file shows 1K and not 0K: 0 and 1023 bytes give 1K,
    // 1024 bytes give 2K.
    std::snprintf(size, sizeof size, "%lluK",
                  static_cast<unsigned long long>((file_stat.size + 1024) / 1024));
    return info + FormatDate(file_stat.modified) + size;
}

void DrawStatusLine() {
    const int count = int(fb.m_aNames.size());
    char text[80];
    // An empty list is counted as one entry, which makes it page 1 of 1. With 12 entries a page,
    // 13 entries give (13 - 1) / 12 + 1 = 2 pages.
    std::snprintf(text, sizeof text, TXT[TXT_SELECTED_FILES_PAGE_OF], fb.m_selected,
                  fb.m_page_start / BROWSE_PAGE_ENTRIES + 1,
                  (std::max(count, 1) - 1) / BROWSE_PAGE_ENTRIES + 1);
    // The width is reckoned at 8 pixels a character, not measured from the font.
    const plat::RECT rect{13, 139, 13 + 8 * int(std::strlen(text)), 139 + GetFontHeight(3)};
    DrawTextInRect(KEY_AREA_GREY, 0x000000, 3, text, &rect, 0, -1);
}

// ---- The pictures of the list cells, drawn in a PICTURE_SIZE square at the left of the face

constexpr int PICTURE_SIZE = 40;
constexpr int PICTURE_MARGIN = 6;
constexpr plat::COLORREF PICTURE_INK = 0x00000000;
constexpr plat::COLORREF FOLDER_EDGE = 0x00146E96;
constexpr plat::COLORREF DIMMED_EDGE = 0x00707070;

void FillBox(int left, int top, int width, int height, plat::COLORREF colour) {
    // FillScreenRect is given the last pixel and not the one after it: left 10 and width 4 fill 10
    // to 13.
    FillScreenRect(left, top, left + width - 1, top + height - 1, colour);
}

// A box of width x height: an edge of 2 pixels around the fill.
void DrawOutlinedBox(int left, int top, int width, int height, plat::COLORREF edge, plat::COLORREF fill) {
    // The edge is what remains of the first fill after the second, which is 2 pixels smaller on
    // each side. Width and height must therefore be more than 4.
    FillBox(left, top, width, height, edge);
    FillBox(left + 2, top + 2, width - 4, height - 4, fill);
}

void DrawFolderPicture(int left, int top, bool dimmed) {
    const plat::COLORREF edge = dimmed ? DIMMED_EDGE : FOLDER_EDGE;
    const plat::COLORREF fill = dimmed ? DIMMED_PICTURE_FILL : FOLDER_PICTURE_FILL;
    // The tab comes first, because the body starts 3 pixels above the tab's lower end and covers
    // it.
    DrawOutlinedBox(left + 2, top + 6, 16, 8, edge, fill);  // the tab
    DrawOutlinedBox(left, top + 11, 38, 25, edge, fill);    // the body
}

// The box of a file in multi-choice mode; marked: a tick in it.
void DrawMarkPicture(int left, int top, bool marked, bool dimmed) {
    const int box = 26;
    // Centred in the picture square: (40 - 26) / 2 leaves 7 pixels on each side.
    const int box_left = left + (PICTURE_SIZE - box) / 2, box_top = top + (PICTURE_SIZE - box) / 2;
    DrawOutlinedBox(box_left, box_top, box, box, dimmed ? DIMMED_EDGE : PICTURE_INK,
                    dimmed ? DIMMED_PICTURE_FILL : plat::WHITE);
    if (!marked) return;
    // The tick: a short stroke down to the right, then a long one up to the right, 4 pixels thick.
    for (int step = 0; step < 6; ++step)
        FillBox(box_left + 5 + step, box_top + 11 + step, 4, 4, MARK_PICTURE_TICK);
    // Goes on where the short stroke ended: that one stops at 10, 16 within the box, this one runs
    // from 11, 16 up to 20, 7.
    for (int step = 0; step < 10; ++step)
        FillBox(box_left + 11 + step, box_top + 16 - step, 4, 4, MARK_PICTURE_TICK);
}

void DrawEntryPicture(int left, int top, EEntryPicture picture, bool dimmed) {
    if (picture == EEntryPicture::FOLDER) DrawFolderPicture(left, top, dimmed);
    if (picture == EEntryPicture::MARKED || picture == EEntryPicture::UNMARKED)
        DrawMarkPicture(left, top, picture == EEntryPicture::MARKED, dimmed);
}

// A list cell: a white face, the picture at its left, the name (font 3) and below it, 15 pixels lower,
// the information line of a file (font 1).
void DrawEntryCell(int key, const FileEntry& entry) {
    // An entry without write permission is greyed only if the caller means to write; for reading
    // it looks like the others.
    const bool dimmed = !entry.bIsWritable() && fb.m_bWriteNeeded;
    int x = 0, y = 0;
    // The cell's position comes from the grid of small keys, on which the key codes are based, but
    // its size from the wide list face.
    GetCellPosition(key, SM_MENU_KEY, &x, &y);
    const SRect16& face = screen_layout[LIST_KEY_TYPE].face;
    const int left = x + face.x + 4, top = y + face.y + 4;
    const int right = x + face.x + face.width - 4, bottom = y + face.y + face.height - 4;
    const plat::COLORREF background = dimmed ? KEY_AREA_GREY : plat::WHITE;
    FillScreenRect(left, top, right, bottom, background);
    const EEntryPicture picture = fb.PictureOf(entry);
    // With a picture the text starts 6 + 40 + 6 = 52 pixels in, otherwise 2.
    const int text_left =
        picture == EEntryPicture::NONE ? left + 2 : left + PICTURE_MARGIN + PICTURE_SIZE + PICTURE_MARGIN;
    DrawEntryPicture(left + PICTURE_MARGIN, top + (bottom - top - PICTURE_SIZE) / 2, picture, dimmed);
    // A folder's name may hold a second line after a newline, which becomes its information line.
    // find gives npos when there is none, and min turns that into the full length.
    const size_t line_end = std::min(entry.name.find('\n'), entry.name.size());
    const std::string name = entry.name == DELETE_FOLDER_ENTRY
                                 ? std::string(TXT[TXT_DELETE_THIS_EMPTY_DIRECTORY])
                                 : entry.name.substr(0, line_end);
    // The min keeps the start within the string when there is no second line; substr throws for a
    // start beyond the end.
    const std::string info =
        entry.bIsFolder() ? entry.name.substr(std::min(line_end + 1, entry.name.size())) : InfoLine(entry);
    constexpr uint32_t LINE_FLAGS = plat::DT_LEFT | plat::DT_SINGLELINE | plat::DT_END_ELLIPSIS;
    // A name without an information line is centred in the height of the cell.
    const int name_top = info.empty() ? top + (bottom - top - GetFontHeight(3)) / 2 : top + 6;
    const plat::RECT name_rect{text_left, name_top, right, name_top + GetFontHeight(3)};
    DrawTextInRect(background, 0x000000, 3, name.c_str(), &name_rect, LINE_FLAGS, -1);
    if (info.empty()) return;
    // The line overlaps the foot of the name's line: drawn without its background, it leaves the name's
    // underscores and descenders standing.
    const plat::RECT info_rect{text_left, name_top + 15, right, name_top + 15 + GetFontHeight(1)};
    DrawTextInRect(background, 0x000000, 1, info.c_str(), &info_rect,
                   LINE_FLAGS | plat::DT_TRANSPARENT_BACKGROUND, -1);
}

void OnEntry(int action, int key) {
    const int index = EntryIndexOfKey(key);
    if (action == MENU_SELECT) {
        fb.PressEntry(index);
        return;
    }
    if (action != MENU_DRAW) return;
    // Each cell redraws the status line, so after a mark has changed the count is right as soon as
    // the cell is redrawn. m_selected must therefore be updated before RedrawBrowseEntry.
    DrawStatusLine();
    if (index >= int(fb.m_aNames.size())) return;
    DrawEntryCell(key, fb.m_aNames[index]);
}

// A list cell drawn again after its entry changed: the face, then the entry.
void RedrawBrowseEntry(int index) {
    // From list index to menu row. An entry of another page falls below the first cell or beyond
    // menuitems and is left alone.
    const int item = BROWSER_FIRST_ENTRY + index - file_browser.m_page_start;
    if (item < BROWSER_FIRST_ENTRY || item >= menuitems) return;
    DrawMenuItem(item);
    OnEntry(MENU_DRAW, browse_rows[item].key);
}

}  // namespace

// ---- The browser

EEntryPicture CFileBrowser::PictureOf(const FileEntry& entry) const {
    // Must be tested before the folder case, because this entry is made with the folder flag and
    // would get a folder picture.
    if (entry.name == DELETE_FOLDER_ENTRY) return EEntryPicture::NONE;
    if (entry.bIsFolder()) return EEntryPicture::FOLDER;
    if (m_bSingle || m_bFolderMode) return EEntryPicture::NONE;
    return entry.bIsSelected() && entry.bIsWritable() ? EEntryPicture::MARKED : EEntryPicture::UNMARKED;
}

int CFileBrowser::CountRows() const {
    // The control rows plus the entries from the page start on, at most a full table. With 30
    // entries and the page start at 24 that is 6 + 8 = 14 rows; an empty folder leaves the 8
    // control rows.
    return std::min(int(BROWSER_ITEMS), int(m_aNames.size()) - m_page_start + BROWSER_FIRST_ENTRY);
}

void CFileBrowser::ShowListingPrompt() {
    if (m_szFilePath.empty()) {
        ShowPrompt(m_msg.c_str(), TXT[TXT_MY_COMPUTER]);
        return;
    }
    // snprintf cuts a long path to the length of a menu message.
    char second[MAX_MENU_MSG + 1];
    if (m_bFolderMode)
        std::snprintf(second, sizeof second, "%s/", m_szDisplayPath.c_str());
    else
        std::snprintf(second, sizeof second, "%s/ %s", m_szDisplayPath.c_str(), m_filter_text.c_str());
    ShowPrompt(m_msg.c_str(), second);
}

// Takes the name in lower case, as Browse stores the patterns. A pattern is the text after the
// star, such as ".wav", and is compared with the last four characters, so just patterns of that
// length can match. Shortcuts (".lnk") pass in show-all mode alone.
bool CFileBrowser::bAdmits(const std::string& lower_name) {
    if (m_bShowAll) return true;
    for (const std::string& pattern : m_patterns) {
        if (pattern == ".*") {
            // "*.*" among the patterns switches show-all on for good, so it also holds in the
            // folders visited later in this Browse.
            m_bShowAll = 1;
            return true;
        }
        if (lower_name.size() < 4 || lower_name.ends_with(".lnk")) continue;
        if (lower_name.compare(lower_name.size() - 4, 4, pattern) == 0) return true;
    }
    return false;
}

void CFileBrowser::SortEntries() {
    const auto rank = [](const FileEntry& entry) {
        // The empty host tells the browser's own entry from a real folder that happens to have the
        // same name.
        if (entry.name == TXT[TXT_MY_COMPUTER] && entry.host.empty()) return 0;
        if (entry.name == TXT[TXT_MY_DOCUMENTS] && entry.host.empty()) return 1;
        return entry.bIsFolder() ? 2 : 3;
    };
    // Names that differ in case alone compare equal here; the stable sort keeps them in the byte
    // order that ListFolder gave them.
    std::stable_sort(m_aNames.begin(), m_aNames.end(), [&rank](const FileEntry& a, const FileEntry& b) {
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return Lower(a.name) < Lower(b.name);
    });
}

void CFileBrowser::ListPlaces() {
    m_aNames.clear();
    m_bSelectAllState = 0;
    m_selected = 0;
    m_page_start = 0;
    // Must be cleared before ShowListingPrompt, which recognises this view by the empty path.
    m_szFilePath.clear();
    m_place = PLACE_MY_COMPUTER;
    m_szDisplayPath = TXT[TXT_MY_COMPUTER];
    ShowListingPrompt();
    for (const plat::SHostPlace& place : plat::ListHostPlaces()) {
        const bool removable = place.kind == plat::EHostPlaceKind::REMOVABLE;
        if (m_bRemovableOnly && !removable) continue;
        // A place that is listed but cannot be reached just now is left out.
        if (!plat::HostFolderExists(place.path)) continue;
        const std::string name =
            plat::Utf8ToCp1252(place.label) + TXT[removable ? TXT_REMOVABLE_MEDIA : TXT_LOCAL_DRIVE];
        const bool writable = !(m_bWriteNeeded && plat::IsHostVolumeReadOnly(place.path));
        // Here host is the full path of the place, so PressEntry uses it as it stands instead of
        // joining it to a folder.
        m_aNames.push_back(MakeEntry(name, place.path, true, writable));
    }
}

// Fills the list with a folder's entries, or with the places when path is empty or gone. m_place
// and m_szDisplayPath must be set beforehand, since the prompt and the desktop test read them.
// path may be m_szFilePath itself, which ListPlaces clears, so it must not be used after that
// call.
void CFileBrowser::ListFolder(const std::string& path) {
    if (path.empty() || !plat::HostFolderExists(path)) {
        ListPlaces();
        return;
    }
    m_aNames.clear();
    m_bSelectAllState = 0;
    m_selected = 0;
    m_page_start = 0;
    m_szFilePath = path;
    ShowListingPrompt();
    // m_place stays PLACE_DESKTOP in the folders below the desktop, so the shown path has to tell
    // the desktop itself from them.
    const bool at_desktop = m_place == PLACE_DESKTOP && m_szDisplayPath == TXT[TXT_DESKTOP];
    if (at_desktop) {
        m_aNames.push_back(MakeEntry(TXT[TXT_MY_COMPUTER], "", true, true));
        if (!plat::GetDocumentsFolder().empty())
            m_aNames.push_back(MakeEntry(TXT[TXT_MY_DOCUMENTS], "", true, true));
    }
    std::vector<plat::SHostEntry> found;
    plat::ListHostFolder(path, found);
    // Sorted before the limit is applied, so that a folder with too many entries shows the same
    // ones each time, whatever order the host lists them in.
    std::sort(found.begin(), found.end(),
              [](const plat::SHostEntry& a, const plat::SHostEntry& b) { return a.name < b.name; });
    for (const plat::SHostEntry& host : found) {
        if (int(m_aNames.size()) >= MAX_BROWSE_ENTRIES) break;
        const std::string name = plat::Utf8ToCp1252(host.name);
        if (host.hidden || name.size() > MAX_BROWSE_NAME) continue;
        // In folder mode files are not listed at all; folders pass without regard to the filter.
        if (!host.folder && (m_bFolderMode || !bAdmits(Lower(name)))) continue;
        // When the caller means to write, what lies on the desktop is shown as not writable and
        // PressEntry refuses it. The two entries added above stay open as the way to other
        // folders.
        m_aNames.push_back(MakeEntry(name, host.name, host.folder, !(at_desktop && m_bWriteNeeded)));
    }
    // found.empty() asks for a folder that is really empty, not one whose entries were merely
    // filtered out.
    if (m_aNames.empty() && m_bOfferFolderDeletion && m_bShowAll && found.empty())
        m_aNames.push_back(MakeEntry(DELETE_FOLDER_ENTRY, "", true, true));
    SortEntries();
}

// Replaces the desktop or documents part of a host path by its device name and converts the rest
// to CP1252. It also sets m_place to match, even when the caller passes a text of its own.
void CFileBrowser::MakeDisplayPath(std::string& path) {
    if (path.empty()) return;
    const std::string desktop = plat::GetDesktopFolder();
    const std::string documents = plat::GetDocumentsFolder();
    const auto shown_as = [&path](const std::string& folder, const char* name) {
        // rest is copied before path is overwritten. A folder "/home/u/Desktop" and a path
        // "/home/u/Desktop/a" leave "/a", which goes behind the device name.
        const std::string rest = path.substr(folder.size());
        path = name + (rest.empty() || rest == "/" ? "" : (rest[0] == '/' ? rest : "/" + rest));
    };
    // The desktop is tested first, so a path that lies in both folders is shown under the desktop.
    if (!desktop.empty() && bStartsWithFolder(path, desktop)) {
        m_place = PLACE_DESKTOP;
        shown_as(desktop, TXT[TXT_DESKTOP]);
    } else if (!documents.empty() && bStartsWithFolder(path, documents)) {
        m_place = PLACE_MY_DOCUMENTS;
        shown_as(documents, TXT[TXT_MY_DOCUMENTS]);
    } else {
        m_place = PLACE_MY_COMPUTER;
    }
    // Comes last, because the comparisons above need the host's UTF-8 spelling.
    path = plat::Utf8ToCp1252(path);
}

// Moves to a place without listing it; the caller calls ListFolder afterwards. On false
// m_szFilePath is empty while m_place and the shown path still hold the former place, so callers
// go on to "My Computer" or use the empty path.
bool CFileBrowser::SelectSpecialFolder(int kind) {
    m_szFilePath.clear();
    if (kind == PLACE_DESKTOP || kind == PLACE_MY_DOCUMENTS) {
        const std::string folder =
            kind == PLACE_DESKTOP ? plat::GetDesktopFolder() : plat::GetDocumentsFolder();
        if (!plat::HostFolderExists(folder)) return false;
        m_szFilePath = folder;
        m_place = kind;
        m_szDisplayPath = TXT[kind == PLACE_DESKTOP ? TXT_DESKTOP : TXT_MY_DOCUMENTS];
        return true;
    }
    m_place = PLACE_MY_COMPUTER;
    m_szDisplayPath = TXT[TXT_MY_COMPUTER];
    return true;
}

bool CFileBrowser::bAtTop() const {
    const bool at_desktop = m_place == PLACE_DESKTOP && m_szDisplayPath == TXT[TXT_DESKTOP];
    // With removable media alone on offer, the list of places is the top, and the desktop cannot
    // be reached from it.
    return at_desktop || (m_bRemovableOnly && m_szFilePath.empty());
}

// The way up follows the device's own tree: a folder leads to its parent, the root of a place to
// "My Computer", and from there or from "My Documents" it goes on to the desktop, where it ends.
void CFileBrowser::GoUp() {
    if (bAtTop()) {
        ErrorBeep(0);
        return;
    }
    if (m_szFilePath.empty() || (m_place == PLACE_MY_DOCUMENTS && m_szDisplayPath == TXT[TXT_MY_DOCUMENTS])) {
        // A home folder without a desktop: the top is "My Computer".
        if (!SelectSpecialFolder(PLACE_DESKTOP)) {
            ErrorBeep(0);
            SelectSpecialFolder(PLACE_MY_COMPUTER);
        }
    } else if (bIsPlaceRoot(m_szFilePath) && m_place == PLACE_MY_COMPUTER) {
        SelectSpecialFolder(PLACE_MY_COMPUTER);
    } else if (!plat::HostFolderExists(m_szFilePath)) {
        // The folder has vanished, for instance with its medium, so its parent is not tried.
        SelectSpecialFolder(PLACE_MY_COMPUTER);
    } else {
        std::string parent = plat::GetHostParentFolder(m_szFilePath);
        if (parent.empty()) parent = m_szFilePath;
        m_szDisplayPath = parent;
        // Also renews m_place. Coming up from a folder below the documents to the documents folder
        // itself gives PLACE_MY_DOCUMENTS, and the next step up then goes to the desktop.
        MakeDisplayPath(m_szDisplayPath);
        m_szFilePath = parent;
    }
    ListFolder(m_szFilePath);
    Refresh();
}

// What a press does depends on the entry and the mode: it opens a folder, ends the menu with the
// choice, or toggles a mark. entry refers into m_aNames, which ListFolder clears, so it must not
// be used after that call.
void CFileBrowser::PressEntry(int index) {
    if (index < 0 || index >= int(m_aNames.size())) return;
    FileEntry& entry = m_aNames[index];
    // Refused before the mark is toggled, so the entry stays unmarked.
    if (m_bWriteNeeded && !entry.bIsWritable()) {
        DeviceMessageBoxById(MSGBOX_OK, TXT_WRITE_PERMISSION_DENIED);
        return;
    }
    entry.flags ^= 1;
    if (entry.bIsFolder()) {
        if (entry.name == DELETE_FOLDER_ENTRY) {
            m_selected = entry.bIsSelected() ? 1 : 0;
            RedrawBrowseEntry(index);
            return;
        }
        // The entries that the browser adds on the desktop have no host name; a real folder always
        // goes by its host name below.
        if (entry.host.empty() && entry.name == TXT[TXT_MY_COMPUTER]) {
            SelectSpecialFolder(PLACE_MY_COMPUTER);
        } else if (entry.host.empty()) {
            SelectSpecialFolder(PLACE_MY_DOCUMENTS);
        } else if (m_szFilePath.empty()) {
            m_szFilePath = entry.host;
            m_szDisplayPath = entry.host;
            MakeDisplayPath(m_szDisplayPath);
        } else {
            const std::string path = JoinPath(m_szFilePath, entry.host);
            if (!plat::HostFolderExists(path)) {
                // The folder was removed after it was listed; the user is taken to "My Computer".
                SelectSpecialFolder(PLACE_MY_COMPUTER);
            } else {
                m_szFilePath = path;
                m_szDisplayPath += "/" + entry.name;
            }
        }
        // The press itself chooses the folder. m_szFilePath already names it, and Browse hands it
        // back as path.
        if (m_bSingle && m_bFolderMode) {
            EndMenu(0);
            return;
        }
        ListFolder(m_szFilePath);
        Refresh();
        return;
    }
    if (m_bFolderMode) {
        // Takes back the mark that the toggle above has set and keeps the folder half of the
        // flags.
        entry.flags &= 0xF0;
        ErrorBeep(0);
        return;
    }
    if (m_bSingle) {
        entry.flags |= 1;
        m_selected = 1;
        EndMenu(0);
        return;
    }
    m_selected += entry.bIsSelected() ? 1 : -1;
    RedrawBrowseEntry(index);
}

void CFileBrowser::EndMenu(int result) {
    m_result = result;
    in_menu = 0;
}

// Marks or unmarks the files of all pages, not just those on the screen. Folders and files refused
// for writing are passed over.
void CFileBrowser::SelectAll() {
    if (m_bSingle || m_szFilePath.empty() || !bHasFiles()) {
        ErrorBeep(0);
        return;
    }
    for (FileEntry& entry : m_aNames) {
        if (entry.bIsFolder() || (m_bWriteNeeded && !entry.bIsWritable())) continue;
        entry.flags = uint8_t((entry.flags & 0xF0) | (m_bSelectAllState ? 0 : 1));
    }
    // Counted anew, because some files may have been marked one by one before.
    m_selected = int(std::count_if(m_aNames.begin(), m_aNames.end(),
                                   [](const FileEntry& e) { return !e.bIsFolder() && e.bIsSelected(); }));
    m_bSelectAllState = !m_bSelectAllState;
    Refresh();
}

// Steps through the pages in a circle. With 30 entries in pages of 12 the last start is 24: one
// step on gives 36, which becomes 0, and one step back from 0 gives -12, which becomes 24.
void CFileBrowser::Page(int step) {
    const int count = int(m_aNames.size());
    if (count <= BROWSE_PAGE_ENTRIES) return;
    const int last = LastPageStart(count, BROWSE_PAGE_ENTRIES);
    m_page_start += step * BROWSE_PAGE_ENTRIES;
    if (m_page_start > last) m_page_start = 0;
    if (m_page_start < 0) m_page_start = last;
    Refresh();
}

void CFileBrowser::CreateFolder() {
    if (m_szFilePath.empty() || plat::IsHostVolumeReadOnly(m_szFilePath)) {
        ErrorBeep(0);
        return;
    }
    // The name may use what the path limit leaves. With no room left the prompt is skipped and the
    // attempt ends like a cancelled one.
    const int room = std::min(MAX_BROWSE_NAME, MAX_BROWSE_PATH - int(m_szFilePath.size()));
    char name[MAX_BROWSE_NAME + 1] = "";
    const int spelled = room > 0 && EnterName(name, room, TXT[TXT_GIVE_DIRECTORY_NAME], m_szFilePath.c_str());
    if (!spelled || !plat::CreateHostFolder(m_szFilePath, plat::Cp1252ToUtf8(name))) {
        // The name prompt has been drawn over the browser, so it is redrawn also when nothing was
        // created.
        Refresh();
        ErrorBeep(0);
        return;
    }
    // The browser moves into the new folder, so that OK in folder mode takes it directly.
    m_szFilePath = JoinPath(m_szFilePath, plat::Cp1252ToUtf8(name));
    m_szDisplayPath += "/" + std::string(name);
    ListFolder(m_szFilePath);
    Refresh();
}

// Asks until the name is valid; returns 0 with an empty name on cancel or empty input. name must
// have room for max_length characters and the closing zero.
int CFileBrowser::EnterName(char* name, int max_length, const char* prompt, const char*) {
    // The hex escape ends at '^' because that is no hex digit; a digit or a letter from a to f put
    // right after it would become part of the escape. Dot and slash are not in the set, so names
    // such as ".." are refused.
    static const char VALID[] = "$\x91^-_{}~!#()";
    for (;;) {
        int length = 0;
        if (!PromptForText(max_length, name, &length, FN_PROMPT_OK, prompt) || length == 0) {
            name[0] = '\0';
            return 0;
        }
        const char* bad = name;
        // The end of the text must be tested first, since strchr also finds the closing zero of
        // VALID.
        while (*bad &&
               (std::isalnum(static_cast<unsigned char>(*bad)) || *bad == ' ' || std::strchr(VALID, *bad)))
            ++bad;
        if (*bad == '\0') return 1;
        char text[MAX_MSGBOX_LEN + 1];
        std::snprintf(text, sizeof text, TXT[TXT_IS_NOT_A_VALID], *bad, VALID);
        DeviceMessageBox(MSGBOX_OK, text);
    }
}

// Runs the browser modally and returns true when something was chosen. filter is a row of
// zero-ended patterns closed by an empty one, as in "*.wav\0*.mp3\0"; null lists all files. path
// is the start folder for PLACE_PATH and receives the folder last on view, even after a cancel.
bool CFileBrowser::Browse(std::string& path, int start_place, const char* filter, const char* msg,
                          int bWriteNeeded, int bMulti, int bFolder, int bNested) {
    if (test_mode == RANDOM_KEYS_TEST) return false;
    m_msg = msg ? msg : "";
    m_selected = 0;
    m_bSingle = !bMulti;
    m_bFolderMode = bFolder;
    m_bShowAll = !filter && !bFolder;
    m_patterns.clear();
    m_filter_text.clear();
    // The literal's own closing zero after the written one makes the empty string that ends the
    // loop.
    for (const char* pattern = filter ? filter : "*.*\0"; *pattern; pattern += std::strlen(pattern) + 1) {
        const char* star = std::strchr(pattern, '*');
        // Keeps what follows the star: "*.WAV" becomes ".wav" for bAdmits, while the prompt shows
        // the pattern as given.
        m_patterns.push_back(Lower(star ? star + 1 : pattern));
        m_filter_text += std::string(pattern) + ";";
    }
    m_saved_filter_text = m_filter_text;
    if (start_place != PLACE_PATH) {
        if (!SelectSpecialFolder(start_place)) SelectSpecialFolder(PLACE_MY_COMPUTER);
    } else if (!path.empty()) {
        m_szFilePath = path;
        m_szDisplayPath = path;
        MakeDisplayPath(m_szDisplayPath);
    } else {
        SelectSpecialFolder(PLACE_MY_COMPUTER);
    }
    // Must be set before ListFolder, which decides by it which entries are writable.
    m_bWriteNeeded = bWriteNeeded;
    // Cancel is assumed until a handler says otherwise.
    m_result = 1;
    ListFolder(m_szFilePath);
    m_page_start = 0;
    RunMenu(&browse_menu, CountRows(), nullptr, !bNested, 1, 0);
    m_page_start = 0;
    // The calling menu gets its screen back, unless it is itself to end.
    if (bNested && in_menu) RefreshMenuScreen();
    path = m_szFilePath;
    m_bWriteNeeded = 0;
    // The list is kept after the menu, and GetNextFile starts again at its first entry.
    m_next_file = 0;
    return m_result == 0;
}

// Gives one marked file per call, in the order of the list, as a host name without its folder. The
// 0 at the end also frees the list, so callers should go on until they get it.
int CFileBrowser::GetNextFile(std::string* file) {
    if (!ZEPH_ASSERT(file && "file")) return 0;
    for (; m_next_file < int(m_aNames.size()); ++m_next_file) {
        const FileEntry& entry = m_aNames[m_next_file];
        // A folder pressed in single-choice folder mode carries a mark too, but it is returned
        // through path and not as a file.
        if (!entry.bIsSelected() || (entry.bIsFolder() && entry.name != DELETE_FOLDER_ENTRY)) continue;
        *file = entry.name == DELETE_FOLDER_ENTRY ? entry.name : entry.host;
        ++m_next_file;
        return 1;
    }
    m_aNames.clear();
    m_aNames.shrink_to_fit();
    m_next_file = 0;
    return 0;
}

// The folder to which the names of GetNextFile belong; it stays set after the list has been
// emptied.
void CFileBrowser::CopyFilePath(std::string* path) const {
    if (ZEPH_ASSERT(path && "path")) *path = m_szFilePath;
}

// ---- Choosing where to save

namespace {

int save_choice = 0;  // 1 pre-set, 2 choose, 0 cancel
std::string save_kind_text;
std::string save_preset_text;

// The two wordings differ for RUV alone. Kinds without a text here, such as sounds and graphics,
// give an empty name.
const char* KindName(int kind, bool browse_title) {
    switch (kind) {
        case RECENT_FOLDER_MTI:
            return "MTI File";
        case RECENT_FOLDER_NOTEBOOKS:
            return "Notebook";
        case RECENT_FOLDER_REVIEW:
            return "Review";
        case RECENT_FOLDER_MP3:
            return "Mp3 File";
        case RECENT_FOLDER_RUV:
            return browse_title ? "Logging Destination" : "RUV data";
        case RECENT_FOLDER_PLAYLIST:
            return "Playlist";
        default:
            return "";
    }
}

void OnUsePreset(int action, int) {
    // Drawing this key also writes the two lines about the pre-set folder, so both texts must be
    // set before the menu runs.
    if (action == MENU_DRAW) {
        char text[MAX_MENU_MSG + 1];
        std::snprintf(text, sizeof text, TXT[TXT_WILL_BE_SAVED_IN], save_kind_text.c_str());
        const int height = GetFontHeight(11);
        const plat::RECT line1{20, 400, 780, 400 + height};
        const plat::RECT line2{20, 400 + height, 780, 400 + 2 * height};
        DrawTextInRect(KEY_AREA_GREY, 0x000000, 11, text, &line1, 0, -1);
        DrawTextInRect(KEY_AREA_GREY, 0xFF3300, 11, save_preset_text.c_str(), &line2, 0, -1);
        return;
    }
    if (action != MENU_SELECT) return;
    save_choice = 1;
    in_menu = 0;
}

void OnChooseDifferent(int action, int) {
    if (action != MENU_SELECT) return;
    save_choice = 2;
    in_menu = 0;
}

void OnSaveCancel(int action, int) {
    if (action != MENU_SELECT) return;
    save_choice = 0;
    in_menu = 0;
}

const MenuItem save_rows[] = {
    {OnUsePreset, -1, 1, 0x11, SM_MENU_KEY, TXT_OK_USE_PRE_SET, 0},
    {OnChooseDifferent, -1, 1, 0x15, SM_MENU_KEY, TXT_CHOOSE_DIFFERENT_FOLDER, 0},
    {OnSaveCancel, -1, 1, 0x48, SM_MENU_KEY, TXT_CANCEL, 0},
};
static_assert(std::size(save_rows) == SAVE_FOLDER_ITEMS);
const MenuHeader save_menu{MENU_ID_SAVE_FOLDER, save_rows};

}  // namespace

// Offers the folder in path, or the documents folder when it is empty, and opens the browser if
// the user wants another. Returns true with the folder in path. path can change on false too, as
// the default or the browser's last folder has then been put in it.
bool ChooseSaveFolder(std::string& path, int, int kind, const char* title, int bWriteNeeded, int bMulti,
                      int bFolder, int bNested) {
    if (path.empty()) {
        file_browser.SelectSpecialFolder(PLACE_MY_DOCUMENTS);
        path = file_browser.m_szFilePath;
        save_preset_text = TXT[TXT_MY_DOCUMENTS];
    } else {
        save_preset_text = path;
        // Works on the copy for the screen; path keeps the host's spelling.
        file_browser.MakeDisplayPath(save_preset_text);
    }
    save_kind_text = KindName(kind, false);
    save_choice = 0;
    RunMenu(&save_menu, int(std::size(save_rows)), title, !bNested, 1, 0);
    // The pre-set folder gives true and cancel gives false, both without opening the browser.
    if (save_choice != 2) return save_choice == 1;
    char prompt[MAX_MENU_MSG + 1];
    std::snprintf(prompt, sizeof prompt, TXT[TXT_SELECT_A_FOLDER_TO], KindName(kind, true));
    return file_browser.Browse(path, PLACE_MY_COMPUTER, nullptr, prompt, bWriteNeeded, bMulti, bFolder,
                               bNested);
}

namespace {

// Looks for the extension anywhere in the pattern, and the first hit wins: a text with both "wav"
// and "mp3" counts as sounds. With -1 no recent folder is read or stored.
int KindOfPattern(const std::string& pattern) {
    const std::string lower = Lower(pattern);
    const auto has = [&lower](const char* extension) { return lower.find(extension) != std::string::npos; };
    if (has("wav")) return RECENT_FOLDER_SOUNDS;
    if (has("mti")) return RECENT_FOLDER_MTI;
    if (has("txt")) return RECENT_FOLDER_NOTEBOOKS;
    if (has("jpg")) return RECENT_FOLDER_GRAPHICS;
    if (has("m3u")) return RECENT_FOLDER_PLAYLIST;
    if (has("mp3") || has("wma")) return RECENT_FOLDER_MP3;
    return -1;
}

}  // namespace

// Lets the user pick one file and writes its full path; path needs room for MAX_BROWSE_PATH
// characters and the closing zero. Returns 0 with an empty path on cancel or when the result is
// too long.
int BrowseForDeviceFile(char* path, const char* pattern, int titleText) {
    path[0] = '\0';
    const int kind = KindOfPattern(pattern ? pattern : "");
    std::string folder = GetRecentFolder(kind);
    std::string filter = pattern ? pattern : "*.*";
    // One zero ends the pattern and the next is the empty pattern that ends the list for Browse.
    filter.push_back('\0');
    filter.push_back('\0');
    std::string name;
    if (!file_browser.Browse(folder, PLACE_PATH, filter.c_str(), GetTextById(titleText), 0, 0, 0, 1) ||
        !file_browser.GetNextFile(&name))
        return 0;
    // Runs the list to its end, because GetNextFile frees it on the call that returns 0.
    for (std::string more; file_browser.GetNextFile(&more);) {
    }
    const std::string full = JoinPath(folder, name);
    if (full.size() > MAX_BROWSE_PATH) return 0;
    // Done after the length check, so the folder is remembered only for a file that is really
    // returned.
    SetRecentFolder(kind, folder);
    std::memcpy(path, full.c_str(), full.size() + 1);
    return 1;
}

// Words the head of a memory image as family and content, such as pages or the entire device. The
// blanks at the end of each part separate it from what follows, in InfoLine the date.
std::string MtiInfoLabel(std::string_view head) {
    if (head.empty() || head[0] != 'v') return "???   ";
    // A head that ends before the header text gives an empty view, which matches no family and no
    // content.
    const std::string_view header =
        head.size() > MTI_HEADER_TEXT_AT
            ? head.substr(MTI_HEADER_TEXT_AT, MTI_HEAD_BYTES - 1 - MTI_HEADER_TEXT_AT)
            : std::string_view();
    struct SLabel {
        const char* key;
        int text;
        const char* blanks;
    };
    static const SLabel families[] = {{"IXO", TXT_IXO, " "},
                                      {"Quellstone", TXT_QL, " "},
                                      {"Corvale", TXT_QJ_QZ, " "},
                                      {"Talveron", TXT_QZ, " "},
                                      {"Brindlewick", TXT_WK, " "}};
    // Longer words must come first: "PAGES" is also found in "PAGES/ACTIVITIES", and "PAGE" in
    // "PAGES".
    static const SLabel contents[] = {{"PAGES/ACTIVITIES", TXT_PAGES_ACTIVITIES, "  "},
                                      {"PAGES", TXT_PAGES_351, "   "},
                                      {"PAGE", TXT_PAGE_519, "   "},
                                      {"ACTIVITIES", TXT_ACTIVITIES_353, "  "},
                                      {"ACTIVITY", TXT_ACTIVITY, "  "}};
    std::string label;
    // The family must stand at the very start of the header text, whereas the content words below
    // may stand anywhere in it.
    for (const SLabel& family : families)
        if (header.substr(0, std::strlen(family.key)) == family.key) {
            label = std::string(TXT[family.text]) + family.blanks;
            break;
        }
    for (const SLabel& content : contents)
        if (header.find(content.key) != std::string_view::npos)
            return label + TXT[content.text] + content.blanks;
    // Looked at just when no content word was found. Other values than '1' and '6', or a head too
    // short to hold the byte, leave the family alone.
    const char areas = head.size() > MTI_AREAS_AT ? head[MTI_AREAS_AT] : 0;
    if (areas == '1') return label + TXT[TXT_ONE_AREA] + "   ";
    if (areas == '6') return label + TXT[TXT_ENTIRE_DEVICE] + "   ";
    return label;
}

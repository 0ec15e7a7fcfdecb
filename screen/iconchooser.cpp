// The icon chooser screen.
#include "screen/iconchooser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "platform/clipboard.h"
#include "platform/filedialog.h"
#include "platform/image.h"
#include "platform/menubar.h"
#include "platform/msgbox.h"
#include "platform/msgpump.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "screen/filebrws.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"

namespace {

// Size of the name buffer that ChooseIconCategory fills, with the terminating zero.
constexpr int CATEGORY_NAME_MAX = 50;
// Previous, Next, Categories and Cancel, which must stay the first rows of fixed_rows.
constexpr int FIXED_ROWS = 4;
// Import Icon, Delete Icon and Words, offered by ChooseIcon and BrowseIcons.
constexpr int TOOL_ROWS = 3;

enum class EList { CATEGORIES, ICONS };
// What activating an icon does.
enum class EIconAction { CHOOSE, SHOW_WORD, DELETE };

// State of one chooser run. The menu handlers receive only an action and a key, so they find
// everything else here. `chosen` is an index into `icons` or `categories`, whichever `list` names,
// and -1 means nothing was chosen. `first` is the entry shown in the first cell.
struct SChooser {
    EList list = EList::CATEGORIES;
    bool bCategoryOnly = false;
    bool bWithTools = false;
    EIconAction action = EIconAction::CHOOSE;
    std::string prompt;
    bool bNameLineShown = false;
    SIconCategory category;
    std::string folder = ICON_CATS_FOLDER;
    std::vector<SIconCategory> categories;
    std::vector<CatIcon> icons;
    int first = 0;
    int chosen = -1;
    bool bNoticeShown = false;
};

SChooser chooser;
// The icon under the last right click of the icon list.
std::string context_icon;
// The category shown last, for a chooser that starts where the previous one was.
std::string last_folder = ICON_CATS_FOLDER;
// Set by ShowIcons and valid only while has_last_category is true. They lie outside SChooser
// because StartChooser resets that.
SIconCategory last_category;
bool has_last_category = false;

// Both chooser menus carry the same id, so this holds with and without the tool rows.
bool bChooserOpen() {
    return in_menu && menutab && menutab->id == MENU_ID_ICON_CHOOSER;
}

int GetEntryCount() {
    return chooser.list == EList::ICONS ? static_cast<int>(chooser.icons.size())
                                        : static_cast<int>(chooser.categories.size());
}

std::string ToUpper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

int GetFixedRows() {
    return chooser.bWithTools ? FIXED_ROWS + TOOL_ROWS : FIXED_ROWS;
}

// Rows of the menu: the fixed buttons, then one cell for each entry shown from `first`.
int GetMenuRows() {
    return GetFixedRows() + std::max(0, std::min(GetEntryCount() - chooser.first, CHOOSER_CELLS));
}

// Shows the list from entry `first`; before the chooser's menu runs only the position is set.
void ShowList(int first) {
    // Keeps the position inside the list, and at 0 for an empty one, so callers may pass a value
    // out of range.
    chooser.first = std::max(0, std::min(first, std::max(0, GetEntryCount() - 1)));
    if (!bChooserOpen()) return;
    // The row tables always have CHOOSER_CELLS cells; lowering the row count leaves out those at
    // the end that have no entry.
    menuitems = GetMenuRows();
    RefreshMenuScreen();
    if (chooser.bNameLineShown) DrawIconNameLine();
}

// Replaces the category list, so references to its old elements are invalid afterwards.
void ShowCategories(const std::string& folder) {
    chooser.list = EList::CATEGORIES;
    chooser.folder = folder;
    chooser.categories = ListIconCategories(folder, folder == ICON_CATS_FOLDER && chooser.bWithTools ? 1 : 0);
    ShowList(0);
}

// Loads into a local list first: when the category has no icons, the chooser keeps its present
// list and false is returned. On success the category is also remembered for the next chooser that
// starts where this one was. References to old icons are invalid afterwards.
bool ShowIcons(const std::string& folder, const SIconCategory& category) {
    std::vector<CatIcon> icons;
    if (LoadCategoryIcons(folder, category, icons) == 0) return false;
    chooser.list = EList::ICONS;
    chooser.icons = std::move(icons);
    chooser.folder = folder;
    chooser.category = category;
    last_folder = folder;
    last_category = category;
    has_last_category = true;
    ShowList(0);
    return true;
}

void DrawIconCell(int key, const CatIcon& icon) {
    int x = 0, y = 0;
    GetCellPosition(key, 1, &x, &y);
    const SKeyGeometry& geometry = screen_layout[1];
    DrawIconImage(x + geometry.picture_x, y + geometry.picture_y[0], icon.name, 0, 1, -1, nullptr, 0xFFFFFF);
    // An icon without a word of its own is labelled with its name.
    const std::string label = ToUpper(icon.word[0] ? icon.word : icon.name);
    DrawKeyLabelAtLocation(key, label.c_str(), 1, 1, 0x000000, nullptr);
}

void DrawCategoryCell(int key, const SIconCategory& category) {
    // An entry without a name leaves its cell blank, and ActivateCategory ignores it too.
    if (category.name.empty()) return;
    const std::string name = ToUpper(GetCategoryDisplayName(chooser.folder, category.name));
    DrawKeyText(key, 1, name.c_str(), 1, 0xFFFFFF, 0);
}

void ActivateCategory(const SIconCategory& category) {
    if (category.name.empty()) return;
    // When only a category is wanted, a folder is still opened; just a real category ends the
    // chooser.
    if (chooser.bCategoryOnly && !category.bFolder) {
        // The index comes from the element's address, so `category` must be an element of
        // chooser.categories and not a copy.
        chooser.chosen = static_cast<int>(&category - chooser.categories.data());
        in_menu = 0;
        return;
    }
    if (category.bFolder) {
        // The path is built as a new string before ShowCategories replaces the list that
        // `category` belongs to, so `category` must not be used after this call.
        ShowCategories(chooser.folder + "\\" + category.file_name);
    } else {
        ShowIcons(chooser.folder, category);
    }
}

// The icon's word, or its name in lower case, without the function characters that may end it.
std::string GetIconWord(const CatIcon& icon) {
    std::string text = icon.word[0] ? icon.word : icon.name;
    if (!icon.word[0])
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Trailing lead bytes are removed until another character is last; text made only of them
    // comes out empty.
    while (!text.empty() && bIsLeadByte(text.back()))
        text.pop_back();
    return text;
}

// Word mode and choose mode share the prompt the chooser was opened with, which RunChooser has
// stored; only delete mode has a text of its own.
void SetActionPrompt(EIconAction action) {
    chooser.action = action;
    ShowPrompt(action == EIconAction::DELETE ? TXT[TXT_SELECT_AN_IMPORTED_ICON] : chooser.prompt.c_str());
    DrawMenuTitleBar();
}

// Word mode: the icon's word in the prompt line and on the icon-name line.
void ShowIconWord(const CatIcon& icon) {
    const std::string word = GetIconWord(icon);
    ShowPrompt(word.c_str());
    DrawMenuTitleBar();
    SetIconNameLine(icon.name, icon.word);
    // From now on ShowList draws the name line again after each refresh.
    chooser.bNameLineShown = true;
    DrawIconNameLine();
}

// Delete mode: an imported icon leaves the imports list once the user confirms it, and then its picture file
// goes too (a file left behind would keep its name taken for good).
void AskToDeleteIcon(const CatIcon& icon) {
    if (!bIsImportedIcon(icon.name)) {
        ErrorBeep(0);
        return;
    }
    char question[MAX_MSGBOX_LEN];
    // The text from the table is used as a format and needs one %s for the icon name.
    std::snprintf(question, sizeof(question), TXT[TXT_ARE_YOU_SURE_YOU_WANT_TO_DELETE_THE], icon.name);
    const bool bDelete = DeviceMessageBox(MSGBOX_YES_NO, question) == MSGBOX_YES;
    // The picture file is deleted only after the icon has left the imports list.
    if (bDelete && RemoveImportedIcon(icon.name)) DeleteImportedIcon(icon.name);
    // The list is read again whatever the answer was. If the last icon has gone, ShowIcons fails
    // and the top categories appear instead. `icon` belongs to the old list and must not be used
    // from here on.
    if (!ShowIcons(chooser.folder, chooser.category)) ShowCategories(ICON_CATS_FOLDER);
}

void ChooseIconEntry(int entry) {
    const char* name = chooser.icons[size_t(entry)].name;
    // The notice of the extra icon set is shown once per chooser run, since StartChooser clears
    // the flag.
    if (CIconStore::GetIconSet(name) == ICON_SET_EXTRA && !chooser.bNoticeShown &&
        !extra_icon_set.GetNotice().empty()) {
        chooser.bNoticeShown = true;
        DeviceMessageBox(MSGBOX_OK, extra_icon_set.GetNotice().c_str());
    }
    chooser.chosen = entry;
    in_menu = 0;
}

void OnChooserCell(int action, int key) {
    // The key holds the cell's row in its high four bits and the column in its low four: 0x12 is
    // row 1, column 2, thus entry first + CHOOSER_COLUMNS + 2.
    const int entry = chooser.first + ((key >> 4) & 0x0F) * CHOOSER_COLUMNS + (key & 0x0F);
    if (entry < 0 || entry >= GetEntryCount()) return;
    if (action == MENU_DRAW) {
        if (chooser.list == EList::ICONS)
            DrawIconCell(key, chooser.icons[size_t(entry)]);
        else
            DrawCategoryCell(key, chooser.categories[size_t(entry)]);
        return;
    }
    // Every action other than MENU_DRAW counts as a selection here.
    if (chooser.list == EList::CATEGORIES) {
        ActivateCategory(chooser.categories[size_t(entry)]);
        return;
    }
    switch (chooser.action) {
        case EIconAction::SHOW_WORD:
            ShowIconWord(chooser.icons[size_t(entry)]);
            break;
        case EIconAction::DELETE:
            AskToDeleteIcon(chooser.icons[size_t(entry)]);
            break;
        case EIconAction::CHOOSE:
            ChooseIconEntry(entry);
            break;
    }
}

void OnIconChooserPrevious(int action, int) {
    // Near the start the difference can fall below zero; ShowList then goes to entry 0.
    if (action == MENU_SELECT && chooser.first > 0) ShowList(chooser.first - CHOOSER_CELLS);
}

void OnNext(int action, int) {
    // Pages forward only if an entry exists beyond the present page, so the last page may be
    // partly filled.
    if (action == MENU_SELECT && chooser.first + CHOOSER_CELLS < GetEntryCount())
        ShowList(chooser.first + CHOOSER_CELLS);
}

void OnCategories(int action, int) {
    if (action == MENU_SELECT) ShowCategories(ICON_CATS_FOLDER);
}

// Import Icon: the PC tools import pictures and file them into categories; the category list is read again.
void OnImportIcon(int action, int) {
    if (action != MENU_SELECT) return;
    // The key animation is stopped and waited for before the import takes over.
    StopKeyAnimation();
    WaitKeyAnimationDone(0);
    ImportIconFiles();
    ShowCategories(ICON_CATS_FOLDER);
}

// Delete Icon: switches to and from delete mode, which starts on the list of imported icons.
void OnDeleteIcon(int action, int) {
    if (action != MENU_SELECT) return;
    if (chooser.action == EIconAction::DELETE) {
        SetActionPrompt(EIconAction::CHOOSE);
        return;
    }
    // The list is loaded before the mode changes: without imported icons there is a beep, and both
    // list and mode stay as they were.
    if (!ShowIcons(ICON_CATS_FOLDER, {ICON_IMPORTS_NAME, ICON_IMPORTS_NAME, false})) {
        ErrorBeep(0);
        return;
    }
    SetActionPrompt(EIconAction::DELETE);
}

// Words: switches to and from word mode, in which an icon shows its word instead of being chosen.
void OnWords(int action, int) {
    if (action != MENU_SELECT) return;
    // Pressing Words in delete mode goes to word mode; pressing it again returns to choosing.
    SetActionPrompt(chooser.action == EIconAction::SHOW_WORD ? EIconAction::CHOOSE : EIconAction::SHOW_WORD);
}

void OnIconChooserCancel(int action, int) {
    if (action != MENU_SELECT) return;
    chooser.chosen = -1;
    in_menu = 0;
}

// The fourth value is the key that OnChooserCell turns back into an entry, so both must use the
// same packing.
constexpr MenuItem Cell(int index) {
    return {OnChooserCell,
            -1,
            1,
            uint8_t((index / CHOOSER_COLUMNS) << 4 | index % CHOOSER_COLUMNS),
            1,
            0,
            0,
            0,
            0,
            0,
            0};
}

// The order matters: the shared buttons come first and the tools after them, because the menu
// without tools takes only the first FIXED_ROWS rows. All keys here lie in row 4.
constexpr MenuItem fixed_rows[FIXED_ROWS + TOOL_ROWS] = {
    {OnIconChooserPrevious, -1, 1, 0x43, 9, TXT_PREVIOUS, 0, 0, 0, 0, 0},
    {OnNext, -1, 1, 0x44, 9, TXT_NEXT, 0, 0, 0, 0, 0},
    {OnCategories, -1, 1, 0x46, 9, TXT_CATEGORIES, 0, 0, 0, 0, 0},
    {OnIconChooserCancel, -1, 1, 0x48, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnImportIcon, -1, 1, 0x40, 9, TXT_IMPORT_ICON, 0, 0, 0, 0, 0},
    {OnDeleteIcon, -1, 1, 0x41, 9, TXT_DELETE_ICON_203, 0, 0, 0, 0, 0},
    {OnWords, -1, 1, 0x42, 9, TXT_WORDS, 0, 0, 0, 0, 0},
};

// The first `fixed` rows of fixed_rows, then the cells.
template <int fixed>
constexpr std::array<MenuItem, fixed + CHOOSER_CELLS> MakeRows() {
    std::array<MenuItem, fixed + CHOOSER_CELLS> rows{};
    for (int i = 0; i < fixed; ++i)
        rows[size_t(i)] = fixed_rows[i];
    for (int i = 0; i < CHOOSER_CELLS; ++i)
        rows[size_t(fixed + i)] = Cell(i);
    return rows;
}
// The menu headers keep pointers into these tables, so the tables must live as long as the
// program.
constexpr auto chooser_rows = MakeRows<FIXED_ROWS>();
constexpr auto chooser_tool_rows = MakeRows<FIXED_ROWS + TOOL_ROWS>();
constexpr MenuHeader chooser_menu{MENU_ID_ICON_CHOOSER, chooser_rows.data()};
constexpr MenuHeader chooser_tool_menu{MENU_ID_ICON_CHOOSER, chooser_tool_rows.data()};

// The list a chooser opened for a key starts with: "<IconFile>.MPH" in ICONS\CATS.
bool ShowKeyIconList(int slot) {
    if (slot >= KEY_TABLE_SIZE) return false;
    const char* icon_file = key_table[slot].IconFile;
    if (!icon_file[0]) return false;
    SIconCategory list{std::string(icon_file), std::string(icon_file) + ".MPH", false};
    return ShowIcons(ICON_CATS_FOLDER, list);
}

// Resets the state and picks the first list. A slot from 0 up is a key whose own list is tried, -2
// asks for the category shown last, and -1 starts at the top categories, which is also where the
// other two end up when their list cannot be shown.
void StartChooser(int slot, bool bWithTools) {
    chooser = SChooser{};
    chooser.bWithTools = bWithTools;
    if (slot >= 0 && ShowKeyIconList(slot)) return;
    if (slot == -2 && has_last_category && ShowIcons(last_folder, last_category)) return;
    ZEPH_ASSERT(slot >= -2);
    ShowCategories(ICON_CATS_FOLDER);
}

// Copies at most len - 1 characters and always terminates: with len 4, "apple" becomes "app". A
// len of 0 or less writes nothing.
void CopyWord(const CatIcon& icon, char* word, int len) {
    const std::string text = GetIconWord(icon);
    if (len <= 0) return;
    const size_t kept = std::min(text.size(), size_t(len - 1));
    std::memcpy(word, text.data(), kept);
    word[kept] = '\0';
}

// The icon in the middle size on white, as it goes to the clipboard and into a saved file.
plat::CSurface DrawIconPicture(const std::string& name) {
    int width = 0, height = 0;
    GetPictureClassSize(1, &width, &height);
    plat::CSurface picture(width, height, plat::EPixelFormat::RGB_32);
    plat::CDeviceContext dc(&picture);
    dc.FillSolidRect({0, 0, width, height}, 0xFFFFFF);
    DrawIconImage(0, 0, name.c_str(), 0, 1, -1, &dc, 0xFFFFFF);
    return picture;
}

// The Save As dialog starts in the folder pictures were saved to last, and remembers the one chosen.
void SaveIconAsBmp(const plat::CSurface& picture) {
    std::string path;
    if (!plat::AskSaveFileName({TXT[TXT_SAVE_AS],
                                {{TXT[TXT_BMP_FILES], "*.bmp"}, {TXT[TXT_ALL_FILES], "*.*"}},
                                "bmp",
                                GetRecentFolder(RECENT_FOLDER_GRAPHICS)},
                               &path))
        return;
    const size_t slash = path.find_last_of('/');
    // The folder is remembered before the file is written, so it is kept even if saving fails.
    if (slash != std::string::npos) SetRecentFolder(RECENT_FOLDER_GRAPHICS, path.substr(0, slash));
    std::string error;
    if (!plat::SaveBmp(picture, path, &error))
        ShowPcMessageBox(error.c_str(), TXT[TXT_SAVE_ICON_AS_BMP], plat::MB_ICONERROR);
}

// Without promptA the standard text is used and promptB is ignored.
const char* JoinPrompts(const char* promptA, const char* promptB) {
    if (!promptA) return TXT[TXT_CHOOSE_CATEGORY_THEN_SELECT];
    return promptB ? JoinMessageLines(promptA, promptB) : promptA;
}

// Runs the menu on the list that StartChooser has prepared; the result is left in `chooser`. The
// prompt is copied so that SetActionPrompt can show it again later. The menu must match
// bWithTools, because GetFixedRows counts its rows from that flag.
void RunChooser(const char* prompt) {
    chooser.prompt = prompt ? prompt : "";
    RunMenu(chooser.bWithTools ? &chooser_tool_menu : &chooser_menu, GetMenuRows(), prompt, 0, 1, 0);
}

}  // namespace

int ChooseIcon(int slot, IconIndexRecord* out, char* word, int len, const char* promptA,
               const char* promptB) {
    // The whole state is saved and put back on every way out, so a chooser already in progress
    // keeps its own list and position.
    const SChooser outer = chooser;
    StartChooser(slot, true);
    RunChooser(JoinPrompts(promptA, promptB));
    const int chosen = chooser.chosen;
    if (chosen < 0 || chooser.list != EList::ICONS) {
        chooser = outer;
        return 0;
    }
    const CatIcon& icon = chooser.icons[size_t(chosen)];
    if (out) {
        int size = ICON_SIZE_M;
        // If the store has no record for the icon, the caller gets a zeroed one with just the
        // name; copying one byte less than the field keeps it terminated.
        if (!icon_store.LoadIconRecord(icon.name, &size, out, 0)) {
            *out = IconIndexRecord{};
            std::memcpy(out->name, icon.name, strnlen(icon.name, sizeof(out->name) - 1));
        }
    }
    if (word) CopyWord(icon, word, len);
    // `icon` refers into chooser.icons, so the old state may return only after the word and record
    // are copied.
    chooser = outer;
    return 1;
}

// Returns 1 and writes the category's name to `dst`, cut to 49 characters plus a zero. On cancel
// it returns 0 and leaves `dst` alone.
int ChooseIconCategory(char* dst, const char* title) {
    const SChooser outer = chooser;
    StartChooser(-1, false);
    // Must follow StartChooser, which resets all flags.
    chooser.bCategoryOnly = true;
    RunChooser(title);
    const int chosen = chooser.chosen;
    const bool found = chosen >= 0 && chooser.list == EList::CATEGORIES;
    if (found) {
        const std::string& name = chooser.categories[size_t(chosen)].name;
        const size_t kept = std::min(name.size(), size_t(CATEGORY_NAME_MAX - 1));
        std::memcpy(dst, name.data(), kept);
        dst[kept] = '\0';
    }
    chooser = outer;
    return found ? 1 : 0;
}

// Opens the chooser in delete mode for BROWSE_DELETE and in word mode for any other value. No
// result is returned: if the user switches to choosing, picking an icon just closes the chooser.
// An argId of 0 or less selects the standard prompt.
void BrowseIcons(int mode, int argId) {
    if (!ZEPH_ASSERT(!bChooserOpen())) return;  // "names == NULL"
    StartChooser(-1, true);
    // The mode is set directly because SetActionPrompt would draw at once, before the menu runs
    // and its prompt is stored.
    chooser.action = mode == BROWSE_DELETE ? EIconAction::DELETE : EIconAction::SHOW_WORD;
    if (chooser.action == EIconAction::DELETE &&
        !ShowIcons(ICON_CATS_FOLDER, {ICON_IMPORTS_NAME, ICON_IMPORTS_NAME, false})) {
        ErrorBeep(0);
        chooser = SChooser{};
        return;
    }
    RunChooser(TXT[argId > 0 ? argId : TXT_CHOOSE_CATEGORY_THEN_SELECT]);
    chooser = SChooser{};
}

void ShowIconContextMenu(int x, int y) {
    if (!bChooserOpen() || chooser.list != EList::ICONS) return;
    const int item = HitTestMenuItem(x, y);
    if (item == NO_MENU_ITEM || item < GetFixedRows()) return;
    // Menu items count the fixed rows first: with the tools there are 7, so item 9 on the first
    // page is entry 2.
    const int entry = chooser.first + item - GetFixedRows();
    if (entry >= GetEntryCount()) return;
    // The name is kept as a copy because the command is only posted and runs later in
    // OnIconMenuCommand, when the list may have changed.
    context_icon = chooser.icons[size_t(entry)].name;
    const int command =
        plat::TrackPopupMenu({plat::SMenuEntry::Item(IDM_COPY_ICON, TXT[TXT_COPY_ICON_TO_CLIPBOARD]),
                              plat::SMenuEntry::Item(IDM_SAVE_ICON, TXT[TXT_SAVE_ICON_AS_BMP])},
                             x, y);
    if (command) plat::PostWindowMessage(plat::WM_COMMAND, uintptr_t(command));
}

// Returns 1 for a command that does not belong to the icon menu and 0 for one dealt with here,
// even if no icon was noted.
int OnIconMenuCommand(int command) {
    if (command != IDM_COPY_ICON && command != IDM_SAVE_ICON) return 1;
    if (context_icon.empty()) return 0;
    const plat::CSurface picture = DrawIconPicture(context_icon);
    if (!plat::SetClipboardPicture(picture))
        ShowPcMessageBox("The clipboard cannot be opened.", TXT[TXT_COPY_ICON_TO_CLIPBOARD],
                         plat::MB_ICONERROR);
    if (command == IDM_SAVE_ICON) SaveIconAsBmp(picture);
    return 0;
}

namespace {

// Function handler for FN_BROWSE_ICONS: opens the chooser in word mode and ignores both arguments.
int RunBrowseIcons(int, int) {
    BrowseIcons(BROWSE_WORDS, TXT_CHOOSE_CATEGORY_THEN_SELECT);
    return 1;
}

}  // namespace

void RegisterIconChooserFunctions() {
    RegisterFunctionHandler(FN_BROWSE_ICONS, RunBrowseIcons);
}

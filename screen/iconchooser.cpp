// The icon chooser screen.
#include "screen/iconchooser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "menus/menu.h"
#include "menus/msgbox.h"
#include "menus/txt.h"
#include "platform/clipboard.h"
#include "platform/filedialog.h"
#include "platform/image.h"
#include "platform/menubar.h"
#include "platform/msgbox.h"
#include "platform/msgpump.h"
#include "runtime/apptools.h"
#include "runtime/io.h"
#include "runtime/msgtext.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"

namespace {

constexpr const char* CATS_FOLDER = "ICONS\\CATS";
constexpr int TXT_PREVIOUS = 1066;
constexpr int TXT_NEXT = 1067;
constexpr int TXT_CATEGORIES = 785;
constexpr int TXT_CHOOSE_ICON = 804;
constexpr int CATEGORY_NAME_MAX = 50;
constexpr int FIXED_ROWS = 4;
constexpr int TXT_COPY_ICON = 835;
constexpr int TXT_SAVE_ICON = 836;
constexpr int TXT_SAVE_AS = 1985;
constexpr int TXT_BMP_FILES = 2147;
constexpr int TXT_ALL_FILES = 1399;

enum class EList { CATEGORIES, ICONS };

struct SChooser {
    EList list = EList::CATEGORIES;
    bool bCategoryOnly = false;
    std::string folder = CATS_FOLDER;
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
std::string last_folder = CATS_FOLDER;
SIconCategory last_category;
bool has_last_category = false;

int GetEntryCount() {
    return chooser.list == EList::ICONS ? static_cast<int>(chooser.icons.size())
                                        : static_cast<int>(chooser.categories.size());
}

std::string ToUpper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Rows of the menu: the fixed buttons, then one cell for each entry shown from `first`.
int GetMenuRows() {
    return FIXED_ROWS + std::max(0, std::min(GetEntryCount() - chooser.first, CHOOSER_CELLS));
}

// Shows the list from entry `first`; before the chooser's menu runs only the position is set.
void ShowList(int first) {
    chooser.first = std::max(0, std::min(first, std::max(0, GetEntryCount() - 1)));
    if (!in_menu || !menutab || menutab->id != ICON_CHOOSER_MENU_ID) return;
    menuitems = GetMenuRows();
    RefreshMenuScreen();
}

void ShowCategories(const std::string& folder) {
    chooser.list = EList::CATEGORIES;
    chooser.folder = folder;
    chooser.categories = ListIconCategories(folder, folder == CATS_FOLDER ? 1 : 0);
    ShowList(0);
}

bool ShowIcons(const std::string& folder, const SIconCategory& category) {
    std::vector<CatIcon> icons;
    if (LoadCategoryIcons(folder, category, icons) == 0) return false;
    chooser.list = EList::ICONS;
    chooser.icons = std::move(icons);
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
    const std::string label = ToUpper(icon.word[0] ? icon.word : icon.name);
    DrawKeyLabelAtLocation(key, label.c_str(), 1, 1, 0x000000, nullptr);
}

void DrawCategoryCell(int key, const SIconCategory& category) {
    if (category.name.empty()) return;
    const std::string name = ToUpper(GetCategoryDisplayName(chooser.folder, category.name));
    DrawKeyText(key, 1, name.c_str(), 1, 0xFFFFFF, 0);
}

void ActivateCategory(const SIconCategory& category) {
    if (category.name.empty()) return;
    if (chooser.bCategoryOnly && !category.bFolder) {
        chooser.chosen = static_cast<int>(&category - chooser.categories.data());
        in_menu = 0;
        return;
    }
    if (category.bFolder) {
        ShowCategories(chooser.folder + "\\" + category.file_name);
    } else {
        ShowIcons(chooser.folder, category);
    }
}

void OnChooserCell(int action, int key) {
    const int entry = chooser.first + ((key >> 4) & 0x0F) * CHOOSER_COLUMNS + (key & 0x0F);
    if (entry < 0 || entry >= GetEntryCount()) return;
    if (action == MENU_DRAW) {
        if (chooser.list == EList::ICONS)
            DrawIconCell(key, chooser.icons[size_t(entry)]);
        else
            DrawCategoryCell(key, chooser.categories[size_t(entry)]);
        return;
    }
    if (chooser.list == EList::CATEGORIES) {
        ActivateCategory(chooser.categories[size_t(entry)]);
        return;
    }
    const char* name = chooser.icons[size_t(entry)].name;
    if (CIconStore::GetIconSet(name) == ICON_SET_EXTRA && !chooser.bNoticeShown &&
        !extra_icon_set.GetNotice().empty()) {
        chooser.bNoticeShown = true;
        DeviceMessageBox(MSGBOX_OK, extra_icon_set.GetNotice().c_str());
    }
    chooser.chosen = entry;
    in_menu = 0;
}

void OnPrevious(int action, int) {
    if (action == MENU_SELECT && chooser.first > 0) ShowList(chooser.first - CHOOSER_CELLS);
}

void OnNext(int action, int) {
    if (action == MENU_SELECT && chooser.first + CHOOSER_CELLS < GetEntryCount())
        ShowList(chooser.first + CHOOSER_CELLS);
}

void OnCategories(int action, int) {
    if (action == MENU_SELECT) ShowCategories(CATS_FOLDER);
}

void OnChooserCancel(int action, int) {
    if (action != MENU_SELECT) return;
    chooser.chosen = -1;
    in_menu = 0;
}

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

template <size_t... I>
constexpr std::array<MenuItem, FIXED_ROWS + sizeof...(I)> MakeRows(std::index_sequence<I...>) {
    return {{{OnPrevious, -1, 1, 0x43, 9, TXT_PREVIOUS, 0, 0, 0, 0, 0},
             {OnNext, -1, 1, 0x44, 9, TXT_NEXT, 0, 0, 0, 0, 0},
             {OnCategories, -1, 1, 0x46, 9, TXT_CATEGORIES, 0, 0, 0, 0, 0},
             {OnChooserCancel, -1, 1, 0x48, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
             Cell(int(I))...}};
}
constexpr auto chooser_rows = MakeRows(std::make_index_sequence<CHOOSER_CELLS>());
constexpr MenuHeader chooser_menu{ICON_CHOOSER_MENU_ID, chooser_rows.data()};

// The list a chooser opened for a key starts with: "<IconFile>.MPH" in ICONS\CATS.
bool ShowKeyIconList(int slot) {
    if (slot >= KEY_TABLE_SIZE) return false;
    const char* icon_file = key_table[slot].IconFile;
    if (!icon_file[0]) return false;
    SIconCategory list{std::string(icon_file), std::string(icon_file) + ".MPH", false};
    return ShowIcons(CATS_FOLDER, list);
}

void StartChooser(int slot) {
    chooser = SChooser{};
    if (slot >= 0 && ShowKeyIconList(slot)) return;
    if (slot == -2 && has_last_category && ShowIcons(last_folder, last_category)) return;
    ZEPH_ASSERT(slot >= -2);
    ShowCategories(CATS_FOLDER);
}

// The icon's word, or its name in lower case, without the function characters that may end it.
void CopyWord(const CatIcon& icon, char* word, int len) {
    std::string text = icon.word[0] ? icon.word : icon.name;
    if (!icon.word[0])
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!text.empty() && bIsLeadByte(text.back()))
        text.pop_back();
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

void SaveIconAsBmp(const plat::CSurface& picture) {
    std::string path;
    if (!plat::AskSaveFileName(
            {TXT[TXT_SAVE_AS], {{TXT[TXT_BMP_FILES], "*.bmp"}, {TXT[TXT_ALL_FILES], "*.*"}}, "bmp", ""},
            &path))
        return;
    std::string error;
    if (!plat::SaveBmp(picture, path, &error))
        ShowMessageBox(error.c_str(), TXT[TXT_SAVE_ICON], plat::MB_ICONERROR);
}

const char* JoinPrompts(const char* promptA, const char* promptB) {
    if (!promptA) return TXT[TXT_CHOOSE_ICON];
    return promptB ? JoinMessageLines(promptA, promptB) : promptA;
}

}  // namespace

int ChooseIcon(int slot, IconIndexRecord* out, char* word, int len, const char* promptA,
               const char* promptB) {
    StartChooser(slot);
    RunMenu(&chooser_menu, GetMenuRows(), JoinPrompts(promptA, promptB), 0, 1, 0);
    const int chosen = chooser.chosen;
    if (chosen < 0 || chooser.list != EList::ICONS) {
        chooser = SChooser{};
        return 0;
    }
    const CatIcon& icon = chooser.icons[size_t(chosen)];
    if (out) {
        int size = ICON_SIZE_M;
        if (!icon_store.LoadIconRecord(icon.name, &size, out, 0)) {
            *out = IconIndexRecord{};
            std::memcpy(out->name, icon.name, strnlen(icon.name, sizeof(out->name) - 1));
        }
    }
    if (word) CopyWord(icon, word, len);
    chooser = SChooser{};
    return 1;
}

int ChooseIconCategory(char* dst, const char* title) {
    StartChooser(-1);
    chooser.bCategoryOnly = true;
    RunMenu(&chooser_menu, GetMenuRows(), title, 0, 1, 0);
    const int chosen = chooser.chosen;
    const bool found = chosen >= 0 && chooser.list == EList::CATEGORIES;
    if (found) {
        const std::string& name = chooser.categories[size_t(chosen)].name;
        const size_t kept = std::min(name.size(), size_t(CATEGORY_NAME_MAX - 1));
        std::memcpy(dst, name.data(), kept);
        dst[kept] = '\0';
    }
    chooser = SChooser{};
    return found ? 1 : 0;
}

void ShowIconContextMenu(int x, int y) {
    if (!in_menu || !menutab || menutab->id != ICON_CHOOSER_MENU_ID || chooser.list != EList::ICONS) return;
    const int item = HitTestMenuItem(x, y);
    if (item == NO_MENU_ITEM || item < FIXED_ROWS) return;
    const int entry = chooser.first + item - FIXED_ROWS;
    if (entry >= GetEntryCount()) return;
    context_icon = chooser.icons[size_t(entry)].name;
    const int command = plat::TrackPopupMenu({plat::SMenuEntry::Item(IDM_COPY_ICON, TXT[TXT_COPY_ICON]),
                                              plat::SMenuEntry::Item(IDM_SAVE_ICON, TXT[TXT_SAVE_ICON])},
                                             x, y);
    if (command) plat::PostWindowMessage(plat::WM_COMMAND, uintptr_t(command));
}

int OnIconMenuCommand(int command) {
    if (command != IDM_COPY_ICON && command != IDM_SAVE_ICON) return 1;
    if (context_icon.empty()) return 0;
    const plat::CSurface picture = DrawIconPicture(context_icon);
    if (!plat::SetClipboardPicture(picture))
        ShowMessageBox("The clipboard cannot be opened.", TXT[TXT_COPY_ICON], plat::MB_ICONERROR);
    if (command == IDM_SAVE_ICON) SaveIconAsBmp(picture);
    return 0;
}

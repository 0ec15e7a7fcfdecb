// Icon import: names of imported icons, the fit of a picture, the colour levels, and the list of imported
// icons with its category step.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/txt.h"
#include "pctools/imprtico.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "runtime/globals.h"
#include "screen/icon.h"
#include "screen/iconchooser.h"
#include "screen/menu.h"
#include "screen/msgbox.h"

// Turns the file names of pictures into usable icon names, works out how a picture sits in its
// icon, rounds colour values to fixed levels, and files the imported names under categories. A
// name goes from MakeBaseIconName through MakeFreeIconName, while one typed by the user is checked
// by bValidIconName. RecordImportedIconName then puts it on a temporary list and raises a shared
// count. AssignImportedIconCategories later moves that list into the lasting one and sets the
// count back to zero. Text here is Windows-1252, one byte a character, so letter tests work on
// single bytes.
const char* const ICON_NAME_SPECIALS = "$^-_{}~!#()\x91";

namespace {

// A line written here is a name, a TAB and its category, which may be empty. Names still waiting
// for a category stand in IMPORTS_TMP_LIST.
constexpr const char* IMPORTS_LIST = "ICONS\\CATS\\IMPORTS";
constexpr size_t MAX_FILE_NAME = 260;

int imported_icon_count = 0;

bool bIsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

bool bIsSpecial(uint8_t c) {
    // The test for 0 is needed because strchr also finds the ending NUL of the string, which would
    // make a NUL count as a special character.
    return c != 0 && std::strchr(ICON_NAME_SPECIALS, c) != nullptr;
}

// Upper case of Windows-1252 (the accented small letters too, but not ß and ÿ).
uint8_t ToUpper1252(uint8_t c) {
    if (c >= 'a' && c <= 'z') return uint8_t(c - 32);
    // Capitals stand 32 below their small letters here, so 0xE9 becomes 0xC9. 0xF7 is the division
    // sign and has no capital.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return uint8_t(c - 32);
    // These three letters lie outside the main accented block and are 16 apart from their
    // capitals: 0x9A becomes 0x8A.
    if (c == 0x9A || c == 0x9C || c == 0x9E) return uint8_t(c - 16);
    return c;
}

std::string ToUpper1252(std::string text) {
    for (char& c : text)
        c = char(ToUpper1252(uint8_t(c)));
    return text;
}

bool bSameName(const std::string& a, const std::string& b) {
    return ToUpper1252(a) == ToUpper1252(b);
}

// The names of a list, one a line, each cut at a TAB.
std::vector<std::string> ReadListedNames(const char* list) {
    std::vector<std::string> names;
    std::string text;
    // A list that cannot be read, such as one not made yet, counts as empty.
    if (!plat::ReadWholeFile(list, text)) return names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // A CR LF pair leaves an empty piece between its two characters, which is skipped here.
        // Without a TAB, find gives npos and the whole line is the name.
        if (!line.empty()) names.push_back(line.substr(0, line.find('\t')));
        start = end + 1;
    }
    return names;
}

bool bListNames(const char* list, const std::string& name) {
    const std::vector<std::string> names = ReadListedNames(list);
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return bSameName(n, name); });
}

// Appends lines to a list (written whole through a temporary file).
bool AppendToList(const char* list, const std::string& lines) {
    std::string text;
    plat::ReadWholeFile(list, text);
    // Ends an unfinished last line first, or the first new name would run on into the last one
    // there.
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    return plat::SaveFileAtomically(list, text + lines);
}

// Rounds to a neighbouring level; levels must rise and hold at least one entry. Half of the gap is
// cut to a whole number and a value exactly that far above the low level goes up. Between 12 and
// 25 the half is 6, so 17 gives 12 and 18 gives 25. Values beyond either end take the end level.
int SnapToLevels(int value, const int* levels, size_t count) {
    if (value <= levels[0]) return levels[0];
    if (value >= levels[count - 1]) return levels[count - 1];
    for (size_t i = 1; i < count; ++i) {
        const int low = levels[i - 1], high = levels[i];
        if (value == high) return high;
        if (value < high) return value - (high - low) / 2 < low ? low : high;
    }
    return levels[count - 1];
}

}  // namespace

// Returns 0 and leaves out untouched for other characters, so a caller may pass the address of the
// very character it tests, as the rename key does. The ranges stop short of neighbours such as
// 0xC6 and 0xC7, which are not plain accented vowels.
int UnaccentVowel(uint8_t c, char* out) {
    struct SRange {
        uint8_t first, last;
        char plain;
    };
    static constexpr SRange VOWELS[] = {
        {0xC0, 0xC5, 'A'}, {0xC8, 0xCB, 'E'}, {0xCC, 0xCF, 'I'}, {0xD2, 0xD6, 'O'}, {0xD9, 0xDC, 'U'},
        {0xE0, 0xE5, 'a'}, {0xE8, 0xEB, 'e'}, {0xEC, 0xEF, 'i'}, {0xF2, 0xF6, 'o'}, {0xF9, 0xFC, 'u'}};
    for (const SRange& range : VOWELS)
        if (c >= range.first && c <= range.last) {
            *out = range.plain;
            return 1;
        }
    return 0;
}

int bIsIconNameLetter(uint8_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return 1;
    // From 0xC0 up Windows-1252 holds letters, except for the multiplication sign 0xD7 and the
    // division sign 0xF7.
    if (c >= 0xC0 && c != 0xD7 && c != 0xF7) return 1;
    return c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F;
}

std::string MakeBaseIconName(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    std::string file = path.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, MAX_FILE_NAME);
    // Cutting at the first dot turns "cat.old.png" into "cat", not "cat.old".
    file = plat::Utf8ToCp1252(file.substr(0, file.find('.')), '_');
    size_t at = 0;
    while (at < file.size() && !bIsIconNameLetter(uint8_t(file[at])) && !bIsDigit(uint8_t(file[at])))
        ++at;
    if (at == file.size()) return "";
    std::string name;
    const auto first = uint8_t(file[at]);
    char plain = 0;
    if (UnaccentVowel(first, &plain))
        name.push_back(plain);
    else if (bIsDigit(first))
        name = std::string("I") + char(first);
    else
        name.push_back(char(first));
    for (++at; at < file.size() && name.size() < size_t(ICON_IMPORT_NAME_LEN); ++at) {
        const auto c = uint8_t(file[at]);
        if (bIsIconNameLetter(c) || bIsDigit(c) || bIsSpecial(c)) name.push_back(char(c));
    }
    return ToUpper1252(name);
}

// A name counts as taken if either its library file or an entry in the icon store exists.
int bIconNameTaken(const std::string& name) {
    return plat::FileExists(IconLibraryPath(name)) || icon_store.bIconExists(name.c_str()) ? 1 : 0;
}

// Counts up from 2 until a name is free. A single digit after a letter is dropped first, so a
// taken CAT2 leads to CAT3 rather than CAT22; a taken CAT12 keeps both digits and tries CAT122. An
// empty base comes back empty, for the caller to deal with.
std::string MakeFreeIconName(const std::string& base) {
    if (base.empty() || !bIconNameTaken(base)) return base;
    std::string stem = base;
    if (stem.size() >= 2 && bIsDigit(uint8_t(stem.back())) &&
        bIsIconNameLetter(uint8_t(stem[stem.size() - 2])))
        stem.pop_back();
    for (int number = 2;; ++number) {
        const std::string digits = std::to_string(number);
        // Shortens the stem as the number grows, so the result stays within ICON_IMPORT_NAME_LEN.
        const std::string candidate = stem.substr(0, ICON_IMPORT_NAME_LEN - digits.size()) + digits;
        if (!bIconNameTaken(candidate) || digits.size() >= size_t(ICON_IMPORT_NAME_LEN)) return candidate;
    }
}

// Tells the user the reason for a refusal itself, so a caller can simply ask again. The first
// character must be a plain A to Z, which is why the rename key takes the accent off a leading
// vowel before calling.
int bValidIconName(const char* name) {
    char message[MAX_MSGBOX_LEN + 1];
    if (!name || !name[0]) {
        DeviceMessageBoxById(MSGBOX_OK, TXT_YOU_MUST_ENTER_AN);  // "You must enter an icon name!"
        return 0;
    }
    const auto first = uint8_t(name[0]);
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) {
        DeviceMessageBoxById(
            MSGBOX_OK, TXT_ICON_NAMES_MUST_BEGIN);  // "Icon names must begin with an alphabetic character."
        return 0;
    }
    int bValid = 1;
    for (int i = 1; i < ICON_IMPORT_NAME_LEN && name[i]; ++i) {
        const auto c = uint8_t(name[i]);
        // The loop goes on after a bad character, so several of them bring up one box apiece.
        if (bIsIconNameLetter(c) || bIsDigit(c) || bIsSpecial(c)) continue;
        std::snprintf(message, sizeof message, TXT[TXT_IS_NOT_A_VALID], name[i], ICON_NAME_SPECIALS);
        DeviceMessageBox(MSGBOX_OK, message);  // "%c is not a valid character. ..."
        bValid = 0;
    }
    if (!bValid) return 0;
    if (bIconNameTaken(name)) {
        std::snprintf(message, sizeof message, TXT[TXT_AN_ICON_WITH_THE_NAME],
                      name);  // "An icon with the name %s already exists..."
        DeviceMessageBox(MSGBOX_OK, message);
        return 0;
    }
    return 1;
}

// Shrinks a picture that is too large and enlarges one more than 4 pixels short both ways; others
// keep their size. The result is centred. 300 x 200 into 148 x 124 becomes 148 x 98 with y 13,
// while 145 x 50 stays as it is at x 1, y 37. Sizes of zero or less give the default fit.
SIconFit FitIconPicture(int width, int height, int target_width, int target_height, int bKeepAspect) {
    SIconFit fit;
    if (width <= 0 || height <= 0 || target_width <= 0 || target_height <= 0) return fit;
    if (!bKeepAspect) return {0, 0, target_width, target_height};
    int64_t drawn_width = width, drawn_height = height;
    const bool larger = width > target_width || height > target_height;
    const bool much_smaller = width < target_width - 4 && height < target_height - 4;
    if (larger || much_smaller) {
        // The smaller ratio, in integers so that the truncation is exact: W / w <= H / h.
        if (int64_t(target_width) * height <= int64_t(target_height) * width) {
            drawn_width = target_width;
            drawn_height = int64_t(height) * target_width / width;
        } else {
            drawn_height = target_height;
            drawn_width = int64_t(width) * target_height / height;
        }
    }
    fit.width_px = int(drawn_width);
    fit.height_px = int(drawn_height);
    fit.x_px = drawn_width < target_width ? int(target_width - drawn_width) / 2 : 0;
    fit.y_px = drawn_height < target_height ? int(target_height - drawn_height) / 2 : 0;
    return fit;
}

// Gives indexes into rgb, not values. The stable sort keeps equal components in their stored
// order: {10, 200, 200} gives largest 1, middle 2, smallest 0.
void OrderColorComponents(const uint8_t rgb[3], int* largest, int* middle, int* smallest) {
    std::array<int, 3> order{0, 1, 2};
    std::stable_sort(order.begin(), order.end(), [rgb](int a, int b) { return rgb[a] > rgb[b]; });
    *largest = order[0];
    *middle = order[1];
    *smallest = order[2];
}

int SnapColorLevel6(int value) {
    static constexpr int LEVELS[] = {0, 12, 25, 38, 51, 63};
    return SnapToLevels(value, LEVELS, std::size(LEVELS));
}

int SnapColorLevel16(int value) {
    static constexpr int LEVELS[] = {0, 4, 8, 12, 17, 21, 25, 29, 34, 38, 42, 46, 51, 55, 59, 63};
    return SnapToLevels(value, LEVELS, std::size(LEVELS));
}

// The gaps are uneven, so the turning point differs from step to step: between 8 and 17, 11 goes
// down to 8 and 12 goes up to 17.
int SnapColorLevel11(int value) {
    static constexpr int LEVELS[] = {0, 4, 8, 17, 21, 29, 34, 42, 46, 55, 63};
    return SnapToLevels(value, LEVELS, std::size(LEVELS));
}

// Returns 1 for a name newly listed, 0 for one already on either list (case ignored) and -1 when a
// folder or file cannot be written. The count rises only with a 1.
int RecordImportedIconName(const std::string& name) {
    if (!plat::CreateFolder("ICONS\\CATS")) return -1;
    if (!plat::FileExists(IMPORTS_LIST) && !plat::SaveFileAtomically(IMPORTS_LIST, "")) return -1;
    if (bListNames(IMPORTS_LIST, name) || bListNames(IMPORTS_TMP_LIST, name)) return 0;
    if (!AppendToList(IMPORTS_TMP_LIST, name + "\r\n")) return -1;
    ++imported_icon_count;
    return 1;
}

int GetImportedIconCount() {
    return imported_icon_count;
}

void ResetImportedIconCount() {
    imported_icon_count = 0;
}

void AssignImportedIconCategories() {
    // Works from the list on disk rather than the count, so names kept after an earlier failed
    // write are filed now as well.
    const std::vector<std::string> names = ReadListedNames(IMPORTS_TMP_LIST);
    if (names.empty()) {
        plat::DeleteFile(IMPORTS_TMP_LIST);
        imported_icon_count = 0;
        return;
    }
    char message[MAX_MSGBOX_LEN + 1];
    char category[64] = "";
    bool bSameForAll = false;
    if (names.size() >= 2) {
        std::snprintf(message, sizeof message, TXT[TXT_ICONS_LOADED_ASSIGN_ALL],
                      int(names.size()));  // "%d Icons loaded. ..."
        bSameForAll = DeviceMessageBox(MSGBOX_YES_NO, message) == MSGBOX_YES;
    }
    if (bSameForAll) {
        // "Select Category for %d Icons or Cancel for none"
        std::snprintf(message, sizeof message, TXT[TXT_SELECT_CATEGORY_FOR_ICONS], int(names.size()));
        // Cancelling leaves the category empty; the names are still filed, with nothing after the
        // TAB.
        if (!ChooseIconCategory(category, message)) category[0] = 0;
    }
    std::string lines;
    for (const std::string& listed : names) {
        const std::string name = listed.substr(0, ICON_IMPORT_NAME_LEN);
        if (!bSameForAll) {
            std::snprintf(message, sizeof message, TXT[TXT_SELECT_CATEGORY_FOR_OR],
                          name.c_str());  // "Select Category for %s ..."
            if (!ChooseIconCategory(category, message)) category[0] = 0;
        }
        lines += name + "\t" + category + "\r\n";
    }
    // The run's list goes only once its names are filed: a failed write keeps it for the next time.
    if (AppendToList(IMPORTS_LIST, lines)) plat::DeleteFile(IMPORTS_TMP_LIST);
    imported_icon_count = 0;
    if (in_menu) RedrawMenu(1);
}

// Removes the library file alone; the import lists keep the name.
void DeleteImportedIconFile(const char* name) {
    if (name && name[0]) plat::DeleteFile(IconLibraryPath(name));
}

// Icon categories under ICONS\CATS, the icon-name line and the definition of the extra icon set.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "base/crt.h"
#include "base/io.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/icon.h"

namespace {

const char* const IMPORTS_FILE = "ICONS\\CATS\\IMPORTS";
const char* const MAIN_SET_LABEL = "HOC";
const char* const PCS_SET_LABEL = "PCS";
// With the terminator counted in, ParseCategoryLine() accepts lines of up to 78 characters.
constexpr size_t CATEGORY_LINE_BUF = 80;  // a category line and its terminator
constexpr size_t DISPLAY_NAME_LEN = 49;
// A category file lists icons a line each; far fewer than this many bytes of lines exist.
constexpr uint64_t MAX_CATEGORY_FILE_BYTES = 1 << 20;

std::string icon_name_line;
// Set together with icon_name_line in SetIconNameLine(); DrawIconNameLine() shortens the line only
// when this is true.
bool icon_name_has_word = false;

constexpr int NAME_LINE_FONT = 2;
constexpr int NAME_LINE_LEFT = 15;
constexpr int NAME_LINE_TOP = 497;
constexpr int NAME_LINE_RIGHT = 265;
constexpr plat::COLORREF NAME_LINE_GREY = 0xDDDDDD;

// DT_CALCRECT only measures and draws nothing. The width is fixed and DT_WORDBREAK wraps the text,
// so a text too long for one line shows up as a greater height.
int MeasureTextHeight(const std::string& text, int width) {
    plat::CDeviceContext measure;
    measure.SelectFont(font_set.GetFont(NAME_LINE_FONT));
    plat::RECT rect{0, 0, width, 0};
    return measure.DrawText(text, &rect, plat::DT_CALCRECT | plat::DT_WORDBREAK | plat::DT_NOPREFIX);
}

// Cuts the text, one character at a time ending in the ellipsis, until it fits the height.
std::string ShortenToHeight(std::string text, int width, int height) {
    // Each pass overwrites the last character but one with the ellipsis and drops the last:
    // "ABCDE" becomes "ABC" and the ellipsis, then "AB" and the ellipsis. Stopping at one
    // character keeps the index size() - 2 valid.
    while (text.size() > 1 && MeasureTextHeight(text, width) > height) {
        text[text.size() - 2] = char(ELLIPSIS_CHAR);
        text.pop_back();
    }
    return text;
}

// Lines of a text file, ending at CR LF, LF or CR. False when the file cannot be read.
bool ReadLines(const std::string& dos_name, std::vector<std::string>& lines) {
    // Lines are appended to what the vector holds, and blank ones are kept because callers count
    // on line positions: "a", CR LF, CR LF, "b" gives "a", "" and "b". A last line without an
    // ending counts if it is not empty.
    std::string text;
    if (!plat::ReadWholeFile(dos_name, text, MAX_CATEGORY_FILE_BYTES)) return false;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') {
            line.push_back(text[i]);
            continue;
        }
        // Steps over the LF of a CR LF pair, which would otherwise add a blank line after each
        // real one.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        lines.push_back(line);
        line.clear();
    }
    if (!line.empty()) lines.push_back(line);
    return true;
}

// The position of an entry named "Name.n" (n decimal, 0..254), or -1.
int ParseCategoryPosition(const std::string& entry, std::string& name) {
    const size_t dot = entry.rfind('.');
    // At most three characters may follow the last dot, which also keeps the number below 1000 and
    // clear of overflow. "Animals.3" and "Animals.003" both give 3, while "Animals.255",
    // "Animals.NAM" and "IMPORTS" give -1 and leave name untouched.
    if (dot == std::string::npos || dot == 0 || dot + 1 == entry.size() || entry.size() - dot > 4) return -1;
    int position = 0;
    for (size_t i = dot + 1; i < entry.size(); ++i) {
        if (entry[i] < '0' || entry[i] > '9') return -1;
        position = position * 10 + (entry[i] - '0');
    }
    if (position > MAX_CATEGORY_POSITION) return -1;
    name = entry.substr(0, dot);
    return position;
}

// The system promises no order for found files. Callers take the first match, so sorting by name
// makes their choice the same on each run.
std::vector<plat::SFindEntry> FindSorted(const std::string& pattern) {
    std::vector<plat::SFindEntry> found;
    plat::CFileFind finder;
    plat::SFindEntry entry;
    for (bool more = finder.FindFirst(pattern, entry); more; more = finder.FindNext(entry))
        found.push_back(entry);
    std::sort(found.begin(), found.end(), [](const plat::SFindEntry& a, const plat::SFindEntry& b) {
        return StrCmpNoCase(a.name.c_str(), b.name.c_str()) < 0;
    });
    return found;
}

bool IsSameName(const std::string& a, const char* b) {
    return StrCmpNoCase(a.c_str(), b) == 0;
}

// The icon name of a category line: up to the first blank or TAB.
std::string GetLineIconName(const std::string& line) {
    return line.substr(0, line.find_first_of(" \t"));
}

// A file of the icon categories whose content does not fit: the user hears of it once a run, with what was
// done about it.
void TellDamagedIconFile(const std::string& dos_name, const char* what) {
    static std::set<std::string> told;
    // insert() reports whether the name is new. The key is the file alone, so a second kind of
    // damage in the same file stays silent until the next run.
    if (!told.insert(dos_name).second) return;
    plat::ShowMessageBox("The icon category file " + dos_name + " is damaged: " + what + ".", "Icons",
                         plat::MB_OK | plat::MB_ICONEXCLAMATION);
}

enum class ELineParse { ICON, SKIPPED, DAMAGED };

// One line of a category file as a list entry: skipped (a blank line) or damaged (too long, or an icon name
// longer than icon names are).
ELineParse ParseCategoryLine(std::string line, CatIcon& icon) {
    // Tested before the cut at the TAB, so a long remark behind the TAB also makes the line count
    // as damaged.
    if (line.size() >= CATEGORY_LINE_BUF - 1) return ELineParse::DAMAGED;
    line = line.substr(0, line.find('\t'));
    if (line.empty()) return ELineParse::SKIPPED;
    const size_t blank = line.find(' ');
    const std::string name = line.substr(0, blank);
    if (name.size() > sizeof(icon.name) - 1) return ELineParse::DAMAGED;
    // Clearing the entry supplies the terminators, as std::string::copy writes none. The name was
    // measured above; a word is silently cut at 32 characters. "apple red apple" gives the name
    // "apple" and the word "red apple".
    icon = CatIcon{};
    name.copy(icon.name, CAT_ICON_NAME_LEN);
    if (blank != std::string::npos) line.copy(icon.word, CAT_ICON_WORD_LEN, blank + 1);
    return ELineParse::ICON;
}

// Imported icons filed under `category`: "name TAB category" lines of ICONS\CATS\IMPORTS.
void AddImportedIcons(const std::string& category, std::vector<CatIcon>& icons) {
    std::vector<std::string> lines;
    if (!ReadLines(IMPORTS_FILE, lines)) return;
    for (const std::string& line : lines) {
        const size_t tab = line.find('\t');
        // The whole rest of the line after the first TAB must equal the category, without case; a
        // blank at its end would prevent the match.
        if (tab == std::string::npos || !IsSameName(line.substr(tab + 1), category.c_str())) continue;
        CatIcon icon{};
        // tab is also the length of the name: 0 means there is none, and more than 12 would not
        // fit into icon.name. Such lines, and those beyond the cap, are passed over without a
        // message.
        if (tab == 0 || tab > CAT_ICON_NAME_LEN || icons.size() >= MAX_CAT_ICONS) continue;
        line.copy(icon.name, tab);
        icons.push_back(icon);
    }
}

// These categories stay in the order of their file, with imported icons behind;
// LoadCategoryIcons() sorts the others.
bool IsUnsortedCategory(const std::string& category) {
    if (IsSameName(category, PCS_SET_LABEL)) return true;
    return extra_icon_set.m_bLoaded && IsSameName(category, extra_icon_set.GetCategoryName().c_str());
}

// The category folder of an icon's set and the pattern of its category files.
bool GetSetCategoryFolder(const char* iconName, std::string& folder, std::string& filePattern) {
    std::string base;
    switch (CIconStore::GetIconSet(iconName)) {
        case ICON_SET_PCS:
            base = PCS_SET_LABEL;
            filePattern = "?.0*";
            break;
        case ICON_SET_EXTRA:
            base = extra_icon_set.GetCategoryName();
            filePattern = "?.0*";
            break;
        default:
            base = "Alphabet";
            filePattern = "*.0*";
            break;
    }
    // The folder carries a position number, as in "Alphabet.000", so it is searched for by
    // pattern. The first directory in name order is taken, and plain files that match are ignored.
    for (const plat::SFindEntry& entry : FindSorted(std::string(ICON_CATS_FOLDER) + "\\" + base + ".0*")) {
        if (entry.attributes & plat::FILE_ATTR_DIRECTORY) {
            folder = std::string(ICON_CATS_FOLDER) + "\\" + entry.name;
            return true;
        }
    }
    return false;
}

// With "WriteDebugLogs.txt" present, icons missing from the Alphabet tree are noted in "IconCats.log".
void LogUncategorisedIcon(const char* iconName) {
    if (!plat::FileExists("WriteDebugLogs.txt")) return;
    // OPEN_ALWAYS keeps an existing log, and the seek to the end below makes each note an addition
    // instead of overwriting the start.
    plat::FileHandle log =
        plat::OpenFile("IconCats.log", plat::FILE_ACCESS_WRITE, plat::EFileCreation::OPEN_ALWAYS);
    if (log == plat::INVALID_FILE) return;
    char line[64];
    // The fixed text takes 27 of the 63 usable characters, leaving 36 for the name; a longer name
    // would push the line's end out of the buffer.
    std::snprintf(line, sizeof(line), "%s not in Alphabet category\r\n", iconName);
    plat::SeekFile(log, 0, plat::ESeekOrigin::END);
    plat::WriteFile(log, line);
    plat::CloseFile(log);
}

}  // namespace

// ---- The extra icon set ----

void CExtraIconSet::LoadDef() {
    *this = CExtraIconSet{};
    std::vector<std::string> lines;
    // The object has just been reset, so returning here leaves no extra set, even if an earlier
    // call had loaded one.
    if (!ReadLines("ICONS\\XTRA.def", lines) || lines.empty()) return;
    if (lines[0].size() != 1) {
        TellDamagedIconFile("ICONS\\XTRA.def",
                            "its first line is not one mark; the extra icon set is left out");
        return;
    }
    m_cMark = static_cast<uint8_t>(lines[0][0]);
    for (size_t i = 1; i < lines.size() && i <= 4; ++i)
        m_strings[i - 1] = lines[i];
    m_bLoaded = 1;
}

// ---- Category lists ----

std::vector<SIconCategory> ListIconCategories(const std::string& folder, int bWithImports) {
    std::vector<SIconCategory> list;
    for (const plat::SFindEntry& entry : FindSorted(folder + "\\*.*")) {
        std::string name;
        const int position = ParseCategoryPosition(entry.name, name);
        if (position < 0) continue;
        // The index is the category number, so gaps become entries with an empty name: a folder
        // holding only "Animals.3" gives four entries, the first three blank.
        if (static_cast<size_t>(position) >= list.size()) list.resize(static_cast<size_t>(position) + 1);
        if (!list[position].name.empty()) continue;  // the first name in order keeps a shared number
        list[position] = {name, entry.name, (entry.attributes & plat::FILE_ATTR_DIRECTORY) != 0};
    }
    if (bWithImports && IsSameName(folder, ICON_CATS_FOLDER) && plat::FileExists(IMPORTS_FILE)) {
        size_t free_position = 0;
        while (free_position < list.size() && !list[free_position].name.empty())
            ++free_position;
        // With all positions 0 to 254 taken, free_position is 255 and the imports are left out of
        // the list. Otherwise they fill the first gap, and the list grows only when it has none.
        if (free_position <= MAX_CATEGORY_POSITION) {
            if (free_position == list.size()) list.emplace_back();
            list[free_position] = {ICON_IMPORTS_NAME, ICON_IMPORTS_NAME, false};
        }
    }
    return list;
}

int GetCategoryMenuRows(int count, int bWithImports) {
    // 10 categories give 18 rows with imports and 14 without; from 36 categories on, the result
    // stays at 44 or 40.
    return bWithImports ? std::min(count + 8, 44) : std::min(count + 4, 40);
}

std::string GetCategoryDisplayName(const std::string& folder, const std::string& category) {
    std::vector<std::string> lines;
    if (!ReadLines(folder + "\\" + category + ".NAM", lines) || lines.empty() || lines[0].empty())
        return category;
    return lines[0].substr(0, DISPLAY_NAME_LEN);
}

int LoadCategoryIcons(const std::string& folder, const SIconCategory& category, std::vector<CatIcon>& icons) {
    icons.clear();
    std::vector<std::string> lines;
    const std::string file = folder + "\\" + category.file_name;
    // The result is not needed: an unreadable file yields no lines, and the list then holds just
    // the imported icons filed under the category. For the "IMPORTS" entry this reads the import
    // list itself, where the cut at the TAB leaves the icon names.
    ReadLines(file, lines);
    for (const std::string& line : lines) {
        CatIcon icon;
        const ELineParse parsed = ParseCategoryLine(line, icon);
        if (parsed == ELineParse::DAMAGED)
            TellDamagedIconFile(file, "lines too long for an icon were left out");
        if (parsed != ELineParse::ICON) continue;
        if (icons.size() >= MAX_CAT_ICONS) {
            TellDamagedIconFile(file,
                                "it names more icons than a category holds; the last ones were left out");
            break;
        }
        icons.push_back(icon);
    }
    AddImportedIcons(category.name, icons);
    if (!IsUnsortedCategory(category.name)) {
        // A stable sort keeps entries of equal name in the order they were added, those of the
        // category file before the imported ones.
        std::stable_sort(icons.begin(), icons.end(),
                         [](const CatIcon& a, const CatIcon& b) { return StrCmpNoCase(a.name, b.name) < 0; });
    }
    return static_cast<int>(icons.size());
}

// ---- The icon-name line ----

std::string GetIconSetLabel(const char* iconName) {
    switch (CIconStore::GetIconSet(iconName)) {
        case ICON_SET_PCS:
            return PCS_SET_LABEL;
        case ICON_SET_EXTRA:
            return extra_icon_set.GetCategoryName();
        default:
            return MAIN_SET_LABEL;
    }
}

// iconName must not be null, as GetIconSet() measures it. Files are read one after another until a
// line matches, so an icon without a category costs a read of the set's whole folder. The
// icon-name line is set in either case.
int FindIconCategory(const char* iconName, std::string* word) {
    std::string folder;
    std::string file_pattern;
    if (GetSetCategoryFolder(iconName, folder, file_pattern)) {
        for (const plat::SFindEntry& entry : FindSorted(folder + "\\" + file_pattern)) {
            if (entry.attributes & plat::FILE_ATTR_DIRECTORY) continue;
            std::vector<std::string> lines;
            ReadLines(folder + "\\" + entry.name, lines);
            for (const std::string& line : lines) {
                if (!IsSameName(GetLineIconName(line), iconName)) continue;
                CatIcon icon;
                // A line that has the right name but is too long does not count as a find; the
                // search goes on with the next line.
                if (ParseCategoryLine(line, icon) != ELineParse::ICON) continue;
                SetIconNameLine(iconName, icon.word);
                if (word != nullptr) *word = icon.word;
                return 1;
            }
        }
    }
    SetIconNameLine(iconName, nullptr);
    LogUncategorisedIcon(iconName);
    return 0;
}

void SetIconNameLine(const char* iconName, const char* word) {
    const char* shown = word != nullptr && word[0] != '\0' ? word : iconName;
    const std::string label = GetIconSetLabel(iconName);
    icon_name_line = label + " " + TXT[TXT_ICON] + ": " + shown;
    // Compares the pointers, not the texts: shown is either word or iconName, so this tells
    // whether a word was used, even one spelled like the name.
    icon_name_has_word = !label.empty() && shown != iconName;
}

const std::string& GetIconNameLine() {
    return icon_name_line;
}

void DrawIconNameLine(plat::CDeviceContext* hdc) {
    const int height = GetFontHeight(NAME_LINE_FONT);
    const plat::RECT rect{NAME_LINE_LEFT, NAME_LINE_TOP, NAME_LINE_RIGHT, NAME_LINE_TOP + height};
    const std::string text =
        icon_name_has_word ? ShortenToHeight(icon_name_line, rect.right - rect.left, height) : icon_name_line;
    // One pixel more on the right and at the bottom than the rectangle that is filled.
    const plat::RECT changed{rect.left, rect.top, rect.right + 1, rect.bottom + 1};
    DrawWithScreenDC(hdc, changed, [&](plat::CDeviceContext& dc) {
        FillScreenRect(rect.left, rect.top, rect.right, rect.bottom, NAME_LINE_GREY, &dc);
        // The grey has just been filled in, so the text is drawn with a transparent background. A
        // minFont of -1 keeps DrawTextInRect() from shrinking the font, which would undo the fit
        // measured for font 2.
        DrawTextInRect(NAME_LINE_GREY, 0x000000, NAME_LINE_FONT, text.c_str(), &rect,
                       plat::DT_WORDBREAK | plat::DT_TRANSPARENT_BACKGROUND, -1, &dc);
    });
}

// ---- Imported icons ----

std::string IconLibraryPath(const std::string& name) {
    // Unsigned, so that accented letters compare above 'T' and land in "TZ" instead of turning
    // negative. A name of one character gives 0 and so "AD", as do digits.
    auto second = uint8_t(name.size() > 1 ? name[1] : '\0');
    if (second >= 'a' && second <= 'z') second = uint8_t(second - 32);
    // Each limit is the first letter of the next group. In "apple" the second letter becomes 'P',
    // which is not below 'O' but is below 'T', giving "OS".
    const char* group = second < 'E'   ? "AD"
                        : second < 'I' ? "EH"
                        : second < 'O' ? "IN"
                        : second < 'T' ? "OS"
                                       : "TZ";
    std::string path = "ICONS\\" + name.substr(0, 1) + "\\" + group + "\\" + name + ".HOC";
    const size_t tilde = path.find('\xF1');
    if (tilde != std::string::npos) path[tilde] = '~';
    return path;
}

// Drops each line with that name, without case, and writes the others back with CR LF whatever
// ending they had. The file is rewritten even if no line matched, so 1 does not prove that the
// icon was listed.
int RemoveImportedIcon(const char* name) {
    std::vector<std::string> lines;
    if (!ReadLines(IMPORTS_FILE, lines)) return 0;
    std::string kept;
    for (const std::string& line : lines) {
        if (IsSameName(line.substr(0, line.find_first_of("\t")), name)) continue;
        kept += line + "\r\n";
    }
    return plat::SaveFileAtomically(IMPORTS_FILE, kept) ? 1 : 0;
}

int bIsImportedIcon(const char* name) {
    std::vector<std::string> lines;
    if (!ReadLines(IMPORTS_FILE, lines)) return 0;
    for (const std::string& line : lines)
        if (IsSameName(line.substr(0, line.find('\t')), name)) return 1;
    return 0;
}

int DeleteImportedIcons() {
    std::vector<std::string> lines;
    if (!ReadLines(IMPORTS_FILE, lines)) return 0;
    // The names were all read beforehand, so the loop does not depend on the file while icons are
    // being deleted.
    for (const std::string& line : lines) {
        const std::string name = line.substr(0, line.find('\t'));
        if (!name.empty()) DeleteImportedIcon(name.c_str());
    }
    // The list goes last, so that a run broken off in the loop still leaves the names on disk for
    // another try. The return value speaks for the list only, not for the single icons.
    return plat::DeleteFile(IMPORTS_FILE) ? 1 : 0;
}

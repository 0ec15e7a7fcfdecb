// gen-icons: renders the built-in icon libraries from the Noto Color Emoji font.
//
//   gen-icons ICONS.CSV NotoColorEmoji.ttf SHARE_FOLDER
//
// Each line of the list "name,code points,category,word" gives one icon. Its emoji is drawn large, cropped
// to its ink, fitted into each picture size (S 53 x 44, M 74 x 62, ML 148 x 124) on white, quantised to the
// device palette and packed into ICONS\ICONS{S,M,ML}.tbl/.hoc. The categories go to ICONS\CATS: one file per
// category ("Name.nnn", nnn its position, lines "name word"), a ".NAM" file with its display name, and the
// folder "Alphabet.000" that files every icon under the initial of its word ("1" for digits).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/colour_font.h"
#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "screen/icon.h"
#include "screen/icon_pack.h"

namespace {

// Turns the icon list into libraries and category files in two stages that share one vector. main
// loads the whole list and the font before it points the data folder at the output, so a bad line
// or font stops the run before anything is written. RenderLibraries checks and draws the icons,
// then WriteCategories sorts pointers to the same entries into lists. A step that fails prints its
// reason and returns false, which main turns into exit code 1.
constexpr int RENDER_PIXELS = 109;  // the font's bitmap strike (136 x 128) at its own scale
constexpr int MARGINS_PX[NUM_ICON_SIZES] = {2, 3, 6};
const char* const ALPHABET_FOLDER = "Alphabet";

struct SIconSource {
    std::string name;
    std::u32string text;
    std::string category;
    std::string word;
};

bool Fail(const std::string& text) {
    std::fprintf(stderr, "gen-icons: %s\n", text.c_str());
    return false;
}

// Splits at each comma, with no quoting, so a field cannot contain one. An empty field in the
// middle is kept, but nothing is added after a final comma: "a,1F600,b," gives three fields and
// ReadIconList refuses it.
std::vector<std::string> SplitCsvLine(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, ','))
        fields.push_back(field);
    return fields;
}

bool ParseCodePoints(const std::string& text, std::u32string& out) {
    std::stringstream stream(text);
    std::string hex;
    while (stream >> hex) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(hex.c_str(), &end, 16);
        // strtoul stops at the first character that is not hexadecimal, so end must have reached
        // the terminator; "1F60G" is refused. Zero and values above the Unicode limit are refused
        // too.
        if (*end != '\0' || value == 0 || value > 0x10FFFF) return false;
        out.push_back(static_cast<char32_t>(value));
    }
    return !out.empty();
}

bool ReadIconList(const std::string& path, std::vector<SIconSource>& icons) {
    std::ifstream file(path);
    if (!file) return Fail("cannot read " + path);
    std::string line;
    int number = 0;
    while (std::getline(file, line)) {
        // Blank lines and # lines count too, so the number printed matches the line in an editor.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> fields = SplitCsvLine(line);
        SIconSource icon;
        if (fields.size() != 4 || !ParseCodePoints(fields[1], icon.text))
            return Fail(path + ":" + std::to_string(number) + ": expected name,code points,category,word");
        icon.name = fields[0];
        icon.category = fields[2];
        icon.word = fields[3];
        icons.push_back(icon);
    }
    return true;
}

// Joiners, variation selectors, keycap marks and skin tones only shape the glyph before them.
bool IsShapingMark(char32_t code) {
    // ASCII passes as well: a keycap such as 0031 FE0F 20E3 starts with a plain digit, which is
    // not looked up on its own. RenderLibraries still refuses such a sequence if its picture comes
    // out empty.
    return code == 0x200D || code == 0xFE0F || code == 0x20E3 || (code >= 0x1F3FB && code <= 0x1F3FF) ||
           code < 0x80;
}

plat::CSurface FitIntoSize(const plat::CColourFont& font, const std::u32string& text, int size) {
    const SIconPixelSize pixels = GetIconClassSize(size);
    const plat::CSurface picture =
        font.RenderFitted(text, pixels.width_px, pixels.height_px, MARGINS_PX[size]);
    if (picture.GetWidth() == 0) return picture;
    return QuantiseToPalette(picture);
}

// Encodes all pictures in memory before the first library is written, so a missing glyph or an
// empty picture leaves the library files untouched. Each icon is added to all sizes in list order,
// which gives it the same position in each set of entries.
bool RenderLibraries(const plat::CColourFont& font, const std::vector<SIconSource>& icons) {
    std::vector<SIconLibraryEntry> libraries[NUM_ICON_SIZES];
    for (const SIconSource& icon : icons) {
        for (char32_t code : icon.text) {
            if (!IsShapingMark(code) && !font.Supports(code))
                return Fail("the emoji font has no glyph for \"" + icon.name + "\"");
        }
        for (int size = 0; size < NUM_ICON_SIZES; ++size) {
            const plat::CSurface picture = FitIntoSize(font, icon.text, size);
            if (picture.GetWidth() == 0) return Fail("\"" + icon.name + "\" renders empty");
            libraries[size].push_back({icon.name, EncodeIconSurface(picture)});
        }
    }
    for (int size = 0; size < NUM_ICON_SIZES; ++size) {
        std::string error;
        if (!WriteIconLibrary(CIconStore::GetLibraryFileName(ICON_SET_MAIN, size, false),
                              CIconStore::GetLibraryFileName(ICON_SET_MAIN, size, true), libraries[size],
                              &error))
            return Fail(error);
    }
    return true;
}

// Pads the position to three digits: "Animals" at 3 becomes "Animals.003".
std::string CategoryFileName(const std::string& name, int position) {
    char number[16];
    std::snprintf(number, sizeof(number), ".%03d", position);
    return name + number;
}

bool WriteText(const std::string& dos_name, const std::string& text) {
    return plat::SaveFileAtomically(dos_name, text) || Fail(plat::GetLastFileError());
}

// "name word" lines, CR LF.
std::string FormatCategory(const std::vector<const SIconSource*>& icons) {
    std::string text;
    for (const SIconSource* icon : icons)
        text += icon->name + " " + icon->word + "\r\n";
    return text;
}

// "apple" files under "A" and "7up" under "1"; an empty word falls back to the icon name. The cast
// to unsigned char is needed because toupper is undefined for negative values other than EOF.
std::string AlphabetInitial(const SIconSource& icon) {
    const char first = icon.word.empty() ? icon.name[0] : icon.word[0];
    if (first >= '0' && first <= '9') return "1";
    return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(first))));
}

bool WriteCategories(const std::vector<SIconSource>& icons) {
    std::vector<std::string> order;
    // The maps hold pointers into icons, which must not change while they are in use. A map
    // iterates in key order, so the separate vector keeps the sequence in which categories first
    // appear in the list.
    std::map<std::string, std::vector<const SIconSource*>> categories;
    std::map<std::string, std::vector<const SIconSource*>> initials;
    for (const SIconSource& icon : icons) {
        if (categories.find(icon.category) == categories.end()) order.push_back(icon.category);
        categories[icon.category].push_back(&icon);
        initials[AlphabetInitial(icon)].push_back(&icon);
    }
    const std::string alphabet = std::string("ICONS\\CATS\\") + CategoryFileName(ALPHABET_FOLDER, 0);
    if (!plat::CreateFolder(alphabet)) return Fail("cannot create " + alphabet);
    if (!WriteText(std::string("ICONS\\CATS\\") + ALPHABET_FOLDER + ".NAM", "Alphabet\r\n")) return false;
    // Initials are numbered from 0 in sorted order: with 1, A and C in use the files are 1.000,
    // A.001 and C.002.
    int position = 0;
    for (const auto& [initial, list] : initials) {
        if (!WriteText(alphabet + "\\" + CategoryFileName(initial, position++), FormatCategory(list)))
            return false;
    }
    // Position 0 belongs to the Alphabet folder, so categories start at 1.
    position = 1;
    for (const std::string& name : order) {
        const std::string base = "ICONS\\CATS\\" + name;
        if (!WriteText(base + ".NAM", name + "\r\n") ||
            !WriteText("ICONS\\CATS\\" + CategoryFileName(name, position++),
                       FormatCategory(categories[name])))
            return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: gen-icons ICONS.CSV EMOJI_FONT.ttf SHARE_FOLDER\n");
        return 2;
    }
    plat::CPlatformApp app(argc, argv);
    std::vector<SIconSource> icons;
    if (!ReadIconList(argv[1], icons)) return 1;
    std::string message;
    plat::CColourFont font;
    if (!font.Load(argv[2], RENDER_PIXELS, &message)) return Fail(message), 1;

    if (!plat::SetDataFolder(argv[3], &message)) return Fail(message), 1;
    std::error_code ignored;
    // Positions are part of the file names, so a category that moved from .003 to .002 would
    // otherwise leave its old file behind. A folder that does not exist yet is no error here.
    std::filesystem::remove_all(std::filesystem::path(argv[3]) / "ICONS" / "CATS", ignored);
    if (!RenderLibraries(font, icons) || !WriteCategories(icons)) return 1;
    std::printf("gen-icons: %zu icons in 3 sizes\n", icons.size());
    return 0;
}

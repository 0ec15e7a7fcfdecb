// gen-vocab's pages: the starter pages (data/vocab/pages.txt) stored with the device's own page code, the
// scene picture drawn here and saved into SCENES\, and the core keys that open the pages.
#include "tools/gen-vocab/gen_pages.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "screen/vscene.h"
#include "tools/gen-vocab/rgb_text.h"
#include "vocab/dbase.h"

namespace {

// Stores pages and their keys from text lines, keeping in SPageSource the page that later lines
// fill. PAGE picks a free number and a layout; key and hot spot lines check their place against
// that layout's grid and go through StoreKey, while SCENE attaches a drawn picture to the page and
// CORE redirects a key outside it. Links are stored by page name and noted in the links map, so a
// page may be linked before it is given; BuildStarterPages checks the names once all lines are
// read. Errors set failed without stopping the reading.
struct SPageSource {
    std::string name;
    int line_number = 0;
    bool failed = false;
    // 0 until a PAGE line succeeds; the readers that fill a page test for this first.
    int page = 0;  // the page being filled
    int locations = 0;
    std::map<std::string, int> pages;                  // by name
    std::map<int, std::pair<std::string, int>> links;  // page, location -> linked page name and code

    void Fail(const std::string& reason) {
        std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), line_number, reason.c_str());
        failed = true;
    }
};

// Fields are split at blanks, so a lone - stands for an empty one and _ for a blank: Good_night
// becomes "Good night".
std::string Unfold(std::string text) {
    if (text == "-") return "";
    for (char& c : text)
        if (c == '_') c = ' ';
    return text;
}

std::string FunctionText(int code) {
    return std::string{char(FUNC_MARK), char(code)};
}

std::string LinkText(int code, const std::string& page) {
    return FunctionText(code) + "(" + page + ")";
}

// Callers test source.page first, because the grid depends on the layout that PAGE set. A missing
// row or column is still -1 and fails here.
bool bInGrid(const SPageSource& source, int row, int column) {
    int rows = 0, columns = 0;
    GetKeyGrid(source.locations, &rows, &columns);
    return row >= 0 && row < rows && column >= 0 && column < columns;
}

void StoreKey(SPageSource& source, int location, const std::string& picture, int colour,
              const std::string& label, const std::string& text) {
    if (picture.size() > size_t(DB_ICON_NAME_LEN)) return source.Fail("picture name of 8 characters at most");
    if (label.size() > size_t(DB_LABEL_LEN)) return source.Fail("label of 32 characters at most");
    if (text.empty() || text.size() >= size_t(DB_MAX_MESSAGE)) return source.Fail("text missing or too long");
    const char key[] = {char(PageLo(source.page)), char(PageHi(source.page)), char(location)};
    // The value 2 in the answer marks a record under this very key. Hot spots are stored under the
    // same kind of key, so a HOTSPOT and a KEY at one place clash as well.
    if (FindDbSequence(PAGE_AREA, key, 3) & 2) return source.Fail("key given twice");
    if (WritePageKey(source.page, location, text.data(), int(text.size()), picture.c_str(), label.c_str(), 0,
                     colour, 0, 0) != DB_OK)
        source.Fail("the page area is full");
}

// KEY, CHAR, FN, LINK, TEMP and BACK: row column picture RRGGBB label [= rest].
void ReadKeyLine(SPageSource& source, const std::string& kind, const std::string& rest) {
    if (source.page == 0) return source.Fail(kind + " before PAGE");
    const size_t equals = rest.find(" = ");
    // Without " = " this takes the whole rest, which is the usual form of a BACK line.
    std::istringstream fields(rest.substr(0, equals));
    int row = -1, column = -1;
    std::string picture, colour, label;
    fields >> row >> column >> picture >> colour >> label;
    if (!bInGrid(source, row, column)) return source.Fail("row or column outside the page's grid");
    const int colour_ref = ParseRgb(colour);
    if (colour_ref < 0) return source.Fail("colour must be RRGGBB");
    const std::string value = equals == std::string::npos ? "" : rest.substr(equals + 3);
    if (kind != "BACK" && value.empty()) return source.Fail(kind + " needs \" = \" and its value");
    const int location = row << 4 | column;
    std::string text;
    if (kind == "KEY") {
        text = value + " ";  // messages follow one another as words
    } else if (kind == "CHAR") {
        text = Unfold(value);
    } else if (kind == "FN") {
        const int code = std::atoi(value.c_str());
        // atoi gives 0 for text that is not a number, which this range check refuses.
        if (code < 2 || code > 239) return source.Fail("function code 2..239");
        text = FunctionText(code);
    } else if (kind == "LINK" || kind == "TEMP") {
        const int code = kind == "LINK" ? FN_SET_PAGE : FN_SET_PAGE_TEMPORARY;
        text = LinkText(code, value);
        // Noted for the check after the last line. The map key joins page and location: page 2,
        // location 0x13 gives 0x213.
        source.links[source.page << 8 | location] = {value, code};
    } else {
        text = FunctionText(FN_OK);
    }
    StoreKey(source, location, Unfold(picture), colour_ref, Unfold(label), text);
}

void ReadPage(SPageSource& source, std::istringstream& fields) {
    std::string name;
    int locations = 0;
    fields >> name >> locations;
    if (name.empty() || name.size() > size_t(PAGE_NAME_LEN)) return source.Fail("page name of 1 to 32");
    if (locations < 1 || locations > 7 || locations == 6) return source.Fail("layout 1, 2, 3, 4, 5 or 7");
    if (source.pages.count(name)) return source.Fail("page given twice: " + name);
    const int page = FindFreePageNumber(1);
    if (page < 0 || !WritePageRecord(page, locations, name.c_str(), nullptr)) return source.Fail("no room");
    // The name is kept as written, without turning _ into blanks, so links must spell it the same
    // way.
    source.pages[name] = page;
    source.page = page;
    source.locations = locations;
}

// The park scene: sky, grass, a cloud, the sun, a house, a tree, a ball and a pond, in 800 x 454.
plat::CSurface DrawParkScene() {
    // Shapes are painted back to front and later ones cover earlier ones, so the order of the
    // calls matters: the crown hides the top of the trunk, and the white stripe must follow the
    // ball. The coordinates are fixed pixels and do not follow the box constants if those change.
    plat::CSurface picture(SCENE_BOX_WIDTH_PX, SCENE_BOX_HEIGHT_PX, plat::EPixelFormat::RGB_32);
    plat::CDeviceContext dc(&picture);
    const auto rect = [&](int x1, int y1, int x2, int y2, plat::COLORREF colour) {
        dc.FillSolidRect(plat::RECT{x1, y1, x2, y2}, colour);
    };
    const auto ellipse = [&](int cx, int cy, int rx, int ry, plat::COLORREF colour) {
        for (int y = -ry; y <= ry; ++y) {
            // Half the row's width, from the ellipse equation. With rx 80 and ry 35, y = 0 gives
            // 80, a row 161 pixels wide, and y = 35 gives 0, a single pixel. ry is a divisor and
            // must not be 0.
            const int half = int(rx * std::sqrt(1.0 - double(y * y) / double(ry * ry)));
            rect(cx - half, cy + y, cx + half + 1, cy + y + 1, colour);
        }
    };
    rect(0, 0, 800, 260, plat::MakeRgb(150, 205, 250));      // sky
    rect(0, 260, 800, 454, plat::MakeRgb(110, 190, 80));     // grass
    ellipse(300, 75, 80, 35, plat::MakeRgb(255, 255, 255));  // cloud
    ellipse(250, 90, 55, 28, plat::MakeRgb(255, 255, 255));
    ellipse(700, 75, 55, 55, plat::MakeRgb(255, 210, 40));  // sun
    rect(25, 200, 185, 420, plat::MakeRgb(200, 90, 60));    // house
    // Each row reaches y * 100 / 70 pixels to both sides of x = 105: row 35 spans 55 to 155, and
    // row 69 spans 7 to 203, directly above the wall that starts at 200. Multiplying first
    // matters, as y / 70 would be 0 in integers.
    for (int y = 0; y < 70; ++y)                            // roof
        rect(105 - y * 100 / 70, 130 + y, 105 + y * 100 / 70, 131 + y, plat::MakeRgb(120, 50, 40));
    rect(85, 330, 125, 420, plat::MakeRgb(100, 60, 30));   // door
    rect(45, 230, 80, 265, plat::MakeRgb(250, 250, 200));  // windows
    rect(130, 230, 165, 265, plat::MakeRgb(250, 250, 200));
    rect(490, 250, 520, 400, plat::MakeRgb(120, 80, 40));   // tree trunk
    ellipse(505, 210, 80, 70, plat::MakeRgb(40, 140, 50));  // crown
    ellipse(300, 380, 35, 35, plat::MakeRgb(230, 40, 40));  // ball
    rect(266, 375, 335, 385, plat::MakeRgb(255, 255, 255));
    ellipse(690, 380, 95, 40, plat::MakeRgb(60, 120, 220));  // pond
    return picture;
}

void ReadScene(SPageSource& source, std::istringstream& fields) {
    if (source.page == 0) return source.Fail("SCENE before PAGE");
    std::string name;
    int transparency = -1, first_row = -1, first_column = -1, last_row = -1, last_column = -1;
    fields >> name >> transparency >> first_row >> first_column >> last_row >> last_column;
    if (name != "PARK") return source.Fail("the generator draws the scene PARK only");
    if (transparency < 0 || transparency > 100) return source.Fail("transparency 0..100");
    if (!bInGrid(source, first_row, first_column) || !bInGrid(source, last_row, last_column) ||
        last_row < first_row || last_column < first_column)
        return source.Fail("scene block outside the page's grid");
    std::string bytes;
    std::string error;
    // The chain runs in this order: the folder is created before the file is saved into it, and
    // the first failure skips the rest.
    if (!plat::EncodePicture(DrawParkScene(), "jpg", bytes, &error, SCENE_JPEG_QUALITY) ||
        !plat::CreateFolder("SCENES") || !plat::SaveFileAtomically(BuildSceneImagePath(name.c_str()), bytes))
        return source.Fail("cannot save the scene picture " + error);
    SceneDef scene;
    scene.version = SCENE_DEF_VERSION;
    std::snprintf(scene.name, sizeof scene.name, "%s", name.c_str());
    scene.first_row = first_row;
    scene.first_column = first_column;
    scene.last_row = last_row;
    scene.last_column = last_column;
    scene.transparency = transparency;
    char page_name[PAGE_NAME_LEN + 1];
    int locations = 0;
    // PAGE stored the record without a scene. Its name and layout are read back so that writing it
    // again with the scene keeps them.
    ReadPageRecord(source.page, &locations, page_name, nullptr);
    if (!WritePageRecord(source.page, locations, page_name, &scene)) source.Fail("no room for the scene");
}

void ReadHotSpot(SPageSource& source, const std::string& rest) {
    if (source.page == 0) return source.Fail("HOTSPOT before PAGE");
    const size_t equals = rest.find(" = ");
    if (equals == std::string::npos) return source.Fail("HOTSPOT needs \" = \" and its text");
    std::istringstream fields(rest.substr(0, equals));
    int row = -1, column = -1;
    fields >> row >> column;
    if (!bInGrid(source, row, column)) return source.Fail("row or column outside the page's grid");
    // A hot spot is a key without picture, label or colour; the closing blank separates its words
    // from the next message, as for KEY.
    StoreKey(source, row << 4 | column, "", DB_NO_COLOR, "", rest.substr(equals + 3) + " ");
}

// The core key showing picture says nothing itself any more: it opens the page.
void ReadCore(SPageSource& source, const std::string& rest) {
    const size_t equals = rest.find(" = ");
    if (equals == std::string::npos) return source.Fail("CORE needs \" = \" and a page");
    const std::string picture = rest.substr(0, equals);
    const std::string page = rest.substr(equals + 3);
    for (const KeyRecord& key : key_table) {
        if (picture != static_cast<const char*>(key.IconFile)) continue;
        const char sequence[1] = {char(int(key.Icon))};
        // The value 1 marks longer sequences that begin with this key; such a key is refused and
        // keeps its record.
        if (FindDbSequence(ORV_AREA, sequence, 1) & 1) return source.Fail("the key begins longer sequences");
        const std::string text = LinkText(FN_SET_PAGE, page);
        // The old record goes first, so that the link can be stored under the same one-byte
        // sequence.
        DeleteDbRecord(ORV_AREA, sequence, 1);
        if (StoreDbRecord(ORV_AREA, sequence, 1, text.data(), int(text.size()), nullptr, key.IconName, 0,
                          DB_NO_COLOR, nullptr, nullptr, 0) != DB_OK)
            source.Fail("no room");
        // Core keys have no page, so they are filed under -1 - icon: icon 5 becomes -6, clear of
        // the positive numbers used for page keys.
        source.links[-1 - int(key.Icon)] = {page, FN_SET_PAGE};
        return;
    }
    source.Fail("no core key shows " + picture);
}

void ReadLine(SPageSource& source, const std::string& line) {
    if (line.empty() || line[0] == '#') return;
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    // Cuts at a fixed offset, so the keyword must start the line and be followed by one separator:
    // "CORE abc = x" leaves "abc = x". A keyword alone leaves an empty rest.
    const std::string rest = line.size() > kind.size() + 1 ? line.substr(kind.size() + 1) : "";
    if (kind == "PAGE") {
        ReadPage(source, fields);
    } else if (kind == "SPELL") {
        if (source.page == 0) return source.Fail("SPELL before PAGE");
        // Takes the page opened by the latest successful PAGE line, so SPELL belongs below that
        // line; a later SPELL replaces the choice.
        status.SpellPage.SetClamped(source.page);
        status.QwertySpell.SetClamped(0);
    } else if (kind == "KEY" || kind == "CHAR" || kind == "FN" || kind == "LINK" || kind == "TEMP" ||
               kind == "BACK") {
        ReadKeyLine(source, kind, rest);
    } else if (kind == "SCENE") {
        ReadScene(source, fields);
    } else if (kind == "HOTSPOT") {
        ReadHotSpot(source, rest);
    } else if (kind == "CORE") {
        ReadCore(source, rest);
    } else {
        source.Fail("unknown line " + kind);
    }
}

}  // namespace

std::string PagesSourceBeside(const std::string& starter_source) {
    // Keeps the folder and swaps the file name: "data/vocab/a.txt" gives "data/vocab/pages.txt",
    // and a bare name gives "pages.txt".
    const size_t slash = starter_source.find_last_of('/');
    return (slash == std::string::npos ? std::string() : starter_source.substr(0, slash + 1)) + "pages.txt";
}

bool BuildStarterPages(const std::string& path) {
    SPageSource source;
    source.name = path;
    std::ifstream file(path);
    if (!file) {
        std::fprintf(stderr, "gen-vocab: cannot read %s\n", path.c_str());
        return false;
    }
    for (std::string line; std::getline(file, line);) {
        ++source.line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ReadLine(source, line);
    }
    for (const auto& [where, link] : source.links) {
        if (source.pages.count(link.first)) continue;
        // The line a link came from is not kept, so 0 is printed in its place; each link to an
        // unknown page gets its own message.
        source.line_number = 0;
        source.Fail("link to a page that is not given: " + link.first);
    }
    return !source.failed;
}

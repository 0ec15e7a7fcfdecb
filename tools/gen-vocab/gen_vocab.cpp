// gen-vocab: builds the starter vocabulary of user area 1 from its text source (data/vocab/starter.txt)
// with the device's own database, key-table and settings code, into the built-in content folder:
// VOC\ORVANDEL.1, SPELL.1, PAGE.1, ACT.1, AREA.1, KEYS.1, SETTINGS.1 and the shared VOC\PRONDICT and VOC\IR
// (also as the defaults in VOC\DEFAULT\).
//
//     gen-vocab SOURCE FOLDER [ACTIVITIES]
//
// A source line that cannot be used stops the tool with "SOURCE:LINE: reason" and exit code 1.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/popups.h"
#include "base/upcalls.h"
#include "platform/app.h"
#include "platform/datafolder.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "tools/gen-vocab/gen_activities.h"
#include "tools/gen-vocab/gen_pages.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/saveset.h"
#include "vocab/tutor.h"

namespace {

constexpr int STARTER_USER_AREA = 1;

struct SSource {
    std::string name;
    int line_number = 0;
    std::map<std::string, int> icon_of_picture;
    std::map<int, std::string> label_of_icon;
    bool failed = false;

    void Fail(const std::string& reason) {
        std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), line_number, reason.c_str());
        failed = true;
    }
};

// "RRGGBB" as a COLORREF (0x00BBGGRR); -1 when it is not six hexadecimal digits.
int ParseRgb(const std::string& text) {
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return -1;
    const int rgb = int(std::stoul(text, nullptr, 16));
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

void ReadLayout(SSource& source, std::istringstream& fields) {
    int layout = -1;
    fields >> layout;
    if (layout < 1 || layout > 7) return source.Fail("LAYOUT needs a key layout 1..7");
    status.Locations.SetClamped(layout);
    ResetKeyTable();
}

void ReadKey(SSource& source, std::istringstream& fields) {
    int row = -1;
    int column = -1;
    std::string picture, label, colour;
    fields >> row >> column >> picture >> label >> colour;
    int rows = 0;
    int columns = 0;
    GetKeyGrid(status.Locations, &rows, &columns);
    const int first_row = bHasActivityRow(status.Locations) ? 1 : 0;
    if (row < first_row || row >= rows || column < 0 || column >= columns)
        return source.Fail("KEY row or column outside the grid of the layout");
    if (picture.empty() || picture.size() > size_t(KEY_ICON_FILE_LEN)) return source.Fail("bad picture name");
    if (label.empty() || label.size() > size_t(KEY_ICON_NAME_LEN))
        return source.Fail("label of 1 to 8 characters");
    const int colour_ref = ParseRgb(colour);
    if (colour_ref < 0) return source.Fail("colour must be RRGGBB");
    if (source.icon_of_picture.count(picture)) return source.Fail("picture used by two keys: " + picture);
    KeyRecord& key = key_table[row << 4 | column];
    key.IconFile.SetText(picture.c_str());
    key.IconName.SetText(label.c_str());
    key.Color.SetClamped(colour_ref);
    source.icon_of_picture[picture] = key.Icon;
    source.label_of_icon[key.Icon] = label;
}

void ReadSequence(SSource& source, const std::string& rest) {
    const size_t equals = rest.find(" = ");
    if (equals == std::string::npos) return source.Fail("SEQ needs \" = \" before its text");
    std::istringstream names(rest.substr(0, equals));
    std::string text = rest.substr(equals + 3);
    std::string sequence;
    for (std::string picture; names >> picture;) {
        const auto icon = source.icon_of_picture.find(picture);
        if (icon == source.icon_of_picture.end()) return source.Fail("no key shows " + picture);
        sequence.push_back(char(icon->second));
    }
    if (sequence.empty() || sequence.size() > size_t(DB_MAX_ICONS)) return source.Fail("1 to 5 keys");
    if (text.empty() || text.size() >= size_t(DB_MAX_MESSAGE)) return source.Fail("text missing or too long");
    text += ' ';  // messages follow one another as words
    // Next-icon prediction labels a key that completes a sequence with the record's label, else with its
    // message: a one-key word keeps its key's own label, a longer sequence shows what it will say.
    const char* label = nullptr;
    if (sequence.size() == 1) label = source.label_of_icon[uint8_t(sequence[0])].c_str();
    const int stored = StoreDbRecord(ORV_AREA, sequence.data(), int(sequence.size()), text.data(),
                                     int(text.size()), nullptr, label, 0, DB_NO_COLOR, nullptr, nullptr, 0);
    if (stored != DB_OK) source.Fail("sequence given twice");
}

void ReadLine(SSource& source, const std::string& line) {
    if (line.empty() || line[0] == '#') return;
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "AREA") {
        std::string name = line.substr(5);
        if (name.empty() || name.size() > size_t(AREA_NAME_LEN)) return source.Fail("area name of 1 to 25");
        std::snprintf(area_name, sizeof(area_name), "%s", name.c_str());
    } else if (kind == "LAYOUT") {
        ReadLayout(source, fields);
    } else if (kind == "KEY") {
        ReadKey(source, fields);
    } else if (kind == "SEQ") {
        ReadSequence(source, line.substr(4));
    } else {
        source.Fail("unknown line " + kind);
    }
}

bool ReadSource(SSource& source) {
    std::ifstream file(source.name);
    if (!file) {
        std::fprintf(stderr, "gen-vocab: cannot read %s\n", source.name.c_str());
        return false;
    }
    for (std::string line; std::getline(file, line);) {
        ++source.line_number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ReadLine(source, line);
    }
    return !source.failed;
}

bool WriteUserArea() {
    CSaveSet set;
    area_name_dirty = 1;
    const SAreaSaveFlags written = AddUserAreaFiles(set, 1);
    set.AddBytes("VOC\\DEFAULT\\PRONDICT", MakeAreaFileBytes(DICT_AREA));
    set.AddBytes("VOC\\DEFAULT\\IR", MakeAreaFileBytes(IR_AREA));
    std::string message;
    if (!set.Commit(&message)) {
        std::fprintf(stderr, "gen-vocab: %s\n", message.c_str());
        return false;
    }
    for (int i = 0; i < written.count; ++i)
        *written.flags[i] = 0;
    // The starter vocabulary comes with its icon tutor, which answers from the first start.
    RebuildIconTutor(nullptr);
    if (SaveTutorFile(&message) == 1) return true;
    std::fprintf(stderr, "gen-vocab: %s\n", message.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: gen-vocab SOURCE FOLDER [ACTIVITIES]\n");
        return 2;
    }
    plat::CPlatformApp app(argc, argv);
    // The vocabulary code tells the PC tools when a database is replaced, hands on marked sequences, has
    // the word search database built and shows the tutor rebuild's busy pop-up: a generator has none of
    // these (the search database is built where it is first needed).
    upcalls.FreeVocabularyMaskLists = [] {};
    upcalls.NoteMarkedSequence = [](const char*, int, const char*) {};
    upcalls.RebuildSearchDatabase = [](BusyPopup*) { return 0; };
    upcalls.ShowBusyPopup = [](int, int, int) { return std::unique_ptr<BusyPopup>(); };
    InitBufferPools();
    InitDbImages(1);
    global_settings.Area.SetClamped(STARTER_USER_AREA, 0);
    status.SetDefaults();
    ResetKeyTable();
    SSource source;
    source.name = argv[1];
    if (!ReadSource(source)) return 1;
    if (argc == 4 && !ReadActivitySource(argv[3])) return 1;
    std::string message;
    if (!plat::SetDataFolder(argv[2], &message)) {
        std::fprintf(stderr, "gen-vocab: %s\n", message.c_str());
        return 1;
    }
    if (!BuildStarterPages(PagesSourceBeside(source.name))) return 1;
    const bool written = WriteUserArea();
    FreeDbImages();
    return written ? 0 : 1;
}

// gen-toolbox: builds the toolbox memory images from their text source (data/toolbox.txt): each FILE's
// page is stored as page 3 with the device's own database code and written with the memory transfer
// writer into FOLDER (VOC\DEFAULT\ of the built-in content).
//
//     gen-toolbox SOURCE FOLDER
//
// A source line that cannot be used stops the tool with "SOURCE:LINE: reason" and exit code 1.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/buffer.h"
#include "base/msgtext.h"
#include "links/mti.h"
#include "platform/app.h"
#include "screen/page.h"
#include "vocab/dbase.h"

namespace {

// Builds toolbox images by filling a database page from text lines and writing it out at each file
// boundary. BuildToolboxFiles sends PAGE and KEY lines to ReadPage and ReadKey, which store
// records; the next FILE line or the end of the source has WriteToolboxFile save them and then
// clears TOOLS_AREA. One SSource carries the position, the open file name and the failed flag,
// which stops the loop and keeps a file with a bad line from being written. main sets up the
// buffer pools and database images before any line is read.
struct SSource {
    std::string name;
    int line_number = 0;
    std::string file;  // the toolbox file being built
    bool failed = false;

    void Fail(const std::string& reason) {
        std::fprintf(stderr, "%s:%d: %s\n", name.c_str(), line_number, reason.c_str());
        failed = true;
    }
};

// "RRGGBB" as a COLORREF (0x00BBGGRR); -1 when it is not six hexadecimal digits.
int ParseRgb(const std::string& text) {
    // The digit check comes first because stoul would throw on text without digits and would
    // accept a sign or a 0x prefix. The outer bytes are then swapped: "FF8000" is read as 0xFF8000
    // and returned as 0x0080FF.
    if (text.size() != 6 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return -1;
    const int rgb = int(std::stoul(text, nullptr, 16));
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}

std::string RestOfLine(std::istringstream& fields) {
    std::string rest;
    std::getline(fields >> std::ws, rest);
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == ' '))
        rest.pop_back();
    return rest;
}

bool WriteToolboxFile(const std::filesystem::path& folder, const std::string& name) {
    CMtiFileChannel channel;
    CMtiStreamWriter out(channel);
    // The image is collected in memory and tested before the file is opened, so a failed image
    // does not truncate an existing file.
    if (WriteToolboxImage(out) <= 0) return false;
    std::ofstream file(folder / name, std::ios::binary | std::ios::trunc);
    file.write(channel.Bytes().data(), std::streamsize(channel.Bytes().size()));
    return bool(file);
}

void ReadPage(SSource& source, std::istringstream& fields) {
    int layout = -1;
    fields >> layout;
    const std::string name = RestOfLine(fields);
    // A missing number keeps its -1 and a word in its place reads as 0; both fall outside 1..7.
    if (layout < 1 || layout > 7 || name.empty() || name.size() > DB_LABEL_LEN)
        return source.Fail("PAGE needs a key layout 1..7 and a name");
    const char key[3] = {PAGE_RECORD_KIND, TOOLBOX_PAGE, 0};
    const char locations = char(layout);
    StoreDbRecord(PAGE_AREA, key, 3, &locations, 1, nullptr, name.c_str(), 0, DB_NO_COLOR, nullptr, nullptr,
                  0);
}

void ReadKey(SSource& source, std::istringstream& fields) {
    int row = -1, column = -1, code = -1;
    std::string colour_text, picture;
    fields >> row >> column >> code >> colour_text >> picture;
    const std::string label = RestOfLine(fields);
    const int colour = ParseRgb(colour_text);
    if (row < 0 || row > 6 || column < 0 || column > 11)
        return source.Fail("KEY needs a row 0..6 and a column 0..11");
    if (code < 1 || code > 255) return source.Fail("KEY needs a function code 1..255");
    if (colour < 0) return source.Fail("KEY needs a colour RRGGBB");
    if (picture.size() > DB_ICON_NAME_LEN || label.size() > DB_LABEL_LEN)
        return source.Fail("picture or label too long");
    const char key[3] = {TOOLBOX_PAGE, 0, char(row << 4 | column)};
    // Row in the high four bits, column in the low four: row 6, column 11 gives 0x6B. The limits
    // checked above keep the two parts from overlapping.
    const char message[2] = {char(FUNC_MARK), char(code)};
    // A lone - fills the picture column of a key without one, since the fields are split at
    // blanks.
    const char* icon = picture == "-" ? "" : picture.c_str();
    if (StoreDbRecord(PAGE_AREA, key, 3, message, 2, icon, label.c_str(), 0, colour, nullptr, nullptr, 0) !=
        DB_OK)
        source.Fail("the key could not be stored");
}

bool BuildToolboxFiles(SSource& source, const std::filesystem::path& folder) {
    std::ifstream in(source.name);
    if (!in) {
        std::fprintf(stderr, "gen-toolbox: cannot read %s\n", source.name.c_str());
        return false;
    }
    auto finish = [&]() {
        // Does nothing before the first FILE line or after a failure.
        if (source.file.empty() || source.failed) return;
        if (!WriteToolboxFile(folder, source.file)) source.Fail("cannot write " + source.file);
        ClearArea(TOOLS_AREA);
    };
    std::string line;
    while (std::getline(in, line) && !source.failed) {
        ++source.line_number;
        std::istringstream fields(line);
        std::string word;
        if (!(fields >> word) || word[0] == '#') continue;
        if (word == "FILE") {
            finish();
            source.file = RestOfLine(fields);
        } else if (source.file.empty()) {
            source.Fail("FILE must come first");
        } else if (word == "PAGE") {
            ReadPage(source, fields);
        } else if (word == "KEY") {
            ReadKey(source, fields);
        } else {
            source.Fail("unknown line " + word);
        }
    }
    // The last file has no FILE line after it, so it is written here.
    finish();
    return !source.failed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen-toolbox SOURCE FOLDER\n");
        return 2;
    }
    plat::CPlatformApp app(argc, argv);
    InitBufferPools();
    InitDbImages(1);
    const std::filesystem::path folder = argv[2];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    SSource source;
    source.name = argv[1];
    const bool built = BuildToolboxFiles(source, folder);
    FreeDbImages();
    return built ? 0 : 1;
}

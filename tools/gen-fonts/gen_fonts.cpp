// gen-fonts FOLDER: writes the device's three bitmap fonts (FONT_SM.TRG, FONT_LG.TRG, FONT_XLG.TRG) into
// FOLDER, rendered 1-bit from DejaVu Sans Mono Bold (platform/font_trg.h has the layout).
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/font_trg.h"

namespace {

// Indexed by the same size number that main passes to BuildTrgFile, so the order here decides
// which font lands under which name.
const char* const FILE_NAMES[plat::TRG_SIZES] = {"FONT_SM.TRG", "FONT_LG.TRG", "FONT_XLG.TRG"};

bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string temporary = path + ".tmp";
    {
        // The inner block closes the stream, which flushes its buffer, before the rename below
        // moves the file to its final name.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open is caught here too, since writing to an unopened stream leaves it failed;
        // path itself is then untouched.
        if (!out) return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen-fonts FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    plat::CPlatformApp app(argc, argv);
    for (int size = 0; size < plat::TRG_SIZES; ++size) {
        std::vector<uint8_t> file;
        std::string error;
        if (!plat::BuildTrgFile(size, file, &error)) {
            std::fprintf(stderr, "gen-fonts: %s\n", error.c_str());
            return 1;
        }
        // The folder must already exist: opening the output does not create it, and the run ends
        // at the first failure, keeping fonts already written.
        const std::string path = folder + "/" + FILE_NAMES[size];
        if (!WriteWholeFile(path, file)) {
            std::fprintf(stderr, "gen-fonts: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

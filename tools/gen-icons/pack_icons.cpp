// pack-icons: turns a folder of PNG pictures into an icon library of one size.
//
//   pack-icons FOLDER S|M|ML INDEX.tbl DATA.hoc
//
// Each picture's file name (without ".png", at most 8 characters) becomes its icon name; pictures are
// fitted into the picture size of the library and quantised to the device palette.
#include <cstdio>
#include <cstring>
#include <string>

#include "screen/icon.h"
#include "screen/icon_pack.h"

namespace {

int ParseSize(const char* text) {
    if (std::strcmp(text, "S") == 0) return ICON_SIZE_S;
    if (std::strcmp(text, "M") == 0) return ICON_SIZE_M;
    if (std::strcmp(text, "ML") == 0) return ICON_SIZE_ML;
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    const int size = argc == 5 ? ParseSize(argv[2]) : -1;
    if (size < 0) {
        std::fprintf(stderr, "usage: pack-icons FOLDER S|M|ML INDEX.tbl DATA.hoc\n");
        return 2;
    }
    std::string error;
    if (!PackIconFolder(argv[1], size, argv[3], argv[4], &error)) {
        std::fprintf(stderr, "pack-icons: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

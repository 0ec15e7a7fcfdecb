// Icon library writer: run-length codes 8-bit pictures and writes the index and data files that the icon
// store (screen/icon.h) reads. The built-in libraries are made with it at build time, the packer tool turns a
// folder of PNG pictures into a library with it, and tests build their fixtures with it.
//
// Usage:
//   std::vector<SIconLibraryEntry> entries;
//   entries.push_back({"apple", EncodeIconImage(pixels, 74, 62)});
//   std::string error;
//   if (!WriteIconLibrary("ICONS\\ICONSM.tbl", "ICONS\\ICONSM.hoc", entries, &error)) ... report error ...
// File names are DOS-style names below the data folder (platform/paths.h). Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi.h"

struct SIconLibraryEntry {
    std::string name;    // the icon name, 1 to 8 characters
    std::string image;   // the stored record: an "HO" image, or a whole picture file
    uint8_t format = 1;  // ICON_FORMAT_DEVICE or ICON_FORMAT_PICTURE_FILE (screen/icon.h)
};

// The "HO" image record of width x height palette indices (rows top first, `width` bytes each).
std::string EncodeIconImage(const uint8_t* pixels, int width, int height);

// An 8-bit copy of a picture in the device palette (nearest entries).
plat::CSurface QuantiseToPalette(const plat::CSurface& picture);
// The image record of an 8-bit surface.
std::string EncodeIconSurface(const plat::CSurface& indexed);

// Sorts the entries by name (without case, as the store searches) and writes both files atomically. Refused
// (false, message in *error) when a name is empty or longer than 8 characters, or a name comes twice.
bool WriteIconLibrary(std::string_view index_name, std::string_view data_name,
                      std::vector<SIconLibraryEntry> entries, std::string* error);

// Packs every "*.png" of a host folder into a library of the given size (ICON_SIZE_*): the file name without
// its extension is the icon name; a picture of another size is fitted into the picture size, centred on
// white, keeping its proportions. False with a message when the folder holds no picture, a picture cannot
// be read, or a name is refused.
bool PackIconFolder(const std::string& host_folder, int size, std::string_view index_name,
                    std::string_view data_name, std::string* error);

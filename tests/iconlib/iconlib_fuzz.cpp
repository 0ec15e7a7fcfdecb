// Fuzz entry point for the icon libraries: an index file (".tbl") and its data file (".hoc") of any bytes.
// The first byte chooses the library size, the next two the length of the index; the rest is the data
// file. Every name the index holds is looked up; a picture either is refused or decodes within its
// library's picture size, and a stored picture file goes through the picture loader.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/files.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "screen/icon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int library_size = data[0] % NUM_ICON_SIZES;
    const size_t index_length = std::min(size - 3, size_t(data[1] | data[2] << 8));
    const std::string index(reinterpret_cast<const char*>(data) + 3, index_length);
    const std::string pictures(reinterpret_cast<const char*>(data) + 3 + index_length,
                               size - 3 - index_length);
    plat::CreateFolder("ICONS");
    if (!plat::SaveFileAtomically(CIconStore::GetLibraryFileName(ICON_SET_MAIN, library_size, false),
                                  index) ||
        !plat::SaveFileAtomically(CIconStore::GetLibraryFileName(ICON_SET_MAIN, library_size, true),
                                  pictures))
        __builtin_trap();
    icon_store.Reset();
    const SIconPixelSize limit = GetIconClassSize(library_size);
    for (size_t at = 0; at + ICON_INDEX_RECORD_BYTES <= index.size() && at < 64 * ICON_INDEX_RECORD_BYTES;
         at += ICON_INDEX_RECORD_BYTES) {
        char name[ICON_NAME_LEN + 1] = {};
        std::memcpy(name, index.data() + at, ICON_NAME_LEN);
        int found_size = library_size;
        IconIndexRecord record;
        if (!icon_store.LoadIconRecord(name, &found_size, &record, 1)) continue;
        if (found_size != library_size || std::memchr(record.name, 0, sizeof record.name) == nullptr)
            __builtin_trap();
        SIconImage image;
        if (icon_store.LoadIconImage(record, found_size, image)) {
            if (image.width_px < 1 || image.width_px > limit.width_px || image.height_px < 1 ||
                image.height_px > limit.height_px || image.stride_bytes < image.width_px ||
                image.pixels.size() < size_t(image.stride_bytes) * size_t(image.height_px))
                __builtin_trap();
        }
        std::string stored;
        if (icon_store.GetStoredPicture(record, found_size, stored)) {
            plat::CSurface picture;
            plat::LoadPictureFromMemory(stored, picture, nullptr);
        }
    }
    icon_store.bIconExists("APPLE");
    icon_store.Reset();
    return 0;
}

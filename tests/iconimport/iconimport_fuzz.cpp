// Fuzz entry point for icon import: the first byte chooses what the rest is. Even: a picture file the user
// imports (turned by the byte's next bits, kept in proportion or stretched); it is refused with a reason or
// becomes a 148 x 124 icon that saves as PNG and draws again. Odd: an icon file of an older memory image
// (the device's raw "HO" format or anything else); it is converted to a PNG icon, or refused and left as it
// was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pctools/imprtico.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "screen/icon.h"

namespace {

void ImportPicture(uint8_t choice, std::string_view bytes) {
    icon_import.FreeImages(1);
    for (int turn = 0; turn < (choice >> 1) % 4; ++turn)
        icon_import.Rotate(IMG_ROTATE_90);
    std::string error;
    const int loaded =
        icon_import.LoadAndScaleBytes(bytes, "picture", ICON_IMPORT_SIZE_TYPE, (choice >> 3) & 1, &error);
    if (!loaded) {
        if (error.empty() || !icon_import.GetImportedIcon().IsEmpty()) __builtin_trap();
        icon_import.FreeImages(1);  // the rotation goes with the input
        return;
    }
    const plat::CPicture& icon = icon_import.GetImportedIcon();
    if (icon.GetWidth() != 148 || icon.GetHeight() != 124) __builtin_trap();
    if (!icon_import.SaveImportedIcon("FUZZ", &error)) __builtin_trap();
    plat::CSurface drawn(74, 62, plat::EPixelFormat::RGB_32);
    if (!icon_import.DrawIconFile("FUZZ", drawn)) __builtin_trap();
    icon_import.FreeImages(1);
}

void ConvertRawIcon(std::string_view bytes) {
    const std::string path = IconLibraryPath("OLDICON");
    plat::CreateFolder(path.substr(0, path.rfind('\\')));
    if (!plat::SaveFileAtomically(path, bytes)) __builtin_trap();
    std::string error;
    if (icon_import.ConvertRawIconToPng("OLDICON", &error)) return;
    std::string after;
    if (error.empty() || !plat::ReadWholeFile(path, after) || after != bytes) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1)
        ConvertRawIcon(rest);
    else
        ImportPicture(data[0], rest);
    return 0;
}

// Fuzz entry point for the picture loader of the platform layer (BMP, PNG, JPEG, GIF ... from outside:
// imported icons, scenes, photos): any bytes are refused with a reason, leaving the surface as it was, or
// give a picture that can be scaled, turned and reduced to the device palette.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gdi.h"
#include "platform/image.h"
#include "screen/icon_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::CSurface picture(3, 2, plat::EPixelFormat::RGB_32);
    std::string error;
    if (!plat::LoadPictureFromMemory(std::string_view(reinterpret_cast<const char*>(data), size), picture,
                                     &error)) {
        if (error.empty() || picture.GetWidth() != 3 || picture.GetHeight() != 2) __builtin_trap();
        return 0;
    }
    if (picture.GetWidth() < 1 || picture.GetHeight() < 1) __builtin_trap();
    // Pictures beyond a screenful are not turned and reduced, only scaled (that stays quick).
    const plat::CSurface scaled = plat::ScaleSurface(picture, 74, 62);
    if (scaled.GetWidth() != 74 || scaled.GetHeight() != 62) __builtin_trap();
    EncodeIconSurface(QuantiseToPalette(scaled));
    if (int64_t(picture.GetWidth()) * picture.GetHeight() <= 800 * 600) plat::RotateSurface(picture, 1);
    return 0;
}

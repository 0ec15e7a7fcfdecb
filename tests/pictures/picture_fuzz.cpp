// Fuzz entry point for the picture readers of the platform layer (BMP, PNG, JPEG, GIF ... from outside:
// imported icons, scenes, photos): any bytes are refused with a reason, leaving the surface as it was, or
// give a picture that can be scaled, turned and reduced to the device palette; the checked decoder of
// imported pictures refuses them with a reason or gives a picture.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gdi.h"
#include "platform/image.h"
#include "platform/picture.h"
#include "screen/icon_pack.h"

namespace {

void DecodeChecked(std::string_view bytes) {
    plat::CPicture decoded;
    std::string error;
    if (!plat::DecodePicture(bytes, "picture", 148, 124, decoded, &error)) {
        if (error.empty()) __builtin_trap();
        return;
    }
    if (decoded.GetWidth() < 1 || decoded.GetHeight() < 1) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    DecodeChecked(bytes);
    plat::CSurface picture(3, 2, plat::EPixelFormat::RGB_32);
    std::string error;
    if (!plat::LoadPictureFromMemory(bytes, picture, &error)) {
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

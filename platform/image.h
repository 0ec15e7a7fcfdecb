// Picture files: loading (PNG, JPEG, BMP, GIF) into 32-bit surfaces, scaling, quarter-turn rotation and
// saving (BMP for screen dumps, or any of the formats by the file name's extension).
//
// Usage:
//   plat::CSurface picture;
//   std::string error;
//   if (!plat::LoadPicture(host_path, picture, &error)) ShowError(error);
//   plat::CSurface fitted = plat::ScaleSurface(picture, 800, 454);
// Paths are host paths (resolve device names with platform/paths.h first). Pure functions; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gdi.h"

namespace plat {

// Transparent pixels of a picture take `background`. A file that is missing or cannot be decoded fails
// with a message; `picture` is then left unchanged.
bool LoadPicture(const std::string& path, CSurface& picture, std::string* error,
                 COLORREF background = 0xFFFFFF);
bool LoadPictureFromMemory(std::string_view bytes, CSurface& picture, std::string* error,
                           COLORREF background = 0xFFFFFF);

// A 32-bit copy scaled to width x height (smoothly); an empty surface for sizes that are not positive.
CSurface ScaleSurface(const CSurface& source, int width, int height);

// A 32-bit copy turned clockwise by quarter_turns x 90 degrees (any integer; 4 is no turn).
CSurface RotateSurface(const CSurface& source, int quarter_turns);

// Saves as a 24-bit BMP.
bool SaveBmp(const CSurface& surface, const std::string& path, std::string* error);
// Saves in the format of the extension (.bmp, .png, .jpg/.jpeg); unknown extensions fail. quality
// 0..100 applies to JPEG (-1: the encoder's default).
bool SavePicture(const CSurface& surface, const std::string& path, std::string* error, int quality = -1);
// The picture encoded in memory as "jpg", "png" or "bmp" (for files whose extension names no format,
// saved atomically by the caller). quality as for SavePicture.
bool EncodePicture(const CSurface& surface, const char* format, std::string& bytes, std::string* error,
                   int quality = -1);

}  // namespace plat

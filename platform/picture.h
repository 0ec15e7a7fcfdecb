// Pictures that keep their transparency, for icons made from the user's own picture files.
//
// A picture file comes whole in memory (read with ReadHostFile). Its header is checked before anything is
// decoded: a size beyond the limit is refused without allocating it, and a JPEG cut short is refused rather
// than shown half grey. Decoding may deliver a camera photo already reduced (JPEG decodes at 1/2, 1/4 or
// 1/8 of its size), so only one picture of a few hundred pixels is ever held.
//
//     std::string bytes, error;
//     plat::SPictureHeader header;
//     plat::CPicture picture;
//     if (plat::ReadHostFile(host, bytes, plat::MAX_PICTURE_FILE_BYTES) &&
//         plat::DecodePicture(bytes, "photo.jpg", 296, 296, picture, &error)) {
//         plat::CPicture icon = picture.Turned(1).PlacedInto(148, 124, {0, 25, 148, 99});
//         icon.EncodePng(png, &error);
//     }
//
// Formats: whatever the toolkit's readers know (PNG, JPEG, BMP, GIF, ICO, and TIFF and WebP with the image
// formats plug-ins), and Windows metafiles (WMF, EMF; format "wmf" or "emf", their size at 96 dots an inch),
// which are drawn at the size asked for. Pure functions and values; any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gdi.h"

namespace plat {

// The largest picture file read, and the most pixels a picture may declare (a 60-megapixel photo).
inline constexpr size_t MAX_PICTURE_FILE_BYTES = size_t{128} << 20;
inline constexpr int64_t MAX_PICTURE_PIXELS = 60'000'000;

struct SPictureHeader {
    std::string format;  // lower case: "png", "jpeg", "bmp" ...
    int width_px = 0;
    int height_px = 0;
};

// An ARGB picture (alpha kept). Empty by default.
class CPicture {
public:
    CPicture();
    ~CPicture();
    CPicture(const CPicture& other);
    CPicture& operator=(const CPicture& other);
    CPicture(CPicture&& other) noexcept;
    CPicture& operator=(CPicture&& other) noexcept;

    bool IsEmpty() const;
    int GetWidth() const;
    int GetHeight() const;
    // 0xAARRGGBB of a pixel; 0 outside the picture.
    uint32_t GetArgb(int x, int y) const;

    // The picture turned clockwise by quarter_turns x 90 degrees (any integer).
    CPicture Turned(int quarter_turns) const;
    // A width x height picture, transparent, with this one drawn smoothly into `into` (clipped).
    CPicture PlacedInto(int width, int height, const RECT& into) const;
    // PNG bytes (with alpha); false with a message when it cannot be encoded.
    bool EncodePng(std::string& bytes, std::string* error) const;
    // Draws the picture stretched into (x, y, width, height) of a 32-bit surface, blended by its alpha over
    // what is there; other surfaces get the nearest palette colour. Clipped to the surface.
    void DrawOnto(CSurface& target, int x, int y, int width, int height) const;

private:
    struct SImpl;
    std::unique_ptr<SImpl> m_impl;
    friend bool DecodePicture(std::string_view, const std::string&, int, int, CPicture&, std::string*);
};

// The format and declared size of a picture, read from its header only. false with "<what> cannot be read
// as a picture" when no reader knows the content.
bool ReadPictureHeader(std::string_view bytes, const std::string& what, SPictureHeader& header,
                       std::string* error);

// Decodes a picture. A declared size beyond MAX_PICTURE_PIXELS, content no reader knows, a JPEG without its
// end, or data that does not decode fail with a message naming `what`; `picture` is then left unchanged.
// With min_width and min_height positive a larger picture may arrive reduced, in proportion, but never below
// them in both directions.
bool DecodePicture(std::string_view bytes, const std::string& what, int min_width, int min_height,
                   CPicture& picture, std::string* error);

}  // namespace plat

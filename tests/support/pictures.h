// Picture files made for the icon import tests: solid photos, a PNG with transparency, and files that lie.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "platform/gdi.h"
#include "platform/image.h"
#include "platform/picture.h"

// 0x00BBGGRR <-> 0x00RRGGBB.
inline uint32_t SwapRedBlue(uint32_t colour) {
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// An opaque, clearly red ARGB pixel.
inline bool bRed(uint32_t argb) {
    return (argb >> 24) == 255 && ((argb >> 16) & 0xFF) > 200 && ((argb >> 8) & 0xFF) < 60 &&
           (argb & 0xFF) < 60;
}

// An opaque, clearly green ARGB pixel.
inline bool bGreen(uint32_t argb) {
    return (argb >> 24) == 255 && ((argb >> 16) & 0xFF) < 60 && ((argb >> 8) & 0xFF) > 200 &&
           (argb & 0xFF) < 60;
}

inline plat::CSurface SolidSurface(int width, int height, plat::COLORREF colour) {
    plat::CSurface surface(width, height, plat::EPixelFormat::RGB_32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            surface.SetPixel(x, y, colour);
    return surface;
}

inline std::string SolidJpeg(int width, int height, plat::COLORREF colour) {
    std::string bytes;
    plat::EncodePicture(SolidSurface(width, height, colour), "jpg", bytes, nullptr, 90);
    return bytes;
}

// The left half transparent, the right half opaque red.
inline std::string HalfTransparentPng(int width, int height) {
    std::string red;
    plat::EncodePicture(SolidSurface(width / 2, height, 0x0000FF), "png", red, nullptr);
    plat::CPicture half;
    plat::DecodePicture(red, "red", 0, 0, half, nullptr);
    std::string bytes;
    half.PlacedInto(width, height, {width - width / 2, 0, width, height}).EncodePng(bytes, nullptr);
    return bytes;
}

inline void PutBigEndian(std::string& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(char((value >> shift) & 0xFF));
}

inline std::string PngChunk(const std::string& type, const std::string& data) {
    std::string chunk;
    PutBigEndian(chunk, uint32_t(data.size()));
    const std::string body = type + data;
    chunk += body;
    PutBigEndian(chunk, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    return chunk;
}

// A PNG signature, a valid header declaring width x height (8-bit RGBA), pixel data for one row only and
// the end.
inline std::string PngHeaderOnly(uint32_t width, uint32_t height) {
    std::string header;
    PutBigEndian(header, width);
    PutBigEndian(header, height);
    header += std::string("\x08\x06\x00\x00\x00", 5);
    const std::string row(1 + 4 * size_t(std::min<uint32_t>(width, 1000)), '\0');
    std::string packed(compressBound(uLong(row.size())), '\0');
    uLongf packed_size = uLongf(packed.size());
    compress(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
             reinterpret_cast<const Bytef*>(row.data()), uLong(row.size()));
    packed.resize(packed_size);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", packed) +
           PngChunk("IEND", "");
}

inline void PutLittleEndian(std::string& bytes, uint32_t value, int count = 4) {
    for (int i = 0; i < count; ++i)
        bytes.push_back(char((value >> (8 * i)) & 0xFF));
}

// A 24-bit BMP whose header declares width x height but which holds only 60 bytes of pixels.
inline std::string BmpLyingAboutItsSize(uint32_t width, uint32_t height) {
    std::string bmp = "BM";
    PutLittleEndian(bmp, 54 + 60);
    PutLittleEndian(bmp, 0);
    PutLittleEndian(bmp, 54);
    PutLittleEndian(bmp, 40);
    PutLittleEndian(bmp, width);
    PutLittleEndian(bmp, height);
    PutLittleEndian(bmp, 1, 2);
    PutLittleEndian(bmp, 24, 2);
    for (int i = 0; i < 6; ++i)
        PutLittleEndian(bmp, 0);
    return bmp + std::string(60, '\x40');
}

// A raw device icon: "HO", 4 free bytes, width, height, the pixel-byte count as given, then 96 pixel bytes of
// one palette index.
inline std::string RawIcon(uint32_t width, uint32_t height, uint32_t pixel_bytes, uint8_t index) {
    std::string raw = "HO";
    PutLittleEndian(raw, 0);
    PutLittleEndian(raw, width);
    PutLittleEndian(raw, height);
    PutLittleEndian(raw, pixel_bytes);
    return raw + std::string(96, char(index));
}

// Windows metafiles of width x height pixels (96 to the inch): a green rectangle on the left half and a red
// one on the right half, without outlines.
inline std::string RightHalfRedWmf(int width, int height) {
    const auto record = [](uint16_t function, std::initializer_list<uint16_t> words) {
        std::string bytes;
        PutLittleEndian(bytes, uint32_t(3 + words.size()));
        PutLittleEndian(bytes, function, 2);
        for (uint16_t word : words)
            PutLittleEndian(bytes, word, 2);
        return bytes;
    };
    const auto w = uint16_t(width), h = uint16_t(height);
    const std::string records =
        record(0x020B, {0, 0}) + record(0x020C, {h, w}) +  // window origin and extent
        record(0x02FC, {0, 0x00FF, 0x0000, 0}) +           // solid red brush
        record(0x012D, {0}) + record(0x02FA, {5, 0, 0, 0, 0}) + record(0x012D, {1}) +  // no pen
        record(0x041B, {h, w, 0, uint16_t(w / 2)}) +                                   // red rectangle
        record(0x02FC, {0, 0xFF00, 0x0000, 0}) + record(0x012D, {2}) +                 // green brush
        record(0x041B, {h, uint16_t(w / 2), 0, 0}) + record(0x0000, {});               // green rectangle, end
    std::string placeable;
    PutLittleEndian(placeable, 0x9AC6CDD7);
    for (uint16_t word :
         {uint16_t(0), uint16_t(0), uint16_t(0), w, h, uint16_t(96), uint16_t(0), uint16_t(0)})
        PutLittleEndian(placeable, word, 2);
    uint16_t checksum = 0;
    for (size_t at = 0; at < placeable.size(); at += 2)
        checksum ^= uint16_t(uint8_t(placeable[at]) | uint8_t(placeable[at + 1]) << 8);
    PutLittleEndian(placeable, checksum, 2);
    std::string header;
    for (uint16_t word : {uint16_t(1), uint16_t(9), uint16_t(0x0300)})
        PutLittleEndian(header, word, 2);
    PutLittleEndian(header, uint32_t((18 + records.size()) / 2));
    PutLittleEndian(header, 3, 2);  // objects
    PutLittleEndian(header, 8);     // longest record, in words
    PutLittleEndian(header, 0, 2);
    return placeable + header + records;
}

inline std::string RightHalfRedEmf(int width, int height) {
    const auto record = [](uint32_t type, std::initializer_list<uint32_t> values) {
        std::string bytes;
        PutLittleEndian(bytes, type);
        PutLittleEndian(bytes, uint32_t(8 + 4 * values.size()));
        for (uint32_t value : values)
            PutLittleEndian(bytes, value);
        return bytes;
    };
    const auto w = uint32_t(width), h = uint32_t(height);
    const std::string records = record(39, {1, 0, 0x000000FF, 0}) +                    // solid red brush
                                record(37, {1}) + record(37, {0x80000008}) +           // the brush, no pen
                                record(43, {w / 2, 0, w, h}) +                         // red rectangle
                                record(39, {2, 0, 0x0000FF00, 0}) + record(37, {2}) +  // green brush
                                record(43, {0, 0, w / 2, h}) +                         // green rectangle
                                record(14, {0, 16, 20});                               // end
    const uint32_t total = 88 + uint32_t(records.size());
    const std::string header = record(1, {0,
                                          0,
                                          w - 1,
                                          h - 1,  // bounds in pixels
                                          0,
                                          0,
                                          w * 2540 / 96,
                                          h * 2540 / 96,  // frame in 0.01 mm
                                          0x464D4520,
                                          0x10000,
                                          total,
                                          9,
                                          4,
                                          0,
                                          0,
                                          0,
                                          1024,
                                          768,
                                          320,
                                          240});
    return header + records;
}

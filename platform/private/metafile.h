// Windows metafiles (WMF and EMF) drawn into pictures, for the picture decoder (platform/picture.cpp).
// WMF is played by libwmf, EMF turned into SVG by libemf2svg and drawn by Qt's SVG renderer.
//
//     plat::SMetafileFrame frame;
//     if (plat::ReadMetafileFrame(bytes, frame)) {
//         QImage image = plat::DrawMetafile(bytes, frame.format, 296, 248, &why);
//     }
//
// Any thread (each call has its own player).
#pragma once

#include <QImage>

#include <string>
#include <string_view>

namespace plat {

// The kind of a metafile ("wmf" or "emf") and the size of its picture in pixels at 96 dots an inch.
struct SMetafileFrame {
    std::string format;
    int width_px = 0;
    int height_px = 0;
};

// False when the bytes are not a metafile, or one whose header cannot be read.
bool ReadMetafileFrame(std::string_view bytes, SMetafileFrame& frame);
// The metafile drawn into width x height pixels on a transparent ground; a null image with the reason
// when it cannot be drawn.
QImage DrawMetafile(std::string_view bytes, const std::string& format, int width, int height,
                    std::string* why);

}  // namespace plat

// Pictures with transparency through QImage.
#include "platform/picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/private/metafile.h"
#include "platform/private/qimage.h"

namespace plat {

struct CPicture::SImpl {
    QImage image;  // Format_ARGB32
};

CPicture::CPicture() : m_impl(std::make_unique<SImpl>()) {}
CPicture::~CPicture() = default;
CPicture::CPicture(const CPicture& other) : m_impl(std::make_unique<SImpl>(*other.m_impl)) {}
CPicture& CPicture::operator=(const CPicture& other) {
    if (this != &other) *m_impl = *other.m_impl;
    return *this;
}
CPicture::CPicture(CPicture&& other) noexcept : m_impl(std::make_unique<SImpl>()) {
    std::swap(m_impl->image, other.m_impl->image);
}
CPicture& CPicture::operator=(CPicture&& other) noexcept {
    std::swap(m_impl->image, other.m_impl->image);
    other.m_impl->image = QImage();
    return *this;
}

bool CPicture::IsEmpty() const {
    return m_impl->image.isNull();
}
int CPicture::GetWidth() const {
    return m_impl->image.width();
}
int CPicture::GetHeight() const {
    return m_impl->image.height();
}
uint32_t CPicture::GetArgb(int x, int y) const {
    if (!m_impl->image.valid(x, y)) return 0;
    return m_impl->image.pixel(x, y);
}

CPicture CPicture::Turned(int quarter_turns) const {
    CPicture turned;
    if (IsEmpty()) return turned;
    QTransform turn;
    turn.rotate(90.0 * (((quarter_turns % 4) + 4) % 4));
    turned.m_impl->image = m_impl->image.transformed(turn).convertToFormat(QImage::Format_ARGB32);
    return turned;
}

CPicture CPicture::PlacedInto(int width, int height, const RECT& into) const {
    CPicture placed;
    if (width <= 0 || height <= 0 || width > CSurface::MAX_SIDE || height > CSurface::MAX_SIDE) return placed;
    QImage canvas(width, height, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    const int drawn_width = into.right - into.left, drawn_height = into.bottom - into.top;
    if (!IsEmpty() && drawn_width > 0 && drawn_height > 0 && drawn_width <= CSurface::MAX_SIDE &&
        drawn_height <= CSurface::MAX_SIDE) {
        const QImage scaled =
            m_impl->image.scaled(drawn_width, drawn_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&canvas);
        painter.drawImage(into.left, into.top, scaled);
    }
    placed.m_impl->image = canvas.convertToFormat(QImage::Format_ARGB32);
    return placed;
}

bool CPicture::EncodePng(std::string& bytes, std::string* error) const {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (IsEmpty() || !writer.write(m_impl->image)) {
        if (error) *error = "Cannot encode the picture as PNG";
        return false;
    }
    bytes.assign(data.constData(), static_cast<size_t>(data.size()));
    return true;
}

void CPicture::DrawOnto(CSurface& target, int x, int y, int width, int height) const {
    if (IsEmpty() || width <= 0 || height <= 0 || width > CSurface::MAX_SIDE || height > CSurface::MAX_SIDE)
        return;
    const QImage scaled = m_impl->image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_ARGB32);
    const bool full_colour = target.GetFormat() == EPixelFormat::RGB_32;
    for (int row = std::max(0, -y); row < height && y + row < target.GetHeight(); ++row) {
        const auto* source = reinterpret_cast<const QRgb*>(scaled.constScanLine(row));
        for (int column = std::max(0, -x); column < width && x + column < target.GetWidth(); ++column) {
            const QRgb pixel = source[column];
            const int alpha = qAlpha(pixel);
            if (alpha == 0) continue;
            const COLORREF under = target.GetPixelColor(x + column, y + row);
            auto mix = [alpha](int over, int below) {
                return (over * alpha + below * (255 - alpha) + 127) / 255;
            };
            const COLORREF colour =
                MakeRgb(mix(qRed(pixel), GetRed(under)), mix(qGreen(pixel), GetGreen(under)),
                        mix(qBlue(pixel), GetBlue(under)));
            target.SetPixel(x + column, y + row, full_colour ? colour : FindNearestPaletteIndex(colour));
        }
    }
}

namespace {

// The longest side a metafile is drawn at when no size is asked for.
constexpr int MAX_DRAWN_METAFILE_SIDE = 1024;

std::string Lower(const QByteArray& bytes) {
    return bytes.toLower().toStdString();
}

// A JPEG whose last scan is not followed by its end marker was cut short: the decoder would fill the
// missing rows with grey and call it a picture. Inside scan data 0xFF is always followed by 0x00 or a
// restart marker, so the end marker cannot appear there by chance.
bool bJpegComplete(std::string_view bytes) {
    const size_t last_scan = bytes.rfind("\xFF\xDA");
    if (last_scan == std::string_view::npos) return false;
    return bytes.find("\xFF\xD9", last_scan + 2) != std::string_view::npos;
}

// An uncompressed BMP must hold every row its header declares; the decoder would otherwise fill a picture of
// any declared size from a few bytes.
bool bBmpHoldsItsPixels(std::string_view bytes) {
    if (bytes.size() < 30) return false;
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    const uint32_t header_bytes = u32(14);
    if (header_bytes < 40 || bytes.size() < 14 + size_t(header_bytes)) return true;  // the old core header
    const int64_t width = int32_t(u32(18));
    const int64_t height = int32_t(u32(22));
    const int bits = uint8_t(bytes[28]) | uint8_t(bytes[29]) << 8;
    const uint32_t compression = u32(30);
    if (compression != 0) return true;  // run-length data is checked by the decoder as it goes
    const int64_t pixels_at = u32(10);
    if (pixels_at > int64_t(bytes.size())) return false;
    // At most 2^31 x 65,535 bits a row: the row's bytes fit; the rows are counted by division, as their
    // product would not.
    const int64_t row_bytes = ((std::abs(width) * bits + 31) / 32) * 4;
    return row_bytes == 0 || std::abs(height) <= (int64_t(bytes.size()) - pixels_at) / row_bytes;
}

// A PNG's compressed data must be able to fill the rows its header declares: deflate packs at most about
// 1,032 bytes into one, so a few bytes claiming millions of pixels are refused before the decoder sets aside
// memory for them.
bool bPngDataCanFillItsRows(std::string_view bytes) {
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    if (bytes.size() < 33 || bytes.substr(12, 4) != "IHDR") return true;  // the decoder refuses it itself
    const uint64_t width = u32(16), height = u32(20);
    const int depth = uint8_t(bytes[24]);
    const int colour_type = uint8_t(bytes[25]);
    const int channels = colour_type == 2 ? 3 : colour_type == 4 ? 2 : colour_type == 6 ? 4 : 1;
    if (depth > 16) return false;  // no such PNG; also keeps a row's size well inside 64 bits
    const uint64_t row_bytes = 1 + (width * channels * depth + 7) / 8;
    uint64_t packed_bytes = 0;
    for (size_t at = 8; at + 8 <= bytes.size();) {
        const uint64_t length = u32(at);
        if (bytes.substr(at + 4, 4) == "IDAT") packed_bytes += length;
        at += 12 + length;
    }
    // The rows are counted by division: height times a row's bytes can pass 64 bits.
    return height <= (packed_bytes * 1032 + 1032) / row_bytes;
}

// A metafile is drawn at the size asked for (at least min_width x min_height, in its own proportions),
// else at its own size, its longer side at most MAX_DRAWN_METAFILE_SIDE.
QImage DrawMetafileToSize(std::string_view bytes, const std::string& what, const SPictureHeader& header,
                          int min_width, int min_height, std::string* error) {
    double scale = 1.0;
    if (min_width > 0 && min_height > 0)
        scale = std::max(double(min_width) / header.width_px, double(min_height) / header.height_px);
    scale = std::min(scale, double(MAX_DRAWN_METAFILE_SIDE) / std::max(header.width_px, header.height_px));
    const int width = std::max(1, int(std::ceil(header.width_px * scale)));
    const int height = std::max(1, int(std::ceil(header.height_px * scale)));
    std::string why;
    QImage image = DrawMetafile(bytes, header.format, width, height, &why);
    if (image.isNull() && error) *error = what + " cannot be read as a picture: " + why;
    return image;
}

}  // namespace

bool ReadPictureHeader(std::string_view bytes, const std::string& what, SPictureHeader& header,
                       std::string* error) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    if (SMetafileFrame frame; ReadMetafileFrame(bytes, frame)) {
        header = {frame.format, frame.width_px, frame.height_px};
        return true;
    }
    QImageReader reader(&buffer);
    if (bytes.empty() || !reader.canRead()) {
        if (error) *error = what + " cannot be read as a picture";
        return false;
    }
    header.format = Lower(reader.format());
    const QSize size = reader.size();
    header.width_px = size.isValid() ? size.width() : 0;
    header.height_px = size.isValid() ? size.height() : 0;
    return true;
}

bool DecodePicture(std::string_view bytes, const std::string& what, int min_width, int min_height,
                   CPicture& picture, std::string* error) {
    SPictureHeader header;
    if (!ReadPictureHeader(bytes, what, header, error)) return false;
    if (int64_t(header.width_px) * header.height_px > MAX_PICTURE_PIXELS) {
        if (error)
            *error = what + " is too large (" + std::to_string(header.width_px) + " x " +
                     std::to_string(header.height_px) + " pixels)";
        return false;
    }
    if (header.format == "wmf" || header.format == "emf") {
        QImage image = DrawMetafileToSize(bytes, what, header, min_width, min_height, error);
        if (image.isNull()) return false;
        picture.m_impl->image = image.convertToFormat(QImage::Format_ARGB32);
        return true;
    }
    if ((header.format == "jpeg" || header.format == "jpg") && !bJpegComplete(bytes)) {
        if (error) *error = what + " is incomplete (the file was cut short)";
        return false;
    }
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    if (!PngChunksFitFile(buffer) || (header.format == "bmp" && !bBmpHoldsItsPixels(bytes)) ||
        (header.format == "png" && !bPngDataCanFillItsRows(bytes))) {
        if (error) *error = what + " is damaged";
        return false;
    }
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    // Room for the largest picture allowed, 4 bytes a pixel, whatever the header claimed.
    reader.setAllocationLimit(int(MAX_PICTURE_PIXELS * 4 / (1 << 20)) + 1);
    if (header.width_px > 0 && header.height_px > 0 && min_width > 0 && min_height > 0) {
        const double scale =
            std::max(double(min_width) / header.width_px, double(min_height) / header.height_px);
        if (scale < 0.5)
            reader.setScaledSize(
                QSize(int(std::ceil(header.width_px * scale)), int(std::ceil(header.height_px * scale))));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (error) *error = what + " cannot be read as a picture: " + reader.errorString().toStdString();
        return false;
    }
    picture.m_impl->image = image.convertToFormat(QImage::Format_ARGB32);
    return true;
}

}  // namespace plat

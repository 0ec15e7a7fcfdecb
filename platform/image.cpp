// Picture files through QImage.
#include "platform/image.h"

#include "platform/files.h"
#include "platform/private/qimage.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>

namespace plat {

// QImage::Format_RGBX8888 keeps the bytes R, G, B, X: on a little-endian machine a pixel read as a
// 32-bit word is a COLORREF.
CSurface SurfaceFromImage(const QImage& image, COLORREF background) {
    QImage flat(image.size(), QImage::Format_RGBX8888);
    // Filling first and drawing the picture over it lets the background show through transparent
    // and half-transparent pixels.
    flat.fill(QColor(GetRed(background), GetGreen(background), GetBlue(background)));
    {
        // The inner block ends the painter before the pixels of flat are read.
        QPainter painter(&flat);
        painter.drawImage(0, 0, image);
    }
    // The surface may come out empty when it cannot take the size. The loops then do nothing, and
    // ReadPicture checks for this case.
    CSurface surface(flat.width(), flat.height(), EPixelFormat::RGB_32);
    for (int y = 0; y < surface.GetHeight(); ++y) {
        const uchar* bytes = flat.constScanLine(y);
        uint32_t* row = surface.GetRow(y);
        for (int x = 0; x < surface.GetWidth(); ++x) {
            row[x] = MakeRgb(bytes[4 * x], bytes[4 * x + 1], bytes[4 * x + 2]);
        }
    }
    return surface;
}

QImage ImageFromSurface(const CSurface& surface) {
    QImage image(surface.GetWidth(), surface.GetHeight(), QImage::Format_RGB888);
    for (int y = 0; y < surface.GetHeight(); ++y) {
        // Each row is fetched by its own pointer because QImage pads rows to 4 bytes: 5 pixels
        // take 15 bytes but occupy 16.
        uchar* bytes = image.scanLine(y);
        for (int x = 0; x < surface.GetWidth(); ++x) {
            COLORREF colour = surface.GetPixelColor(x, y);
            bytes[3 * x] = static_cast<uchar>(GetRed(colour));
            bytes[3 * x + 1] = static_cast<uchar>(GetGreen(colour));
            bytes[3 * x + 2] = static_cast<uchar>(GetBlue(colour));
        }
    }
    return image;
}

// Walks the chunk headers of a PNG without decoding it. False means that a chunk declares more
// bytes than the device has left; data that is no PNG, or a device that cannot seek, passes
// unchecked.
bool PngChunksFitFile(QIODevice& device) {
    static const QByteArray SIGNATURE("\x89PNG\r\n\x1a\n", 8);
    if (device.isSequential() || device.peek(8) != SIGNATURE) return true;
    const qint64 start = device.pos();
    qint64 at = start + 8;
    bool fits = true;
    while (fits && device.seek(at)) {
        const QByteArray header = device.read(8);
        if (header.size() < 8) break;  // the decoder reports a file cut short itself
        // The length is stored with its high byte first. The casts to uchar stop a byte above 127
        // from being widened as a negative number.
        const quint32 length = quint32(uchar(header[0])) << 24 | quint32(uchar(header[1])) << 16 |
                               quint32(uchar(header[2])) << 8 | quint32(uchar(header[3]));
        // Behind the 8 header bytes come the data and a 4-byte checksum. For a first chunk of
        // length 13 at offset 8, 17 bytes must remain after offset 16, and the next chunk starts
        // at 8 + 12 + 13 = 33. The sums are 64-bit, so a length near the 32-bit limit cannot wrap.
        fits = qint64(length) + 4 <= device.size() - (at + 8);
        if (header.mid(4, 4) == "IEND") break;
        at += 12 + qint64(length);
    }
    // The decoder reads from the same device afterwards and needs the old position back.
    device.seek(start);
    return fits;
}

namespace {

bool ReadPicture(QImageReader& reader, const std::string& what, CSurface& picture, std::string* error,
                 COLORREF background) {
    if (reader.device() && !PngChunksFitFile(*reader.device())) {
        if (error) *error = "The picture " + what + " is damaged";
        return false;
    }
    // A size the surface cannot take is refused before the decoder fills memory with it.
    const QSize declared = reader.size();
    // A format that does not tell its size in advance reports -1 x -1 and passes here; the check
    // for an empty surface after decoding covers it.
    if (declared.width() > CSurface::MAX_SIDE || declared.height() > CSurface::MAX_SIDE) {
        if (error) *error = "The picture " + what + " is too large";
        return false;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        if (error) *error = "Cannot read the picture " + what + ": " + reader.errorString().toStdString();
        return false;
    }
    CSurface surface = SurfaceFromImage(image, background);
    if (surface.IsEmpty()) {
        if (error) *error = "The picture " + what + " is too large";
        return false;
    }
    // The caller's picture is touched only after every step has succeeded.
    picture = std::move(surface);
    return true;
}

bool WriteImage(const QImage& image, const std::string& path, const char* format, std::string* error,
                int quality = -1) {
    QImageWriter writer(QString::fromStdString(path), format);
    writer.setQuality(quality);
    if (writer.write(image)) return true;
    if (error) *error = "Cannot save " + path + ": " + writer.errorString().toStdString();
    return false;
}

}  // namespace

bool LoadPicture(const std::string& path, CSurface& picture, std::string* error, COLORREF background) {
    QFile file;
    // A file that cannot be opened (or is no regular file) is reported by the reader.
    const int fd = OpenRegularFileDescriptor(path);
    if (fd >= 0) file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    // The reader keeps a pointer to file, so file is declared first and outlives it. The same
    // order matters for the buffers in the functions below.
    QImageReader reader(&file);
    // The content decides the format, so a JPEG named .png still loads.
    reader.setDecideFormatFromContent(true);
    return ReadPicture(reader, path, picture, error, background);
}

bool LoadPictureFromMemory(std::string_view bytes, CSurface& picture, std::string* error,
                           COLORREF background) {
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return ReadPicture(reader, "in memory", picture, error, background);
}

CSurface ScaleSurface(const CSurface& source, int width, int height) {
    if (width <= 0 || height <= 0 || source.IsEmpty()) return CSurface();
    QImage scaled =
        ImageFromSurface(source).scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The image made from a surface has no alpha, so the background colour passed here does not
    // show.
    return SurfaceFromImage(scaled, 0xFFFFFF);
}

CSurface RotateSurface(const CSurface& source, int quarter_turns) {
    if (source.IsEmpty()) return CSurface();
    QTransform turn;
    // Brings any count into 0..3, negative ones too: -1 becomes (-1 + 4) % 4 = 3, a turn of 270
    // degrees, and 7 also becomes 3. Odd counts swap width and height.
    turn.rotate(90.0 * (((quarter_turns % 4) + 4) % 4));
    return SurfaceFromImage(ImageFromSurface(source).transformed(turn), 0xFFFFFF);
}

bool SaveBmp(const CSurface& surface, const std::string& path, std::string* error) {
    return WriteImage(ImageFromSurface(surface), path, "bmp", error);
}

bool SavePicture(const CSurface& surface, const std::string& path, std::string* error, int quality) {
    // Only the part after the last dot counts, in any case: "scan.v2.JPG" is saved as JPEG.
    QString suffix = QFileInfo(QString::fromStdString(path)).suffix().toLower();
    const char* format = suffix == "bmp"                         ? "bmp"
                         : suffix == "png"                       ? "png"
                         : (suffix == "jpg" || suffix == "jpeg") ? "jpg"
                                                                 : nullptr;
    if (!format) {
        if (error) *error = "Unknown picture format: " + path;
        return false;
    }
    return WriteImage(ImageFromSurface(surface), path, format, error, quality);
}

bool EncodePicture(const CSurface& surface, const char* format, std::string& bytes, std::string* error,
                   int quality) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    // An empty surface is refused before any conversion. On failure bytes keeps its old content,
    // because the encoder writes into data.
    if (surface.IsEmpty() || !writer.write(ImageFromSurface(surface))) {
        if (error) *error = std::string("Cannot encode the picture as ") + format;
        return false;
    }
    // Copied with an explicit size, since encoded pictures contain zero bytes.
    bytes.assign(data.constData(), static_cast<size_t>(data.size()));
    return true;
}

}  // namespace plat

// Windows metafiles drawn into pictures (see platform/private/metafile.h).
#include "platform/private/metafile.h"

#include <QByteArray>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/gd.h>

namespace plat {

namespace {

constexpr uint32_t PLACEABLE_WMF_KEY = 0x9AC6CDD7;
constexpr uint32_t EMF_SIGNATURE = 0x464D4520;  // " EMF"
constexpr uint32_t EMR_HEADER = 1;
// The header reads in this file end at byte 43, so a view of at least this size is long enough for
// each of them.
constexpr size_t EMF_HEADER_BYTES = 88;
constexpr size_t WMF_HEADER_BYTES = 18;
constexpr double DOTS_PER_INCH = 96.0;
constexpr double HUNDREDTHS_OF_MM_PER_INCH = 2540.0;
// The largest side a metafile is drawn at: its pictures become icons of a few hundred pixels.
constexpr int MAX_DRAWN_SIDE = 4096;

// Reads four little-endian bytes without a bounds check, so the caller must know that at + 4 lies
// within the view. Each byte passes through uint8_t first, because a signed char of 0x80 or more
// would spread its sign over the higher bytes. For example, 20 45 4D 46 gives 0x464D4520.
uint32_t Le32(std::string_view bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}
uint16_t Le16(std::string_view bytes, size_t at) {
    return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
}

bool bIsEmf(std::string_view bytes) {
    return bytes.size() >= EMF_HEADER_BYTES && Le32(bytes, 0) == EMR_HEADER &&
           Le32(bytes, 40) == EMF_SIGNATURE;
}

// A placeable metafile, or a plain one whose header says memory or disk metafile, 9 words, version 1 or 3.
bool bIsWmf(std::string_view bytes) {
    // The key alone decides here; whether the records behind it are usable shows only when the
    // player scans them. The length test must come first, as Le32 does not check.
    if (bytes.size() >= 4 && Le32(bytes, 0) == PLACEABLE_WMF_KEY) return true;
    if (bytes.size() < WMF_HEADER_BYTES) return false;
    const uint16_t type = Le16(bytes, 0), words = Le16(bytes, 2), version = Le16(bytes, 4);
    return (type == 1 || type == 2) && words == 9 && (version == 0x0100 || version == 0x0300);
}

// One libwmf player over a copy of the bytes, drawing into a gd picture; its errors are not printed.
class CWmfPlayer {
public:
    // The player reads from m_bytes for as long as it is open, so the copy must live as long as
    // m_api and never change after this.
    explicit CWmfPlayer(std::string_view bytes) : m_bytes(bytes) {
        wmfAPI_Options options{};
        options.function = wmf_gd_function;
        const unsigned long flags =
            WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        // A failed creation can still hand back an object. It is destroyed here and the pointer
        // cleared, so that the destructor does not destroy it again and bIsReady answers false.
        if (wmf_api_create(&m_api, flags, &options) != wmf_E_None) {
            if (m_api) wmf_api_destroy(m_api);
            m_api = nullptr;
            return;
        }
        m_open = wmf_mem_open(m_api, reinterpret_cast<unsigned char*>(m_bytes.data()),
                              long(m_bytes.size())) == wmf_E_None;
        // The scan walks the records to find the bounds that Draw later plays into. A file that
        // opens but does not scan counts as not ready.
        m_open = m_open && wmf_scan(m_api, 0, &m_bounds) == wmf_E_None;
    }
    ~CWmfPlayer() {
        if (!m_api) return;
        // The stream belongs to the player, so it is closed before the player is destroyed.
        if (m_open) wmf_mem_close(m_api);
        wmf_api_destroy(m_api);
    }
    // A copy would share m_api, and both destructors would destroy it.
    CWmfPlayer(const CWmfPlayer&) = delete;
    CWmfPlayer& operator=(const CWmfPlayer&) = delete;

    bool bIsReady() const { return m_api && m_open; }
    bool Size(int* width, int* height) {
        unsigned int w = 0, h = 0;
        // On this failure the outputs stay untouched; a zero size, in contrast, is written out
        // before the method answers false.
        if (!bIsReady() || wmf_display_size(m_api, &w, &h, DOTS_PER_INCH, DOTS_PER_INCH) != wmf_E_None)
            return false;
        *width = int(w), *height = int(h);
        return w > 0 && h > 0;
    }
    // Played into a PNG handed to a sink: an image kept by the player (gd_image) could not be freed, its
    // library exports no way to.
    QImage Draw(int width, int height) {
        if (!bIsReady()) return {};
        // This is the gd device's own state inside the player, made when the player was created
        // with wmf_gd_function; it is set up here but not owned.
        wmf_gd_t* device = WMF_GD_GetData(m_api);
        // PNG output depends on how the library was built; without it there is nothing to collect
        // and the image is null.
        if (!(device->flags & WMF_GD_SUPPORTS_PNG)) return {};
        std::string png;
        device->type = wmf_gd_png;
        device->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;  // to the sink below
        device->bbox = m_bounds;
        device->width = unsigned(width);
        device->height = unsigned(height);
        device->sink.context = &png;
        // A lambda without captures converts to the C callback the library wants, so the string
        // travels through context. A negative length is raised to 0, since as size_t it would
        // become huge.
        device->sink.function = [](void* context, char* buffer, int length) {
            static_cast<std::string*>(context)->append(buffer, size_t(std::max(length, 0)));
            return length;
        };
        if (wmf_play(m_api, 0, &m_bounds) != wmf_E_None || png.empty()) return {};
        QImage image;
        image.loadFromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
        // A PNG that fails to load leaves a null image, which stays null through the conversion
        // and reaches the caller as the failure.
        return image.convertToFormat(QImage::Format_ARGB32);
    }

private:
    std::string m_bytes;
    wmfAPI* m_api = nullptr;
    bool m_open = false;
    wmfD_Rect m_bounds{};
};

// Turns the records into SVG text and lets Qt render that into a picture of the asked size. A null
// image means failure, with the reason in why when it is given.
QImage DrawEmf(std::string_view bytes, int width, int height, std::string* why) {
    // The converter takes a mutable buffer, so it works on a copy and not on the caller's view.
    std::string contents(bytes);
    char name_space[] = "";
    generatorOptions options{};
    options.nameSpace = name_space;
    options.emfplus = true;
    options.svgDelimiter = true;
    options.imgWidth = width;
    options.imgHeight = height;
    char* svg = nullptr;
    size_t svg_length = 0;
    const int converted = emf2svg(contents.data(), contents.size(), &svg, &svg_length, &options);
    // The converter allocates the text with malloc. Taking ownership before the checks frees it on
    // every return below.
    const std::unique_ptr<char, decltype(&std::free)> owned(svg, &std::free);
    if (!converted || !svg) {
        if (why) *why = "its drawing records cannot be read";
        return {};
    }
    QSvgRenderer renderer(QByteArray(svg, qsizetype(svg_length)));
    if (!renderer.isValid()) {
        if (why) *why = "its drawing cannot be shown";
        return {};
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so they are cleared before anything is painted over
    // them.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // Painting must end before the picture is converted.
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

bool ReadMetafileFrame(std::string_view bytes, SMetafileFrame& frame) {
    if (bIsEmf(bytes)) {
        // Frame edges are signed hundredths of a millimetre, subtracted as doubles so that extreme
        // values cannot overflow. A width of 2540 gives 96 + 0.5, cut to 96 pixels; a width of 13
        // gives 0.99, cut to 0, and the frame is refused.
        const auto frame_side = [&](size_t low, size_t high) {
            const double hundredths = double(int32_t(Le32(bytes, high))) - double(int32_t(Le32(bytes, low)));
            return int(hundredths * DOTS_PER_INCH / HUNDREDTHS_OF_MM_PER_INCH + 0.5);
        };
        frame.format = "emf";
        frame.width_px = frame_side(24, 32);
        frame.height_px = frame_side(28, 36);
        return frame.width_px > 0 && frame.height_px > 0;
    }
    if (!bIsWmf(bytes)) return false;
    CWmfPlayer player(bytes);
    // The format is set before the size is known, so it can be filled in even when the answer is
    // false.
    frame.format = "wmf";
    return player.Size(&frame.width_px, &frame.height_px);
}

QImage DrawMetafile(std::string_view bytes, const std::string& format, int width, int height,
                    std::string* why) {
    // Checked before anything is allocated: at the limit, one 32-bit picture already takes 4096 *
    // 4096 * 4 bytes, or 64 MB.
    if (width < 1 || height < 1 || width > MAX_DRAWN_SIDE || height > MAX_DRAWN_SIDE) {
        if (why) *why = "its size cannot be drawn";
        return {};
    }
    // Any format other than "emf" goes to the WMF player; bytes it cannot open come back as a null
    // image.
    if (format == "emf") return DrawEmf(bytes, width, height, why);
    QImage image = CWmfPlayer(bytes).Draw(width, height);
    if (image.isNull() && why) *why = "its drawing records cannot be read";
    return image;
}

}  // namespace plat

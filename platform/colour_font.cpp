/*
 * Draws text in a font loaded from a file and returns it as a picture of a requested size on
 * white. Load must succeed first, as it sets both the font used for drawing and the raw font that
 * answers whether a character is present. Rendering draws on a large transparent canvas, crops to
 * the visible pixels, scales them into the margins and copies the result into a surface.
 */
#include "platform/colour_font.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <algorithm>

namespace plat {

namespace {

constexpr int CANVAS_PIXELS = 400;  // room for the widest sequences

// Finds the smallest rectangle holding every pixel that is not fully transparent. If there is
// none, right keeps its start value of -1 and a null image is returned.
QImage CropToInk(const QImage& image) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return QImage();
    return image.copy(left, top, right - left + 1, bottom - top + 1);
}

}  // namespace

struct CColourFont::SState {
    QFont font;
    QRawFont raw;
};

CColourFont::CColourFont() : m_state(std::make_unique<SState>()) {}
CColourFont::~CColourFont() = default;

bool CColourFont::Load(const std::string& font_file, int pixel_size, std::string* error) {
    const int font_id = QFontDatabase::addApplicationFont(QString::fromStdString(font_file));
    if (font_id < 0) {
        if (error != nullptr) *error = "cannot load the font " + font_file;
        return false;
    }
    m_state->font = QFont(QFontDatabase::applicationFontFamilies(font_id).value(0));
    m_state->font.setPixelSize(pixel_size);
    // Keeps Qt from borrowing missing characters from other fonts, so that drawing agrees with
    // what Supports reports.
    m_state->font.setStyleStrategy(QFont::NoFontMerging);
    m_state->raw = QRawFont::fromFont(m_state->font);
    return true;
}

bool CColourFont::Supports(char32_t code) const {
    return m_state->raw.supportsCharacter(static_cast<uint>(code));
}

CSurface CColourFont::RenderFitted(const std::u32string& text, int width_px, int height_px,
                                   int margin_px) const {
    QImage canvas(CANVAS_PIXELS, CANVAS_PIXELS, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setFont(m_state->font);
    painter.drawText(canvas.rect(), Qt::AlignCenter,
                     QString::fromUcs4(text.data(), static_cast<int>(text.size())));
    painter.end();
    const QImage ink = CropToInk(canvas);
    // Text that leaves no ink, such as spaces, yields an empty 0 by 0 surface instead of a white
    // picture.
    if (ink.isNull()) return CSurface(0, 0, EPixelFormat::RGB_32);

    // The proportions are kept, so one side may fall short of its box: ink of 120 by 60 in a 32 by
    // 32 picture with margin 2 becomes 28 by 14, drawn at (2, 9).
    const QImage scaled = ink.scaled(width_px - 2 * margin_px, height_px - 2 * margin_px, Qt::KeepAspectRatio,
                                     Qt::SmoothTransformation);
    QImage picture(width_px, height_px, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter fitter(&picture);
    fitter.drawImage((width_px - scaled.width()) / 2, (height_px - scaled.height()) / 2, scaled);
    fitter.end();

    CSurface surface(width_px, height_px, EPixelFormat::RGB_32);
    for (int y = 0; y < height_px; ++y)
        for (int x = 0; x < width_px; ++x) {
            const QRgb rgb = picture.pixel(x, y);
            surface.SetPixel(x, y, MakeRgb(qRed(rgb), qGreen(rgb), qBlue(rgb)));
        }
    return surface;
}

}  // namespace plat

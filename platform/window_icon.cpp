// The program's icon: a blue tile with a speech bubble holding six icon keys. data/icons/zeph.svg is the
// same drawing for the desktop; keep the two alike.
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

#include "platform/private/window_qt.h"

namespace plat {
namespace {

// Side of the square grid that DrawIcon's coordinates live in; at size 64 the painter scales by
// 0.25, so the 40-unit keys come out 10 pixels wide.
constexpr double DESIGN_SIZE = 256.0;

void DrawIcon(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x25, 0x63, 0xEB));
    painter.drawRoundedRect(QRectF(8, 8, 240, 240), 48, 48);

    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(40, 48, 176, 128), 28, 28);
    QPainterPath tail;
    tail.moveTo(72, 170);
    tail.lineTo(60, 214);
    tail.lineTo(116, 170);
    tail.closeSubpath();
    painter.setBrush(Qt::white);
    // The tail starts at y 170, inside the bubble that ends at 176. Uniting the two shapes removes
    // that overlap, which the path's default odd-even fill would otherwise leave as a hole.
    painter.drawPath(bubble.united(tail));

    const std::array<QColor, 6> key_colours = {QColor(0xEF, 0x44, 0x44), QColor(0xF5, 0x9E, 0x0B),
                                               QColor(0x10, 0xB9, 0x81), QColor(0x3B, 0x82, 0xF6),
                                               QColor(0x8B, 0x5C, 0xF6), QColor(0xEC, 0x48, 0x99)};
    for (size_t i = 0; i < key_colours.size(); ++i) {
        painter.setBrush(key_colours[i]);
        // Three keys to a row, 40 wide with gaps of 12: key 4 has column 1 and row 1, so it lands
        // at (108, 116).
        const double x = 56 + double(i % 3) * 52;
        const double y = 64 + double(i / 3) * 52;
        painter.drawRoundedRect(QRectF(x, y, 40, 40), 8, 8);
    }
}

}  // namespace

QIcon MakeApplicationIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.scale(size / DESIGN_SIZE, size / DESIGN_SIZE);
        DrawIcon(painter);
        // Painting must be finished before the image is turned into a pixmap.
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace plat

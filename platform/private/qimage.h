// Surfaces to and from QImage, for the platform files that hand pictures to Qt.
#pragma once

#include <QImage>

#include "platform/gdi.h"

namespace plat {

// The image laid on `background` (its transparent parts take that colour).
CSurface SurfaceFromImage(const QImage& image, COLORREF background);
QImage ImageFromSurface(const CSurface& surface);

}  // namespace plat

// Surfaces to and from QImage, for the platform files that hand pictures to Qt.
#pragma once

#include <QIODevice>
#include <QImage>

#include "platform/gdi.h"

namespace plat {

// The image laid on `background` (its transparent parts take that colour).
CSurface SurfaceFromImage(const QImage& image, COLORREF background);
QImage ImageFromSurface(const CSurface& surface);

// False for a PNG file with a chunk that claims more bytes than the file holds: the decoder would take
// such a length at its word (a few damaged bytes could make it fill a gigabyte). Other files pass.
bool PngChunksFitFile(QIODevice& device);

}  // namespace plat

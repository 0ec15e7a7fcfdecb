// Inside the PC tools: a key picture as an image for the Qt windows (pctools/keypicture.cpp).
#pragma once

#include <QImage>

#include "pctools/keypicture.h"

QImage KeyPictureImage(const KeyDef& key, const SKeyPictureStyle& style);
// An icon of the icon store at its middle size (74 x 62) on a palette colour.
QImage IconPreviewImage(const char* iconName, int paletteIndex);
QImage SurfaceImage(const plat::CSurface& surface);

// Inside the PC tools: a key picture as an image for the Qt windows (pctools/keypicture.cpp).
#pragma once

#include <QImage>

#include "pctools/keypicture.h"

QImage KeyPictureImage(const KeyDef& key, const SKeyPictureStyle& style);

// The system clipboard through Qt.
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "platform/private/qimage.h"

namespace plat {

bool SetClipboardPicture(const CSurface& picture) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard || picture.IsEmpty()) return false;
    clipboard->setImage(ImageFromSurface(picture));
    return true;
}

bool GetClipboardPicture(CSurface& picture) {
    picture = CSurface();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    const QImage image = clipboard->image();
    if (image.isNull()) return false;
    picture = SurfaceFromImage(image, 0xFFFFFF);
    return !picture.IsEmpty();
}

}  // namespace plat

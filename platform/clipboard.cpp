// The system clipboard through Qt.
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QString>

#include "platform/app.h"
#include "platform/private/qimage.h"
#include "platform/text.h"

namespace plat {
namespace {

// The clipboard of a process without a platform application.
std::string process_clipboard;
// Tells a text that was set to empty from one never set: reading succeeds for the first and fails
// for the second.
bool process_clipboard_set = false;

QClipboard* SystemClipboard() {
    return HasPlatformApp() ? QGuiApplication::clipboard() : nullptr;
}

}  // namespace

bool SetClipboardUtf8(std::string_view utf8) {
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard) {
        process_clipboard.assign(utf8);
        process_clipboard_set = true;
        return true;
    }
    // The length is passed along because a string_view need not end in a zero byte.
    clipboard->setText(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    return true;
}

bool GetClipboardUtf8(std::string& utf8) {
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard) {
        utf8 = process_clipboard;
        return process_clipboard_set;
    }
    const QString text = clipboard->text();
    // A null string means the clipboard has no text; an empty string that is not null still counts
    // as text and returns true.
    if (text.isNull()) return false;
    const QByteArray bytes = text.toUtf8();
    utf8.assign(bytes.constData(), size_t(bytes.size()));
    return true;
}

bool SetClipboardText(std::string_view cp1252) {
    return SetClipboardUtf8(Cp1252ToUtf8(cp1252));
}

bool GetClipboardText(std::string& cp1252) {
    std::string utf8;
    // On failure the caller's string is left untouched.
    if (!GetClipboardUtf8(utf8)) return false;
    cp1252 = Utf8ToCp1252(utf8);
    return true;
}

bool SetClipboardPicture(const CSurface& picture) {
    QClipboard* clipboard = SystemClipboard();
    // An empty picture is refused before the clipboard is touched, so its present content
    // survives.
    if (!clipboard || picture.IsEmpty()) return false;
    clipboard->setImage(ImageFromSurface(picture));
    return true;
}

bool GetClipboardPicture(CSurface& picture) {
    // Emptied first, so that no failure path leaves the caller with an old picture.
    picture = CSurface();
    QClipboard* clipboard = SystemClipboard();
    if (!clipboard) return false;
    const QImage image = clipboard->image();
    if (image.isNull()) return false;
    picture = SurfaceFromImage(image, 0xFFFFFF);
    return !picture.IsEmpty();
}

}  // namespace plat

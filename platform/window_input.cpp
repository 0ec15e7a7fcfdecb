/*
 * Builds Qt events from scripted calls and hands them straight to a widget with sendEvent, so the
 * handlers have run when the call returns. Keys and text look up their receiver through KeyTarget,
 * while mouse and wheel events go to the screen widget itself. The calls that take device pixels
 * multiply by the current zoom first; the Inject calls take window pixels as they are. A true
 * result mostly means that the event was delivered, not that the widget made use of it.
 */
#include "platform/window_input.h"

#include <QApplication>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>

#include "platform/private/window_qt.h"
#include "platform/window.h"

namespace plat {
namespace {

// The text a US keyboard produces for the key (empty for keys without text).
QString GetKeyText(int key, Qt::KeyboardModifiers modifiers) {
    const bool shift = modifiers & Qt::ShiftModifier;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Ctrl with a letter gives the control character, whether or not Shift is held: Ctrl+C is
        // 3.
        if (modifiers & Qt::ControlModifier) return QString(QChar(key - Qt::Key_A + 1));
        return QString(QChar(shift ? key : key - Qt::Key_A + 'a'));
    }
    switch (key) {
        case Qt::Key_Space:
            return " ";
        case Qt::Key_Return:
            return "\r";
        case Qt::Key_Enter:
            return "\r";
        case Qt::Key_Backspace:
            return "\b";
        case Qt::Key_Escape:
            return "\x1b";
        case Qt::Key_Tab:
            return "\t";
        case Qt::Key_Delete:
            return "\x7f";
        default:
            break;
    }
    // Qt's codes for the printable ASCII keys equal the characters themselves. Function and arrow
    // keys lie far above this range and so carry no text.
    if (key > 0x20 && key < 0x7F) return QString(QChar(key));
    return {};
}

// Where a key goes: to an open menu, else to the widget of the main window that holds the keys (the
// device screen unless, say, a document on it has them).
QWidget* KeyTarget() {
    QWidget* screen = GetScreenWidget();
    if (screen == nullptr) return nullptr;
    if (QWidget* popup = QApplication::activePopupWidget()) return popup;
    // Asks the window for its own focus widget, not the application, which has none while the
    // window is inactive. Keys therefore still arrive after TurnToAnotherWindow.
    QWidget* holder = screen->window()->focusWidget();
    return holder != nullptr && holder->isVisible() ? holder : screen;
}

bool SendKey(std::string_view key_name, QEvent::Type type) {
    QWidget* target = KeyTarget();
    const QKeySequence sequence =
        QKeySequence::fromString(QString::fromUtf8(key_name.data(), qsizetype(key_name.size())));
    // An empty name parses to no key and a list such as "A, B" to two; both are refused, because
    // one event can carry just one combination.
    if (target == nullptr || sequence.count() != 1) return false;
    const QKeyCombination combination = sequence[0];
    const int key = combination.key();
    if (key == Qt::Key_unknown) return false;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QKeyEvent event(type, key, modifiers, GetKeyText(key, modifiers));
    QCoreApplication::sendEvent(target, &event);
    return true;
}

bool SendMouse(QEvent::Type type, double window_x, double window_y, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QWidget* screen = GetScreenWidget();
    if (screen == nullptr) return false;
    const QPointF local(window_x, window_y);
    QMouseEvent event(type, local, screen->mapToGlobal(local), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(screen, &event);
    return true;
}

}  // namespace

bool InjectMouseButton(double window_x, double window_y, bool right_button, bool down) {
    const Qt::MouseButton button = right_button ? Qt::RightButton : Qt::LeftButton;
    // Qt's held-buttons value describes the state after the event, so a press includes its own
    // button and a release does not.
    return SendMouse(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, window_x, window_y, button,
                     down ? Qt::MouseButtons(button) : Qt::MouseButtons(Qt::NoButton));
}

bool InjectMouseMove(double window_x, double window_y, bool left_button_held) {
    // A move is caused by no button; one being dragged shows up just in the held set.
    return SendMouse(QEvent::MouseMove, window_x, window_y, Qt::NoButton,
                     left_button_held ? Qt::MouseButtons(Qt::LeftButton) : Qt::MouseButtons(Qt::NoButton));
}

bool TurnWheelAt(int device_x, int device_y, int notches) {
    QWidget* screen = GetScreenWidget();
    if (screen == nullptr) return false;
    const int zoom = GetWindowZoom();
    // Aims at the middle of the pixel's block. Device pixel 100 at zoom 2 covers 200 to 201 and
    // gives 201, which divides back to 100.
    const QPointF local((device_x + 0.5) * zoom, (device_y + 0.5) * zoom);
    // Qt counts the turn in eighths of a degree, 120 for a usual notch, which is the same unit as
    // WHEEL_DELTA. The empty point is the pixel delta, left unset.
    QWheelEvent event(local, screen->mapToGlobal(local), QPoint(), QPoint(0, notches * 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(screen, &event);
    return true;
}

bool ClickScreenAt(int device_x, int device_y) {
    const int zoom = GetWindowZoom();
    const double x = (device_x + 0.5) * zoom;
    const double y = (device_y + 0.5) * zoom;
    return InjectMouseButton(x, y, false, true) && InjectMouseButton(x, y, false, false);
}

bool KeyDown(std::string_view key_name) {
    return SendKey(key_name, QEvent::KeyPress);
}

bool KeyUp(std::string_view key_name) {
    return SendKey(key_name, QEvent::KeyRelease);
}

bool PressKey(std::string_view key_name) {
    // The release looks up its receiver afresh, so if the press opens or closes a menu, the two
    // halves can go to different widgets.
    return KeyDown(key_name) && KeyUp(key_name);
}

bool TypeText(std::string_view utf8) {
    QWidget* target = KeyTarget();
    if (target == nullptr) return false;
    QInputMethodEvent event;
    // Committed text arrives without key events, so characters that have no key on a US keyboard
    // can be typed too.
    event.setCommitString(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
    QCoreApplication::sendEvent(target, &event);
    return true;
}

bool ClickCloseBox() {
    QWidget* screen = GetScreenWidget();
    if (screen == nullptr) return false;
    screen->window()->close();  // the window refuses and posts WM_CLOSE
    return true;
}

bool TurnToAnotherWindow() {
    QWidget* screen = GetScreenWidget();
    if (screen == nullptr) return false;
    // Owned by the main window, so it goes with it.
    auto* other = new QWidget(screen->window(), Qt::Window);
    // Closing also deletes the window, so the failure path below leaves nothing behind.
    other->setAttribute(Qt::WA_DeleteOnClose);
    other->show();
    other->activateWindow();
    // Activation is reported through the event queue, so events have to be processed before asking
    // which window is active.
    QCoreApplication::processEvents();
    if (QApplication::activeWindow() == other) return true;
    other->close();
    return false;
}

bool ReadShownPixel(int device_x, int device_y, uint32_t* colour) {
    QWidget* screen = GetScreenWidget();
    if (screen == nullptr || screen->screen() == nullptr) return false;
    const int zoom = GetWindowZoom();
    // The grab is taken from the whole window, so the point is moved by the screen widget's offset
    // in it, such as the menu bar's height.
    const QPoint origin = screen->mapTo(screen->window(), QPoint(device_x * zoom, device_y * zoom));
    const QImage shown =
        screen->screen()->grabWindow(screen->window()->winId(), origin.x(), origin.y(), 1, 1).toImage();
    if (shown.isNull()) return false;
    // QRgb holds red in its high colour byte, the result holds it in the low one: 0xFF2563EB
    // becomes 0x00EB6325.
    const QRgb pixel = shown.pixel(0, 0);
    *colour = uint32_t(qRed(pixel)) | uint32_t(qGreen(pixel)) << 8 | uint32_t(qBlue(pixel)) << 16;
    return true;
}

}  // namespace plat

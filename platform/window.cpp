/*
 * Shows a device screen, held in a memory surface, in a Qt window and turns Qt input into
 * Windows-style messages. Changed parts are marked in a shared dirty region, whose notifier queues
 * a repaint to the main thread; painting then copies the pixels under the caller's lock, adds the
 * pointer and enlarges them by the window zoom. Mouse positions go the other way, divided by the
 * same zoom before they are sent. The surface and its lock functions are borrowed and are
 * forgotten when the window is destroyed, so they must be set again for a new window. Dark state,
 * pointer and zoom are kept apart from the window and outlive it.
 */
#include "platform/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>
#include <QPolygonF>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "platform/app.h"
#include "platform/gdi.h"
#include "platform/gdi_dirty.h"
#include "platform/log.h"
#include "platform/menubar.h"
#include "platform/msgpump.h"
#include "platform/private/menubar_qt.h"
#include "platform/private/qtext.h"
#include "platform/private/window_keys.h"
#include "platform/private/window_qt.h"
#include "platform/private/window_session.h"
#include "platform/text.h"
#include "platform/window_msg.h"

namespace plat {
namespace {

// The desktop entry the program is installed with (data/zeph.desktop).
constexpr const char* DESKTOP_FILE_ID = "zeph";

// Borrowed, not owned. While it is null the screen paints black.
const CSurface* screen_surface = nullptr;
// Atomic because painting reads it without taking dark_hint_mutex.
std::atomic<bool> screen_dark{false};
std::mutex dark_hint_mutex;
std::string dark_hint;
// Optional pair around reading the surface; a null function means that step is skipped.
ScreenLockFn screen_lock = nullptr;
ScreenLockFn screen_unlock = nullptr;
// Widget units per device pixel. It stays at 1 or more, which the divisions in ToDevice rely on.
int window_zoom = 1;
std::mutex pointer_mutex;
SScreenPointer screen_pointer;

// The arrow's outline in fractions of its height, tip first: a long left edge, a notch, the tail.
constexpr double POINTER_SHAPE[][2] = {{0.0, 0.0},   {0.0, 0.85},  {0.22, 0.66}, {0.38, 1.0},
                                       {0.52, 0.94}, {0.37, 0.61}, {0.63, 0.61}};

// The pixels the pointer may cover, its outline included.
QRect PointerBounds(const SScreenPointer& pointer) {
    // A pointer at (100, 50) of size 32 gives 36 x 36 pixels from (98, 48). SetScreenPointer
    // invalidates this same rectangle, so the old picture is erased as far as it reaches.
    return QRect(pointer.x - 2, pointer.y - 2, pointer.size + 4, pointer.size + 4);
}

// Draws the pointer over a copy of the screen part that begins at origin.
void DrawPointerOver(QImage& image, const QPoint& origin) {
    SScreenPointer pointer;
    {
        // Copies the whole struct under the mutex, so position, size and colour belong together
        // and the drawing itself runs unlocked.
        std::lock_guard lock(pointer_mutex);
        pointer = screen_pointer;
    }
    if (!pointer.shown || !PointerBounds(pointer).intersects(QRect(origin, image.size()))) return;
    QPolygonF outline;
    // One less than the size, so that the lowest corner (fraction 1.0) falls on the last row: size
    // 32 puts it 31 pixels below the tip.
    const double height = pointer.size - 1;
    for (const auto& corner : POINTER_SHAPE)
        outline << QPointF(pointer.x - origin.x() + corner[0] * height,
                           pointer.y - origin.y() + corner[1] * height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(
        QPen(Qt::black, std::max(1, pointer.size / 16), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    // The colour has red in its low byte, as a COLORREF does: 0x000000FF is pure red.
    const uint32_t colour = pointer.colour;
    painter.setBrush(QColor(int(colour & 0xFF), int(colour >> 8 & 0xFF), int(colour >> 16 & 0xFF)));
    painter.drawPolygon(outline);
}

// Qt's buttons() already includes the button being pressed and no longer includes the one being
// released, so the result is the state after the event.
uintptr_t GetMouseWParam(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    uintptr_t wParam = 0;
    if (buttons & Qt::LeftButton) wParam |= MK_LBUTTON;
    if (buttons & Qt::RightButton) wParam |= MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier) wParam |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier) wParam |= MK_CONTROL;
    return wParam;
}

unsigned GetAcceleratorModifiers(Qt::KeyboardModifiers modifiers) {
    unsigned bits = 0;
    if (modifiers & Qt::ShiftModifier) bits |= ACCEL_SHIFT;
    if (modifiers & Qt::ControlModifier) bits |= ACCEL_CONTROL;
    if (modifiers & Qt::AltModifier) bits |= ACCEL_ALT;
    return bits;
}

// A copy of part of the screen (device pixels), taken under the screen lock.
QImage CopyScreenPart(const QRect& part) {
    // Besides the dark state this guards the raw view below, which reads SCREEN_HEIGHT_PX rows of
    // four-byte pixels straight from the surface. A missing, differently formatted or too small
    // surface yields black, without a pointer.
    if (screen_dark || screen_surface == nullptr || screen_surface->GetFormat() != EPixelFormat::RGB_32 ||
        screen_surface->GetWidth() < SCREEN_WIDTH_PX || screen_surface->GetHeight() < SCREEN_HEIGHT_PX) {
        QImage black(part.size(), QImage::Format_RGB32);
        black.fill(Qt::black);
        return black;
    }
    if (screen_lock != nullptr) screen_lock();
    // COLORREF pixels (0x00BBGGRR) are the bytes R, G, B, unused in memory.
    const QImage whole(reinterpret_cast<const uchar*>(screen_surface->GetRow(0)), SCREEN_WIDTH_PX,
                       SCREEN_HEIGHT_PX, qsizetype(screen_surface->GetWidth()) * 4, QImage::Format_RGBX8888);
    // Converted to the painter's own format, which also scales well (1 x 1 RGBX parts do not).
    QImage copy = whole.copy(part).convertToFormat(QImage::Format_RGB32);
    // The copy owns its pixels, so the surface may change from here on. Unlocking before the
    // pointer is drawn also means pointer_mutex is not taken while the screen lock is held.
    if (screen_unlock != nullptr) screen_unlock();
    // The pointer goes on the copy, not the surface, so moving it needs just a repaint and no
    // saved background.
    DrawPointerOver(copy, part.topLeft());
    return copy;
}

// The central widget that paints the device screen and receives its input. Its coordinates are
// device pixels times window_zoom; ToWidget and ToDevice convert between the two.
class CScreenView : public QWidget {
public:
    explicit CScreenView(QWidget* parent) : QWidget(parent) {
        // Tells Qt not to clear the background first, so paintEvent has to cover the whole
        // requested region itself.
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_InputMethodEnabled);
        // Without tracking, Qt reports moves only while a button is held down.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        ApplyZoom();
    }

    // Must be called again whenever window_zoom changes, for the fixed size does not follow the
    // variable.
    void ApplyZoom() { setFixedSize(SCREEN_WIDTH_PX * window_zoom, SCREEN_HEIGHT_PX * window_zoom); }

    // Device rectangle -> widget rectangle.
    QRect ToWidget(const QRect& device) const {
        return {device.x() * window_zoom, device.y() * window_zoom, device.width() * window_zoom,
                device.height() * window_zoom};
    }

protected:
    // Each part is enlarged by whole pixels first (nearest neighbour), so that a whole-number total scale
    // copies it 1:1 to the screen. A fractional scale enlarges past the target and then scales down
    // smoothly; one pixel of margin keeps the smoothing at the part's edges the same as inside it.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        const double pixel_ratio = devicePixelRatioF();
        // Physical pixels per device pixel. Zoom 2 on a 1.5 desktop gives 3, a whole scale; zoom 1
        // on a 1.25 desktop gives 1.25, so the part is enlarged by 2 and smoothed down.
        const double scale = window_zoom * pixel_ratio;
        const bool whole_pixels = std::abs(scale - std::round(scale)) < 0.01;
        const int factor = int(whole_pixels ? std::round(scale) : std::ceil(scale));
        const QRect whole_screen(0, 0, SCREEN_WIDTH_PX, SCREEN_HEIGHT_PX);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, !whole_pixels);
        // Goes through the region's rectangles rather than its bounding box, so two small distant
        // changes do not copy everything between them.
        for (const QRect& area : event->region()) {
            const QRect device = ToDevice(area);
            const QRect source =
                whole_pixels ? device : device.adjusted(-1, -1, 1, 1).intersected(whole_screen);
            QImage part = CopyScreenPart(source);
            if (factor > 1)
                part = part.scaled(part.size() * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            if (whole_pixels) {
                // The part now has scale physical pixels per device pixel. With the ratio set, Qt
                // draws it at its logical size: ten device pixels at zoom 2 and ratio 1.5 are 30
                // image pixels, drawn 20 units wide.
                part.setDevicePixelRatio(pixel_ratio);
                painter.drawImage(ToWidget(device).topLeft(), part);
            } else {
                // The source includes the margin, so the clip confines drawing to the part asked
                // for. It is lifted afterwards because the next part and the hint use the same
                // painter.
                painter.setClipRect(ToWidget(device));
                painter.drawImage(ToWidget(source), part);
                painter.setClipping(false);
            }
        }
        DrawDarkScreenHint(painter);
    }

    void mousePressEvent(QMouseEvent* event) override { SendMouse(event, true); }
    void mouseReleaseEvent(QMouseEvent* event) override { SendMouse(event, false); }
    void mouseMoveEvent(QMouseEvent* event) override {
        SendWindowMessage(WM_MOUSEMOVE, GetMouseWParam(event->buttons(), event->modifiers()),
                          GetMouseLParam(event->position()));
    }

    void wheelEvent(QWheelEvent* event) override {
        const int turn = event->angleDelta().y();
        // A purely horizontal turn has no vertical part and sends nothing.
        if (turn == 0) return;
        // The signed turn travels in the high word: -120 becomes 0xFF88 and then 0xFF880000. Going
        // through uint16_t keeps the sign from spreading into higher bits.
        SendWindowMessage(WM_MOUSEWHEEL, uintptr_t(uint16_t(int16_t(turn))) << 16,
                          GetMouseLParam(event->position()));
    }

    void keyPressEvent(QKeyEvent* event) override {
        const bool alt = event->modifiers() & Qt::AltModifier;
        SPcKey key;
        const bool known = TranslateQtKey(event->key(), event->modifiers() & Qt::KeypadModifier,
                                          event->nativeVirtualKey(), &key);
        // A repeat count of one, used for the characters of a key that TranslateQtKey does not
        // know.
        intptr_t lParam = 1;
        if (known) {
            // Accelerators come first: a match sends the command and suppresses both the key-down
            // and the character. The release is not filtered, so its key-up still goes out.
            const int command = FindAccelerator(key.virtual_key, GetAcceleratorModifiers(event->modifiers()));
            if (command >= 0) {
                // The 1 in the high word marks a command from an accelerator, as Windows does:
                // command 100 is sent as 0x00010064.
                SendWindowMessage(WM_COMMAND, uintptr_t(command) | 1u << 16, 0);
                return;
            }
            lParam = MakeKeyLParam(key, alt, event->isAutoRepeat(), false);
            // Windows reports keys held with Alt, F10 and Alt itself as system keys.
            // keyReleaseEvent repeats this test, with Alt taken from the state at the release.
            const bool system_key = alt || key.virtual_key == VK_F10 || key.virtual_key == VK_MENU;
            SendWindowMessage(system_key ? WM_SYSKEYDOWN : WM_KEYDOWN, key.virtual_key, lParam);
        }
        // Delete types no character on the PC the device was designed on (the desktop reports DEL, 127).
        if (known && key.virtual_key == VK_DELETE) return;
        // Characters follow their key-down and share its lParam. A key that could not be
        // translated still types its text here.
        SendCharacters(event->text(), alt ? WM_SYSCHAR : WM_CHAR, lParam);
    }

    void keyReleaseEvent(QKeyEvent* event) override {
        if (event->isAutoRepeat()) return;  // a held key repeats WM_KEYDOWN only
        SPcKey key;
        // An unknown key sent no key-down, so it gets no key-up either.
        if (!TranslateQtKey(event->key(), event->modifiers() & Qt::KeypadModifier, event->nativeVirtualKey(),
                            &key))
            return;
        const bool alt = event->modifiers() & Qt::AltModifier;
        const bool system_key = alt || key.virtual_key == VK_F10 || key.virtual_key == VK_MENU;
        SendWindowMessage(system_key ? WM_SYSKEYUP : WM_KEYUP, key.virtual_key,
                          MakeKeyLParam(key, alt, true, true));
    }

    // Text composed by an input method (dead keys, compose sequences).
    void inputMethodEvent(QInputMethodEvent* event) override {
        // Takes finished text alone; text still being composed is not shown or sent. No key lies
        // behind it, hence the plain repeat count of 1.
        SendCharacters(event->commitString(), WM_CHAR, 1);
        event->accept();
    }

    // Tab belongs to the device, not to focus changes.
    bool focusNextPrevChild(bool) override { return false; }

private:
    // The power-down hint, grey on the black, in the middle of the window.
    void DrawDarkScreenHint(QPainter& painter) {
        // The hint comes back empty while the screen is lit, so this one test covers both the dark
        // state and a missing text.
        const std::string hint = GetDarkScreenHint();
        if (hint.empty()) return;
        painter.setPen(QColor(0x99, 0x99, 0x99));
        QFont font = painter.font();
        font.setPixelSize(20 * window_zoom);
        painter.setFont(font);
        painter.drawText(rect().adjusted(40, 0, -40, 0), Qt::AlignCenter | Qt::TextWordWrap,
                         QString::fromStdString(hint));
    }

    // Rounds outwards, so a device pixel that is partly touched is redrawn whole. QRect's right
    // edge is inclusive: at zoom 2, widget columns 3 to 6 become device columns 1 to 3, a width of
    // 3. The intersection keeps the later copy inside the surface.
    QRect ToDevice(const QRect& widget) const {
        const QRect device(widget.x() / window_zoom, widget.y() / window_zoom,
                           (widget.right() / window_zoom) - widget.x() / window_zoom + 1,
                           (widget.bottom() / window_zoom) - widget.y() / window_zoom + 1);
        return device.intersected(QRect(0, 0, SCREEN_WIDTH_PX, SCREEN_HEIGHT_PX));
    }

    static intptr_t GetMouseLParam(const QPointF& position) {
        int x = 0;
        int y = 0;
        MapWindowPointToScreen(position.x(), position.y(), window_zoom, &x, &y);
        return MakeMouseLParam(x, y);
    }

    // Handles the left and right buttons and drops others. Qt's default double-click handler calls
    // mousePressEvent, so the second press of a double click arrives as a normal button-down.
    static void SendMouse(QMouseEvent* event, bool down) {
        unsigned message = 0;
        if (event->button() == Qt::LeftButton) message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        if (event->button() == Qt::RightButton) message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        if (message == 0) return;
        SendWindowMessage(message, GetMouseWParam(event->buttons(), event->modifiers()),
                          GetMouseLParam(event->position()));
    }

    static void SendCharacters(const QString& text, unsigned message, intptr_t lParam) {
        // toUcs4 joins surrogate pairs, so a character outside the basic plane is looked up once
        // as a whole and not as two halves.
        for (char32_t code_point : text.toUcs4()) {
            const int character = UnicodeToCp1252(code_point);
            // Drops characters without a Windows-1252 byte (-1) and also NUL.
            if (character > 0) SendWindowMessage(message, uintptr_t(character), lParam);
        }
    }
};

// The top-level frame around the screen view. It passes close and activation on as messages and
// does not act on a close itself.
class CMainWindow : public QMainWindow {
public:
    CMainWindow() {
        m_screen = new CScreenView(this);
        setCentralWidget(m_screen);
        // Ties the window to its size hint, so the user cannot resize it and its size follows the
        // zoom.
        layout()->setSizeConstraint(QLayout::SetFixedSize);
        m_screen->setFocus();
    }

    CScreenView* GetScreen() const { return m_screen; }

protected:
    // The device decides whether and how to close.
    void closeEvent(QCloseEvent* event) override {
        // Ignoring the event keeps the window open; WM_CLOSE is merely a request, and
        // DestroyMainWindow is what removes the window.
        event->ignore();
        PostWindowMessage(WM_CLOSE);
    }

    void changeEvent(QEvent* event) override {
        // Qt sends this for gaining and for losing activation, so the new state has to be asked
        // for.
        if (event->type() == QEvent::ActivationChange)
            PostWindowMessage(WM_ACTIVATE, isActiveWindow() ? WA_ACTIVE : WA_INACTIVE);
        QMainWindow::changeEvent(event);
    }

private:
    // Owned by the window through Qt's parent relation, so it needs no delete here.
    CScreenView* m_screen = nullptr;
};

// Becomes null by itself when the window is deleted, which is why the functions below can test
// isNull() before using it.
QPointer<CMainWindow> main_window;

// Runs on the main thread once the dirty region turned dirty. The changed part is painted and sent to the
// display at once, not on a later pass of the event loop.
void RepaintDirtyRegion() {
    RECT dirty;
    // Take runs before the window test, so the region is emptied even when the window has gone and
    // does not stay dirty.
    if (!GetScreenDirtyRegion().Take(&dirty) || main_window.isNull()) return;
    CScreenView* view = main_window->GetScreen();
    view->repaint(
        view->ToWidget(QRect(dirty.left, dirty.top, dirty.right - dirty.left, dirty.bottom - dirty.top)));
}

// Qt widgets may be touched on the main thread only, so this just queues the repaint.
void NotifyDirtyRegion() {
    QueueToMainThread(RepaintDirtyRegion);
}

void PlaceWindow(const SMainWindowSetup& setup) {
    const QSize size = main_window->sizeHint();
    if (setup.has_saved_position) {
        for (QScreen* screen : QGuiApplication::screens()) {
            const QRect area = screen->geometry();
            // A position saved on a monitor that is no longer there fits no screen and falls
            // through to centring.
            if (IsSavedPositionUsable(setup.saved_x, setup.saved_y, area.x(), area.y(), area.width(),
                                      area.height())) {
                // Sets the area inside the frame, the same one GetMainWindowPosition reports, so
                // saving and restoring does not shift the window by its frame.
                main_window->setGeometry(QRect(QPoint(setup.saved_x, setup.saved_y), size));
                return;
            }
        }
    }
    // Stays at (0, 0) when there is no primary screen. Otherwise it is centred in the area that
    // desktop panels leave free.
    QRect centred(QPoint(0, 0), size);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        centred.moveCenter(screen->availableGeometry().center());
    main_window->setGeometry(centred);
}

int ChooseZoomForPrimaryScreen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return 1;
    const QRect available = screen->availableGeometry();
    return ChooseAutoZoom(screen->physicalDotsPerInch(), screen->devicePixelRatio(), available.width(),
                          available.height());
}

}  // namespace

QWidget* GetScreenWidget() {
    return main_window.isNull() ? nullptr : main_window->GetScreen();
}

// The pointer was a QWidget* before it became void*, so a caller has to cast it back to exactly
// that type.
void* GetScreenWidgetHandle() {
    return GetScreenWidget();
}

bool CreateMainWindow(const SMainWindowSetup& setup) {
    // The cast also yields null when no application exists. Widgets need a QApplication; a plain
    // QCoreApplication is refused as well.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        ZLOG_ERROR(ELogChannel::PLATFORM, "the main window needs the platform application");
        return false;
    }
    // A second call changes nothing and leaves the existing window in place.
    if (!main_window.isNull()) return false;
    QGuiApplication::setDesktopFileName(DESKTOP_FILE_ID);
    QApplication::setWindowIcon(MakeApplicationIcon());
    // Has to come before the window is made, because the screen view takes its size from
    // window_zoom in its constructor.
    if (setup.auto_zoom) window_zoom = ChooseZoomForPrimaryScreen();
    main_window = new CMainWindow();
    main_window->setWindowTitle(ToQString(setup.title));
    AttachMenuBarWidget(main_window->menuBar());
    WatchSessionEnd(qApp);
    GetScreenDirtyRegion().SetNotifier(NotifyDirtyRegion);
    // The first show paints everything; what was marked before would otherwise keep the region dirty and
    // silence the notifier.
    GetScreenDirtyRegion().Take(nullptr);
    // Comes after the menu bar is attached and before the window is placed, so that both are
    // counted in the size used for centring.
    main_window->adjustSize();
    PlaceWindow(setup);
    main_window->show();
    main_window->GetScreen()->setFocus();
    return true;
}

void DestroyMainWindow() {
    if (main_window.isNull()) return;
    // Stops new repaints from being queued first; one already queued finds main_window null and
    // does nothing.
    GetScreenDirtyRegion().SetNotifier({});
    // The menu bar widget dies with the window, so it is detached while it still exists.
    AttachMenuBarWidget(nullptr);
    delete main_window.data();
    screen_surface = nullptr;
    screen_lock = nullptr;
    screen_unlock = nullptr;
}

bool HasMainWindow() {
    return !main_window.isNull();
}

void SetMainWindowTitle(const std::string& title_cp1252) {
    if (!main_window.isNull()) main_window->setWindowTitle(ToQString(title_cp1252));
}

// When there is no window the outputs are left untouched, so check the result before using them.
bool GetMainWindowPosition(int* x, int* y) {
    if (main_window.isNull()) return false;
    const QPoint origin = main_window->geometry().topLeft();
    *x = origin.x();
    *y = origin.y();
    return true;
}

void RaiseMainWindow() {
    if (main_window.isNull()) return;
    // show() alone would leave a minimised window minimised.
    if (main_window->isMinimized()) main_window->showNormal();
    main_window->show();
    main_window->raise();
    main_window->activateWindow();
}

// Uses the unzoomed screen width and counts touching edges as on the screen. For a 1920 x 1080
// screen at (0, 0), x = 1920 passes and 1921 fails, while y = 41 passes and 40 fails.
bool IsSavedPositionUsable(int x, int y, int screen_x, int screen_y, int screen_width, int screen_height) {
    return x <= screen_x + screen_width && y <= screen_y + screen_height && x + SCREEN_WIDTH_PX >= screen_x &&
           y >= screen_y + 41;
}

// The surface must stay alive until another call replaces it or the window is destroyed.
// Everything is marked dirty because no old pixel can be assumed to match.
void SetScreenSurface(const CSurface* surface, ScreenLockFn lock, ScreenLockFn unlock) {
    screen_surface = surface;
    screen_lock = lock;
    screen_unlock = unlock;
    InvalidateScreen();
}

void SetScreenDark(bool dark, const std::string& hint) {
    {
        // The text is stored before the flag changes, so a reader that sees the screen turn dark
        // finds its hint already there.
        std::lock_guard lock(dark_hint_mutex);
        dark_hint = dark ? hint : "";
    }
    // exchange returns the former state, so setting the same state again causes no repaint.
    if (screen_dark.exchange(dark) != dark) InvalidateScreen();
}

bool IsScreenDark() {
    return screen_dark;
}

std::string GetDarkScreenHint() {
    std::lock_guard lock(dark_hint_mutex);
    return screen_dark ? dark_hint : "";
}

void SetScreenPointer(const SScreenPointer& pointer) {
    SScreenPointer old;
    SScreenPointer now = pointer;
    // At least 1, which keeps the outline height in DrawPointerOver from going negative.
    now.size = std::max(pointer.size, 1);
    {
        std::lock_guard lock(pointer_mutex);
        old = screen_pointer;
        screen_pointer = now;
    }
    // Both places are marked: the old one to wipe the pointer away, the new one to draw it. A
    // hidden place needs neither.
    for (const SScreenPointer& place : {old, now}) {
        if (!place.shown) continue;
        const QRect bounds = PointerBounds(place);
        InvalidateScreenRect(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    }
}

SScreenPointer GetScreenPointer() {
    std::lock_guard lock(pointer_mutex);
    return screen_pointer;
}

void InvalidateScreenRect(int x, int y, int width, int height) {
    const RECT screen{0, 0, SCREEN_WIDTH_PX, SCREEN_HEIGHT_PX};
    // RECT edges are exclusive on the right and bottom: x = 10 with width 4 becomes 10 to 14. The
    // part outside the screen is cut off.
    GetScreenDirtyRegion().Add(IntersectRects(RECT{x, y, x + width, y + height}, screen));
}

void InvalidateScreen() {
    InvalidateScreenRect(0, 0, SCREEN_WIDTH_PX, SCREEN_HEIGHT_PX);
}

void SetWindowZoom(int zoom) {
    // Stored even without a window, so a zoom set early applies to the next one unless auto_zoom
    // replaces it.
    window_zoom = std::clamp(zoom, 1, MAX_WINDOW_ZOOM);
    if (main_window.isNull()) return;
    main_window->GetScreen()->ApplyZoom();
    // The view has its new fixed size by now; this makes the frame fit it.
    main_window->adjustSize();
}

int GetWindowZoom() {
    return window_zoom;
}

int ChooseAutoZoom(double dots_per_inch, double desktop_scale, int available_width, int available_height) {
    // Densities beyond any real screen come from monitors that report no size.
    if (desktop_scale >= 1.25 || dots_per_inch <= 0 || dots_per_inch > 600) return 1;
    // The added 0.25 makes zoom 2 start at 168 dpi: 168 / 96 + 0.25 is exactly 2, while 160 dpi
    // gives about 1.92 and is cut to 1. The loop below then steps down until the window fits,
    // stopping at 1.
    int zoom = std::clamp(int(dots_per_inch / 96.0 + 0.25), 1, MAX_WINDOW_ZOOM);
    // Leave room for the title and menu bars.
    while (zoom > 1 &&
           (SCREEN_WIDTH_PX * zoom > available_width || SCREEN_HEIGHT_PX * zoom + 80 > available_height))
        --zoom;
    return zoom;
}

// Works without a main window, but needs a GUI application. The outputs are untouched when it
// returns false.
bool GetPrimaryScreenSize(int* width, int* height) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return false;
    *width = screen->geometry().width();
    *height = screen->geometry().height();
    return true;
}

bool IsModifierKeyHeld(unsigned virtual_key) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return false;
    // Asks for the present keyboard state, which may be ahead of the key events handled so far.
    const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
    switch (virtual_key) {
        case VK_SHIFT:
            return held & Qt::ShiftModifier;
        case VK_CONTROL:
            return held & Qt::ControlModifier;
        case VK_MENU:
            return held & Qt::AltModifier;
        default:
            return false;
    }
}

void ShowScreenCursor(bool shown) {
    // Set on the screen view alone, so the menu bar keeps its cursor. The pointer of
    // SetScreenPointer is separate and is not affected.
    if (!main_window.isNull()) main_window->GetScreen()->setCursor(shown ? Qt::ArrowCursor : Qt::BlankCursor);
}

// floor keeps points left of or above the window negative: -0.5 at zoom 1 gives -1, where a plain
// cast would give 0. At zoom 2, 7.9 gives 3. The result is not clamped to the screen.
void MapWindowPointToScreen(double window_x, double window_y, int zoom, int* device_x, int* device_y) {
    // Guards the divisions against a zoom of zero or less.
    zoom = std::max(zoom, 1);
    *device_x = int(std::floor(window_x / zoom));
    *device_y = int(std::floor(window_y / zoom));
}

}  // namespace plat

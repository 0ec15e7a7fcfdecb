// The busy pointer as the application's override cursor, at most one of ours on Qt's stack.
#include "platform/busycursor.h"

#include <QCursor>
#include <QGuiApplication>

#include "platform/app.h"

namespace plat {

namespace {

EBusyCursor current = BUSY_CURSOR_ARROW;
bool override_set = false;

}  // namespace

void SetBusyCursor(EBusyCursor cursor) {
    current = cursor;
    const bool bWait = cursor == BUSY_CURSOR_WAIT;
    // Without an application nothing is pushed, so override_set stays as it is and only the choice
    // is remembered.
    if (bWait == override_set || !HasPlatformApp()) return;
    if (bWait)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
    override_set = bWait;
}

EBusyCursor GetBusyCursor() {
    return current;
}

// Asks Qt rather than override_set, so a wait cursor that other code put on top counts too.
bool bWaitCursorShown() {
    if (!HasPlatformApp()) return false;
    const QCursor* shown = QGuiApplication::overrideCursor();
    return shown && shown->shape() == Qt::WaitCursor;
}

// m_before is initialized before the body runs, so it holds the choice from before this scope.
CBusyCursorScope::CBusyCursorScope(EBusyCursor cursor) : m_before(current) {
    SetBusyCursor(cursor);
}

CBusyCursorScope::~CBusyCursorScope() {
    SetBusyCursor(m_before);
}

}  // namespace plat

// The screen's dirty rectangle, shared between drawing threads and the window.
#include "platform/gdi_dirty.h"

namespace plat {

// The notifier is called under the lock: the Take that follows it is then ordered after everything the
// notifier did on the adding thread (the toolkit's own queue is invisible to race checkers).
void CDirtyRegion::Add(const RECT& rect) {
    if (IsRectEmpty(rect)) return;
    std::lock_guard guard(m_lock);
    const bool was_clean = IsRectEmpty(m_bounds);
    m_bounds = UniteRects(m_bounds, rect);
    if (was_clean && m_notifier) m_notifier();
}

bool CDirtyRegion::Take(RECT* bounds) {
    std::lock_guard guard(m_lock);
    if (IsRectEmpty(m_bounds)) return false;
    if (bounds) *bounds = m_bounds;
    m_bounds = RECT{};
    return true;
}

void CDirtyRegion::SetNotifier(std::function<void()> notifier) {
    std::lock_guard guard(m_lock);
    m_notifier = std::move(notifier);
}

CDirtyRegion& GetScreenDirtyRegion() {
    static CDirtyRegion region;
    return region;
}

}  // namespace plat

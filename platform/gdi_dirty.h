// The screen's dirty rectangle: drawing code on any thread adds what it changed, the window takes it on
// the main thread and repaints that part.
//
// Usage: GetScreenDirtyRegion().Add(rect) after drawing; the window sets a notifier (called on the adding
// thread, under the region's lock, when the region turns from clean to dirty, typically to post a wake-up
// to the main thread; it must not call back into the region) and calls Take() when woken. Rectangles are
// collected as their bounding box.
#pragma once

#include <functional>
#include <mutex>

#include "platform/gdi.h"

namespace plat {

class CDirtyRegion {
public:
    // Empty rectangles are ignored.
    void Add(const RECT& rect);
    // The bounding box of everything added since the last Take, and clean again; false when clean.
    bool Take(RECT* bounds);
    void SetNotifier(std::function<void()> notifier);

private:
    std::mutex m_lock;
    RECT m_bounds;
    std::function<void()> m_notifier;
};

CDirtyRegion& GetScreenDirtyRegion();

}  // namespace plat

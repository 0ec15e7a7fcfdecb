// Between the menu bar description (platform/menubar.cpp) and the main window (platform/window.cpp):
// the window hands over its QMenuBar, which is filled from the description and kept up to date.
#pragma once

class QMenuBar;

namespace plat {

// Fills the bar from the description (nullptr: the window is going away) and shows or hides it.
void AttachMenuBarWidget(QMenuBar* bar);

}  // namespace plat

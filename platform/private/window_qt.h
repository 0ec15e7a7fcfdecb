// Inside the window layer: the Qt widgets of the main window, shared by platform/window.cpp and the input
// injection of platform/window_input.cpp.
#pragma once

#include <QIcon>

class QWidget;

namespace plat {

// The widget that shows the device screen (below the menu bar); nullptr without a main window.
QWidget* GetScreenWidget();

// The program's icon, drawn in code so that it needs no image plug-in.
QIcon MakeApplicationIcon();

}  // namespace plat

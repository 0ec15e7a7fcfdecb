// The graphics program that shows a screen capture: the user's own choice kept in the registry, else the
// desktop's picture opener (xdg-open), else a program the user picks. Started on "BMP\SCREENDUMP.BMP".
//
//     OpenScreenDumpInGraphicsProgram();   // the Screen Capture command: dump, then show it
//
// The choice is "<program key>\Extensions", value ".BMP" = "<program> ^.BMP". Main thread only.
#pragma once

#include <string>

// The registered program; false (and "") when none is stored or the stored one is gone (it is then
// removed).
bool GetGraphicsProgram(std::string* path);
bool SetGraphicsProgram(const std::string& path);
// The desktop's picture opener. Without bAsk it is registered. With bAsk the user is asked whether to
// choose another program: No registers the opener when nothing is registered, Yes lets the user choose.
// false, without asking, when there is no opener.
bool FindSystemPaint(std::string* path, bool bAsk);
// The PC open dialog for a program; a choice other than the pre-filled one is registered. false when
// cancelled.
bool ChooseGraphicsProgram(std::string* path);
// Saves the screen dump and starts the graphics program on it; every failure is told in a message box.
void OpenScreenDumpInGraphicsProgram();

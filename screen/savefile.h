// The device's own choice of a file to save into, for users who work through the device screen (the PC
// file dialogs are off, preference "WindowsFilePicker"): the folder, then the name spelled on the device,
// then the question before an existing file is replaced.
//
//     std::string path;
//     if (ChooseSaveFile(&path, ".mti", RECENT_FOLDER_MTI)) Save(path);   // a host path
//
// The folder choice starts in the kind's recent folder; without one, in a removable drive, waited for under
// "Looking for Drive..." while none is mounted (a key or Cancel ends the wait: the choice of a memory image
// ends there, any other goes on from "My Documents"); from a removable drive the file browser shows
// removable media only. The chosen folder becomes the kind's recent folder. Main thread only.
#pragma once

#include <string>

// The longest name spelled for a file (without its extension).
constexpr int MAX_SAVE_FILE_NAME = 124;

// kind: a recent-folder kind of base/popups.h (RECENT_FOLDER_MTI, _NOTEBOOKS ...); extension: ".mti".
// 1 with the host path in *path; 0 with "" when the user cancelled.
int ChooseSaveFile(std::string* path, const char* extension, int kind);
// The same with a name proposed for the spelling (the page's, activity's or infrared device's name).
int ChooseSaveFile(std::string* path, const char* extension, int kind, const std::string& proposedName);

// The first removable drive mounted (a host path), "" when none is.
std::string FindRemovableDrive();

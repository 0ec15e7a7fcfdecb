// Stand-in until the recent-folder store lands: the folders are kept for the run only.
#pragma once

#include <string>

// Kinds of recent folders.
constexpr int RECENT_FOLDER_GRAPHICS = 1;
constexpr int RECENT_FOLDER_SOUNDS = 3;

// The folder used last for a kind (a host path); "" when none.
std::string GetRecentFolder(int kind);
void SetRecentFolder(int kind, const std::string& folder);

// Stand-in until the recent-folder store lands.
#include "menus/filebrws.h"

#include <map>

namespace {
// Keeps one folder per kind in memory only; a kind that was never set reads back as an empty
// string.
std::map<int, std::string> recent_folders;
}  // namespace

std::string GetRecentFolder(int kind) {
    const auto found = recent_folders.find(kind);
    return found == recent_folders.end() ? std::string() : found->second;
}
void SetRecentFolder(int kind, const std::string& folder) {
    recent_folders[kind] = folder;
}

// Folders of the PC outside the data folder, for the device's file browser: the places a user may browse
// (the data folder, the home folder, mounted removable media), the special folders, folder listings, and
// making and removing folders.
//
//     for (const plat::SHostPlace& place : plat::ListHostPlaces()) ... place.path ...
//     std::vector<plat::SHostEntry> entries;
//     if (plat::ListHostFolder(place.path, entries)) ...
//
// Paths are absolute host paths (UTF-8) without a trailing "/" (the root is "/"); entry names are the names
// as they stand on disk. Copying, moving and deleting files are in files.h. Any thread may call these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class EHostPlaceKind { LOCAL, REMOVABLE };

struct SHostPlace {
    std::string label;  // "Data Folder", "Home", or the medium's folder name
    std::string path;
    EHostPlaceKind kind = EHostPlaceKind::LOCAL;
};

// The data folder, the home folder, then each medium mounted below the removable-media roots.
std::vector<SHostPlace> ListHostPlaces();
// A folder below which removable media are mounted. With mount_points_only (a folder such as "/mnt" that
// may hold plain folders too) only the folders that are mount points of their own count as media.
struct SMediaRoot {
    std::string path;
    bool mount_points_only = false;
};
// "/media/<user>", "/run/media/<user>" and "/mnt" (its mount points only), unless tests set their own.
std::vector<SMediaRoot> GetRemovableMediaRoots();
// Tests set their own roots; an empty list puts the default back.
void SetRemovableMediaRoots(std::vector<SMediaRoot> roots);

// $HOME; the desktop folder ("Desktop" below home) and the documents folder ("Documents" below home), ""
// when the home folder has none.
std::string GetHomeFolder();
std::string GetDesktopFolder();
std::string GetDocumentsFolder();

struct SHostEntry {
    std::string name;
    bool folder = false;
    bool hidden = false;    // a name starting with "."
    bool writable = false;  // the user's write permission
    uint64_t size_bytes = 0;
    int64_t modified_s = 0;  // last write, seconds since 1970 (UTC)
};

// The entries of a folder ("." and ".." left out, unordered); false when it cannot be read. Symbolic links
// are followed for the kind; a dangling one is left out.
bool ListHostFolder(const std::string& path, std::vector<SHostEntry>& entries);
bool HostFolderExists(const std::string& path);
// True when the folder's file system is mounted read-only.
bool IsHostVolumeReadOnly(const std::string& path);
// Creates the folder name (one plain name, see IsPlainFileName) inside parent; false when refused.
bool CreateHostFolder(const std::string& parent, std::string_view name);
// Removes an empty folder.
bool RemoveHostFolder(const std::string& path);
// The folder above path ("/" for a folder in the root; "" for "/").
std::string GetHostParentFolder(const std::string& path);

}  // namespace plat

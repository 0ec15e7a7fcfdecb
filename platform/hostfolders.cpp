// Folders of the PC outside the data folder (see hostfolders.h), over POSIX calls.
#include "platform/hostfolders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

#include "platform/datafolder.h"
#include "platform/files.h"

namespace plat {

namespace {

// Answers questions about folders of the host through POSIX calls and makes or removes single
// folders. ListHostPlaces builds the browser's starting points from the data folder, the home
// folder and whatever ListHostFolder finds below the media roots. The media roots are the only
// state kept here, guarded by a mutex; the rest is read afresh from the environment or the disk on
// each call.
std::mutex media_mutex;
// Empty means that the default roots apply. Access it only with media_mutex held.
std::vector<SMediaRoot> media_roots;

// True when the folder is a mount point: it lies on another file system than the folder holding it.
bool bIsMountPoint(const std::string& folder, const std::string& parent) {
    struct stat own {};
    struct stat above {};
    // If either folder cannot be examined, the answer is no.
    return stat(folder.c_str(), &own) == 0 && stat(parent.c_str(), &above) == 0 && own.st_dev != above.st_dev;
}

std::string WithoutTrailingSlash(std::string path) {
    // The length test keeps the root itself: "/home/ann//" becomes "/home/ann", while "/" stays
    // "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string SubfolderOfHome(const char* name) {
    const std::string home = GetHomeFolder();
    const std::string folder = home == "/" ? std::string("/") + name : home + "/" + name;
    return HostFolderExists(folder) ? folder : "";
}

}  // namespace

std::vector<SHostPlace> ListHostPlaces() {
    std::vector<SHostPlace> places;
    const std::string data = GetDataFolder();
    if (!data.empty()) places.push_back({"Data Folder", data, EHostPlaceKind::LOCAL});
    places.push_back({"Home", GetHomeFolder(), EHostPlaceKind::LOCAL});
    // The roots arrive as a copy, so the mutex is not held during the disk access below.
    for (const SMediaRoot& root : GetRemovableMediaRoots()) {
        std::vector<SHostEntry> media;
        // A root that does not exist or cannot be read is passed over; the other places are still
        // listed.
        if (!ListHostFolder(root.path, media)) continue;
        // readdir promises no order, so the media are sorted by the bytes of their names to keep
        // the list steady.
        std::sort(media.begin(), media.end(),
                  [](const SHostEntry& a, const SHostEntry& b) { return a.name < b.name; });
        const std::string prefix = root.path == "/" ? "" : root.path;
        for (const SHostEntry& medium : media) {
            const std::string path = prefix + "/" + medium.name;
            if (!medium.folder || medium.hidden) continue;
            if (root.mount_points_only && !bIsMountPoint(path, root.path)) continue;
            places.push_back({medium.name, path, EHostPlaceKind::REMOVABLE});
        }
    }
    return places;
}

std::vector<SMediaRoot> GetRemovableMediaRoots() {
    std::lock_guard lock(media_mutex);
    if (!media_roots.empty()) return media_roots;
    std::vector<SMediaRoot> roots;
    const char* user = std::getenv("USER");
    // Without a user name the two per-user folders cannot be formed, and only "/mnt" remains.
    if (user && *user) {
        roots.push_back({std::string("/media/") + user, false});
        roots.push_back({std::string("/run/media/") + user, false});
    }
    roots.push_back({"/mnt", true});
    return roots;
}

void SetRemovableMediaRoots(std::vector<SMediaRoot> roots) {
    std::lock_guard lock(media_mutex);
    media_roots = std::move(roots);
}

std::string GetHomeFolder() {
    const char* home = std::getenv("HOME");
    // A missing, empty or relative HOME falls back to "/", so the result is an absolute path in
    // every case.
    return home && *home == '/' ? WithoutTrailingSlash(home) : std::string("/");
}

std::string GetDesktopFolder() {
    return SubfolderOfHome("Desktop");
}

std::string GetDocumentsFolder() {
    return SubfolderOfHome("Documents");
}

bool ListHostFolder(const std::string& path, std::vector<SHostEntry>& entries) {
    entries.clear();
    DIR* folder = opendir(path.c_str());
    if (!folder) return false;
    const std::string prefix = path == "/" ? "/" : path + "/";
    while (const dirent* found = readdir(folder)) {
        const std::string name = found->d_name;
        if (name == "." || name == "..") continue;
        struct stat info;
        // stat follows links, so a link is listed as what it points to. An entry that vanished
        // since readdir is dropped here too.
        if (stat((prefix + name).c_str(), &info) != 0) continue;
        SHostEntry entry;
        entry.name = name;
        entry.folder = S_ISDIR(info.st_mode);
        // Sockets, pipes and devices are left out.
        if (!entry.folder && !S_ISREG(info.st_mode)) continue;
        entry.hidden = name[0] == '.';
        entry.writable = (info.st_mode & S_IWUSR) != 0;
        entry.size_bytes = entry.folder ? 0 : uint64_t(info.st_size);
        entry.modified_s = int64_t(info.st_mtime);
        entries.push_back(std::move(entry));
    }
    closedir(folder);
    return true;
}

bool HostFolderExists(const std::string& path) {
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsHostVolumeReadOnly(const std::string& path) {
    struct statvfs volume;
    // A volume that cannot be queried counts as read-only.
    return statvfs(path.c_str(), &volume) != 0 || (volume.f_flag & ST_RDONLY) != 0;
}

bool CreateHostFolder(const std::string& parent, std::string_view name) {
    if (!IsPlainFileName(name)) {
        SetLastFileError("Cannot create " + std::string(name) + ": not a plain folder name");
        return false;
    }
    const std::string path = (parent == "/" ? "" : parent) + "/" + std::string(name);
    // The process's umask narrows these permissions. A name that is already taken makes mkdir
    // fail, so an existing folder is not reported as created.
    if (mkdir(path.c_str(), 0777) != 0) {
        SetLastFileError("Cannot create " + path + ": " + std::strerror(errno), errno);
        return false;
    }
    return true;
}

bool RemoveHostFolder(const std::string& path) {
    // rmdir refuses a folder that still has entries, so no contents can be lost here.
    if (rmdir(path.c_str()) != 0) {
        SetLastFileError("Cannot remove " + path + ": " + std::strerror(errno), errno);
        return false;
    }
    return true;
}

std::string GetHostParentFolder(const std::string& path) {
    if (path.empty() || path == "/") return "";
    const size_t slash = path.find_last_of('/');
    // "/media/usb" gives "/media"; "/media" has its only slash at 0 and gives "/", as does a path
    // without a slash.
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

}  // namespace plat

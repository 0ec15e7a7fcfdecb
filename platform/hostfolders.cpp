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

#include "platform/datafolder.h"
#include "platform/files.h"

namespace plat {

namespace {

std::mutex media_mutex;
std::vector<std::string> media_roots;

std::vector<std::string> GetMediaRoots() {
    std::lock_guard lock(media_mutex);
    if (!media_roots.empty()) return media_roots;
    const char* user = std::getenv("USER");
    if (!user || !*user) return {};
    return {std::string("/media/") + user, std::string("/run/media/") + user};
}

std::string WithoutTrailingSlash(std::string path) {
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
    for (const std::string& root : GetMediaRoots()) {
        std::vector<SHostEntry> media;
        if (!ListHostFolder(root, media)) continue;
        std::sort(media.begin(), media.end(),
                  [](const SHostEntry& a, const SHostEntry& b) { return a.name < b.name; });
        for (const SHostEntry& medium : media)
            if (medium.folder && !medium.hidden)
                places.push_back({medium.name, root + "/" + medium.name, EHostPlaceKind::REMOVABLE});
    }
    return places;
}

void SetRemovableMediaRoots(std::vector<std::string> roots) {
    std::lock_guard lock(media_mutex);
    media_roots = std::move(roots);
}

std::string GetHomeFolder() {
    const char* home = std::getenv("HOME");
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
        if (stat((prefix + name).c_str(), &info) != 0) continue;
        SHostEntry entry;
        entry.name = name;
        entry.folder = S_ISDIR(info.st_mode);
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
    return statvfs(path.c_str(), &volume) != 0 || (volume.f_flag & ST_RDONLY) != 0;
}

bool CreateHostFolder(const std::string& parent, std::string_view name) {
    if (!IsPlainFileName(name)) {
        SetLastFileError("Cannot create " + std::string(name) + ": not a plain folder name");
        return false;
    }
    const std::string path = (parent == "/" ? "" : parent) + "/" + std::string(name);
    if (mkdir(path.c_str(), 0777) != 0) {
        SetLastFileError("Cannot create " + path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

bool RemoveHostFolder(const std::string& path) {
    if (rmdir(path.c_str()) != 0) {
        SetLastFileError("Cannot remove " + path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

std::string GetHostParentFolder(const std::string& path) {
    if (path.empty() || path == "/") return "";
    const size_t slash = path.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

}  // namespace plat

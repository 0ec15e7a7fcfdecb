// DOS-style file names below the data folder, and wildcard search.
//
// Device code names files the DOS way: "VOC\QJ.INI", "voc/qj.ini", "\BTDEVICES", "C:\VOC\X.DAT". Every
// name is taken relative to the data folder (see datafolder.h): a leading "\" or "/" (and a drive letter)
// means the data folder itself. Before a data folder is set (command-line tools, engine tests) names are
// taken below the working directory instead. Each part of the name is matched case-insensitively against what
// exists on disk, so "VOC\QJ.INI" finds the existing "Voc/qj.ini"; parts that do not exist yet keep the case
// the caller gave them. ".." may step back inside the name but never above the data folder: such names are
// refused, and so are names holding characters Windows never allows in file names (control characters and
// < > : " | ? *, a drive letter aside). Names are device text (Windows-1252); host paths are UTF-8.
//
// CFileFind lists the entries of one folder matching a pattern ("*.txt", "SETTINGS.?", "VOC\*.*"),
// compared case-insensitively, with DOS attributes and sizes. "*" matches any run of characters, "?"
// exactly one; "*.*" matches every name, also names without a dot. "." and ".." are never listed.
// Any thread may call these functions.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

// DOS file attributes as device code knows them.
constexpr uint32_t FILE_ATTR_READONLY = 0x01;
constexpr uint32_t FILE_ATTR_HIDDEN = 0x02;
constexpr uint32_t FILE_ATTR_DIRECTORY = 0x10;
constexpr uint32_t FILE_ATTR_ARCHIVE = 0x20;
// Returned by GetFileAttributes when the name does not exist or is refused.
constexpr uint32_t FILE_ATTR_INVALID = 0xFFFFFFFFu;

// Turns a DOS-style name into the absolute host path below the data folder. False (and host_path left
// empty, the reason in GetLastFileError()) when the name would leave the data folder.
bool ResolvePath(std::string_view dos_name, std::string& host_path);

// Convenience for names that are known to be well-formed: the host path, or "" when refused.
std::string ResolvePathOrEmpty(std::string_view dos_name);

bool FileExists(std::string_view dos_name);    // an existing regular file
bool FolderExists(std::string_view dos_name);  // an existing folder

// Creates the folder and any missing parents; true when it exists afterwards.
bool CreateFolder(std::string_view dos_name);
// Removes an empty folder.
bool RemoveFolder(std::string_view dos_name);

// True when name matches the DOS wildcard pattern, ignoring case (both Windows-1252).
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// One search result. The name is the entry's own name in the folder (no folder part), Windows-1252.
struct SFindEntry {
    std::string name;
    uint32_t attributes = 0;  // FILE_ATTR_* bits
    uint64_t size_bytes = 0;  // 0 for folders
};

class CFileFind {
public:
    CFileFind();
    ~CFileFind();
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // Starts a search (closing a previous one). pattern may hold a folder part; only its last part may
    // contain wildcards. False when nothing matches.
    bool FindFirst(std::string_view pattern, SFindEntry& entry);
    // The next match; false at the end or when no search is open.
    bool FindNext(SFindEntry& entry);
    void Close();

private:
    struct SState;
    std::unique_ptr<SState> m_state;
};

}  // namespace plat

// DOS-style names resolved case-insensitively below the data folder; wildcard search.
#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/private/resolve.h"
#include "platform/text.h"

namespace plat {
namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Splits a name into its parts, dropping a drive letter, empty parts and "."; ".." removes the part
// before it. False when ".." would climb above the root.
bool SplitName(std::string_view dos_name, std::vector<std::string>& parts) {
    // Only a single letter before the colon counts as a drive. Any other colon stays in its part,
    // where HasForbiddenCharacter refuses it.
    if (dos_name.size() >= 2 && dos_name[1] == ':' && std::isalpha(static_cast<unsigned char>(dos_name[0]))) {
        dos_name.remove_prefix(2);
    }
    size_t start = 0;
    // Runs up to and including the end, where a trailing separator leaves an empty part that is
    // dropped. "C:\A\..\B\" adds A, removes it again and leaves only B.
    while (start <= dos_name.size()) {
        size_t end = start;
        while (end < dos_name.size() && !IsSeparator(dos_name[end]))
            ++end;
        const std::string_view part = dos_name.substr(start, end - start);
        if (part == "..") {
            // Refused at once, even if later parts would lead back below the root: "..\A" fails at
            // its first part.
            if (parts.empty()) return false;
            parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return true;
}

// Windows refuses these in file names; wildcards in particular must never become part of a real name.
bool HasForbiddenCharacter(std::string_view part) {
    return std::any_of(part.begin(), part.end(), [](char c) {
        // The cast matters where char is signed: accented Windows-1252 letters would be negative
        // and pass for control characters.
        return static_cast<uint8_t>(c) < 0x20 ||
               std::string_view("<>:\"|?*").find(c) != std::string_view::npos;
    });
}

bool EqualNames(std::string_view a, std::string_view b) {
    // Folding keeps one byte per character, so names of different length cannot be equal.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return FoldNameChar(x) == FoldNameChar(y);
           });
}

bool Exists(const std::string& host_path) {
    struct stat info;
    // lstat looks at the entry itself, so a symbolic link exists here even when its target does
    // not.
    return lstat(host_path.c_str(), &info) == 0;
}

// The entry of folder whose name equals part ignoring case; several candidates: the smallest name, so the
// choice does not depend on the order of the folder.
bool FindEntryIgnoringCase(const std::string& folder, std::string_view part, std::string& entry_name) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool found = false;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Host names are UTF-8 and the wanted part is Windows-1252, so the entry is converted
        // before the two are compared.
        if (name == "." || name == ".." || !EqualNames(Utf8ToCp1252(name), part)) continue;
        // Compares bytes, so of "README" and "readme" the first wins, as capitals sort before
        // small letters.
        if (!found || name < entry_name) entry_name = name;
        found = true;
    }
    closedir(dir);
    return found;
}

// Glob match over folded characters: "*" any run, "?" one character.
bool MatchesGlob(std::string_view pattern, std::string_view name) {
    // star_p and star_n remember the last "*" and where its run ends in the name. On a mismatch
    // that run grows by one character and matching resumes behind the star. For "*AB" against
    // "AAB", the B fails on the second A, the run becomes "A", and "AB" then matches the rest.
    // Going back to the last star is enough, so no recursion is needed.
    size_t p = 0, n = 0, star_p = std::string_view::npos, star_n = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star_p = p++;
            star_n = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || FoldNameChar(pattern[p]) == FoldNameChar(name[n]))) {
            ++p;
            ++n;
        } else if (star_p != std::string_view::npos) {
            p = star_p + 1;
            n = ++star_n;
        } else {
            return false;
        }
    }
    // The name is used up; only stars may remain, since they match an empty run.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

}  // namespace

uint32_t GetDosAttributes(std::string_view host_name, unsigned mode) {
    // A file always gets the archive bit. With mode 0444, ".cfg" comes out as archive, read-only
    // and hidden.
    uint32_t attributes = S_ISDIR(mode) ? FILE_ATTR_DIRECTORY : FILE_ATTR_ARCHIVE;
    if ((mode & S_IWUSR) == 0) attributes |= FILE_ATTR_READONLY;
    if (!host_name.empty() && host_name[0] == '.') attributes |= FILE_ATTR_HIDDEN;
    return attributes;
}

char FoldNameChar(char c) {
    const auto code = static_cast<uint8_t>(c);
    if (code >= 'a' && code <= 'z') return static_cast<char>(code - 32);
    // In this range the capital lies 32 below: 0xE9 becomes 0xC9. The division sign 0xF7 is left
    // out, since 32 below it is the multiplication sign and not a capital.
    if (code >= 0xE0 && code <= 0xFE && code != 0xF7) return static_cast<char>(code - 32);
    switch (code) {
        case 0x9A:
            return static_cast<char>(0x8A);
        case 0x9C:
            return static_cast<char>(0x8C);
        case 0x9E:
            return static_cast<char>(0x8E);
        case 0xFF:
            return static_cast<char>(0x9F);
        default:
            return c;
    }
}

// Maps the name to a host path that need not exist, so it also serves for files about to be
// created. On refusal host_path is left empty and refusal_reason says why.
bool ResolveBelowFolder(const std::string& root_host_path, std::string_view dos_name, std::string& host_path,
                        std::string& refusal_reason) {
    host_path.clear();
    std::vector<std::string> parts;
    if (!SplitName(dos_name, parts)) {
        refusal_reason = "the name leads outside the data folder";
        return false;
    }
    // Checked after the split, when the drive's colon and the separators are gone and can no
    // longer be refused by mistake.
    if (std::any_of(parts.begin(), parts.end(), HasForbiddenCharacter)) {
        refusal_reason = "the name holds a character that file names cannot have";
        return false;
    }
    std::string path = root_host_path;
    bool matching = true;  // false once a part is missing: the rest cannot exist either
    for (const std::string& part : parts) {
        const std::string wanted = Cp1252ToUtf8(part);
        std::string found;
        // The exact spelling is tried first, which saves reading the folder and prefers it among
        // names differing only in case. If "/d" holds "Apps" but no "new" in it, "apps\new\x.txt"
        // becomes "/d/Apps/new/x.txt": existing parts take the disk's spelling, the rest the
        // caller's.
        if (matching && !Exists(path + "/" + wanted)) matching = FindEntryIgnoringCase(path, part, found);
        path += "/";
        path += found.empty() ? wanted : found;
    }
    host_path = path;
    return true;
}

bool ResolvePath(std::string_view dos_name, std::string& host_path) {
    std::string root = GetDataFolder();
    std::string reason;
    // With no data folder set, names are resolved below the current directory.
    if (root.empty()) {
        std::error_code error;
        root = std::filesystem::current_path(error).string();
    }
    if (!ResolveBelowFolder(root, dos_name, host_path, reason)) {
        SetLastFileError("Refused " + std::string(dos_name) + ": " + reason);
        return false;
    }
    return true;
}

std::string ResolvePathOrEmpty(std::string_view dos_name) {
    std::string host_path;
    // The result can be ignored because a refused name leaves host_path empty.
    ResolvePath(dos_name, host_path);
    return host_path;
}

bool FileExists(std::string_view dos_name) {
    const uint32_t attributes = GetFileAttributes(dos_name);
    // The invalid value is ruled out before its bits are read as attributes.
    return attributes != FILE_ATTR_INVALID && (attributes & FILE_ATTR_DIRECTORY) == 0;
}

bool FolderExists(std::string_view dos_name) {
    const uint32_t attributes = GetFileAttributes(dos_name);
    return attributes != FILE_ATTR_INVALID && (attributes & FILE_ATTR_DIRECTORY) != 0;
}

bool CreateFolder(std::string_view dos_name) {
    std::string host_path;
    if (!ResolvePath(dos_name, host_path)) return false;
    std::error_code error;
    std::filesystem::create_directories(host_path, error);
    // Judged by the outcome, because create_directories also returns false when the folder was
    // already there. Missing parents are created as well.
    if (std::filesystem::is_directory(host_path)) return true;
    SetLastFileError("Cannot create folder " + std::string(dos_name) + ": " + error.message(), error.value());
    return false;
}

bool RemoveFolder(std::string_view dos_name) {
    std::string host_path;
    if (!ResolvePath(dos_name, host_path)) return false;
    // rmdir removes only an empty folder, so contents are never deleted along with it.
    if (rmdir(host_path.c_str()) == 0) return true;
    SetLastFileError("Cannot remove folder " + std::string(dos_name) + ": " + std::strerror(errno), errno);
    return false;
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    // In DOS this means every file, even one without a dot, which the glob itself would demand.
    if (pattern == "*.*") return true;
    if (MatchesGlob(pattern, name)) return true;
    // DOS: "NAME.*" also matches "NAME" without an extension.
    const bool ends_with_any_extension = pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*";
    // "NAME.*" fails the glob on "NAME" for want of a dot, so it is tried again as "NAME". Names
    // that have a dot are kept out of this second try.
    return ends_with_any_extension && name.find('.') == std::string_view::npos &&
           MatchesGlob(pattern.substr(0, pattern.size() - 2), name);
}

// ---- search ----

struct CFileFind::SState {
    // The whole sorted listing, taken once by FindFirst, so files created or removed during the
    // walk do not disturb it.
    std::vector<SFindEntry> matches;
    size_t next = 0;
};

// Defined here and not in the class, because SState is a complete type only from this point on.
CFileFind::CFileFind() = default;
CFileFind::~CFileFind() = default;

bool CFileFind::FindFirst(std::string_view pattern, SFindEntry& entry) {
    // Drops an earlier search first, so that after a failure below FindNext answers false and does
    // not continue the old one.
    Close();
    // "A\B\*.TXT" splits into folder "A\B\" and pattern "*.TXT". Wildcards work only in the last
    // part, as ResolvePath refuses them in the folder. Without a separator the folder is empty and
    // resolves to the root.
    const size_t split = pattern.find_last_of("\\/");
    const std::string_view folder_name =
        split == std::string_view::npos ? std::string_view() : pattern.substr(0, split + 1);
    const std::string_view name_pattern =
        split == std::string_view::npos ? pattern : pattern.substr(split + 1);
    std::string folder;
    if (!ResolvePath(folder_name, folder)) return false;

    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    m_state = std::make_unique<SState>();
    while (const dirent* found = readdir(dir)) {
        const std::string host_name = found->d_name;
        if (host_name == "." || host_name == "..") continue;
        const std::string name = Utf8ToCp1252(host_name);
        struct stat info;
        // The name is tested first to spare a stat for entries that do not match. stat follows
        // links, so a link without a target is left out, as is a file that has just vanished.
        if (!MatchesWildcard(name_pattern, name) || stat((folder + "/" + host_name).c_str(), &info) != 0)
            continue;
        const bool is_folder = S_ISDIR(info.st_mode);
        m_state->matches.push_back({name, GetDosAttributes(host_name, info.st_mode),
                                    is_folder ? 0 : static_cast<uint64_t>(info.st_size)});
    }
    closedir(dir);
    // readdir gives no useful order, so the matches are sorted ignoring case. Characters compare
    // as unsigned, which puts accented letters after the plain ones.
    std::sort(m_state->matches.begin(), m_state->matches.end(), [](const SFindEntry& a, const SFindEntry& b) {
        return std::lexicographical_compare(
            a.name.begin(), a.name.end(), b.name.begin(), b.name.end(), [](char x, char y) {
                return static_cast<uint8_t>(FoldNameChar(x)) < static_cast<uint8_t>(FoldNameChar(y));
            });
    });
    // Hands out the first match, or answers false when the folder holds none.
    return FindNext(entry);
}

bool CFileFind::FindNext(SFindEntry& entry) {
    if (!m_state || m_state->next >= m_state->matches.size()) return false;
    entry = m_state->matches[m_state->next++];
    return true;
}

void CFileFind::Close() {
    m_state.reset();
}

}  // namespace plat

// Word lists: listing them and putting the default lists back.
#include "pctools/VocList.h"

#include "platform/files.h"
#include "platform/paths.h"

namespace {

constexpr const char* LIST_EXTENSION = ".txt";
constexpr const char* LIST_FOLDER_NAME = "WordLists";

bool bIsListName(const std::string& entry) {
    const size_t first_dot = entry.find('.');
    const size_t stem = first_dot == std::string::npos ? entry.size() : first_dot;
    return stem > 0 && stem <= size_t(MAX_WORD_LIST_NAME);
}

std::string ListPath(const char* folder, const std::string& name) {
    return folder + name + LIST_EXTENSION;
}

bool bIsFile(const std::string& path) {
    const uint32_t attributes = plat::GetFileAttributes(path);
    return attributes != plat::FILE_ATTR_INVALID && !(attributes & plat::FILE_ATTR_DIRECTORY);
}

// A list file that is there is removed, read-only or not.
bool RemoveList(const std::string& path) {
    if (!bIsFile(path)) return true;
    plat::SetFileAttributes(path, 0);
    return plat::DeleteFile(path);
}

}  // namespace

std::vector<std::string> FindWordListNames(const std::string& pattern) {
    std::vector<std::string> names;
    plat::CFileFind find;
    plat::SFindEntry entry;
    for (bool found = find.FindFirst(pattern, entry); found && names.size() < size_t(MAX_WORD_LISTS);
         found = find.FindNext(entry)) {
        if (!bIsListName(entry.name)) continue;
        names.push_back(entry.name.substr(0, entry.name.rfind('.')));
    }
    return names;
}

bool RestoreDefaultWordLists() {
    bool all = true;
    for (const std::string& name : FindWordListNames(std::string(WORD_LIST_FOLDER) + "*.*"))
        all = RemoveList(ListPath(WORD_LIST_FOLDER, name)) && all;
    const std::vector<std::string> defaults =
        FindWordListNames(std::string(DEFAULT_WORD_LIST_FOLDER) + "*.*");
    for (const std::string& name : defaults) {
        const std::string source = ListPath(DEFAULT_WORD_LIST_FOLDER, name);
        if (!bIsFile(source)) continue;
        all = plat::CreateFolder(LIST_FOLDER_NAME) &&
              plat::CopyFile(source, ListPath(WORD_LIST_FOLDER, name), false) && all;
    }
    return all;
}

// The parts of a path the PC tools take apart: a host path ('/') or a DOS-style name ('\').
#pragma once

#include <string>

// The name after the last '/' or '\'; the whole path when it has neither.
inline std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The host folder before the last '/'; "" when there is none.
inline std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

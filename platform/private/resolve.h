// Case-insensitive resolution of DOS-style names below any host folder, shared by the platform services.
// Device code uses paths.h instead.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Resolves dos_name (Windows-1252) below root_host_path (UTF-8, absolute, no trailing "/") as ResolvePath
// does below the data folder. False with refusal_reason set when the name escapes the root or holds a NUL.
bool ResolveBelowFolder(const std::string& root_host_path, std::string_view dos_name, std::string& host_path,
                        std::string& refusal_reason);

// DOS attributes (FILE_ATTR_* of paths.h) of an entry from its host name and stat() mode bits.
uint32_t GetDosAttributes(std::string_view host_name, unsigned mode);

// Windows-1252 letters folded to upper case, for comparing names without regard to case.
char FoldNameChar(char c);

}  // namespace plat

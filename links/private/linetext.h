// The text lines of the serial modules (AT commands, answers and events): ASCII, case-insensitive.
#pragma once

#include <strings.h>

#include <cstring>

// True when `line` begins with `prefix`, in either case.
inline bool bBeginsWith(const char* line, const char* prefix) {
    return strncasecmp(line, prefix, std::strlen(prefix)) == 0;
}

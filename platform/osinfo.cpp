// The operating system's name and release, from uname.
#include "platform/osinfo.h"

#include <sys/utsname.h>

namespace plat {

std::string GetOsVersionText() {
    utsname names{};
    if (uname(&names) != 0) return "unknown";
    return std::string(names.sysname) + " " + names.release;
}

}  // namespace plat

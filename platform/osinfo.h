// What the PC's operating system calls itself, for the device's System Information screen.
#pragma once

#include <string>

namespace plat {

// The system's name and release, e.g. "Linux 6.1.0-18-amd64"; "unknown" when the system does not say.
std::string GetOsVersionText();

}  // namespace plat

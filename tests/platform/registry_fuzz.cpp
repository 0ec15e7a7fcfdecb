// Fuzz entry point for the registry file "registry.ini": any bytes read into keys and values that a write
// keeps (every key read survives the rewrite, and the value written reads back), and the rewritten file
// reads back to the same file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/registry.h"

namespace {

constexpr plat::ERegistryRoot USER = plat::ERegistryRoot::CURRENT_USER;
constexpr const char* FILE_NAME = "registry.ini";

std::string ReadRegistryFile() {
    std::string bytes;
    if (!plat::ReadWholeFile(FILE_NAME, bytes)) __builtin_trap();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!plat::SaveFileAtomically(FILE_NAME, std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    plat::ReloadRegistry();
    const std::vector<std::string> keys = plat::ListRegistrySubKeys(USER, "Software");
    std::string text;
    plat::ReadRegistryString(USER, "Software\\Zeph", "Name", text);
    uint32_t number = 0;
    plat::ReadRegistryDword(plat::ERegistryRoot::LOCAL_MACHINE, "Software\\Zeph", "Number", number);
    std::vector<uint8_t> bytes;
    plat::ReadRegistryBinary(USER, "Software\\Zeph", "Bytes", bytes);

    if (!plat::WriteRegistryDword(USER, "Software\\Fuzz", "Written", 42)) __builtin_trap();
    const std::string rewritten = ReadRegistryFile();
    plat::ReloadRegistry();
    uint32_t written = 0;
    if (!plat::ReadRegistryDword(USER, "Software\\Fuzz", "Written", written) || written != 42)
        __builtin_trap();
    for (const std::string& key : keys)
        if (!plat::RegistryKeyExists(USER, "Software\\" + key)) __builtin_trap();
    if (!plat::DeleteRegistryValue(USER, "Software\\Fuzz", "Written")) __builtin_trap();
    if (!plat::WriteRegistryDword(USER, "Software\\Fuzz", "Written", 42)) __builtin_trap();
    if (ReadRegistryFile() != rewritten) __builtin_trap();
    return 0;
}

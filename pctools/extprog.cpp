// The outside programs chosen per kind of file.
#include "pctools/extprog.h"

#include <algorithm>
#include <cstdlib>

#include "pctools/prefs.h"
#include "platform/process.h"
#include "platform/registry.h"

namespace {

using plat::ERegistryRoot;

std::string ExtensionsKey() {
    return GetProgramRegistryKey() + "\\Extensions";
}

// %NAME% parts replaced by the environment's values (empty when unset).
std::string ExpandEnvironment(const std::string& text) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('%', at);
        const size_t close = open == std::string::npos ? std::string::npos : text.find('%', open + 1);
        if (close == std::string::npos) break;
        out += text.substr(at, open - at);
        const char* value = std::getenv(text.substr(open + 1, close - open - 1).c_str());
        out += value != nullptr ? value : "";
        at = close + 1;
    }
    return out + text.substr(std::min(at, text.size()));
}

}  // namespace

bool GetExtensionProgram(const char* extension, std::string* path) {
    path->clear();
    std::string value;
    if (!plat::ReadRegistryString(ERegistryRoot::CURRENT_USER, ExtensionsKey(), extension, value))
        return false;
    std::string program = ExpandEnvironment(value.substr(0, value.find('^')));
    // The blank before "^" separates the program from the extension; it is no part of the file name.
    while (!program.empty() && program.back() == ' ')
        program.pop_back();
    if (program.empty()) return false;
    if (plat::FindProgramOnPath(program).empty()) {
        plat::DeleteRegistryValue(ERegistryRoot::CURRENT_USER, ExtensionsKey(), extension);
        return false;
    }
    *path = program;
    return true;
}

bool SetExtensionProgram(const char* extension, const std::string& path) {
    return plat::WriteRegistryString(ERegistryRoot::CURRENT_USER, ExtensionsKey(), extension,
                                     path + " ^" + extension);
}

// Stand-in until the PC tools' icon import lands.
#include "pctools/imprtico.h"

#include <utility>

namespace {
// Hands an icon import to a replaceable hook, and logs the names of files to delete without
// deleting them.
std::function<void()> import_hook;
std::vector<std::string> deleted_icon_files;
}  // namespace

void ImportIconsDialog() {
    // Calling an empty std::function throws, so without a hook the import does nothing.
    if (import_hook) import_hook();
}
void AssignImportedIconCategories() {}
void DeleteImportedIconFile(const char* name) {
    deleted_icon_files.emplace_back(name);
}

void SetIconImportHook(std::function<void()> import) {
    import_hook = std::move(import);
}
const std::vector<std::string>& GetDeletedIconFiles() {
    return deleted_icon_files;
}
void ClearDeletedIconFiles() {
    deleted_icon_files.clear();
}

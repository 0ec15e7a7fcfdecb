// Stand-in until the PC vocabulary tools land.
#include "pctools/ATtools.h"

namespace {
std::vector<int> menu_commands;
}  // namespace

void OnMenuCommand(int id) {
    menu_commands.push_back(id);
}
void ToggleWwIWindow(int) {}
int bWwIShown() {
    return 0;
}
void SetWwIMenuState(int) {}
void ShowVocabularyManagement() {}
void ShowTipsDialog() {}
void InitMainWindowTools() {}
void FreeMaskLists() {}
void RememberMarkedSequence(const char*, int, const char*) {}
void UnloadMapi() {}
void FreeWwIResources() {}
int OnFindReplaceMessage(unsigned, uintptr_t, intptr_t) {
    return 0;
}

const std::vector<int>& GetMenuCommandLog() {
    return menu_commands;
}
void ClearMenuCommandLog() {
    menu_commands.clear();
}

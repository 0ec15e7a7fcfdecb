// Stand-in until the document window, vocabulary management and masking land.
#include "pctools/ATtools.h"

#include "runtime/io.h"

namespace {
std::vector<int> document_commands;
}  // namespace

void ToggleWwIWindow(int) {}
int bWwIShown() {
    return 0;
}
void SetWwIMenuState(int) {}
void ShowVocabularyManagement() {}
void RememberMarkedSequence(const char*, int, const char*) {}
void FreeWwIResources() {}
int OnFindReplaceMessage(unsigned, uintptr_t, intptr_t) {
    return 0;
}

void RunDocumentCommand(int command) {
    document_commands.push_back(command);
    ErrorBeep(0);
}

const std::vector<int>& GetDocumentCommandLog() {
    return document_commands;
}
void ClearDocumentCommandLog() {
    document_commands.clear();
}

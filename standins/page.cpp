// Stand-in until pages of keys land.
#include "screen/page.h"

#include <cstring>

#include "runtime/buffer.h"

// Answers page queries from tables filled elsewhere: key texts by location, page numbers by name,
// and one layout for every page. Requests to edit a page are logged in page_edit_calls.
int qwerty_shown = 0;
int on_page = 0;
uint8_t qwerty_table[N_QWRTY_KEYS][6] = {};
std::map<int, std::string> page_key_texts;

void SaveUiMode() {}
void RestoreUiMode() {}

int GetKeyPage(int) {
    return 3;
}
int bIsKeyHidden(int, int) {
    return 0;
}
int ReadPageKey(int, int location, char** message, char*, char*, int* hasRecording, int*, char*, int*) {
    if (hasRecording) *hasRecording = 0;
    // The page is not part of the lookup, so a location has the same text on every page.
    const auto found = page_key_texts.find(location);
    if (found == page_key_texts.end()) return -1;
    *message = AllocBuffer(166, int(found->second.size()) + 1);
    std::memcpy(*message, found->second.data(), found->second.size());
    // An empty stored text gives 0, whereas a location without an entry gives -1.
    return int(found->second.size());
}
void GoToPage(int, int) {}
void ClearPageReturn() {}
void UpdatePageReturn() {}
void LoadPageNames() {}
void DeleteAllPages() {}
void ReturnToPreviousPage() {}

std::vector<std::pair<int, int>> page_edit_calls;

void ModifyPage(int page, int key) {
    page_edit_calls.emplace_back(page, key);
}
void EditHiddenKeys(int page) {
    // The -1 stands in the key's place: EditHiddenKeys(4) logs (4, -1), while ModifyPage(4, 7)
    // logs (4, 7).
    page_edit_calls.emplace_back(page, -1);
}
int FindTouchTarget(int, int) {
    return -1;
}

std::map<std::string, int> page_numbers;
int page_layout = 1;

int FindPageByName(const char* name) {
    const auto found = page_numbers.find(name);
    return found == page_numbers.end() ? -1 : found->second;
}
int GetPageLocations(int) {
    return page_layout;
}

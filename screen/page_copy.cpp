// Copying pages to another user area.
#include <cstdio>
#include <string>
#include <vector>

#include "menus/menu.h"
#include "menus/msgbox.h"
#include "menus/progress.h"
#include "runtime/GlobalSettings.h"
#include "runtime/io.h"
#include "runtime/txt.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"

namespace {

constexpr int PLEASE_WAIT_TEXT = 235;
const std::vector<uint8_t> PAGE_RECORD_KINDS = {PAGE_RECORD_KIND, SCENE_RECORD_KIND, HIDDEN_KEYS_KIND};

struct SPageCopy {
    std::string name;
    std::vector<SNumberedRecord> records;
};

// Stores a copied page under a page number of the current area; false when the database is full.
bool WritePage(const SPageCopy& copy, int page) {
    if (WriteNumberedRecords(PAGE_AREA, page, copy.records) != DB_OK) return false;
    std::snprintf(page_names[page], sizeof page_names[page], "%s", copy.name.c_str());
    return true;
}

// The pages to copy: all of them, or those ticked in the check list; empty when cancelled.
std::vector<int> ChoosePagesToCopy(int bAll) {
    const std::vector<int> pages = ListPages(0);
    if (pages.empty()) {
        ErrorBeep(0);
        DeviceMessageBox(MSGBOX_OK, TXT[181]);  // "No pages available!"
        return {};
    }
    if (bAll) return pages;
    std::vector<std::string> names;
    for (int page : pages)
        names.emplace_back(page_names[page]);
    std::vector<char> ticked;
    if (!SelectNamesFromList(TXT[88], names, &ticked)) return {};  // "Select page(s) to copy, then select OK"
    std::vector<int> chosen;
    for (size_t i = 0; i < pages.size(); ++i)
        if (ticked[i]) chosen.push_back(pages[i]);
    return chosen;
}

// Stores the copies in the current area; false when it stopped at a full database or the page limit.
bool StorePageCopies(const std::vector<SPageCopy>& copies, int bReplace) {
    for (const SPageCopy& copy : copies) {
        int page = FindPageByName(copy.name.c_str());
        if (page >= 0 && !bReplace) continue;
        if (page >= 0) {
            DeletePageRecords(page);
        } else {
            page = FindFreePageNumber(1);
        }
        if (page < 0) {
            ErrorBeep(0);
            DeviceMessageBox(MSGBOX_OK, TXT[515]);  // "The maximum number of pages already exist!"
            return false;
        }
        if (!WritePage(copy, page)) {
            DeviceMessageBox(MSGBOX_OK, TXT[621]);  // "Not enough memory to store this item"
            return false;
        }
    }
    return true;
}

}  // namespace

int CopyPagesToArea(int bAll) {
    if (!bEditAllowed()) return 0;
    const std::vector<int> pages = ChoosePagesToCopy(bAll);
    if (pages.empty()) return 0;
    const int previous = global_settings.Area;
    const int target = ChooseUserArea(TXT[457]);  // "Select Area to Copy Pages to."
    if (target <= 0) return 0;
    if (target == previous) return ErrorBeep(0) * 0;
    char from[AREA_NAME_LEN + 1];
    char to[AREA_NAME_LEN + 1];
    GetAreaName(previous, from);
    GetAreaName(target, to);
    char question[MAX_MSGBOX_LEN + 1];
    std::snprintf(question, sizeof question, TXT[bAll ? 121 : 122], from,
                  to);  // "Copy ... pages from %s to %s?"
    if (DeviceMessageBox(MSGBOX_YES_NO, question) != MSGBOX_YES) return 0;
    // "Do you want to replace pages with the same name?"
    const int replace = DeviceMessageBoxById(MSGBOX_YES_NO, 922) == MSGBOX_YES;
    ProgressPopup busy(PLEASE_WAIT_TEXT, 0, PROGRESS_PLAIN, nullptr);
    std::vector<SPageCopy> copies;
    for (int page : pages)
        copies.push_back({page_names[page], ReadNumberedRecords(PAGE_AREA, page, PAGE_RECORD_KINDS)});
    if (!LoadUserArea(target, 0, 0)) return 0;
    const bool stored = StorePageCopies(copies, replace);
    // Leaving the target saves it; the area that was current comes back.
    const int saved = LoadUserArea(previous, 0, 0);
    return stored && saved ? 1 : 0;
}

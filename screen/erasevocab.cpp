// Erasing the vocabulary of one user area or of all of them.
#include "screen/erasevocab.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/upcalls.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "runtime/globals.h"
#include "screen/activity.h"
#include "screen/icon.h"
#include "screen/keytable.h"
#include "screen/notebook.h"
#include "screen/page.h"
#include "screen/vscene.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/tutor.h"

namespace {

// Every file of a folder (not its subfolders).
void DeleteFilesIn(const std::string& folder) {
    std::vector<std::string> names;
    plat::CFileFind find;
    plat::SFindEntry entry;
    for (bool found = find.FindFirst(folder + "\\*.*", entry); found; found = find.FindNext(entry)) {
        if (!(entry.attributes & plat::FILE_ATTR_DIRECTORY)) names.push_back(folder + "\\" + entry.name);
    }
    for (const std::string& name : names) {
        plat::SetFileAttributes(name, 0);
        plat::DeleteFile(name);
    }
}

// What a user area has besides its database areas: its search index, key table, pages, notebooks and
// recordings. The user area must be the current one.
void EraseUserAreaCompanions(int userArea) {
    const std::string search_index = MakeVocPath("DASEARCH.X", userArea);
    if (plat::FileExists(search_index)) plat::DeleteFile(search_index);
    ResetKeyTable();
    DeleteAllPages();
    DeleteAreaNotebooks();
    DeleteFilesIn("RSP\\" + std::to_string(userArea));
}

void ClearUserVocabularyAreas() {
    for (int area : {ACT_AREA, PAGE_AREA, SPELL_AREA, ORV_AREA})
        ClearArea(area);
    ResetItArea(0);
}

}  // namespace

int EraseVocabulary(int bAllUserAreas) {
    if (!bAllUserAreas) {
        ClearUserVocabularyAreas();
        EraseUserAreaCompanions(global_settings.Area);
        MarkAllAreasModified(1);
        RebuildActivityTable();
        return 1;
    }
    if (doing_mti) {
        // The transfer goes on filling this image: its areas are emptied, the image itself stays.
        ClearUserVocabularyAreas();
        ClearArea(IR_AREA);
        ClearArea(DICT_AREA);
    } else {
        InitDbImages(0);
        LoadToolboxVocabulary();
    }
    ResetSettingsToDefaults(0);
    int saved = 1;
    for (int userArea = NUM_USER_AREAS; userArea >= 1; --userArea) {
        global_settings.Area.SetClamped(userArea);
        std::snprintf(area_name, sizeof area_name, "Area %d", userArea);
        area_name_dirty = 1;
        EraseUserAreaCompanions(userArea);
        if (SaveDatabase(1, 0, 0, 0) != 1) saved = 0;
    }
    // Imported icons and scenes stay while a user area kept its old files: a reset that failed can still be
    // undone from them.
    if (!saved) {
        RebuildActivityTable();
        return 0;
    }
    DeleteImportedIcons();
    DeleteScene("*");
    RebuildActivityTable();
    return saved;
}

// Choosing where to save a file on the device screen.
#include "screen/savefile.h"

#include <cstdio>
#include <cstring>

#include "base/io.h"
#include "base/txt.h"
#include "platform/files.h"
#include "platform/hostfolders.h"
#include "platform/text.h"
#include "runtime/keyqueue.h"
#include "screen/filebrws.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/progress.h"

namespace {

// The kind of file in the name prompt.
const char* SavedKindText(int kind) {
    switch (kind) {
        case RECENT_FOLDER_NOTEBOOKS:
            return "Notebook";
        case RECENT_FOLDER_MP3:
            return "Mp3 File";
        case RECENT_FOLDER_PLAYLIST:
            return "Playlist";
        case RECENT_FOLDER_RUV:
            return "RUV data";
        default:
            return "MTI File";
    }
}

// Waits under "Looking for Drive..." until a removable drive is mounted; "" when a key (the pop-up's Cancel
// among them) or the device's shutdown ended the wait.
std::string WaitForRemovableDrive() {
    ProgressPopup wait(TXT_LOOKING_FOR_DRIVE_TO, 1, PROGRESS_PLAIN, nullptr);
    for (;;) {
        const std::string drive = FindRemovableDrive();
        if (!drive.empty()) return drive;
        if (PopKeyEvent(0) >= 0 || bIsDeviceQuitting() || bScriptInputEnded()) return "";
        RunIdleStep(1);
    }
}

// The kind's recent folder, else a removable drive (waited for); *on_removable tells the second. false when
// a key ended the wait for a drive and bKeyEnds: the choice ends there.
bool StartFolder(int kind, bool bKeyEnds, std::string* folder, bool* on_removable) {
    *folder = GetRecentFolder(kind);
    if (!folder->empty()) return true;
    *folder = FindRemovableDrive();
    if (folder->empty()) *folder = WaitForRemovableDrive();
    *on_removable = !folder->empty();
    return *on_removable || !bKeyEnds;
}

// The folder menu from the start folder. A start on a removable drive keeps the browsing to removable
// media: "My Computer" lists only them. A memory image is not saved elsewhere when the wait for a drive
// was ended by a key.
bool ChooseFolder(std::string* folder, const char* extension, int kind) {
    bool on_removable = false;
    if (!StartFolder(kind, std::strcmp(extension, ".mti") == 0, folder, &on_removable)) return false;
    file_browser.m_bRemovableOnly = on_removable ? 1 : 0;
    const bool chosen =
        ChooseSaveFolder(*folder, PLACE_PATH, kind, TXT[TXT_SELECT_SAVE_DIRECTORY], 1, 0, 1, 1);
    file_browser.m_bRemovableOnly = 0;
    return chosen;
}

// The folder, then the name (starting from the proposed one), asked again while the user does not want an
// existing file replaced.
int ChooseFolderAndName(std::string* path, const char* extension, int kind, const std::string& proposed) {
    std::string folder;
    if (!ChooseFolder(&folder, extension, kind)) return 0;
    char prompt[MAX_MSGBOX_LEN + 1];
    if (kind == RECENT_FOLDER_NOTEBOOKS)
        std::snprintf(prompt, sizeof prompt, "%s", TXT[TXT_SPELL_NAME_FOR_NOTEBOOK]);
    else
        std::snprintf(prompt, sizeof prompt, TXT[TXT_SPELL_NAME_FOR_THEN], SavedKindText(kind));
    for (;;) {
        char name[MAX_SAVE_FILE_NAME + 1] = "";
        std::snprintf(name, sizeof name, "%s", proposed.c_str());
        if (!file_browser.EnterName(name, MAX_SAVE_FILE_NAME, prompt, folder.c_str())) return 0;
        const std::string chosen = folder + "/" + plat::Cp1252ToUtf8(name) + extension;
        if (!plat::HostPathExists(chosen) ||
            DeviceMessageBox(MSGBOX_YES_NO, TXT[TXT_THIS_FILE_ALREADY_EXISTS]) == MSGBOX_YES) {
            SetRecentFolder(kind, folder);
            *path = chosen;
            return 1;
        }
    }
}

}  // namespace

std::string FindRemovableDrive() {
    for (const plat::SHostPlace& place : plat::ListHostPlaces())
        if (place.kind == plat::EHostPlaceKind::REMOVABLE) return place.path;
    return "";
}

int ChooseSaveFile(std::string* path, const char* extension, int kind) {
    return ChooseSaveFile(path, extension, kind, "");
}

int ChooseSaveFile(std::string* path, const char* extension, int kind, const std::string& proposedName) {
    path->clear();
    MenuStateSaver menu_state;  // the menu the choice was made from comes back whole
    menu_state.Save(1);
    const int chosen = ChooseFolderAndName(path, extension, kind, proposedName);
    menu_state.RestoreAndRedraw();
    return chosen;
}

// The transfer menu, its "Save Pages and Activities" sub-menu, the infrared device transfers, and its
// function code.
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "links/irlearn.h"
#include "links/mti.h"
#include "links/mti_link.h"
#include "links/private/mti_image.h"
#include "platform/files.h"
#include "platform/text.h"
#include "runtime/globals.h"
#include "screen/activity.h"
#include "screen/filebrws.h"
#include "screen/manageactivities.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "screen/prompt.h"
#include "screen/vscene.h"
#include "vocab/dbase.h"

int mti_ir_device = 0;

int LoadIrDeviceFile() {
    return LoadMtiFile(MTI_MODE_IR_DEVICE, 0);
}

namespace {

bool table_changed = false;

const char* MethodText(int method) {
    switch (method) {
        case 1:
            return TXT[TXT_SERIAL];
        case 2:
            return TXT[TXT_USB_DISK];
        case 4:
            return TXT[TXT_SD_CARD];
        default:
            return TXT[TXT_AUTO];
    }
}

// After a load: the window title (the area's name may have changed), the menu.
void AfterLoad() {
    SetWindowTitle();
    RedrawMenu(1);
}

void OnLoadEntireDevice(int action, int) {
    if (action != MENU_SELECT) return;
    LoadMtiFile(MTI_MODE_LOAD, 0);
    AfterLoad();
}

void OnSaveEntireDevice(int action, int) {
    if (action != MENU_SELECT) return;
    SaveMtiFile(0);
    RedrawMenu(1);
}

void OnLoadOneUserArea(int action, int) {
    if (action != MENU_SELECT) return;
    const int area = ChooseUserArea(TXT[TXT_SELECT_THE_USER_AREA]);  // "Select the User Area to Load Into."
    if (area > 0) {
        // "Do you want to erase all vocabulary in this area before loading? ..."
        const bool erase = DeviceMessageBox(MSGBOX_YES_NO, TXT[TXT_DO_YOU_WANT_TO]) == MSGBOX_YES;
        LoadMtiFile(erase ? MTI_MODE_LOAD : MTI_MODE_MERGE, area);
    }
    AfterLoad();
}

void OnSaveOneUserArea(int action, int) {
    if (action != MENU_SELECT) return;
    const int area = ChooseUserArea(TXT[TXT_SELECT_THE_USER_AREA_TO]);  // "Select the User Area to Save."
    if (area > 0) SaveMtiFile(area);
    RedrawMenu(1);
}

void OnImportIcons(int action, int) {
    if (action != MENU_SELECT) return;
    ImportIconFiles();  // the import dialog, then the imported icons' categories
    RedrawMenu(1);
}

void OnLoadIconsFromMti(int action, int) {
    if (action != MENU_SELECT) return;
    LoadMtiFile(MTI_MODE_ICONS, 0);
    RedrawMenu(1);
}

void OnLoadPagesAndActivities(int action, int) {
    if (action != MENU_SELECT) return;
    LoadMtiFile(MTI_MODE_PAGES, global_settings.Area);
    AfterLoad();
}

void OnImportScenes(int action, int) {
    if (action != MENU_SELECT) return;
    ImportSceneImages(nullptr);
    RedrawMenu(1);
}

// ---- Infrared devices ----

void OnSaveIrDevice(int action, int) {
    if (action != MENU_SELECT) return;
    const int device = ChooseIRDevice(TXT_SELECT_THE_DEVICE_TO);
    if (device >= 0) SaveIrDevice(device);
    RedrawMenu(1);
}

// A device being replaced loses its records: its functions (with the deletion marks under it), then its name.
void DeleteIrDeviceRecords(int device) {
    for (const std::string& key : FindDbKeysWithPrefix(IR_AREA, std::string(1, char(device))))
        DeleteDbRecord(IR_AREA, key.data(), int(key.size()));
    const char name[2] = {char(IR_DEVICE_KEY), char(device)};
    DeleteDbRecord(IR_AREA, name, 2);
}

// The device the file is loaded into: a device of the user's, emptied, or a new one; -1 when there is none.
int ChooseDeviceToLoadInto() {
    if (DeviceMessageBox(MSGBOX_YES_NO, TXT[TXT_DO_YOU_WANT_TO_REPLACE]) != MSGBOX_YES) {
        const int device = NextFreeIRId(1);
        if (device < 0) {
            ErrorBeep(0);
            DeviceMessageBox(MSGBOX_OK, TXT[TXT_TOO_MANY_DEVICES]);
        }
        return device;
    }
    const int device = ChooseIRDevice(TXT_SELECT_THE_DEVICE_TO_REPLACE);
    if (device < 0) return -1;
    if (device < IR_INTERNAL_DEVICES) {
        ErrorBeep(0);
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_CAN_T_REPLACE_AN]);
        return -1;
    }
    DeleteIrDeviceRecords(device);
    return device;
}

// The loaded device took a name another device has: the user spells a new one (upper case) until it is
// free. Cancelling, or an empty name, leaves the name as loaded.
void RenameLoadedIrDevice(int device) {
    char name[IR_NAME_LEN + 1];
    if (!GetIRDeviceName(device, name) || !bIrDeviceNameInUse(name, device)) return;
    DeviceMessageBox(MSGBOX_OK, TXT[TXT_A_DEVICE_WITH_THIS]);
    char prompt[MAX_MENU_MSG + 1];
    std::snprintf(prompt, sizeof prompt, TXT[TXT_SPELL_NEW_NAME_FOR], name);
    char text[IR_NAME_LEN + 1];
    std::snprintf(text, sizeof text, "%s", name);
    int length = 0;
    MenuStateSaver menu_state;  // the text entry takes the prompt line
    menu_state.Save(1);
    for (;;) {
        if (!PromptForText(IR_NAME_LEN, text, &length, FN_PROMPT_OK, prompt) || length == 0) return;
        StrUpper(text);
        if (!bIrDeviceNameInUse(text, device)) break;
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_THAT_NAME_IS_ALREADY_IN]);
    }
    const char key[2] = {char(IR_DEVICE_KEY), char(device)};
    SDbRecordCopy old;
    FetchDbRecordCopy(IR_AREA, key, 2, &old);
    DeleteDbRecord(IR_AREA, key, 2);
    if (StoreDbRecord(IR_AREA, key, 2, text, length + 1, nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr,
                      0) == DB_OK)
        return;
    StoreDbRecordCopy(IR_AREA, key, 2, old);  // the old name took this room a moment ago
    DeviceMessageBox(MSGBOX_OK, TXT[TXT_NOT_ENOUGH_MEMORY_TO_RENAME_DEVICE]);
}

// "Load an IR device": the table is put back as it was when no file is loaded.
void OnLoadIrDevice(int action, int) {
    if (action != MENU_SELECT) return;
    const SAreaSnapshot before = TakeAreaSnapshot({IR_AREA});
    const int device = ChooseDeviceToLoadInto();
    if (device >= IR_INTERNAL_DEVICES) {
        mti_ir_device = device;
        if (LoadIrDeviceFile())
            RenameLoadedIrDevice(device);
        else
            RestoreAreaSnapshot(before);
    }
    RedrawMenu(1);
}

// ---- "Save Pages and Activities" ----

// The pages to save from the check list of page names; false when there are none or the list is cancelled.
bool ChoosePagesToSave(std::vector<int>* pages) {
    const std::vector<int> listed = ListPages(0);
    if (listed.empty()) {
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_NO_PAGES_AVAILABLE]);  // "No pages available!"
        return false;
    }
    std::vector<std::string> names;
    for (int page : listed)
        names.emplace_back(page_names[page]);
    std::vector<char> ticked;
    if (!SelectNamesFromList(TXT[TXT_SELECT_PAGES_TO_SAVE], names, &ticked))
        return false;  // "Select pages to save, then ..."
    for (size_t i = 0; i < listed.size(); ++i)
        if (ticked[i]) pages->push_back(listed[i]);
    return !pages->empty();
}

bool ChooseActivitiesToSave(std::vector<int>* activities) {
    std::vector<std::string> names;
    std::vector<int> listed;
    for (int position = 0; position < NumberOfActivities(); ++position) {
        char name[ACT_NAME_LEN + 1];
        GetActivityNameAtPosition(position, name);
        listed.push_back(GetActivityAtPosition(position));
        names.emplace_back(name);
    }
    std::vector<char> ticked;
    // "Select activities to save, then select OK"
    if (listed.empty() || !SelectNamesFromList(TXT[TXT_SELECT_ACTIVITIES_TO_SAVE], names, &ticked))
        return false;
    for (size_t i = 0; i < listed.size(); ++i)
        if (ticked[i]) activities->push_back(listed[i]);
    return !activities->empty();
}

void OnSavePageItem(int action, int key) {
    if (action != MENU_SELECT) return;
    SMtiPagesChoice choice;
    std::string proposed;
    switch (key) {
        case 0x03: {
            const int page =
                ChoosePage(TXT[TXT_CHOOSE_THE_PAGE_TO_SAVE], 0);  // "Choose the page to save to disk."
            if (page <= 0) return;
            choice.pages.push_back(page);
            choice.bSingle = true;
            proposed = page_names[page];
            break;
        }
        case 0x13: {
            const int activity =
                ChooseActivityMenu(TXT[TXT_SELECT_THE_ACTIVITY_TO]);  // "Select the activity to save."
            if (activity < 0) return;
            choice.activities.push_back(activity);
            choice.bSingle = true;
            char name[ACT_NAME_LEN + 1] = "";
            ReadActivityHeader(activity, nullptr, nullptr, nullptr, nullptr, name, nullptr, nullptr);
            proposed = name;
            break;
        }
        case 0x23:
            if (!ChoosePagesToSave(&choice.pages)) return;
            break;
        case 0x33:
            if (!ChooseActivitiesToSave(&choice.activities)) return;
            break;
        default:
            // Pages first; cancelling the pages skips the activities.
            if (!ChoosePagesToSave(&choice.pages)) return;
            ChooseActivitiesToSave(&choice.activities);
            break;
    }
    SavePagesMtiFile(choice, proposed);
    RedrawMenu(1);
}

const MenuItem save_pages_rows[] = {
    {OnSavePageItem, -1, 1, 0x03, BUTTON, TXT_SAVE_A_PAGE, 0, 0, 0, 0, 0},
    {OnSavePageItem, -1, 1, 0x13, BUTTON, TXT_SAVE_AN_ACTIVITY, 0, 0, 0, 0, 0},
    {OnSavePageItem, -1, 1, 0x23, BUTTON, TXT_SAVE_MULTIPLE_PAGES, 0, 0, 0, 0, 0},
    {OnSavePageItem, -1, 1, 0x33, BUTTON, TXT_SAVE_MULTIPLE_ACTIVITIES, 0, 0, 0, 0, 0},
    {OnSavePageItem, -1, 1, 0x43, BUTTON, TXT_SAVE_PAGES_AND_ACTIVITIES, 0, 0, 0, 0, 0},
    {CancelMenuChanges, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
const MenuHeader save_pages_menu{MENU_ID_SAVE_PAGES, save_pages_rows};

void OnSavePagesMenu(int action, int) {
    if (action != MENU_SELECT) return;
    RunMenuById(&save_pages_menu, int(std::size(save_pages_rows)), TXT_SAVE_PAGES_AND_ACTIVITIES, 0, 1, 0);
    RedrawMenu(1);
}

// "MTI Method" as the device steps it: 0 -> 2 -> 4 up, halving down (1 or less is 0). The disk methods show
// the second table; moving between the two reopens the menu with the other one.
void OnMtiMethod(int action, int key) {
    const int before = mti_link_kind;
    if (action == MENU_SELECT) mti_link_kind = mti_link_kind < 2 ? 2 : 4;
    if (action == MENU_SELECT_LEFT) mti_link_kind = mti_link_kind / 2 <= 1 ? 0 : mti_link_kind / 2;
    if ((before >= 2) != (mti_link_kind >= 2)) {
        table_changed = true;
        in_menu = 0;
        return;
    }
    DrawKeyValue(key, MethodText(mti_link_kind));
}

// "Select Save Directory": the folder the device's save choices start in.
void OnSelectSaveDirectory(int action, int) {
    if (action != MENU_SELECT) return;
    MenuStateSaver menu_state;  // the folder menus take the title
    menu_state.Save(1);
    std::string folder = GetRecentFolder(RECENT_FOLDER_MTI);
    if (ChooseSaveFolder(folder, PLACE_PATH, RECENT_FOLDER_MTI, TXT[TXT_SELECT_SAVE_DIRECTORY], 1, 0, 1, 1))
        SetRecentFolder(RECENT_FOLDER_MTI, folder);
    menu_state.RestoreAndRedraw();
}

// "Delete MTI File": a memory image the user picks, removed after the question.
void OnDeleteMtiFile(int action, int) {
    if (action != MENU_SELECT) return;
    MenuStateSaver menu_state;  // the browser takes the title
    menu_state.Save(1);
    char path[MAX_BROWSE_PATH + 1];
    if (BrowseForDeviceFile(path, "*.mti", TXT_DELETE_MTI_FILE)) {
        const std::string host = path;
        const std::string leaf = plat::Utf8ToCp1252(host.substr(host.rfind('/') + 1));
        char question[MAX_MSGBOX_LEN + 1];
        std::snprintf(question, sizeof question, TXT[TXT_ARE_YOU_SURE_YOU_WANT_TO_DELETE], leaf.c_str());
        if (DeviceMessageBox(MSGBOX_YES_NO, question) == MSGBOX_YES && !plat::DeleteHostFile(path)) {
            ErrorBeep(0);
            DeviceMessageBox(MSGBOX_OK, TXT[TXT_A_DISK_ERROR_HAS]);
        }
    }
    menu_state.RestoreAndRedraw();
}

// The row table of the serial methods (AUTO, Serial); the disk methods (USB Disk, SD Card) show it with its
// last row, "Delete MTI File". The device this program runs as has no "MTI Baud Rate" row. Cancel closes the
// menu as OK does: the settings a load brought in are the loaded area's, never put back.
const MenuItem transfer_rows[] = {
    {OnLoadEntireDevice, -1, 1, 0x00, BUTTON, TXT_LOAD_ENTIRE_DEVICE_CONTENTS, 0, 0, 0, 0, 0},
    {OnSaveEntireDevice, -1, 1, 0x10, BUTTON, TXT_SAVE_ENTIRE_DEVICE_CONTENTS, 0, 0, 0, 0, 0},
    {OnLoadOneUserArea, -1, 1, 0x20, BUTTON, TXT_LOAD_ONE_USER_AREA, 0, 0, 0, 0, 0},
    {OnSaveOneUserArea, -1, 1, 0x30, BUTTON, TXT_SAVE_ONE_USER_AREA, 0, 0, 0, 0, 0},
    {OnImportIcons, -1, 1, 0x02, BUTTON, TXT_IMPORT_ICONS, 0, 0, 0, 0, 0},
    {OnLoadIconsFromMti, -1, 1, 0x12, BUTTON, TXT_LOAD_ICONS_FROM_MTI, 0, 0, 0, 0, 0},
    {OnLoadPagesAndActivities, -1, 1, 0x22, BUTTON, TXT_LOAD_PAGES_AND_ACTIVITIES, 0, 0, 0, 0, 0},
    {OnSavePagesMenu, -1, 1, 0x32, BUTTON, TXT_SAVE_PAGES_AND_ACTIVITIES, 0, 0, 0, 0, 0},
    {OnImportScenes, -1, 1, 0x04, BUTTON, TXT_IMPORT_SCENES, 0, 0, 0, 0, 0},
    {OnLoadIrDevice, -1, 1, 0x14, BUTTON, TXT_LOAD_AN_IR_DEVICE, 0, 0, 0, 0, 0},
    {OnSaveIrDevice, -1, 1, 0x24, BUTTON, TXT_SAVE_AN_IR_DEVICE, 0, 0, 0, 0, 0},
    {OnMtiMethod, TXT_MTI_METHOD, 2, 0x06, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnSelectSaveDirectory, -1, 1, 0x37, BUTTON, TXT_SELECT_SAVE_DIRECTORY, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {OnDeleteMtiFile, -1, 1, 0x27, BUTTON, TXT_DELETE_MTI_FILE, 0, 0, 0, 0, 0},
};
const MenuHeader transfer_menu{MENU_ID_TRANSFER, transfer_rows};

int TransferMenuRows() {
    return int(std::size(transfer_rows)) - (mti_link_kind >= 2 ? 0 : 1);
}

}  // namespace

int ShowTransferMenu() {
    do {
        table_changed = false;
        RunMenuById(&transfer_menu, TransferMenuRows(), TXT_TRANSFER_MEMORY_MENU, 1, 1, 0);
    } while (table_changed);
    return 1;
}

namespace {

int RunTransferMenu(int, int bExecute) {
    if (test_mode == RANDOM_KEYS_TEST) return 0;
    return bExecute ? ShowTransferMenu() : 1;
}

}  // namespace

void RegisterMtiFunctions() {
    RegisterFunctionHandler(FN_TRANSFER_MEMORY_MENU, RunTransferMenu);
}

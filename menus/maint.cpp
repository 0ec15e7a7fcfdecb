// The maintenance menu, the System Lock Settings menu, erasing the vocabulary, the factory reset and the
// system information panel.
#include "menus/maint.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "menus/diagnostics.h"
#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/osinfo.h"
#include "platform/paths.h"
#include "runtime/devio.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/typedchar.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/editmenus.h"
#include "screen/erasevocab.h"
#include "screen/fonts.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "screen/progress.h"
#include "screen/prompt.h"
#include "screen/vscene.h"
#include "speech/engine/tts_engine.h"
#include "vocab/datalog.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/orvndl.h"
#include "vocab/wpdbase.h"

// Runs the maintenance menu with its lock settings, the vocabulary erase, the factory reset and
// the system information panel. Row handlers change the settings directly, and those that need it
// ask bLockAllows before they act. The reset copies the affected folders aside, runs its steps,
// puts the copy back if a step fails and reloads the device from the files in either case.
// factory_reset_done tells ShowMaintenanceMenu, once the menu has closed, that an erase or reset
// took place and the display must be cleared.
int factory_reset_done = 0;
// Set while the reset steps, a possible restore and the reload run; it is still 0 while the safety
// copy is being made.
int resetting_device = 0;

namespace {

constexpr int INFO_BUFFER_TAG = 166;
constexpr int MAX_PASSWORD = 15;
// Indexed by status.AutoPowerDown, so that setting must stay within 0 to 3. Entry 0 is shown as
// off, not as a number.
constexpr int POWER_DOWN_MINUTES[] = {0, 2, 5, 10};
// The synthesized memory of the device.
constexpr long SYNTHESIZED_MEMORY = 2000000;
// The locked-key bits of the System Lock Settings menu, by row.
constexpr int LOCKED_KEY_BITS[] = {256, 32, 64, 128, 512};

// 1 when the system lock lets an administrative item run; 0 after the refusal was shown.
int bLockAllows() {
    if (!global_settings.SystemLock) return 1;
    ShowSystemLockMessage();
    return 0;
}

// ---- System Lock Settings ----

void OnSystemLock(int action, int key) {
    if (action == MENU_SELECT) global_settings.SystemLock.SetClamped(1);
    // Turning the lock on needs no password, turning it off does. The test of the lock comes
    // before the question, so nobody is asked for a password when the lock is already off.
    if (action == MENU_SELECT_LEFT && global_settings.SystemLock && AskSystemLockPassword())
        global_settings.SystemLock.SetClamped(0);
    DrawKeyOnOff(key, global_settings.SystemLock);
}

void OnUsePassword(int action, int key) {
    if (action == MENU_SELECT) global_settings.UseSysLockPW.SetClamped(1);
    if (action == MENU_SELECT_LEFT) global_settings.UseSysLockPW.SetClamped(0);
    DrawKeyOnOff(key, global_settings.UseSysLockPW);
}

void OnChangePassword(int action, int) {
    if (action != MENU_SELECT) return;
    char text[MAX_PASSWORD + 1];
    std::snprintf(text, sizeof text, "%s", static_cast<const char*>(global_settings.SysLockPassword));
    int length = 0;
    if (PromptForText(MAX_PASSWORD, text, &length, FN_PROMPT_OK, TXT[TXT_ENTER_SYSTEM_LOCK_PASSWORD])) {
        // The prompt gives the length separately, so the string is ended here. The buffer has one
        // byte more than MAX_PASSWORD to leave room for it.
        text[length] = 0;
        global_settings.SysLockPassword.SetText(text);
        // Entering a password also turns its use on, and leaving it empty turns it off, so the two
        // settings agree after this item.
        global_settings.UseSysLockPW.SetClamped(length > 0);
    }
    ShowPromptById(TXT_SYSTEM_LOCK_SETTINGS, 0);
    RefreshMenuScreen();
}

void OnLockSettingsOk(int action, int) {
    if (action != MENU_SELECT) return;
    in_menu = 0;
    // The password row can be switched on before a password exists. AskSystemLockPassword lets
    // everyone through with an empty password, so the flag is cleared to match.
    if (global_settings.UseSysLockPW && global_settings.SysLockPassword[0] == 0)
        global_settings.UseSysLockPW.SetClamped(0);
    // The changes are already in effect in memory; if they can't be stored, the user gets the
    // reason, cut to what a message box holds.
    std::string reason;
    if (!global_settings.Write(0, &reason))
        DeviceMessageBox(MSGBOX_OK, reason.substr(0, MAX_MSGBOX_LEN).c_str());
}

void OnLockedKey(int action, int key) {
    // The upper half of the key code is the row: key 0x23 gives row 2 and so bit 64. The bits are
    // combined in one setting, and the lines below change only this one: 96 with bit 64 cleared
    // leaves 32.
    const int bit = LOCKED_KEY_BITS[key >> 4];
    if (action == MENU_SELECT) global_settings.LockedKeys.SetClamped(global_settings.LockedKeys | bit);
    if (action == MENU_SELECT_LEFT) global_settings.LockedKeys.SetClamped(global_settings.LockedKeys & ~bit);
    DrawKeyValue(key, TXT[(global_settings.LockedKeys & bit) ? TXT_LOCKED : TXT_UNLOCKED]);
}

// The OnLockedKey rows must keep key codes in rows 0 to 4, because the handler picks its bit from
// the code. Moving such a row on the screen would make it lock a different key.
const MenuItem lock_settings_rows[] = {
    {OnSystemLock, TXT_SYSTEM_LOCK, 2, 0x00, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnUsePassword, TXT_SYSTEM_LOCK_PASSWORD, 2, 0x10, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnChangePassword, -1, 1, 0x20, WIDE, TXT_CHANGE_SYSTEM_LOCK_PASSWORD, 0, 0, 0, 0, 0},
    {OnLockSettingsOk, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnLockedKey, TXT_ON_OFF_KEY, 2, 0x03, SM_MENU_KEY, TXT_UNLOCKED, TXT_LOCKED, 0, 0, 0, 0},
    {OnLockedKey, TXT_ON_OFF_KEY + 1, 2, 0x13, SM_MENU_KEY, TXT_UNLOCKED, TXT_LOCKED, 0, 0, 0, 0},
    {OnLockedKey, TXT_ON_OFF_KEY + 2, 2, 0x23, SM_MENU_KEY, TXT_UNLOCKED, TXT_LOCKED, 0, 0, 0, 0},
    {OnLockedKey, TXT_ON_OFF_KEY + 3, 2, 0x33, SM_MENU_KEY, TXT_UNLOCKED, TXT_LOCKED, 0, 0, 0, 0},
    {OnLockedKey, TXT_ON_OFF_KEY + 4, 2, 0x43, SM_MENU_KEY, TXT_UNLOCKED, TXT_LOCKED, 0, 0, 0, 0},
};
static_assert(std::size(lock_settings_rows) == LOCK_ITEMS);
const MenuHeader lock_settings_menu{MENU_ID_LOCK_SETTINGS, lock_settings_rows};

// ---- the maintenance items ----

void OnLockSettings(int action, int) {
    if (action != MENU_SELECT) return;
    RunMenuById(&lock_settings_menu, int(std::size(lock_settings_rows)), TXT_SYSTEM_LOCK_SETTINGS, 0, 1, 1);
    // The nested menu was drawn over the maintenance menu, which therefore has to be drawn again.
    RefreshMenuScreen();
}

void OnErrorReporting(int action, int key) {
    if (test_mode == RANDOM_KEYS_TEST) return;
    // ToggleReporting only flips the state, so it is called just when the state asked for differs
    // from the present one; selecting ON twice leaves it on.
    if ((action == MENU_SELECT && !reporting_on) || (action == MENU_SELECT_LEFT && reporting_on))
        ToggleReporting();
    DrawKeyOnOff(key, reporting_on);
}

void OnAutoPowerDown(int action, int key) {
    // Drawing skips the lock test, so the value can be shown on a locked device without a refusal
    // message appearing.
    if (action != MENU_DRAW) {
        if (!bLockAllows()) return;
        // A selection steps up and any other action steps down; clamping holds the value at the
        // ends of its range. It is stored before the timer restarts, so the restart can use the
        // new delay.
        status.AutoPowerDown.SetClamped(status.AutoPowerDown + (action == MENU_SELECT ? 1 : -1));
        RestartInactivityTimer();
    }
    char text[32];
    // The stored value is an index, not minutes: a value of 2 is shown as 5 minutes.
    if (status.AutoPowerDown == 0)
        std::snprintf(text, sizeof text, "%s", TXT[TXT_OFF]);
    else
        std::snprintf(text, sizeof text, "%d %s", POWER_DOWN_MINUTES[int(status.AutoPowerDown)],
                      TXT[TXT_MINUTES]);
    DrawKeyValue(key, text);
}

void OnHardwareDiagnostics(int action, int) {
    // This row has no value of its own, so its draw action is used to paint the full information
    // panel along with the menu.
    if (action == MENU_DRAW) {
        ShowSystemInformation(1);
        return;
    }
    if (action != MENU_SELECT || !bLockAllows()) return;
    ShowDiagnosticsMenu(0);
    RedrawMenu(1);
}

void OnEraseAllVocabulary(int action, int) {
    // The action is tested first, so drawing the row can't bring up a refusal from the edit or
    // lock tests.
    if (action != MENU_SELECT || !bEditAllowed() || !bLockAllows()) return;
    if (DeviceMessageBoxById(MSGBOX_YES_NO, TXT_ARE_YOU_SURE_YOU) != MSGBOX_YES) return;
    ShowPromptById(TXT_SAVING_CHANGES_PLEASE_WAIT, 0);
    // The defaults are loaded after the erase, so that they aren't wiped by it; the page names and
    // the screen follow once the areas hold their new contents.
    EraseVocabulary(1);
    RestoreWordListDefaults();
    LoadDefaultIrArea();
    LoadDefaultDictArea();
    LoadDefaultPredictionDict();
    SaveSettingsBackup();
    status.CrntPage.SetClamped(3);
    LoadPageNames();
    RefreshAfterAreaChange(1);
    ClearKeyMarks();
    global_settings.DataLogging.SetClamped(0);
    data_log.Clear(1);
    // The menu stays open after an erase. The flag takes effect when it closes, while the panel,
    // prompt and menu are redrawn right away because the log and memory figures have changed.
    factory_reset_done = 1;
    ShowSystemInformation(0);
    ShowPromptById(TXT_MAINTENANCE_MENU, 0);
    RedrawMenu(0);
    SetWindowTitle();
}

void OnFactoryReset(int action, int) {
    // The random-keys test must not reach the question, where a further random key could confirm
    // the reset.
    if (action != MENU_SELECT || !bLockAllows() || test_mode == RANDOM_KEYS_TEST) return;
    if (DeviceMessageBoxById(MSGBOX_YES_NO, TXT_ARE_YOU_SURE_YOU) != MSGBOX_YES) return;
    // ResetToFactoryDefaults has already told the user about a failure, so the menu is just
    // redrawn and stays open. Only a successful reset leaves it.
    if (!ResetToFactoryDefaults()) {
        RefreshMenuScreen();
        return;
    }
    in_menu = 0;
    factory_reset_done = 1;
}

void OnShippingMode(int action, int) {
    if (action != MENU_SELECT || test_mode == RANDOM_KEYS_TEST) return;
    if (DeviceMessageBoxById(MSGBOX_YES_NO, TXT_ENTER_SHIPPING_MODE_NOW) != MSGBOX_YES) return;
    in_menu = 0;
    EnterCommMode(0, 1);
    RequestShutDown(1, 1);
}

const MenuItem maintenance_rows[] = {
    {OnLockSettings, -1, 1, 0x00, WIDE, TXT_SYSTEM_LOCK_SETTINGS, 0, 0, 0, 0, 0},
    {OnErrorReporting, TXT_ERROR_REPORTING, 2, 0x10, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnAutoPowerDown, TXT_AUTO_POWER_DOWN, 2, 0x20, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnHardwareDiagnostics, -1, 1, 0x30, WIDE, TXT_HARDWARE_DIAGNOSTICS, 0, 0, 0, 0, 0},
    {OnEraseAllVocabulary, -1, 1, 0x40, WIDE, TXT_ERASE_ALL_VOCABULARY, 0, 0, 0, 0, 0},
    {OnFactoryReset, -1, 1, 0x33, WIDE, TXT_RESET_TO_FACTORY_DEFAULTS, 0, 0, 0, 0, 0},
    {OnShippingMode, -1, 1, 0x43, WIDE, TXT_ENTER_SHIPPING_MODE, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {CancelMenuChanges, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
};
static_assert(std::size(maintenance_rows) == MAINT_ITEMS);
const MenuHeader maintenance_menu{MENU_ID_MAINTENANCE, maintenance_rows};

const MenuItem simple_maintenance_rows[] = {
    {OnSystemLock, TXT_SYSTEM_LOCK, 2, 0x00, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {CancelMenuChanges, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
};
// Shares its id with the full maintenance menu, so the id alone doesn't tell which of the two is
// open.
const MenuHeader simple_maintenance_menu{MENU_ID_MAINTENANCE, simple_maintenance_rows};

// ---- the system information panel ----

void DrawInfoLine(int y, const char* text) {
    DrawSmallTextAt(365, y, 0x000000, 0xDDDDDD, text, 1, 3);
}

std::string CardVersionLine() {
    std::string bytes;
    // An unreadable file gives "", and the panel then leaves the line out.
    if (!plat::ReadWholeFile("cardversion", bytes, 4096)) return "";
    const size_t end = bytes.find_first_of("\r\n");
    // Only the first line counts, cut to 46 characters: "1.2\r\nabc" gives "1.2".
    return bytes.substr(0, std::min<size_t>(end == std::string::npos ? bytes.size() : end, 46));
}

// ---- the factory reset's safety copy ----

// The folders the reset changes, below the data folder.
constexpr const char* RESET_FOLDERS[] = {"VOC", "Notebooks", "RSP", "SCENES", "WordLists"};
constexpr const char* RESET_COPY = "RESETBAK";

// CopyMissingFiles is given host paths, whereas the other folder calls here take names relative to
// the data folder, so the names of RESET_FOLDERS are converted for it.
std::string HostPath(const std::string& dos_name) {
    return plat::GetDataFolder() + "/" + dos_name;
}

// Deletes every file and folder below a folder (the folder itself stays). True when all went.
bool EmptyFolder(const std::string& folder) {
    // The entries are collected first, and the block closes the search before anything is deleted.
    // Deleting during the search could upset it, and an open search could keep the folder from
    // being removed.
    std::vector<plat::SFindEntry> entries;
    {
        plat::CFileFind find;
        plat::SFindEntry entry;
        // Without this test the recursion would enter the folder itself and its parent.
        for (bool found = find.FindFirst(folder + "\\*.*", entry); found; found = find.FindNext(entry))
            if (entry.name != "." && entry.name != "..") entries.push_back(entry);
    }
    bool all = true;
    for (const plat::SFindEntry& entry : entries) {
        const std::string path = folder + "\\" + entry.name;
        if (entry.attributes & plat::FILE_ATTR_DIRECTORY) {
            // all stands last on purpose: placed first, one earlier failure would stop the later
            // deletions from being tried. A subfolder is removed only once it has been emptied.
            all = EmptyFolder(path) && plat::RemoveFolder(path) && all;
        } else {
            // Clears a read-only attribute, which would otherwise make the deletion fail.
            plat::SetFileAttributes(path, 0);
            all = plat::DeleteFile(path) && all;
        }
    }
    return all;
}

void DeleteResetCopy() {
    if (!plat::FolderExists(RESET_COPY)) return;
    EmptyFolder(RESET_COPY);
    plat::RemoveFolder(RESET_COPY);
}

// Copies the folders the reset changes aside. False when the copy could not be made whole.
bool MakeResetCopy() {
    // Files left in an old copy would be put back as if they belonged to the present state, so the
    // copy starts from nothing.
    DeleteResetCopy();
    for (const char* folder : RESET_FOLDERS) {
        // A folder that doesn't exist is no failure. It gets no copy, and RestoreResetCopy later
        // leaves such a folder empty if a reset step has created it.
        if (!plat::FolderExists(folder)) continue;
        const std::string copy = std::string(RESET_COPY) + "\\" + folder;
        if (!plat::CreateFolder(copy)) return false;
        if (plat::CopyMissingFiles(HostPath(folder), plat::ResolvePathOrEmpty(copy)) < 0) return false;
    }
    return true;
}

// Puts the folders back as the copy holds them.
bool RestoreResetCopy() {
    bool whole = true;
    for (const char* folder : RESET_FOLDERS) {
        const std::string copy = std::string(RESET_COPY) + "\\" + folder;
        // Emptied first, so that files the reset steps added or changed don't survive beside the
        // restored ones. A failure is remembered, but the remaining folders are still restored.
        if (plat::FolderExists(folder)) whole = EmptyFolder(folder) && whole;
        if (!plat::FolderExists(copy)) continue;
        plat::CreateFolder(folder);
        whole = plat::CopyMissingFiles(plat::ResolvePathOrEmpty(copy), HostPath(folder)) >= 0 && whole;
    }
    return whole;
}

// Every built-in vocabulary file replaces the one of the data folder.
bool InstallBuiltInVocabulary() {
    const std::string built_in = plat::GetBuiltInContentFolder() + "/VOC";
    // With the folder empty, every built-in file counts as missing and is copied; a file left in
    // place could keep its old contents.
    if (!EmptyFolder("VOC")) return false;
    return plat::CopyMissingFiles(built_in, HostPath("VOC")) >= 0;
}

// The reset steps; false as soon as one fails.
bool RunResetSteps() {
    // The defaults are set in memory here but written to the settings file as the last step. That
    // file is not among the folders of the safety copy, so the write waits until all steps that
    // can fail have succeeded.
    global_settings.ResetToDefaults();
    if (!EraseVocabulary(1)) return false;
    if (!RestoreWordListDefaults()) return false;
    LoadDefaultIrArea();
    LoadDefaultDictArea();
    LoadDefaultPredictionDict();
    data_log.Clear(1);
    // Clearing changes the log in memory; the save carries it to the file, and a negative result
    // stops the reset.
    if (data_log.Save(1) < 0) return false;
    DeleteScene("*");
    LoadAllMapVocabularies();
    if (!InstallBuiltInVocabulary()) return false;
    std::string reason;
    return global_settings.Write(1, &reason) == 1;
}

}  // namespace

int AskSystemLockPassword() {
    // With the password switched off or empty, access is granted without a question.
    if (!global_settings.UseSysLockPW || global_settings.SysLockPassword[0] == 0) return 1;
    char text[MAX_PASSWORD + 1] = "";
    int length = 0;
    // Cancelling is a silent refusal; only a wrong password beeps and shows a message.
    if (!PromptForText(MAX_PASSWORD, text, &length, FN_PROMPT_OK, TXT[TXT_ENTER_PASSWORD_IF_YOU])) return 0;
    text[length] = 0;
    if (std::strcmp(text, global_settings.SysLockPassword) == 0) return 1;
    ErrorBeep(0);
    DeviceMessageBoxById(MSGBOX_OK, TXT_INVALID_SYSTEM_PASSWORD);
    return 0;
}

int ResetToFactoryDefaults() {
    ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
    // Nothing has been changed at this point, so giving up needs no restore, only the removal of a
    // partial copy.
    if (!MakeResetCopy()) {
        DeleteResetCopy();
        busy.End();
        DeviceMessageBox(MSGBOX_OK, "The device could not be reset: there is no room for a safety copy.");
        return 0;
    }
    resetting_device = 1;
    const bool reset = RunResetSteps();
    // The restore has to come before the reload: the failed steps also changed settings and
    // vocabulary in memory, and the reload brings memory back in line with the files.
    if (!reset) RestoreResetCopy();
    ReloadDeviceFromFiles();
    resetting_device = 0;
    // The copy is kept until the reload is done, since a failed reset needs it for the restore.
    DeleteResetCopy();
    busy.End();
    if (!reset) DeviceMessageBox(MSGBOX_OK, "The device could not be reset. Nothing was changed.");
    return reset ? 1 : 0;
}

namespace {

// MAINT-MENU opens the maintenance menu; with CTRL pending the hidden debugging menu instead.
int RunMaintenanceMenu(int, int) {
    if (test_mode == RANDOM_KEYS_TEST) return 0;
    // The pending state is read before it is cleared, and cleared before the menu opens so that it
    // doesn't carry over to the first key pressed there.
    const int debugging = opt_pending;
    opt_pending = 0;
    shift_pending = 0;
    return debugging ? ShowDebuggingMenu() : ShowMaintenanceMenu();
}

}  // namespace

void RegisterMaintenanceFunctions() {
    RegisterFunctionHandler(FN_MAINT_MENU, RunMaintenanceMenu);
}

int ShowMaintenanceMenu() {
    // Cleared on entry, so that an erase or reset from an earlier visit doesn't clear the display
    // when this menu closes.
    factory_reset_done = 0;
    if (global_settings.SimpleMode)
        RunMenuById(&simple_maintenance_menu, int(std::size(simple_maintenance_rows)), TXT_MAINTENANCE_MENU,
                    1, 1, 1);
    else
        RunMenuById(&maintenance_menu, int(std::size(maintenance_rows)), TXT_MAINTENANCE_MENU, 1, 1, 1);
    // An erase or a reset may have changed whether word prediction is on.
    crntedit->ShowWithPredictionState(status.WpActive);
    // Runs only after the menu has returned, so clearing the display doesn't disturb an open menu.
    if (factory_reset_done) {
        RunFunctionCode(FN_CLEAR_DISPLAY);
        EnterCommMode(1, 1);
    }
    return 1;
}

void ShowSystemInformation(int bFull) {
    // One buffer serves all the lines, so each text must be drawn before the next is formatted.
    // Without a buffer nothing is drawn at all.
    char* buf = AllocBuffer(INFO_BUFFER_TAG, 256);
    if (!buf) return;
    DrawKeyFrame(340, 166, 400, 235);
    DrawSmallTextAt(456, 162, 0x000000, 0xDDDDDD, TXT[TXT_SYSTEM_INFORMATION], 1, 3);
    std::snprintf(buf, 256, "%s%s", TXT[TXT_SOFTWARE_VERSION], SOFTWARE_VERSION);
    DrawInfoLine(189, buf);
    // The other lines have fixed positions, so leaving these out doesn't move the log and memory
    // figures up.
    if (bFull) {
        const char* version_text = nullptr;
        const uint32_t version = GetTtsVersionText(&version_text);
        // The version is packed as major in the top byte, minor in the next and build in the low
        // 16 bits: 0x05030012 is shown as 5.03 (build 12), the build in hexadecimal.
        std::snprintf(buf, 256, "%s%u.%02u (build %X)", TXT[TXT_SPEECH_VERSION], version >> 24,
                      (version >> 16) & 0xFF, version & 0xFFFF);
        DrawInfoLine(212, buf);
        std::snprintf(buf, 256, "%s%s", TXT[TXT_OS_VERSION], plat::GetOsVersionText().c_str());
        DrawInfoLine(235, buf);
        std::snprintf(buf, 256, "%s%s", TXT[TXT_BOOT_LOADER_VERSION], "N/A");
        DrawInfoLine(258, buf);
        std::snprintf(buf, 256, "%s%s", TXT[TXT_XILINX_VERSION], "N/A");
        DrawInfoLine(281, buf);
    }
    std::snprintf(buf, 256, "%s = %s %i%s      ", TXT[TXT_DATA_LOGGING],
                  TXT[global_settings.DataLogging ? TXT_ON : TXT_OFF], data_log.iUsed(), TXT[TXT_BYTES]);
    DrawInfoLine(304, buf);
    // The figure is the fixed device size less mem_used, not a measurement of the PC's memory.
    std::snprintf(buf, 256, "%s%ld%s", TXT[TXT_AVAILABLE_SYNTHESIZED_MEMORY], SYNTHESIZED_MEMORY - mem_used,
                  TXT[TXT_BYTES]);
    DrawInfoLine(327, buf);
    std::snprintf(buf, 256, "%s%d%s", TXT[TXT_TOTAL_AVAILABLE_MEMORY], GetFreeMemory(0), TXT[TXT_BYTES]);
    DrawInfoLine(350, buf);
    const std::string card = CardVersionLine();
    if (!card.empty()) DrawInfoLine(373, card.c_str());
    FreeBuffer(&buf);
}

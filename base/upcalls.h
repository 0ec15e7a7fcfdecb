// The calls that go up a floor: where a lower floor needs a service that lives above it (a basic service
// needs the device; the device, the links and the PC tools need a floor above them), it calls the function of
// that name here. Each is declared once, under the one name its callers use, and the program's top installs
// every one of them in one place at start-up (InstallUpcalls, app/main.h), before anything runs; the test
// main does the same.
//
//     RequestShutDown(1, 1);                      // the device asks the top for the orderly exit
//     upcalls.RequestShutDown = [](int bSave, int iSaveArg) { ... };   // the top, at start-up
//
// A call that was not installed is a fault of the program: it is reported through ReportAssertion (a test
// then sees an unanswered message box and fails) and answers as its comment says. Main thread only, except
// where a comment says otherwise. Inside a floor components call each other directly, never through here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/popups.h"

class CSettings;
namespace plat {
class CSurface;
}

struct SUpcalls {
    // ---- The basic services reach the device

    // A No to an error report: the orderly exit without saving. Uninstalled: the device only quits.
    void (*EndProgramWithoutSaving)() = nullptr;
    // Shows an assertion report on the device's own screen while the device loop runs; nonzero when it did.
    // Uninstalled: 0, and never reported (the report would report itself).
    int (*ShowReportOnDevice)(const char* expr, const char* file, const char* lineText) = nullptr;
    // Timer thread, each tick: reads the switch input lines; nonzero when input is pending.
    int (*ReadInputLinesOnTick)() = nullptr;
    // The device reset hands the Bluetooth modules their gains.
    void (*SetBluetoothGains)(int inGainA, int outGainA, int inGainB, int outGainB) = nullptr;

    // ---- The device reaches the program's top

    // The orderly exit (bSave: the notebook, the database and the data log are saved first).
    void (*RequestShutDown)(int bSave, int iSaveArg) = nullptr;
    // The HID keyboard layout, 0..11.
    void (*SelectKeyboardLayout)(int layout) = nullptr;
    void (*SetWindowTitle)() = nullptr;
    // Reads the global settings and the current user area from the files again and shows them.
    void (*ReloadDeviceFromFiles)() = nullptr;
    // Takes a saved-settings slot into the running settings.
    void (*TakeSavedSettings)(const CSettings& slot) = nullptr;
    // Every user-area setting to its default.
    void (*ResetSettingsToDefaults)(int bRedraw) = nullptr;
    // The menu-bar commands a device menu grays, and their return when the device loop waits for a key again.
    void (*GrayMenuBarCommands)() = nullptr;
    void (*EnableMenuBarCommands)() = nullptr;
    // A PC command key that the device loop took (runtime/keyqueue.h: a menu-bar command the window
    // procedure handed to the loop, so that it runs between two device keys) runs its PC tool: the document
    // window (PC_F11), looking up vocabulary, browsing icons, Vocabulary Management (CMD_VOCAB_TOOL); before
    // a memory transfer (CMD_TRANSFER_MEMORY, CMD_TRANSFER_MEMORY2) the document window is taken down.
    void (*RunPcCommandKey)(int pc_key) = nullptr;

    // ---- A lower folder of the device reaches a menu (the order of the device's folders: see
    // runtime/README.md)

    // The dispatcher, before a tool the system lock guards: the password asked for when one is in use; 1 when
    // the tool may run. Uninstalled: 0.
    int (*ConfirmSystemLockPassword)() = nullptr;
    // The dispatcher, before a function runs: when the HELP key armed context help, the help of function code
    // `code` is shown instead; 1 when it was (the function then does not run). Uninstalled: 0.
    int (*ShowArmedFunctionHelp)(int code) = nullptr;
    // A device menu, on F1: the help of the current place (the help viewer of menus/).
    void (*ShowHelpOfCurrentPlace)() = nullptr;
    // The text colour pickers on a screen of 256 colours or fewer: word prediction's colour menu chooses the
    // text and background colours; 1 when chosen. Uninstalled: 0.
    int (*ChooseTextColorsFromMenu)(int* pTextColor, int* pBackColor) = nullptr;
    // The page editor: the "Modify Scan Pattern" editor of a page (page < 1: the default pattern of the key
    // layout).
    void (*ShowScanPatternEditor)(int page) = nullptr;
    // The key and page editors: 1 when a group of the scan pattern of a page (page < 1: the core keys) of
    // key layout `locations` starts at the key. Uninstalled: 0.
    int (*ScanGroupStartsAtKey)(int page, int locations, int key) = nullptr;

    // ---- A lower folder of the device reaches the screen's pop-ups (screen/progress, screen/msgbox)

    // The busy pop-up with the message of text id textId, a Cancel button when bCancel, of kind
    // PROGRESS_PLAIN, _STEPPED or _ANIMATED; it is shown until the object is destroyed. Uninstalled: none
    // (nullptr), and the work goes on without it.
    std::unique_ptr<BusyPopup> (*ShowBusyPopup)(int textId, int bCancel, int kind) = nullptr;
    // The animated busy pop-up up now (a long PC tool's), which a save inside it steps instead of showing a
    // pop-up of its own; nullptr when none is. Uninstalled: nullptr.
    BusyPopup* (*ShownAnimatedBusyPopup)() = nullptr;
    // A device message box with YES and NO; 1 when the user chose YES. Uninstalled: 0, as NO.
    int (*ConfirmOnDevice)(const char* text) = nullptr;
    // A device message box with OK; returns when it was answered. Uninstalled: nothing is shown.
    void (*TellOnDevice)(const char* text) = nullptr;
    // The device's own choice of a file to save into (screen/savefile: a folder, then a spelled name with
    // the extension, e.g. ".txt"), starting in the recent folder of kind (RECENT_FOLDER_RUV ...); 1 with the
    // host path in *path, 0 when the user cancelled. Uninstalled: 0, nothing chosen.
    int (*ChooseSaveFileOnDevice)(std::string* path, const char* extension, int kind) = nullptr;

    // ---- A lower folder of the device reaches scanning (access/scan)

    // A redraw changed what is shown (a page, a menu, a message box, the busy pop-up, the sequence engine's
    // screen): scanning goes on over it, its technique chosen again at once when the grid it scans changed.
    void (*ResumeScanningOnScreen)() = nullptr;
    // A screen of its own was drawn (the spelling keyboard): the scan technique is chosen afresh for it.
    void (*RestartScanningOnScreen)() = nullptr;
    // The scan stops until it is started again (a PC pop-up menu over a key, another user area loaded).
    void (*StopScanningOnScreen)() = nullptr;
    // Speech, when the auditory prompt of the scan position has been spoken (or there was none to speak): the
    // scanner steps on.
    void (*ScanPromptSpoken)() = nullptr;
    // Every wait's idle cycle (runtime/keyqueue's RunIdleTasks): the power status of the serial-keys unit
    // (the low-battery notice, the exit on a dead battery), then scanning's pending start or restart, the
    // prompt of the framed item and one switch event handed to the scanning technique.
    void (*RunAccessIdleCycle)() = nullptr;
    // 1 while the serial-keys unit reports a low battery (SAVE-CHANGES then refuses). Uninstalled: 0.
    int (*BatteryLow)() = nullptr;
    // 1 while the battery is low and not charging (the device is then turned off without saving).
    // Uninstalled: 0.
    int (*BatteryEmpty)() = nullptr;
    // WAIT-ANY-KEY: waits (running the idle work) until a key or a switch press arrives; scanning stops first
    // unless the head pointer is in use.
    void (*WaitForKeyOrSwitchPress)() = nullptr;
    // A device menu opens (screen/menu): the key under the pointer is forgotten, so a pointer resting there
    // does not select the item that now lies under it.
    void (*ResetPointerDwellTarget)() = nullptr;
    // Function texts (vocab/fnrefs): the label of choice n (1-based) of a mouse function code, "" out of
    // range, and the number of choices of the code (access/mouse). Uninstalled: "" and 0.
    std::string (*MouseArgumentName)(int code, int n) = nullptr;
    int (*MouseArgumentCount)(int code) = nullptr;

    // ---- A lower folder of the device reaches speech (speech/)

    // Another user area was made current (screen/overlay): both voices are configured again from its
    // settings, so the device speaks with the area's own voice at once.
    void (*ReapplyVoiceSettings)() = nullptr;

    // ---- The device reaches the links

    // To the output method; below 1 when it failed. Uninstalled: 0.
    int (*AppendToOutput)(const char* text) = nullptr;
    // A mouse command text to the controlled computer; below 0 when it failed. Uninstalled: -1.
    int (*SendMouseCommand)(const char* text) = nullptr;
    // Loads the Toolbox vocabulary (its memory image).
    void (*LoadToolboxVocabulary)() = nullptr;
    // Reads a memory image file (a DOS name) into the current user area, or into every user area; 1 when the
    // whole image was read. Uninstalled: 0.
    int (*LoadMapImage)(const char* path, int bAllAreas) = nullptr;
    // The area file of an area (of a user area, or a shared one) as the newest memory image of the entire
    // device in the folder Backups holds it: 1 with its bytes and the image's file name. Uninstalled: 0.
    int (*ReadBackedUpAreaFile)(int area, int userArea, std::string* bytes, std::string* imageName) = nullptr;
    // "Save Notebook to Disk": the named notebook's text to a file the user chooses; 1 when written.
    int (*ExportNotebookToDisk)(const char* name) = nullptr;
    // "Load Notebook From Disk": a text file the user chooses becomes a notebook of the current area.
    int (*ImportNotebookFromDisk)() = nullptr;
    // The BlueTooth Menu (0: no module, nothing shown) and the Bluetooth Speaker Menu. Uninstalled: 0.
    int (*ShowBluetoothMenuOfModule)() = nullptr;
    int (*ShowBluetoothSpeakerMenu)() = nullptr;
    // The output menu's Bluetooth rows for the computer-access adapter: "Paired Devices", "Pair with BT
    // Adapter" (a search, then the first adapter found paired and connected) and "Disconnect". Each redraws
    // the Bluetooth status panel. Uninstalled: nothing is done.
    void (*ShowPairedBluetoothAdapters)() = nullptr;
    void (*PairWithBluetoothAdapter)() = nullptr;
    void (*DisconnectBluetoothAdapter)() = nullptr;
    // The Bluetooth status panel beside the menu up, when it is the output menu's Bluetooth item set or the
    // BlueTooth Switch Menu (nothing beside any other menu). Uninstalled: nothing is drawn.
    void (*DrawBluetoothStatus)() = nullptr;
    // Any thread (the link lamp is drawn from the modules' event threads too): 1 while the computer-access
    // adapter that takes the Bluetooth output is connected. Uninstalled: 0.
    int (*BluetoothOutputReady)() = nullptr;
    // 1 while a Bluetooth speaker (the audio output) is connected. Uninstalled: 0.
    int (*BluetoothSpeakerConnected)() = nullptr;
    // "BlueTooth Switch" of the access-method settings: the BlueTooth Switch Menu. Uninstalled: nothing.
    void (*ShowBluetoothSwitchMenu)() = nullptr;
    // "Pair with Switch" of the switch test: a search for a Bluetooth switch, the first one found paired and
    // connected ("Device failed to connect." otherwise). Uninstalled: nothing.
    void (*PairWithBluetoothSwitch)() = nullptr;
    // "ADVANCED INFRARED SETUP MENU" of the infrared links.
    void (*ShowAdvancedInfraredSetup)() = nullptr;
    // "Baud Rate" of the infrared output: the adapter takes the serial port and gets the rate of IrBaudRate.
    void (*ApplyInfraredOutputRate)() = nullptr;
    // Diagnostics' "Phone Test": the Bluetooth Test Menu while a module is set up, else the phone's test
    // menu.
    void (*ShowPhoneTests)() = nullptr;
    // Diagnostics' "Phone Configuration": the current phone's configuration menu (0: no phone, nothing
    // shown). Uninstalled: 0.
    int (*ShowPhoneConfiguration)() = nullptr;
    // The current phone hears that speech starts (0) and that it ran out or was stopped (1). May come from
    // the recorded-speech player's thread. Uninstalled: nothing.
    void (*TellPhoneSpeechActivity)(int bStopped) = nullptr;

    // ---- The device and the links reach the PC tools

    // 1 when the PC preference asks for a beep at each activation. Uninstalled: 0.
    int (*ActivationBeepsWanted)() = nullptr;
    // The user-key items of the menu bar show their keys' messages (which: one key, 0 all).
    void (*UpdateUserKeyMenuTexts)(int which) = nullptr;
    void (*FreeVocabularyMaskLists)() = nullptr;
    void (*NoteMarkedSequence)(const char* sequence, int length, const char* text) = nullptr;
    // The word search database built again from the whole vocabulary into the icon tutor's area and saved;
    // the busy pop-up given (or one of its own) shows it. 1 built, 0 cancelled. Uninstalled: 0, nothing
    // built.
    int (*RebuildSearchDatabase)(BusyPopup* progress) = nullptr;
    // The icon import dialog, then the imported icons' categories.
    void (*ImportIconFiles)() = nullptr;
    // One picture chosen elsewhere (host path) imported as an icon through the naming screen, the name
    // suggested; 1 when it was saved. Uninstalled: 0.
    int (*ImportPictureFileAsIcon)(const std::string& host, const char* suggestedName) = nullptr;
    void (*DeleteImportedIcon)(const char* name) = nullptr;
    // An icon that no library holds, drawn from its own picture file (an imported icon) over the whole of
    // `picture` (a 32-bit surface of the picture size) on white; 0 when there is no such picture.
    int (*DrawImportedIconFile)(const char* name, plat::CSurface& picture) = nullptr;
    // An imported icon of a memory image older than version 350, still in the device's raw 8-bit format,
    // becomes a PNG picture in place; 1 when the bytes hold a picture afterwards (other pictures are left as
    // they are), 0 for a broken raw icon. Uninstalled: 1.
    int (*ConvertOldMemoryImageIcon)(std::string& bytes) = nullptr;
    // 1 when the PC preference "WindowsFilePicker" asks for the PC's file dialogs, 0 for the device's own
    // file choosers. Uninstalled: 1.
    int (*WindowsFilePickerWanted)() = nullptr;
    // A memory image or notebook text just saved becomes the recent file of "E-mail MTI" (host path).
    // Uninstalled: nothing is remembered.
    void (*NoteRecentTransferFile)(const std::string& host_path) = nullptr;
    // The PC message box (answered by the test scripts in tests); 0 when none could be shown.
    int (*ShowPcMessageBox)(const std::string& text, const std::string& caption, uint32_t type) = nullptr;
    // The user's word lists give way to the default ones; false when a list could not be removed or copied.
    // Uninstalled: true.
    bool (*RestoreWordListDefaults)() = nullptr;
    // 1 while the document window (Ruzod uver Ivero) is shown over the device screen. Uninstalled: 0.
    int (*DocumentWindowShown)() = nullptr;
    // Another user area is loaded: the document window is closed (a changed document offered for saving
    // first). Uninstalled: nothing.
    void (*CloseDocumentWindow)() = nullptr;
};
// The installed calls. The top fills it at start-up; a test may put one call aside for a fake and back.
extern SUpcalls upcalls;

void EndProgramWithoutSaving();
int ShowReportOnDevice(const char* expr, const char* file, const char* lineText);
int ReadInputLinesOnTick();
void SetBluetoothGains(int inGainA, int outGainA, int inGainB, int outGainB);
void RequestShutDown(int bSave, int iSaveArg);
void SelectKeyboardLayout(int layout);
void SetWindowTitle();
void ReloadDeviceFromFiles();
void TakeSavedSettings(const CSettings& slot);
void ResetSettingsToDefaults(int bRedraw);
void GrayMenuBarCommands();
void EnableMenuBarCommands();
void RunPcCommandKey(int pc_key);
int ConfirmSystemLockPassword();
int ShowArmedFunctionHelp(int code);
void ShowHelpOfCurrentPlace();
int ChooseTextColorsFromMenu(int* pTextColor, int* pBackColor);
void ShowScanPatternEditor(int page);
int ScanGroupStartsAtKey(int page, int locations, int key);
std::unique_ptr<BusyPopup> ShowBusyPopup(int textId, int bCancel, int kind);
BusyPopup* ShownAnimatedBusyPopup();
int ConfirmOnDevice(const char* text);
void TellOnDevice(const char* text);
int ChooseSaveFileOnDevice(std::string* path, const char* extension, int kind);
void ResumeScanningOnScreen();
void RestartScanningOnScreen();
void StopScanningOnScreen();
void ReapplyVoiceSettings();
void ScanPromptSpoken();
void RunAccessIdleCycle();
int BatteryLow();
int BatteryEmpty();
void WaitForKeyOrSwitchPress();
void ResetPointerDwellTarget();
std::string MouseArgumentName(int code, int n);
int MouseArgumentCount(int code);
int AppendToOutput(const char* text);
int SendMouseCommand(const char* text);
void LoadToolboxVocabulary();
int LoadMapImage(const char* path, int bAllAreas);
int ReadBackedUpAreaFile(int area, int userArea, std::string* bytes, std::string* imageName);
int ExportNotebookToDisk(const char* name);
int ImportNotebookFromDisk();
int ShowBluetoothMenuOfModule();
int ShowBluetoothSpeakerMenu();
void ShowPairedBluetoothAdapters();
void PairWithBluetoothAdapter();
void DisconnectBluetoothAdapter();
void DrawBluetoothStatus();
int BluetoothOutputReady();
int BluetoothSpeakerConnected();
void ShowBluetoothSwitchMenu();
void PairWithBluetoothSwitch();
void ShowAdvancedInfraredSetup();
void ShowPhoneTests();
int ShowPhoneConfiguration();
void TellPhoneSpeechActivity(int bStopped);
int ActivationBeepsWanted();
void UpdateUserKeyMenuTexts(int which);
void FreeVocabularyMaskLists();
void NoteMarkedSequence(const char* sequence, int length, const char* text);
int RebuildSearchDatabase(BusyPopup* progress);
void ImportIconFiles();
int ImportPictureFileAsIcon(const std::string& host, const char* suggestedName);
void DeleteImportedIcon(const char* name);
int DrawImportedIconFile(const char* name, plat::CSurface& picture);
int ConvertOldMemoryImageIcon(std::string& bytes);
int WindowsFilePickerWanted();
void NoteRecentTransferFile(const std::string& host_path);
int ShowPcMessageBox(const std::string& text, const std::string& caption, uint32_t type);
bool RestoreWordListDefaults();
int DocumentWindowShown();
void CloseDocumentWindow();
void ApplyInfraredOutputRate();

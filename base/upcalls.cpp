// The calls that go up a floor, as installed at start-up; an uninstalled one is reported.
#include "base/upcalls.h"

#include <memory>
#include <string>

#include "base/io.h"
#include "platform/msgpump.h"

// Lets lower-level code call functions that live higher up without linking to them: the program
// stores function pointers in this table at start-up, and the wrappers below forward to them. A
// typical wrapper asks bInstalled about its entry, calls it when the pointer is set, and otherwise
// reports the gap and does nothing or answers a fixed fallback, usually 0. Three wrappers test
// their pointer themselves and stay silent when it is null. The entries are plain pointers read
// without a lock, and the timer thread reads one on every tick, so the table must be filled before
// StartTimerThread.
SUpcalls upcalls;

namespace {

// True when the call is installed; otherwise the fault is reported.
template <typename Call>
bool bInstalled(Call* call, const char* name) {
    // The template deduces Call from the function type, so one helper serves every signature as
    // long as the entry is a plain pointer. In the normal case it returns here, before any string
    // is built.
    if (call) return true;
    // For BatteryLow the text becomes "upcall BatteryLow installed". __FILE__ and __LINE__ below
    // name this helper whichever wrapper failed, so the name passed in is the only thing that
    // tells the entries apart and must match the pointer beside it.
    const std::string expr = std::string("upcall ") + name + " installed";
    ReportAssertion(expr.c_str(), __FILE__, __LINE__);
    return false;
}

}  // namespace

// Has a working fallback instead of a report, so the program can still be ended before the table
// is filled. An installed entry replaces the fallback entirely: the return keeps the two lines at
// the end from running as well.
void EndProgramWithoutSaving() {
    if (upcalls.EndProgramWithoutSaving) {
        upcalls.EndProgramWithoutSaving();
        return;
    }
    // The flag is set before the quit request, so whatever that request sets off already finds
    // device_quit at 1.
    device_quit = 1;
    plat::RequestQuit();
}

// Tests the pointer directly because bInstalled would raise a new report while one is being shown,
// which could go round in a circle if reports are displayed through this very call.
int ShowReportOnDevice(const char* expr, const char* file, const char* lineText) {
    return upcalls.ShowReportOnDevice ? upcalls.ShowReportOnDevice(expr, file, lineText) : 0;
}

// Runs on the timer thread, inside timer_cs, at the start of each tick, so the installed function
// must be short and must not wait for the main thread. Nonzero asks for the next tick on time; the
// fallback 0 means no input is pending. A missing entry is reported again on every tick, which
// also concerns tests that call TimerTick directly.
int ReadInputLinesOnTick() {
    return bInstalled(upcalls.ReadInputLinesOnTick, "ReadInputLinesOnTick") ? upcalls.ReadInputLinesOnTick()
                                                                            : 0;
}

// Four ints in a row: the compiler cannot notice a swapped pair, so keep the order in gain, out
// gain for A and then the same for B, here and in the installed function.
void SetBluetoothGains(int inGainA, int outGainA, int inGainB, int outGainB) {
    if (bInstalled(upcalls.SetBluetoothGains, "SetBluetoothGains"))
        upcalls.SetBluetoothGains(inGainA, outGainA, inGainB, outGainB);
}

// Unlike EndProgramWithoutSaving there is no fallback: without an entry the fault is reported and
// the program keeps running.
void RequestShutDown(int bSave, int iSaveArg) {
    if (bInstalled(upcalls.RequestShutDown, "RequestShutDown")) upcalls.RequestShutDown(bSave, iSaveArg);
}

// A missing entry answers 0, the same value the installed function may give, so callers cannot
// tell the two apart by the result.
int ConfirmSystemLockPassword() {
    return bInstalled(upcalls.ConfirmSystemLockPassword, "ConfirmSystemLockPassword")
               ? upcalls.ConfirmSystemLockPassword()
               : 0;
}

int ShowArmedFunctionHelp(int code) {
    return bInstalled(upcalls.ShowArmedFunctionHelp, "ShowArmedFunctionHelp")
               ? upcalls.ShowArmedFunctionHelp(code)
               : 0;
}

void ShowHelpOfCurrentPlace() {
    if (bInstalled(upcalls.ShowHelpOfCurrentPlace, "ShowHelpOfCurrentPlace"))
        upcalls.ShowHelpOfCurrentPlace();
}

// The two pointers are only passed through. With no entry installed the colours behind them stay
// as the caller set them and the answer is 0.
int ChooseTextColorsFromMenu(int* pTextColor, int* pBackColor) {
    return bInstalled(upcalls.ChooseTextColorsFromMenu, "ChooseTextColorsFromMenu")
               ? upcalls.ChooseTextColorsFromMenu(pTextColor, pBackColor)
               : 0;
}

void ShowScanPatternEditor(int page) {
    if (bInstalled(upcalls.ShowScanPatternEditor, "ShowScanPatternEditor"))
        upcalls.ShowScanPatternEditor(page);
}

int ScanGroupStartsAtKey(int page, int locations, int key) {
    return bInstalled(upcalls.ScanGroupStartsAtKey, "ScanGroupStartsAtKey")
               ? upcalls.ScanGroupStartsAtKey(page, locations, key)
               : 0;
}

// Ownership of the popup passes to the caller, and destroying the returned pointer destroys the
// popup. The result is null when no entry is installed, so check it before use.
std::unique_ptr<BusyPopup> ShowBusyPopup(int textId, int bCancel, int kind) {
    if (!bInstalled(upcalls.ShowBusyPopup, "ShowBusyPopup")) return nullptr;
    return upcalls.ShowBusyPopup(textId, bCancel, kind);
}

// Returns a raw pointer, in contrast to the owning one from ShowBusyPopup. Null is a normal answer
// callers must handle, since a missing entry gives it too.
BusyPopup* ShownAnimatedBusyPopup() {
    return bInstalled(upcalls.ShownAnimatedBusyPopup, "ShownAnimatedBusyPopup")
               ? upcalls.ShownAnimatedBusyPopup()
               : nullptr;
}

int ConfirmOnDevice(const char* text) {
    return bInstalled(upcalls.ConfirmOnDevice, "ConfirmOnDevice") ? upcalls.ConfirmOnDevice(text) : 0;
}

void TellOnDevice(const char* text) {
    if (bInstalled(upcalls.TellOnDevice, "TellOnDevice")) upcalls.TellOnDevice(text);
}

// Without an entry *path is left untouched, so look at the result before using the path.
int ChooseSaveFileOnDevice(std::string* path, const char* extension, int kind) {
    return bInstalled(upcalls.ChooseSaveFileOnDevice, "ChooseSaveFileOnDevice")
               ? upcalls.ChooseSaveFileOnDevice(path, extension, kind)
               : 0;
}

void ResumeScanningOnScreen() {
    if (bInstalled(upcalls.ResumeScanningOnScreen, "ResumeScanningOnScreen"))
        upcalls.ResumeScanningOnScreen();
}

void RestartScanningOnScreen() {
    if (bInstalled(upcalls.RestartScanningOnScreen, "RestartScanningOnScreen"))
        upcalls.RestartScanningOnScreen();
}

void StopScanningOnScreen() {
    if (bInstalled(upcalls.StopScanningOnScreen, "StopScanningOnScreen")) upcalls.StopScanningOnScreen();
}

void ReapplyVoiceSettings() {
    if (bInstalled(upcalls.ReapplyVoiceSettings, "ReapplyVoiceSettings")) upcalls.ReapplyVoiceSettings();
}

void ScanPromptSpoken() {
    if (bInstalled(upcalls.ScanPromptSpoken, "ScanPromptSpoken")) upcalls.ScanPromptSpoken();
}

void RunAccessIdleCycle() {
    if (bInstalled(upcalls.RunAccessIdleCycle, "RunAccessIdleCycle")) upcalls.RunAccessIdleCycle();
}

// With no entry both battery questions answer 0, so a missing upcall cannot start any low or empty
// battery handling.
int BatteryLow() {
    return bInstalled(upcalls.BatteryLow, "BatteryLow") ? upcalls.BatteryLow() : 0;
}

int BatteryEmpty() {
    return bInstalled(upcalls.BatteryEmpty, "BatteryEmpty") ? upcalls.BatteryEmpty() : 0;
}

// Without an entry this returns at once instead of waiting, so a loop built around it would spin
// and report on every round.
void WaitForKeyOrSwitchPress() {
    if (bInstalled(upcalls.WaitForKeyOrSwitchPress, "WaitForKeyOrSwitchPress"))
        upcalls.WaitForKeyOrSwitchPress();
}

void ResetPointerDwellTarget() {
    if (bInstalled(upcalls.ResetPointerDwellTarget, "ResetPointerDwellTarget"))
        upcalls.ResetPointerDwellTarget();
}

// The "" of the fallback converts to std::string, so the caller gets its own string by value in
// both cases.
std::string MouseArgumentName(int code, int n) {
    return bInstalled(upcalls.MouseArgumentName, "MouseArgumentName") ? upcalls.MouseArgumentName(code, n)
                                                                      : "";
}

// The fallback 0 means a caller looping over the arguments makes no round and does not go on to
// ask for names.
int MouseArgumentCount(int code) {
    return bInstalled(upcalls.MouseArgumentCount, "MouseArgumentCount") ? upcalls.MouseArgumentCount(code)
                                                                        : 0;
}

void SelectKeyboardLayout(int layout) {
    if (bInstalled(upcalls.SelectKeyboardLayout, "SelectKeyboardLayout"))
        upcalls.SelectKeyboardLayout(layout);
}

void SetWindowTitle() {
    if (bInstalled(upcalls.SetWindowTitle, "SetWindowTitle")) upcalls.SetWindowTitle();
}

void ReloadDeviceFromFiles() {
    if (bInstalled(upcalls.ReloadDeviceFromFiles, "ReloadDeviceFromFiles")) upcalls.ReloadDeviceFromFiles();
}

void TakeSavedSettings(const CSettings& slot) {
    if (bInstalled(upcalls.TakeSavedSettings, "TakeSavedSettings")) upcalls.TakeSavedSettings(slot);
}

void ResetSettingsToDefaults(int bRedraw) {
    if (bInstalled(upcalls.ResetSettingsToDefaults, "ResetSettingsToDefaults"))
        upcalls.ResetSettingsToDefaults(bRedraw);
}

void GrayMenuBarCommands() {
    if (bInstalled(upcalls.GrayMenuBarCommands, "GrayMenuBarCommands")) upcalls.GrayMenuBarCommands();
}

void EnableMenuBarCommands() {
    if (bInstalled(upcalls.EnableMenuBarCommands, "EnableMenuBarCommands")) upcalls.EnableMenuBarCommands();
}

void RunPcCommandKey(int pc_key) {
    if (bInstalled(upcalls.RunPcCommandKey, "RunPcCommandKey")) upcalls.RunPcCommandKey(pc_key);
}

int AppendToOutput(const char* text) {
    return bInstalled(upcalls.AppendToOutput, "AppendToOutput") ? upcalls.AppendToOutput(text) : 0;
}

// Falls back to -1 and not to 0 as AppendToOutput does, so a caller testing for 0 does not take a
// missing entry for that answer.
int SendMouseCommand(const char* text) {
    return bInstalled(upcalls.SendMouseCommand, "SendMouseCommand") ? upcalls.SendMouseCommand(text) : -1;
}

void LoadToolboxVocabulary() {
    if (bInstalled(upcalls.LoadToolboxVocabulary, "LoadToolboxVocabulary")) upcalls.LoadToolboxVocabulary();
}

int LoadMapImage(const char* path, int bAllAreas) {
    return bInstalled(upcalls.LoadMapImage, "LoadMapImage") ? upcalls.LoadMapImage(path, bAllAreas) : 0;
}

// Both output strings keep their previous contents when no entry is installed; only the 0 tells
// the caller that nothing was read.
int ReadBackedUpAreaFile(int area, int userArea, std::string* bytes, std::string* imageName) {
    return bInstalled(upcalls.ReadBackedUpAreaFile, "ReadBackedUpAreaFile")
               ? upcalls.ReadBackedUpAreaFile(area, userArea, bytes, imageName)
               : 0;
}

int ExportNotebookToDisk(const char* name) {
    return bInstalled(upcalls.ExportNotebookToDisk, "ExportNotebookToDisk")
               ? upcalls.ExportNotebookToDisk(name)
               : 0;
}

int ImportNotebookFromDisk() {
    return bInstalled(upcalls.ImportNotebookFromDisk, "ImportNotebookFromDisk")
               ? upcalls.ImportNotebookFromDisk()
               : 0;
}

int ShowBluetoothMenuOfModule() {
    return bInstalled(upcalls.ShowBluetoothMenuOfModule, "ShowBluetoothMenuOfModule")
               ? upcalls.ShowBluetoothMenuOfModule()
               : 0;
}

int ShowBluetoothSpeakerMenu() {
    return bInstalled(upcalls.ShowBluetoothSpeakerMenu, "ShowBluetoothSpeakerMenu")
               ? upcalls.ShowBluetoothSpeakerMenu()
               : 0;
}

void ShowPairedBluetoothAdapters() {
    if (bInstalled(upcalls.ShowPairedBluetoothAdapters, "ShowPairedBluetoothAdapters"))
        upcalls.ShowPairedBluetoothAdapters();
}

void PairWithBluetoothAdapter() {
    if (bInstalled(upcalls.PairWithBluetoothAdapter, "PairWithBluetoothAdapter"))
        upcalls.PairWithBluetoothAdapter();
}

void DisconnectBluetoothAdapter() {
    if (bInstalled(upcalls.DisconnectBluetoothAdapter, "DisconnectBluetoothAdapter"))
        upcalls.DisconnectBluetoothAdapter();
}

void DrawBluetoothStatus() {
    if (bInstalled(upcalls.DrawBluetoothStatus, "DrawBluetoothStatus")) upcalls.DrawBluetoothStatus();
}

void ShowBluetoothSwitchMenu() {
    if (bInstalled(upcalls.ShowBluetoothSwitchMenu, "ShowBluetoothSwitchMenu"))
        upcalls.ShowBluetoothSwitchMenu();
}

void PairWithBluetoothSwitch() {
    if (bInstalled(upcalls.PairWithBluetoothSwitch, "PairWithBluetoothSwitch"))
        upcalls.PairWithBluetoothSwitch();
}

int BluetoothOutputReady() {
    return bInstalled(upcalls.BluetoothOutputReady, "BluetoothOutputReady") ? upcalls.BluetoothOutputReady()
                                                                            : 0;
}

int BluetoothSpeakerConnected() {
    return bInstalled(upcalls.BluetoothSpeakerConnected, "BluetoothSpeakerConnected")
               ? upcalls.BluetoothSpeakerConnected()
               : 0;
}

void ShowAdvancedInfraredSetup() {
    if (bInstalled(upcalls.ShowAdvancedInfraredSetup, "ShowAdvancedInfraredSetup"))
        upcalls.ShowAdvancedInfraredSetup();
}

void ShowPhoneTests() {
    if (bInstalled(upcalls.ShowPhoneTests, "ShowPhoneTests")) upcalls.ShowPhoneTests();
}

int ShowPhoneConfiguration() {
    return bInstalled(upcalls.ShowPhoneConfiguration, "ShowPhoneConfiguration")
               ? upcalls.ShowPhoneConfiguration()
               : 0;
}

// A missing entry is accepted silently here: the notice is dropped and no assertion is raised.
void TellPhoneSpeechActivity(int bStopped) {
    if (upcalls.TellPhoneSpeechActivity) upcalls.TellPhoneSpeechActivity(bStopped);
}

int ActivationBeepsWanted() {
    return bInstalled(upcalls.ActivationBeepsWanted, "ActivationBeepsWanted")
               ? upcalls.ActivationBeepsWanted()
               : 0;
}

void UpdateUserKeyMenuTexts(int which) {
    if (bInstalled(upcalls.UpdateUserKeyMenuTexts, "UpdateUserKeyMenuTexts"))
        upcalls.UpdateUserKeyMenuTexts(which);
}

void FreeVocabularyMaskLists() {
    if (bInstalled(upcalls.FreeVocabularyMaskLists, "FreeVocabularyMaskLists"))
        upcalls.FreeVocabularyMaskLists();
}

// The length travels beside the pointer, so this layer does not rely on a terminating zero in
// sequence.
void NoteMarkedSequence(const char* sequence, int length, const char* text) {
    if (bInstalled(upcalls.NoteMarkedSequence, "NoteMarkedSequence"))
        upcalls.NoteMarkedSequence(sequence, length, text);
}

// The progress popup is handed on unchanged and stays the caller's.
int RebuildSearchDatabase(BusyPopup* progress) {
    return bInstalled(upcalls.RebuildSearchDatabase, "RebuildSearchDatabase")
               ? upcalls.RebuildSearchDatabase(progress)
               : 0;
}

void ImportIconFiles() {
    if (bInstalled(upcalls.ImportIconFiles, "ImportIconFiles")) upcalls.ImportIconFiles();
}

int ImportPictureFileAsIcon(const std::string& host, const char* suggestedName) {
    return bInstalled(upcalls.ImportPictureFileAsIcon, "ImportPictureFileAsIcon")
               ? upcalls.ImportPictureFileAsIcon(host, suggestedName)
               : 0;
}

void DeleteImportedIcon(const char* name) {
    if (bInstalled(upcalls.DeleteImportedIcon, "DeleteImportedIcon")) upcalls.DeleteImportedIcon(name);
}

int DrawImportedIconFile(const char* name, plat::CSurface& picture) {
    return bInstalled(upcalls.DrawImportedIconFile, "DrawImportedIconFile")
               ? upcalls.DrawImportedIconFile(name, picture)
               : 0;
}

// The fallback is 1 here, not 0, and bytes is left as it came in.
int ConvertOldMemoryImageIcon(std::string& bytes) {
    return bInstalled(upcalls.ConvertOldMemoryImageIcon, "ConvertOldMemoryImageIcon")
               ? upcalls.ConvertOldMemoryImageIcon(bytes)
               : 1;
}

// Falls back to 1, so with no entry installed the Windows file picker counts as wanted.
int WindowsFilePickerWanted() {
    return bInstalled(upcalls.WindowsFilePickerWanted, "WindowsFilePickerWanted")
               ? upcalls.WindowsFilePickerWanted()
               : 1;
}

void NoteRecentTransferFile(const std::string& host_path) {
    if (bInstalled(upcalls.NoteRecentTransferFile, "NoteRecentTransferFile"))
        upcalls.NoteRecentTransferFile(host_path);
}

int ShowPcMessageBox(const std::string& text, const std::string& caption, uint32_t type) {
    return bInstalled(upcalls.ShowPcMessageBox, "ShowPcMessageBox")
               ? upcalls.ShowPcMessageBox(text, caption, type)
               : 0;
}

// Falls back to true, so a missing entry shows in the report but not in the result.
bool RestoreWordListDefaults() {
    return bInstalled(upcalls.RestoreWordListDefaults, "RestoreWordListDefaults")
               ? upcalls.RestoreWordListDefaults()
               : true;
}

// The fallback 0 reads as no document window being shown.
int DocumentWindowShown() {
    return bInstalled(upcalls.DocumentWindowShown, "DocumentWindowShown") ? upcalls.DocumentWindowShown() : 0;
}

void CloseDocumentWindow() {
    if (bInstalled(upcalls.CloseDocumentWindow, "CloseDocumentWindow")) upcalls.CloseDocumentWindow();
}

void ApplyInfraredOutputRate() {
    if (bInstalled(upcalls.ApplyInfraredOutputRate, "ApplyInfraredOutputRate"))
        upcalls.ApplyInfraredOutputRate();
}

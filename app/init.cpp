// The device's start-up sequence and the settings resets.
#include "app/init.h"

#include <string>

#include "access/access.h"
#include "access/headptr.h"
#include "access/scan.h"
#include "access/switches.h"
#include "app/function_registry.h"
#include "app/hid.h"
#include "app/savecheck.h"
#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/io.h"
#include "base/timers.h"
#include "links/BTModule.h"
#include "links/mti.h"
#include "links/serial.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "runtime/sysmsg.h"
#include "runtime/uimode.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/activityrow.h"
#include "screen/dispfunc.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/icon.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "vocab/datalog.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/iconpred.h"
#include "vocab/orvndl.h"
#include "vocab/wpdbase.h"

namespace {

// The temporary files of saves that were cut short (a crash, a kill, a power cut) in the folders the
// device saves to.
void RemoveInterruptedSaves() {
    int removed = 0;
    for (const char* folder : {"\\", "VOC", "ICONS\\CATS", "SCENES", "Backups"})
        removed += plat::RemoveInterruptedSaveFiles(folder);
    // The notebooks have one folder for each user area, Notebooks\1 to Notebooks\6.
    for (int area = 1; area <= 6; ++area)
        removed += plat::RemoveInterruptedSaveFiles("Notebooks\\" + std::to_string(area));
    // Image saves are cleared by their own routine and are not part of the logged count.
    RemoveInterruptedImageSave();
    if (removed > 0)
        plat::LogMessage(plat::ELogLevel::INFO, plat::ELogChannel::RUNTIME,
                         "removed %d temporary files of interrupted saves", removed);
}

// A first start has no global settings file yet: it takes the defaults, which is no error to report. A
// damaged file was kept aside by the read: the user is told once.
void ReadGlobalSettings() {
    std::string message;
    global_settings.Read(&message);
    // Leaves without a word when the file is merely absent; the text in message is used only for a
    // damaged one.
    if (!global_settings.bDamagedFile()) return;
    plat::LogMessage(plat::ELogLevel::WARNING, plat::ELogChannel::RUNTIME, "global settings: %s",
                     message.c_str());
    plat::ShowMessageBox(message, "Settings Error!", plat::MB_OK | plat::MB_ICONEXCLAMATION);
}

void LoadStartupUserArea() {
    // With the area's files loaded, only the prediction dictionary remains, and a problem with it
    // is shown without stopping the start. Otherwise everything below is filled from the defaults.
    if (LoadUserAreaFiles(nullptr, 1)) {
        std::string message;
        LoadPredictionDict(nullptr, &message);
        if (!message.empty())
            plat::ShowMessageBox(message, "Word Prediction", plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return;
    }
    ResetAllSettings(1);
    ResetKeyTable();
    LoadDefaultIrArea();
    LoadDefaultDictArea();
    LoadDefaultPredictionDict();
    // Comes after all the defaults are in, so that the marks are set for the finished set and not
    // changed by the loading.
    MarkAllAreasModified(0);
}

void CreateDeviceTimers() {
    CreateKeyTimer();
    // A negative id means no timer could be had; the inactivity timer is then not set up with
    // PowerDownDevice.
    if (AllocTimerOnce(&inactivity_timer) >= 0) InitTimer(inactivity_timer, 0, PowerDownDevice);
    RestartInactivityTimer();
}

void ShowFirstScreen() {
    if (bIsCommMode()) {
        ShowIconSequence(1, 0);
        status.SpCom.SetClamped(COMM_MODE);
        ResetSequence(1, 0, 0);
    } else {
        status.SpCom.SetClamped(0);
        // Page 0 stands for no page, so the toolbox opens; a stored page 7 would open page 7.
        GoToPage(status.CrntPage != 0 ? int(status.CrntPage) : TOOLBOX_PAGE, 0);
    }
}

}  // namespace

// StartDeviceLoop must have prepared the database images and the prediction dictionary first. Many
// steps here use what earlier ones loaded, so move one only after checking what it reads.
void StartDevice() {
    RegisterAllFunctions();
    GetFreeMemory(0);
    InitReporting();
    RemoveInterruptedSaves();
    ReadGlobalSettings();
    InitBTModules(1);
    // Needs the global settings just read; the range check in SelectKbdLayout covers a bad value
    // from the file.
    SelectKbdLayout(global_settings.KbdLayout);
    CreateDeferredTouchTimer();
    key_select_mode = 0;
    CRegisterBus().WriteReg(AUDIO_OUTPUT_REGISTER, AUDIO_OUTPUT_TO_DEVICE);
    CreateAudioRouteTimer();
    InitInputLineTimers();
    SetInputLineTimers();
    InitDisplay();
    icon_store.CheckLibrariesAtStart();
    // From here on status holds the user's settings or the defaults; speech, the first screen and
    // the scan method below depend on it.
    LoadStartupUserArea();
    TellSavingFindings();
    RecolorActivityBitmaps();
    CheckSmallFontTrigger();
    ClearScreenAreas(1);
    ClearKeyGrid();         // the key area is blank: the first prediction draws every key
    act_first_choice = -1;  // and the activity row shows no choices yet
    tools_texts.Load();
    ResetSpellingKeyboard();
    LoadToolbox();
    LoadPageNames();
    InitVocabularyMaps();
    CreateDeviceTimers();
    ResetSerialInput();
    ResetScanTimerIds();
    InitHeadPointerDwell();
    // Taken from the loaded settings, so it cannot move above LoadStartupUserArea.
    speech_request = uint8_t(int(status.SpeechOn));
    display_request = 1;
    InitEditors(1);
    ShowFirstScreen();
    ChooseScanMethod(0);
    InitGestureInput();
    RestartAudioRouteTimer();
    RedrawDeviceScreen();
}

// Repeats only the loading steps of StartDevice. Function registration and timer creation are left
// out because they are still in place from the start.
void ReloadDevice() {
    ReadGlobalSettings();
    SelectKbdLayout(global_settings.KbdLayout);
    InitDbImages(0);
    LoadToolbox();
    LoadStartupUserArea();
    RecolorActivityBitmaps();
    LoadPageNames();
    data_log.Start();
    InitEditors(0);
    RefreshAfterAreaChange(0);
    RestartAudioRouteTimer();
}

void CheckSmallFontTrigger() {
    LoadBitmapFontsAtStart();
}

void ResetAllSettings(int bRedraw) {
    status.SetDefaults();
    // The three slots get the defaults too, so taking any of them afterwards cannot bring the old
    // settings back.
    saved_settings1.CopyFrom(status);
    saved_settings2.CopyFrom(status);
    saved_settings3.CopyFrom(status);
    if (bRedraw) RedrawDeviceScreen();
}

void UseSavedSettings(const CSettings& slot) {
    // These five values must be read before CopyFrom overwrites status.
    const int mode = status.SpCom;
    const int locations = status.Locations;
    const int page = status.CrntPage;
    const int scan_method = status.SelTech;
    // Held as a string of its own: a pointer into status would show the slot's text after the
    // copy.
    const std::string scan_order = static_cast<const char*>(status.ScanOrder);
    status.CopyFrom(slot);
    // Put back through SetClamped, which keeps each value within its setting's range.
    status.Locations.SetClamped(locations);
    status.CrntPage.SetClamped(page);
    status.SelTech.SetClamped(scan_method);
    status.SpCom.SetClamped(mode);
    status.ScanOrder.SetText(scan_order.c_str());
    StopScanning();
    RefreshAfterAreaChange(1);
    RedrawDeviceScreen();
    // Inside a device menu the page is not entered anew, as that would disturb the menu on the
    // screen.
    if (in_menu) return;
    // The page or mode entered anew, under the settings now in force.
    SaveUiMode();
    RestoreUiMode();
}

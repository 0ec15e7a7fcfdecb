// Start-up, the device main loop with its key decoder, and shutdown.
#include "app/main.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "access/access.h"
#include "access/headptr.h"
#include "access/iocom.h"
#include "access/keyfilter.h"
#include "access/mouse.h"
#include "access/scan.h"
#include "access/switches.h"
#include "access/touch.h"
#include "app/apptools.h"
#include "app/hid.h"
#include "app/init.h"
#include "app/pccommands.h"
#include "app/savecheck.h"
#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/io.h"
#include "base/timers.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "links/BTDevice.h"
#include "links/BTMenus.h"
#include "links/BTModule.h"
#include "links/BTOutput.h"
#include "links/BTPairMenus.h"
#include "links/BTPanels.h"
#include "links/infrared.h"
#include "links/irmenus.h"
#include "links/mti.h"
#include "links/phone.h"
#include "links/phonemenus.h"
#include "links/serial.h"
#include "menus/maint.h"
#include "menus/qzhelp.h"
#include "menus/wp_menu.h"
#include "pctools/ATtools.h"
#include "pctools/VocList.h"
#include "pctools/VocMask.h"
#include "pctools/email.h"
#include "pctools/imprtico.h"
#include "pctools/prefs.h"
#include "pctools/wwidoc.h"
#include "pctools/wwisearch.h"
#include "platform/app.h"
#include "platform/beep.h"
#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/instance.h"
#include "platform/menubar.h"
#include "platform/msgbox.h"
#include "platform/msgpump.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/window.h"
#include "platform/window_msg.h"
#include "runtime/changesave.h"
#include "runtime/deviceloop.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyfunc.h"
#include "runtime/keyqueue.h"
#include "runtime/wordend.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/icon.h"
#include "screen/msgbox.h"
#include "screen/notebook.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "screen/progress.h"
#include "screen/savefile.h"
#include "screen/vscene.h"
#include "speech/speech.h"
#include "vocab/datalog.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/iconpred.h"
#include "vocab/wordpred.h"

namespace {

// Runs the program from start to end: WinMain installs the upcalls, claims the data folder and
// creates the window, starts the timer thread and the device, runs the loop and then frees
// everything. The upcalls table lets other components reach device functions through pointers set
// here. Two flags steer the phases: starting_up keeps reports off the device and blocks saving
// until the data is loaded, and device_quit makes a shutdown happen once. ShutDownDevice saves and
// asks the loop to end; FinalShutdown releases resources after it has ended.
constexpr const char* VERSION_TEXT = "5.04.2 May 5 2010";

// Held from InitInstance to the last line of FinalShutdown, so a second program cannot take the
// same data folder while this one is still writing to it.
std::unique_ptr<plat::CSingleInstance> instance_lock;
// Tells WinMain why InitInstance gave 0: a program already running ends with exit code 0, a real
// failure with 1.
bool already_running = false;

// The name is the last part of the registry key: a key "A\B\C" gives "C". A key without a
// backslash falls back to the fixed name.
std::string MakeClassName() {
    const std::string& key = GetProgramRegistryKey();
    const size_t slash = key.rfind('\\');
    return slash == std::string::npos ? "Corvale(Lite) - Talveron ZEPH" : key.substr(slash + 1);
}

}  // namespace

// Must run before anything that may use an upcall, which is why WinMain calls it first. Most
// entries are plain function pointers; a lambda stands where arguments are fixed, results
// converted or a state is tested.
void InstallUpcalls() {
    // The third argument is 0, so neither the notebook nor the database is saved; the data log
    // still is once start-up is over.
    upcalls.EndProgramWithoutSaving = [] { ShutDownDevice(0, 1, 0, 1, 0); };
    // Before the device loop runs (and while a PC pop-up menu is tracked) reports take the PC box.
    upcalls.ShowReportOnDevice = [](const char* expr, const char* file, const char* lineText) {
        // 0 says the report was not shown here, 1 that the device panel took it.
        if (starting_up) return 0;
        ShowDeviceErrorPanel(expr, file, lineText);
        return 1;
    };
    upcalls.ReadInputLinesOnTick = [] {
        // During start-up a change of the input lines is only noticed, not acted on, because the
        // device cannot yet handle a switch press.
        if (starting_up) return line_request.load() != line_state ? 1 : 0;
        return UpdateInputLines();
    };
    upcalls.SetBluetoothGains = [](int inGainA, int outGainA, int inGainB, int outGainB) {
        bt_module1.SetGain(inGainA, outGainA);
        bt_module2.SetGain(inGainB, outGainB);
    };
    upcalls.RequestShutDown = [](int bSave, int iSaveArg) { ShutDownDevice(0, 0, bSave, iSaveArg, 0); };
    upcalls.SelectKeyboardLayout = SelectKbdLayout;
    upcalls.SetWindowTitle = [] { SetMainTitle(); };
    upcalls.ReloadDeviceFromFiles = ReloadDevice;
    upcalls.TakeSavedSettings = UseSavedSettings;
    upcalls.ResetSettingsToDefaults = ResetAllSettings;
    upcalls.GrayMenuBarCommands = GrayMainMenuCommands;
    upcalls.EnableMenuBarCommands = EnableMainMenuCommands;
    upcalls.RunPcCommandKey = RunPcCommandKeyTool;
    upcalls.ConfirmSystemLockPassword = AskSystemLockPassword;
    upcalls.ShowHelpOfCurrentPlace = ShowHelpForCurrentPlace;
    upcalls.ChooseTextColorsFromMenu = [](int* text, int* background) {
        return ChoosePredictionColors(0, text, background);
    };
    upcalls.ShowScanPatternEditor = EditScanPattern;
    upcalls.ScanGroupStartsAtKey = GetScanBlockFlagsAtKey;
    upcalls.ShowBusyPopup = [](int textId, int bCancel, int kind) -> std::unique_ptr<BusyPopup> {
        return std::make_unique<ProgressPopup>(textId, bCancel, kind, nullptr);
    };
    upcalls.ShownAnimatedBusyPopup = []() -> BusyPopup* { return current_progress_popup; };
    upcalls.ConfirmOnDevice = [](const char* text) {
        // Any answer other than Yes, however the box was closed, counts as no.
        return DeviceMessageBox(MSGBOX_YES_NO, text) == MSGBOX_YES ? 1 : 0;
    };
    upcalls.TellOnDevice = [](const char* text) { DeviceMessageBox(MSGBOX_OK, text); };
    upcalls.ChooseSaveFileOnDevice = ChooseSaveFile;
    upcalls.ResumeScanningOnScreen = ResumeScanning;
    upcalls.RestartScanningOnScreen = [] { ChooseScanMethod(0); };
    upcalls.StopScanningOnScreen = StopScanning;
    upcalls.ScanPromptSpoken = OnScanPromptDone;
    upcalls.ReapplyVoiceSettings = ApplyVoiceSettings;
    upcalls.RunAccessIdleCycle = [] {
        power_status.Update();
        DispatchSwitchEvent();
    };
    upcalls.BatteryLow = PowerStatus::bBatteryLow;
    // A low battery on the charger does not count as empty.
    upcalls.BatteryEmpty = [] { return PowerStatus::bBatteryLow() && !PowerStatus::bCharging() ? 1 : 0; };
    upcalls.WaitForKeyOrSwitchPress = WaitForAnyKeyOrSwitch;
    upcalls.ResetPointerDwellTarget = ResetDwellTarget;
    upcalls.MouseArgumentName = MouseChoiceText;
    upcalls.MouseArgumentCount = MouseChoiceCount;
    upcalls.ShowArmedFunctionHelp = [](int code) {
        // Without armed help nothing is shown and the result is 0; 1 means the help for this code
        // was shown instead.
        if (!bIsContextHelpArmed()) return 0;
        ShowHelp(code, 0, 0);
        return 1;
    };
    upcalls.DocumentWindowShown = bWwIShown;
    upcalls.CloseDocumentWindow = CloseWwIWindowForNewArea;
    upcalls.ApplyInfraredOutputRate = ApplyInfraredAdapterRate;
    // IrDA sends over its link (nothing answers on the PC), Bluetooth to the computer adapter; the others
    // write the review log.
    upcalls.AppendToOutput = [](const char* text) {
        if (status.OutMethod == OUT_METHOD_IRDA) return SendIrDAOutput(text);
        if (status.OutMethod == OUT_METHOD_BLUETOOTH) return SendBluetoothOutput(text);
        return AppendVocabReview(text);
    };
    upcalls.SendMouseCommand = AppendVocabReview;
    upcalls.LoadToolboxVocabulary = LoadToolbox;
    upcalls.LoadMapImage = LoadMap;
    upcalls.ReadBackedUpAreaFile = FindAreaFileInBackups;
    upcalls.ExportNotebookToDisk = ExportNotebookText;
    upcalls.ImportNotebookFromDisk = ImportNotebookText;
    upcalls.ShowBluetoothMenuOfModule = ShowBluetoothMenu;
    upcalls.ShowBluetoothSpeakerMenu = ShowBTSpeakerMenu;
    upcalls.ShowPairedBluetoothAdapters = ShowPairedBTAdapters;
    upcalls.PairWithBluetoothAdapter = PairWithBTAdapter;
    upcalls.DisconnectBluetoothAdapter = DisconnectBTAdapter;
    upcalls.DrawBluetoothStatus = DrawBluetoothStatusPanel;
    upcalls.BluetoothOutputReady = [] { return bt_comp_access.bIsConnected(); };
    upcalls.BluetoothSpeakerConnected = [] { return bt_audio_output.bIsConnected(); };
    upcalls.ShowBluetoothSwitchMenu = ShowBTSwitchMenu;
    upcalls.PairWithBluetoothSwitch = PairWithBTSwitch;
    upcalls.ShowAdvancedInfraredSetup = [] { ShowAdvancedIRSetupMenu(); };
    upcalls.ShowPhoneTests = ShowPhoneTestMenu;
    upcalls.ShowPhoneConfiguration = [] {
        // Without a phone there is no menu to open, and 0 tells the caller so.
        if (!crnt_phone) return 0;
        crnt_phone->ShowConfigMenu();
        return 1;
    };
    upcalls.TellPhoneSpeechActivity = [](int bStopped) {
        if (crnt_phone) crnt_phone->SpeechActivity(bStopped);
    };
    upcalls.ActivationBeepsWanted = GetActivationBeeps;
    upcalls.UpdateUserKeyMenuTexts = SetUserKeyMenuTexts;
    upcalls.FreeVocabularyMaskLists = FreeMaskLists;
    upcalls.NoteMarkedSequence = RememberMarkedSequence;
    upcalls.RebuildSearchDatabase = BuildSearchDatabase;
    upcalls.ImportIconFiles = [] {
        // The import comes first, since the categories are assigned to the icons it brought in.
        ImportIconsDialog();
        AssignImportedIconCategories();
    };
    upcalls.ImportPictureFileAsIcon = ImportPictureAsIcon;
    upcalls.DeleteImportedIcon = DeleteImportedIconFile;
    upcalls.DrawImportedIconFile = [](const char* name, plat::CSurface& picture) {
        return icon_import.DrawIconFile(name, picture);
    };
    upcalls.ConvertOldMemoryImageIcon = ConvertOldStreamIcon;
    upcalls.WindowsFilePickerWanted = [] { return GetPreference(PREF_WINDOWS_FILE_PICKER); };
    upcalls.NoteRecentTransferFile = [](const std::string& host_path) {
        SaveRecentFile(host_path, IDM_EMAIL_MTI);
    };
    // A box without a caption of its own carries the program's name, as the other boxes do.
    upcalls.ShowPcMessageBox = [](const std::string& text, const std::string& caption, uint32_t type) {
        return ShowMessageBox(text, caption.empty() ? MakeClassName() : caption, type);
    };
    upcalls.RestoreWordListDefaults = RestoreDefaultWordLists;
}

int WinMain(int nCmdShow) {
    InstallUpcalls();
    InitBufferPools();
    // Nothing later has started yet, so leaving here needs no FinalShutdown and has no timer
    // thread to stop.
    if (!InitInstance(nCmdShow)) return already_running ? 0 : 1;
    key_event.Reset();
    StartTimerThread();
    StartDeviceLoop();
    RunDeviceLoop();
    // Runs only once the loop has returned, when device code is no longer using what is freed
    // there.
    FinalShutdown();
    return 0;
}

namespace {

// What the start found about the data folder and the preferences, told before the window shows: a user who
// learns only at close that nothing could be saved has lost a session's work.
void TellStartUpFindings() {
    const std::string folder = plat::GetDataFolder();
    // Only warns: the program goes on, as speaking and looking things up do not need a writable
    // folder.
    if (!plat::IsHostFolderWritable(folder)) {
        const std::string text = "The data folder " + plat::Utf8ToCp1252(folder) +
                                 " cannot be written to.\nZEPH runs, but nothing you change can be saved.";
        ShowMessageBox(text, class_name, plat::MB_ICONEXCLAMATION);
    }
    const std::string copy_failures = plat::TakeBuiltInCopyNotice();
    if (!copy_failures.empty()) ShowMessageBox(copy_failures, class_name, plat::MB_ICONEXCLAMATION);
    const std::string registry_damage = plat::TakeRegistryDamageNotice();
    if (!registry_damage.empty()) ShowMessageBox(registry_damage, class_name, plat::MB_ICONEXCLAMATION);
}

}  // namespace

// Returns 1 when the window is ready and 0 when the program should end. The show argument is not
// used.
int InitInstance(int) {
    InitApplicationTools();
    // Filled before the boxes below, which use class_name as their caption; a name too long for
    // the buffer is cut.
    std::snprintf(class_name, sizeof(class_name), "%s", MakeClassName().c_str());
    // The claim is tied to the data folder, so programs with different data folders can run side
    // by side.
    instance_lock = std::make_unique<plat::CSingleInstance>(plat::GetDataFolder());
    if (instance_lock->Claim() == plat::EInstanceClaim::ALREADY_RUNNING) {
        already_running = true;
        // Nothing was claimed, so the object is dropped here and the running program's hold is
        // left alone.
        instance_lock.reset();
        return 0;
    }
    TellStartUpFindings();
    int screen_width = 0;
    int screen_height = 0;
    // If the screen size cannot be found out, the check is skipped and the start goes on.
    if (plat::GetPrimaryScreenSize(&screen_width, &screen_height) &&
        !CheckScreenSize(screen_width, screen_height))
        return 0;
    data_log.Start();
    InstallFirstWordLists();
    // Set before CreateMainWindow, so that the window's first messages already reach MainWndProc.
    plat::SetWindowProc(MainWndProc);
    UseAcceleratorTable(MAIN_ACCELERATORS);
    plat::SMainWindowSetup setup;
    setup.title = class_name;
    WindowRect rect{};
    // The second argument chooses the direction: 1 loads the position, 0 in ShutDownDevice stores
    // it. Only the upper left corner is used.
    if (LoadSaveWindowPosition(&rect, 1)) {
        setup.has_saved_position = true;
        setup.saved_x = rect.left;
        setup.saved_y = rect.top;
    }
    if (!plat::CreateMainWindow(setup)) return 0;
    high_colour = 1;
    return 1;
}

int CheckScreenSize(int width, int height) {
    // Both sides must be large enough: 800x600 passes, 1024x599 does not.
    if (width >= 800 && height >= 600) return 1;
    char text[512];
    std::snprintf(
        text, sizeof(text),
        "Your current screen resolution is %dx%d.\nCorvale/Talveron ZEPH requires a screen "
        "resolution\ngreater than 800x600 to run properly.  To adjust the\nscreen resolution, right "
        "click on the desktop, select\nProperties, then adjust the Desktop Area setting under\nthe "
        "Settings tab to the desired size.",
        width, height);
    ShowMessageBox(text, class_name, plat::MB_ICONERROR);
    return 0;
}

void StartDeviceLoop() {
    InitDbImages(1);
    InitPredictionLanguages();
    ResetPredictionDict(1);
    InitHelpBuffers(1);
    InitMainWindowTools();
    // The images, prediction data and help buffers above must exist first, because StartDevice
    // loads the user area and draws the first screen.
    StartDevice();
    SetUserKeyMenuTexts(0);
    if (!speech_unavailable) {
        // StartSpeechOutput gives 0 for success. On failure the device runs silent, and the
        // engine's window messages are not registered.
        speech_unavailable = StartSpeechOutput() != 0;
        if (!speech_unavailable) RegisterEngineMessages();
    }
    // crntedit can be used here because StartDevice has created the editors.
    crntedit->SetSelectionMark(-1);
    crntedit->ClearText();
    if (bIsCommMode()) ResetIconPrediction(0);
    // The turning point of the start: from now on reports go to the device panel, input lines are
    // processed on the tick, and a shutdown saves.
    starting_up = 0;
    ResetOutMethod();
    ClearPageReturn();
    InitSpeechText();
    if (GetShowTips()) ShowTipsDialog();
    SetMainTitle();
    phone_kind = bt_module_ok ? 1 : 0;  // the Bluetooth phone when a module was found, else the modem
    OpenPhone(phone_kind);
}

// Only bSave and iSaveArg have an effect; the unnamed arguments are ignored. Safe to call from
// another thread only in the sense that the work is then passed on or skipped, as below.
void ShutDownDevice(int, int, int bSave, int iSaveArg, int) {
    // A second request, such as a close after Exit, must not save or close everything again.
    if (device_quit) return;
    if (!plat::IsMainThread()) {
        // Saving and the window belong to the main thread: a save goes there as a close request.
        if (bSave) {
            // MainWndProc answers this message by calling back here on the main thread with saving
            // on. device_quit stays 0 for now, or that call would be refused at the top; iSaveArg
            // is not carried over.
            plat::PostWindowMessage(plat::WM_CLOSE);
        } else {
            // Without a save the loop can be ended directly, and FinalShutdown does the rest.
            device_quit = 1;
            plat::RequestQuit();
        }
        return;
    }
    WindowRect rect{};
    // The position is stored while the window still exists, and only if it could be read.
    if (plat::GetMainWindowPosition(&rect.left, &rect.top)) LoadSaveWindowPosition(&rect, 0);
    StopKeyTimer();
    // A close during start-up (the session ends while a start-up box is open) saves nothing: the data is not
    // all loaded yet, and the user changed nothing.
    if (bSave && !starting_up) {
        SaveNotebook(1);
        std::string reason;
        // A failed save does not keep the program open; the reason is noted instead.
        if (!SaveDatabase(0, iSaveArg, 0, 0, &reason)) NoteUnsavedClose(reason);
    }
    // The data log is kept at every exit, one without saving the vocabulary too: what the user said stays
    // on record.
    if (!starting_up) data_log.Save(1);
    EndRunNote();
    CloseBTModules();
    WriteBTDeviceFile();
    ClosePhone(phone_kind);
    // Set after the saves, and then the quit request lets the loop end.
    device_quit = 1;
    plat::RequestQuit();
}

void FinalShutdown() {
    // An exit asked off the main thread (a consistency panel's F3 there) skips ShutDownDevice's saves: the
    // data log is kept here all the same (nothing is written when it was saved already).
    if (!starting_up) data_log.Save(1);
    // The timer thread stops before anything is freed, so no tick can reach a released image,
    // buffer or editor.
    StopTimerThread();
    ShutdownSpeech();
    FreeDbImages();
    FreePredictionDict();
    FreeHelpBuffers();
    DeleteDisplayObjects();
    DestroyEditors();
    icon_import.ReleaseImages();
    visual_scene.ReleaseImage();
    FreeProgressImages();
    FreeMaskLists();
    UnloadMapi();
    FreeWwIResources();
    FreeBufferIfSet(&tutor_word);
    plat::DestroyMainWindow();
    // The procedure is taken out only after the window is gone, so messages sent while it is
    // destroyed still have a handler.
    plat::SetWindowProc(nullptr);
    plat::StopSound();
    // Released last: from here on another program may claim the data folder.
    instance_lock.reset();
}

int SetMainTitle() {
    char area[64];
    // The localized text is itself the format string and must take exactly one int, the area
    // number; a translation with another placeholder would break this call.
    std::snprintf(area, sizeof(area), TXT[TXT_AREA_452], int(global_settings.Area));
    char title[512];
    // Gives the program name, area text, area name and version in that order. A title longer than
    // the buffer is cut, not overrun.
    std::snprintf(title, sizeof(title), "%s, %s - %s - %s", class_name, area, area_name, VERSION_TEXT);
    plat::SetMainWindowTitle(title);
    return 1;
}

void ShowMenuBar() {
    // The call toggles: a bar that is shown gets hidden, a hidden one shown. The state is kept
    // because it is needed again after the change.
    const bool hide = plat::IsMenuBarShown();
    if (hide) {
        plat::ShowMenuBar(false);
    } else {
        // The captions and user-key texts are renewed before the bar appears, so it never shows
        // outdated ones.
        LocalizeMainMenu();
        SetUserKeyMenuTexts(0);
        plat::ShowMenuBar(true);
        // The bar may come back while a device menu is open, and its commands must then be gray
        // like before.
        if (in_menu) GrayMainMenuCommands();
    }
    // Shown only after hiding.
    if (hide) ShowMessageBox(TXT[TXT_YOU_CAN_MAKE_THE], class_name, plat::MB_ICONINFORMATION);
    SetWwIMenuState(bWwIShown());
}

// The ids belong to the names, so these strings must match the ones the speech engine uses.
// OnSpeechIndexMark is reached through tts_index_message.
void RegisterEngineMessages() {
    tts_error_message = plat::RegisterWindowMessage("TtsErrorMessage");
    tts_index_message = plat::RegisterWindowMessage("TtsIndexMessage");
    tts_buffer_message = plat::RegisterWindowMessage("TtsBufferMessage");
}

// Puts the loop's globals back to their values before a start, so that the device can be started
// again in the same process. starting_up returns to 1, which blocks saving until StartDeviceLoop
// has loaded the data.
void ResetDeviceLoopState() {
    starting_up = 1;
    device_quit = 0;
    speech_unavailable = 0;
    ClearDeviceCycleState();
    // A quit request left from the previous run would end the new loop at once.
    plat::ClearQuitRequest();
    ResetKeyQueue();
    ForgetPromptedKey();
    ResetTouchState();
    // A modifier held when the last run ended would otherwise still count as pressed.
    mouse_mods = 0;
    // The timer table was reset with the rest: forget the ids the start-up allocated.
    touch_timer = -1;
    inactivity_timer = -1;
    audio_route_timer = -1;
    wake_timer = -1;
    ForgetMouseGoTimer();
}

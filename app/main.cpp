// Start-up, the device main loop with its key decoder, and shutdown.
#include "app/main.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "access/access.h"
#include "access/mouse.h"
#include "access/scan.h"
#include "access/switches.h"
#include "app/apptools.h"
#include "app/hid.h"
#include "app/init.h"
#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/timers.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "links/BTDevice.h"
#include "links/BTMenus.h"
#include "links/BTModule.h"
#include "links/BTPairMenus.h"
#include "links/BTPanels.h"
#include "links/infrared.h"
#include "links/irmenus.h"
#include "links/mti.h"
#include "links/phone.h"
#include "links/phonemenus.h"
#include "links/serial.h"
#include "menus/diagnostics.h"
#include "menus/menu.h"
#include "menus/msgbox.h"
#include "menus/progress.h"
#include "menus/qzhelp.h"
#include "pctools/ATtools.h"
#include "pctools/VocList.h"
#include "pctools/VocMask.h"
#include "pctools/email.h"
#include "pctools/imprtico.h"
#include "pctools/menucmds.h"
#include "pctools/vocmgmt.h"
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
#include "runtime/devio.h"
#include "runtime/function.h"
#include "runtime/io_screen.h"
#include "runtime/keyfunc.h"
#include "runtime/keyqueue.h"
#include "runtime/output.h"
#include "runtime/sysmsg.h"
#include "runtime/tutorpopup.h"
#include "runtime/typedchar.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/display.h"
#include "screen/keytable.h"
#include "screen/notebook.h"
#include "screen/page.h"
#include "screen/vscene.h"
#include "speech/Digspch.h"
#include "speech/audp.h"
#include "speech/speech.h"
#include "vocab/datalog.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/iconpred.h"
#include "vocab/masking.h"
#include "vocab/orvndl.h"
#include "vocab/wordpred.h"
#include "vocab/wp_displ.h"

namespace {

constexpr int MAX_USER_KEY_TEXT = 265;
constexpr int MAX_GRID_KEY = 107;
constexpr const char* VERSION_TEXT = "5.04.2 May 5 2010";

// Function codes the loop runs itself.

// Table-key codes.
constexpr int TABLE_ACTIVITY_KEY = 42;
constexpr int TABLE_PAGE_KEY = 254;

std::unique_ptr<plat::CSingleInstance> instance_lock;
bool already_running = false;

// What one decoded key asks the loop to do next.
enum class EStep {
    NEXT_KEY,       // wait for another key in the same cycle
    END_OF_CYCLE,   // nothing more this cycle
    CHARACTER,      // play the character in SKeyWork::code
    FUNCTION,       // run the function code in SKeyWork::code
    TABLE_KEY,      // a key-table or page key with the code in SKeyWork::code
    SEQUENCE_ICON,  // the icon in SKeyWork::code joins the sequence
    OUTPUT,         // play SKeyWork::out
    FINISH,         // the spoken prompt and the page return
};

struct SKeyWork {
    int key = 0;
    int code = 0;
    char* out = nullptr;
    int length = 0;
};

// The spoken-prompt request filled by the decoder and consumed at the end of the cycle.
struct SPromptRequest {
    int kind = 0;  // 0 none, 'A' activity key, 'P' page key, 'M' recorded icon sequence
    char codes[5] = {};
    int count = 0;
};
SPromptRequest prompt_request;

bool bIsCommMode() {
    return status.SpCom == COMM_MODE;
}

void FreeIfSet(char** buffer) {
    if (*buffer) FreeBuffer(buffer);
}

// A key text that is exactly FUNC_MARK and DELETE-LAST-SELECTION or DELETE-ICON.
bool bIsDeleteFunctionText(const char* out, int length) {
    return out && length == 2 && uint8_t(out[0]) == FUNC_MARK &&
           (uint8_t(out[1]) == FN_DELETE_LAST_SELECTION || uint8_t(out[1]) == FN_DELETE_ICON);
}

EStep RunFunctionOfText(SKeyWork& work) {
    work.code = uint8_t(work.out[1]);
    FreeBuffer(&work.out);
    return EStep::FUNCTION;
}

EStep DecodeVocabToolCommand() {
    if (app_command != IDM_VOCAB_MANAGEMENT) return EStep::END_OF_CYCLE;
    if (status.NoIconTutor) {
        char text[300];
        std::snprintf(text, sizeof(text), "Not available for %s", area_name);
        DeviceMessageBox(1, text);
        return EStep::END_OF_CYCLE;
    }
    if (status.ITManualUpd) {
        char text[300];
        std::snprintf(text, sizeof(text),
                      "%s must be turned on so Icon Tutor will be built for Vocabulary Builder.\nDo you want "
                      "to do this?",
                      "Tutor Auto-Update");
        if (DeviceMessageBox(2, text) != 6) return EStep::END_OF_CYCLE;
        status.ITManualUpd.SetClamped(0);
    }
    ShowVocabularyManagement();
    if (bIsCommMode()) {
        act_row_drawn = 0;
        ResetSequence(1, 1, 0);
    } else {
        ResetIconPrediction(0);
    }
    return EStep::END_OF_CYCLE;
}

EStep DecodePcKey(SKeyWork& work) {
    const int pc = pc_key_pending;
    switch (pc) {
        case CMD_KEY_POPUP:
            if (app_command >= 32793 && app_command <= 32796) RunKeyPopupCommand(app_command);
            return EStep::END_OF_CYCLE;
        case PC_F1:  // the Help menu's command: the on-line manual
            work.code = FN_ONLINE_MANUAL;
            return EStep::FUNCTION;
        case PC_F11:
            OnMenuCommand(IDM_WWI);
            return EStep::NEXT_KEY;
        case CMD_SETUP_KEY:
            work.code = FN_SETUP_KEY;
            return EStep::FUNCTION;
        case CMD_TRANSFER_MEMORY:
        case CMD_TRANSFER_MEMORY2:
            if (bWwIShown()) ToggleWwIWindow(0);
            work.code = pc == CMD_TRANSFER_MEMORY ? FN_TRANSFER_MEMORY_MENU : FN_USER_AREA_MENU;
            return EStep::FUNCTION;
        case CMD_BROWSE_ICONS:
            OnMenuCommand(IDM_BROWSE_ICONS);
            return EStep::END_OF_CYCLE;
        case CMD_LOOKUP_VOCABULARY:
            OnMenuCommand(IDM_LOOKUP_VOCABULARY);
            return EStep::NEXT_KEY;
        case CMD_VOCAB_TOOL:
            return DecodeVocabToolCommand();
        case 8:
            work.code = FN_DELETE_CHARACTER;
            return EStep::FUNCTION;
        default:
            if (pc < 32 || pc > 255) return EStep::NEXT_KEY;
            work.code = pc;
            return EStep::CHARACTER;
    }
}

EStep DecodeUserKey(SKeyWork& work) {
    const uint8_t* text = work.key == USER_KEY1   ? status.Udk1
                          : work.key == USER_KEY2 ? status.Udk2
                                                  : status.Udk3;
    int length = 0;
    while (length < MAX_USER_KEY_TEXT && text[length] != 0)
        ++length;
    if (length == 0) return EStep::NEXT_KEY;
    work.out = AllocBuffer(170, MAX_USER_KEY_TEXT + 1);
    std::memcpy(work.out, text, size_t(length));
    work.length = length;
    return EStep::OUTPUT;
}

EStep DecodePredictionChoice(SKeyWork& work) {
    if (wp_visible) {
        crntedit->ShiftUndoBuffers();
        log_tag = "WPR";
        work.out = PickPredictedWord(work.key);
        work.length = work.out ? int(std::strlen(work.out)) : 0;
        if (work.length > 0 && status.IconTutor) {
            FreeIfSet(&tutor_word);
            tutor_word = AllocBuffer(163, 64);
            std::strncpy(tutor_word, work.out, 63);
        }
    }
    wp_word_chosen = 1;
    if (work.length > 0) return EStep::OUTPUT;
    FreeIfSet(&work.out);
    return EStep::FINISH;
}

EStep DecodeQwertyKey(SKeyWork& work) {
    // An out-of-range key is reported and plays nothing: the table is never read past its end.
    if (!ZEPH_ASSERT(work.key < N_QWRTY_KEYS)) return EStep::END_OF_CYCLE;
    const uint8_t* entry = qwerty_table[work.key];
    if (entry[4] == FUNC_MARK) {
        work.code = entry[5];
        return EStep::FUNCTION;
    }
    work.code = entry[4];
    return EStep::CHARACTER;
}

// Step 3: the key becomes one of the next steps.
EStep DecodeKey(SKeyWork& work) {
    const int key = work.key;
    if (key == 0 && pc_key_pending) return DecodePcKey(work);
    if (key == USER_KEY1 || key == USER_KEY2 || key == USER_KEY3) return DecodeUserKey(work);
    if (key == TOOLBOX_KEY) {
        work.code = FN_GOTO_TOOLBOX;
        return EStep::FUNCTION;
    }
    if (key >= WP_FIRST_KEY && key <= WP_LAST_KEY) return DecodePredictionChoice(work);
    if (qwerty_shown) return DecodeQwertyKey(work);
    if (key > MAX_GRID_KEY) return EStep::END_OF_CYCLE;
    if (!bIsCommMode()) {
        log_tag = "PAG";
        work.code = TABLE_PAGE_KEY;
        return EStep::TABLE_KEY;
    }
    if (!key_table[key].bHasText()) {
        work.code = key_table[key].Icon;
        return EStep::SEQUENCE_ICON;
    }
    log_tag = "SEM";
    work.code = bIsActivityKey(key) ? TABLE_ACTIVITY_KEY : 0;
    return EStep::TABLE_KEY;
}

bool bEndsWord(int c) {
    return c != 0 && c != NO_BREAK_SPACE && !(char_class[uint8_t(c)] & CC_SEPARATOR);
}
bool bBeginsWord(int c) {
    return !(char_class[uint8_t(c)] & (CC_SEPARATOR | CC_PUNCTUATION | CC_LEAD));
}

// A stored message that begins a word after a word in the message window gets a blank before it, so that
// it does not run on into the text the user typed ("abc" + "I want to eat. ").
void SeparateFromWordBefore(SKeyWork& work) {
    if (!work.out || work.length <= 0 || !bBeginsWord(uint8_t(work.out[0]))) return;
    if (!bEndsWord(crntedit->GetCharBeforeCaret())) return;
    char* separated = AllocBuffer(166, work.length + 2);
    separated[0] = ' ';
    std::memcpy(separated + 1, work.out, size_t(work.length));
    FreeBuffer(&work.out);
    work.out = separated;
    ++work.length;
}

EStep PlaySequenceIcon(SKeyWork& work) {
    if (pc_key_pending) return EStep::CHARACTER;
    seq_state = ProcessSequenceIcon(work.code, work.key, &work.out, 0);
    last_seq_result = seq_state;
    work.length = msg_len;
    if (seq_state == SEQ_COMPLETE) SeparateFromWordBefore(work);
    if (seq_state == SEQ_COMPLETE && recorded_seq_len > 0 && recorded_seq_len <= MAX_RECORDING_CODES) {
        // The stored recording is spoken in place of the message.
        prompt_request.kind = 'M';
        std::memcpy(prompt_request.codes, recorded_seq, size_t(recorded_seq_len));
        prompt_request.count = recorded_seq_len;
        speech_request = 0;
    }
    recorded_seq_len = 0;
    output_kind = 2;
    return EStep::OUTPUT;
}

void RunFunction(int code) {
    fn_code = uint8_t(code);
    ExecuteFunction(1);
    speech_request = uint8_t(int(status.SpeechOn));
    output_pending = uint8_t(int(status.Output));
    display_request = 1;
}

// The first MORE-ITEMS or SET-ACTIVITY item of a text, or nullptr.
char* FindActivityItem(char* text, int length) {
    static constexpr int ITEM_LENGTHS[] = {2, 3, 4, 5};  // leads 164..167
    for (int i = 0; i + 1 < length;) {
        const uint8_t lead = uint8_t(text[i]);
        if (lead < FUNC_MARK || lead > FUNC_MARK_ARG3) {
            ++i;
            continue;
        }
        const uint8_t code = uint8_t(text[i + 1]);
        if (code == FN_MORE_ITEMS || code == FN_SET_ACTIVITY) return text + i;
        i += ITEM_LENGTHS[lead - FUNC_MARK];
    }
    return nullptr;
}

void CheckTemporaryActivityItem(SKeyWork& work) {
    char* item = temp_activity >= 0 && work.length > 0 ? FindActivityItem(work.out, work.length) : nullptr;
    if (!item) {
        ResetSequence(1, 1, 0);
        return;
    }
    GetNextItem(item);
    const int activity = FindActivityByName(fn_str);
    if (activity < 0 || IsActivityMasked(activity, 0, nullptr) == 0) {
        act_name_missing = 1;
    } else {
        ResetSequence(1, 1, 0);
    }
}

EStep PlayActivityToolKey(SKeyWork& work) {
    if (!bIsActTool(work.key)) {
        ChooseActivityByKey(work.key);
        return EStep::FINISH;
    }
    const char record_key[2] = {'L', char(work.key)};
    const int length = FetchDbRecord(ACT_AREA, record_key, 2, &work.out, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr);
    if (length == 2 && bIsDeleteFunctionText(work.out, 2)) {
        seq_state = last_seq_result;
        return RunFunctionOfText(work);
    }
    work.length = length > 0 ? length : 0;
    return EStep::OUTPUT;
}

EStep PlayActivityKey(SKeyWork& work) {
    log_tag = "ACT";
    int activity = status.CrntActivity;
    int frame = status.CrntActRow;
    // A tool key shows (and plays) its own record in every frame and in the choices.
    if (bIsActTool(work.key)) return PlayActivityToolKey(work);
    if (temp_activity >= 0) {
        activity = temp_activity;
        frame = act_frame;
    } else if (status.GetActivity == 1) {
        return PlayActivityToolKey(work);
    }
    int has_recording = 0;
    int length = ReadActivityKey(activity, frame, work.key & 15, &work.out, nullptr, nullptr, &has_recording);
    if (length < 0) length = 0;
    if (has_recording) {
        prompt_request =
            SPromptRequest{'A', {char(activity & 0x3F), char(activity >> 6), char(frame), char(work.key)}, 4};
        speech_request = 0;
    }
    if (status.PictPred) PromoteActivityKey(activity, frame, work.key);
    if (length == 2 && bIsDeleteFunctionText(work.out, 2)) return RunFunctionOfText(work);
    work.length = length;
    CheckTemporaryActivityItem(work);
    last_seq_result = 2;
    output_kind = 0;
    return EStep::OUTPUT;
}

EStep PlayPageKey(SKeyWork& work) {
    const int page = GetKeyPage(work.key);
    int has_recording = 0;
    const int result =
        ReadPageKey(page, work.key, &work.out, nullptr, nullptr, &has_recording, nullptr, nullptr, nullptr);
    if (result > 0) {
        if (result == 2 && uint8_t(work.out[0]) == FUNC_MARK) return RunFunctionOfText(work);
        last_seq_result = 2;
        output_kind = 0;
        fn_code = 0;
    } else if (!has_recording) {
        ErrorBeep(0);
    }
    if (has_recording) {
        prompt_request = SPromptRequest{'P', {char(page & 0x3F), char(page >> 6), char(work.key), 0}, 3};
        speech_request = 0;
    }
    if (result > 0 && work.out && work.out[0] != 0) {
        work.length = result;
        return EStep::OUTPUT;
    }
    FreeIfSet(&work.out);
    return EStep::FINISH;
}

// Step 6.
EStep PlayTableKey(SKeyWork& work) {
    if (work.code == TABLE_ACTIVITY_KEY) return PlayActivityKey(work);
    if (work.code == TABLE_PAGE_KEY) return PlayPageKey(work);
    const CKey::CContents& contents = key_table[work.key].Contents;
    const int length = contents.Length();
    work.out = ReallocBuffer(&work.out, length + 1, 166);
    std::memcpy(work.out, static_cast<const uint8_t*>(contents), size_t(length));
    work.length = length;
    fn_code = 0;
    return EStep::OUTPUT;
}

// Step 7.
EStep PlayCharacter(SKeyWork& work) {
    if (work.code == 0) {
        if (prompt_request.kind == 0) ErrorBeep(0);
        return EStep::FINISH;
    }
    fn_code = 0;
    output_kind = 0;
    last_seq_result = 2;
    work.out = AllocBuffer(29, 64);
    work.out[0] = char(work.code == ' ' && opt_pending ? 160 : work.code);
    work.length = 1;
    return EStep::OUTPUT;
}

// Step 8.
void PlayOutput(SKeyWork& work) {
    if (!work.out) return;
    if (!wp_word_chosen) crntedit->ShiftUndoBuffers();
    OutputText(work.out, work.length, 1);
    work.out = nullptr;
}

// Steps 9 and 10.
void FinishKey() {
    if (prompt_request.kind != 0) {
        if (status.SpeechOn) {
            SpeakCodes(prompt_request.codes, prompt_request.count, prompt_request.kind);
        }
        prompt_request = SPromptRequest{};
    }
    UpdatePageReturn();
    if (key_text_buf) FreeBuffer(&key_text_buf);
}

// Steps 4 to 10 for a decoded key.
void PlayKey(EStep step, SKeyWork& work) {
    while (step != EStep::FINISH && step != EStep::END_OF_CYCLE) {
        switch (step) {
            case EStep::SEQUENCE_ICON:
                step = PlaySequenceIcon(work);
                break;
            case EStep::FUNCTION:
                RunFunction(work.code);
                step = EStep::FINISH;
                break;
            case EStep::TABLE_KEY:
                step = PlayTableKey(work);
                break;
            case EStep::CHARACTER:
                step = PlayCharacter(work);
                break;
            case EStep::OUTPUT:
                PlayOutput(work);
                step = EStep::FINISH;
                break;
            default:
                step = EStep::FINISH;
                break;
        }
    }
    if (step == EStep::FINISH) FinishKey();
}

// Step 2: waits for the next key with the system message or the tutor popup on show.
int WaitForNextKey() {
    EnableMainMenuCommands();
    if (!ZEPH_ASSERT(!in_menu)) in_menu = 0;
    if (!crntedit->bIsVisible()) {
        ZEPH_ASSERT(crntedit->bIsVisible());
        if (!crntedit->bIsVisible()) crntedit->Show();
    }
    const int message_shown = ShowPendingSysMsg();
    int popup = 0;
    if (status.IconTutor && tutor_word) {
        if (!message_shown) popup = ShowTutorPopup(tutor_word);
        FreeIfSet(&tutor_word);
    }
    const int key = WaitForKey(WAIT_TOOLBOX | WAIT_USER_KEY1 | WAIT_USER_KEY2 | WAIT_USER_KEY3 | WAIT_FLAG40 |
                               WAIT_PC_CHAR);
    if (popup) CloseTutorPopup();
    if (message_shown) HideSysMsg();
    fn_code = 0;
    wp_word_chosen = 0;
    act_name_missing = 0;
    log_tag = "???";
    return key;
}

std::string MakeClassName() {
    const std::string& key = GetProgramRegistryKey();
    const size_t slash = key.rfind('\\');
    return slash == std::string::npos ? "Corvale(Lite) - Talveron ZEPH" : key.substr(slash + 1);
}

}  // namespace

void InstallUpcalls() {
    upcalls.EndProgramWithoutSaving = [] { ShutDownDevice(0, 1, 0, 1, 0); };
    // Before the device loop runs (and while a PC pop-up menu is tracked) reports take the PC box.
    upcalls.ShowReportOnDevice = [](const char* expr, const char* file, const char* lineText) {
        if (starting_up) return 0;
        ShowDeviceErrorPanel(expr, file, lineText);
        return 1;
    };
    upcalls.ReadInputLinesOnTick = [] {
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
    upcalls.DeliverTouchInput = DeliverTouch;
    upcalls.PointerKeyAtPoint = KeyAreaKeyAtPoint;
    upcalls.ShowPointerPressLook = DrawPressLookAt;
    upcalls.PostPointerKey = PostKeyAndWake;
    upcalls.FramePointerKey = FrameKeyInKeyArea;
    // The output method IrDA sends over its link (nothing answers on the PC); the others write the review
    // log.
    upcalls.AppendToOutput = [](const char* text) {
        return status.OutMethod == OUT_METHOD_IRDA ? SendIrDAOutput(text) : AppendVocabReview(text);
    };
    upcalls.SendMouseCommand = AppendVocabReview;
    upcalls.LoadToolboxVocabulary = LoadToolbox;
    upcalls.LoadMapImage = LoadMap;
    upcalls.ExportNotebookToDisk = ExportNotebookText;
    upcalls.ImportNotebookFromDisk = ImportNotebookText;
    upcalls.ShowBluetoothMenuOfModule = ShowBluetoothMenu;
    upcalls.ShowBluetoothSpeakerMenu = ShowBTSpeakerMenu;
    upcalls.ShowPairedBluetoothAdapters = ShowPairedBTAdapters;
    upcalls.PairWithBluetoothAdapter = PairWithBTAdapter;
    upcalls.DisconnectBluetoothAdapter = DisconnectBTAdapter;
    upcalls.DrawBluetoothStatus = DrawBluetoothStatusPanel;
    upcalls.BluetoothOutputReady = [] { return bt_comp_access.bIsConnected(); };
    upcalls.ShowBluetoothSwitchMenu = ShowBTSwitchMenu;
    upcalls.PairWithBluetoothSwitch = PairWithBTSwitch;
    upcalls.ShowAdvancedInfraredSetup = [] { ShowAdvancedIRSetupMenu(); };
    upcalls.ShowPhoneTests = ShowPhoneTestMenu;
    upcalls.ShowPhoneConfiguration = [] {
        if (!crnt_phone) return 0;
        crnt_phone->ShowConfigMenu();
        return 1;
    };
    upcalls.ActivationBeepsWanted = GetActivationBeeps;
    upcalls.UpdateUserKeyMenuTexts = SetUserKeyMenuTexts;
    upcalls.FreeVocabularyMaskLists = FreeMaskLists;
    upcalls.NoteMarkedSequence = RememberMarkedSequence;
    upcalls.ImportIconFiles = [] {
        ImportIconsDialog();
        AssignImportedIconCategories();
    };
    upcalls.DeleteImportedIcon = DeleteImportedIconFile;
    upcalls.DrawImportedIconFile = [](const char* name, plat::CSurface& picture) {
        return icon_import.DrawIconFile(name, picture);
    };
    upcalls.ConvertOldMemoryImageIcon = ConvertOldStreamIcon;
    upcalls.ShowPcMessageBox = ShowMessageBox;
    upcalls.RestoreWordListDefaults = RestoreDefaultWordLists;
    upcalls.CancelPendingTouch = CancelTouch;
}

int WinMain(int nCmdShow) {
    InstallUpcalls();
    InitBufferPools();
    if (!InitInstance(nCmdShow)) return already_running ? 0 : 1;
    key_event.Reset();
    StartTimerThread();
    RunDeviceLoop();
    FinalShutdown();
    return 0;
}

namespace {

// What the start found about the data folder and the preferences, told before the window shows: a user who
// learns only at close that nothing could be saved has lost a session's work.
void TellStartUpFindings() {
    const std::string folder = plat::GetDataFolder();
    if (!plat::IsHostFolderWritable(folder)) {
        const std::string text = "The data folder " + plat::Utf8ToCp1252(folder) +
                                 " cannot be written to.\nZEPH runs, but nothing you change can be saved.";
        ShowMessageBox(text, class_name, plat::MB_ICONEXCLAMATION);
    }
    const std::string registry_damage = plat::TakeRegistryDamageNotice();
    if (!registry_damage.empty()) ShowMessageBox(registry_damage, class_name, plat::MB_ICONEXCLAMATION);
}

}  // namespace

int InitInstance(int) {
    InitApplicationTools();
    std::snprintf(class_name, sizeof(class_name), "%s", MakeClassName().c_str());
    instance_lock = std::make_unique<plat::CSingleInstance>(plat::GetDataFolder());
    if (instance_lock->Claim() == plat::EInstanceClaim::ALREADY_RUNNING) {
        already_running = true;
        instance_lock.reset();
        return 0;
    }
    TellStartUpFindings();
    int screen_width = 0;
    int screen_height = 0;
    if (plat::GetPrimaryScreenSize(&screen_width, &screen_height) &&
        !CheckScreenSize(screen_width, screen_height))
        return 0;
    data_log.Start();
    InstallFirstWordLists();
    plat::SetWindowProc(MainWndProc);
    UseAcceleratorTable(MAIN_ACCELERATORS);
    plat::SMainWindowSetup setup;
    setup.title = class_name;
    WindowRect rect{};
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
    StartDevice();
    SetUserKeyMenuTexts(0);
    if (!speech_unavailable) {
        speech_unavailable = StartSpeechOutput() != 0;
        if (!speech_unavailable) RegisterEngineMessages();
    }
    crntedit->SetSelectionMark(-1);
    crntedit->ClearText();
    if (bIsCommMode()) ResetIconPrediction(0);
    starting_up = 0;
    ClearPageReturn();
    InitSpeechText();
    if (GetShowTips()) ShowTipsDialog();
    SetMainTitle();
    OpenPhone(phone_kind);
}

bool RunDeviceCycle() {
    RefreshMsgOrPrediction();
    prev_fn_code = fn_code;
    fn_par[0] = fn_par[1] = fn_par[2] = 0;
    for (;;) {
        SKeyWork work;
        work.key = WaitForNextKey();
        if (work.key < 0) return false;
        const EStep step = DecodeKey(work);
        if (step == EStep::NEXT_KEY) continue;
        PlayKey(step, work);
        FreeIfSet(&work.out);
        return true;
    }
}

void RunDeviceLoop() {
    StartDeviceLoop();
    while (!device_quit && RunDeviceCycle()) {
    }
}

void ShutDownDevice(int, int, int bSave, int iSaveArg, int) {
    if (device_quit) return;
    if (!plat::IsMainThread()) {
        // Saving and the window belong to the main thread: a save goes there as a close request.
        if (bSave) {
            plat::PostWindowMessage(plat::WM_CLOSE);
        } else {
            device_quit = 1;
            plat::RequestQuit();
        }
        return;
    }
    WindowRect rect{};
    if (plat::GetMainWindowPosition(&rect.left, &rect.top)) LoadSaveWindowPosition(&rect, 0);
    StopKeyTimer();
    // A close during start-up (the session ends while a start-up box is open) saves nothing: the data is not
    // all loaded yet, and the user changed nothing.
    if (bSave && !starting_up) {
        SaveNotebook(1);
        SaveDatabase(0, iSaveArg, 0, 0);
        data_log.Save(1);
    }
    CloseBTModules();
    WriteBTDeviceFile();
    ClosePhone(phone_kind);
    device_quit = 1;
    plat::RequestQuit();
}

void FinalShutdown() {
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
    FreeIfSet(&tutor_word);
    plat::DestroyMainWindow();
    plat::SetWindowProc(nullptr);
    plat::StopSound();
    instance_lock.reset();
}

int SetMainTitle() {
    char area[64];
    std::snprintf(area, sizeof(area), TXT[TXT_AREA_452], int(global_settings.Area));
    char title[512];
    std::snprintf(title, sizeof(title), "%s, %s - %s - %s", class_name, area, area_name, VERSION_TEXT);
    plat::SetMainWindowTitle(title);
    return 1;
}

void ShowMenuBar() {
    const bool hide = plat::IsMenuBarShown();
    if (hide) {
        plat::ShowMenuBar(false);
    } else {
        LocalizeMainMenu();
        SetUserKeyMenuTexts(0);
        plat::ShowMenuBar(true);
        if (in_menu) GrayMainMenuCommands();
    }
    if (hide) ShowMessageBox(TXT[TXT_YOU_CAN_MAKE_THE], class_name, plat::MB_ICONINFORMATION);
    SetWwIMenuState(bWwIShown());
}

void RegisterEngineMessages() {
    tts_error_message = plat::RegisterWindowMessage("TtsErrorMessage");
    tts_index_message = plat::RegisterWindowMessage("TtsIndexMessage");
    tts_buffer_message = plat::RegisterWindowMessage("TtsBufferMessage");
}

void ResetDeviceLoopState() {
    starting_up = 1;
    device_quit = 0;
    speech_unavailable = 0;
    prev_fn_code = 0;
    wp_word_chosen = 0;
    act_name_missing = 0;
    log_tag = "???";
    prompt_request = SPromptRequest{};
    FreeIfSet(&tutor_word);
    FreeIfSet(&key_text_buf);
    key_text_pos = nullptr;
    plat::ClearQuitRequest();
    ResetKeyQueue();
    ResetTouchState();
    // The timer table was reset with the rest: forget the ids the start-up allocated.
    touch_timer = -1;
    inactivity_timer = -1;
    audio_route_timer = -1;
    wake_timer = -1;
    ForgetMouseGoTimer();
}

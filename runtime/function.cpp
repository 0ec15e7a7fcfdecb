// The function-code dispatcher and the small functions beside it.
#include "runtime/function.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "links/mti.h"
#include "menus/msgbox.h"
#include "platform/clock.h"
#include "runtime/GlobalSettings.h"
#include "runtime/Settings.h"
#include "runtime/buffer.h"
#include "runtime/init.h"
#include "runtime/io.h"
#include "runtime/io_screen.h"
#include "runtime/keyfunc.h"
#include "runtime/keyqueue.h"
#include "runtime/main.h"
#include "runtime/msgtext.h"
#include "runtime/output.h"
#include "runtime/plural.h"
#include "runtime/sysmsg.h"
#include "runtime/timetext.h"
#include "runtime/typedchar.h"
#include "screen/Editor.h"
#include "screen/dispfunc.h"
#include "screen/editcmds.h"
#include "screen/editmenus.h"
#include "screen/iconchooser.h"
#include "screen/keyedit.h"
#include "screen/notebook.h"
#include "screen/setupkey.h"
#include "standins/activity.h"
#include "standins/devio.h"
#include "standins/devmenus.h"
#include "standins/function_codes.h"
#include "standins/keypopup.h"
#include "standins/page.h"
#include "standins/speech.h"
#include "vocab/dbfiles.h"
#include "vocab/iconpred.h"
#include "vocab/masking.h"
#include "vocab/orvndl.h"

namespace {

constexpr int COMM_MODE = 2;
constexpr int TOOLBOX_PAGE = 3;
constexpr int MAX_DICE = 6;
constexpr int POPUP_FIRST_COMMAND = 32793;

// The codes the system lock refuses on the toolbox page.
constexpr int SYSTEM_LOCK_CODES[] = {12, 114, 18, 19, 2,  20, 24, 11, 7,  10, 5,  14, 115, 71, 72,  73, 74,
                                     75, 79,  64, 49, 62, 59, 60, 15, 66, 77, 84, 25, 91,  97, 124, 9,  213};
static_assert(std::size(SYSTEM_LOCK_CODES) == 34);

// Codes that do nothing here: other components read them from the text (the sequence engine, the store
// prompt, the menus), or their device (the MP3 player) is absent.
constexpr int NO_OPERATION_CODES[] = {26,  27,  31,  42,  46,  70,  112, 115, 208,
                                      209, 213, 148, 106, 107, 119, 134, 135, 136};

FunctionObserver function_observer = nullptr;

template <size_t N>
bool bIsIn(const int (&codes)[N], int code) {
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

bool bIsCommMode() {
    return status.SpCom == COMM_MODE;
}

void StepGlobalSetting(CGIntSetting& setting, int step) {
    setting.SetClamped(setting + step);
}

// The output gates for the rest of the text.
void SetGates(int speech, int display, int output) {
    speech_request = uint8_t(speech);
    display_request = uint8_t(display);
    output_pending = uint8_t(output);
}

// PROMPT-MARKER: the text up to the next function item is the key's spoken prompt, not output; a second
// PROMPT-MARKER that ends it is skipped too.
void SkipPromptText() {
    if (!key_text_pos) return;
    char* p = key_text_pos;
    while (*p && !bIsLeadByte(uint8_t(*p)))
        ++p;
    if (uint8_t(p[0]) == FUNC_MARK && uint8_t(p[1]) == 123) p += 2;
    key_text_pos = p;
}

bool bIsLocked(int code, int bExecute) {
    if (bIsFunctionLocked(code)) {
        if (bExecute && tools_texts.GetToolsMessage()) {
            ShowSysMsg(tools_texts.GetToolsMessage());
            ErrorBeep(0);
        }
        return true;
    }
    if (global_settings.SystemLock && !bIsCommMode() && status.CrntPage == TOOLBOX_PAGE &&
        bIsIn(SYSTEM_LOCK_CODES, code)) {
        if (bExecute) ShowSystemLockMessage();
        return true;
    }
    return false;
}

int RunModifier(int code) {
    switch (code) {
        case 130:
            shift_pending = !shift_pending;
            break;
        case 131:
            opt_pending = !opt_pending;
            break;
        case 137:
            status.CapsLock.SetClamped(!status.CapsLock);
            shift_pending = 0;
            break;
        case 174:
        case 175:
            status.CapsLock.SetClamped(code == 174);
            shift_pending = 0;
            break;
        default:
            return 0;
    }
    DrawIndicatorLamps();
    return 1;
}

int RunOutputFunction(int code) {
    switch (code) {
        case 67:
        case 68:
            opt_pending = 0;
            output_pending = uint8_t(code == 67);
            DrawLinkLamp();
            return 1;
        case 69:
            status.Output.SetClamped(!status.Output);
            DrawLinkLamp();
            return 1;
        case 5:
            if (!opt_pending) return RunUnbuiltFunction(code, 1);
            opt_pending = 0;
            status.Output.SetClamped(0);
            return 1;
        default:
            return 0;
    }
}

int RunSequenceFunction(int code) {
    switch (code) {
        case 133:
            ClearPageReturn();
            EnterCommMode(0, 1);
            status.Theme.SetClamped(0);
            ResetSequence(1, 1, 0);
            return 1;
        case 132:
            ClearPageReturn();
            EnterSpellMode(status.SpellOneWord);
            return 1;
        case 138:
            return DeleteLastIcon(1);
        case 196:
            if (prev_fn_code == 196) {
                status.Theme.SetClamped(0);
                ResetSequence(1, 1, 0);
            } else {
                ResetSequence(0, 1, 0);
            }
            return 1;
        case 197:
        case 198:
            return SetIconTheme(code == 197 ? 1 : 2);
        case 214:
            SetThemeHere();
            return 1;
        case 18:
            AssignCoreKeys(-1);
            return 1;
        case 101:
            return SetupKey(-1);
        case 15:
            SwapCoreKeys();
            return 1;
        case 17:
            BrowseIcons(BROWSE_WORDS, BROWSE_ICONS_PROMPT);
            return 1;
        default:
            return 0;
    }
}

int RunToolboxChoice(int code) {
    global_settings.SimpleMode.SetClamped(code == 61);
    LoadToolbox();
    GoToPage(TOOLBOX_PAGE, 0);
    return 1;
}

int RunRandomChoice() {
    const int page = FindPageByName(fn_str);
    if (page < 0) return ErrorBeep(0);
    return PlayRandomChoice(page);
}

int RunSettingsSlot(int slot) {
    if (!ConfirmUseSettings(slot, 1)) return 0;
    UseSavedSettings(slot == 1 ? saved_settings1 : slot == 2 ? saved_settings2 : saved_settings3);
    return 1;
}

int RunPowerOff() {
    const bool battery_empty = PowerStatus::bBatteryLow() && !PowerStatus::bCharging();
    if (!battery_empty && !SaveNotebook(0)) CloseNotebook();
    ShutDownDevice(0, 0, battery_empty ? 0 : 1, 1, 0);
    return 1;
}

int RunSaveChanges() {
    if (PowerStatus::bBatteryLow()) return ErrorBeep(1);
    return SaveDatabase(0, 1, 0, 0);
}

// VOCABULARY-MASKING-ON and -OFF: the keys are drawn again with or without what masking hides.
int SwitchVocabularyMasking(bool bOn) {
    status.VocabMasking.SetClamped(bOn ? 1 : 0);
    BuildMaskTables(0);
    act_row_drawn = 0;
    ResetIconPrediction(0);
    return 1;
}

int RunActivateKey() {
    InjectKeyAtLocation(uint8_t(fn_par[0]) - 1);
    fn_par[0] = fn_par[1] = 0;
    return 1;
}

// The operations of this component and of the built components; -1 when the code is not one of them.
int Dispatch(int code, int bExecute) {
    if (RunModifier(code) || RunOutputFunction(code) || RunSequenceFunction(code)) return 1;
    switch (code) {
        case 116:
            SetGates(0, 1, status.Output);
            return 1;
        case 117:
            SetGates(status.SpeechOn, 0, 0);
            return 1;
        case 118:
            SetGates(status.SpeechOn, 1, status.Output);
            return 1;
        case 123:
            SkipPromptText();
            return 1;
        case 37:
        case 38:
            return status.AudPrompts.SetClamped(code == 37);
        case 39:
            return status.AudPrompts.SetClamped(!status.AudPrompts);
        case 85:
        case 86:
            return status.Beeps.SetClamped(code == 85);
        case 87:
            return status.Beeps.SetClamped(!status.Beeps);
        case 47:
        case 48:
            StepGlobalSetting(global_settings.Brightness, code == 47 ? 1 : -1);
            return 1;
        case 187:
        case 188:
            StepGlobalSetting(global_settings.Mp3Volume, code == 187 ? 1 : -1);
            return 1;
        case 111:
            opt_pending = 0;
            return 1;
        case 57:
            return DeleteLastSelection();
        case 63:
            return ApplyMorphology();
        case 95:
            SpeakWordAtCaret();
            return 1;
        case 98:
        case 99:
            return SpeakTimeOrDate(code == 98 ? TIME_TEXT_SPOKEN_TIME : TIME_TEXT_SPOKEN_DATE);
        case 102:
        case 103:
            return InsertTimeOrDate(code == 102 ? TIME_TEXT_INSERT_TIME : TIME_TEXT_INSERT_DATE);
        case 6:
            return RunRandomChoice();
        case 8:
            return RollDice(uint8_t(fn_par[0]));
        case 28:
            WaitAnyKey();
            return 1;
        case 88:
            return RunActivateKey();
        case 61:
        case 78:
            return RunToolboxChoice(code);
        case 14:
            if (test_mode == RANDOM_KEYS_TEST) return 0;
            return bExecute ? ShowTransferMenu() : 1;
        case 149:
            return GoToToolboxFunction(bExecute);
        case 73:
        case 74:
        case 75:
            return RunSettingsSlot(code - 72);
        case 147:
            return RunPowerOff();
        case 89:
            return RunSaveChanges();
        case 210:
        case 211:
            return SwitchVocabularyMasking(code == 210);
        case 33:
            return EarVolumeDown(bExecute);
        case 34:
            return EarVolumeUp(bExecute);
        case 35:
            return SpeakerVolumeDown(bExecute);
        case 36:
            return SpeakerVolumeUp(bExecute);
        case 3:
        case 4:
            return SwitchSpellingKeyboard();
        case 155:
            return ShowEditMenu();
        case 156:
            return FindAndReplace();
        case 124:
            return ShowNotebookMenu();
        case 21:
            if (test_mode == RANDOM_KEYS_TEST) return 0;
            opt_pending = 0;
            shift_pending = 0;
            return ShowDebuggingMenu();
        default:
            break;
    }
    if (const int edited = RunEditorFunction(code); edited >= 0) return edited;
    if (const int notebook_result = RunNotebookFunction(code); notebook_result >= 0) return notebook_result;
    if (bIsIn(NO_OPERATION_CODES, code)) return 0;
    if (bIsUnbuiltFunction(code)) return RunUnbuiltFunction(code, bExecute);
    return -1;
}

uint32_t MillisecondsOfNow() {
    return uint32_t(plat::GetTickCountMs() % 1000);
}

// The items of these codes and the text after them up to the next item are not played by a random choice.
bool bIsTextConsumingItem(int code) {
    return code == 16 || code == 120 || code == 123 || code == 168 || code == 169;
}

// A text with at least one plain character outside the text-consuming items.
bool bHasPlainText(char* text) {
    bool consumed = false;
    for (char* p = text; *p;) {
        p = GetNextItem(p);
        if (fn_code != 0) {
            consumed = bIsTextConsumingItem(fn_code);
        } else if (fn_lead != 0 && !consumed) {
            return true;
        }
    }
    return false;
}

// The copy that a random choice plays: plain characters and the gate markers; the text-consuming items
// are dropped with their text, other function items are dropped. Returns the number of plain characters.
int BuildRandomChoiceText(char* text, char* copy) {
    int length = 0;
    int plain = 0;
    bool dropping = false;
    for (char* p = text; *p;) {
        char* item = p;
        p = GetNextItem(p);
        if (fn_code != 0) {
            dropping = fn_code == 16 || fn_code == 123 || fn_code == 168 || fn_code == 169;
            const bool keep = fn_code == 116 || fn_code == 117 || fn_code == 118 || fn_code == 120;
            if (keep) {
                std::memcpy(copy + length, item, size_t(p - item));
                length += int(p - item);
            }
        } else if (fn_lead != 0 && !dropping) {
            copy[length++] = char(fn_lead);
            ++plain;
        }
    }
    copy[length] = 0;
    return plain;
}

struct SGrid {
    int rows;
    int columns;
};

SGrid GridOfLayout(int locations) {
    switch (locations) {
        case 2:
            return {2, 4};
        case 3:
            return {3, 5};
        case 4:
            return {2, 2};
        case 5:
            return {7, 12};
        case 7:
            return {6, 10};
        default:
            return {5, 9};
    }
}

// Whether a key of the page can be chosen: not hidden, with a recording or plain text.
bool bIsUsableKey(int page, int location, bool* has_recording) {
    if (bIsKeyHidden(page, location)) return false;
    char* text = nullptr;
    int recording = 0;
    const int length =
        ReadPageKey(page, location, &text, nullptr, nullptr, &recording, nullptr, nullptr, nullptr);
    const bool usable = recording || (length > 0 && text && bHasPlainText(text));
    if (text) FreeBuffer(&text);
    *has_recording = recording != 0;
    return usable;
}

void PlayRandomKeyText(int page, int location) {
    char* text = nullptr;
    const int length =
        ReadPageKey(page, location, &text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!text) return;
    char* copy = AllocBuffer(46, 8192);
    const int plain = length > 0 ? BuildRandomChoiceText(text, copy) : 0;
    FreeBuffer(&text);
    if (plain == 0) {
        FreeBuffer(&copy);
        return;
    }
    char* saved_buf = key_text_buf;
    char* saved_pos = key_text_pos;
    const int saved_logging = global_settings.DataLogging;
    key_text_buf = nullptr;
    global_settings.DataLogging.SetClamped(0, 0);
    OutputText(copy, int(std::strlen(copy)), 0);
    key_text_buf = saved_buf;
    key_text_pos = saved_pos;
    global_settings.DataLogging.SetClamped(saved_logging, 0);
}

uint32_t last_seed = 0xFFFFFFFF;

}  // namespace

uint64_t ExecuteFunction(int bExecute) {
    const int code = fn_code;
    if (function_observer) function_observer(code);
    if (code != 239) crntedit->ShiftUndoBuffers();
    ClearSysMsgShown();
    if (bIsLocked(code, bExecute)) return 0;
    edit_step = KeepIfStateCode(edit_step, code);
    const int result = Dispatch(code, bExecute);
    prev_fn_code = fn_code;
    return uint64_t(uint8_t(result));
}

void SetFunctionObserver(FunctionObserver observer) {
    function_observer = observer;
}

int RunKeyPopupCommand(int command) {
    static int (*const operations[])(int) = {SetupKey, CutKey, CopyKey, PasteKey};
    const int index = command - POPUP_FIRST_COMMAND;
    if (index < 0 || index >= int(std::size(operations))) return index;
    const int key = popup_key;
    popup_key = -1;
    return operations[index](key);
}

int RollDice(int count) {
    if (test_mode != RANDOM_KEYS_TEST) std::srand(MillisecondsOfNow());
    count = std::clamp(count, 0, MAX_DICE);
    for (int i = 0; i < count; ++i) {
        const char digit = char('0' + std::rand() % 6 + 1);
        const char throw_text[3] = {digit, ' ', 0};
        crntedit->InsertText(throw_text);
        if (status.SpeechOn) {
            SpeechPutChar(digit);
            FlushSpeechText(1);
        }
    }
    return count;
}

int PlayRandomChoice(int page) {
    // Only keys inside the page's grid can be picked: a page whose usable keys all lie outside it has no
    // choice (rather than a search that never ends).
    const SGrid grid = GridOfLayout(GetPageLocations(page));
    int candidates[112];
    bool recordings[112];
    int count = 0;
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            const int location = row << 4 | column;
            bool has_recording = false;
            if (bIsUsableKey(page, location, &has_recording)) {
                recordings[count] = has_recording;
                candidates[count++] = location;
            }
        }
    }
    if (count == 0) return -1;
    const uint32_t seed = MillisecondsOfNow();
    if (test_mode != RANDOM_KEYS_TEST && seed != last_seed) {
        std::srand(seed);
        last_seed = seed;
    }
    const int pick = std::rand() % count;
    const int location = candidates[pick];
    const uint8_t saved_speech = speech_request;
    if (recordings[pick]) speech_request = 0;
    PlayRandomKeyText(page, location);
    if (recordings[pick] && status.SpeechOn && !bIsSpeechMuted()) {
        FlushSpeechText(1);
        const char codes[3] = {char(page & 0x3F), char(page >> 6), char(location)};
        SpeakCodes(codes, 3, 'P');
    }
    speech_request = saved_speech;
    return location;
}

void WaitAnyKey() {
    if (!key_text_buf) return;
    RefreshMsgOrPrediction();
    FlushSpeechText(1);
    if (!head_pointer_active) StopScanning();
    while (!bIsDeviceQuitting()) {
        if (PopKeyEvent(0) >= 0) break;
        RunIdleTasks(1);
    }
    RestartInactivityTimer();
}

int ConfirmUseSettings(int slot, int bAnnounce) {
    char text[128];
    std::snprintf(text, sizeof text,
                  "Are you sure you want to replace your current settings with Settings #%d?", slot);
    if (DeviceMessageBox(2, text) != 6) return 0;
    if (bAnnounce) {
        std::snprintf(text, sizeof text, "Using #%d Settings", slot);
        DeviceMessageBox(1, text);
    }
    return 1;
}

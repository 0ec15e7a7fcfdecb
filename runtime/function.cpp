// The function-code dispatcher and the small functions beside it.
#include "runtime/function.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/upcalls.h"
#include "platform/clock.h"
#include "runtime/deviceloop.h"
#include "runtime/devio.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyfunc.h"
#include "runtime/keyqueue.h"
#include "runtime/output.h"
#include "runtime/plural.h"
#include "runtime/sysmsg.h"
#include "runtime/timetext.h"
#include "runtime/typedchar.h"
#include "screen/Editor.h"
#include "screen/dispfunc.h"
#include "screen/notebook.h"
#include "screen/page.h"
#include "speech/speech.h"
#include "vocab/dbfiles.h"

namespace {

// The codes the system lock refuses on the toolbox page.
constexpr int SYSTEM_LOCK_CODES[] = {FN_REVIEW_VOCAB_MENU,    FN_STORE_CORE,
                                     FN_ASSIGN_CORE_KEYS,     FN_SWAP_PAGE_KEYS,
                                     FN_DIC_TIONARY_MENU,     FN_USER_AREA_MENU,
                                     FN_AUDITORY_PROMPT_MENU, FN_FEEDBACK_MENU,
                                     FN_ACCESS_METHOD_MENU,   FN_SPEECH_MENU,
                                     FN_OUTPUT_MENU,          FN_TRANSFER_MEMORY_MENU,
                                     FN_INSERT_TOOL,          FN_EDIT_CORE,
                                     FN_SETTINGS_MENU,        FN_SETTINGS_1,
                                     FN_SETTINGS_2,           FN_SETTINGS_3,
                                     FN_ERASE_CORE,           FN_IR_SETUP_MENU,
                                     FN_CREATE_PAGE,          FN_PAGE_MENU,
                                     FN_MODIFY_PAGE,          FN_MODIFY_ACTIVITY,
                                     FN_SWAP_CORE_KEYS,       FN_CREATE_ACTIVITY,
                                     FN_DELETE_PAGE,          FN_DYNAMIC_ACTIVITY_MENU,
                                     FN_WORD_PREDICT_MENU,    FN_ASSIGN_ACTIVITY_KEYS,
                                     FN_CLOCK_MENU,           FN_NOTEBOOK_MENU,
                                     FN_FILE_ORGANIZER,       FN_EMAIL};
static_assert(std::size(SYSTEM_LOCK_CODES) == 34);

// Codes that do nothing here: other components read them from the text (the sequence engine, the store
// prompt, the menus), or their device (the MP3 player) is absent. Code 46 has no name but is a function.
constexpr int NO_OPERATION_CODES[] = {FN_SMART_PUNCT_UATION,
                                      FN_OUTPUT_MACRO,
                                      FN_INTELLI_TOOLS_BUTTON,
                                      FN_ACTIVITY_KEY,
                                      46,
                                      FN_BUILD_WORD_PREDICT,
                                      FN_CANCEL,
                                      FN_INSERT_TOOL,
                                      FN_PAGE_LINK,
                                      FN_ACTIVITY_LINK,
                                      FN_EMAIL,
                                      FN_CALL,
                                      FN_MP3_PREVIOUS,
                                      FN_MP3_NEXT,
                                      FN_MP3_PLAY_PAUSE,
                                      FN_MP3_PLAY_FILE,
                                      FN_MP3_PLAY_PLAYLIST,
                                      FN_MP3_PLAY_DRIVE};

// Called at the top of ExecuteFunction, before the lock checks, so refused codes are reported as
// well; nullptr means nobody watches.
FunctionObserver function_observer = nullptr;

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
    // Moves the shared read position key_text_pos, so the player resumes behind the prompt. With
    // "abc", a second PROMPT-MARKER and "d" ahead, it ends at "d"; with any other function item
    // there it stops in front of that item, which then runs normally.
    if (!key_text_pos) return;
    char* p = key_text_pos;
    // Stops at the terminating zero too, so a prompt without a closing item swallows the rest of
    // the text and nothing is read past its end.
    while (*p && !bIsLeadByte(uint8_t(*p)))
        ++p;
    if (uint8_t(p[0]) == FUNC_MARK && uint8_t(p[1]) == FN_PROMPT_MARKER) p += 2;
    key_text_pos = p;
}

// True means the code must not run. The function lock is tested first and no password opens it;
// the system lock follows. With bExecute 0 nothing is shown or asked, so a code that the right
// password would release still counts as locked.
bool bIsLocked(int code, int bExecute) {
    if (bIsFunctionLocked(code)) {
        if (bExecute && tools_texts.GetToolsMessage()) {
            ShowSysMsg(tools_texts.GetToolsMessage());
            ErrorBeep(0);
        }
        return true;
    }
    // All conditions must hold: outside the toolbox page, or in communication mode, the listed
    // codes pass even while the system lock is on.
    if (global_settings.SystemLock && !bIsCommMode() && status.CrntPage == TOOLBOX_PAGE &&
        bIsCodeIn(SYSTEM_LOCK_CODES, code)) {
        if (!bExecute) return true;
        // With a password in use the right one lets this one tool run; the lock stays on.
        if (global_settings.UseSysLockPW && global_settings.SysLockPassword[0])
            return !ConfirmSystemLockPassword();
        // Reached only when no password is in use or the stored one is empty; the call holds the
        // main thread for the five seconds of the message.
        ShowSystemLockMessage();
        return true;
    }
    return false;
}

// SHIFT and CTRL toggle their pending flag, so pressing one twice cancels it. The caps codes
// change the lasting status.CapsLock and drop a pending shift, which would otherwise still act on
// the next character.
int RunModifier(int code, int) {
    switch (code) {
        case FN_SHIFT:
            shift_pending = !shift_pending;
            break;
        case FN_CTRL:
            opt_pending = !opt_pending;
            break;
        case FN_CAPS_LOCK:
            status.CapsLock.SetClamped(!status.CapsLock);
            shift_pending = 0;
            break;
        default:
            // Shared by CAPS-ON and CAPS-OFF: the comparison gives 1 for the first and 0 for the
            // second.
            status.CapsLock.SetClamped(code == FN_CAPS_ON);
            shift_pending = 0;
            break;
    }
    DrawIndicatorLamps();
    return 1;
}

// Changes only the gate output_pending. The setting status.Output stays as it is, so a later TEXT
// or TEXT-SPEECH marker, which copies that setting into the gate, overrides this choice.
// RunOutputToggle does the reverse: it changes the setting and leaves the gate alone.
int RunOutputOnOrOff(int code, int) {
    opt_pending = 0;
    output_pending = uint8_t(code == FN_OUTPUT_ON);
    DrawLinkLamp();
    return 1;
}

int RunOutputToggle(int, int) {
    status.Output.SetClamped(!status.Output);
    DrawLinkLamp();
    return 1;
}

// A marker can close a gate but never opens speech or output against the user's settings: those
// two take status.SpeechOn and status.Output, and only the display gate is opened with a plain 1.
int RunGateMarker(int code, int) {
    switch (code) {
        case FN_TEXT_MARKER:
            SetGates(0, 1, status.Output);
            break;
        case FN_SPEECH_MARKER:
            SetGates(status.SpeechOn, 0, 0);
            break;
        default:
            SetGates(status.SpeechOn, 1, status.Output);
            break;
    }
    return 1;
}

int RunPromptMarker(int, int) {
    SkipPromptText();
    return 1;
}

int RunAuditoryPrompts(int code, int) {
    if (code == FN_AUDITORY_PROMPTS_ON_OFF) return status.AudPrompts.SetClamped(!status.AudPrompts);
    return status.AudPrompts.SetClamped(code == FN_AUDITORY_PROMPTS_ON);
}

int RunBeeps(int code, int) {
    if (code == FN_BEEP_ON_OFF) return status.Beeps.SetClamped(!status.Beeps);
    return status.Beeps.SetClamped(code == FN_BEEP_ON);
}

int RunBacklight(int code, int) {
    StepGlobalSetting(global_settings.Brightness, code == FN_BACKLIGHT_INTENSITY_UP ? 1 : -1);
    return 1;
}

int RunMp3Volume(int code, int) {
    StepGlobalSetting(global_settings.Mp3Volume, code == FN_MP3_EQ_VOLUME_UP ? 1 : -1);
    return 1;
}

int RunMp3Stop(int, int) {
    opt_pending = 0;
    return 1;
}

int RunDeleteLastSelection(int, int) {
    return TakeBackLastSelection();
}

int RunPlural(int, int) {
    return ApplyMorphology();
}

int RunSpeakWord(int, int) {
    SpeakWordAtCaret();
    return 1;
}

int RunSpeakTimeOrDate(int code, int) {
    return SpeakTimeOrDate(code == FN_SPEAK_TIME ? TIME_TEXT_SPOKEN_TIME : TIME_TEXT_SPOKEN_DATE);
}

int RunInsertTimeOrDate(int code, int) {
    return InsertTimeOrDate(code == FN_INSERT_TIME ? TIME_TEXT_INSERT_TIME : TIME_TEXT_INSERT_DATE);
}

int RunToolboxChoice(int code, int) {
    global_settings.SimpleMode.SetClamped(code == FN_SIMPLE_TOOLBOX);
    LoadToolboxVocabulary();
    GoToPage(TOOLBOX_PAGE, 0);
    return 1;
}

// The page is given by name in fn_str. An unknown name ends in the error beep, a page without
// usable keys in -1.
int RunRandomChoice(int, int) {
    const int page = FindPageByName(fn_str);
    if (page < 0) return ErrorBeep(0);
    return PlayRandomChoice(page);
}

// The cast keeps a parameter byte above 127 from turning negative; RollDice then limits it to
// MAX_DICE.
int RunRollDice(int, int) {
    return RollDice(uint8_t(fn_par[0]));
}

int RunWaitAnyKey(int, int) {
    WaitAnyKey();
    return 1;
}

// With an empty battery the notebook is neither saved nor closed, and the shutdown request gets 0
// as its first argument instead of 1. Otherwise the notebook is saved first, and closed here only
// when SaveNotebook returns 0.
int RunPowerOff(int, int) {
    const bool battery_empty = BatteryEmpty() != 0;
    if (!battery_empty && !SaveNotebook(0)) CloseNotebook();
    RequestShutDown(battery_empty ? 0 : 1, 1);
    return 1;
}

int RunSaveChanges(int, int) {
    // Refused before any writing starts, so a low battery cannot interrupt a save halfway.
    if (BatteryLow()) return ErrorBeep(1);
    // A failed save tells the user itself; a good one is confirmed.
    const int saved = SaveDatabase(0, 1, 0, 0);
    if (saved) TellOnDevice("Your changes are saved.");
    return saved;
}

int RunActivateKey(int, int) {
    // The parameter counts from one: 1 stands for location 0, 38 for location 37.
    InjectKeyAtLocation(uint8_t(fn_par[0]) - 1);
    fn_par[0] = fn_par[1] = 0;
    return 1;
}

// Being registered is what matters: without a handler RunHandler would sound the error beep for
// these codes. The outcome 0 says that nothing was done.
int RunNoOperation(int, int) {
    return 0;
}

void RegisterEach(std::initializer_list<int> codes, FunctionHandler handler) {
    for (const int code : codes)
        RegisterFunctionHandler(code, handler);
}

// Gives 0 to 999, the range from which the random seeds are taken.
uint32_t MillisecondsOfNow() {
    return uint32_t(plat::GetTickCountMs() % 1000);
}

// The items of these codes and the text after them up to the next item are not played by a random choice.
bool bIsTextConsumingItem(int code) {
    return code == FN_RUV_MARKER || code == FN_OUTPUT_MARKER || code == FN_PROMPT_MARKER ||
           code == FN_IBM_MARKER || code == FN_MAC_MARKER;
}

// A text with at least one plain character outside the text-consuming items.
bool bHasPlainText(char* text) {
    // GetNextItem reports through the globals fn_code and fn_lead, so a call overwrites the code
    // being dispatched. Callers that still need it must keep a copy, as ExecuteFunction does.
    bool consumed = false;
    for (char* p = text; *p;) {
        p = GetNextItem(p);
        if (fn_code != 0) {
            // Set anew at each function item, so skipping ends at the first item that is not a
            // text-consuming one.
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
    // Example: "a", IBM-MARKER, "b", TEXT-MARKER, "c" becomes "a", TEXT-MARKER, "c" and returns 2.
    // The copy never grows longer than the source, because each item adds at most its own bytes;
    // the buffer must hold that plus the final zero.
    int length = 0;
    int plain = 0;
    bool dropping = false;
    for (char* p = text; *p;) {
        char* item = p;
        p = GetNextItem(p);
        if (fn_code != 0) {
            dropping = fn_code == FN_RUV_MARKER || fn_code == FN_PROMPT_MARKER || fn_code == FN_IBM_MARKER ||
                       fn_code == FN_MAC_MARKER;
            const bool keep = fn_code == FN_TEXT_MARKER || fn_code == FN_SPEECH_MARKER ||
                              fn_code == FN_TEXT_SPEECH_MARKER || fn_code == FN_OUTPUT_MARKER;
            if (keep) {
                // Copied as raw bytes from item to p, so the marker reaches the output exactly as
                // it was stored.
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

// The argument is a layout code, not a number of keys: 5 gives 7 rows of 12. An unlisted code
// falls back to 5 by 9. A new layout must stay within 16 columns and 112 keys, the limits
// PlayRandomChoice relies on.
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
    // Returns before has_recording is written, so the caller has to initialise it.
    if (bIsKeyHidden(page, location)) return false;
    char* text = nullptr;
    int recording = 0;
    const int length =
        ReadPageKey(page, location, &text, nullptr, nullptr, &recording, nullptr, nullptr, nullptr);
    // A recording alone is enough; the text is examined only when there is none.
    const bool usable = recording || (length > 0 && text && bHasPlainText(text));
    // ReadPageKey hands over a buffer that belongs to the caller, and it may be there even when
    // the length is not positive.
    if (text) FreeBuffer(&text);
    *has_recording = recording != 0;
    return usable;
}

// Reads the key again, since bIsUsableKey has freed its text. A key chosen for its recording alone
// has no plain characters and returns here without output.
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
    // The choice normally runs from inside a key text that is still being played. Its buffer and
    // position are set aside and put back afterwards, so the outer text continues behind the
    // RANDOM-CHOICE item.
    char* saved_buf = key_text_buf;
    char* saved_pos = key_text_pos;
    const int saved_logging = global_settings.DataLogging;
    // While this is null, no key text counts as being played; WaitAnyKey, for one, returns at
    // once.
    key_text_buf = nullptr;
    // Logging is off while the chosen text plays, and the saved value is restored below; a return
    // added in between would leave it off.
    global_settings.DataLogging.SetClamped(0, 0);
    OutputText(copy, int(std::strlen(copy)), 0);
    key_text_buf = saved_buf;
    key_text_pos = saved_pos;
    global_settings.DataLogging.SetClamped(saved_logging, 0);
}

// Lies outside 0 to 999, so the first random choice always finds a different seed and calls srand.
uint32_t last_seed = 0xFFFFFFFF;

// A function code without a handler: its operation is not built, which the error beep tells the user.
int RunHandler(int code, int bExecute) {
    if (const FunctionHandler handler = FindFunctionHandler(code)) return handler(code, bExecute);
    if (isfunc(code) && bExecute) ErrorBeep(0);
    return 0;
}

}  // namespace

// Codes registered as a group share one handler, which tells them apart by its code argument.
// Several handlers treat whatever they don't test for as the remaining code, so a code added to a
// group needs its own case there first.
void RegisterRuntimeFunctions() {
    RegisterEach({FN_SHIFT, FN_CTRL, FN_CAPS_LOCK, FN_CAPS_ON, FN_CAPS_OFF}, RunModifier);
    RegisterEach({FN_OUTPUT_ON, FN_OUTPUT_OFF}, RunOutputOnOrOff);
    RegisterFunctionHandler(FN_OUTPUT_ON_OFF, RunOutputToggle);
    RegisterEach({FN_TEXT_MARKER, FN_SPEECH_MARKER, FN_TEXT_SPEECH_MARKER}, RunGateMarker);
    RegisterFunctionHandler(FN_PROMPT_MARKER, RunPromptMarker);
    RegisterEach({FN_AUDITORY_PROMPTS_ON, FN_AUDITORY_PROMPTS_OFF, FN_AUDITORY_PROMPTS_ON_OFF},
                 RunAuditoryPrompts);
    RegisterEach({FN_BEEP_ON, FN_BEEP_OFF, FN_BEEP_ON_OFF}, RunBeeps);
    RegisterEach({FN_BACKLIGHT_INTENSITY_UP, FN_BACKLIGHT_INTENSITY_DOWN}, RunBacklight);
    RegisterEach({FN_MP3_EQ_VOLUME_UP, FN_MP3_EQ_VOLUME_DOWN}, RunMp3Volume);
    RegisterFunctionHandler(FN_MP3_STOP, RunMp3Stop);
    RegisterFunctionHandler(FN_DELETE_LAST_SELECTION, RunDeleteLastSelection);
    RegisterFunctionHandler(FN_PLURAL, RunPlural);
    RegisterFunctionHandler(FN_SPEAK_WORD, RunSpeakWord);
    RegisterEach({FN_SPEAK_TIME, FN_SPEAK_DATE}, RunSpeakTimeOrDate);
    RegisterEach({FN_INSERT_TIME, FN_INSERT_DATE}, RunInsertTimeOrDate);
    RegisterFunctionHandler(FN_RANDOM_CHOICE, RunRandomChoice);
    RegisterFunctionHandler(FN_ROLL_DICE, RunRollDice);
    RegisterFunctionHandler(FN_WAIT_ANY_KEY, RunWaitAnyKey);
    RegisterFunctionHandler(FN_ACTIVATE_KEY, RunActivateKey);
    RegisterEach({FN_SIMPLE_TOOLBOX, FN_FULL_TOOLBOX}, RunToolboxChoice);
    RegisterFunctionHandler(FN_POWER_OFF, RunPowerOff);
    RegisterFunctionHandler(FN_SAVE_CHANGES, RunSaveChanges);
    for (const int code : NO_OPERATION_CODES)
        RegisterFunctionHandler(code, RunNoOperation);
}

int RunFunctionCode(int code) {
    // Only the low byte is kept. fn_par and fn_str are left as they are, so a function with
    // arguments needs them set before this call.
    fn_code = uint8_t(code);
    return int(ExecuteFunction(1));
}

uint64_t ExecuteFunction(int bExecute) {
    // Kept in a local because a handler may overwrite fn_code; the random choice does so by
    // parsing key texts.
    const int code = fn_code;
    if (function_observer) function_observer(code);
    // UNDO is left out so that it finds the undo buffers as the previous function left them.
    if (code != FN_UNDO) crntedit->ShiftUndoBuffers();
    ClearSysMsgShown();
    // Comes before the help check, so a locked function gives its lock message rather than its
    // help. Both early returns leave edit_step and prev_fn_code untouched.
    if (bIsLocked(code, bExecute)) return 0;
    // Armed by the HELP key, the next function chosen shows its help instead of running.
    if (bExecute && code != FN_HELP && ShowArmedFunctionHelp(code)) return 0;
    edit_step = KeepIfStateCode(edit_step, code);
    const int result = RunHandler(code, bExecute);
    prev_fn_code = fn_code;
    // Narrowed to one byte: the -1 of a random choice without candidates reaches the caller as
    // 255.
    return uint64_t(uint8_t(result));
}

void SetFunctionObserver(FunctionObserver observer) {
    function_observer = observer;
}

int RollDice(int count) {
    // The random-keys test keeps its own seed, so its throws can be repeated.
    if (test_mode != RANDOM_KEYS_TEST) std::srand(MillisecondsOfNow());
    // A negative count becomes 0 and 9 becomes 6; the limited number is also the return value.
    count = std::clamp(count, 0, MAX_DICE);
    for (int i = 0; i < count; ++i) {
        // A rand() of 11 leaves 5 and gives the digit 6; a multiple of 6 gives 1.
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
    // 112 is 7 rows of 16 locations; the largest grid, 7 by 12, fills at most 84.
    int candidates[112];
    bool recordings[112];
    int count = 0;
    for (int row = 0; row < grid.rows; ++row) {
        for (int column = 0; column < grid.columns; ++column) {
            // Row in the high four bits, column in the low four: row 2, column 5 is 37. Locations
            // therefore have gaps between rows, which is why they are collected in a list instead
            // of being drawn directly.
            const int location = row << 4 | column;
            bool has_recording = false;
            if (bIsUsableKey(page, location, &has_recording)) {
                recordings[count] = has_recording;
                candidates[count++] = location;
            }
        }
    }
    // Also protects the remainder below from a division by zero.
    if (count == 0) return -1;
    const uint32_t seed = MillisecondsOfNow();
    // Seeding again with the same value would restart rand() and repeat the last pick, so two
    // choices within one millisecond go on with the running sequence.
    if (test_mode != RANDOM_KEYS_TEST && seed != last_seed) {
        std::srand(seed);
        last_seed = seed;
    }
    // Every candidate is an index from 0 to count - 1: a rand() of 17 with 5 candidates picks
    // number 2.
    const int pick = std::rand() % count;
    const int location = candidates[pick];
    const uint8_t saved_speech = speech_request;
    // The recording stands in for the spoken text, so the text is played with its speech gate
    // closed.
    if (recordings[pick]) speech_request = 0;
    PlayRandomKeyText(page, location);
    if (recordings[pick] && status.SpeechOn) {
        // The recording of the key that asked for the choice has to be heard before the one of the
        // chosen key.
        SpeakPendingKeyPrompt();
        FlushSpeechText(1);
        // The page number is split into its low six bits and the rest: page 200 gives 8 and 3. Any
        // of the three bytes can be 0, as with page 64, so the length is passed along and the
        // array has no terminator.
        const char codes[3] = {char(page & 0x3F), char(page >> 6), char(location)};
        SpeakCodes(codes, 3, 'P');
    }
    speech_request = saved_speech;
    return location;
}

void WaitAnyKey() {
    // Outside a key text there is nothing to hold up, so the function does nothing.
    if (!key_text_buf) return;
    RefreshMsgOrPrediction();
    // Hands over the text collected for speech before the wait; otherwise it would stay unspoken
    // until a key arrives.
    FlushSpeechText(1);
    WaitForKeyOrSwitchPress();
    RestartInactivityTimer();
}

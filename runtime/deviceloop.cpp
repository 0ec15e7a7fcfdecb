// The device loop: each cycle takes one key from the key queue, decodes it and plays it.
#include "runtime/deviceloop.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "runtime/changesave.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/keyfunc.h"
#include "runtime/keyqueue.h"
#include "runtime/output.h"
#include "runtime/sysmsg.h"
#include "runtime/typedchar.h"
#include "runtime/wordend.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/editcmds.h"
#include "screen/keypopup.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "screen/tutorpopup.h"
#include "speech/Digspch.h"
#include "speech/speech.h"
#include "vocab/datalog.h"
#include "vocab/dbase.h"
#include "vocab/masking.h"
#include "vocab/orvndl.h"
#include "vocab/wordpred.h"

namespace {

constexpr int MAX_USER_KEY_TEXT = 265;
constexpr int MAX_GRID_KEY = 107;

// Table-key codes.
constexpr int TABLE_ACTIVITY_KEY = 42;
constexpr int TABLE_PAGE_KEY = 254;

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
    bool text_played = false;  // the key gave text to the output dispatcher
};

// The spoken-prompt request filled by the decoder and consumed at the end of the cycle.
struct SPromptRequest {
    int kind = 0;  // 0 none, 'A' activity key, 'P' page key, 'M' recorded icon sequence
    char codes[5] = {};
    int count = 0;
    bool spoken = false;  // a function of the key's text spoke it already
};
SPromptRequest prompt_request;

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

// A PC key: a character typed on the PC, or a command of the menu bar that the window procedure handed to
// the loop, so that its tool runs between two device keys.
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
        case CMD_LOOKUP_VOCABULARY:
            RunPcCommandKey(pc);
            return EStep::NEXT_KEY;
        case CMD_SETUP_KEY:
            work.code = FN_SETUP_KEY;
            return EStep::FUNCTION;
        case CMD_TRANSFER_MEMORY:
        case CMD_TRANSFER_MEMORY2:
            RunPcCommandKey(pc);
            work.code = pc == CMD_TRANSFER_MEMORY ? FN_TRANSFER_MEMORY_MENU : FN_USER_AREA_MENU;
            return EStep::FUNCTION;
        case CMD_BROWSE_ICONS:
        case CMD_VOCAB_TOOL:
            RunPcCommandKey(pc);
            return EStep::END_OF_CYCLE;
        case 8:
            work.code = FN_DELETE_CHARACTER;
            return EStep::FUNCTION;
        case PC_DELETE:
            DeleteCharacterAfterCaret();
            return EStep::END_OF_CYCLE;
        default:
            if (const int caret = GetCaretFunctionOfPcKey(pc)) {
                work.code = caret;
                return EStep::FUNCTION;
            }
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
        // The tutor explains the word picked, not the letters that complete it.
        const int slot = work.key - WP_FIRST_SLOT_KEY;
        const std::string picked = slot >= 0 && slot < TOTAL_WP_WORDS ? wp_slots[slot].text : "";
        work.out = PickPredictedWord(work.key);
        work.length = work.out ? int(std::strlen(work.out)) : 0;
        if (work.length > 0 && status.IconTutor) {
            FreeBufferIfSet(&tutor_word);
            tutor_word = AllocBuffer(163, 64);
            std::strncpy(tutor_word, picked.c_str(), 63);
        }
    }
    wp_word_chosen = 1;
    if (work.length > 0) return EStep::OUTPUT;
    FreeBufferIfSet(&work.out);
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

EStep PlaySequenceIcon(SKeyWork& work) {
    if (pc_key_pending) return EStep::CHARACTER;
    seq_state = ProcessSequenceIcon(work.code, work.key, &work.out, 0);
    last_seq_result = seq_state;
    work.length = msg_len;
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

EStep PlayActivityToolKey(SKeyWork& work) {
    if (!bIsActTool(work.key)) {
        ChooseActivityByKey(work.key);
        return EStep::FINISH;
    }
    const int length = ReadActivityToolKey(work.key, &work.out);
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
    SettleSequenceAfterActivityKey(work.out, work.length);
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
    FreeBufferIfSet(&work.out);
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
    work.text_played = work.length > 0 && work.out[0] != 0;
    if (!wp_word_chosen) crntedit->ShiftUndoBuffers();
    OutputText(work.out, work.length, 1);
    work.out = nullptr;
}

// Steps 9 and 10. A key that speaks its recording and shows no text is noted in the data log.
void FinishKey(const SKeyWork& work) {
    if (prompt_request.kind != 0 && !work.text_played && global_settings.DataLogging)
        data_log.AddEvent(TXT[TXT_DIGITIZED_MESSAGE_WITH_NO],
                          log_tag);  // "DIGITIZED message with no Text to Display"
    SpeakPendingKeyPrompt();
    prompt_request = SPromptRequest{};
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
    if (step == EStep::FINISH) FinishKey(work);
}

// Step 2: waits for the next key with the system message or the tutor popup on show.
int WaitForNextKey() {
    EnableMenuBarCommands();
    if (!ZEPH_ASSERT(!in_menu)) in_menu = 0;
    if (!crntedit->bIsVisible()) {
        ZEPH_ASSERT(crntedit->bIsVisible());
        if (!crntedit->bIsVisible()) crntedit->Show();
    }
    const int message_shown = ShowPendingSysMsg();
    int popup = 0;
    if (status.IconTutor && tutor_word) {
        if (!message_shown) popup = ShowTutorPopup(tutor_word);
        FreeBufferIfSet(&tutor_word);
    }
    SetBetweenKeysWork(SaveChangesWhenDue);
    const int key = WaitForKey(WAIT_TOOLBOX | WAIT_USER_KEY1 | WAIT_USER_KEY2 | WAIT_USER_KEY3 | WAIT_FLAG40 |
                               WAIT_PC_CHAR | WAIT_BETWEEN_KEYS);
    if (popup) CloseTutorPopup();
    if (message_shown) HideSysMsg();
    fn_code = 0;
    wp_word_chosen = 0;
    act_name_missing = 0;
    log_tag = "???";
    return key;
}

}  // namespace

namespace {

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

}  // namespace

void SettleSequenceAfterActivityKey(char* text, int length) {
    char* item = temp_activity >= 0 && length > 0 ? FindActivityItem(text, length) : nullptr;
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

void SpeakPendingKeyPrompt() {
    if (prompt_request.kind == 0 || prompt_request.spoken) return;
    if (status.SpeechOn) SpeakCodes(prompt_request.codes, prompt_request.count, prompt_request.kind);
    prompt_request.spoken = true;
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
        FreeBufferIfSet(&work.out);
        return true;
    }
}

void RunDeviceLoop() {
    while (!device_quit && RunDeviceCycle()) {
    }
}

void ClearDeviceCycleState() {
    prev_fn_code = 0;
    wp_word_chosen = 0;
    act_name_missing = 0;
    log_tag = "???";
    prompt_request = SPromptRequest{};
    FreeBufferIfSet(&tutor_word);
    FreeBufferIfSet(&key_text_buf);
    key_text_pos = nullptr;
}

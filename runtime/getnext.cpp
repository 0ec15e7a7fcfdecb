// The next input item: the text being played, or a key read and decoded.
#include "runtime/getnext.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "platform/window.h"
#include "platform/window_msg.h"
#include "runtime/deviceloop.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "runtime/sysmsg.h"
#include "runtime/typedchar.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "vocab/dbase.h"
#include "vocab/orvndl.h"
#include "vocab/wordpred.h"

namespace {

// Codes that end a GET_NEXT_CHARACTER wait: what editing and the store prompt accept.
constexpr int EDITING_CODES[] = {88,  37,  38, 39,  47,  48,  85,  86,  87,  148, 137, 175, 174, 155, 50,
                                 239, 161, 43, 131, 181, 153, 152, 55,  138, 57,  56,  96,  51,  52,  53,
                                 54,  33,  34, 3,   4,   160, 103, 102, 157, 44,  159, 158, 154, 63,  147,
                                 23,  67,  68, 69,  139, 140, 141, 179, 180, 130, 29,  95,  93,  82,  81,
                                 83,  80,  40, 41,  132, 177, 133, 35,  36,  149, 28};
constexpr int STORE_CODES[] = {58, 112, 3, 4, 208, 209, 115, 123, 29, 117, 116, 118, 120, 28, 65, 45};
static_assert(std::size(EDITING_CODES) == 71 && std::size(STORE_CODES) == 16);

// What one read key gave.
enum class ERead { NOTHING, ITEM, TEXT };

ERead SetFunction(int code) {
    fn_lead = 0;
    fn_code = uint8_t(code);
    return ERead::ITEM;
}

ERead SetCharacter(int c) {
    fn_code = 0;
    fn_lead = uint8_t(c);
    return ERead::ITEM;
}

// Makes a copy of the text the text being played.
ERead SetText(const char* text, int length, int tag) {
    if (length <= 0) return ERead::NOTHING;
    key_text_buf = AllocBuffer(tag, length + 1);
    std::memcpy(key_text_buf, text, size_t(length));
    key_text_pos = key_text_buf;
    return ERead::TEXT;
}

// Takes a scratch buffer filled by a reader as the text being played.
ERead TakeText(char* text, int length) {
    if (!text) return ERead::NOTHING;
    if (length <= 0) {
        FreeBuffer(&text);
        return ERead::NOTHING;
    }
    key_text_buf = text;
    key_text_pos = key_text_buf;
    return ERead::TEXT;
}

ERead DecodePcCharacter(int pc) {
    switch (pc) {
        case 8:
            return SetFunction(55);
        case 13:
            return SetFunction(45);
        case PC_ESC:
            // Esc is Cancel; with the PC's Ctrl held it is the character itself.
            if (plat::IsModifierKeyHeld(plat::VK_CONTROL)) return SetCharacter(PC_ESC);
            return SetFunction(112);
        case PC_F10:
            return SetFunction(149);
        case PC_F1:  // help, as everywhere: the on-line manual
            return SetFunction(FN_ONLINE_MANUAL);
        default:
            if (const int caret = GetCaretFunctionOfPcKey(pc)) return SetFunction(caret);
            // The PC's other function keys are no characters.
            if (pc > 255) return ERead::NOTHING;
            return SetCharacter(pc);
    }
}

ERead ReadUserKey(int key) {
    const auto* text = reinterpret_cast<const char*>(key == USER_KEY1   ? status.Udk1
                                                     : key == USER_KEY2 ? status.Udk2
                                                                        : status.Udk3);
    return SetText(text, int(std::strlen(text)), 134);
}

ERead ReadCommKey(int key) {
    const KeyRecord& record = key_table[key];
    if (!record.bHasText()) {
        char* text = nullptr;
        ProcessSequenceIcon(record.Icon, key, &text, 0);
        return TakeText(text, msg_len);
    }
    if (!bIsActivityKey(key)) {
        return SetText(reinterpret_cast<const char*>(static_cast<const uint8_t*>(record.Contents)),
                       record.Contents.Length(), 165);
    }
    char* text = nullptr;
    if (bIsActTool(key) || (temp_activity < 0 && status.GetActivity == 1)) {
        if (!bIsActTool(key)) {
            ChooseActivityByKey(key);
            return ERead::NOTHING;
        }
        const int length = ReadActivityToolKey(key, &text);
        return TakeText(text, length);
    }
    const int activity = temp_activity >= 0 ? temp_activity : int(status.CrntActivity);
    const int frame = temp_activity >= 0 ? act_frame : int(status.CrntActRow);
    const int length = ReadActivityKey(activity, frame, key & 15, &text);
    SettleSequenceAfterActivityKey(text, length);
    return TakeText(text, length);
}

ERead ReadPageKeyItem(int key) {
    char* text = nullptr;
    const int length =
        ReadPageKey(GetKeyPage(key), key, &text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (length <= 0) {
        if (text) FreeBuffer(&text);
        ErrorBeep(0);
        return ERead::NOTHING;
    }
    if (length == 1 || (length == 2 && uint8_t(text[0]) == FUNC_MARK)) {
        const ERead read = length == 1 ? SetCharacter(uint8_t(text[0])) : SetFunction(uint8_t(text[1]));
        FreeBuffer(&text);
        return read;
    }
    return TakeText(text, length);
}

// Reads one key and decodes it; *ended is set when the wait ended without a key.
ERead ReadInputKey(int bAcceptUserKeys, bool* ended) {
    UpdatePageReturn();
    RefreshMsgOrPrediction();
    const int key = WaitForKey(bAcceptUserKeys ? 0xBA : WAIT_PC_CHAR);
    *ended = key < 0;
    if (key < 0) return ERead::NOTHING;
    if (key == 0 && pc_key_pending) return DecodePcCharacter(pc_key_pending);
    if (key == TOOLBOX_KEY) return SetFunction(149);
    if (key == USER_KEY1 || key == USER_KEY2 || key == USER_KEY3) return ReadUserKey(key);
    if (key >= WP_FIRST_KEY && key <= WP_LAST_KEY) {
        if (!wp_visible) return ERead::NOTHING;
        char* word = PickPredictedWord(key);
        return TakeText(word, word ? int(std::strlen(word)) : 0);
    }
    if (qwerty_shown) {
        // An out-of-range key is reported and gives no input: the table is never read past its end.
        if (!ZEPH_ASSERT(key < N_QWRTY_KEYS)) return ERead::NOTHING;
        const uint8_t* entry = qwerty_table[key];
        return entry[4] == FUNC_MARK ? SetFunction(entry[5]) : SetCharacter(entry[4]);
    }
    if (key >= KEY_TABLE_SIZE) return ERead::NOTHING;
    return bIsCommMode() ? ReadCommKey(key) : ReadPageKeyItem(key);
}

// The next item of the text being played; false when there is none (the used-up text is freed).
bool TakeItemOfText() {
    if (!key_text_buf) return false;
    if (*key_text_pos == 0) {
        FreeBuffer(&key_text_buf);
        key_text_pos = nullptr;
        return false;
    }
    key_text_pos = GetNextItem(key_text_pos);
    return true;
}

}  // namespace

bool bAcceptedInCharacterWait(int code) {
    return std::find(std::begin(EDITING_CODES), std::end(EDITING_CODES), code) != std::end(EDITING_CODES) ||
           std::find(std::begin(STORE_CODES), std::end(STORE_CODES), code) != std::end(STORE_CODES);
}

int GetNextInput(int iMode) {
    prev_fn_code = fn_code;
    fn_lead = fn_code = 0;
    for (;;) {
        bool from_key = false;
        if (!TakeItemOfText()) {
            bool ended = false;
            const ERead read = ReadInputKey(1, &ended);
            if (ended) return -1;
            if (read == ERead::NOTHING) continue;
            if (read == ERead::TEXT) continue;
            from_key = true;
        }
        edit_step = KeepIfStateCode(edit_step, fn_code);
        if (fn_code == 0) fn_lead = TranslateTypedChar(fn_lead);
        if (iMode == GET_NEXT_ANY) break;
        // An unknown mode is reported and served like GET_NEXT_ANY rather than waiting for ever.
        if (!ZEPH_ASSERT(iMode == GET_NEXT_CHARACTER)) break;
        if (fn_code == 0) {
            if (from_key) crntedit->MarkSelectionStart();
            break;
        }
        if (bAcceptedInCharacterWait(fn_code)) break;
        ErrorBeep(0);
    }
    return fn_code != 0 ? fn_code : fn_lead;
}

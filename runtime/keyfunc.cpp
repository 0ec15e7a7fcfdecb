// Key functions between the device loop and the editor.
#include "runtime/keyfunc.h"

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "vocab/orvndl.h"

int last_seq_result = 0;
int output_kind = 0;
int table_key_pending = 0;

namespace {

constexpr int FUNCTION_RESULT = 0xFF;

// A text that starts with a function item (lead 164 or 165) sets fn_code and fn_par from it.
bool TakeLeadingFunction(const char* text, int length) {
    if (length < 2) return false;
    const auto lead = uint8_t(text[0]);
    if (lead != FUNC_MARK && lead != FUNC_MARK_ARG1) return false;
    fn_code = uint8_t(text[1]);
    if (lead == FUNC_MARK_ARG1 && length >= 3) fn_par[0] = text[2];
    return true;
}

int ReadPageKeyFunction(int key) {
    char* text = nullptr;
    const int length =
        ReadPageKey(GetKeyPage(key), key, &text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    fn_code = 0;
    int result = FUNCTION_RESULT;
    if (length == 1) {
        result = uint8_t(text[0]);
    } else if (length > 1 && !TakeLeadingFunction(text, length)) {
        result = uint8_t(text[0]);
    }
    if (text) FreeBuffer(&text);
    return result;
}

// The activity-row key (code 42) of the key table: the function its text starts with, if any. A tool key
// has its own record in every frame and among the choices; another key among the choices chooses its
// activity.
void ReadActivityKeyFunction(int key) {
    fn_code = 0;
    char* text = nullptr;
    int length = 0;
    if (bIsActTool(key)) {
        length = ReadActivityToolKey(key, &text);
    } else if (status.GetActivity == 1 && temp_activity < 0) {
        ChooseActivityByKey(key);
        return;
    } else {
        const int activity = temp_activity >= 0 ? temp_activity : int(status.CrntActivity);
        const int frame = temp_activity >= 0 ? act_frame : int(status.CrntActRow);
        length = ReadActivityKey(activity, frame, key & 15, &text);
    }
    if (text) {
        TakeLeadingFunction(text, length);
        FreeBuffer(&text);
    }
}

}  // namespace

int GetKeyFunction(int key) {
    if (key == 0 && pc_key_pending) {
        fn_code = pc_key_pending == 13 ? FN_OK : pc_key_pending == 27 ? FN_CANCEL : 0;
        return fn_code << 8 | FUNCTION_RESULT;
    }
    if (!bIsCommMode()) return ReadPageKeyFunction(key);
    if (key < 0 || key >= KEY_TABLE_SIZE) {
        fn_code = 0;
        return FUNCTION_RESULT;
    }
    const uint8_t* contents = key_table[key].Contents;
    if (contents[0] == 0 || !bIsLeadByte(contents[0])) {
        fn_code = 0;
        return (key >> 1) << 8 | (key_table[key].Icon & 0xFF);
    }
    TakeLeadingFunction(reinterpret_cast<const char*>(contents), key_table[key].Contents.Length());
    if (fn_code == FN_ACTIVITY_KEY) ReadActivityKeyFunction(key);
    return FUNCTION_RESULT;
}

int TakeBackLastSelection() {
    if (output_kind == 2 && last_seq_result == 2) {
        // The editor keeps the selection (deletes nothing) when there is no output of this selection to
        // take back; the sequence then keeps its last icon too.
        const int deleted = crntedit->DeleteLastSelection();
        if (deleted || output_kind != 2) DeleteLastIcon(0);
        return 1;
    }
    if (last_seq_result == 0 && table_key_pending == 2) {
        table_key_pending = 0;
        return crntedit->DeleteLastSelection();
    }
    if (bIsCommMode()) return DeleteLastIcon(0);
    return crntedit->DeleteCharacter();
}

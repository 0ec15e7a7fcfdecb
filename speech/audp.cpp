// Auditory prompts: spoken names of characters and functions, and the end of a spoken prompt.
#include "speech/audp.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "runtime/globals.h"
#include "runtime/typedchar.h"
#include "screen/activity.h"
#include "screen/activityrow.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/page.h"
#include "screen/store.h"
#include "speech/speech.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"
#include "vocab/orvndl.h"
#include "vocab/wordpred.h"
#include "vocab/wp_displ.h"

namespace {

struct SCharacterName {
    int ch;
    int text_id;
};
const SCharacterName character_names[] = {
    {13, TXT_RETURN},
    {27, TXT_COMPUTER_ESCAPE},
    {' ', TXT_SPACE},
    {'!', TXT_EXCLAMATION_POINT},
    {'"', TXT_QUOTE},
    {'#', TXT_NUMBER_SIGN},
    {'(', TXT_LEFT_PARENTHESIS},
    {')', TXT_RIGHT_PARENTHESIS},
    {',', TXT_COMMA},
    {'.', TXT_PERIOD},
    {':', TXT_COLON},
    {';', TXT_SEMICOLON},
    {'?', TXT_QUESTION_MARK},
    {'[', TXT_LEFT_SQUARE_BRACKET},
    {']', TXT_RIGHT_SQUARE_BRACKET},
    {'{', TXT_LEFT_BRACE},
    {'}', TXT_RIGHT_BRACE},
};

constexpr int MAX_PROMPT_CHARS = 253;
constexpr int USER_KEY_PROMPT_CHARS = 64;
constexpr int FIRST_ARROW_CODE = 51;  // 51 up, 52 down, 53 left, 54 right
constexpr int FIRST_ARROW_TEXT = TXT_UP;

}  // namespace

void GetCharacterName(int ch, char* out) {
    for (const SCharacterName& name : character_names) {
        if (name.ch == ch) {
            std::strcpy(out, TXT[name.text_id]);
            return;
        }
    }
    out[0] = char(ch);
    out[1] = 0;
}

void GetFunctionPromptName(int code, char* out) {
    if (code >= FIRST_ARROW_CODE && code < FIRST_ARROW_CODE + 4) {
        std::strcpy(out, TXT[FIRST_ARROW_TEXT + code - FIRST_ARROW_CODE]);
        return;
    }
    std::snprintf(out, 64, "%s", GetFunctionName(code));
    for (char* p = out; *p; ++p)
        if (*p == '/' || *p == '-') *p = ' ';
}

int bHasNonBlank(const char* text) {
    for (const char* p = text; *p; ++p)
        if (*p != ' ') return 1;
    return 0;
}

namespace {

// The spoken form of a stored message. Plain characters are copied and function items left out, with the
// markers obeyed: TEXT-MARKER stops the copying (shown only), SPEECH-MARKER and TEXT-SPEECH-MARKER resume
// it, OUTPUT-MARKER switches skipping on and off, and PROMPT-MARKER has the literal text up to the next item
// copied whatever the other markers say. A one-character text is spoken by the character's name ("," is
// "comma "); when nothing plain is left, a lone function is spoken by its prompt name and a longer text is
// a "macro ".
std::string ReducePromptText(const char* message, int length) {
    std::string plain;
    bool copying = true;
    bool skipping = false;
    int items = 0;
    for (int i = 0; i < length && message[i] && int(plain.size()) < MAX_PROMPT_CHARS;) {
        const int c = uint8_t(message[i]);
        if (!bIsLeadByte(c)) {
            if (copying && !skipping) plain += char(c);
            ++i;
            continue;
        }
        ++items;
        const int item = GetItemLength(message + i);
        const int code = c == FUNC_MARK && i + 1 < length ? uint8_t(message[i + 1]) : 0;
        i += item > 0 ? item : 1;
        if (code == FN_PROMPT_MARKER) {
            for (; i < length && message[i] && !bIsLeadByte(uint8_t(message[i])) &&
                   int(plain.size()) < MAX_PROMPT_CHARS;
                 ++i)
                plain += message[i];
        } else if (code == FN_TEXT_MARKER) {
            copying = false;
        } else if (code == FN_SPEECH_MARKER || code == FN_TEXT_SPEECH_MARKER) {
            copying = true;
        } else if (code == FN_OUTPUT_MARKER) {
            skipping = !skipping;
        }
    }
    char name[64];
    if (length == 1 && !bIsLeadByte(uint8_t(message[0]))) {
        GetCharacterName(uint8_t(message[0]), name);
        return name;
    }
    if (bHasNonBlank(plain.c_str())) return plain;
    if (items == 1 && length < 3 && bIsLeadByte(uint8_t(message[0]))) {
        GetFunctionPromptName(uint8_t(message[1]), name);
        return name;
    }
    return TXT[TXT_MACRO];
}

// A stored text, or the label instead when label prompts are on and it is not blank; "empty " without text.
std::string TextOrLabel(const char* message, int length, const char* label) {
    if (status.KeyPrompts && label && bHasNonBlank(label)) return label;
    if (length > 0 && message) return ReducePromptText(message, length);
    return TXT[TXT_EMPTY];
}

// An icon name as spoken: "-", "/" and "_" are spaces and each digit is set apart ("ice-cream 2").
std::string SpokenIconName(const char* name) {
    std::string spoken;
    for (const char* p = name; *p; ++p) {
        const char c = *p == '-' || *p == '/' || *p == '_' ? ' ' : *p;
        if (c >= '0' && c <= '9') {
            spoken += ' ';
            spoken += c;
            spoken += ' ';
        } else {
            spoken += c;
        }
    }
    return spoken;
}

// The label stored for the icons already chosen followed by this icon (a sequence of 2 to 5 icons).
std::string SequenceLabel(int icon) {
    const int length = icon_seq_len + 1;
    if (length < 2 || length > DB_MAX_ICONS) return {};
    char sequence[DB_MAX_ICONS];
    std::memcpy(sequence, icon_seq, size_t(icon_seq_len));
    sequence[icon_seq_len] = char(icon);
    char label[DB_LABEL_LEN + 1] = "";
    if (FetchDbRecord(ORV_AREA, sequence, length, nullptr, nullptr, label, nullptr, nullptr, nullptr, nullptr,
                      nullptr) < 0)
        return {};
    return label;
}

// A page key: its text, or its label with label prompts on; a masked key is "empty ".
std::string PageKeyPromptText(int key) {
    if (bIsKeyMasked(key, 0, 0, 0)) return TXT[TXT_EMPTY];
    char* message = nullptr;
    char label[DB_LABEL_LEN + 1] = "";
    const int length =
        ReadPageKey(GetKeyPage(key), key, &message, nullptr, label, nullptr, nullptr, nullptr, nullptr);
    std::string text = TextOrLabel(message, length, label);
    if (message) FreeBuffer(&message);
    return text;
}

// A core key: a masked (blank) key is "empty "; else its label with label prompts on, its own text, the
// message its icon would give now, the label of the sequence it would make, or its icon's name.
std::string CoreKeyPromptText(int key) {
    const KeyRecord& record = key_table[key];
    if (pred_keys2[key]) return TXT[TXT_EMPTY];
    const char* label = record.Label;
    if (status.KeyPrompts && bHasNonBlank(label)) return label;
    if (record.Contents.Length() > 0) {
        const uint8_t* contents = record.Contents;
        return ReducePromptText(reinterpret_cast<const char*>(contents), record.Contents.Length());
    }
    if (char* message = EvaluateKeySequence(key)) {
        std::string text = ReducePromptText(message, int(std::strlen(message)));
        FreeBuffer(&message);
        if (bHasNonBlank(text.c_str())) return text;
    }
    const std::string sequence_label = SequenceLabel(record.Icon);
    if (bHasNonBlank(sequence_label.c_str())) return sequence_label;
    const std::string spoken = SpokenIconName(record.IconName);
    return bHasNonBlank(spoken.c_str()) ? spoken : TXT[TXT_EMPTY];
}

// The text a key speaks; false when the key says nothing (hidden).
bool KeyPromptText(int key, std::string* text) {
    if (!bIsCommMode()) {
        if (bIsKeyHidden(GetKeyPage(key), key)) return false;
        *text = PageKeyPromptText(key);
        return true;
    }
    if (key >= KEY_TABLE_SIZE || key_table[key].Hidden) return false;
    *text = CoreKeyPromptText(key);
    return true;
}

// The activity shown on the activity row and its frame (the temporary one a sequence set comes first).
int ShownActivity(int* frame) {
    *frame = temp_activity >= 0 ? act_frame : int(status.CrntActRow);
    return temp_activity >= 0 ? temp_activity : int(status.CrntActivity);
}

bool bOnActivityRow(int key) {
    return bIsCommMode() && key >= 0 && key < 16 && bLayoutHasActivityRow() && bIsActivityKey(key);
}

// The prompt of a key of the activity row: a tool key's own record, a choice key's activity name (or its
// prompt), or the key of the frame shown. A key drawn blank (masked, or what it leads to is) is "empty ".
std::string ActivityKeyPromptText(int key) {
    if (pred_keys2[key]) return TXT[TXT_EMPTY];
    char* message = nullptr;
    char label[64] = "";
    int length = 0;
    if (bIsActTool(key)) {
        const char record_key[] = {char(ACT_TOOL_KIND), char(key)};
        length = FetchDbRecord(ACT_AREA, record_key, 2, &message, nullptr, label, nullptr, nullptr, nullptr,
                               nullptr, nullptr);
    } else if (status.GetActivity == 1) {
        char name[64] = "";
        char prompt[256] = "";
        const int activity = GetChoiceKeyActivity(key);
        if (activity < 0 ||
            !ReadActivityHeader(activity, nullptr, nullptr, nullptr, nullptr, name, prompt, nullptr))
            return TXT[TXT_EMPTY];
        return bHasNonBlank(name) ? name : bHasNonBlank(prompt) ? prompt : TXT[TXT_EMPTY];
    } else {
        int frame = 0;
        const int activity = ShownActivity(&frame);
        length = ReadActivityKey(activity, frame, key, &message, nullptr, label, nullptr, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    std::string text = TextOrLabel(message, length, label);
    if (message) FreeBuffer(&message);
    return text;
}

// The prompt of the activity row framed as a whole: "Activity Row" without an activity, else the
// activity's name ("Activity Colours", "Activity Colours, row 2" when it has more than one frame).
std::string ActivityRowPromptText() {
    int frame = 0;
    const int activity = ShownActivity(&frame);
    char name[64] = "";
    int frames = 0;
    if (status.GetActivity == 1 ||
        !ReadActivityHeader(activity, nullptr, nullptr, &frames, nullptr, name, nullptr, nullptr) ||
        !bHasNonBlank(name))
        return TXT[TXT_ACTIVITY_ROW];
    char text[160];
    if (frames > 1) {
        std::snprintf(text, sizeof text, "%s %s, %s %d", TXT[TXT_ACTIVITY_798], name, TXT[TXT_ROW],
                      frame + 1);
    } else {
        std::snprintf(text, sizeof text, "%s %s", TXT[TXT_ACTIVITY_798], name);
    }
    return text;
}

// The QWERTY keyboard: the key's character by its spoken name (its alternate one while SHIFT waits), a
// function key by its function's name.
std::string QwertyPromptText(int key) {
    if (key < 0 || key >= N_QWRTY_KEYS) return TXT[TXT_EMPTY];
    const uint8_t* entry = qwerty_table[key];
    char name[64];
    if (entry[4] == FUNC_MARK) {
        GetFunctionPromptName(entry[5], name);
    } else if (entry[4] != 0) {
        GetCharacterName(shift_pending && entry[5] ? entry[5] : entry[4], name);
    } else {
        return TXT[TXT_EMPTY];
    }
    return name;
}

// The stored category prompt of a row, column or block (kind 36 / 44 in communication mode, 240 / 241 on
// a page), else "row 4".
std::string CategoryPromptText(int key, const SScanPromptPlace& place) {
    const int code = place.group_prompt_code;
    char* message = nullptr;
    int length = 0;
    if (code) {
        if (bIsCommMode()) {
            const char record_key[] = {char(code), char(key)};
            length = FetchDbRecord(SPELL_AREA, record_key, 2, &message, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
        } else {
            const int page = status.CrntPage;
            const char record_key[] = {char(PageLo(page)), char(PageHi(page)), char(code), char(key)};
            length = FetchDbRecord(PAGE_AREA, record_key, 4, &message, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr);
        }
    }
    std::string text;
    if (length > 0 && message) text = ReducePromptText(message, length);
    if (message) FreeBuffer(&message);
    if (!text.empty()) return text;
    char numbered[64];
    if (place.group_framed && code != 36 && code != 240) {
        std::snprintf(numbered, sizeof numbered, "%s %d", TXT[TXT_BLOCK], place.group_number);
    } else if (place.group_framed && code && status.ScanDirection == 1) {
        std::snprintf(numbered, sizeof numbered, "%s %d", TXT[TXT_COLUMN], place.column + 1);
    } else {
        std::snprintf(numbered, sizeof numbered, "%s %d", TXT[TXT_ROW], place.row + 1);
    }
    return numbered;
}

// A status key of a key pick by its text ("" for a position without one).
std::string StatusKeyPromptText(int position) {
    if (position < 0 || position >= status_keys.m_iMenuItems) return "";
    std::string text = GetTextById(status_keys.m_pMenuTab[position].textId);
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

int SpeakPromptText(const std::string& text) {
    CancelPromptSpeech();
    return SpeakPrompt(text.c_str());
}

}  // namespace

std::string UserKeyPromptText(int column) {
    const CArraySetting* keys[] = {&status.Udk1, &status.Udk2, &status.Udk3};
    if (column < 0 || column >= int(std::size(keys)) || keys[column]->Length() == 0) return TXT[TXT_EMPTY];
    const uint8_t* bytes = *keys[column];
    const std::string text(reinterpret_cast<const char*>(bytes), size_t(keys[column]->Length()));
    char shown[USER_KEY_PROMPT_CHARS + 1];
    RenderMessageText(text.c_str(), USER_KEY_PROMPT_CHARS, shown, 1);
    for (char* p = shown; *p; ++p)
        if (*p == '-' || *p == '/' || *p == '(' || *p == ')') *p = ' ';
    return bHasNonBlank(shown) ? shown : TXT[TXT_EMPTY];
}

int SpeakAuditoryPrompt(const SScanPromptPlace& place) {
    if (in_menu) return PromptSpeechDone();
    switch (place.item) {
        case SCAN_PROMPT_WORD_LIST:
            return SpeakPromptText(TXT[TXT_WORD_LIST]);
        case SCAN_PROMPT_USER_KEYS:
            return SpeakPromptText(TXT[TXT_USER_KEYS]);
        case SCAN_PROMPT_WORD: {
            const int slot = place.column;
            if (slot >= 0 && slot < TOTAL_WP_WORDS && wp_slots[slot].text[0])
                return SpeakPromptText(wp_slots[slot].text);
            return PromptSpeechDone();
        }
        case SCAN_PROMPT_USER_KEY:
            return SpeakPromptText(UserKeyPromptText(place.column));
        case SCAN_PROMPT_TEXT_STRIP:
            return SpeakPromptText(TXT[TXT_SPEAK_DISPLAY]);
        case SCAN_PROMPT_SCREEN_GROUP:
            return PromptSpeechDone();
        case SCAN_PROMPT_SCREEN_ENTRY:  // a status key of a key pick, framed by any technique
            return SpeakPromptText(StatusKeyPromptText(place.column));
        case SCAN_PROMPT_GRID:
            break;
    }
    const int row = place.row;
    const int column = place.column;
    const int key = row * 16 + column;
    int rows = 0, cols = 0;
    GetKeyGrid(bIsCommMode() ? int(status.Locations) : page_locations, &rows, &cols);
    if (key == 127 || (!qwerty_shown && (row >= rows || column >= cols)))
        return SpeakPromptText(TXT[TXT_SPEAK_DISPLAY]);
    if (qwerty_shown) return SpeakPromptText(QwertyPromptText(key));
    if (place.on_key) {
        if (bOnActivityRow(key)) return SpeakPromptText(ActivityKeyPromptText(key));
        std::string text;
        if (!KeyPromptText(key, &text)) return PromptSpeechDone();
        return SpeakPromptText(text);
    }
    if (bOnActivityRow(key) && place.top_row_framed) return SpeakPromptText(ActivityRowPromptText());
    return SpeakPromptText(CategoryPromptText(key, place));
}

void CancelPromptSpeech() {
    if (prompt_speaking) StopSpeech();
}

int PromptSpeechDone() {
    prompt_speaking = 0;
    ScanPromptSpoken();
    return 0;
}

// Stored message text: character classes, function names and the item readers.
#include "base/msgtext.h"

#include <array>
#include <cstring>

#include "base/fncodes.h"
#include "base/io.h"

// Reads stored message text one item at a time, using a byte class table built at compile time.
// GetNextItem classifies the byte at p, hands argument items to ReadArgumentBytes or
// ReadTextArgument, leaves the result in the decoder globals and returns where the next item
// starts. GetItemLength walks the same format but only measures, so it leaves the globals alone.
// Each read overwrites the previous result, so a caller must use or save the globals before
// reading on. The format is spelled out in both walkers, and a change to it has to be made in
// both.
uint8_t fn_lead = 0;
uint8_t fn_code = 0;
char fn_par[4] = {};
char fn_str[MAX_FN_STR + 1] = {};

namespace {

// Both ends are inclusive, so {177, 177} is a single code.
struct SCodeRange {
    int first;
    int last;
};

// The valid function codes.
constexpr SCodeRange FUNCTION_RANGES[] = {
    {2, 12},    {14, 31},   {33, 103},  {106, 107}, {111, 112}, {114, 143}, {145, 162}, {168, 172},
    {174, 175}, {177, 177}, {179, 182}, {187, 193}, {196, 198}, {202, 204}, {207, 214}, {239, 239}};

// Bits are or-ed in because classes overlap: 13 is separator and punctuation, 10 is separator and
// function code, and 33 is function code and "!". Plain assignment would lose the earlier class.
constexpr std::array<uint8_t, 256> MakeCharClass() {
    std::array<uint8_t, 256> table{};
    for (const int c : {0, 10, 13, 32, 176})
        table[size_t(c)] |= CC_SEPARATOR;
    for (const SCodeRange& range : FUNCTION_RANGES) {
        for (int c = range.first; c <= range.last; ++c)
            table[size_t(c)] |= CC_FUNCTION;
    }
    for (int c = FUNC_MARK; c <= FUNC_MARK_ARG3; ++c)
        table[size_t(c)] |= CC_LEAD;
    for (const int c : {13, int('!'), int(','), int('.'), int(':'), int(';'), int('?')})
        table[size_t(c)] |= CC_PUNCTUATION;
    return table;
}

// A text argument's ")" may lie this far after the lead byte for GetItemLength.
constexpr int MAX_TEXT_ITEM_REACH = 265;

// Steps 4 and 5 of GetNextItem for lead 164 with a code that takes a text argument and a "(" after it.
char* ReadTextArgument(char* p) {
    // The text starts after the lead, the code and the "(".
    const char* arg = p + 3;
    int n = 0;
    while (n < MAX_FN_STR && arg[n] != 0 && arg[n] != ')') {
        fn_str[n] = arg[n];
        ++n;
    }
    // The loop stops at MAX_FN_STR at the latest, so this zero still fits in the extra last
    // element of fn_str.
    fn_str[n] = 0;
    // arg[n] is at most the terminator: every byte before it was copied, so none of them was zero.
    if (arg[n] == ')') return p + 4 + n;
    // No ")" was found within reach: only lead, code and "(" are consumed. fn_code stays set and
    // fn_str keeps what was copied, although the same characters are read again as plain ones.
    return p + 3;
}

// Lead 165..167: the argument bytes, unless the text ends among them (the item is then dropped and the
// reader stops at the terminator).
char* ReadArgumentBytes(char* p, int count) {
    // At most three of the four bytes are filled, so the last one stays zero.
    std::memset(fn_par, 0, sizeof fn_par);
    for (int i = 0; i < count; ++i) {
        // Zero always means the end of the text, so an argument byte can never have the value 0.
        if (p[2 + i] == 0) {
            fn_code = 0;
            return p + 2 + i;
        }
        fn_par[i] = p[2 + i];
    }
    return p + 2 + count;
}

}  // namespace

// The initializer is a constant expression, so the table is filled before constructors of static
// objects in other source files run.
const std::array<uint8_t, 256> char_class = MakeCharClass();

const uint8_t text_arg_funcs[16] = {
    FN_SET_PAGE,          FN_SET_PAGE_TEMPORARY,    FN_SET_PAGELET,    FN_SET_PAGELET_TEMPORARY,
    FN_SET_ACTIVITY,      FN_RANDOM_CHOICE,         FN_OPEN_NOTEBOOK,  FN_SPEAK_NOTEBOOK,
    FN_MP3_PLAY_FILE,     FN_MP3_PLAY_PLAYLIST,     FN_MP3_PLAY_DRIVE, FN_SWITCH_USER_AREA_BY_NAME,
    FN_PHONE_DIAL_NUMBER, FN_LOAD_VOCAB_ULARY_LIST, FN_LOAD_MAP,       0};

// Keeps the positions right: an entry's index is its function code, so a new name must replace a
// placeholder, not be inserted. A name does not make a code valid; 108 has one here but is not in
// FUNCTION_RANGES.
#define U "UNKNOWN"
// clang-format off
const char* const fcode_names[NUM_FCODE_NAMES] = {
    /*   0 */ U, U, "DIC-TIONARY-MENU", "Ext.-Chars", "QWERTY", "OUTPUT-MENU", "RANDOM-CHOICE",
    /*   7 */ "ACCESS-METHOD-MENU", "ROLL-DICE", "FILE-ORGANIZER", "SPEECH-MENU", "FEEDBACK-MENU",
    /*  12 */ "REVIEW-VOCAB-MENU", U, "TRANSFER-MEMORY-MENU", "SWAP-CORE-KEYS", "RUV-MARKER",
    /*  17 */ "BROWSE-ICONS", "ASSIGN-CORE-KEYS", "SWAP-PAGE-KEYS", "USER-AREA-MENU", "MAINT-MENU", "HELP",
    /*  23 */ "SCAN-WORD-LIST", "AUDITORY-PROMPT-MENU", "WORD-PREDICT-MENU", "SMART-PUNCT-UATION",
    /*  27 */ "OUTPUT-MACRO", "WAIT-ANY-KEY", "SING", "ONLINE-MANUAL", "INTELLI-TOOLS-BUTTON", U,
    /*  33 */ "EAR-VOLUME-DOWN", "EAR-VOLUME-UP", "SPEAKER-VOLUME-DOWN", "SPEAKER-VOLUME-UP",
    /*  37 */ "AUDITORY-PROMPTS-ON", "AUDITORY-PROMPTS-OFF", "AUDITORY-PROMPTS-ON/OFF", "SPEECH-ON",
    /*  41 */ "SPEECH-OFF", "ACTIVITY-KEY", "CHOOSE-ACTIVITY", "MORE-ITEMS", "OK", U,
    /*  47 */ "BACKLIGHT-INTENSITY-UP", "BACKLIGHT-INTENSITY-DOWN", "CREATE-PAGE", "EDIT-MODE",
    /*  51 */ "\x18", "\x8E", "\x8F", "\x19", "DELETE-CHARACTER", "DELETE-WORD", "DELETE-LAST-SELECTION",
    /*  58 */ "CLEAR-DISPLAY", "MODIFY-PAGE", "MODIFY-ACTIVITY", "SIMPLE-TOOLBOX", "PAGE-MENU", "PLURAL",
    /*  64 */ "IR-SETUP-MENU", "IR", "CREATE-ACTIVITY", "OUTPUT-ON", "OUTPUT-OFF", "OUTPUT-ON-OFF",
    /*  70 */ "BUILD-WORD-PREDICT", "EDIT-CORE", "SETTINGS-MENU", "SETTINGS-1", "SETTINGS-2", "SETTINGS-3",
    /*  76 */ "SWITCH-USER-AREA", "DELETE-PAGE", "FULL-TOOLBOX", "ERASE-CORE", "SPEECH-ON-OFF",
    /*  81 */ "SPEAK-LAST-SELECTION", "SPEAK-DISPLAY", "SPEAK-SENTENCE", "DYNAMIC-ACTIVITY-MENU", "BEEP-ON",
    /*  86 */ "BEEP-OFF", "BEEP-ON-OFF", "ACTIVATE-KEY", "SAVE-CHANGES", "LESSON-PLAN",
    /*  91 */ "ASSIGN-ACTIVITY-KEYS", "LOAD-MAP", "SPEAK-ALL", "ICON-TUTOR", "SPEAK-WORD", "DISABLE-HEADPTR",
    /*  97 */ "CLOCK-MENU", "SPEAK-TIME", "SPEAK-DATE", "SWITCH-USER-AREA", "SETUP-KEY", "INSERT-TIME",
    /* 103 */ "INSERT-DATE", U, U, "MP3-PREVIOUS", "MP3-NEXT", "MORPH-NOUN", "MORPH-VERB",
    /* 110 */ "MORPH-ADJECTIVE", "MP3-STOP", "Cancel", U, "STORE-CORE", "INSERT-TOOL", "TEXT-MARKER",
    /* 117 */ "SPEECH-MARKER", "TEXT-SPEECH-MARKER", "MP3-PLAY/PAUSE", "OUTPUT-MARKER", "PHONE-SEND/END",
    /* 122 */ "PRINT-NOTEBOOK", "PROMPT-MARKER", "NOTEBOOK-MENU", "OPEN-NOTEBOOK", "CLOSE-NOTEBOOK",
    /* 127 */ "SPEAK-NOTEBOOK", "SAVE-NOTEBOOK", "SPEAK-NEXT-SENTENCE", "SHIFT", "CTRL", "GOTO-SPELL",
    /* 133 */ "GOTO-CORE", "MP3-PLAY-FILE", "MP3-PLAY-PLAYLIST", "MP3-PLAY-DRIVE", "CAPS-LOCK",
    /* 138 */ "DELETE-ICON", "SET-ACTIVITY", "SET-PAGE", "SET-PAGE-TEMPORARY", "PHONE-DIAL-PAD",
    /* 143 */ "PHONE-DIAL-NUMBER", "ACTIVITY", "PHONE-SEND-TEXT-MESSAGE", "PHONE-TEXT-MESSAGES",
    /* 147 */ "POWER-OFF", "CALL", "GOTO-TOOLBOX", "MP3-PLAYER-MENU", "CALCU-LATOR", "CUT-BLOCK",
    /* 153 */ "COPY-BLOCK", "PASTE-BLOCK", "EDIT-MENU", "FIND-AND-REPLACE", "BLOCK-MARK", "PAGE-UP",
    /* 159 */ "PAGE-DOWN", "HOME", "END", "HIDE/SHOW-NOTEBOOK", U, U, U, U, U, "IBM-MARKER",
    /* 169 */ "MAC-MARKER", "MOUSE-MOVE", "MOUSE-SET", "MOUSE-BUTTON", U, "CAPS-ON", "CAPS-OFF", U,
    /* 177 */ "START-SCAN", U, "SET-PAGELET", "SET-PAGELET-TEMPORARY", "CLOSE-PAGELET",
    /* 182 */ "MID-SEQ-CATEGORY", U, U, U, U, "MP3-EQ-VOLUME-UP", "MP3-EQ-VOLUME-DOWN", "MOUSE-GO",
    /* 190 */ "MOUSE-STOP", "WORD-PREDICTION-ON", "WORD-PREDICTION-OFF", "WORD-PREDICTION-ON/OFF", U, U,
    /* 196 */ "EXIT-THEME", "SET-1-ICON-THEME", "SET-2-ICON-THEME", U, U, U, "CC-HP-MODE-ON",
    /* 203 */ "CC-HP-MODE-OFF", "IR-REMOTE", U, U, "VOCAB-ULARY-BUILDER-MENU", "PAGE-LINK", "ACTIVITY-LINK",
    /* 210 */ "VOCAB-ULARY-MASKING-ON", "VOCAB-ULARY-MASKING-OFF", "LOAD-VOCAB-ULARY-LIST", "EMAIL",
    /* 214 */ "SET-THEME-HERE", U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U, U,
    /* 239 */ "UNDO", U, U, U, U, U, U, U, U, U, U, U, U,
};
// clang-format on
#undef U

int bTakesTextArg(int code) {
    if (code == 0) return 0;
    // The search leaves out the closing zero. memchr compares only the low byte, so code must lie
    // in 0..255; the readers here pass a byte.
    return std::memchr(text_arg_funcs, code, sizeof text_arg_funcs - 1) != nullptr ? 1 : 0;
}

const char* GetFunctionName(int code) {
    return code >= 0 && code < NUM_FCODE_NAMES ? fcode_names[code] : "UNKNOWN";
}

int GetItemLength(const char* p) {
    // Where char is signed, byte 164 reads as -92 and would not equal FUNC_MARK without the cast.
    const auto lead = uint8_t(p[0]);
    if (!bIsLeadByte(lead)) return 0;
    if (p[1] == 0) return 1;
    if (lead != FUNC_MARK) {
        // Lead 166 gives 2 + 2 = 4. If the text ends after the first argument byte, the loop finds
        // the zero at index 3 and returns 3, the same place where ReadArgumentBytes stops.
        const int length = 2 + (lead - FUNC_MARK);
        for (int i = 2; i < length; ++i) {
            if (p[i] == 0) return i;
        }
        return length;
    }
    // p[2] may be read because p[1] is known not to be the terminator.
    if (!bTakesTextArg(uint8_t(p[1])) || p[2] != '(') return 2;
    for (int i = 3; i <= MAX_TEXT_ITEM_REACH && p[i] != 0; ++i) {
        // For 164, code, "(ab)" the ")" is at index 5 and the length is 6, matching p + 4 + 2 in
        // ReadTextArgument.
        if (p[i] == ')') return i + 1;
    }
    return 2;
}

char* GetNextItem(char* p) {
    // fn_par is not cleared here; it is meaningful only after an item with lead 165..167 and
    // otherwise keeps older bytes.
    fn_str[0] = 0;
    fn_code = 0;
    fn_lead = uint8_t(p[0]);
    // At the terminator p is returned unchanged, so repeated calls never step past the end.
    if (!bIsLeadByte(fn_lead)) return fn_lead == 0 ? p : p + 1;
    const uint8_t lead = fn_lead;
    // A zero fn_lead marks a function item, so the lead is kept in a local for the choices below.
    fn_lead = 0;
    fn_code = uint8_t(p[1]);
    // A lead byte at the very end leaves fn_lead and fn_code both 0 and returns the terminator,
    // which ends the caller's loop.
    if (fn_code == 0) return p + 1;
    if (lead != FUNC_MARK) return ReadArgumentBytes(p, lead - FUNC_MARK);
    if (bTakesTextArg(fn_code) && p[2] == '(') return ReadTextArgument(p);
    return p + 2;
}

char* ParseNextItem(char* p) {
    // The check comes before decoding and does not replace it: after the report the item is still
    // read, with the same result as GetNextItem.
    if (bIsLeadByte(uint8_t(p[0])) && p[1] == 0) ReportAssertion("FALSE", __FILE__, __LINE__);
    return GetNextItem(p);
}

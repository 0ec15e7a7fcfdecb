// Names of the device's function codes.
//
// A function code is one byte (2..239) in a stored message text, a key or a PC command that asks the
// device to perform an operation (ExecuteFunction). Each code's name follows its display name in
// fcode_names, with every character that cannot stand in a name turned into an underscore. The four
// arrow codes, whose display names are arrow glyphs, are named by their direction; SWITCH-USER-AREA
// with a name argument (100) is told apart from the one with an area number (76).
#pragma once

#include <cstddef>

enum FunctionCode : int {
    FN_DIC_TIONARY_MENU = 2,
    FN_EXT_CHARS = 3,
    FN_QWERTY = 4,
    FN_OUTPUT_MENU = 5,
    FN_RANDOM_CHOICE = 6,
    FN_ACCESS_METHOD_MENU = 7,
    FN_ROLL_DICE = 8,
    FN_FILE_ORGANIZER = 9,
    FN_SPEECH_MENU = 10,
    FN_FEEDBACK_MENU = 11,
    FN_REVIEW_VOCAB_MENU = 12,
    FN_TRANSFER_MEMORY_MENU = 14,
    FN_SWAP_CORE_KEYS = 15,
    FN_RUV_MARKER = 16,
    FN_BROWSE_ICONS = 17,
    FN_ASSIGN_CORE_KEYS = 18,
    FN_SWAP_PAGE_KEYS = 19,
    FN_USER_AREA_MENU = 20,
    FN_MAINT_MENU = 21,
    FN_HELP = 22,
    FN_SCAN_WORD_LIST = 23,
    FN_AUDITORY_PROMPT_MENU = 24,
    FN_WORD_PREDICT_MENU = 25,
    FN_SMART_PUNCT_UATION = 26,
    FN_OUTPUT_MACRO = 27,
    FN_WAIT_ANY_KEY = 28,
    FN_SING = 29,
    FN_ONLINE_MANUAL = 30,
    FN_INTELLI_TOOLS_BUTTON = 31,
    FN_EAR_VOLUME_DOWN = 33,
    FN_EAR_VOLUME_UP = 34,
    FN_SPEAKER_VOLUME_DOWN = 35,
    FN_SPEAKER_VOLUME_UP = 36,
    FN_AUDITORY_PROMPTS_ON = 37,
    FN_AUDITORY_PROMPTS_OFF = 38,
    FN_AUDITORY_PROMPTS_ON_OFF = 39,
    FN_SPEECH_ON = 40,
    FN_SPEECH_OFF = 41,
    FN_ACTIVITY_KEY = 42,
    FN_CHOOSE_ACTIVITY = 43,
    FN_MORE_ITEMS = 44,
    FN_OK = 45,
    FN_BACKLIGHT_INTENSITY_UP = 47,
    FN_BACKLIGHT_INTENSITY_DOWN = 48,
    FN_CREATE_PAGE = 49,
    FN_EDIT_MODE = 50,
    FN_ARROW_UP = 51,
    FN_ARROW_LEFT = 52,
    FN_ARROW_RIGHT = 53,
    FN_ARROW_DOWN = 54,
    FN_DELETE_CHARACTER = 55,
    FN_DELETE_WORD = 56,
    FN_DELETE_LAST_SELECTION = 57,
    FN_CLEAR_DISPLAY = 58,
    FN_MODIFY_PAGE = 59,
    FN_MODIFY_ACTIVITY = 60,
    FN_SIMPLE_TOOLBOX = 61,
    FN_PAGE_MENU = 62,
    FN_PLURAL = 63,
    FN_IR_SETUP_MENU = 64,
    FN_IR = 65,
    FN_CREATE_ACTIVITY = 66,
    FN_OUTPUT_ON = 67,
    FN_OUTPUT_OFF = 68,
    FN_OUTPUT_ON_OFF = 69,
    FN_BUILD_WORD_PREDICT = 70,
    FN_EDIT_CORE = 71,
    FN_SETTINGS_MENU = 72,
    FN_SETTINGS_1 = 73,
    FN_SETTINGS_2 = 74,
    FN_SETTINGS_3 = 75,
    FN_SWITCH_USER_AREA = 76,
    FN_DELETE_PAGE = 77,
    FN_FULL_TOOLBOX = 78,
    FN_ERASE_CORE = 79,
    FN_SPEECH_ON_OFF = 80,
    FN_SPEAK_LAST_SELECTION = 81,
    FN_SPEAK_DISPLAY = 82,
    FN_SPEAK_SENTENCE = 83,
    FN_DYNAMIC_ACTIVITY_MENU = 84,
    FN_BEEP_ON = 85,
    FN_BEEP_OFF = 86,
    FN_BEEP_ON_OFF = 87,
    FN_ACTIVATE_KEY = 88,
    FN_SAVE_CHANGES = 89,
    FN_LESSON_PLAN = 90,
    FN_ASSIGN_ACTIVITY_KEYS = 91,
    FN_LOAD_MAP = 92,
    FN_SPEAK_ALL = 93,
    FN_ICON_TUTOR = 94,
    FN_SPEAK_WORD = 95,
    FN_DISABLE_HEADPTR = 96,
    FN_CLOCK_MENU = 97,
    FN_SPEAK_TIME = 98,
    FN_SPEAK_DATE = 99,
    FN_SWITCH_USER_AREA_BY_NAME = 100,
    FN_SETUP_KEY = 101,
    FN_INSERT_TIME = 102,
    FN_INSERT_DATE = 103,
    FN_MP3_PREVIOUS = 106,
    FN_MP3_NEXT = 107,
    FN_MORPH_NOUN = 108,
    FN_MORPH_VERB = 109,
    FN_MORPH_ADJECTIVE = 110,
    FN_MP3_STOP = 111,
    FN_CANCEL = 112,
    FN_STORE_CORE = 114,
    FN_INSERT_TOOL = 115,
    FN_TEXT_MARKER = 116,
    FN_SPEECH_MARKER = 117,
    FN_TEXT_SPEECH_MARKER = 118,
    FN_MP3_PLAY_PAUSE = 119,
    FN_OUTPUT_MARKER = 120,
    FN_PHONE_SEND_END = 121,
    FN_PRINT_NOTEBOOK = 122,
    FN_PROMPT_MARKER = 123,
    FN_NOTEBOOK_MENU = 124,
    FN_OPEN_NOTEBOOK = 125,
    FN_CLOSE_NOTEBOOK = 126,
    FN_SPEAK_NOTEBOOK = 127,
    FN_SAVE_NOTEBOOK = 128,
    FN_SPEAK_NEXT_SENTENCE = 129,
    FN_SHIFT = 130,
    FN_CTRL = 131,
    FN_GOTO_SPELL = 132,
    FN_GOTO_CORE = 133,
    FN_MP3_PLAY_FILE = 134,
    FN_MP3_PLAY_PLAYLIST = 135,
    FN_MP3_PLAY_DRIVE = 136,
    FN_CAPS_LOCK = 137,
    FN_DELETE_ICON = 138,
    FN_SET_ACTIVITY = 139,
    FN_SET_PAGE = 140,
    FN_SET_PAGE_TEMPORARY = 141,
    FN_PHONE_DIAL_PAD = 142,
    FN_PHONE_DIAL_NUMBER = 143,
    FN_ACTIVITY = 144,
    FN_PHONE_SEND_TEXT_MESSAGE = 145,
    FN_PHONE_TEXT_MESSAGES = 146,
    FN_POWER_OFF = 147,
    FN_CALL = 148,
    FN_GOTO_TOOLBOX = 149,
    FN_MP3_PLAYER_MENU = 150,
    FN_CALCU_LATOR = 151,
    FN_CUT_BLOCK = 152,
    FN_COPY_BLOCK = 153,
    FN_PASTE_BLOCK = 154,
    FN_EDIT_MENU = 155,
    FN_FIND_AND_REPLACE = 156,
    FN_BLOCK_MARK = 157,
    FN_PAGE_UP = 158,
    FN_PAGE_DOWN = 159,
    FN_HOME = 160,
    FN_END = 161,
    FN_HIDE_SHOW_NOTEBOOK = 162,
    FN_IBM_MARKER = 168,
    FN_MAC_MARKER = 169,
    FN_MOUSE_MOVE = 170,
    FN_MOUSE_SET = 171,
    FN_MOUSE_BUTTON = 172,
    FN_CAPS_ON = 174,
    FN_CAPS_OFF = 175,
    FN_START_SCAN = 177,
    FN_SET_PAGELET = 179,
    FN_SET_PAGELET_TEMPORARY = 180,
    FN_CLOSE_PAGELET = 181,
    FN_MID_SEQ_CATEGORY = 182,
    FN_MP3_EQ_VOLUME_UP = 187,
    FN_MP3_EQ_VOLUME_DOWN = 188,
    FN_MOUSE_GO = 189,
    FN_MOUSE_STOP = 190,
    FN_WORD_PREDICTION_ON = 191,
    FN_WORD_PREDICTION_OFF = 192,
    FN_WORD_PREDICTION_ON_OFF = 193,
    FN_EXIT_THEME = 196,
    FN_SET_1_ICON_THEME = 197,
    FN_SET_2_ICON_THEME = 198,
    FN_CC_HP_MODE_ON = 202,
    FN_CC_HP_MODE_OFF = 203,
    FN_IR_REMOTE = 204,
    FN_VOCAB_ULARY_BUILDER_MENU = 207,
    FN_PAGE_LINK = 208,
    FN_ACTIVITY_LINK = 209,
    FN_VOCAB_ULARY_MASKING_ON = 210,
    FN_VOCAB_ULARY_MASKING_OFF = 211,
    FN_LOAD_VOCAB_ULARY_LIST = 212,
    FN_EMAIL = 213,
    FN_SET_THEME_HERE = 214,
    FN_UNDO = 239,
};

// The marks SMART-PUNCT-UATION takes as its argument byte.
inline constexpr char SMART_PUNCTUATION_MARKS[] = ".,!?;:";

// Whether code is one of codes.
template <size_t N>
constexpr bool bIsCodeIn(const int (&codes)[N], int code) {
    for (const int listed : codes)
        if (listed == code) return true;
    return false;
}

// A marker of a message text opens a span that a later code closes: the code that closes the span a code
// opens (the marker itself; SPEECH-MARKER stands for its two closers), or 0 for a code that opens none.
constexpr int SpanEndOf(int code) {
    switch (code) {
        case FN_RUV_MARKER:
        case FN_OUTPUT_MARKER:
        case FN_PROMPT_MARKER:
        case FN_IBM_MARKER:
        case FN_MAC_MARKER:
        case FN_SPEECH_MARKER:
            return code;
        default:
            return 0;
    }
}

// Whether code closes the span whose end SpanEndOf gave: TEXT-MARKER or TEXT-SPEECH-MARKER for a
// SPEECH-MARKER span, the same marker for the others.
constexpr bool bClosesSpan(int spanEnd, int code) {
    if (spanEnd == FN_SPEECH_MARKER) return code == FN_TEXT_MARKER || code == FN_TEXT_SPEECH_MARKER;
    return code == spanEnd;
}

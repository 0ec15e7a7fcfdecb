// The ids of the device's menus. Every menu the program runs has one: code recognises a few of them (the
// help viewer, the activity screens, the output menus), and the context help finds each menu's topic by
// it ("{M<id> B}" in HELP\CORVALE.HLP, its rows "{M<id>:<row>}"). A MenuHeader takes only an id of this
// list (see MenuId in screen/menu.h), so DEVICE_MENUS names every menu there is.
//
// Ids 1001 to 1118 are the device's own numbers; the menus it left without a number have ids from 1201.
#pragma once

// Activities, keys and pages.
constexpr int MENU_ID_MODIFY_ACTIVITY = 1001;
constexpr int MENU_ID_ACTIVITY_EDITOR = 1002;
// Its DEVICE_MENUS entry has 0 rows, so the context help has one topic for the whole chooser,
// "{M1006 B}", and no row topics.
constexpr int MENU_ID_ICON_CHOOSER = 1006;
constexpr int MENU_ID_PAGE_EDITOR = 1023;
// The help viewer.
constexpr int MENU_ID_CONTEXT_HELP = 0x3F9;
// Ids are written in both decimal and hexadecimal: MENU_ID_CONTEXT_HELP, 0x3F9, is 1017. Compare a
// new id with both notations, because two menus with one number would share their help topic.
constexpr int MENU_ID_HELP = 1052;
// Hardware diagnostics.
constexpr int MENU_ID_SPEECH_AMP_TEST = 0x402;
constexpr int MENU_ID_SWITCH_TEST = 0x403;
// One id for two tests means one topic and one DEVICE_MENUS entry. Its 2 rows have to cover the
// larger of the tables shown under the id.
constexpr int MENU_ID_TOUCH_TEST = 0x404;  // also the tracker test
constexpr int MENU_ID_LCD_COLOR_TEST = 0x406;
// 0x407 is 1031 and MENU_ID_FEEDBACK is 1032, so 0x408 is already taken although no hexadecimal
// constant shows it.
constexpr int MENU_ID_DIAGNOSTICS = 0x407;
// Settings menus.
constexpr int MENU_ID_FEEDBACK = 1032;
constexpr int MENU_ID_OUTPUT = 1039;  // RS232 and BlueTooth output
// Has an id of its own, apart from MENU_ID_OUTPUT, because its rows differ: 8 against 13. Under a
// shared id, "{M1039:<row>}" would describe the wrong row in one of the two menus.
constexpr int MENU_ID_OUTPUT_IRDA = 1040;
constexpr int MENU_ID_MAINTENANCE = 1041;
constexpr int MENU_ID_REVIEW_PAGING = 1042;
constexpr int MENU_ID_DICTIONARY = 1043;
constexpr int MENU_ID_REVIEW = 1044;
constexpr int MENU_ID_AUDITORY_PROMPTS = 1045;
constexpr int MENU_ID_DYNAMIC_ACTIVITY = 1046;
constexpr int MENU_ID_CLOCK = 1056;
// The output menus have the ids 1039, 1040, 1063 and 1085. Code that recognises them must test
// each one: a range from 1039 to 1085 would also take in the message boxes (1047 to 1049) and the
// clock (1056).
constexpr int MENU_ID_OUTPUT_INFRARED = 1063;
constexpr int MENU_ID_CALCULATOR = 1078;
constexpr int MENU_ID_OUTPUT_USB = 1085;
constexpr int MENU_ID_TEXT_SETTINGS = 1105;
// Message boxes and the busy pop-up.
constexpr int MENU_ID_YES_NO_BOX = 1047;
// The 2 rows in DEVICE_MENUS repeat the size of ok_cancel_rows in screen/msgbox.cpp. The
// static_assert there compares that table with OK_CANCEL_BOX_ITEMS, not with this header, so a
// change to the buttons has to be carried over here too.
constexpr int MENU_ID_OK_CANCEL_BOX = 1048;
constexpr int MENU_ID_OK_BOX = 1049;
// Belongs to cancel_box_menu, which serves both the MSGBOX_CANCEL box and the progress pop-up, so
// both have the same topic. SetCancelButtonKey moves the button but leaves the id and the row
// count as they are.
constexpr int MENU_ID_BUSY_CANCEL = 1081;
// Phone.
constexpr int MENU_ID_MODEM = 0x441;
constexpr int MENU_ID_PHONE = 0x442;
constexpr int MENU_ID_TEXT_MESSAGE = 0x443;
// Files.
constexpr int MENU_ID_FILE_BROWSER = 0x444;
constexpr int MENU_ID_FILE_ADVANCED = 0x445;
// The hexadecimal run 0x441 to 0x446 is 1089 to 1094, between MENU_ID_OUTPUT_USB (1085) and
// MENU_ID_TEXT_SETTINGS (1105).
constexpr int MENU_ID_FILE_ORGANIZER = 0x446;

// The menus numbered here.
constexpr int MENU_ID_ACCESS_ONE_SWITCH_AUTO = 1201;
// The eight menus from 1201 to 1208 have separate ids because a row number means something only
// within one table. Their row counts run from 8 (MENU_ID_ACCESS_TOUCH) to 14
// (MENU_ID_ACCESS_ONE_SWITCH_AUTO and MENU_ID_ACCESS_POINTER).
constexpr int MENU_ID_ACCESS_ONE_SWITCH_STEP = 1202;
constexpr int MENU_ID_ACCESS_TWO_SWITCH_STEP = 1203;
constexpr int MENU_ID_ACCESS_TWO_SWITCH_HOLD = 1204;
constexpr int MENU_ID_ACCESS_TWO_SWITCH_DIRECTED = 1205;
constexpr int MENU_ID_ACCESS_JOYSTICK = 1206;
constexpr int MENU_ID_ACCESS_POINTER = 1207;
constexpr int MENU_ID_ACCESS_TOUCH = 1208;
constexpr int MENU_ID_ACCESS_KIND = 1209;
constexpr int MENU_ID_ACCESS_METHOD_LIST = 1210;
constexpr int MENU_ID_MOUSE_CHOOSER = 1211;
constexpr int MENU_ID_MOUSE_CALIBRATION = 1212;
constexpr int MENU_ID_SCAN_PATTERN = 1213;
// This list and the next two, 1214 to 1216, have 0 rows in DEVICE_MENUS and are helped as a whole,
// while MENU_ID_BLUETOOTH has help for 10 rows.
constexpr int MENU_ID_BT_PAIRED = 1214;
constexpr int MENU_ID_BT_FOUND = 1215;
constexpr int MENU_ID_BT_CONNECTED = 1216;
constexpr int MENU_ID_BLUETOOTH = 1217;
constexpr int MENU_ID_BT_SPEAKER = 1218;
constexpr int MENU_ID_BT_SWITCH = 1219;
constexpr int MENU_ID_BT_TEST = 1220;
constexpr int MENU_ID_BT_PHONE_CONFIG = 1221;
constexpr int MENU_ID_IR_PICK = 1222;
constexpr int MENU_ID_IR_FUNCTIONS = 1223;
constexpr int MENU_ID_IR_SETUP = 1224;
constexpr int MENU_ID_IR_ADVANCED = 1225;
constexpr int MENU_ID_IR_REMOTE = 1226;
constexpr int MENU_ID_SAVE_PAGES = 1227;
constexpr int MENU_ID_TRANSFER = 1228;
constexpr int MENU_ID_MESSAGE_LIST = 1229;
constexpr int MENU_ID_RINGER = 1230;
constexpr int MENU_ID_PHONE_TEST = 1231;
constexpr int MENU_ID_SAVE_FOLDER = 1232;
constexpr int MENU_ID_LOCK_SETTINGS = 1233;
constexpr int MENU_ID_TUTOR_ADVANCED = 1234;
constexpr int MENU_ID_ICON_NAMING = 1235;
constexpr int MENU_ID_MASK_SCREEN = 1236;
constexpr int MENU_ID_VOCABULARY_DISPLAY = 1237;
constexpr int MENU_ID_VOCABULARY_BUILDER = 1238;
constexpr int MENU_ID_VOCABULARY_LISTS = 1239;
constexpr int MENU_ID_SETTINGS_SLOTS = 1240;
constexpr int MENU_ID_DICE = 1241;
constexpr int MENU_ID_ACTIVITY_TOOL = 1242;
constexpr int MENU_ID_AREA_COPY = 1243;
constexpr int MENU_ID_AREA_COMMANDS = 1244;
constexpr int MENU_ID_USER_AREA = 1245;
// The short form needs its own id: it has 3 rows against the 14 of MENU_ID_USER_AREA, and would
// otherwise show the row help of the long form.
constexpr int MENU_ID_USER_AREA_SIMPLE = 1246;
constexpr int MENU_ID_OVERLAY_SIZE = 1247;
constexpr int MENU_ID_ADVANCED_COLORS = 1248;
constexpr int MENU_ID_KEY_COLOR = 1249;
constexpr int MENU_ID_EDIT = 1250;
constexpr int MENU_ID_FIND_REPLACE = 1251;
constexpr int MENU_ID_NOTEBOOK = 1252;
constexpr int MENU_ID_DEBUGGING = 1253;
constexpr int MENU_ID_NAME_LIST = 1254;
constexpr int MENU_ID_PROMPT_KIND = 1255;
constexpr int MENU_ID_KEY_ASSIGN = 1256;
constexpr int MENU_ID_DEPENDENT_ICON = 1257;
constexpr int MENU_ID_ACTIVITY_COPY = 1258;
constexpr int MENU_ID_SHUFFLE = 1259;
constexpr int MENU_ID_PAGE_LIST = 1260;
constexpr int MENU_ID_PAGE_CHECK_LIST = 1261;
constexpr int MENU_ID_NEW_PAGE = 1262;
constexpr int MENU_ID_PICTURES = 1263;
constexpr int MENU_ID_PAGE_SCENE = 1264;
constexpr int MENU_ID_PAGE_SIMPLE = 1265;
// Has 3 rows like MENU_ID_PROMPT_KIND (1255), but as a separate id it can have different help
// texts.
constexpr int MENU_ID_PAGE_PROMPT_KIND = 1266;
constexpr int MENU_ID_SCENE_OPTIONS = 1267;
constexpr int MENU_ID_RECORD = 1268;
constexpr int MENU_ID_SONG = 1269;
constexpr int MENU_ID_PLAYLIST = 1270;
constexpr int MENU_ID_MP3 = 1271;
constexpr int MENU_ID_SPEECH = 1272;
constexpr int MENU_ID_INSERT_TOOL = 1273;
constexpr int MENU_ID_STORE = 1274;
constexpr int MENU_ID_STORE_PARTIAL = 1275;
constexpr int MENU_ID_KEY_CHOOSER = 1276;
constexpr int MENU_ID_TUTOR_MATCHES = 1277;
constexpr int MENU_ID_PREDICTION_COLORS = 1278;
constexpr int MENU_ID_PREDICTION_REVIEW = 1279;
constexpr int MENU_ID_WORD_PREDICTION = 1280;
constexpr int MENU_ID_AREA_CHOICE = 1281;
constexpr int MENU_ID_STORE_STEPS = 1282;
// The highest id in use. 1201 to 1283 are taken without a gap, so the next new menu gets 1284. It
// also needs an entry in DEVICE_MENUS, or bIsDeviceMenuId answers false for it.
constexpr int MENU_ID_OVERLAY_LIST = 1283;

// Every device menu and how many of its rows have help of their own: the rows of its largest table, 0 when
// its rows are made from data (a list of files, activities, icons) and the topic helps them as a whole.
struct SDeviceMenu {
    // Must be unique in the table: a lookup by id stops at the first match, so a second entry with
    // the same number would go unseen.
    int id;
    // A count, not the last index: MENU_ID_YES_NO_BOX has 2 for its NO and YES rows.
    int rows;
};
// The entries follow the order of the constants above, which makes a forgotten one easy to spot;
// the lookup itself works in any order. Being inline, the array is one object shared by all the
// sources that include this header.
inline constexpr SDeviceMenu DEVICE_MENUS[] = {
    {MENU_ID_MODIFY_ACTIVITY, 0},
    {MENU_ID_ACTIVITY_EDITOR, 0},
    {MENU_ID_ICON_CHOOSER, 0},
    {MENU_ID_PAGE_EDITOR, 23},
    {MENU_ID_CONTEXT_HELP, 8},
    {MENU_ID_HELP, 13},
    {MENU_ID_SPEECH_AMP_TEST, 14},
    {MENU_ID_SWITCH_TEST, 3},
    {MENU_ID_TOUCH_TEST, 2},
    {MENU_ID_LCD_COLOR_TEST, 1},
    {MENU_ID_DIAGNOSTICS, 14},
    {MENU_ID_FEEDBACK, 27},
    {MENU_ID_OUTPUT, 13},
    {MENU_ID_OUTPUT_IRDA, 8},
    {MENU_ID_MAINTENANCE, 9},
    {MENU_ID_REVIEW_PAGING, 2},
    {MENU_ID_DICTIONARY, 9},
    {MENU_ID_REVIEW, 15},
    {MENU_ID_AUDITORY_PROMPTS, 5},
    {MENU_ID_DYNAMIC_ACTIVITY, 9},
    {MENU_ID_CLOCK, 10},
    {MENU_ID_OUTPUT_INFRARED, 11},
    {MENU_ID_CALCULATOR, 0},
    {MENU_ID_OUTPUT_USB, 10},
    {MENU_ID_TEXT_SETTINGS, 6},
    {MENU_ID_YES_NO_BOX, 2},
    {MENU_ID_OK_CANCEL_BOX, 2},
    {MENU_ID_OK_BOX, 1},
    {MENU_ID_BUSY_CANCEL, 1},
    {MENU_ID_MODEM, 10},
    {MENU_ID_PHONE, 26},
    {MENU_ID_TEXT_MESSAGE, 4},
    {MENU_ID_FILE_BROWSER, 20},
    {MENU_ID_FILE_ADVANCED, 3},
    {MENU_ID_FILE_ORGANIZER, 5},
    {MENU_ID_ACCESS_ONE_SWITCH_AUTO, 14},
    {MENU_ID_ACCESS_ONE_SWITCH_STEP, 12},
    {MENU_ID_ACCESS_TWO_SWITCH_STEP, 11},
    {MENU_ID_ACCESS_TWO_SWITCH_HOLD, 12},
    {MENU_ID_ACCESS_TWO_SWITCH_DIRECTED, 11},
    {MENU_ID_ACCESS_JOYSTICK, 12},
    {MENU_ID_ACCESS_POINTER, 14},
    {MENU_ID_ACCESS_TOUCH, 8},
    {MENU_ID_ACCESS_KIND, 5},
    {MENU_ID_ACCESS_METHOD_LIST, 0},
    {MENU_ID_MOUSE_CHOOSER, 0},
    {MENU_ID_MOUSE_CALIBRATION, 7},
    {MENU_ID_SCAN_PATTERN, 13},
    {MENU_ID_BT_PAIRED, 0},
    {MENU_ID_BT_FOUND, 0},
    {MENU_ID_BT_CONNECTED, 0},
    {MENU_ID_BLUETOOTH, 10},
    {MENU_ID_BT_SPEAKER, 9},
    {MENU_ID_BT_SWITCH, 5},
    {MENU_ID_BT_TEST, 12},
    {MENU_ID_BT_PHONE_CONFIG, 9},
    {MENU_ID_IR_PICK, 0},
    {MENU_ID_IR_FUNCTIONS, 9},
    {MENU_ID_IR_SETUP, 7},
    {MENU_ID_IR_ADVANCED, 7},
    {MENU_ID_IR_REMOTE, 0},
    {MENU_ID_SAVE_PAGES, 7},
    {MENU_ID_TRANSFER, 16},
    {MENU_ID_MESSAGE_LIST, 0},
    {MENU_ID_RINGER, 11},
    {MENU_ID_PHONE_TEST, 7},
    {MENU_ID_SAVE_FOLDER, 3},
    {MENU_ID_LOCK_SETTINGS, 10},
    {MENU_ID_TUTOR_ADVANCED, 6},
    {MENU_ID_ICON_NAMING, 8},
    {MENU_ID_MASK_SCREEN, 13},
    {MENU_ID_VOCABULARY_DISPLAY, 4},
    {MENU_ID_VOCABULARY_BUILDER, 7},
    {MENU_ID_VOCABULARY_LISTS, 5},
    {MENU_ID_SETTINGS_SLOTS, 8},
    {MENU_ID_DICE, 3},
    {MENU_ID_ACTIVITY_TOOL, 9},
    {MENU_ID_AREA_COPY, 6},
    {MENU_ID_AREA_COMMANDS, 4},
    {MENU_ID_USER_AREA, 14},
    {MENU_ID_USER_AREA_SIMPLE, 3},
    {MENU_ID_OVERLAY_SIZE, 3},
    {MENU_ID_ADVANCED_COLORS, 0},
    {MENU_ID_KEY_COLOR, 0},
    {MENU_ID_EDIT, 7},
    {MENU_ID_FIND_REPLACE, 8},
    {MENU_ID_NOTEBOOK, 14},
    {MENU_ID_DEBUGGING, 7},
    {MENU_ID_NAME_LIST, 0},
    {MENU_ID_PROMPT_KIND, 3},
    {MENU_ID_KEY_ASSIGN, 14},
    {MENU_ID_DEPENDENT_ICON, 6},
    {MENU_ID_ACTIVITY_COPY, 3},
    {MENU_ID_SHUFFLE, 6},
    {MENU_ID_PAGE_LIST, 0},
    {MENU_ID_PAGE_CHECK_LIST, 0},
    {MENU_ID_NEW_PAGE, 5},
    {MENU_ID_PICTURES, 0},
    {MENU_ID_PAGE_SCENE, 7},
    {MENU_ID_PAGE_SIMPLE, 0},
    {MENU_ID_PAGE_PROMPT_KIND, 3},
    {MENU_ID_SCENE_OPTIONS, 7},
    {MENU_ID_RECORD, 3},
    {MENU_ID_SONG, 1},
    {MENU_ID_PLAYLIST, 13},
    {MENU_ID_MP3, 15},
    {MENU_ID_SPEECH, 8},
    {MENU_ID_INSERT_TOOL, 0},
    {MENU_ID_STORE, 12},
    {MENU_ID_STORE_PARTIAL, 7},
    {MENU_ID_KEY_CHOOSER, 0},
    {MENU_ID_TUTOR_MATCHES, 1},
    {MENU_ID_PREDICTION_COLORS, 7},
    {MENU_ID_PREDICTION_REVIEW, 3},
    {MENU_ID_WORD_PREDICTION, 16},
    {MENU_ID_AREA_CHOICE, 0},
    {MENU_ID_STORE_STEPS, 0},
    {MENU_ID_OVERLAY_LIST, 0},
};

// True for an id of DEVICE_MENUS.
constexpr bool bIsDeviceMenuId(int id) {
    // A plain search from the front, which can also run at compile time, so a constant id can be
    // checked while the program is built.
    for (const SDeviceMenu& menu : DEVICE_MENUS)
        if (menu.id == id) return true;
    // Reached for numbers in the gaps too: 1029 (0x405) lies between two diagnostics ids but has
    // no entry, so it is no menu id.
    return false;
}

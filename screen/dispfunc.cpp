// Volume steps, status panel, on-screen spelling keyboards and the locked-functions texts.
#include "screen/dispfunc.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "base/Settings.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/msgtext.h"
#include "platform/files.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/menu.h"
#include "screen/page.h"

// Keeps two fixed keyboard layouts, steps the two volumes, draws the status panel and reads the
// list of locked functions. keyboard_keys points at the layout in use. Switching changes that
// pointer and the key count, copies the layout into qwerty_table for the key reader and the touch
// test, and then redraws, so the drawn keys and the touched keys stay the same. The volume steps
// share one routine that keeps the range and redraws the bar. RegisterDisplayFunctions connects
// the volume and keyboard codes to these routines.
CToolsTexts tools_texts;
// Points into one of the two static layouts, so nothing here is freed. It is null until
// ResetSpellingKeyboard or SwitchSpellingKeyboard first runs.
const SKeyboardKey* keyboard_keys = nullptr;
int keyboard_key_count = 0;

namespace {

// The distance between key cells: the 70-pixel face plus a gap of 2.
constexpr int KEY_STEP_PX = 72;
// The toolbox's function codes and its message: a stored message each, far below this.
constexpr uint64_t MAX_TOOLS_FILE_BYTES = 64 * 1024;
constexpr int KEY_FACE_WIDTH = 70;
constexpr int KEY_FACE_HEIGHT = 62;
// A slot of vm_bitmaps, not a resource number; LoadVMBitmaps fills slot 9 from resource 150.
constexpr int KEY_FACE_BITMAP = 9;
// The key type of the face (63 x 56 from the cell's corner) the key texts are fitted in.
constexpr int TEXT_KEY_TYPE = 10;
// A resource number, unlike the key face: the picture is read from its file at every draw.
constexpr int STATUS_PANEL_BITMAP = 161;

// A key without its place; AddRow and AddPlacedRow add the position when they build the
// SKeyboardKey.
struct SRowKey {
    uint8_t character;
    uint8_t second;
    uint8_t code;
};

constexpr SRowKey Fn(int code) {
    return {FUNC_MARK, 0, uint8_t(code)};
}
// The casts keep codes above 127, such as 0xE0, as plain bytes; brace initialisation would refuse
// the narrowing from int.
constexpr SRowKey K(int character, int second = 0) {
    return {uint8_t(character), uint8_t(second), 0};
}

// Appends a row of keys 72 pixels apart from x.
void AddRow(std::vector<SKeyboardKey>& keys, int y, int x, std::initializer_list<SRowKey> row) {
    // With x = 5 an eleven-key row ends with a cell at 5 + 10 * 72 = 725.
    for (const SRowKey& key : row) {
        keys.push_back({uint16_t(x), uint16_t(y), key.character, key.second, key.code});
        x += KEY_STEP_PX;
    }
}

// Appends keys at the given x positions.
void AddPlacedRow(std::vector<SKeyboardKey>& keys, int y, std::initializer_list<int> xs,
                  std::initializer_list<SRowKey> row) {
    // The loop is bounded by the row alone, so xs must hold at least as many positions as the row
    // has keys.
    auto x = xs.begin();
    for (const SRowKey& key : row)
        keys.push_back({uint16_t(*x++), uint16_t(y), key.character, key.second, key.code});
}

// The order of the keys here is their index in qwerty_table. Rows are 65 pixels apart, and the two
// letter rows at 29 and 53 are each shifted 24 pixels, a third of a key step. The rows add up to
// 72 keys, which must agree with NORMAL_KEYBOARD_KEYS.
std::vector<SKeyboardKey> BuildNormalKeyboard() {
    std::vector<SKeyboardKey> keys;
    AddRow(
        keys, 146, 5,
        {Fn(58), Fn(82), Fn(93), Fn(80), Fn(115), Fn(157), K('-', '_'), K('=', '+'), Fn(3), Fn(51), Fn(50)});
    AddRow(keys, 211, 5,
           {K('`', '~'), K('\'', '"'), K('\\', '|'), Fn(208), Fn(209), Fn(155), K('[', '{'), K(']', '}'),
            Fn(52), Fn(54), Fn(53)});
    AddRow(keys, 276, 5,
           {K('1', '!'), K('2', '@'), K('3', '#'), K('4', '$'), K('5', '%'), K('6', '^'), K('7', '&'),
            K('8', '*'), K('9', '('), K('0', ')'), Fn(55)});
    AddRow(keys, 341, 29, {K('q'), K('w'), K('e'), K('r'), K('t'), K('y'), K('u'), K('i'), K('o'), K('p')});
    AddRow(keys, 406, 53,
           {K('a'), K('s'), K('d'), K('f'), K('g'), K('h'), K('j'), K('k'), K('l'), K(';', ':')});
    AddRow(keys, 471, 5,
           {Fn(137), K('z'), K('x'), K('c'), K('v'), K('b'), K('n'), K('m'), K(',', '<'), K('.', '>'),
            K('/', '?')});
    // Positions 293 and 365 are neighbouring cells that both give a space, so the space bar is two
    // keys.
    AddPlacedRow(keys, 536, {5, 77, 293, 365, 509, 581, 653, 725},
                 {Fn(130), Fn(131), K(' '), K(' '), K('\r'), Fn(133), Fn(112), Fn(45)});
    return keys;
}

// Character codes are written as byte values because they lie outside ASCII. Function keys found
// on both keyboards keep the same place, for example Fn(137) at 5, 471. The rows add up to 59
// keys, as EXTENDED_KEYBOARD_KEYS says.
std::vector<SKeyboardKey> BuildExtendedKeyboard() {
    std::vector<SKeyboardKey> keys;
    AddPlacedRow(keys, 146, {581, 653, 725}, {Fn(4), Fn(51), Fn(50)});
    AddRow(keys, 211, 5,
           {K(0xE0), K(0xE1), K(0xE2), K(0xE3), K(0xE4), K(0xE5), K(0xE6), K(0xE7), Fn(52), Fn(54), Fn(53)});
    AddRow(
        keys, 276, 5,
        {K(0xE8), K(0xE9), K(0xEA), K(0xEB), K(0xEC), K(0xED), K(0xEE), K(0xEF), K(0xF1), K(0xF2), Fn(55)});
    AddRow(
        keys, 341, 5,
        {K(0xF3), K(0xF4), K(0xF5), K(0xF6), K(0xF8), K(0xF9), K(0xFA), K(0xFB), K(0xFC), K(0x9C), K(0xDF)});
    AddRow(
        keys, 406, 5,
        {K(0x87), K(0x9A), K(0x89), K(0xB3), K(0xB1), K(0xB0), K(0x85), K(0xA1), K(0xBF), K(0xA2), K(0xA3)});
    AddRow(keys, 471, 5, {Fn(137), K(0x80), K(0xB7), K(0xBC), K(0xBD)});
    AddPlacedRow(keys, 536, {5, 77, 293, 365, 581, 653, 725},
                 {Fn(130), Fn(131), K(' '), K(' '), Fn(133), Fn(112), Fn(45)});
    return keys;
}

// Built on first use and not changed afterwards, so the pointer that keyboard_keys takes from it
// stays valid. bExtendedKeyboardShown relies on that fixed address too.
const std::vector<SKeyboardKey>& NormalKeyboard() {
    static const std::vector<SKeyboardKey> keys = BuildNormalKeyboard();
    return keys;
}

const std::vector<SKeyboardKey>& ExtendedKeyboard() {
    static const std::vector<SKeyboardKey> keys = BuildExtendedKeyboard();
    return keys;
}

// With bExecute 0 it answers 1 and touches nothing. The setting's real type must be CIntSetting,
// since the cast is unchecked.
int StepVolume(CSetting& setting, int value, int step, void (*redraw)(), int bExecute) {
    if (!bExecute) return 1;
    const int stepped = value + step;
    // A step out of 0..20 is dropped: at 20 a step up gives 21 and the volume stays 20. The redraw
    // reads the setting again, so it has to follow the store.
    if (stepped >= 0 && stepped <= 20) static_cast<CIntSetting&>(setting).SetClamped(stepped);
    redraw();
    return 1;
}

// The text of a function key: its name with each hyphen as a line break.
std::string FunctionKeyText(int code) {
    // Works on a copy, so the function table's own name keeps its hyphens.
    std::string text = GetFunctionName(code);
    for (char& c : text)
        if (c == '-') c = '\n';
    return text;
}

// Function keys and the space, return and escape keys get words in a text box. Other keys get one
// large character in the middle and, where there is one, a small character in the corner.
void DrawKeyboardKeyText(const SKeyboardKey& key) {
    const int x = key.x;
    const int y = key.y;
    const char* box_text = key.character == FUNC_MARK ? nullptr
                           : key.character == ' '     ? "<SPACE>"
                           : key.character == '\r'    ? "RETURN"
                           : key.character == 27      ? "ESC"
                                                      : "";
    // box_text is null for a function key, so the FUNC_MARK test must come first.
    if (key.character == FUNC_MARK || box_text[0]) {
        const std::string text = key.character == FUNC_MARK ? FunctionKeyText(key.code) : box_text;
        // A device text box on the face: a word too wide for it takes a smaller font, and is broken between
        // lines only when no font keeps it whole ("DELETE CHARACTER"), never cut off at its sides.
        DrawTextBox(x, y, TEXT_KEY_TYPE, text.c_str(), 1, 0, 0);
        return;
    }
    const char big[2] = {char(key.character), 0};
    // Centres a 15 x 25 character on the 63 x 56 face, at x + 25 and y + 15.
    DrawDeviceText(x + (63 - 15) / 2 + 1, y + (56 - 25) / 2, 0xFFFFFF, 0, 1, big);
    int corner = key.second;
    // A key without a second character shows its capital: 'q' gets a small 'Q', while '1' already
    // has '!'. A character that is its own capital gets no corner text.
    if (corner == 0 && ToUpperChar(key.character) != key.character) corner = ToUpperChar(key.character);
    if (corner == 0) return;
    const char small[2] = {char(corner), 0};
    DrawDeviceText(x + 8, y + 6, 0xFFFFFF, 0, 0, small);
}

}  // namespace

int SpeakerVolumeUp(int bExecute) {
    return StepVolume(status.Volume, status.Volume, 1, DrawVolumeBar, bExecute);
}
int SpeakerVolumeDown(int bExecute) {
    return StepVolume(status.Volume, status.Volume, -1, DrawVolumeBar, bExecute);
}
int EarVolumeUp(int bExecute) {
    return StepVolume(status.EarVolume, status.EarVolume, 1, DrawEarVolumeBar, bExecute);
}
int EarVolumeDown(int bExecute) {
    return StepVolume(status.EarVolume, status.EarVolume, -1, DrawEarVolumeBar, bExecute);
}

void DrawStatusPanel() {
    // The picture goes first, because the labels, the lamps and the mark all lie inside its area
    // and would be covered by it.
    DrawResourceBitmap(389, 69, 410, 70, STATUS_PANEL_BITMAP, 0, 0);
    DrawSmallTextRightAligned(674, 76, "Caps Lock", 11);
    DrawSmallTextRightAligned(674, 91, "Ctrl", 11);
    DrawSmallTextRightAligned(674, 106, "Output", 11);
    DrawSmallTextRightAligned(674, 121, "Speech", 11);
    DrawIndicatorLamps();
    DrawStatusPanelMark();
}

namespace {

// The key reader and the touch test take the keys of the keyboard now current from the QWERTY table.
void LoadQwertyTable() {
    // Clearing first removes keys of a longer layout: going from 72 keys to 59 would otherwise
    // leave 13 old entries that still answer to touch.
    std::memset(qwerty_table, 0, sizeof qwerty_table);
    for (int i = 0; i < keyboard_key_count && i < N_QWRTY_KEYS; ++i) {
        const SKeyboardKey& key = keyboard_keys[i];
        uint8_t* entry = qwerty_table[i];
        // Positions are stored low byte first: x = 725 (0x2D5) becomes 0xD5, 0x02.
        entry[0] = uint8_t(key.x & 0xFF);
        entry[1] = uint8_t(key.x >> 8);
        entry[2] = uint8_t(key.y & 0xFF);
        entry[3] = uint8_t(key.y >> 8);
        entry[4] = key.character;
        // The last byte has two meanings, told apart by FUNC_MARK in the byte before it.
        entry[5] = key.character == FUNC_MARK ? key.code : key.second;
    }
}

}  // namespace

// Compares addresses, not contents; before any keyboard is set the pointer is null and the answer
// is 0.
int bExtendedKeyboardShown() {
    return keyboard_keys == ExtendedKeyboard().data() ? 1 : 0;
}

void ResetSpellingKeyboard() {
    // Pointer, count and table have to change together, or the keys drawn and the keys touched
    // would differ.
    keyboard_keys = NormalKeyboard().data();
    keyboard_key_count = int(NormalKeyboard().size());
    LoadQwertyTable();
}

int SwitchSpellingKeyboard() {
    // With no keyboard set yet the normal one counts as current, so the first switch goes to the
    // extended characters.
    if (keyboard_keys == nullptr || !bExtendedKeyboardShown()) {
        keyboard_keys = ExtendedKeyboard().data();
        keyboard_key_count = int(ExtendedKeyboard().size());
        LoadQwertyTable();
    } else {
        ResetSpellingKeyboard();
    }
    DrawSpellingKeyboard();
    return 1;
}

void DrawSpellingKeyboard() {
    if (!keyboard_keys) ResetSpellingKeyboard();
    // The argument 0 leaves the message window as it is and clears only the area below it.
    ClearScreenAreas(0);
    for (int i = 0; i < keyboard_key_count; ++i) {
        const SKeyboardKey& key = keyboard_keys[i];
        DrawVMBitmap(key.x, key.y, KEY_FACE_WIDTH, KEY_FACE_HEIGHT, KEY_FACE_BITMAP, 0);
        DrawKeyboardKeyText(key);
    }
}

void CToolsTexts::Load() {
    // Both texts are dropped first, so a failed read leaves none rather than those of an earlier
    // load. Without Tools.def the message is not even looked for.
    m_codes.reset();
    m_message.reset();
    std::string codes;
    if (!plat::ReadWholeFile("Voc\\Default\\Tools.def", codes, MAX_TOOLS_FILE_BYTES)) return;
    // The codes end at the first zero byte; without one, find gives npos and the whole file is
    // kept.
    m_codes = codes.substr(0, codes.find('\0'));
    std::string message;
    if (!plat::ReadWholeFile("Voc\\Default\\Tools.txt", message, MAX_TOOLS_FILE_BYTES)) return;
    message = message.substr(0, message.find('\0'));
    // Cuts line ends at the end only, so breaks inside the message stay. A message of nothing but
    // line ends becomes an empty text, which is still not null.
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n'))
        message.pop_back();
    m_message = message;
}

int bIsFunctionLocked(int code) {
    const char* codes = tools_texts.GetToolCodes();
    // Code 0 is excluded because strchr would find the terminating zero and report it as locked.
    // strchr compares as char, so codes from 128 to 255 match their bytes as well.
    return codes && code > 0 && std::strchr(codes, code) != nullptr ? 1 : 0;
}

namespace {

int RunVolumeStep(int code, int bExecute) {
    switch (code) {
        case FN_EAR_VOLUME_DOWN:
            return EarVolumeDown(bExecute);
        case FN_EAR_VOLUME_UP:
            return EarVolumeUp(bExecute);
        case FN_SPEAKER_VOLUME_DOWN:
            return SpeakerVolumeDown(bExecute);
        default:
            return SpeakerVolumeUp(bExecute);
    }
}

// Both keyboard codes are one toggle: the keyboard that comes next depends on the one shown, not
// on the code.
int RunSpellingKeyboard(int, int) {
    return SwitchSpellingKeyboard();
}

}  // namespace

void RegisterDisplayFunctions() {
    // RunVolumeStep takes a code it doesn't name for speaker volume up, so a code added here needs
    // its own case there.
    for (const int code :
         {FN_EAR_VOLUME_DOWN, FN_EAR_VOLUME_UP, FN_SPEAKER_VOLUME_DOWN, FN_SPEAKER_VOLUME_UP})
        RegisterFunctionHandler(code, RunVolumeStep);
    RegisterFunctionHandler(FN_EXT_CHARS, RunSpellingKeyboard);
    RegisterFunctionHandler(FN_QWERTY, RunSpellingKeyboard);
}

// The text form of a function item's parameter, and the stored item back from it.
#include "vocab/fnrefs.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "base/crt.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "screen/keytable.h"
#include "screen/store.h"
#include "speech/mp3player.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/orvndl.h"

namespace {

constexpr int MAX_DICE_COUNT = 6;
constexpr int MAX_MOUSE_GO_SPEED = 10;
constexpr char FIRST_SONG = '@';            // SING's parameter byte of song 0
constexpr int SONG_NOT_FOUND = SONG_COUNT;  // a song index that sings nothing
constexpr int IR_DEVICE_NOT_FOUND = 16;     // the argument bytes of an unknown infrared device
constexpr int IR_FUNCTION_NOT_FOUND = 32;
constexpr uint8_t IR_DEVICE_NAME_KEY = 0xFE;  // IR_AREA: {0xFE, device} holds the device's name

bool bSameName(std::string_view a, const char* b) {
    return a.size() == std::strlen(b) && StrNCmpNoCase(std::string(a).c_str(), b, unsigned(a.size())) == 0;
}

std::string Parenthesised(const std::string& text) {
    return "(" + text + ")";
}

std::string ByteItem(int code, int value) {
    return {char(FUNC_MARK_ARG1), char(code), char(value)};
}

std::string TwoByteItem(int code, int first, int second) {
    return {char(FUNC_MARK_ARG2), char(code), char(first), char(second)};
}

// The argument split at each comma in turn (names may hold commas themselves): the first pair that
// both parts are taken from.
template <typename Take>
bool bTakeNamePair(const std::string& argument, Take take) {
    for (size_t comma = argument.find(','); comma != std::string::npos; comma = argument.find(',', comma + 1))
        if (take(std::string_view(argument).substr(0, comma), std::string_view(argument).substr(comma + 1)))
            return true;
    return false;
}

// Digits only, few enough for atoi.
bool bIsWholeNumber(std::string_view text) {
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ---- Songs ----

std::string SongText(int parameter) {
    const int song = parameter - FIRST_SONG;
    return song >= 0 && song < SONG_COUNT ? builtin_songs[song].title : std::to_string(song);
}

std::string SongItem(const std::string& argument) {
    int song = 0;
    while (song < SONG_COUNT && !bSameName(argument, builtin_songs[song].title))
        ++song;
    return ByteItem(FN_SING, FIRST_SONG + song);  // SONG_NOT_FOUND when no title matched
}
static_assert(SONG_NOT_FOUND == SONG_COUNT);

// ---- Infrared devices and their functions (database area 4) ----

// The name that a record of IR_AREA begins with; nullopt without the record.
std::optional<std::string> IrName(int a, int b) {
    const char key[2] = {char(a), char(b)};
    SDbRecordCopy copy;
    if (!FetchDbRecordCopy(IR_AREA, key, 2, &copy)) return std::nullopt;
    return std::string(copy.message.c_str());
}

// The id under prefix (2-byte keys {prefix, id}) whose record names name; -1 when none.
int FindIrId(int prefix, std::string_view name) {
    for (const std::string& key : FindDbKeysWithPrefix(IR_AREA, std::string(1, char(prefix)))) {
        if (key.size() != 2) continue;
        const std::optional<std::string> found = IrName(prefix, uint8_t(key[1]));
        if (found && bSameName(name, found->c_str())) return uint8_t(key[1]);
    }
    return -1;
}

std::string IrText(int deviceByte, int functionByte) {
    const std::optional<std::string> device = IrName(IR_DEVICE_NAME_KEY, deviceByte - 1);
    if (!device) return TXT[TXT_DELETED_DEVICE];
    return *device + "," + IrName(deviceByte - 1, functionByte - 1).value_or("");
}

std::string IrItem(const std::string& argument) {
    int device_byte = IR_DEVICE_NOT_FOUND;
    int function_byte = IR_FUNCTION_NOT_FOUND;
    bTakeNamePair(argument, [&](std::string_view device_name, std::string_view function_name) {
        const int device = FindIrId(IR_DEVICE_NAME_KEY, device_name);
        if (device < 0) return false;
        const int function = FindIrId(device, function_name);
        device_byte = device + 1;
        function_byte = function < 0 ? IR_FUNCTION_NOT_FOUND : function + 1;
        return function >= 0;
    });
    return TwoByteItem(FN_IR, device_byte, function_byte);
}

// ---- Mouse functions ----

// The choice (1-based) of a mouse code that name labels; 0 when none does.
int FindMouseChoice(int code, std::string_view name) {
    for (int n = 1; n <= MouseArgumentCount(code); ++n)
        if (bSameName(name, MouseArgumentName(code, n).c_str())) return n;
    return 0;
}

std::string MouseGoItem(const std::string& argument) {
    const size_t comma = argument.rfind(',');
    if (comma == std::string::npos) return "";
    const int direction = FindMouseChoice(FN_MOUSE_GO, std::string_view(argument).substr(0, comma));
    const std::string_view count = std::string_view(argument).substr(comma + 1);
    if (direction == 0 || !bIsWholeNumber(count)) return "";
    const int speed = std::clamp(std::atoi(std::string(count).c_str()), 1, MAX_MOUSE_GO_SPEED);
    return TwoByteItem(FN_MOUSE_GO, direction, speed);
}

// ---- Theme icons ----

std::string KeyNameOfIcon(int icon) {
    const uint8_t location = key_index_map[icon];
    if (location == NO_ICON_LOCATION) return "";
    const std::string name = static_cast<const char*>(key_table[location].IconName);
    return name.empty() ? std::string(static_cast<const char*>(key_table[location].IconFile)) : name;
}

// The core icons that name calls itself.
std::vector<int> IconsNamed(std::string_view name) {
    std::vector<int> icons;
    for (int icon = 0; icon < NUM_ICON_CODES; ++icon)
        if (bSameName(name, KeyNameOfIcon(icon).c_str())) icons.push_back(icon);
    return icons;
}

// A theme icon by its name when that names it alone, else by its number.
std::string ThemeIconText(int parameter) {
    const int icon = parameter - THEME_PARAMETER_OFFSET;
    if (icon < 0 || icon >= NUM_ICON_CODES) return std::to_string(icon);
    const std::string name = KeyNameOfIcon(icon);
    const bool named = !name.empty() && !bIsWholeNumber(name) && IconsNamed(name).size() == 1;
    return named ? name : std::to_string(icon);
}

// The parameter byte of a theme icon given by name or number; -1 when it names none.
int ThemeIconParameter(std::string_view text) {
    const std::vector<int> named = IconsNamed(text);
    if (!named.empty()) return named.front() + THEME_PARAMETER_OFFSET;
    if (!bIsWholeNumber(text)) return -1;
    const int icon = std::atoi(std::string(text).c_str());
    return icon < NUM_ICON_CODES ? icon + THEME_PARAMETER_OFFSET : -1;
}

std::string ThemeItem(int code, const std::string& argument) {
    if (code == FN_SET_1_ICON_THEME) {
        const int icon = ThemeIconParameter(argument);
        return icon < 0 ? "" : ByteItem(code, icon);
    }
    std::string item;
    bTakeNamePair(argument, [&](std::string_view first, std::string_view second) {
        const int a = ThemeIconParameter(first);
        const int b = ThemeIconParameter(second);
        if (a >= 0 && b >= 0) item = TwoByteItem(code, a, b);
        return !item.empty();
    });
    return item;
}

// ---- Key positions ----

// "2,3" as typed, or "Row2,Col3" as the item is shown: the first two numbers.
std::string ActivateKeyItem(const std::string& argument) {
    const size_t row_at = std::min(argument.find_first_of("0123456789"), argument.size());
    const size_t gap = argument.find_first_not_of("0123456789", row_at);
    const size_t column_at = gap == std::string::npos ? gap : argument.find_first_of("0123456789", gap);
    const int row = std::atoi(argument.c_str() + row_at);
    const int column = column_at == std::string::npos ? 0 : std::atoi(argument.c_str() + column_at);
    return ByteItem(FN_ACTIVATE_KEY, ((row - 1) << 4) + column);
}

std::string SwitchUserAreaItem(const std::string& argument) {
    const bool by_number = argument.size() == 1 && argument[0] >= '1' && argument[0] <= '0' + NUM_USER_AREAS;
    if (by_number) return ByteItem(FN_SWITCH_USER_AREA, argument[0] - '0');
    // The area named: SWITCH-USER-AREA by name carries the same function name.
    return TextArgumentItem(FN_SWITCH_USER_AREA_BY_NAME, argument.c_str());
}

}  // namespace

std::string FunctionParameterText(int code) {
    const int p0 = uint8_t(fn_par[0]);
    const int p1 = uint8_t(fn_par[1]);
    char text[32];
    switch (code) {
        case FN_ROLL_DICE:
        case FN_OUTPUT_MACRO:
        case FN_SWITCH_USER_AREA:
            return Parenthesised(std::to_string(p0));
        case FN_SMART_PUNCT_UATION:
            return Parenthesised(std::string(1, char(p0)));
        case FN_ACTIVATE_KEY:  // the key's location + 1, shown with row and column counted from 1
            std::snprintf(text, sizeof text, "Row%d,Col%d", ((p0 - 1) >> 4) + 1, ((p0 - 1) & 15) + 1);
            return Parenthesised(text);
        case FN_IR:
            return Parenthesised(IrText(p0, p1));
        case FN_SING:
            return Parenthesised(SongText(p0));
        case FN_MOUSE_MOVE:
        case FN_MOUSE_SET:
        case FN_MOUSE_BUTTON:
            return Parenthesised(MouseArgumentName(code, p0));
        case FN_MOUSE_GO:
            return Parenthesised(MouseArgumentName(code, p0) + "," + std::to_string(p1));
        case FN_SET_1_ICON_THEME:
            return Parenthesised(ThemeIconText(p0));
        case FN_SET_2_ICON_THEME:
            return Parenthesised(ThemeIconText(p0) + "," + ThemeIconText(p1));
        default:
            return bTakesTextArg(code) ? Parenthesised(fn_str) : "";
    }
}

std::string StoredFunctionItem(int code, const std::string& argument) {
    const int number = std::atoi(argument.c_str());
    switch (code) {
        case FN_ROLL_DICE:
            return ByteItem(code, std::clamp(number, 1, MAX_DICE_COUNT));
        case FN_OUTPUT_MACRO:
            return ByteItem(code, std::clamp(number, 1, OUTPUT_MACROS));
        case FN_SWITCH_USER_AREA:
            return SwitchUserAreaItem(argument);
        case FN_ACTIVATE_KEY:
            return ActivateKeyItem(argument);
        case FN_SMART_PUNCT_UATION:  // one of the marks its chooser offers
            if (argument.size() != 1 || !std::strchr(SMART_PUNCTUATION_MARKS, argument[0])) return "";
            return ByteItem(code, argument[0]);
        case FN_SING:
            return SongItem(argument);
        case FN_IR:
            return IrItem(argument);
        case FN_MOUSE_MOVE:
        case FN_MOUSE_SET:
        case FN_MOUSE_BUTTON: {
            const int choice = FindMouseChoice(code, argument);
            return choice == 0 ? "" : ByteItem(code, choice);
        }
        case FN_MOUSE_GO:
            return MouseGoItem(argument);
        case FN_SET_1_ICON_THEME:
        case FN_SET_2_ICON_THEME:
            return ThemeItem(code, argument);
        default:
            if (bTakesTextArg(code)) return TextArgumentItem(code, argument.c_str());
            return {char(FUNC_MARK), char(code)};
    }
}

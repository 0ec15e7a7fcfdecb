// The calculator: its arithmetic on two number texts, its key tables and its display.
#include "menus/calc.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "runtime/globals.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "speech/speech.h"

namespace {

// Limits entry_pos, which starts at 1 behind the sign position. An entry thus holds up to 15
// characters after its sign, the decimal point counted among them.
constexpr int MAX_ENTRY_DIGITS = 15;
constexpr int RESULT_DIGITS = 16;
// Results longer than this (the sign position included) are rounded to it.
constexpr size_t ROUNDED_LENGTH = 15;
constexpr int CALC_KEY_FACE = 1;
constexpr int MODE_KEY_FACE = 8;
constexpr const char* EMPTY = " 0";
constexpr long double CALC_PI = 3.141592653L;

// The calculator's state: the accumulator and the entry, each a sign position and then the number.
struct SCalculator {
    // The accumulator is the left operand and receives the results of two-operand operators. The
    // entry is the right operand and receives the results of the one-operand keys.
    std::string calc_accumulator = EMPTY;
    std::string calc_entry = EMPTY;
    // The text last displayed, which may equal the entry, the accumulator or both. The sign key,
    // OK and CalculatorShownText work from it.
    std::string shown = EMPTY;
    int entry_pos = 1;  // the next character of the entry; 1: nothing typed
    bool decimal = false;
    // The sign of the number being typed or about to be typed. The sign key may set it before the
    // first digit, and NewNumber then starts the entry with '-'.
    bool negative = false;
    // True after the equals key until another operation or a new number begins. While it is set,
    // the number on display is the accumulator's.
    bool result_shown = false;
    // Stays set after the equals key, so pressing that key again repeats the operation.
    char calc_pending_op = 'n';  // the pending two-operand operator; 'n': none
};
SCalculator calculator;
// Set by the mode key and read by the loop in RunCalculator, which then opens the other form
// instead of returning.
bool restart_calculator = false;

// Digits have no name here and give null; CalculatorPress speaks them itself.
const char* SpokenName(char op) {
    switch (op) {
        case '.':
            return "decimal point ";
        case '+':
            return "plus";
        case '-':
            return "minus";
        case '*':
            return "times ";
        case '/':
            return "divided by ";
        case '=':
            return "equals";
        case '%':
            return "percent";
        case 'X':
            return "reciprocal";
        case '^':
            return "raised to";
        case '!':
            return "factorial";
        case 'e':
            return "exponential";
        case 'l':
            return "natural log";
        case 'o':
            return "log";
        case 'p':
            return "pi";
        case 's':
            return "sine";
        case 'c':
            return "cosine";
        case 't':
            return "tangent";
        case 'S':
            return "SQUARE ROOT";
        default:
            return nullptr;
    }
}

void SpeakIfSpeechOn(const std::string& text) {
    if (status.SpeechOn) SpeakText(text.c_str());
}

// Drops the blank that stands for a plus sign and keeps a minus: " 12" becomes "12", while "-12"
// stays as it is.
std::string Unsigned(const std::string& text) {
    return !text.empty() && text[0] == ' ' ? text.substr(1) : text;
}

void ShowCalculatorDisplay(const std::string& text) {
    // Stored even when no menu is open, so key presses work without a screen and the text can
    // still be read back.
    calculator.shown = text;
    if (!in_menu) return;
    FillScreenRect(200, 9, 774, 58, 0xDDDDDD);
    // Right-aligned at 30 pixels a character: " 12" has three characters and starts at x = 775 -
    // 90 = 685.
    DrawDeviceText(775 - 30 * int(text.size()), 9, 0x000000, 0xDDDDDD, 2, text.c_str());
}

// Leaves both number texts, the pending operator and entry_pos alone. A caller that ends an entry
// sets entry_pos to 1 itself.
void ClearFlags() {
    calculator.decimal = false;
    calculator.negative = false;
    calculator.result_shown = false;
}

// Does not touch the shown text, so the caller has to display or reset it afterwards.
void AllClear() {
    calculator.calc_accumulator = EMPTY;
    calculator.calc_entry = EMPTY;
    calculator.calc_pending_op = 'n';
    calculator.entry_pos = 1;
    ClearFlags();
}

// strtold skips the blank of the sign position. A text that holds no number, such as the error
// text, counts as 0.
long double Number(const std::string& text) {
    return std::strtold(text.c_str(), nullptr);
}

// value into its text: a blank before a number that is not negative, 16 digits, rounded to 15 characters.
std::string ResultText(long double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%.*Lg", value < 0 ? "" : " ", RESULT_DIGITS, value);
    // Keeps the flag in step with the result's sign, so that the sign key pressed after equals
    // flips the sign actually on display.
    calculator.negative = value < 0;
    return RoundCalculatorText(text);
}

// 0 and 1 both give 1. The caller admits values below 13, so the largest product is 12! =
// 479001600.
long double Factorial(int n) {
    long double product = 1;
    for (int i = 2; i <= n; ++i)
        product *= i;
    return product;
}

// Applies op; 0 on a mathematical error (both texts are then reset and the target reads "-ERROR-").
bool EvaluateCalculator(char op) {
    // With no operator pending there is nothing to compute, which counts as success and leaves
    // both texts as they are.
    if (op == 'n') return true;
    const long double a = Number(calculator.calc_accumulator);
    const long double g = Number(calculator.calc_entry);
    // Two-operand results go to the accumulator and the others to the entry, so a function can be
    // applied to the right operand while an operator waits. For 9 + 16 S = the root turns the
    // entry into 4 and the sum is 13.
    const bool into_accumulator = std::strchr("+-*/^", op) != nullptr;
    long double result = 0;
    bool error = false;
    switch (op) {
        case '+':
            result = a + g;
            break;
        case '-':
            result = a - g;
            break;
        case '*':
            result = a * g;
            break;
        case '/':
            error = g == 0;
            if (!error) result = a / g;
            break;
        case '^':
            error = a == 0 && g < 0;
            if (!error) result = std::pow(a, g);
            break;
        case '%':
            // A percentage of the accumulator, not a plain division by 100. In 200 + 10 % the
            // entry becomes 20, and equals then gives 220.
            result = g * 0.01L * a;
            break;
        case '!':
            // Whole numbers from 0 to 12 are accepted. The test for a point works on the text, so
            // an entry of "5." is an error too.
            error = g < 0 || g >= 13 || calculator.calc_entry.find('.') != std::string::npos;
            if (!error) result = Factorial(int(g));
            break;
        case 'X':
            error = g == 0;
            if (!error) result = 1 / g;
            break;
        case 'S':
            error = g < 0;
            if (!error) result = std::sqrt(g);
            break;
        case 'e':
            result = std::exp(g);
            break;
        case 'l':
            error = g <= 0;
            if (!error) result = std::log(g);
            break;
        case 'o':
            error = g <= 0;
            if (!error) result = std::log10(g);
            break;
        case 's':
            // The trigonometric functions take the entry in radians.
            result = std::sin(g);
            break;
        case 'c':
            result = std::cos(g);
            break;
        case 't':
            result = std::tan(g);
            break;
        case 'p':
            // Replaces the entry, whatever was typed there.
            result = CALC_PI;
            break;
        default:
            return true;
    }
    // A result that is no number (a negative base to a broken power) is an error as well.
    if (error || std::isinf(result) || std::isnan(result)) {
        // Has to come before the error text is stored, as it resets both texts. It also drops the
        // pending operator, so the failed calculation cannot be continued.
        AllClear();
        (into_accumulator ? calculator.calc_accumulator : calculator.calc_entry) = TXT[TXT_ERROR];
        return false;
    }
    (into_accumulator ? calculator.calc_accumulator : calculator.calc_entry) = ResultText(result);
    return true;
}

void NewNumber() {
    calculator.calc_entry = calculator.negative ? "-0" : EMPTY;
    // After equals, a new number starts a new calculation, so the old result and its operator are
    // dropped. After an operator key the flag is clear, and the accumulator stays as the left
    // operand.
    if (calculator.result_shown) {
        calculator.calc_accumulator = EMPTY;
        calculator.calc_pending_op = 'n';
    }
    calculator.result_shown = false;
}

void TypeDigit(char digit) {
    if (calculator.entry_pos > MAX_ENTRY_DIGITS) return;
    if (calculator.entry_pos == 1) NewNumber();
    // Cutting at entry_pos removes the placeholder zero with the first digit: " 0" is cut to " "
    // and becomes " 7". The next digit is then appended to give " 73".
    calculator.calc_entry = calculator.calc_entry.substr(0, size_t(calculator.entry_pos)) + digit;
    ++calculator.entry_pos;
    ShowCalculatorDisplay(calculator.calc_entry);
}

void TypePoint() {
    // One point per number, and none in the last position, so at least one digit can still follow
    // it.
    if (calculator.decimal || calculator.entry_pos > MAX_ENTRY_DIGITS - 1) return;
    if (calculator.entry_pos == 1) {
        NewNumber();
        // A point typed first gets a zero in front: the entry becomes " 0." or "-0.", with
        // entry_pos at 3.
        calculator.calc_entry = calculator.calc_entry.substr(0, 1) + '0';
        calculator.entry_pos = 2;
    }
    calculator.calc_entry = calculator.calc_entry.substr(0, size_t(calculator.entry_pos)) + '.';
    ++calculator.entry_pos;
    calculator.decimal = true;
    ShowCalculatorDisplay(calculator.calc_entry);
}

void TwoOperandKey(char op) {
    // An operator is already waiting, so it is applied first. Calculation runs strictly left to
    // right without precedence: 2 + 3 * 4 = gives 20, as the times key has already made 5 of the
    // sum.
    if (!calculator.result_shown && calculator.calc_pending_op != 'n') {
        if (EvaluateCalculator(calculator.calc_pending_op)) {
            SpeakIfSpeechOn("equals");
            SpeakIfSpeechOn(Unsigned(calculator.calc_accumulator));
        }
    } else if (calculator.result_shown && calculator.calc_pending_op != 'n') {
        // After equals, the result is the left operand of the new operator. It is copied to the
        // entry too, so equals pressed right after the operator uses it twice: 2 + 3 = * = gives
        // 25.
        calculator.calc_entry = calculator.calc_accumulator;
    } else {
        calculator.calc_accumulator = calculator.calc_entry;
    }
    // After an error no operator may stay pending, or the next number would be combined with the
    // error text read as 0.
    calculator.calc_pending_op = calculator.calc_accumulator == TXT[TXT_ERROR] ? 'n' : op;
    ShowCalculatorDisplay(calculator.calc_accumulator);
    // Clearing result_shown here matters: NewNumber would otherwise wipe the accumulator when the
    // right operand is typed.
    ClearFlags();
    calculator.entry_pos = 1;
}

void UnaryKey(char op) {
    // After equals, the number on display is in the accumulator, so it is moved to where the
    // one-operand functions read it: 4 + 5 = S gives 3.
    if (calculator.result_shown) calculator.calc_entry = calculator.calc_accumulator;
    // The outcome needs no test, because on an error the entry already holds the error text that
    // is shown and spoken next.
    EvaluateCalculator(op);
    ShowCalculatorDisplay(calculator.calc_entry);
    SpeakIfSpeechOn("equals");
    SpeakIfSpeechOn(Unsigned(calculator.calc_entry));
    ClearFlags();
    calculator.entry_pos = 1;
}

void EqualsKey() {
    const std::string entry = calculator.calc_entry;
    // The right operand is kept for a repeated equals: 2 + 3 = gives 5, and another = gives 8.
    // After an error the entry stays reset.
    if (EvaluateCalculator(calculator.calc_pending_op)) calculator.calc_entry = entry;
    ShowCalculatorDisplay(calculator.calc_accumulator);
    SpeakIfSpeechOn(Unsigned(calculator.calc_accumulator));
    calculator.result_shown = true;
    calculator.entry_pos = 1;
}

void SignKey() {
    calculator.negative = !calculator.negative;
    SpeakIfSpeechOn(calculator.negative ? "negative" : "positive");
    std::string shown = calculator.shown.empty() ? EMPTY : calculator.shown;
    // Both number texts carry a sign position, so changing the sign replaces one character and the
    // length stays the same. The error text is left unchanged.
    if (shown != TXT[TXT_ERROR]) shown[0] = calculator.negative ? '-' : ' ';
    // The change is written back to whichever operand is on display, or to both if they hold the
    // same text. The comparisons need the old shown text, so the display is updated last.
    if (calculator.shown == calculator.calc_entry) calculator.calc_entry = shown;
    if (calculator.shown == calculator.calc_accumulator) calculator.calc_accumulator = shown;
    ShowCalculatorDisplay(shown);
}

void DeleteCharacter() {
    // Nothing is being typed at position 1, so results cannot be shortened with this key.
    if (calculator.entry_pos <= 1) return;
    // Removing the point allows another one to be typed.
    if (calculator.calc_entry.back() == '.') calculator.decimal = false;
    calculator.calc_entry.pop_back();
    --calculator.entry_pos;
    // With the last digit gone the placeholder zero returns, still carrying the chosen sign.
    if (calculator.entry_pos == 1) calculator.calc_entry = calculator.negative ? "-0" : EMPTY;
    ShowCalculatorDisplay(calculator.calc_entry);
}

void ClearKey() {
    // After equals everything is cleared. Otherwise the entry alone goes and the pending operation
    // survives: 5 + 3 C 4 = gives 9.
    if (calculator.result_shown) {
        AllClear();
    } else {
        calculator.calc_entry = EMPTY;
        calculator.entry_pos = 1;
        ClearFlags();
    }
    ShowCalculatorDisplay(calculator.calc_entry);
}

// ---- the key tables ----

// Operator characters by key position (0 the sign key, 1..10 the digits, ... 28 the square root).
constexpr const char* KEY_OPS = " 0123456789.+-*/=%X^!elopsctS";
// Ties the string's order to the row constants, so moving a character or a row constant stops the
// build instead of making keys compute something else.
static_assert(KEY_OPS[CALC_ROW_DIGIT_0] == '0' && KEY_OPS[CALC_ROW_POINT] == '.' &&
              KEY_OPS[CALC_ROW_PLUS] == '+' && KEY_OPS[CALC_ROW_MINUS] == '-' &&
              KEY_OPS[CALC_ROW_TIMES] == '*' && KEY_OPS[CALC_ROW_DIVIDE] == '/' &&
              KEY_OPS[CALC_ROW_EQUALS] == '=');
// Key labels by position, in the device's bitmap font: the sign key shows the font's sign glyph.
constexpr const char* KEY_LABELS[] = {"\xA4", "0",   "1",  "2",   "3",    "4",    "5",   "6",  "7",   "8",
                                      "9",    ".",   "+",  "-",   "\xD7", "\xF7", "=",   "%",  "1/x", "x^y",
                                      "n!",   "e^x", "ln", "log", "pi",   "sin",  "cos", "tan"};

bool bScientific() {
    return status.ScientificCalc != 0;
}

// The key type of the current menu's item with this key (the standard key type when none).
int KeyTypeOf(int key) {
    for (int index = 0; index < menuitems; ++index)
        if (menutab->menu_ptr[index].key == key) return menutab->menu_ptr[index].keytype;
    return CALC_KEY_FACE;
}

// The position (0..28) of the item with this key: the basic form's items from 20 on stand 8 positions on.
int KeyPosition(int key) {
    const int index = FindKeypadItem(key);
    // The basic form goes from the 20 common keys straight to the square root, leaving out the
    // eight scientific functions. Its item 20 is therefore position 28, while the scientific
    // form's item 20 is the factorial. A -1 for an unknown key passes through.
    return index >= 20 && !bScientific() ? index + 8 : index;
}

void CalculatorKey(int action, int key) {
    const int position = KeyPosition(key);
    if (position < 0) return;
    if (action == MENU_DRAW) {
        // The label table ends at position 27. The square root at 28 is drawn from the text table
        // instead.
        if (position < int(std::size(KEY_LABELS)))
            DrawKeyBitmapLabel(key, KeyTypeOf(key), KEY_LABELS[position]);
        else
            DrawKeyText(key, KeyTypeOf(key), TXT[TXT_SQUARE_ROOT], 1, 0, 0);
        return;
    }
    if (action == MENU_SELECT) CalculatorPress(KEY_OPS[position]);
}

void CalculatorSign(int action, int key) {
    if (action == MENU_DRAW) DrawKeyBitmapLabel(key, KeyTypeOf(key), KEY_LABELS[CALC_ROW_SIGN]);
    if (action == MENU_SELECT) SignKey();
}

void CalculatorDeleteChar(int action, int key) {
    if (action == MENU_DRAW) DrawKeyText(key, KeyTypeOf(key), TXT[TXT_DELETE_CHARACTER_892], 1, 0, 0);
    if (action == MENU_SELECT) DeleteCharacter();
}

void CalculatorClear(int action, int key) {
    if (action == MENU_DRAW) DrawKeyText(key, KeyTypeOf(key), TXT[TXT_CLEAR], 1, 0, 0);
    if (action == MENU_SELECT) ClearKey();
}

void CalculatorAllClear(int action, int key) {
    if (action == MENU_DRAW) DrawKeyText(key, KeyTypeOf(key), TXT[TXT_ALL_CLEAR], 1, 0, 0);
    if (action != MENU_SELECT) return;
    AllClear();
    ShowCalculatorDisplay(calculator.calc_entry);
}

void CalculatorModeSwitch(int action, int key) {
    if (action == MENU_DRAW)
        DrawKeyText(key, MODE_KEY_FACE, TXT[bScientific() ? TXT_BASIC_CALCULATOR : TXT_SCIENTIFIC_CALCULATOR],
                    1, 0, 0);
    if (action != MENU_SELECT) return;
    // Clearing in_menu closes the menu that is open, and restart_calculator makes RunCalculator
    // open the other form. The calculation itself is not touched, so it carries over.
    in_menu = 0;
    status.ScientificCalc.SetClamped(!bScientific());
    restart_calculator = true;
}

void CalculatorCancel(int action, int) {
    // Both forms contain this key, so drawing it also clears the prompt and paints the number
    // display. After a mode switch this brings the current number back on screen.
    if (action == MENU_DRAW) {
        ShowPrompt(" ");
        ShowPrompt("");
        ShowCalculatorDisplay(calculator.shown);
    }
    if (action == MENU_SELECT) in_menu = 0;
}

void CalculatorOk(int action, int) {
    if (action != MENU_SELECT) return;
    // Takes what is on display, be it a typed entry or a result. An error text is not inserted,
    // but the menu closes all the same.
    const std::string number = Unsigned(calculator.shown);
    if (!number.empty() && number != TXT[TXT_ERROR]) {
        // The number goes out and into the message window as a word: a blank follows it.
        const std::string word = number + " ";
        if (status.Output && !status.DelayedOutput) AppendToOutput(word.c_str());
        crntedit->InsertText(word.c_str());
    }
    in_menu = 0;
}

#define CALC_KEY(KEY_BYTE) \
    { CalculatorKey, -1, 1, KEY_BYTE, CALC_KEY_FACE, 0, 0, 0, 0, 0, 0 }
// The order of these 20 rows is the order of KEY_OPS and KEY_LABELS, because a key's position
// comes from its row index. A row inserted here shifts the meaning of those after it.
#define CALC_DIGITS_AND_OPERATORS                                                                       \
    {CalculatorSign, -1, 1, 0x32, CALC_KEY_FACE, 0, 0, 0, 0, 0, 0}, CALC_KEY(0x31), CALC_KEY(0x21),     \
        CALC_KEY(0x22), CALC_KEY(0x23), CALC_KEY(0x11), CALC_KEY(0x12), CALC_KEY(0x13), CALC_KEY(0x01), \
        CALC_KEY(0x02), CALC_KEY(0x03), CALC_KEY(0x33), CALC_KEY(0x34), CALC_KEY(0x24), CALC_KEY(0x14), \
        CALC_KEY(0x04), CALC_KEY(0x35), CALC_KEY(0x25), CALC_KEY(0x15), CALC_KEY(0x05)
// Cancel and OK have to stay the last two rows, as FindKeypadItem leaves exactly two out of its
// search.
#define CALC_END_ROWS                                                              \
    {CalculatorModeSwitch, -1, 1, 0x43, MODE_KEY_FACE, 0, 0, 0, 0, 0, 0},          \
        {CalculatorCancel, -1, 1, 0x47, SM_MENU_KEY, TXT_CANCEL, 0, 0, 0, 0, 0}, { \
        CalculatorOk, -1, 1, 0x48, SM_MENU_KEY, TXT_OK, 0, 0, 0, 0, 0              \
    }

// The square root directly follows the common rows, at index 20, as KeyPosition expects. The rows
// behind it have handlers of their own that do not use the position.
const MenuItem basic_rows[] = {
    CALC_DIGITS_AND_OPERATORS,
    CALC_KEY(0x06),
    {CalculatorDeleteChar, -1, 1, 0x16, CALC_KEY_FACE, 0, 0, 0, 0, 0, 0},
    {CalculatorClear, -1, 1, 0x26, CALC_KEY_FACE, 0, 0, 0, 0, 0, 0},
    {CalculatorAllClear, -1, 1, 0x36, CALC_KEY_FACE, 0, 0, 0, 0, 0, 0},
    CALC_END_ROWS,
};
static_assert(std::size(basic_rows) == CALC_BASIC_ROWS);
// Rows 20 to 28 follow KEY_OPS from the factorial to the square root, so here the index is the
// position.
const MenuItem scientific_rows[] = {
    CALC_DIGITS_AND_OPERATORS,
    CALC_KEY(0x06),
    CALC_KEY(0x16),
    CALC_KEY(0x26),
    CALC_KEY(0x36),
    CALC_KEY(0x07),
    CALC_KEY(0x17),
    CALC_KEY(0x27),
    CALC_KEY(0x37),
    CALC_KEY(0x08),
    {CalculatorDeleteChar, -1, 1, 0x18, CALC_KEY_FACE, 0, 0, 0, 0, 0, 0},
    {CalculatorClear, -1, 1, 0x28, CALC_KEY_FACE, 0, 0, 0, 0, 0, 0},
    {CalculatorAllClear, -1, 1, 0x38, CALC_KEY_FACE, 0, 0, 0, 0, 0, 0},
    CALC_END_ROWS,
};
static_assert(std::size(scientific_rows) == CALC_SCIENTIFIC_ROWS);
const MenuHeader basic_menu{MENU_ID_CALCULATOR, basic_rows};
const MenuHeader scientific_menu{MENU_ID_CALCULATOR, scientific_rows};

// The tables of the small key layouts 5 and 7: the standard rows with the calculator's keys in the layout's
// key type, placed at its cells. Made at first use (the cells follow the layout's key size).
struct SSmallKeyTables {
    std::vector<MenuItem> basic;
    std::vector<MenuItem> scientific;
    // The headers point into the vectors above, so the rows must not be added to or moved once the
    // pointers are set.
    MenuHeader basic_menu{MENU_ID_CALCULATOR, nullptr};
    MenuHeader scientific_menu{MENU_ID_CALCULATOR, nullptr};
};

std::vector<MenuItem> SmallKeyRows(const MenuItem* rows, size_t count, int layout) {
    std::vector<MenuItem> small(rows, rows + count);
    for (MenuItem& item : small) {
        // The mode, Cancel and OK keys have other key types and keep their standard size and
        // place.
        if (item.keytype != CALC_KEY_FACE) continue;
        item.keytype = uint8_t(layout);
        GetCellPosition(item.key, layout, &item.x, &item.y);
    }
    return small;
}

const SSmallKeyTables& SmallKeyTables(int layout) {
    // One table for each of the two small layouts, kept for the life of the program because
    // callers hold references and row pointers into it. An empty basic vector marks a table that
    // has not been built.
    static SSmallKeyTables tables[2];
    SSmallKeyTables& table = tables[layout == 5 ? 0 : 1];
    if (table.basic.empty()) {
        table.basic = SmallKeyRows(basic_rows, std::size(basic_rows), layout);
        table.scientific = SmallKeyRows(scientific_rows, std::size(scientific_rows), layout);
        table.basic_menu.menu_ptr = table.basic.data();
        table.scientific_menu.menu_ptr = table.scientific.data();
    }
    return table;
}

int RunCalculatorFunction(int, int) {
    return RunCalculator();
}

}  // namespace

int FindKeypadItem(int key) {
    // With no menu open the result is -1. The last two rows, Cancel and OK, are not part of the
    // keypad.
    for (int index = 0; menutab && index < menuitems - 2; ++index)
        if (menutab->menu_ptr[index].key == key) return index;
    return -1;
}

std::string RoundCalculatorText(const std::string& text) {
    // A number without a point is returned whole, even when it is longer than the limit.
    if (text.size() <= ROUNDED_LENGTH || text.find('.') == std::string::npos) return text;
    // The exponent is set aside so that shortening cuts digits of the mantissa alone. The limit
    // thus holds for the mantissa, and a text with an exponent may be longer.
    const size_t e = text.find_first_of("eE");
    std::string mantissa = text.substr(0, e);
    std::string exponent = e == std::string::npos ? "" : text.substr(e);
    if (mantissa.size() > ROUNDED_LENGTH) {
        // The first dropped character decides the rounding: " 0.6666666666666667" is cut after 15
        // characters and the 6 behind them raises the last digit, giving " 0.666666666667".
        const bool up = mantissa[ROUNDED_LENGTH] >= '5';
        mantissa.resize(ROUNDED_LENGTH);
        int i = ROUNDED_LENGTH - 1;
        // Carries to the left: a 9 turns into 0 and passes the carry on, the point is stepped
        // over, and any other digit takes it. Index 0 is the sign position and is not changed.
        while (up && i >= 1) {
            if (mantissa[size_t(i)] == '.') {
                --i;
            } else if (mantissa[size_t(i)] == '9') {
                mantissa[size_t(i--)] = '0';
            } else {
                ++mantissa[size_t(i)];
                break;
            }
        }
        // The carry ran past the first digit, so a new leading 1 is needed: " 9.999999999999999"
        // becomes " 10.000000000000" and, once its zeros are trimmed, " 10".
        if (up && i < 1) {
            mantissa.insert(1, "1");
            const size_t point = mantissa.find('.');
            if (!exponent.empty() && point != std::string::npos && point > 2) {
                // 10.0e+27 is written 1.00e+28.
                mantissa.erase(point, 1);
                mantissa.insert(point - 1, ".");
                char next[16];
                // Moving the point one place left raises the exponent by one. The format keeps the
                // sign and at least two digits: "+27" becomes "+28" and "-05" becomes "-04".
                std::snprintf(next, sizeof next, "%+03d", std::atoi(exponent.c_str() + 1) + 1);
                exponent = exponent.substr(0, 1) + next;
            }
        }
    }
    // Zeros are trimmed only behind a point, since those of a whole number such as 100 are part of
    // its value.
    if (mantissa.find('.') != std::string::npos) {
        while (mantissa.back() == '0')
            mantissa.pop_back();
        if (mantissa.back() == '.') mantissa.pop_back();
    }
    return mantissa + exponent;
}

void CalculatorReset() {
    AllClear();
    // Set directly, without drawing; the number appears when the menu draws its Cancel key.
    calculator.shown = EMPTY;
}

void CalculatorPress(char op) {
    const char* name = SpokenName(op);
    // The key is spoken before it acts, so its name comes ahead of any "equals" and result that
    // the operation speaks.
    if (op >= '0' && op <= '9') SpeakIfSpeechOn(std::string(1, op));
    if (name) SpeakIfSpeechOn(name);
    if (op >= '0' && op <= '9') {
        TypeDigit(op);
    } else if (op == '.') {
        TypePoint();
    } else if (std::strchr("+-*/^", op)) {
        TwoOperandKey(op);
    } else if (op == '=') {
        EqualsKey();
    } else if (std::strchr("!%SXcelopst", op)) {
        UnaryKey(op);
    } else if (op == '~') {
        SignKey();
    } else if (op == 'D') {
        DeleteCharacter();
    } else if (op == 'C') {
        ClearKey();
    } else if (op == 'A') {
        AllClear();
        ShowCalculatorDisplay(calculator.calc_entry);
    }
}

std::string CalculatorShownText() {
    return Unsigned(calculator.shown);
}

int CalculatorLayout() {
    const int layout = status.Locations;
    // The small layouts apply only while SelTech is 0; in all other cases the standard tables are
    // used.
    return (layout == 5 || layout == 7) && status.SelTech == 0 ? layout : CALC_KEY_FACE;
}

int RunCalculator() {
    // The mode switch starts the other form with the calculation as it stands.
    CalculatorReset();
    do {
        // Cleared before each run, so that only a press of the mode key during that run opens the
        // calculator again. The form and layout are then read afresh, as the mode key has changed
        // the setting.
        restart_calculator = false;
        const bool scientific = bScientific();
        const int layout = CalculatorLayout();
        const MenuHeader* menu = scientific ? &scientific_menu : &basic_menu;
        if (layout != CALC_KEY_FACE) {
            const SSmallKeyTables& small = SmallKeyTables(layout);
            menu = scientific ? &small.scientific_menu : &small.basic_menu;
        }
        RunMenuById(menu, scientific ? int(std::size(scientific_rows)) : int(std::size(basic_rows)), 0, 1, 1,
                    0);
    } while (restart_calculator);
    return 1;
}

void RegisterCalculatorFunctions() {
    RegisterFunctionHandler(FN_CALCU_LATOR, RunCalculatorFunction);
}

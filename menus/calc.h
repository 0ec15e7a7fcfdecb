// The on-screen calculator: a device menu whose keys are the calculator's keys, with the number in the title
// strip. Basic (27 keys) or scientific (35 keys) by status.ScientificCalc; operators apply from left to
// right as they are typed (2 + 3 x 4 = gives 20). Keys speak their names while speech is on; OK inserts the
// shown number into the message window.
//
//     RunCalculator();                       // CALCU-LATOR
//
// The arithmetic works on two number texts (the accumulator and the entry: a sign position, then at most 15
// digits and one point), so it can be driven without the screen:
//
//     CalculatorReset();
//     CalculatorPress('1'); CalculatorPress('/'); CalculatorPress('0'); CalculatorPress('=');
//     CalculatorShownText();                 // "-ERROR-"
//
// Main thread only.
#pragma once

#include <string>

int RunCalculator();

// The rows of the calculator's menu. Both forms begin with the sign key, the digits 0 to 9, the point and
// + - x / = in this order, and end with the mode switch, Cancel and OK.
constexpr int CALC_ROW_SIGN = 0;
constexpr int CALC_ROW_DIGIT_0 = 1;  // the digit d is row CALC_ROW_DIGIT_0 + d
constexpr int CALC_ROW_POINT = 11;
constexpr int CALC_ROW_PLUS = 12;
constexpr int CALC_ROW_MINUS = 13;
constexpr int CALC_ROW_TIMES = 14;
constexpr int CALC_ROW_DIVIDE = 15;
constexpr int CALC_ROW_EQUALS = 16;
constexpr int CALC_BASIC_ROWS = 27;
constexpr int CALC_SCIENTIFIC_ROWS = 35;
constexpr int CalculatorModeSwitchRow(int rows) {
    return rows - 3;
}
constexpr int CalculatorCancelRow(int rows) {
    return rows - 2;
}
constexpr int CalculatorOkRow(int rows) {
    return rows - 1;
}
// The key layout of the calculator's keys: status.Locations when it is 5 or 7 and keys are touched
// (status.SelTech 0), else 1 (the standard keys).
int CalculatorLayout();
// The index of the open keypad menu's item with this key, among all its items but the last two (Cancel and
// OK); -1 when none.
int FindKeypadItem(int key);

// The calculator's state back to " 0", nothing pending.
void CalculatorReset();
// One key by its operator character: digits, '.', '+', '-', '*', '/', '=', '%', 'X' (1/x), '^', '!', 'e',
// 'l' (ln), 'o' (log), 'p' (pi), 's', 'c', 't', 'S' (square root); '~' is the sign key, 'D' DELETE
// CHARACTER, 'C' CLEAR, 'A' ALL CLEAR. Speaks as the key does.
void CalculatorPress(char op);
// The text last shown in the display, without the sign position when positive.
std::string CalculatorShownText();

// A result text (sign position first) cut to 15 characters with rounding half up, trailing zeros of the
// fraction removed; a text without a point stays.
std::string RoundCalculatorText(const std::string& text);

void RegisterCalculatorFunctions();

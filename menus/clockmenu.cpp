// The CLOCK MENU and the AUDITORY PROMPTS MENU.
#include "menus/clockmenu.h"

#include <cstdio>
#include <iterator>

#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"

namespace {

// Lets the user edit a copy of the clock and its two display formats, and switches the
// spoken-prompt settings. Row handlers both paint and edit: the action tells them whether to
// change the value before drawing it. The clock rows share menu_clock, twelve_hour and day_first,
// which drawing the OK row fills and choosing it hands back, so OK has to be drawn before the rows
// that show these values. The auditory rows have no such copy and write straight into status.
constexpr int DATE_KEY = 0x20;
// Named, like DATE_KEY, because a handler of another row redraws this key; the table uses the same
// constant, so the two cannot drift apart.
constexpr int HOURS_KEY = 0x03;
constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

DeviceClock menu_clock{};
int twelve_hour = 1;
int day_first = 0;

// value + step wrapped into first .. last.
int Wrap(int value, int step, int first, int last) {
    // Passing an end lands on the opposite end whatever the step's size: for 0 .. 59, 59 + 1 gives
    // 0 and 0 - 1 gives 59. Step 0 keeps a value that is in range.
    value += step;
    if (value > last) return first;
    if (value < first) return last;
    return value;
}

void DrawClockField(int key, const char* format, int a, int b = 0) {
    char text[16];
    // A format with one %d ignores b, as printf formatting does with surplus arguments.
    std::snprintf(text, sizeof text, format, a, b);
    DrawKeyValue(key, text);
}

void OnDate(int action, int key);
void OnHours(int action, int key);

// After the year or month changed, the day stays within the month.
void KeepDayInMonth() {
    // The day is only ever lowered: 31 January stepped to February of year 23 becomes 28, and
    // stepping back to January leaves 28.
    const int days = DaysInMonth(menu_clock.month, menu_clock.year);
    if (menu_clock.day <= days) return;
    menu_clock.day = uint8_t(days);
    OnDate(MENU_DRAW, DATE_KEY);
}

void OnClockOk(int action, int) {
    if (action == MENU_DRAW) {
        // Drawing OK again reads the clock anew and drops any edits not yet confirmed.
        ReadClock(&menu_clock);
        twelve_hour = status.TimeFormat;
        day_first = status.DateFormat;
        return;
    }
    if (action != MENU_SELECT) return;
    status.TimeFormat.SetClamped(twelve_hour);
    status.DateFormat.SetClamped(day_first);
    // Refused on the PC: the menu closes all the same, without a message.
    if (test_mode != RANDOM_KEYS_TEST) SetClock(&menu_clock);
    in_menu = 0;
}

void OnYear(int action, int key) {
    // The year stops at its limits, unlike the other fields, which wrap.
    StepClockYear(&menu_clock, ValueStep(action));
    DrawClockField(key, "%02d%02d", menu_clock.century, menu_clock.year);
    // A plain draw changes nothing, so the date row is left to draw itself.
    if (action != MENU_DRAW) KeepDayInMonth();
}

void OnMonth(int action, int key) {
    menu_clock.month = uint8_t(Wrap(menu_clock.month, ValueStep(action), 1, 12));
    // Relies on the month names following TXT_JANUARY in calendar order: month 3 reads TXT_JANUARY
    // + 2.
    DrawKeyValue(key, TXT[TXT_JANUARY + menu_clock.month - 1]);
    if (action != MENU_DRAW) KeepDayInMonth();
}

void OnDate(int action, int key) {
    // The upper end follows the month and year being edited: in February of year 24, day 29 steps
    // up to 1 and day 1 steps down to 29.
    menu_clock.day =
        uint8_t(Wrap(menu_clock.day, ValueStep(action), 1, DaysInMonth(menu_clock.month, menu_clock.year)));
    DrawClockField(key, "%d", menu_clock.day);
}

void OnDateFormat(int action, int key) {
    if (action != MENU_DRAW) day_first = !day_first;
    DrawKeyValue(key, TXT[day_first ? TXT_DD_MM_YY : TXT_MM_DD_YY]);
}

void OnHours(int action, int key) {
    // The hour is kept as 0 .. 23 in both formats; twelve_hour affects only the text.
    menu_clock.hour = uint8_t(Wrap(menu_clock.hour, ValueStep(action), 0, 23));
    char text[16];
    FormatClockHour(text, sizeof text, menu_clock.hour, twelve_hour);
    DrawKeyValue(key, text);
}

void OnMinutes(int action, int key) {
    // Wrapping does not carry: 59 stepped up gives 0 and the hour stays.
    menu_clock.minute = uint8_t(Wrap(menu_clock.minute, ValueStep(action), 0, 59));
    DrawClockField(key, "%d", menu_clock.minute);
}

void OnSeconds(int action, int key) {
    menu_clock.second = uint8_t(Wrap(menu_clock.second, ValueStep(action), 0, 59));
    DrawClockField(key, "%d", menu_clock.second);
}

void OnTimeFormat(int action, int key) {
    if (action != MENU_DRAW) twelve_hour = !twelve_hour;
    DrawKeyValue(key, TXT[twelve_hour ? TXT_12_HOUR : TXT_24_HOUR]);
    if (action != MENU_DRAW) OnHours(MENU_DRAW, HOURS_KEY);  // the hours in the new format
}

const MenuItem clock_rows[] = {
    {CancelMenuChanges, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnClockOk, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {OnYear, TXT_YEAR, 2, 0x00, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnMonth, TXT_MONTH, 2, 0x10, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnDate, TXT_DATE, 2, DATE_KEY, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnDateFormat, TXT_DATE_FORMAT, 2, 0x30, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnHours, TXT_HOURS, 2, HOURS_KEY, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnMinutes, TXT_MINUTES, 2, 0x13, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnSeconds, TXT_SECONDS, 2, 0x23, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnTimeFormat, TXT_TIME_FORMAT, 2, 0x33, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
};
// Checks only the number of rows; two rows swapped against EClockMenuItem would still compile.
static_assert(std::size(clock_rows) == CLOCK_ITEMS);
const MenuHeader clock_menu{MENU_ID_CLOCK, clock_rows};

// ---- AUDITORY PROMPTS MENU ----

void OnAuditoryPrompts(int action, int key) {
    if (action == MENU_SELECT) status.AudPrompts.SetClamped(1);
    if (action == MENU_SELECT_LEFT) status.AudPrompts.SetClamped(0);
    DrawKeyOnOff(key, status.AudPrompts);
}

void OnPromptsBy(int action, int key) {
    // The plain choice stands for the row's second text and the left one for its first, as in the
    // on/off rows; here the second text, TXT_CONTENT, is value 0.
    if (action == MENU_SELECT) status.KeyPrompts.SetClamped(0);
    if (action == MENU_SELECT_LEFT) status.KeyPrompts.SetClamped(1);
    DrawKeyValue(key, TXT[status.KeyPrompts ? TXT_LABEL : TXT_CONTENT]);
}

void OnUseEarphone(int action, int key) {
    if (action == MENU_SELECT) status.UseEarphone.SetClamped(1);
    if (action == MENU_SELECT_LEFT) status.UseEarphone.SetClamped(0);
    DrawKeyOnOff(key, status.UseEarphone);
    // Runs on a plain draw too, not just after a choice.
    RestartAudioRouteTimer();
}

const MenuItem auditory_rows[] = {
    {OnAuditoryPrompts, TXT_AUDITORY_PROMPTS, 2, 0x00, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnPromptsBy, TXT_PROMPTS_BY, 2, 0x10, SM_MENU_KEY, TXT_LABEL, TXT_CONTENT, 0, 0, 0, 0},
    {OnUseEarphone, TXT_USE_EARPHONE, 2, 0x20, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
static_assert(std::size(auditory_rows) == AUDITORY_ITEMS);
const MenuHeader auditory_menu{MENU_ID_AUDITORY_PROMPTS, auditory_rows};

int RunClockMenu(int, int) {
    return ShowClockMenu();
}

int RunAuditoryPromptsMenu(int, int) {
    return ShowAuditoryPromptsMenu();
}

}  // namespace

int DaysInMonth(int month, int yearInCentury) {
    // Keeps a month outside 1 .. 12 from indexing beyond DAYS.
    if (month < 1 || month > 12) return 31;
    // Month 2 of year 24 gives 29; of year 23 it falls through to DAYS[1], 28.
    return month == 2 && yearInCentury % 4 == 0 ? 29 : DAYS[month - 1];
}

void StepClockYear(DeviceClock* clock, int step) {
    // Joining century and year lets a step carry between them: 20 and 99 plus 1 make 2100, stored
    // as 21 and 0.
    const int year = clock->century * 100 + clock->year + step;
    // A step that would leave the range is dropped and the record stays as it was.
    if (year < 2000 || year > 2299) return;
    clock->century = uint8_t(year / 100);
    clock->year = uint8_t(year % 100);
}

void FormatClockHour(char* out, int size, int hour, int bTwelveHour) {
    if (!bTwelveHour) {
        std::snprintf(out, size_t(size), "%d", hour);
        return;
    }
    // Midnight and noon both show 12: hour 0 gives "12 AM", 12 gives "12 PM" and 13 gives "1 PM".
    const int shown = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
    std::snprintf(out, size_t(size), "%d%s%s", shown, " ", TXT[hour >= 12 ? TXT_PM : TXT_AM]);
}

// Answers 1 after Cancel as well as after OK, so the caller cannot tell from it whether anything
// was changed.
int ShowClockMenu() {
    RunMenuById(&clock_menu, int(std::size(clock_rows)), TXT_CLOCK_MENU, 1, 1, 0);
    RunIdleStep(1);
    return 1;
}

int ShowAuditoryPromptsMenu() {
    RunMenuById(&auditory_menu, int(std::size(auditory_rows)), TXT_AUDITORY_PROMPTS_MENU, 1, 1, 0);
    return 1;
}

void RegisterClockMenuFunctions() {
    RegisterFunctionHandler(FN_CLOCK_MENU, RunClockMenu);
    RegisterFunctionHandler(FN_AUDITORY_PROMPT_MENU, RunAuditoryPromptsMenu);
}

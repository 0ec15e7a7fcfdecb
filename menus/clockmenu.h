// The CLOCK MENU (date, time and their display formats) and the AUDITORY PROMPTS MENU (spoken prompts of
// keys).
//
//     ShowClockMenu();              // CLOCK-MENU
//     ShowAuditoryPromptsMenu();    // AUDITORY-PROMPT-MENU
//
// The clock menu starts from the PC's time; its OK keeps the two formats and asks to set the PC clock,
// which this desktop edition refuses (SetClock), so only the formats change. Main thread only.
#pragma once

#include "base/clock.h"

int ShowClockMenu();
// The rows of the CLOCK MENU, in table order (a menu key is the index of its row).
enum EClockMenuItem {
    CLOCK_CANCEL,
    CLOCK_OK,
    CLOCK_YEAR,
    CLOCK_MONTH,
    CLOCK_DATE,
    CLOCK_DATE_FORMAT,
    CLOCK_HOURS,
    CLOCK_MINUTES,
    CLOCK_SECONDS,
    CLOCK_TIME_FORMAT,
    CLOCK_ITEMS
};
int ShowAuditoryPromptsMenu();
// The rows of the AUDITORY PROMPTS MENU.
enum EAuditoryPromptsItem {
    AUDITORY_PROMPTS_ON_OFF,
    AUDITORY_PROMPTS_BY,
    AUDITORY_USE_EARPHONE,
    AUDITORY_CANCEL,
    AUDITORY_OK,
    AUDITORY_ITEMS
};

// The clock record's rules: the days of the month (February has 29 in years divisible by 4 within the
// century), the year step (2000 .. 2299) and the hour as shown ("12 AM", "1 PM" ... or "0" .. "23").
int DaysInMonth(int month, int yearInCentury);
void StepClockYear(DeviceClock* clock, int step);
void FormatClockHour(char* out, int size, int hour, int bTwelveHour);

void RegisterClockMenuFunctions();

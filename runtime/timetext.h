// Time and date texts of the device clock: the clock on the status strip, SPEAK-TIME / SPEAK-DATE and
// INSERT-TIME / INSERT-DATE. The 12-hour option is status.TimeFormat (1 = 12 hours with AM / PM), the date
// order status.DateFormat (0 month first, 1 day first).
//
//     char text[TIME_TEXT_SIZE];
//     FormatTimeDate(TIME_TEXT_INSERT_TIME, text);   // "3:07PM "
//
// Main thread only.
#pragma once

#include "base/clock.h"

constexpr int TIME_TEXT_SIZE = 64;
// The kinds of text.
constexpr int TIME_TEXT_CLOCK = 0;
constexpr int TIME_TEXT_SPOKEN_TIME = 1;
constexpr int TIME_TEXT_SPOKEN_DATE = 2;
constexpr int TIME_TEXT_INSERT_TIME = 3;
constexpr int TIME_TEXT_INSERT_DATE = 4;

// The text of a kind for the given clock reading into buf (TIME_TEXT_SIZE bytes).
void FormatClockText(int kind, const DeviceClock& clock, char* buf);
// The text of a kind for the time now.
void FormatTimeDate(int kind, char* buf);
// The clock on the status strip, unless the prediction bar covers it.
void DrawClock();
// SPEAK-TIME (1) and SPEAK-DATE (2): speaks the text when speech is on; a pending CTRL is cleared.
int SpeakTimeOrDate(int kind);
// INSERT-TIME (3) and INSERT-DATE (4): inserts the text into the focused editor.
int InsertTimeOrDate(int kind);

// Time and date texts of the device clock.
#include "runtime/timetext.h"

#include <cstdio>
#include <cstring>

#include "base/Settings.h"
#include "base/txt.h"
#include "runtime/globals.h"
#include "runtime/typedchar.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "speech/speech.h"

namespace {

// Turns a DeviceClock reading into the texts that are shown on the status strip, spoken, or typed
// into the editor. FormatClockText does the formatting from a reading handed to it, and
// FormatTimeDate takes the reading first. DrawClock, SpeakTimeOrDate and InsertTimeOrDate each
// fetch a text that way and pass it to the screen, to speech or to the focused editor. The
// settings are looked up at each call, so a changed one shows in the next text.
constexpr int CLOCK_TEXT_WIDTH = 16;

bool bTwelveHours() {
    return status.TimeFormat == 1;
}
bool bDayFirst() {
    return status.DateFormat == 1;
}
char DateSeparator() {
    // The separator comes from the localized date pattern, which relies on the day-first text
    // having the id right after TXT_MM_DD_YY. A pattern without a slash gives a dot.
    return std::strchr(GetTextById(TXT_MM_DD_YY + (bDayFirst() ? 1 : 0)), '/') ? '/' : '.';
}
int Hour12(int hour) {
    // Midnight and noon both read 12, while 13 becomes 1.
    if (hour == 0 || hour == 12) return 12;
    return hour > 12 ? hour - 12 : hour;
}
const char* HourSuffix(int hour) {
    return GetTextById(hour < 12 ? TXT_AM : TXT_PM);
}
const char* MonthName(int month) {
    // The month texts must have consecutive ids from TXT_JANUARY; a month outside 1 to 12 gives an
    // empty name.
    return month >= 1 && month <= 12 ? GetTextById(TXT_JANUARY + month - 1) : "";
}

// "h:mm" with the AM / PM suffix in 12-hour mode.
int FormatClockTime(const DeviceClock& clock, char* buf, int size) {
    if (bTwelveHours()) {
        return std::snprintf(buf, size_t(size), "%d:%02d%s", Hour12(clock.hour), clock.minute,
                             HourSuffix(clock.hour));
    }
    return std::snprintf(buf, size_t(size), "%d:%02d", clock.hour, clock.minute);
}

// The first and second number of a numeric date in the chosen order.
void DateOrder(const DeviceClock& clock, int* first, int* second) {
    *first = bDayFirst() ? clock.day : clock.month;
    *second = bDayFirst() ? clock.month : clock.day;
}

}  // namespace

void FormatClockText(int kind, const DeviceClock& clock, char* buf) {
    const char sep = DateSeparator();
    int first = 0, second = 0;
    DateOrder(clock, &first, &second);
    switch (kind) {
        case TIME_TEXT_CLOCK: {
            const int length =
                std::snprintf(buf, TIME_TEXT_SIZE, "%d%c%d%c%02d ", first, sep, second, sep, clock.year);
            // The time overwrites the terminator of the date and gets only the room left: after
            // "3/7/24 " that is 64 - 7 = 57 bytes.
            FormatClockTime(clock, buf + length, TIME_TEXT_SIZE - length);
            break;
        }
        case TIME_TEXT_SPOKEN_TIME:
            if (bTwelveHours()) {
                std::snprintf(buf, TIME_TEXT_SIZE, "%d %02d %s ", Hour12(clock.hour), clock.minute,
                              HourSuffix(clock.hour));
            } else {
                std::snprintf(buf, TIME_TEXT_SIZE, "%d %02d ", clock.hour, clock.minute);
            }
            break;
        // Century and year are printed side by side, so 20 and 5 read 2005.
        case TIME_TEXT_SPOKEN_DATE:
            if (bDayFirst()) {
                std::snprintf(buf, TIME_TEXT_SIZE, "%d %s %d%02d ", clock.day, MonthName(clock.month),
                              clock.century, clock.year);
            } else {
                std::snprintf(buf, TIME_TEXT_SIZE, "%s %d %d%02d ", MonthName(clock.month), clock.day,
                              clock.century, clock.year);
            }
            break;
        case TIME_TEXT_INSERT_TIME: {
            // One byte is held back so that the trailing space still fits.
            const int length = FormatClockTime(clock, buf, TIME_TEXT_SIZE - 1);
            std::strcat(buf + length, " ");
            break;
        }
        case TIME_TEXT_INSERT_DATE:
            std::snprintf(buf, TIME_TEXT_SIZE, "%d%c%d%c%d%02d ", first, sep, second, sep, clock.century,
                          clock.year);
            break;
        default:
            buf[0] = 0;
            break;
    }
}

void FormatTimeDate(int kind, char* buf) {
    DeviceClock clock{};
    ReadClock(&clock);
    FormatClockText(kind, clock, buf);
}

void DrawClock() {
    if (wp_visible) return;
    char text[TIME_TEXT_SIZE];
    FormatTimeDate(TIME_TEXT_CLOCK, text);
    char padded[TIME_TEXT_SIZE];
    std::snprintf(padded, sizeof padded, "%-*s", CLOCK_TEXT_WIDTH, text);
    FillScreenRect(537, 74, 672, 91, 0xDDDDDD);
    DrawDeviceText(542, 76, 0, 0xDDDDDD, 0, padded);
}

int SpeakTimeOrDate(int kind) {
    // Cleared before the speech test, so a pending CTRL is dropped even when nothing is spoken.
    opt_pending = 0;
    if (!status.SpeechOn) return 0;
    char text[TIME_TEXT_SIZE];
    FormatTimeDate(kind, text);
    SpeechPutString(text);
    return FlushSpeechText(1);
}

int InsertTimeOrDate(int kind) {
    char text[TIME_TEXT_SIZE];
    FormatTimeDate(kind, text);
    return crntedit->InsertText(text);
}

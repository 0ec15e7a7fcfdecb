// The device clock read from the PC clock.
#include "base/clock.h"

#include <ctime>

// Takes the system time once and splits its local form into byte fields, so they all agree.
void ReadClock(DeviceClock* clock) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const int year = local.tm_year + 1900;
    // tm_sec may be 60 in a leap second, which the record's range excludes.
    clock->second = uint8_t(local.tm_sec > 59 ? 59 : local.tm_sec);
    clock->minute = uint8_t(local.tm_min);
    clock->hour = uint8_t(local.tm_hour);
    clock->century = uint8_t(year / 100);
    clock->year = uint8_t(year % 100);
    clock->month = uint8_t(local.tm_mon + 1);
    clock->day = uint8_t(local.tm_mday);
}

int SetClock(const DeviceClock*) {
    return 0;
}

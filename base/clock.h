// The device clock: the PC clock read into the device's 7-byte clock record.
//
//     DeviceClock now;
//     ReadClock(&now);                      // now.hour is 0..23, now.year two digits
//
// Any thread.
#pragma once

#include <cstdint>

struct DeviceClock {
    uint8_t second;   // 0..59
    uint8_t minute;   // 0..59
    uint8_t hour;     // 0..23
    uint8_t century;  // 20 for 2026
    uint8_t year;     // year in the century, 0..99
    uint8_t month;    // 1..12
    uint8_t day;      // 1..31
};
static_assert(sizeof(DeviceClock) == 7);

// Fills the record from the local time of the PC.
void ReadClock(DeviceClock* clock);
// Setting the PC's clock from the record: the desktop edition leaves the system time to the operating
// system, so this is always refused (0).
int SetClock(const DeviceClock* clock);

// Stand-in until the serial-keys unit and its power status land.
#pragma once

namespace PowerStatus {
int bBatteryLow();
// The desktop is never charging.
int bCharging();
}  // namespace PowerStatus

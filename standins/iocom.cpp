// Stand-in until the serial-keys unit and its power status land.
#include "menus/iocom.h"

namespace PowerStatus {
int bBatteryLow() {
    return 0;
}
int bCharging() {
    return 0;
}
}  // namespace PowerStatus

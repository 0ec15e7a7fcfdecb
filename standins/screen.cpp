// Stand-in until the device loop calls the emulated screen's own headers.
#include "standins/screen.h"

void ClearScreenAreas(int, int bText) {
    ClearScreenAreas(bText);
}

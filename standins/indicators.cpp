// Stand-in until the indicator lamps of the device I/O layer land.
#include "standins/indicators.h"

int indicator_redraws = 0;

void DrawIndicatorLamps() {
    ++indicator_redraws;
}

void DrawLinkLamp() {
    ++indicator_redraws;
}

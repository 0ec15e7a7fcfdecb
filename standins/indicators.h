// Stand-in until the indicator lamps of the device I/O layer land.
//
// Counts the redraws so tests can see that a modifier change reached the lamps.
#pragma once

// The shift / caps-lock lamp and the CTRL lamp.
void DrawIndicatorLamps();
// The output-link lamp.
void DrawLinkLamp();

extern int indicator_redraws;

// The activity row: row 0 of the key grid in the layouts 1, 5 and 7 while in communication mode. It shows
// the keys of the current frame of the current activity (or of the temporary one a sequence set), or, in
// choice mode (status.GetActivity), the activities to choose from, one a key, with the activity tool keys
// at their fixed places. The band behind the row has its own colour (status.ActBgColor).
//
//     act_row_drawn = 0;
//     DrawActivityRow();          // after the activity, its frame or the choice mode changed
//     ShowNextActivityFrame();    // MORE-ITEMS: the next frame, or the next page of choices
//     ShowActivityChoices();      // CHOOSE-ACTIVITY
//
// Main thread only.
#pragma once

#include "platform/gdi.h"

// 1 in the layouts that have an activity row.
bool bLayoutHasActivityRow();
// The cell of key i of the row as the activity menus place it.
void GetActivityCellPosition(int key, int* x, int* y);

// Draws the row for the current state; nothing while act_row_drawn is set, outside the layouts 1, 5 and 7,
// or when the first key of the key table is not an activity key. bPrediction marks empty keys for the
// prediction mode 3 (blank keys).
void DrawActivityRow(int bPrediction = 0, plat::CDeviceContext* hdc = nullptr);
// Draws the choice row from order position first; bAdvance first moves to the next page of choices;
// bNoMask shows masked activities too.
void DrawActivityChoices(int first, int bAdvance, int bNoMask, plat::CDeviceContext* hdc = nullptr);
// MORE-ITEMS on the activity row.
void ShowNextActivityFrame();
// CHOOSE-ACTIVITY.
void ShowActivityChoices();

// The band colours, in the order NextActivityBandColor steps through them.
constexpr int ACT_BAND_COLOURS = 9;
extern const int act_band_colours[ACT_BAND_COLOURS];
// The colour after this one (a colour not in the list counts as the first).
int NextBandColour(int colour);
// Rebuilds the key faces of the row over status.ActBgColor.
void RecolorActivityBitmaps();
void FillActivityBand();
// Steps status.ActBgColor, rebuilds the faces, refills the band and redraws the row.
void NextActivityBandColor();
// The selection frame of a row cell in colour (the band colour erases it).
void DrawActivityCellFrame(int key, plat::COLORREF colour);

// Registers CHOOSE-ACTIVITY and MORE-ITEMS.
void RegisterActivityRowFunctions();

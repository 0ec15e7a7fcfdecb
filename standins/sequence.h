// Stand-in until the icon-sequence engine lands.
#pragma once

#include <cstdint>

// Keys that cannot continue the sequence (second per-key prediction table), by location.
extern uint8_t pred_keys2[112];
// The sequence state and the length of the message found.
extern int seq_state;
extern int msg_len;
// Adds an icon to the sequence; a found message goes to *out (a scratch buffer).
int ProcessSequenceIcon(int icon, int key, char** out, int flags);
void ResetSequence(int bApplyTheme, int bRefresh, int predArg);
void ResetIconPrediction(int bFirstLevel);
void ShowIconSequence(int bClear, int bRedraw);
// The icons given to ProcessSequenceIcon (stand-in log for tests).
extern int last_sequence_icon;

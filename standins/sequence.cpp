// Stand-in until the icon-sequence engine lands.
#include "standins/sequence.h"

// Logs the last icon given and sets msg_len to 0, so no message is found and *out stays unwritten.
uint8_t pred_keys2[112] = {};
int seq_state = 0;
int msg_len = 0;
int last_sequence_icon = -1;

int ProcessSequenceIcon(int icon, int, char**, int) {
    last_sequence_icon = icon;
    msg_len = 0;
    return 0;
}
void ResetSequence(int, int, int) {}
void ResetIconPrediction(int) {}
void ShowIconSequence(int, int) {}

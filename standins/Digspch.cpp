// Stand-in until recorded speech lands: no recording plays, so the queue goes straight on.
#include "speech/Digspch.h"

int StartRecordingPlayer(SpeechBlock*) {
    return 0;
}
void StopRecordingPlayer() {}

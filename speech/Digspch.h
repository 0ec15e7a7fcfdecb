// Recorded speech: the player that plays a key's recording when the speech queue reaches a code block.
//
//     if (StartRecordingPlayer(&crntsp)) return;   // the player resumes the queue when the file ends
//     StopRecordingPlayer();                       // from StopSpeech
#pragma once

struct SpeechBlock;

// 1 when the player started on the block's recording; 0 when nothing plays (the queue goes on).
int StartRecordingPlayer(SpeechBlock* blk);
void StopRecordingPlayer();

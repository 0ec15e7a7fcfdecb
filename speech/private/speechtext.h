// Inside the speech front end: what its files share beyond speech/speech.h.
#pragma once

// Forgets the gathered text and word and the in-command and utterance-in-progress flags.
void ResetSpeechGatherer();
// Hands a user voice definition straight to the engine (it defines and saves the voice there); 0 on
// success.
int SpeakVoiceDefinition(const char* text);
// Gives the gather buffer back (at shutdown).
void ReleaseSpeechText();

// Inside the speech front end: what its files share beyond speech/speech.h.
#pragma once

// Forgets the in-command and utterance-in-progress flags (the gathered text stays for the next block).
void ResetSpeechGatherer();
// Hands a user voice definition straight to the engine (it defines and saves the voice there); 0 on
// success.
int SpeakVoiceDefinition(const char* text);
// Gives the gather buffer back (at shutdown).
void ReleaseSpeechText();

// Stand-in until the speech front end lands.
//
// The text entry points record what they were given: spoken_text gathers the characters, and every flush
// that ends an utterance moves them into spoken_utterances (read by tests).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// 0 when the engine started.
int StartSpeechOutput();
void ShutdownSpeech();
void InitSpeechText();
// Speaks a recorded prompt of a kind ('A' activity key, 'P' page key) and its codes.
int SpeakCodes(const char* codes, int count, int kind);
void SpeakVisibleText();
int bIsSpeechMuted();
void OnSpeechIndexMark(intptr_t lParam);

// One character into the speech gatherer; negative when the user abandoned a full queue.
int SpeechPutChar(int ch);
int SpeechPutString(const char* text);
// Turns the gathered text into a block; bEnd closes the utterance.
int FlushSpeechText(int bEnd);
// Characters first..last inclusive, a blank, and the end of the utterance.
int SpeakTextRange(const char* first, const char* last);
// The key echo of one typed character.
int SpeakCharacter(int ch);

extern std::string spoken_text;
extern std::vector<std::string> spoken_utterances;

// Stand-in until the speech front end lands.
#pragma once

#include <cstdint>

// 0 when the engine started.
int StartSpeechOutput();
void ShutdownSpeech();
void InitSpeechText();
// Speaks a recorded prompt of a kind ('A' activity key, 'P' page key) and its codes.
int SpeakCodes(const char* codes, int count, int kind);
void SpeakVisibleText();
int bIsSpeechMuted();
void OnSpeechIndexMark(intptr_t lParam);

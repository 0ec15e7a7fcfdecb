// Stand-in until the speech front end lands.
#include "standins/speech.h"

int StartSpeechOutput() {
    return 0;
}
void ShutdownSpeech() {}
void InitSpeechText() {}
int SpeakCodes(const char*, int, int) {
    return 0;
}
void SpeakVisibleText() {}
int bIsSpeechMuted() {
    return 0;
}
void OnSpeechIndexMark(intptr_t) {}

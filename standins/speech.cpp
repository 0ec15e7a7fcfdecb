// Stand-in until the speech front end lands.
#include "speech/speech.h"

// Collects speech as text: characters gather in spoken_text until a flush with bEnd set moves them
// to spoken_utterances as one entry.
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

std::string spoken_text;
std::vector<std::string> spoken_utterances;

int SpeechPutChar(int ch) {
    if (ch != 0) spoken_text += char(ch);
    return 1;
}
int SpeechPutString(const char* text) {
    for (; *text; ++text)
        SpeechPutChar(static_cast<unsigned char>(*text));
    return 1;
}
int FlushSpeechText(int bEnd) {
    if (bEnd && !spoken_text.empty()) {
        spoken_utterances.push_back(spoken_text);
        spoken_text.clear();
    }
    return 1;
}
// The character at last is included, and the blank added after it becomes part of the utterance.
int SpeakTextRange(const char* first, const char* last) {
    for (const char* p = first; p <= last; ++p)
        SpeechPutChar(static_cast<unsigned char>(*p));
    SpeechPutChar(' ');
    return FlushSpeechText(1);
}
// Goes past spoken_text, so text still waiting there is logged after this character.
int SpeakCharacter(int ch) {
    spoken_utterances.push_back(std::string(1, char(ch)));
    return 1;
}

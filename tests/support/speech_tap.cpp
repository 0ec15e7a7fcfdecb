// The speech engine stand-in of the tests.
#include "tests/support/speech_tap.h"

#include <cstring>
#include <deque>

#include "speech/speech.h"

namespace testsupport {
namespace {

// Plays the speech engine through four call functions that record into one shared tap state, so
// only one CSpeechTap can be in use at a time. TapSpeak stores each text and, when the text closes
// an utterance, reports its mark to OnSpeechIndexMark at once or queues it for AnswerMarks.
// Utterances() rebuilds the spoken text afterwards from the stored engine texts.
struct STapState {
    std::vector<std::string> texts;
    std::deque<int> held_marks;
    bool hold = false;
    int resets = 0;
};
STapState tap;

int TapStart(TtsHandle** out) {
    static int handle_storage;
    *out = reinterpret_cast<TtsHandle*>(&handle_storage);
    return 0;
}

// The closing mark of a text ("\v[:index mark 02]\v"), or 0.
int ClosingMark(const char* text) {
    const char* mark = std::strstr(text, "[:index mark 0");
    if (!mark || std::strstr(text, "[:sync]")) return 0;
    // The text searched for is 14 characters long, so mark[14] is the digit after the 0: "[:index
    // mark 02]" gives 2. Anything but 2 or 4 there gives 0.
    const int number = mark[14] - '0';
    return number == 2 || number == 4 ? number : 0;
}

int TapSpeak(TtsHandle*, const char* text, uint32_t) {
    tap.texts.emplace_back(text);
    if (const int mark = ClosingMark(text)) {
        if (tap.hold)
            tap.held_marks.push_back(mark);
        else
            OnSpeechIndexMark(mark);
    }
    return 0;
}

int TapReset(TtsHandle*) {
    ++tap.resets;
    tap.held_marks.clear();
    return 0;
}

int TapShutdown(TtsHandle*) {
    return 0;
}

const SSpeechEngineCalls tap_calls{TapStart, TapSpeak, TapReset, TapShutdown};

std::string WithoutCommands(const std::string& text) {
    std::string plain;
    bool in_command = false;
    for (char c : text) {
        if (c == '[') in_command = true;
        if (!in_command && c != '\v') plain += c;
        if (c == ']') in_command = false;
    }
    return plain;
}

}  // namespace

CSpeechTap::CSpeechTap(bool bStart) {
    tap = STapState{};
    SetSpeechEngineCalls(&tap_calls);
    if (bStart) {
        StartSpeechOutput();
        InitSpeechText();
        // Drops what start-up itself spoke, so tests see only the texts that come after it.
        tap.texts.clear();
    }
}

CSpeechTap::~CSpeechTap() {
    ShutdownSpeech();
    SetSpeechEngineCalls(nullptr);
}

const std::vector<std::string>& CSpeechTap::EngineTexts() const {
    return tap.texts;
}

std::vector<std::string> CSpeechTap::Utterances() const {
    std::vector<std::string> utterances;
    bool open = false;
    for (const std::string& text : tap.texts) {
        if (text.find("[:phoneme arpabet") == 0) continue;
        // A [:sync] text opens a new utterance even if the one before never got its closing mark;
        // so does the first text after a closing mark.
        if (text.find("[:sync]") != std::string::npos || !open) {
            utterances.emplace_back();
            open = true;
        }
        utterances.back() += WithoutCommands(text);
        if (ClosingMark(text.c_str())) open = false;
    }
    return utterances;
}

std::string CSpeechTap::AllText() const {
    std::string all;
    for (const std::string& text : tap.texts)
        all += text;
    return all;
}

int CSpeechTap::CountResets() const {
    return tap.resets;
}

void CSpeechTap::HoldMarks(bool hold) {
    tap.hold = hold;
}

void CSpeechTap::AnswerMarks() {
    while (!tap.held_marks.empty()) {
        const int mark = tap.held_marks.front();
        // Taken off the queue before the call, so a text spoken or a reset made from inside it
        // finds the queue in order.
        tap.held_marks.pop_front();
        OnSpeechIndexMark(mark);
    }
}

void CSpeechTap::Clear() {
    tap.texts.clear();
}

}  // namespace testsupport

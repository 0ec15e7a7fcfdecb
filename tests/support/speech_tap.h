// A speech engine stand-in for tests: the front end speaks to it instead of the engine, and it keeps
// every engine text. Utterances are read back without the in-text commands (voice selection, index marks,
// homograph marks), as the text between the opening and closing index marks.
//
//     testsupport::CSpeechTap tap;        // speech started on the tap
//     SpeechPutString("hello"); FlushSpeechText(1);
//     EXPECT_EQ(tap.Utterances(), std::vector<std::string>{"hello "});
//
// By default the closing mark of an utterance is answered at once (as if the sound had ended); with
// HoldMarks(true) the marks wait until AnswerMarks, so blocks pile up in the ring.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

class CSpeechTap {
public:
    // bStart: start speech output on the tap (the device's start-up does it when a device runs).
    explicit CSpeechTap(bool bStart = true);
    ~CSpeechTap();
    CSpeechTap(const CSpeechTap&) = delete;
    CSpeechTap& operator=(const CSpeechTap&) = delete;

    // Every text handed to the engine, as given.
    const std::vector<std::string>& EngineTexts() const;
    // The utterances, commands removed; an unfinished one last.
    std::vector<std::string> Utterances() const;
    // The engine texts with their commands, joined.
    std::string AllText() const;
    int CountResets() const;
    void HoldMarks(bool hold);
    // Answers the held closing marks, one utterance at a time, as the engine would.
    void AnswerMarks();
    void Clear();
};

}  // namespace testsupport

// Test support of the phone tests: a phone with nothing behind it, for tests of what the phones share and
// as the base of phones scripted in a test.
#pragma once

#include "links/phone.h"

// Every operation does nothing and answers 0.
class CQuietPhone : public CPhone {
public:
    void Hook2(int) override {}
    void Hook3(int) override {}
    void UpdateAudio(int, int) override {}
    void SpeechActivity(int) override {}
    int bAudioActive() override { return 0; }
    int bInCall() override { return 0; }
    int bCallState1() override { return 0; }
    int bLinkUp() override { return 0; }
    int bReady() override { return 0; }
    void PollStatus(int) override {}
    void Dial(const char*, int) override {}
    void HangUp() override {}
    int SendTone(int) override { return 0; }
    void SendToneInCall(int) override {}
    int MessagePreview(char*, int) override { return 0; }
    int ReadMessage(char*, int, char*) override { return 0; }
    int ReplyToMessage(int, const char*) override { return 0; }
    int SendTextMessage(const char*, const char*) override { return 0; }
    int ReadMessages() override { return 0; }
    void ListMessages(int) override {}
    void DeleteMessage(int) override {}
    void SortMessages() override {}
    void ShowConfigMenu() override {}
};

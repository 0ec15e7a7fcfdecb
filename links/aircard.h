// The air-card modem: the second kind of phone, a GSM modem card in the device. Here it is a shell: it
// reports an idle phone without a link, takes no calls or messages, and offers its configuration menu,
// whose rows work on the global phone settings.
//
//     OpenPhone(0);                      // crnt_phone becomes a new CSWModem
//     crnt_phone->ShowConfigMenu();      // the modem's "Phone Configuration" menu
//
// At most one modem object exists at a time (s_GlobalObj). Main thread only.
#pragma once

#include <string>

#include "links/phone.h"

class CSWModem : public CPhone {
public:
    CSWModem();
    ~CSWModem() override;
    CSWModem(const CSWModem&) = delete;
    CSWModem& operator=(const CSWModem&) = delete;

    int Open() override { return 1; }
    int Close() override;
    void Hook2(int) override {}
    void Hook3(int) override {}
    void UpdateAudio(int, int) override {}
    void SpeechActivity(int) override {}
    int bAudioActive() override { return m_bInCall && GetAudioMode(); }
    int bInCall() override { return m_bInCall; }
    int bCallState1() override { return m_bRinging; }
    int bLinkUp() override { return m_bLinkUp; }
    int bReady() override { return 1; }
    int bSupportsMessages() override { return 1; }
    void PollStatus(int) override {}
    void Dial(const char*, int) override {}
    void HangUp() override {}
    int SendTone(int) override { return 0; }
    void SendToneInCall(int ch) override;
    int MessagePreview(char* dst, int) override;
    int ReadMessage(char*, int, char*) override { return 0; }
    int ReplyToMessage(int, const char*) override { return 0; }
    int SendTextMessage(const char*, const char*) override { return 0; }
    int ReadMessages() override { return 0; }
    void ListMessages(int) override {}
    void DeleteMessage(int) override {}
    void SortMessages() override {}
    void ShowConfigMenu() override;

    static CSWModem* s_GlobalObj;

private:
    int m_bLinkUp = 0;
    int m_bInCall = 0;
    int m_bRinging = 0;
};

// The text of a band code ("900\n1800", "Auto Band" ...); "" for an unknown code.
std::string FormatBandName(int code);

// The modem's "Phone Configuration" menu.
void ShowModemMenu(CSWModem* modem);
// Its rows, in table order (a menu key is the index of its row).
enum EModemMenuItem {
    MODEM_DETECT_AIRCARD,
    MODEM_BAND,
    MODEM_SET_BAND,
    MODEM_INPUT_VOLUME,
    MODEM_AIRCARD,
    MODEM_HEADSET_VOLUME,
    MODEM_OUTPUT_VOLUME,
    MODEM_RINGER_MENU,
    MODEM_CANCEL,
    MODEM_OK,
    MODEM_ITEMS
};

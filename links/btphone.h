// The Bluetooth phone: a mobile phone reached over the Bluetooth module's hands-free link. It speaks AT
// commands through its link device (CBTPhoneComm) and learns call, signal, battery and message state from
// the phone's event lines and from a status poll thread.
//
//     OpenPhone(1);                                   // crnt_phone = &bt_phone, bt_phone_comm = its link
//     bt_phone.Dial("123,45", 0);                     // "ATD123;", then "AT+VTS=4", "AT+VTS=5" once up
//     bt_phone.OnHfpEvent("STATUS \"CALLSETUP\" 1");  // from the module's event thread: the ringer starts
//
// Event lines arrive on the module's event thread and set plain flags (atomics) that the command senders on
// other threads poll in 10 ms steps; every wait is bounded. m_bBusy keeps the poll thread off the link while
// a foreground command runs.
#pragma once

#include <atomic>

#include "links/BTDevice.h"
#include "links/phone.h"

class CBTPhone;

// The phone's hands-free link on the module.
class CBTPhoneComm : public CBTDevice {
public:
    explicit CBTPhoneComm(CBTPhone* phone) : CBTDevice(BT_PHONE), m_pPhone(phone) {}
    int OnConnectStateChanged() override;
    int Detach(int unused) override;
    int LinkId() override { return BT_NO_LINK; }
    void Disconnect() override;
    int OnEventText(char* text) override;
    // An AT command to the phone through the module's command ring; waits until written.
    void SendCommand(const char* text);

private:
    CBTPhone* const m_pPhone;
};

// Status-change bits of the phone.
constexpr int PHONE_BIT_CALL = 0x04;
constexpr int PHONE_BIT_RINGING = 0x08;
constexpr int PHONE_BIT_MESSAGE = 0x10;
constexpr int PHONE_BIT_SERVICE = 0x20;
constexpr int PHONE_BIT_SIGNAL = 0x40;
constexpr int PHONE_BIT_BOOK = 0x80;
constexpr int PHONE_BIT_BATTERY = 0x100;

// The longest number a dial takes (a dial string's length).
constexpr int PHONE_DIAL_MAX = 40;

// The dial characters of number (digits, '*', '#', '+', ','), at most PHONE_DIAL_MAX of them, into out
// (room for PHONE_DIAL_MAX + 1); false when number holds anything else or is longer. Keeps a stored number
// from carrying other AT commands.
bool CleanDialNumber(const char* number, char* out);

class CBTPhone : public CPhone {
public:
    CBTPhone();
    ~CBTPhone() override;

    int Open() override;
    int Close() override;
    void Hook2(int) override {}
    void Hook3(int) override {}
    void UpdateAudio(int, int) override {}
    void SpeechActivity(int) override {}
    int bAudioActive() override { return 0; }
    int bInCall() override { return m_iCall; }
    int bCallState1() override { return m_iCallSetup == 1; }
    int bLinkUp() override;
    int bReady() override;
    int bSupportsMessages() override { return m_bMessaging; }
    void PollStatus(int bForce) override;
    void Dial(const char* number, int bToggle) override;
    void HangUp() override;
    int SendTone(int ch) override;
    void SendToneInCall(int ch) override;
    int MessagePreview(char* dst, int index) override;
    int ReadMessage(char* text, int index, char* sender) override;
    int ReplyToMessage(int index, const char* text) override;
    int SendTextMessage(const char* text, const char* number) override;
    int ReadMessages() override;
    void ListMessages(int unused) override;
    void DeleteMessage(int index) override;
    void SortMessages() override;
    void ShowConfigMenu() override;

    // One event line of the hands-free link (keyword first); 1 when the keyword is known.
    int OnHfpEvent(const char* line);
    // One AT result, the text after its '+'.
    void OnAtResponse(const char* text);
    void OnIndicator(const char* rest);
    void OnLinkConnected();
    void ResetState();

    CBTPhoneComm* Comm() { return &m_comm; }
    int Battery() const { return m_iBattery; }
    int StatusBits() const { return m_iStatusBits; }
    const char* PendingTones() const { return m_pending_tones; }
    // The caller number of the last CALLERID event.
    const char* CallerNumber() const { return m_caller; }

    // Waits in 10 ms steps.
    static constexpr int READY_STEPS = 400;
    static constexpr int REPLY_STEPS = 400;
    static constexpr int CALL_START_STEPS = 500;
    static constexpr int CALL_SETUP_STEPS = 9000;
    static constexpr int TONE_REPLY_MS = 1000;

    std::atomic<int> m_bReady{0};
    std::atomic<int> m_bOk{0};
    std::atomic<int> m_bError{0};
    std::atomic<int> m_bBusy{0};
    std::atomic<int> m_bMessaging{0};

private:
    // Sends a command after clearing the reply flags; waits up to steps x 10 ms for OK or an error.
    // 1 on OK.
    int Command(const char* text, int steps);
    int WaitReply(int steps);
    void SendPendingTones();
    void SetBits(int bits, bool on);

    CBTPhoneComm m_comm;
    char m_pending_tones[256] = {};
    char m_caller[PHONE_DIAL_MAX + 1] = {};
    std::atomic<int> m_bBatteryByIndicator{0};
    std::atomic<int> m_bSignalByIndicator{0};
    std::atomic<int> m_bMessageByIndicator{0};
    std::atomic<int> m_iStorageUsed{-1};
    std::atomic<int> m_bPduExpected{0};
    std::atomic<int> m_bRoam{0};
    std::atomic<int> m_iCall{0};
    std::atomic<int> m_bService{0};
    std::atomic<int> m_iBattery{0};
    std::atomic<int> m_iCallHeld{0};
    std::atomic<int> m_iCallSetup{0};
    std::atomic<int> m_iShownBits{0};
    std::atomic<int> m_iStatusBits{0};
    std::atomic<int> m_reply_seen{0};
};

extern CBTPhone bt_phone;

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
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "links/BTDevice.h"
#include "links/phone.h"
#include "links/smspdu.h"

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
    // Bytes to the phone as they stand (no line end added), in pieces the command ring takes.
    void SendRaw(const char* data, int length);

private:
    CBTPhone* const m_pPhone;
};

// Status-change bits of the phone.
constexpr int PHONE_BIT_READY = 0x02;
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

    // Finds out whether the phone stores and sends messages in PDU mode (on every connect).
    void ProbeMessaging();
    // Sends one SMS-SUBMIT PDU (hex, no service-centre address); 1 when the phone took it.
    int SendPdu(const std::string& pdu);
    // The header line of a listed message ("CMGL: index,stat,,length").
    void OnListEntry(const char* text);
    // The PDU line that follows a list header.
    void OnListedPdu(const char* line);

    // The status poll thread: battery, signal and message count for what the indicators do not report.
    void StartPollThread();
    void StopPollThread();
    // The phone's part of the status strip: phone picture, service, signal, battery, message marks.
    void DrawStatus();

    CBTPhoneComm* Comm() { return &m_comm; }
    int bPollThreadRunning() const { return m_poll_thread.joinable(); }
    int MessageCount() const { return m_nMessages; }
    uint8_t StorageGroups(int group) const { return m_cMem[group]; }
    int Battery() const { return m_iBattery; }
    int StatusBits() const { return m_iStatusBits; }
    const char* PendingTones() const { return m_pending_tones; }
    // The caller number of the last CALLERID event.
    const char* CallerNumber() const { return m_caller; }

    // Waits in 10 ms steps.
    static constexpr int READY_STEPS = 400;
    static constexpr int CONNECT_SETTLE_MS = 1000;
    static constexpr int REPLY_STEPS = 400;
    static constexpr int CALL_START_STEPS = 500;
    static constexpr int CALL_SETUP_STEPS = 9000;
    static constexpr int TONE_REPLY_MS = 1000;
    static constexpr int POLL_REPLY_STEPS = 100;
    static constexpr int PROBE_SETTLE_MS = 100;
    static constexpr int SEND_SETTLE_MS = 50;
    // The most messages a listing keeps (the count comes from the phone).
    static constexpr int MAX_MESSAGES = 255;
    static constexpr int PROMPT_STEPS = 100;
    static constexpr int SEND_REPLY_STEPS = 6000;
    static constexpr int POLL_PERIOD_CHECKS = 300;
    static constexpr int POLL_CHECK_MS = 100;
    static constexpr int POLL_STOP_WAIT_MS = 3000;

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
    int ProbeSteps();
    int SendStoredCopy();
    void PollLoop();
    void PollOnce();
    // Waits up to checks x POLL_CHECK_MS; false once the thread is asked to stop.
    bool PollPause(int checks);
    void DrawBatteryBars();
    void TakeListedRecords();
    PhoneMessageRecord* ListedMessage(int index);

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

    // Messaging: what the probe found, and the records of the last listing (m_messages_mutex).
    std::atomic<int> m_bSmsService{0};
    std::atomic<int> m_bDirectSend{0};
    std::atomic<int> m_bStoreSend{0};
    std::atomic<int> m_bPduMode{0};
    std::atomic<int> m_cModes{0};
    std::atomic<uint8_t> m_cMem[3] = {};
    std::atomic<int> m_bPrompt{0};
    std::atomic<int> m_iStoredIndex{-1};
    std::mutex m_command_mutex;
    std::mutex m_messages_mutex;
    std::vector<PhoneMessageRecord> m_messages;
    std::vector<int> m_order;
    int m_iCurMessage = -1;
    std::atomic<int> m_nMessages{0};

    // The poll thread and the status drawing.
    std::thread m_poll_thread;
    std::mutex m_poll_mutex;
    std::condition_variable m_poll_wake;
    bool m_bStopPoll = false;
    std::atomic<int> m_bPollEnded{0};
    std::atomic<int> m_bDrawing{0};
};

extern CBTPhone bt_phone;

// The rows of the Bluetooth phone's "Phone Configuration" menu, in table order (a menu key is the index of
// its row).
enum EBTPhoneConfigItem {
    PHONE_CONFIG_PAIRED_DEVICES,
    PHONE_CONFIG_PAIR,
    PHONE_CONFIG_DISCONNECT,
    PHONE_CONFIG_RINGER_MENU,
    PHONE_CONFIG_INPUT_VOLUME,
    PHONE_CONFIG_OUTPUT_VOLUME,
    PHONE_CONFIG_CANCEL,
    PHONE_CONFIG_OK,
    PHONE_CONFIG_BEEP_OUTPUT,
    PHONE_CONFIG_ITEMS
};

// The Bluetooth modules: a serial Bluetooth module speaking a line-based command protocol on a serial port.
//
// CBTModule configures its module (Reset, QueryConfig, Setup), keeps one ring of 16 outgoing commands that
// its event thread writes, switches the port between command mode (current link 255) and the data mode of
// one link (escape by a DTR pulse, "SELECT n"), turns the module's event lines into state changes
// (HandleEvent) and hands data lines to the CBTDevice attached to it (links/BTDevice.h). Two modules exist:
// bt_module1 (built in, every device type) and bt_module2 (optional, neither phone nor headset).
//
//     InitBTModules(0);                              // at start-up: "\BTDEVICES", then the modules' set-up
//     bt_module1.SendCommand("INQUIRY 8", 1, 1);      // command mode, wait until written
//     if (bt_module1.bHasConnectedDevice()) ...
//
// Threads per open module: the port reader (Run) fills the 1,024-byte receive ring and follows the carrier;
// the event thread writes the queued commands and reads lines (CBTLineReader) from the ring; the auto-connect
// thread reconnects the last device; the three idle while the timers are paused (io_paused). The main thread
// and the auto-connect thread queue commands and wait on flags the event thread sets. Every wait is bounded
// (the constants below); a module that stops answering, answers garbage or disappears (its port's peer gone)
// ends the waits at their bounds, is told once and its device is dropped. The rings are single producer,
// single consumer.
//
// On the PC no port is mapped (platform/serialport.h), so Setup answers 0 and every operation finds the port
// closed: commands are dropped and the predicates answer 0.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "base/commport.h"
#include "links/BTDeviceList.h"
#include "platform/sync.h"
#include "runtime/globals.h"

class CBTDevice;
class ProgressPopup;

constexpr int BT_NO_LINK = 255;
constexpr int BT_RING_SIZE = 1024;
constexpr int BT_COMMANDS = 16;
constexpr int BT_COMMAND_DATA = 62;
constexpr uint8_t BT_FRAME_START = 0xBF;
// The longest frame data accepted.
constexpr int BT_MAX_FRAME_DATA = 99;
// The configuration reply counts at least this many expected items when the module is set up.
constexpr int BT_CONFIG_THRESHOLD = 21;
constexpr const char* BT_PRODUCT_NAME = "HOC Corvale Lite";

// A ring of received bytes: the receive loop writes, the event thread reads.
class CBTByteRing {
public:
    // False (the byte dropped) when the ring is full.
    bool Put(uint8_t byte);
    int Count() const;
    // The byte at offset from the read position (offset < Count()).
    uint8_t Peek(int offset) const;
    void Drop(int count);
    void Clear();

private:
    uint8_t m_bytes[BT_RING_SIZE] = {};
    std::atomic<int> m_write{0};
    std::atomic<int> m_read{0};
};

// Takes lines out of a ring: text lines ended by CR or LF (empty ones are skipped), or, in framed mode,
// frames (0xBF, link, two length bytes, data, inverted link) whose data form the line. An incomplete line is
// left in the ring; an over-long line, a frame too long or with a wrong check byte, and a full ring without a
// line end are dropped and counted as garbage.
class CBTLineReader {
public:
    // The next line into line (terminated with its CR or LF, or LF for a frame; zero after it); its length
    // with the terminator, 0 when none is complete.
    int ReadLine(CBTByteRing& ring, int bFramed, char* line, int size);
    int FrameLink() const { return m_frame_link; }
    int Garbage() const { return m_garbage; }

private:
    int ReadPlainLine(CBTByteRing& ring, char* line, int size);
    int ReadFrame(CBTByteRing& ring, char* line, int size);
    int m_frame_link = BT_NO_LINK;
    int m_garbage = 0;
    bool m_discarding = false;
};

// An outgoing frame for a link: 0xBF, link, length high, length low, data, inverted link, LF.
std::string BuildBTFrame(int link, const char* data, int length);

class CBTModule : public CCommPort {
public:
    CBTModule(int kind, int acceptedMask);
    ~CBTModule() override;

    // Opens and configures the module: 1 when it is ready, else 0 with the port closed again.
    int Setup();
    // Opens the port at 115200 baud with its reader and starts the event thread; 1 when it opened.
    int OpenPort();
    void Close(int bNoWait);
    void Reset();
    // Sends "SET" and counts the expected items of the reply (ConfigCount); the last line's length.
    int QueryConfig();
    void EnableHfpAg();
    void DisableHfpAg();

    // A text for the module (bCommandMode) or for the attached device's link; with bWait until written.
    void SendCommand(const char* text, int bCommandMode, int bWait);
    // One entry of the command ring (length 0: a text of at most 62 characters); a full ring waits for room.
    void QueueCommand(const char* data, int length, int link, int bWait);
    void WaitCommandsSent();
    // Data for a link through the command ring, in entries of at most BT_COMMAND_DATA bytes, each waited
    // for until written. The count of bytes the link took: short of length when an entry was dropped, was
    // not written in time, or the port went away.
    int SendToLink(int link, const char* data, int length);
    // Raw bytes to a link from a thread of its own (the phone's): the link is selected when it is not the
    // current one, the bytes written, and with bRestore the link of before selected again. The count
    // written; 0 when the port is closed, the link down or the link not reached.
    int WriteToLink(int link, const char* data, int length, int bRestore);

    void SetGain(int inGain, int outGain);
    // Routes the device's beeps into the module's audio (bOn) or keeps them on the device: the module's PIO
    // line 6, made an output at reset, switches the route. Queued without waiting (the event thread may ask).
    void SetBeepOutput(int bOn);
    void GetGains(int* inGain, int* outGain) const;
    void Unpair(const char* address);
    void SetLastDevice(const char* address);
    const char* LastDevice() const { return m_last_device; }

    int AttachDevice(CBTDevice* dev);
    void DetachDevice();
    CBTDevice* CurrentDevice() const { return m_device.load(); }
    int Connect(CBTDevice* dev);
    int OpenA2dpLink(const char* address);
    // Pairs with address: the paired record's index, -1 when the module refused or did not answer.
    int Pair(const char* address, const BTDeviceRecord* found, int type);
    // Inquiry into the found list: the count of results, -1 (port closed, cancelled).
    int Inquiry(BTFoundList* found, ProgressPopup* popup);
    void CloseLink(int link);
    void AutoConnectThread(int bStart);
    // The auto-connect thread holds off (and the call waits until no attempt runs) / may go on.
    void PauseAutoConnect();
    void ResumeAutoConnect();

    int bHasConnectedDevice();
    int ConnectedType();
    std::string ConnectedAddress();  // empty when none is connected
    int bAudioBusy();

    // Handles one event line (the keyword table); 1 when it was an event.
    int HandleEvent(char* line);

    int bIsReady() const { return m_ready.load(); }
    int ConfigCount() const { return m_bConfig; }
    int Kind() const { return m_kind; }
    int ModuleBit() const { return m_kind == 1 ? BT_MODULE1 : BT_MODULE2; }
    int AcceptedMask() const { return m_accepted_mask; }
    int bHfpAg() const { return m_hfp_ag; }
    int bFramed() const { return m_framed.load(); }
    // Text mode until the first byte of the next run chooses again.
    void ForgetFraming() { m_framed = 0; }
    int CurrentLink() const { return m_current_link.load(); }
    int bCarrier() const { return m_carrier.load(); }
    const char* OwnAddress() const { return m_own_address; }
    const char* Pin() const { return m_pin; }
    const char* ModuleName() const { return m_module_name; }

    // Waits (bounds of the module's waits, in ms).
    static constexpr uint32_t READY_WAIT_MS = 500;
    static constexpr int READY_WAITS = 4;
    static constexpr uint32_t REPLY_LINE_WAIT_MS = 5000;
    // The wait for the answer to a CALL runs on the device's clock (platform/clock.h).
    static constexpr uint32_t CALL_REPLY_WAIT_MS = 60000;
    static constexpr uint32_t CONNECT_WAIT_MS = 7000;
    static constexpr uint32_t CARRIER_WAIT_MS = 5000;
    static constexpr uint32_t COMMAND_MODE_WAIT_MS = 5000;
    static constexpr uint32_t THREAD_STOP_WAIT_MS = 3000;

protected:
    void Run() override;
    void OnLinkDown() override;

private:
    void StopEventThread();
    void EventThread();
    void ClearState();
    void UpdateCarrier();
    void SelectLink(int link);
    void EscapeToCommandMode();
    void WriteCommand(int slot);
    // Counts an entry that will never be written and logs why.
    void NoteDropped(const char* why, int link);
    int ReadReplyLine(char* line, int size, uint32_t timeout_ms);
    int WaitForReplyBeginning(const char* prefix, char* line, int size, uint32_t timeout_ms);
    void ExamineConfigLine(const char* line);
    int RequestCommandMode();
    void DropDevice(CBTDevice* dev);
    void HandleConnect(const char* rest);
    void HandleInquiry(const char* rest);
    void HandleName(const char* rest);
    void HandleNoCarrier(const char* rest);
    void AutoConnectLoop();
    int AutoConnectOnce();

    std::atomic<CBTDevice*> m_device{nullptr};
    std::atomic<int> m_auto_busy{0};
    std::atomic<int> m_auto_pause{0};
    std::atomic<int> m_auto_stop{0};
    std::atomic<int> m_event_stop{0};
    std::atomic<int> m_carrier{0};
    std::atomic<int> m_ready{0};
    std::atomic<int> m_syntax_error{0};
    std::atomic<int> m_command_busy{0};
    std::atomic<int> m_call_state{0};
    std::atomic<int> m_pending_link{BT_NO_LINK};
    std::atomic<int> m_current_link{BT_NO_LINK};
    std::atomic<int> m_command_write{0};
    std::atomic<int> m_command_read{0};
    const int m_kind;
    const int m_accepted_mask;
    std::string m_port_name;
    CBTByteRing m_receive;
    CBTByteRing m_replies;
    char m_pair_target[BT_ADDRESS_LEN + 1] = {};
    char m_own_address[BT_ADDRESS_LEN + 1] = {};
    char m_module_name[BT_NAME_LEN + 1] = {};
    struct SCommand {
        uint8_t data[BT_COMMAND_DATA + 1];
        uint8_t length;
        uint8_t link;
    };
    SCommand m_commands[BT_COMMANDS] = {};
    std::atomic<int> m_closing_link{0};
    char m_last_device[BT_ADDRESS_LEN + 1] = {};
    int m_in_gain = 1000;
    int m_out_gain = 1000;
    int m_bConfig = 0;
    std::atomic<int> m_drop_request{0};
    std::atomic<int> m_disconnecting{0};
    int m_hfp_ag = 0;
    std::atomic<int> m_framed{0};
    std::atomic<int> m_pair_ok{0};
    std::atomic<int> m_pair_failed{0};
    char m_pin[5] = {};
    int m_found_count = 0;
    int m_found_index = 0;
    BTFoundList* m_found = nullptr;
    std::atomic<int> m_awaited_link{-1};
    plat::CThread m_auto_thread;
    plat::CThread m_event_thread;
    plat::CEvent m_command_event{plat::CEvent::EReset::AUTO};
    plat::CEvent m_reply_event{plat::CEvent::EReset::AUTO};
    plat::CEvent m_received_event{plat::CEvent::EReset::AUTO};
    plat::CEvent m_event_thread_ended{plat::CEvent::EReset::MANUAL};
    plat::CEvent m_auto_thread_ended{plat::CEvent::EReset::MANUAL};
    plat::CEvent m_reply_line_event{plat::CEvent::EReset::AUTO};
    CBTLineReader m_line_reader;
    CBTLineReader m_reply_reader;
    std::atomic<int> m_clear_receive{0};  // the event thread empties the receive ring (its reader)
    std::atomic<int> m_dropped{0};        // queued entries that were never written
    std::mutex m_queue_mutex;             // callers of QueueCommand from several threads take turns
    std::mutex m_auto_mutex;
};

extern CBTModule bt_module1;
extern CBTModule bt_module2;

// 1 while the second module is in use.
extern int bt_module2_on;
// The second module's ring-indicator line at its set-up (the audio option).
extern int bt_ring_option;

// Reads "\BTDEVICES", sets up the modules with their gains; with bReset also the second module, and both
// forget their last device. The list is compacted and written only when a module answered its
// configuration query (otherwise no module could have claimed its records).
void InitBTModules(int bReset);
// At shutdown: both modules closed, their auto-connect threads ended.
void CloseBTModules();
// The choice of framing is made by the first byte any module receives in a run; this forgets it (a new run:
// both modules talk text until then).
void ForgetBTFramingChoice();

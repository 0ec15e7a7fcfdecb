// Test support: a scripted serial peer on a pseudo-terminal, playing the equipment at the other end of one of
// the device's serial ports (a serial-keys unit, a Bluetooth module, a switch, an infrared receiver, a phone
// modem ...). The device opens the port through the real port layer (platform/serialport.h); the peer holds
// the other side.
//
//     testsupport::CSerialPeer peer("COM1");              // maps COM1 to a fresh pseudo-terminal
//     peer.Answer("RESET", "READY\r\n");                  // a line from the device -> the peer's answer
//     peer.AnswerWith([](const std::string& line) { ... return std::string("OK\r\n"); });
//     ASSERT_TRUE(device.Open("COM1", 115200, 1));
//     peer.Send("\xFF\x40\x05");                          // raw bytes to the device (a frame, a line ...)
//     EXPECT_TRUE(peer.WaitForLine("SET BT NAME"));       // bounded wait for a line the device sent
//     peer.SetModemLines(plat::MS_DSR_ON);                // CTS off, carrier line off
//     peer.Hangup();                                      // the equipment disappears mid-exchange
//
// The peer's own thread reads everything the device sends: ReceivedBytes() keeps it all, lines (ended by CR
// or LF, kept without the terminator; or ended by Ctrl-Z, kept with it, as a modem ends a message body) are
// kept in order and matched against the answers. An answer rule
// matches a line that begins with its prefix (case-sensitive); the first matching rule answers, once or
// always. AnswerWith handlers see every line the rules leave unanswered and return the bytes to send ("" for
// none). StopAnswering() makes the peer read but never answer again (a peer that hangs).
//
// Pseudo-terminals have no modem lines: the peer plays them (plat::ISimulatedLines) and sees the device's DTR
// and RTS. Lines start with CTS, DSR and RLSD on. Every Wait* call is bounded (PEER_WAIT_MS by default) and
// returns false / "" when its time passed; nothing here sleeps for timing.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/serialport.h"

namespace testsupport {

constexpr uint32_t PEER_WAIT_MS = 10000;
constexpr char CTRL_Z = '\x1A';

class CSerialPeer : public plat::ISimulatedLines {
public:
    explicit CSerialPeer(const std::string& port_name);
    ~CSerialPeer() override;
    CSerialPeer(const CSerialPeer&) = delete;
    CSerialPeer& operator=(const CSerialPeer&) = delete;

    // The device side's path (/dev/pts/N).
    const std::string& DevicePath() const { return m_device_path; }
    // The output rate the device side of the line is set to (a termios speed_t value, B0 when unknown).
    unsigned LineSpeed() const;

    // Bytes to the device.
    void Send(std::string_view bytes);

    // Answers a line that begins with prefix; bOnce: only the first such line.
    void Answer(const std::string& prefix, const std::string& answer, bool bOnce = false);
    // Sees every line no rule answered; returns the bytes to send back ("" for none). Runs on the peer's
    // thread; it may call Send and SetModemLines.
    void AnswerWith(std::function<std::string(const std::string& line)> handler);
    // From now on nothing is answered (the lines are still read and kept).
    void StopAnswering();
    // While held the peer reads nothing: what the device sends waits in the line, as for a slow peer.
    void HoldReading(bool held);

    // Everything the device sent so far / the complete lines so far.
    std::string ReceivedBytes();
    std::vector<std::string> ReceivedLines();
    // Waits until the device has sent a line beginning with prefix (counting lines from the first).
    bool WaitForLine(std::string_view prefix, uint32_t timeout_ms = PEER_WAIT_MS);
    // Waits until the device has sent at least count bytes in all.
    bool WaitForBytes(size_t count, uint32_t timeout_ms = PEER_WAIT_MS);
    // Waits until the device has sent count lines in all.
    bool WaitForLineCount(size_t count, uint32_t timeout_ms = PEER_WAIT_MS);
    // Forgets what was received.
    void ClearReceived();

    // The modem lines the device reads (plat::MS_* bits).
    void SetModemLines(uint32_t ms_bits);
    // Called on the device's thread whenever it changes DTR or RTS.
    void OnOutputLinesChanged(std::function<void(bool dtr_on, bool rts_on)> handler);
    bool bDtrOn();
    // Counts DTR pulses (on, then off) the device made.
    int DtrPulses();

    // Closes the peer's side: the device's port reports its peer gone.
    void Hangup();

    // plat::ISimulatedLines
    uint32_t ModemStatus() override;
    void OnOutputLines(bool dtr_on, bool rts_on) override;

private:
    struct SRule {
        std::string prefix;
        std::string answer;
        bool once;
        bool used;
    };

    void ReadLoop();
    void CloseOwnSide();
    void TakeBytes(const char* bytes, size_t count);
    std::string AnswerOf(const std::string& line);
    template <typename Predicate>
    bool WaitUntil(uint32_t timeout_ms, Predicate done);

    std::string m_port_name;
    std::string m_device_path;
    int m_master = -1;
    int m_keeper = -1;  // the peer's own hold on the device side, so the master never sees it closed
    int m_stop_fd = -1;
    int m_hangup_fd = -1;
    int m_resume_fd = -1;
    std::atomic<bool> m_reading_held{false};
    bool m_hung_up = false;
    std::mutex m_send_mutex;
    std::thread m_reader;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_received;
    std::string m_partial_line;
    std::vector<std::string> m_lines;
    std::vector<SRule> m_rules;
    std::function<std::string(const std::string&)> m_handler;
    bool m_answering = true;

    std::mutex m_lines_mutex;
    uint32_t m_modem_lines = plat::MS_CTS_ON | plat::MS_DSR_ON | plat::MS_RLSD_ON;
    bool m_dtr_on = false;
    int m_dtr_pulses = 0;
    std::function<void(bool, bool)> m_output_lines_handler;
};

}  // namespace testsupport

// CCommPort: the serial port class every serial device of the device builds on (the Bluetooth modules, the
// serial-keys unit, the head pointers, the transfer link comm_port). A device derives from it and replaces
// Run, the body of the port's reader thread, which waits with WaitPortEvent and reads with ReadPort.
//
//     class CMyDevice : public CCommPort {
//         ~CMyDevice() override { ClosePort(1); }      // before the derived part goes
//         void Run() override {
//             while (!m_shutdown)
//                 if (WaitPortEvent(READER_WAIT_MS) & plat::SERIAL_EV_RXCHAR) ...
//         }
//     };
//     if (device.Open("COM1", 115200, 1)) device.WriteString("RESET\r");
//     device.ClosePort(0);                             // waits (bounded) until the last byte has left
//
// The port lives in platform/serialport.h; the product maps no port name to a host device, so Open answers 0
// and every device stays "not present". The reader ends through the port's wake-up descriptor, never by
// being killed: ClosePortHandle sets m_shutdown and wakes it. A peer that goes away marks the link down:
// reported once, reads and writes fail from then on, OnLinkDown tells the derived device, and the reader
// idles until the port is closed.
//
// comm_port, a plain CCommPort, is the serial link of the transfer stream and of the serial text output. Its
// reader drops XON/XOFF (they pause and restart the peer) and fills the 256-byte receive queue that
// ReadSerialByte (links/serial.h) empties: one producer, one consumer. A full queue drops further bytes (told
// once) instead of overrunning the unread ones.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/serialport.h"
#include "platform/sync.h"

// The flow-control bytes: XOFF pauses the peer, XON restarts it.
constexpr uint8_t XON = 17;
constexpr uint8_t XOFF = 19;
// How long a reader thread waits for a port event before it looks at its stop flag again.
constexpr uint32_t READER_WAIT_MS = 1000;

class CCommPort {
public:
    CCommPort();
    // A derived device must close the port in its own destructor: the reader runs its Run.
    virtual ~CCommPort();
    CCommPort(const CCommPort&) = delete;
    CCommPort& operator=(const CCommPort&) = delete;

    // Opens the named port ("COM1", "COM3:") at baud, purges it and, with bStartReader, starts the reader
    // thread on Run. Nonzero on success.
    int Open(const char* portName, int baud, int bStartReader);
    void SetBaudRate(int baud);
    // Stops the reader (3,000 ms at most, then reported) and closes the port, dropping unread input and,
    // unless keepOutput, the output not yet sent; 0 when it was not open.
    int ClosePortHandle(bool keepOutput = false);
    // The public close: unless bNoWait, waits up to CLOSE_IDLE_WAIT_MS until the last byte has left (a peer
    // holding CTS low or paused by XOFF does not hold the close longer). Output the line is free to send is
    // not dropped: it leaves after the close.
    void ClosePort(int bNoWait);

    // Writes one byte / a zero-terminated text / counted bytes; the count written, 0 for an empty text, -1
    // when the port is closed or the link is down.
    int WriteByte(int byte);
    int WriteString(const char* text);
    int WriteBytes(const void* data, int length);

    // The modem status bits (plat::MS_*); bCtsOn: CTS (0x10) as 0 or 1.
    uint32_t ModemStatus();
    int bCtsOn();
    void SetDtr(int bOn);

    int bIsOpen() const { return m_portIsOpen.load(); }
    // 1 once the peer went away (until the port is closed).
    int bIsLinkDown() const { return m_linkDown.load(); }
    // 1 when no byte is in flight.
    int bIsIdle() const { return m_idle.load(); }

    static constexpr uint32_t CLOSE_IDLE_WAIT_MS = 1000;
    static constexpr uint32_t READER_STOP_WAIT_MS = 3000;

protected:
    // The reader thread's body; the base body is that of comm_port (XON/XOFF and the receive queue).
    virtual void Run();
    // The peer went away (called once, on the reader thread).
    virtual void OnLinkDown() {}

    // For the reader: waits for a port event (plat::SERIAL_EV_*); a hang-up marks the link down.
    uint32_t WaitPortEvent(uint32_t timeout_ms);
    // Reads what waits: the count, 0 none, -1 the link is down.
    int ReadPort(uint8_t* buffer, int size);
    // The reader's view of the output side: idle when nothing waits to leave.
    void NoteOutputDrained();
    // Drops what waits to be read.
    void PurgePortInput();

    std::atomic<int> m_shutdown{0};
    std::atomic<int> m_idle{1};

private:
    void RunReader();
    void StopReader();
    bool ReadIntoQueue();
    void MarkLinkDown();

    plat::CSerialPort m_port;
    std::string m_portName;
    std::atomic<int> m_portIsOpen{0};
    std::atomic<int> m_linkDown{0};
    std::atomic<int> m_linkDownTold{0};
    plat::CThread m_reader;
    plat::CEvent m_readerEnded{plat::CEvent::EReset::MANUAL};
};

// The transfer link and the serial text output.
extern CCommPort comm_port;

// The line rate of the serial text output's "Baud Rate" setting (status.BaudRate, 0..8: 110 .. 57600).
int SerialOutputBaud(int setting);

// The receive queue of comm_port.
constexpr int RECEIVE_QUEUE_SIZE = 256;
// Empties the receive queue and clears the peer-paused and transmit-held flags; 0.
int ResetReceiveQueue();
int bReceiveQueueEmpty();
// The oldest received byte (taken), or -1 when the queue is empty.
int TakeReceivedByte();
// 1 while the peer asked for a pause (XOFF until XON).
int bPeerPaused();
// 1 while sending was held by the peer's XOFF or by CTS off.
int bTransmitHeld();

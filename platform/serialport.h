// Serial ports: a termios port with modem lines and a wake-up descriptor, for the device's serial equipment
// (serial-keys unit, Bluetooth modules, head pointers, the transfer link).
//
// The device names its ports "COM1", "COM3:" and so on. A name reaches a host device only through
// SetSerialPortDevice; the product maps none, so every port stays closed, as the device software expects on a
// PC. Tests map a name to a pseudo-terminal on which a scripted peer plays the equipment.
//
//     plat::SetSerialPortDevice("COM1", "/dev/pts/7");
//     plat::CSerialPort port;
//     if (port.Open("COM1", 115200)) {
//         uint32_t events = port.WaitEvent(100);       // bytes, a line change, Wake() or hang-up
//         if (events & plat::SERIAL_EV_RXCHAR) n = port.Read(buffer, sizeof buffer);
//         port.Write("RESET\r", 6);
//     }
//     port.Wake();                                       // from another thread: ends the wait at once
//
// One thread reads and waits (the port's reader); any thread may write, read the modem lines, change DTR and
// call Wake. Every wait is bounded: WaitEvent by its time-out, Write by WRITE_TIMEOUT_MS for room in the
// output queue. A peer that goes away (a pseudo-terminal's other side closed, a USB adapter pulled) shows
// as SERIAL_EV_HANGUP, after which reads and writes fail.
//
// Modem lines use the Windows status bits (MS_CTS_ON ...). Pseudo-terminals have no modem lines; for them
// a test installs ISimulatedLines (SimulateModemLines), which also sees the DTR and RTS changes the
// device makes. A device with neither reports CTS, DSR and RLSD on, as a three-wire cable with the lines
// tied.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

// Modem status bits (GetCommModemStatus).
constexpr uint32_t MS_CTS_ON = 0x10;
constexpr uint32_t MS_DSR_ON = 0x20;
constexpr uint32_t MS_RING_ON = 0x40;
constexpr uint32_t MS_RLSD_ON = 0x80;

// Events answered by CSerialPort::WaitEvent (the low ones as the Windows event mask bits).
constexpr uint32_t SERIAL_EV_RXCHAR = 0x0001;  // bytes wait to be read
constexpr uint32_t SERIAL_EV_CTS = 0x0008;     // CTS changed
constexpr uint32_t SERIAL_EV_DSR = 0x0010;     // DSR changed
constexpr uint32_t SERIAL_EV_RLSD = 0x0020;    // the carrier line changed
constexpr uint32_t SERIAL_EV_RING = 0x0100;    // the ring line changed
constexpr uint32_t SERIAL_EV_WAKE = 0x1000;    // Wake() was called
constexpr uint32_t SERIAL_EV_HANGUP = 0x2000;  // the peer is gone; the port is of no more use

// The longest a write waits for room in the port's output queue.
constexpr uint32_t WRITE_TIMEOUT_MS = 2000;

// The modem lines of a device that has none (a pseudo-terminal), played by a test.
class ISimulatedLines {
public:
    virtual ~ISimulatedLines() = default;
    // The MS_* bits the device would read now.
    virtual uint32_t ModemStatus() = 0;
    // The device changed its output lines.
    virtual void OnOutputLines(bool dtr_on, bool rts_on) = 0;
};

// Maps a port name ("COM1", "COM1:"; the colon and case do not matter) to a host device path; an empty path
// removes the mapping. With no mapping a port does not open.
void SetSerialPortDevice(const std::string& port_name, const std::string& device_path);
// Installs (or, with nullptr, removes) the simulated lines of a host device path. The object must live until
// removed. Ports open on the device see a change of its lines within one wait step.
void SimulateModemLines(const std::string& device_path, ISimulatedLines* lines);

class CSerialPort {
public:
    CSerialPort();
    ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens the device mapped to port_name as a raw 8N1 line at baud (no flow control of its own; the
    // device software does XON/XOFF itself), saving the previous line settings, which Close puts back.
    // False when the name has no device or the device cannot be opened.
    bool Open(const std::string& port_name, int baud);
    bool IsOpen() const;
    // Puts the saved line settings back and closes. Nothing when closed.
    void Close();
    bool SetBaudRate(int baud);

    // Waits up to timeout_ms for an event; returns the SERIAL_EV_* bits that happened (0 on time-out).
    uint32_t WaitEvent(uint32_t timeout_ms);
    // Reads what waits, never blocking: the count read, 0 when nothing waits, -1 when the peer is gone.
    int Read(uint8_t* buffer, int size);
    // Writes all bytes (waiting at most WRITE_TIMEOUT_MS for room): the count written, or -1.
    int Write(const void* data, int size);

    // The MS_* bits of the modem lines.
    uint32_t ModemStatus();
    void SetDtr(bool on);
    void SetRts(bool on);
    // Drops what waits in the input and output queues; PurgeInput only what waits to be read.
    void Purge();
    void PurgeInput();
    // Any thread: the reader's current (or next) WaitEvent returns SERIAL_EV_WAKE at once.
    void Wake();

private:
    int BytesWaiting() const;
    struct SImpl;
    std::unique_ptr<SImpl> m;
};

}  // namespace plat

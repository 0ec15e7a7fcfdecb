// The infrared links: the serial infrared adapter (CInfrared, the output method "infrared") with its packet
// receiver, and the IrDA link (CIrDA: irda_link for the output method IrDA, mt_irda for the transfer
// stream). This PC drives no infrared hardware: the adapter's port opens only where a port name is mapped to
// a host device (never in the product), IrDA discovery finds nothing, so every attempt ends in the messages
// below. The packet receiver is the adapter's protocol as it
// runs once bytes arrive; it is a state machine of its own, driven byte by byte on the software timers:
//
//     CIrPacketReceiver receiver;
//     receiver.Start(1);                        // 1: 1,200 baud, 0: 300 baud; allocates its timers
//     receiver.SetExpectedAddress(0x20);
//     for (uint8_t byte : bytes) receiver.ReceiveByte(byte);
//     if (receiver.bPacketDone()) Use(receiver.Data(), receiver.DataLength());
//     receiver.RestartReceive();                // ready for the next packet
//
// Packet on the line: 0x00, address (its high four bits must match the expected address's), a header byte,
// 0xFF for a long packet (anything else: short), the packet id, [long: the data length n, n data bytes],
// two check bytes that bring both Fletcher sums (modulo 255) over the packet to 0. A short packet has 7
// bytes, a long one n + 8; n is at most IR_MAX_PACKET_DATA, so a packet fits the 64-byte buffer.
//
// The receiver runs on the adapter's reader thread; its timers tick on the timer thread. Main thread for the
// rest.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/commport.h"
#include "platform/sync.h"

// A packet's result.
enum EIrPacketResult : uint8_t {
    IR_PACKET_NONE = 0,
    IR_PACKET_WRONG_ADDRESS = 2,
    IR_PACKET_NO_START = 3,  // a byte other than 0x00 where a packet must begin
    IR_PACKET_BAD_CHECK = 4,
    IR_PACKET_REPEATED = 5,  // the id of the last accepted packet
    IR_PACKET_TOO_LONG = 6,  // a declared data length that would not fit the buffer
};

constexpr int IR_PACKET_BUFFER = 64;
constexpr int IR_MAX_PACKET_DATA = IR_PACKET_BUFFER - 8;

class CIrPacketReceiver {
public:
    CIrPacketReceiver() = default;
    ~CIrPacketReceiver();
    CIrPacketReceiver(const CIrPacketReceiver&) = delete;
    CIrPacketReceiver& operator=(const CIrPacketReceiver&) = delete;

    // Allocates the timers (once) and enables receiving; bFastBaud: 1,200 baud, else 300.
    void Start(int bFastBaud);
    // Frees the timers; nothing is received until Start.
    void Stop();
    // One byte from the line.
    void ReceiveByte(uint8_t byte);
    // Ready for the next packet: done 0, the packet timer stopped, receiving enabled.
    void RestartReceive();
    int bEnabled() const { return m_enabled; }

    void SetExpectedAddress(uint8_t address) { m_expectedAddress = address; }
    int bPacketDone() const { return m_done; }
    int bReceiving() const { return m_receiving; }
    EIrPacketResult Result() const { return m_result; }
    int PacketId() const { return m_packetId; }
    int bLongPacket() const { return m_long; }
    // The data of a long packet, zero-terminated in the buffer (the first check byte became 0).
    const char* Data() const { return reinterpret_cast<const char*>(m_buffer + 6); }
    int DataLength() const { return m_dataLength; }
    uint8_t HeaderByte(int index) const { return m_header[index]; }

private:
    void BeginPacket(uint8_t byte);
    void StoreByte(uint8_t byte);
    void CompletePacket();
    void EndPacket(EIrPacketResult result);

    int m_byteTimer = -1;
    int m_answerTimer = -1;
    int m_interByteTimer = -1;
    int m_packetTimer = -1;
    int m_bFastBaud = 1;

    int m_done = 0;
    int m_receiving = 0;
    int m_enabled = 0;
    int m_long = 0;
    uint8_t m_header[3] = {};
    int m_packetId = 0;
    int m_countdown = 0;
    int m_lastId = -1;
    EIrPacketResult m_result = IR_PACKET_NONE;
    int m_dataLength = 0;
    uint8_t m_buffer[IR_PACKET_BUFFER] = {};
    int m_index = 0;
    uint8_t m_expectedAddress = 0;
    int m_sum1 = 0;
    int m_sum2 = 0;
};

// The serial infrared adapter: a serial port whose reader hands every byte to the packet receiver while
// receiving is enabled, and drops what arrives while it is not. An answer sent with SendAnswer restarts the
// receiver once the transmitter has run empty (so the device does not hear its own answer); every time the
// transmitter runs empty the port is idle again and WaitTransmitterEmpty returns.
class CInfrared : public CCommPort {
public:
    ~CInfrared() override { Close(1); }
    // Opens the adapter on the device's serial port (INFRARED_PORT_NAME, at 300 baud): the PC maps no port
    // to a host device, so there it stays closed (0).
    int OpenPort();
    // The adapter's rate from the setting IrBaudRate: 1,200 baud for 1, else 300.
    void ApplyBaudSetting();
    // Closes the port (unless bNoWait after its last byte has left) and frees the receiver's timers.
    void Close(int bNoWait);
    CIrPacketReceiver& Receiver() { return m_receiver; }
    // Writes an answer; the receiver restarts when it has left. The count written, -1 when closed.
    int SendAnswer(const void* data, int length);
    // Waits up to timeout_ms until the transmitter ran empty since the last wait; true when it did.
    bool WaitTransmitterEmpty(uint32_t timeout_ms);
    int bRestartPending() const { return m_restartPending.load(); }

protected:
    void Run() override;

private:
    void OnTransmitterEmpty();
    void OnReceivedCharacters();

    CIrPacketReceiver m_receiver;
    std::atomic<int> m_restartPending{0};
    plat::CEvent m_transmitterEmpty{plat::CEvent::EReset::AUTO};
};

// An IrDA link: connect, disconnect and reset are its operations; nothing connects on the PC.
class CIrDA {
public:
    virtual ~CIrDA() = default;
    // 0: no IrDA transport on the PC.
    virtual int Connect() { return 0; }
    virtual int Disconnect();
    // Clears the link-up, connected and link-requested flags; 0.
    virtual int Reset();

    // Discovery (nothing is found on the PC), then the connection. Without a device: the output link asks
    // "No compatible IrDA devices found. Select OK ..." and Cancel turns the output off; any other link
    // tells "No compatible IrDA devices found.". 0.
    int Open();
    // 1 when connected, or when a requested link connects; otherwise the link is reset and opened again.
    int EnsureConnected();
    // Sends data over the link: -1, nothing is transmitted on the PC.
    int Send(const void* data, int length);

    int m_bLinkUp = 0;
    int m_bConnected = 0;
    int m_bLinkRequested = 0;
    char m_deviceName[64] = "";
};

// The IrDA channel of the transfer stream.
class CMTIrDA : public CIrDA {
public:
    int Disconnect() override;
    int Reset() override;
    int m_bTransferActive = 0;
    int m_bTransferInterrupted = 0;
};

// The port the adapter shares with the serial link.
constexpr const char* INFRARED_PORT_NAME = "COM1";

extern CInfrared infrared_port;

// "Baud Rate" of the infrared output: the adapter takes the shared serial port over from the serial link
// when it is not open yet, then gets the rate of the setting IrBaudRate.
void ApplyInfraredAdapterRate();
extern CIrDA irda_link;
extern CMTIrDA mt_irda;

// Waits ms milliseconds on the calling thread; 0 returns at once.
void ThreadDelay(int ms);

// The output method IrDA: text to the IrDA output link (nothing reaches a device on the PC; the user is
// asked as Open says). -1.
int SendIrDAOutput(const char* text);

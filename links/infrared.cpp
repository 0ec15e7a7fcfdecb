// The serial infrared adapter with its packet receiver, and the IrDA links.
#include "links/infrared.h"

#include <cstring>

#include "base/Settings.h"
#include "base/timers.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "platform/sync.h"
#include "runtime/io_screen.h"
#include "screen/msgbox.h"

CInfrared infrared_port;
CIrDA irda_link;
CMTIrDA mt_irda;

namespace {

constexpr uint8_t START_BYTE = 0x00;
// The adapter's two line rates.
constexpr int IR_SLOW_BAUD = 300;
constexpr int IR_FAST_BAUD = 1200;
constexpr uint8_t LONG_MARK = 0xFF;
constexpr int BYTE_TIMER_UNITS = 5;
constexpr int INTER_BYTE_UNITS = 40;
constexpr int ANSWER_DELAY_UNITS = 12;
// The limits follow the line rates: at 300 baud a packet takes four times as long as at 1,200.
constexpr int PACKET_UNITS_FAST = 200;
constexpr int PACKET_UNITS_SLOW = 800;
constexpr uint32_t IR_READER_WAIT_MS = 1000;

void FreeIfHeld(int* timer) {
    if (*timer >= 0) FreeTimer(timer);
}

}  // namespace

// ---- The packet receiver ----

CIrPacketReceiver::~CIrPacketReceiver() {
    Stop();
}

void CIrPacketReceiver::Start(int bFastBaud) {
    m_bFastBaud = bFastBaud;
    // Timers already held are kept, so Start can be called again for a change of rate. It drops a
    // packet half received, but m_lastId stays, and a repeat of the last accepted packet is still
    // recognised.
    for (int* timer : {&m_byteTimer, &m_answerTimer, &m_interByteTimer, &m_packetTimer})
        if (*timer < 0) *timer = AllocTimer();
    m_done = 0;
    m_receiving = 0;
    m_enabled = 1;
}

void CIrPacketReceiver::Stop() {
    for (int* timer : {&m_byteTimer, &m_answerTimer, &m_interByteTimer, &m_packetTimer})
        FreeIfHeld(timer);
    m_enabled = 0;
    m_receiving = 0;
}

void CIrPacketReceiver::RestartReceive() {
    m_done = 0;
    if (m_packetTimer >= 0) StopTimer(m_packetTimer);
    m_enabled = 1;
}

void CIrPacketReceiver::ReceiveByte(uint8_t byte) {
    if (!m_enabled || m_interByteTimer < 0) return;
    // Started even for bytes that are dropped below, so this timer follows the activity on the
    // line and not the packet.
    StartTimer(m_byteTimer, BYTE_TIMER_UNITS);
    // A finished packet stays untouched in the buffer until RestartReceive; bytes arriving before
    // that are dropped.
    if (m_done) return;
    // After too long a gap the unfinished packet is given up and this byte is taken as the first
    // of a new one.
    if (!m_receiving || bTimerExpired(m_interByteTimer)) {
        BeginPacket(byte);
        return;
    }
    StoreByte(byte);
}

void CIrPacketReceiver::BeginPacket(uint8_t byte) {
    m_receiving = 0;
    if (byte != START_BYTE) {
        EndPacket(IR_PACKET_NO_START);
        return;
    }
    m_sum1 = 0;
    m_sum2 = 0;
    m_dataLength = 0;
    m_index = 0;
    m_long = 0;
    m_countdown = 0;
    m_result = IR_PACKET_NONE;
    m_receiving = 1;
    StartTimer(m_packetTimer, m_bFastBaud ? PACKET_UNITS_FAST : PACKET_UNITS_SLOW);
    // The start byte is not added to the sums, which it could not change, being 0.
    m_buffer[m_index++] = byte;
    StartTimer(m_interByteTimer, INTER_BYTE_UNITS);
}

void CIrPacketReceiver::StoreByte(uint8_t byte) {
    // The longest packet has 56 + 8 = 64 bytes and just fills the buffer; the modulo keeps any
    // index inside it.
    m_buffer[m_index % IR_PACKET_BUFFER] = byte;
    const int position = ++m_index;  // 1-based position of this byte in the packet
    m_sum1 = (m_sum1 + byte) % 255;
    m_sum2 = (m_sum2 + m_sum1) % 255;
    StartTimer(m_interByteTimer, INTER_BYTE_UNITS);
    if (position >= 2 && position <= 4) m_header[position - 2] = byte;
    if (position == 4) {
        m_long = byte == LONG_MARK;
        // A short packet ends at position 7: the id at 5 returns before the countdown, then the
        // check bytes at 6 and 7 take it from 2 to 0.
        if (!m_long) m_countdown = 2;
        return;
    }
    if (position == 5) {
        m_packetId = byte;
        return;
    }
    if (position == 6 && m_long) {
        if (byte > IR_MAX_PACKET_DATA) {
            EndPacket(IR_PACKET_TOO_LONG);
            return;
        }
        m_dataLength = byte;
        // Data and two check bytes remain: with 3 data bytes the count is 5, covering positions 7
        // to 11, which is 3 + 8 bytes in all.
        m_countdown = byte + 2;
        return;
    }
    if (position < 6) return;
    if (--m_countdown == 0) CompletePacket();
}

void CIrPacketReceiver::CompletePacket() {
    // The data starts at index 6, so this replaces the first check byte, which is already in the
    // sums.
    if (m_long) m_buffer[6 + m_dataLength] = 0;
    if (m_sum1 != 0 || m_sum2 != 0) {
        EndPacket(IR_PACKET_BAD_CHECK);
        return;
    }
    // Only the high four bits count: 0x2F matches an expected 0x20, 0x30 does not.
    if ((m_header[0] & 0xF0) != (m_expectedAddress & 0xF0)) {
        EndPacket(IR_PACKET_WRONG_ADDRESS);
        return;
    }
    // Started before the repeat test, so a repeated packet also starts the answer delay, although
    // it is not reported as done.
    StartTimer(m_answerTimer, ANSWER_DELAY_UNITS);
    if (m_packetId == m_lastId) {
        EndPacket(IR_PACKET_REPEATED);
        return;
    }
    m_lastId = m_packetId;
    m_done = 1;
    EndPacket(IR_PACKET_NONE);
}

void CIrPacketReceiver::EndPacket(EIrPacketResult result) {
    m_result = result;
    if (m_packetTimer >= 0) StopTimer(m_packetTimer);
    m_receiving = 0;
}

// ---- The adapter ----

int CInfrared::OpenPort() {
    return Open(INFRARED_PORT_NAME, IR_SLOW_BAUD, 1);
}

void ApplyInfraredAdapterRate() {
    if (!infrared_port.bIsOpen()) {
        // Both links use the same serial port, so the serial link has to let go of it before the
        // adapter can open it.
        if (comm_port.bIsOpen()) comm_port.ClosePort(1);
        infrared_port.OpenPort();
    }
    infrared_port.ApplyBaudSetting();
}

void CInfrared::ApplyBaudSetting() {
    const int fast = status.IrBaudRate == 1;
    SetBaudRate(fast ? IR_FAST_BAUD : IR_SLOW_BAUD);
    // Restarting the receiver discards what came in at the old rate and selects the matching
    // packet limit.
    m_receiver.Start(fast);
}

void CInfrared::Close(int bNoWait) {
    ClosePort(bNoWait);
    // The timers are freed after the port is closed, because the reader thread uses them for every
    // byte.
    m_receiver.Stop();
    m_restartPending = 0;
}

int CInfrared::SendAnswer(const void* data, int length) {
    // Set before writing, since the reader may see the transmitter empty before WriteBytes
    // returns. A failed write takes the request back.
    m_restartPending = 1;
    const int written = WriteBytes(data, length);
    if (written < 0) m_restartPending = 0;
    return written;
}

bool CInfrared::WaitTransmitterEmpty(uint32_t timeout_ms) {
    return m_transmitterEmpty.Wait(timeout_ms);
}

// Writes complete into the port's output queue, which the line drains on its own: a write the reader has
// not yet seen (the port not idle) has left the transmitter by the time the reader looks.
void CInfrared::OnTransmitterEmpty() {
    // The exchange uses up the request, so one answer restarts the receiver once. The restart
    // comes before the event, so a thread that was waiting finds the receiver ready.
    if (m_restartPending.exchange(0)) m_receiver.RestartReceive();
    m_idle = 1;
    m_transmitterEmpty.Set();
}

void CInfrared::OnReceivedCharacters() {
    if (!m_receiver.bEnabled()) {
        PurgePortInput();
        return;
    }
    uint8_t bytes[8];
    int count = 0;
    while (!m_shutdown && (count = ReadPort(bytes, int(sizeof bytes))) > 0)
        for (int i = 0; i < count; ++i)
            m_receiver.ReceiveByte(bytes[i]);
}

void CInfrared::Run() {
    while (!m_shutdown) {
        // The limited wait lets the loop notice m_shutdown on a silent line too.
        const uint32_t events = WaitPortEvent(IR_READER_WAIT_MS);
        // While the timers are paused (a modal dialog of the PC) the bytes wait in the port.
        while (io_paused && !m_shutdown)
            plat::SleepMs(IO_PAUSED_STEP_MS);
        if (events & plat::SERIAL_EV_RXCHAR) OnReceivedCharacters();
        // Comes after the received bytes: an echo of the answer already in the port meets a
        // receiver still marked done and is dropped before the restart.
        if (!m_idle) OnTransmitterEmpty();
    }
}

// ---- IrDA ----

int CIrDA::Disconnect() {
    return 0;
}

int CIrDA::Reset() {
    m_bLinkUp = 0;
    m_bConnected = 0;
    m_bLinkRequested = 0;
    return 0;
}

int CIrDA::Open() {
    // Discovery: no IrDA device answers on the PC.
    if (this != &irda_link) {
        DeviceMessageBoxById(MSGBOX_OK, TXT_NO_COMPATIBLE_IRDA_DEVICES);
        return 0;
    }
    if (DeviceMessageBoxById(MSGBOX_OK_CANCEL, TXT_NO_COMPATIBLE_IRDA_DEVICES_FOUND) ==
        MSGBOX_RESULT_CANCEL) {
        status.Output.SetClamped(0);
        DrawLinkLamp();
    }
    return 0;
}

// The request flag is cleared after a failed attempt, so Connect is not tried again until a new
// request. Reset is virtual: on mt_irda it marks a running transfer as interrupted and leaves the
// link flags alone.
int CIrDA::EnsureConnected() {
    if (m_bConnected) return 1;
    if (m_bLinkRequested && Connect()) return 1;
    m_bLinkRequested = 0;
    Reset();
    return Open();
}

int CIrDA::Send(const void*, int) {
    if (EnsureConnected()) {
        DeviceMessageBoxById(MSGBOX_OK, TXT_IRDA_DEVICE_NOT_RESPONDING);
        // Dropping the connected flag makes the next Send go through EnsureConnected's connect or
        // discovery again.
        m_bConnected = 0;
    }
    return -1;
}

int CMTIrDA::Disconnect() {
    // With IrDA as the output method it is the output link's flags that are cleared, not those of
    // this object.
    if (status.OutMethod == OUT_METHOD_IRDA) irda_link.Reset();
    m_bTransferActive = 0;
    m_bTransferInterrupted = 0;
    return 0;
}

int CMTIrDA::Reset() {
    if (m_bTransferActive) m_bTransferInterrupted = 1;
    return 0;
}

void ThreadDelay(int ms) {
    // A negative value must not reach the cast, which would turn it into a wait of weeks.
    if (ms > 0) plat::SleepMs(uint32_t(ms));
}

int SendIrDAOutput(const char* text) {
    return irda_link.Send(text, int(std::strlen(text)));
}

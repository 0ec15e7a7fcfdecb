// The serial port class and the receive queue of the transfer link.
#include "base/commport.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/io.h"
#include "platform/log.h"

CCommPort comm_port;

namespace {

// How long the reader waits while bytes are in flight before it looks at the output side again.
constexpr uint32_t OUTPUT_CHECK_MS = 10;
constexpr uint32_t IDLE_WAIT_MS = 1000;
constexpr uint32_t CLOSE_STEP_MS = 10;
// How long the reader lets a full receive queue be read before it takes more from the port.
constexpr uint32_t QUEUE_FULL_WAIT_MS = 5;

struct SReceiveQueue {
    uint8_t bytes[RECEIVE_QUEUE_SIZE] = {};
    std::atomic<uint8_t> write_index{0};
    std::atomic<uint8_t> read_index{0};
    std::atomic<int> peer_paused{0};
    std::atomic<int> transmit_held{0};
};
SReceiveQueue receive_queue;

// Room left in the queue: one slot always stays free, so a full queue is told from an empty one.
int ReceiveQueueRoom() {
    const uint8_t used = uint8_t(receive_queue.write_index.load() - receive_queue.read_index.load());
    return RECEIVE_QUEUE_SIZE - 1 - used;
}

// Stores one byte; the reader only calls it with room in the queue.
void StoreReceivedByte(uint8_t byte) {
    const uint8_t write = receive_queue.write_index.load();
    receive_queue.bytes[write] = byte;
    receive_queue.write_index.store(uint8_t(write + 1));
}

constexpr int SERIAL_OUTPUT_RATES[] = {110, 300, 1200, 2400, 4800, 9600, 19200, 38400, 57600};

}  // namespace

int SerialOutputBaud(int setting) {
    const int last = int(std::size(SERIAL_OUTPUT_RATES)) - 1;
    return SERIAL_OUTPUT_RATES[setting < 0 ? 0 : setting > last ? last : setting];
}

int ResetReceiveQueue() {
    receive_queue.write_index.store(receive_queue.read_index.load());
    receive_queue.peer_paused = 0;
    receive_queue.transmit_held = 0;
    return 0;
}

int bReceiveQueueEmpty() {
    return receive_queue.read_index.load() == receive_queue.write_index.load();
}

int TakeReceivedByte() {
    const uint8_t read = receive_queue.read_index.load();
    if (read == receive_queue.write_index.load()) return -1;
    const uint8_t byte = receive_queue.bytes[read];
    receive_queue.read_index.store(uint8_t(read + 1));
    return byte;
}

int bPeerPaused() {
    return receive_queue.peer_paused.load();
}

int bTransmitHeld() {
    return receive_queue.transmit_held.load();
}

CCommPort::CCommPort() = default;

CCommPort::~CCommPort() {
    ClosePort(1);
}

int CCommPort::Open(const char* portName, int baud, int bStartReader) {
    if (m_portIsOpen || !m_port.Open(portName, baud)) return 0;
    m_portName = portName;
    m_portIsOpen = 1;
    m_linkDown = 0;
    m_linkDownTold = 0;
    m_shutdown = 0;
    m_idle = 1;
    // Before the reader runs: what the line held before the open is not the peer's answer to anything.
    m_port.Purge();
    if (bStartReader) {
        m_readerEnded.Reset();
        m_reader.Start([this] { RunReader(); });
    }
    return 1;
}

void CCommPort::SetBaudRate(int baud) {
    if (m_portIsOpen) m_port.SetBaudRate(baud);
}

void CCommPort::RunReader() {
    Run();
    m_readerEnded.Set();
}

void CCommPort::StopReader() {
    if (!m_reader.IsStarted()) return;
    m_shutdown = 1;
    m_port.Wake();
    if (!m_readerEnded.Wait(READER_STOP_WAIT_MS)) {
        // Every wait of a reader is bounded, so it ends at its next step; it cannot be killed safely.
        ReportAssertion("FALSE", __FILE__, __LINE__);
    }
    m_reader.Join();
    m_shutdown = 0;
}

int CCommPort::ClosePortHandle(bool keepOutput) {
    if (!m_portIsOpen) return 0;
    StopReader();
    if (keepOutput)
        m_port.PurgeInput();
    else
        m_port.Purge();
    m_port.Close();
    m_portIsOpen = 0;
    m_linkDown = 0;
    m_linkDownTold = 0;
    return 1;
}

void CCommPort::ClosePort(int bNoWait) {
    if (!m_portIsOpen) return;
    if (!bNoWait) {
        uint32_t waited_ms = 0;
        while (!m_idle && !m_linkDown && waited_ms < CLOSE_IDLE_WAIT_MS) {
            m_port.Wake();
            plat::SleepMs(CLOSE_STEP_MS);
            waited_ms += CLOSE_STEP_MS;
        }
        if (!m_idle && !m_linkDown)
            plat::LogMessage(plat::ELogLevel::WARNING, plat::ELogChannel::LINKS,
                             "serial port %s: closed with output held (CTS off or paused by the peer)",
                             m_portName.c_str());
    }
    // What the line is free to send still leaves after the close; output the peer holds is dropped.
    const bool keep_output = !bNoWait && !m_linkDown && !bPeerPaused() && bCtsOn();
    ClosePortHandle(keep_output);
    m_idle = 1;
}

int CCommPort::WriteByte(int byte) {
    const uint8_t value = uint8_t(byte);
    return WriteBytes(&value, 1);
}

int CCommPort::WriteString(const char* text) {
    ZEPH_ASSERT(m_portIsOpen);
    if (!text || !text[0]) return 0;
    return WriteBytes(text, int(std::strlen(text)));
}

int CCommPort::WriteBytes(const void* data, int length) {
    if (!m_portIsOpen || m_linkDown) return -1;
    m_idle = 0;
    const int written = m_port.Write(data, length);
    m_port.Wake();
    return written;
}

uint32_t CCommPort::ModemStatus() {
    return m_portIsOpen ? m_port.ModemStatus() : 0;
}

int CCommPort::bCtsOn() {
    return (ModemStatus() & plat::MS_CTS_ON) ? 1 : 0;
}

void CCommPort::SetDtr(int bOn) {
    if (m_portIsOpen) m_port.SetDtr(bOn != 0);
}

uint32_t CCommPort::WaitPortEvent(uint32_t timeout_ms) {
    const uint32_t events = m_port.WaitEvent(timeout_ms);
    if (events & plat::SERIAL_EV_HANGUP) MarkLinkDown();
    return events;
}

int CCommPort::ReadPort(uint8_t* buffer, int size) {
    const int count = m_port.Read(buffer, size);
    if (count < 0) MarkLinkDown();
    return count;
}

// The derived device has let go of the link before anyone sees it down.
void CCommPort::MarkLinkDown() {
    if (m_linkDownTold.exchange(1)) return;
    plat::LogMessage(plat::ELogLevel::WARNING, plat::ELogChannel::LINKS, "serial port %s: the peer is gone",
                     m_portName.c_str());
    m_idle = 1;
    OnLinkDown();
    m_linkDown = 1;
}

void CCommPort::PurgePortInput() {
    m_port.PurgeInput();
}

void CCommPort::NoteOutputDrained() {
    if (bPeerPaused() || !bCtsOn()) {
        if (!m_idle) receive_queue.transmit_held = 1;
        return;
    }
    // Writes complete into the port's output queue, which the line drains on its own.
    receive_queue.transmit_held = 0;
    m_idle = 1;
}

// Takes what the port holds as far as the receive queue has room; XON and XOFF pause and restart the peer
// and every other byte goes to the queue. What does not fit stays in the port until the queue is read, so
// a burst from a fast peer is never dropped. Returns false when it stopped for want of room.
bool CCommPort::ReadIntoQueue() {
    uint8_t bytes[64];
    for (;;) {
        const int room = ReceiveQueueRoom();
        if (room == 0) return false;
        const int count = ReadPort(bytes, std::min(room, int(sizeof bytes)));
        if (count <= 0) return true;
        for (int i = 0; i < count; ++i) {
            if (bytes[i] == XOFF)
                receive_queue.peer_paused = 1;
            else if (bytes[i] == XON)
                receive_queue.peer_paused = 0;
            else
                StoreReceivedByte(bytes[i]);
        }
    }
}

// comm_port's reader.
void CCommPort::Run() {
    while (!m_shutdown) {
        const uint32_t events = WaitPortEvent(m_idle ? IDLE_WAIT_MS : OUTPUT_CHECK_MS);
        if ((events & plat::SERIAL_EV_RXCHAR) && !ReadIntoQueue()) plat::SleepMs(QUEUE_FULL_WAIT_MS);
        if (!m_linkDown) NoteOutputDrained();
    }
}

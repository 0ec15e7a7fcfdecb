// The Bluetooth modules: receive loop, event thread, command ring, event parser, configuration.
#include "links/BTModule.h"

#include <strings.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/io.h"
#include "base/timers.h"
#include "base/upcalls.h"
#include "links/BTDevice.h"
#include "links/BTPanels.h"
#include "links/phone.h"
#include "links/private/btwait.h"
#include "links/private/linetext.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "runtime/randomkeys.h"
#include "screen/progress.h"

// Drives two serial Bluetooth modules by text commands and text replies. Run puts received bytes
// into a ring; the event thread cuts them into lines, acts on the events itself and passes other
// lines to the connected device or to the reply ring, where the calling thread waits for them.
// Commands travel the other way through a ring that the event thread empties, so callers queue a
// command and then watch flags which the event thread sets. Setup has to open, reset and configure
// a module before devices are connected, paired or searched for. Without framing the port carries
// one selected link at a time, so m_current_link, m_pending_link and m_carrier steer the traffic
// in both directions.
CBTModule bt_module1(1, 0xFF);
// The mask 0x7D lacks the bits 0x02 and 0x80, so Connect refuses a device on this module when its
// type consists of those bits alone.
CBTModule bt_module2(2, 0x7D);
int bt_module2_on = 0;
int bt_ring_option = 0;

namespace {

// The event thread does not select the link of a connected device of these types when it is idle;
// bAudioBusy tests the same bits.
constexpr int AUDIO_OR_PHONE_TYPES = 0x8E;
constexpr uint32_t LINK_SELECT_WAIT_MS = 20000;
constexpr uint32_t QUEUE_ROOM_WAIT_MS = 2000;
constexpr uint32_t COMMANDS_SENT_WAIT_MS = 20000;
constexpr uint32_t CLOSE_LINK_WAIT_MS = 10000;
constexpr uint32_t PAIR_ANSWER_WAIT_MS = 50000;
constexpr uint32_t PAIR_RESULT_WAIT_MS = 25000;
constexpr uint32_t NAME_WAIT_MS = 10000;
constexpr uint32_t AUTO_CONNECT_RETRY_MS = 5000;
constexpr uint32_t PAUSE_WAIT_MS = 10000;
constexpr uint32_t AUTO_CONNECT_STOP_WAIT_MS = 5000;
// Inquiry adds 1 step when an event woke it and 10 after a second without one, so 200 steps are
// about 20 silent seconds.
constexpr int INQUIRY_STEPS = 200;

// 0 until some module received its first byte in this run; then 1.
std::atomic<int> first_byte_seen{0};

// The words of a line (blank separated; CR and LF end it).
std::vector<std::string> Words(const char* line) {
    std::vector<std::string> words;
    std::string word;
    for (const char* p = line; *p && *p != '\r' && *p != '\n'; ++p) {
        if (*p == ' ') {
            // A run of several blanks gives no empty word, so the word indexes used by the parsers
            // stay right.
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += *p;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// The number of a word, -1 when it is none.
int NumberOf(const std::string& word) {
    // Three digits at most keep atoi far from overflow: "14" gives 14, while "1000", "-1" and ""
    // give -1.
    if (word.empty() || word.size() > 3) return -1;
    for (const char c : word)
        if (c < '0' || c > '9') return -1;
    return std::atoi(word.c_str());
}

// One expected line of the configuration reply: the words after the prefix that count, in order.
struct SConfigLine {
    const char* prefix;
    // Compared without regard to case; each value that matches adds one to m_bConfig.
    std::vector<const char*> values;
};
// These lines hold 1+3+3+4+2+1+3 = 17 values. ExamineConfigLine adds one for the module name and
// one for each of three profile lines, which makes 21 for a fully configured module.
const SConfigLine CONFIG_LINES[] = {
    {"SET BT CLASS", {"200408"}},
    {"SET BT PAGEMODE", {"2", "2800", "0"}},
    {"SET BT ROLE", {"0", "0", "2800"}},
    {"SET BT SNIFF", {"0", "20", "1", "8"}},
    {"SET CONTROL CD", {"C0", "1"}},
    {"SET CONTROL ECHO", {"5"}},
    {"SET CONTROL ESCAPE", {"43", "21", "1"}},
};

// The event keywords in the order they are compared.
enum EKeyword {
    KW_A2DP,
    KW_AVRCP,
    KW_AUTH,
    KW_BATTERY,
    KW_CLOCK,
    KW_CONNECT,
    KW_HFP_AG,
    KW_HFP,
    KW_IDENT_ERROR,
    KW_IDENT,
    KW_INQUIRY_PARTIAL,
    KW_INQUIRY_EXTENDED,
    KW_INQUIRY,
    KW_NAME_ERROR,
    KW_NAME,
    KW_NO_CARRIER,
    KW_PAIR,
    KW_PIO,
    KW_PUT,
    KW_READY,
    KW_RING,
    KW_SYNTAX_ERROR,
    KW_VOLUME,
    KW_SWITCH_DATA,
    KW_NONE,
};
// KeywordOf takes the first text the line begins with, so a longer keyword must stand before its
// own beginning: "HFP-AG" before "HFP", "INQUIRY_EXTENDED" before "INQUIRY", "NAME ERROR" before
// "NAME". The order must also match EKeyword.
const char* const KEYWORDS[] = {
    "A2DP",
    "AVRCP",
    "AUTH",
    "BATTERY",
    "CLOCK",
    "CONNECT",
    "HFP-AG",
    "HFP",
    "IDENT ERROR",
    "IDENT",
    "INQUIRY_PARTIAL",
    "INQUIRY_EXTENDED",
    "INQUIRY",
    "NAME ERROR",
    "NAME",
    "NO CARRIER",
    "PAIR",
    "PIO",
    "PUT",
    "READY",
    "RING",
    "SYNTAX ERROR",
    "VOLUME",
    "\xFF",
};
// This catches a missing or surplus text, but not two texts in swapped order.
static_assert(sizeof KEYWORDS / sizeof KEYWORDS[0] == KW_NONE, "one text per keyword");

// KW_NONE means that the line starts with no known keyword; HandleEvent then leaves it to the
// device or the reply ring.
EKeyword KeywordOf(const char* line) {
    for (int k = 0; k < KW_NONE; ++k)
        if (bBeginsWith(line, KEYWORDS[k])) return EKeyword(k);
    return KW_NONE;
}

// The set-up commands in the order they are sent (the hands-free profile only for the first module).
const char* const SETUP_COMMANDS[] = {
    "SET BT PAGEMODE 2 2800 0", "SET BT POWER 20 20 20",
    "SET BT AUTH * 7394",       "SET BT CLASS 200408",
    "SET BT LAP 9e8b33",        "SET BT NAME HOC Corvale Lite",
    "SET BT ROLE 0 0 2800",     "SET BT SNIFF 0 20 1 8",
    "SET CONTROL CD C0 1",      "SET CONTROL ESCAPE 43 21 1",
    "SET CONTROL CONFIG 11B0",  "SET CONTROL ECHO 5",
    "SET PROFILE SPP ON",       "SET PROFILE HFP ON",
    "SET PROFILE A2DP SOURCE",  "SET BT SNIFF",
};
// Setup finds this command in SETUP_COMMANDS by comparing the text, so both spellings must stay
// the same.
constexpr const char* HFP_ON_COMMAND = "SET PROFILE HFP ON";
// Sixteen commands at this pace take 3.2 seconds in a set-up round of the first module.
constexpr uint32_t SETUP_STEP_MS = 200;

}  // namespace

void ForgetBTFramingChoice() {
    // With the flag back at 0 the next byte received by either module decides about framing again.
    first_byte_seen = 0;
    bt_module1.ForgetFraming();
    bt_module2.ForgetFraming();
}

// ----- rings and lines -----

bool CBTByteRing::Put(uint8_t byte) {
    const int write = m_write.load();
    const int next = (write + 1) % BT_RING_SIZE;
    // One slot stays empty, because equal positions mean an empty ring; the ring therefore holds
    // BT_RING_SIZE - 1 bytes.
    if (next == m_read.load()) return false;
    m_bytes[write] = byte;
    // The position moves only after the byte is stored, so the reading thread cannot see a slot
    // that is not filled yet.
    m_write.store(next);
    return true;
}

int CBTByteRing::Count() const {
    // Adding the size keeps the difference positive after a wrap: in a ring of 100 with write at 3
    // and read at 98, 3 - 98 + 100 gives 5 bytes.
    return (m_write.load() - m_read.load() + BT_RING_SIZE) % BT_RING_SIZE;
}

uint8_t CBTByteRing::Peek(int offset) const {
    // The offset must be below Count(); beyond it lie old bytes.
    return m_bytes[(m_read.load() + offset) % BT_RING_SIZE];
}

void CBTByteRing::Drop(int count) {
    // A count above Count() would carry the read position past the write position and make old
    // bytes look new.
    m_read.store((m_read.load() + count) % BT_RING_SIZE);
}

void CBTByteRing::Clear() {
    // This moves the read position, so it belongs to the reading side. Reset therefore only sets
    // m_clear_receive, and the event thread empties its receive ring itself.
    m_read.store(m_write.load());
}

// Returns the length including the line end, or 0 while no whole line is there. In both forms the
// text is zero-terminated.
int CBTLineReader::ReadLine(CBTByteRing& ring, int bFramed, char* line, int size) {
    return bFramed ? ReadFrame(ring, line, size) : ReadPlainLine(ring, line, size);
}

// "OK\r\n" comes back as "OK\r" with length 3; the LF left in the ring is skipped by the next
// call. Partial lines stay in the ring, so the call can be repeated until the rest arrives.
int CBTLineReader::ReadPlainLine(CBTByteRing& ring, char* line, int size) {
    // The rest of a line that was too long is dropped up to its end.
    while (m_discarding && ring.Count() > 0) {
        const uint8_t byte = ring.Peek(0);
        ring.Drop(1);
        if (byte == '\r' || byte == '\n') m_discarding = false;
    }
    if (m_discarding) return 0;
    for (;;) {
        // The LF of a CR LF pair (or any empty line) is no line.
        while (ring.Count() > 0 && (ring.Peek(0) == '\r' || ring.Peek(0) == '\n'))
            ring.Drop(1);
        const int count = ring.Count();
        int end = 0;
        while (end < count && ring.Peek(end) != '\r' && ring.Peek(end) != '\n')
            ++end;
        if (end == count) {
            // No line end yet: wait for more, unless nothing more can come into the ring or the line.
            if (count < BT_RING_SIZE - 1 && count < size - 1) return 0;
            // The line fills the ring or the caller's buffer without an end. Its first part goes
            // now, and m_discarding makes later calls drop the rest, so that the tail is not taken
            // for a line of its own.
            ring.Drop(count);
            ++m_garbage;
            m_discarding = true;
            return 0;
        }
        const int length = end + 1;
        // A complete line needs one byte more for the closing zero: with size 101 the longest line
        // accepted has 100 bytes including its end. A longer one is dropped whole and the next is
        // tried.
        if (length + 1 > size) {
            ring.Drop(length);
            ++m_garbage;
            continue;
        }
        for (int i = 0; i < length; ++i)
            line[i] = char(ring.Peek(i));
        line[length] = 0;
        ring.Drop(length);
        return length;
    }
}

// Expects a start byte, the link, two length bytes, the data and the inverted link. Bytes before a
// start byte are skipped, among them the newline that may follow a frame.
int CBTLineReader::ReadFrame(CBTByteRing& ring, char* line, int size) {
    for (;;) {
        while (ring.Count() > 0 && ring.Peek(0) != BT_FRAME_START)
            ring.Drop(1);
        // The length is known only once all four header bytes are there.
        if (ring.Count() < 4) return 0;
        const int link = ring.Peek(1);
        // The length has ten bits, the upper two in the third byte: 0x01 and 0x2C give 300.
        const int length = (ring.Peek(2) & 0x03) << 8 | ring.Peek(3);
        if (length > BT_MAX_FRAME_DATA || length + 2 > size) {
            // Only the start byte is dropped, not the supposed frame: it may have been a data
            // byte, and the real frame can begin inside what follows.
            ring.Drop(1);
            ++m_garbage;
            continue;
        }
        if (ring.Count() < 5 + length) return 0;
        // The check byte is the link number inverted: link 3 must end with 0xFC. The cast is
        // needed because ~ works on int.
        if (ring.Peek(4 + length) != uint8_t(~link)) {
            ring.Drop(1);
            ++m_garbage;
            continue;
        }
        for (int i = 0; i < length; ++i)
            line[i] = char(ring.Peek(4 + i));
        // The added newline makes frame data look like a plain line to the parsers; the returned
        // length counts it. This is why the size check above asks for two bytes beyond the data.
        line[length] = '\n';
        line[length + 1] = 0;
        ring.Drop(5 + length);
        m_frame_link = link;
        return length + 1;
    }
}

// Link 3 with "AT" gives the start byte, 03, 00, 02, 'A', 'T', FC and a newline. The length field
// has ten bits, so the data may have at most 1023 bytes.
std::string BuildBTFrame(int link, const char* data, int length) {
    std::string frame;
    frame += char(BT_FRAME_START);
    frame += char(link);
    frame += char((length >> 8) & 0x03);
    frame += char(length & 0xFF);
    frame.append(data, size_t(length));
    frame += char(~link);
    frame += '\n';
    return frame;
}

// ----- the module -----

// The ports of the hardware; on a PC no port name reaches a device unless a test maps it.
CBTModule::CBTModule(int kind, int acceptedMask)
    : m_kind(kind), m_accepted_mask(acceptedMask), m_port_name(kind == 1 ? "COM1" : "COM3") {}

CBTModule::~CBTModule() {
    // The auto-connect thread ends first because it sends commands through the event thread, and
    // the event thread ends before the port it writes to is closed.
    m_auto_stop = 1;
    if (m_auto_thread.IsStarted()) m_auto_thread.Join();
    StopEventThread();
    ClosePortHandle();
}

// Only forgets the device, without telling it, so Close disconnects it beforehand. The last
// device's address, the gains and m_ready are kept.
void CBTModule::ClearState() {
    m_device = nullptr;
    m_pending_link = BT_NO_LINK;
    m_current_link = BT_NO_LINK;
    m_awaited_link = -1;
    m_call_state = 0;
    m_command_busy = 0;
    m_drop_request = 0;
    m_disconnecting = 0;
    m_closing_link = 0;
    m_syntax_error = 0;
    m_carrier = 0;
}

int CBTModule::OpenPort() {
    if (!Open(m_port_name.c_str(), 115200, 1)) return 0;
    // A former event thread must have been joined by StopEventThread before a new one starts.
    ZEPH_ASSERT(!m_event_thread.IsStarted());
    m_event_stop = 0;
    m_clear_receive = 0;
    // The event thread, which reads this ring, is not running yet, so the ring may be emptied from
    // here.
    m_receive.Clear();
    m_replies.Clear();
    {
        // Commands queued for a module that went away are not sent to the one opened now.
        std::lock_guard<std::mutex> lock(m_queue_mutex);
        m_command_read = m_command_write.load();
    }
    // The event is set as the thread's last act, so that StopEventThread can wait with a time
    // limit before it joins.
    m_event_thread_ended.Reset();
    m_event_thread.Start([this] {
        EventThread();
        m_event_thread_ended.Set();
    });
    return 1;
}

void CBTModule::StopEventThread() {
    if (!m_event_thread.IsStarted()) return;
    m_event_stop = 1;
    // Wakes the thread if it is waiting for a command, so that it looks at m_event_stop at once.
    m_command_event.Set();
    // Running out of time is only reported, and not while random keys run; the Join below still
    // waits until the thread has ended.
    if (!m_event_thread_ended.Wait(THREAD_STOP_WAIT_MS) && !bRandomKeysRunning())
        ReportAssertion("FALSE", __FILE__, __LINE__);
    m_event_thread.Join();
    m_reply_event.Reset();
}

void CBTModule::Close(int bNoWait) {
    // Stopped first, or it could call the device again while the module is being closed.
    AutoConnectThread(0);
    if (bIsOpen()) {
        // The device is disconnected while the event thread still runs, since that thread sends
        // the command and reads the answer. Only then do the thread and the port go.
        if (CBTDevice* dev = m_device.load()) dev->Disconnect();
        if (!bNoWait) WaitBTSteps(CLOSE_IDLE_WAIT_MS, [&] { return bIsIdle() != 0; });
        StopEventThread();
        ClosePortHandle();
    }
    ClearState();
    m_ready = 0;
    m_idle = 1;
}

// The receive loop: bytes into the receive ring, the carrier line followed.
void CBTModule::Run() {
    // The port events report changes only, so the state at the start is read here.
    UpdateCarrier();
    while (!m_shutdown) {
        // The wait has a time limit so that m_shutdown is noticed on a silent port too.
        const uint32_t events = WaitPortEvent(READER_WAIT_MS);
        // While the timers are paused (a modal dialog of the PC) the bytes wait in the port.
        while (io_paused && !m_shutdown)
            plat::SleepMs(IO_PAUSED_STEP_MS);
        if (events & plat::SERIAL_EV_RXCHAR) {
            uint8_t bytes[64];
            int count = 0;
            bool overflow = false;
            while ((count = ReadPort(bytes, int(sizeof bytes))) > 0)
                for (int i = 0; i < count; ++i) {
                    if (bytes[i] == XON || bytes[i] == XOFF) continue;
                    // The exchange lets exactly one byte of the run decide: if it is the start
                    // byte of a frame, its module works with frames, otherwise with plain lines.
                    if (!first_byte_seen.exchange(1)) m_framed = bytes[i] == BT_FRAME_START ? 1 : 0;
                    if (!m_receive.Put(bytes[i])) overflow = true;
                }
            // Overflow is gathered over the whole read, so a burst gives one log entry and not one
            // for each lost byte.
            if (overflow)
                plat::LogMessage(plat::ELogLevel::WARNING, plat::ELogChannel::LINKS,
                                 "Bluetooth module %d: receive ring full, input dropped", m_kind);
            m_received_event.Set();
        }
        if (events & plat::SERIAL_EV_RLSD) UpdateCarrier();
    }
}

void CBTModule::OnLinkDown() {
    plat::LogMessage(plat::ELogLevel::WARNING, plat::ELogChannel::LINKS, "Bluetooth module %d is gone",
                     m_kind);
    m_ready = 0;
    m_carrier = 0;
    m_current_link = BT_NO_LINK;
    if (CBTDevice* dev = m_device.load()) DropDevice(dev);
    // Wakes callers that wait for an answer, such as Reset and Inquiry; they then find the link
    // down and give up.
    m_reply_event.Set();
}

void CBTModule::UpdateCarrier() {
    // The line works inverted: MS_RLSD_ON set means no carrier.
    const int carrier = (ModemStatus() & plat::MS_RLSD_ON) ? 0 : 1;
    m_carrier = carrier;
    if (carrier) {
        CBTDevice* dev = m_device.load();
        const int pending = m_pending_link.load();
        // A carrier that follows a SELECT belongs to the link asked for; without a pending
        // selection it is taken as the link of the attached device.
        m_current_link = pending != BT_NO_LINK ? pending : (dev ? dev->LinkId() : BT_NO_LINK);
    } else {
        m_current_link = BT_NO_LINK;
    }
    // The selection is settled either way. While a link is pending the event thread sends no
    // queued commands.
    m_pending_link = BT_NO_LINK;
}

// A 50 ms pulse on DTR asks the module to leave the data link. The status line is polled here as
// well, so the result does not depend on the receive loop noticing the change.
void CBTModule::EscapeToCommandMode() {
    SetDtr(1);
    plat::SleepMs(50);
    SetDtr(0);
    WaitBTSteps(CARRIER_WAIT_MS, [&] {
        UpdateCarrier();
        return m_carrier == 0 || bIsLinkDown();
    });
    if (!m_carrier) m_current_link = BT_NO_LINK;
}

// Only starts the selection; m_current_link changes later, when the carrier comes up, so callers
// that need the link have to wait for it. BT_NO_LINK just leaves the current link.
void CBTModule::SelectLink(int link) {
    if (link == m_current_link) return;
    if (m_current_link != BT_NO_LINK) EscapeToCommandMode();
    if (link == BT_NO_LINK) return;
    // Set before the command is written, so that a quick carrier change already finds the link it
    // belongs to.
    m_pending_link = link;
    char command[16];
    std::snprintf(command, sizeof command, "SELECT %d\r", link);
    // Written straight to the port: the event thread comes through here itself while emptying the
    // command ring, so a queued SELECT would wait for its own sender.
    WriteString(command);
    plat::SleepMs(BT_STEP_MS);
}

void CBTModule::WriteCommand(int slot) {
    const SCommand& entry = m_commands[slot];
    // An entry length of 0 marks zero-terminated text; any other value is the exact number of data
    // bytes.
    const int length =
        entry.length ? entry.length : int(std::strlen(reinterpret_cast<const char*>(entry.data)));
    const char* data = reinterpret_cast<const char*>(entry.data);
    // A frame names its link, so no selection is needed.
    if (m_framed) {
        const std::string frame = BuildBTFrame(entry.link, data, length);
        WriteBytes(frame.data(), int(frame.size()));
        return;
    }
    std::string bytes(data, size_t(length));
    // Only text for the module itself gets the CR: "INQUIRY 8" goes out as "INQUIRY 8\r", while
    // data for a link is sent unchanged.
    if (entry.length == 0 && entry.link == BT_NO_LINK) bytes += '\r';
    if (entry.link != m_current_link) {
        SelectLink(entry.link);
        WaitBTSteps(LINK_SELECT_WAIT_MS,
                    [&] { return m_current_link == entry.link || bIsLinkDown() || m_event_stop; });
    }
    if (entry.link == BT_NO_LINK && m_carrier) EscapeToCommandMode();
    // After a failed selection the bytes would reach the wrong link or be read as a command, so
    // they are dropped and counted; SendToLink watches that count.
    if (entry.link == m_current_link)
        WriteBytes(bytes.data(), int(bytes.size()));
    else
        NoteDropped("link not reached", entry.link);
}

// Each round handles one thing, in this order: the pause, a request for command mode, queued
// commands, one received line, and last the selection of the device's link.
void CBTModule::EventThread() {
    // As large as the ring, so a plain line that fits the ring also fits here.
    char line[BT_RING_SIZE];
    while (!m_event_stop) {
        if (io_paused) {
            plat::SleepMs(BT_STEP_MS);
            continue;
        }
        // Before any command goes out, so that the answer to it is never emptied away.
        if (m_clear_receive.exchange(0)) m_receive.Clear();
        if (m_drop_request) {
            SelectLink(BT_NO_LINK);
            // A module that keeps its carrier is taken as back in command mode all the same.
            m_carrier = 0;
            m_current_link = BT_NO_LINK;
            // Cleared last, because RequestCommandMode takes the 0 as a sign that the link state
            // is settled.
            m_drop_request = 0;
            plat::SleepMs(BT_STEP_MS);
            continue;
        }
        // Commands are held back while a SELECT is unanswered. The senders' wait loops set the
        // event again, so a wake-up used up in that time does not leave a command lying.
        if (m_command_event.Wait(BT_STEP_MS) && m_pending_link == BT_NO_LINK) {
            // A reset asked for the emptying before its command was queued: empty now, before the command
            // goes out, so that the module's quick answer is not emptied away on the next round.
            if (m_clear_receive.exchange(0)) m_receive.Clear();
            while (!m_event_stop && m_command_read.load() != m_command_write.load()) {
                WriteCommand(m_command_read.load() % BT_COMMANDS);
                // Counted only after the write, so equal counters mean that the last command has
                // been handed to the port; WaitCommandsSent relies on this.
                ++m_command_read;
            }
            continue;
        }
        // HandleEvent sees the line first. What is no event goes to a connected device while the
        // carrier is up and no selection is pending, and otherwise to the reply ring.
        const int length = m_line_reader.ReadLine(m_receive, m_framed, line, int(sizeof line));
        if (length > 0) {
            CBTDevice* dev = m_device.load();
            if (HandleEvent(line))
                m_reply_event.Set();
            else if (m_carrier && m_pending_link == BT_NO_LINK && dev && dev->bConnectedFlag())
                // A device still being called takes no data: the call's reply goes to the reply ring.
                dev->OnReceive(line, length);
            else {
                for (int i = 0; i < length; ++i)
                    m_replies.Put(uint8_t(line[i]));
                m_reply_line_event.Set();
            }
            continue;
        }
        CBTDevice* dev = m_device.load();
        // When no command sequence or call is under way and nothing is left to read, the device's
        // link is selected again, so that its data flows after a spell in command mode.
        if (!m_command_busy && m_call_state != 1 && m_receive.Count() == 0 && m_pending_link == BT_NO_LINK &&
            dev && dev->bIsConnected() && !(dev->Type() & AUDIO_OR_PHONE_TYPES) && !m_disconnecting &&
            dev->LinkId() != m_current_link)
            SelectLink(dev->LinkId());
        m_received_event.Wait(BT_STEP_MS);
    }
}

// The lines were already taken out of any frames, so they are read as plain ones. The time is
// counted in steps and a wait of 0 still makes one attempt; 0 is returned on time-out or when the
// link is gone.
int CBTModule::ReadReplyLine(char* line, int size, uint32_t timeout_ms) {
    for (uint32_t waited = 0;; waited += BT_STEP_MS) {
        const int length = m_reply_reader.ReadLine(m_replies, 0, line, size);
        if (length > 0) return length;
        if (waited >= timeout_ms || bIsLinkDown() || !bIsOpen()) return 0;
        m_reply_line_event.Wait(BT_STEP_MS);
    }
}

// Counted on the device's clock, as the module's timer units are.
int CBTModule::WaitForReplyBeginning(const char* prefix, char* line, int size, uint32_t timeout_ms) {
    const uint64_t deadline_ms = plat::GetTickCount64Ms() + timeout_ms;
    while (plat::GetTickCount64Ms() < deadline_ms) {
        // Read in short steps so that the deadline is checked between lines. Lines with another
        // beginning are used up and lost to later readers.
        const int length = ReadReplyLine(line, size, BT_STEP_MS);
        if (length > 0 && bBeginsWith(line, prefix)) return length;
        if (bIsLinkDown() || !bIsOpen()) return 0;
    }
    return 0;
}

// Only raises the flag; the event thread leaves the link and clears it. The result is also true
// when the port is closed or gone, so it does not prove command mode. It must not be called on the
// event thread, which would wait for itself.
int CBTModule::RequestCommandMode() {
    m_drop_request = 1;
    return WaitBTSteps(COMMAND_MODE_WAIT_MS,
                       [&] { return m_drop_request == 0 || !bIsOpen() || bIsLinkDown(); });
}

// ----- commands -----

void CBTModule::SendCommand(const char* text, int bCommandMode, int bWait) {
    // Without an open port the command is dropped silently, and a caller asking for bWait returns
    // at once.
    if (!bIsOpen() || bIsLinkDown()) return;
    CBTDevice* dev = m_device.load();
    QueueCommand(text, 0, bCommandMode ? BT_NO_LINK : (dev ? dev->Link() : BT_NO_LINK), bWait);
}

void CBTModule::QueueCommand(const char* data, int length, int link, int bWait) {
    {
        // The lock is held during the wait for room too, so other senders line up behind this one
        // and cannot slip into the slot.
        std::lock_guard<std::mutex> lock(m_queue_mutex);
        const bool room = WaitBTSteps(QUEUE_ROOM_WAIT_MS, [&] {
            m_command_event.Set();
            // The counters run on without wrapping to the ring size; their difference is the
            // number of commands still unsent, and only the slot index is taken modulo
            // BT_COMMANDS.
            return m_command_write.load() - m_command_read.load() < BT_COMMANDS;
        });
        if (!room) {
            NoteDropped("command ring full", link);
            return;
        }
        SCommand& entry = m_commands[m_command_write.load() % BT_COMMANDS];
        const int size = length ? std::min(length, BT_COMMAND_DATA) : int(std::strlen(data));
        ZEPH_ASSERT(size <= BT_COMMAND_DATA);
        const int kept = std::min(size, BT_COMMAND_DATA);
        std::memcpy(entry.data, data, size_t(kept));
        entry.data[kept] = 0;
        entry.length = uint8_t(length ? kept : 0);
        entry.link = uint8_t(link);
        // The entry is complete before the counter makes it visible to the event thread.
        ++m_command_write;
        m_command_event.Set();
    }
    // Waits outside the lock, so other threads can queue meanwhile; with their commands in the
    // ring the wait lasts until those are sent as well.
    if (bWait) WaitCommandsSent();
}

void CBTModule::NoteDropped(const char* why, int link) {
    ++m_dropped;
    plat::LogMessage(plat::ELogLevel::WARNING, plat::ELogChannel::LINKS,
                     "Bluetooth module %d: %s, command for link %d dropped", m_kind, why, link);
}

// Returns the bytes of the pieces known to be written. If BT_COMMAND_DATA were 100, 230 bytes
// would go as 100, 100 and 30, and a failure in the third piece would return 200.
int CBTModule::SendToLink(int link, const char* data, int length) {
    int taken = 0;
    while (taken < length) {
        const int piece = std::min(length - taken, BT_COMMAND_DATA);
        const int dropped = m_dropped.load();
        QueueCommand(data + taken, piece, link, 1);
        // A drop shows only in the counter, so it is compared with its value before the piece. A
        // drop of another sender's command in that time also ends the transfer.
        const bool written = m_dropped.load() == dropped && m_command_read.load() == m_command_write.load();
        if (!written || !bIsOpen() || bIsLinkDown()) break;
        taken += piece;
    }
    return taken;
}

// A time-out is not reported; a caller who needs to know compares the counters, as SendToLink
// does.
void CBTModule::WaitCommandsSent() {
    WaitBTSteps(COMMANDS_SENT_WAIT_MS, [&] {
        m_command_event.Set();
        return m_command_read.load() == m_command_write.load() || !bIsOpen() || bIsLinkDown();
    });
}

// Writes past the command ring on the caller's thread and returns the number of bytes written, 0
// when the link could not be selected.
int CBTModule::WriteToLink(int link, const char* data, int length, int bRestore) {
    if (!bIsOpen() || bIsLinkDown() || length <= 0) return 0;
    if (m_framed) {
        const std::string frame = BuildBTFrame(link, data, length);
        return WriteBytes(frame.data(), int(frame.size())) > 0 ? length : 0;
    }
    // The event thread stays out of the link selection meanwhile.
    const int was_busy = m_command_busy.exchange(1);
    const int before = m_current_link.load();
    if (link != before) {
        SelectLink(link);
        WaitBTSteps(CARRIER_WAIT_MS, [&] { return m_current_link == link || bIsLinkDown(); });
    }
    const int written = m_current_link == link ? std::max(0, WriteBytes(data, length)) : 0;
    if (bRestore && link != before && !bIsLinkDown()) SelectLink(before);
    // The former value is put back, not 0, so that a write inside a longer command sequence leaves
    // the module marked busy.
    m_command_busy = was_busy;
    return written;
}

void CBTModule::SetGain(int inGain, int outGain) {
    // The remembered gains also come from the module's own settings list, so nothing is sent when
    // it already has these values. They travel in hexadecimal: 10 and 15 become "a f".
    if (inGain != m_in_gain || outGain != m_out_gain) {
        char command[48];
        std::snprintf(command, sizeof command, "SET CONTROL GAIN %x %x DEFAULT", unsigned(inGain),
                      unsigned(outGain));
        SendCommand(command, 1, 1);
    }
    m_in_gain = inGain;
    m_out_gain = outGain;
}

void CBTModule::SetBeepOutput(int bOn) {
    SendCommand(bOn ? "PIO SET 40 40" : "PIO SET 40 0", 1, 0);
}

void CBTModule::GetGains(int* inGain, int* outGain) const {
    *inGain = m_in_gain;
    *outGain = m_out_gain;
}

// Tells the module only; the program's own list of paired devices is not changed here.
void CBTModule::Unpair(const char* address) {
    if (!address || !address[0]) return;
    char command[48];
    std::snprintf(command, sizeof command, "SET BT PAIR %s", address);
    SendCommand(command, 1, 1);
    plat::SleepMs(200);
}

// A null or empty address clears the entry, which ends the automatic reconnection.
void CBTModule::SetLastDevice(const char* address) {
    if (address && address[0]) {
        std::strncpy(m_last_device, address, BT_ADDRESS_LEN);
        // strncpy writes no closing zero when the address fills the whole length.
        m_last_device[BT_ADDRESS_LEN] = 0;
    } else {
        m_last_device[0] = 0;
    }
}

// ----- reset and configuration -----

void CBTModule::Reset() {
    // Must not run on the event thread, which has to send the RESET and read the READY that is
    // waited for below.
    if (!bIsOpen()) return;
    m_clear_receive = 1;
    m_replies.Clear();
    // Event and flag are cleared before the RESET is queued, so that a READY seen later belongs to
    // this reset.
    m_reply_event.Reset();
    m_ready = 0;
    SendCommand("RESET", 1, 1);
    bool ready_event = false;
    for (int i = 0; i < READY_WAITS && !ready_event; ++i) {
        const bool event = m_reply_event.Wait(READY_WAIT_MS);
        if (m_ready && !event) return;
        // Other events set m_reply_event too, so a wake-up counts only when READY was among them.
        ready_event = event && m_ready;
        if (bIsLinkDown()) return;
    }
    // m_ready stays 0 when no READY came; callers test it to learn whether the reset worked.
    if (!ready_event) return;
    m_reply_event.Reset();
    plat::SleepMs(READY_WAIT_MS);
    m_reply_event.Reset();
    UpdateCarrier();
    SendCommand("SCO ENABLE", 1, 0);
    plat::SleepMs(100);
    SendCommand("PIO SETDIR 50 50", 1, 0);
    plat::SleepMs(200);
}

void CBTModule::ExamineConfigLine(const char* line) {
    const std::vector<std::string> words = Words(line);
    // A missing word reads as empty, so a short line needs no check of its own and simply matches
    // nothing.
    auto word = [&](size_t i) { return i < words.size() ? words[i] : std::string(); };
    if (bBeginsWith(line, "SET BT AUTH") && word(3) == "*") {
        std::snprintf(m_pin, sizeof m_pin, "%s", word(4).c_str());
    } else if (bBeginsWith(line, "SET BT BDADDR") && bIsBTAddress(word(3).c_str())) {
        std::snprintf(m_own_address, sizeof m_own_address, "%s", word(3).c_str());
    } else if (bBeginsWith(line, "SET BT NAME")) {
        // A name may contain blanks, so it is taken from the line itself and not from the words.
        const char* name = line + std::strlen("SET BT NAME");
        while (*name == ' ')
            ++name;
        std::string text(name);
        // If nothing but line ends is left, the search gives npos, and npos + 1 is 0, so the whole
        // text is erased.
        text.erase(text.find_last_not_of("\r\n") + 1);
        std::snprintf(m_module_name, sizeof m_module_name, "%s", text.c_str());
        if (text == BT_PRODUCT_NAME) ++m_bConfig;
    } else if (bBeginsWith(line, "SET BT PAIR") && bIsBTAddress(word(3).c_str())) {
        MarkPairedBTDevice(word(3).c_str(), ModuleBit());
    } else if (bBeginsWith(line, "SET CONTROL GAIN") && words.size() >= 5) {
        m_in_gain = int(std::strtol(word(3).c_str(), nullptr, 16));
        // The values are hexadecimal, as SetGain sends them: "SET CONTROL GAIN a f" gives 10 and
        // 15.
        m_out_gain = int(std::strtol(word(4).c_str(), nullptr, 16));
    } else if (bBeginsWith(line, "SET PROFILE HFP ") || bBeginsWith(line, "SET PROFILE SPP ") ||
               bBeginsWith(line, "SET PROFILE A2DP SOURCE")) {
        // The blank after HFP in the test keeps a "SET PROFILE HFP-AG" line from being counted
        // here.
        ++m_bConfig;
    } else {
        for (const SConfigLine& expected : CONFIG_LINES) {
            if (!bBeginsWith(line, expected.prefix)) continue;
            // The values begin behind the prefix words: "SET BT ROLE" has three, so word 3 is
            // compared with the first value. "SET BT ROLE 1 0 2800" would add 2 instead of 3.
            const size_t first = Words(expected.prefix).size();
            for (size_t i = 0; i < expected.values.size(); ++i)
                if (strcasecmp(word(first + i).c_str(), expected.values[i]) == 0) ++m_bConfig;
            break;
        }
    }
}

// The module lists its settings as "SET ..." lines and ends the list with a short line (a bare "SET").
int CBTModule::QueryConfig() {
    if (!m_ready || !bIsOpen()) return 0;
    m_replies.Clear();
    // Keeps the event thread from selecting the device's link again while the list is coming in.
    m_command_busy = 1;
    RequestCommandMode();
    m_bConfig = 0;
    SendCommand("SET", 1, 1);
    constexpr int LINE_SIZE = 101;
    char line[LINE_SIZE + 1];
    int last_length = 0;
    for (;;) {
        const int length = ReadReplyLine(line, LINE_SIZE, REPLY_LINE_WAIT_MS);
        if (length == 0) break;
        last_length = length;
        // The length includes the line end, so "SET\r" counts as 3 characters and ends the list.
        if (length - 1 < 4) break;
        if (bBeginsWith(line, "SET")) ExamineConfigLine(line);
    }
    // The second module is not given the hands-free profile, so it receives that point here and
    // both modules are measured by the same threshold.
    if (m_kind == 2) ++m_bConfig;
    m_command_busy = 0;
    // The length of the last line read; 0 means that the list broke off by a time-out before any
    // line came.
    return last_length;
}

int CBTModule::Setup() {
    // Must stop before ClearState, which takes away the device a running attempt is calling.
    AutoConnectThread(0);
    ClearState();
    m_bConfig = 0;  // a count of an earlier set-up says nothing of the module now
    if (!bIsOpen() && !OpenPort()) return 0;
    bt_module_ok = 1;
    // A module found after start-up gives the phone functions the Bluetooth phone in place of the modem.
    if (crnt_phone && phone_kind == 0) OpenPhone(phone_kind = 1);
    plat::SleepMs(100);
    if (m_kind == 2) bt_ring_option = (ModemStatus() & plat::MS_RING_ON) ? 1 : 0;
    Reset();
    if (m_ready) QueryConfig();
    // One point too many on the second module means that its hands-free profile is on as well: 21
    // settings and the free point make 22. The profile is then set without a value and the
    // settings are read again.
    if (m_bConfig >= BT_CONFIG_THRESHOLD + 1 && m_kind == 2) {
        SendCommand("SET PROFILE HFP", 1, 1);
        plat::SleepMs(SETUP_STEP_MS);
        Reset();
        QueryConfig();
    }
    // Each round ends with a reset: a module that missed the first one (still starting) gets four more.
    for (int round = 0; round < 4 && m_bConfig < BT_CONFIG_THRESHOLD && !bIsLinkDown(); ++round) {
        WaitCommandsSent();
        plat::SleepMs(SETUP_STEP_MS);
        for (const char* command : SETUP_COMMANDS) {
            if (m_kind != 1 && std::strcmp(command, HFP_ON_COMMAND) == 0) continue;
            SendCommand(command, 1, 0);
            plat::SleepMs(SETUP_STEP_MS);
        }
        WaitCommandsSent();
        plat::SleepMs(SETUP_STEP_MS);
        Reset();
        plat::SleepMs(SETUP_STEP_MS);
        QueryConfig();
    }
    // Missing settings are logged and reported but do not fail the set-up; only m_ready decides
    // the result.
    if (m_bConfig < BT_CONFIG_THRESHOLD) {
        plat::LogMessage(plat::ELogLevel::WARNING, plat::ELogChannel::LINKS,
                         "Bluetooth module %d: %d of %d settings confirmed", m_kind, m_bConfig,
                         BT_CONFIG_THRESHOLD);
        ReportAssertion("m_bConfig >= 21", __FILE__, __LINE__);
    }
    if (m_ready) return 1;
    Close(1);
    return 0;
}

// Returns without setting m_hfp_ag when the module does not come back ready.
void CBTModule::EnableHfpAg() {
    AutoConnectThread(0);
    ClearState();
    if (!bIsOpen()) return;
    Reset();
    if (!m_ready) return;
    SendCommand("SET PROFILE HFP", 1, 1);
    plat::SleepMs(100);
    SendCommand("SET PROFILE HFP-AG ON", 1, 1);
    plat::SleepMs(100);
    Reset();
    // From now on the flag goes into the type worked out for inquiry results, and Connect
    // refreshes the state of a connected headset.
    m_hfp_ag = 1;
}

void CBTModule::DisableHfpAg() {
    SendCommand("SET PROFILE HFP-AG", 1, 1);
    plat::SleepMs(SETUP_STEP_MS);
    WaitCommandsSent();
    plat::SleepMs(SETUP_STEP_MS);
    Reset();
    m_hfp_ag = 0;
}

// ----- events -----

int CBTModule::HandleEvent(char* line) {
    CBTDevice* dev = m_device.load();
    // Returns 1 when the line is used up and 0 when it should be passed on. Keywords without a
    // case below, such as CLOCK or INQUIRY_EXTENDED, are passed on too, but their entries keep
    // them from matching a shorter keyword.
    const EKeyword keyword = KeywordOf(line);
    const char* rest = line + (keyword == KW_NONE ? 0 : std::strlen(KEYWORDS[keyword]));
    switch (keyword) {
        case KW_A2DP:
        case KW_AVRCP:
            if (std::strchr(line, ' ') && dev && (dev->Type() & BT_SPEAKER)) dev->OnEventText(line);
            return 1;
        case KW_AUTH:
        case KW_INQUIRY_PARTIAL:
        case KW_NAME_ERROR:
        case KW_RING:
            return 1;
        case KW_CONNECT:
            HandleConnect(rest);
            // Cleared only after HandleConnect, because Connect waits for this change and then
            // expects the device's link and carrier to be settled.
            m_call_state = 0;
            return 1;
        case KW_HFP:
            if (dev && (dev->Type() & BT_PHONE)) {
                const char* first = std::strchr(line, ' ');
                const char* second = first ? std::strchr(first + 1, ' ') : nullptr;
                // The device gets the text behind the second blank: "HFP 0 RING" arrives as
                // "RING".
                if (second) dev->OnEventText(const_cast<char*>(second + 1));
            }
            return 1;
        case KW_INQUIRY:
            HandleInquiry(rest);
            return 1;
        case KW_NAME:
            HandleName(rest);
            return 1;
        case KW_NO_CARRIER:
            HandleNoCarrier(rest);
            return 1;
        case KW_PAIR: {
            const std::vector<std::string> words = Words(rest);
            // Results for an address other than the one Pair is waiting for are ignored.
            if (words.size() >= 2 && strcasecmp(words[0].c_str(), m_pair_target) == 0) {
                if (strcasecmp(words[1].c_str(), "OK") == 0) m_pair_ok = 1;
                if (strcasecmp(words[1].c_str(), "FAIL") == 0) m_pair_failed = 1;
            }
            return 1;
        }
        case KW_READY:
            m_ready = 1;
            return 1;
        case KW_SYNTAX_ERROR:
            m_syntax_error = 1;
            // A syntax error during a selection is taken as a refused SELECT, so a device on that
            // link is dropped. Clearing the pending link lets queued commands go out again.
            if (m_pending_link != BT_NO_LINK && dev && m_pending_link == dev->Link()) DropDevice(dev);
            m_pending_link = BT_NO_LINK;
            return 1;
        case KW_SWITCH_DATA:
            if (dev && (dev->Type() & BT_SWITCH)) dev->OnReceive(line, int(std::strlen(line)));
            return 1;
        default:
            return 0;
    }
}

void CBTModule::DropDevice(CBTDevice* dev) {
    dev->Drop();
    // The device is forgotten only if it is still the attached one, so that another attached
    // meanwhile stays.
    if (m_device.load() == dev) m_device = nullptr;
}

void CBTModule::HandleConnect(const char* rest) {
    const std::vector<std::string> words = Words(rest);
    CBTDevice* dev = m_device.load();
    const int link = words.empty() ? -1 : NumberOf(words[0]);
    if (!dev || link < 0) return;
    // The device already has its main link, so this is an additional one: a headset gets the text
    // of its SCO link, other cases only note the link number.
    if (dev->Link() != BT_NO_LINK) {
        if ((dev->Type() & BT_HEADSET) && words.size() >= 2 && strcasecmp(words[1].c_str(), "SCO") == 0) {
            std::string text = rest[0] == ' ' ? rest + 1 : rest;
            // OnEventText is given a writable copy, since rest is constant.
            dev->OnEventText(text.data());
        } else {
            dev->SetPending(link);
        }
        return;
    }
    dev->OnConnected(link);
    // The device did not take this link as its own, so there is no carrier to wait for.
    if (link != dev->LinkId()) return;
    // The data link is usable once the module raises its carrier; one that never comes drops the device.
    if (!WaitBTSteps(CARRIER_WAIT_MS,
                     [&] {
                         UpdateCarrier();
                         return m_carrier == 1 || bIsLinkDown();
                     }) ||
        !m_carrier) {
        plat::LogMessage(plat::ELogLevel::WARNING, plat::ELogChannel::LINKS,
                         "Bluetooth module %d: no carrier on link %d", m_kind, link);
        DropDevice(dev);
        return;
    }
    if (dev->Type() & BT_COMP_ACCESS) DrawLinkLamp();
    if (dev->Type() & (BT_COMP_ACCESS | BT_SWITCH)) DrawBluetoothStatusPanel();
    m_current_link = link;
}

void CBTModule::HandleInquiry(const char* rest) {
    // No inquiry is running, so there is nowhere to put a result.
    if (!m_found) return;
    const std::vector<std::string> words = Words(rest);
    if (words.size() == 1 && NumberOf(words[0]) >= 0) {
        m_found_count = NumberOf(words[0]);
        m_found_index = 0;
        // "INQUIRY 3" announces three results, so three empty records are made and the following
        // lines fill them by index. Lines beyond the announced number are ignored.
        m_found->records.assign(size_t(m_found_count), BTDeviceRecord{});
        m_found->received = 0;
        return;
    }
    if (words.size() < 2 || m_found_index >= m_found_count || !bIsBTAddress(words[0].c_str())) return;
    BTDeviceRecord& record = m_found->records[size_t(m_found_index)];
    std::snprintf(record.address, sizeof record.address, "%s", words[0].c_str());
    record.type = uint8_t(BTClassToType(std::strtol(words[1].c_str(), nullptr, 16), m_hfp_ag));
    // Raised after the record is filled, since Inquiry compares it with the announced count to see
    // that all have arrived.
    ++m_found_index;
    m_found->received = m_found_index;
}

void CBTModule::HandleName(const char* rest) {
    const std::vector<std::string> words = Words(rest);
    if (words.empty() || !bIsBTAddress(words[0].c_str())) return;
    const char* address = words[0].c_str();
    // The name stands in quotes and may contain blanks, so it is cut from the text. Without a
    // closing quote it runs to the line end, and in both cases at most BT_NAME_LEN characters are
    // kept.
    const char* open = std::strchr(rest, '"');
    if (!open) return;
    std::string name(open + 1);
    const size_t close = name.find('"');
    name = name.substr(
        0, std::min(close == std::string::npos ? name.find_first_of("\r\n") : close, size_t(BT_NAME_LEN)));
    CBTDevice* dev = m_device.load();
    if (dev && dev->bIsConnected() && strcasecmp(dev->Address().c_str(), address) == 0)
        dev->SetName(name.c_str());
    UpdatePairedBTDevice(address, name.c_str(), dev ? dev->Type() : 0, ModuleBit());
    if (!m_found) return;
    // The names come after the inquiry: the result is looked up by its address.
    for (BTDeviceRecord& record : m_found->records)
        if (strcasecmp(record.address, address) == 0) {
            std::snprintf(record.name, sizeof record.name, "%s", name.c_str());
            UpdatePairedBTDevice(address, nullptr, record.type, 0);
        }
}

void CBTModule::HandleNoCarrier(const char* rest) {
    const std::vector<std::string> words = Words(rest);
    const int link = words.empty() ? -1 : NumberOf(words[0]);
    CBTDevice* dev = m_device.load();
    if (dev && link >= 0 && link == dev->Link()) {
        DropDevice(dev);
        m_closing_link = 0;
        // During an automatic attempt no new start is needed, because AutoConnectLoop tries again
        // by itself.
        if (!m_auto_busy) AutoConnectThread(1);
    }
    // Ends the wait in Connect or OpenA2dpLink when the link being called fails.
    if (link >= 0 && link == m_awaited_link) m_call_state = -1;
    m_disconnecting = 0;
}

// ----- devices -----

int CBTModule::AttachDevice(CBTDevice* dev) {
    CBTDevice* current = m_device.load();
    // Another device that is connected keeps its place; one that is merely attached is replaced.
    if (current && current != dev && current->bIsConnected()) return 0;
    dev->SetModule(this);
    dev->OnConnectStateChanged();
    // Set last, so that the event thread finds the device already tied to its module.
    m_device = dev;
    return 1;
}

void CBTModule::DetachDevice() {
    // The exchange makes sure that just one caller detaches the device, even if two come here
    // together.
    if (CBTDevice* dev = m_device.exchange(nullptr)) dev->Detach(0);
}

int CBTModule::bHasConnectedDevice() {
    CBTDevice* dev = m_device.load();
    return dev && dev->bIsConnected() ? 1 : 0;
}

int CBTModule::ConnectedType() {
    CBTDevice* dev = m_device.load();
    return dev && dev->bIsConnected() ? dev->Type() : 0;
}

std::string CBTModule::ConnectedAddress() {
    CBTDevice* dev = m_device.load();
    return dev && dev->bIsConnected() ? dev->Address() : std::string();
}

int CBTModule::bAudioBusy() {
    return (ConnectedType() & 0x8E) ? 1 : 0;
}

// Runs on the caller's thread and waits for the event thread to report the link. Each failure
// after attaching detaches the device again, and m_command_busy is cleared on those ways out.
int CBTModule::Connect(CBTDevice* dev) {
    const char* call = BTCallCommand(dev->Type());
    // Refuses a type this module does not accept, one with no call command, and a closed port.
    if (!(dev->Type() & m_accepted_mask) || !call || !bIsOpen()) return 0;
    char command[64];
    std::snprintf(command, sizeof command, call, dev->Address().c_str());
    if (!AttachDevice(dev)) return 0;
    m_command_busy = 1;
    RequestCommandMode();
    // An old CALL line left in the ring would be taken for the answer to this call.
    m_replies.Clear();
    SendCommand(command, 1, 1);
    m_call_state = 1;
    char line[128];
    if (!WaitForReplyBeginning("CALL", line, sizeof line, CALL_REPLY_WAIT_MS)) {
        dev->Disconnect();
        DetachDevice();
        m_command_busy = 0;
        return 0;
    }
    const std::vector<std::string> words = Words(line);
    // The reply names the new link: "CALL 14" makes 14 the awaited link, so that only a NO CARRIER
    // for 14 fails the call.
    m_awaited_link = words.size() >= 2 ? NumberOf(words[1]) : -1;
    WaitBTSteps(CONNECT_WAIT_MS, [&] { return m_call_state != 1 || bIsLinkDown(); });
    m_awaited_link = -1;
    if (m_call_state == -1 || !dev->WaitConnected() || !dev->bIsConnected()) {
        dev->Disconnect();
        DetachDevice();
        m_command_busy = 0;
        return 0;
    }
    plat::SleepMs(100);
    if (dev == bt_phone_comm || ((dev->Type() & BT_HEADSET) && m_hfp_ag)) dev->OnConnectStateChanged();
    // Remembered only after success; this is the address automatic reconnection will call.
    SetLastDevice(dev->Address().c_str());
    m_command_busy = 0;
    return 1;
}

// Opens a further link without attaching a device, and returns its number or -1.
int CBTModule::OpenA2dpLink(const char* address) {
    if (!bIsOpen()) return -1;
    m_command_busy = 1;
    m_replies.Clear();
    char command[64];
    std::snprintf(command, sizeof command, "CALL %s 19 A2DP", address);
    SendCommand(command, 1, 1);
    m_call_state = 1;
    char line[128];
    int link = -1;
    if (WaitForReplyBeginning("CALL", line, sizeof line, CALL_REPLY_WAIT_MS)) {
        const std::vector<std::string> words = Words(line);
        m_awaited_link = words.size() >= 2 ? NumberOf(words[1]) : -1;
        WaitBTSteps(CONNECT_WAIT_MS, [&] { return m_call_state != 1 || bIsLinkDown(); });
        // Only 0 means connected; -1 is a refusal and 1 a call that ran out of time.
        if (m_call_state == 0) link = m_awaited_link;
    }
    m_awaited_link = -1;
    m_command_busy = 0;
    return link;
}

void CBTModule::CloseLink(int link) {
    m_command_busy = 1;
    m_disconnecting = 1;
    RequestCommandMode();
    // CLOSE is a command for the module itself, so it is sent only when no data link is selected.
    if (m_current_link == BT_NO_LINK) {
        m_closing_link = 1;
        // Forgotten before the link closes: the NO CARRIER that follows starts the auto-connect
        // loop, which ends at once without an address, so a device closed on purpose is not called
        // back.
        m_last_device[0] = 0;
        m_reply_event.Reset();
        char command[16];
        std::snprintf(command, sizeof command, "CLOSE %d", link);
        QueueCommand(command, 0, BT_NO_LINK, 1);
        WaitBTSteps(CLOSE_LINK_WAIT_MS, [&] { return m_disconnecting == 0 || bIsLinkDown() || !bIsOpen(); });
    }
    m_closing_link = 0;
    m_command_busy = 0;
}

int CBTModule::Pair(const char* address, const BTDeviceRecord* found, int type) {
    if (!bIsOpen()) return -1;
    m_pair_ok = m_pair_failed = 0;
    // Set before the command goes out, since HandleEvent matches the answer against it.
    std::snprintf(m_pair_target, sizeof m_pair_target, "%s", address);
    char command[48];
    std::snprintf(command, sizeof command, "PAIR %s", address);
    m_reply_event.Reset();
    SendCommand(command, 1, 1);
    // The first wait, up to 50 seconds, ends with any event; the second gives the actual OK or
    // FAIL up to 25 seconds more.
    if (!WaitBTSteps(PAIR_ANSWER_WAIT_MS,
                     [&] { return m_pair_ok || m_pair_failed || m_reply_event.IsSet() || bIsLinkDown(); }))
        return -1;
    WaitBTSteps(PAIR_RESULT_WAIT_MS, [&] { return m_pair_ok || m_pair_failed || bIsLinkDown(); });
    if (!m_pair_ok) return -1;
    return AddPairedBTDevice(address, found ? found->name : "", type, ModuleBit());
}

// Returns the number of devices the module announced, or -1 when the port is closed or the user
// cancels. found->received tells how many records were really filled.
int CBTModule::Inquiry(BTFoundList* found, ProgressPopup* popup) {
    if (!bIsOpen()) return -1;
    m_command_busy = 1;
    RequestCommandMode();
    m_found = found;
    found->records.clear();
    found->received = 0;
    m_found_count = 0;
    m_found_index = 0;
    m_reply_event.Reset();
    SendCommand("INQUIRY 8", 1, 1);
    bool all_arrived = false;
    for (int steps = 0; steps < INQUIRY_STEPS && !bIsLinkDown();) {
        if (popup) popup->Step(0);
        // Key 0 cancels. m_found is cleared first, so that late results are no longer written into
        // the caller's list.
        if (PopKeyEvent(0) == 0) {
            m_found = nullptr;
            m_command_busy = 0;
            return -1;
        }
        steps += m_reply_event.Wait(1000) ? 1 : 10;
        if (m_found_count > 0 && m_found_index >= m_found_count) {
            plat::SleepMs(100);
            all_arrived = true;
            break;
        }
    }
    if (all_arrived)
        for (const BTDeviceRecord& record : std::vector<BTDeviceRecord>(found->records)) {
            char command[48];
            std::snprintf(command, sizeof command, "NAME %s", record.address);
            // Names are asked one after the other, each wait ending with the next event or after
            // 10 seconds.
            m_reply_event.Reset();
            SendCommand(command, 1, 1);
            m_reply_event.Wait(NAME_WAIT_MS);
        }
    m_found = nullptr;
    m_command_busy = 0;
    return m_found_count;
}

// ----- automatic reconnection -----

void CBTModule::AutoConnectThread(int bStart) {
    // Starting and stopping exclude each other, so the thread object is not joined or started
    // twice at the same time.
    std::lock_guard<std::mutex> lock(m_auto_mutex);
    if (bStart) {
        if (!bIsOpen() || bHasConnectedDevice()) return;
        if (m_auto_thread.IsStarted()) {
            // A running thread is left to go on; one that has ended must still be joined before it
            // can be started again.
            if (!m_auto_thread_ended.IsSet()) return;
            m_auto_thread.Join();
        }
        m_auto_stop = 0;
        m_auto_thread_ended.Reset();
        m_auto_thread.Start([this] {
            AutoConnectLoop();
            m_auto_thread_ended.Set();
        });
        return;
    }
    if (!m_auto_thread.IsStarted()) return;
    m_auto_stop = 1;
    // The time limit only leads to a log entry; the Join still waits for the attempt to finish.
    if (!m_auto_thread_ended.Wait(AUTO_CONNECT_STOP_WAIT_MS))
        plat::LogMessage(plat::ELogLevel::WARNING, plat::ELogChannel::LINKS,
                         "Bluetooth module %d: the auto-connect attempt is still running", m_kind);
    m_auto_thread.Join();
}

void CBTModule::AutoConnectLoop() {
    while (!m_auto_stop) {
        if (m_auto_pause || io_paused) {
            plat::SleepMs(BT_STEP_MS);
            continue;
        }
        // Marks an attempt in progress, so that PauseAutoConnect can wait for its end.
        m_auto_busy = 1;
        // The loop ends when a device is connected, when there is no address to call, or when
        // AutoConnectOnce has nothing left to try.
        if (bHasConnectedDevice() || !m_last_device[0] || AutoConnectOnce()) {
            m_auto_busy = 0;
            return;
        }
        m_auto_busy = 0;
        WaitBTSteps(AUTO_CONNECT_RETRY_MS, [&] { return m_auto_stop.load() != 0 || io_paused != 0; });
    }
}

int CBTModule::AutoConnectOnce() {
    char name[BT_NAME_LEN + 1] = {};
    int type = 0;
    // Returns 1 to stop trying, also when the device is no longer paired with this module; 0 asks
    // for another attempt after the pause.
    if (FindPairedBTDevice(m_last_device, ModuleBit(), name, &type) < 0) return 1;
    CBTDevice* dev = FindFreeBTDevice(type);
    if (!dev) return 0;
    dev->SetAddress(m_last_device);
    if (!Connect(dev)) return 0;
    plat::SleepMs(100);
    if (dev->bIsConnected()) dev->SetName(name);
    return 1;
}

void CBTModule::PauseAutoConnect() {
    // The flag comes first, so that no new attempt begins while the running one is awaited, for up
    // to 10 seconds. ResumeAutoConnect must follow, or reconnection stays off.
    m_auto_pause = 1;
    WaitBTSteps(PAUSE_WAIT_MS, [&] { return m_auto_busy == 0; });
}

void CBTModule::ResumeAutoConnect() {
    m_auto_pause = 0;
}

// ----- both modules -----

void InitBTModules(int bReset) {
    DropBTFilter();
    // Read before the set-up, because the modules' settings lists mark the pairings of devices by
    // address.
    ReadBTDeviceFile();
    bool configured = false;
    if (bt_module1.Setup()) {
        configured = true;
        bt_module1.SetGain(global_settings.BTInputGainA, global_settings.BTOutputGainA);
    }
    // A reset looks for the second module even when it was off, and the result decides whether it
    // counts as on afterwards.
    if (bt_module2_on || bReset) {
        if (bt_module2.Setup()) {
            configured = true;
            bt_module2.SetGain(global_settings.BTInputGainB, global_settings.BTOutputGainB);
        }
        bt_module2_on = bt_module2.bIsOpen();
    }
    if (bReset) {
        bt_module1.SetLastDevice(nullptr);
        bt_module2.SetLastDevice(nullptr);
    }
    // With no module set up there are no fresh pairings to store, so the device file is left as it
    // was.
    if (!configured) return;
    CompactBTDevices();
    WriteBTDeviceFile();
}

void CloseBTModules() {
    // Closes without waiting for the module to become idle.
    bt_module1.Close(1);
    bt_module2.Close(1);
}

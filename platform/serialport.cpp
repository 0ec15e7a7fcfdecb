// Serial ports on termios. The reader waits with poll() on the port and an eventfd that Wake() writes, so a
// closing port never has to kill its reader thread; the modem lines are compared after every wait step, as
// Linux offers no pollable line-change event.
#include "platform/serialport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/log.h"

namespace plat {

namespace {

// The longest one poll() step lasts, so that a change of the modem lines is seen within it.
constexpr int LINE_STEP_MS = 10;
// ModemStatus answers this when TIOCMGET fails: 0x10 | 0x20 | 0x80 = 0xB0. Ring stays out, as a
// constant "on" there would look like an endless call.
constexpr uint32_t LINES_WITHOUT_MODEM = MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON;

// Guards both maps below. Their accessors take no lock themselves, so every caller holds this
// before asking for the reference.
std::mutex table_mutex;
std::map<std::string, std::string>& PortDevices() {
    static std::map<std::string, std::string> devices;
    return devices;
}
std::map<std::string, ISimulatedLines*>& SimulatedLines() {
    static std::map<std::string, ISimulatedLines*> lines;
    return lines;
}

// "com1:" and "COM1" name the same port.
std::string PortKey(const std::string& port_name) {
    // "com3:" becomes "COM3". The cast matters because toupper is undefined for a negative char.
    std::string key;
    for (const char c : port_name)
        if (c != ':') key += char(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// Returns a copy, so the mapping may change once the lock is gone; an empty string means the name
// has no device.
std::string DeviceOfPort(const std::string& port_name) {
    std::lock_guard<std::mutex> lock(table_mutex);
    const auto found = PortDevices().find(PortKey(port_name));
    return found == PortDevices().end() ? std::string() : found->second;
}

// Matches the path exactly as it was given, with none of the folding that PortKey does for port
// names.
ISimulatedLines* SimulatedLinesOf(const std::string& device_path) {
    std::lock_guard<std::mutex> lock(table_mutex);
    const auto found = SimulatedLines().find(device_path);
    return found == SimulatedLines().end() ? nullptr : found->second;
}

// Only the listed rates match, with no rounding to a near one; on false, *speed is left alone. A
// speed_t constant need not equal its rate, hence the table.
bool SpeedOfBaud(int baud, speed_t* speed) {
    static const std::pair<int, speed_t> SPEEDS[] = {
        {110, B110},       {300, B300},       {600, B600},       {1200, B1200},     {2400, B2400},
        {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
        {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
    };
    for (const auto& [rate, value] : SPEEDS)
        if (rate == baud) {
            *speed = value;
            return true;
        }
    return false;
}

// CTS and carrier on, for example, give 0x10 | 0x80 = 0x90.
uint32_t StatusBitsOfLines(int lines) {
    uint32_t bits = 0;
    if (lines & TIOCM_CTS) bits |= MS_CTS_ON;
    if (lines & TIOCM_DSR) bits |= MS_DSR_ON;
    if (lines & TIOCM_RNG) bits |= MS_RING_ON;
    if (lines & TIOCM_CAR) bits |= MS_RLSD_ON;
    return bits;
}

// A line going on and one going off give the same event; the caller reads ModemStatus to tell
// which. From 0x30 to 0x90, 0xA0 changed (DSR and RLSD), which gives 0x10 | 0x20 = 0x30 in event
// bits.
uint32_t EventsOfLineChange(uint32_t before, uint32_t now) {
    const uint32_t changed = before ^ now;
    uint32_t events = 0;
    if (changed & MS_CTS_ON) events |= SERIAL_EV_CTS;
    if (changed & MS_DSR_ON) events |= SERIAL_EV_DSR;
    if (changed & MS_RING_ON) events |= SERIAL_EV_RING;
    if (changed & MS_RLSD_ON) events |= SERIAL_EV_RLSD;
    return events;
}

}  // namespace

// A port already open keeps its device, because Open stores its own copy of the path.
void SetSerialPortDevice(const std::string& port_name, const std::string& device_path) {
    std::lock_guard<std::mutex> lock(table_mutex);
    if (device_path.empty())
        PortDevices().erase(PortKey(port_name));
    else
        PortDevices()[PortKey(port_name)] = device_path;
}

void SimulateModemLines(const std::string& device_path, ISimulatedLines* lines) {
    std::lock_guard<std::mutex> lock(table_mutex);
    if (lines)
        SimulatedLines()[device_path] = lines;
    else
        SimulatedLines().erase(device_path);
}

struct CSerialPort::SImpl {
    int fd = -1;
    int wake_fd = -1;
    std::string device_path;
    termios saved{};
    // The lines as last reported; WaitEvent compares against them.
    uint32_t last_lines = 0;
    // Set by Read or WaitEvent, whichever notices first, and cleared only by Open.
    bool hung_up = false;
    // Kept apart from hung_up so that SERIAL_EV_HANGUP is reported once, even when Read found the
    // hang-up.
    bool hang_up_told = false;
    // Keeps the next two fields a matching pair, since simulated lines are handed both at each
    // change.
    std::mutex output_lines_mutex;
    bool dtr_on = false;
    bool rts_on = false;
};

CSerialPort::CSerialPort() : m(std::make_unique<SImpl>()) {
    // Lives as long as the object, across Open and Close. EFD_NONBLOCK lets the loops that drain
    // it end instead of blocking on an empty counter.
    m->wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

CSerialPort::~CSerialPort() {
    Close();
    if (m->wake_fd >= 0) ::close(m->wake_fd);
}

bool CSerialPort::Open(const std::string& port_name, int baud) {
    if (IsOpen()) return false;
    const std::string device = DeviceOfPort(port_name);
    speed_t speed = B0;
    if (device.empty() || !SpeedOfBaud(baud, &speed)) return false;
    // O_NOCTTY keeps the port from becoming the process's controlling terminal, and O_NONBLOCK
    // keeps the open from waiting for a carrier.
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        LogMessage(ELogLevel::WARNING, ELogChannel::PLATFORM, "serial port %s (%s): %s", port_name.c_str(),
                   device.c_str(), std::strerror(errno));
        return false;
    }
    termios settings{};
    // Also turns away a path that is not a terminal, before anything in the object has changed.
    if (tcgetattr(fd, &m->saved) != 0) {
        ::close(fd);
        return false;
    }
    settings = m->saved;
    cfmakeraw(&settings);
    // CLOCAL makes the driver ignore the carrier line, so a peer without one can still talk.
    // Clearing CRTSCTS leaves RTS to SetRts.
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~tcflag_t(CRTSCTS);
    settings.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY);
    // With O_NONBLOCK, VMIN 1 makes "nothing yet" EAGAIN, so an empty read means the line hung up.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
    tcsetattr(fd, TCSANOW, &settings);
    m->fd = fd;
    m->device_path = device;
    m->hung_up = false;
    m->hang_up_told = false;
    // Needs fd and device_path, so it follows them. Taking the baseline here keeps lines that are
    // already on from showing up as changes in the first wait.
    m->last_lines = ModemStatus();
    uint64_t stale = 0;
    // Drops a Wake() from before this Open, which would otherwise end the first wait. One read
    // resets the counter to zero and the next one fails, ending the loop.
    while (::read(m->wake_fd, &stale, sizeof stale) > 0) {
    }
    return true;
}

bool CSerialPort::IsOpen() const {
    return m->fd >= 0;
}

void CSerialPort::Close() {
    if (m->fd < 0) return;
    if (!m->hung_up) tcsetattr(m->fd, TCSANOW, &m->saved);
    ::close(m->fd);
    m->fd = -1;
    m->device_path.clear();
}

bool CSerialPort::SetBaudRate(int baud) {
    speed_t speed = B0;
    termios settings{};
    // Starting from the current settings changes the speed alone and keeps the raw mode set by
    // Open.
    if (m->fd < 0 || !SpeedOfBaud(baud, &speed) || tcgetattr(m->fd, &settings) != 0) return false;
    cfsetispeed(&settings, speed);
    cfsetospeed(&settings, speed);
    return tcsetattr(m->fd, TCSANOW, &settings) == 0;
}

// Waits in steps of at most LINE_STEP_MS and returns after the first step that yields events, with
// all of that step's bits combined. A time-out of 25 ms takes steps of about 10, 10 and 5 ms, then
// a last look with a step of 0. A time-out of 0 looks once without waiting.
uint32_t CSerialPort::WaitEvent(uint32_t timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // poll() skips a negative descriptor and leaves its revents 0. A hung-up port would
        // otherwise be ready at every step and turn the wait into a busy loop; Wake() still works.
        pollfd fds[2] = {{m->wake_fd, POLLIN, 0}, {m->hung_up ? -1 : m->fd, POLLIN, 0}};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        const int step_ms = int(std::clamp<long long>(left, 0, LINE_STEP_MS));
        const int ready = ::poll(fds, 2, step_ms);
        uint32_t events = 0;
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            uint64_t count = 0;
            // Empties the counter, so several Wake() calls before this point end one wait, not
            // several.
            while (::read(m->wake_fd, &count, sizeof count) > 0) {
            }
            events |= SERIAL_EV_WAKE;
        }
        if (m->fd >= 0 && !m->hung_up) {
            // A hung-up line polls readable with nothing to read; bytes still waiting are read first.
            const bool hang_up = ready > 0 && (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL));
            // With POLLIN and POLLHUP both set and 12 bytes waiting, this reports RXCHAR; once
            // Read has taken them, the next pass finds 0 and marks the hang-up.
            if (ready > 0 && (fds[1].revents & POLLIN) && !(hang_up && BytesWaiting() == 0))
                events |= SERIAL_EV_RXCHAR;
            else if (hang_up)
                m->hung_up = true;
            if (!m->hung_up) {
                // Done even when poll() timed out, since a line change does not wake it.
                const uint32_t lines = ModemStatus();
                events |= EventsOfLineChange(m->last_lines, lines);
                m->last_lines = lines;
            }
        }
        if (m->hung_up && !m->hang_up_told) {
            m->hang_up_told = true;
            events |= SERIAL_EV_HANGUP;
        }
        if (events != 0 || step_ms == 0) return events;
    }
}

int CSerialPort::BytesWaiting() const {
    int count = 0;
    // A failed query counts as nothing waiting, which lets WaitEvent settle on a hang-up.
    return ioctl(m->fd, FIONREAD, &count) == 0 ? count : 0;
}

// size must be above 0, because a read that returns 0 bytes is taken as the peer leaving.
int CSerialPort::Read(uint8_t* buffer, int size) {
    if (m->fd < 0 || m->hung_up) return -1;
    const ssize_t count = ::read(m->fd, buffer, size_t(size));
    if (count > 0) return int(count);
    // "Nothing yet" is EAGAIN (see Open); an empty read is the end of the line: the peer is gone.
    if (count == 0) {
        m->hung_up = true;
        return -1;
    }
    if (errno == EAGAIN || errno == EINTR) return 0;
    m->hung_up = true;
    return -1;
}

int CSerialPort::Write(const void* data, int size) {
    if (m->fd < 0) return -1;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // One deadline covers the whole write, however many pieces it takes.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WRITE_TIMEOUT_MS);
    int written = 0;
    while (written < size) {
        // The descriptor does not block, so the queue may accept only a part: if 60 of 100 bytes
        // fit, the next turn offers the 40 from offset 60. On a later failure the answer is -1
        // although those 60 were already accepted.
        const ssize_t count = ::write(m->fd, bytes + written, size_t(size - written));
        if (count > 0) {
            written += int(count);
            continue;
        }
        if (count < 0 && errno != EAGAIN && errno != EINTR) return -1;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0) return -1;
        pollfd out = {m->fd, POLLOUT, 0};
        ::poll(&out, 1, int(left));
        // When poll() merely times out, revents is 0 and the loop tries one more write before the
        // deadline check gives up.
        if (out.revents & (POLLHUP | POLLERR | POLLNVAL)) return -1;
    }
    return written;
}

uint32_t CSerialPort::ModemStatus() {
    if (m->fd < 0) return 0;
    // Looked up at each call, so lines installed or removed while the port is open take effect at
    // once. They come before the real ioctl.
    if (ISimulatedLines* lines = SimulatedLinesOf(m->device_path)) return lines->ModemStatus();
    int state = 0;
    if (ioctl(m->fd, TIOCMGET, &state) != 0) return LINES_WITHOUT_MODEM;
    return StatusBitsOfLines(state);
}

void CSerialPort::SetDtr(bool on) {
    if (m->fd < 0) return;
    std::lock_guard<std::mutex> lock(m->output_lines_mutex);
    m->dtr_on = on;
    if (ISimulatedLines* lines = SimulatedLinesOf(m->device_path)) {
        // Called with output_lines_mutex held, so OnOutputLines must not call SetDtr or SetRts on
        // this port.
        lines->OnOutputLines(m->dtr_on, m->rts_on);
        return;
    }
    int bit = TIOCM_DTR;
    // TIOCMBIS and TIOCMBIC touch only the bit passed, so RTS keeps its state.
    ioctl(m->fd, on ? TIOCMBIS : TIOCMBIC, &bit);
}

void CSerialPort::SetRts(bool on) {
    if (m->fd < 0) return;
    std::lock_guard<std::mutex> lock(m->output_lines_mutex);
    m->rts_on = on;
    if (ISimulatedLines* lines = SimulatedLinesOf(m->device_path)) {
        lines->OnOutputLines(m->dtr_on, m->rts_on);
        return;
    }
    int bit = TIOCM_RTS;
    ioctl(m->fd, on ? TIOCMBIS : TIOCMBIC, &bit);
}

void CSerialPort::Purge() {
    if (m->fd >= 0) tcflush(m->fd, TCIOFLUSH);
}

void CSerialPort::PurgeInput() {
    if (m->fd >= 0) tcflush(m->fd, TCIFLUSH);
}

// Adds 1 to the eventfd counter, which stays readable until WaitEvent or Open drains it; a wake-up
// sent between two waits is thus kept for the next one.
void CSerialPort::Wake() {
    const uint64_t one = 1;
    if (::write(m->wake_fd, &one, sizeof one) < 0) {
        // The counter is full: a wake-up is already pending.
    }
}

}  // namespace plat

// The scripted serial peer on a pseudo-terminal.
#include "tests/support/serial_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

namespace testsupport {

// Plays the far end of a serial line on the master side of a pseudo-terminal: one reader thread
// splits what the device sends into lines, looks up an answer and writes it back. m_mutex guards
// the received data and the answers, m_send_mutex the writing to and closing of the master,
// m_lines_mutex the modem lines; handlers are called with none of them held. The reader sleeps in
// poll and is woken through event descriptors to stop, hang up or change the reading hold. The
// constructor starts it last, once everything it uses exists.
CSerialPeer::CSerialPeer(const std::string& port_name) : m_port_name(port_name) {
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        ADD_FAILURE() << "no pseudo-terminal for the serial peer";
        return;
    }
    m_device_path = ptsname(m_master);
    m_keeper = ::open(m_device_path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Raw mode stops the terminal from echoing the peer's bytes or translating CR and LF on the
    // way.
    termios raw{};
    tcgetattr(m_keeper, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_keeper, TCSANOW, &raw);
    m_stop_fd = eventfd(0, EFD_CLOEXEC);
    m_hangup_fd = eventfd(0, EFD_CLOEXEC);
    m_resume_fd = eventfd(0, EFD_CLOEXEC);
    plat::SetSerialPortDevice(port_name, m_device_path);
    plat::SimulateModemLines(m_device_path, this);
    m_reader = std::thread([this] { ReadLoop(); });
}

CSerialPeer::~CSerialPeer() {
    const uint64_t one = 1;
    if (m_stop_fd >= 0 && ::write(m_stop_fd, &one, sizeof one) < 0) ADD_FAILURE() << "peer stop";
    // The thread must be gone before its descriptors are closed. If the constructor gave up early
    // it was never started, hence the check.
    if (m_reader.joinable()) m_reader.join();
    plat::SimulateModemLines(m_device_path, nullptr);
    plat::SetSerialPortDevice(m_port_name, "");
    for (const int fd : {m_master, m_keeper, m_stop_fd, m_hangup_fd, m_resume_fd})
        if (fd >= 0) ::close(fd);
}

unsigned CSerialPeer::LineSpeed() const {
    // Speed belongs to the terminal and not to one descriptor, so a second, short-lived open sees
    // what the device has set.
    const int fd = open(m_device_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return B0;
    termios settings{};
    const speed_t speed = tcgetattr(fd, &settings) == 0 ? cfgetospeed(&settings) : B0;
    close(fd);
    return speed;
}

void CSerialPeer::Send(std::string_view bytes) {
    std::lock_guard<std::mutex> lock(m_send_mutex);
    size_t sent = 0;
    // A write may take only part of the bytes, so the loop goes on from sent. After a hang-up
    // m_master is -1 and the bytes are dropped without a failure.
    while (m_master >= 0 && sent < bytes.size()) {
        const ssize_t count = ::write(m_master, bytes.data() + sent, bytes.size() - sent);
        if (count <= 0) {
            ADD_FAILURE() << "the serial peer could not send";
            return;
        }
        sent += size_t(count);
    }
}

void CSerialPeer::Answer(const std::string& prefix, const std::string& answer, bool bOnce) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules.push_back({prefix, answer, bOnce, false});
}

void CSerialPeer::AnswerWith(std::function<std::string(const std::string& line)> handler) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

void CSerialPeer::StopAnswering() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answering = false;
}

std::string CSerialPeer::ReceivedBytes() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

std::vector<std::string> CSerialPeer::ReceivedLines() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

// done runs with m_mutex held, so it must read the members directly; calling ReceivedLines() from
// it would lock the mutex twice. It is checked before the first wait, so a condition already met
// returns at once.
template <typename Predicate>
bool CSerialPeer::WaitUntil(uint32_t timeout_ms, Predicate done) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), done);
}

bool CSerialPeer::WaitForLine(std::string_view prefix, uint32_t timeout_ms) {
    return WaitUntil(timeout_ms, [&] {
        for (const std::string& line : m_lines)
            if (line.compare(0, prefix.size(), prefix) == 0) return true;
        return false;
    });
}

bool CSerialPeer::WaitForBytes(size_t count, uint32_t timeout_ms) {
    return WaitUntil(timeout_ms, [&] { return m_received.size() >= count; });
}

bool CSerialPeer::WaitForLineCount(size_t count, uint32_t timeout_ms) {
    return WaitUntil(timeout_ms, [&] { return m_lines.size() >= count; });
}

void CSerialPeer::ClearReceived() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.clear();
    m_partial_line.clear();
    m_lines.clear();
}

void CSerialPeer::SetModemLines(uint32_t ms_bits) {
    std::lock_guard<std::mutex> lock(m_lines_mutex);
    m_modem_lines = ms_bits;
}

void CSerialPeer::OnOutputLinesChanged(std::function<void(bool dtr_on, bool rts_on)> handler) {
    std::lock_guard<std::mutex> lock(m_lines_mutex);
    m_output_lines_handler = std::move(handler);
}

bool CSerialPeer::bDtrOn() {
    std::lock_guard<std::mutex> lock(m_lines_mutex);
    return m_dtr_on;
}

int CSerialPeer::DtrPulses() {
    std::lock_guard<std::mutex> lock(m_lines_mutex);
    return m_dtr_pulses;
}

void CSerialPeer::Hangup() {
    const uint64_t one = 1;
    if (::write(m_hangup_fd, &one, sizeof one) < 0) ADD_FAILURE() << "peer hang-up";
    std::unique_lock<std::mutex> lock(m_mutex);
    // The reader thread does the closing, and this waits for it without a time limit. An
    // AnswerWith handler must not call Hangup: it runs on that same thread and would wait for
    // itself.
    m_changed.wait(lock, [&] { return m_hung_up; });
}

void CSerialPeer::CloseOwnSide() {
    {
        std::lock_guard<std::mutex> lock(m_send_mutex);
        ::close(m_master);
        ::close(m_keeper);
        // With -1 later Send calls do nothing, and the destructor does not close the same numbers
        // again.
        m_master = m_keeper = -1;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hung_up = true;
    m_changed.notify_all();
}

uint32_t CSerialPeer::ModemStatus() {
    std::lock_guard<std::mutex> lock(m_lines_mutex);
    return m_modem_lines;
}

void CSerialPeer::OnOutputLines(bool dtr_on, bool rts_on) {
    std::function<void(bool, bool)> handler;
    {
        std::lock_guard<std::mutex> lock(m_lines_mutex);
        // Only the step from on to off counts: on, on, off is one pulse, and an off at the very
        // start is none.
        if (m_dtr_on && !dtr_on) ++m_dtr_pulses;
        m_dtr_on = dtr_on;
        handler = m_output_lines_handler;
    }
    if (handler) handler(dtr_on, rts_on);
}

std::string CSerialPeer::AnswerOf(const std::string& line) {
    std::function<std::string(const std::string&)> handler;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_answering) return "";
        // Rules are tried in the order they were added, and a spent once-rule is passed over: with
        // "AT" -> "BUSY" once, then "AT" -> "OK", the first AT line gets BUSY and later ones OK. A
        // lasting rule with a short prefix hides longer ones added after it.
        for (SRule& rule : m_rules)
            if (!(rule.once && rule.used) && line.compare(0, rule.prefix.size(), rule.prefix) == 0) {
                rule.used = true;
                return rule.answer;
            }
        handler = m_handler;
    }
    return handler ? handler(line) : "";
}

void CSerialPeer::TakeBytes(const char* bytes, size_t count) {
    std::vector<std::string> complete;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.append(bytes, count);
        for (size_t i = 0; i < count; ++i) {
            // For "AT\r\n" the CR completes "AT" and the LF then finds nothing collected, so no
            // blank line is kept. A line split between two reads is joined in m_partial_line.
            if (bytes[i] == '\r' || bytes[i] == '\n' || bytes[i] == CTRL_Z) {
                if (bytes[i] == CTRL_Z) m_partial_line += CTRL_Z;
                if (!m_partial_line.empty()) complete.push_back(m_partial_line);
                m_partial_line.clear();
            } else {
                m_partial_line += bytes[i];
            }
        }
    }
    for (const std::string& line : complete) {
        const std::string answer = AnswerOf(line);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Listed after the answer is worked out but before it is sent, so when that answer
            // reaches the device the line is already in ReceivedLines().
            m_lines.push_back(line);
        }
        if (!answer.empty()) Send(answer);
        m_changed.notify_all();
    }
    m_changed.notify_all();
}

// Only this thread reads the master and closes it (on a hang-up request).
void CSerialPeer::HoldReading(bool held) {
    m_reading_held = held;
    const uint64_t one = 1;
    if (::write(m_resume_fd, &one, sizeof one) < 0) ADD_FAILURE() << "peer resume";
}

void CSerialPeer::ReadLoop() {
    const int master = m_master;
    for (;;) {
        // While reading is held the loop waits for the next change of the hold instead of the line.
        const bool held = m_reading_held;
        pollfd fds[3] = {
            {m_stop_fd, POLLIN, 0}, {m_hangup_fd, POLLIN, 0}, {held ? m_resume_fd : master, POLLIN, 0}};
        if (::poll(fds, 3, -1) < 0) continue;
        if (fds[0].revents & POLLIN) return;
        const bool line_lost = !held && (fds[2].revents & (POLLHUP | POLLERR | POLLNVAL));
        if ((fds[1].revents & POLLIN) || line_lost) {
            CloseOwnSide();
            pollfd stop = {m_stop_fd, POLLIN, 0};
            ::poll(&stop, 1, -1);
            return;
        }
        uint64_t changes = 0;
        // Reading resets the event counter; otherwise poll would return at once again and the loop
        // would spin for as long as the hold lasts.
        if (held && ::read(m_resume_fd, &changes, sizeof changes) < 0) continue;
        if (held || m_reading_held) continue;  // held since the poll began: the bytes wait
        char buffer[256];
        const ssize_t count = ::read(master, buffer, sizeof buffer);
        if (count > 0) TakeBytes(buffer, size_t(count));
    }
}

}  // namespace testsupport

// The scripted Bluetooth module.
#include "tests/support/bt_module_peer.h"

#include "platform/serialport.h"

namespace testsupport {

namespace {

// Turns the lines the device writes into module replies by testing them against command prefixes
// in a fixed order; a line that no test returns on goes to the far end, if one is attached. Tests
// change the replies through setters, and m_mutex guards the state these share with the peer's
// callbacks. WordAfter picks the arguments out of a line, counting words from 0 at single spaces:
// in "CALL 00:11:22:33:44:55 1101 RFCOMM" word 1 is the address and word 3 is "RFCOMM", and a word
// past the end comes back empty.
std::string WordAfter(const std::string& line, size_t index) {
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) {
        start = line.find(' ', start);
        if (start == std::string::npos) return "";
        ++start;
    }
    return line.substr(start, line.find(' ', start) - start);
}

}  // namespace

CBTModulePeer::CBTModulePeer(const std::string& port_name, const std::string& own_address)
    : m_own_address(own_address), m_peer(port_name) {
    SetCarrier(false);
    m_peer.AnswerWith([this](const std::string& line) { return Answer(line); });
    m_peer.OnOutputLinesChanged([this](bool dtr_on, bool) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!dtr_on && !m_keep_carrier && m_carrier) {
            m_carrier = false;
            // Sets the lines directly because SetCarrier would lock m_mutex, which this callback
            // already holds and which is not recursive.
            m_peer.SetModemLines(plat::MS_CTS_ON | plat::MS_DSR_ON | plat::MS_RLSD_ON);
        }
    });
}

void CBTModulePeer::AddDevice(const std::string& address, const std::string& class_hex,
                              const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_devices.push_back({address, class_hex, name});
}

void CBTModulePeer::SetConfigComplete(bool complete) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config_complete = complete;
}

void CBTModulePeer::SetPaired(const std::vector<std::string>& addresses) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_paired = addresses;
}

void CBTModulePeer::FailPairing(bool fail) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fail_pairing = fail;
}

void CBTModulePeer::IgnoreResets(int count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_resets_to_ignore = count;
}

void CBTModulePeer::DoNotConnect(bool never) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_never_connect = never;
}

void CBTModulePeer::KeepCarrier(bool keep) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_keep_carrier = keep;
}

void CBTModulePeer::AttachFarEnd(std::function<std::string(const std::string& line)> far_end) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_far_end = std::move(far_end);
}

void CBTModulePeer::SendLine(const std::string& line) {
    m_peer.Send(line + "\r\n");
}

void CBTModulePeer::SetCarrier(bool on) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_carrier = on;
    }
    m_peer.SetModemLines(plat::MS_CTS_ON | plat::MS_DSR_ON | (on ? 0 : plat::MS_RLSD_ON));
}

bool CBTModulePeer::bCarrier() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_carrier;
}

int CBTModulePeer::LastLink() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_last_link;
}

std::string CBTModulePeer::ConfigListing() {
    // Read under the lock that Answer holds. Once the setup command has been seen the listing
    // stays complete for the life of the object, even after SetConfigComplete(false).
    const bool complete = m_config_complete || m_setup_commands_seen;
    std::string listing = "SET BT BDADDR " + m_own_address + "\r\nSET BT NAME " +
                          (complete ? "HOC Corvale Lite" : "WT32") + "\r\nSET BT AUTH * 7394\r\n";
    if (complete)
        listing +=
            "SET BT CLASS 200408\r\nSET BT PAGEMODE 2 2800 0\r\nSET BT ROLE 0 0 2800\r\nSET BT SNIFF 0 20 1 "
            "8\r\n"
            "SET CONTROL CD C0 1\r\nSET CONTROL CONFIG 11B0\r\nSET CONTROL ECHO 5\r\n"
            "SET CONTROL ESCAPE 43 21 1\r\nSET CONTROL GAIN 9 c\r\nSET PROFILE HFP ON\r\n"
            "SET PROFILE A2DP SOURCE\r\nSET PROFILE SPP Bluetooth Serial Port\r\n";
    for (const std::string& address : m_paired)
        listing += "SET BT PAIR " + address + " 0123456789abcdef\r\n";
    return listing + "SET\r\n";
}

std::string CBTModulePeer::Inquiry() {
    std::string answer =
        "INQUIRY_PARTIAL 00:00:00:00:00:01 200404\r\nINQUIRY " + std::to_string(m_devices.size()) + "\r\n";
    for (const SDevice& device : m_devices)
        answer += "INQUIRY " + device.address + " " + device.class_hex + "\r\n";
    return answer;
}

std::string CBTModulePeer::Answer(const std::string& line) {
    // Held for the whole answer, including the far end's function, so that function must not call
    // a setter, SetCarrier, bCarrier or LastLink on this object: it would wait for its own lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    // After IgnoreResets(2) the counter reads 2, then 1, and both go unanswered; the third RESET
    // reads 0 and gets READY. Values below zero answer too.
    if (line == "RESET") return m_resets_to_ignore-- > 0 ? "" : "READY.\r\n";
    if (line == "SET") return ConfigListing();
    // The prefix is itself 12 characters long, so only the bare command counts, not one with
    // parameters. There is no return, so the line still travels on to the far end.
    if (bBegins(line, "SET BT SNIFF") && line.size() == 12) m_setup_commands_seen = true;
    if (bBegins(line, "INQUIRY")) return Inquiry();
    if (bBegins(line, "NAME ")) {
        const std::string address = WordAfter(line, 1);
        for (const SDevice& device : m_devices)
            if (device.address == address) return "NAME " + address + " \"" + device.name + "\"\r\n";
        return "NAME ERROR 0x1 " + address + "\r\n";
    }
    if (bBegins(line, "PAIR "))
        return "PAIR " + WordAfter(line, 1) + (m_fail_pairing ? " FAIL\r\n" : " OK\r\n");
    if (bBegins(line, "CALL ")) {
        // Links are numbered from 0 and never reused. A first A2DP call takes link 0 and its AVRCP
        // channel link 1, yet m_last_link stays 0; the next call gets 2.
        m_last_link = m_next_link++;
        const std::string link = std::to_string(m_last_link);
        // The link number is used up, but the carrier stays as it was and the far end hears
        // nothing.
        if (m_never_connect) return "CALL " + link + "\r\n";
        // Only a data link (RFCOMM) raises the carrier; audio links leave the module in command mode.
        if (WordAfter(line, 3) == "RFCOMM") {
            m_carrier = true;
            m_peer.SetModemLines(plat::MS_CTS_ON | plat::MS_DSR_ON);
        }
        std::string answer = "CALL " + link + "\r\nCONNECT " + link + " " + WordAfter(line, 3) + " " +
                             WordAfter(line, 2) + "\r\n";
        // An audio call connects its stream and then its remote-control channel.
        if (WordAfter(line, 3) == "A2DP")
            answer += "CONNECT " + std::to_string(m_next_link++) + " AVRCP 17\r\n";
        if (m_far_end) answer += m_far_end("CONNECTED " + link);
        return answer;
    }
    if (bBegins(line, "SELECT ")) {
        m_carrier = true;
        m_peer.SetModemLines(plat::MS_CTS_ON | plat::MS_DSR_ON);
        return "";
    }
    if (bBegins(line, "CLOSE "))
        return "NO CARRIER " + WordAfter(line, 1) + " ERROR 0 RFC_CONNECTION_CLOSED\r\n";
    return m_far_end ? m_far_end(line) : "";
}

}  // namespace testsupport

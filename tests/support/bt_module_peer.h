// Test support: a scripted Bluetooth module on a pseudo-terminal (built on CSerialPeer), answering the
// module's text command protocol as the device expects it:
//
//     RESET -> READY            SET -> the configuration listing, ended by a bare "SET"
//     INQUIRY 8 -> "INQUIRY n" and one "INQUIRY <address> <class>" per device
//     NAME <address> -> NAME <address> "<name>"       PAIR <address> -> PAIR <address> OK (or FAIL)
//     CALL <address> ... -> CALL <link>, then CONNECT <link> ... (a data link, RFCOMM, raises the carrier)
//     CLOSE <link> -> NO CARRIER <link>               a DTR pulse (escape) -> the carrier drops
//
//     testsupport::CBTModulePeer module("COM1");
//     module.AddDevice("00:11:22:33:44:55", "21fb5", "Switch");    // found by inquiries, callable
//     ASSERT_EQ(bt_module1.Setup(), 1);
//     module.SendLine("\xFF" "00010099");                          // data on the link (a switch packet)
//
// The carrier is the modem line RLSD inverted (the module's CD output is active low). Everything the
// device sent stays readable through Peer() (ReceivedLines, WaitForLine). Configuration: SetConfigComplete
// (false: the listing lacks the expected values until the device has sent its SET commands), SetPaired
// (addresses listed as "SET BT PAIR"), FailPairing, DoNotConnect (CALL answered, CONNECT never sent),
// KeepCarrier (the escape does not drop the carrier), IgnoreResets (a module still starting). AttachFarEnd
// installs the device at the far end of the module's calls (a phone): it sees every line the module itself
// does not take, and "CONNECTED <link>" once a call connects; its answers are sent as they stand. The
// answers run on the peer's thread.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/serial_peer.h"

namespace testsupport {

// Whether a line a peer reads begins with prefix.
inline bool bBegins(const std::string& line, const std::string& prefix) {
    return line.compare(0, prefix.size(), prefix) == 0;
}

class CBTModulePeer {
public:
    explicit CBTModulePeer(const std::string& port_name,
                           const std::string& own_address = "00:07:80:12:34:56");

    CSerialPeer& Peer() { return m_peer; }
    // A device that inquiries find (class in hex) and that answers its name and calls.
    void AddDevice(const std::string& address, const std::string& class_hex, const std::string& name);
    void SetConfigComplete(bool complete);
    void SetPaired(const std::vector<std::string>& addresses);
    void FailPairing(bool fail);
    void DoNotConnect(bool never);
    void KeepCarrier(bool keep);
    // The next count RESETs go unanswered (a module still starting).
    void IgnoreResets(int count);
    void AttachFarEnd(std::function<std::string(const std::string& line)> far_end);
    // Raw text to the device, with CR LF after it.
    void SendLine(const std::string& line);
    void SetCarrier(bool on);
    bool bCarrier();
    // The link of the last call answered.
    int LastLink();

private:
    struct SDevice {
        std::string address;
        std::string class_hex;
        std::string name;
    };
    std::string Answer(const std::string& line);
    std::string ConfigListing();
    std::string Inquiry();

    std::string m_own_address;
    std::mutex m_mutex;
    std::vector<SDevice> m_devices;
    std::vector<std::string> m_paired;
    bool m_config_complete = true;
    bool m_setup_commands_seen = false;
    bool m_fail_pairing = false;
    bool m_never_connect = false;
    bool m_keep_carrier = false;
    int m_resets_to_ignore = 0;
    std::function<std::string(const std::string&)> m_far_end;
    bool m_carrier = false;
    int m_next_link = 0;
    int m_last_link = -1;
    // Last, so that it is destroyed first: its thread answers through the members above.
    CSerialPeer m_peer;
};

}  // namespace testsupport

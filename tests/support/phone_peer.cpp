// The scripted phone.
#include "tests/support/phone_peer.h"

#include <algorithm>

#include "links/BTDevice.h"
#include "links/BTModule.h"
#include "links/btphone.h"

namespace testsupport {

// The callback captures this and reads the members under m_mutex, so the object has to stay where
// it was built for as long as m_module lives.
CPhonePeer::CPhonePeer(const std::string& port_name) : m_module(port_name) {
    m_module.AddDevice(ADDRESS, "5a020c", "Test Phone");
    m_module.AttachFarEnd([this](const std::string& line) { return Answer(line); });
}

// Each step runs only if the one before it succeeded. The first device found must be given the
// very CBTDevice that bt_phone uses; with any other, Connect returns false without pairing.
bool CPhonePeer::Connect() {
    if (bt_module1.Setup() != 1) return false;
    bt_module_ok = 1;
    if (InquireBTDevices(BT_PHONE, nullptr, BT_MODULE1) != 1) return false;
    CBTDevice* dev = FindFreeBTDevice(SelectedBTDeviceInfo(0));
    return dev == bt_phone.Comm() && PairBTDevice(dev, 0, BT_MODULE1) == 1 && bt_phone.bReady();
}

// Reads m_link without locking, so callers hold m_mutex. With link 3, "OK" becomes "HFP 3 OK" plus
// CR LF; until a CONNECTED line arrives the link is 0.
std::string CPhonePeer::Hfp(const std::string& text) const {
    return "HFP " + std::to_string(m_link) + " " + text + "\r\n";
}

void CPhonePeer::Event(const std::string& text) {
    std::string line;
    {
        // m_link is written in Answer, hence the lock. It ends before Send because the mutex is
        // not recursive: an Answer that ran during the send would otherwise block on it.
        std::lock_guard<std::mutex> lock(m_mutex);
        line = Hfp(text);
    }
    m_module.Peer().Send(line);
}

void CPhonePeer::SetMessaging(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messaging = on;
}

void CPhonePeer::SetFormats(const std::string& formats) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_formats = formats;
}

void CPhonePeer::SetDirectSend(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_direct_send = on;
}

void CPhonePeer::SetSignal(int csq) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_csq = csq;
}

void CPhonePeer::SetBattery(int percent) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_battery = percent;
}

void CPhonePeer::AddMessage(int index, int stat, const std::string& pdu_hex) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back({index, stat, pdu_hex});
}

// Commands and message bodies are still logged afterwards, a CONNECTED line still gets READY, and
// Event still sends.
void CPhonePeer::StopAnswering() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silent = true;
}

std::vector<std::string> CPhonePeer::Commands() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_commands;
}

std::vector<std::string> CPhonePeer::SentPdus() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sent_pdus;
}

// Counts what AddMessage stored less what AT+CMGD removed; a body taken after AT+CMGW goes to
// m_sent_pdus and does not raise it.
int CPhonePeer::StoredCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(m_messages.size());
}

std::string CPhonePeer::Answer(const std::string& line) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (bBegins(line, "CONNECTED ")) {
        m_link = std::stoi(line.substr(10));
        return Hfp("READY");
    }
    // A body carries no AT prefix, so it has to be caught before the prefix test below, which
    // drops such lines. The reply's name depends on m_storing, set by the last prompt, and both
    // kinds draw on one running number.
    if (!line.empty() && line.back() == CTRL_Z) {
        m_sent_pdus.push_back(line.substr(0, line.size() - 1));
        if (m_silent) return "";
        return Hfp(std::string("UNKNOWN +") + (m_storing ? "CMGW: " : "CMGS: ") +
                   std::to_string(m_next_sent++)) +
               Hfp("OK");
    }
    if (!bBegins(line, "AT")) return "";
    m_commands.push_back(line);
    return m_silent ? "" : AnswerCommand(line);
}

// Runs with m_mutex already held by Answer and must not lock it again. Commands matched nowhere
// here, AT+CIND? among them, fall through to a plain OK.
std::string CPhonePeer::AnswerCommand(const std::string& command) {
    const std::string ok = Hfp("OK");
    if (bBegins(command, "AT+CSMS?")) return m_messaging ? Hfp("UNKNOWN +CSMS: 0,1,1,1") + ok : Hfp("ERROR");
    if (command == "AT+CPMS=?")
        return Hfp("UNKNOWN +CPMS: (\"ME\",\"SM\"),(\"ME\",\"SM\"),(\"ME\",\"SM\")") + ok;
    if (command == "AT+CPMS?")
        return Hfp("UNKNOWN +CPMS: \"ME\"," + std::to_string(m_messages.size()) +
                   ",50,\"ME\",0,50,\"ME\",0,50") +
               ok;
    if (command == "AT+CMGF=?") return Hfp("UNKNOWN +CMGF: " + m_formats) + ok;
    if (command == "AT+CMGS=?") return m_direct_send ? ok : Hfp("ERROR");
    if (command == "AT+CBC") return Hfp("UNKNOWN +CBC: 0," + std::to_string(m_battery)) + ok;
    if (command == "AT+CSQ") return Hfp("UNKNOWN +CSQ: " + std::to_string(m_csq) + ",99") + ok;
    if (command == "AT+CMGL=4") return Listing() + ok;
    // The "=?" form is kept out because stoi would throw on "?". Deleting an index that is not
    // stored still answers OK.
    if (bBegins(command, "AT+CMGD=") && command != "AT+CMGD=?") {
        const int index = std::stoi(command.substr(8));
        std::erase_if(m_messages, [&](const SMessage& m) { return m.index == index; });
        return ok;
    }
    // Only the prompt is sent here; the result and OK follow once the body arrives.
    if ((bBegins(command, "AT+CMGS=") || bBegins(command, "AT+CMGW=")) && command.back() != '?') {
        m_storing = bBegins(command, "AT+CMGW=");
        return Hfp("UNKNOWN > ");
    }
    if (bBegins(command, "ATD"))
        return ok + Hfp("STATUS \"CALLSETUP\" 2") + Hfp("STATUS \"CALL\" 1") + Hfp("STATUS \"CALLSETUP\" 0");
    if (command == "ATA") return ok + Hfp("STATUS \"CALL\" 1") + Hfp("STATUS \"CALLSETUP\" 0");
    if (command == "AT+CHUP") return ok + Hfp("STATUS \"CALL\" 0");
    return ok;
}

std::string CPhonePeer::Listing() {
    std::string listing;
    // The length given leaves out the first octet and the octets it counts: a PDU of 52 hex digits
    // starting with 07 gives 26 - 1 - 7 = 18. A PDU must therefore begin with two hex digits and
    // hold at least that many octets after them.
    for (const SMessage& message : m_messages)
        listing += Hfp("UNKNOWN +CMGL: " + std::to_string(message.index) + "," +
                       std::to_string(message.stat) + ",," +
                       std::to_string(message.pdu.size() / 2 - 1 -
                                      std::stoi(message.pdu.substr(0, 2), nullptr, 16))) +
                   Hfp("UNKNOWN: " + message.pdu);
    return listing;
}

}  // namespace testsupport

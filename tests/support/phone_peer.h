// Test support: a scripted mobile phone at the far end of the scripted Bluetooth module's hands-free call.
// The module relays what the phone says as "HFP <link> <text>" event lines; the phone answers the AT
// commands the device sends through the module:
//
//     testsupport::CPhonePeer phone("COM1");            // the module on COM1, a phone it can find and call
//     ASSERT_TRUE(phone.Connect());                     // module set-up, inquiry, pairing, call, READY,
//     probe bt_phone.Dial("123,45", 0);                       // "ATD123;" ... the call comes up ...
//     "AT+VTS=4" phone.Event("STATUS \"CALLSETUP\" 1");            // an indicator event from the phone
//     phone.AddMessage(1, 0, "07917283...");            // a stored message (index, stat, PDU hex)
//
// Answers: READY once the call connects; the messaging probe (CSMS, CMGS/CMGW/CMSS/CMGD/CMGL tests, CPMS,
// CMGF) with SetMessaging(false) refusing CSMS, SetDirectSend(false) refusing the CMGS test and SetFormats
// giving the CMGF formats ("(0,1)" by default); AT+CIND? with OK only (so the status poll runs); CBC and CSQ
// from SetBattery / SetSignal; CPMS? with the stored count; CMGL=4 with one header and one PDU line per
// message; CMGD removes; CMGS and CMGW prompt with "> " and take the body that ends in Ctrl-Z (SentPdus),
// then "+CMGS: n" or "+CMGW: n" and OK; CMSS OK; ATD, ATA and AT+CHUP bring the call up or down with
// CALLSETUP / CALL indicators; AT+VTS OK. StopAnswering makes the phone silent. Commands() lists the AT
// commands in order.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "tests/support/bt_module_peer.h"

namespace testsupport {

class CPhonePeer {
public:
    explicit CPhonePeer(const std::string& port_name);

    CBTModulePeer& Module() { return m_module; }
    // Sets the module up, finds and pairs the phone and waits (bounded) until the device probed it.
    bool Connect();
    // One event line from the phone ("STATUS \"CALL\" 1", "UNKNOWN +CSQ: 12,99" ...).
    void Event(const std::string& text);

    void SetMessaging(bool on);
    void SetFormats(const std::string& formats);
    void SetDirectSend(bool on);
    void SetSignal(int csq);
    void SetBattery(int percent);
    void AddMessage(int index, int stat, const std::string& pdu_hex);
    void StopAnswering();

    std::vector<std::string> Commands();
    std::vector<std::string> SentPdus();
    int StoredCount();

    static constexpr const char* ADDRESS = "00:11:22:33:44:0A";

private:
    struct SMessage {
        int index;
        int stat;
        std::string pdu;
    };
    std::string Answer(const std::string& line);
    std::string AnswerCommand(const std::string& command);
    std::string Listing();
    std::string Hfp(const std::string& text) const;

    std::mutex m_mutex;
    int m_link = 0;
    bool m_messaging = true;
    bool m_silent = false;
    std::string m_formats = "(0,1)";
    bool m_direct_send = true;
    bool m_storing = false;
    int m_csq = 99;
    int m_battery = 0;
    int m_next_sent = 1;
    std::vector<SMessage> m_messages;
    std::vector<std::string> m_commands;
    std::vector<std::string> m_sent_pdus;
    // Last, so that it is destroyed first: its thread answers through the members above.
    CBTModulePeer m_module;
};

}  // namespace testsupport

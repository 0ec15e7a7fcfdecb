/*
 * Turns the event lines of a phone's hands-free link into call, signal, battery and message state,
 * and sends AT commands that wait on that state. A line enters through CBTPhoneComm::OnEventText
 * and OnHfpEvent, which hands indicators to OnIndicator and AT results to OnAtResponse; both store
 * into atomic fields. Command clears the reply flags, sends, and waits until such a line sets
 * m_bOk or m_bError, so the waiting thread must not be the one that delivers events. A connect
 * runs the messaging probe and then starts the poll thread; a disconnect or detach resets the
 * state.
 */
#include "links/btphone.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/GlobalSettings.h"
#include "base/io.h"
#include "links/phonemenus.h"
#include "links/private/linetext.h"
#include "links/private/phonewait.h"
#include "platform/clock.h"
#include "platform/log.h"

CBTPhone bt_phone;

namespace {

constexpr int TONES_DELAY_MS = 1000;

const char* const HFP_KEYWORDS[] = {"BUSY",       "CALLERID", "CALLING", "CONNECT", "ERROR",  "NETWORK",
                                    "NO CARRIER", "OK",       "READY",   "RING",    "STATUS", "UNKNOWN"};
// The values index HFP_KEYWORDS, so both lists must keep the same order.
enum EHfpKeyword {
    BUSY,
    CALLERID,
    CALLING,
    CONNECT,
    ERROR,
    NETWORK,
    NO_CARRIER,
    OK,
    READY,
    RING,
    STATUS,
    UNKNOWN
};

int HfpKeywordOf(const char* line) {
    for (int k = 0; k < int(sizeof HFP_KEYWORDS / sizeof HFP_KEYWORDS[0]); ++k)
        if (bBeginsWith(line, HFP_KEYWORDS[k])) return k;
    return -1;
}

// The number after the first character of separators in text, or fallback.
int NumberAfter(const char* text, char separator, int fallback) {
    const char* at = std::strchr(text, separator);
    if (!at) return fallback;
    char* end = nullptr;
    // strtol skips leading blanks, so "CMGW: 12" split at the colon gives 12; with no digits
    // there, end stays at the start and the fallback is returned.
    const long value = std::strtol(at + 1, &end, 10);
    return end == at + 1 ? fallback : int(value);
}

bool bDialChar(char ch) {
    return (ch >= '0' && ch <= '9') || ch == '*' || ch == '#' || ch == '+' || ch == ',';
}

}  // namespace

// ----- the link device -----

int CBTPhoneComm::OnConnectStateChanged() {
    if (bIsConnected())
        m_pPhone->OnLinkConnected();
    else
        m_pPhone->ResetState();
    return 1;
}

int CBTPhoneComm::Detach(int unused) {
    // The base Disconnect is named outright: the override below calls Detach itself, so a virtual
    // call here would come back into this method.
    if (bIsConnected()) CBTDevice::Disconnect();
    CBTDevice::Detach(unused);
    m_pPhone->ResetState();
    return 1;
}

void CBTPhoneComm::Disconnect() {
    m_pPhone->StopPollThread();
    CBTDevice::Disconnect();
    Detach(0);
}

int CBTPhoneComm::OnEventText(char* text) {
    return m_pPhone->OnHfpEvent(text);
}

void CBTPhoneComm::SendCommand(const char* text) {
    if (CBTModule* module = Module()) module->SendCommand(text, 1, 1);
}

void CBTPhoneComm::SendRaw(const char* data, int length) {
    CBTModule* module = Module();
    if (!module) return;
    for (int sent = 0; sent < length; sent += BT_COMMAND_DATA)
        module->QueueCommand(data + sent, std::min(BT_COMMAND_DATA, length - sent), LinkId(), 1);
}

// ----- the phone -----

CBTPhone::CBTPhone() : m_comm(this) {}

CBTPhone::~CBTPhone() {
    // A std::thread destroyed while still joinable ends the program, so the poll thread must be
    // stopped before the members go.
    StopPollThread();
}

int CBTPhone::Open() {
    CPhone::Open();
    ResetState();
    return 1;
}

int CBTPhone::Close() {
    StopPollThread();
    if (m_comm.bIsConnected()) m_comm.Disconnect();
    ResetState();
    return CPhone::Close();
}

int CBTPhone::bLinkUp() {
    return m_comm.bIsConnected();
}

int CBTPhone::bReady() {
    return bLinkUp() && m_bReady;
}

void CBTPhone::ResetState() {
    {
        std::lock_guard<std::mutex> lock(m_messages_mutex);
        m_messages.clear();
        m_order.clear();
        m_iCurMessage = -1;
    }
    m_nMessages = 0;
    m_bBusy = 0;
    m_bReady = 0;
    m_bBatteryByIndicator = m_bSignalByIndicator = m_bMessageByIndicator = 0;
    m_bPduExpected = 0;
    m_bMessaging = 0;
    m_bRoam = m_iCall = m_bService = m_iBattery = m_iCallHeld = m_iCallSetup = 0;
    m_iSignal = 0;
    m_iStatusBits = 0;
    // -1 stands for a count not reported yet, as against 0 for an empty storage.
    m_iStorageUsed = -1;
    PollStatus(1);
}

void CBTPhone::SetBits(int bits, bool on) {
    if (on)
        m_iStatusBits |= bits;
    else
        m_iStatusBits &= ~bits;
}

int CBTPhone::OnHfpEvent(const char* line) {
    const int keyword = HfpKeywordOf(line);
    if (keyword < 0) return 0;
    const char* rest = line + std::strlen(HFP_KEYWORDS[keyword]);
    switch (keyword) {
        case CALLERID: {
            const char* open = std::strchr(rest, '"');
            const char* close = open ? std::strchr(open + 1, '"') : nullptr;
            // At most 40 characters fit with the terminator; a longer or unclosed number leaves
            // the previous caller in place.
            if (close && close - open - 1 <= PHONE_DIAL_MAX) {
                std::memcpy(m_caller, open + 1, size_t(close - open - 1));
                m_caller[close - open - 1] = 0;
                SetDialText(m_caller);
            }
            break;
        }
        case ERROR:
            m_bError = 1;
            break;
        case OK:
            m_bPduExpected = 0;
            m_bOk = 1;
            break;
        case READY:
            m_bReady = 1;
            m_iStatusBits |= PHONE_BIT_SIGNAL | PHONE_BIT_SERVICE | PHONE_BIT_BATTERY | PHONE_BIT_READY;
            break;
        case RING:
            // This is enough for Dial to answer instead of dialling; the ringer itself starts with
            // the CALLSETUP indicator.
            m_iCallSetup = 1;
            break;
        case STATUS:
            if (const char* quote = std::strchr(rest, '"')) OnIndicator(quote + 1);
            break;
        case UNKNOWN:
            // AT results arrive under this keyword, and the order of the tests matters. A PDU line
            // of hex digits holds neither '+' nor OK, so it passes the first two tests and reaches
            // the listing.
            if (const char* plus = std::strchr(rest, '+')) {
                OnAtResponse(plus + 1);
            } else if (std::strstr(rest, "OK") || std::strstr(rest, "ok")) {
                m_bPduExpected = 0;
                m_bOk = 1;
            } else if (m_bPduExpected) {
                m_bPduExpected = 0;
                OnListedPdu(line);
            } else if (rest[std::strspn(rest, " :")] == '>') {
                m_bPrompt = 1;
            }
            break;
        default:
            break;
    }
    PollStatus(1);
    return 1;
}

void CBTPhone::OnIndicator(const char* rest) {
    const char* close = std::strchr(rest, '"');
    if (!close) return;
    // From the text CALLSETUP" 1 the name is CALLSETUP, and atoi reads the rest as 1.
    const std::string name(rest, close);
    const int value = std::atoi(close + 1);
    if (name == "BATTCHG") {
        m_bBatteryByIndicator = 1;
        m_iBattery = value < 0 ? 0 : value > 5 ? 5 : value;
        SetBits(PHONE_BIT_BATTERY, true);
    } else if (name == "CALL") {
        const bool call = value != 0;
        const bool was = m_iCall != 0;
        // m_iCall is set before m_iCallSetup is cleared below. Dial stops waiting once the setup
        // is 0 and then looks at m_iCall; in the other order it could find both 0 and not send its
        // tones.
        m_iCall = call;
        if (call) {
            Hook3(1);
            UpdateAudio(1, 0);
            Hook2(0);
            StopRinger();
            SetBits(PHONE_BIT_CALL, true);
            m_iCallSetup = 0;
        } else if (was) {
            Hook3(0);
            UpdateAudio(0, 0);
            Hook2(1);
            SetBits(PHONE_BIT_CALL, false);
        }
    } else if (name == "CALLHELD") {
        m_iCallHeld = value;
        SetBits(PHONE_BIT_CALL, value != 0);
    } else if (name == "CALLSETUP") {
        m_iCallSetup = value;
        // Value 1 is an incoming call; the outgoing stages 2 and 3 also arrive here and must not
        // ring.
        if (value == 1)
            StartRinger();
        else
            StopRinger();
        SetBits(PHONE_BIT_RINGING, value == 1);
    } else if (name == "MESSAGE") {
        m_bMessageByIndicator = 1;
        // A 0 leaves the bit as it is; ReadMessage clears it.
        if (value > 0) {
            SetBits(PHONE_BIT_MESSAGE, true);
            StartNotifyTone();
        }
    } else if (name == "ROAM" || name == "SERVICE") {
        (name == "ROAM" ? m_bRoam : m_bService) = value != 0;
        SetBits(PHONE_BIT_SERVICE, value != 0);
    } else if (name == "SIGNAL") {
        m_bSignalByIndicator = 1;
        m_iSignal = value < 0 ? 0 : value > 5 ? 5 : value;
        SetBits(PHONE_BIT_SIGNAL, true);
    }
}

namespace {

// A level 0..5 from a reading; 99 ("not known") and anything out of range give 0.
const char* const STORAGE_NAMES[] = {"ME", "MT", "SM", "IM", "OM"};

// The division rounds down: a CSQ reading of 17 with divisor 5 gives 3, and 31 gives 6, which is
// cut to 5. A CBC charge of 85 with divisor 16 gives 5.
int LevelOf(int reading, int divisor, int unknown) {
    if (reading < 0 || reading == unknown) return 0;
    const int level = reading / divisor;
    return level > 5 ? 5 : level;
}

// The formats a CMGF test result offers: "(0,1)", "(0-1)", "(0)": bit 0 PDU, bit 1 text.
int ModesOf(const char* text) {
    const char* open = std::strchr(text, '(');
    if (!open) return 0;
    int modes = 0;
    // A digit counts only right after the parenthesis, a comma or a dash. "(0-1)" sets bit 0 and
    // then bit 1, giving 3; "(0)" gives 1.
    for (const char* p = open + 1; *p && *p != ')'; ++p)
        if ((*p == '0' || *p == '1') && (p == open + 1 || p[-1] == ',' || p[-1] == '-'))
            modes |= 1 << (*p - '0');
    return modes;
}

// The storages each parenthesised group of a CPMS test result offers (bits of STORAGE_NAMES).
void OnStorageGroups(const char* text, std::atomic<uint8_t>* groups) {
    const char* p = text;
    for (int group = 0; group < 3; ++group) {
        const char* open = std::strchr(p, '(');
        const char* close = open ? std::strchr(open, ')') : nullptr;
        // A missing group leaves p where it is, so the groups after it come out as 0 too.
        if (!close) {
            groups[group] = 0;
            continue;
        }
        const std::string inside(open + 1, close);
        uint8_t bits = 0;
        // The position in STORAGE_NAMES is the bit number: a group with "ME" and "SM" gives 0x01 |
        // 0x04 = 0x05.
        for (int s = 0; s < int(sizeof STORAGE_NAMES / sizeof STORAGE_NAMES[0]); ++s)
            if (strcasestr(inside.c_str(), STORAGE_NAMES[s])) bits |= uint8_t(1 << s);
        groups[group] = bits;
        p = close + 1;
    }
}

}  // namespace

void CBTPhone::OnAtResponse(const char* text) {
    if (bBeginsWith(text, "CBC")) {
        m_iBattery = LevelOf(NumberAfter(text, ',', -1), 16, -1);
        SetBits(PHONE_BIT_BATTERY, true);
    } else if (bBeginsWith(text, "CMS ERROR")) {
        m_bError = 1;
    } else if (bBeginsWith(text, "CSQ")) {
        m_iSignal = LevelOf(NumberAfter(text, ' ', -1), 5, 99);
        SetBits(PHONE_BIT_SIGNAL, true);
    } else if (bBeginsWith(text, "CPMS")) {
        // A parenthesis marks the test result with the storages on offer. Otherwise the number
        // after the first comma is the used count: CPMS: "ME",3,100 gives 3.
        if (std::strchr(text, '('))
            OnStorageGroups(text, m_cMem);
        else
            m_iStorageUsed = NumberAfter(text, ',', -1);
    } else if (bBeginsWith(text, "CMGF")) {
        m_cModes = ModesOf(text);
    } else if (bBeginsWith(text, "CMGL")) {
        // The probe runs with m_bMessaging at 0, so the answer to its AT+CMGL=? is not taken for a
        // list header.
        if (m_bMessaging) {
            // Set even if OnListEntry then refuses the header, so that the PDU line after it is
            // still consumed as one; OnListedPdu drops it.
            m_bPduExpected = 1;
            OnListEntry(text);
        }
    } else if (bBeginsWith(text, "CMGW")) {
        m_iStoredIndex = NumberAfter(text, ':', -1);
    } else if (bBeginsWith(text, "CSMS")) {
        int service = 0, mt = 0, mo = 0, bm = 0;
        const char* blank = std::strchr(text, ' ');
        m_bSmsService = blank && std::sscanf(blank, "%d,%d,%d,%d", &service, &mt, &mo, &bm) == 4 && mt == mo;
    }
}

// Characters are checked before they are copied, so the 41st is refused and never written. On
// false, out holds an unterminated beginning and must not be used.
bool CleanDialNumber(const char* number, char* out) {
    int n = 0;
    for (const char* p = number; *p; ++p) {
        if (!bDialChar(*p) || n == PHONE_DIAL_MAX) return false;
        out[n++] = *p;
    }
    out[n] = 0;
    return true;
}

int CBTPhone::WaitReply(int steps) {
    return WaitPhoneSteps(steps, [&] { return m_bOk || m_bError; }) && m_bOk;
}

int CBTPhone::Command(const char* text, int steps) {
    // One command at a time: the poll thread's replies and a foreground command's never mix.
    std::lock_guard<std::mutex> lock(m_command_mutex);
    // Cleared before sending, under the lock, so that the answer to an earlier command does not
    // count for this one.
    m_bOk = 0;
    m_bError = 0;
    m_comm.SendCommand(text);
    const int ok = WaitReply(steps);
    if (!ok && !m_bError)
        plat::LogMessage(plat::ELogLevel::WARNING, plat::ELogChannel::LINKS, "phone: no answer to %s", text);
    return ok;
}

// Hangs up or keeps a call that is up, answers one that is ringing, and otherwise dials. A number
// with a comma keeps the caller here until the call is up or has failed: up to 500 and then 9000
// steps of 10 ms, about 95 seconds, before the tones.
void CBTPhone::Dial(const char* number, int bToggle) {
    if (!bReady()) return;
    if (m_iCall) {
        if (bToggle) HangUp();
        return;
    }
    BusyFlag busy(m_bBusy);
    if (m_iCallSetup == 1) {
        m_comm.SendCommand("ATA");
        return;
    }
    char clean[PHONE_DIAL_MAX + 1];
    if (!number || !*number || !CleanDialNumber(number, clean)) {
        ErrorBeep(0);
        return;
    }
    // Splits at the first comma: "123,45,6" dials 123 and keeps "456" as tones, the later comma
    // being squeezed out below.
    char* comma = std::strchr(clean, ',');
    m_pending_tones[0] = 0;
    if (comma) {
        *comma = 0;
        std::snprintf(m_pending_tones, sizeof m_pending_tones, "%s", comma + 1);
        // Later commas are pauses the tones need not keep.
        for (char* p = m_pending_tones; (p = std::strchr(p, ','));)
            std::memmove(p, p + 1, std::strlen(p));
    }
    char command[PHONE_DIAL_MAX + 8];
    // The semicolon makes it a voice call.
    std::snprintf(command, sizeof command, "ATD%s;", clean);
    m_comm.SendCommand(command);
    if (!comma) return;
    m_bPendingTones = 1;
    WaitPhoneSteps(CALL_START_STEPS, [&] { return m_iCallSetup != 0 || m_iCall != 0; });
    // The long wait ends when the call is up, the setup falls back to 0 or the link drops; only
    // the first of these leads to tones.
    if (!m_iCall)
        WaitPhoneSteps(CALL_SETUP_STEPS, [&] { return m_iCall != 0 || m_iCallSetup == 0 || !bLinkUp(); });
    if (m_iCall) {
        plat::SleepMs(TONES_DELAY_MS);
        SendPendingTones();
    }
    m_bPendingTones = 0;
}

void CBTPhone::SendPendingTones() {
    // SendTone waits for each reply, so the tones go out one by one in order. The loop stops at
    // the terminator, so it never passes the 0 that would call this method again.
    for (const char* p = m_pending_tones; *p; ++p)
        SendTone(*p);
    m_pending_tones[0] = 0;
}

void CBTPhone::HangUp() {
    if (!bReady()) return;
    BusyFlag busy(m_bBusy);
    // No reply is awaited; the call state changes when the CALL indicator reports 0.
    m_comm.SendCommand("AT+CHUP");
}

int CBTPhone::SendTone(int ch) {
    if (ch == 0) {
        SendPendingTones();
        return 1;
    }
    if (!bDialChar(char(ch)) || ch == ',' || ch == '+') return 0;
    BusyFlag busy(m_bBusy);
    char command[16];
    std::snprintf(command, sizeof command, "AT+VTS=%c", ch);
    return Command(command, TONE_REPLY_MS / PHONE_STEP_MS);
}

void CBTPhone::SendToneInCall(int ch) {
    if (m_iCall) SendTone(ch);
}

void CBTPhone::OnLinkConnected() {
    // A phone that never says READY is left unprobed; its events still come.
    if (!WaitPhoneSteps(READY_STEPS, [&] { return m_bReady != 0 || !bLinkUp(); }) || !bLinkUp()) return;
    plat::SleepMs(CONNECT_SETTLE_MS);
    // The probe finishes before the poll thread exists, so their commands do not compete for the
    // link.
    ProbeMessaging();
    StartPollThread();
    m_comm.SetBeepRouting(global_settings.BTPhBeep);
}

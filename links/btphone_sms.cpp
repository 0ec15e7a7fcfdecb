// The text-message half of the Bluetooth phone: the messaging probe on connect, sending a message as an
// SMS-SUBMIT PDU, listing the phone's stored messages into records, previews, reading, deleting and order.
//
// Sends, listings and deletes run on the main thread while the module's event thread delivers the reply
// lines (OnAtResponse, OnListEntry, OnListedPdu) and sets the flags they wait on; the records are shared
// under m_messages_mutex.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "links/btphone.h"
#include "links/private/phonewait.h"

namespace {

// These values must match the positions in STORAGE_NAMES of btphone.cpp, which sets the bits: ME
// is position 0, OM position 4.
constexpr uint8_t MEM_ME = 0x01;
constexpr uint8_t MEM_MT = 0x02;
constexpr uint8_t MEM_SM = 0x04;
constexpr uint8_t MEM_IM = 0x08;
constexpr uint8_t MEM_OM = 0x10;

struct SStorage {
    uint8_t bit;
    const char* name;
};
// The storages each CPMS group may use, in order of preference.
const SStorage READ_STORAGES[] = {{MEM_ME, "ME"}, {MEM_MT, "MT"}, {MEM_SM, "SM"}, {MEM_IM, "IM"}};
const SStorage WRITE_STORAGES[] = {{MEM_ME, "ME"}, {MEM_MT, "MT"}, {MEM_SM, "SM"}, {MEM_OM, "OM"}};

// Offered 0x06 (MT and SM) gives "MT", the earlier entry. Null means that the phone offers none of
// the four, and the probe then fails.
const char* FirstStorage(const SStorage (&choices)[4], uint8_t offered) {
    for (const SStorage& storage : choices)
        if (offered & storage.bit) return storage.name;
    return nullptr;
}

// Room of the preview text (the caller's buffer holds 1024).
constexpr int PREVIEW_SENDER_MAX = 92;
constexpr int PREVIEW_LINE_MAX = 30;

}  // namespace

// ----- the probe -----

void CBTPhone::ProbeMessaging() {
    // Clearing m_bMessaging first makes sends and listings refuse while the probe runs; it is set
    // again only from the result of all steps.
    m_bPduMode = 0;
    m_bStoreSend = 0;
    m_bMessaging = 0;
    plat::SleepMs(PROBE_SETTLE_MS);
    BusyFlag busy(m_bBusy);
    m_bMessaging = ProbeSteps();
    m_bPduExpected = 0;
}

int CBTPhone::ProbeSteps() {
    m_bSmsService = 0;
    // OK alone is not enough: the CSMS line before it must also have set m_bSmsService.
    if (!Command("AT+CSMS?", REPLY_STEPS) || !m_bSmsService) return 0;
    m_bDirectSend = Command("AT+CMGS=?", REPLY_STEPS);
    // Sending by way of the storage needs both commands, to write a message and to send a stored
    // one.
    if (Command("AT+CMGW=?", REPLY_STEPS)) m_bStoreSend = Command("AT+CMSS=?", REPLY_STEPS);
    if (!m_bDirectSend && !m_bStoreSend) return 0;
    if (!Command("AT+CMGD=?", REPLY_STEPS) || !Command("AT+CMGL=?", REPLY_STEPS)) return 0;
    // Emptied so that storages reported on an earlier connect cannot stand in for a reply without
    // groups.
    for (std::atomic<uint8_t>& group : m_cMem)
        group = 0;
    if (!Command("AT+CPMS=?", REPLY_STEPS) || !m_cMem[0] || !m_cMem[1] || !m_cMem[2]) return 0;
    // The groups are, in order, the storage for reading and deleting, for writing and sending, and
    // for received messages.
    const char* read = FirstStorage(READ_STORAGES, m_cMem[0]);
    const char* write = FirstStorage(WRITE_STORAGES, m_cMem[1]);
    const char* receive = FirstStorage(READ_STORAGES, m_cMem[2]);
    if (!read || !write || !receive) return 0;
    char choice[64];
    std::snprintf(choice, sizeof choice, "AT+CPMS=\"%s\",\"%s\",\"%s\"", read, write, receive);
    if (!Command(choice, REPLY_STEPS)) return 0;
    m_cModes = 0;
    if (!Command("AT+CMGF=?", REPLY_STEPS) || !(m_cModes & 1)) return 0;
    m_bPduMode = Command("AT+CMGF=0", REPLY_STEPS);
    return m_bPduMode;
}

// ----- sending -----

int CBTPhone::SendTextMessage(const char* text, const char* number) {
    if (!m_bMessaging || !bReady() || !text || !number) return 0;
    std::string pdu;
    if (!BuildSubmitPdu(number, text, &pdu)) return 0;
    BusyFlag busy(m_bBusy);
    return SendPdu(pdu);
}

int CBTPhone::SendPdu(const std::string& pdu) {
    const bool direct = m_bDirectSend || !m_bStoreSend;
    char command[32];
    // Two hex digits make an octet, and the length leaves out the leading service-centre octet: 30
    // digits are 15 octets, announced as 14.
    std::snprintf(command, sizeof command, "AT+%s=%d", direct ? "CMGS" : "CMGW", int(pdu.size() / 2) - 1);
    // Command cannot be used here because the prompt comes before the OK. The lock is released by
    // hand further down, since SendStoredCopy takes the same mutex through Command.
    std::unique_lock<std::mutex> one_command(m_command_mutex);
    m_bOk = 0;
    m_bError = 0;
    m_bPrompt = 0;
    m_iStoredIndex = -1;
    plat::SleepMs(SEND_SETTLE_MS);
    m_comm.SendCommand(command);
    int sent = 0;
    // Without the phone's prompt the PDU is not sent: the phone is not waiting for it.
    if (WaitPhoneSteps(PROMPT_STEPS, [&] { return m_bPrompt || m_bError; }) && !m_bError) {
        // Ctrl-Z ends the PDU input; SendRaw is used because no line end may be added to it.
        const std::string body = pdu + '\x1A';
        m_comm.SendRaw(body.data(), int(body.size()));
        WaitPhoneSteps(SEND_REPLY_STEPS, [&] { return m_bOk || m_bError; });
        sent = m_bOk && !m_bError;
    }
    m_comm.SendRaw("\r\n", 2);
    one_command.unlock();
    if (direct || !sent) return sent;
    return SendStoredCopy();
}

// Sends the copy the phone stored (CMGW) and deletes it from the storage afterwards.
int CBTPhone::SendStoredCopy() {
    const int index = m_iStoredIndex;
    if (index < 0) return 0;
    char command[32];
    std::snprintf(command, sizeof command, "AT+CMSS=%d", index);
    const int sent = Command(command, SEND_REPLY_STEPS);
    std::snprintf(command, sizeof command, "AT+CMGD=%d", index);
    // Deleted even when sending failed, so that copies do not pile up in the phone; the result
    // reports only the sending.
    Command(command, REPLY_STEPS);
    return sent;
}

int CBTPhone::ReplyToMessage(int index, const char* text) {
    char sender[sizeof PhoneMessageRecord::sender];
    {
        // The sender is copied and the lock dropped before sending, which can take over a minute;
        // the event thread needs this mutex for list lines.
        std::lock_guard<std::mutex> lock(m_messages_mutex);
        const PhoneMessageRecord* record = ListedMessage(index);
        if (!record) return 0;
        std::memcpy(sender, record->sender, sizeof sender);
    }
    return SendTextMessage(text, sender);
}

// ----- listing -----

int CBTPhone::ReadMessages() {
    if (!m_bMessaging) return 0;
    ListMessages(1);
    return m_nMessages;
}

void CBTPhone::ListMessages(int) {
    if (!m_bMessaging) return;
    BusyFlag busy(m_bBusy);
    m_iStorageUsed = -1;
    if (!Command("AT+CPMS?", REPLY_STEPS) || m_iStorageUsed <= 0) return;
    {
        std::lock_guard<std::mutex> lock(m_messages_mutex);
        const size_t count = size_t(std::min<int>(m_iStorageUsed, MAX_MESSAGES));
        PhoneMessageRecord free_record{};
        free_record.index = PHONE_MSG_FREE;
        // Existing records are kept, so that a message listed before retains its unread mark; only
        // added slots start out free.
        m_messages.resize(count, free_record);
        for (PhoneMessageRecord& record : m_messages)
            record.status &= uint8_t(~(PHONE_MSG_LISTED | PHONE_MSG_CLEARED));
        m_order.assign(count, 0);
        m_nMessages = 0;
        m_iCurMessage = -1;
    }
    // In PDU mode 4 asks for messages of every status. The records' lock is already released,
    // because OnListEntry and OnListedPdu take it while this waits.
    Command("AT+CMGL=4", REPLY_STEPS);
    m_bPduExpected = 0;
    TakeListedRecords();
    SortMessages();
}

void CBTPhone::OnListEntry(const char* text) {
    const char* colon = std::strchr(text, ':');
    int index = -1, stat = -1;
    // The length is the last field: "CMGL: 3,1,,25" gives index 3, status 1 and length 25.
    const char* last_comma = std::strrchr(text, ',');
    const int length = last_comma ? std::atoi(last_comma + 1) : -1;
    const bool fields = colon && std::sscanf(colon + 1, "%d,%d", &index, &stat) == 2;
    std::lock_guard<std::mutex> lock(m_messages_mutex);
    m_iCurMessage = -1;
    // Only received messages are taken, 0 unread and 1 read. The index must stay below
    // PHONE_MSG_FREE, which marks a free slot, and the length must fit its byte. A refused header
    // leaves m_iCurMessage at -1, so its PDU is dropped.
    if (!fields || index < 0 || index >= PHONE_MSG_FREE || length <= 0 || length > 255 ||
        (stat != 0 && stat != 1))
        return;
    auto found = std::find_if(m_messages.begin(), m_messages.end(),
                              [&](const PhoneMessageRecord& r) { return r.index == index; });
    const bool fresh = found == m_messages.end();
    if (fresh)
        found = std::find_if(m_messages.begin(), m_messages.end(),
                             [](const PhoneMessageRecord& r) { return r.index == PHONE_MSG_FREE; });
    if (found == m_messages.end()) return;  // more messages than the storage count said
    if (fresh) {
        *found = PhoneMessageRecord{};
        // Set only for a new record. Listing turns unread messages into read ones on the phone, so
        // for a known record the mark kept here counts, not the reported status.
        if (stat == 0) found->status = PHONE_MSG_UNREAD;
    }
    found->status = uint8_t((found->status | PHONE_MSG_LISTED) & ~PHONE_MSG_CLEARED);
    found->index = uint16_t(index);
    found->length = uint8_t(length);
    m_iCurMessage = int(found - m_messages.begin());
    ++m_nMessages;
}

void CBTPhone::OnListedPdu(const char* line) {
    std::lock_guard<std::mutex> lock(m_messages_mutex);
    if (m_iCurMessage < 0 || m_iCurMessage >= int(m_messages.size())) return;
    PhoneMessageRecord& record = m_messages[size_t(m_iCurMessage)];
    // A refused PDU empties the text but keeps the entry in the list, so the message can still be
    // deleted.
    if (DecodeListedPdu(line, record.length, &record) == ListedPdu::REFUSED) {
        record.text[0] = 0;
        record.length = 0;
    }
    m_iCurMessage = -1;
}

// The listed records move to the front in record order; the others become free.
void CBTPhone::TakeListedRecords() {
    std::lock_guard<std::mutex> lock(m_messages_mutex);
    // Stable, so the phone's order survives: with A and C listed and B not, the result is A, C and
    // a free slot.
    std::stable_partition(m_messages.begin(), m_messages.end(),
                          [](const PhoneMessageRecord& r) { return (r.status & PHONE_MSG_LISTED) != 0; });
    int listed = 0;
    for (PhoneMessageRecord& record : m_messages) {
        if (record.status & PHONE_MSG_LISTED) {
            record.status &= uint8_t(~(PHONE_MSG_LISTED | PHONE_MSG_CLEARED));
            ++listed;
        } else {
            record = PhoneMessageRecord{};
            record.index = PHONE_MSG_FREE;
        }
    }
    m_nMessages = listed;
}

// The order is simply that of the records. It takes m_messages_mutex itself, so callers must not
// hold it.
void CBTPhone::SortMessages() {
    std::lock_guard<std::mutex> lock(m_messages_mutex);
    m_order.resize(m_messages.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = int(i);
}

// The caller must hold m_messages_mutex, and use the pointer only while holding it.
PhoneMessageRecord* CBTPhone::ListedMessage(int index) {
    if (!m_bMessaging || index < 0 || index >= m_nMessages || index >= int(m_order.size())) return nullptr;
    const int record = m_order[size_t(index)];
    return record >= 0 && record < int(m_messages.size()) ? &m_messages[size_t(record)] : nullptr;
}

// ----- reading and deleting -----

int CBTPhone::MessagePreview(char* dst, int index) {
    dst[0] = 0;
    std::lock_guard<std::mutex> lock(m_messages_mutex);
    const PhoneMessageRecord* record = ListedMessage(index);
    if (!record) return 0;
    // At most 92 characters, the line feed and the terminator; with up to 30 characters of text
    // the preview needs no more than 124 bytes.
    int n = std::snprintf(dst, PREVIEW_SENDER_MAX + 2, "%.*s\n", PREVIEW_SENDER_MAX, record->sender);
    int line_length = 0;
    for (const char* p = record->text; *p; ++p) {
        if (*p == '\r') continue;
        if (*p == '\n') break;  // a third line would begin
        if (++line_length > PREVIEW_LINE_MAX) break;
        dst[n++] = *p;
    }
    dst[n] = 0;
    return record->status & PHONE_MSG_UNREAD;
}

int CBTPhone::ReadMessage(char* text, int index, char* sender) {
    {
        std::lock_guard<std::mutex> lock(m_messages_mutex);
        PhoneMessageRecord* record = ListedMessage(index);
        if (!record) return 0;
        // Whole arrays are copied, whatever the text length, so both buffers must be as large as
        // the record's fields.
        std::memcpy(sender, record->sender, sizeof record->sender);
        std::memcpy(text, record->text, sizeof record->text);
        record->status &= uint8_t(~PHONE_MSG_UNREAD);
    }
    SetBits(PHONE_BIT_MESSAGE, false);
    PollStatus(0);
    return 1;
}

void CBTPhone::DeleteMessage(int index) {
    int storage_index;
    {
        std::lock_guard<std::mutex> lock(m_messages_mutex);
        const PhoneMessageRecord* record = ListedMessage(index);
        if (!record) return;
        // The phone deletes by its own storage index, not by the position in the list.
        storage_index = record->index;
    }
    char command[32];
    std::snprintf(command, sizeof command, "AT+CMGD=%d", storage_index);
    {
        BusyFlag busy(m_bBusy);
        if (!Command(command, REPLY_STEPS)) return;
    }
    {
        std::lock_guard<std::mutex> lock(m_messages_mutex);
        const size_t last = size_t(m_nMessages - 1);
        const size_t deleted = size_t(m_order[size_t(index)]);
        if (last < m_messages.size()) {
            // The last listed record fills the gap, keeping the listed ones together at the front:
            // deleting B from A, B, C, D leaves A, D, C.
            m_messages[deleted] = m_messages[last];
            m_messages[last] = PhoneMessageRecord{};
            m_messages[last].index = PHONE_MSG_FREE;
        }
        --m_nMessages;
    }
    SortMessages();
}

// The transfer link channel and the transfers over it.
#include "links/mti_link.h"

#include "base/commport.h"
#include "links/infrared.h"
#include "links/mti.h"
#include "links/serial.h"

namespace {

constexpr int WAIT_UNIT_MS = 10;  // ReadSerialByte counts in 10 ms units

}  // namespace

int mti_link_kind = 0;

// A partial write counts as a failure, since the peer would be left with a broken record.
int CMtiLinkChannel::Write(const char* bytes, int count) {
    if (m_write_failed) return MTI_TIMEOUT;
    const int written = m_irda ? mt_irda.Send(bytes, count) : comm_port.WriteBytes(bytes, count);
    m_write_failed = written != count;
    return m_write_failed ? MTI_TIMEOUT : 0;
}

int CMtiLinkChannel::ReadByte(int timeout_ms) {
    // Rounds up, so a wait of 1 to 9 ms becomes one unit rather than none; 700 ms gives 70.
    const int byte = ReadSerialByte((timeout_ms + WAIT_UNIT_MS - 1) / WAIT_UNIT_MS);
    if (byte < 0) return MTI_TIMEOUT;
    ++m_read;
    return byte == MTI_CANCEL_BYTE ? MTI_CANCELLED : byte;
}

// The count behind Position() runs on, because the loader measures progress by its growth.
void CMtiLinkChannel::ResetReceive() {
    ResetReceiveQueue();
}

// A failed send is not reported here, but it makes the next Write return MTI_TIMEOUT.
void CMtiLinkChannel::SendSignal(int byte) {
    const char signal = char(byte);
    Write(&signal, 1);
}

bool bTransferByLink() {
    return mti_link_kind == MTI_LINK_IRDA || (mti_link_kind <= MTI_LINK_SERIAL && comm_port.bIsOpen());
}

// Any result of 0 or less counts as a failure. The closing signal goes out while doing_mti is
// still set, so the transfer is marked as running until the peer has been told how it ended.
int SendStreamOverLink(CMtiLinkChannel& link, const std::function<int(CMtiStreamWriter&)>& write,
                       int* pError) {
    CMtiStreamWriter out(link);
    doing_mti = 1;
    const int result = write(out);
    EndLinkTransfer(link, result > 0);
    doing_mti = 0;
    if (pError) *pError = result > 0 ? 0 : result;
    return result > 0 ? 1 : 0;
}

int SaveMtiToLink(CMtiLinkChannel& link, int oneArea, int* pError) {
    return SendStreamOverLink(
        link, [oneArea](CMtiStreamWriter& out) { return WriteMemoryImage(out, oneArea); }, pError);
}

// The transfer link as the channel of a memory transfer stream: the bytes go out through the serial link
// comm_port, or through the IrDA link mt_irda when the link kind is MTI_LINK_IRDA; the peer's bytes come
// back through comm_port's receive queue (ReadSerialByte, which skips the peer's busy byte 5).
//
//     CMtiLinkChannel link(MTI_LINK_SERIAL);
//     int error = 0;
//     SaveMtiToLink(link, 0, &error);                     // the entire device to the peer
//     LoadMtiFromChannel(link, MTI_MODE_LOAD, 0, &message);  // or the peer's image into this device
//
// Every record the sender writes waits up to 700 ms for the receiver's answer: MTI_ACK, MTI_NAK (sent
// again, 20 at most) or "?" (the peer gave up); after a busy byte it waits without a time-out. The receiver
// answers every record it reads, sends MTI_BUSY before each user area, and "?" when it gives up. On the PC no
// link port is mapped, so the transfer menu saves and loads files; a link opens only where a port was mapped
// (tests use a scripted peer on a pseudo-terminal). Main thread only.
#pragma once

#include <cstddef>
#include <functional>

#include "links/mti_stream.h"

// The link kinds: the transfer methods of the "MTI Method" row (0 AUTO, 1 Serial, 2 USB Disk, 4 SD Card),
// and the IrDA link.
constexpr int MTI_LINK_SERIAL = 1;
constexpr int MTI_LINK_IRDA = 16;
// The transfer method chosen in the transfer menu.
extern int mti_link_kind;

class CMtiLinkChannel : public CMtiChannel {
public:
    explicit CMtiLinkChannel(int linkKind) : m_irda(linkKind == MTI_LINK_IRDA) {}

    bool bIsFile() const override { return false; }
    // 0, or MTI_TIMEOUT when the link took nothing (the port is closed, the peer gone, no IrDA device);
    // after a failed write nothing more is tried.
    int Write(const char* bytes, int count) override;
    // The peer's next byte within the time-out: "?" gives MTI_CANCELLED, a silent peer MTI_TIMEOUT.
    int ReadByte(int timeout_ms) override;
    int WaitAck(int timeout_ms) override { return ReadByte(timeout_ms); }
    void ResetReceive() override;
    void SendSignal(int byte) override;
    size_t Position() const override { return m_read; }

private:
    bool m_irda;
    bool m_write_failed = false;
    size_t m_read = 0;
};

// True when the transfer method sends over a link: IrDA, or AUTO and Serial while the serial transfer link
// is open (a port was mapped to it). Otherwise transfers go to and from files.
bool bTransferByLink();

// The stream that write() produces to the peer, ended by "end" (or "?" after a failure). 1 sent; 0 with the
// stream result in *pError.
int SendStreamOverLink(CMtiLinkChannel& link, const std::function<int(CMtiStreamWriter&)>& write,
                       int* pError);
// The image of one user area (1..6) or the entire device (0) to the peer.
int SaveMtiToLink(CMtiLinkChannel& link, int oneArea, int* pError);

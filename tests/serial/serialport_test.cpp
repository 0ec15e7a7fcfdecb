// The serial port layer on a pseudo-terminal played by the scripted peer: bytes both ways, the modem lines
// and their change events, DTR seen by the peer, the wake-up descriptor, a peer that hangs up.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>

#include "platform/serialport.h"
#include "platform/sync.h"
#include "tests/support/serial_peer.h"

namespace {

using testsupport::CSerialPeer;

// Upper bound for a wait that should succeed quickly. WaitFor splits it into 100 waits of 100 ms,
// so a missing event fails the test after about ten seconds instead of hanging it.
constexpr uint32_t WAIT_MS = 10000;

// Waits (bounded) for the events of mask; the bits seen on the way.
uint32_t WaitFor(plat::CSerialPort& port, uint32_t mask) {
    uint32_t seen = 0;
    // Bits outside the mask are kept too, because an event such as a hang-up is reported just once
    // and would otherwise be lost to the caller.
    for (int step = 0; step < 100 && !(seen & mask); ++step)
        seen |= port.WaitEvent(WAIT_MS / 100);
    return seen;
}

// Reads until count bytes have come or a wait ends without received data. On a timeout the text is
// shorter than asked, so the caller's comparison fails. The inner loop drains the port before
// waiting again; 0 or -1 from Read ends it.
std::string ReadAll(plat::CSerialPort& port, size_t count) {
    std::string text;
    while (text.size() < count && (WaitFor(port, plat::SERIAL_EV_RXCHAR) & plat::SERIAL_EV_RXCHAR)) {
        uint8_t buffer[64];
        int n = 0;
        while ((n = port.Read(buffer, int(sizeof buffer))) > 0)
            text.append(reinterpret_cast<const char*>(buffer), size_t(n));
    }
    return text;
}

// The peer is what maps COM1, so the same name fails before it exists and opens afterwards. The
// refused rate leaves the port object usable for the next Open.
TEST(SerialPort, AnUnmappedNameOrAnOddRateDoesNotOpen) {
    plat::CSerialPort port;
    EXPECT_FALSE(port.Open("COM1", 115200)) << "the product maps no port";
    CSerialPeer peer("COM1");
    EXPECT_FALSE(port.Open("COM1", 12345));
    EXPECT_TRUE(port.Open("com1:", 115200)) << "case and colon do not matter";
    EXPECT_EQ(port.Write("x", 1), 1);
    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.Write("x", 1), -1);
}

TEST(SerialPort, BytesGoBothWaysUnchanged) {
    CSerialPeer peer("COM3");
    plat::CSerialPort port;
    ASSERT_TRUE(port.Open("COM3", 115200));
    std::string all_bytes;
    // All 256 values include zero, CR, LF and the XON/XOFF codes, which a terminal not in raw mode
    // could change or swallow. The counter is an int because an 8-bit one would wrap before
    // reaching 256.
    for (int b = 0; b < 256; ++b)
        all_bytes += char(b);
    peer.Send(all_bytes);
    EXPECT_EQ(ReadAll(port, all_bytes.size()), all_bytes) << "raw: no echo, no CR/LF mapping, no XON/XOFF";
    ASSERT_EQ(port.Write(all_bytes.data(), int(all_bytes.size())), 256);
    ASSERT_TRUE(peer.WaitForBytes(256));
    EXPECT_EQ(peer.ReceivedBytes(), all_bytes);
}

TEST(SerialPort, ModemLinesAndTheirChangesAndDtrReachTheOtherSide) {
    CSerialPeer peer("COM1");
    plat::CSerialPort port;
    ASSERT_TRUE(port.Open("COM1", 115200));
    EXPECT_EQ(port.ModemStatus(), plat::MS_CTS_ON | plat::MS_DSR_ON | plat::MS_RLSD_ON);
    // This replaces the whole set of lines: CTS and RLSD drop and RING rises, giving three change
    // events, while DSR stays on and gives none.
    peer.SetModemLines(plat::MS_DSR_ON | plat::MS_RING_ON);
    const uint32_t events = WaitFor(port, plat::SERIAL_EV_RLSD);
    EXPECT_TRUE(events & plat::SERIAL_EV_RLSD);
    EXPECT_TRUE(events & plat::SERIAL_EV_CTS);
    EXPECT_TRUE(events & plat::SERIAL_EV_RING);
    EXPECT_FALSE(events & plat::SERIAL_EV_DSR);
    EXPECT_EQ(port.ModemStatus(), plat::MS_DSR_ON | plat::MS_RING_ON);
    port.SetDtr(true);
    EXPECT_TRUE(peer.bDtrOn());
    port.SetDtr(false);
    EXPECT_EQ(peer.DtrPulses(), 1);
}

TEST(SerialPort, WakeEndsAWaitFromAnotherThread) {
    CSerialPeer peer("COM1");
    plat::CSerialPort port;
    ASSERT_TRUE(port.Open("COM1", 9600));
    plat::CEvent waiting(plat::CEvent::EReset::MANUAL);
    uint32_t events = 0;
    std::thread reader([&] {
        // Set comes just before the wait, so Wake may run before WaitEvent has begun; the wake-up
        // has to be remembered for the reader to end in time.
        waiting.Set();
        events = port.WaitEvent(60000);
    });
    ASSERT_TRUE(waiting.Wait(WAIT_MS));
    port.Wake();
    // The join also makes it correct to read events here without a lock.
    reader.join();
    EXPECT_EQ(events & plat::SERIAL_EV_WAKE, plat::SERIAL_EV_WAKE);
}

TEST(SerialPort, APeerThatHangsUpIsReportedOnceAndTheNextWaitsDoNotSpin) {
    CSerialPeer peer("COM1");
    plat::CSerialPort port;
    ASSERT_TRUE(port.Open("COM1", 115200));
    peer.Hangup();
    EXPECT_TRUE(WaitFor(port, plat::SERIAL_EV_HANGUP) & plat::SERIAL_EV_HANGUP);
    uint8_t byte = 0;
    EXPECT_EQ(port.Read(&byte, 1), -1);
    EXPECT_EQ(port.Write("x", 1), -1);
    // The hang-up lasts, but a reader loop that got it from each wait would run without pause.
    EXPECT_EQ(port.WaitEvent(0), 0u) << "told once";
    port.Close();
}

}  // namespace

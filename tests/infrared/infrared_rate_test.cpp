// The infrared output's rate on a scripted serial port: the adapter takes the port over from the serial link
// and runs at the rate of the setting.
#include <gtest/gtest.h>

#include <termios.h>

#include "base/Settings.h"
#include "base/commport.h"
#include "links/infrared.h"
#include "tests/support/serial_peer.h"

namespace {

TEST(InfraredOutputRate, TheAdapterTakesTheSerialPortAndRunsAtTheChosenRate) {
    testsupport::CSerialPeer line(INFRARED_PORT_NAME);
    ASSERT_TRUE(comm_port.Open(INFRARED_PORT_NAME, 9600, 1));
    status.IrBaudRate.SetClamped(1);
    ApplyInfraredAdapterRate();
    EXPECT_FALSE(comm_port.bIsOpen()) << "the serial link gave the port up";
    EXPECT_TRUE(infrared_port.bIsOpen());
    EXPECT_EQ(line.LineSpeed(), speed_t(B1200));
    status.IrBaudRate.SetClamped(0);
    ApplyInfraredAdapterRate();  // the adapter runs: only its rate changes
    EXPECT_TRUE(infrared_port.bIsOpen());
    EXPECT_EQ(line.LineSpeed(), speed_t(B300));
    infrared_port.Close(1);
    status.SetDefaults();
}

}  // namespace

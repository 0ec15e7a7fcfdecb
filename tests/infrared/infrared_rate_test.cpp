// The infrared output's rate on a scripted serial port: the adapter takes the port over from the serial link
// and runs at the rate of the setting.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "base/Settings.h"
#include "base/commport.h"
#include "links/infrared.h"
#include "tests/support/serial_peer.h"

namespace {

// The line rate the device side of the pseudo-terminal is set to.
speed_t LineSpeed(const std::string& device_path) {
    const int fd = open(device_path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return B0;
    termios settings{};
    const speed_t speed = tcgetattr(fd, &settings) == 0 ? cfgetospeed(&settings) : B0;
    close(fd);
    return speed;
}

TEST(InfraredOutputRate, TheAdapterTakesTheSerialPortAndRunsAtTheChosenRate) {
    testsupport::CSerialPeer line(INFRARED_PORT_NAME);
    ASSERT_TRUE(comm_port.Open(INFRARED_PORT_NAME, 9600, 1));
    status.IrBaudRate.SetClamped(1);
    ApplyInfraredAdapterRate();
    EXPECT_FALSE(comm_port.bIsOpen()) << "the serial link gave the port up";
    EXPECT_TRUE(infrared_port.bIsOpen());
    EXPECT_EQ(LineSpeed(line.DevicePath()), speed_t(B1200));
    status.IrBaudRate.SetClamped(0);
    ApplyInfraredAdapterRate();  // the adapter runs: only its rate changes
    EXPECT_TRUE(infrared_port.bIsOpen());
    EXPECT_EQ(LineSpeed(line.DevicePath()), speed_t(B300));
    infrared_port.Close(1);
    status.SetDefaults();
}

}  // namespace

// The device's program-wide state, put back before every test: whatever a test leaves behind (a quit
// request, queued main-thread work, loaded icons, editors, pointer samples, settings), the next one starts
// as the program does.
#pragma once

#include <gtest/gtest.h>

namespace testsupport {

class CDeviceStateReset : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override;
};

}  // namespace testsupport

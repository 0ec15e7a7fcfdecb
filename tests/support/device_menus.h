// Device menus under test: a fixture that opens a menu by its function code on a running device and answers
// its waits with steps, and probes of the open menu (the row that carries a title, the value a row shows).
//
//     class MyMenuTest : public testsupport::DeviceMenuTest {};
//     TEST_F(MyMenuTest, ...) {
//         int speed = -1;
//         Run(FN_ACCESS_METHOD_MENU, {[&] {
//             speed = testsupport::MenuRowTitled(TXT_SCANNING_SPEED);
//             EXPECT_TRUE(testsupport::bMenuRowShows(speed, GetScanTimeLabel(3)));
//             PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1);
//         }});
//         Restart();   // what the menu kept is read back from the data folder
//     }
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/txt.h"
#include "runtime/function.h"
#include "screen/display.h"
#include "screen/menu.h"
#include "tests/support/device_script.h"

namespace testsupport {

class DeviceMenuTest : public testing::Test {
protected:
    using Steps = std::vector<std::function<void()>>;

    // Runs a function code with the steps given at the device's waits; all steps must be used.
    void Run(int code, Steps steps) {
        device->AtIdleWaits(std::move(steps));
        RunFunctionCode(code);
        EXPECT_EQ(device->IdleStepsLeft(), 0u) << "code " << code;
    }
    // Ends the device as the user does (what it keeps is saved) and starts it again.
    void Restart() {
        ASSERT_EQ(device->Exit(), 0);
        device.reset();
        device = std::make_unique<CDeviceScript>();
    }

    std::unique_ptr<CDeviceScript> device = std::make_unique<CDeviceScript>();
};

// The buttons of a value row, added to its row: the right-hand one steps the value up, the left-hand one
// down.
constexpr int VALUE_UP = MENU_RIGHT_BUTTON;
constexpr int VALUE_DOWN = 0;

// The row of the open menu whose title is the text textId; -1 (and a failure) when no row has it.
inline int MenuRowTitled(int textId) {
    for (int row = 0; menutab && row < menuitems; ++row)
        if (menutab->menu_ptr[row].label == textId) return row;
    ADD_FAILURE() << "no row of the open menu is titled \"" << TXT[textId] << "\"";
    return -1;
}

// Whether the value box of a row of the open menu shows text: drawing text there again changes no pixel.
inline bool bMenuRowShows(int row, const std::string& text) {
    if (!menutab || row < 0 || row >= menuitems) return false;
    const plat::CSurface shown = GetScreenSurface();
    DrawKeyValue(menutab->menu_ptr[row].key, text.c_str());
    const plat::CSurface& redrawn = GetScreenSurface();
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (shown.GetPixel(x, y) != redrawn.GetPixel(x, y)) return false;
    return true;
}

}  // namespace testsupport

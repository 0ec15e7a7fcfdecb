// The check list of names as the user touches it: a ticked name's whole key takes the tick colour, in place,
// also when the key is still held down while it is drawn.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/Settings.h"
#include "platform/window_input.h"
#include "runtime/keyqueue.h"
#include "screen/display.h"
#include "screen/page.h"
#include "tests/support/device_script.h"

namespace {

using testsupport::CDeviceScript;

constexpr plat::COLORREF TICKED_GREY = 0xA0A0A0;
// The first name's key: the cell at (5, 146), a face of 80 x 82.
constexpr int CELL_X = 5;
constexpr int CELL_Y = 146;

plat::COLORREF Pixel(int x, int y) {
    return GetScreenSurface().GetPixelColor(x, y);
}

TEST(CheckListDeviceTest, ATouchedNameIsTickedOverItsWholeFaceWithoutMovingWhenReleased) {
    CDeviceScript device;
    const std::vector<std::string> names = {"DRINKS", "FEELINGS"};
    std::vector<char> ticked;
    std::vector<plat::COLORREF> face;
    plat::COLORREF untouched = 0;
    device.AtIdleWaits({
        [&device] {
            // Held down: the handler draws the tick while the key shows its pressed look.
            plat::InjectMouseButton(CELL_X + 40.5, CELL_Y + 40.5, false, true);
            device.Tick();
        },
        [&device] {
            plat::InjectMouseButton(CELL_X + 40.5, CELL_Y + 40.5, false, false);
            device.Tick();
            device.Tick();
        },
        [&] {
            for (const auto& [dx, dy] : {std::pair{6, 6}, {40, 40}, {40, 74}, {72, 74}, {72, 8}})
                face.push_back(Pixel(CELL_X + dx, CELL_Y + dy));
            untouched = Pixel(CELL_X + 88 + 40, CELL_Y + 74);
            PushKeyEvent(CHECK_LIST_OK, 1);
        },
    });
    ASSERT_EQ(SelectNamesFromList("Pick", names, &ticked), 1);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(ticked, (std::vector<char>{1, 0}));
    for (size_t i = 0; i < face.size(); ++i)
        EXPECT_EQ(face[i], TICKED_GREY) << "point " << i;
    EXPECT_EQ(untouched, 0xFFFFFFu) << "the name not ticked stays white";
}

}  // namespace

// What the screen shows after a screen closes: only what is live. Each screen is opened from the starter
// screen and left with Esc (or its Cancel); the key area and the message window must then look exactly as
// before, so no key of a closed screen stays painted over the keys that act.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "runtime/Settings.h"
#include "runtime/fncodes.h"
#include "runtime/function.h"
#include "runtime/keyqueue.h"
#include "runtime/msgtext.h"
#include "screen/display.h"
#include "screen/page.h"
#include "tests/support/device_script.h"

namespace {

using testsupport::CDeviceScript;

// The screen but the status panel (its clock and level bars live on their own).
std::vector<uint32_t> LiveArea() {
    const plat::CSurface& screen = GetScreenSurface();
    std::vector<uint32_t> pixels;
    for (int y = 0; y < screen.GetHeight(); ++y)
        for (int x = 0; x < screen.GetWidth(); ++x)
            if (!(x >= 420 && y >= 69 && y < 139)) pixels.push_back(screen.GetPixel(x, y));
    return pixels;
}

// The rows of the screen that differ from before, as "first..last" for the failure message.
std::string ChangedRows(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after) {
    const plat::CSurface& screen = GetScreenSurface();
    int first = -1, last = -1;
    size_t i = 0;
    for (int y = 0; y < screen.GetHeight(); ++y)
        for (int x = 0; x < screen.GetWidth(); ++x) {
            if (x >= 420 && y >= 69 && y < 139) continue;
            if (i < before.size() && i < after.size() && before[i] != after[i]) {
                if (first < 0) first = y;
                last = y;
            }
            ++i;
        }
    return std::to_string(first) + ".." + std::to_string(last);
}

void RunFunction(CDeviceScript& device, int code) {
    fn_code = uint8_t(code);
    ExecuteFunction(1);
    device.RunUntilIdle();
}

using Steps = std::vector<std::function<void()>>;
const auto Esc = CDeviceScript::PressStep("Escape");
const auto Push = CDeviceScript::PushStep;

struct SScreenCase {
    const char* name;
    int function_code;
    Steps steps;  // the input at the waits that follow, ending with what closes every screen opened
};

TEST(LiveScreenDeviceTest, ClosingAScreenLeavesOnlyTheLiveScreen) {
    const SScreenCase cases[] = {
        {"browse icons", FN_BROWSE_ICONS, {Esc}},
        {"user area menu", 20, {Esc}},
        {"settings menu", 72, {Esc}},
        {"feedback menu", 11, {Esc}},
        {"speech menu", 10, {Esc}},
        {"clock menu", 97, {Esc}},
        {"setup key, a core key", FN_SETUP_KEY, {Push(0x12), Esc, Esc, Esc}},
        {"setup key, an activity row key", FN_SETUP_KEY, {Push(0x01), Esc, Esc, Esc}},
    };
    CDeviceScript device;
    device.RunUntilIdle();
    for (const char* page : {"", "FOOD"}) {
        if (*page) {
            GoToPage(FindPageByName(page), 0);
            device.RunUntilIdle();
        }
        const std::vector<uint32_t> before = LiveArea();
        for (const SScreenCase& c : cases) {
            device.AtIdleWaits(c.steps);
            RunFunction(device, c.function_code);
            EXPECT_EQ(device.IdleStepsLeft(), 0u) << c.name;
            const std::vector<uint32_t> after = LiveArea();
            EXPECT_TRUE(after == before)
                << c.name << " over page '" << page << "': rows " << ChangedRows(before, after) << " differ";
        }
    }
}

}  // namespace

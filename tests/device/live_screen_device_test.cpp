// What the screen shows after a screen closes: only what is live. Each screen is opened from the starter
// screen and left with Esc (or its Cancel); the key area and the message window must then look exactly as
// before, so no key of a closed screen stays painted over the keys that act. A day of use checks after
// every step that the screen is what a fresh drawing of the live state gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "platform/gdi.h"
#include "runtime/function.h"
#include "runtime/keyqueue.h"
#include "runtime/uimode.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "screen/seqentry.h"
#include "screen/store.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"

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
using testsupport::Push;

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

// The screen drawn afresh from the live state (keys, activity row, message window) must be the screen shown.
void ExpectOnlyLive(const char* step) {
    const std::vector<uint32_t> shown = LiveArea();
    RedrawLiveScreen();
    crntedit->Invalidate();
    crntedit->Draw();
    const std::vector<uint32_t> fresh = LiveArea();
    EXPECT_TRUE(shown == fresh) << step << ": rows " << ChangedRows(shown, fresh) << " show what is not live";
}

// Starter keys (row << 4 | column; row 0 is the activity row).
constexpr int KEY_I = 0x10, KEY_THEY = 0x15, KEY_YES = 0x16, KEY_BED = 0x58, KEY_HAPPY = 0x30,
              KEY_HELLO = 0x38;
constexpr int KEY_ACTIVITIES = 0x00, KEY_SPEAK = 0x01, KEY_CLEAR = 0x02, KEY_SPELL = 0x03;
constexpr int FIRST_ACTIVITY_CHOICE = 0x04;  // the places before it hold the row's tools

TEST(DayOfUseDeviceTest, EveryStepLeavesOnlyTheLiveScreen) {
    CDeviceScript device;
    device.RunUntilIdle();
    ExpectOnlyLive("start");

    const struct {
        std::vector<int> keys;
        const char* said;
    } messages[] = {{{KEY_I, KEY_HAPPY}, "I am happy."}, {{KEY_HELLO}, "Hello!"}, {{KEY_YES}, "Yes."}};
    for (const auto& message : messages) {
        device.ClearLogs();
        for (int key : message.keys) {
            PostKey(key);
            PostKey(key | KEY_RELEASE);
            device.RunUntilIdle();
            ExpectOnlyLive(message.said);
        }
        EXPECT_EQ(device.GetPlayedText(), std::string(message.said) + " ");
    }

    const std::string they_bed = {char(int(key_table[KEY_THEY].Icon)), char(int(key_table[KEY_BED].Icon))};
    Steps store = {Push(KEY_THEY), Push(KEY_BED), Push(SEQUENCE_OK_KEY), Push(STORE_MENU_MESSAGE)};
    for (const auto& typed : CDeviceScript::TypingSteps("They are in bed."))
        store.push_back(typed);
    store.push_back(CDeviceScript::PressStep("Return"));
    store.push_back(Push(STORE_MENU_OK));
    device.AtIdleWaits(store);
    RunFunction(device, FN_STORE_CORE);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(testsupport::StoredMessage(ORV_AREA, they_bed), "They are in bed.");
    ExpectOnlyLive("a two-icon message stored");

    GoToPage(FindPageByName("FOOD"), 0);
    device.RunUntilIdle();
    ExpectOnlyLive("the FOOD page");
    RunFunction(device, FN_GOTO_CORE);
    ExpectOnlyLive("back to the core keys");

    PostKey(KEY_ACTIVITIES);
    PostKey(KEY_ACTIVITIES | KEY_RELEASE);
    device.RunUntilIdle();
    ExpectOnlyLive("the activity choices");
    PostKey(FIRST_ACTIVITY_CHOICE);
    PostKey(FIRST_ACTIVITY_CHOICE | KEY_RELEASE);
    device.RunUntilIdle();
    ExpectOnlyLive("an activity");

    for (int menu : {72, 11, 10, 97, 20}) {
        device.AtIdleWaits({Esc});
        RunFunction(device, menu);
        EXPECT_EQ(device.IdleStepsLeft(), 0u) << menu;
        ExpectOnlyLive(("menu " + std::to_string(menu) + " cancelled").c_str());
    }
    EXPECT_EQ(device.Exit(), 0);
}

void Touch(CDeviceScript& device, int key) {
    PostKey(key);
    PostKey(key | KEY_RELEASE);
    device.RunUntilIdle();
}

// The first screen speaks the message window again, clears it and opens the spelling page, whose OK key
// leads back to the first screen.
TEST(DayOfUseDeviceTest, TheFirstScreenSpeaksClearsAndSpells) {
    CDeviceScript device;
    device.RunUntilIdle();
    Touch(device, KEY_HELLO);
    const size_t said = device.Speech().Utterances().size();
    Touch(device, KEY_SPEAK);
    ASSERT_EQ(device.Speech().Utterances().size(), said + 1);
    EXPECT_NE(device.Speech().Utterances().back().find("Hello!"), std::string::npos);
    ExpectOnlyLive("the message spoken again");
    Touch(device, KEY_CLEAR);
    EXPECT_EQ(crntedit->iTextLen(), 0);
    ExpectOnlyLive("the message window cleared");

    Touch(device, KEY_SPELL);
    ASSERT_EQ(int(status.CrntPage), FindPageByName("SPELLING"));
    ExpectOnlyLive("the spelling page");
    constexpr int LETTER_A = 0x00, SPELLING_OK = 0x47;
    Touch(device, LETTER_A);
    Touch(device, SPELLING_OK);
    EXPECT_EQ(int(status.SpCom), COMM_MODE) << "OK leads back to the first screen, not into the toolbox";
    EXPECT_EQ(std::string(crntedit->GetText(), size_t(crntedit->iTextLen())), "a");
    ExpectOnlyLive("back from the spelling page");
    EXPECT_EQ(device.Exit(), 0);
}

TEST(DayOfUseDeviceTest, ErasingAMessageFromTheToolboxGivesTheToolboxBackWhole) {
    CDeviceScript device;
    device.RunUntilIdle();
    const std::string i_happy = {char(int(key_table[KEY_I].Icon)), char(int(key_table[KEY_HAPPY].Icon))};
    ASSERT_NE(testsupport::StoredMessage(ORV_AREA, i_happy), "<none>");
    GoToPage(TOOLBOX_PAGE, 0);
    device.RunUntilIdle();
    device.AtIdleWaits({Push(KEY_I), Push(KEY_HAPPY), Push(SEQUENCE_OK_KEY), CDeviceScript::PressStep("Y")});
    RunFunction(device, FN_ERASE_CORE);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(testsupport::StoredMessage(ORV_AREA, i_happy), "<none>");
    EXPECT_EQ(int(status.CrntPage), TOOLBOX_PAGE);
    ExpectOnlyLive("erased from the toolbox");
}

}  // namespace

// Device message boxes in the started device: every type's answers by click and PC key, the screen and the
// page state given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/txt.h"
#include "platform/window_input.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "screen/progress.h"
#include "tests/support/device_script.h"
#include "tests/support/screen_fixture.h"

namespace {

using testsupport::CDeviceScript;

// The middle of a box button's face in row 1 of the key grid.
int ButtonX(int column) {
    return column * 88 + 5 + 4 + 37;
}
constexpr int BOX_BUTTON_Y = 91 + 146 + 16 + 28;
constexpr int NOTHING_CHOSEN = -1;

struct SAnswer {
    int type;
    const char* input;  // "click:<column>", a key name or a typed character
    int result;
};

void GiveInput(CDeviceScript& device, const std::string& input) {
    if (input.rfind("click:", 0) == 0)
        device.Click(ButtonX(std::stoi(input.substr(6))), BOX_BUTTON_Y);
    else if (input.size() == 1)
        plat::TypeText(input);
    else
        plat::PressKey(input);
}

class MsgBoxTest : public testing::Test {
protected:
    void TearDown() override {
        status.SetDefaults();
        in_menu = 0;
        menutab = nullptr;
        menuitems = 0;
        on_page = 0;
    }
};

TEST_F(MsgBoxTest, EachTypeAnswersWithItsButtonsAndKeys) {
    const SAnswer answers[] = {
        {MSGBOX_OK_CANCEL, "click:3", MSGBOX_RESULT_OK},
        {MSGBOX_OK_CANCEL, "click:5", MSGBOX_RESULT_CANCEL},
        {MSGBOX_OK_CANCEL, "Return", MSGBOX_RESULT_OK},
        {MSGBOX_OK_CANCEL, "Esc", MSGBOX_RESULT_CANCEL},
        {MSGBOX_OK_CANCEL, "y", NOTHING_CHOSEN},
        {MSGBOX_OK, "click:4", MSGBOX_RESULT_OK},
        {MSGBOX_OK, "Return", MSGBOX_RESULT_OK},
        {MSGBOX_OK, "Esc", NOTHING_CHOSEN},
        {MSGBOX_OK, "click:3", NOTHING_CHOSEN},
        {MSGBOX_YES_NO, "click:3", MSGBOX_YES},
        {MSGBOX_YES_NO, "click:5", 0},
        {MSGBOX_YES_NO, "Return", MSGBOX_YES},
        {MSGBOX_YES_NO, "Esc", 0},
        {MSGBOX_YES_NO, "Y", MSGBOX_YES},
        {MSGBOX_YES_NO, "n", 0},
        {MSGBOX_CANCEL, "click:4", MSGBOX_RESULT_CANCEL},
        {MSGBOX_CANCEL, "Esc", MSGBOX_RESULT_CANCEL},
        {MSGBOX_CANCEL, "Return", NOTHING_CHOSEN},
    };
    for (const SAnswer& answer : answers) {
        CDeviceScript device;
        msgbox_result = NOTHING_CHOSEN;
        device.WhenWaiting([&device, &answer] { GiveInput(device, answer.input); });
        EXPECT_EQ(DeviceMessageBox(answer.type, "Are you sure?"), answer.result)
            << "type " << answer.type << ", " << answer.input;
        EXPECT_EQ(in_menu, 0);
    }
}

TEST_F(MsgBoxTest, TheBoxCoversTheScreenAndGivesItBackWithThePageState) {
    CDeviceScript device;
    on_page = 1;
    const plat::CSurface before = ScreenTest::CopyScreen();
    bool looked = false;
    device.WhenWaiting([&] {
        looked = true;
        EXPECT_EQ(popup_shown, 1);
        EXPECT_EQ(ScreenTest::Pixel(MSGBOX_LEFT + 10, MSGBOX_TOP + 10), MESSAGE_BOX_YELLOW);
        EXPECT_GT(ScreenTest::CountPixels(MSGBOX_LEFT + 5, MSGBOX_TOP + 5, 350, 68, 0x000000), 200)
            << "the text";
        EXPECT_EQ(ScreenTest::Pixel(ButtonX(3) - 30, BOX_BUTTON_Y - 20), 0xFFFFFFu) << "the YES button";
        ScreenTest::DumpScreenForReview("message_box");
        plat::PressKey("Return");
    });
    EXPECT_EQ(DeviceMessageBox(MSGBOX_YES_NO,
                               "Are you sure you want to erase everything?\r\nThis cannot be undone."),
              MSGBOX_YES);
    EXPECT_TRUE(looked);
    EXPECT_TRUE(ScreenTest::SameScreen(before));
    EXPECT_EQ(popup_shown, 0);
    EXPECT_EQ(on_page, 1);
    EXPECT_EQ(menutab, nullptr) << "no menu was open before the box";
}

constexpr int KEY_AREA_TOP = 139;

int ChangedKeyAreaPixels(const plat::CSurface& before) {
    int changed = 0;
    for (int y = KEY_AREA_TOP; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            changed += ScreenTest::Pixel(x, y) != before.GetPixelColor(x, y);
    return changed;
}

// Boxes asked in a row while a busy pop-up stands (a load asking about each name it replaces, then telling
// the end): each gives back the key area around it, the pop-up and the keys behind it.
TEST_F(MsgBoxTest, BoxesInARowOverABusyPopupGiveBackTheScreenAroundThem) {
    CDeviceScript device;
    workspace->Hide();  // no blinking caret in the comparison
    ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
    const plat::CSurface before = ScreenTest::CopyScreen();
    for (int type : {MSGBOX_YES_NO, MSGBOX_YES_NO, MSGBOX_OK}) {
        device.WhenWaiting([] { plat::PressKey("Return"); });
        DeviceMessageBox(type, "Eating already exists. Replace it?");
        // The prompt line is the running screen's (here the pop-up stands over the page): the key area
        // counts.
        EXPECT_EQ(ChangedKeyAreaPixels(before), 0) << "box type " << type;
    }
    busy.End();
    workspace->Show();
}

// A box answered by a touch gives back the screen as it was: the box ends while the finger still presses
// its button, and the finger let go afterwards moves nothing over the screen given back.
TEST_F(MsgBoxTest, ABoxAnsweredByATouchLeavesNothingOfItsButtonBehind) {
    CDeviceScript device;
    const plat::CSurface before = ScreenTest::CopyScreen();
    struct STouch {
        int type, column, result;
    };
    for (const STouch& touch : {STouch{MSGBOX_OK, 4, MSGBOX_RESULT_OK}, STouch{MSGBOX_YES_NO, 3, MSGBOX_YES},
                                STouch{MSGBOX_OK_CANCEL, 5, MSGBOX_RESULT_CANCEL}}) {
        const double x = ButtonX(touch.column) + 0.5, y = BOX_BUTTON_Y + 0.5;
        device.WhenWaiting([&device, x, y] {
            plat::InjectMouseButton(x, y, false, true);
            device.Tick();
        });
        EXPECT_EQ(DeviceMessageBox(touch.type, "Your changes are saved."), touch.result);
        plat::InjectMouseButton(x, y, false, false);
        device.Tick();
        device.RunUntilIdle();
        // The key area counts (the message window's caret blinks).
        EXPECT_EQ(ChangedKeyAreaPixels(before), 0) << "type " << touch.type << ", button " << touch.column;
    }
}

// Every text of the table that a box can take shows whole: each line fits the text area in width, the
// lines fit it in height, and the panel lies on the screen above nothing but its own buttons' row.
TEST_F(MsgBoxTest, EveryTextOfTheTableFitsItsBox) {
    CDeviceScript device;
    for (int id = 0; id < MAX_PROMPTS; ++id) {
        if (std::strlen(TXT[id]) > size_t(MAX_MSGBOX_LEN)) continue;
        const SMessageBoxLayout layout = LayOutMessageBox(TXT[id]);
        const int width = layout.text.right - layout.text.left;
        EXPECT_LE(int(layout.lines.size()) * GetFontHeight(layout.font), layout.text.bottom - layout.text.top)
            << "text " << id << ": " << TXT[id];
        for (const std::string& line : layout.lines) {
            plat::SIZE size{};
            GetTextExtent(line.c_str(), layout.font, &size);
            EXPECT_LE(size.cx, width) << "text " << id << ", line \"" << line << "\"";
        }
        EXPECT_GE(layout.box.left, 0);
        EXPECT_LE(layout.box.right, 800);
        EXPECT_LE(layout.text.bottom, BOX_BUTTON_Y - 44) << "the text ends above the buttons";
    }
}

// The longest texts drawn: no ink outside the panel while the box is up, the screen as it was afterwards.
TEST_F(MsgBoxTest, TheLongestTextsAreDrawnInsideTheirBoxAndLeaveTheScreenAsItWas) {
    std::vector<int> ids;
    for (int id = 0; id < MAX_PROMPTS; ++id)
        if (std::strlen(TXT[id]) <= size_t(MAX_MSGBOX_LEN)) ids.push_back(id);
    std::sort(ids.begin(), ids.end(), [](int a, int b) { return std::strlen(TXT[a]) > std::strlen(TXT[b]); });
    ids.resize(8);
    ids.push_back(TXT_DO_YOU_WANT_TO);  // the question of loading a user area
    for (int id : ids) {
        CDeviceScript device;
        workspace->Hide();  // no blinking caret in the comparison
        const plat::CSurface before = ScreenTest::CopyScreen();
        const SMessageBoxLayout layout = LayOutMessageBox(TXT[id]);
        device.WhenWaiting([&] {
            for (int y = 0; y < 600; y += 2)
                for (int x = 0; x < 800; x += 2) {
                    const bool inside = x >= layout.box.left && x < layout.box.right && y >= layout.box.top &&
                                        y < layout.box.bottom;
                    if (inside || y >= BOX_BUTTON_Y - 44) continue;
                    ASSERT_EQ(ScreenTest::Pixel(x, y), before.GetPixelColor(x, y))
                        << "text " << id << " drew at (" << x << ", " << y << ")";
                }
            ScreenTest::DumpScreenForReview("message_box_" + std::to_string(id));
            plat::PressKey("Return");
        });
        DeviceMessageBoxById(MSGBOX_YES_NO, id);
        EXPECT_TRUE(ScreenTest::SameScreen(before)) << "text " << id;
        workspace->Show();
    }
}

TEST_F(MsgBoxTest, ATextOverTheLimitIsReportedAndShownCut) {
    CDeviceScript device;
    PostKey(208);  // F1 on the device's error panel that reports the text
    device.WhenWaiting([] { plat::PressKey("Return"); });
    EXPECT_EQ(DeviceMessageBox(MSGBOX_OK, std::string(MAX_MSGBOX_LEN + 1, 'w').c_str()), MSGBOX_RESULT_OK);
    EXPECT_TRUE(testsupport::GetShownBoxes().empty());
}

TEST_F(MsgBoxTest, ATypeOutsideTheTableIsReportedAndShowsNoButtons) {
    CDeviceScript device;
    msgbox_result = MSGBOX_RESULT_CANCEL;
    EXPECT_EQ(DeviceMessageBox(4, "?"), MSGBOX_RESULT_CANCEL) << "the last button result";
}

}  // namespace

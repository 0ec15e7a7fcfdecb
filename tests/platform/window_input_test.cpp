// The main window turns clicks, keys, typed text, menu choices and the close box into window messages.
#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <vector>

#include "platform/gdi.h"

#include "platform/menubar.h"
#include "platform/msgpump.h"
#include "platform/window.h"
#include "platform/window_input.h"

namespace {

// Shared by every window test here: RecordingProc appends messages in the order they are
// delivered, and the tests read them by index. A test that acts more than once clears the list
// between steps, otherwise the indexes would still point at the earlier step's messages.
std::vector<plat::SWindowMessage> received;

// Activation is dropped as well as moves, because a focus change would shift the indexes and break
// the exact counts the tests assert. The answer is 0 for every message, so no test depends on the
// procedure acting on one.
intptr_t RecordingProc(unsigned message, uintptr_t wParam, intptr_t lParam) {
    // Moves are left out: the desktop may report some of its own.
    if (message != plat::WM_MOUSEMOVE && message != plat::WM_ACTIVATE)
        received.push_back({message, wParam, lParam});
    return 0;
}

// The surface is returned by value and belongs to the test. The window is only given its address,
// so the test must detach it with SetScreenSurface(nullptr, ...) before it goes out of scope.
plat::CSurface ScreenFilledWith(plat::COLORREF colour) {
    plat::CSurface surface(plat::SCREEN_WIDTH_PX, plat::SCREEN_HEIGHT_PX, plat::EPixelFormat::RGB_32);
    for (int y = 0; y < plat::SCREEN_HEIGHT_PX; ++y)
        for (int x = 0; x < plat::SCREEN_WIDTH_PX; ++x)
            surface.SetPixel(x, y, colour);
    return surface;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        received.clear();
        plat::ResetMessagePump();
        plat::SetWindowProc(RecordingProc);
        // The two item ids are the ones the menu tests choose, gray and rename. There is a single
        // top-level menu, so index 0 is valid for EnableTopMenu and index 1 is not.
        plat::SetMenuBar({plat::SMenuEntry::Submenu(
            "&File", {plat::SMenuEntry::Item(32700, "&New...\tCtrl+N"), plat::SMenuEntry::Separator(),
                      plat::SMenuEntry::Item(40001, "E&xit")})});
        plat::SMainWindowSetup setup;
        setup.title = "ZEPH";
        // Without this the zoom could depend on the monitor the tests run on. Tests that need a
        // zoom set it themselves.
        setup.auto_zoom = false;
        // If the window cannot be created, the fatal failure makes gtest skip the test body, while
        // TearDown still runs.
        ASSERT_TRUE(plat::CreateMainWindow(setup));
        // Messages caused by creating the window are delivered here and then thrown away, so each
        // test starts with an empty list.
        plat::PumpMessages(0);
        received.clear();
    }

    // Zoom, menu bar, accelerators and pump state live outside the fixture object, so whatever a
    // test changed has to be put back here or it would reach the next test.
    void TearDown() override {
        plat::DestroyMainWindow();
        plat::SetWindowZoom(1);
        plat::SetMenuBar({});
        plat::SetAcceleratorTable({});
        plat::ResetMessagePump();
    }

    // Posted messages reach RecordingProc only through the pump. The rounds do not wait, so a test
    // can also use them to show that nothing was posted.
    static void PumpPosted() {
        for (int i = 0; i < 5; ++i)
            plat::PumpMessages(0);
    }
};

TEST_F(MainWindowTest, ClickGivesTheDevicePixelAtEveryZoom) {
    for (int zoom : {1, 2}) {
        plat::SetWindowZoom(zoom);
        received.clear();
        ASSERT_TRUE(plat::ClickScreenAt(799, 0));
        ASSERT_TRUE(plat::ClickScreenAt(123, 456));
        // Two clicks give a press and a release each: indexes 0 and 1 belong to (799, 0), 2 and 3
        // to (123, 456). The expected coordinates are the same at zoom 1 and 2, since messages
        // carry device pixels.
        ASSERT_EQ(received.size(), 4u) << "zoom " << zoom;
        EXPECT_EQ(received[0].message, plat::WM_LBUTTONDOWN);
        EXPECT_EQ(received[0].wParam, plat::MK_LBUTTON);
        EXPECT_EQ(plat::GetMessageX(received[0].lParam), 799);
        EXPECT_EQ(plat::GetMessageY(received[0].lParam), 0);
        EXPECT_EQ(received[1].message, plat::WM_LBUTTONUP);
        // wParam holds the buttons still down, so the release reports none where the press
        // reported MK_LBUTTON.
        EXPECT_EQ(received[1].wParam, 0u);
        EXPECT_EQ(plat::GetMessageX(received[3].lParam), 123);
        EXPECT_EQ(plat::GetMessageY(received[3].lParam), 456);
    }
    // Every window pixel of a device pixel's 2 x 2 block reports that device pixel.
    plat::SetWindowZoom(2);
    received.clear();
    // Window coordinates are divided by the zoom and rounded down: 201.9 / 2 = 100.95 gives 100
    // and 101.0 / 2 = 50.5 gives 50. In the next call 202.0 / 2 is exactly 101, the first position
    // of the next block, while 100.9 / 2 = 50.45 stays in row 50.
    plat::InjectMouseButton(201.9, 101.0, false, true);
    plat::InjectMouseButton(202.0, 100.9, true, false);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(plat::GetMessageX(received[0].lParam), 100);
    EXPECT_EQ(plat::GetMessageY(received[0].lParam), 50);
    EXPECT_EQ(received[1].message, plat::WM_RBUTTONUP);
    EXPECT_EQ(plat::GetMessageX(received[1].lParam), 101);
    EXPECT_EQ(plat::GetMessageY(received[1].lParam), 50);
}

TEST_F(MainWindowTest, KeysGiveVirtualKeysScanCodesAndCharacters) {
    struct SCase {
        const char* name;
        unsigned virtual_key;
        unsigned scan_code;
        // Arrow keys and Del share their scan codes with the numeric keypad, so this flag is what
        // tells the two groups apart.
        bool extended;
        int character;  // WM_CHAR after the key down, 0 for none
    };
    // "a" and "Shift+A" have the same virtual key and scan code and differ only in the character.
    // Backspace, Return and Esc give the control characters 8, 13 and 27, whereas function and
    // arrow keys give no character at all.
    const SCase cases[] = {
        {"a", 'A', 0x1E, false, 'a'},
        {"Shift+A", 'A', 0x1E, false, 'A'},
        {"1", '1', 0x02, false, '1'},
        {"Space", plat::VK_SPACE, 0x39, false, ' '},
        {"Backspace", plat::VK_BACK, 0x0E, false, 8},
        {"Return", plat::VK_RETURN, 0x1C, false, 13},
        {"Esc", plat::VK_ESCAPE, 0x01, false, 27},
        {"F1", plat::VK_F1, 0x3B, false, 0},
        {"F7", plat::VK_F7, 0x41, false, 0},
        {"F12", plat::VK_F12, 0x58, false, 0},
        {"Left", plat::VK_LEFT, 0x4B, true, 0},
        {"Up", plat::VK_UP, 0x48, true, 0},
        {"Del", plat::VK_DELETE, 0x53, true, 0},
    };
    for (const SCase& c : cases) {
        received.clear();
        ASSERT_TRUE(plat::PressKey(c.name)) << c.name;
        // With a character the order is down, character, up; without one it is down, up. Shift
        // adds no message of its own, so "Shift+A" also gives three.
        const size_t expected = c.character != 0 ? 3 : 2;
        ASSERT_EQ(received.size(), expected) << c.name;
        EXPECT_EQ(received[0].message, plat::WM_KEYDOWN) << c.name;
        EXPECT_EQ(received[0].wParam, c.virtual_key) << c.name;
        EXPECT_EQ(plat::GetKeyScanCode(received[0].lParam), c.scan_code) << c.name;
        EXPECT_EQ((received[0].lParam & plat::KF_EXTENDED) != 0, c.extended) << c.name;
        if (c.character != 0) {
            EXPECT_EQ(received[1].message, plat::WM_CHAR) << c.name;
            EXPECT_EQ(received[1].wParam, uintptr_t(c.character)) << c.name;
        }
        // The release is at index 1 or 2 depending on the character, hence back() instead of a
        // fixed index.
        EXPECT_EQ(received.back().message, plat::WM_KEYUP) << c.name;
        EXPECT_EQ(received.back().wParam, c.virtual_key) << c.name;
        EXPECT_NE(received.back().lParam & plat::KF_UP, 0) << c.name;
    }
}

TEST_F(MainWindowTest, AltCombinationsAreSystemKeysUnlessAnAcceleratorTakesThem) {
    ASSERT_TRUE(plat::PressKey("Alt+2"));
    // Only the first two messages matter here, so the number that follows them is left open.
    ASSERT_GE(received.size(), 2u);
    EXPECT_EQ(received[0].message, plat::WM_SYSKEYDOWN);
    EXPECT_EQ(received[0].wParam, unsigned('2'));
    EXPECT_NE(received[0].lParam & plat::KF_ALTDOWN, 0);
    EXPECT_EQ(received[1].message, plat::WM_SYSCHAR);

    // Each entry is a key, its modifiers and the command to send. The table is set only now, so
    // that Alt+2 above was handled with no accelerators present.
    plat::SetAcceleratorTable({{'1', plat::ACCEL_ALT, 40004},
                               {plat::VK_F4, 0, 40003},
                               {'Q', plat::ACCEL_CONTROL | plat::ACCEL_SHIFT, 32776}});
    for (const char* name : {"Alt+1", "F4", "Ctrl+Shift+Q"}) {
        received.clear();
        ASSERT_TRUE(plat::KeyDown(name));
        // The command replaces the key: neither a key-down nor a character message may come with
        // it.
        ASSERT_EQ(received.size(), 1u) << name;
        EXPECT_EQ(received[0].message, plat::WM_COMMAND) << name;
        // A high word of 1 marks a command from an accelerator. A menu choice leaves it 0, which
        // is why the menu test can compare the whole wParam with the id.
        EXPECT_EQ(plat::GetHighWord(received[0].wParam), 1u) << name;
    }
    // The list still holds the last round of the loop, Ctrl+Shift+Q.
    EXPECT_EQ(plat::GetLowWord(received[0].wParam), 32776u);
    // Other modifiers do not match.
    received.clear();
    // Shift is missing, and modifiers must match exactly, so the key arrives as an ordinary key
    // down.
    plat::KeyDown("Ctrl+Q");
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received[0].message, plat::WM_KEYDOWN);
}

TEST_F(MainWindowTest, TypedTextArrivesAsWindows1252Characters) {
    // The UTF-8 input is decoded and each character converted: C3 A9 becomes 0xE9, E2 82 AC
    // becomes 0x80, and E4 B8 AD, which Windows-1252 lacks, is skipped. Four characters therefore
    // give three messages, and the call still succeeds.
    ASSERT_TRUE(plat::TypeText("h\xC3\xA9\xE2\x82\xAC\xE4\xB8\xAD"));  // "hé€" and a character with no code
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].wParam, unsigned('h'));
    EXPECT_EQ(received[1].wParam, 0xE9u);
    EXPECT_EQ(received[2].wParam, 0x80u);
    for (const plat::SWindowMessage& m : received)
        EXPECT_EQ(m.message, plat::WM_CHAR);
}

TEST_F(MainWindowTest, MenuChoicesPostTheirCommandUnlessGrayed) {
    EXPECT_TRUE(plat::ChooseMenuItem(40001));
    PumpPosted();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, plat::WM_COMMAND);
    EXPECT_EQ(received[0].wParam, 40001u);

    received.clear();
    EXPECT_TRUE(plat::EnableMenuItem(40001, false));
    EXPECT_FALSE(plat::IsMenuItemEnabled(40001));
    // A grayed item and an unknown id are both refused by the return value. The pumping below then
    // shows that no command was queued either.
    EXPECT_FALSE(plat::ChooseMenuItem(40001));
    EXPECT_FALSE(plat::ChooseMenuItem(12345));
    EXPECT_FALSE(plat::EnableMenuItem(12345, false));
    PumpPosted();
    EXPECT_TRUE(received.empty());

    // Menu text is kept byte for byte, including the ampersand, the tab and the single byte 0xE9,
    // which is not valid UTF-8 on its own.
    EXPECT_TRUE(plat::SetMenuItemText(32700, "User Key &1\tHallo \xE9"));
    EXPECT_EQ(plat::GetMenuItemText(32700), "User Key &1\tHallo \xE9");
    EXPECT_TRUE(plat::CheckMenuItem(32700, true));
    EXPECT_TRUE(plat::IsMenuItemChecked(32700));
}

TEST_F(MainWindowTest, PopupMenusAnswerTheChoiceWithoutAnyCommand) {
    const std::vector<plat::SMenuEntry> items = {plat::SMenuEntry::Item(32793, "Setup"),
                                                 plat::SMenuEntry::Item(32794, "Cut", true)};
    // Headless and unanswered: no choice, and no wait.
    EXPECT_EQ(plat::TrackPopupMenu(items, 10, 200), 0);
    // The hook stands in for the user. It returns the first id only if both items and the position
    // arrived unchanged; otherwise the -1 would fail the comparison with 32793.
    plat::SetPopupMenuHook([](const std::vector<plat::SMenuEntry>& shown, int x, int y) {
        return shown.size() == 2 && x == 10 && y == 200 ? shown[0].id : -1;
    });
    EXPECT_EQ(plat::TrackPopupMenu(items, 10, 200, "Verdana", 13), 32793);
    // TearDown does not remove the hook, so it is removed here.
    plat::SetPopupMenuHook({});
    PumpPosted();
    EXPECT_TRUE(received.empty());
}

TEST_F(MainWindowTest, MenuBarHidesAroundAFixedScreen) {
    int x = 0;
    int y = 0;
    ASSERT_TRUE(plat::GetMainWindowPosition(&x, &y));
    plat::ShowMenuBar(false);
    EXPECT_FALSE(plat::IsMenuBarShown());
    // Clicks keep their device pixels with the bar gone.
    ASSERT_TRUE(plat::ClickScreenAt(10, 20));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(plat::GetMessageY(received[0].lParam), 20);
    plat::ShowMenuBar(true);
    EXPECT_TRUE(plat::IsMenuBarShown());
    // The menu stays disabled at the end of the test; TearDown replaces the whole menu bar.
    EXPECT_TRUE(plat::EnableTopMenu(0, false));
    EXPECT_FALSE(plat::EnableTopMenu(1, false));
}

TEST_F(MainWindowTest, CloseBoxAsksTheDevice) {
    ASSERT_TRUE(plat::ClickCloseBox());
    PumpPosted();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].message, plat::WM_CLOSE);
    // The close box only sends WM_CLOSE. The window stays until the program destroys it, and
    // RecordingProc does not.
    EXPECT_TRUE(plat::HasMainWindow());
}

TEST_F(MainWindowTest, ShowsTheSurfaceAndRepaintsPixelsChangedOnOtherThreads) {
    constexpr plat::COLORREF RED = plat::MakeRgb(255, 0, 0);
    constexpr plat::COLORREF BLUE = plat::MakeRgb(0, 0, 255);
    plat::CSurface surface = ScreenFilledWith(RED);
    plat::SetWindowZoom(2);
    plat::SetScreenSurface(&surface, nullptr, nullptr);
    // Starts as black, which is neither of the colours waited for, so a failed read cannot pass as
    // a match.
    uint32_t shown = 0;
    // Painting happens while messages are pumped and may take several rounds. The loop stops at
    // the first match and gives up after 20 waits of 10 ms.
    for (int i = 0; i < 20 && !(plat::ReadShownPixel(799, 599, &shown) && shown == RED); ++i)
        plat::PumpMessages(10);
    ASSERT_EQ(shown, RED);

    // One changed pixel, marked from another thread.
    std::thread painter([&surface] {
        // The pixel is written before its rectangle is marked, so a repaint caused by the mark
        // finds the new colour.
        surface.SetPixel(100, 50, BLUE);
        plat::InvalidateScreenRect(100, 50, 1, 1);
    });
    // Joining first means the painter has finished with the surface before this thread pumps and
    // repaints.
    painter.join();
    for (int i = 0; i < 20 && !(plat::ReadShownPixel(100, 50, &shown) && shown == BLUE); ++i)
        plat::PumpMessages(10);
    EXPECT_EQ(shown, BLUE);
    // At zoom 2 the changed pixel covers a 2 x 2 block in the window, and its neighbour must not
    // be touched by it.
    ASSERT_TRUE(plat::ReadShownPixel(101, 50, &shown));
    EXPECT_EQ(shown, RED);
    plat::SetScreenSurface(nullptr, nullptr, nullptr);
}

// The pointer is drawn over the surface where the window shows it: moved or taken away, the screen shows
// the surface's own pixels again, and the surface itself never holds it.
TEST_F(MainWindowTest, ThePointerIsDrawnOverTheScreenAndLeavesNothingBehind) {
    constexpr plat::COLORREF GREY = plat::MakeRgb(221, 221, 221);
    constexpr plat::COLORREF GREEN = plat::MakeRgb(0, 204, 0);
    plat::CSurface surface = ScreenFilledWith(GREY);
    plat::SetScreenSurface(&surface, nullptr, nullptr);
    // Pumps until the pixel has the expected colour, and otherwise returns the last colour read so
    // that the failure shows it. A pixel that already matches returns at once, so a check for an
    // unchanged pixel proves something only after another check has seen the pointer drawn.
    const auto shown_at = [](int x, int y, plat::COLORREF expected) {
        uint32_t shown = 0;
        for (int i = 0; i < 20 && !(plat::ReadShownPixel(x, y, &shown) && shown == expected); ++i)
            plat::PumpMessages(10);
        return shown;
    };
    ASSERT_EQ(shown_at(210, 120, GREY), GREY);

    plat::SScreenPointer pointer;
    pointer.shown = true;
    pointer.x = 200;
    pointer.y = 100;
    pointer.colour = GREEN;
    plat::SetScreenPointer(pointer);
    EXPECT_EQ(shown_at(204, 116, GREEN), GREEN);              // inside the arrow
    EXPECT_EQ(shown_at(200, 100, plat::BLACK), plat::BLACK);  // its tip, on the outline
    EXPECT_EQ(shown_at(225, 100, GREY), GREY);                // right of its slanted edge
    EXPECT_EQ(surface.GetPixel(204, 116), GREY);

    // Changing the local copy does nothing until SetScreenPointer is called again. The inner test
    // point keeps its offset of (4, 16) from the tip: (204, 116) becomes (404, 316).
    pointer.x = 400;
    pointer.y = 300;
    plat::SetScreenPointer(pointer);
    EXPECT_EQ(shown_at(404, 316, GREEN), GREEN);
    EXPECT_EQ(shown_at(204, 116, GREY), GREY);
    EXPECT_EQ(shown_at(200, 100, GREY), GREY);

    pointer.shown = false;
    plat::SetScreenPointer(pointer);
    EXPECT_EQ(shown_at(404, 316, GREY), GREY);
    plat::SetScreenSurface(nullptr, nullptr, nullptr);
}

TEST_F(MainWindowTest, EndOfTheSessionAsksTheDeviceToSave) {
    // The default action of SIGHUP ends the process, so getting past this line already shows that
    // the signal is handled. The messages themselves arrive later, through the pump.
    ASSERT_EQ(raise(SIGHUP), 0);  // as the session does when it ends
    for (int i = 0; i < 50 && received.size() < 2; ++i)
        plat::PumpMessages(20);
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].message, plat::WM_QUERYENDSESSION);
    EXPECT_EQ(received[1].message, plat::WM_ENDSESSION);
    // wParam 1 says the session really ends. It follows even though RecordingProc answered the
    // query with 0.
    EXPECT_EQ(received[1].wParam, 1u);
}

TEST(WindowPlacementTest, SavedPositionRule) {
    struct SCase {
        int x, y;
        bool usable;
    };
    // Pairs on either side of each limit for a 1024 x 768 screen at (0, 0): x may run from -800 to
    // 1024 and y from 41 to 768, both ends included.
    const SCase cases[] = {
        {100, 41, true},  {100, 40, false},  {1024, 300, true}, {1025, 300, false},
        {300, 768, true}, {300, 769, false}, {-800, 300, true}, {-801, 300, false},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(plat::IsSavedPositionUsable(c.x, c.y, 0, 0, 1024, 768), c.usable) << c.x << "," << c.y;
    // A second screen to the right.
    EXPECT_TRUE(plat::IsSavedPositionUsable(1500, 100, 1024, 0, 1920, 1080));
    // The limits move with the screen's origin: with its top at 80 the smallest usable y is 80 +
    // 41 = 121, so 100 is too high up.
    EXPECT_FALSE(plat::IsSavedPositionUsable(1500, 100, 1024, 80, 1920, 1080));
}

TEST(WindowPlacementTest, AutoZoomOnlyWhereTheDesktopDoesNotScale) {
    EXPECT_EQ(plat::ChooseAutoZoom(96, 1.0, 1920, 1080), 1);
    // The zoom is the density over 96, here 192 / 96 = 2, and the 1600 x 1200 window fits.
    EXPECT_EQ(plat::ChooseAutoZoom(192, 1.0, 3840, 2160), 2);
    EXPECT_EQ(plat::ChooseAutoZoom(192, 2.0, 1920, 1080), 1);   // the desktop scales by itself
    // 288 / 96 = 3 does not fit, and the result is then 1; zoom 2 is not tried, although 1600 x
    // 1200 would fit this screen.
    EXPECT_EQ(plat::ChooseAutoZoom(288, 1.0, 1920, 1200), 1);   // 2400 x 1800 would not fit
    EXPECT_EQ(plat::ChooseAutoZoom(0, 1.0, 3840, 2160), 1);     // unknown density
    EXPECT_EQ(plat::ChooseAutoZoom(5000, 1.0, 3840, 2160), 1);  // a monitor that reports no size
}

}  // namespace

// The screen tests' fixture: default settings, the built-in content in the data folder, a fresh display,
// and pixel probes on the screen image.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "base/Settings.h"
#include "base/timers.h"
#include "platform/gdi.h"
#include "platform/image.h"
#include "screen/display.h"
#include "screen/icon.h"
#include "screen/keygrid.h"
#include "tests/support/testsupport.h"

class ScreenTest : public ::testing::Test {
public:
    void SetUp() override {
        status.SetDefaults();
        ResetTimers();
        testsupport::CopyBuiltInContent();
        icon_store.Reset();
        DeleteDisplayObjects();
        InitDisplay();
        FillScreenRect(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1, 0x000000);
    }
    void TearDown() override { DeleteDisplayObjects(); }

    static plat::COLORREF Pixel(int x, int y) { return GetScreenSurface().GetPixelColor(x, y); }
    // The number of pixels of colour in (x, y, width, height).
    static int CountPixels(int x, int y, int width, int height, plat::COLORREF colour) {
        int count = 0;
        for (int row = y; row < y + height; ++row)
            for (int column = x; column < x + width; ++column)
                count += Pixel(column, row) == colour ? 1 : 0;
        return count;
    }
    // With ZEPH_SCREEN_DUMP_DIR set, saves the screen there as <name>.png for a look by eye.
    static void DumpScreenForReview(const std::string& name) {
        const char* folder = std::getenv("ZEPH_SCREEN_DUMP_DIR");
        if (!folder || !*folder) return;
        std::string error;
        EXPECT_TRUE(SaveScreenDump(std::string(folder) + "/" + name + ".png", &error)) << error;
    }
    // Compares an area of the screen with the golden picture tests/screen/data/golden/<name>.png, pixel by
    // pixel. A difference fails the test and leaves the area as drawn in the temporary folder; with
    // ZEPH_UPDATE_GOLDEN set the golden picture is written anew from the screen instead.
    static void ExpectAreaMatchesGolden(const std::string& name, int left, int top, int width, int height) {
        plat::CSurface drawn(width, height, plat::EPixelFormat::RGB_32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                drawn.SetPixel(x, y, GetScreenSurface().GetPixelColor(left + x, top + y));
        const std::string golden_path =
            std::string(ZEPH_SOURCE_DIR) + "/tests/screen/data/golden/" + name + ".png";
        std::string error;
        if (std::getenv("ZEPH_UPDATE_GOLDEN")) {
            EXPECT_TRUE(plat::SavePicture(drawn, golden_path, &error)) << error;
            return;
        }
        plat::CSurface golden;
        ASSERT_TRUE(plat::LoadPicture(golden_path, golden, &error)) << error;
        int differing = 0, first_x = -1, first_y = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (golden.GetPixelColor(x, y) != drawn.GetPixelColor(x, y) && differing++ == 0)
                    first_x = x, first_y = y;
        if (golden.GetWidth() == width && golden.GetHeight() == height && differing == 0) return;
        const std::string actual =
            ::testing::TempDir() + name + "-actual-" + std::to_string(getpid()) + ".png";
        EXPECT_TRUE(plat::SavePicture(drawn, actual, &error)) << error;
        ADD_FAILURE()
            << name << " differs from its golden picture in " << differing << " pixels (the first at "
            << first_x << ", " << first_y << " of the area); drawn now: " << actual
            << ". If the change is meant, keep the new picture: ZEPH_UPDATE_GOLDEN=1 tests/test_screen "
               "--gtest_filter="
            << ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() << "."
            << ::testing::UnitTest::GetInstance()->current_test_info()->name() << " in the build folder.";
    }
    static plat::CSurface CopyScreen() { return GetScreenSurface(); }
    static bool SameScreen(const plat::CSurface& a) {
        const plat::CSurface& b = GetScreenSurface();
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
        return true;
    }
};

// The screen tests' fixture: default settings, the built-in content in the data folder, a fresh display,
// and pixel probes on the screen image.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/Settings.h"
#include "base/timers.h"
#include "platform/gdi.h"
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
    static plat::CSurface CopyScreen() { return GetScreenSurface(); }
    static bool SameScreen(const plat::CSurface& a) {
        const plat::CSurface& b = GetScreenSurface();
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
        return true;
    }
};

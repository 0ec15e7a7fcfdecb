// The device screen of the running program on its first start with the starter vocabulary, and the same
// key table shown in every key layout. With ZEPH_SCREEN_DUMP_DIR set the screens are saved for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "runtime/io_screen.h"
#include "screen/display.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "tests/support/device_script.h"
#include "tests/support/screen_fixture.h"
#include "vocab/iconpred.h"

namespace {

class StarterScreenTest : public testing::Test {
protected:
    void TearDown() override {
        status.SetDefaults();
        ResetKeyTable();
    }

    static plat::COLORREF Pixel(int x, int y) { return GetScreenSurface().GetPixelColor(x, y); }

    // The number of pixels in the key's picture area that are neither white nor the key area's grey.
    static int PicturePixels(int location, int layout) {
        int x = 0, y = 0, width = 0, height = 0;
        GetCellPosition(location, layout, &x, &y);
        GetIconPixelSize(layout, &width, &height);
        const SKeyGeometry& geometry = screen_layout[layout];
        x += geometry.picture_x;
        y += geometry.picture_y[status.LabelsOnTop ? 1 : 0];
        int count = 0;
        for (int row = y; row < y + height; ++row)
            for (int column = x; column < x + width; ++column) {
                const plat::COLORREF colour = Pixel(column, row);
                count += colour != plat::WHITE && colour != KEY_AREA_GREY ? 1 : 0;
            }
        return count;
    }

    // Touches the middle of the core key that shows the picture.
    static void Touch(testsupport::CDeviceScript& device, const char* picture) {
        for (int location : CoreLocations(status.Locations)) {
            if (std::string(key_table[location].IconFile) != picture) continue;
            int x = 0, y = 0;
            GetCellPosition(location, status.Locations, &x, &y);
            const SKeyGeometry& geometry = screen_layout[int(status.Locations)];
            ASSERT_TRUE(device.Click(x + geometry.key_width / 2, y + geometry.key_height / 2));
            device.RunUntilIdle();
            return;
        }
        FAIL() << "no key shows " << picture;
    }

    // The number of pixels of a slot of the message window's icon strip that are not white.
    static int StripSlotPixels(int slot) {
        int count = 0;
        for (int y = 73; y <= 133; ++y)
            for (int x = 9 + 74 * slot; x < 9 + 74 * slot + 72; ++x)
                count += Pixel(x, y) != plat::WHITE ? 1 : 0;
        return count;
    }

    // The core key locations of the layout's grid (below the activity row), row by row.
    static std::vector<int> CoreLocations(int layout) {
        int rows = 0, columns = 0;
        GetKeyGrid(layout, &rows, &columns);
        std::vector<int> locations;
        for (int row = bHasActivityRow(layout) ? 1 : 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
                locations.push_back(row << 4 | column);
        return locations;
    }
};

TEST_F(StarterScreenTest, FirstStartShowsMessageWindowStatusPanelAndPicturedKeys) {
    testsupport::CDeviceScript device;
    device.RunUntilIdle();
    ScreenTest::DumpScreenForReview("starter");
    const int layout = status.Locations;
    EXPECT_EQ(Pixel(100, 20), plat::WHITE) << "message window";
    EXPECT_EQ(Pixel(431, 103), VOLUME_SEGMENT_COLOUR) << "speaker volume bar";
    EXPECT_EQ(Pixel(431, 123), VOLUME_SEGMENT_COLOUR) << "ear volume bar";
    int rows = 0, columns = 0;
    GetKeyGrid(layout, &rows, &columns);
    int pictured = 0;
    for (int row = 1; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            pictured += PicturePixels(row << 4 | column, layout) > 100 ? 1 : 0;
    EXPECT_GE(pictured, 45);
}

TEST_F(StarterScreenTest, ASequenceInProgressShowsItsIconsInTheMessageWindow) {
    testsupport::CDeviceScript device;
    device.RunUntilIdle();
    Touch(device, "i");
    Touch(device, "want");
    ScreenTest::DumpScreenForReview("starter-sequence");
    EXPECT_GT(StripSlotPixels(0), 200);
    EXPECT_GT(StripSlotPixels(1), 200);
    EXPECT_EQ(StripSlotPixels(2), 0);
}

TEST_F(StarterScreenTest, EveryLayoutDrawsTheStarterKeysInItsGrid) {
    testsupport::CDeviceScript device;
    device.RunUntilIdle();
    std::vector<KeyRecord> starter_keys;
    for (int location : CoreLocations(status.Locations))
        starter_keys.emplace_back() = key_table[location];
    for (int layout : {1, 2, 3, 4, 5, 7}) {
        SCOPED_TRACE(layout);
        status.Locations.SetClamped(layout);
        ResetKeyTable();
        const std::vector<int> locations = CoreLocations(layout);
        for (size_t i = 0; i < locations.size(); ++i) {
            if (i < starter_keys.size())
                key_table[locations[i]] = starter_keys[i];
            else
                key_table[locations[i]].Hidden.SetClamped(1);  // its icon code may be a starter key's
        }
        ClearScreenAreas(0);
        ClearScreenAreas(1);
        RedrawDeviceScreen();
        ResetIconPrediction(1);
        ScreenTest::DumpScreenForReview("starter-layout" + std::to_string(layout));
        EXPECT_GT(PicturePixels(locations.front(), layout), 100);
        EXPECT_GT(PicturePixels(locations[std::min(locations.size(), starter_keys.size()) - 1], layout), 100);
        int rows = 0, columns = 0, x = 0, y = 0;
        GetKeyGrid(layout, &rows, &columns);
        GetCellPosition((rows - 1) << 4 | (columns - 1), layout, &x, &y);
        EXPECT_LE(x + screen_layout[layout].key_width, SCREEN_WIDTH + 8) << "the grid fits the screen";
        EXPECT_LE(y + screen_layout[layout].key_height, SCREEN_HEIGHT + 8);
    }
}

}  // namespace

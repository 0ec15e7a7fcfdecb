// What a start tells about saving: a close whose save failed is told at the next start, once, and a disk
// with less room than a save of the user area needs is told at start.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/registry.h"
#include "platform/window.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"

namespace {

// Starts the device as a new process would, lets it settle and closes it as the user does (saving).
void StartAndClose() {
    plat::ReloadRegistry();
    testsupport::CDeviceScript device;
    ASSERT_TRUE(plat::HasMainWindow());
    device.RunUntilIdle();
    device.Exit();
}

// How many boxes shown from the first one on hold the text.
int CountBoxesWith(const std::string& text, size_t first) {
    int count = 0;
    const auto boxes = testsupport::GetShownBoxes();
    for (size_t box = first; box < boxes.size(); ++box)
        count += boxes[box].text.find(text) != std::string::npos ? 1 : 0;
    return count;
}

class SavingFindingsTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::AnswerUnscriptedBoxesByDefault(true);
        testsupport::CopyBuiltInContent();
    }
};

TEST_F(SavingFindingsTest, ACloseThatCouldNotSaveIsToldAtTheNextStartOnce) {
    const std::filesystem::path voc = std::filesystem::path(testsupport::GetDataFolder()) / "VOC";
    StartAndClose();
    ASSERT_EQ(chmod(voc.c_str(), 0555), 0);  // the close cannot save the user area
    StartAndClose();
    ASSERT_EQ(chmod(voc.c_str(), 0755), 0);
    ASSERT_TRUE(testsupport::DataFileExists("UNSAVED.TXT"));

    const size_t first = testsupport::GetShownBoxes().size();
    StartAndClose();
    EXPECT_EQ(CountBoxesWith("When ZEPH was last closed, the vocabulary could not be saved", first), 1);
    EXPECT_EQ(CountBoxesWith("Access denied", first), 1) << "with the reason";
    EXPECT_FALSE(testsupport::DataFileExists("UNSAVED.TXT"));
    const size_t next = testsupport::GetShownBoxes().size();
    StartAndClose();
    EXPECT_EQ(CountBoxesWith("When ZEPH was last closed", next), 0);
}

TEST_F(SavingFindingsTest, ADiskTooFullForASaveIsToldAtStart) {
    StartAndClose();
    const size_t first = testsupport::GetShownBoxes().size();
    StartAndClose();
    EXPECT_EQ(CountBoxesWith("is full", first), 0);
    testsupport::FailWritesAfterBytes(4096);  // a disk with 4 KB left
    const size_t full = testsupport::GetShownBoxes().size();
    StartAndClose();
    testsupport::StopFailingWrites();
    EXPECT_EQ(CountBoxesWith("is full: it has 4 KB free, and saving the vocabulary needs about", full), 1);
}

}  // namespace

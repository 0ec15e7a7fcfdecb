// What a start tells about saving: a close whose save failed is told at the next start, once, and a disk
// with less room than a save of the user area needs is told at start.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"
#include "vocab/dbfiles.h"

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

// A damaged note is told once too, with the box's last sentence: random bytes show only their printable
// part, and a folder or an unreadable file in its place is kept aside.
TEST_F(SavingFindingsTest, ADamagedNoteOfAFailedCloseIsToldOnceWhole) {
    namespace fs = std::filesystem;
    const fs::path note = fs::path(testsupport::GetDataFolder()) / "UNSAVED.TXT";
    std::string random_bytes(4000, '\0');
    for (size_t i = 0; i < random_bytes.size(); ++i)
        random_bytes[i] = char((i * 7919 + 13) % 251);
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"random bytes", [&] { testsupport::WriteDataFile("UNSAVED.TXT", random_bytes); }},
        {"a folder", [&] { fs::create_directories(note / "inner"); }},
        {"unreadable",
         [&] {
             testsupport::WriteDataFile("UNSAVED.TXT", "Cannot save VOC\\KEYS.1");
             fs::permissions(note, fs::perms::none);
         }},
    };
    StartAndClose();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const size_t first = testsupport::GetShownBoxes().size();
        StartAndClose();
        EXPECT_EQ(CountBoxesWith("When ZEPH was last closed", first), 1);
        EXPECT_EQ(CountBoxesWith("The changes made in that session were not kept.", first), 1);
        const auto boxes = testsupport::GetShownBoxes();
        for (size_t box = first; box < boxes.size(); ++box)
            for (const char byte : boxes[box].text)
                EXPECT_TRUE(uint8_t(byte) >= 0x20 || byte == '\n') << int(byte);
        const size_t next = boxes.size();
        StartAndClose();
        EXPECT_EQ(CountBoxesWith("When ZEPH was last closed", next), 0);
        fs::remove_all(note.string() + ".BAD");
    }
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

// Before the first save the user's prediction dictionary is the built-in one; the estimate counts it, as the
// save writes it.
TEST_F(SavingFindingsTest, TheRoomASaveNeedsCountsThePredictionDictionaryBeforeItsFirstSave) {
    StartAndClose();
    testsupport::CDeviceScript device;
    const int64_t with_own = GetSaveBytesNeeded();
    ASSERT_TRUE(plat::DeleteFile("VOC\\WP_DICT"));
    ASSERT_TRUE(plat::DeleteFile("VOC\\WP_REC"));
    const int64_t built_in = int64_t(testsupport::ReadDataFile("VOC\\DEFAULT\\WP_DICT").size() +
                                     testsupport::ReadDataFile("VOC\\DEFAULT\\WP_REC").size());
    EXPECT_GT(built_in, 100 * 1024);
    EXPECT_GE(GetSaveBytesNeeded(), built_in);
    EXPECT_GT(with_own, built_in / 2);
}

}  // namespace

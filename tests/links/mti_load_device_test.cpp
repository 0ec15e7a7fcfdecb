// Loading the entire device from the transfer menu: the user is asked first, and the vocabulary that the
// load replaces is kept as a memory image that loads it back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/filedialog.h"
#include "platform/paths.h"
#include "platform/window_input.h"
#include "tests/links/mti_fixture.h"
#include "tests/support/device_script.h"

namespace {

class MtiLoadDeviceTest : public MtiTest {
protected:
    void SetUp() override {
        for (int area : {ORV_AREA, SPELL_AREA, DICT_AREA, IR_AREA, PAGE_AREA, ACT_AREA})
            ClearArea(area);
    }
    void TearDown() override {
        doing_mti = 0;
        plat::SetOpenFilesHook({});
    }
    void Answer(std::vector<std::string> keys) {
        std::vector<std::function<void()>> steps;
        for (const std::string& key : keys)
            steps.emplace_back([key] { plat::PressKey(key); });
        device.AtIdleWaits(std::move(steps));
    }
    void ChooseFile(const std::string& path) {
        plat::SetOpenFilesHook([path](const plat::SOpenFilesRequest&, std::vector<std::string>* chosen) {
            chosen->push_back(path);
            return true;
        });
    }
    // The one kept image in the Backups folder, "" when there is none or more than one.
    static std::string KeptImage() {
        std::vector<std::string> names;
        plat::CFileFind find;
        plat::SFindEntry entry;
        for (bool found = find.FindFirst("Backups\\*.mti", entry); found; found = find.FindNext(entry))
            names.push_back(entry.name);
        return names.size() == 1 ? HostPath("Backups/" + names.front()) : "";
    }

    testsupport::CDeviceScript device;
};

TEST_F(MtiLoadDeviceTest, TheEntireDeviceIsReplacedOnlyAfterAYesAndTheOldVocabularyIsKept) {
    Store(ORV_AREA, "\x06", "the user's own work");
    ASSERT_EQ(SaveDatabase(1, 0, 1, 0), 1);
    const std::vector<std::string> own = AreaBytes();
    ClearArea(ORV_AREA);
    Store(ORV_AREA, "\x07", "from the file");
    int error = 0;
    ASSERT_EQ(SaveMtiToHostFile(HostPath("other.mti"), 0, &error), 1);
    ClearArea(ORV_AREA);
    Store(ORV_AREA, "\x06", "the user's own work");
    ASSERT_EQ(SaveDatabase(1, 0, 1, 0), 1);
    ChooseFile(HostPath("other.mti"));

    Answer({"Escape"});  // No: nothing is loaded, nothing is kept
    EXPECT_EQ(LoadMtiFile(MTI_MODE_LOAD, 0), 0);
    EXPECT_TRUE(AreaBytes() == own);
    EXPECT_EQ(KeptImage(), "");

    Answer({"Return", "Return"});  // Yes, then the closing message
    EXPECT_EQ(LoadMtiFile(MTI_MODE_LOAD, 0), 1);
    EXPECT_FALSE(AreaBytes() == own) << "the file's vocabulary replaced the user's";
    const std::string kept = KeptImage();
    ASSERT_NE(kept, "");

    std::string message;
    std::string bytes;
    ASSERT_TRUE(plat::ReadHostFile(kept, bytes, 1u << 24));
    ASSERT_EQ(LoadMtiBytes(bytes, MTI_MODE_LOAD, 0, &message), 1) << message;
    EXPECT_TRUE(AreaBytes() == own) << "the kept image brings the user's vocabulary back";
}

}  // namespace

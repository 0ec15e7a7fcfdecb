// Notebook text transfers and memory images as overlays, on a started device: a notebook's text goes to a
// PC file and comes back as a notebook of the name the user spells; an existing notebook is replaced only
// after Yes; an overlay that names a memory image loads it into the current user area.
#include <string>
#include <vector>

#include "platform/filedialog.h"
#include "platform/window_input.h"
#include "screen/overlay.h"
#include "tests/links/mti_fixture.h"
#include "tests/support/device_script.h"
#include "tests/support/prompt_script.h"

namespace {

// Runs the transfers without a user: both file dialogs answer with m_host_file, name prompts take
// their text from prompt_answers, and message boxes get the keys given to Answer.
class MtiTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::AnswerPromptsFromScript(true);
        plat::SetSaveFileHook([this](const plat::SSaveFileRequest& request, std::string* chosen) {
            m_save_requests.push_back(request);
            *chosen = m_host_file;
            return true;
        });
        plat::SetOpenFilesHook([this](const plat::SOpenFilesRequest&, std::vector<std::string>* chosen) {
            chosen->push_back(m_host_file);
            return true;
        });
    }
    // The hooks hold a pointer to this fixture, so they must be gone before it is destroyed.
    // Leftover answers are dropped so that the next test starts with none.
    void TearDown() override {
        plat::SetSaveFileHook({});
        plat::SetOpenFilesHook({});
        testsupport::AnswerPromptsFromScript(false);
        prompt_answers.clear();
    }
    // Each answer is typed at one wait of the device (a message box).
    void Answer(std::vector<std::string> keys) {
        std::vector<std::function<void()>> steps;
        // The steps run later, when the device waits, so each one copies its key; a reference into
        // this local list would no longer be valid then.
        for (const std::string& key : keys)
            steps.emplace_back([key] { plat::PressKey(key); });
        device.AtIdleWaits(std::move(steps));
    }
    static std::string HostFile(const std::string& name) { return testsupport::GetDataFolder() + "/" + name; }
    // Reads at most 16 MB. A failed read is reported but does not stop the test, since a fatal
    // assertion cannot be used in a function that returns a value.
    static std::string ReadHost(const std::string& path) {
        std::string bytes;
        EXPECT_TRUE(plat::ReadHostFile(path, bytes, 1u << 24));
        return bytes;
    }

    // Declared before m_host_file, so the device is constructed before HostFile asks for the data
    // folder.
    testsupport::CDeviceScript device;
    std::string m_host_file = HostFile("Diary.txt");
    std::vector<plat::SSaveFileRequest> m_save_requests;
};

// The CR LF pairs and the two bytes above 0x7F must come through both directions unchanged.
const std::string TEXT = "Dear diary\r\nSecond line \x93quoted\x94\r\n";

TEST_F(MtiTextTest, NotebookTextGoesToAFileAndComesBackUnderTheSpelledName) {
    ASSERT_TRUE(testsupport::WriteDataFile("Notebooks\\1\\Diary.txt", TEXT));
    ASSERT_EQ(ExportNotebookText("Diary"), 1);
    EXPECT_EQ(ReadHost(m_host_file), TEXT);
    ASSERT_EQ(m_save_requests.size(), 1u);
    EXPECT_EQ(m_save_requests[0].title, "Save Notebook to Disk - Diary");
    EXPECT_EQ(m_save_requests[0].default_name, "Diary.txt");
    EXPECT_EQ(doing_mti, 0);

    // The import reads the file just exported, because both dialog hooks give the same path; only
    // the spelled name differs.
    prompt_answers = {"Journal"};
    ASSERT_EQ(ImportNotebookText(), 1);
    EXPECT_EQ(testsupport::ReadDataFile("Notebooks\\1\\Journal.txt"), TEXT);
    ASSERT_FALSE(prompts_asked.empty());
    EXPECT_EQ(prompts_asked.back(), "Spell name for notebook, then select OK");
}

TEST_F(MtiTextTest, AnExistingNotebookIsReplacedOnlyAfterYes) {
    ASSERT_TRUE(testsupport::WriteDataFile("Notebooks\\1\\Diary.txt", "old text"));
    ASSERT_TRUE(plat::SaveHostFileAtomically(m_host_file, TEXT));

    // The name is spelled anew for each import. Esc at the question returns 0 and leaves the old
    // text, Return replaces it.
    prompt_answers = {"Diary"};
    Answer({"Esc"});
    EXPECT_EQ(ImportNotebookText(), 0);
    EXPECT_EQ(testsupport::ReadDataFile("Notebooks\\1\\Diary.txt"), "old text");

    prompt_answers = {"Diary"};
    Answer({"Return"});
    EXPECT_EQ(ImportNotebookText(), 1);
    EXPECT_EQ(testsupport::ReadDataFile("Notebooks\\1\\Diary.txt"), TEXT);
}

TEST_F(MtiTextTest, ATextTooLargeForANotebookIsRefusedAndStoresNothing) {
    ASSERT_TRUE(plat::SaveHostFileAtomically(m_host_file, std::string(1000001, 'a')));
    // One key for one message box. No name is supplied, and neither of the names checked below may
    // exist afterwards.
    Answer({"Return"});  // "Error opening file ..."
    EXPECT_EQ(ImportNotebookText(), 0);
    EXPECT_FALSE(testsupport::DataFileExists("Notebooks\\1\\Big.txt"));
    EXPECT_FALSE(testsupport::DataFileExists("Notebooks\\1\\Diary.txt"));
}

TEST_F(MtiTextTest, AnOverlayThatNamesAMemoryImageLoadsItIntoTheCurrentArea) {
    const char key[] = {9, 9, 9, 9};
    // The length 12 covers the text without its closing zero.
    ASSERT_EQ(StoreDbRecord(ORV_AREA, key, 4, "from the map", 12, nullptr, nullptr, 0, DB_NO_COLOR, nullptr,
                            nullptr, 0),
              DB_OK);
    ASSERT_TRUE(plat::CreateFolder("Maps"));
    int error = 0;
    ASSERT_EQ(SaveMtiToHostFile(testsupport::GetDataFolder() + "/Maps/map.mti", global_settings.Area, &error),
              1);
    // The record is deleted after the save, so that finding it again proves it came from the
    // image. Bit 2 of FindDbSequence's result tells whether the key was found.
    DeleteDbRecord(ORV_AREA, key, 4);
    ASSERT_EQ(FindDbSequence(ORV_AREA, key, 4) & 2, 0);

    // The same file as saved above, now named by its path on the device instead of its host path.
    EXPECT_EQ(LoadVocabulary("Maps\\map.mti", 0, 0, 0), 1);
    EXPECT_EQ(FindDbSequence(ORV_AREA, key, 4) & 2, 2);
}

}  // namespace

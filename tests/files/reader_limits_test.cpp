// The readers of the files the device reads at start-up take a file only up to their format's own size:
// one byte more is refused with the reason, and the file is left as it is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "pctools/prefs.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "screen/Editor.h"
#include "screen/notebook.h"
#include "tests/support/testsupport.h"
#include "vocab/saveset.h"
#include "vocab/tutor.h"

namespace {

// A file of `size` bytes (sparse: nothing is written), below the data folder.
void MakeFileOfSize(const std::string& dos_name, uint64_t size) {
    ASSERT_TRUE(testsupport::WriteDataFile(dos_name, "x"));
    const std::string host = plat::ResolvePathOrEmpty(dos_name);
    ASSERT_FALSE(host.empty());
    ASSERT_EQ(truncate(host.c_str(), off_t(size)), 0);
}

bool bToldTooLarge(const std::string& reason) {
    return reason.find("too large") != std::string::npos;
}

TEST(ReaderLimitsTest, EachStartUpReaderRefusesAFileOneByteOverItsFormatsLimit) {
    global_settings.Area.SetClamped(1, 0);
    struct Case {
        const char* name;
        uint64_t limit;
        std::function<std::string()> read;  // the reason the reader gave
    } const cases[] = {
        {"VOC\\SETTINGS.1", MAX_SETTINGS_FILE_BYTES,
         [] {
             std::string reason;
             EXPECT_EQ(status.Read("VOC\\SETTINGS.1", 0, &reason), 0);
             return reason;
         }},
        {CGlobalSettings::FILE_NAME, MAX_SETTINGS_FILE_BYTES,
         [] {
             std::string reason;
             EXPECT_EQ(global_settings.Read(&reason), 0);
             return reason;
         }},
        {"VOC\\TUTOR.1", uint64_t(IT_MAX_MEM) + 1,
         [] {
             testsupport::ScriptAnswers({plat::IDOK});
             EXPECT_EQ(LoadTutorFile(1), -1);
             return testsupport::GetShownBoxes().back().text;
         }},
        {"VOC\\SAVESET.JNL", 64 * 1024,
         [] {
             std::string told;
             EXPECT_TRUE(RecoverInterruptedSave(nullptr, &told));
             return told;
         }},
        {"Notebooks\\1\\Long.txt", NOTEBOOK_CAPACITY,
         [] {
             EXPECT_EQ(SpeakNotebook("Long"), 0);
             return plat::GetLastFileError();
         }},
        {"registry.ini", 1 << 20,
         [] {
             std::string value;
             EXPECT_FALSE(
                 plat::ReadRegistryString(plat::ERegistryRoot::CURRENT_USER, "Software", "Any", value));
             return plat::GetLastFileError();
         }},
        {"RegKey.txt", 4096,
         [] {
             InitRegistryKey();
             return plat::GetLastFileError();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFileOfSize(c.name, c.limit + 1);
        EXPECT_TRUE(bToldTooLarge(c.read())) << "refused with the reason";
        // Left as it is, or kept aside whole (a derived file that is built again).
        const std::string aside = std::string(c.name) + ".BAD";
        const std::string kept = testsupport::DataFileExists(c.name) ? c.name : aside;
        EXPECT_EQ(std::filesystem::file_size(plat::ResolvePathOrEmpty(kept)), c.limit + 1) << kept;
        plat::DeleteFile(kept);
    }
    global_settings.SetDefaults(1);
    status.SetDefaults();
}

}  // namespace

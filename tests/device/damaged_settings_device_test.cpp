// A user-area settings file that cannot be read whole is kept as SETTINGS.1.BAD and told before the close
// writes it whole.
#include <gtest/gtest.h>

#include <string>

#include "base/Settings.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"

namespace {

constexpr const char* SETTINGS_FILE = "VOC\\SETTINGS.1";

// The built-in settings file with its first section header damaged (one changed byte).
std::string DamageSettingsFile() {
    plat::DeleteFile(SETTINGS_FILE);
    testsupport::CopyBuiltInContent();
    if (!testsupport::DataFileExists(SETTINGS_FILE)) {
        EXPECT_EQ(WriteAllSettingsSections(SETTINGS_FILE), 1);
    }
    std::string text = testsupport::ReadDataFile(SETTINGS_FILE);
    const size_t header = text.find("[Settings]");
    EXPECT_NE(header, std::string::npos);
    text[header + 5] = '1';
    EXPECT_TRUE(testsupport::WriteDataFile(SETTINGS_FILE, text));
    return text;
}

TEST(DamagedSettingsDeviceTest, TheFileIsKeptAsideToldAndWrittenWholeAtClose) {
    const std::string damaged = DamageSettingsFile();
    testsupport::AnswerUnscriptedBoxesByDefault(true);  // other start-up boxes (e-mail) keep their default
    {
        testsupport::CDeviceScript device;
        device.RunUntilIdle();
        EXPECT_EQ(device.Exit(), 0);
    }
    bool told = false;
    for (const plat::SMessageBoxRequest& box : testsupport::GetShownBoxes())
        told = told || (box.text.find("SETTINGS.1 is damaged") != std::string::npos &&
                        box.text.find("kept as VOC\\SETTINGS.1.BAD") != std::string::npos);
    EXPECT_TRUE(told);
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\SETTINGS.1.BAD"), damaged) << "byte for byte";
    EXPECT_NE(testsupport::ReadDataFile(SETTINGS_FILE).find("[Settings]\r\n"), std::string::npos)
        << "written afresh";
    testsupport::AnswerUnscriptedBoxesByDefault(false);
}

}  // namespace

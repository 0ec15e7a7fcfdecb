// Hostile records inside files that still parse: values far out of range, texts longer than their fields,
// keys given twice, counts and offsets that point past the data. The device starts and closes with each,
// raises no consistency report, and whatever it tells the user names the file; a file it cannot use is left
// as it was or kept aside with a word to the user.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/window.h"
#include "screen/overlay.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"

namespace {

namespace fs = std::filesystem;

// Every "=number" value of a settings text replaced by value.
std::string EveryNumberAs(const std::string& text, const std::string& value) {
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t equals = text.find('=', at);
        if (equals == std::string::npos) break;
        size_t end = equals + 1;
        if (end < text.size() && text[end] == '-') ++end;
        const size_t digits = end;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
            ++end;
        out += text.substr(at, equals + 1 - at);
        out += end > digits ? value : text.substr(equals + 1, end - equals - 1);
        at = end;
    }
    return out + text.substr(at);
}

// Runs of a byte written at a quarter, a half and three quarters of a binary file: its header stays, some
// of its records take values far beyond their range.
std::string RunsOf(const std::string& bytes, char value, size_t length) {
    std::string out = bytes;
    for (const size_t at : {out.size() / 4, out.size() / 2, out.size() * 3 / 4})
        out.replace(at, std::min(length, out.size() - at),
                    std::string(std::min(length, out.size() - at), value));
    return out;
}

// The line of a line-based stream given twice.
std::string WithLineTwice(const std::string& text, int line) {
    size_t start = 0;
    for (int i = 0; i < line; ++i)
        start = text.find('\n', start) + 1;
    const size_t end = text.find('\n', start) + 1;
    return text.substr(0, end) + text.substr(start, end - start) + text.substr(end);
}

// What the device may do with the file besides leaving it as it is or keeping it aside with a word.
enum class EChange {
    NONE,
    REBUILT,    // derived from other data: built again, with a word to the user
    REWRITTEN,  // settings texts are written whole at close, their values in range
};

struct SHostileCase {
    const char* file;  // below the data folder
    const char* what;
    std::function<std::string(const std::string&)> make;
    EChange change;
    std::function<void()> use;  // what reads the file beyond the start (nullptr: the start reads it)
};

void PrintTo(const SHostileCase& hostile, std::ostream* out) {
    *out << hostile.file << ", " << hostile.what;
}

const std::string LONG_TEXT(5000, 'W');

const SHostileCase CASES[] = {
    {"registry.ini", "huge numbers",
     [](const std::string& t) { return EveryNumberAs(t, "99999999999999999999"); }, EChange::REWRITTEN,
     nullptr},
    {"registry.ini", "negative numbers", [](const std::string& t) { return EveryNumberAs(t, "-2147483648"); },
     EChange::REWRITTEN, nullptr},
    {"registry.ini", "long texts",
     [](const std::string& t) { return t + "\n[Hostile]\nName=" + LONG_TEXT + "\n"; }, EChange::REWRITTEN,
     nullptr},
    {"VOC/SETTINGS.1", "huge numbers", [](const std::string& t) { return EveryNumberAs(t, "99999999999"); },
     EChange::REWRITTEN, nullptr},
    {"VOC/SETTINGS.1", "negative numbers", [](const std::string& t) { return EveryNumberAs(t, "-99999"); },
     EChange::REWRITTEN, nullptr},
    {"VOC/KEYS.1", "huge numbers", [](const std::string& t) { return EveryNumberAs(t, "99999999999"); },
     EChange::REWRITTEN, nullptr},
    {"VOC/KEYS.1", "long texts and keys off the grid",
     [](const std::string& t) {
         return "[Row200,Col200]\r\nIcon=5\r\n[Row1,Col1]\r\nLabel=" + LONG_TEXT +
                "\r\nContents=" + std::string(2000, 'A') + "\r\nIconName=" + LONG_TEXT + "\r\n" + t;
     },
     EChange::REWRITTEN, nullptr},
    {"VOC/AREA.1", "a long name with control bytes",
     [](const std::string&) { return std::string("\x01\x02\x7F\r\n", 5) + LONG_TEXT; }, EChange::NONE,
     nullptr},
    {"VOC/DEFAULT/Toolbox.mti", "a key given twice", [](const std::string& t) { return WithLineTwice(t, 3); },
     EChange::NONE, nullptr},
    {"Maps.def", "entries naming what is no vocabulary",
     [](const std::string& t) {
         return t + "#CATEGORY Hostile\r\nVOC\\NOWHERE\\A.mti\r\nNowhere\r\n999\r\n7\r\n#ENDCAT\r\n" +
                "SYSTEM\\FONT_SM.TRG\r\nFont\r\n45\r\n-3\r\n";
     },
     EChange::NONE,
     [] {
         LoadMapByName("VOC\\NOWHERE\\A.mti", 0);
         LoadMapByName("SYSTEM\\FONT_SM.TRG", 0);
     }},
    {"SYSTEM/FONT_SM.TRG", "records of 0xFF", [](const std::string& b) { return RunsOf(b, '\xFF', 16); },
     EChange::NONE, nullptr},
    {"SYSTEM/FONT_SM.TRG", "records of 0x7F", [](const std::string& b) { return RunsOf(b, '\x7F', 64); },
     EChange::NONE, nullptr},
    {"ICONS/ICONSS.tbl", "records of 0xFF", [](const std::string& b) { return RunsOf(b, '\xFF', 16); },
     EChange::NONE, nullptr},
    {"ICONS/ICONSS.tbl", "records of 0x00", [](const std::string& b) { return RunsOf(b, '\0', 64); },
     EChange::NONE, nullptr},
    {"VOC/WP_REC", "records of 0xFF", [](const std::string& b) { return RunsOf(b, '\xFF', 16); },
     EChange::NONE, nullptr},
    {"VOC/WP_DICT", "records of 0xFF", [](const std::string& b) { return RunsOf(b, '\xFF', 16); },
     EChange::NONE, nullptr},
    {"VOC/PAGE.1", "records of 0xFF", [](const std::string& b) { return RunsOf(b, '\xFF', 16); },
     EChange::NONE, nullptr},
    {"VOC/ACT.1", "records of 0xFF", [](const std::string& b) { return RunsOf(b, '\xFF', 16); },
     EChange::NONE, nullptr},
    {"VOC/ORVANDEL.1", "records of 0x00", [](const std::string& b) { return RunsOf(b, '\0', 16); },
     EChange::NONE, nullptr},
    {"VOC/TUTOR.1", "records of 0xFF", [](const std::string& b) { return RunsOf(b, '\xFF', 16); },
     EChange::REBUILT, nullptr},
};

class HostileRecordsTest : public testing::TestWithParam<SHostileCase> {};

TEST_P(HostileRecordsTest, StartsToldInTheUsersWordsAndCloses) {
    const SHostileCase& hostile = GetParam();
    testsupport::AnswerUnscriptedBoxesByDefault(true);
    testsupport::CopyBuiltInContent();
    {  // a used data folder: one start and close
        testsupport::CDeviceScript device;
        device.RunUntilIdle();
        ASSERT_EQ(device.Exit(), 0);
    }
    const fs::path path = fs::path(testsupport::GetDataFolder()) / hostile.file;
    ASSERT_TRUE(fs::is_regular_file(path)) << hostile.file;
    const std::string damaged = hostile.make(testsupport::ReadHostBytes(path));
    testsupport::WriteHostBytes(path, damaged);

    testsupport::CConsistencyReports reports;
    plat::ReloadRegistry();
    {
        testsupport::CDeviceScript device;
        ASSERT_TRUE(plat::HasMainWindow());
        device.RunUntilIdle();
        if (hostile.use) hostile.use();
        device.RunUntilIdle();
        EXPECT_EQ(device.Exit(), 0);
    }
    for (const std::string& report : reports.Take())
        ADD_FAILURE() << "consistency report from file content: " << report;

    bool told = false;
    for (const plat::SMessageBoxRequest& box : testsupport::GetShownBoxes()) {
        const bool names_it = testsupport::bNamesFile(box.text, hostile.file);
        EXPECT_TRUE(names_it) << "a box that does not name " << hostile.file << ": " << box.text;
        told = told || names_it;
    }
    const bool set_aside = fs::exists(path.string() + ".BAD");
    const bool left = fs::is_regular_file(path) && testsupport::ReadHostBytes(path) == damaged;
    EXPECT_TRUE(left || ((set_aside || hostile.change == EChange::REBUILT) && told) ||
                hostile.change == EChange::REWRITTEN)
        << hostile.file << " was changed" << (told ? "" : " without a word to the user");
}

INSTANTIATE_TEST_SUITE_P(HostileFiles, HostileRecordsTest, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<SHostileCase>& info) {
                             std::string name = std::string(info.param.file) + "_" + info.param.what;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace

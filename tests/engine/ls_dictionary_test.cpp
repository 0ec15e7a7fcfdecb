#include "speech/engine/ls_dictionary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include <unistd.h>

namespace {

class LsDictionary : public ::testing::Test {
protected:
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("zeph-dict-" + std::to_string(getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
    }
    void TearDown() override {
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_folder);
    }
    static void Write(const char* name, const std::vector<uint32_t>& words, const std::string& data) {
        std::FILE* file = std::fopen(name, "wb");
        for (uint32_t w : words) {
            uint8_t bytes[4] = {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
            std::fwrite(bytes, 1, 4, file);
        }
        std::fwrite(data.data(), 1, data.size(), file);
        std::fclose(file);
    }
    std::vector<std::pair<int, int>> m_reports;
    TtsErrorReporter Reporter() {
        return [this](int error_class, int sub_code) { m_reports.emplace_back(error_class, sub_code); };
    }
    std::filesystem::path m_folder;
    std::filesystem::path m_old;
};

TEST_F(LsDictionary, LoadsEntriesByOffset) {
    Write("good.dic", {2, 8, 0, 4}, std::string("abc\0def\0", 8));
    TtsDictionary dict;
    ASSERT_EQ(ls_load_dictionary(&dict, "good.dic", true, Reporter()), 0);
    ASSERT_EQ(dict.GetEntryCount(), 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(dict.GetEntry(1)), "def");
    EXPECT_EQ(ls_load_dictionary(&dict, "good.dic", true, Reporter()), 1);  // slot already holds one
    ls_free_dictionary(&dict);
    EXPECT_EQ(dict.GetEntryCount(), 0u);
}

TEST_F(LsDictionary, EmptyAndMissingFiles) {
    Write("empty.dic", {0}, "");
    TtsDictionary dict;
    EXPECT_EQ(ls_load_dictionary(&dict, "empty.dic", true, Reporter()), 0);
    EXPECT_EQ(dict.GetEntryCount(), 0u);
    EXPECT_EQ(ls_load_dictionary(&dict, "nothere.dic", false, Reporter()), 0);
    EXPECT_EQ(ls_load_dictionary(&dict, "nothere.dic", true, Reporter()), 11);
    EXPECT_TRUE(std::filesystem::exists("speechdic.log"));
    EXPECT_TRUE(m_reports.empty());
}

TEST_F(LsDictionary, RefusesCountsSizesAndOffsetsTheFileCannotHold) {
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        std::string data;
    };
    const Case cases[] = {
        {"count beyond the file", {0x40000000, 4, 0}, "abcd"},
        {"size beyond the file", {1, 0x7FFFFFFF, 0}, "abcd"},
        {"offset outside the data", {2, 4, 0, 4}, "abcd"},
        {"truncated data", {1, 8, 0}, "abc"},
        {"no size word", {1}, ""},
    };
    for (const Case& c : cases) {
        Write("bad.dic", c.words, c.data);
        TtsDictionary dict;
        EXPECT_EQ(ls_load_dictionary(&dict, "bad.dic", true, Reporter()), 1) << c.what;
        EXPECT_FALSE(dict.loaded) << c.what;
    }
    ASSERT_FALSE(m_reports.empty());
    EXPECT_EQ(m_reports.front(), std::make_pair(4, 1));
}

}  // namespace

/*
 * Writes dictionary files by hand and runs them through both loaders, the copying and the mapping
 * one, expecting the same result codes from each. A file is a count word, a data size word, one
 * offset per entry and then the entry data, with the words little-endian. The fixture gives each
 * test a folder of its own and makes it the current directory, so plain file names and the
 * loaders' log land there. Error reports are collected in m_reports, and the last test also runs
 * text through CLtsRunner on whatever damaged files still load.
 */
#include "speech/engine/ls_dictionary.h"
#include "speech/engine/ls_runner.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class LsDictionary : public ::testing::Test {
protected:
    // The folder name holds the process id and the test name, so tests running side by side do not
    // meet. The current directory belongs to the whole process, so the old one is kept for
    // TearDown.
    void SetUp() override {
        m_folder = std::filesystem::temp_directory_path() /
                   ("zeph-dict-" + std::to_string(getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
    }
    void TearDown() override {
        // Leave the folder before deleting it; otherwise the process would be left in a directory
        // that no longer exists.
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_folder);
    }
    // The words are split by shifts, so the file is little-endian on any host. With no words the
    // data is the whole file, which is how the damage test writes its ready-made bytes.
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
    // The callback holds a pointer to the fixture and appends to m_reports, so reports from both
    // loaders add up within one test.
    TtsErrorReporter Reporter() {
        return [this](int error_class, int sub_code) { m_reports.emplace_back(error_class, sub_code); };
    }
    std::filesystem::path m_folder;
    std::filesystem::path m_old;
};

// Two entries: form classes, spelling, pronunciation.
const std::string TWO_ENTRIES("\0\0\0\0abc\0\x01\0\0\0\0\0def\0\x02\0", 20);

// The copying and the mapping loader behave alike.
using Loader = int (*)(TtsDictionary*, const std::string&, bool, const TtsErrorReporter&);
const Loader LOADERS[] = {ls_load_dictionary, ls_map_dictionary};

TEST_F(LsDictionary, LoadsEntriesByOffset) {
    // The entries start at bytes 0 and 10 of the 20 data bytes. Four bytes of form classes come
    // first in each, so the spelling "def" is at 10 + 4 = 14.
    Write("good.dic", {2, 20, 0, 10}, TWO_ENTRIES);
    for (Loader load : LOADERS) {
        TtsDictionary dict;
        ASSERT_EQ(load(&dict, "good.dic", true, Reporter()), 0);
        ASSERT_EQ(dict.GetEntryCount(), 2u);
        EXPECT_STREQ(reinterpret_cast<const char*>(dict.GetEntry(1) + 4), "def");
        EXPECT_EQ(dict.GetDataSize(), 20u);
        EXPECT_EQ(load(&dict, "good.dic", true, Reporter()), 1);  // slot already holds one
        TtsDictionary copy = dict;
        ls_free_dictionary(&dict);
        EXPECT_EQ(dict.GetEntryCount(), 0u);
        EXPECT_STREQ(reinterpret_cast<const char*>(copy.GetEntry(0) + 4), "abc");  // a copy keeps its own
    }
}

TEST_F(LsDictionary, EmptyAndMissingFiles) {
    // A count of 0 is a complete file and needs no size word. It also leaves the slot free: the
    // later load of a missing file into the same dict gives 11, not the 1 of an occupied slot.
    Write("empty.dic", {0}, "");
    Write("nothing.dic", {}, "");
    for (Loader load : LOADERS) {
        TtsDictionary dict;
        EXPECT_EQ(load(&dict, "empty.dic", true, Reporter()), 0);
        EXPECT_EQ(dict.GetEntryCount(), 0u);
        EXPECT_EQ(load(&dict, "nothing.dic", true, Reporter()), 1);  // not even the count
        // The third argument says whether the file is required: a missing optional file is a
        // success.
        EXPECT_EQ(load(&dict, "nothere.dic", false, Reporter()), 0);
        EXPECT_EQ(load(&dict, "nothere.dic", true, Reporter()), 11);
        EXPECT_TRUE(std::filesystem::exists("speechdic.log"));
        EXPECT_TRUE(m_reports.empty());
    }
}

TEST_F(LsDictionary, APipeAFolderOrADeviceInPlaceOfTheFileIsMissingNotWaitedFor) {
    namespace fs = std::filesystem;
    // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the
    // test. /dev/zero opens at once but has no end, so reading it whole would never finish.
    mkfifo("pipe.dic", 0666);
    fs::create_directory("folder.dic");
    fs::create_symlink("/dev/zero", "zero.dic");
    for (Loader load : LOADERS) {
        for (const char* name : {"pipe.dic", "folder.dic", "zero.dic"}) {
            SCOPED_TRACE(name);
            TtsDictionary dict;
            EXPECT_EQ(load(&dict, name, true, Reporter()), 11);
            EXPECT_EQ(dict.GetEntryCount(), 0u);
        }
    }
    // The dictionary log is not written into a pipe either.
    fs::remove("speechdic.log");
    mkfifo("speechdic.log", 0666);
    EXPECT_FALSE(ls_append_dictionary_log("text"));
}

TEST_F(LsDictionary, RefusesCountsSizesAndOffsetsTheFileCannotHold) {
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
        std::string data;
    };
    // Each file breaks one rule. 0x40000000 offsets of 4 bytes come to 2^32, which is 0 in 32-bit
    // arithmetic. Offset 4 is one past the end of 4 data bytes. In the pronunciation case the NUL
    // at byte 9 becomes 'x'; the next NUL, at byte 10, belongs to the second entry, so an entry
    // has to end before the next one starts.
    const Case cases[] = {
        {"count beyond the file", {0x40000000, 4, 0}, "abcd"},
        {"size beyond the file", {1, 0x7FFFFFFF, 0}, "abcd"},
        {"offset outside the data", {2, 4, 0, 4}, "abcd"},
        {"truncated data", {1, 8, 0}, "abc"},
        {"no size word", {1}, ""},
        {"spelling without its end", {1, 7, 0}, std::string("\0\0\0\0abc", 7)},
        {"pronunciation without its end",
         {2, 20, 0, 10},
         TWO_ENTRIES.substr(0, 9) + 'x' + TWO_ENTRIES.substr(10)},
        {"empty spelling", {1, 6, 0}, std::string("\0\0\0\0\0\0", 6)},
    };
    for (Loader load : LOADERS) {
        for (const Case& c : cases) {
            Write("bad.dic", c.words, c.data);
            TtsDictionary dict;
            EXPECT_EQ(load(&dict, "bad.dic", true, Reporter()), 1) << c.what;
            EXPECT_FALSE(dict.loaded) << c.what;
        }
    }
    // Eight cases, seven of them reported, by two loaders: 14 reports.
    EXPECT_EQ(m_reports.size(), 2 * (std::size(cases) - 1));  // the missing size word is not reported
    for (const auto& report : m_reports)
        EXPECT_EQ(report, std::make_pair(4, 1));
}

// A dictionary of many thousand entries: the check of the whole file gives its pages back as it goes, and
// still every entry reads back afterwards and a fault in the very last entry is found.
TEST_F(LsDictionary, LargeDictionaryIsCheckedToItsLastEntry) {
    constexpr uint32_t COUNT = 20000;
    std::vector<uint32_t> words = {COUNT, 0};
    std::string data;
    for (uint32_t i = 0; i < COUNT; ++i) {
        // The offset is taken before the entry is appended. Each entry is 4 + 7 + 1 + 2 + 1 = 15
        // bytes, so the last starts at 19999 * 15 = 299985.
        words.push_back(static_cast<uint32_t>(data.size()));
        data += std::string("\x01\0\0\0", 4) + "w" + std::to_string(100000 + i) + '\0' + "\x05\x21" + '\0';
    }
    // The size is known once all entries are in, so it replaces the 0 put there as a placeholder.
    words[1] = static_cast<uint32_t>(data.size());
    for (Loader load : LOADERS) {
        Write("large.dic", words, data);
        TtsDictionary dict;
        ASSERT_EQ(load(&dict, "large.dic", true, Reporter()), 0);
        for (uint32_t i : {0u, COUNT / 2, COUNT - 1})
            EXPECT_EQ(reinterpret_cast<const char*>(dict.GetEntry(i) + 4), "w" + std::to_string(100000 + i));
        // One byte is swapped and none removed, so count, size and offsets still agree with the
        // file and the fault shows only when the last entry itself is read.
        Write("damaged.dic", words, data.substr(0, data.size() - 1) + 'x');  // the last NUL gone
        TtsDictionary damaged;
        EXPECT_EQ(load(&damaged, "damaged.dic", true, Reporter()), 1);
    }
}

// Random damage to a dictionary file: refused with code 1, or loaded and then looked up safely.
TEST_F(LsDictionary, DamagedFilesAreRefusedOrLookedUpSafely) {
    std::string data;
    std::vector<uint32_t> offsets;
    // Capitalised twin first, as in a sorted dictionary, and "live" twice for a homograph. The six
    // entries take 80 bytes, which with 8 header words makes a file of 112.
    for (const char* word : {"Bass", "bass", "hello", "live", "live", "zebra"}) {
        offsets.push_back(static_cast<uint32_t>(data.size()));
        data += std::string("\x01\0\0\x80", 4) + word + '\0' + "\x05\x21\x0B" + '\0';
    }
    std::vector<uint32_t> header = {static_cast<uint32_t>(offsets.size()),
                                    static_cast<uint32_t>(data.size())};
    header.insert(header.end(), offsets.begin(), offsets.end());
    std::string file;
    for (uint32_t w : header)
        for (int shift = 0; shift < 32; shift += 8)
            file.push_back(static_cast<char>(w >> shift));
    file += data;
    // A fixed seed makes each run damage the same bytes, so the round number in a failure is
    // enough to repeat it. The unsigned arithmetic wraps by definition.
    uint32_t seed = 2026;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        std::string damaged = file;
        for (int hit = 0, hits = 1 + next() % 4; hit < hits; ++hit)
            damaged[next() % damaged.size()] = static_cast<char>(next() >> 16);
        // The new length is below the old one and may be 0, so cuts fall in the header as well as
        // in the data.
        if (round % 4 == 0) damaged.resize(next() % damaged.size());
        Write("fuzz.dic", {}, damaged);
        TtsDictionary dict;
        int result = LOADERS[round % 2](&dict, "fuzz.dic", true, Reporter());
        ASSERT_TRUE(result == 0 || result == 1 || result == 7) << "round " << round;
        // A result of 0 does not mean there are entries to look up, as a count word damaged to 0
        // also gives it; such rounds are counted with the refused ones.
        if (result != 0 || !dict.loaded) {
            ++refused;
            continue;
        }
        TtsDictionary user;
        CLtsRunner runner(&dict, &user);
        // The text mixes words of the undamaged file with "quux", which it lacks, so lookups can
        // both hit and miss. The output is not compared: the point is that the run returns.
        runner.Run("hello Bass bass live zebra quux");
    }
    // Guards the test itself: if no file were refused, the damage would not be reaching the
    // loaders' checks.
    EXPECT_GT(refused, 0);
}

}  // namespace

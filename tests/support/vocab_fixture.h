// Shared set-up for the vocabulary tests: fresh scratch pools and empty database images per test.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "base/buffer.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"

// Tutor path bytes of core icons (icon + 1 each).
inline std::string Icons(std::initializer_list<int> icons) {
    std::string path;
    for (int icon : icons)
        path.push_back(char(icon + 1));
    return path;
}

class VocabTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitBufferPools();
        InitDbImages(1);
    }
    void TearDown() override { FreeDbImages(); }

    // Stores a record with only a message.
    static int Store(int area, const std::string& key, const std::string& message = "msg") {
        return StoreDbRecord(area, key.data(), static_cast<int>(key.size()), message.data(),
                             static_cast<int>(message.size()), nullptr, nullptr, 0, DB_NO_COLOR, nullptr,
                             nullptr, 0);
    }
    static int Find(int area, const std::string& key) {
        return FindDbSequence(area, key.data(), static_cast<int>(key.size()));
    }
    static std::string FetchMessage(int area, const std::string& key) {
        char* buf = nullptr;
        int len = FetchDbRecord(area, key.data(), static_cast<int>(key.size()), &buf, nullptr, nullptr,
                                nullptr, nullptr, nullptr, nullptr, nullptr);
        std::string text =
            len >= 0 && buf ? std::string(buf, static_cast<size_t>(len)) : std::string("<none>");
        if (buf) FreeBuffer(&buf);
        return text;
    }
    // Expects this many assertion reports (each answered "keep running").
    static void ExpectReports(int count) {
        for (int i = 0; i < count; ++i)
            testsupport::ScriptAnswers({plat::IDYES});
    }
};

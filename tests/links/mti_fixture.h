// Shared set-up for the memory transfer tests: empty database images, user area 1, and a vocabulary that
// holds one record of every kind the stream carries.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "links/mti.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "screen/keytable.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/wpdbase.h"

// One record written by hand: the letter, the values as hex digits, the check value, CR LF.
inline std::string MtiRecord(char letter, const std::string& values) {
    int sum = 0;
    std::string out(1, letter);
    char hex[3];
    for (unsigned char c : values) {
        std::snprintf(hex, sizeof hex, "%02X", c);
        out += hex;
        sum += c;
    }
    std::snprintf(hex, sizeof hex, "%02X", ~sum & 0xFF);
    return out + hex + "\r\n";
}

class MtiTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitBufferPools();
        InitDbImages(1);
        global_settings.Area.SetClamped(1, 0);
        status.SetDefaults();
        std::memcpy(area_name, "Area 1", 7);
        doing_mti = 0;
    }
    void TearDown() override {
        doing_mti = 0;
        FreeDbImages();
    }

    static std::string HostPath(const std::string& name) { return testsupport::GetDataFolder() + "/" + name; }

    static void Store(int area, const std::string& key, const std::string& message,
                      const char* icon = nullptr, const char* label = nullptr, int colour = DB_NO_COLOR,
                      int font = 0, int recording = 0, int masked = 0, const char* pred = nullptr) {
        ASSERT_EQ(StoreDbRecord(area, key.data(), int(key.size()), message.data(), int(message.size()), icon,
                                label, recording, colour, font ? &font : nullptr, pred, masked),
                  DB_OK)
            << area;
    }

    // One record of every kind, in the current user area and the shared areas, and the files that travel
    // with a user area.
    static void FillVocabulary() {
        Store(ORV_AREA, "\x05\x07", "hello there", "apple", "Hi", 0x00CCFF, 0x01020304, 1, 1);
        Store(ORV_AREA, "\x06", "plain");
        Store(SPELL_AREA, "cat", "kat");
        Store(DICT_AREA, "tomato", "t@meItoU");
        // Page 4: page record, scene (raw), hidden keys (raw), a key, a key prompt, a long key.
        Store(PAGE_AREA, std::string("\x40\x04\x00", 3), "\x07", nullptr, "FOOD");
        Store(PAGE_AREA, std::string("\xD0\x04\x00", 3), std::string(32, '\x01'));
        Store(PAGE_AREA, std::string("\xE0\x04\x00", 3), std::string(14, '\x00'));
        Store(PAGE_AREA, std::string("\x04\x00\x12", 3), "I want pizza", "pizza", "pizza", 0x80FFE0B2, 0, 1);
        Store(PAGE_AREA, std::string("\x04\x00\xF0\x12", 4), "prompt");
        Store(PAGE_AREA, std::string("\x04\x00\x13", 3), std::string(300, 'x'), "cake", "long");
        // Activity 2: header (type 1, one row, prompt "act") and a frame key.
        Store(ACT_AREA, std::string("H\x02\x00", 3),
              "\x01\x01"
              "act",
              "ball", "PLAY", 0x00FF00, 0, 0, 0, "\x01\x02");
        Store(ACT_AREA, std::string("\x02\x00\x01\x05", 4), "throw the ball", "ball", "throw", DB_NO_COLOR, 0,
              0, 0, "\x03\x04");
        Store(IR_AREA, std::string("\x02\x01", 2), "\x10\x20\x30");
        std::memcpy(area_name, "Robin", 6);
        ASSERT_TRUE(testsupport::WriteDataFile("Notebooks\\1\\diary.txt", "Dear diary\r\n"));
        ASSERT_TRUE(testsupport::WriteDataFile("RSP\\1\\P040012.WAV", std::string(100, 'w')));
        ResetPredictionDict(1);
        ASSERT_GT(InsertPredictionWord("robin", WpHeader(0, 0, 0, 1)), 0);
        ASSERT_EQ(SavePredictionDict(nullptr), 1);  // VOC\WP_DICT and VOC\WP_REC
        status.Volume.SetClamped(3);
        ASSERT_EQ(SaveDatabase(1, 0, 1, 0), 1);
    }

    static std::vector<std::string> AreaBytes() {
        std::vector<std::string> bytes;
        for (int area : {ORV_AREA, SPELL_AREA, DICT_AREA, IR_AREA, TOOLS_AREA, PAGE_AREA, ACT_AREA})
            bytes.push_back(MakeAreaFileBytes(area));
        return bytes;
    }

    static std::string SaveToBytes(int oneArea) {
        int error = 1;
        EXPECT_EQ(SaveMtiToHostFile(HostPath("out.mti"), oneArea, &error), 1);
        EXPECT_EQ(error, 0);
        std::string bytes;
        EXPECT_TRUE(plat::ReadHostFile(HostPath("out.mti"), bytes, 1u << 26));
        return bytes;
    }
};

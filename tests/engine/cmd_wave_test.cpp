/*
 * Builds small WAV files in memory, writes them to disk and checks what cmd_read_wav_file makes of
 * them: PCM data comes back in whole blocks, mu-law data comes back as 16-bit PCM, and broken or
 * unplayable files give an error code. WaveFile supplies the bytes; the fixture's Read saves them
 * and leaves the outcome in m_format and m_samples for the assertions that follow it.
 */
#include "speech/engine/cmd_wave.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

void Put16(std::string* bytes, uint32_t value) {
    bytes->push_back(static_cast<char>(value & 0xFF));
    bytes->push_back(static_cast<char>(value >> 8 & 0xFF));
}

// The low half goes first, which gives RIFF's little-endian order whatever the host's own: 11025
// is 0x2B11 and becomes 11 2B 00 00.
void Put32(std::string* bytes, uint32_t value) {
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}

// A RIFF file: a 16-byte "fmt " chunk, an odd-sized chunk to skip, then the data.
std::string WaveFile(uint16_t tag, uint16_t bits, const std::string& data) {
    std::string body = "WAVEfmt ";
    Put32(&body, 16);
    Put16(&body, tag);
    Put16(&body, 1);
    Put32(&body, 11025);
    Put32(&body, 11025 * bits / 8);
    Put16(&body, static_cast<uint16_t>(bits / 8));
    Put16(&body, bits);
    body += "LIST";
    // The size counts the three letters but not the pad byte after them. RIFF chunks start at even
    // offsets, so a reader that stepped by 3 instead of 4 would miss the "data" tag.
    Put32(&body, 3);
    body += "abc";
    body.push_back(0);
    body += "data";
    Put32(&body, static_cast<uint32_t>(data.size()));
    body += data;
    std::string file = "RIFF";
    Put32(&file, static_cast<uint32_t>(body.size()));
    return file + body;
}

class CmdWave : public ::testing::Test {
protected:
    int Read(const std::string& bytes) {
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the reader opens the file.
        std::ofstream(m_path, std::ios::binary) << bytes;
        m_samples.clear();
        return cmd_read_wav_file(m_path.string(), &m_format, &m_samples);
    }
    void TearDown() override { std::filesystem::remove(m_path); }

    // One file per process and test, so tests running side by side never share it.
    std::filesystem::path m_path = std::filesystem::temp_directory_path() /
                                   ("cmd_wave_test_" + std::to_string(getpid()) + "_" +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wav");
    plat::WaveFormat m_format;
    std::vector<uint8_t> m_samples;
};

TEST_F(CmdWave, PcmAndMulawFilesAreRead) {
    ASSERT_EQ(Read(WaveFile(plat::WAVE_FORMAT_PCM, 16, std::string("\x01\x02\x03\x04\x05", 5))), CMD_WAVE_OK);
    EXPECT_EQ(m_samples, (std::vector<uint8_t>{1, 2, 3, 4}));  // whole blocks only
    EXPECT_EQ(m_format.samples_per_sec, 11025u);

    // The length is given because the first byte is a NUL. Each mu-law byte widens to a 2-byte
    // sample: 3 bytes become 6, and the rate becomes 11025 * 2 = 22050 bytes per second.
    ASSERT_EQ(Read(WaveFile(CMD_WAVE_FORMAT_MULAW, 8, std::string("\x00\xFF\x80", 3))), CMD_WAVE_OK);
    EXPECT_EQ(m_format.format_tag, plat::WAVE_FORMAT_PCM);
    EXPECT_EQ(m_format.bits_per_sample, 16);
    EXPECT_EQ(m_format.block_align, 2);
    EXPECT_EQ(m_format.avg_bytes_per_sec, 22050u);
    ASSERT_EQ(m_samples.size(), 6u);
    EXPECT_EQ(cmd_mulaw_sample(0x00), -32124);
    EXPECT_EQ(cmd_mulaw_sample(0xFF), 0);
    EXPECT_EQ(cmd_mulaw_sample(0x80), 32124);
}

TEST_F(CmdWave, BadFilesGiveTheirErrorClass) {
    EXPECT_EQ(cmd_read_wav_file("/nonexistent/zeph.wav", &m_format, &m_samples), CMD_WAVE_CANNOT_OPEN);
    EXPECT_EQ(Read("RIFX0000WAVE"), CMD_WAVE_NOT_WAVE);
    // The size word is right (4 + 4 + 4 = 12), so what is refused here is a data chunk with no
    // format before it.
    std::string no_format = "RIFF";
    Put32(&no_format, 12);
    no_format += "WAVEdata";
    Put32(&no_format, 0);
    EXPECT_EQ(Read(no_format), CMD_WAVE_NOT_WAVE);
    EXPECT_EQ(Read(WaveFile(3, 32, "abcd")), CMD_WAVE_NOT_WAVE);  // floating point: not playable
    // Every truncation of a good file is refused or read short, never a crash.
    std::string good = WaveFile(plat::WAVE_FORMAT_PCM, 16, std::string(64, 'x'));
    // The headers take 56 bytes, so the lengths run from 0 to 119 and the longest cut still lacks
    // one of the 64 data bytes.
    for (size_t length = 0; length < good.size(); ++length) {
        int result = Read(good.substr(0, length));
        EXPECT_TRUE(result == CMD_WAVE_NOT_WAVE || (result == CMD_WAVE_OK && m_samples.size() < 64))
            << length;
    }
}

}  // namespace

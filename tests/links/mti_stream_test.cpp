// The memory transfer stream: record syntax, check values, hex digits, block order, long records and the
// header rules.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "links/mti_stream.h"
#include "platform/files.h"

namespace {

// A reader over the bytes of a stream.
struct SParse {
    // The channel must stay declared before the reader: members are built in the order of
    // declaration, and the reader is constructed from the channel.
    CMtiFileChannel channel;
    CMtiStreamReader reader;
    explicit SParse(const std::string& bytes, int mode = 1, int oneArea = 0)
        : channel(bytes), reader(channel, mode, oneArea) {}
    // Parses into a fresh record each time, so nothing of an earlier record can pass for part of
    // this one. The record is copied out whatever the result; the caller judges it by the returned
    // value.
    int Next(SMtiRecord* out = nullptr) {
        SMtiRecord record;
        const int result = reader.ParseRecord(record);
        if (out) *out = record;
        return result;
    }
};

TEST(MtiStream, AreaRecordCarriesTheComplementOfItsSum) {
    CMtiFileChannel channel;
    CMtiStreamWriter out(channel);
    ASSERT_EQ(out.SendAreaRecord(1, "Mary"), 1);
    // The sum runs over the length byte, the area number and the name: 26 + 1 + 77 + 97 + 114 +
    // 121 = 436 = 0x1B4, whose low byte B4 has the complement 4B. The length 1A (26) counts the
    // number byte and 25 name bytes, "Mary" and 21 zeros; the zeros add nothing to the sum.
    const int sum = 26 + 1 + 'M' + 'a' + 'r' + 'y';
    char check[3];
    std::snprintf(check, sizeof check, "%02X", ~sum & 0xFF);
    EXPECT_EQ(channel.Bytes(), "a1A014D617279" + std::string(42, '0') + check + "\r\n");
    // The reader takes its first record as the header, so one is put before the written bytes and
    // the first Next consumes it.
    SParse in("v350 6 CORVALE\r\n" + channel.Bytes());
    ASSERT_EQ(in.Next(), 1);
    SMtiRecord record;
    ASSERT_EQ(in.Next(&record), 1);
    EXPECT_EQ(record.number, 1);
    // The fifth byte is the first of the zero padding, hence the explicit length.
    EXPECT_EQ(record.data.substr(0, 5), std::string("Mary\0", 5));
}

TEST(MtiStream, HexDigitsAreUpperCaseOnly) {
    EXPECT_EQ(HexDigitValue('7'), 7);
    EXPECT_EQ(HexDigitValue('F'), 15);
    // A character that is not an upper-case digit has no error result of its own: it counts as 0.
    EXPECT_EQ(HexDigitValue('a'), 0);
    EXPECT_EQ(HexDigitValue('b'), 0);
    EXPECT_EQ(HexDigitValue('G'), 0);
    // "ab" reads as the value 0: the record P with keylen "ab" (0), datalen 0, check FF is good.
    SParse in("v350 1 CORVALE\r\nPab00FF\r\n");
    SMtiRecord record;
    ASSERT_EQ(in.Next(), 1);
    ASSERT_EQ(in.Next(&record), 1);
    EXPECT_EQ(record.key, "");
}

// Header records: version, family, kind, area count.
TEST(MtiStream, HeaderRules) {
    // One header with the reader's mode and area argument. The rows show that 351 still loads
    // where 360 is refused as newer, that 349 and 290 load as old, and that modes 7 and 8 want
    // their own word after the kind.
    struct SCase {
        const char* header;
        int mode;
        int oneArea;
        int result;
        bool old;
    } cases[] = {
        {"v351 6 CORVALE\r\n", 1, 0, 1, false},
        {"v350 1 BRINDLEWICK\r\n", 1, 0, 1, false},
        {"v360 6 CORVALE\r\n", 1, 0, MTI_NEWER_VERSION, false},
        {"v349 6 CORVALE\r\n", 1, 0, 1, true},
        {"v350 6 ACME\r\n", 1, 0, MTI_NOT_COMPATIBLE, false},
        {"v350 6 CORVALE\r\n", 1, 2, MTI_TOO_MANY_AREAS, false},
        {"v350 1 CORVALE\r\n", 7, 0, MTI_WRONG_KIND, false},
        {"v350 1 CORVALE PAGES\r\n", 7, 0, 1, false},
        {"v350 1 CORVALE\r\n", 8, 0, MTI_WRONG_KIND, false},
        {"v350 1 IXO IR\r\n", 8, 0, 1, false},
        {"v350 7 CORVALE\r\n", 1, 0, 0, false},
        {"V290", 1, 0, 1, true},
        {"V350", 1, 3, MTI_TOO_MANY_AREAS, false},
    };
    for (const SCase& c : cases) {
        SParse in(c.header, c.mode, c.oneArea);
        EXPECT_EQ(in.Next(), c.result) << c.header;
        // A refused header leaves no format worth asking for; in those rows the value of old is
        // only filler.
        if (c.result == 1) {
            EXPECT_EQ(in.reader.bOldFormat(), c.old) << c.header;
        }
    }
}

TEST(MtiStream, BlocksMayRepeatButNotSkip) {
    CMtiFileChannel channel;
    CMtiStreamWriter out(channel);
    out.SendFile(MTI_FILE_KEYS, "", std::string(70, 'k'));  // blocks 0, 1, 2
    const std::string file = channel.Bytes();
    // Each offset is that of a record's letter n, two past the CR LF before it. The next search
    // starts at that letter and so cannot find the same CR LF again.
    const size_t n0 = file.find("\r\nn") + 2;
    const size_t n1 = file.find("\r\nn", n0) + 2;
    const size_t n2 = file.find("\r\nn", n1) + 2;
    // All that SendFile wrote before the first block is kept, so that the blocks follow their
    // file's opening as usual.
    const std::string header = "v350 1 CORVALE\r\n" + file.substr(0, n0);
    const std::string block0 = file.substr(n0, n1 - n0), block1 = file.substr(n1, n2 - n1),
                      block2 = file.substr(n2);
    // Gives one digit for each n record, its parse result. A refused block does not end the loop;
    // only the end of the stream does.
    auto results = [&](const std::string& blocks) {
        CMtiFileChannel in(header + blocks);
        CMtiStreamReader reader(in, 1, 0);
        SMtiRecord record;
        std::string got;
        for (int r; (r = reader.ParseRecord(record)) != END_OF_TX;)
            if (record.letter == 'n') got += char('0' + r);
        return got;
    };
    EXPECT_EQ(results(block0 + block1 + block2), "111");
    EXPECT_EQ(results(block0 + block1 + block1 + block2), "1111");
    // Block 2 directly after block 0 gives 0, while block 1 sent twice was accepted both times.
    EXPECT_EQ(results(block0 + block2), "10");
}

TEST(MtiStream, LongRecordTravelsInPiecesAndComesBackWhole) {
    CMtiFileChannel channel;
    CMtiStreamWriter out(channel);
    std::string data(300, 'z');
    // The first and last bytes differ from the filling, so a piece put back at the wrong place or
    // an end cut off shows in the comparison.
    data[0] = 1;
    data[299] = 'e';
    const uint8_t key[] = {MTI_PAGE_PREFIX, 4, 0, 0x12};
    ASSERT_EQ(out.SendKeyedRecord('m', key, 4, reinterpret_cast<const uint8_t*>(data.data()), 300), 1);
    const std::string& bytes = channel.Bytes();
    // Each x record carries its offset in four hex digits and its length in two: 0000 with 80,
    // 0080 with 80 and 0100 with 2C, that is 128 + 128 + 44 = 300 bytes.
    EXPECT_EQ(bytes.substr(0, 7), "x000080");
    EXPECT_NE(bytes.find("\r\nx008080"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nx01002C"), std::string::npos);
    EXPECT_NE(bytes.find("\r\nX0004FD040012"), std::string::npos);
    CMtiFileChannel in("v350 1 CORVALE\r\n" + bytes);
    CMtiStreamReader reader(in, 1, 0);
    SMtiRecord record;
    // The whole data comes with the closing X record. A bad piece also ends the loop, and its
    // letter then fails the check below.
    while (reader.ParseRecord(record) == 1 && record.letter != 'X') {
    }
    EXPECT_EQ(record.letter, 'X');
    EXPECT_EQ(record.key, std::string("\xFD\x04\x00\x12", 4));
    EXPECT_EQ(record.data, data);
}

TEST(MtiStream, RecordsCutShortOrWithWrongChecksAreBad) {
    const char* records[] = {
        "P0161016200\r\n",      // wrong check value
        "P016101\r\n62C1\r\n",  // cut by CR LF
        "P01610162",            // cut by the end of the file
        "x2000806162\r\n",      // a piece past the data buffer
        "eXd",                  // not "end"
    };
    for (const char* r : records) {
        CMtiFileChannel in(std::string("v350 1 CORVALE\r\n") + r);
        CMtiStreamReader reader(in, 1, 0);
        SMtiRecord record;
        // The header must be accepted first; otherwise the 0 that follows would say nothing about
        // the record under test.
        ASSERT_EQ(reader.ParseRecord(record), 1);
        EXPECT_EQ(reader.ParseRecord(record), 0) << r;
    }
}

TEST(MtiStream, TextCheckRefusesBinaryFiles) {
    // A control byte such as 05 may occur in a stream, while a zero byte or FF marks the file as
    // binary.
    EXPECT_TRUE(bLooksLikeMtiText("v350 1 CORVALE/x\r\n\x05m00FF"));
    EXPECT_FALSE(bLooksLikeMtiText(std::string("v350\0", 5)));
    EXPECT_FALSE(bLooksLikeMtiText("v350 \xFF"));
    EXPECT_TRUE(bLooksLikeMtiText(std::string(1024, 'A') + "\xFF")) << "only the first 1,024 bytes count";
}

// An open file is read in pieces: records that cross a piece's end, and a file that ends at one, read as
// they do from the whole bytes.
// A full disk is told by the system's error number, whatever language the error's text is in.
TEST(MtiStream, AFullDiskIsToldByItsErrorNumberNotByItsText) {
    const struct {
        const char* text;
        int number;
        int result;
    } cases[] = {
        {"Cannot write OUT.MTI: Aucun espace disponible sur le p\xC3\xA9riph\xC3\xA9rique", ENOSPC,
         MTI_DISK_FULL},
        {"Cannot write OUT.MTI: Disk quota exceeded", EDQUOT, MTI_DISK_FULL},
        {"Cannot write OUT.MTI: Input/output error", EIO, MTI_DISK_ERROR},
    };
    for (const auto& c : cases) {
        plat::SetLastFileError(c.text, c.number);
        EXPECT_EQ(MtiWriteError(), c.result) << c.text;
    }
    // The last error is shared state, so it is emptied for the tests that follow.
    plat::SetLastFileError("");
}

TEST(MtiStream, OpenFileReadsInPiecesAsItsWholeBytesDo) {
    CMtiFileChannel channel;
    CMtiStreamWriter out(channel);
    std::string contents(70000, 'c');
    for (size_t i = 0; i < contents.size(); ++i)
        contents[i] = char(i * 7);
    ASSERT_EQ(out.SendFile(MTI_FILE_KEYS, "", contents), 1);
    const std::string stream = "v350 1 CORVALE\r\n" + channel.Bytes() + "end\r\n";
    // 70,000 bytes take 140,000 hex digits, so the stream spans more than two pieces of 65,536
    // bytes.
    ASSERT_GT(stream.size(), size_t(2 * 65536));
    char folder[] = "/tmp/zeph-mti-pieces-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/s.mti";
    // What a reader makes of the bytes: each record's letter, result and data, then where it stopped.
    auto parse = [](CMtiFileChannel& in) {
        CMtiStreamReader reader(in, MTI_MODE_LOAD, 0);
        SMtiRecord record;
        std::string got;
        for (int r; (r = reader.ParseRecord(record)) != END_OF_TX && r > 0;)
            got += record.letter + std::to_string(r) + record.data + "|";
        return got + "@" + std::to_string(in.Position());
    };
    // The cuts end the file at a piece's end, one byte to either side of it, and five bytes into
    // the third piece. Where a cut falls inside a record, both readers must stop at the same
    // position.
    for (const size_t cut :
         {stream.size(), size_t(65536), size_t(65535), size_t(65537), size_t(131072 + 5)}) {
        const std::string bytes = stream.substr(0, cut);
        // The unnamed stream is destroyed at the end of this statement, which writes out and
        // closes the file before it is opened for reading.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        // The limit passed is the exact size, so a file as large as its limit must still open.
        const plat::FileHandle file = OpenMtiFile(path, bytes.size());
        ASSERT_NE(file, plat::INVALID_FILE) << cut;
        CMtiFileChannel piecewise(file, CMtiFileChannel::EUse::READ);
        EXPECT_EQ(piecewise.Bytes(), bytes.substr(0, 65536)) << "the first piece is there before reading";
        CMtiFileChannel whole(bytes);
        EXPECT_EQ(parse(piecewise), parse(whole)) << cut;
        plat::CloseFile(file);
    }
    // The path still holds the last cut, 131,077 bytes.
    EXPECT_EQ(OpenMtiFile(path, 100), plat::INVALID_FILE) << "larger than the limit";
    EXPECT_EQ(OpenMtiFile(std::string(folder) + "/none.mti", 100), plat::INVALID_FILE);
    std::filesystem::remove_all(folder);
}

}  // namespace

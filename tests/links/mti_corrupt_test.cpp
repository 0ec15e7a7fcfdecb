// Damaged and hostile memory images: each is refused with a message and changes nothing, neither the
// database image nor any file; random mutations never break the image.
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "tests/links/mti_fixture.h"
#include "tests/support/fuzz_campaign.h"

// Feeds changed copies of one valid saved image, and some handwritten records, to the loader and
// compares the state before and after. Set-up fills user area 1 and keeps its saved bytes in
// m_sound; the tests cut, edit or extend that string, or put their own records behind a valid
// header line. Around a load they take snapshots of the database areas and, in several tests, of
// the files on disk, so a refusal that left something behind shows as a difference. The last test
// runs random edits, checks the database after each round and passes the same bytes to the fuzzer
// entry point declared here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// The full path is the key and the contents are the value, so an added, a removed and a rewritten
// file each make two snapshots differ.
std::map<std::string, std::string> FilesOfDataFolder() {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(testsupport::GetDataFolder())) {
        // SaveToBytes writes its out.mti into this same folder; image files are left out so that
        // they don't count as a change made by a load.
        if (!entry.is_regular_file() || entry.path().extension() == ".mti") continue;
        std::string bytes;
        plat::ReadHostFile(entry.path().string(), bytes, 1u << 26);
        files[entry.path().string()] = bytes;
    }
    return files;
}

// Builds an 'N' record carrying the name and one 'n' record of contents, both with a correct check
// value from MtiRecord, so a refusal has to come from the name. Names are padded with NULs to 31
// bytes, and longer ones would be cut there.
std::string NotebookHeader(const std::string& name) {
    std::string fields("\x1F\xB0\x01\x00", 4);
    // 34 is the number of bytes that follow this one: the 3 other fixed bytes and the 31 of the
    // name.
    fields[0] = char(34);
    std::string padded = name;
    padded.resize(31, '\0');
    // The first byte, 5, again counts what follows it: two zeros and "abc". The literal is split
    // because a, b and c are hex digits and would otherwise be read as part of the \x00 escape;
    // the explicit length keeps the embedded zeros.
    return MtiRecord('N', fields + padded) + MtiRecord('n', std::string("\x05\x00\x00"
                                                                        "abc",
                                                                        6));
}

// 400 sequences of 8,000 bytes each, in key order: more than the image holds.
std::string SequencesBeyondTheImage() {
    CMtiFileChannel channel;
    CMtiStreamWriter out(channel);
    const std::string data = std::string("\x00\x00\x00", 3) + std::string(8000, 'q');
    for (int i = 0; i < 400; ++i) {
        // The first two bytes count upwards with i and the second is never 0: i = 0 gives 10, 1, i
        // = 250 gives 12, 51 and i = 399 gives 13, 100.
        const uint8_t key[] = {uint8_t(10 + i / 100), uint8_t(i % 100 + 1), 1};
        out.SendKeyedRecord('m', key, 3, reinterpret_cast<const uint8_t*>(data.data()), int(data.size()));
    }
    // The channel holds records only, so the header line has to be put in front.
    return "v350 1 CORVALE\r\n" + channel.Bytes();
}

class MtiCorruptTest : public MtiTest {
protected:
    // The base set-up must come first, since it creates the buffer pools and database images that
    // FillVocabulary stores into. The vocabulary stays in place after the save, so the tests
    // compare against areas that have something to lose.
    void SetUp() override {
        MtiTest::SetUp();
        FillVocabulary();
        m_sound = SaveToBytes(1);
    }
    std::string m_sound;
};

TEST_F(MtiCorruptTest, DamagedOrHostileStreamsAreRefusedAndChangeNothing) {
    const std::string header = "v350 1 CORVALE\r\n";
    // Index of the letter of the first 'm' record, just past the line end before it.
    const size_t first_m = m_sound.find("\r\nm") + 2;
    std::string bad_check = m_sound;
    // The character before the line end is the last digit of the check value. Flipping its low bit
    // turns '4' into '5' and 'A' into '@', so it is either a different digit or no hex digit at
    // all.
    bad_check[m_sound.find("\r\n", first_m) - 1] ^= 1;
    std::string skipped_block = m_sound;
    const size_t n1 = skipped_block.find("\r\nn");
    // Removes the whole first 'n' line with its CR LF. With n1 at 100 and the next line end at
    // 140, 40 characters go from 102 on: 38 of the record and 2 of its line end. The remaining
    // lines are untouched, so only the gap in the sequence gives the damage away.
    skipped_block.erase(n1 + 2, skipped_block.find("\r\n", n1 + 2) - n1);
    const std::string beyond = SequencesBeyondTheImage();
    struct SCase {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"cut inside a record", m_sound.substr(0, first_m + 9), "Not a valid MTI file!"},
        {"cut inside the header", m_sound.substr(0, 9), "Not a valid MTI file!"},
        {"wrong check value", bad_check, "Not a valid MTI file!"},
        {"a skipped block", skipped_block, "Not a valid MTI file!"},
        {"binary bytes", std::string("v350 1 CORVALE\r\n\x01\x02\xFF", 19), "Not a valid MTI file!"},
        {"no header", m_sound.substr(m_sound.find("\r\n") + 2), "This file is not a Compatible MTI file."},
        {"another family", "v350 1 ACME\r\n" + m_sound.substr(16), "This file is not a Compatible MTI file."},
        {"newer version", "v360 1 CORVALE\r\n",
         "The file you are loading was created with a newer version of software and cannot be loaded into "
         "this "
         "device."},
        {"only its header line", header, "Not a valid MTI file!"},
        {"entire device into one area", "v350 6 CORVALE\r\n",
         "This MTI file contains vocabulary from an entire device and won't fit in a single user area."},
        {"notebook name with ..\\", header + NotebookHeader("..\\..\\evil"),
         "This file is not a Compatible MTI file."},
        {"notebook name with a drive", header + NotebookHeader("C:evil"),
         "This file is not a Compatible MTI file."},
        {"notebook name with a slash", header + NotebookHeader("a/b"),
         "This file is not a Compatible MTI file."},
        {"piece past the data buffer",
         header + MtiRecord('x', std::string("\x20\x0B\x02"
                                             "ab",
                                             5)),
         "Not a valid MTI file!"},
        {"length longer than the record", header + "m0002050AFF4142FF\r\n", "Not a valid MTI file!"},
        {"structured record with a label past its end",
         header + MtiRecord('m', std::string("\x00\x01\x09\x03\x00\x20\x41", 7)), "Not a valid MTI file!"},
        {"valid records after a bad one", m_sound.substr(0, first_m) + "m0001\r\n" + m_sound.substr(first_m),
         "Not a valid MTI file!"},
        // Stored as it is read: the room runs out before the end, and a cut found further on outranks it.
        {"sequences beyond the room of the image", beyond, "Not enough memory to finish the transfer"},
        {"the same cut at its end", beyond.substr(0, beyond.size() - 5), "Not a valid MTI file!"},
    };
    // Taken once for all cases: each must leave the starting state, so nothing is reset between
    // them, and a case that did change something would make the later ones fail too.
    const std::vector<std::string> areas = AreaBytes();
    const auto files = FilesOfDataFolder();
    for (const SCase& c : cases) {
        std::string message;
        EXPECT_EQ(LoadMtiBytes(c.bytes, MTI_MODE_LOAD, 1, &message), 0) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_TRUE(AreaBytes() == areas) << c.what;
        EXPECT_TRUE(FilesOfDataFolder() == files) << c.what;
    }
    // FillVocabulary set this name; a refused load must not replace it either.
    EXPECT_STREQ(area_name, "Robin");
}

// The bytes of one file record ('N' and its blocks) as a stream carries it.
std::string FileRecord(int type, const std::string& contents) {
    CMtiFileChannel channel;
    CMtiStreamWriter out(channel);
    out.SendFile(type, "", contents);
    // No header line is included, so the result can be appended to a complete stream such as
    // m_sound.
    return channel.Bytes();
}

// A file of a sound kind with random bytes appended is refused before the load writes anything, so no user
// area finds the junk later.
TEST_F(MtiCorruptTest, FilesWithJunkAppendedAreRefusedBeforeAnythingIsWritten) {
    // The fixed seed gives the same junk on each run.
    std::mt19937 random(93);
    std::string junk(3000, '\0');
    for (char& c : junk)
        c = char(random());
    const struct {
        int type;
        std::string sound;
    } files[] = {
        {MTI_FILE_KEYS, testsupport::ReadDataFile("VOC\\KEYS.1")},
        {MTI_FILE_SETTINGS, testsupport::ReadDataFile("VOC\\SETTINGS.1")},
        {MTI_FILE_WP_REC, MakeRecencyBytes()},
    };
    for (const auto& file : files) {
        ASSERT_FALSE(file.sound.empty()) << file.type;
        std::string message;
        // This is the control: the same record without junk must load, so the refusal below can
        // only be due to the appended bytes.
        EXPECT_EQ(LoadMtiBytes(m_sound + FileRecord(file.type, file.sound), MTI_MODE_LOAD, 1, &message), 1)
            << file.type << ": the sound file loads";
        // The snapshots follow the successful load, which may itself change areas and files.
        const std::vector<std::string> areas = AreaBytes();
        const auto loaded = FilesOfDataFolder();
        EXPECT_EQ(
            LoadMtiBytes(m_sound + FileRecord(file.type, file.sound + junk), MTI_MODE_LOAD, 1, &message), 0)
            << file.type;
        EXPECT_EQ(message, "Not a valid MTI file!") << file.type;
        EXPECT_TRUE(AreaBytes() == areas) << file.type;
        EXPECT_TRUE(FilesOfDataFolder() == loaded) << file.type;
    }
}

TEST_F(MtiCorruptTest, EveryCutInsideARecordIsRefused) {
    const std::vector<std::string> areas = AreaBytes();
    int refused = 0;
    // cut is the number of bytes kept, so m_sound[cut - 1] is the last one kept and m_sound[cut]
    // the first one dropped. Steps of 13 sample the stream instead of trying each position.
    for (size_t cut = 1; cut < m_sound.size(); cut += 13) {
        // A cut between records (or between CR and LF) leaves a shorter, sound stream.
        if (m_sound[cut - 1] == '\n' || m_sound[cut - 1] == '\r' || m_sound[cut] == '\r') continue;
        std::string message;
        EXPECT_EQ(LoadMtiBytes(m_sound.substr(0, cut), MTI_MODE_LOAD, 1, &message), 0) << cut;
        EXPECT_TRUE(AreaBytes() == areas) << cut;
        ++refused;
    }
    // Guards against an empty pass: if the stream were short or the skip above too wide, the loop
    // would check little and still succeed.
    EXPECT_GT(refused, 100);
}

// The table above loads this stream with MTI_MODE_LOAD; here it is merged into the filled
// vocabulary, and the records already there must come out byte for byte the same.
TEST_F(MtiCorruptTest, NoRoomInTheDatabaseUndoesTheWholeLoad) {
    const std::vector<std::string> areas = AreaBytes();
    const auto files = FilesOfDataFolder();
    std::string message;
    EXPECT_EQ(LoadMtiBytes(SequencesBeyondTheImage(), MTI_MODE_MERGE, 1, &message), 0);
    EXPECT_EQ(message, "Not enough memory to finish the transfer");
    EXPECT_TRUE(AreaBytes() == areas);
    EXPECT_TRUE(FilesOfDataFolder() == files);
}

TEST_F(MtiCorruptTest, MutatedStreamsNeverBreakTheImage) {
    std::mt19937 rng(fuzz::Seed(21));
    int loaded = 0;
    // A stream that still loads may carry a settings file whose damage the device reports on reading it.
    testsupport::AnswerUnscriptedBoxesByDefault(true);
    for (int i = 0, rounds = fuzz::Rounds(800); i < rounds; ++i) {
        std::string bytes = m_sound;
        const int edits = 1 + int(rng() % 3);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng() % bytes.size();
            switch (rng() % 4) {
                case 0:
                    // The 27 characters are the hex digits, some record letters, CR and LF, so
                    // many edits still look like a stream and get further than the first syntax
                    // check.
                    bytes[at] = "0123456789ABCDEFmnNxXaPdv\r\n"[rng() % 27];
                    break;
                case 1:
                    bytes.resize(at + 1);
                    // Keeps at least one byte, because at can be 0.
                    break;
                case 2:
                    bytes.insert(at, 1, char(rng()));
                    break;
                default:
                    // Erases 1 to 40 bytes, fewer at the end of the string. This is the one edit
                    // that can empty it.
                    bytes.erase(at, 1 + rng() % 40);
                    break;
            }
            // An empty string would make the next rng() % bytes.size() a division by zero.
            if (bytes.empty()) bytes = m_sound;
        }
        // Taken anew in each round, since a mutated stream that loaded earlier has rightly changed
        // the areas.
        const std::vector<std::string> areas = AreaBytes();
        std::string message;
        // The mode follows from the length, not from another random draw, so the same bytes are
        // always tried in the same mode. The load branch passes 0 where the other tests in this
        // file pass 1.
        const bool merge = bytes.size() % 2 == 1;
        if (LoadMtiBytes(bytes, merge ? MTI_MODE_MERGE : MTI_MODE_LOAD, merge ? 1 : 0, &message) == 1) {
            ++loaded;
        } else {
            EXPECT_TRUE(AreaBytes() == areas) << "round " << i;
        }
        // Checked after accepted and refused streams alike. It stops the test at the first
        // failure, because later rounds would go on from a broken image.
        ASSERT_EQ(CheckDbConsistency(), 1) << "round " << i;
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    // At least one mutated stream must have been accepted, or the consistency check would have
    // covered refusals only.
    EXPECT_GT(loaded, 0);
    // Boxes were answered by default, so their texts are checked afterwards: one that doesn't
    // report damage fails the test instead of passing unseen.
    for (const plat::SMessageBoxRequest& box : testsupport::GetShownBoxes())
        EXPECT_NE(box.text.find("is damaged"), std::string::npos) << box.text;
}

}  // namespace

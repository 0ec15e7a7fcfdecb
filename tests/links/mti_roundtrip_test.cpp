// Saving and opening memory images: everything comes back, saving again gives the same bytes, the golden
// stream of one user area, merging, the older stream form, and a save to a full disk.
#include <zlib.h>

#include <filesystem>
#include <string>

#include "base/lebytes.h"
#include "base/upcalls.h"
#include "pctools/VocList.h"
#include "pctools/email.h"
#include "screen/erasevocab.h"
#include "tests/links/mti_fixture.h"

namespace {

TEST_F(MtiTest, EntireDeviceComesBackAfterErasingAndSavesTheSameBytesAgain) {
    testsupport::CopyBuiltInContent();
    ASSERT_EQ(EraseVocabulary(1), 1);  // every user area has its files
    FillVocabulary();
    const std::vector<std::string> before = AreaBytes();
    const std::string settings = testsupport::ReadDataFile(GetSettingsFileName(1));
    const std::string recency = testsupport::ReadDataFile("VOC\\WP_REC");
    const std::string saved = SaveToBytes(0);

    ASSERT_EQ(EraseVocabulary(1), 1);
    EXPECT_FALSE(testsupport::DataFileExists("Notebooks\\1\\diary.txt"));
    EXPECT_NE(AreaBytes()[0], before[0]);

    // The user's word lists are files of this PC: the load leaves them as they are.
    ASSERT_TRUE(testsupport::WriteDataFile("WordLists\\mine.txt", "mine\r\n"));
    ASSERT_TRUE(testsupport::WriteDataFile("VOC\\DEFAULT\\WordLists\\food.txt", "apple\r\n"));
    std::string message;
    const int loaded = LoadMtiFromHostFile(HostPath("out.mti"), MTI_MODE_LOAD, 0, &message);
    ASSERT_EQ(loaded, 1) << message;
    EXPECT_EQ(testsupport::ReadDataFile("WordLists\\mine.txt"), "mine\r\n");
    EXPECT_EQ(message, "Memory Transfer Complete.");
    const std::vector<std::string> after = AreaBytes();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << "area index " << i;
    EXPECT_STREQ(area_name, "Robin");
    EXPECT_EQ(int(status.Volume), 3);
    EXPECT_EQ(testsupport::ReadDataFile(GetSettingsFileName(1)), settings);
    EXPECT_EQ(testsupport::ReadDataFile("Notebooks\\1\\diary.txt"), "Dear diary\r\n");
    EXPECT_EQ(testsupport::ReadDataFile("RSP\\1\\P040012.WAV"), std::string(100, 'w'));
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\WP_REC"), recency);
    // The files on disk hold the loaded vocabulary too.
    EXPECT_EQ(testsupport::ReadDataFile(GetAreaFileName(PAGE_AREA, 1)), before[5]);

    EXPECT_EQ(SaveToBytes(0), saved);
}

// Sequences whose records come out of key order, one key twice: the area holds what storing them one by one
// gives (the later record of a key kept), and its file holds the same bytes.
TEST_F(MtiTest, RecordsOutOfKeyOrderLoadAsStoredOneByOne) {
    CMtiFileChannel channel;
    CMtiStreamWriter out(channel);
    const struct {
        std::string key;
        std::string message;
    } records[] = {{"\x05\x07", "first"}, {"\x03", "three"}, {"\x05\x07", "second"}, {"\x09", "nine"}};
    for (const auto& r : records) {
        const std::string data = std::string(3, '\0') + r.message;  // no flags, label or icon
        out.SendKeyedRecord('m', reinterpret_cast<const uint8_t*>(r.key.data()), int(r.key.size()),
                            reinterpret_cast<const uint8_t*>(data.data()), int(data.size()));
    }
    std::string message;
    ASSERT_EQ(LoadMtiBytes("v350 1 CORVALE\r\n" + channel.Bytes(), MTI_MODE_LOAD, 1, &message), 1) << message;
    const std::string loaded = MakeAreaFileBytes(ORV_AREA);
    EXPECT_EQ(testsupport::ReadDataFile(GetAreaFileName(ORV_AREA, 1)), loaded);

    ClearArea(ORV_AREA);
    Store(ORV_AREA, "\x03", "three");
    Store(ORV_AREA, "\x05\x07", "second");
    Store(ORV_AREA, "\x09", "nine");
    EXPECT_EQ(MakeAreaFileBytes(ORV_AREA), loaded);
}

TEST_F(MtiTest, EveryUserAreaTravelsUnderItsOwnNumber) {
    FillVocabulary();
    // User area 3 on disk only (not current).
    ClearArea(ORV_AREA);
    Store(ORV_AREA, "\x09", "third area");
    ASSERT_EQ(SaveAreaFile(ORV_AREA), 1);
    ASSERT_TRUE(plat::MoveFile(GetAreaFileName(ORV_AREA, 1), GetAreaFileName(ORV_AREA, 3), true));
    ASSERT_EQ(WriteAreaName(3, "Third"), 1);
    ClearArea(ORV_AREA);
    LoadAreaFile(ORV_AREA, 1);
    Store(ORV_AREA, "\x05\x07", "hello there", "apple", "Hi", 0x00CCFF, 0x01020304, 1, 1);
    Store(ORV_AREA, "\x06", "plain");
    ASSERT_EQ(SaveDatabase(1, 0, 1, 0), 1);
    const std::vector<std::string> before = AreaBytes();
    const std::string saved = SaveToBytes(0);
    EXPECT_NE(saved.find("a1A03546869726400"), std::string::npos) << "area 3 named Third";
    EXPECT_TRUE(AreaBytes() == before) << "the current area is back in the image after the save";

    ASSERT_TRUE(plat::DeleteFile(GetAreaFileName(ORV_AREA, 3)));
    std::string message;
    ASSERT_EQ(LoadMtiBytes(saved, MTI_MODE_LOAD, 0, &message), 1) << message;
    ClearArea(ORV_AREA);
    ASSERT_EQ(LoadAreaFile(ORV_AREA, 3), 1);
    char* text = nullptr;
    ASSERT_EQ(FetchDbRecord(ORV_AREA, "\x09", 1, &text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr),
              10);
    EXPECT_EQ(std::string(text, 10), "third area");
    FreeBuffer(&text);
    char name[AREA_NAME_LEN + 1]{};
    ReadAreaName(3, name);
    EXPECT_STREQ(name, "Third");
}

// The stream of one user area, byte for byte: a sequence with every structured field, a spelled word, a
// page, an activity and a pronunciation.
TEST_F(MtiTest, OneUserAreaWritesTheGoldenStream) {
    Store(ORV_AREA, "\x05\x07", "hi", "apple", "Hi", 0x00CCFF, 0x01020304, 1, 1);
    Store(SPELL_AREA, "c", "k");
    Store(PAGE_AREA, std::string("\x40\x04\x00", 3), "\x07", nullptr, "FOOD");
    Store(ACT_AREA, std::string("H\x02\x00", 3), "a", nullptr, "P", DB_NO_COLOR, 0, 0, 0, "\x01\x02");
    Store(DICT_AREA, "to", "tu");
    std::memcpy(area_name, "Kim", 4);
    const std::string expected =
        "v350 1 CORVALE\r\n"
        "a1A014B696D00000000000000000000000000000000000000000000C3\r\n"
        "N0155\r\n"
        "N014B\r\n"
        "P0163016B2F\r\n"
        "m00020507140FFFCC000004030201024869056170706C6568695E\r\n"
        "m0004FD400400080004464F4F4400077F\r\n"
        "m0004FE4802000700015000010261F7\r\n"
        "d02746F0274752F\r\n";
    const std::string saved = SaveToBytes(1);
    // Settings and key files are whatever their components write; the records around them are fixed.
    auto strip_files = [](std::string text) {
        std::string out;
        size_t pos = 0;
        while (pos < text.size()) {
            const size_t end = text.find("\r\n", pos) + 2;
            const std::string line = text.substr(pos, end - pos);
            if (line[0] != 'n' && line[0] != 'N') out += line;
            if (line[0] == 'N') out += line.substr(0, 5) + "\r\n";
            pos = end;
        }
        return out;
    };
    EXPECT_EQ(strip_files(saved), strip_files(expected));
}

// The one file of an e-mail archive, inflated.
std::string UnpackOnlyEntry(const std::string& zip) {
    const auto* header = reinterpret_cast<const uint8_t*>(zip.data());
    const size_t name_length = GetLe16(header + 26);
    const size_t packed = GetLe32(header + 18);
    std::string contents(GetLe32(header + 22), '\0');
    z_stream stream{};
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + 30 + name_length));
    stream.avail_in = uInt(packed);
    stream.next_out = reinterpret_cast<Bytef*>(contents.data());
    stream.avail_out = uInt(contents.size());
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? contents : std::string();
}

// Records at the database's limits: a message of DB_MAX_MESSAGE bytes with the longest label and icon name,
// a colour, a font and the flags, in a sequence, a page key and an activity key (with its prediction bytes).
// Their structured form is longer than the 8 KB the database's messages fill; it travels in pieces.
TEST_F(MtiTest, RecordsAtTheDatabaseLimitsComeBackThroughAFileAndAnEmailArchive) {
    std::string message(DB_MAX_MESSAGE, 'm');
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = char('a' + i % 26);
    const char* label = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    ASSERT_EQ(std::strlen(label), size_t(DB_LABEL_LEN));
    Store(ORV_AREA, "\x05\x07\x09\x0B\x0D", message, "abcdefgh", label, 0x80FFE0B2, 0x01020304, 1, 1);
    Store(PAGE_AREA, std::string("\x04\x00\x12", 3), message, "abcdefgh", label, 0x00CCFF, 0x7F7F7F7F, 1, 1);
    Store(ACT_AREA, std::string("\x02\x00\x01\x05", 4), message, "abcdefgh", label, 0x00FF00, 0x11223344, 1,
          1, "\x03\x04");
    const std::vector<std::string> before = AreaBytes();
    const std::string saved = SaveToBytes(1);
    EXPECT_NE(saved.find("\r\nX0005FE02000105"), std::string::npos) << "the activity key closes its pieces";

    std::string zip;
    std::string error;
    ASSERT_TRUE(BuildEmailZipBytes({HostPath("out.mti")}, &zip, &error)) << error;
    const std::string mailed = UnpackOnlyEntry(zip);
    ASSERT_EQ(mailed, saved);

    for (int area : {ORV_AREA, SPELL_AREA, PAGE_AREA, ACT_AREA})
        ClearArea(area);
    std::string loaded_message;
    ASSERT_EQ(LoadMtiBytes(mailed, MTI_MODE_LOAD, 1, &loaded_message), 1) << loaded_message;
    const std::vector<std::string> after = AreaBytes();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << "area index " << i;
}

TEST_F(MtiTest, MergingKeepsWhatExistsAndRenumbersTakenPages) {
    FillVocabulary();
    const std::string saved = SaveToBytes(1);
    // The area now has another page 4 and another sequence under the same key.
    ClearArea(PAGE_AREA);
    ClearArea(ORV_AREA);
    Store(PAGE_AREA, std::string("\x40\x04\x00", 3), "\x07", nullptr, "OTHER");
    Store(ORV_AREA, "\x05\x07", "mine");

    std::string message;
    ASSERT_EQ(LoadMtiBytes(saved, MTI_MODE_MERGE, 1, &message), 1) << message;
    char* text = nullptr;
    char label[DB_LABEL_LEN + 1];
    ASSERT_EQ(FetchDbRecord(ORV_AREA, "\x05\x07", 2, &text, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
              4);
    EXPECT_EQ(std::string(text, 4), "mine");
    ASSERT_GE(FetchDbRecord(PAGE_AREA, "\x40\x04\x00", 3, &text, nullptr, label, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
              0);
    EXPECT_STREQ(label, "OTHER");
    // The incoming page 4 became page 5, with its keys and its recording.
    ASSERT_GE(FetchDbRecord(PAGE_AREA, "\x40\x05\x00", 3, &text, nullptr, label, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
              0);
    EXPECT_STREQ(label, "FOOD");
    EXPECT_EQ(FetchDbRecord(PAGE_AREA, "\x05\x00\x12", 3, &text, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
              12);
    EXPECT_EQ(std::string(text, 12), "I want pizza");
    FreeBuffer(&text);
    EXPECT_TRUE(testsupport::DataFileExists("RSP\\1\\P050012.WAV"));
}

TEST_F(MtiTest, OlderStreamConvertsTextAndSpelledWordsAndSavesInTheCurrentForm) {
    // A version-290 stream: 'A' area record, 'D' pronunciation, 'P' records with the old codes.
    std::string stream = "V290\r\n";
    stream += MtiRecord('A', std::string("\x04\x01OLD", 5));
    stream += MtiRecord('D', std::string("\x02to\x03t\x82u", 7));
    stream += MtiRecord('P', std::string("\x02"
                                         "0a\x01\x45",
                                         5));
    stream += MtiRecord('P', std::string("\x01q\x03\xFCz\x98", 6));
    std::string message;
    ASSERT_EQ(LoadMtiBytes(stream, MTI_MODE_LOAD, 0, &message), 1) << message;
    char* text = nullptr;
    ASSERT_EQ(FetchDbRecord(DICT_AREA, "to", 2, &text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr),
              3);
    EXPECT_EQ(std::string(text, 3), "t\xFCu");
    ASSERT_EQ(FetchDbRecord(SPELL_AREA, "0a", 2, &text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr),
              2);
    EXPECT_EQ(std::string(text, 2), std::string("\x06\x02", 2));
    ASSERT_EQ(FetchDbRecord(SPELL_AREA, "q", 1, &text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr),
              3);
    EXPECT_EQ(std::string(text, 3), "\xA4z\x98") << "a function lead byte; its code byte is not text";
    FreeBuffer(&text);
    EXPECT_STREQ(area_name, "OLD");
    const std::string saved = SaveToBytes(1);
    EXPECT_NE(saved.find("P017103A47A98"), std::string::npos) << saved;
    EXPECT_NE(saved.find("d02746F0374FC75"), std::string::npos) << saved;
}

TEST_F(MtiTest, SaveToAFullDiskKeepsTheOldFileAndSaysSo) {
    FillVocabulary();
    ASSERT_TRUE(plat::SaveHostFileAtomically(HostPath("out.mti"), "old"));
    testsupport::FailWritesAfterBytes(100);
    int error = 0;
    EXPECT_EQ(SaveMtiToHostFile(HostPath("out.mti"), 0, &error), 0);
    EXPECT_EQ(error, MTI_DISK_FULL);
    testsupport::StopFailingWrites();
    std::string bytes;
    ASSERT_TRUE(plat::ReadHostFile(HostPath("out.mti"), bytes, 100));
    EXPECT_EQ(bytes, "old");
}

// A spelled word or pronunciation longer than its record carries (one length value, no pieces) stops the
// save with its own result: nothing is cut, and the old file stays.
TEST_F(MtiTest, ASpelledWordOrPronunciationTooLongForItsRecordStopsTheSaveUncut) {
    for (int area : {SPELL_AREA, DICT_AREA}) {
        SCOPED_TRACE(area);
        ASSERT_TRUE(plat::SaveHostFileAtomically(HostPath("out.mti"), "old"));
        Store(area, "long", std::string(256, 'w'));
        int error = 0;
        EXPECT_EQ(SaveMtiToHostFile(HostPath("out.mti"), 0, &error), 0);
        EXPECT_EQ(error, MTI_RECORD_TOO_LONG);
        std::string bytes;
        ASSERT_TRUE(plat::ReadHostFile(HostPath("out.mti"), bytes, 100));
        EXPECT_EQ(bytes, "old");
        ClearArea(area);
        Store(area, "long", std::string(255, 'w'));
        EXPECT_EQ(SaveMtiToHostFile(HostPath("out.mti"), 0, &error), 1) << "255 bytes still travel";
        ClearArea(area);
    }
}

TEST_F(MtiTest, ToolboxLoadsPageThreeFromTheBuiltInFiles) {
    testsupport::CopyBuiltInContent();
    auto first_key = [](int location) {
        const char key[3] = {3, 0, char(location)};
        char* text = nullptr;
        const int len = FetchDbRecord(PAGE_AREA, key, 3, &text, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
        std::string message = len > 0 ? std::string(text, size_t(len)) : "";
        if (text) FreeBuffer(&text);
        return message;
    };
    global_settings.SimpleMode.SetClamped(0, 0);
    LoadToolbox();
    EXPECT_GT(GetAreaSize(TOOLS_AREA), 6);
    EXPECT_EQ(first_key(0x00), "\xA4\x48") << "SETTINGS-MENU";
    EXPECT_EQ(first_key(0x33), "\xA4\x0E") << "TRANSFER-MEMORY-MENU";
    global_settings.SimpleMode.SetClamped(1, 0);
    LoadToolbox();
    EXPECT_EQ(first_key(0x41), "\xA4\x4E") << "FULL-TOOLBOX";
    EXPECT_EQ(first_key(0x33), "") << "the simple toolbox has no such key";
    global_settings.SimpleMode.SetClamped(0, 0);
    EXPECT_EQ(GetAreaSize(PAGE_AREA), 6) << "nothing lands in the page area";
}

TEST_F(MtiTest, ToolboxRecordsOfAnyPageNumberBecomePageThree) {
    CMtiFileChannel channel;
    CMtiStreamWriter out(channel);
    ASSERT_EQ(out.WriteHeader("CORVALE", 1), 1);
    const uint8_t key[] = {MTI_PAGE_PREFIX, 7, 1, 0x22};
    const uint8_t data[] = {0, 0, 0, 'h', 'i'};
    ASSERT_EQ(out.SendKeyedRecord('m', key, 4, data, 5), 1);
    plat::CreateFolder("VOC\\DEFAULT");
    ASSERT_TRUE(testsupport::WriteDataFile("Voc\\Default\\Toolbox.mti", channel.Bytes()));
    LoadToolbox();
    char* text = nullptr;
    EXPECT_EQ(FetchDbRecord(PAGE_AREA, "\x03\x00\x22", 3, &text, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
              2);
    if (text) FreeBuffer(&text);
}

// An image save cut short (a kill) leaves its hidden temporary file beside the image, in the user's folder;
// the note the save keeps while it runs lets the next start remove that file, and nothing else.
TEST_F(MtiTest, TheStartAfterAnImageSaveWasCutShortRemovesWhatItLeft) {
    FillVocabulary();
    const std::string folder = HostPath("mine");
    std::filesystem::create_directories(folder);
    for (const char* name : {".~all.mti.AbC123", ".~other.mti.XyZ789", "other.txt"})
        testsupport::WriteHostBytes(folder + "/" + name, "bytes");
    ASSERT_TRUE(testsupport::WriteDataFile(IMAGE_SAVE_NOTE_FILE, folder + "/all.mti"));
    RemoveInterruptedImageSave();
    EXPECT_FALSE(std::filesystem::exists(folder + "/.~all.mti.AbC123"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/.~other.mti.XyZ789")) << "another file's save";
    EXPECT_TRUE(std::filesystem::exists(folder + "/other.txt"));
    EXPECT_FALSE(testsupport::DataFileExists(IMAGE_SAVE_NOTE_FILE));

    int error = 1;
    ASSERT_EQ(SaveMtiToHostFile(folder + "/all.mti", 0, &error), 1);
    EXPECT_FALSE(testsupport::DataFileExists(IMAGE_SAVE_NOTE_FILE)) << "a save that went through";
}

// A memory image's records of the toolbox page go to the toolbox area; an image refused later leaves the
// toolbox as it was.
TEST_F(MtiTest, AnImagesToolboxPageRecordsGoToTheToolboxArea) {
    auto stream_with_tool = [](const std::string& tail) {
        CMtiFileChannel channel;
        CMtiStreamWriter out(channel);
        EXPECT_EQ(out.WriteHeader("CORVALE", 1), 1);
        EXPECT_EQ(out.SendAreaRecord(1, "Area"), 1);
        const uint8_t key[] = {MTI_PAGE_PREFIX, 3, 0, 0x22};
        const uint8_t data[] = {0, 0, 0, 't', 'o', 'o', 'l'};
        EXPECT_EQ(out.SendKeyedRecord('m', key, 4, data, 7), 1);
        return channel.Bytes() + tail;
    };
    auto tool = [] {
        char* text = nullptr;
        const int len = FetchDbRecord(PAGE_AREA, "\x03\x00\x22", 3, &text, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
        std::string message = len > 0 ? std::string(text, size_t(len)) : "";
        if (text) FreeBuffer(&text);
        return message;
    };
    std::string message;
    const std::string bad = MtiRecord('n', std::string("\x03\x00\x05x", 4));  // a block with no file
    EXPECT_EQ(LoadMtiBytes(stream_with_tool(MtiRecord('N', "\x01\x55") + bad), MTI_MODE_LOAD, 1, &message),
              0);
    EXPECT_EQ(tool(), "") << "the refused image left the toolbox alone";
    ASSERT_EQ(LoadMtiBytes(stream_with_tool(""), MTI_MODE_LOAD, 1, &message), 1) << message;
    EXPECT_EQ(tool(), "tool");
    EXPECT_EQ(GetAreaSize(PAGE_AREA), 6) << "nothing lands in the page area";
}

}  // namespace

// E-mail as ZIP: the archive a standard reader accepts byte for byte, its layout, and the hand-off to the
// mail composer with its failures told.
#include "pctools/email.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "base/txt.h"
#include "pctools/prefs.h"
#include "platform/filedialog.h"
#include "platform/paths.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::HostFile;
using testsupport::Read32;

// Tests packing files into a ZIP archive and handing that archive to a mail program. The archive
// tests build the bytes in memory, then either let the unzip command read them back through
// RunCommand or check the header fields at their fixed offsets. The sending tests run
// SendFileByEmail with the file dialog, message boxes and program starts replaced by test support,
// and then look at what was asked, shown and started. What a test scripts, such as box answers or
// failing starts, has to be in place before the call it is meant for.
std::string RunCommand(const std::string& command, int* status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    size_t read = 0;
    // Appending by count keeps zero bytes, which the binary comparison needs. A pipe that could
    // not be opened skips the loop and gives status -1, so a caller expecting 0 fails instead of
    // seeing plain empty output.
    while (pipe != nullptr && (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, read);
    *status = pipe != nullptr ? pclose(pipe) : -1;
    return output;
}

// Gives the same 70000 bytes on every call, a length that does not fit in 16 bits. The shift
// changes with i, so neighbouring bytes follow different patterns: i = 1 gives 7919 >> 1 = 3959,
// whose low byte is 0x77. The largest product, 69999 * 7919, still fits in a 32-bit int.
std::string SomeBinaryBytes() {
    std::string bytes;
    for (int i = 0; i < 70000; ++i)
        bytes += char((i * 7919) >> (i % 5));
    return bytes;
}

TEST(EmailZipTest, AStandardReaderTestsTheArchiveAndGetsEveryFileBackByteForByte) {
    const std::string binary = SomeBinaryBytes();
    const std::string paths[] = {HostFile("area1.mti", binary), HostFile("empty.bmp", ""),
                                 HostFile("notes.rtf", std::string(5000, 'a') + "{\\rtf1}")};
    std::string zip;
    std::string error;
    // The order of the paths is not checked below; each entry is fetched by its bare file name,
    // without the folder.
    ASSERT_TRUE(BuildEmailZipBytes({paths[0], paths[1], paths[2]}, &zip, &error)) << error;
    const std::string zip_path = HostFile("test.zip", zip);
    int status = 0;
    const std::string report = RunCommand("unzip -t '" + zip_path + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << report;
    EXPECT_NE(report.find("No errors detected"), std::string::npos) << report;
    EXPECT_EQ(RunCommand("unzip -p '" + zip_path + "' area1.mti", &status), binary);
    EXPECT_EQ(RunCommand("unzip -p '" + zip_path + "' empty.bmp", &status), "");
    EXPECT_EQ(RunCommand("unzip -p '" + zip_path + "' notes.rtf", &status),
              std::string(5000, 'a') + "{\\rtf1}");
}

TEST(EmailZipTest, OneFileGivesItsLocalHeaderAtZeroAndTheDirectoryAfterItsData) {
    std::string zip;
    std::string error;
    ASSERT_TRUE(BuildEmailZipBytes({HostFile("area1.mti", SomeBinaryBytes())}, &zip, &error));
    ASSERT_EQ(zip.substr(0, 4), std::string("PK\x03\x04"));
    const uint32_t compressed = Read32(zip, 18);
    EXPECT_EQ(Read32(zip, 22), 70000u);
    EXPECT_EQ(zip.substr(30, 9), "area1.mti");
    // A local header takes 30 bytes plus the 9 of the name, with no extra field, and the data
    // follows. If the data packed to 1000 bytes, the directory would start at 1039, its single
    // entry of 46 + 9 bytes would end at 1094, and the file would be 1116 bytes long.
    const size_t directory = 30 + 9 + compressed;
    EXPECT_EQ(zip.substr(directory, 4), std::string("PK\x01\x02"));
    EXPECT_EQ(Read32(zip, directory + 42), 0u) << "offset of the local header";
    const size_t end = directory + 46 + 9;
    // The end record is exactly 22 bytes, so no archive comment may follow. ASSERT stops here on a
    // wrong size, before the fields of that record are read.
    ASSERT_EQ(zip.size(), end + 22);
    EXPECT_EQ(Read32(zip, end + 12), 46u + 9) << "directory size";
    EXPECT_EQ(Read32(zip, end + 16), directory) << "directory offset";
}

TEST(EmailZipTest, AFileThatCannotBeReadIsAnErrorNotAnEmptyEntry) {
    std::string zip;
    std::string error;
    EXPECT_FALSE(BuildEmailZipBytes({testsupport::GetDataFolder() + "/missing.mti"}, &zip, &error));
    EXPECT_FALSE(error.empty());
}

TEST(EmailZipTest, TheArchiveNameReplacesTheExtension) {
    EXPECT_EQ(MakeEmailZipName("area1.mti"), "area1.zip");
    // Only the part after the last dot is replaced; a name without a dot gets the extension added.
    EXPECT_EQ(MakeEmailZipName("my.screen.bmp"), "my.screen.zip");
    EXPECT_EQ(MakeEmailZipName("README"), "README.zip");
}

TEST(SendFileByEmailTest, TheChosenFileIsPackedBelowTheDataFolderAndAttachedToANewMail) {
    const std::string file = HostFile("area1.mti", "memory image");
    // Has to come before the send, since the default name checked below is taken from this saved
    // entry.
    SaveRecentFile(file, IDM_EMAIL_MTI);
    plat::SOpenFilesRequest asked;
    // The hook holds references to locals of this test, so it must not be called after the test
    // returns.
    plat::SetOpenFilesHook([&](const plat::SOpenFilesRequest& request, std::vector<std::string>* paths) {
        asked = request;
        *paths = {file};
        return true;
    });
    EXPECT_EQ(SendFileByEmail(IDM_EMAIL_MTI, ""), 1);
    EXPECT_EQ(asked.title, "Select a file to e-mail");
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(asked.filters[0].pattern, "*.mti");
    EXPECT_EQ(asked.start_folder, testsupport::GetDataFolder());
    EXPECT_EQ(asked.default_name, "area1.mti") << "the file saved last is offered";
    const std::string zip_path = plat::ResolvePathOrEmpty("EmailZIPs\\area1.zip");
    ASSERT_TRUE(std::filesystem::exists(zip_path));
    const std::vector<std::vector<std::string>> started = testsupport::GetStartedPrograms();
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"/usr/bin/xdg-email", "--attach", zip_path}));
}

TEST(SendFileByEmailTest, CancellingTheDialogSendsNothing) {
    EXPECT_EQ(SendFileByEmail(IDM_EMAIL_BMP, ""), 0);
    EXPECT_TRUE(testsupport::GetStartedPrograms().empty());
}

TEST(SendFileByEmailTest, WithoutAMailProgramOrWithAnUnreadableFileTheUserIsToldNamingTheFile) {
    // One OK for each of the two boxes. The missing file is tried while the mail program is still
    // installed, and the readable one after its removal, so each call has a single cause of
    // failure.
    testsupport::ScriptAnswers({plat::IDOK, plat::IDOK});
    EXPECT_EQ(SendFileByEmail(IDM_EMAIL_RTF, testsupport::GetDataFolder() + "/gone.rtf"), 0);
    testsupport::UninstallPrograms();
    EXPECT_EQ(SendFileByEmail(IDM_EMAIL_BMP, HostFile("capture.bmp", "BM")), 0);
    const std::vector<plat::SMessageBoxRequest> boxes = testsupport::GetShownBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    // rfind with position 0 matches at the start only, so the box must begin with these words.
    EXPECT_EQ(boxes[0].text.rfind("Error opening file", 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[1].text.find("No e-mail program was found"), std::string::npos) << boxes[1].text;
    EXPECT_NE(boxes[1].text.find("\"capture.bmp\""), std::string::npos) << boxes[1].text;
    for (const char* foreign : {"MTI", "MAPI32"})
        EXPECT_EQ(boxes[1].text.find(foreign), std::string::npos) << boxes[1].text;
    EXPECT_TRUE(testsupport::GetStartedPrograms().empty());
}

TEST(SendFileByEmailTest, AMailThatCannotBeMadeTellsWhereTheArchiveIs) {
    testsupport::FailProgramStarts();
    testsupport::ScriptAnswers({plat::IDOK});
    SendFileByEmail(IDM_EMAIL_RTF, HostFile("doc.rtf", "{\\rtf1}"));
    const std::string zip_path = plat::ResolvePathOrEmpty("EmailZIPs\\doc.zip");
    // The archive has to outlive the failed start, because the box points the user to its path.
    EXPECT_TRUE(std::filesystem::exists(zip_path));
    const std::vector<plat::SMessageBoxRequest> boxes = testsupport::GetShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("could not be started to send \"doc.rtf\""), std::string::npos)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(zip_path), std::string::npos) << boxes[0].text;
}

}  // namespace

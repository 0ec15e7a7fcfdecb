// Start-up against damaged files: every file the device reads at start, replaced by each kind of damage a
// hostile world leaves (a power cut, a bad copy, a tool that put a pipe or a folder in its place), still lets
// the device start with its window and close again. A file the device set aside or rebuilt is named to the
// user; no consistency report is raised by file content; no other file changes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "links/mti.h"
#include "platform/registry.h"
#include "platform/window.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"

namespace {

namespace fs = std::filesystem;

// What the device may do with a damaged file besides leaving it as it is or keeping it aside (NAME.BAD) with
// a word to the user.
enum class ERepair {
    NONE,
    REBUILT,        // derived from other data: may be built again, with a word to the user
    SETTINGS_TEXT,  // lines of settings: every damage is told, and kept aside (NAME.BAD) before the file is
                    // written whole; a byte-order mark may be read past and the file written whole
    SET_ASIDE,      // every damage is kept aside (NAME.BAD) and told; a byte-order mark may be read past
    RECORDS,        // a file of records of one size: every damage is kept aside and told, but bytes of the
                    // right size that are sound records, which are read as they are
};

struct SProbedFile {
    const char* name;  // as it lies on disk below the data folder
    ERepair repair;
    const char* absent_bytes = nullptr;  // for a file a used folder has not: what it holds when whole
    // A memory image of the entire device lies in Backups, with a sequence the folder has not: a damaged
    // core vocabulary file comes back as the image kept it.
    bool with_backup = false;
};
// A case is shown by its file (in test lists and failure messages).
void PrintTo(const SProbedFile& file, std::ostream* out) {
    *out << file.name;
}

// The files a start of a used data folder reads.
const SProbedFile PROBED_FILES[] = {
    {"zeph.lock", ERepair::REBUILT},
    {"BTDEVICES", ERepair::RECORDS},
    {"registry.ini", ERepair::SETTINGS_TEXT},
    {"Maps.def", ERepair::NONE},
    {"VOC/SETTINGS.1", ERepair::SETTINGS_TEXT},
    {"VOC/QJ.INI", ERepair::SETTINGS_TEXT},
    {"VOC/AREA.1", ERepair::NONE},
    {"VOC/KEYS.1", ERepair::SET_ASIDE},
    {"VOC/ORVANDEL.1", ERepair::NONE},
    {"VOC/ORVANDEL.1", ERepair::NONE, nullptr, true},
    {"VOC/SPELL.1", ERepair::NONE},
    {"VOC/PAGE.1", ERepair::NONE},
    {"VOC/ACT.1", ERepair::NONE},
    {"VOC/TUTOR.1", ERepair::REBUILT},
    {"VOC/PRONDICT", ERepair::NONE},
    {"VOC/IR", ERepair::NONE},
    {"VOC/WP_DICT", ERepair::NONE},
    {"VOC/WP_REC", ERepair::RECORDS},
    {"VOC/DEFAULT/Toolbox.mti", ERepair::NONE},
    {"SYSTEM/FONT_SM.TRG", ERepair::SET_ASIDE},
    {"SYSTEM/FONT_LG.TRG", ERepair::SET_ASIDE},
    {"SYSTEM/FONT_XLG.TRG", ERepair::SET_ASIDE},
    {"ICONS/ICONSS.tbl", ERepair::SET_ASIDE},
    {"ICONS/ICONSS.hoc", ERepair::SET_ASIDE},
    // The journal and intent list of a save that was cut short.
    {"VOC/SAVESET.JNL", ERepair::SET_ASIDE, "ZEPH SAVE SET\r\nVOC\\ORVANDEL.1\r\nEND\r\n"},
    {"VOC/SAVESET.NEW", ERepair::SET_ASIDE, "ZEPH SAVE SET\r\nVOC\\ORVANDEL.1\r\nEND\r\n"},
};

enum class EDamage { EMPTY, CUT, RANDOM, BOM, NUL_BYTES, OVERSIZED, FOLDER, FIFO, LINK_TO_ZERO, UNREADABLE };

const char* DamageName(EDamage damage) {
    constexpr const char* NAMES[] = {
        "empty",     "cut", "random", "BOM", "NUL bytes", "oversized", "folder", "FIFO", "link to /dev/zero",
        "unreadable"};
    return NAMES[int(damage)];
}

constexpr EDamage ALL_DAMAGES[] = {EDamage::EMPTY,        EDamage::CUT,       EDamage::RANDOM, EDamage::BOM,
                                   EDamage::NUL_BYTES,    EDamage::OVERSIZED, EDamage::FOLDER, EDamage::FIFO,
                                   EDamage::LINK_TO_ZERO, EDamage::UNREADABLE};

// Far beyond any data file: a reader that takes it whole shows in memory and time.
constexpr off_t OVERSIZED_BYTES = off_t(256) << 20;

// In one read: the probe reads every file of the folder after each start.
std::string ReadBytes(const fs::path& path) {
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    if (error) return {};
    std::string bytes(size_t(size), '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    return bytes;
}

// A file without read permission, read as its owner may (who can give it back for a moment): a test run by
// an ordinary user must see the same bytes as one run by the administrator, whom permissions do not stop.
std::string ReadUnreadableBytes(const fs::path& path) {
    const fs::perms kept = fs::status(path).permissions();
    fs::permissions(path, fs::perms::owner_read, fs::perm_options::add);
    std::string bytes = ReadBytes(path);
    fs::permissions(path, kept);
    return bytes;
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What a snapshot holds for a file that is not there.
const std::string GONE = "<gone>";

// Regular files by path below the folder; anything else by its kind.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        if (entry.is_symlink()) {
            files[name] = "<link>";
        } else if (entry.is_regular_file() && entry.file_size() >= uintmax_t(OVERSIZED_BYTES)) {
            files[name] = "<oversized>";
        } else if (entry.is_regular_file()) {
            files[name] = (fs::status(entry.path()).permissions() & fs::perms::owner_read) == fs::perms::none
                              ? "<unreadable>" + ReadUnreadableBytes(entry.path())
                              : ReadBytes(entry.path());
        } else if (entry.is_directory()) {
            files[name] = "<folder>";
        } else {
            files[name] = "<special>";
        }
    }
    return files;
}

void ReplaceFolderContent(const fs::path& folder, const fs::path& from) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
    }
    for (const auto& entry : fs::directory_iterator(folder))
        fs::remove_all(entry.path());
    fs::copy(from, folder, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

std::string Damage(const fs::path& path, EDamage damage) {
    const std::string original = fs::is_regular_file(path) ? ReadBytes(path) : std::string("[lock]\n");
    std::string damaged;
    switch (damage) {
        case EDamage::EMPTY:
            break;
        case EDamage::CUT:
            damaged = original.substr(0, original.size() / 2);
            break;
        case EDamage::RANDOM: {
            std::mt19937 random(uint32_t(original.size()));
            damaged.resize(std::max<size_t>(original.size(), 64));
            for (char& byte : damaged)
                byte = char(random());
            break;
        }
        case EDamage::BOM:
            damaged = "\xEF\xBB\xBF" + original;
            break;
        case EDamage::NUL_BYTES:
            damaged.assign(std::max<size_t>(original.size(), 64), '\0');
            break;
        case EDamage::OVERSIZED:
            damaged = original;
            break;
        case EDamage::FOLDER:
            fs::remove(path);
            fs::create_directory(path);
            return "<folder>";
        case EDamage::FIFO:
            fs::remove(path);
            mkfifo(path.c_str(), 0666);
            return "<special>";
        case EDamage::LINK_TO_ZERO:
            fs::remove(path);
            fs::create_symlink("/dev/zero", path);
            return "<link>";
        case EDamage::UNREADABLE:
            damaged = original;
            break;
    }
    WriteBytes(path, damaged);
    if (damage == EDamage::OVERSIZED) {
        fs::resize_file(path, uintmax_t(OVERSIZED_BYTES));  // sparse: costs no disk
        return "<oversized>";
    }
    if (damage == EDamage::UNREADABLE) {
        fs::permissions(path, fs::perms::none);
        return "<unreadable>" + damaged;
    }
    return damaged;
}

// A sentence end or a closing parenthesis written twice, as a reason that already had one gets from the text
// around it ("truncated..", "bytes))"); an ellipsis is no doubled end.
bool bHasDoubledPunctuation(const std::string& text) {
    for (size_t at = text.find(".."); at != std::string::npos; at = text.find("..", at + 1)) {
        const bool ellipsis = text.compare(at, 3, "...") == 0 || (at > 0 && text[at - 1] == '.');
        if (!ellipsis) return true;
    }
    return text.find("))") != std::string::npos;
}

bool bToldAbout(const std::string& file_name) {
    for (const plat::SMessageBoxRequest& box : testsupport::GetShownBoxes())
        if (testsupport::bNamesFile(box.text, file_name)) return true;
    return false;
}

// The text without the line that begins with start.
std::string WithoutLine(std::string text, const std::string& start) {
    const size_t at = text.find("\n" + start);
    if (at != std::string::npos) text.erase(at + 1, text.find('\n', at + 1) - at);
    return text;
}

// The bytes around the first difference, for the failure message.
std::string ShowFirstDifference(const std::string& before, const std::string& after) {
    size_t at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at])
        ++at;
    const size_t from = at < 20 ? 0 : at - 20;
    return "\"" + before.substr(from, 40) + "\" became \"" + after.substr(from, 40) + "\"";
}

// Whether a file kept aside (NAME.BAD, or the name's stem with .BAD) appeared.
bool bSetAside(const std::string& name, const std::map<std::string, std::string>& before,
               const std::map<std::string, std::string>& after) {
    const std::string stem = (fs::path(name).parent_path() / fs::path(name).stem()).string();
    for (const auto& [file, bytes] : after) {
        const bool bad = file == name + ".BAD" || file == stem + ".BAD";
        if (bad && !before.count(file)) return true;
    }
    return false;
}

// Starts the device as a new process would (the preferences read afresh), lets it settle and closes it as the
// user does (saving); false when it did not start with its window.
bool StartProbeAndClose() {
    plat::ReloadRegistry();
    testsupport::CDeviceScript device;
    if (!plat::HasMainWindow()) return false;
    device.RunUntilIdle();
    return device.Exit() == 0;
}

// Whether what the start left of the damaged file is acceptable: the file as it was, or kept aside and told,
// or repaired as its kind allows.
bool bAcceptableOutcome(const SProbedFile& probed, EDamage damage, const std::string& damaged,
                        const std::string& left, bool set_aside, bool told) {
    if (probed.repair == ERepair::SET_ASIDE)
        return (set_aside && told) || (damage == EDamage::BOM && left == damaged);
    if (probed.repair == ERepair::SETTINGS_TEXT)
        return (told && (set_aside || left == damaged)) || damage == EDamage::BOM;
    if (probed.repair == ERepair::RECORDS) return (set_aside && told) || damage == EDamage::NUL_BYTES;
    if (left == damaged) return true;
    if (set_aside && told) return true;
    switch (probed.repair) {
        case ERepair::NONE:
            return false;
        case ERepair::REBUILT:
            return told || std::string(probed.name) == "zeph.lock";
        case ERepair::SETTINGS_TEXT:
        case ERepair::SET_ASIDE:
        case ERepair::RECORDS:
            return false;
    }
    return false;
}

// A used data folder (built-in content after one start and close) and what an undamaged start of it leaves:
// the same for every probed file, so it is built once for all the probes a test program runs.
struct SUsedFolder {
    fs::path copy;
    std::map<std::string, std::string> intact;
    std::string backup;           // a memory image of the entire device with one more sequence
    std::string backup_orvandel;  // its core vocabulary file
};

// The entire device started from the folder, with one more sequence, as a memory image (the bytes of its
// file) and its core vocabulary file; the device then stops without saving.
bool MakeBackupImage(const fs::path& folder, SUsedFolder* used) {
    plat::ReloadRegistry();
    testsupport::CDeviceScript device;
    device.RunUntilIdle();
    const std::string key = "\x07\x08\x09";
    const std::string message = "kept in the backup";
    if (StoreDbRecord(ORV_AREA, key.data(), int(key.size()), message.data(), int(message.size()), nullptr,
                      nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0) != DB_OK)
        return false;
    used->backup_orvandel = MakeAreaFileBytes(ORV_AREA);
    const std::string path = folder.string() + ".backup.mti";
    int error = 0;
    if (SaveMtiToHostFile(path, 0, &error) != 1) return false;
    used->backup = ReadBytes(path);
    fs::remove(path);
    return true;
}

class StartupProbeTest : public testing::TestWithParam<SProbedFile> {
protected:
    static void TearDownTestSuite() {
        if (used_folder) fs::remove_all(used_folder->copy);
        used_folder.reset();
    }

    // Built in this test's data folder on first use; later tests start from the copy.
    static const SUsedFolder* GetUsedFolder() {
        if (used_folder) return &*used_folder;
        const fs::path folder = testsupport::GetDataFolder();
        testsupport::CopyBuiltInContent();
        if (!StartProbeAndClose()) return nullptr;
        SUsedFolder built{folder.string() + ".used", {}};
        fs::remove_all(built.copy);
        fs::copy(folder, built.copy, fs::copy_options::recursive);
        if (!StartProbeAndClose()) return nullptr;
        built.intact = Snapshot(folder);
        if (!MakeBackupImage(folder, &built)) return nullptr;
        used_folder = std::move(built);
        return &*used_folder;
    }

private:
    static inline std::optional<SUsedFolder> used_folder;
};

TEST_P(StartupProbeTest, EveryDamageStartsTellsTheUserAndCloses) {
    const SProbedFile& probed_file = GetParam();
    const std::string name = probed_file.name;
    const fs::path folder = testsupport::GetDataFolder();
    testsupport::AnswerUnscriptedBoxesByDefault(true);
    const SUsedFolder* used = GetUsedFolder();
    ASSERT_TRUE(used) << "the undamaged data folder did not start and close";
    ASSERT_TRUE(fs::exists(used->copy / name) || name == "zeph.lock" || probed_file.absent_bytes) << name;
    const fs::path probed = folder / name;

    testsupport::CConsistencyReports reports;
    for (const EDamage damage : ALL_DAMAGES) {
        SCOPED_TRACE(name + " " + DamageName(damage));
        ReplaceFolderContent(folder, used->copy);
        if (probed_file.absent_bytes) WriteBytes(probed, probed_file.absent_bytes);
        if (probed_file.with_backup) {
            fs::create_directories(folder / "Backups");
            WriteBytes(folder / "Backups" / "Device before loading 2026-03-02 10-00-00.mti", used->backup);
        }
        const std::string damaged = Damage(probed, damage);
        const size_t boxes_before = testsupport::GetShownBoxes().size();
        EXPECT_TRUE(StartProbeAndClose());
        const size_t boxes_after = testsupport::GetShownBoxes().size();
        for (size_t box = boxes_before; box < boxes_after; ++box)
            EXPECT_FALSE(bHasDoubledPunctuation(testsupport::GetShownBoxes()[box].text))
                << testsupport::GetShownBoxes()[box].text;
        const bool kept_aside = probed_file.repair == ERepair::SET_ASIDE ||
                                probed_file.repair == ERepair::SETTINGS_TEXT ||
                                probed_file.repair == ERepair::RECORDS;
        for (size_t box = boxes_before; box < boxes_after && kept_aside; ++box)
            EXPECT_EQ(testsupport::GetShownBoxes()[box].text.find("could not be saved"), std::string::npos)
                << "the close did not save: " << testsupport::GetShownBoxes()[box].text;
        for (const std::string& report : reports.Take())
            ADD_FAILURE() << "consistency report from file content: " << report;
        const std::map<std::string, std::string> after = Snapshot(folder);
        const auto left = after.find(name);
        const std::string& left_bytes = left == after.end() ? GONE : left->second;
        const bool told = testsupport::GetShownBoxes().size() > boxes_before && bToldAbout(name);
        EXPECT_TRUE(bAcceptableOutcome(probed_file, damage, damaged, left_bytes,
                                       bSetAside(name, used->intact, after), told))
            << "left as " << left_bytes.substr(0, 40) << (told ? "" : ", without a word to the user");
        EXPECT_TRUE(!probed_file.with_backup || left_bytes == used->backup_orvandel)
            << "not as the backup kept it";
        for (const auto& [file, intact_bytes] : used->intact) {
            if (file == name) continue;
            const auto found = after.find(file);
            const std::string& bytes = found == after.end() ? GONE : found->second;
            // A tutor built again records in the settings whether it shows activity keys.
            const bool rebuilt = probed_file.repair == ERepair::REBUILT && file == "VOC/SETTINGS.1";
            const bool same =
                rebuilt ? WithoutLine(bytes, "ITShowActKey=") == WithoutLine(intact_bytes, "ITShowActKey=")
                        : bytes == intact_bytes;
            EXPECT_TRUE(same) << file << " changed: " << ShowFirstDifference(intact_bytes, bytes);
        }
        if (!kept_aside) continue;
        // Told once: the next start and close find nothing more to tell about it, and save.
        EXPECT_TRUE(StartProbeAndClose());
        for (size_t box = boxes_after; box < testsupport::GetShownBoxes().size(); ++box)
            ADD_FAILURE() << "told again: " << testsupport::GetShownBoxes()[box].text;
    }
}

INSTANTIATE_TEST_SUITE_P(StartupFiles, StartupProbeTest, testing::ValuesIn(PROBED_FILES),
                         [](const testing::TestParamInfo<SProbedFile>& info) {
                             std::string name = info.param.name;
                             if (info.param.with_backup) name += " with a backup";
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace

// The program's registry key, preferences, recent files, window position and installation entries.
#include "pctools/prefs.h"

#include <cstdlib>

#include "base/io.h"
#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/registry.h"

namespace {

using plat::HKCU;

// Maps the program's settings onto registry values below one key path that every accessor shares.
// InitRegistryKey has to run before the accessors if a key file is to count, because each call
// builds its sub-key from the current path. Preferences are driven by a table that holds the value
// name and the answers for a missing or unwritable value. Recent files, folder and window corner
// share the "recent" sub-key, while RegisterInstall writes the entries that GetInstallLocation and
// GetProgramName read back.
constexpr const char* DEFAULT_PROGRAM_KEY = "Software\\Haldric Osvane Company\\Corvale(Lite)-Talveron ZEPH";
constexpr size_t MAX_KEY_LEN = 260;
constexpr uint64_t MAX_KEY_FILE_BYTES = 4096;
constexpr int DEFAULT_ICON_DISPLAY_SIZE = 4;
constexpr int64_t MAX_DESKTOP_COORDINATE = 32767;

// Never empty: it starts as the default, and InitRegistryKey replaces it only with a non-empty
// line. Changing it redirects all later reads and writes but moves no stored values.
std::string reg_key_path = DEFAULT_PROGRAM_KEY;

struct SPreferenceDef {
    const char* name;
    uint8_t default_value;
    uint8_t unwritable_answer;  // when the registry cannot be written
    uint8_t toggle_missing;     // what a toggle of a value never stored answers
    bool off_in_test_mode;
    bool open_only;  // never creates "Preferences": answers 1 while the key does not exist
};

// Indexed directly by EPreference, so the rows must stay in the enum's order. A row missing at the
// end would still compile and leave a null name.
constexpr SPreferenceDef PREFERENCES[PREF_COUNT] = {
    {"ShowTips", 1, 1, 1, false, false},
    {"ShowInstructions", 1, 1, 1, false, false},
    {"ShowKeyBGinWwI", 1, 1, 1, false, false},
    {"ShowIconsOnlyinWwI", 0, 0, 0, false, false},
    {"ShowCoreOnlyinWwI", 0, 0, 0, false, false},
    {"ShowPhrasesinWwI", 1, 1, 1, false, true},
    {"DrawAllIconsOneSizeinWwI", 0, 1, 1, false, false},
    {"ShowSequenceChoices", 1, 1, 1, false, false},
    {"ShowLabels", 1, 1, 1, false, false},
    {"WindowsFilePicker", 1, 1, 1, true, false},
    {"WWISetUpDialog", 1, 1, 1, false, false},
    {"ActivationBeeps", 0, 0, 1, false, false},
    {"VocabManagementWindowsStyle", 1, 1, 1, true, false},
};

std::string SubKey(const char* name) {
    return reg_key_path + "\\" + name;
}

// A preference that only opens its key finds nothing to read or write before another one created it.
bool bCannotOpenPreferences(const SPreferenceDef& def) {
    return def.open_only && !plat::RegistryKeyExists(HKCU, SubKey("Preferences"));
}

const char* RecentFileValue(int command) {
    switch (command) {
        case IDM_EMAIL_MTI:
            return "MTIfile";
        case IDM_EMAIL_BMP:
            return "BMPfile";
        case IDM_EMAIL_RTF:
            return "RTFfile";
        default:
            return nullptr;
    }
}

std::string ReadString(const std::string& key, const char* name) {
    std::string value;
    plat::ReadRegistryString(HKCU, key, name, value);
    return value;
}

// "Software\A\B" gives "B"; a key without a backslash is its own name.
std::string RegistryKeyName(const std::string& key) {
    const size_t slash = key.rfind('\\');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

// True means the value is in place, whether it was already equal or has just been written. A
// failed read leads to a write.
bool WriteIfDifferent(const std::string& key, const char* name, const std::string& value) {
    std::string stored;
    if (plat::ReadRegistryString(HKCU, key, name, stored) && stored == value) return true;
    return plat::WriteRegistryString(HKCU, key, name, value);
}

}  // namespace

void InitRegistryKey() {
    std::string text;
    // The reset comes before the file is read, so a missing, oversized or empty key file ends with
    // the default even on a second call.
    reg_key_path = DEFAULT_PROGRAM_KEY;
    // Only the first line counts; a file far larger than one key name is not a key file.
    if (!plat::ReadWholeFile("RegKey.txt", text, MAX_KEY_FILE_BYTES)) return;
    // Without a line break find_first_of gives npos, and substr then takes the whole text.
    std::string line = text.substr(0, text.find_first_of("\r\n"));
    if (line.size() > MAX_KEY_LEN) line.resize(MAX_KEY_LEN);
    if (!line.empty()) reg_key_path = line;
}

const std::string& GetProgramRegistryKey() {
    return reg_key_path;
}

int GetPreference(EPreference preference) {
    const SPreferenceDef& def = PREFERENCES[preference];
    // Tested before any registry access, so the stored choice is neither read nor changed while
    // the test runs.
    if (def.off_in_test_mode && test_mode != 0) return 0;
    if (bCannotOpenPreferences(def)) return 1;
    uint8_t value = 0;
    // The byte is passed on as stored, so callers should test for non-zero: a stored 5 is answered
    // as 5, and TogglePreference would turn it into 0.
    if (plat::ReadRegistryByte(HKCU, SubKey("Preferences"), def.name, value)) return value;
    if (!plat::WriteRegistryByte(HKCU, SubKey("Preferences"), def.name, def.default_value))
        return def.unwritable_answer;
    return def.default_value;
}

int TogglePreference(EPreference preference) {
    const SPreferenceDef& def = PREFERENCES[preference];
    if (bCannotOpenPreferences(def)) return 1;
    uint8_t value = 0;
    if (!plat::ReadRegistryByte(HKCU, SubKey("Preferences"), def.name, value)) {
        // This preference defaults to 0, so its first toggle has to store the 1 for the change to
        // last.
        if (preference == PREF_ACTIVATION_BEEPS)
            plat::WriteRegistryByte(HKCU, SubKey("Preferences"), def.name, def.toggle_missing);
        return def.toggle_missing;
    }
    const uint8_t flipped = value == 0 ? 1 : 0;
    // When the write fails the old value is returned, so the caller shows the state that is still
    // stored.
    return plat::WriteRegistryByte(HKCU, SubKey("Preferences"), def.name, flipped) ? flipped : value;
}

int GetIconDisplaySize() {
    uint32_t size = 0;
    if (plat::ReadRegistryDword(HKCU, SubKey("Preferences"), "IconDisplaySize", size)) return int(size);
    if (!plat::WriteRegistryDword(HKCU, SubKey("Preferences"), "IconDisplaySize", DEFAULT_ICON_DISPLAY_SIZE))
        return 0;
    return DEFAULT_ICON_DISPLAY_SIZE;
}

int SetIconDisplaySize(int size) {
    uint32_t stored = 0;
    // The read serves only as an existence test; GetIconDisplaySize is what creates the value.
    if (plat::ReadRegistryDword(HKCU, SubKey("Preferences"), "IconDisplaySize", stored))
        plat::WriteRegistryDword(HKCU, SubKey("Preferences"), "IconDisplaySize", uint32_t(size));
    return size;
}

void SaveRecentFile(const std::string& path, int command) {
    if (const char* name = RecentFileValue(command))
        plat::WriteRegistryString(HKCU, SubKey("recent"), name, path);
}

std::string GetRecentFile(int command) {
    const char* name = RecentFileValue(command);
    return name != nullptr ? ReadString(SubKey("recent"), name) : std::string();
}

std::string GetMyDocsDir() {
    return ReadString(SubKey("recent"), "MyDocsDir");
}

void SetMyDocsDir(const std::string& folder) {
    if (!folder.empty()) plat::WriteRegistryString(HKCU, SubKey("recent"), "MyDocsDir", folder);
}

int LoadSaveWindowPosition(WindowRect* rect, int bRead) {
    if (!bRead) {
        // Only the corner is stored. A negative coordinate wraps in the unsigned cast, -8 becoming
        // 4294967288, and the cast to int32_t on reading restores it.
        return plat::WriteRegistryDwords(
            HKCU, SubKey("recent"),
            {{"WindowUpperLeftX", uint32_t(rect->left)}, {"WindowUpperLeftY", uint32_t(rect->top)}});
    }
    uint32_t x = 0;
    uint32_t y = 0;
    if (!plat::ReadRegistryDword(HKCU, SubKey("recent"), "WindowUpperLeftX", x) ||
        !plat::ReadRegistryDword(HKCU, SubKey("recent"), "WindowUpperLeftY", y)) {
        return 0;
    }
    // A corner no desktop has (desktop coordinates are 16-bit) is no stored position: the window is centred.
    const int32_t left = int32_t(x), top = int32_t(y);
    // Widening to 64 bits keeps abs defined for -2147483648. The range check also has to precede
    // the additions below, which could otherwise overflow; a corner of 100, 50 gives 100..899 by
    // 50..649.
    if (std::abs(int64_t(left)) > MAX_DESKTOP_COORDINATE || std::abs(int64_t(top)) > MAX_DESKTOP_COORDINATE)
        return 0;
    *rect = WindowRect{left, top, left + 799, top + 599};
    return 1;
}

std::string GetInstallLocation(const std::string& key) {
    return ReadString((key.empty() ? reg_key_path : key) + "\\Install", "Location");
}

std::string GetProgramName(const std::string& key) {
    return ReadString((key.empty() ? reg_key_path : key) + "\\Install", "Program Name");
}

void RegisterInstall() {
    const std::string program = plat::GetProgramFilePath();
    const size_t slash = program.rfind('/');
    // "/opt/app/prog" splits into "/opt/app" and "prog"; without a slash the folder is empty and
    // the whole path is the file name.
    const std::string folder = slash == std::string::npos ? std::string() : program.substr(0, slash);
    const std::string file = program.substr(slash == std::string::npos ? 0 : slash + 1);
    const std::string install_key = SubKey("Install");
    // The && stops at the first failure, so the program name is not attempted when the location
    // could not be written.
    const bool written = WriteIfDifferent(install_key, "Location", folder) &&
                         WriteIfDifferent(install_key, "Program Name", file);
    // A full disk or a read-only preferences file is no fault of the program: the install record is only
    // noted in the log, and the next start writes it again.
    if (!written)
        ZLOG_WARN(plat::ELogChannel::PCTOOLS, "the install record was not written: %s",
                  plat::GetLastFileError().c_str());
    // Attempted even if the install record failed, and its own result is not checked. The stored
    // key is the form GetInstallLocation and GetProgramName accept as their argument.
    WriteIfDifferent(std::string(FAMILY_APPS_KEY) + "\\" + RegistryKeyName(reg_key_path), "KeyName",
                     reg_key_path);
}

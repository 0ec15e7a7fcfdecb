// Global settings: the "[Globals]" section of "Voc\QJ.INI" (see GlobalSettings.h).
#include "base/GlobalSettings.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/Settings.h"
#include "base/io.h"
#include "base/upcalls.h"
#include "platform/files.h"
#include "platform/paths.h"

CGlobalSettings global_settings;

namespace {

constexpr int LINE_MAX_CHARS = 99;
constexpr const char* SECTION_HEADER = "[Globals]";

// Every line the file's writer writes ends with a line end: a file without one at its end was cut short.
bool bEndsWithLineEnd(const std::string& text) {
    return !text.empty() && (text.back() == '\n' || text.back() == '\r');
}

constexpr const char* LINES_NOT_UNDERSTOOD = "some of its lines could not be read";

// An optional minus and one or more digits, nothing else.
bool bIsDecimalNumber(const char* text) {
    if (*text == '-') ++text;
    if (!*text) return false;
    for (; *text; ++text)
        if (*text < '0' || *text > '9') return false;
    return true;
}

}  // namespace

void CGSetting::MarkOwnerDirty() {
    m_owner.MarkDirty();
}

// ---- Integer settings ----

void CGIntSetting::SetDefault() {
    m_value = Default();
    MarkOwnerDirty();
}

void CGIntSetting::Read(const char* cursor) {
    char line[LINE_MAX_CHARS + 1];
    const char* value = FindSettingValue(Name(), cursor, line, LINE_MAX_CHARS);
    if (value) {
        SetClamped(ParseSettingInt(value), 0);
    } else if (bOptionalLine()) {
        m_value = Default();
    } else {
        SetDefault();
    }
}

void CGIntSetting::Write(CSettingsWriter& writer) const {
    if (bOptionalLine() && m_value == Default()) return;
    writer.AppendLine(Name(), std::to_string(m_value));
}

int CGIntSetting::SetClamped(int value, int bMarkDirty) {
    const int clamped = std::clamp(value, Min(), Max());
    if (bMarkDirty && clamped != m_value) MarkOwnerDirty();
    m_value = clamped;
    return m_value;
}

// ---- Text settings ----

CGStringSetting::CGStringSetting(CGlobalSettings& owner, int max_len)
    : CGSetting(owner), m_text(new char[max_len + 1]()) {}

void CGStringSetting::SetDefault() {
    SetText(Default(), 0);
    MarkOwnerDirty();
}

void CGStringSetting::Read(const char* cursor) {
    char line[LINE_MAX_CHARS + 1];
    const char* value = FindSettingValue(Name(), cursor, line, LINE_MAX_CHARS);
    if (value) {
        SetText(value, 0);
    } else {
        SetDefault();
    }
}

void CGStringSetting::Write(CSettingsWriter& writer) const {
    writer.AppendLine(Name(), m_text.get());
}

const char* CGStringSetting::SetText(const char* text, int bMarkDirty) {
    if (!text) text = "";
    // Counting stops one past MaxLen: that is enough to refuse the text.
    const int len = static_cast<int>(strnlen(text, static_cast<size_t>(MaxLen()) + 1));
    if (!ZEPH_ASSERT(len <= MaxLen())) return m_text.get();
    if (bMarkDirty && strcmp(text, m_text.get()) != 0) MarkOwnerDirty();
    memcpy(m_text.get(), text, static_cast<size_t>(len) + 1);
    return m_text.get();
}

// ---- The container ----

#define ZEPH_COUNT_MEMBER(NAME, ...) +1
static_assert(0 ZEPH_GLOBAL_SETTINGS_MEMBERS(ZEPH_COUNT_MEMBER, ZEPH_COUNT_MEMBER, ZEPH_COUNT_MEMBER) ==
              CGlobalSettings::MEMBER_COUNT);
#undef ZEPH_COUNT_MEMBER

CGlobalSettings::CGlobalSettings()
    : m_members{
#define ZEPH_MEMBER_ADDRESS(NAME, ...) &NAME,
          ZEPH_GLOBAL_SETTINGS_MEMBERS(ZEPH_MEMBER_ADDRESS, ZEPH_MEMBER_ADDRESS, ZEPH_MEMBER_ADDRESS)
#undef ZEPH_MEMBER_ADDRESS
      } {
    SetDefaults(1);
}

int CGlobalSettings::Read(std::string* message) {
    m_dirty = 0;
    m_damaged_file = 0;
    m_keep_file = 0;
    if (plat::GetFileAttributes(FILE_NAME) == plat::FILE_ATTR_INVALID) {
        SetDefaults(1);  // a first start: the defaults, and the first save creates the file
        return 0;
    }
    std::string text;
    std::string reason;
    const bool read = ReadSettingsText(FILE_NAME, text, &reason);
    const char* section = read ? FindSection(text) : nullptr;
    if (section) {
        for (CGSetting* member : m_members)
            member->Read(section);
    } else {
        SetDefaults(1);
    }
    if (read && !section) reason = text.empty() ? "it is empty" : "it has no [Globals] section";
    if (read && section && !bEndsWithLineEnd(text)) reason = "it is cut short";
    if (read && section && reason.empty() && !bSectionUnderstood(section)) reason = LINES_NOT_UNDERSTOOD;
    if (read && reason.empty()) return 1;
    KeepDamagedFileAside(read, reason, message);
    return section ? 1 : 0;
}

// The lines of the section read as written: an integer member's value is a decimal number, and a line of
// a name no member has (another version's line is taken as it is) does not stand where a member's line is
// missing. So a byte changed by damage in a name or a digit, or two lines run together, are found, where
// reading alone would give those members their defaults without a word.
bool CGlobalSettings::bSectionUnderstood(const char* cursor) const {
    char line[LINE_MAX_CHARS + 1];
    bool unknown_name = false;
    std::vector<bool> found(MEMBER_COUNT, false);
    while (ReadTextLine(line, LINE_MAX_CHARS, &cursor) && line[0] != '[') {
        const char* equals = std::strchr(line, '=');
        if (!equals) return false;
        const std::string name(line, size_t(equals - line));
        const auto member = std::find_if(std::begin(m_members), std::end(m_members),
                                         [&name](const CGSetting* m) { return name == m->Name(); });
        if (member == std::end(m_members)) {
            unknown_name = true;
            continue;
        }
        found[size_t(member - std::begin(m_members))] = true;
        if (dynamic_cast<const CGIntSetting*>(*member) && !bIsDecimalNumber(equals + 1)) return false;
    }
    for (int index = 0; unknown_name && index < MEMBER_COUNT; ++index)
        if (!found[size_t(index)] && !m_members[index]->bOptionalLine()) return false;
    return true;
}

const char* CGlobalSettings::FindSection(const std::string& text) {
    const char* cursor = text.c_str();
    char line[LINE_MAX_CHARS + 1];
    while (ReadTextLine(line, LINE_MAX_CHARS, &cursor)) {
        if (strcmp(line, SECTION_HEADER) == 0) return cursor;
    }
    return nullptr;
}

void CGlobalSettings::KeepDamagedFileAside(bool bRead, const std::string& reason, std::string* message) {
    m_damaged_file = 1;
    MarkDirty();  // written whole at the next save
    const std::string aside = std::string(FILE_NAME) + ".BAD";
    // A file with text is copied, so that it stays until the save replaces it; anything else is moved.
    if (!bRead) plat::DeleteFile(aside);  // an older one is replaced, also by a folder
    const bool kept =
        bRead ? plat::CopyFile(FILE_NAME, aside, false) : plat::MoveFile(FILE_NAME, aside, true);
    if (!kept) m_keep_file = 1;  // what could not be kept aside is never written over
    if (!message) return;
    *message = std::string("The global settings file ") + FILE_NAME +
               (bRead ? " is damaged (" : " could not be read (") + reason + "). " +
               (bRead && (reason == "it is cut short" || reason == LINES_NOT_UNDERSTOOD)
                    ? "The global settings it did not hold have their defaults. "
                    : "The user area, the system lock and the other global settings have their defaults. ") +
               (kept ? "The file was kept as " + aside + "."
                     : "It could not be kept aside (" + plat::GetLastFileError() +
                           "), so it is left as it is and the global settings are not saved.");
}

int CGlobalSettings::Write(int bForce, std::string* message) {
    if ((!m_dirty && !bForce) || m_keep_file) return 1;
    CSettingsWriter writer(FILE_NAME, CSettingsWriter::CREATE_ALWAYS);
    writer.Append(SECTION_HEADER);
    writer.Append("\r\n");
    for (const CGSetting* member : m_members)
        member->Write(writer);
    if (!writer.Close(message)) return 0;
    m_dirty = 0;
    return 1;
}

void CGlobalSettings::SetDefaults(int bAll) {
    for (CGSetting* member : m_members) {
        if (bAll || member->bResetWithOthers()) member->SetDefault();
    }
}

void CGlobalSettings::ResetToDefaults() {
    SetDefaults(0);
    SetBluetoothGains(BTInputGainA, BTOutputGainA, BTInputGainB, BTOutputGainB);
}

// Global settings: the "[Globals]" section of "Voc\QJ.INI" (see GlobalSettings.h).
#include "base/GlobalSettings.h"

#include <algorithm>
#include <cstring>

#include "base/Settings.h"
#include "base/io.h"
#include "base/upcalls.h"
#include "platform/paths.h"

CGlobalSettings global_settings;

namespace {

constexpr int LINE_MAX_CHARS = 99;
constexpr const char* SECTION_HEADER = "[Globals]";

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
    } else {
        SetDefault();
    }
}

void CGIntSetting::Write(CSettingsWriter& writer) const {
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
static_assert(0 ZEPH_GLOBAL_SETTINGS_MEMBERS(ZEPH_COUNT_MEMBER, ZEPH_COUNT_MEMBER) ==
              CGlobalSettings::MEMBER_COUNT);
#undef ZEPH_COUNT_MEMBER

CGlobalSettings::CGlobalSettings()
    : m_members{
#define ZEPH_MEMBER_ADDRESS(NAME, ...) &NAME,
          ZEPH_GLOBAL_SETTINGS_MEMBERS(ZEPH_MEMBER_ADDRESS, ZEPH_MEMBER_ADDRESS)
#undef ZEPH_MEMBER_ADDRESS
      } {
    SetDefaults(1);
}

int CGlobalSettings::Read(std::string* message) {
    m_dirty = 0;
    m_damaged_file = 0;
    m_keep_file = 0;
    std::string text;
    const bool exists = plat::FileExists(FILE_NAME);
    if (ReadSettingsText(FILE_NAME, text, message)) {
        const char* cursor = text.c_str();
        char line[LINE_MAX_CHARS + 1];
        while (ReadTextLine(line, LINE_MAX_CHARS, &cursor)) {
            if (strcmp(line, SECTION_HEADER) == 0) {
                for (CGSetting* member : m_members)
                    member->Read(cursor);
                return 1;
            }
        }
    }
    if (exists) {
        m_damaged_file = 1;
        if (message)
            *message = std::string(FILE_NAME) +
                       " could not be read: " + (message->empty() ? "no [Globals] section" : *message);
    }
    SetDefaults(1);
    return 0;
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

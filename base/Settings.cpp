// User-area settings: setting kinds, the collections and the settings file (see Settings.h).
#include "base/Settings.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "base/GlobalSettings.h"
#include "base/io.h"
#include "platform/files.h"
#include "platform/paths.h"

// Made before every other global of the program (they depend only on their own members), because globals
// of other files read the settings in force while they are made (a key's prediction mode, for one).
#define ZEPH_SETTINGS_FIRST __attribute__((init_priority(200)))
CSettings status ZEPH_SETTINGS_FIRST;
CSettings saved_settings1 ZEPH_SETTINGS_FIRST;
CSettings saved_settings2 ZEPH_SETTINGS_FIRST;
CSettings saved_settings3 ZEPH_SETTINGS_FIRST;
#undef ZEPH_SETTINGS_FIRST

namespace {

// Longest lines taken when searching a section, by kind of setting.
constexpr int INT_LINE_MAX = 99;
constexpr int TEXT_LINE_MAX = 199;
// The limit covers the whole line, key and "=" included. The longest line of this kind, a full
// Udk1, takes 4 + 1 + 265 * 2 = 535 characters and so arrives in one piece.
constexpr int BYTES_LINE_MAX = 599;
constexpr int HEADER_LINE_MAX = 99;

const char* const SECTION_HEADERS[CSettings::SECTION_COUNT] = {"[Settings]", "[Settings1]", "[Settings2]",
                                                               "[Settings3]"};

// Upper-case hexadecimal digit value; any other character counts as 0.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// Decodes hexadecimal pairs into out (zero-filled, maxLen + 1 bytes): stops at the end of the text, at a
// zero byte or after maxLen bytes. A lone last digit is the high nibble of a final byte.
void DecodeHexPairs(const char* text, uint8_t* out, int maxLen) {
    // "A465" gives the bytes A4 and 65; "A46" gives A4 and 60, because the terminator read as the
    // second digit counts as 0.
    for (int count = 0; count < maxLen && text[0] != '\0'; ++count) {
        const uint8_t byte = static_cast<uint8_t>(HexDigitValue(text[0]) << 4 | HexDigitValue(text[1]));
        if (byte == 0) break;
        out[count] = byte;
        // Stepping on by two after a lone digit would carry text past the terminator.
        if (text[1] == '\0') break;
        text += 2;
    }
}

}  // namespace

// ---- Integer settings ----

void CIntSetting::SetDefault() {
    m_value = Default();
}

void CIntSetting::Read(const char* cursor) {
    char line[INT_LINE_MAX + 1];
    const char* value = FindSettingValue(Name(), cursor, line, INT_LINE_MAX);
    if (value) {
        // Text without digits parses as 0 and is then clamped, so "HpSize=abc" stores 32, the
        // minimum, and not the default.
        SetClamped(ParseSettingInt(value));
    } else {
        SetDefault();
    }
}

void CIntSetting::Write(CSettingsWriter& writer) const {
    writer.AppendLine(Name(), std::to_string(m_value));
}

void CIntSetting::CopyValue(const CSetting& source) {
    // The cast checks only the kind of setting, not that both are the same member. A different
    // integer setting would be accepted, and its value clamped into this one's bounds.
    const auto* same = dynamic_cast<const CIntSetting*>(&source);
    if (ZEPH_ASSERT(same != nullptr)) SetClamped(same->m_value);
}

int CIntSetting::SetClamped(int value) {
    m_value = std::clamp(value, Min(), Max());
    return m_value;
}

// ---- Text settings ----

namespace {
int refused_setting_values = 0;
}  // namespace

int TakeRefusedSettingValues() {
    return std::exchange(refused_setting_values, 0);
}

// The size comes in as an argument because MaxLen() is still pure virtual while the base class is
// being constructed. The trailing () zero-fills the buffer, so it is a valid empty text before the
// first SetText.
CStringSetting::CStringSetting(int max_len) : m_text(new char[max_len + 1]()) {}

void CStringSetting::SetDefault() {
    SetText(Default());
}

void CStringSetting::Read(const char* cursor) {
    char line[TEXT_LINE_MAX + 1];
    const char* value = FindSettingValue(Name(), cursor, line, TEXT_LINE_MAX);
    // The length is tested here, ahead of SetText, so that an overlong text in a file is counted
    // and does not raise the assertion meant for calls in code. Under CSettings::Read the value
    // kept is the default, since SetDefaults has already run.
    if (!value) {
        SetDefault();
    } else if (strnlen(value, static_cast<size_t>(MaxLen()) + 1) > static_cast<size_t>(MaxLen())) {
        ++refused_setting_values;  // the loader tells the user once for the whole file
    } else {
        SetText(value);
    }
}

void CStringSetting::Write(CSettingsWriter& writer) const {
    writer.AppendLine(Name(), m_text.get());
}

void CStringSetting::CopyValue(const CSetting& source) {
    const auto* same = dynamic_cast<const CStringSetting*>(&source);
    if (ZEPH_ASSERT(same != nullptr)) SetText(same->m_text.get());
}

const char* CStringSetting::SetText(const char* text) {
    if (!text) text = "";
    // Counting stops one past MaxLen: that is enough to refuse the text.
    const int len = static_cast<int>(strnlen(text, static_cast<size_t>(MaxLen()) + 1));
    // The extra byte copied is the terminator: a ScanOrder of the full 10 characters fills all 11
    // bytes of its storage.
    if (ZEPH_ASSERT(len <= MaxLen())) memcpy(m_text.get(), text, static_cast<size_t>(len) + 1);
    return m_text.get();
}

// ---- Byte-string settings ----

CArraySetting::CArraySetting(int max_len) : m_bytes(new uint8_t[max_len + 1]()) {}

void CArraySetting::SetDefault() {
    SetBytes(Default());
}

void CArraySetting::Read(const char* cursor) {
    char line[BYTES_LINE_MAX + 1];
    const char* value = FindSettingValue(Name(), cursor, line, BYTES_LINE_MAX);
    if (!value) {
        SetDefault();
        return;
    }
    // Decoding goes to a scratch buffer so that the value changes only through SetBytes.
    std::unique_ptr<uint8_t[]> decoded(new uint8_t[MaxLen() + 1]());
    DecodeHexPairs(value, decoded.get(), MaxLen());
    SetBytes(decoded.get());
}

// The digits must stay upper case, since HexDigitValue counts lower-case letters as 0. Only the
// bytes before the first zero are written, so an empty value gives "Key=" with nothing after it.
void CArraySetting::Write(CSettingsWriter& writer) const {
    static const char HEX_DIGITS[] = "0123456789ABCDEF";
    std::string hex;
    const int length = Length();
    hex.reserve(static_cast<size_t>(length) * 2);
    for (int i = 0; i < length; ++i) {
        hex += HEX_DIGITS[m_bytes[i] >> 4];
        hex += HEX_DIGITS[m_bytes[i] & 0x0F];
    }
    writer.AppendLine(Name(), hex);
}

void CArraySetting::CopyValue(const CSetting& source) {
    const auto* same = dynamic_cast<const CArraySetting*>(&source);
    if (ZEPH_ASSERT(same != nullptr)) SetBytes(same->m_bytes.get());
}

int CArraySetting::Length() const {
    const int maxLen = MaxLen();
    int length = 0;
    while (length < maxLen && m_bytes[length] != 0)
        ++length;
    return length;
}

// A null pointer leaves count at 0 and so clears the value. The copy is a memmove, so bytes may
// point into this setting's own storage. The fill covers at least one byte, which keeps the string
// terminated: 2 bytes in a MaxLen of 265 are followed by 264 zeros.
const uint8_t* CArraySetting::SetBytes(const uint8_t* bytes) {
    const int maxLen = MaxLen();
    int count = 0;
    if (bytes) {
        while (count < maxLen && bytes[count] != 0)
            ++count;
        memmove(m_bytes.get(), bytes, static_cast<size_t>(count));
    }
    memset(m_bytes.get() + count, 0, static_cast<size_t>(maxLen + 1 - count));
    return m_bytes.get();
}

// ---- The collection ----

#define ZEPH_COUNT_MEMBER(NAME, ...) +1
// Each list entry expands to "+1", so adding or removing a member without adjusting MEMBER_COUNT
// stops the build.
static_assert(0 ZEPH_SETTINGS_MEMBERS(ZEPH_COUNT_MEMBER, ZEPH_COUNT_MEMBER, ZEPH_COUNT_MEMBER) ==
              CSettings::MEMBER_COUNT);
#undef ZEPH_COUNT_MEMBER

// The named members are declared before m_members, so they are fully constructed when SetDefaults
// makes its virtual calls. The stored addresses point into this very object; the deleted copy
// operations of CSetting keep a collection from being copied with pointers into another one.
CSettings::CSettings()
    : m_members{
#define ZEPH_MEMBER_ADDRESS(NAME, ...) &NAME,
          ZEPH_SETTINGS_MEMBERS(ZEPH_MEMBER_ADDRESS, ZEPH_MEMBER_ADDRESS, ZEPH_MEMBER_ADDRESS)
#undef ZEPH_MEMBER_ADDRESS
      } {
    SetDefaults();
}

void CSettings::SetDefaults() {
    for (CSetting* member : m_members)
        member->SetDefault();
}

int CSettings::Read(const char* fileName, int section, std::string* message) {
    // Defaults go in first so that each early return below leaves a complete set of values.
    SetDefaults();
    if (!ZEPH_ASSERT(section >= 0 && section < SECTION_COUNT)) return 0;
    std::string text;
    if (!ReadSettingsText(fileName, text, message)) return 0;

    const char* cursor = text.c_str();
    char line[HEADER_LINE_MAX + 1];
    while (ReadTextLine(line, HEADER_LINE_MAX, &cursor)) {
        // The whole line must match, so "[Settings]" is not taken for "[Settings1]". ReadTextLine
        // has already moved cursor past the header, and each member gets its own copy of that
        // position, so each search starts at the section's first line. When a header occurs twice,
        // the first section wins.
        if (strcmp(line, SECTION_HEADERS[section]) == 0) {
            for (CSetting* member : m_members)
                member->Read(cursor);
            return 1;
        }
    }
    return 0;
}

void CSettings::AppendSection(CSettingsWriter& writer, int section) const {
    writer.Append(SECTION_HEADERS[section]);
    writer.Append("\r\n");
    for (const CSetting* member : m_members)
        member->Write(writer);
}

int CSettings::Write(const char* fileName, int section, std::string* message) const {
    if (!ZEPH_ASSERT(section >= 0 && section < SECTION_COUNT)) {
        if (message) *message = "No such settings section";
        return 0;
    }
    // Sections 1 to 3 are added without removing an earlier section of the same header, and Read
    // uses the first one found. A full save by this route therefore begins with section 0, which
    // discards the old content.
    CSettingsWriter writer(MakeAreaFileName(fileName).c_str(),
                           section == 0 ? CSettingsWriter::CREATE_ALWAYS : CSettingsWriter::OPEN_ALWAYS);
    AppendSection(writer, section);
    return writer.Close(message);
}

void CSettings::CopyFrom(const CSettings& source) {
    for (int i = 0; i < MEMBER_COUNT; ++i)
        m_members[i]->CopyValue(*source.m_members[i]);
}

int WriteAllSettingsSections(const char* fileName, std::string* message) {
    // The position in this array is the section number, so the order must match SECTION_HEADERS.
    const CSettings* const collections[CSettings::SECTION_COUNT] = {&status, &saved_settings1,
                                                                    &saved_settings2, &saved_settings3};
    CSettingsWriter writer(fileName, CSettingsWriter::CREATE_ALWAYS);
    for (int section = 0; section < CSettings::SECTION_COUNT; ++section) {
        collections[section]->AppendSection(writer, section);
    }
    return writer.Close(message);
}

// In "VOC\SETTINGS.X" the last part starts at index 4 and its dot is at 12, so index 13 receives
// the digit. Starting the search at the last part ignores dots in folder names. Area's bounds of 1
// to 6 keep the result a single digit, and a name that ends in its dot is returned unchanged.
std::string MakeAreaFileName(const char* fileName) {
    std::string name = fileName;
    const size_t lastPartStart =
        name.find_last_of("\\/") == std::string::npos ? 0 : name.find_last_of("\\/") + 1;
    const size_t dot = name.find('.', lastPartStart);
    if (dot != std::string::npos && dot + 1 < name.size()) {
        name[dot + 1] = static_cast<char>('0' + static_cast<int>(global_settings.Area));
    }
    return name;
}

// ---- Reading and writing files ----

bool ReadSettingsText(const char* fileName, std::string& text, std::string* message) {
    if (!plat::ReadWholeFile(fileName, text, MAX_SETTINGS_FILE_BYTES)) {
        if (message) *message = plat::GetLastFileError();
        return false;
    }
    // Editors may open the text with a UTF-8 byte-order mark; a stray NUL ends only its own line.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    // The line functions work on zero-terminated text, so a NUL left in place would hide
    // everything after it.
    std::replace(text.begin(), text.end(), '\0', '\n');
    return true;
}

CSettingsWriter::CSettingsWriter(const char* fileName, ECreation creation)
    : m_fileName(fileName), m_creation(creation) {}

CSettingsWriter::CSettingsWriter() : m_in_memory(true), m_creation(CREATE_ALWAYS) {}

CSettingsWriter::~CSettingsWriter() {
    Close();
}

void CSettingsWriter::Append(const char* text) {
    Append(text, strlen(text));
}

void CSettingsWriter::AppendLine(const char* key, const std::string& value) {
    std::string line = key;
    line += '=';
    line += value;
    line += "\r\n";
    Append(line.c_str(), line.size());
}

void CSettingsWriter::Append(const char* text, size_t length) {
    if (ZEPH_ASSERT(!m_closed)) m_text.append(text, length);
}

int CSettingsWriter::Close(std::string* message) {
    if (!m_closed) {
        // Set before saving, so a later call, the destructor's included, returns the stored result
        // and does not save again.
        m_closed = true;
        m_result = Save() ? 1 : 0;
    }
    if (!m_result && message) *message = m_error;
    return m_result;
}

bool CSettingsWriter::Save() {
    if (m_in_memory) return true;
    std::string previous;
    // A missing file leaves previous empty, but one that exists and cannot be read, or is over the
    // size limit, ends the save here. Going on would replace its sections with the new text alone.
    if (m_creation == OPEN_ALWAYS && plat::FileExists(m_fileName) &&
        !ReadSettingsText(m_fileName.c_str(), previous, &m_error)) {
        return false;
    }
    // A file that cannot even be created (read-only folder, a folder or pipe in its place) is a fact of the
    // disk, not a fault of the program: the caller tells the user.
    const bool saved = plat::ReplaceFileAtomically(m_fileName, [&](plat::FileHandle file) {
        return plat::WriteFile(file, previous) && plat::WriteFile(file, m_text);
    });
    if (!saved) {
        m_error = plat::GetLastFileError();
        if (m_error.empty()) m_error = "Cannot save " + m_fileName;
    }
    return saved;
}

// The match is by prefix, so where one key begins another, the shorter key's line must come first,
// as Theme does before ThemeIcon1. The result points into line and is valid only until that buffer
// is reused.
const char* FindSettingValue(const char* key, const char* cursor, char* line, int maxLen) {
    const size_t keyLength = strlen(key);
    while (ReadTextLine(line, maxLen, &cursor)) {
        if (line[0] == '[') return nullptr;
        if (strncmp(line, key, keyLength) == 0)
            return line[keyLength] ? line + keyLength + 1 : line + keyLength;
    }
    return nullptr;
}

int ParseSettingInt(const char* text) {
    while (*text == ' ' || *text == '\t')
        ++text;
    const bool negative = *text == '-';
    if (*text == '-' || *text == '+') ++text;
    long long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        // Capping at INT_MAX + 1 on each digit keeps the product far inside long long however many
        // digits follow, and still lets -2147483648 through. "99999999999" is held at 2147483648
        // and ends as INT_MAX; with a minus sign it ends as INT_MIN.
        value = std::min(value * 10 + (*text - '0'), static_cast<long long>(INT_MAX) + 1);
    }
    if (negative) value = -value;
    return static_cast<int>(
        std::clamp(value, static_cast<long long>(INT_MIN), static_cast<long long>(INT_MAX)));
}

char* ReadTextLine(char* buf, int maxLen, const char** cursor) {
    const char* start = *cursor;
    // A positive maxLen guarantees that each call moves the cursor, which the callers' loops need
    // in order to end.
    if (*start == '\0' || !ZEPH_ASSERT(maxLen > 0)) return nullptr;
    const size_t lineLength = strcspn(start, "\r\n");
    const size_t taken = std::min(lineLength, static_cast<size_t>(maxLen));
    memcpy(buf, start, taken);
    buf[taken] = '\0';
    const char* next = start + taken;
    // Line ends are skipped only once the whole line was taken. With a maxLen of 4, "Beeps=1"
    // comes as "Beep" and then "s=1". Skipping the full run of CR and LF also drops blank lines
    // between entries.
    if (taken == lineLength) {
        while (*next == '\r' || *next == '\n')
            ++next;
    }
    *cursor = next;
    return buf;
}

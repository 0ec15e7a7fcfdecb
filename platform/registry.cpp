// The registry kept in "registry.ini" in the data folder.
#include "platform/registry.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/paths.h"

namespace plat {
namespace {

// Keeps typed settings in memory as a list of keys and mirrors them to an INI-like text file in
// the data folder. Each public call that touches the keys takes one shared mutex and loads the
// file if the current data folder's was not read yet. Reads then copy a value out, while changes
// are made on a copy of the list that replaces the one in memory only after the file was saved. A
// file that reads badly still yields what it can, leaves a notice for the user, and is put aside
// before the first save.
const char* const REGISTRY_FILE = "registry.ini";
// The program's preferences and recent files take a few kilobytes; a larger file is not ours.
constexpr uint64_t MAX_REGISTRY_FILE_BYTES = 1 << 20;

using RegistryValue = std::variant<std::string, uint32_t, std::vector<uint8_t>>;

// One section of the file. Keys and values are vectors, not maps, so a load and save keeps their
// order; lookups are linear and ignore case.
struct SRegistryKey {
    // Always begins with HKCU or HKLM when made by MakeKeyPath; it has no trailing backslash then,
    // which the prefix tests in IsBelowKey rely on.
    std::string path;  // "HKCU\Software\Zeph", as first written
    std::vector<std::pair<std::string, RegistryValue>> values;
};

// What reading the file found.
enum class EFileState {
    READ,        // read whole, every line understood (or no file)
    DAMAGED,     // read, but lines were not understood: a copy is kept aside before it is written
    UNREADABLE,  // there but not readable: it is moved aside before anything is written
};

// The state shared by all callers. Every field but the mutex is read or changed only with the
// mutex held.
struct SRegistry {
    std::mutex mutex;
    // Empty until the first load and after ReloadRegistry. An empty optional equals no string, so
    // LoadIfNeeded then reads the file whatever the folder is called.
    std::optional<std::string> loaded_folder;  // the data folder the keys were read from
    std::vector<SRegistryKey> keys;
    EFileState file_state = EFileState::READ;
    std::string damage_notice;  // for the user, until taken
};

// Built on first use, which the language makes thread-safe, so callers need no set-up step.
SRegistry& GetRegistry() {
    static SRegistry registry;
    return registry;
}

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts keep bytes above 127 from reaching toupper as negative numbers, which is undefined.
bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Brings the spellings of a key to one form: "\Software\Zeph\" under CURRENT_USER becomes
// "HKCU\Software\Zeph", and an empty key becomes plain "HKCU". Only outer backslashes are dropped;
// inner ones stay as given.
std::string MakeKeyPath(ERegistryRoot root, std::string_view key) {
    while (!key.empty() && key.front() == '\\')
        key.remove_prefix(1);
    while (!key.empty() && key.back() == '\\')
        key.remove_suffix(1);
    return std::string(root == ERegistryRoot::CURRENT_USER ? "HKCU" : "HKLM") + (key.empty() ? "" : "\\") +
           std::string(key);
}

// True for the key itself and for everything under it. The backslash test stops a mere shared
// beginning from matching: "HKCU\Software\Zeph" has 18 characters, and "HKCU\Software\Zeph2" has
// "2" at index 18, so it is a different key.
bool IsBelowKey(std::string_view path, std::string_view key_path) {
    return EqualIgnoringCase(path, key_path) ||
           (path.size() > key_path.size() && path[key_path.size()] == '\\' &&
            EqualIgnoringCase(path.substr(0, key_path.size()), key_path));
}

// ---- file form ----

std::string EscapeText(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

// Undoes EscapeText in a single pass, so an escaped backslash followed by "n" stays a backslash
// and an "n". Hand-written text is taken leniently: a lone backslash at the end is kept, and an
// unknown escape such as "\x" gives just "x".
std::string UnescapeText(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
    }
    return out;
}

// The prefix records the type, so ParseValue restores the same variant alternative. 255 becomes
// "dword:000000ff", and the bytes 1 and 255 become "hex:01,ff".
std::string FormatValue(const RegistryValue& value) {
    // The longest text put here is "dword:" with eight digits, 15 bytes with the closing NUL.
    char buffer[16];
    if (const auto* text = std::get_if<std::string>(&value)) return "sz:" + EscapeText(*text);
    if (const auto* number = std::get_if<uint32_t>(&value)) {
        snprintf(buffer, sizeof buffer, "dword:%08x", *number);
        return buffer;
    }
    std::string out = "hex:";
    for (uint8_t byte : std::get<std::vector<uint8_t>>(value)) {
        // "hex:" alone is 4 characters, so the first byte gets no comma and each later one does.
        // An empty vector is written as "hex:" and reads back empty.
        snprintf(buffer, sizeof buffer, out.size() > 4 ? ",%02x" : "%02x", byte);
        out += buffer;
    }
    return out;
}

// Both characters are checked before std::stoul sees them: it would accept blanks and signs, and
// throws when it finds no digit.
bool ParseHexByte(std::string_view text, uint8_t& byte) {
    if (text.size() != 2 || !std::isxdigit(static_cast<unsigned char>(text[0])) ||
        !std::isxdigit(static_cast<unsigned char>(text[1]))) {
        return false;
    }
    byte = static_cast<uint8_t>(std::stoul(std::string(text), nullptr, 16));
    return true;
}

// The inverse of FormatValue; nullopt means an unknown prefix or malformed digits, which
// ParseRegistry reports as damage. The prefixes are matched in lower case only.
std::optional<RegistryValue> ParseValue(std::string_view text) {
    if (text.substr(0, 3) == "sz:") return UnescapeText(text.substr(3));
    if (text.substr(0, 6) == "dword:") {
        const std::string digits(text.substr(6));
        // At most eight digits keeps the number within 32 bits, and the digit check keeps
        // std::stoul from throwing. Fewer digits are fine: "dword:1f" gives 31.
        if (digits.empty() || digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c));
            })) {
            return std::nullopt;
        }
        return static_cast<uint32_t>(std::stoul(digits, nullptr, 16));
    }
    if (text.substr(0, 4) == "hex:") {
        std::vector<uint8_t> bytes;
        text.remove_prefix(4);
        while (!text.empty()) {
            const size_t comma = text.find(',');
            uint8_t byte = 0;
            // Without a comma, find returns npos and substr takes all that is left, so the last
            // byte needs no special case. One bad byte rejects the whole value.
            if (!ParseHexByte(text.substr(0, comma), byte)) return std::nullopt;
            bytes.push_back(byte);
            text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        }
        return bytes;
    }
    return std::nullopt;
}

// The file's last line holds a check sum of the text before it, so that a byte changed by damage is found
// even where the line still reads well (a changed name or digit).
constexpr std::string_view SUM_LINE_START = ";sum=";

uint32_t GetTextSum(std::string_view text) {
    uint32_t sum = 2166136261u;  // FNV-1a
    for (const char c : text)
        sum = (sum ^ static_cast<uint8_t>(c)) * 16777619u;
    return sum;
}

// The line is 15 characters: the five of the start, eight upper-case digits and CR LF.
// bTakeOffSumLine compares against this exact text, so a change of format here makes files already
// saved look damaged.
std::string FormatSumLine(std::string_view text) {
    char line[32];
    std::snprintf(line, sizeof line, "%.*s%08X\r\n", int(SUM_LINE_START.size()), SUM_LINE_START.data(),
                  GetTextSum(text));
    return line;
}

// Takes the sum line off the end of the text; false when there is one and the text does not match it. A file
// without one (written by hand or by an older ZEPH) is taken as it is.
bool bTakeOffSumLine(std::string_view* text) {
    const size_t at = text->rfind(SUM_LINE_START);
    // The mark counts only at the start of a line. A value that merely contains it, such as
    // "note=sz:a;sum=b", is not mistaken for the check sum.
    if (at == std::string_view::npos || (at > 0 && (*text)[at - 1] != '\n')) return true;
    const std::string_view body = text->substr(0, at);
    // The comparison runs to the end of the text, so a sum line without its line end, or with
    // anything after it, fails as well. The line is cut off even on a mismatch, so that the parser
    // does not report it as a line it cannot read.
    const bool matches = text->substr(at) == FormatSumLine(body);
    *text = body;
    return matches;
}

// The sum is taken over everything before its own line, blank separator lines included. With no
// keys at all the file is still not empty: it holds ";sum=811C9DC5", the sum's starting value.
std::string FormatRegistry(const std::vector<SRegistryKey>& keys) {
    std::string out;
    for (const SRegistryKey& key : keys) {
        out += "[" + key.path + "]\r\n";
        for (const auto& [name, value] : key.values)
            out += name + "=" + FormatValue(value) + "\r\n";
        out += "\r\n";
    }
    return out + FormatSumLine(out);
}

// The keys of the file text; *damaged tells whether a line was not understood.
std::vector<SRegistryKey> ParseRegistry(std::string_view text, bool* damaged) {
    // Entries are kept as they come, with no merging of repeats; FindKey and FindValue take the
    // first match, so the earlier of two equal names is the one read.
    std::vector<SRegistryKey> keys;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 byte-order mark
    int line_number = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        // A last line without a line end runs to the end of the text, hence the min with the size.
        const size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        pos = end;
        // CR LF, a lone CR and a lone LF each end one line, so files edited on other systems read
        // the same and line_number stays right.
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;
        ++line_number;
        if (line.empty()) continue;
        // A bare "[]" is too short to name a key; it falls through, has no value and is counted as
        // damage.
        if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
            keys.push_back({std::string(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        // The first "=" divides name from value, so a value may contain more of them, while
        // IsStorable refuses them in names.
        const size_t equals = line.find('=');
        const auto value =
            equals == std::string_view::npos ? std::nullopt : ParseValue(line.substr(equals + 1));
        // A value before the first key has nowhere to go, and a name may not be empty. Only the
        // one line is lost; parsing goes on with the next.
        if (keys.empty() || equals == 0 || !value) {
            ZLOG_WARN(ELogChannel::PLATFORM, "registry.ini line %d not understood; skipped", line_number);
            *damaged = true;
            continue;
        }
        keys.back().values.emplace_back(std::string(line.substr(0, equals)), *value);
    }
    return keys;
}

// ---- in memory ----

// Reads the file when it was not read for the current data folder yet. Call with the mutex held.
void LoadIfNeeded(SRegistry& registry) {
    const std::string folder = GetDataFolder();
    if (registry.loaded_folder == folder) return;
    // Noted before the read, so a file that fails to read is tried once and not again at each
    // call. ReloadRegistry forces another try.
    registry.loaded_folder = folder;
    registry.file_state = EFileState::READ;
    registry.keys.clear();
    std::string text;
    if (ReadWholeFile(REGISTRY_FILE, text, MAX_REGISTRY_FILE_BYTES)) {
        std::string_view body = text;
        const bool sum_matches = bTakeOffSumLine(&body);
        // ParseRegistry only ever sets the flag, so a sum mismatch noted here survives a parse in
        // which each line reads well.
        bool damaged = !sum_matches;
        registry.keys = ParseRegistry(body, &damaged);
        // Every line the writer writes ends with a line end: an empty file or one without a line end at its
        // end was cut short.
        const bool cut = text.empty() || (text.back() != '\n' && text.back() != '\r');
        if (!damaged && !cut) return;
        registry.file_state = EFileState::DAMAGED;
        registry.damage_notice =
            cut ? std::string("The preferences file registry.ini is ") +
                      (text.empty() ? "empty" : "cut short") +
                      "; the preferences it does not hold have their defaults. The file is kept as "
                      "registry.ini.BAD."
            : !sum_matches
                ? "The preferences file registry.ini was changed by damage (it does not match its check "
                  "sum); "
                  "preferences it holds may have their defaults or wrong values. The file is kept as "
                  "registry.ini.BAD."
                : "Some lines of the preferences file registry.ini could not be read; those preferences have "
                  "their defaults. The file is kept as registry.ini.BAD.";
        return;
    }
    // FileExists follows links: a link to nowhere is no file, but still something the save must not replace.
    const std::string path = GetDataFolder() + "/" + REGISTRY_FILE;
    struct stat info {};
    // Nothing of that name exists, as on a first run: the state stays READ, there is no notice,
    // and the first save creates the file.
    if (lstat(path.c_str(), &info) != 0) return;
    registry.file_state = EFileState::UNREADABLE;
    registry.damage_notice = "The preferences file registry.ini could not be read (" + GetLastFileError() +
                             "). The preferences have their defaults; the file is kept as registry.ini.BAD.";
    ZLOG_WARN(ELogChannel::PLATFORM, "%s; the preferences start afresh", GetLastFileError().c_str());
}

// Keeps the file that was not read whole as registry.ini.BAD before the first save replaces it; false
// (nothing may be written) when that fails.
bool KeepDamagedFileAside(SRegistry& registry) {
    if (registry.file_state == EFileState::READ) return true;
    const std::string aside = std::string(REGISTRY_FILE) + ".BAD";
    // A damaged file is copied, so the original stays in place until the save replaces it. An
    // unreadable one is moved instead, which frees the name.
    const bool kept = registry.file_state == EFileState::DAMAGED ? CopyFile(REGISTRY_FILE, aside, false)
                                                                 : MoveFile(REGISTRY_FILE, aside, true);
    if (!kept) return false;
    // Done once per load: without this, the next save would put the newly written file over the
    // kept one.
    registry.file_state = EFileState::READ;
    return true;
}

// The pointer reaches into the vector and is void once keys are added or removed.
SRegistryKey* FindKey(std::vector<SRegistryKey>& keys, std::string_view path) {
    const auto found = std::find_if(
        keys.begin(), keys.end(), [&](const SRegistryKey& key) { return EqualIgnoringCase(key.path, path); });
    return found == keys.end() ? nullptr : &*found;
}

// Call with the mutex held, and use the result only while it is: a load or a commit replaces the
// list that the pointer reaches into.
const RegistryValue* FindValue(SRegistry& registry, ERegistryRoot root, std::string_view key,
                               std::string_view name) {
    LoadIfNeeded(registry);
    const SRegistryKey* found = FindKey(registry.keys, MakeKeyPath(root, key));
    if (!found) return nullptr;
    for (const auto& [value_name, value] : found->values) {
        if (EqualIgnoringCase(value_name, name)) return &value;
    }
    return nullptr;
}

// A value stored with another type counts as not found, with no conversion, and out keeps what the
// caller had in it. That lets callers preset a default and ignore the result.
template <typename T>
bool ReadTyped(ERegistryRoot root, std::string_view key, std::string_view name, T& out) {
    SRegistry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    const RegistryValue* value = FindValue(registry, root, key, name);
    const T* typed = value ? std::get_if<T>(value) : nullptr;
    if (!typed) return false;
    out = *typed;
    return true;
}

// Saves the changed copy of the keys; only a saved change is kept in memory.
bool Commit(SRegistry& registry, std::vector<SRegistryKey> keys) {
    // The order matters: if the old file cannot be put aside, the save is not attempted and the
    // old file stays as it is.
    if (!KeepDamagedFileAside(registry) || !SaveFileAtomically(REGISTRY_FILE, FormatRegistry(keys))) {
        ZLOG_ERROR(ELogChannel::PLATFORM, "registry not saved: %s", GetLastFileError().c_str());
        return false;
    }
    registry.keys = std::move(keys);
    return true;
}

bool IsStorableName(std::string_view name, std::string_view forbidden) {
    return name.find_first_of(forbidden) == std::string_view::npos;
}

// Names and keys are written without escaping, so characters that would change how their line is
// parsed are refused. Values need no such check because EscapeText covers them.
bool IsStorable(std::string_view key, std::string_view name) {
    if (!name.empty() && IsStorableName(name, "=\r\n") && IsStorableName(key, "[]\r\n")) return true;
    SetLastFileError("Cannot store the registry value " + std::string(name) + ": unusable name");
    return false;
}

// Works on the caller's copy only. An existing value keeps its place and the spelling of its name,
// and may change its type; a missing key or value is added at the end.
void SetValueIn(std::vector<SRegistryKey>& keys, const std::string& path, std::string_view name,
                RegistryValue value) {
    SRegistryKey* target = FindKey(keys, path);
    if (!target) target = &keys.emplace_back(SRegistryKey{path, {}});
    const auto existing = std::find_if(target->values.begin(), target->values.end(), [&](const auto& entry) {
        return EqualIgnoringCase(entry.first, name);
    });
    if (existing != target->values.end()) {
        existing->second = std::move(value);
    } else {
        target->values.emplace_back(std::string(name), std::move(value));
    }
}

bool WriteValue(ERegistryRoot root, std::string_view key, std::string_view name, RegistryValue value) {
    if (!IsStorable(key, name)) return false;
    SRegistry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    LoadIfNeeded(registry);
    // Changing a copy means a failed save leaves memory matching the file, with nothing to undo.
    std::vector<SRegistryKey> keys = registry.keys;
    SetValueIn(keys, MakeKeyPath(root, key), name, std::move(value));
    return Commit(registry, std::move(keys));
}

}  // namespace

bool ReadRegistryString(ERegistryRoot root, std::string_view key, std::string_view name, std::string& value) {
    return ReadTyped(root, key, name, value);
}

bool ReadRegistryDword(ERegistryRoot root, std::string_view key, std::string_view name, uint32_t& value) {
    return ReadTyped(root, key, name, value);
}

bool ReadRegistryBinary(ERegistryRoot root, std::string_view key, std::string_view name,
                        std::vector<uint8_t>& value) {
    return ReadTyped(root, key, name, value);
}

bool WriteRegistryString(ERegistryRoot root, std::string_view key, std::string_view name,
                         std::string_view value) {
    return WriteValue(root, key, name, std::string(value));
}

// All or nothing: all names are checked before anything changes, and a single Commit saves the
// values together. A loop over WriteRegistryDword could stop halfway and would rewrite the file
// for each value.
bool WriteRegistryDwords(ERegistryRoot root, std::string_view key,
                         std::initializer_list<std::pair<std::string_view, uint32_t>> values) {
    for (const auto& [name, value] : values)
        if (!IsStorable(key, name)) return false;
    SRegistry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    LoadIfNeeded(registry);
    std::vector<SRegistryKey> keys = registry.keys;
    const std::string path = MakeKeyPath(root, key);
    for (const auto& [name, value] : values)
        SetValueIn(keys, path, name, RegistryValue{value});
    return Commit(registry, std::move(keys));
}

bool WriteRegistryDword(ERegistryRoot root, std::string_view key, std::string_view name, uint32_t value) {
    return WriteValue(root, key, name, value);
}

bool WriteRegistryBinary(ERegistryRoot root, std::string_view key, std::string_view name,
                         const std::vector<uint8_t>& value) {
    return WriteValue(root, key, name, value);
}

// There is no byte type in the file: a byte is a binary value of length one, so 5 is stored as
// "hex:05". Any other length is a failure and leaves value alone.
bool ReadRegistryByte(ERegistryRoot root, std::string_view key, std::string_view name, uint8_t& value) {
    std::vector<uint8_t> bytes;
    if (!ReadRegistryBinary(root, key, name, bytes) || bytes.size() != 1) return false;
    value = bytes[0];
    return true;
}

bool WriteRegistryByte(ERegistryRoot root, std::string_view key, std::string_view name, uint8_t value) {
    return WriteRegistryBinary(root, key, name, std::vector<uint8_t>{value});
}

// A missing key or value counts as success and writes nothing. The key itself stays, even when its
// last value is gone.
bool DeleteRegistryValue(ERegistryRoot root, std::string_view key, std::string_view name) {
    SRegistry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    LoadIfNeeded(registry);
    std::vector<SRegistryKey> keys = registry.keys;
    SRegistryKey* target = FindKey(keys, MakeKeyPath(root, key));
    if (!target) return true;
    const size_t before = target->values.size();
    std::erase_if(target->values, [&](const auto& entry) { return EqualIgnoringCase(entry.first, name); });
    return target->values.size() == before || Commit(registry, std::move(keys));
}

// Removes the key with all keys below it in one save. Nothing to remove is a success and does not
// touch the file.
bool DeleteRegistryKey(ERegistryRoot root, std::string_view key) {
    SRegistry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    LoadIfNeeded(registry);
    std::vector<SRegistryKey> keys = registry.keys;
    const std::string path = MakeKeyPath(root, key);
    const size_t removed =
        std::erase_if(keys, [&](const SRegistryKey& entry) { return IsBelowKey(entry.path, path); });
    return removed == 0 || Commit(registry, std::move(keys));
}

// A key also exists when only something below it is stored: with "HKCU\Software\Zeph" alone in the
// list, "Software" exists too.
bool RegistryKeyExists(ERegistryRoot root, std::string_view key) {
    SRegistry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    LoadIfNeeded(registry);
    const std::string path = MakeKeyPath(root, key);
    return std::any_of(registry.keys.begin(), registry.keys.end(),
                       [&](const SRegistryKey& entry) { return IsBelowKey(entry.path, path); });
}

// Gives direct children only, each once, in the spelling met first. Children are derived from
// longer paths, so one needs no entry of its own.
std::vector<std::string> ListRegistrySubKeys(ERegistryRoot root, std::string_view key) {
    SRegistry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    LoadIfNeeded(registry);
    const std::string path = MakeKeyPath(root, key);
    std::vector<std::string> names;
    for (const SRegistryKey& entry : registry.keys) {
        // Equal length means the key itself, which is no child of its own; past this test, a
        // separator and at least its position are there for the substr below.
        if (entry.path.size() <= path.size() || !IsBelowKey(entry.path, path)) continue;
        const std::string rest = entry.path.substr(path.size() + 1);
        // Below "HKCU\Software", the entry "HKCU\Software\Zeph\Mail" leaves "Zeph\Mail", cut here
        // to "Zeph".
        const std::string name = rest.substr(0, rest.find('\\'));
        const bool known = std::any_of(names.begin(), names.end(), [&](const std::string& other) {
            return EqualIgnoringCase(other, name);
        });
        if (!known) names.push_back(name);
    }
    return names;
}

// Loads first, so the notice is there even when nothing was read from the registry before. Taking
// it empties it, so the user is told once per load.
std::string TakeRegistryDamageNotice() {
    SRegistry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    LoadIfNeeded(registry);
    return std::exchange(registry.damage_notice, std::string());
}

// Drops what is in memory so that the next call reads the file again. No change is lost, as memory
// only holds what was loaded or saved; file_state is set anew by that load.
void ReloadRegistry() {
    SRegistry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    registry.loaded_folder.reset();
    registry.keys.clear();
    registry.damage_notice.clear();
}

}  // namespace plat

// The registry: HKCU and HKLM keys holding string, DWORD and binary values.
//
// Values live in one INI file, "registry.ini" in the data folder: a section per key
// ("[HKCU\Software\Zeph]") and a line per value ("Name=sz:text", "Name=dword:0000002a", "Name=hex:01,ff").
// Key and value names compare case-insensitively. The file is read on first use (and again after the data
// folder changes) and rewritten atomically after every change, so a crash never leaves half a registry; a
// failed write is reported by the return value and the value is not changed in memory either. Lines the
// reader does not understand are skipped (and logged); the file that held them is kept aside (see below).
// Names and strings are device text (Windows-1252). Any thread may call these functions.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

enum class ERegistryRoot { CURRENT_USER, LOCAL_MACHINE };
// The roots by their short names.
constexpr ERegistryRoot HKCU = ERegistryRoot::CURRENT_USER;
constexpr ERegistryRoot HKLM = ERegistryRoot::LOCAL_MACHINE;

// Readers return false (leaving the output alone) when the value is missing or has another type.
bool ReadRegistryString(ERegistryRoot root, std::string_view key, std::string_view name, std::string& value);
bool ReadRegistryDword(ERegistryRoot root, std::string_view key, std::string_view name, uint32_t& value);
bool ReadRegistryBinary(ERegistryRoot root, std::string_view key, std::string_view name,
                        std::vector<uint8_t>& value);

// Writers create the key when needed and replace a value of any type; false when the file cannot be
// written (see GetLastFileError()).
bool WriteRegistryString(ERegistryRoot root, std::string_view key, std::string_view name,
                         std::string_view value);
bool WriteRegistryDword(ERegistryRoot root, std::string_view key, std::string_view name, uint32_t value);
// Several values of one key in a single save: all of them land, or none.
bool WriteRegistryDwords(ERegistryRoot root, std::string_view key,
                         std::initializer_list<std::pair<std::string_view, uint32_t>> values);
bool WriteRegistryBinary(ERegistryRoot root, std::string_view key, std::string_view name,
                         const std::vector<uint8_t>& value);

// One-byte preferences, stored as a one-byte binary value.
bool ReadRegistryByte(ERegistryRoot root, std::string_view key, std::string_view name, uint8_t& value);
bool WriteRegistryByte(ERegistryRoot root, std::string_view key, std::string_view name, uint8_t value);

// Removing a missing value or key succeeds.
bool DeleteRegistryValue(ERegistryRoot root, std::string_view key, std::string_view name);
// Removes the key and every key below it.
bool DeleteRegistryKey(ERegistryRoot root, std::string_view key);

// Whether the key, or a key below it, holds any value.
bool RegistryKeyExists(ERegistryRoot root, std::string_view key);
// The names of the keys directly below a key, in the order they were first written.
std::vector<std::string> ListRegistrySubKeys(ERegistryRoot root, std::string_view key);

// A file that could not be read whole is never written over: before the first change is saved, a damaged
// file (lines not understood) is copied to "registry.ini.BAD" and an unreadable one (no permission, a folder
// or pipe in its place, too large) is moved there; when that fails, nothing is saved.
// TakeRegistryDamageNotice says so in the user's words, once ("" when the file was read whole or there is
// none, and after the first call).
std::string TakeRegistryDamageNotice();

// Forgets what was read so the next call reads the file again (used when the data folder changes).
void ReloadRegistry();

}  // namespace plat

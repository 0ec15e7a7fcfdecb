// Pronunciation dictionary files: loading one into memory, checked against the file before it is trusted.
//
// File layout (little-endian): entry count N, data size S, N offsets of the entries from the data start,
// then S bytes of entry data. ls_load_dictionary(&dict, path, required, report) returns 0 (loaded, or an
// optional file missing, or N = 0), 1 (already loaded, or a short or inconsistent file, or an entry that
// runs out of its space: reported as class 4 sub-code 1), 7 (no memory: class 4 sub-code 7) or 11 (a required
// file missing, logged in "speechdic.log"). report may be empty when errors are not to be reported.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TtsDictionary {
    bool loaded = false;
    std::vector<uint32_t> offsets;  // start of each entry in data
    std::vector<uint8_t> data;

    uint32_t GetEntryCount() const { return static_cast<uint32_t>(offsets.size()); }
    // The entry's bytes run to the next entry's start (or the data end).
    const uint8_t* GetEntry(uint32_t index) const { return data.data() + offsets[index]; }
};

constexpr int TTS_ERROR_CLASS_DICTIONARY = 4;
using TtsErrorReporter = std::function<void(int error_class, int sub_code)>;

int ls_load_dictionary(TtsDictionary* dictionary, const std::string& path, bool required,
                       const TtsErrorReporter& report);
void ls_free_dictionary(TtsDictionary* dictionary);
// True when every entry holds its form-class word, a non-empty spelling and a pronunciation, each ended by
// a NUL before the next entry (or the data end): what the lookup relies on.
bool ls_check_dictionary(const TtsDictionary& dictionary);

// Appends "date time : text" to speechdic.log in the working (data) folder; false when it cannot.
bool ls_append_dictionary_log(const std::string& text);

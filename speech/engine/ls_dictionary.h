// Pronunciation dictionary files: loading one into memory, checked against the file before it is trusted.
//
// File layout (little-endian): entry count N, data size S, N offsets of the entries from the data start,
// then S bytes of entry data. ls_load_dictionary(&dict, path, required, report) returns 0 (loaded, or an
// optional file missing, or N = 0), 1 (already loaded, or a short or inconsistent file, or an entry that
// runs out of its space: reported as class 4 sub-code 1), 7 (no memory: class 4 sub-code 7) or 11 (a required
// file missing, logged in "speechdic.log"). report may be empty when errors are not to be reported.
// ls_map_dictionary loads the same way but maps the file read-only instead of copying it (for the large
// main dictionary, which is installed whole and never rewritten in place).
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/mapped_file.h"

struct TtsDictionary {
    bool loaded = false;
    std::vector<uint32_t> offsets;  // a dictionary read or built in memory: start of each entry in data
    std::vector<uint8_t> data;
    std::shared_ptr<const plat::CMappedFile> file;  // a mapped dictionary file instead: header, offsets, data

    uint32_t GetEntryCount() const { return file ? FileWord(0) : static_cast<uint32_t>(offsets.size()); }
    uint32_t GetOffset(uint32_t index) const { return file ? FileWord(2 + index) : offsets[index]; }
    const uint8_t* GetData() const { return file ? file->Data() + 8 + 4 * size_t{FileWord(0)} : data.data(); }
    size_t GetDataSize() const { return file ? FileWord(1) : data.size(); }
    // The entry's bytes run to the next entry's start (or the data end).
    const uint8_t* GetEntry(uint32_t index) const { return GetData() + GetOffset(index); }

private:
    uint32_t FileWord(size_t index) const {  // the file is little-endian, as is every host we build for
        uint32_t word = 0;
        std::memcpy(&word, file->Data() + 4 * index, sizeof word);
        return word;
    }
};

constexpr int TTS_ERROR_CLASS_DICTIONARY = 4;
using TtsErrorReporter = std::function<void(int error_class, int sub_code)>;

int ls_load_dictionary(TtsDictionary* dictionary, const std::string& path, bool required,
                       const TtsErrorReporter& report);
int ls_map_dictionary(TtsDictionary* dictionary, const std::string& path, bool required,
                      const TtsErrorReporter& report);
void ls_free_dictionary(TtsDictionary* dictionary);
// True when every entry starts inside the data and holds its form-class word, a non-empty spelling and a
// pronunciation, each ended by a NUL before the next entry (or the data end): what the lookup relies on. A
// mapped dictionary's pages read by the check are let go again as it goes.
bool ls_check_dictionary(const TtsDictionary& dictionary);

// Appends "date time : text" to speechdic.log in the working (data) folder; false when it cannot.
bool ls_append_dictionary_log(const std::string& text);

// Pronunciation dictionary loader.
#include "speech/engine/ls_dictionary.h"
#include "platform/files.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

// TtsDictionary::FileWord copies file bytes straight into a uint32_t without swapping them, which
// gives the right value only on a little-endian host.
static_assert(std::endian::native == std::endian::little, "mapped dictionaries are read in place");

namespace {

constexpr int SUB_CODE_READ_ERROR = 1;
constexpr int SUB_CODE_NO_MEMORY = 7;
constexpr uint32_t DICTIONARY_HEADER_BYTES = 8;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

uint32_t LittleEndianWord(const uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool ReadWord(std::FILE* file, uint32_t* value) {
    uint8_t bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4) return false;
    *value = LittleEndianWord(bytes);
    return true;
}

// Puts the read position back, because the loader goes on reading the offsets from where it stood.
// A failed ftell counts as size 0, which SizesFit then rejects.
uint64_t FileSize(std::FILE* file) {
    long here = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return size < 0 ? 0 : static_cast<uint64_t>(size);
}

// Hands the result back so that callers can report and return in one statement; with an empty
// reporter only the result remains.
int Fail(const TtsErrorReporter& report, int result, int sub_code) {
    if (report) report(TTS_ERROR_CLASS_DICTIONARY, sub_code);
    return result;
}

int MissingFile(const std::string& path, bool required) {
    // An optional file that is missing counts as success, but the dictionary's loaded flag stays
    // false.
    if (!required) return 0;
    ls_append_dictionary_log("Dictionary " + path + " not found.");
    return 11;
}

// The entry count and data size against the file's size: false when the file cannot hold them.
bool SizesFit(uint32_t count, uint32_t data_bytes, uint64_t file_bytes) {
    // 4ull makes the sum 64 bits wide; in 32 bits a count of 0x40000000 would wrap 4 * count to 0
    // and pass. Three entries with 40 data bytes need 8 + 12 + 40 = 60 bytes, and a longer file
    // passes too.
    return DICTIONARY_HEADER_BYTES + 4ull * count + data_bytes <= file_bytes && data_bytes > 0;
}

// The offsets vector must already hold count elements.
bool ReadOffsets(std::FILE* file, uint32_t count, std::vector<uint32_t>* offsets) {
    std::vector<uint8_t> bytes(4ull * count);
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) return false;
    for (uint32_t i = 0; i < count; ++i)
        (*offsets)[i] = LittleEndianWord(&bytes[4ull * i]);
    return true;
}

// The entry's form-class word, a non-empty spelling and a pronunciation, each ended by a NUL, fit before the
// next entry (or the data end).
bool EntryFits(const TtsDictionary& dictionary, uint32_t index) {
    const uint32_t count = dictionary.GetEntryCount();
    const size_t size = dictionary.GetDataSize();
    size_t start = dictionary.GetOffset(index);
    size_t next = index + 1 < count ? dictionary.GetOffset(index + 1) : size;
    // Where the next offset does not lie after this entry, or lies beyond the data, the entry is
    // measured against the data end instead.
    size_t end = next > start && next <= size ? next : size;
    // Also catches a start beyond the data, and keeps the lengths given to memchr below from going
    // negative. The smallest entry that passes has 7 bytes: the 4-byte word, one letter with its
    // NUL, and the NUL of an empty pronunciation.
    if (start + 4 > end) return false;
    const uint8_t* first = dictionary.GetData() + start + 4;
    const uint8_t* last = dictionary.GetData() + end;
    const uint8_t* spelling_end =
        static_cast<const uint8_t*>(std::memchr(first, 0, static_cast<size_t>(last - first)));
    if (!spelling_end || spelling_end == first) return false;
    return std::memchr(spelling_end + 1, 0, static_cast<size_t>(last - spelling_end - 1)) != nullptr;
}

// The check of a mapped dictionary reads the whole file; the pages it has read are let go every few thousand
// entries, so that afterwards the program holds only the pages its look-ups touch.
constexpr uint32_t ENTRIES_BETWEEN_RELEASES = 4096;

}  // namespace

bool ls_check_dictionary(const TtsDictionary& dictionary) {
    const uint32_t count = dictionary.GetEntryCount();
    bool fits = true;
    for (uint32_t index = 0; index < count && fits; ++index) {
        fits = EntryFits(dictionary, index);
        // True at entries 4095, 8191 and so on; a dictionary held in memory has no file and skips
        // this.
        if (dictionary.file && index % ENTRIES_BETWEEN_RELEASES == ENTRIES_BETWEEN_RELEASES - 1)
            dictionary.file->ReleasePages();
    }
    // Covers the last, partial batch, and also the pages read before a failing entry ended the
    // loop.
    if (dictionary.file) dictionary.file->ReleasePages();
    return fits;
}

bool ls_append_dictionary_log(const std::string& text) {
    FilePtr log(plat::OpenRegularFileForAppending("speechdic.log"));
    if (!log) return false;
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S", std::localtime(&now));
    std::fprintf(log.get(), "%s : %s\n", stamp, text.c_str());
    return true;
}

int ls_load_dictionary(TtsDictionary* dictionary, const std::string& path, bool required,
                       const TtsErrorReporter& report) {
    // A loaded dictionary is not replaced; it has to go through ls_free_dictionary first.
    if (dictionary->loaded) return 1;
    FilePtr file(plat::OpenRegularFileStream(path));
    if (!file) return MissingFile(path, required);
    uint32_t count = 0;
    uint32_t data_bytes = 0;
    if (!ReadWord(file.get(), &count)) return 1;
    // An empty dictionary is a success that leaves loaded false, and its data size is not even
    // read.
    if (count == 0) return 0;
    if (!ReadWord(file.get(), &data_bytes)) return 1;
    // Comes before the allocation, so a wrong count or size cannot ask for more memory than the
    // file's own length accounts for.
    if (!SizesFit(count, data_bytes, FileSize(file.get()))) return Fail(report, 1, SUB_CODE_READ_ERROR);
    // Everything is built in a local and moved out only after the last check, so a failure leaves
    // the caller's dictionary as it was.
    TtsDictionary loaded;
    try {
        loaded.offsets.resize(count);
        loaded.data.resize(data_bytes);
    } catch (const std::bad_alloc&) {
        return Fail(report, 7, SUB_CODE_NO_MEMORY);
    }
    if (!ReadOffsets(file.get(), count, &loaded.offsets) ||
        std::fread(loaded.data.data(), 1, data_bytes, file.get()) != data_bytes ||
        !ls_check_dictionary(loaded))
        return Fail(report, 1, SUB_CODE_READ_ERROR);
    loaded.loaded = true;
    *dictionary = std::move(loaded);
    return 0;
}

int ls_map_dictionary(TtsDictionary* dictionary, const std::string& path, bool required,
                      const TtsErrorReporter& report) {
    if (dictionary->loaded) return 1;
    std::unique_ptr<plat::CMappedFile> file;
    int mapped = plat::MapFileReadOnly(path, &file);
    if (mapped == plat::MAP_FILE_NOT_FOUND) return MissingFile(path, required);
    if (mapped != plat::MAP_FILE_OK) return Fail(report, 7, SUB_CODE_NO_MEMORY);
    // Two size tests, because a file of just a zero count is accepted as empty; the second header
    // word is needed only for a count above 0.
    if (file->Size() < 4) return 1;
    uint32_t count = LittleEndianWord(file->Data());
    if (count == 0) return 0;
    if (file->Size() < DICTIONARY_HEADER_BYTES) return 1;
    if (!SizesFit(count, LittleEndianWord(file->Data() + 4), file->Size()))
        return Fail(report, 1, SUB_CODE_READ_ERROR);
    TtsDictionary loaded;
    // From here the accessors read through the mapping, which the check needs. If the check fails,
    // the local gives the mapping up on return.
    loaded.file = std::move(file);
    if (!ls_check_dictionary(loaded)) return Fail(report, 1, SUB_CODE_READ_ERROR);
    loaded.loaded = true;
    *dictionary = std::move(loaded);
    return 0;
}

// Drops the vectors or this dictionary's share of the mapping and clears loaded, so it can be
// loaded again. Entry pointers taken earlier must not be used after this.
void ls_free_dictionary(TtsDictionary* dictionary) {
    *dictionary = TtsDictionary{};
}

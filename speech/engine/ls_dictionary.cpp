// Pronunciation dictionary loader.
#include "speech/engine/ls_dictionary.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

namespace {

constexpr int SUB_CODE_READ_ERROR = 1;
constexpr int SUB_CODE_NO_MEMORY = 7;
constexpr uint32_t HEADER_BYTES = 8;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool ReadWord(std::FILE* file, uint32_t* value) {
    uint8_t bytes[4];
    if (std::fread(bytes, 1, 4, file) != 4) return false;
    *value = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

uint64_t FileSize(std::FILE* file) {
    long here = std::ftell(file);
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::fseek(file, here, SEEK_SET);
    return size < 0 ? 0 : static_cast<uint64_t>(size);
}

int Fail(const TtsErrorReporter& report, int result, int sub_code) {
    if (report) report(TTS_ERROR_CLASS_DICTIONARY, sub_code);
    return result;
}

bool ReadOffsets(std::FILE* file, uint32_t count, uint32_t data_bytes, std::vector<uint32_t>* offsets) {
    std::vector<uint8_t> bytes(4ull * count);
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* b = &bytes[4ull * i];
        uint32_t offset = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
        if (offset >= data_bytes) return false;
        (*offsets)[i] = offset;
    }
    return true;
}

}  // namespace

bool ls_check_dictionary(const TtsDictionary& dictionary) {
    const uint32_t count = dictionary.GetEntryCount();
    for (uint32_t index = 0; index < count; ++index) {
        size_t start = dictionary.offsets[index];
        size_t end = index + 1 < count && dictionary.offsets[index + 1] > start
                         ? dictionary.offsets[index + 1]
                         : dictionary.data.size();
        if (start + 4 > end) return false;
        const uint8_t* first = dictionary.data.data() + start + 4;
        const uint8_t* last = dictionary.data.data() + end;
        const uint8_t* spelling_end =
            static_cast<const uint8_t*>(std::memchr(first, 0, static_cast<size_t>(last - first)));
        if (!spelling_end || spelling_end == first) return false;
        if (!std::memchr(spelling_end + 1, 0, static_cast<size_t>(last - spelling_end - 1))) return false;
    }
    return true;
}

bool ls_append_dictionary_log(const std::string& text) {
    FilePtr log(std::fopen("speechdic.log", "a+"));
    if (!log) return false;
    std::time_t now = std::time(nullptr);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%m/%d/%y %H:%M:%S", std::localtime(&now));
    std::fprintf(log.get(), "%s : %s\n", stamp, text.c_str());
    return true;
}

int ls_load_dictionary(TtsDictionary* dictionary, const std::string& path, bool required,
                       const TtsErrorReporter& report) {
    if (dictionary->loaded) return 1;
    FilePtr file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        if (!required) return 0;
        ls_append_dictionary_log("Dictionary " + path + " not found.");
        return 11;
    }
    uint32_t count = 0;
    uint32_t data_bytes = 0;
    if (!ReadWord(file.get(), &count)) return 1;
    if (count == 0) return 0;
    if (!ReadWord(file.get(), &data_bytes)) return 1;
    uint64_t needed = HEADER_BYTES + 4ull * count + data_bytes;
    if (needed > FileSize(file.get()) || data_bytes == 0) return Fail(report, 1, SUB_CODE_READ_ERROR);
    TtsDictionary loaded;
    try {
        loaded.offsets.resize(count);
        loaded.data.resize(data_bytes);
    } catch (const std::bad_alloc&) {
        return Fail(report, 7, SUB_CODE_NO_MEMORY);
    }
    if (!ReadOffsets(file.get(), count, data_bytes, &loaded.offsets) ||
        std::fread(loaded.data.data(), 1, data_bytes, file.get()) != data_bytes ||
        !ls_check_dictionary(loaded))
        return Fail(report, 1, SUB_CODE_READ_ERROR);
    loaded.loaded = true;
    *dictionary = std::move(loaded);
    return 0;
}

void ls_free_dictionary(TtsDictionary* dictionary) {
    *dictionary = TtsDictionary{};
}

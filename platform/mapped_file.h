// A file mapped read-only into memory: its pages come from the file cache when first touched, and nothing
// is copied or zero-filled, so a large data file is ready at once.
//
// MapFileReadOnly(path, &file) returns MAP_FILE_OK, MAP_FILE_NOT_FOUND (the file cannot be opened or is not
// a regular file; a pipe or device in its place is refused without blocking) or
// MAP_FILE_NO_MEMORY (it cannot be mapped). An empty file maps with Size() 0. The mapping lives as long as
// the object, also when the file is renamed, deleted or replaced by a rename; a file rewritten in place
// shows its new bytes (or none past a truncation), so map only files that are replaced whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plat {

constexpr int MAP_FILE_OK = 0;
constexpr int MAP_FILE_NOT_FOUND = 1;
constexpr int MAP_FILE_NO_MEMORY = 2;

class CMappedFile {
public:
    CMappedFile(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    const uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }
    // Lets go of the pages read so far, which the program's memory counts until then: each is read again
    // from the file cache when next touched. Reading a large file through once leaves it resident otherwise.
    void ReleasePages() const;

private:
    const uint8_t* m_data;
    size_t m_size;
};

int MapFileReadOnly(const std::string& path, std::unique_ptr<CMappedFile>* file);

}  // namespace plat

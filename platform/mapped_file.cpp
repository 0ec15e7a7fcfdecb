// Read-only file mappings (POSIX mmap).
#include "platform/mapped_file.h"

#include "platform/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr uintptr_t LARGE_BLOCK_BYTES = uintptr_t{2} << 20;

uintptr_t RoundUp(uintptr_t value, uintptr_t step) {
    return (value + step - 1) / step * step;
}

// The kernel places the mapping of a file of 2 MB or more on a 2 MB boundary, and there a touch of one of
// the file's large cache blocks maps the whole block: reading one word would make up to 2 MB resident. The
// file is mapped one page past such a boundary instead, inside a reservation that is then given back, so
// that only the pages around those touched are mapped.
void* MapPastLargeBlockBoundary(int descriptor, size_t size) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const size_t span = size + 2 * LARGE_BLOCK_BYTES;
    void* reserved = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) return MAP_FAILED;
    const uintptr_t reserved_start = reinterpret_cast<uintptr_t>(reserved);
    const uintptr_t start = RoundUp(reserved_start, LARGE_BLOCK_BYTES) + page;
    void* data =
        mmap(reinterpret_cast<void*>(start), size, PROT_READ, MAP_PRIVATE | MAP_FIXED, descriptor, 0);
    if (data == MAP_FAILED) {
        munmap(reserved, span);
        return MAP_FAILED;
    }
    const uintptr_t end = RoundUp(start + size, page);
    munmap(reserved, start - reserved_start);
    if (reserved_start + span > end) munmap(reinterpret_cast<void*>(end), reserved_start + span - end);
    return data;
}

}  // namespace

CMappedFile::~CMappedFile() {
    if (m_size > 0) munmap(const_cast<uint8_t*>(m_data), m_size);
}

void CMappedFile::ReleasePages() const {
    // The mapping is private and read-only, so no page holds a change: dropping one loses nothing.
    if (m_size > 0) madvise(const_cast<uint8_t*>(m_data), m_size, MADV_DONTNEED);
}

int MapFileReadOnly(const std::string& path, std::unique_ptr<CMappedFile>* file) {
    const int descriptor = OpenRegularFileDescriptor(path);
    if (descriptor < 0) return MAP_FILE_NOT_FOUND;
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        close(descriptor);
        return MAP_FILE_NOT_FOUND;
    }
    size_t size = static_cast<size_t>(status.st_size);
    void* data = size > 0 ? MapPastLargeBlockBoundary(descriptor, size) : nullptr;
    close(descriptor);
    if (data == MAP_FAILED) return MAP_FILE_NO_MEMORY;
    *file = std::make_unique<CMappedFile>(static_cast<const uint8_t*>(data), size);
    return MAP_FILE_OK;
}

}  // namespace plat

// Read-only file mappings (POSIX mmap).
#include "platform/mapped_file.h"

#include "platform/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

CMappedFile::~CMappedFile() {
    if (m_size > 0) munmap(const_cast<uint8_t*>(m_data), m_size);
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
    void* data = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0) : nullptr;
    close(descriptor);
    if (data == MAP_FAILED) return MAP_FILE_NO_MEMORY;
    *file = std::make_unique<CMappedFile>(static_cast<const uint8_t*>(data), size);
    return MAP_FILE_OK;
}

}  // namespace plat

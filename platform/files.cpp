// Files with Win32-like handles over POSIX descriptors; safe saving; write-fault injection for tests.
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/paths.h"
#include "platform/private/resolve.h"
#include "platform/text.h"

namespace plat {

// Provides file handles over POSIX descriptors with sharing rules, and saves, copies, moves and
// deletes files by device name or host path. Device names pass through ResolvePath first; opens
// and saves of both kinds then meet in the same helpers. Open handles stand in one mutex-guarded
// list that decides sharing and validity until CloseFile removes and frees them. A save writes a
// temporary file beside its target, flushes it and renames it over the target. The main write
// steps ask ConsumeWriteOperation first, so an injected limit can stop them, and Fail keeps the
// reason in a per-thread text.
class CHostFile {
public:
    int m_fd = -1;
    std::string m_name;  // the name it was opened by, for messages
    uint32_t m_access = 0;
    uint32_t m_share = 0;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

namespace {

// Kept per thread, so a failure on one thread cannot replace the text another is about to show.
// Successful calls need not clear it: read it only right after a call that failed.
thread_local std::string last_error;
thread_local int last_error_number = 0;  // the system's error number of last_error, 0 when none

// Every open handle, so that sharing can be checked and stale handles refused.
struct SOpenFiles {
    std::mutex mutex;
    std::vector<CHostFile*> files;
};
// A static inside the function is built on first use, so the list is ready even for a file opened
// while other globals are still being constructed.
SOpenFiles& GetOpenFiles() {
    static SOpenFiles open_files;
    return open_files;
}

// Both counters run from the last SetFileFaults. A negative limit switches its check off.
struct SFaultState {
    std::mutex mutex;
    SFileFaults limits;
    int64_t bytes_written = 0;
    int64_t operations = 0;
};
SFaultState& GetFaults() {
    static SFaultState faults;
    return faults;
}

// Returns false in every case, so a caller can record the reason and leave in one statement. The
// text reads "Cannot open A.TXT: the file is in use".
bool Fail(std::string_view verb, std::string_view name, std::string_view reason, int errorNumber = 0) {
    SetLastFileError(std::string(verb) + " " + std::string(name) + ": " + std::string(reason), errorNumber);
    return false;
}

bool FailErrno(std::string_view verb, std::string_view name) {
    // Copied first, because building the strings for the message may change errno.
    const int errorNumber = errno;
    return Fail(verb, name, std::strerror(errorNumber), errorNumber);
}

// A disk that an injected limit fills tells what a full disk tells.
bool FailDiskFull(std::string_view verb, std::string_view name) {
    // Carries the real ENOSPC, so bLastFileErrorIsDiskFull answers true for an injected limit as
    // well.
    return Fail(verb, name, "No space left on device", ENOSPC);
}

const char* const READ_ONLY = "Access denied (read-only)";

// Counts one write operation; false (the operation must fail) once the injected limit is reached.
bool ConsumeWriteOperation() {
    // With fail_after_operations at 2, the first two calls raise the count to 1 and 2 and pass;
    // the third finds 2 >= 2 and fails, as do later ones until the limits are set again.
    SFaultState& faults = GetFaults();
    std::lock_guard lock(faults.mutex);
    if (faults.limits.fail_after_operations >= 0 &&
        faults.operations >= faults.limits.fail_after_operations) {
        return false;
    }
    ++faults.operations;
    return true;
}

// How many of wanted bytes may still be written under the injected byte limit (and books them).
size_t TakeWritableBytes(size_t wanted) {
    // With a limit of 100 and 80 bytes booked, a request for 50 is granted 20 and the next one 0.
    // Without a limit the whole request is granted and nothing is booked.
    SFaultState& faults = GetFaults();
    std::lock_guard lock(faults.mutex);
    if (faults.limits.fail_after_bytes < 0) return wanted;
    const int64_t left = std::max<int64_t>(0, faults.limits.fail_after_bytes - faults.bytes_written);
    const size_t allowed = std::min(wanted, static_cast<size_t>(left));
    faults.bytes_written += static_cast<int64_t>(allowed);
    return allowed;
}

// Compares the pointer with the list and does not read through it, so even the address of a freed
// handle may be passed.
bool IsOpen(FileHandle file) {
    if (file == INVALID_FILE) return false;
    SOpenFiles& open_files = GetOpenFiles();
    std::lock_guard lock(open_files.mutex);
    return std::find(open_files.files.begin(), open_files.files.end(), file) != open_files.files.end();
}

// A needed_access of 0 asks only for an open handle, as seeking and measuring do. The list lock is
// released before the handle is read, so no other thread may close it during the call.
bool CheckHandle(FileHandle file, uint32_t needed_access, std::string_view verb) {
    if (!IsOpen(file)) return Fail(verb, "file", "invalid handle");
    if ((file->m_access & needed_access) != needed_access) {
        return Fail(verb, file->m_name, "the file is not open for that access");
    }
    return true;
}

// "/data/Voc/QJ.INI" gives "/data/Voc". A path without a slash comes back whole, which
// RemoveInterruptedHostSaveFiles uses to recognise it.
std::string GetFolderOf(const std::string& host_path) {
    return host_path.substr(0, host_path.find_last_of('/'));
}

// Our own check of the folder's write permission: the process may run as root, which ignores it.
bool IsFolderWritable(const std::string& folder) {
    struct stat info;
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_IWUSR) != 0;
}

// Windows lets several handles share one file only when all of them read and share reading.
bool MayShare(const CHostFile& open, uint32_t access, uint32_t share) {
    // A reader opened without FILE_SHARE_READ therefore keeps out a second reader, and a handle
    // that can write excludes every other handle on the file.
    return open.m_access == FILE_ACCESS_READ && (open.m_share & FILE_SHARE_READ) &&
           access == FILE_ACCESS_READ && (share & FILE_SHARE_READ);
}

bool IsInUse(const SOpenFiles& open_files, const struct stat& info, uint32_t access, uint32_t share) {
    // Device and inode identify the file itself, so a second name for it, such as a link, is
    // recognised as the same file.
    return std::any_of(open_files.files.begin(), open_files.files.end(), [&](const CHostFile* open) {
        return open->m_device == info.st_dev && open->m_inode == info.st_ino &&
               !MayShare(*open, access, share);
    });
}

// The caller holds the list's mutex. The list takes over fd with the new handle, and CloseFile
// releases both.
FileHandle RegisterLocked(SOpenFiles& open_files, int fd, std::string_view name, uint32_t access,
                          uint32_t share) {
    struct stat info;
    fstat(fd, &info);
    auto* file = new CHostFile{fd, std::string(name), access, share, info.st_dev, info.st_ino};
    open_files.files.push_back(file);
    return file;
}

int GetOpenFlags(uint32_t access, EFileCreation creation) {
    // Programs started by this process must not inherit the descriptor.
    int flags = O_CLOEXEC;
    if (access == FILE_ACCESS_READ_WRITE) {
        flags |= O_RDWR;
    } else {
        flags |= access == FILE_ACCESS_WRITE ? O_WRONLY : O_RDONLY;
    }
    switch (creation) {
        case EFileCreation::CREATE_ALWAYS:
            return flags | O_CREAT | O_TRUNC;
        case EFileCreation::CREATE_NEW:
            // O_EXCL makes the system refuse an existing name, also one that appeared after
            // CheckOpenRequest looked.
            return flags | O_CREAT | O_EXCL;
        case EFileCreation::OPEN_EXISTING:
            return flags;
        case EFileCreation::OPEN_ALWAYS:
            return flags | O_CREAT;
        case EFileCreation::TRUNCATE_EXISTING:
            return flags | O_TRUNC;
    }
    return flags;
}

// Whether an open descriptor is a regular file; it is then made blocking again (reads of a regular file never
// wait for a writer), else closed.
bool KeepIfRegular(int fd) {
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // The flags are read back first so that the others, such as O_APPEND, survive; only
        // O_NONBLOCK is dropped.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return true;
    }
    close(fd);
    return false;
}

// Refusals decided before the file is touched; "" when the open may go ahead.
std::string CheckOpenRequest(const std::string& host_path, bool exists, const struct stat& info,
                             uint32_t access, EFileCreation creation) {
    const bool writes = (access & FILE_ACCESS_WRITE) != 0;
    const bool truncates =
        creation == EFileCreation::CREATE_ALWAYS || creation == EFileCreation::TRUNCATE_EXISTING;
    const bool needs_existing =
        creation == EFileCreation::OPEN_EXISTING || creation == EFileCreation::TRUNCATE_EXISTING;
    // The request must hold the read bit, the write bit or both; the mask catches any bit beyond
    // these two.
    if (access == 0 || (access & ~FILE_ACCESS_READ_WRITE) != 0) return "invalid access";
    if (truncates && !writes) return "truncating needs write access";
    // info is filled only when the file exists, so every test of it here is guarded by exists.
    if (exists && S_ISDIR(info.st_mode)) return "it is a folder";
    // A pipe or a device in place of a data file would block or never end.
    if (exists && !S_ISREG(info.st_mode)) return "it is not a regular file";
    // The owner's permission bits decide, also for a program run by the administrator.
    if (exists && (access & FILE_ACCESS_READ) && (info.st_mode & S_IRUSR) == 0) return "Permission denied";
    if (exists && creation == EFileCreation::CREATE_NEW) return "File exists";
    if (!exists && needs_existing) return "No such file or directory";
    if (exists && writes && (info.st_mode & S_IWUSR) == 0) return READ_ONLY;
    // A missing file gets this far only when the creation mode may make it, so its folder has to
    // be there and writable.
    if (!exists) {
        struct stat folder;
        const std::string folder_path = GetFolderOf(host_path);
        if (stat(folder_path.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
            return "the folder does not exist";
        if ((folder.st_mode & S_IWUSR) == 0) return "Access denied (read-only folder)";
    }
    return "";
}

// OpenFile on a resolved host path; dos_name names the file in messages and in the handle.
FileHandle OpenResolvedFile(std::string_view dos_name, const std::string& host_path, uint32_t access,
                            EFileCreation creation, uint32_t share) {
    struct stat info;
    // stat follows links: type, permissions and identity are those of the file a link leads to.
    const bool exists = stat(host_path.c_str(), &info) == 0;
    const std::string refusal = CheckOpenRequest(host_path, exists, info, access, creation);
    if (!refusal.empty()) {
        Fail("Cannot open", dos_name, refusal);
        return INVALID_FILE;
    }
    SOpenFiles& open_files = GetOpenFiles();
    // Held from the sharing check to the registration. Otherwise two threads could both find the
    // file free and both open it.
    std::lock_guard lock(open_files.mutex);
    if (exists && IsInUse(open_files, info, access, share)) {
        Fail("Cannot open", dos_name, "the file is in use");
        return INVALID_FILE;
    }
    // A read-only open that creates the file changes the disk too. The operation is counted before
    // open() runs, so an injected failure leaves an existing file untruncated.
    const bool changes_disk = (access & FILE_ACCESS_WRITE) != 0 || !exists;
    if (changes_disk && !ConsumeWriteOperation()) {
        FailDiskFull("Cannot open", dos_name);
        return INVALID_FILE;
    }
    // Non-blocking, and checked again once open: the name may have become a pipe since it was looked at.
    const int fd = open(host_path.c_str(), GetOpenFlags(access, creation) | O_NONBLOCK, 0666);
    if (fd < 0) {
        FailErrno("Cannot open", dos_name);
        return INVALID_FILE;
    }
    if (!KeepIfRegular(fd)) {
        Fail("Cannot open", dos_name, "it is not a regular file");
        return INVALID_FILE;
    }
    return RegisterLocked(open_files, fd, dos_name, access, share);
}

}  // namespace

FileHandle OpenFile(std::string_view dos_name, uint32_t access, EFileCreation creation, uint32_t share) {
    std::string host_path;
    if (!ResolvePath(dos_name, host_path)) return INVALID_FILE;
    return OpenResolvedFile(dos_name, host_path, access, creation, share);
}

FileHandle OpenHostFileForReading(const std::string& host_path) {
    // A relative path would depend on the working directory, which SetDataFolder changes.
    if (host_path.empty() || host_path[0] != '/') {
        Fail("Cannot open", host_path, "not an absolute path");
        return INVALID_FILE;
    }
    return OpenResolvedFile(host_path, host_path, FILE_ACCESS_READ, EFileCreation::OPEN_EXISTING,
                            FILE_SHARE_READ);
}

// Repeats until the buffer is full or the file ends, since read() may deliver less than asked for.
// Success with read_bytes below size_bytes means the end was reached; after a failure read_bytes
// tells how much had arrived.
bool ReadFile(FileHandle file, void* buffer, size_t size_bytes, size_t& read_bytes) {
    read_bytes = 0;
    if (!CheckHandle(file, FILE_ACCESS_READ, "Cannot read")) return false;
    auto* bytes = static_cast<char*>(buffer);
    while (read_bytes < size_bytes) {
        const ssize_t count = read(file->m_fd, bytes + read_bytes, size_bytes - read_bytes);
        // A signal interrupted the call before any data moved, so it is simply repeated.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return FailErrno("Cannot read", file->m_name);
        if (count == 0) break;
        read_bytes += static_cast<size_t>(count);
    }
    return true;
}

bool WriteFile(FileHandle file, const void* data, size_t size_bytes, size_t& written_bytes) {
    written_bytes = 0;
    if (!CheckHandle(file, FILE_ACCESS_WRITE, "Cannot write")) return false;
    // An empty write succeeds without counting as an operation, so it does not shift the point
    // where an injected limit strikes.
    if (size_bytes == 0) return true;
    if (!ConsumeWriteOperation()) return FailDiskFull("Cannot write", file->m_name);
    // Under a byte limit the part that still fits is really written before the call fails, as on a
    // disk that fills midway: with 30 bytes left, a write of 100 puts 30 in the file and returns
    // false with written_bytes at 30.
    const size_t allowed = TakeWritableBytes(size_bytes);
    const auto* bytes = static_cast<const char*>(data);
    while (written_bytes < allowed) {
        const ssize_t count = write(file->m_fd, bytes + written_bytes, allowed - written_bytes);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return FailErrno("Cannot write", file->m_name);
        written_bytes += static_cast<size_t>(count);
    }
    if (allowed < size_bytes) return FailDiskFull("Cannot write", file->m_name);
    return true;
}

bool WriteFile(FileHandle file, std::string_view data) {
    size_t written_bytes = 0;
    return WriteFile(file, data.data(), data.size(), written_bytes);
}

// Returns the new position counted from the start of the file, or -1. lseek accepts a place past
// the end, and that alone does not make the file longer.
int64_t SeekFile(FileHandle file, int64_t offset_bytes, ESeekOrigin origin) {
    if (!CheckHandle(file, 0, "Cannot seek in")) return -1;
    const int whence = origin == ESeekOrigin::BEGIN     ? SEEK_SET
                       : origin == ESeekOrigin::CURRENT ? SEEK_CUR
                                                        : SEEK_END;
    const off_t position = lseek(file->m_fd, static_cast<off_t>(offset_bytes), whence);
    if (position < 0) {
        FailErrno("Cannot seek in", file->m_name);
        return -1;
    }
    return position;
}

int64_t GetFileSize(FileHandle file) {
    if (!CheckHandle(file, 0, "Cannot measure")) return -1;
    struct stat info;
    // Asks the descriptor and not the name, so the answer holds even when the file was renamed
    // after it was opened.
    if (fstat(file->m_fd, &info) != 0) {
        FailErrno("Cannot measure", file->m_name);
        return -1;
    }
    return info.st_size;
}

bool FlushFile(FileHandle file) {
    if (!CheckHandle(file, FILE_ACCESS_WRITE, "Cannot flush")) return false;
    if (!ConsumeWriteOperation()) return FailDiskFull("Cannot flush", file->m_name);
    if (fsync(file->m_fd) != 0) return FailErrno("Cannot flush", file->m_name);
    return true;
}

bool CloseFile(FileHandle file) {
    if (file == INVALID_FILE) return false;
    SOpenFiles& open_files = GetOpenFiles();
    {
        std::lock_guard lock(open_files.mutex);
        const auto found = std::find(open_files.files.begin(), open_files.files.end(), file);
        if (found == open_files.files.end()) return Fail("Cannot close", "file", "invalid handle");
        // Taken out under the lock, so of two threads closing the same handle only one goes on to
        // close and free it.
        open_files.files.erase(found);
    }
    const bool closed = close(file->m_fd) == 0;
    // Recorded while m_name still exists. The handle is gone even when close() reports a failure
    // and must not be closed again.
    if (!closed) FailErrno("Cannot close", file->m_name);
    delete file;
    return closed;
}

uint32_t GetFileAttributes(std::string_view dos_name) {
    std::string host_path;
    struct stat info;
    if (!ResolvePath(dos_name, host_path)) return FILE_ATTR_INVALID;
    if (stat(host_path.c_str(), &info) != 0) {
        FailErrno("Cannot find", dos_name);
        return FILE_ATTR_INVALID;
    }
    return GetDosAttributes(host_path.substr(host_path.find_last_of('/') + 1), info.st_mode);
}

bool SetFileAttributes(std::string_view dos_name, uint32_t attributes) {
    std::string host_path;
    struct stat info;
    if (!ResolvePath(dos_name, host_path)) return false;
    if (stat(host_path.c_str(), &info) != 0) return FailErrno("Cannot change", dos_name);
    if (!ConsumeWriteOperation()) return FailDiskFull("Cannot change", dos_name);
    // Read-only takes the write bit from everybody, but removing it gives the bit back to the
    // owner alone: 0644 becomes 0444, 0666 becomes 0444 and then 0644. Other attributes passed in
    // have no effect here.
    const mode_t all_write = S_IWUSR | S_IWGRP | S_IWOTH;
    const mode_t mode =
        (attributes & FILE_ATTR_READONLY) ? (info.st_mode & ~all_write) : (info.st_mode | S_IWUSR);
    // st_mode also carries the file type; the mask leaves the permission bits that chmod takes.
    if (chmod(host_path.c_str(), mode & 07777) != 0) return FailErrno("Cannot change", dos_name);
    return true;
}

bool CopyFile(std::string_view from_name, std::string_view to_name, bool fail_if_exists) {
    std::string from_path, to_path;
    struct stat from_info, to_info;
    if (!ResolvePath(from_name, from_path) || !ResolvePath(to_name, to_path)) return false;
    if (stat(from_path.c_str(), &from_info) != 0) return FailErrno("Cannot copy", from_name);
    if (!S_ISREG(from_info.st_mode)) return Fail("Cannot copy", from_name, "it is not a file");
    if (fail_if_exists && stat(to_path.c_str(), &to_info) == 0)
        return Fail("Cannot copy to", to_name, "File exists");
    const FileHandle from = OpenFile(from_name, FILE_ACCESS_READ, EFileCreation::OPEN_EXISTING);
    if (from == INVALID_FILE) return false;
    // The target is replaced only by a complete copy. Returning false from the lambda, on a read
    // or a write error, drops the temporary file and leaves an existing target as it was.
    const bool copied = ReplaceFileAtomically(to_name, [from](FileHandle to) {
        char buffer[65536];
        for (;;) {
            size_t read_bytes = 0;
            if (!ReadFile(from, buffer, sizeof buffer, read_bytes)) return false;
            if (read_bytes == 0) return true;
            if (!WriteFile(to, std::string_view(buffer, read_bytes))) return false;
        }
    });
    CloseFile(from);
    // Like Windows, the copy takes the source's attributes (a read-only source gives a read-only copy).
    if (copied) chmod(ResolvePathOrEmpty(to_name).c_str(), from_info.st_mode & 07777);
    return copied;
}

std::string GetMissingHostLinkTarget(const std::string& host_path) {
    struct stat info;
    // The path must itself be a link, which lstat tells, and lead nowhere, which the failing stat
    // tells. A plain file, a working link and a path that does not exist all give "".
    if (lstat(host_path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) || stat(host_path.c_str(), &info) == 0)
        return "";
    std::string target(4096, '\0');
    const ssize_t length = readlink(host_path.c_str(), target.data(), target.size());
    target.resize(length > 0 ? size_t(length) : 0);
    // An unreadable target needs a text of its own, because "" already means that no link is
    // broken.
    return target.empty() ? "?" : target;
}

std::string GetMissingLinkTarget(std::string_view dos_name) {
    const std::string host_path = ResolvePathOrEmpty(dos_name);
    // A name that cannot be resolved is answered like one that is no broken link.
    return host_path.empty() ? "" : GetMissingHostLinkTarget(host_path);
}

namespace {

// Refuses to replace a link whose target is missing; false with the reason then.
bool RefuseMissingLink(std::string_view verb, std::string_view dos_name, const std::string& host_path) {
    // A rename onto such a link would replace the link itself, and the file kept elsewhere would
    // no longer be reached by this name once its place is back.
    const std::string target = GetMissingHostLinkTarget(host_path);
    if (target.empty()) return true;
    return Fail(verb, dos_name, "it is a link to " + Utf8ToCp1252(target) + ", which is missing");
}

}  // namespace

bool MoveFile(std::string_view from_name, std::string_view to_name, bool replace_existing) {
    std::string from_path, to_path;
    struct stat from_info, to_info;
    if (!ResolvePath(from_name, from_path) || !ResolvePath(to_name, to_path)) return false;
    // lstat looks at the link and not at its target, just as rename() moves the link itself.
    if (lstat(from_path.c_str(), &from_info) != 0) return FailErrno("Cannot move", from_name);
    if (to_path == from_path) {
        // Only the case changes: the new last part is spelt as the caller gave it.
        const size_t split = std::string_view(to_name).find_last_of("\\/");
        to_path = GetFolderOf(from_path) + "/" +
                  std::string(to_name.substr(split == std::string_view::npos ? 0 : split + 1));
    } else if (lstat(to_path.c_str(), &to_info) == 0) {
        if (!replace_existing) return Fail("Cannot move to", to_name, "File exists");
        if (S_ISDIR(to_info.st_mode)) return Fail("Cannot move to", to_name, "it is a folder");
        // rename() asks only for permission on the folders and would replace a read-only file, so
        // the mark is honoured here.
        if ((to_info.st_mode & S_IWUSR) == 0) return Fail("Cannot move to", to_name, READ_ONLY);
        if (!RefuseMissingLink("Cannot move to", to_name, to_path)) return false;
    }
    // A move changes the entries of both folders, so both have to be writable.
    if (!IsFolderWritable(GetFolderOf(from_path)) || !IsFolderWritable(GetFolderOf(to_path))) {
        return Fail("Cannot move", from_name, "Access denied (read-only folder)");
    }
    if (!ConsumeWriteOperation()) return FailDiskFull("Cannot move", from_name);
    if (rename(from_path.c_str(), to_path.c_str()) != 0) return FailErrno("Cannot move", from_name);
    return true;
}

bool DeleteFile(std::string_view dos_name) {
    std::string host_path;
    struct stat info;
    if (!ResolvePath(dos_name, host_path)) return false;
    if (lstat(host_path.c_str(), &info) != 0) return FailErrno("Cannot delete", dos_name);
    if (S_ISDIR(info.st_mode)) return Fail("Cannot delete", dos_name, "it is a folder");
    // unlink() likewise looks at the folder's permission and not at the file's own, which makes
    // this check necessary.
    if ((info.st_mode & S_IWUSR) == 0) return Fail("Cannot delete", dos_name, READ_ONLY);
    if (!IsFolderWritable(GetFolderOf(host_path))) {
        return Fail("Cannot delete", dos_name, "Access denied (read-only folder)");
    }
    if (!ConsumeWriteOperation()) return FailDiskFull("Cannot delete", dos_name);
    if (unlink(host_path.c_str()) != 0) return FailErrno("Cannot delete", dos_name);
    return true;
}

bool ReadWholeFile(std::string_view dos_name, std::string& bytes, uint64_t max_bytes) {
    bytes.clear();
    const FileHandle file = OpenFile(dos_name, FILE_ACCESS_READ, EFileCreation::OPEN_EXISTING);
    if (file == INVALID_FILE) return false;
    const int64_t size = GetFileSize(file);
    // Refuses a file known to be too large before anything is read. A file of exactly max_bytes is
    // accepted.
    bool too_large = size > 0 && static_cast<uint64_t>(size) > max_bytes;
    bool ok = size >= 0 && !too_large;
    char buffer[65536];
    size_t read_bytes = 0;
    // The size is checked again while reading: the file may grow.
    while (ok && (ok = ReadFile(file, buffer, sizeof buffer, read_bytes)) && read_bytes > 0) {
        bytes.append(buffer, read_bytes);
        // Tested after each block, so a growing file overshoots the limit by at most one buffer of
        // 64 KB before the loop ends.
        too_large = bytes.size() > max_bytes;
        ok = !too_large;
    }
    CloseFile(file);
    // Reported after CloseFile, so that this is the text left for the caller.
    if (too_large)
        Fail("Cannot read", dos_name,
             "the file is too large, more than " + std::to_string(max_bytes) + " bytes");
    // A read that fails halfway hands back nothing, so a partial content cannot be taken for the
    // file.
    if (!ok) bytes.clear();
    return ok;
}

namespace {

// ".~NAME.XXXXXX": the temporary file of a save (see CreateTemporaryFile), six letters or digits at the end.
bool IsInterruptedSaveName(std::string_view name) {
    constexpr size_t SUFFIX = 6;
    // The shortest name accepted has ten characters: two for ".~", one of the file's name, the dot
    // and the six at the end, as in ".~A.x1Y2z3".
    if (!name.starts_with(".~") || name.size() < 2 + 1 + 1 + SUFFIX) return false;
    if (name[name.size() - SUFFIX - 1] != '.') return false;
    return std::all_of(name.end() - SUFFIX, name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Removes the temporaries that earlier saves of the same target left when they were cut short: a save into
// a folder no start looks into (the user's own, for a memory image) cleans up after its predecessors.
void RemoveEarlierTemporaries(const std::string& folder, const std::string& file_name) {
    DIR* entries = opendir(folder.c_str());
    if (!entries) return;
    const std::string prefix = ".~" + file_name + ".";
    while (const dirent* entry = readdir(entries)) {
        const std::string_view name = entry->d_name;
        // The exact length keeps other targets' files out: for "A" the prefix is ".~A.", and
        // ".~A.B.x1Y2z3", which belongs to "A.B", begins with it too but is longer.
        if (!name.starts_with(prefix) || name.size() != prefix.size() + 6 || !IsInterruptedSaveName(name))
            continue;
        const std::string path = folder + "/" + entry->d_name;
        struct stat info;
        // Links, folders and pipes that happen to bear such a name are left in place.
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) unlink(path.c_str());
    }
    closedir(entries);
}

// Creates the temporary file beside target_path and opens a handle on it; INVALID_FILE on failure.
FileHandle CreateTemporaryFile(std::string_view dos_name, const std::string& target_path, mode_t mode,
                               std::string& temporary_path) {
    const std::string folder = GetFolderOf(target_path);
    if (!IsFolderWritable(folder)) {
        Fail("Cannot save", dos_name, "Access denied (read-only or missing folder)");
        return INVALID_FILE;
    }
    if (!ConsumeWriteOperation()) {
        FailDiskFull("Cannot save", dos_name);
        return INVALID_FILE;
    }
    // Must come before the new temporary is created, as that one fits the same pattern and would
    // be removed too.
    RemoveEarlierTemporaries(folder, target_path.substr(folder.size() + 1));
    // The file lies in the target's own folder because rename() cannot cross from one file system
    // to another.
    std::string pattern = folder + "/.~" + target_path.substr(folder.size() + 1) + ".XXXXXX";
    // mkostemp writes the six characters it chose over the X's, so pattern holds the real name
    // afterwards.
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        FailErrno("Cannot save", dos_name);
        return INVALID_FILE;
    }
    // mkostemp creates the file for the owner alone; the mode wanted for the finished file is set
    // before any content is written.
    fchmod(fd, mode);
    temporary_path = pattern;
    SOpenFiles& open_files = GetOpenFiles();
    std::lock_guard lock(open_files.mutex);
    // Open for writing and shared with nobody, so opening it a second time through OpenFile is
    // refused while the save runs.
    return RegisterLocked(open_files, fd, dos_name, FILE_ACCESS_WRITE, FILE_SHARE_NONE);
}

// A new name is an entry of its folder, and flushing the file does not cover that; the folder has
// to be flushed through a descriptor of its own.
bool SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

}  // namespace

// Takes the temporaries of every target in the folder, so it must run while no save into that
// folder is under way. The result is 0 both when there were none and when the folder cannot be
// resolved or opened.
int RemoveInterruptedSaveFiles(std::string_view dos_folder) {
    std::string folder_path;
    if (!ResolvePath(dos_folder, folder_path)) return 0;
    DIR* folder = opendir(folder_path.c_str());
    if (!folder) return 0;
    int removed = 0;
    while (const dirent* entry = readdir(folder)) {
        if (!IsInterruptedSaveName(entry->d_name)) continue;
        const std::string path = folder_path + "/" + entry->d_name;
        struct stat info;
        if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && unlink(path.c_str()) == 0) ++removed;
    }
    closedir(folder);
    return removed;
}

void RemoveInterruptedHostSaveFiles(const std::string& host_path) {
    const std::string folder = GetFolderOf(host_path);
    // A path without a slash and one directly below the root are left alone.
    if (folder.empty() || folder.size() >= host_path.size()) return;
    RemoveEarlierTemporaries(folder, host_path.substr(folder.size() + 1));
}

namespace {

// ReplaceFileAtomically on a resolved host path; dos_name names the file in messages. With
// EFolderFlush::LATER the caller flushes the folder (the new name) itself.
bool ReplaceResolvedFile(std::string_view dos_name, const std::string& target_path,
                         const std::function<bool(FileHandle)>& write_content,
                         EFolderFlush folder_flush = EFolderFlush::NOW) {
    if (!RefuseMissingLink("Cannot save", dos_name, target_path)) return false;
    struct stat info;
    const bool exists = stat(target_path.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) return Fail("Cannot save", dos_name, "it is not a file");
    if (exists && (info.st_mode & S_IWUSR) == 0) return Fail("Cannot save", dos_name, READ_ONLY);

    std::string temporary_path;
    // An existing file keeps its permissions, so one at 0600 is still 0600 after the save; a new
    // file gets 0644.
    const FileHandle file =
        CreateTemporaryFile(dos_name, target_path, exists ? (info.st_mode & 07777) : 0644, temporary_path);
    if (file == INVALID_FILE) return false;
    // Emptied so that the next test can tell whether write_content gave a reason of its own;
    // without one a general text is set.
    SetLastFileError("");
    bool saved = write_content(file);
    if (!saved && GetLastFileError().empty()) Fail("Cannot save", dos_name, "the content could not be made");
    // The content has to reach the disk before the rename. In the other order a power cut could
    // leave the target's name on a file whose data was never stored.
    saved = saved && FlushFile(file);
    // CloseFile stands on the left so that it runs even when saved is already false; the handle
    // would stay open otherwise.
    saved = CloseFile(file) && saved;
    if (saved && !ConsumeWriteOperation()) saved = FailDiskFull("Cannot save", dos_name);
    // The name changes over in one step, so someone opening the target finds the old content or
    // the new, not a mixture.
    if (saved && rename(temporary_path.c_str(), target_path.c_str()) != 0)
        saved = FailErrno("Cannot save", dos_name);
    // Until the rename succeeds the target has not been touched, so removing the temporary file is
    // all the cleanup a failure needs.
    if (!saved) {
        unlink(temporary_path.c_str());
        return false;
    }
    // The outcome of this flush does not change the answer, since the new content already stands
    // under its name.
    if (folder_flush == EFolderFlush::NOW) SyncFolder(GetFolderOf(target_path));
    return true;
}

}  // namespace

bool ReplaceFileAtomically(std::string_view dos_name, const std::function<bool(FileHandle)>& write_content) {
    std::string target_path;
    if (!ResolvePath(dos_name, target_path)) return false;
    return ReplaceResolvedFile(dos_name, target_path, write_content);
}

bool SaveHostFileAtomically(const std::string& host_path, std::string_view bytes) {
    return ReplaceHostFileAtomically(host_path, [bytes](FileHandle file) { return WriteFile(file, bytes); });
}

bool ReplaceHostFileAtomically(const std::string& host_path,
                               const std::function<bool(FileHandle)>& write_content) {
    if (host_path.empty() || host_path[0] != '/')
        return Fail("Cannot save", host_path, "not an absolute path");
    return ReplaceResolvedFile(host_path, host_path, write_content);
}

bool IsHostFolderWritable(const std::string& host_folder) {
    // A disk mounted read-only refuses every write whatever the permission bits say.
    struct statvfs volume {};
    if (statvfs(host_folder.c_str(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0) return false;
    return IsFolderWritable(host_folder);
}

// The caller owns the descriptor and closes it; -1 means failure with the reason recorded.
// O_NONBLOCK keeps the open from waiting on a pipe that has no writer.
int OpenRegularFileDescriptor(const std::string& host_path) {
    const int fd = open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        FailErrno("Cannot open", host_path);
        return -1;
    }
    struct stat info {};
    // A program run by the administrator can open a file without the read bit, so the owner's bit
    // is checked by hand.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IRUSR) == 0) {
        close(fd);
        Fail("Cannot open", host_path, "Permission denied");
        return -1;
    }
    // On false the descriptor is already closed. The look at the name that follows only chooses
    // the wording of the message.
    if (KeepIfRegular(fd)) return fd;
    const bool folder = stat(host_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    Fail("Cannot open", host_path, folder ? "it is a folder" : "it is not a regular file");
    return -1;
}

std::FILE* OpenRegularFileStream(const std::string& host_path) {
    const int fd = OpenRegularFileDescriptor(host_path);
    if (fd < 0) return nullptr;
    // The stream takes over the descriptor, and fclose closes both. Only when fdopen fails must fd
    // be closed here, after the error is recorded because close() may change errno.
    std::FILE* file = fdopen(fd, "rb");
    if (file != nullptr) return file;
    FailErrno("Cannot open", host_path);
    close(fd);
    return nullptr;
}

std::FILE* OpenRegularFileForAppending(const std::string& host_path) {
    // O_APPEND puts each write at the end the file has at that moment, even when something else
    // has added to it. A failure is answered by nullptr alone, without an error text.
    const int fd = open(host_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0 || !KeepIfRegular(fd)) return nullptr;
    std::FILE* file = fdopen(fd, "ab");
    if (file == nullptr) close(fd);
    return file;
}

bool ReadHostFile(const std::string& host_path, std::string& bytes, size_t max_bytes) {
    bytes.clear();
    FILE* file = OpenRegularFileStream(host_path);
    if (file == nullptr) return false;
    char buffer[65536];
    size_t read_bytes = 0;
    while ((read_bytes = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // Tested before appending, so bytes cannot grow past max_bytes. After a failure it may
        // still hold the part read so far.
        if (bytes.size() + read_bytes > max_bytes) {
            std::fclose(file);
            return Fail("Cannot read", host_path, "the file is too large");
        }
        bytes.append(buffer, read_bytes);
    }
    // fread returns 0 both at the end and on an error; ferror tells them apart and has to be asked
    // while the stream is open.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    return failed ? FailErrno("Cannot read", host_path) : true;
}

bool GetHostFileDosTime(const std::string& host_path, uint16_t* dos_date, uint16_t* dos_time) {
    struct stat info {};
    if (::stat(host_path.c_str(), &info) != 0) return FailErrno("Cannot read the time of", host_path);
    struct tm local {};
    const time_t written = info.st_mtime;
    // tm_year counts from 1900, so 80 is 1980, the first year the packed date can hold. The date
    // has the day in the low 5 bits, the month in the next 4 and the years above; the time stores
    // seconds halved, so 14:30:21 packs as 28672 + 960 + 10 = 29642.
    if (localtime_r(&written, &local) == nullptr || local.tm_year < 80)
        return Fail("Cannot read the time of", host_path, "it lies before 1980");
    *dos_date = uint16_t(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    *dos_time = uint16_t((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    return true;
}

// Keeps the result inside the folder it is appended to: "..", "a/b" and the empty name are
// refused. A zero byte is refused because it would end the path early in the system calls.
bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool CopyHostFile(const std::string& from_path, const std::string& to_folder, std::string_view name,
                  bool replace_existing) {
    if (!IsPlainFileName(name)) return Fail("Cannot copy", name, "not a plain file name");
    const std::string to_path = to_folder + "/" + std::string(name);
    struct stat from_info, to_info;
    if (stat(from_path.c_str(), &from_info) != 0) return FailErrno("Cannot copy", from_path);
    if (!S_ISREG(from_info.st_mode)) return Fail("Cannot copy", from_path, "it is not a file");
    if (stat(to_path.c_str(), &to_info) == 0) {
        if (!replace_existing) return Fail("Cannot copy to", to_path, "File exists");
        // Two paths can name one file, through a link for instance; equal device and inode show
        // it, and the copy is then refused.
        if (to_info.st_dev == from_info.st_dev && to_info.st_ino == from_info.st_ino)
            return Fail("Cannot copy to", to_path, "it is the file itself");
    }
    const int from = open(from_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (from < 0) return FailErrno("Cannot copy", from_path);
    // The existing target stays as it was until the whole source has been read and written.
    const bool copied = ReplaceResolvedFile(to_path, to_path, [from](FileHandle to) {
        char buffer[65536];
        for (;;) {
            const ssize_t read_bytes = read(from, buffer, sizeof buffer);
            if (read_bytes < 0) return FailErrno("Cannot read", "the file to copy");
            if (read_bytes == 0) return true;
            if (!WriteFile(to, std::string_view(buffer, size_t(read_bytes)))) return false;
        }
    });
    close(from);
    return copied;
}

bool MoveHostFile(const std::string& from_path, const std::string& to_folder, std::string_view name,
                  bool replace_existing) {
    if (!IsPlainFileName(name)) return Fail("Cannot move", name, "not a plain file name");
    const std::string to_path = to_folder + "/" + std::string(name);
    struct stat from_info, to_info;
    if (lstat(from_path.c_str(), &from_info) != 0) return FailErrno("Cannot move", from_path);
    // With lstat a link is seen as a link, so it is refused here and only a regular file is moved.
    if (!S_ISREG(from_info.st_mode)) return Fail("Cannot move", from_path, "it is not a file");
    if (lstat(to_path.c_str(), &to_info) == 0) {
        if (!replace_existing) return Fail("Cannot move to", to_path, "File exists");
        if (!S_ISREG(to_info.st_mode)) return Fail("Cannot move to", to_path, "it is not a file");
        if ((to_info.st_mode & S_IWUSR) == 0) return Fail("Cannot move to", to_path, READ_ONLY);
    }
    if (!IsFolderWritable(GetFolderOf(from_path)) || !IsFolderWritable(to_folder))
        return Fail("Cannot move", from_path, "Access denied (read-only folder)");
    if (!ConsumeWriteOperation()) return FailDiskFull("Cannot move", from_path);
    if (rename(from_path.c_str(), to_path.c_str()) == 0) return true;
    // EXDEV, a move between file systems, is the one failure that copying can get round; any other
    // is final.
    if (errno != EXDEV) return FailErrno("Cannot move", from_path);
    // Another file system: the source goes only once its copy is complete.
    if (!CopyHostFile(from_path, to_folder, name, replace_existing)) return false;
    // If the source cannot be removed, the finished copy stays as well: the answer is false
    // although the target is complete.
    if (unlink(from_path.c_str()) != 0) return FailErrno("Cannot remove", from_path);
    return true;
}

bool DeleteHostFile(const std::string& host_path) {
    struct stat info;
    if (lstat(host_path.c_str(), &info) != 0) return FailErrno("Cannot delete", host_path);
    // lstat describes the path itself, so a link to a folder is not taken for a folder and the
    // link alone is removed.
    if (S_ISDIR(info.st_mode)) return Fail("Cannot delete", host_path, "it is a folder");
    if ((info.st_mode & S_IWUSR) == 0) return Fail("Cannot delete", host_path, READ_ONLY);
    if (!IsFolderWritable(GetFolderOf(host_path)))
        return Fail("Cannot delete", host_path, "Access denied (read-only folder)");
    if (!ConsumeWriteOperation()) return FailDiskFull("Cannot delete", host_path);
    if (unlink(host_path.c_str()) != 0) return FailErrno("Cannot delete", host_path);
    return true;
}

bool HostPathExists(const std::string& host_path) {
    struct stat info;
    // lstat makes a link count as existing even when its target is missing.
    return lstat(host_path.c_str(), &info) == 0;
}

bool SaveFileAtomically(std::string_view dos_name, std::string_view bytes, EFolderFlush folder_flush) {
    std::string target_path;
    if (!ResolvePath(dos_name, target_path)) return false;
    // A caller that saves several files into one folder can pass EFolderFlush::LATER and flush the
    // folder once with FlushFolderOf.
    return ReplaceResolvedFile(
        dos_name, target_path, [bytes](FileHandle file) { return WriteFile(file, bytes); }, folder_flush);
}

bool FlushFolderOf(std::string_view dos_name) {
    std::string path;
    if (!ResolvePath(dos_name, path)) return false;
    return SyncFolder(GetFolderOf(path)) || FailErrno("Cannot flush the folder of", dos_name);
}

int64_t GetHostFreeBytes(const std::string& host_folder) {
    struct statvfs volume {};
    if (statvfs(host_folder.c_str(), &volume) != 0) return -1;
    // f_bavail counts the blocks open to ordinary users, leaving out what the file system holds in
    // reserve, in units of f_frsize.
    int64_t free_bytes = int64_t(volume.f_bavail) * int64_t(volume.f_frsize);
    // An injected byte limit stands for a disk that fills there.
    SFaultState& faults = GetFaults();
    std::lock_guard lock(faults.mutex);
    // With 1000 bytes really free, a limit of 300 and 100 already booked, the answer is 200.
    if (faults.limits.fail_after_bytes >= 0)
        free_bytes =
            std::min(free_bytes, std::max<int64_t>(0, faults.limits.fail_after_bytes - faults.bytes_written));
    return free_bytes;
}

const std::string& GetLastFileError() {
    return last_error;
}

bool bLastFileErrorIsDiskFull() {
    // EDQUOT, a used-up quota, counts as full too: the user has to make room in both cases.
    return last_error_number == ENOSPC || last_error_number == EDQUOT;
}

void SetLastFileError(std::string text, int errorNumber) {
    // Text and number change together, so the disk-full answer belongs to the text that is
    // current.
    last_error = std::move(text);
    last_error_number = errorNumber;
}

void SetFileFaults(const SFileFaults& faults) {
    SFaultState& state = GetFaults();
    std::lock_guard lock(state.mutex);
    // New limits start from zero counts, so writes made before this call do not use them up.
    state.limits = faults;
    state.bytes_written = 0;
    state.operations = 0;
}

void ClearFileFaults() {
    SetFileFaults(SFileFaults{});
}

}  // namespace plat

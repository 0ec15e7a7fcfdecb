// Files with Win32-like handles, and safe saving.
//
// OpenFile(name, access, creation) opens a DOS-style name (see paths.h) and returns a handle, or
// INVALID_FILE when it fails; ReadFile / WriteFile / SeekFile / GetFileSize / CloseFile work on the
// handle. Every failing call returns false (or -1 / INVALID_FILE) and leaves a readable reason in
// GetLastFileError() (per thread). Sharing is checked among the handles of this process the way Windows
// checks FILE_SHARE_READ: one file may be open on several handles at once only when every one of them
// reads only and shares reading.
//
// Saving: ReplaceFileAtomically writes the new content to a temporary file in the target's folder, flushes
// it to disk and renames it over the target, so a failed save leaves the old file as it was.
// SaveFileAtomically does this for a ready byte buffer.
//
// Tests make writes fail (disk full) with SetFileFaults: after a number of written bytes or a number of
// write operations every further write operation fails until the faults are cleared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace plat {

class CHostFile;
using FileHandle = CHostFile*;
inline constexpr FileHandle INVALID_FILE = nullptr;

// Access (may be or-ed).
constexpr uint32_t FILE_ACCESS_READ = 0x1;
constexpr uint32_t FILE_ACCESS_WRITE = 0x2;
constexpr uint32_t FILE_ACCESS_READ_WRITE = FILE_ACCESS_READ | FILE_ACCESS_WRITE;

// Sharing.
constexpr uint32_t FILE_SHARE_NONE = 0x0;
constexpr uint32_t FILE_SHARE_READ = 0x1;

enum class EFileCreation {
    CREATE_ALWAYS,      // create, or truncate an existing file
    CREATE_NEW,         // create; fail when it exists
    OPEN_EXISTING,      // open; fail when missing
    OPEN_ALWAYS,        // open, or create when missing
    TRUNCATE_EXISTING,  // open and truncate; fail when missing
};

enum class ESeekOrigin { BEGIN, CURRENT, END };

FileHandle OpenFile(std::string_view dos_name, uint32_t access, EFileCreation creation,
                    uint32_t share = FILE_SHARE_READ);
// Reads up to size_bytes; read_bytes is 0 at the end of the file (still true).
bool ReadFile(FileHandle file, void* buffer, size_t size_bytes, size_t& read_bytes);
// Writes all bytes or fails; written_bytes says how many made it (fewer when the disk filled up).
bool WriteFile(FileHandle file, const void* data, size_t size_bytes, size_t& written_bytes);
bool WriteFile(FileHandle file, std::string_view data);
// Moves the file position; returns the new position from the start, or -1 (a position before the start
// is refused).
int64_t SeekFile(FileHandle file, int64_t offset_bytes, ESeekOrigin origin);
int64_t GetFileSize(FileHandle file);
// Forces written data to the disk.
bool FlushFile(FileHandle file);
// Closes and frees the handle; INVALID_FILE is ignored.
bool CloseFile(FileHandle file);

// Attributes of a name (FILE_ATTR_* of paths.h) or FILE_ATTR_INVALID. Read-only is the file's write
// permission; only FILE_ATTR_READONLY can be changed.
uint32_t GetFileAttributes(std::string_view dos_name);
bool SetFileAttributes(std::string_view dos_name, uint32_t attributes);

// Copies a file (through a temporary file, so a failed copy leaves no half target). With fail_if_exists an
// existing target is an error; otherwise a writable target is replaced.
bool CopyFile(std::string_view from_name, std::string_view to_name, bool fail_if_exists);
// Renames or moves a file or folder; an existing target is an error unless replace_existing.
bool MoveFile(std::string_view from_name, std::string_view to_name, bool replace_existing = false);
// Deletes a file; like Windows, a read-only file is not deleted.
bool DeleteFile(std::string_view dos_name);

// A link in place of a file whose target is missing (a link to a stick that is not plugged in): what it
// points at; "" when the name is no such link. Such a link stands for the user's file, kept elsewhere: no
// save replaces it (ReplaceFileAtomically and MoveFile refuse it, naming the link) and the files ZEPH comes
// with are never copied over it.
std::string GetMissingLinkTarget(std::string_view dos_name);
std::string GetMissingHostLinkTarget(const std::string& host_path);

// Reads a whole regular file into bytes. A file larger than max_bytes (the limit of its format) is refused
// and the reason says so.
inline constexpr uint64_t READ_WHOLE_FILE_LIMIT = uint64_t{256} << 20;
bool ReadWholeFile(std::string_view dos_name, std::string& bytes, uint64_t max_bytes = READ_WHOLE_FILE_LIMIT);

// Writes the target through write_content (which gets a handle open for writing on an empty temporary
// file and returns false to abandon the save), flushes and renames over the target. Read-only targets are
// refused. On any failure the target is untouched, the temporary file is removed and false is returned.
// The new name is flushed to disk with its folder at once (NOW), or left to the caller (LATER): one that
// saves several files into a folder flushes it once with FlushFolderOf before it relies on the new names.
enum class EFolderFlush { NOW, LATER };
bool ReplaceFileAtomically(std::string_view dos_name, const std::function<bool(FileHandle)>& write_content);
bool SaveFileAtomically(std::string_view dos_name, std::string_view bytes,
                        EFolderFlush folder_flush = EFolderFlush::NOW);
// Flushes the folder that holds a name, so that the names made, renamed or deleted in it last through a
// power cut. false (reason in GetLastFileError()) when it cannot be flushed.
bool FlushFolderOf(std::string_view dos_name);
// The same for a host path (a file the user chose with the PC's dialogs, which may lie outside the data
// folder), and reading such a file whole: false (reason in GetLastFileError()) when it cannot be read or
// holds more than max_bytes.
bool SaveHostFileAtomically(const std::string& host_path, std::string_view bytes);
bool ReplaceHostFileAtomically(const std::string& host_path,
                               const std::function<bool(FileHandle)>& write_content);
bool ReadHostFile(const std::string& host_path, std::string& bytes, size_t max_bytes);
// Opens a host file for reading piece by piece (shared with other readers); INVALID_FILE when it is missing
// or not a regular file.
FileHandle OpenHostFileForReading(const std::string& host_path);
// Opens a host file for reading without ever blocking: a folder, a pipe, a device or a link to one is refused
// before a byte is read (a pipe would hold the reader until a writer comes, a device never ends). The open
// descriptor, to be closed by the caller, or -1 with the reason in GetLastFileError().
int OpenRegularFileDescriptor(const std::string& host_path);
// The same as a stdio stream ("rb"), or nullptr.
std::FILE* OpenRegularFileStream(const std::string& host_path);
// A log file opened for appending ("ab", made when missing) the same way: nullptr when it is not a regular
// file, so a pipe in its place never holds the writer.
std::FILE* OpenRegularFileForAppending(const std::string& host_path);
// The host file's last write in local time as a DOS date and time (2-second steps, years 1980 on); false
// when it cannot be read.
bool GetHostFileDosTime(const std::string& host_path, uint16_t* dos_date, uint16_t* dos_time);
// Files in folders the user chose outside the data folder (host paths). name is one plain name: a name with
// a "/" or NUL, "." and ".." are refused, so nothing lands outside to_folder. A copy goes through a temporary
// file (a failed copy leaves no half target and the source as it was); a move renames, or copies and then
// deletes the source once the copy is complete. replace_existing false: an existing target is an error.
// Read-only files and folders are refused as DeleteFile refuses them. The write faults below apply.
bool CopyHostFile(const std::string& from_path, const std::string& to_folder, std::string_view name,
                  bool replace_existing);
bool MoveHostFile(const std::string& from_path, const std::string& to_folder, std::string_view name,
                  bool replace_existing);
bool DeleteHostFile(const std::string& host_path);
// Whether anything (a file or a folder) stands at the host path.
bool HostPathExists(const std::string& host_path);
// The bytes an ordinary user may still write on the folder's disk (-1 when it cannot be told).
int64_t GetHostFreeBytes(const std::string& host_folder);
// Whether the folder's owner may write into it (decided by the permission bits, also for the administrator).
bool IsHostFolderWritable(const std::string& host_folder);
// True for a name that may be joined to a folder path: not empty, no "/", no NUL, not "." or "..".
bool IsPlainFileName(std::string_view name);
// Removes the temporary files that saves into a folder left when they were interrupted (".~NAME.XXXXXX");
// nothing else is touched. Returns how many were removed.
int RemoveInterruptedSaveFiles(std::string_view dos_folder);
// The same for the saves of one host file (a memory image in the user's own folder): the ".~NAME.XXXXXX"
// files beside it.
void RemoveInterruptedHostSaveFiles(const std::string& host_path);

// The reason for the last failure on this thread, device text (e.g. "Cannot open VOC\QJ.INI: No such
// file or directory").
const std::string& GetLastFileError();
// Whether that failure was a full disk (or a used-up disk quota), told by the system's error number and not
// by the text, which follows the message language.
bool bLastFileErrorIsDiskFull();
// errorNumber: the system's error number behind the text (errno), 0 when there is none.
void SetLastFileError(std::string text, int errorNumber = 0);

// Fault injection for tests. A negative value switches that limit off. Counts start when set; a write
// operation is an open for writing, a write, a flush, a rename, a copy, a delete or an attribute change.
// A write that crosses the byte limit writes the bytes up to it and then fails ("No space left on device").
struct SFileFaults {
    int64_t fail_after_bytes = -1;
    int64_t fail_after_operations = -1;
};
void SetFileFaults(const SFileFaults& faults);
void ClearFileFaults();

}  // namespace plat

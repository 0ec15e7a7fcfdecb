// The data folder: chosen from the environment, filled from the built-in content, made the working directory.
#include "platform/datafolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/private/resolve.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace plat {
namespace {

namespace fs = std::filesystem;

// Settles which folder the process works in, enters it, and fills it from the content installed
// with the program. InitDataFolder drives the start: the environment gives the path, SetDataFolder
// enters it and stores its canonical form, then CopyMissing walks the built-in tree twice, first
// to add up sizes against the free space and then to copy. The stored path and the pending notice
// share one mutex, which is not recursive. RestoreBuiltInFile measures a file's place from the
// stored path to find its built-in counterpart, so the folder has to be set first.
std::mutex data_folder_mutex;
std::string data_folder;

// An unset variable and one set to nothing both give "", so the callers fall through to the next
// choice in either case.
std::string GetEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// With only HOME=/home/u set the result is /home/u/.local/share/zeph; without HOME it is
// ./.local/share/zeph, relative to the directory the process was started in.
std::string ChooseDataFolder() {
    if (const std::string zeph_data = GetEnvironment("ZEPH_DATA"); !zeph_data.empty()) return zeph_data;
    if (const std::string xdg = GetEnvironment("XDG_DATA_HOME"); !xdg.empty()) return xdg + "/zeph";
    const std::string home = GetEnvironment("HOME");
    return (home.empty() ? std::string(".") : home) + "/.local/share/zeph";
}

// Copies one built-in file to target_path through a temporary file, so an interrupted copy never leaves
// a half file that would then count as the user's own. "" when copied, else why not.
std::string CopyOneFile(const fs::path& from, const fs::path& target_path) {
    std::error_code error;
    fs::path partial = target_path;
    partial += ".~part";
    // A partial file left by an earlier interrupted copy is overwritten here instead of stopping
    // this one.
    fs::copy_file(from, partial, fs::copy_options::overwrite_existing, error);
    // Built-in files may be installed read-only; the user's copy must stay writable.
    if (!error) fs::permissions(partial, fs::perms::owner_write, fs::perm_options::add, error);
    if (!error) fs::rename(partial, target_path, error);
    if (!error) return "";
    ZLOG_WARN(ELogChannel::PLATFORM, "cannot copy built-in file %s: %s", from.c_str(),
              error.message().c_str());
    // Taken before the cleanup, because fs::remove reuses the same error_code and would wipe the
    // reason.
    const std::string reason = error.message();
    fs::remove(partial, error);
    return reason;
}

struct SCopyOutcome {
    int copied = 0;
    int failed = 0;
    std::string first_failure;  // why the first file that failed was not copied
    std::string missing_links;  // the user's files that are links to something missing, one a line
    int64_t missing_bytes = 0;  // what the files to copy take
};

enum class ECopy { COPY, MEASURE };

// MEASURE makes the same walk and the same skips as COPY but only adds up sizes, so it counts the
// files a following COPY would try. A file that fails is counted and the walk goes on; an error of
// the iterator itself ends it.
SCopyOutcome CopyMissing(const std::string& from_folder, const std::string& to_folder,
                         ECopy copy = ECopy::COPY) {
    SCopyOutcome outcome;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(from_folder, error); !error && it != fs::end(it);
         it.increment(error)) {
        // Folders are not copied as such: one that holds no file to copy does not appear in the
        // target.
        if (!it->is_regular_file(error)) continue;
        const std::string relative = fs::relative(it->path(), from_folder, error).string();
        // Matched ignoring case, so a user's "voc/qj.ini" counts as the built-in "Voc/QJ.INI".
        std::string target_path, reason;
        if (ResolveBelowFolder(to_folder, Utf8ToCp1252(relative), target_path, reason)) {
            // A link whose target is missing is the user's file kept elsewhere: never copied over.
            if (const std::string link = GetMissingHostLinkTarget(target_path); !link.empty()) {
                outcome.missing_links += Utf8ToCp1252(relative + " -> " + link) + "\n";
                continue;
            }
            if (fs::exists(target_path, error)) continue;
            if (copy == ECopy::MEASURE) {
                outcome.missing_bytes += int64_t(it->file_size(error));
                continue;
            }
            fs::create_directories(fs::path(target_path).parent_path(), error);
            reason = CopyOneFile(it->path(), target_path);
        }
        // reason is handed to ResolveBelowFolder and then set by CopyOneFile; a file counts as
        // copied only when it is still empty here.
        if (reason.empty()) {
            ++outcome.copied;
            continue;
        }
        if (outcome.failed++ == 0) outcome.first_failure = reason;
    }
    return outcome;
}

// What the user is told about built-in files the last InitDataFolder could not copy.
std::string built_in_copy_notice;

std::string MakeBuiltInCopyNotice(const SCopyOutcome& outcome, const std::string& folder) {
    return "ZEPH could not copy " + std::to_string(outcome.failed) + " of the files it comes with into " +
           Utf8ToCp1252(folder) + " (" + Utf8ToCp1252(outcome.first_failure) +
           ").\nZEPH runs, but what those files hold is missing. Close ZEPH, make room or put the folder "
           "right, and start it again: the missing files are copied then.";
}

// Free space is rounded down and the need rounded up, so the message cannot show enough room where
// there is too little: 10239 bytes free against 10240 needed reads 9 KB and 10 KB.
std::string MakeNoRoomMessage(const std::string& folder, int64_t free_bytes, int64_t needed) {
    return "ZEPH cannot start: the disk of its data folder " + folder + " has " +
           std::to_string(free_bytes / 1024) +
           " KB free, and the files ZEPH needs there (its vocabulary, "
           "fonts, icons and speech) take about " +
           std::to_string((needed + 1023) / 1024) +
           " KB.\n\nMake room on that disk, or give ZEPH another data folder (ZEPH_DATA), and start it "
           "again.";
}

std::string MakeMissingLinkNotice(const SCopyOutcome& outcome) {
    return "These files of ZEPH are links to places that are missing (a disk or stick that is not plugged "
           "in?):\n" +
           outcome.missing_links +
           "ZEPH leaves them as they are and runs without what they hold: nothing is saved over them. Close "
           "ZEPH, make the places reachable, and start it again.";
}

}  // namespace

bool SetDataFolder(const std::string& host_path, std::string* message) {
    std::error_code error;
    fs::create_directories(host_path, error);
    const fs::path absolute = fs::absolute(host_path, error);
    // Errors from creating the folder are not looked at above; these two tests decide, which also
    // lets a folder through that existed already.
    if (!fs::is_directory(absolute) || chdir(absolute.c_str()) != 0) {
        if (message) *message = "Cannot use the data folder " + Utf8ToCp1252(host_path);
        ZLOG_ERROR(ELogChannel::PLATFORM, "cannot use the data folder %s", host_path.c_str());
        return false;
    }
    // Links and dots are resolved so that the stored path is the real one; if that fails, the
    // normalised absolute path takes its place. Trimming stops at one character, which keeps a
    // lone "/".
    std::string canonical = fs::canonical(absolute, error).string();
    if (error) canonical = absolute.lexically_normal().string();
    while (canonical.size() > 1 && canonical.back() == '/')
        canonical.pop_back();
    {
        std::lock_guard lock(data_folder_mutex);
        data_folder = canonical;
    }
    // Called after the lock is released: anything in it that asked for GetDataFolder under the
    // lock would wait for itself.
    ReloadRegistry();
    return true;
}

std::string GetDataFolder() {
    std::lock_guard lock(data_folder_mutex);
    return data_folder;
}

// Example: a program at /opt/zeph/bin/zeph gives /opt/zeph/share/zeph, the "bin/.." being folded
// as text without a look at the disk.
std::string GetBuiltInContentFolder() {
    if (const std::string share = GetEnvironment("ZEPH_SHARE"); !share.empty()) return share;
    const std::string executable = GetProgramFilePath();
    if (executable.empty()) return "";
    return (fs::path(executable).parent_path() / ".." / "share" / "zeph").lexically_normal().string();
}

std::string GetProgramFilePath() {
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : executable.string();
}

// The count leaves out files that failed or were skipped, so 0 can mean that nothing was missing
// or that no copy succeeded.
int CopyMissingFiles(const std::string& from_folder, const std::string& to_folder) {
    std::error_code error;
    if (!fs::is_directory(from_folder, error)) return -1;
    return CopyMissing(from_folder, to_folder).copied;
}

bool InitDataFolder(std::string* message) {
    if (!SetDataFolder(ChooseDataFolder(), message)) return false;
    const std::string share = GetBuiltInContentFolder();
    std::error_code error;
    if (!fs::is_directory(share, error)) {
        ZLOG_WARN(ELogChannel::PLATFORM, "no built-in content found at %s", share.c_str());
        return true;
    }
    // A disk that cannot take the files ZEPH needs is told in one box before anything is copied: a start
    // without them would only fail file after file.
    const int64_t needed = CopyMissing(share, GetDataFolder(), ECopy::MEASURE).missing_bytes;
    const int64_t free_bytes = GetHostFreeBytes(GetDataFolder());
    // A negative figure means the free space is unknown, and the start then goes on to the
    // copying. With nothing missing, needed is 0 and even a full disk passes.
    if (needed > 0 && free_bytes >= 0 && free_bytes < needed) {
        if (message) *message = MakeNoRoomMessage(GetDataFolder(), free_bytes, needed);
        ZLOG_ERROR(ELogChannel::PLATFORM, "no room for the built-in files: %lld bytes free, %lld needed",
                   static_cast<long long>(free_bytes), static_cast<long long>(needed));
        return false;
    }
    const SCopyOutcome outcome = CopyMissing(share, GetDataFolder());
    ZLOG_INFO(ELogChannel::PLATFORM, "data folder %s (%d built-in files added)", GetDataFolder().c_str(),
              outcome.copied);
    // Taken only now, since the GetDataFolder calls above lock the same mutex; for the same reason
    // data_folder is read directly below.
    std::lock_guard lock(data_folder_mutex);
    built_in_copy_notice = outcome.failed > 0 ? MakeBuiltInCopyNotice(outcome, data_folder) : "";
    if (!outcome.missing_links.empty())
        built_in_copy_notice += (built_in_copy_notice.empty() ? "" : "\n\n") + MakeMissingLinkNotice(outcome);
    return true;
}

std::string TakeBuiltInCopyNotice() {
    std::lock_guard lock(data_folder_mutex);
    // Reads and empties the notice in one locked step, so two callers cannot both receive it.
    return std::exchange(built_in_copy_notice, std::string());
}

}  // namespace plat

namespace plat {

bool RestoreBuiltInFile(std::string_view dos_name, const std::string& problem, std::string* message) {
    const std::string name(dos_name);
    std::string host_path;
    std::error_code error;
    bool restored = false;
    std::string done;
    if (!ResolvePath(dos_name, host_path)) {
        done = "It cannot be replaced.";
    } else {
        const fs::path target(host_path);
        const fs::path aside = target.string() + ".BAD";
        // symlink_status does not follow links, so a link to a missing place counts as present and
        // is moved aside as well.
        const bool present = fs::exists(fs::symlink_status(target, error));
        if (present) {
            // A rename cannot put a file over a folder, so a folder under the .BAD name is cleared
            // first; an older .BAD file is replaced by the rename itself.
            if (fs::is_directory(fs::symlink_status(aside, error))) fs::remove_all(aside, error);
            fs::rename(target, aside, error);
        }
        // The place below the data folder is also the place below the built-in folder:
        // /data/Voc/QJ.INI under /data gives Voc/QJ.INI.
        const fs::path relative = target.lexically_relative(GetDataFolder());
        const fs::path built_in = fs::path(GetBuiltInContentFolder()) / relative;
        // Here error is the rename's result. CopyOneFile replaces its target, so copying now would
        // destroy the file that could not be kept. present is tested too, as looking up a missing
        // target can leave an error of its own.
        if (present && error) {
            done = "It could not be moved aside (" + error.message() + ") and is left as it is.";
        } else {
            restored = fs::is_regular_file(built_in, error) && CopyOneFile(built_in, target).empty();
            done = std::string(present ? "It was kept as " + name + ".BAD" : "It was missing") +
                   (restored ? " and the file ZEPH came with was put in its place."
                             : "; the file ZEPH came with could not be put in its place.");
        }
    }
    ZLOG_WARN(ELogChannel::PLATFORM, "%s: %s. %s", name.c_str(), problem.c_str(), done.c_str());
    if (message) *message = "The file " + name + " could not be used: " + problem + ".\n" + done;
    return restored;
}

}  // namespace plat

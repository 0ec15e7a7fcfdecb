// The data folder: where every file of the system lives, and the working directory of the process.
//
// InitDataFolder() runs once at start on the main thread: it picks $ZEPH_DATA when set, else
// $XDG_DATA_HOME/zeph, else ~/.local/share/zeph; creates it when missing; copies in the built-in files that
// are missing there ($ZEPH_SHARE when set, else ../share/zeph next to the executable), never overwriting a
// user file; and makes it the working directory. Tests use SetDataFolder() to point at a fresh folder.
// GetDataFolder() may be called from any thread.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// False with a message (device text) for the user when the folder cannot be made or entered, or when its
// disk has less room than the built-in files missing there take (then nothing is copied). A built-in
// file that cannot be copied (a full disk) is logged and skipped, not fatal: TakeBuiltInCopyNotice then says
// so in the user's words, once ("" when every missing file was copied).
bool InitDataFolder(std::string* message = nullptr);
std::string TakeBuiltInCopyNotice();

// Makes host_path (created when missing) the data folder and the working directory.
bool SetDataFolder(const std::string& host_path, std::string* message = nullptr);

// Absolute host path of the data folder, without a trailing "/"; empty before either call above.
std::string GetDataFolder();

// Where the built-in content is: $ZEPH_SHARE, else ../share/zeph next to the executable.
std::string GetBuiltInContentFolder();

// The running program's own file (host path), "" when the system does not tell.
std::string GetProgramFilePath();

// Copies every file below from_folder that is missing below to_folder (host paths, folders created as
// needed). Existing files are kept. Returns the number copied, or -1 when from_folder is not a folder.
int CopyMissingFiles(const std::string& from_folder, const std::string& to_folder);

// A file of the data folder that came with the program and cannot be used (damaged, unreadable, or a folder,
// pipe or link in its place): whatever is there is moved aside as NAME.BAD (an older one replaced), and the
// file the program came with is copied in afresh. True when the fresh copy is in place. *message gets the
// sentence for the user either way, naming the file, what was wrong (problem) and what was done.
bool RestoreBuiltInFile(std::string_view dos_name, const std::string& problem, std::string* message);

}  // namespace plat

// Starting outside programs: the desktop's mail composer, picture viewer, the maker's other programs.
//
//     if (!plat::StartProgram("\"/usr/bin/xdg-open\" \"/home/u/shot.bmp\"")) ... tell the user ...
//     std::string viewer = plat::FindProgramOnPath("xdg-open");        // "" when not installed
//     if (plat::IsMailProgramAvailable()) plat::OpenMailWithAttachment("/home/u/EmailZIPs/area1.zip",
//     tell_user);
//
// A command line is split the way a shell splits words: blanks separate arguments, double quotes group
// them. The program runs detached (it outlives this one); its output is not read. The desktop's openers
// (xdg-open, xdg-email) start a viewer or composer only when one is installed, and say so only through
// their exit status: StartProgramWatched calls back when the start fails or the program ends in failure. The
// mail hand-off is `xdg-email --attach FILE`, which opens the user's mail composer with the file attached.
// Command lines, names and paths are host text (UTF-8), as host paths are. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plat {

// false when the command line is empty or the program cannot be started. The program runs in
// working_folder when one is given, else in the current folder.
bool StartProgram(const std::string& command_line, const std::string& working_folder = {});
// Like StartProgram, but the program stays a child until it ends: on_failure runs (later, on the main
// thread, under the arrow pointer) when it cannot be started, exits with a non-zero status or crashes. Its
// output goes to ours. The wait pointer shows until the program ends, or for a few seconds while it opens.
void StartProgramWatched(const std::string& command_line, std::function<void()> on_failure);
// The program's full path when the name is found on PATH (or names an executable file), else "".
std::string FindProgramOnPath(const std::string& name);

// True when the desktop's mail hand-off (xdg-email) is installed.
bool IsMailProgramAvailable();
// Opens the mail composer with the file attached; false when the hand-off is not installed. on_failure
// runs when the hand-off cannot start or finds no mail composer.
bool OpenMailWithAttachment(const std::string& host_path, std::function<void()> on_failure);

// When set, every program start (and the mail hand-off) is answered by the hook instead of starting
// anything (tests): it gets the program and its arguments and answers whether the start worked.
using StartProgramHook = std::function<bool(const std::vector<std::string>& arguments)>;
void SetStartProgramHook(StartProgramHook hook);
// When set, FindProgramOnPath answers from the hook (tests): "" means not installed.
using FindProgramHook = std::function<std::string(const std::string& name)>;
void SetFindProgramHook(FindProgramHook hook);

}  // namespace plat

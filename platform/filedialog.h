// The PC's Save As and Open dialogs.
//
//     std::string path;
//     if (plat::AskSaveFileName({"Save As", {{"BMP files", "*.bmp"}, {"All Files", "*.*"}}, "bmp", ""},
//     &path))
//         ... write the file at the host path ...
//
// Without a window system (QT_QPA_PLATFORM=offscreen) the dialog is not shown and the answer is "cancelled"
// unless a hook is set (tests). Texts are device text (Windows-1252); paths are host paths. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plat {

struct SFileFilter {
    std::string description;  // "BMP files": shown as "BMP files (*.bmp)"
    std::string pattern;      // "*.bmp"
};

struct SSaveFileRequest {
    std::string title;
    std::vector<SFileFilter> filters;
    std::string default_extension;  // added to a name given without one ("bmp")
    std::string start_folder;       // host path; "" for the user's pictures folder
    std::string default_name;       // the name offered first ("" none)
    int selected_filter = 0;        // the filter chosen when the dialog opens (index into filters)
};

// The host folder a dialog opens in: `folder`, or the user's pictures folder when none is given; the home
// folder when that one does not exist.
std::string DialogStartFolder(const std::string& folder);

// The filters as the Save As dialog lists them. The dialog writes the chosen filter's extension over the
// name in it, so a pattern of the proposed name's extension takes that name's case ("letter.rtf" keeps
// "rtf" under "*.RTF"): saved again, the name stays the file it was saved as. "All files" ("*.*") is listed
// as "*", which keeps the proposed name's own extension ("qjruv.txt", not "qjruv.*").
std::vector<SFileFilter> SaveDialogFilters(const SSaveFileRequest& request);

// true with the chosen host path in *path; false when cancelled. *chosen_filter (when given) gets the index
// of the filter the user chose (the request's selected_filter when the dialog is answered by the hook).
bool AskSaveFileName(const SSaveFileRequest& request, std::string* path, int* chosen_filter = nullptr);

// When set, every Save As dialog is answered by the hook instead of being shown (tests). Pass {} to remove.
using SaveFileHook = std::function<bool(const SSaveFileRequest& request, std::string* path)>;
void SetSaveFileHook(SaveFileHook hook);

struct SOpenFilesRequest {
    std::string title;
    std::vector<SFileFilter> filters;
    std::string start_folder;  // host path; "" for the user's pictures folder
    std::string default_name;  // the file of start_folder selected when the dialog opens ("" none)
};

// true with the chosen host paths (one or more) in *paths; false when cancelled.
bool AskOpenFileNames(const SOpenFilesRequest& request, std::vector<std::string>* paths);

// The same dialog choosing one existing file: true with its host path in *path; false when cancelled.
bool AskOpenFileName(const SOpenFilesRequest& request, std::string* path);

// When set, every Open dialog is answered by the hook instead of being shown (tests); AskOpenFileName takes
// the first path the hook gives. Pass {} to remove.
using OpenFilesHook = std::function<bool(const SOpenFilesRequest& request, std::vector<std::string>* paths)>;
void SetOpenFilesHook(OpenFilesHook hook);

}  // namespace plat

// The vocabulary review log writer.
#include "links/serial.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "menus/msgbox.h"
#include "menus/vocreview.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "runtime/txt.h"

namespace {

constexpr int TXT_ERROR_CREATING = 2042;
constexpr int USER_AREAS = 6;
constexpr const char* REVIEW_FOLDER = "VocabReview";

// The path whose last append failed (and was told); empty while appends work.
std::string failed_path;

// The file's content with text appended, written through a temporary file. A file that exists but cannot
// be read is not replaced.
bool AppendToFile(const std::string& path, const char* bytes, size_t size) {
    std::string content;
    if (plat::GetFileAttributes(path) != plat::FILE_ATTR_INVALID && !plat::ReadWholeFile(path, content))
        return false;
    content.append(bytes, size);
    return plat::SaveFileAtomically(path, content);
}

void CreateReviewFolders() {
    if (!plat::FolderExists(REVIEW_FOLDER) && !plat::CreateFolder(REVIEW_FOLDER)) return;
    for (int area = 1; area <= USER_AREAS; ++area) {
        const std::string folder = std::string(REVIEW_FOLDER) + "\\" + std::to_string(area);
        if (!plat::FolderExists(folder)) plat::CreateFolder(folder);
    }
}

void TellFailure(const std::string& path) {
    if (failed_path == path) return;
    failed_path = path;
    char text[MAX_MSGBOX_LEN + 1];
    std::snprintf(text, sizeof text, TXT[TXT_ERROR_CREATING], path.c_str());
    const std::string message = std::string(text) + "\n" + plat::GetLastFileError();
    DeviceMessageBox(MSGBOX_OK, message.c_str());
}

}  // namespace

int AppendVocabReview(const char* text) {
    if (review_path.empty() || !text || !text[0]) return 0;
    const bool newline = text[0] == '\r' || text[0] == '\n';
    const char* bytes = newline ? "\r\n" : text;
    const size_t size = newline ? 2 : std::strlen(text);
    const std::string path = review_path;
    if (!AppendToFile(path, bytes, size)) {
        CreateReviewFolders();
        if (!AppendToFile(path, bytes, size)) {
            TellFailure(path);
            return -1;
        }
    }
    failed_path.clear();
    return 1;
}

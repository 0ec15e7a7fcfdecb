// The memory images kept in the folder Backups of the data folder (such as the vocabulary kept before the
// entire device is loaded): the area files they hold, for putting back a damaged one.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "links/mti.h"
#include "platform/datafolder.h"
#include "platform/log.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

struct SBackupImage {
    fs::path path;
    fs::file_time_type written;
};

// The memory images of the folder Backups, the newest first.
std::vector<SBackupImage> ListBackupImages() {
    std::vector<SBackupImage> images;
    std::error_code error;
    for (fs::directory_iterator it(fs::path(plat::GetDataFolder()) / "Backups", error), end;
         !error && it != end; it.increment(error)) {
        std::string extension = it->path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        std::error_code kind;
        if (extension != ".mti" || !it->is_regular_file(kind)) continue;
        images.push_back({it->path(), it->last_write_time(kind)});
    }
    std::sort(images.begin(), images.end(), [](const SBackupImage& a, const SBackupImage& b) {
        return a.written != b.written ? a.written > b.written : a.path > b.path;
    });
    return images;
}

}  // namespace

int FindAreaFileInBackups(int area, int userArea, std::string* bytes, std::string* imageName) {
    for (const SBackupImage& image : ListBackupImages()) {
        std::map<int, std::string> files;
        std::string why;
        if (ReadUserAreaOfImageFile(image.path.string(), userArea, &files, &why) != 1) {
            ZLOG_WARN(plat::ELogChannel::LINKS, "backup %s passed over: %s", image.path.c_str(), why.c_str());
            continue;
        }
        const auto found = files.find(area);
        if (found == files.end()) continue;
        *bytes = found->second;
        *imageName = plat::Utf8ToCp1252(image.path.filename().string());
        return 1;
    }
    return 0;
}

// The folder the PC's Save As and Open dialogs open in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/filedialog.h"

namespace {

TEST(FileDialog, OpensInAnExistingFolderAndInTheHomeFolderWhenTheWantedOneIsMissing) {
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const std::string existing = std::filesystem::temp_directory_path().string();
    EXPECT_EQ(plat::DialogStartFolder(existing), existing);
    // A missing folder would be offered as the file's name ("Pictures") in the folder above it.
    if (!home.empty()) {
        EXPECT_EQ(std::filesystem::path(plat::DialogStartFolder("/no/such/folder/Pictures")),
                  std::filesystem::path(home));
    }
    EXPECT_TRUE(std::filesystem::is_directory(plat::DialogStartFolder("")));
}

}  // namespace

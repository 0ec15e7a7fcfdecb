// The folder the PC's Save As and Open dialogs open in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

// The Save As dialog writes the chosen filter's extension over the proposed name: a filter of that extension
// takes the name's case, so that "letter.rtf" is offered as itself and not as a second file "letter.RTF";
// "all files" is "*", so that it writes no extension "*" over the name.
TEST(FileDialog, AFilterOfTheProposedNamesExtensionTakesTheNamesCase) {
    plat::SSaveFileRequest request;
    request.filters = {{"Text Files", "*.TXT"}, {"Rich Text Format", "*.RTF"}, {"All Files", "*.*"}};
    const struct {
        const char* name;
        std::vector<std::string> patterns;
    } cases[] = {
        {"letter.rtf", {"*.TXT", "*.rtf", "*"}}, {"Notes.Txt", {"*.Txt", "*.RTF", "*"}},
        {"LETTER.RTF", {"*.TXT", "*.RTF", "*"}}, {"readme", {"*.TXT", "*.RTF", "*"}},
        {"", {"*.TXT", "*.RTF", "*"}},
    };
    for (const auto& c : cases) {
        request.default_name = c.name;
        std::vector<std::string> patterns;
        for (const plat::SFileFilter& filter : plat::SaveDialogFilters(request))
            patterns.push_back(filter.pattern);
        EXPECT_EQ(patterns, c.patterns) << c.name;
    }
}

}  // namespace

// The file browser and the File Organizer in the started device, on folders of a home folder made for the
// test: filters, paging, going up through the places, and copy, move and delete with their questions,
// including a copy into a read-only folder. Each step runs at the device's next wait for input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/txt_ids.h"
#include "menus/fileorg.h"
#include "platform/hostfolders.h"
#include "runtime/keyqueue.h"
#include "screen/filebrws.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "tests/support/browser_steps.h"
#include "tests/support/device_script.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::CDeviceScript;
using Step = std::function<void()>;

Step Item(int index) {
    return [index] { PushKeyEvent(index, 1); };
}

// The entry whose name starts with text, on the page shown.
Step Press(const std::string& text) {
    return testsupport::PressBrowserEntry(text);
}

// The message box button with this text.
Step Answer(int textId) {
    return [textId] { PushKeyEvent(FindMenuItemByLabel(textId), 1); };
}

std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const FileEntry& entry : file_browser.Entries())
        names.push_back(entry.name);
    return names;
}

class OrganizerTest : public testing::Test {
protected:
    void SetUp() override {
        m_saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
        m_home = testsupport::GetDataFolder() + "/home";
        for (const char* folder : {"", "/Desktop", "/Documents", "/Documents/src", "/Documents/dst"})
            mkdir((m_home + folder).c_str(), 0755);
        setenv("HOME", m_home.c_str(), 1);
        Write("Documents/src/a.txt", "A");
        Write("Documents/src/b.txt", "B");
        Write("Documents/dst/b.txt", "old");
    }
    void TearDown() override {
        chmod((m_home + "/Documents/dst").c_str(), 0755);
        setenv("HOME", m_saved_home.c_str(), 1);
        file_browser = CFileBrowser{};
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(m_home + "/" + name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) {
        std::ifstream in(m_home + "/" + name, std::ios::binary);
        if (!in) return "<missing>";
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The steps that open a folder below home from "My Computer".
    static std::vector<Step> ToFolder(const std::string& folder) {
        return {Press("Home"), Press("Documents"), Press(folder)};
    }
    static std::vector<Step> Join(std::initializer_list<std::vector<Step>> parts) {
        std::vector<Step> steps;
        for (const auto& part : parts)
            steps.insert(steps.end(), part.begin(), part.end());
        return steps;
    }
    std::string m_home;
    std::string m_saved_home;
};

TEST_F(OrganizerTest, FiltersAdmitOnlyFourCharacterEndingsUntilAllFilesAreShown) {
    CDeviceScript device;
    const std::string pics = m_home + "/Documents/pics";
    mkdir(pics.c_str(), 0755);
    mkdir((pics + "/sub").c_str(), 0755);
    for (const char* name : {"a.bmp", "b.TIFF", "c.bmp.lnk", ".hidden.bmp", "bmp", "Z.BMP"})
        Write(std::string("Documents/pics/") + name, "x");
    std::vector<std::string> filtered, all;
    device.AtIdleWaits({[&] {
                            filtered = Names();
                            PushKeyEvent(BROWSER_ADVANCED, 1);
                        },
                        Item(0 | MENU_RIGHT_BUTTON), Item(2),  // Show All Files: YES, then OK
                        [&] {
                            all = Names();
                            PushKeyEvent(BROWSER_CANCEL, 1);
                        }});
    std::string path = pics;
    EXPECT_FALSE(file_browser.Browse(path, PLACE_PATH, "*.bmp\0*.tiff\0", "Pick", 0, 1, 0, 0));
    EXPECT_EQ(filtered, (std::vector<std::string>{"sub", "a.bmp", "Z.BMP"}));
    EXPECT_EQ(all, (std::vector<std::string>{"sub", "a.bmp", "b.TIFF", "bmp", "c.bmp.lnk", "Z.BMP"}));
}

TEST_F(OrganizerTest, PagingWrapsAroundAndUpClimbsThroughThePlaces) {
    CDeviceScript device;
    for (int i = 0; i < 13; ++i)
        Write("Documents/src/f" + std::to_string(i + 10) + ".txt", "x");
    std::vector<int> starts;
    std::vector<std::string> shown;
    const Step record = [&] {
        starts.push_back(file_browser.m_page_start);
        shown.push_back(file_browser.m_szDisplayPath);
    };
    const auto then = [&](int item) {
        return [&record, item] {
            record();
            PushKeyEvent(item, 1);
        };
    };
    device.AtIdleWaits({then(BROWSER_MORE_ITEMS), then(BROWSER_MORE_ITEMS), then(BROWSER_PREVIOUS_ITEMS),
                        then(BROWSER_UP), then(BROWSER_UP), then(BROWSER_UP), then(BROWSER_CANCEL)});
    std::string path = m_home + "/Documents/src";
    file_browser.Browse(path, PLACE_PATH, nullptr, "Pick", 0, 1, 0, 0);
    EXPECT_EQ(starts, (std::vector<int>{0, 12, 0, 12, 0, 0, 0}));
    EXPECT_EQ(shown, (std::vector<std::string>{"My Documents/src", "My Documents/src", "My Documents/src",
                                               "My Documents/src", "My Documents", "Desktop", "Desktop"}))
        << "up from the desktop stays there";
}

// "Up Directory" is dimmed where it leads nowhere: at "My Computer" when only removable drives are offered
// (from there it would leave them), not when the Desktop lies above.
TEST_F(OrganizerTest, UpDirectoryIsDimmedAtMyComputerWhenOnlyRemovableDrivesAreOffered) {
    CDeviceScript device;
    int white[2] = {-1, -1};
    for (const int removable_only : {0, 1}) {
        device.AtIdleWaits({[&white, removable_only] {
            int x = 0, y = 0;
            GetCellPosition(0x40, SM_MENU_KEY, &x, &y);
            white[removable_only] = ScreenTest::CountPixels(x, y, 88, 91, plat::WHITE);
            PushKeyEvent(BROWSER_CANCEL, 1);
        }});
        file_browser.m_bRemovableOnly = removable_only;
        std::string path;
        file_browser.Browse(path, PLACE_MY_COMPUTER, nullptr, "Pick", 0, 1, 0, 0);
    }
    EXPECT_GT(white[0], 1000) << "a white text box";
    EXPECT_LT(white[1], white[0] / 4) << "dimmed";
}

// Pixels of a colour in the cell of the page's entry (its wide key, three columns).
int CellPixels(int entry, plat::COLORREF colour) {
    int x = 0, y = 0;
    GetCellPosition((entry / 3) << 4 | (entry % 3) * 3, SM_MENU_KEY, &x, &y);
    return ScreenTest::CountPixels(x, y, 3 * 88, 91, colour);
}

// The cells show pictures, not marks in the text: a folder; in multi-choice mode the unmarked box of a
// file, and the marked box once the file is chosen.
TEST_F(OrganizerTest, CellsShowTheFolderAndTheMarkedAndUnmarkedPictures) {
    CDeviceScript device;
    std::vector<EEntryPicture> pictures;
    int folder_pixels = 0, ticks_before = 0, ticks_after = 0;
    const auto look = [&] {
        for (const FileEntry& entry : file_browser.Entries())
            pictures.push_back(file_browser.PictureOf(entry));
    };
    device.AtIdleWaits({[&] {
                            look();
                            folder_pixels = CellPixels(0, FOLDER_PICTURE_FILL);
                            Press("src")();
                        },
                        [&] {
                            look();
                            ticks_before = CellPixels(0, MARK_PICTURE_TICK);
                            Press("a.txt")();
                        },
                        [&] {
                            look();
                            ticks_after = CellPixels(0, MARK_PICTURE_TICK);
                            PushKeyEvent(BROWSER_CANCEL, 1);
                        }});
    std::string path = m_home + "/Documents";
    file_browser.Browse(path, PLACE_PATH, nullptr, "Pick", 0, 1, 0, 0);
    using P = EEntryPicture;
    EXPECT_EQ(pictures,
              (std::vector<P>{P::FOLDER, P::FOLDER, P::UNMARKED, P::UNMARKED, P::MARKED, P::UNMARKED}));
    EXPECT_GT(folder_pixels, 300);
    EXPECT_EQ(ticks_before, 0);
    EXPECT_GT(ticks_after, 40);
}

// The information line under a name leaves the name's lowest pixels alone: "a_b.txt" shows its underscore,
// so it does not look like "a b.txt" (nor "registry.ini" lose the foot of its "g" and "y").
TEST_F(OrganizerTest, TheInformationLineLeavesTheFootOfTheNameAlone) {
    mkdir((m_home + "/Documents/names").c_str(), 0755);
    for (const char* name : {"a 1.txt", "a 2.txt", "a 3.txt", "a b.txt", "a c.txt", "a d.txt", "a_b.txt"})
        Write(std::string("Documents/names/") + name, "A");
    CDeviceScript device;
    int blank_name = 0, underscore_name = 0;
    device.AtIdleWaits({[&] {
        blank_name = CellPixels(3, plat::BLACK);       // "a b.txt"
        underscore_name = CellPixels(6, plat::BLACK);  // "a_b.txt", the cell below it
        PushKeyEvent(BROWSER_CANCEL, 1);
    }});
    std::string path = m_home + "/Documents/names";
    file_browser.Browse(path, PLACE_PATH, nullptr, "Pick", 0, 1, 0, 0);
    ASSERT_EQ(Names()[3], "a b.txt");
    ASSERT_EQ(Names()[6], "a_b.txt");
    EXPECT_GT(underscore_name, blank_name + 4);
}

// A copy asks before replacing, copies the rest and says so in an OK box.
TEST_F(OrganizerTest, CopyAsksBeforeReplacingAndCopiesTheRest) {
    CDeviceScript device;
    int box_menu = 0;
    device.AtIdleWaits(Join({{Item(ORGANIZER_COPY)},
                             ToFolder("src"),
                             {Press("a.txt"), Press("b.txt"), Item(BROWSER_OK)},
                             ToFolder("dst"),
                             {Item(BROWSER_OK), Answer(TXT_NO),
                              [&] {
                                  box_menu = menutab ? int(menutab->id) : 0;
                                  PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1);
                              },
                              Item(ORGANIZER_OK)}}));
    ShowFileOrganizerMenu();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(box_menu, 1049) << "an OK box tells that the file is copied";
    EXPECT_EQ(Read("Documents/dst/a.txt"), "A");
    EXPECT_EQ(Read("Documents/dst/b.txt"), "old") << "NO keeps the existing file";
    EXPECT_EQ(Read("Documents/src/a.txt"), "A");
}

TEST_F(OrganizerTest, AFailedCopyKeepsTheSourceAndTellsTheUser) {
    CDeviceScript device;
    chmod((m_home + "/Documents/dst").c_str(), 0555);
    int box_menu = 0;
    device.AtIdleWaits(Join({{Item(ORGANIZER_COPY)},
                             ToFolder("src"),
                             {Press("a.txt"), Item(BROWSER_OK)},
                             ToFolder("dst"),
                             {Item(BROWSER_OK),
                              [&] {
                                  box_menu = menutab ? int(menutab->id) : 0;
                                  PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1);
                              },
                              Item(ORGANIZER_OK)}}));
    ShowFileOrganizerMenu();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(box_menu, 1049) << "an OK box names the file";
    EXPECT_EQ(Read("Documents/dst/a.txt"), "<missing>");
    EXPECT_EQ(Read("Documents/src/a.txt"), "A");
}

TEST_F(OrganizerTest, MoveAndDeleteAskAboutEachFile) {
    CDeviceScript device;
    Write("Documents/note.txt", "n");
    mkdir((m_home + "/Documents/empty").c_str(), 0755);
    device.AtIdleWaits(
        Join({{Item(ORGANIZER_MOVE)},
              ToFolder("src"),
              {Press("a.txt"), Press("b.txt"), Item(BROWSER_OK)},
              ToFolder("dst"),
              {Item(BROWSER_OK), Answer(TXT_YES), Answer(TXT_NO)},
              {Item(ORGANIZER_DELETE)},
              ToFolder("src"),
              {Press("b.txt"), Item(BROWSER_OK), Answer(TXT_YES)},
              {Item(ORGANIZER_DELETE)},
              ToFolder("empty"),
              {Press(DELETE_FOLDER_ENTRY), Item(BROWSER_OK), Answer(TXT_YES), Item(ORGANIZER_OK)}}));
    ShowFileOrganizerMenu();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(Read("Documents/dst/a.txt"), "A");
    EXPECT_EQ(Read("Documents/src/a.txt"), "<missing>");
    EXPECT_EQ(Read("Documents/src/b.txt"), "<missing>") << "deleted";
    EXPECT_EQ(Read("Documents/dst/b.txt"), "old");
    EXPECT_FALSE(plat::HostFolderExists(m_home + "/Documents/empty"));
}

TEST_F(OrganizerTest, RecentFoldersLiveInTheRegistryWhileTheyExist) {
    CDeviceScript device;
    EXPECT_EQ(GetRecentFolder(RECENT_FOLDER_MTI), "");
    EXPECT_TRUE(SetRecentFolder(RECENT_FOLDER_MTI, m_home + "/Documents"));
    EXPECT_EQ(GetRecentFolder(RECENT_FOLDER_MTI), m_home + "/Documents");
    EXPECT_TRUE(SetRecentFolder(RECENT_FOLDER_SOUNDS, m_home + "/gone"));
    EXPECT_EQ(GetRecentFolder(RECENT_FOLDER_SOUNDS), "");
    EXPECT_FALSE(SetRecentFolder(8, m_home));
    EXPECT_EQ(GetRecentFolder(8), "");
}

}  // namespace

namespace {

// A memory image's first 64 bytes: 'v', the area count at byte 5, the header text from byte 7.
std::string MtiHead(char first, char areas, const std::string& header) {
    std::string head(64, '\0');
    head[0] = first;
    head[5] = areas;
    head.replace(7, std::min(header.size(), size_t(57)), header.substr(0, 57));
    return head;
}

// The cell of a memory image names the device family and what the image holds; a file that is not a
// memory transfer stream shows "???".
TEST(FileBrowserMtiInfo, TheFamilyAndTheContentFromTheFilesFirstBytes) {
    struct SCase {
        std::string head;
        std::string label;
    };
    const SCase cases[] = {
        {MtiHead('v', '1', "Corvale PAGES/ACTIVITIES"), "QJ/QZ Pages/Activities  "},
        {MtiHead('v', '1', "Talveron PAGES"), "QZ Pages   "},
        {MtiHead('v', '1', "Brindlewick PAGE 12"), "WK PAGE   "},
        {MtiHead('v', '6', "Quellstone ACTIVITIES"), "QL Activities  "},
        {MtiHead('v', '6', "IXO ACTIVITY"), "IXO Activity  "},
        {MtiHead('v', '1', "Corvale"), "QJ/QZ One Area   "},
        {MtiHead('v', '6', "Someone else's"), "Entire Device   "},
        {MtiHead('v', '3', "Corvale"), "QJ/QZ "},
        {MtiHead('x', '1', "Corvale PAGES"), "???   "},
        {"", "???   "},
        {"v1", ""},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(MtiInfoLabel(c.head), c.label) << c.head.substr(7, 24);
}

}  // namespace

// The icon chooser in the started device: categories, category folders, a key's own icon list, the
// category shown last, and Cancel.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/msgtext.h"
#include "platform/clipboard.h"
#include "platform/filedialog.h"
#include "platform/menubar.h"
#include "platform/window_input.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "screen/iconchooser.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "tests/support/device_script.h"
#include "tests/support/screen_fixture.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::CDeviceScript;

// Drives the icon chooser from opening to closing and checks what it returns, draws and writes to
// disk. ChooseIcon, ChooseIconCategory and BrowseIcons return only when the choice is over, so a
// test first queues its clicks and keys on a CDeviceScript and then makes the call, which runs
// them while it waits for input. A key's own list is made by writing an .MPH file under ICONS\CATS
// and naming it in that key's IconFile. Clicks are aimed by cell index, and drawn cells are judged
// by counting grey pixels. Menu state and platform hooks are global and must be put back after a
// test.
constexpr int ANIMALS_CELL = 11;  // "Animals.011"
// The key whose list the tests fill. Passed to ChooseIcon it brings up the list named in its
// IconFile, where -1 brings up the categories and -2 the icons of the category shown last.
constexpr int SLOT = 0x23;
// The tool buttons of ChooseIcon and BrowseIcons on the bottom row.
constexpr int IMPORT_X = 0 * 88 + 5 + 40;
constexpr int WORDS_X = 2 * 88 + 5 + 40;
constexpr int CHOOSER_CANCEL_X = 8 * 88 + 5 + 40;
// Row 4 of the same 91-pixel pitch, directly below the four rows of cells: 4 * 91 + 146 + 44 =
// 554.
constexpr int CHOOSER_BUTTON_Y = 4 * 91 + 146 + 44;

// The middle of chooser cell `index` (nine to a row).
int CellX(int index) {
    // Cells are 88 pixels apart, starting at x 5, and 40 more reaches the middle. Index 11 is
    // column 11 % 9 = 2, so x is 2 * 88 + 45 = 221.
    return (index % CHOOSER_COLUMNS) * 88 + 5 + 40;
}
int CellY(int index) {
    // Index 11 is in row 11 / 9 = 1, so y is 91 + 186 = 277. Index 36 would fall in row 4, among
    // the tool buttons, so a cell index has to stay within 0 to 35.
    return (index / CHOOSER_COLUMNS) * 91 + 146 + 40;
}

class IconChooserTest : public testing::Test {
protected:
    // The hooks can hold lambdas that refer to a test's local variables, so they are emptied
    // before a later test could call them. The Open dialog's hook is not among them: a test that
    // sets it has to clear it itself.
    void TearDown() override {
        plat::SetPopupMenuHook({});
        plat::SetSaveFileHook({});
        in_menu = 0;
        menutab = nullptr;
        menuitems = 0;
    }
    static void ClickCellWhenWaiting(CDeviceScript& device, int index) {
        // The index is copied because the step runs after this function has returned; the device
        // is held by reference and must outlive the wait.
        device.WhenWaiting([&device, index] { device.Click(CellX(index), CellY(index)); });
    }
};

TEST_F(IconChooserTest, AKeysOwnListGivesTheChosenIconAndItsWord) {
    CDeviceScript device;
    // Each line is an icon name and, after a blank, its word. The second line has no word, so the
    // icon's name is expected in its place.
    ASSERT_TRUE(testsupport::WriteDataFile("ICONS\\CATS\\PETS.MPH", "cat kitty\r\ndog\r\n"));
    key_table[SLOT].IconFile.SetText("pets");
    struct SCase {
        int cell;
        const char* name;
        const char* word;
    };
    for (const SCase& pick : {SCase{0, "cat", "kitty"}, SCase{1, "dog", "dog"}}) {
        IconIndexRecord icon{};
        // Room for three characters and the terminator, so "kitty" has to come back as "kit" while
        // "dog" just fits.
        char word[4] = "";
        ClickCellWhenWaiting(device, pick.cell);
        ASSERT_EQ(ChooseIcon(SLOT, &icon, word, sizeof(word), "Choose an icon", nullptr), 1) << pick.name;
        EXPECT_STREQ(icon.name, pick.name);
        EXPECT_EQ(std::string(word), std::string(pick.word).substr(0, 3)) << "cut to the buffer";
    }
}

TEST_F(IconChooserTest, ACategoryLeadsToItsIconsAndIsWhereTheNextChooserStarts) {
    CDeviceScript device;
    bool looked = false;
    // Choosing a category ends this call with 0, yet it is remembered: the call with -2 further
    // down opens straight on the Animals icons.
    ClickCellWhenWaiting(device, ANIMALS_CELL);
    EXPECT_EQ(ChooseIcon(-1, nullptr, nullptr, 0, nullptr, nullptr), 0) << "no icon chosen yet";

    std::vector<CatIcon> animals;
    LoadCategoryIcons("ICONS\\CATS", {"Animals", "Animals.011", false}, animals);
    int cat = 0;
    // The position of "cat" is looked up in the same list the chooser loads, so the test does not
    // depend on how many icons come before it. It has to be on the first screen, as no step pages
    // forward.
    while (cat < int(animals.size()) && std::strcmp(animals[size_t(cat)].name, "cat") != 0)
        ++cat;
    // The flag shows that the step really ran, since the checks inside it would otherwise be
    // skipped without a failure.
    device.WhenWaiting([&] {
        looked = true;
        EXPECT_EQ(menutab->id, MENU_ID_ICON_CHOOSER);
        ScreenTest::DumpScreenForReview("icon_chooser");
        device.Click(CellX(cat), CellY(cat));
    });
    IconIndexRecord icon{};
    char word[33] = "";
    ASSERT_EQ(ChooseIcon(-2, &icon, word, sizeof(word), nullptr, nullptr), 1);
    EXPECT_TRUE(looked);
    EXPECT_STREQ(icon.name, "cat") << "from the Animals list";
    EXPECT_STREQ(word, "cat");
}

TEST_F(IconChooserTest, ChoosingACategoryGivesItsNameAndCancelGivesNothing) {
    CDeviceScript device;
    char category[50] = "";
    device.WhenWaiting([&device] {
        ScreenTest::DumpScreenForReview("icon_categories");
        device.Click(CellX(ANIMALS_CELL), CellY(ANIMALS_CELL));
    });
    ASSERT_EQ(ChooseIconCategory(category, "Select Category"), 1);
    EXPECT_STREQ(category, "Animals");

    ClickCellWhenWaiting(device, 0);  // the Alphabet folder: its letters are listed, nothing is chosen
    // The buffer still holds "Animals" from the call above, so the return value is what tells that
    // nothing was chosen.
    EXPECT_EQ(ChooseIconCategory(category, "Select Category"), 0);

    device.WhenWaiting([&device] { device.Click(8 * 88 + 5 + 40, 4 * 91 + 146 + 44); });  // Cancel
    EXPECT_EQ(ChooseIcon(-1, nullptr, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(in_menu, 0);
}

TEST_F(IconChooserTest, NextShowsTheEntriesAfterTheFirstThirtySix) {
    CDeviceScript device;
    std::string list;
    // Four entries more than one screen holds: with 36 cells the list has 40 lines, and the second
    // screen fills cells 0 to 3 only.
    for (int i = 0; i < CHOOSER_CELLS + 4; ++i)
        list += "cat\r\n";
    ASSERT_TRUE(testsupport::WriteDataFile("ICONS\\CATS\\MANY.MPH", list));
    key_table[SLOT].IconFile.SetText("many");
    // A step that never ran would leave -1, which passes the "less than 100" check but not the
    // comparison with 3600, so the second check also proves that the screen was measured.
    int last_shown = -1, after_last = -1;
    // One step is taken at each idle wait, so the pixels are counted only after the click on Next
    // has been handled and the second screen drawn.
    device.AtIdleWaits({[&device] { device.Click(4 * 88 + 5 + 40, 4 * 91 + 146 + 44); },  // Next
                        [&] {
                            last_shown =
                                ScreenTest::CountPixels(CellX(3) - 30, CellY(3) - 30, 60, 60, KEY_AREA_GREY);
                            after_last =
                                ScreenTest::CountPixels(CellX(4) - 30, CellY(4) - 30, 60, 60, KEY_AREA_GREY);
                            plat::PressKey("Escape");
                        }});
    EXPECT_EQ(ChooseIcon(SLOT, nullptr, nullptr, 0, nullptr, nullptr), 0);
    // The next screen shows the last four entries, and nothing after them.
    EXPECT_LT(last_shown, 100);
    // 60 * 60 = 3600: every pixel of the sampled square is background, so the cell is empty.
    EXPECT_EQ(after_last, 3600);
}

TEST_F(IconChooserTest, ChoosingAnIconOfTheExtraSetShowsItsNotice) {
    CDeviceScript device;
    // The first line, "#", is the mark that the icon name "star#" ends in, and the last line is
    // the notice's text.
    ASSERT_TRUE(testsupport::WriteDataFile("ICONS\\XTRA.def",
                                           "#\r\nExtras\r\n\r\n\r\nExtra icons are licensed.\r\n"));
    extra_icon_set.LoadDef();
    ASSERT_TRUE(testsupport::WriteDataFile("ICONS\\CATS\\STARS.MPH", "star#\r\n"));
    key_table[SLOT].IconFile.SetText("stars");
    // The key press is queued together with the click, so it is already waiting when the notice
    // opens.
    device.WhenWaiting([&device] {
        device.Click(CellX(0), CellY(0));
        plat::PressKey("Return");  // answers the notice
    });
    IconIndexRecord icon{};
    // Cleared first so that an OK left by an earlier box cannot pass for the answer to this
    // notice.
    msgbox_result = 0;
    EXPECT_EQ(ChooseIcon(SLOT, &icon, nullptr, 0, nullptr, nullptr), 1);
    EXPECT_STREQ(icon.name, "star#");
    EXPECT_EQ(msgbox_result, MSGBOX_RESULT_OK) << "the notice was shown and answered";
    // The set is a global that TearDown does not restore; left loaded, it would carry this
    // definition into later tests.
    extra_icon_set = CExtraIconSet{};
}

// A right click on a cell of the icon list, while the chooser shows the key's own list.
void RightClickWhenWaiting(CDeviceScript& device, int x, int y) {
    // Press and release differ only in the last argument. Adding 0.5 aims at the middle of the
    // pixel.
    device.WhenWaiting([x, y] {
        plat::InjectMouseButton(x + 0.5, y + 0.5, true, true);
        plat::InjectMouseButton(x + 0.5, y + 0.5, true, false);
    });
}

TEST_F(IconChooserTest, TheIconPopUpCopiesTheIconToTheClipboardAndSavesItAsBmp) {
    CDeviceScript device;
    ASSERT_TRUE(testsupport::WriteDataFile("ICONS\\CATS\\PETS.MPH", "cat\r\ndog\r\n"));
    key_table[SLOT].IconFile.SetText("pets");
    std::vector<std::string> offered;
    int answer = IDM_COPY_ICON;
    // The hook reads the answer by reference, so changing the variable later switches the command
    // without installing a new hook.
    plat::SetPopupMenuHook([&](const std::vector<plat::SMenuEntry>& items, int, int) {
        for (const plat::SMenuEntry& item : items)
            offered.push_back(item.text);
        return answer;
    });
    const std::string saved = testsupport::GetDataFolder() + "/cat.bmp";
    plat::SetSaveFileHook([&saved](const plat::SSaveFileRequest&, std::string* path) {
        *path = saved;
        return true;
    });

    RightClickWhenWaiting(device, CellX(0), CellY(0));
    // Copying and saving are side actions: the chooser reports no choice, hence 0.
    EXPECT_EQ(ChooseIcon(SLOT, nullptr, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(offered, (std::vector<std::string>{"Copy Icon to Clipboard", "Save Icon as BMP"}));
    plat::CSurface copied;
    ASSERT_TRUE(plat::GetClipboardPicture(copied));
    EXPECT_EQ(copied.GetWidth(), 74);
    EXPECT_EQ(copied.GetHeight(), 62);

    answer = IDM_SAVE_ICON;
    RightClickWhenWaiting(device, CellX(1), CellY(1));
    EXPECT_EQ(ChooseIcon(SLOT, nullptr, nullptr, 0, nullptr, nullptr), 0);
    // "BM" is the signature a BMP file starts with. The hook fixes the file name, so the dog's
    // picture also lands in cat.bmp.
    EXPECT_EQ(testsupport::ReadDataFile("cat.bmp").substr(0, 2), "BM");

    // The two runs above have filled the list, so it must be emptied before checking that no
    // pop-up menu appears.
    offered.clear();
    RightClickWhenWaiting(device, 8 * 88 + 5 + 40, 4 * 91 + 146 + 44);  // Cancel is no icon
    ChooseIcon(SLOT, nullptr, nullptr, 0, nullptr, nullptr);
    RightClickWhenWaiting(device, CellX(ANIMALS_CELL), CellY(ANIMALS_CELL));  // nor is a category
    ChooseIcon(-1, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_TRUE(offered.empty());
}

// Save As starts in the folder an icon was saved to last.
TEST_F(IconChooserTest, SaveAsStartsInTheFolderUsedLast) {
    CDeviceScript device;
    ASSERT_TRUE(testsupport::WriteDataFile("ICONS\\CATS\\PETS.MPH", "cat\r\n"));
    key_table[SLOT].IconFile.SetText("pets");
    plat::SetPopupMenuHook([](const std::vector<plat::SMenuEntry>&, int, int) { return IDM_SAVE_ICON; });
    const std::string folder = testsupport::GetDataFolder();
    std::vector<std::string> starts;
    plat::SetSaveFileHook([&](const plat::SSaveFileRequest& request, std::string* path) {
        starts.push_back(request.start_folder);
        *path = folder + "/cat.bmp";
        return true;
    });
    // The first run only sets the folder; where its dialog starts is left unchecked. The second
    // run must start where the first one saved.
    for (int run = 0; run < 2; ++run) {
        RightClickWhenWaiting(device, CellX(0), CellY(0));
        ChooseIcon(SLOT, nullptr, nullptr, 0, nullptr, nullptr);
    }
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[1], folder);
}

// Word mode: the icon's word goes to the icon-name line, and nothing is chosen.
TEST_F(IconChooserTest, WordModeShowsTheIconsWordInsteadOfChoosingIt) {
    CDeviceScript device;
    ASSERT_TRUE(testsupport::WriteDataFile("ICONS\\CATS\\PETS.MPH", "cat kitty\r\ndog\r\n"));
    key_table[SLOT].IconFile.SetText("pets");
    struct SCase {
        int cell;
        const char* line;
    };
    for (const SCase& test : {SCase{0, "HOC ICON: kitty"}, SCase{1, "HOC ICON: dog"}}) {
        // The first click turns word mode on, so the second shows the icon's word instead of
        // choosing the icon.
        device.WhenWaiting([&] {
            device.Click(WORDS_X, CHOOSER_BUTTON_Y);
            device.Click(CellX(test.cell), CellY(test.cell));
        });
        EXPECT_EQ(ChooseIcon(SLOT, nullptr, nullptr, 0, nullptr, nullptr), 0) << test.line;
        EXPECT_EQ(GetIconNameLine(), test.line);
    }
    ScreenTest::DumpScreenForReview("icon_chooser_words");
}

// Delete mode (here of the Browse Icons command) lists the imported icons; a confirmed one leaves the list.
TEST_F(IconChooserTest, DeleteModeRemovesAConfirmedImportedIcon) {
    CDeviceScript device;
    // Each line is an icon name, a tab and its category. ZEBRA is stored first on purpose: the
    // screen sorts by name, so YAK is in cell 0.
    ASSERT_TRUE(testsupport::WriteDataFile("ICONS\\CATS\\IMPORTS", "ZEBRA\tAnimals\r\nYAK\tAnimals\r\n"));
    ASSERT_TRUE(testsupport::WriteDataFile(IconLibraryPath("YAK"), "yak picture"));
    ASSERT_TRUE(testsupport::WriteDataFile(IconLibraryPath("ZEBRA"), "zebra picture"));
    EXPECT_FALSE(bIsImportedIcon("cat"));
    // The list holds "ZEBRA", so the lookup has to ignore case.
    EXPECT_TRUE(bIsImportedIcon("zebra"));
    device.WhenWaiting([&] {
        device.Click(CellX(0), CellY(0));  // YAK, first by name
        // Queued from inside the first step, so the key is pressed at a later wait, when the click
        // has brought up the confirmation.
        device.WhenWaiting([] { plat::PressKey("Return"); });
    });
    BrowseIcons(BROWSE_DELETE, 844);
    EXPECT_EQ(testsupport::ReadDataFile("ICONS\\CATS\\IMPORTS"), "ZEBRA\tAnimals\r\n");
    EXPECT_FALSE(testsupport::DataFileExists(IconLibraryPath("YAK"))) << "its picture goes with it";
    EXPECT_TRUE(testsupport::DataFileExists(IconLibraryPath("ZEBRA")));
}

// Import Icon runs the PC tools' import and lists the categories again, IMPORTS now among them.
TEST_F(IconChooserTest, ImportListsTheCategoriesAgain) {
    CDeviceScript device;
    // The import's Open dialog: an icon arrives meanwhile, then the dialog is cancelled.
    plat::SetOpenFilesHook([](const plat::SOpenFilesRequest&, std::vector<std::string>*) {
        testsupport::WriteDataFile("ICONS\\CATS\\IMPORTS", "ZEBRA\tAnimals\r\n");
        return false;
    });
    // Counted before IMPORTS exists. With n categories in cells 0 to n - 1, the new one is
    // expected in cell n.
    const int imports = int(ListIconCategories("ICONS\\CATS", 1).size());  // the first free position
    ASSERT_LT(imports, CHOOSER_CELLS);
    int new_cell = -1, after_it = -1;
    device.AtIdleWaits({[&] { device.Click(IMPORT_X, CHOOSER_BUTTON_Y); },
                        [&] {
                            new_cell = ScreenTest::CountPixels(CellX(imports) - 30, CellY(imports) - 30, 60,
                                                               60, KEY_AREA_GREY);
                            after_it = ScreenTest::CountPixels(
                                CellX(imports + 1) - 30, CellY(imports + 1) - 30, 60, 60, KEY_AREA_GREY);
                            plat::PressKey("Escape");
                        }});
    EXPECT_EQ(ChooseIcon(-1, nullptr, nullptr, 0, nullptr, nullptr), 0);
    // Cleared here because TearDown leaves this hook alone.
    plat::SetOpenFilesHook({});
    EXPECT_EQ(ListIconCategories("ICONS\\CATS", 1).at(size_t(imports)).name, "IMPORTS");
    // The list shown after the import has the new category's cell.
    EXPECT_LT(new_cell, 3600);
    EXPECT_EQ(after_it, 3600);
}

// The BROWSE-ICONS function code opens the browser; Cancel ends it.
TEST_F(IconChooserTest, TheBrowseIconsFunctionOpensTheBrowser) {
    CDeviceScript device;
    bool opened = false;
    device.WhenWaiting([&] {
        // Sampled while the browser waits, since the flag is back to 0 once the call returns.
        opened = in_menu != 0;
        device.Click(CHOOSER_CANCEL_X, CHOOSER_BUTTON_Y);
    });
    fn_code = 17;
    ExecuteFunction(1);
    EXPECT_TRUE(opened);
    EXPECT_EQ(in_menu, 0);
}

TEST(ImportedIconsTest, DeleteImportedIconsDeletesEveryListedIconFileAndTheList) {
    // The list mixes line endings, a blank line, entries without a category and a last line
    // without an end, and all three names must still be found.
    ASSERT_TRUE(testsupport::WriteDataFile("ICONS\\CATS\\IMPORTS", "ZEBRA\tAnimals\r\n\r\nYAK\nOKAPI"));
    for (const char* name : {"ZEBRA", "YAK", "OKAPI", "CAT"})
        ASSERT_TRUE(testsupport::WriteDataFile(IconLibraryPath(name), "png"));
    // The result tells whether there was a list: 1 here, and 0 on the second call, when the file
    // is gone.
    EXPECT_EQ(DeleteImportedIcons(), 1);
    for (const char* name : {"ZEBRA", "YAK", "OKAPI"})
        EXPECT_FALSE(testsupport::DataFileExists(IconLibraryPath(name))) << name;
    EXPECT_TRUE(testsupport::DataFileExists(IconLibraryPath("CAT"))) << "an icon not listed stays";
    EXPECT_FALSE(testsupport::DataFileExists("ICONS\\CATS\\IMPORTS"));
    EXPECT_EQ(DeleteImportedIcons(), 0) << "no list, nothing to delete";
}

}  // namespace

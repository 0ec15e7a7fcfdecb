// Where memory images and notebook texts go and come from: the device's own file choosers when the PC file
// dialogs are off, the recent "MTI" and "Notebooks" folders and the recent file that "E-mail MTI" offers,
// the rows of the transfer menu, and the caution before an older image.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/fncodes.h"
#include "links/irlearn.h"
#include "links/mti_link.h"
#include "pctools/email.h"
#include "pctools/prefs.h"
#include "platform/filedialog.h"
#include "platform/hostfolders.h"
#include "platform/window_input.h"
#include "screen/filebrws.h"
#include "screen/menu.h"
#include "screen/overlay.h"
#include "screen/progress.h"
#include "screen/savefile.h"
#include "tests/links/mti_fixture.h"
#include "tests/support/browser_steps.h"
#include "tests/support/device_menus.h"
#include "tests/support/device_script.h"
#include "tests/support/prompt_script.h"

namespace {

using Steps = std::vector<std::function<void()>>;
using testsupport::CDeviceScript;

class MtiChooserTest : public MtiTest {
protected:
    void SetUp() override {
        for (int area : {ORV_AREA, SPELL_AREA, DICT_AREA, IR_AREA, PAGE_AREA, ACT_AREA})
            ClearArea(area);
        Store(ORV_AREA, "\x06", "saved on the device");
        folder = HostPath("Saved");
        std::filesystem::create_directories(folder);
        testsupport::AnswerPromptsFromScript(true);
    }
    void TearDown() override {
        testsupport::AnswerPromptsFromScript(false);
        plat::SetSaveFileHook({});
        plat::SetOpenFilesHook({});
        plat::SetRemovableMediaRoots({});
        doing_mti = 0;
    }
    // The device's own choosers in place of the PC dialogs.
    static void UseDeviceChoosers() {
        if (GetPreference(PREF_WINDOWS_FILE_PICKER)) TogglePreference(PREF_WINDOWS_FILE_PICKER);
    }

    CDeviceScript device;
    std::string folder;
};

// With the PC dialogs off: the folder menu offers the recent folder, the name is spelled, an existing file is
// replaced only after Yes; the image is then loaded back through the device's file browser, and "E-mail
// MTI" offers the file just saved.
TEST_F(MtiChooserTest, TheDeviceChoosersSaveIntoTheRecentFolderLoadBackAndOfferTheFileForEmail) {
    UseDeviceChoosers();
    ASSERT_TRUE(SetRecentFolder(RECENT_FOLDER_MTI, folder));
    prompt_answers = {"robin"};
    device.AtIdleWaits({CDeviceScript::PushStep(SAVE_FOLDER_USE_PRESET), CDeviceScript::PressStep("Return")});
    ASSERT_EQ(SaveMtiFile(1), 1);
    const std::string saved = folder + "/robin.mti";
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(prompts_asked.back(), "Spell name for MTI File, then select OK");
    EXPECT_EQ(GetRecentFile(IDM_EMAIL_MTI), saved);

    // The same name again: No asks for another name, Yes replaces.
    prompt_answers = {"robin", "robin"};
    device.AtIdleWaits({CDeviceScript::PushStep(SAVE_FOLDER_USE_PRESET), CDeviceScript::PressStep("Escape"),
                        CDeviceScript::PressStep("Return"), CDeviceScript::PressStep("Return")});
    EXPECT_EQ(SaveMtiFile(1), 1);
    EXPECT_EQ(prompt_answers.size(), 0u) << "the name was asked twice";

    ClearArea(ORV_AREA);
    device.AtIdleWaits({testsupport::PressBrowserEntry("robin.mti"), CDeviceScript::PressStep("Return")});
    EXPECT_EQ(LoadMtiFile(MTI_MODE_LOAD, 1), 1);
    char* text = nullptr;
    ASSERT_EQ(FetchDbRecord(ORV_AREA, "\x06", 1, &text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr),
              19);
    FreeBuffer(&text);

    plat::SOpenFilesRequest offered;
    plat::SetOpenFilesHook([&](const plat::SOpenFilesRequest& request, std::vector<std::string>*) {
        offered = request;
        return false;
    });
    ChooseFileToEmail(IDM_EMAIL_MTI);
    EXPECT_EQ(offered.start_folder, folder);
    EXPECT_EQ(offered.default_name, "robin.mti");
}

// The PC dialogs start in the recent "MTI" folder and remember the folder and the file; a file that cannot
// be made is told, and nothing becomes the recent file.
TEST_F(MtiChooserTest, ThePcDialogsStartInTheRecentFolderAndRememberTheSavedFile) {
    ASSERT_TRUE(SetRecentFolder(RECENT_FOLDER_MTI, folder));
    plat::SSaveFileRequest asked;
    std::string answer = folder + "/pc.mti";
    plat::SetSaveFileHook([&](const plat::SSaveFileRequest& request, std::string* path) {
        asked = request;
        *path = answer;
        return true;
    });
    device.AtIdleWaits({CDeviceScript::PressStep("Return")});
    ASSERT_EQ(SaveMtiFile(1), 1);
    EXPECT_EQ(asked.start_folder, folder);
    EXPECT_EQ(GetRecentFile(IDM_EMAIL_MTI), answer);

    answer = HostPath("no such folder/lost.mti");
    device.AtIdleWaits({CDeviceScript::PressStep("Return")});  // "Error opening file ..."
    EXPECT_EQ(SaveMtiFile(1), 0);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(GetRecentFile(IDM_EMAIL_MTI), folder + "/pc.mti");
    EXPECT_EQ(GetRecentFolder(RECENT_FOLDER_MTI), folder) << "a folder that does not exist is not kept";
}

// Without a recent folder the choice starts on a removable drive; with none mounted it waits under "Looking
// for Drive...": a key ends the choice of a memory image there, and goes on to the folder menu for others.
TEST_F(MtiChooserTest, WithoutARecentFolderTheChoiceStartsOnARemovableDriveOrWaitsForOne) {
    const std::string media = HostPath("media");
    std::filesystem::create_directories(media);
    plat::SetRemovableMediaRoots({{media}});
    bool waited = false;
    const auto wait_then_key = [&] {
        waited = progress_popup_active == 1;
        PushKeyEvent(0, 1);
    };
    device.AtIdleWaits({wait_then_key});
    std::string path;
    EXPECT_EQ(ChooseSaveFile(&path, ".mti", RECENT_FOLDER_MTI), 0);
    EXPECT_TRUE(waited);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    waited = false;
    device.AtIdleWaits({wait_then_key, CDeviceScript::PushStep(SAVE_FOLDER_CANCEL)});
    EXPECT_EQ(ChooseSaveFile(&path, ".txt", RECENT_FOLDER_NOTEBOOKS), 0);
    EXPECT_TRUE(waited);
    EXPECT_EQ(device.IdleStepsLeft(), 0u) << "the folder menu came after the key";

    std::filesystem::create_directories(media + "/STICK");
    prompt_answers = {"notes"};
    device.AtIdleWaits({CDeviceScript::PushStep(SAVE_FOLDER_USE_PRESET)});
    ASSERT_EQ(ChooseSaveFile(&path, ".txt", RECENT_FOLDER_NOTEBOOKS), 1);
    EXPECT_EQ(path, media + "/STICK/notes.txt");
    EXPECT_EQ(prompts_asked.back(), "Spell name for notebook, then select OK");
    EXPECT_EQ(GetRecentFolder(RECENT_FOLDER_NOTEBOOKS), media + "/STICK");

    // Browsing from the drive found for the choice stays on removable media.
    std::vector<std::string> places;
    device.AtIdleWaits({CDeviceScript::PushStep(SAVE_FOLDER_CHOOSE_DIFFERENT), [&] {
                            for (const FileEntry& entry : file_browser.Entries())
                                places.push_back(entry.name);
                            PushKeyEvent(BROWSER_CANCEL, 1);
                        }});
    EXPECT_EQ(ChooseSaveFile(&path, ".mti", RECENT_FOLDER_MTI), 0);
    ASSERT_EQ(places.size(), 1u);
    EXPECT_EQ(places[0].substr(0, 5), "STICK");
    EXPECT_EQ(file_browser.m_bRemovableOnly, 0) << "set around that one choice";
}

// The device's chooser offers the page's, the activity's or the infrared device's name to spell from.
TEST_F(MtiChooserTest, TheDeviceChooserProposesTheNameOfWhatIsSaved) {
    UseDeviceChoosers();
    ASSERT_TRUE(SetRecentFolder(RECENT_FOLDER_MTI, folder));
    Store(PAGE_AREA, std::string("\x40\x04\x00", 3), "\x07", nullptr, "FOOD");
    Store(IR_AREA, std::string{char(IR_DEVICE_KEY), 2}, std::string("TV\0", 3));
    const struct {
        const char* what;
        std::function<int()> save;
        const char* proposed;
    } cases[] = {
        {"a page",
         [] {
             return SavePagesMtiFile({{4}, {}, true}, "FOOD");
         },
         "FOOD"},
        {"an infrared device", [] { return SaveIrDevice(2); }, "TV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        prompt_answers = {c.proposed};
        device.AtIdleWaits(
            {CDeviceScript::PushStep(SAVE_FOLDER_USE_PRESET), CDeviceScript::PressStep("Return")});
        EXPECT_EQ(c.save(), 1);
        ASSERT_FALSE(prompts_started.empty());
        EXPECT_EQ(prompts_started.back(), c.proposed);
        EXPECT_TRUE(std::filesystem::exists(folder + "/" + c.proposed + ".mti"));
    }
}

// A notebook goes to a folder chosen on the device and comes back from the device's file browser.
TEST_F(MtiChooserTest, ANotebookTravelsThroughTheDeviceChoosers) {
    UseDeviceChoosers();
    ASSERT_TRUE(testsupport::WriteDataFile("Notebooks\\1\\diary.txt", "Dear diary\r\n"));
    ASSERT_TRUE(SetRecentFolder(RECENT_FOLDER_NOTEBOOKS, folder));
    prompt_answers = {"diary copy"};
    device.AtIdleWaits({CDeviceScript::PushStep(SAVE_FOLDER_USE_PRESET)});
    ASSERT_EQ(ExportNotebookText("diary"), 1);
    EXPECT_EQ(testsupport::ReadHostBytes(folder + "/diary copy.txt"), "Dear diary\r\n");
    EXPECT_EQ(GetRecentFile(IDM_EMAIL_MTI), folder + "/diary copy.txt");

    prompt_answers = {"back"};
    device.AtIdleWaits({testsupport::PressBrowserEntry("diary copy.txt")});
    ASSERT_EQ(ImportNotebookText(), 1);
    EXPECT_EQ(testsupport::ReadDataFile("Notebooks\\1\\back.txt"), "Dear diary\r\n");
    EXPECT_EQ(prompts_asked.back(), "Spell name for notebook, then select OK");
}

TEST_F(MtiChooserTest, AnOlderImageIsLoadedAfterTheCaution) {
    const std::string old =
        testsupport::HostFile("old.mti", "v349 1 CORVALE\r\n" + MtiRecord('d', "\x02to\x02tu"));
    plat::SetOpenFilesHook([&](const plat::SOpenFilesRequest&, std::vector<std::string>* paths) {
        *paths = {old};
        return true;
    });
    testsupport::ScriptAnswers({plat::IDOK});
    device.AtIdleWaits({CDeviceScript::PressStep("Return")});
    EXPECT_EQ(LoadMtiFile(MTI_MODE_LOAD, 1), 1);
    const std::vector<plat::SMessageBoxRequest> boxes = testsupport::GetShownBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "        ### CAUTION ###");
    EXPECT_EQ(boxes[0].text.rfind("CAUTION: MTI version mis-match.", 0), 0u);
}

// The rows of the transfer menu, by the method: the serial methods without the baud rate, the disk methods
// with "Delete MTI File"; "MTI Method" steps AUTO -> USB Disk -> SD Card and back.
class TransferMenuTest : public testsupport::DeviceMenuTest {};

struct SRow {
    int text;
    int key;
};

std::vector<SRow> MenuRows() {
    std::vector<SRow> rows;
    for (int row = 0; menutab && row < menuitems; ++row)
        rows.push_back({menutab->menu_ptr[row].label1, menutab->menu_ptr[row].key});
    return rows;
}

bool bHasRow(const std::vector<SRow>& rows, int text, int key) {
    for (const SRow& row : rows)
        if (row.text == text && row.key == key) return true;
    return false;
}

TEST_F(TransferMenuTest, TheRowsFollowTheMethod) {
    std::vector<SRow> serial, disk, sd, back;
    bool auto_shown = false;
    int method = -1;
    Run(FN_TRANSFER_MEMORY_MENU,
        {[&] {
             serial = MenuRows();
             method = testsupport::MenuRowTitled(TXT_MTI_METHOD);
             auto_shown = testsupport::bMenuRowShows(method, TXT[TXT_AUTO]);
             PushKeyEvent(method | testsupport::VALUE_UP, 1);
         },
         [&] {
             disk = MenuRows();
             EXPECT_TRUE(
                 testsupport::bMenuRowShows(testsupport::MenuRowTitled(TXT_MTI_METHOD), TXT[TXT_USB_DISK]));
             PushKeyEvent(testsupport::MenuRowTitled(TXT_MTI_METHOD) | testsupport::VALUE_UP, 1);
         },
         [&] {
             sd = MenuRows();
             EXPECT_TRUE(
                 testsupport::bMenuRowShows(testsupport::MenuRowTitled(TXT_MTI_METHOD), TXT[TXT_SD_CARD]));
             PushKeyEvent(testsupport::MenuRowTitled(TXT_MTI_METHOD) | testsupport::VALUE_DOWN, 1);
         },
         [&] { PushKeyEvent(testsupport::MenuRowTitled(TXT_MTI_METHOD) | testsupport::VALUE_DOWN, 1); },
         [&] {
             back = MenuRows();
             PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1);
         }});
    EXPECT_TRUE(auto_shown);
    EXPECT_EQ(serial.size(), 15u);
    EXPECT_EQ(disk.size(), 16u);
    EXPECT_EQ(sd.size(), 16u);
    EXPECT_EQ(back.size(), 15u);
    for (const auto* rows : {&serial, &disk}) {
        EXPECT_TRUE(bHasRow(*rows, TXT_SELECT_SAVE_DIRECTORY, 0x37));
        EXPECT_TRUE(bHasRow(*rows, TXT_CANCEL, 0x47));
        EXPECT_TRUE(bHasRow(*rows, TXT_OK, 0x48));
        EXPECT_FALSE(bHasRow(*rows, TXT_ARROW_DOWN, 0x16)) << "no MTI Baud Rate row";
    }
    EXPECT_FALSE(bHasRow(serial, TXT_DELETE_MTI_FILE, 0x27));
    EXPECT_TRUE(bHasRow(disk, TXT_DELETE_MTI_FILE, 0x27));
}

TEST_F(TransferMenuTest, DeleteMtiFileRemovesThePickedImageAfterYes) {
    const std::string folder = testsupport::GetDataFolder() + "/Images";
    std::filesystem::create_directories(folder);
    testsupport::WriteHostBytes(folder + "/old.mti", "v350 1 CORVALE\r\n");
    ASSERT_TRUE(SetRecentFolder(RECENT_FOLDER_MTI, folder));
    Run(FN_TRANSFER_MEMORY_MENU,
        {[&] { PushKeyEvent(testsupport::MenuRowTitled(TXT_MTI_METHOD) | testsupport::VALUE_UP, 1); },
         [&] { PushKeyEvent(FindMenuItemByLabel(TXT_DELETE_MTI_FILE), 1); },
         testsupport::PressBrowserEntry("old.mti"), CDeviceScript::PressStep("Return"),
         [&] { PushKeyEvent(testsupport::MenuRowTitled(TXT_MTI_METHOD) | testsupport::VALUE_DOWN, 1); },
         [&] { PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1); }});
    EXPECT_FALSE(std::filesystem::exists(folder + "/old.mti"));
}

// A load is never undone by the menu's Cancel: the settings the loaded area brought stay, also after a
// restart (they are not saved back over the loaded area).
TEST_F(TransferMenuTest, CancelAfterALoadKeepsTheLoadedSettings) {
    const int area = global_settings.Area;
    const std::string one_area = testsupport::GetDataFolder() + "/area.mti";
    const std::string device_image = testsupport::GetDataFolder() + "/device.mti";
    status.Volume.SetClamped(3);
    int error = 0;
    ASSERT_EQ(SaveMtiToHostFile(one_area, area, &error), 1);
    ASSERT_EQ(SaveMtiToHostFile(device_image, 0, &error), 1);
    auto press_row = [](int text) { return [text] { PushKeyEvent(FindMenuItemByLabel(text), 1); }; };
    const struct {
        const char* what;
        const std::string& image;
        Steps steps;
    } cases[] = {
        {"one user area",
         one_area,
         {press_row(TXT_LOAD_ONE_USER_AREA), CDeviceScript::PushStep(AREA_CHOICE_FIRST_AREA + area - 1),
          CDeviceScript::PressStep("Return"),  // erase before loading: Yes
          CDeviceScript::PressStep("Return"),  // "Memory Transfer Complete."
          press_row(TXT_CANCEL)}},
        {"entire device",
         device_image,
         {press_row(TXT_LOAD_ENTIRE_DEVICE_CONTENTS),
          CDeviceScript::PressStep("Return"),  // the device's vocabulary is kept first: Yes
          CDeviceScript::PressStep("Return"), press_row(TXT_CANCEL)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plat::SetOpenFilesHook([&c](const plat::SOpenFilesRequest&, std::vector<std::string>* chosen) {
            chosen->push_back(c.image);
            return true;
        });
        status.Volume.SetClamped(7);
        Run(FN_TRANSFER_MEMORY_MENU, c.steps);
        EXPECT_EQ(status.Volume, 3);
        Restart();
        EXPECT_EQ(status.Volume, 3);
    }
    plat::SetOpenFilesHook({});
}

}  // namespace

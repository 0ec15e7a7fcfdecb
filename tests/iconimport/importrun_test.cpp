// The import run as the user goes through it: pictures chosen in the Open dialog, each named on the
// "IMPORT ICON MENU" (or all imported without asking), saved and listed; the category step files them; a
// key shows the imported picture.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/io.h"
#include "pctools/imprtico.h"
#include "pctools/prefs.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/picture.h"
#include "runtime/keyqueue.h"
#include "screen/display.h"
#include "screen/filebrws.h"
#include "screen/icon.h"
#include "screen/keydraw.h"
#include "screen/menu.h"
#include "screen/vscene.h"
#include "tests/support/device_script.h"
#include "tests/support/pictures.h"
#include "tests/support/prompt_script.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::CDeviceScript;
using testsupport::DataFileExists;
using testsupport::ReadDataFile;

class ImportRunTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::AnswerPromptsFromScript(true);
        icon_import.FreeImages(1);
    }
    void TearDown() override {
        testsupport::AnswerPromptsFromScript(false);
        plat::SetOpenFilesHook({});
    }

    // Pictures written into the data folder and offered by the Open dialog in this order.
    static void OfferPictures(const std::vector<std::pair<std::string, std::string>>& pictures) {
        std::vector<std::string> paths;
        for (const auto& [name, bytes] : pictures) {
            EXPECT_TRUE(testsupport::WriteDataFile("PICS\\" + name, bytes));
            paths.push_back(testsupport::GetDataFolder() + "/PICS/" + name);
        }
        plat::SetOpenFilesHook(
            [paths](const plat::SOpenFilesRequest& request, std::vector<std::string>* chosen) {
                EXPECT_EQ(request.title, "Choose one or more image files to import");
                *chosen = paths;
                return true;
            });
    }

    static plat::CPicture SavedIcon(const char* name) {
        plat::CPicture icon;
        std::string error;
        EXPECT_TRUE(plat::DecodePicture(ReadDataFile(IconLibraryPath(name)), name, 0, 0, icon, &error))
            << error;
        return icon;
    }

    CDeviceScript device;
};

TEST_F(ImportRunTest, OnePictureIsNamedFromItsFileSavedAndFiledWithoutACategory) {
    OfferPictures({{"2010 trip.jpg", SolidJpeg(400, 300, 0x0000FF)}});
    device.AtIdleWaits({CDeviceScript::PushStep(NAMING_OK)});
    ImportIconsDialog();
    EXPECT_EQ(SavedIcon("I2010TRI").GetWidth(), 148);
    EXPECT_EQ(ReadDataFile(IMPORTS_TMP_LIST), "I2010TRI\r\n");
    EXPECT_EQ(GetImportedIconCount(), 1);

    device.AtIdleWaits({CDeviceScript::PressStep("Escape")});  // no category
    AssignImportedIconCategories();
    EXPECT_EQ(ReadDataFile("ICONS\\CATS\\IMPORTS"), "I2010TRI\t\r\n");
    EXPECT_FALSE(DataFileExists(IMPORTS_TMP_LIST));
    EXPECT_EQ(GetImportedIconCount(), 0);
}

TEST_F(ImportRunTest, ARenamedIconMustBeginWithALetter) {
    OfferPictures({{"cat.png", SolidJpeg(200, 100, 0x0000FF)}});
    prompt_answers = {"9lives", "tom"};
    device.AtIdleWaits({CDeviceScript::PushStep(NAMING_RENAME), CDeviceScript::PressStep("Return"),
                        CDeviceScript::PushStep(NAMING_OK)});
    ImportIconsDialog();
    EXPECT_EQ(prompts_asked.size(), 2u);
    EXPECT_TRUE(DataFileExists(IconLibraryPath("TOM")));
    EXPECT_FALSE(DataFileExists(IconLibraryPath("CAT")));
    EXPECT_EQ(ReadDataFile(IMPORTS_TMP_LIST), "TOM\r\n");
}

TEST_F(ImportRunTest, ImportAllTakesTheRotationToEveryPictureAndSkipsOnesThatCannotBeRead) {
    OfferPictures({{"dog1.jpg", SolidJpeg(400, 200, 0x0000FF)},
                   {"notes.emf", "not a picture at all"},
                   {"zork.jpg", SolidJpeg(400, 200, 0x00FF00)}});
    ASSERT_TRUE(testsupport::WriteDataFile(IconLibraryPath("DOG1"), "an icon of that name"));
    device.AtIdleWaits({CDeviceScript::PushStep(NAMING_ROTATE_LEFT),
                        CDeviceScript::PushStep(NAMING_IMPORT_ALL),
                        CDeviceScript::PressStep("Return"),    // "Rotation will be applied to all images!"
                        CDeviceScript::PressStep("Return")});  // "Error opening file notes.emf."
    ImportIconsDialog();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    for (const char* name : {"DOG2", "ZORK"}) {
        const plat::CPicture icon = SavedIcon(name);
        EXPECT_EQ(icon.GetArgb(20, 62) >> 24, 0u) << name << ": turned upright, the sides stay transparent";
        EXPECT_EQ(icon.GetArgb(74, 62) >> 24, 255u) << name;
    }
    EXPECT_FALSE(DataFileExists(IconLibraryPath("NOTES")));
    EXPECT_EQ(ReadDataFile(IMPORTS_TMP_LIST), "DOG2\r\nZORK\r\n");
}

// A picture that cannot be read is told once and left out: its naming screen never opens (a box from the
// preview's drawing came back at every redraw, until the stack ran out).
TEST_F(ImportRunTest, APictureThatCannotBeReadIsToldOnceAndLeftOut) {
    const std::string cut = SolidJpeg(400, 300, 0x0000FF);
    OfferPictures({{"cut.jpg", cut.substr(0, cut.size() / 2)}, {"qzv.jpg", cut}});
    device.AtIdleWaits({CDeviceScript::PressStep("Return"),  // "Error opening file cut.jpg."
                        CDeviceScript::PushStep(NAMING_OK)});
    ImportIconsDialog();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_FALSE(DataFileExists(IconLibraryPath("CUT")));
    EXPECT_EQ(ReadDataFile(IMPORTS_TMP_LIST), "QZV\r\n");
}

// The Open dialog offers the pictures the loader reads, Windows metafiles among them, and all files. What
// was typed or queued for the device while it was open is dropped with it.
TEST_F(ImportRunTest, TheOpenDialogOffersThePicturesTheLoaderReads) {
    std::vector<plat::SFileFilter> filters;
    plat::SetOpenFilesHook([&](const plat::SOpenFilesRequest& request, std::vector<std::string>*) {
        filters = request.filters;
        PostKey(0x23);
        PostPcChar('a');
        return false;
    });
    ImportIconsDialog();
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].description, "Image files");
    EXPECT_EQ(filters[0].pattern, "*.bmp *.emf *.gif *.ico *.jpg *.png *.tif *.tiff *.wmf");
    EXPECT_EQ(filters[1].description, "All Files");
    EXPECT_FALSE(bIsInputPending());
}

TEST_F(ImportRunTest, ACancelledDialogImportsNothing) {
    plat::SetOpenFilesHook([](const plat::SOpenFilesRequest&, std::vector<std::string>*) { return false; });
    ImportIconsDialog();
    EXPECT_EQ(GetImportedIconCount(), 0);
    EXPECT_FALSE(DataFileExists(IMPORTS_TMP_LIST));
}

// Without the Windows file picker the pictures are chosen in the device's file browser.
TEST_F(ImportRunTest, WithoutTheWindowsPickerTheDeviceFileBrowserChooses) {
    if (GetPreference(PREF_WINDOWS_FILE_PICKER)) TogglePreference(PREF_WINDOWS_FILE_PICKER);
    plat::SetOpenFilesHook([](const plat::SOpenFilesRequest&, std::vector<std::string>*) {
        ADD_FAILURE() << "the PC Open dialog";
        return false;
    });
    device.AtIdleWaits({CDeviceScript::PressStep("Escape")});
    ImportIconsDialog();
    EXPECT_EQ(file_browser.m_msg, "Choose one or more image files to import");
    EXPECT_EQ(file_browser.m_filter_text, "*.bmp;*.gif;*.ico;*.jpg;*.png;*.tif;*.tiff;*.emf;*.wmf;");
    EXPECT_EQ(GetImportedIconCount(), 0);
}

// A picture chosen elsewhere goes through the naming screen without its scene and import-all keys, then the
// category step.
TEST_F(ImportRunTest, APictureChosenElsewhereIsImportedUnderItsSuggestedName) {
    ASSERT_TRUE(testsupport::WriteDataFile("PICS\\IMG_0001.JPG", SolidJpeg(300, 200, 0x00FFFF)));
    device.AtIdleWaits({CDeviceScript::PushStep(NAMING_OK), CDeviceScript::PressStep("Escape")});
    EXPECT_EQ(ImportPictureAsIcon(testsupport::GetDataFolder() + "/PICS/IMG_0001.JPG", "Sunset"), 1);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_TRUE(DataFileExists(IconLibraryPath("SUNSET")));
    EXPECT_EQ(ReadDataFile("ICONS\\CATS\\IMPORTS"), "SUNSET\t\r\n");
}

// A step that notes how many rows the menu up has, then chooses one of them.
std::function<void()> NoteRowsThenChoose(std::vector<int>* rows, int item) {
    return [rows, item] {
        rows->push_back(menuitems);
        CDeviceScript::PushStep(item)();
    };
}

// A scene's options can make an icon of the same picture, and an icon's naming screen a scene; each offers
// the other without its own way back and without "Import all ...".
TEST_F(ImportRunTest, ScenesAndIconsAreImportedFromEachOthersOptions) {
    ASSERT_TRUE(testsupport::WriteDataFile("PICS\\lake.jpg", SolidJpeg(400, 300, 0xFF0000)));
    const std::string lake = testsupport::GetDataFolder() + "/PICS/lake.jpg";
    plat::SetOpenFilesHook([lake](const plat::SOpenFilesRequest&, std::vector<std::string>* chosen) {
        *chosen = {lake};
        return true;
    });
    std::vector<int> rows;
    device.AtIdleWaits({NoteRowsThenChoose(&rows, SCENE_OPTION_IMPORT_AS_ICON),
                        NoteRowsThenChoose(&rows, NAMING_OK),
                        CDeviceScript::PressStep("Escape"),  // the new icon's categories
                        NoteRowsThenChoose(&rows, SCENE_OPTION_OK)});
    char last[SCENE_NAME_LEN + 1] = "";
    EXPECT_EQ(ImportSceneImages(last), 1);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(rows, (std::vector<int>{SCENE_OPTION_SAME_FOR_ALL, NAMING_IMPORT_AS_SCENE,
                                      SCENE_OPTION_SAME_FOR_ALL}))
        << "one picture: no \"Import all\"; the icon's screen: no way back to the scene";
    EXPECT_STREQ(last, "LAKE");
    EXPECT_TRUE(DataFileExists("SCENES\\LAKE.HOC"));
    EXPECT_TRUE(DataFileExists(IconLibraryPath("LAKE")));

    OfferPictures({{"hill.jpg", SolidJpeg(400, 300, 0x00FF00)}});
    rows.clear();
    device.AtIdleWaits({NoteRowsThenChoose(&rows, NAMING_IMPORT_AS_SCENE),
                        NoteRowsThenChoose(&rows, SCENE_OPTION_OK),
                        NoteRowsThenChoose(&rows, NAMING_CANCEL)});
    ImportIconsDialog();
    EXPECT_EQ(rows, (std::vector<int>{NAMING_IMPORT_ALL, SCENE_OPTION_IMPORT_AS_ICON, NAMING_IMPORT_ALL}));
    EXPECT_TRUE(DataFileExists("SCENES\\HILL.HOC"));
    EXPECT_FALSE(DataFileExists(IconLibraryPath("HILL")));
}

// The scene import offers the picture kinds the program reads: the PC dialog all of them, the device's own
// file browser bitmaps.
TEST_F(ImportRunTest, TheSceneImportOffersThePicturesTheProgramReads) {
    std::string patterns;
    plat::SetOpenFilesHook([&](const plat::SOpenFilesRequest& request, std::vector<std::string>*) {
        if (!request.filters.empty()) patterns = request.filters[0].pattern;
        return false;
    });
    if (!GetPreference(PREF_WINDOWS_FILE_PICKER)) TogglePreference(PREF_WINDOWS_FILE_PICKER);
    EXPECT_EQ(ImportSceneImages(nullptr), 0);
    EXPECT_EQ(patterns, "*.bmp *.gif *.ico *.jpg *.png *.tif *.tiff");
    TogglePreference(PREF_WINDOWS_FILE_PICKER);
    device.AtIdleWaits({CDeviceScript::PressStep("Escape")});
    EXPECT_EQ(ImportSceneImages(nullptr), 0);
    EXPECT_EQ(file_browser.m_filter_text, "*.bmp;");
    TogglePreference(PREF_WINDOWS_FILE_PICKER);
}

// During the random-keys test no file dialog opens (nobody would close it) and nothing is imported.
TEST_F(ImportRunTest, ScenesAreNotImportedDuringTheRandomKeysTest) {
    plat::SetOpenFilesHook([](const plat::SOpenFilesRequest&, std::vector<std::string>*) {
        ADD_FAILURE() << "a file dialog during the random-keys test";
        return false;
    });
    test_mode = RANDOM_KEYS_TEST;
    const int stored = ImportSceneImages(nullptr);
    test_mode = 0;
    EXPECT_EQ(stored, 0);
}

TEST_F(ImportRunTest, AKeyShowsTheImportedPicture) {
    ASSERT_EQ(icon_import.LoadAndScaleBytes(SolidJpeg(148, 124, 0x0000FF), "red.jpg", ICON_IMPORT_SIZE_TYPE,
                                            1, nullptr),
              1);
    ASSERT_EQ(icon_import.SaveImportedIcon("REDDOT", nullptr), 1);
    icon_import.FreeImages(1);
    DrawIconImage(100, 200, "REDDOT", 0, 1, -1, nullptr, 0xFFFFFF);
    EXPECT_TRUE(bRed(0xFF000000u | SwapRedBlue(GetScreenSurface().GetPixelColor(137, 231))));
    DrawIconImage(100, 200, "NOSUCH", 0, 1, -1, nullptr, 0xFFFFFF);
    EXPECT_FALSE(bRed(0xFF000000u | SwapRedBlue(GetScreenSurface().GetPixelColor(137, 231))));
}

}  // namespace

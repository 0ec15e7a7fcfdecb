// Icon import: the import run and its naming screen, the device's "IMPORT ICON MENU".
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "access/touch.h"
#include "base/crt.h"
#include "base/io.h"
#include "base/txt.h"
#include "pctools/imprtico.h"
#include "pctools/prefs.h"
#include "platform/filedialog.h"
#include "platform/text.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/display.h"
#include "screen/filebrws.h"
#include "screen/fonts.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/progress.h"
#include "screen/prompt.h"
#include "screen/vscene.h"

namespace {

// The patterns offered by the device file browser (each ended by a NUL, the list by an empty one) and the
// PC Open dialog (its patterns apart by blanks): bitmaps, GIF, icons, JPEG, PNG, TIFF and the Windows
// metafiles.
constexpr const char BROWSE_PATTERNS[] = "*.bmp\0*.gif\0*.ico\0*.jpg\0*.png\0*.tif\0*.tiff\0*.emf\0*.wmf\0";
constexpr const char* DIALOG_PATTERNS = "*.bmp *.emf *.gif *.ico *.jpg *.png *.tif *.tiff *.wmf";

// Rows of the naming screen: all of them for several pictures, without "Import all ..." for one, and
// without "Import As Scene" too for a picture chosen elsewhere.
constexpr int ROWS_FOR_SEVERAL = NAMING_ITEMS;
constexpr int ROWS_FOR_ONE = NAMING_IMPORT_ALL;
constexpr int ROWS_FOR_OTHERS = NAMING_IMPORT_AS_SCENE;

constexpr int PREVIEW_Y_PX = 196;
constexpr int NAME_Y_PX = 166;

// Set by "Import all icons without asking about each one", cleared when a run begins.
int bDontAsk = 0;

struct SNamingScreen {
    std::string host;
    char name[ICON_IMPORT_NAME_LEN + 1] = "";
    int bKeepAspect = 1;
    int bPreviewLoaded = 0;
    int bCancelled = 0;
    int bOk = 0;
};
SNamingScreen naming;

std::string HostFileNameOf(const std::string& host) {
    const size_t slash = host.find_last_of('/');
    return slash == std::string::npos ? host : host.substr(slash + 1);
}

void TellFailure(const std::string& reason) {
    DeviceMessageBox(MSGBOX_OK, plat::Utf8ToCp1252(reason).substr(0, MAX_MSGBOX_LEN).c_str());
}

// "Error opening file %s." with the picture's file name.
void TellUnreadable(const std::string& host) {
    char message[MAX_MSGBOX_LEN + 1];
    std::snprintf(message, sizeof message, TXT[TXT_ERROR_OPENING_FILE],
                  plat::Utf8ToCp1252(HostFileNameOf(host)).c_str());
    DeviceMessageBox(MSGBOX_OK, message);
}

int PreviewX() {
    return 3 * screen_layout[1].key_width + 11;
}

// Loads and scales the picture for the preview; a picture that cannot be read is told once. Only the keys'
// actions load: a drawing never opens a box, as the box's own redraw would draw (and load) again.
bool LoadPreview() {
    int loaded = 0;
    {
        ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);  // "Please Wait..."
        loaded = icon_import.LoadAndScale(naming.host, ICON_IMPORT_SIZE_TYPE, naming.bKeepAspect, nullptr);
    }
    naming.bPreviewLoaded = loaded;
    if (!loaded) TellUnreadable(naming.host);
    return loaded;
}

// The name above the preview, the fitted picture on white in a frame.
void ShowPreview() {
    if (!naming.bPreviewLoaded) return;
    const int x = PreviewX();
    const plat::RECT name_rect{x, NAME_Y_PX, x + 300, PREVIEW_Y_PX - 6};
    FillScreenRect(name_rect.left, name_rect.top, name_rect.right, name_rect.bottom, 0xDDDDDD);
    DrawTextInRect(0xDDDDDD, 0x000000, 2, naming.name, &name_rect, plat::DT_SINGLELINE, -1);
    DrawKeyFrame(x, PREVIEW_Y_PX, 156, 132);
    DrawWithScreenDC(nullptr, plat::RECT{x + 4, PREVIEW_Y_PX + 4, x + 152, PREVIEW_Y_PX + 128},
                     [&](plat::CDeviceContext& dc) {
                         FillScreenRect(x + 4, PREVIEW_Y_PX + 4, x + 151, PREVIEW_Y_PX + 127, 0xFFFFFF, &dc);
                         icon_import.GetImportedIcon().DrawOnto(*dc.GetSurface(), x + 4, PREVIEW_Y_PX + 4,
                                                                148, 124);
                     });
}

// Loads the preview again after a change; a picture that can no longer be read ends the screen as cancelled.
void ReloadPreview() {
    if (!LoadPreview()) {
        naming.bCancelled = 1;
        in_menu = 0;
        return;
    }
    RedrawMenu(1);
}

void OnRotateLeft(int action, int) {
    if (action == MENU_DRAW) return;
    icon_import.Rotate(IMG_ROTATE_270);
    ReloadPreview();
}

void OnRotateRight(int action, int) {
    if (action == MENU_DRAW) return;
    icon_import.Rotate(IMG_ROTATE_90);
    ReloadPreview();
}

void OnRenameIcon(int action, int) {
    if (action == MENU_DRAW) {
        ShowPreview();
        return;
    }
    for (;;) {
        char text[ICON_IMPORT_NAME_LEN + 1];
        std::snprintf(text, sizeof text, "%s", naming.name);
        int length = 0;
        // "Spell name for imported icon, then select OK"
        const int spelled = PromptForText(ICON_IMPORT_NAME_LEN, text, &length, FN_PROMPT_OK,
                                          TXT[TXT_SPELL_NAME_FOR_IMPORTED]);
        RedrawMenu(1);
        if (!spelled) return;
        StrUpper(text);
        UnaccentVowel(uint8_t(text[0]), &text[0]);
        if (bValidIconName(text)) {
            std::snprintf(naming.name, sizeof naming.name, "%s", text);
            break;
        }
    }
    ReloadPreview();
}

void OnKeepAspect(int action, int key) {
    if (action != MENU_DRAW) {
        const int bKeep = action == MENU_SELECT ? 1 : 0;
        if (bKeep != naming.bKeepAspect) {
            naming.bKeepAspect = bKeep;
            ReloadPreview();
        }
        return;
    }
    DrawKeyValue(key, TXT[naming.bKeepAspect ? TXT_YES : TXT_NO]);
}

void OnCancel(int action, int) {
    if (action == MENU_DRAW) return;
    naming.bCancelled = 1;
    in_menu = 0;
}

void OnOk(int action, int) {
    if (action == MENU_DRAW) return;
    if (!naming.name[0]) {
        DeviceMessageBoxById(MSGBOX_OK, TXT_YOU_MUST_ENTER_AN);  // "You must enter an icon name!"
        return;
    }
    naming.bOk = 1;
    in_menu = 0;
}

void OnImportAsScene(int action, int) {
    if (action == MENU_DRAW) return;
    {
        MenuStateSaver saver;
        saver.Save(1);
        ImportSceneImage(naming.host, icon_import.GetRotation());
        saver.Restore();
    }
    ReloadPreview();
}

void OnImportAll(int action, int) {
    if (action == MENU_DRAW) return;
    // "Rotation will be applied to all images!"
    if (icon_import.bRotated() &&
        DeviceMessageBoxById(MSGBOX_OK_CANCEL, TXT_ROTATION_WILL_BE_APPLIED) != MSGBOX_RESULT_OK)
        return;
    bDontAsk = 1;
    naming.bOk = 1;
    in_menu = 0;
}

const MenuItem naming_rows[] = {
    {OnRotateLeft, -1, 1, 0x20, 9, TXT_ROTATE_LEFT, 0, 0, 0, 0, 0},       // "Rotate Left"
    {OnRotateRight, -1, 1, 0x30, 9, TXT_ROTATE_RIGHT, 0, 0, 0, 0, 0},     // "Rotate Right"
    {OnRenameIcon, -1, 1, 0x33, 9, TXT_RENAME_ICON_1405, 0, 0, 0, 0, 0},  // "Rename Icon"
    {OnKeepAspect, TXT_MAINTAIN_ASPECT_RATIO, 2, 0x43, SM_MENU_KEY, TXT_NO, TXT_YES, 0, 0, 0,
     0},  // "Maintain Aspect Ratio"
    {OnCancel, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnOk, -1, 1, 0x48, 9, TXT_OK, 0, 0, 0, 0, 0},
    {OnImportAsScene, -1, 1, 0x10, 9, TXT_IMPORT_AS_SCENE, 0, 0, 0, 0, 0},  // "Import As Scene"
    {OnImportAll, -1, 1, 0x40, 9, TXT_IMPORT_ALL_ICONS_WITHOUT, 0, 0, 0, 0,
     0},  // "Import all icons without\nasking ..."
};
static_assert(std::size(naming_rows) == NAMING_ITEMS);
const MenuHeader naming_menu{MENU_ID_ICON_NAMING, naming_rows};

// Saves the icon held under its name; a failure is told.
int SaveIcon(const char* name) {
    std::string error;
    if (icon_import.SaveImportedIcon(name, &error)) return 1;
    TellFailure(error);
    return 0;
}

// The naming screen for one picture; 1 when its icon was saved.
int NameAndImport(const std::string& host, const std::string& name, int rows) {
    if (!ZEPH_ASSERT(bDontAsk == 0 && "bDontAsk == FALSE")) return 0;
    naming = SNamingScreen();
    naming.host = host;
    std::snprintf(naming.name, sizeof naming.name, "%s", name.c_str());
    if (!LoadPreview()) return 0;  // a picture that cannot be read is left out
    RunMenu(&naming_menu, rows, TXT[TXT_IMPORT_ICON_MENU], 0, 1, 0);  // "IMPORT ICON MENU"
    if (!naming.bOk) return 0;
    return SaveIcon(naming.name);
}

int ImportWithoutAsking(const std::string& host, const std::string& name) {
    if (name.empty()) {
        TellFailure(HostFileNameOf(host) + " has no letters or digits in its name to make an icon name from");
        return 0;
    }
    if (!icon_import.LoadAndScale(host, ICON_IMPORT_SIZE_TYPE, 1, nullptr)) {
        TellUnreadable(host);
        return 0;
    }
    return SaveIcon(name.c_str());
}

// The pictures the user chooses (host paths), in the PC Open dialog or the device file browser.
std::vector<std::string> ChoosePictures() {
    const std::string start = GetRecentFolder(RECENT_FOLDER_GRAPHICS);
    std::vector<std::string> files;
    if (GetPreference(PREF_WINDOWS_FILE_PICKER)) {
        plat::SOpenFilesRequest request;
        request.title = TXT[TXT_CHOOSE_ONE_OR_MORE];  // "Choose one or more image files to import"
        request.filters = {{TXT[TXT_IMAGE_FILES], DIALOG_PATTERNS}, {TXT[TXT_ALL_FILES], "*"}};
        request.start_folder = start;
        // A key repeating or a touch held when the dialog opened would go on under it; what arrived for
        // the device while it was open is not the device's.
        StopKeyTimer();
        CancelTouch();
        if (!plat::AskOpenFileNames(request, &files)) files.clear();
        FlushKeyQueue();
        ClearPcChars();
        return files;
    }
    std::string folder = start;
    if (!file_browser.Browse(folder, start.empty() ? PLACE_MY_COMPUTER : PLACE_PATH, BROWSE_PATTERNS,
                             TXT[TXT_CHOOSE_ONE_OR_MORE], 0, 1, 0, 1))
        return files;
    std::string file;
    while (file_browser.GetNextFile(&file))
        files.push_back(folder + "/" + file);
    return files;
}

}  // namespace

void ImportIconsDialog() {
    if (test_mode == RANDOM_KEYS_TEST) return;
    ResetImportedIconCount();
    bDontAsk = 0;
    const std::vector<std::string> files = ChoosePictures();
    if (files.empty()) return;
    const size_t slash = files.back().find_last_of('/');
    if (slash != std::string::npos) SetRecentFolder(RECENT_FOLDER_GRAPHICS, files.back().substr(0, slash));
    std::unique_ptr<ProgressPopup> busy;
    for (const std::string& host : files) {
        const std::string name = MakeFreeIconName(MakeBaseIconName(host));
        if (bDontAsk) {
            if (!busy) busy = std::make_unique<ProgressPopup>(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
            ImportWithoutAsking(host, name);
        } else {
            NameAndImport(host, name, files.size() > 1 ? ROWS_FOR_SEVERAL : ROWS_FOR_ONE);
        }
        icon_import.FreeImages(0);  // the rotation stays for the next picture
    }
    busy.reset();
    icon_import.FreeImages(1);
}

int ImportPictureAsIcon(const std::string& host, const char* suggestedName) {
    ResetImportedIconCount();
    bDontAsk = 0;
    const std::string base = MakeBaseIconName(suggestedName && suggestedName[0] ? suggestedName : host);
    const int saved = NameAndImport(host, MakeFreeIconName(base), ROWS_FOR_OTHERS);
    if (saved) AssignImportedIconCategories();
    icon_import.FreeImages(1);
    return saved;
}

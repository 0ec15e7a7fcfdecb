// The page editor and the scene set-up of a page.
#include "screen/pageedit.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/io.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/activityeditor.h"
#include "screen/colorpicker.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/iconchooser.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "screen/prompt.h"
#include "screen/store.h"
#include "screen/vscene.h"
#include "speech/Digspch.h"
#include "speech/speech.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"
#include "vocab/tutor.h"

namespace {

// The longest message the editor takes. OnSpellMessage allocates one character more, for the
// terminating zero.
constexpr int MESSAGE_LEN = DB_MAX_MESSAGE - 1;
constexpr int PROMPT_LEN = 250;
constexpr int MAX_SCENE_PICS = 2000;
constexpr int TRANSPARENCY_STEP = 5;
// The bits above the 24-bit colour that OnClearKey carries over when it whitens a key. The topmost
// bit is not in the mask, so clearing a key drops it.
constexpr uint32_t COLOUR_FLAG_BITS = 0x7F000000u;
// The mini page picture of the scene menu.
constexpr int SIZE_BOX_FONT = 2;
// The inside of the mini page. DrawMiniPage puts its frame 4 pixels further out on each side, so
// the picture must stay within this width and height.
constexpr int SCENE_MINI_X = 455;
constexpr int SCENE_MINI_Y = 166;
constexpr int SCENE_MINI_WIDTH = 266;
constexpr int SCENE_MINI_HEIGHT = 151;
// The status keys of the Hide/Show mode.
constexpr int HIDE_ALL_STATUS_KEY = STATUS_KEY_CODE;
// Both codes come back from WaitForGridKey just like grid locations, so EditHiddenKeys has to test
// for them before it treats a result as a key.
constexpr int SHOW_ALL_STATUS_KEY = STATUS_KEY_CODE + 1;

// One key of the page as the editor holds it.
struct SPageKeyEdit {
    std::string message;
    char icon[DB_ICON_NAME_LEN + 1] = "";
    char label[DB_LABEL_LEN + 1] = "";
    // DB_NO_COLOR means that no colour was chosen; OnChangeColour starts its picker from white in
    // that case.
    int colour = DB_NO_COLOR;
    int recording = 0;
    int font = 0;
    int masked = 0;

    // Decides whether StoreEditedPageKey has anything to write. The font and the masked flag are
    // left out, so a difference in those two alone does not cause a store.
    bool operator==(const SPageKeyEdit& other) const {
        return message == other.message && std::strcmp(icon, other.icon) == 0 &&
               std::strcmp(label, other.label) == 0 && colour == other.colour && recording == other.recording;
    }
};

int edit_page = 0;
// The location of the loaded key, with the row in the high four bits and the column in the low
// four. While it is -1 no key is loaded and StoreEditedPageKey does nothing.
int edit_key = -1;
// The working copy the menu handlers change. Nothing here reaches the database until
// StoreEditedPageKey compares it with the copy below and writes it.
SPageKeyEdit edit;
SPageKeyEdit stored;         // the key as it was loaded
int page_edit_recorded = 0;  // 1: the key speaks a recording; its message is the text to display
int page_new_recording = 0;  // a recording was made or imported into the key's single-key recording

// The recording name of a key of the page being edited (kind 'P').
struct SKeyCodes {
    char bytes[3];
};
// Builds the name from the low page byte, the high page byte and the location. It depends on
// edit_page, so that must already be the right page.
SKeyCodes RecordingCodes(int location) {
    return {{char(PageLo(edit_page)), char(PageHi(edit_page)), char(location)}};
}

// Reads a key into a fresh value. A negative length from ReadPageKey yields a key with all default
// values, while a length of 0 keeps the icon, label and colour that were read and just leaves the
// message empty.
SPageKeyEdit ReadPageEditKey(int page, int location) {
    SPageKeyEdit key;
    char* message = nullptr;
    const int length = ReadPageKey(page, location, &message, key.icon, key.label, &key.recording, &key.colour,
                                   &key.font, &key.masked);
    // The message is taken by its length, not up to a terminator.
    if (length > 0) key.message.assign(message, size_t(length));
    // The buffer is released whatever the length was, because the text has been copied into the
    // string by now.
    if (message) FreeBuffer(&message);
    if (length < 0) key = SPageKeyEdit{};
    return key;
}

// Makes a key the edited one. Both copies start out equal, so any later difference is a change by
// the user, and the type of message follows from whether the key has a recording. Unstored changes
// to the key loaded before are lost, so callers store first.
void LoadPageEditKey(int location) {
    edit_key = location;
    edit = stored = ReadPageEditKey(edit_page, location);
    page_edit_recorded = edit.recording ? 1 : 0;
    page_new_recording = 0;
}

// Writes a key to a location of the edited page. A failure is reported to the user here, so
// callers need only pass the result on.
int StoreInto(int location, const SPageKeyEdit& key) {
    const int result = WritePageKey(edit_page, location, key.message.data(), int(key.message.size()),
                                    key.icon, key.label, key.recording, key.colour, key.font, key.masked);
    if (result != DB_OK)
        DeviceMessageBox(MSGBOX_OK,
                         TXT[TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS]);  // "Not enough memory to store this item"
    return result;
}

// The page record read and written back as it stands, which clears the page's masked state.
void RewritePageRecord(int page) {
    int locations = 0;
    char name[PAGE_NAME_LEN + 1] = "";
    // A page without a record is left without one.
    if (ReadPageRecord(page, &locations, name, nullptr)) WritePageRecord(page, locations, name, nullptr);
}

// Cuts text that is too long and always terminates the result. The two buffers must not overlap.
void CopyText(char* into, size_t size, const char* text) {
    std::snprintf(into, size, "%s", text);
}

// A key of the page's grid chosen by the user, or -1 for the text area or Esc (or when the device stops).
int WaitForGridKey(const char* prompt, const char* prompt2, int bShowHidden) {
    // Both objects last for the wait and end when the function returns, the choosing view first,
    // since it was created last.
    const CGridPickScope pick(page_locations);
    const CKeyChoosingView view(bShowHidden);
    ShowPrompt(prompt, prompt2);
    const int key = WaitForPageGridKey();
    return key == TEXT_AREA_KEY ? -1 : key;
}

const char* KeyTitle() {
    // The buffer is shared by all calls, so the returned text holds until the next one. Rows and
    // columns are shown counting from 1: key 0x23 reads as Row 3 Column 4.
    static char title[MAX_MENU_MSG + 1];
    std::snprintf(title, sizeof title, "%s PAGE: Row %d Column %d", page_names[edit_page],
                  (edit_key >> 4) + 1, (edit_key & 15) + 1);
    return title;
}

// ---- The scene menu ----

struct SSceneMenu {
    int bChanged = 0;
    // Stays 0 unless the OK row was chosen, so any other end of the menu makes RunSceneMenu put
    // the stored scene back.
    int bOk = 0;
};
SSceneMenu scene_menu;

// Draws the frame and a white box, then either a notice or the scene at a third of its size on the
// page. The box is cleared first so that nothing of an earlier, larger picture is left around a
// smaller one.
void DrawMiniPage() {
    DrawKeyFrame(SCENE_MINI_X - 4, SCENE_MINI_Y - 4, SCENE_MINI_WIDTH + 8, SCENE_MINI_HEIGHT + 8);
    FillScreenRect(SCENE_MINI_X, SCENE_MINI_Y, SCENE_MINI_X + SCENE_MINI_WIDTH - 1,
                   SCENE_MINI_Y + SCENE_MINI_HEIGHT - 1, 0xFFFFFF);
    // A scene counts as present when it is active and also has a name; the size row, the block
    // test and the storing code use the same condition.
    if (!visual_scene.bIsActive() || !visual_scene.GetName()[0]) {
        const plat::RECT rect{SCENE_MINI_X, SCENE_MINI_Y, SCENE_MINI_X + SCENE_MINI_WIDTH,
                              SCENE_MINI_Y + SCENE_MINI_HEIGHT};
        DrawTextInRect(0xFFFFFF, 0x000000, 6, TXT[TXT_NO_SCENE_DEFINED], &rect,
                       plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE, -1);  // "No Scene Defined"
        return;
    }
    const SKeyGeometry& cell = screen_layout[page_locations];
    // Multiplying before dividing keeps the rounding small. With keys 100 pixels wide, column 2
    // starts at 200 / 3 = 66, whereas dividing first would give 2 * 33 = 66 and column 3 would
    // give 99 instead of 100.
    const int x = visual_scene.GetFirstColumn() * cell.key_width / 3;
    const int y = visual_scene.GetFirstRow() * cell.key_height / 3;
    const int width = (visual_scene.GetLastColumn() - visual_scene.GetFirstColumn() + 1) * cell.key_width / 3;
    const int height = (visual_scene.GetLastRow() - visual_scene.GetFirstRow() + 1) * cell.key_height / 3;
    // The size is cut to what is left of the box to the right of and below the start. With x at
    // 200, 266 - 200 = 66 pixels of width remain, however wide the block is.
    visual_scene.Draw(SCENE_MINI_X + x, SCENE_MINI_Y + y, std::min(width, SCENE_MINI_WIDTH - x),
                      std::min(height, SCENE_MINI_HEIGHT - y), nullptr, nullptr);
}

// The mini page is drawn here as well as by OnSceneSize, because simple_scene_rows shares these
// handlers but has no size row to draw it.
void RefreshSceneMenu() {
    RedrawMenu(1);
    DrawMiniPage();
}

// A scene picture made the page's scene; a page without one gets it over the whole grid.
void UseScenePicture(const char* name) {
    // Transparency and block are read before Reset, since they belong to the scene being replaced
    // and are given to the new picture.
    const bool was_active = visual_scene.bIsActive() && visual_scene.GetName()[0];
    const int transparency = was_active ? visual_scene.GetTransparency() : 0;
    const int first_row = visual_scene.GetFirstRow(), first_column = visual_scene.GetFirstColumn();
    const int last_row = visual_scene.GetLastRow(), last_column = visual_scene.GetLastColumn();
    visual_scene.Reset();
    visual_scene.SetName(name);
    visual_scene.SetActive(1);
    visual_scene.SetTransparency(transparency);
    int rows = 0, columns = 0;
    // Gives the block for a page that had no scene: a grid of 5 rows and 9 columns is covered from
    // 0, 0 to 4, 8, both ends included.
    GetKeyGrid(page_locations, &rows, &columns);
    if (was_active)
        visual_scene.SetBlock(first_row, first_column, last_row, last_column);
    else
        visual_scene.SetBlock(0, 0, rows - 1, columns - 1);
    visual_scene.LoadFromFile(BuildSceneImagePath(name).c_str(), 1);
    scene_menu.bChanged = 1;
}

// ---- The scene picture chooser: 34 names a screen; a chosen name is previewed, OK takes it ----

constexpr int PICTURE_CELLS = 34;  // rows 0-3; the preview box takes the last two cells of row 3
// The state of one run of the chooser. The first name on screen is always a multiple of
// PICTURE_CELLS, and the selection is an index into the whole list, with -1 for none, so it
// survives paging.
struct SPictureChooser {
    std::vector<std::string> names;
    int first = 0;
    int selected = -1;
    int bOk = 0;
};
SPictureChooser pictures;

// The frame and the empty box are drawn even without a selection, which wipes the preview of a
// picture that was deleted. The picture is drawn through a scene object of its own, so the page's
// scene is not touched.
void DrawPicturePreview() {
    DrawKeyFrame(628, 422, 169, 99);
    FillScreenRect(632, 426, 792, 516, 0xFFFFFF);
    if (pictures.selected < 0) return;
    CVisualScene preview;
    preview.Draw(632, 426, 160, 90, pictures.names[size_t(pictures.selected)].c_str(), nullptr);
}

void OnPictureCell(int action, int key) {
    // Nine names fill a row. On the second screen, where the first name is 34, key 0x21 stands for
    // 34 + 2 * 9 + 1 = 53.
    const int index = pictures.first + (key >> 4) * 9 + (key & 15);
    // The menu items stay the same while the user pages, so cells beyond the end of a short last
    // screen still get calls. With 40 names the second screen uses 6 cells and the others draw
    // nothing and ignore a press.
    if (index >= int(pictures.names.size())) return;
    if (action != MENU_DRAW) {
        pictures.selected = index;
        RedrawMenu(1);
        DrawPicturePreview();
        return;
    }
    DrawKeyText(key, 1, pictures.names[size_t(index)].c_str(), 1,
                index == pictures.selected ? 0x80FFFF00u : 0xFFFFFF, 0);
}

// Serves both paging rows and tells them apart by column: 0x41 goes forward, 0x40 back. Both
// directions wrap around.
void OnPicturePage(int action, int key) {
    if (action == MENU_DRAW) return;
    const int count = int(pictures.names.size());
    if ((key & 15) == 1) {
        // With 80 names the screens start at 0, 34 and 68; 68 + 34 is past the end, so the next
        // one is 0 again.
        pictures.first = pictures.first + PICTURE_CELLS < count ? pictures.first + PICTURE_CELLS : 0;
    } else {
        // Going back from the first screen lands on the start of the last one. Using the index of
        // the last name matters for full screens: 68 names give 67 / 34 * 34 = 34, where 68 would
        // give an empty screen.
        pictures.first = pictures.first > 0 ? pictures.first - PICTURE_CELLS
                                            : std::max(count - 1, 0) / PICTURE_CELLS * PICTURE_CELLS;
    }
    RedrawMenu(1);
    DrawPicturePreview();
}

// Deletes the selected picture's files; the scene in use is reset when it showed that picture.
void OnDeletePicture(int action, int) {
    if (action == MENU_DRAW) return;
    if (pictures.selected < 0) {
        ErrorBeep(0);
        return;
    }
    // This has to be a copy, because the erase below destroys the list entry while the name is
    // still needed for the comparison.
    const std::string name = pictures.names[size_t(pictures.selected)];
    if (!DeleteScene(name.c_str())) ErrorBeep(0);
    if (std::strcmp(visual_scene.GetName(), name.c_str()) == 0) {
        visual_scene.Reset();
        scene_menu.bChanged = 1;
    }
    pictures.names.erase(pictures.names.begin() + pictures.selected);
    pictures.selected = -1;
    // Deleting the only name on the last screen would leave that screen empty. With 35 names and
    // the screen at 34, the delete leaves 34 names, so the chooser returns to the start.
    if (pictures.first >= int(pictures.names.size())) pictures.first = 0;
    RedrawMenu(1);
    DrawPicturePreview();
}

void OnImportPicture(int action, int) {
    if (action == MENU_DRAW) return;
    StopKeyTimer();
    char name[SCENE_NAME_LEN + 1] = "";
    if (ImportSceneImages(name) > 0) {
        // The list is widened to the limit so that ListScenePictures has room to write, then cut
        // to the number it returns.
        pictures.names.resize(MAX_SCENE_PICS);
        pictures.names.resize(size_t(ListScenePictures(pictures.names.data(), MAX_SCENE_PICS)));
        const auto found = std::find(pictures.names.begin(), pictures.names.end(), std::string(name));
        pictures.selected = found == pictures.names.end() ? -1 : int(found - pictures.names.begin());
        // Turns to the screen that holds the new picture: index 70 gives 70 / 34 * 34 = 68.
        if (pictures.selected >= 0) pictures.first = pictures.selected / PICTURE_CELLS * PICTURE_CELLS;
    }
    RedrawMenu(1);
    DrawPicturePreview();
}

void OnPictureDone(int action, int key) {
    if (action == MENU_DRAW) return;
    // Cancel and OK share this handler, and the key position says which was pressed. OK without a
    // selection beeps and leaves the menu open.
    pictures.bOk = key == 0x48;
    if (pictures.bOk && pictures.selected < 0) {
        ErrorBeep(0);
        return;
    }
    in_menu = 0;
}

const MenuItem picture_command_rows[] = {
    {OnPictureDone, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnPictureDone, -1, 1, 0x48, 9, TXT_OK, 0, 0, 0, 0, 0},
    {OnPicturePage, -1, 1, 0x40, 9, TXT_PREVIOUS_ITEMS, 0, 0, 0, 0, 0},  // "Previous\nItems"
    {OnPicturePage, -1, 1, 0x41, 9, TXT_MORE_ITEMS, 0, 0, 0, 0, 0},      // "More\nItems"
    {OnDeletePicture, -1, 1, 0x43, 9, TXT_DELETE_THIS_PICTURE_FROM, 0, 0, 0, 0,
     0},  // "Delete This Picture\nFrom Device"
    {OnImportPicture, -1, 1, 0x44, 9, TXT_IMPORT_A_NEW_PICTURE, 0, 0, 0, 0, 0},  // "Import a new picture"
};
// The name cells are appended straight after these rows, so the constant for the first cell must
// equal their number. Adding or removing a row here means changing the constant too.
static_assert(std::size(picture_command_rows) == SCENE_PICTURE_FIRST_CELL);

// Builds the command rows followed by one cell for each name, up to a full screen. Cell 10 becomes
// row 1, column 1, which is key 0x11.
std::vector<MenuItem> PictureChooserItems() {
    std::vector<MenuItem> items(std::begin(picture_command_rows), std::end(picture_command_rows));
    const int cells = std::min(int(pictures.names.size()), PICTURE_CELLS);
    for (int i = 0; i < cells; ++i)
        items.push_back({OnPictureCell, -1, 1, uint8_t((i / 9) << 4 | i % 9), 1, 0, 0, 0, 0, 0, 0});
    return items;
}

// The picture chooser; the chosen name, "" when cancelled.
std::string ChooseScenePicture() {
    pictures = SPictureChooser{};
    pictures.names.resize(MAX_SCENE_PICS);
    pictures.names.resize(size_t(ListScenePictures(pictures.names.data(), MAX_SCENE_PICS)));
    if (pictures.names.empty()) {
        ErrorBeep(0);
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_NO_SCENE_PICTURES_AVAILABLE]);  // "No scene pictures available!"
        return "";
    }
    // The menu header points into this vector, so it must stay alive and unchanged until RunMenu
    // returns.
    const std::vector<MenuItem> items = PictureChooserItems();
    const MenuHeader menu{MENU_ID_PICTURES, items.data()};
    DrawPicturePreview();
    RunMenu(&menu, int(items.size()), TXT[TXT_CHOOSE_A_PICTURE_FOR], 0, 1,
            0);  // "Choose a picture for the scene..."
    return pictures.bOk ? pictures.names[size_t(pictures.selected)] : "";
}

void OnChooseScene(int action, int) {
    if (action == MENU_DRAW) return;
    const std::string chosen = ChooseScenePicture();
    // An empty name means the chooser was cancelled, and the scene stays as it is. The menu is
    // drawn again in both cases because the chooser used the same screen.
    if (!chosen.empty()) UseScenePicture(chosen.c_str());
    RefreshSceneMenu();
}

// Clears only the scene in memory. Its record stays in the database until StoreSceneRecord runs,
// which is what lets Cancel bring the scene back.
void OnRemoveScene(int action, int) {
    if (action == MENU_DRAW) return;
    visual_scene.Reset();
    scene_menu.bChanged = 1;
    RefreshSceneMenu();
}

// MENU_SELECT raises the value and any other press lowers it. The handler then goes on to draw the
// number, so a press and a plain draw end the same way.
void OnTransparency(int action, int key) {
    if (action != MENU_DRAW) {
        int value = visual_scene.GetTransparency();
        value += action == MENU_SELECT ? TRANSPARENCY_STEP : -TRANSPARENCY_STEP;
        // Keeps the value between 0 and 100 and pulls odd values to the ends: 93 + 5 = 98 becomes
        // 100, and 0 - 5 becomes 0.
        if (value >= 96) value = 100;
        if (value < 5) value = 0;
        visual_scene.SetTransparency(value);
        scene_menu.bChanged = 1;
        DrawMiniPage();
    }
    char text[8];
    std::snprintf(text, sizeof text, "%d%%", visual_scene.GetTransparency());
    DrawKeyValue(key, text);
}

// The value box beside "Change the size": the block of cells the scene covers and its size in pixels.
constexpr plat::RECT SIZE_BOX{95, 333, 266, 412};

void DrawSceneSizeBox() {
    FillScreenRect(SIZE_BOX.left, SIZE_BOX.top, SIZE_BOX.right - 1, SIZE_BOX.bottom - 1, MESSAGE_BOX_YELLOW);
    DrawTextInRect(MESSAGE_BOX_YELLOW, plat::BLACK, SIZE_BOX_FONT, SceneSizeText().c_str(), &SIZE_BOX,
                   plat::DT_CENTER | plat::DT_WORDBREAK | plat::DT_VCENTER | plat::DT_TRANSPARENT_BACKGROUND,
                   -1);
}

// Its drawing draws the mini page too, on the cleared menu area.
void OnSceneSize(int action, int) {
    if (action == MENU_DRAW) {
        DrawMiniPage();
        if (visual_scene.bIsActive() && visual_scene.GetName()[0]) DrawSceneSizeBox();
        return;
    }
    if (!visual_scene.bIsActive() || !visual_scene.GetName()[0]) {
        ErrorBeep(0);
        return;
    }
    // Choosing the corners replaces the prompt line, so the menu's own text is kept here and shown
    // again at the end.
    const std::string menu_prompt = GetPromptLine();
    const int first = WaitForGridKey(TXT[TXT_SELECT_THE_TOP_LEFT_LOCATION], nullptr,
                                     0);  // "Select the top left location..."
    int last = -1;
    // Asks for the second corner until it is neither above nor left of the first. After 0x12, key
    // 0x21 is refused because column 1 is left of column 2, while 0x34 gives rows 1 to 3 and
    // columns 2 to 4. The same key twice is allowed and gives a block of one cell.
    while (first >= 0) {
        last = WaitForGridKey(TXT[TXT_SELECT_THE_BOTTOM_RIGHT_LOCATION], nullptr,
                              0);  // "Select the bottom right location..."
        if (last < 0 || ((last >> 4) >= (first >> 4) && (last & 15) >= (first & 15))) break;
        ErrorBeep(0);
    }
    // Leaving at either corner keeps the old block, since last is still negative then.
    if (first >= 0 && last >= 0) {
        visual_scene.SetBlock(first >> 4, first & 15, last >> 4, last & 15);
        scene_menu.bChanged = 1;
    }
    ShowPrompt(menu_prompt.c_str());
    RefreshSceneMenu();
}

void OnImportScenes(int action, int) {
    if (action == MENU_DRAW) return;
    StopKeyTimer();
    char name[SCENE_NAME_LEN + 1] = "";
    if (ImportSceneImages(name) > 0) UseScenePicture(name);
    RefreshSceneMenu();
}

void OnSceneOk(int action, int) {
    if (action == MENU_DRAW) return;
    scene_menu.bOk = 1;
    in_menu = 0;
}

void OnSceneCancel(int action, int) {
    if (action != MENU_DRAW) in_menu = 0;
}

const MenuItem scene_rows[] = {
    {OnSceneOk, -1, 1, 0x48, 9, TXT_OK, 0, 0, 0, 0, 0},
    {OnSceneCancel, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnChooseScene, -1, 1, 0x00, 9, TXT_CHOOSE_SCENE, 0, 0, 0, 0, 0},  // "Choose Scene"
    {OnRemoveScene, -1, 1, 0x10, 9, TXT_REMOVE_SCENE, 0, 0, 0, 0, 0},  // "Remove Scene"
    {OnTransparency, TXT_TRANSPARENCY, 2, 0x02, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0,
     0},  // "Transparency"
    {OnSceneSize, -1, 1, 0x20, 9, TXT_CHANGE_THE_SIZE_OF, 0, 0, 0, 0,
     0},  // "Change the size\nof the picture"
    {OnImportScenes, -1, 1, 0x12, 9, TXT_IMPORT_SCENES_1686, 0, 0, 0, 0, 0},  // "Import Scenes"
};
static_assert(std::size(scene_rows) == SCENE_MENU_ITEMS);
const MenuHeader scene_menu_header{MENU_ID_PAGE_SCENE, scene_rows};

// Reloads the page's stored scene (none when it has no record).
void ReloadStoredScene() {
    int locations = 0;
    SceneDef def;
    // The definition comes back in def, and a version of 0 stands for a page without a scene.
    ReadPageRecord(edit_page, &locations, nullptr, &def);
    if (def.version == 0) {
        visual_scene.Reset();
        return;
    }
    uint8_t bytes[SCENE_DEF_BYTES];
    // The scene object reads its definition in stored byte form, so the decoded one is encoded
    // again first.
    EncodeSceneDef(def, bytes);
    visual_scene.ReadDef(bytes);
}

// The rows change the live scene at once so that the mini page shows it. OK then writes that scene
// to the database, and any other end undoes the changes by reading the record again.
void RunSceneMenu() {
    scene_menu = SSceneMenu{};
    RunMenu(&scene_menu_header, int(std::size(scene_rows)), TXT[TXT_MODIFY_SCENE_SETTINGS_THEN], 0, 1,
            0);  // "Modify scene settings..."
    if (scene_menu.bOk)
        StoreSceneRecord();
    else
        ReloadStoredScene();
}

// ---- The page-editor menu ----

struct SEditorRun {
    int bOk = 0;
    // Used by StoreKeyPrompt to carry the chosen kind of prompt out of its menu; 0 means none was
    // chosen.
    int bLeave = 0;
};
SEditorRun run;

// The prompt of the simple-mode menu shown; nullptr in the normal editor (the key's title).
const char* simple_prompt = nullptr;

// Redraws after a handler has used the screen. It serves both editors, because simple_prompt tells
// which prompt line belongs to the running menu.
void RefreshEditor() {
    ShowPrompt(simple_prompt ? simple_prompt : KeyTitle());
    RedrawMenu(1);
}

// Empties the working copy only; the stored key and its recording remain until the key is stored.
// The font and the masked flag are kept.
void OnClearKey(int action, int) {
    if (action == MENU_DRAW) return;
    edit.message.clear();
    edit.icon[0] = edit.label[0] = '\0';
    // Makes the colour white but keeps the flag bits: 0x010000FF becomes 0x01FFFFFF.
    edit.colour = int((uint32_t(edit.colour) & COLOUR_FLAG_BITS) | 0xFFFFFFu);
    edit.recording = 0;
    page_new_recording = 0;
    RefreshEditor();
}

void OnSpellMessage(int action, int) {
    if (action == MENU_DRAW) return;
    // The buffer starts out filled with zeros and is one longer than the limit, so the text is
    // terminated even when a longer message has been cut to fit.
    std::vector<char> text(size_t(MESSAGE_LEN) + 1, '\0');
    std::memcpy(text.data(), edit.message.data(), std::min(edit.message.size(), size_t(MESSAGE_LEN)));
    int length = 0;
    // The message is replaced only when the prompt is confirmed, and by the length the prompt
    // reports.
    if (PromptForText(MESSAGE_LEN, text.data(), &length, FN_PROMPT_OK, TXT[TXT_SPELL_MESSAGE_THEN_SELECT], 1))
        edit.message.assign(text.data(), size_t(length));
    RefreshEditor();
}

// Ties a row to one type of message, 0 for computer speech and 1 for recorded. The calling handler
// goes on only when this returns true.
bool bInMode(int action, MenuHandler handler, int recorded) {
    return bMessageModeRow(action, handler, recorded, page_edit_recorded);
}

void OnSpellMessageRow(int action, int key) {
    if (bInMode(action, OnSpellMessageRow, 0)) OnSpellMessage(action, key);
}

void OnSpellDisplayText(int action, int key) {
    if (bInMode(action, OnSpellDisplayText, 1)) OnSpellMessage(action, key);
}

void OnTypeOfMessage(int action, int key) {
    if (action == MENU_SELECT_LEFT || action == MENU_SELECT) {
        // The left half picks computer speech and the other half recorded speech. Only the mode
        // changes here; a recording is dropped no sooner than StoreEditedPageKey, so switching
        // there and back loses nothing.
        page_edit_recorded = action == MENU_SELECT;
        RedrawMenu(1);
        return;
    }
    const std::string mode = TXT[page_edit_recorded ? TXT_RECORDED_SPEECH : TXT_COMPUTER_SPEECH];
    // "Recorded Speech" is shown as "Recorded". A text without a space is shown whole, because
    // substr then runs to the end.
    DrawKeyValue(key, mode.substr(0, mode.find(' ')).c_str());  // the first word fits the value box
}

// Runs the given recorder or importer for the edited key. When it returns 0 the key keeps its
// former state; otherwise the sound stays in the single-key recording until StoreEditedPageKey
// moves it to the page's key.
void TakeRecording(int (*make)(int code)) {
    if (!make || !make(edit_key)) return;
    page_new_recording = 1;
    edit.recording = 1;
}

void OnRecordMessage(int action, int) {
    if (!bInMode(action, OnRecordMessage, 1)) return;
    TakeRecording(RecordNewKeyRecording);
    RefreshEditor();
}

void OnImportSound(int action, int) {
    if (!bInMode(action, OnImportSound, 1)) return;
    TakeRecording(ImportKeyRecording);
    RefreshEditor();
}

// Plays the recording made just now, else the key's stored one.
void PlayEditedRecording() {
    if (page_new_recording) {
        SpeakKeyRecording(edit_key);
    } else if (stored.recording && edit.recording) {
        SpeakCodes(RecordingCodes(edit_key).bytes, 3, 'P');
    } else {
        ErrorBeep(0);
    }
}

void OnListenToRecording(int action, int) {
    if (bInMode(action, OnListenToRecording, 1)) PlayEditedRecording();
}

void OnChangeIcon(int action, int) {
    if (action == MENU_DRAW) return;
    IconIndexRecord icon{};
    char word[DB_LABEL_LEN + 1] = "";
    if (ChooseIcon(-1, &icon, word, sizeof word, TXT[TXT_CHOOSE_CATEGORY_THEN_SELECT], nullptr)) {
        CopyText(edit.icon, sizeof edit.icon, icon.name);
        // The icon's word fills an empty message, with a space after it, but never replaces text
        // that is already there.
        if (edit.message.empty() && word[0]) edit.message = std::string(word) + " ";
    }
    RefreshEditor();
}

void OnChangeLabel(int action, int) {
    if (action == MENU_DRAW) return;
    char text[DB_LABEL_LEN + 1];
    // The prompt works on a copy, so leaving it without confirming keeps the old label.
    CopyText(text, sizeof text, edit.label);
    int length = 0;
    if (PromptForText(DB_LABEL_LEN, text, &length, FN_PROMPT_OK, TXT[TXT_SPELL_TEXT_FOR_LABEL]))
        CopyText(edit.label, sizeof edit.label, text);
    RefreshEditor();
}

void OnChangeColour(int action, int) {
    if (action == MENU_DRAW) return;
    // A key without a colour is offered as white, but it stays without one if the picker is left
    // without a choice.
    int colour = edit.colour == DB_NO_COLOR ? 0xFFFFFF : edit.colour;
    const char* shown = edit.label[0] ? edit.label : edit.message.c_str();
    if (PickKeyColor(edit.icon, shown, &colour)) edit.colour = colour;
    RefreshEditor();
}

void OnRenamePage(int action, int) {
    if (action == MENU_DRAW) return;
    char name[PAGE_NAME_LEN + 1];
    CopyText(name, sizeof name, page_names[edit_page]);
    // Repeats while the name belongs to another page, with the typed text still in the buffer to
    // be corrected. Cancelling or an empty name ends the loop and keeps the old name.
    for (;;) {
        int length = 0;
        if (!PromptForText(PAGE_NAME_LEN, name, &length, FN_PROMPT_OK, TXT[TXT_SPELL_NAME_FOR_NEW]) ||
            length == 0)
            break;
        if (!bIsPageNameFree(name, edit_page)) continue;
        int locations = 0;
        // The number of locations is read first so that the record is written back with the same
        // grid and a new name.
        ReadPageRecord(edit_page, &locations, nullptr, nullptr);
        if (!WritePageRecord(edit_page, locations, name, nullptr))
            DeviceMessageBox(MSGBOX_OK, TXT[TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS]);
        break;
    }
    RefreshEditor();
}

// For actions that work on the stored page. The edited key is stored first so that the action
// finds its latest contents, and it is loaded again afterwards because the action may have changed
// it; without that, a later store would write old values over the change.
void StoreKeyAndThen(void (*then)()) {
    StoreEditedPageKey(-1);
    then();
    LoadPageEditKey(edit_key);
    RefreshEditor();
}

void HideShow() {
    EditHiddenKeys(edit_page);
}
void OnHideShow(int action, int) {
    if (action != MENU_DRAW) StoreKeyAndThen(HideShow);
}
void OnHideAll(int action, int) {
    if (action == MENU_DRAW) return;
    // All keys are hidden first, and the choosing mode then follows, so that single keys can be
    // shown again.
    SetAllKeysHidden(edit_page, 1);
    StoreKeyAndThen(HideShow);
}
void OnShowAll(int action, int) {
    if (action == MENU_DRAW) return;
    SetAllKeysHidden(edit_page, 0);
    StoreKeyAndThen(HideShow);
}

// The copy leaves this area and comes back to it: the page being edited is loaded again.
void CopyPagesAndReturn() {
    CopyPagesToArea(0);
    LoadPage(edit_page);
}
void OnCopyPages(int action, int) {
    if (action != MENU_DRAW) StoreKeyAndThen(CopyPagesAndReturn);
}

void SwapOnPage() {
    // Keeps the page in its key-choosing view for as long as the swap runs.
    const CKeyChoosingView view(0);
    RunPageKeySwap(edit_page);
}
void OnSwapKeys(int action, int) {
    if (action != MENU_DRAW) StoreKeyAndThen(SwapOnPage);
}

void OnCopyAssignment(int action, int) {
    if (action == MENU_DRAW) return;
    // Storing first also moves a new recording under the page's name, which is where
    // StoreEditedPageKey copies it from for each target key.
    StoreEditedPageKey(-1);
    for (;;) {
        const int key = WaitForGridKey(TXT[TXT_SELECT_KEY_S_TO], TXT[TXT_SELECT_THE_TEXT_AREA_TO],
                                       0);  // "Select key(s) to copy assignment to."
        if (key < 0) break;
        // The edited key itself is passed over: it is stored already, and copying would use it as
        // source and target at once.
        if (key != edit_key) StoreEditedPageKey(key);
    }
    RefreshEditor();
}

void OnNextKey(int action, int) {
    if (action == MENU_DRAW) return;
    // Key and scene are stored before the next key is chosen, so a later Cancel of the editor no
    // longer undoes them. If no key is chosen, the current one stays loaded.
    StoreEditedPageKey(-1);
    StoreSceneRecord();
    const int key = WaitForGridKey(TXT[TXT_CHOOSE_KEY_TO_DEFINE], nullptr, 0);  // "Choose key to define"
    if (key >= 0) LoadPageEditKey(key);
    RefreshEditor();
}

void OnStorePrompt(int action, int) {
    if (action == MENU_DRAW) return;
    // A prompt can be stored only on a key where a scan group starts; other keys beep.
    if (!ScanGroupStartsAtKey(edit_page, page_locations, edit_key)) {
        ErrorBeep(0);
        return;
    }
    StoreKeyPrompt();
    RefreshEditor();
}

void OnModifyScanPattern(int action, int) {
    if (action == MENU_DRAW) return;
    StoreEditedPageKey(-1);
    ShowScanPatternEditor(edit_page);
    RefreshEditor();
}

void OnChangeScene(int action, int) {
    if (action == MENU_DRAW) return;
    // The key is stored before the scene menu opens, so cancelling that menu affects the scene
    // alone.
    StoreEditedPageKey(-1);
    RunSceneMenu();
    RefreshEditor();
}

void OnEditorCancel(int action, int) {
    if (action == MENU_DRAW) return;
    StopSpeech();
    in_menu = 0;
}

void OnEditorOk(int action, int) {
    if (action == MENU_DRAW) return;
    StopSpeech();
    // Only marks how the menu ended; EditPageKeys does the storing once RunMenu has returned.
    run.bOk = 1;
    in_menu = 0;
}

// The rows for both types of message are in the table together, and bInMode decides at each call
// whether a row takes part.
const MenuItem editor_rows[] = {
    {OnEditorOk, -1, 1, 0x48, 9, TXT_OK, 0, 0, 0, 0, 0},
    {OnEditorCancel, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnClearKey, -1, 1, 0x00, 9, TXT_CLEAR_KEY_CONTENTS, 0, 0, 0, 0, 0},        // "Clear Key\nContents"
    {OnStorePrompt, -1, 1, 0x01, 9, TXT_STORE_CATEGORY_PROMPT, 0, 0, 0, 0, 0},  // "Store Category\nPrompt"
    {OnRenamePage, -1, 1, 0x06, 9, TXT_RENAME_PAGE, 0, 0, 0, 0, 0},             // "Rename\nPage"
    {OnHideShow, -1, 1, 0x07, 9, TXT_HIDE_SHOW_KEYS, 0, 0, 0, 0, 0},            // "Hide/Show Keys"
    {OnSpellMessageRow, -1, 1, 0x10, 9, TXT_SPELL_MESSAGE_OR_DEFINE, 0, 0, 0, 0,
     0},                                                       // "Spell Message, or\nDefine Key Function"
    {OnHideAll, -1, 1, 0x17, 9, TXT_HIDE_ALL, 0, 0, 0, 0, 0},  // "Hide\nAll"
    {OnShowAll, -1, 1, 0x18, 9, TXT_SHOW_ALL, 0, 0, 0, 0, 0},  // "Show\nAll"
    {OnCopyAssignment, -1, 1, 0x20, 9, TXT_COPY_THIS_ASSIGNMENT_TO, 0, 0, 0, 0,
     0},                                                                 // "Copy this assignment\nto..."
    {OnNextKey, -1, 1, 0x30, 9, TXT_CHOOSE_NEXT_KEY_TO, 0, 0, 0, 0, 0},  // "Choose next key\nto define"
    {OnSwapKeys, -1, 1, 0x33, 9, TXT_SWAP_PAGE_KEYS, 0, 0, 0, 0, 0},     // "Swap Page Keys"
    {OnChangeScene, -1, 1, 0x37, 9, TXT_CHANGE_SCENE, 0, 0, 0, 0, 0},    // "Change Scene"
    {OnModifyScanPattern, -1, 1, 0x27, 9, TXT_MODIFY_SCAN_PATTERN, 0, 0, 0, 0, 0},  // "Modify Scan Pattern"
    {OnChangeIcon, -1, 1, 0x40, 9, TXT_CHANGE_ICON, 0, 0, 0, 0, 0},                 // "Change\nIcon"
    {OnChangeLabel, -1, 1, 0x42, 9, TXT_CHANGE_LABEL, 0, 0, 0, 0, 0},               // "Change\nLabel"
    {OnChangeColour, -1, 1, 0x43, 9, TXT_CHANGE_KEY_COLOR, 0, 0, 0, 0, 0},          // "Change\nKey\nColor"
    {OnCopyPages, -1, 1, 0x05, 9, TXT_COPY_PAGES, 0, 0, 0, 0, 0},                   // "Copy Pages"
    {OnTypeOfMessage, TXT_TYPE_OF_MESSAGE, 2, 0x02, SM_MENU_KEY, TXT_COMPUTER_SPEECH, TXT_RECORDED_SPEECH, 0,
     0, 0, 0},                                                                      // "Type of Message"
    {OnRecordMessage, -1, 1, 0x22, 9, TXT_RECORD_MESSAGE, 0, 0, 0, 0, 0},           // "Record Message"
    {OnListenToRecording, -1, 1, 0x23, 9, TXT_LISTEN_TO_RECORDING, 0, 0, 0, 0, 0},  // "Listen to\nRecording"
    {OnSpellDisplayText, -1, 1, 0x25, 9, TXT_SPELL_TEXT_TO_DISPLAY, 0, 0, 0, 0,
     0},                                                                    // "Spell Text\nto Display"
    {OnImportSound, -1, 1, 0x32, 9, TXT_IMPORT_SOUND_FILE, 0, 0, 0, 0, 0},  // "Import\nSound\nFile"
};
static_assert(std::size(editor_rows) == PAGE_EDITOR_ITEMS);
const MenuHeader editor_menu{MENU_ID_PAGE_EDITOR, editor_rows};

// ---- Simple mode: small menus one after another ----

enum ESimplePageEnd { PAGE_END_CANCEL, PAGE_END_OK, PAGE_END_NEXT_KEY, PAGE_END_CHANGE_KEY };
// How the last simple-mode menu ended, set by the handler that closed it.
int simple_end = PAGE_END_CANCEL;

// The result is a template argument because a menu row holds a plain function; each value thus
// gets a handler of its own without any extra data in the row.
template <int End>
void EndSimpleMenu(int action, int) {
    if (action == MENU_DRAW) return;
    simple_end = End;
    in_menu = 0;
}

// Runs one simple-mode menu of the first count rows; how it ended (Cancel when the device stops).
int RunSimpleMenu(const MenuItem* rows, int count, int promptId) {
    const MenuHeader header{MENU_ID_PAGE_SIMPLE, rows};
    // Set before the menu runs, so that a menu which ends without one of its closing rows counts
    // as cancelled.
    simple_end = PAGE_END_CANCEL;
    // While this is set, RefreshEditor shows the menu's prompt instead of the key's title. It is
    // cleared after the run, so a handler that runs another simple menu must put its own prompt
    // back, as OnSimpleChangeScene does.
    simple_prompt = TXT[promptId];
    RunMenu(&header, count, simple_prompt, 0, 1, 0);
    simple_prompt = nullptr;
    return simple_end;
}
// Takes the number of rows from the array itself; the other form is for showing only part of a
// table.
template <size_t N>
int RunSimpleMenu(const MenuItem (&rows)[N], int promptId) {
    return RunSimpleMenu(rows, int(N), promptId);
}

// Declared ahead because simple_key_rows refers to it, while its body needs the scene tables that
// come later.
void OnSimpleChangeScene(int action, int);

// The tables below copy these two rows as they are initialised, so this one must stand before them
// and keep the order of the SIMPLE_PAGE_ constants.
const MenuItem simple_ok_cancel[] = {
    {EndSimpleMenu<PAGE_END_OK>, -1, 1, 0x48, 9, TXT_OK, 0, 0, 0, 0, 0},
    {EndSimpleMenu<PAGE_END_CANCEL>, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
};
const MenuItem simple_type_rows[] = {
    simple_ok_cancel[SIMPLE_PAGE_OK],
    simple_ok_cancel[SIMPLE_PAGE_CANCEL],
    {OnTypeOfMessage, TXT_TYPE_OF_MESSAGE, 2, 0x12, SM_MENU_KEY, TXT_COMPUTER_SPEECH, TXT_RECORDED_SPEECH, 0,
     0, 0, 0},  // "Type of Message"
};
const MenuItem simple_record_rows[] = {
    simple_ok_cancel[SIMPLE_PAGE_OK],
    simple_ok_cancel[SIMPLE_PAGE_CANCEL],
    {OnRecordMessage, -1, 1, 0x11, 9, TXT_RECORD_MESSAGE, 0, 0, 0, 0, 0},           // "Record Message"
    {OnListenToRecording, -1, 1, 0x13, 9, TXT_LISTEN_TO_RECORDING, 0, 0, 0, 0, 0},  // "Listen to\nRecording"
};
const MenuItem simple_key_rows[] = {
    simple_ok_cancel[SIMPLE_PAGE_OK],
    simple_ok_cancel[SIMPLE_PAGE_CANCEL],
    {EndSimpleMenu<PAGE_END_NEXT_KEY>, -1, 1, 0x30, 9, TXT_CHOOSE_NEXT_KEY_TO, 0, 0, 0, 0,
     0},                                                                     // "Choose next key\nto define"
    {OnSimpleChangeScene, -1, 1, 0x37, 9, TXT_CHANGE_SCENE, 0, 0, 0, 0, 0},  // "Change Scene"
    {OnChangeIcon, -1, 1, 0x40, 9, TXT_CHANGE_ICON, 0, 0, 0, 0, 0},          // "Change\nIcon"
    {OnChangeLabel, -1, 1, 0x42, 9, TXT_CHANGE_LABEL, 0, 0, 0, 0, 0},        // "Change\nLabel"
    {OnChangeColour, -1, 1, 0x43, 9, TXT_CHANGE_KEY_COLOR, 0, 0, 0, 0, 0},   // "Change\nKey\nColor"
};
// The row for changing the key must stay last, since RunSimpleSceneMenus hides it by passing a
// count one lower.
const MenuItem simple_scene_rows[] = {
    simple_ok_cancel[SIMPLE_PAGE_OK],
    simple_ok_cancel[SIMPLE_PAGE_CANCEL],
    {OnChooseScene, -1, 1, 0x00, 9, TXT_CHOOSE_SCENE, 0, 0, 0, 0, 0},  // "Choose Scene"
    {OnRemoveScene, -1, 1, 0x10, 9, TXT_REMOVE_SCENE, 0, 0, 0, 0, 0},  // "Remove Scene"
    {EndSimpleMenu<PAGE_END_CHANGE_KEY>, -1, 1, 0x30, 9, TXT_CHANGE_THE_KEY_YOU, 0, 0, 0, 0,
     0},  // "Change the key\nyou chose"
};
const MenuItem simple_scene_size_rows[] = {
    simple_ok_cancel[SIMPLE_PAGE_OK],
    simple_ok_cancel[SIMPLE_PAGE_CANCEL],
    {OnSceneSize, -1, 1, 0x20, 9, TXT_CHANGE_THE_SIZE_OF, 0, 0, 0, 0,
     0},  // "Change the size\nof the picture"
};

// The scene chooser (first menu; with bOfferKeyChange the "Change the key you chose" row too), then the
// size of the picture. A cancelled menu puts the stored scene back.
int RunSimpleSceneMenus(bool bOfferKeyChange) {
    DrawMiniPage();
    const int rows = int(std::size(simple_scene_rows)) - (bOfferKeyChange ? 0 : 1);
    int end = RunSimpleMenu(simple_scene_rows, rows, TXT_CHOOSE_A_NEW_SCENE);
    // The size is asked for only when there is a scene to size. Its result replaces the first one,
    // so cancelling the size menu also undoes the picture chosen just before.
    if (end == PAGE_END_OK && visual_scene.bIsActive()) {
        DrawMiniPage();
        end = RunSimpleMenu(simple_scene_size_rows, TXT_CHANGE_THE_SIZE_OF_THE);
    }
    if (end == PAGE_END_CANCEL) ReloadStoredScene();
    return end;
}

void OnSimpleChangeScene(int action, int) {
    if (action == MENU_DRAW) return;
    // The nested menus clear simple_prompt when they end, so the outer menu's prompt is kept and
    // put back before the redraw.
    const char* prompt = simple_prompt;
    RunSimpleSceneMenus(false);
    simple_prompt = prompt;
    RefreshEditor();
}

// Both ends of the block are included. For rows 1 to 3 and columns 2 to 4, key 0x23 is inside and
// 0x15 is outside.
bool bInSceneBlock(int key) {
    if (!visual_scene.bIsActive() || !visual_scene.GetName()[0]) return false;
    const int row = key >> 4, column = key & 15;
    return row >= visual_scene.GetFirstRow() && row <= visual_scene.GetLastRow() &&
           column >= visual_scene.GetFirstColumn() && column <= visual_scene.GetLastColumn();
}

// One key: type of message, the recording, an icon when it has none, the message, then the key menu.
int RunSimpleKey() {
    if (RunSimpleMenu(simple_type_rows, TXT_CHOOSE_TYPE_OF_MESSAGE_THEN) != PAGE_END_OK)
        return PAGE_END_CANCEL;
    if (page_edit_recorded &&
        RunSimpleMenu(simple_record_rows, TXT_RECORD_MESSAGE_THEN_LISTEN) != PAGE_END_OK)
        return PAGE_END_CANCEL;
    // The handlers are called directly, as if their rows had been pressed.
    if (!edit.icon[0]) OnChangeIcon(MENU_SELECT, 0);
    OnSpellMessage(MENU_SELECT, 0);
    return RunSimpleMenu(simple_key_rows, TXT_MODIFY_KEY_IF_DESIRED);
}

// Edits one key after another until a menu is cancelled, OK is chosen or no next key is picked.
// Each key is stored before the next is asked for, so cancelling a later key keeps the earlier
// ones.
void RunSimplePageEditor(int key) {
    while (key >= 0) {
        LoadPageEditKey(key);
        // A key covered by the scene leads to the scene menus first. After OK there, the same key
        // is still edited below.
        if (bInSceneBlock(key)) {
            const int end = RunSimpleSceneMenus(true);
            if (end == PAGE_END_CANCEL) return;
            if (end == PAGE_END_CHANGE_KEY) {
                key = WaitForGridKey(TXT[TXT_CHOOSE_KEY_TO_DEFINE], nullptr, 0);
                // Nothing has been edited in the loaded key yet, so it can be dropped without
                // storing. The loop condition then handles a negative key.
                continue;
            }
        }
        const int end = RunSimpleKey();
        if (end == PAGE_END_CANCEL) {
            // The scene may have been changed for this key without being stored, so the record is
            // read back.
            ReloadStoredScene();
            return;
        }
        StoreEditedPageKey(-1);
        StoreSceneRecord();
        if (end == PAGE_END_OK) {
            visual_scene.ReleaseImage();
            return;
        }
        key = WaitForGridKey(TXT[TXT_CHOOSE_KEY_TO_DEFINE], nullptr, 0);  // "Choose key to define"
    }
}

}  // namespace

void StoreKeyPrompt() {
    // The handlers capture nothing, which lets them serve as plain functions in the table. They
    // pass the choice on through run.bLeave.
    static const MenuItem kind_rows[] = {
        {[](int action, int) {
             if (action != MENU_DRAW) in_menu = 0;
         },
         -1, 1, 0x48, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
        {[](int action, int) {
             if (action == MENU_DRAW) return;
             run.bLeave = QUADRANT_PROMPT_KIND;
             in_menu = 0;
         },
         -1, 1, 0x11, 9, TXT_QUADRANT_PROMPT, 0, 0, 0, 0, 0},  // "Quadrant Prompt"
        {[](int action, int) {
             if (action == MENU_DRAW) return;
             run.bLeave = ROW_PROMPT_KIND;
             in_menu = 0;
         },
         -1, 1, 0x13, 9, TXT_ROW_COLUMN_PROMPT, 0, 0, 0, 0, 0},  // "Row/Column Prompt"
    };
    static const MenuHeader kind_menu{MENU_ID_PAGE_PROMPT_KIND, kind_rows};
    // Cleared before the menu so that Cancel is seen as 0, and again afterwards so that no choice
    // is left behind.
    run.bLeave = 0;
    RunMenu(&kind_menu, int(std::size(kind_rows)), TXT[TXT_SELECT_THE_TYPE_OF], 0, 1, 0);
    const int kind = run.bLeave;
    run.bLeave = 0;
    if (kind == 0) return;
    // The record name holds the page, the kind and the location, so one key can have a quadrant
    // prompt and a row/column prompt side by side.
    const char key[] = {char(PageLo(edit_page)), char(PageHi(edit_page)), char(kind), char(edit_key)};
    char text[PROMPT_LEN + 6] = "";
    char* stored_prompt = nullptr;
    const int length = FetchDbRecord(PAGE_AREA, key, 4, &stored_prompt, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr);
    // At most PROMPT_LEN characters are copied into a longer buffer filled with zeros, so the text
    // stays terminated.
    if (length > 0) std::memcpy(text, stored_prompt, size_t(std::min(length, PROMPT_LEN)));
    if (stored_prompt) FreeBuffer(&stored_prompt);
    char prompt[MAX_MENU_MSG + 1];
    std::snprintf(prompt, sizeof prompt, TXT[TXT_SPELL_PROMPT_FOR_ROW], (edit_key >> 4) + 1,
                  (edit_key & 15) + 1);
    int new_length = 0;
    if (!PromptForText(PROMPT_LEN, text, &new_length, FN_PROMPT_OK, prompt)) return;
    // The old record goes first, and a new one is written only for text that is not empty;
    // confirming an empty prompt therefore removes it. Cancelling has already returned above and
    // keeps the old record.
    DeleteDbRecord(PAGE_AREA, key, 4);
    if (new_length > 0 && StoreDbRecord(PAGE_AREA, key, 4, text, new_length, nullptr, nullptr, 0, DB_NO_COLOR,
                                        nullptr, nullptr, 0) != DB_OK)
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS]);
}

// With a negative key the edited key itself is stored if it has changed; with a location, its
// contents are copied to that key and the working copy stays as it is. Without a loaded key it
// reports success and does nothing.
int StoreEditedPageKey(int key) {
    if (edit_key < 0) return DB_OK;
    if (key >= 0) {
        SPageKeyEdit copy = edit;
        copy.recording = page_edit_recorded && edit.recording;
        // The target's sound must match its new contents, so it either receives a copy of the
        // recording or loses the one it had.
        if (copy.recording)
            CopyPageKeyRecording(edit_page, edit_key, edit_page, key);
        else
            DeleteRecording(RecordingCodes(key).bytes, 3, 'P');
        return StoreInto(key, copy);
    }
    // Choosing computer speech takes effect here: the key gives up its recording, and one made
    // just now is not taken over.
    if (!page_edit_recorded) {
        edit.recording = 0;
        page_new_recording = 0;
    }
    // A new recording counts as a change even when all compared fields are equal, as when one
    // recording replaces another.
    if (edit == stored && !page_new_recording) return DB_OK;
    // A changed message that contains a tutor word takes the masked flag off the key before it is
    // written.
    if (edit.message != stored.message && bSaysTutorWord(edit.message.c_str())) edit.masked = 0;
    const int result = StoreInto(edit_key, edit);
    // Returning before the recordings are touched keeps the old sound with the old key, and the
    // changes stay pending for another attempt.
    if (result != DB_OK) return result;
    const SKeyCodes codes = RecordingCodes(edit_key);
    // A new recording moves from the single-key place to the page's name; otherwise a stored one
    // that the key has given up is deleted.
    if (page_new_recording)
        MoveKeyRecording(edit_key, codes.bytes, 3, 'P');
    else if (stored.recording && !edit.recording)
        DeleteRecording(codes.bytes, 3, 'P');
    page_new_recording = 0;
    // From now on the two copies are equal, so calling again without further changes writes
    // nothing.
    stored = edit;
    if (!edit.masked) RewritePageRecord(edit_page);
    return result;
}

// Returns 1 on success, which includes a page without a scene, and 0 when the record could not be
// written.
int StoreSceneRecord() {
    const char key[] = {char(SCENE_RECORD_KIND), char(PageLo(edit_page)), char(PageHi(edit_page))};
    // Deleted in every case, so a removed scene leaves no record behind.
    DeleteDbRecord(PAGE_AREA, key, 3);
    if (!visual_scene.bIsActive() || !visual_scene.GetName()[0]) return 1;
    uint8_t bytes[SCENE_DEF_BYTES];
    visual_scene.WriteDef(bytes);
    if (StoreDbRecord(PAGE_AREA, key, 3, reinterpret_cast<const char*>(bytes), SCENE_DEF_BYTES, nullptr,
                      nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0) == DB_OK)
        return 1;
    DeviceMessageBox(MSGBOX_OK, TXT[TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS]);
    return 0;
}

void EditHiddenKeys(int page) {
    static const StatusKeyEntry keys[] = {{HIDE_ALL_STATUS_KEY, TXT_HIDE_ALL},
                                          {SHOW_ALL_STATUS_KEY, TXT_SHOW_ALL}};
    // The caller's page is put back at the end, because this can run for a page other than the one
    // being edited.
    const int previous_page = edit_page;
    edit_page = page;
    status_keys.SetKeys(keys, int(std::size(keys)));
    for (;;) {
        const int key = WaitForGridKey(TXT[TXT_SELECT_KEYS_TO_HIDE], TXT[TXT_SELECT_TEXT_AREA_TO],
                                       1);  // "Select keys to Hide/Show" / "Select text area to exit."
        if (key < 0) break;
        // The two status keys act on the whole page and any other key is switched between hidden
        // and shown. The loop goes on until the text area or Esc is chosen.
        if (key == HIDE_ALL_STATUS_KEY || key == SHOW_ALL_STATUS_KEY)
            SetAllKeysHidden(page, key == HIDE_ALL_STATUS_KEY);
        else
            SetKeyHidden(page, key, !bIsKeyHidden(page, key));
    }
    status_keys.ClearKeys();
    edit_page = previous_page;
}

void EditPageKeys(int key) {
    // Works on the current page, so the page to edit must already be loaded, as ModifyPage does.
    edit_page = status.CrntPage;
    edit_key = -1;
    if (key < 0) key = WaitForGridKey(TXT[TXT_CHOOSE_KEY_TO_DEFINE], nullptr, 0);  // "Choose key to define"
    if (key < 0) return;
    if (global_settings.SimpleMode) {
        RunSimplePageEditor(key);
        edit_key = -1;
        return;
    }
    LoadPageEditKey(key);
    run = SEditorRun{};
    RunMenu(&editor_menu, int(std::size(editor_rows)), KeyTitle(), 0, 1, 0);
    if (run.bOk) {
        StoreEditedPageKey(-1);
        StoreSceneRecord();
        visual_scene.ReleaseImage();
    } else {
        // Cancel drops the unstored changes of the loaded key and restores the scene from its
        // record. Whatever other rows stored along the way, such as the key before Choose Next
        // Key, stays stored.
        ReloadStoredScene();
    }
    edit_key = -1;
}

void OfferScenePicture(int page) {
    if (DeviceMessageBoxById(MSGBOX_YES_NO, TXT_WOULD_YOU_LIKE_TO) != MSGBOX_YES)
        return;  // "Would you like to add a scene picture?"
    const int previous_page = edit_page;
    // StoreSceneRecord builds its record name from edit_page, so that is set for this call and put
    // back afterwards.
    edit_page = page;
    const std::string chosen = ChooseScenePicture();
    if (!chosen.empty()) {
        UseScenePicture(chosen.c_str());
        StoreSceneRecord();
    }
    edit_page = previous_page;
}

void ModifyPage(int page, int key) {
    if (!bEditAllowed()) return;
    if (page < 0) page = ChoosePage(TXT[TXT_CHOOSE_THE_PAGE_TO_MODIFY], 0);  // "Choose the page to modify."
    // This covers both a chooser left without a page and a call with page 0.
    if (page <= 0) return;
    // Loaded before the text editor is hidden, so a page that fails to load needs nothing put
    // back.
    if (!LoadPage(page)) {
        ErrorBeep(0);
        return;
    }
    crntedit->Hide();
    EditPageKeys(key);
    crntedit->Show();
    GoToPage(page, 0);
}

// Gives the corners counting from 1 and the size in pixels. With keys of 80 by 60, a block over
// rows 0 to 1 and columns 0 to 2 gives start 1, 1, end 2, 3 and a size of 3 * 80 - 1 = 239 by 2 *
// 60 = 120.
std::string SceneSizeText() {
    const SKeyGeometry& cell = screen_layout[page_locations];
    const int first_row = visual_scene.GetFirstRow(), first_column = visual_scene.GetFirstColumn();
    const int last_row = visual_scene.GetLastRow(), last_column = visual_scene.GetLastColumn();
    char start[MAX_MENU_MSG + 1], end[MAX_MENU_MSG + 1], size[MAX_MENU_MSG + 1];
    std::snprintf(start, sizeof start, TXT[TXT_START_ROW_COL], first_row + 1, first_column + 1);
    std::snprintf(end, sizeof end, TXT[TXT_END_ROW_COL], last_row + 1, last_column + 1);
    std::snprintf(size, sizeof size, TXT[TXT_SIZE_X], (last_column - first_column + 1) * cell.key_width - 1,
                  (last_row - first_row + 1) * cell.key_height);
    return std::string(start) + "\n" + end + "\n" + size;
}

// Visual scenes: the scene object, its definition record, the SCENES\ files and the scene import.
#include "screen/vscene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "base/Settings.h"
#include "base/crt.h"
#include "base/io.h"
#include "base/lebytes.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/image.h"
#include "platform/paths.h"
#include "runtime/globals.h"
#include "screen/display.h"
#include "screen/filebrws.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "screen/prompt.h"

// Keeps a picture that lies over a block of keys, stores it under a scene name and imports new
// ones. A definition record gives the name, block and transparency; the picture itself is a file
// in the SCENES folder, loaded when it is first drawn. Loading goes one way: read the file,
// rotate, fit to the scene box, and only then replace the held picture. An import makes a free
// name from the file name, loads the picture, lets the user change it in the options menu and
// saves the result, with the menu's handlers sharing one options record.
CVisualScene visual_scene;
// Allowed in a scene name after its first character, besides letters and digits; bValidSceneName
// also shows this list to the user.
const char* const SCENE_NAME_SPECIALS = "$\x91^-_{}~!#()";

namespace {

constexpr const char* SCENE_FOLDER = "SCENES";
constexpr uint8_t TILDE_NAME_CHAR = 0xF1;

// Turns a scene name into a file name: the byte TILDE_NAME_CHAR becomes '~', and anything beyond
// SCENE_NAME_LEN is dropped.
std::string SceneFileName(const char* name) {
    std::string file;
    for (const char* c = name; *c && file.size() < size_t(SCENE_NAME_LEN); ++c)
        file.push_back(uint8_t(*c) == TILDE_NAME_CHAR ? '~' : *c);
    return file;
}

std::string ScenePath(const char* name, const char* extension) {
    return std::string(SCENE_FOLDER) + "\\" + SceneFileName(name) + extension;
}

bool bIsSceneSpecial(char c) {
    // strchr would also find the terminator of the list, so '\0' is ruled out first.
    return c != '\0' && std::strchr(SCENE_NAME_SPECIALS, c) != nullptr;
}

// The test for a letter used for scene names: a character whose upper and lower case differ.
bool bHasCase(char c) {
    return ToUpperChar(uint8_t(c)) != ToLowerChar(uint8_t(c));
}

bool bIsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The same character rules as bValidSceneName, but without message boxes and without asking
// whether the scene exists. The two must be changed together, or a name accepted at import would
// be dropped by ReadDef.
bool bIsWellFormedSceneName(const char* name) {
    if (!bHasCase(name[0])) return false;
    for (int i = 1; i < SCENE_NAME_LEN && name[i]; ++i)
        if (!bHasCase(name[i]) && !bIsDigit(name[i]) && !bIsSceneSpecial(name[i])) return false;
    return true;
}

// Saves a picture as a JPEG file that replaces the old one atomically.
bool SaveJpegFile(const plat::CSurface& picture, const std::string& dos_path, int quality) {
    std::string bytes;
    // Encoding comes before any file is touched, so a picture that cannot be encoded leaves the
    // old file in place.
    if (!plat::EncodePicture(picture, "jpg", bytes, nullptr, quality)) return false;
    plat::CreateFolder(SCENE_FOLDER);
    return plat::SaveFileAtomically(dos_path, bytes);
}

// Turns percent of transparency into an alpha value: 0 gives 255 (solid), 50 gives 127 and 100
// gives 0 (invisible).
int BlendOpacity(int transparency) {
    return (100 - transparency) * 255 / 100;
}

void DrawBlended(plat::CDeviceContext& dc, int x, int y, int width, int height, const plat::CSurface& picture,
                 uint8_t opacity) {
    // The device context needs a surface it may change, and picture is const, so a copy is drawn
    // from.
    plat::CSurface copy = picture;
    plat::CDeviceContext source(&copy);
    dc.AlphaBlend(x, y, width, height, source, 0, 0, picture.GetWidth(), picture.GetHeight(), opacity);
}

}  // namespace

// The record is little-endian: the version at 0, the name from 2, then five 32-bit numbers from 12
// that end at 32. Clearing it first leaves zeros after a short name; a name of full length has no
// terminator.
void EncodeSceneDef(const SceneDef& def, uint8_t (&bytes)[SCENE_DEF_BYTES]) {
    std::memset(bytes, 0, sizeof bytes);
    PutLe16(bytes, def.version);
    std::memcpy(bytes + 2, def.name, strnlen(def.name, SCENE_NAME_LEN));
    PutLe32(bytes + 12, uint32_t(def.first_row));
    PutLe32(bytes + 16, uint32_t(def.first_column));
    PutLe32(bytes + 20, uint32_t(def.last_row));
    PutLe32(bytes + 24, uint32_t(def.last_column));
    PutLe32(bytes + 28, uint32_t(def.transparency));
}

SceneDef DecodeSceneDef(const uint8_t (&bytes)[SCENE_DEF_BYTES]) {
    SceneDef def;
    def.version = GetLe16(bytes);
    std::memcpy(def.name, bytes + 2, SCENE_NAME_LEN);
    // A name of full length is stored without a terminator, so one is added here.
    def.name[SCENE_NAME_LEN] = '\0';
    def.first_row = int(GetLe32(bytes + 12));
    def.first_column = int(GetLe32(bytes + 16));
    def.last_row = int(GetLe32(bytes + 20));
    def.last_column = int(GetLe32(bytes + 24));
    def.transparency = int(GetLe32(bytes + 28));
    return def;
}

void CVisualScene::Reset() {
    m_picture = plat::CSurface();
    m_first_row = m_first_column = m_last_row = m_last_column = 0;
    m_origin_x = m_origin_y = 0;
    m_fitted_width = m_fitted_height = 0;
    std::memset(m_name, 0, sizeof m_name);
    m_rotation = IMG_ROTATE_0;
    m_bActive = 0;
    SetTransparency(0);
}

void CVisualScene::ReadDef(const void* record) {
    if (!ZEPH_ASSERT(record)) return;
    // Draw loads a file only while no picture is held, so a picture kept from before would be
    // shown under the new name.
    ReleaseImage();
    uint8_t bytes[SCENE_DEF_BYTES];
    std::memcpy(bytes, record, sizeof bytes);
    const SceneDef def = DecodeSceneDef(bytes);
    m_bActive = 1;
    if (def.version == SCENE_DEF_VERSION) {
        // A name that no scene could have (from a damaged record) names no file: the scene shows nothing.
        SetName(bIsWellFormedSceneName(def.name) ? def.name : "");
        // A record from outside may hold any numbers: the block is kept inside the largest grid.
        SetBlock(def.first_row, def.first_column, def.last_row, def.last_column);
        SetTransparency(std::clamp(def.transparency, 0, 100));
        return;
    }
    // A record of another version gets a block of one key in the first column, on row 1 when
    // Locations is 1 and otherwise on row 0.
    const int row = status.Locations == 1 ? 1 : 0;
    SetBlock(row, 0, row, 0);
    SetTransparency(SCENE_DEFAULT_TRANSPARENCY);
}

// record needs room for SCENE_DEF_BYTES. Rotation is not written: Save stores the picture already
// turned.
void CVisualScene::WriteDef(void* record) const {
    if (!ZEPH_ASSERT(record)) return;
    SceneDef def;
    def.version = SCENE_DEF_VERSION;
    std::memcpy(def.name, m_name, SCENE_NAME_LEN);
    def.first_row = m_first_row;
    def.first_column = m_first_column;
    def.last_row = m_last_row;
    def.last_column = m_last_column;
    def.transparency = m_iTransparency;
    uint8_t bytes[SCENE_DEF_BYTES];
    EncodeSceneDef(def, bytes);
    std::memcpy(record, bytes, sizeof bytes);
}

// m_opacity is derived from the percentage here, so a change of transparency has to go through
// this method to show in the drawing.
void CVisualScene::SetTransparency(int iTransparency) {
    ZEPH_ASSERT(iTransparency >= 0 && iTransparency <= 100);
    m_iTransparency = std::clamp(iTransparency, 0, 100);
    m_opacity = uint8_t(BlendOpacity(m_iTransparency));
}

// Adds a clockwise turn to the one already set. As 90 degrees counts as 0 and no turn as 3, the
// sum needs + 1: from none, 90 gives (3 + 0 + 1) % 4 = 0, and a further 270 gives (0 + 2 + 1) % 4
// = 3, none again. The held picture does not change until it is next loaded.
void CVisualScene::Rotate(int angleType) {
    if (!ZEPH_ASSERT(angleType >= IMG_ROTATE_90 && angleType <= IMG_ROTATE_0)) return;
    if (angleType == IMG_ROTATE_0) return;
    m_rotation = (m_rotation + angleType + 1) % 4;
}

// Without bFit the picture is stretched to the whole box. With it the proportions stay: in a box
// of 800 x 400, a picture of 1000 x 200 is scaled by 0.8 to 800 x 160, and one of 400 x 100 is
// doubled to 800 x 200. A picture that fills one side and exceeds neither keeps its size.
void CVisualScene::FitToBox(int imgW, int imgH, int bFit, int boxW, int boxH) {
    m_origin_x = m_origin_y = 0;
    if (!bFit || imgW <= 0 || imgH <= 0) {
        m_fitted_width = boxW;
        m_fitted_height = boxH;
        return;
    }
    const bool too_big = imgW > boxW || imgH > boxH;
    const bool too_small = imgW < boxW && imgH < boxH;
    double scale = 1.0;
    if (too_big || too_small) scale = std::min(double(boxH) / imgH, double(boxW) / imgW);
    // A very long, thin picture could round down to 0 pixels, which could not be scaled.
    m_fitted_width = std::max(1, int(imgW * scale));
    m_fitted_height = std::max(1, int(imgH * scale));
}

// For paths in DOS form; LoadScaledHost does the work once the path is resolved to a host path.
bool CVisualScene::LoadScaled(const std::string& dos_path, int bFit, plat::CSurface& out,
                              std::string* error) {
    std::string host;
    if (!plat::ResolvePath(dos_path, host)) {
        if (error) *error = "Bad file name " + dos_path;
        return false;
    }
    return LoadScaledHost(host, bFit, out, error);
}

bool CVisualScene::LoadScaledHost(const std::string& host, int bFit, plat::CSurface& out,
                                  std::string* error) {
    plat::CSurface picture;
    if (!plat::LoadPicture(host, picture, error)) return false;
    // The state counts 0 = 90, 1 = 180, 2 = 270 degrees clockwise, 3 = none.
    if (m_rotation != IMG_ROTATE_0) picture = plat::RotateSurface(picture, m_rotation + 1);
    // Fitting follows the rotation because a quarter turn swaps width and height.
    FitToBox(picture.GetWidth(), picture.GetHeight(), bFit, SCENE_BOX_WIDTH_PX, SCENE_BOX_HEIGHT_PX);
    plat::CSurface fitted = plat::ScaleSurface(picture, m_fitted_width, m_fitted_height);
    if (fitted.IsEmpty()) {
        if (error) *error = "The picture cannot be scaled";
        return false;
    }
    // out is written only on success, so callers keep their old picture when a step fails.
    out = std::move(fitted);
    return true;
}

// For a file outside the data folder, such as a picture to import. On failure the held picture
// stays as it was.
int CVisualScene::LoadFromHostFile(const std::string& host, int bFit, std::string* error) {
    plat::CSurface fitted;
    if (!LoadScaledHost(host, bFit, fitted, error)) return 0;
    m_picture = std::move(fitted);
    return 1;
}

int CVisualScene::LoadFromFile(const char* path, int bFit, std::string* error) {
    plat::CSurface fitted;
    if (!path || !LoadScaled(path, bFit, fitted, error)) return 0;
    m_picture = std::move(fitted);
    return 1;
}

int CVisualScene::LoadFromFileOrTell(const char* path, int bFit) {
    if (LoadFromFile(path, bFit)) return 1;
    // The message shows the name after the last separator of either kind, or the whole path when
    // it has none.
    const char* slash = path ? std::max(std::strrchr(path, '\\'), std::strrchr(path, '/')) : nullptr;
    const char* shown = slash ? slash + 1 : (path ? path : "");
    char message[MAX_MSGBOX_LEN + 1];
    std::snprintf(message, sizeof message, TXT[TXT_ERROR_OPENING_FILE_1658],
                  shown);  // "Error opening file %s."
    DeviceMessageBox(MSGBOX_OK, message);
    return 0;
}

// Writes the picture as held, already turned and fitted to the box, not the file it came from.
// With bNoParams the encoder gets -1 in place of SCENE_JPEG_QUALITY.
int CVisualScene::Save(const char* name, int bNoParams) {
    if (!ZEPH_ASSERT(!m_picture.IsEmpty()) || !name || !name[0]) return 0;
    return SaveJpegFile(m_picture, BuildSceneImagePath(name), bNoParams ? -1 : SCENE_JPEG_QUALITY) ? 1 : 0;
}

// With a name, that scene's file is drawn from a temporary picture and the held one is not
// replaced. Without a name the held picture is drawn, loaded first from the scene's own file if
// there is none yet. Returns 0 when there is nothing to draw.
int CVisualScene::Draw(int x, int y, int width, int height, const char* name, plat::CDeviceContext* hdc) {
    if (width <= 0 || height <= 0) return 0;
    plat::CSurface temporary;
    const plat::CSurface* picture = &m_picture;
    if (name) {
        const int rotation = m_rotation;
        // LoadScaled applies m_rotation, which belongs to the held picture and must not turn
        // another scene's file. It is put back whether or not the load succeeds.
        m_rotation = IMG_ROTATE_0;
        const bool loaded = LoadScaled(BuildSceneImagePath(name), 1, temporary, nullptr);
        m_rotation = rotation;
        if (!loaded) return 0;
        picture = &temporary;
    } else if (m_picture.IsEmpty()) {
        if (!m_name[0] || !LoadFromFile(BuildSceneImagePath(m_name).c_str(), 1)) return 0;
    }
    const plat::RECT changed{x, y, x + width, y + height};
    DrawWithScreenDC(hdc, changed, [&](plat::CDeviceContext& dc) {
        DrawBlended(dc, x, y, width, height, *picture, m_opacity);
    });
    return 1;
}

int CVisualScene::DrawOverKeys(plat::CDeviceContext* hdc) {
    if (!ZEPH_ASSERT(page_locations)) return 0;
    int rows = 0;
    int columns = 0;
    GetKeyGrid(page_locations, &rows, &columns);
    // The block is kept within the largest grid, not the current page's, so it is cut again here
    // without changing the stored values. On a grid of 8 columns, a block over columns 3 to 11
    // covers 3 to 7.
    const int first_row = std::clamp(m_first_row, 0, rows - 1);
    const int last_row = std::clamp(m_last_row, first_row, rows - 1);
    const int first_column = std::clamp(m_first_column, 0, columns - 1);
    const int last_column = std::clamp(m_last_column, first_column, columns - 1);
    // Layout 6 takes its cell size from the entry of layout 5.
    const SKeyGeometry& cell = screen_layout[page_locations == 6 ? 5 : page_locations];
    // Cells are counted inclusively, and the last pixel is left free: columns 2 to 4 with cells 80
    // pixels wide start 160 pixels into the key area and are 239 wide.
    return Draw(first_column * cell.key_width + KEY_AREA_LEFT_PX,
                first_row * cell.key_height + KEY_AREA_TOP_PX,
                (last_column - first_column + 1) * cell.key_width - 1,
                (last_row - first_row + 1) * cell.key_height - 1, nullptr, hdc);
}

// Uses the stored thumbnail if it can be read and has the exact size; otherwise it is made anew
// from the scene's picture and saved for the next time. A failed save is ignored, since the
// thumbnail can still be drawn from memory.
int CVisualScene::DrawThumbnail(int x, int y, const char* name, plat::CDeviceContext* hdc) {
    if (!name || !name[0]) return 0;
    plat::CSurface thumb;
    const std::string thumb_host = plat::ResolvePathOrEmpty(BuildSceneThumbPath(name));
    if (thumb_host.empty() || !plat::LoadPicture(thumb_host, thumb, nullptr) ||
        thumb.GetWidth() != SCENE_THUMB_WIDTH_PX || thumb.GetHeight() != SCENE_THUMB_HEIGHT_PX) {
        const std::string host = plat::ResolvePathOrEmpty(BuildSceneImagePath(name));
        plat::CSurface picture;
        if (host.empty() || !plat::LoadPicture(host, picture, nullptr)) return 0;
        thumb = plat::ScaleSurface(picture, SCENE_THUMB_WIDTH_PX, SCENE_THUMB_HEIGHT_PX);
        if (thumb.IsEmpty()) return 0;
        SaveJpegFile(thumb, BuildSceneThumbPath(name), SCENE_JPEG_QUALITY);
    }
    const plat::RECT changed{x, y, x + thumb.GetWidth(), y + thumb.GetHeight()};
    DrawWithScreenDC(hdc, changed, [&](plat::CDeviceContext& dc) {
        DrawBlended(dc, x, y, thumb.GetWidth(), thumb.GetHeight(), thumb, m_opacity);
    });
    return 1;
}

// location holds the row in the bits above the low four and the column in the low four: 0x23 is
// row 2, column 3. Without a loaded picture no key is covered, whatever the block.
int CVisualScene::bCoversKey(int location) const {
    if (m_picture.IsEmpty()) return 0;
    const int row = location >> 4;
    const int column = location & 15;
    return row >= m_first_row && row <= m_last_row && column >= m_first_column && column <= m_last_column;
}

// Name and block stay, so the next Draw loads the scene again. The rotation is dropped because a
// saved file already contains it; kept, it would turn the picture twice.
void CVisualScene::ReleaseImage() {
    m_picture = plat::CSurface();
    m_rotation = IMG_ROTATE_0;
}

// A null name gives the empty name. name must not point into m_name, which is cleared before the
// copy.
void CVisualScene::SetName(const char* name) {
    std::memset(m_name, 0, sizeof m_name);
    if (name) std::memcpy(m_name, name, strnlen(name, SCENE_NAME_LEN));
}

// The last row and column are clamped from the first ones up, so the block holds at least one key:
// rows 5 to 2 become 5 to 5.
void CVisualScene::SetBlock(int firstRow, int firstColumn, int lastRow, int lastColumn) {
    m_first_row = std::clamp(firstRow, 0, MAX_GRID_ROWS - 1);
    m_first_column = std::clamp(firstColumn, 0, MAX_GRID_COLUMNS - 1);
    m_last_row = std::clamp(lastRow, m_first_row, MAX_GRID_ROWS - 1);
    m_last_column = std::clamp(lastColumn, m_first_column, MAX_GRID_COLUMNS - 1);
}

// The picture and its thumbnail differ only in the extension; SaveJpegFile writes both as JPEG
// data.
std::string BuildSceneImagePath(const char* name) {
    return ScenePath(name, ".HOC");
}

std::string BuildSceneThumbPath(const char* name) {
    return ScenePath(name, ".THB");
}

int bSceneExists(const char* name) {
    return name && name[0] && plat::FileExists(BuildSceneImagePath(name)) ? 1 : 0;
}

// "*" empties the scene folder of its files, whatever their extension, and returns 1 if the folder
// exists, even if a file could not be deleted. For a single name the result is that of deleting
// the picture.
int DeleteScene(const char* name) {
    if (!name) return 0;
    if (std::strcmp(name, "*") == 0) {
        // The names are collected first, so that the search is not running while files disappear
        // from the folder.
        std::vector<std::string> files;
        plat::CFileFind find;
        plat::SFindEntry entry;
        for (bool found = find.FindFirst(std::string(SCENE_FOLDER) + "\\*.*", entry); found;
             found = find.FindNext(entry))
            if (!(entry.attributes & plat::FILE_ATTR_DIRECTORY)) files.push_back(entry.name);
        for (const std::string& file : files)
            plat::DeleteFile(std::string(SCENE_FOLDER) + "\\" + file);
        return plat::FolderExists(SCENE_FOLDER) ? 1 : 0;
    }
    if (!bSceneExists(name)) return 0;
    // The thumbnail goes first: should deleting the picture then fail, DrawThumbnail makes a new
    // one.
    plat::DeleteFile(BuildSceneThumbPath(name));
    return plat::DeleteFile(BuildSceneImagePath(name)) ? 1 : 0;
}

// Makes a valid name that no stored scene has: "C:\pics\12 cats.jpg" gives S12CATS. out needs room
// for SCENE_NAME_LEN + 1 characters.
void MakeSceneName(const char* path, char* out) {
    std::string base = path ? path : "";
    const size_t slash = base.find_last_of("\\/");
    if (slash != std::string::npos) {
        base = base.substr(slash + 1);
        // Cuts at the first dot, so "my.old.bmp" leaves "my". A text without a folder is not cut
        // at a dot, only to length.
        base = base.substr(0, base.find('.'));
    } else {
        base = base.substr(0, SCENE_NAME_LEN);
    }
    size_t start = 0;
    while (start < base.size() && !bHasCase(base[start]) && !bIsDigit(base[start]))
        ++start;
    std::string name;
    // A name must begin with a letter, so one that begins with a digit gets an S in front.
    if (start < base.size() && !bHasCase(base[start])) name = "S";
    for (size_t i = start; i < base.size() && name.size() < size_t(SCENE_NAME_LEN); ++i)
        if (bHasCase(base[i]) || bIsDigit(base[i]) || bIsSceneSpecial(base[i])) name.push_back(base[i]);
    // Reached when no character of the file name could be used.
    if (name.empty()) name = "S";
    for (char& c : name)
        c = char(ToUpperChar(uint8_t(c)));
    std::string candidate = name;
    // A base ending in a digit after a letter loses that digit at the first retry, so PHOTO1 goes on as
    // PHOTO2 rather than PHOTO12.
    if (name.size() >= 2 && bIsDigit(name.back()) && bHasCase(name[name.size() - 2])) name.pop_back();
    for (int number = 2; bSceneExists(candidate.c_str()) && number < 100000000; ++number) {
        const std::string digits = std::to_string(number);
        // The base gives way to the number so that the length holds: with 8 characters, LONGNAME
        // becomes LONGNAM2 and later LONGNA10.
        candidate = name.substr(0, SCENE_NAME_LEN - digits.size()) + digits;
    }
    std::snprintf(out, SCENE_NAME_LEN + 1, "%s", candidate.c_str());
}

// Tells the user what is wrong with a typed name. The name of a stored scene is refused too, so
// renaming cannot replace another scene.
int bValidSceneName(const char* name) {
    char message[MAX_MSGBOX_LEN + 1];
    if (!name || !name[0]) {
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_YOU_MUST_ENTER_A]);  // "You must enter a scene name!"
        return 0;
    }
    if (!bHasCase(name[0])) {
        DeviceMessageBox(
            MSGBOX_OK,
            TXT[TXT_SCENE_NAMES_MUST_BEGIN]);  // "Scene names must begin with an alphabetic character."
        return 0;
    }
    for (int i = 1; i < SCENE_NAME_LEN && name[i]; ++i) {
        if (bHasCase(name[i]) || bIsDigit(name[i]) || bIsSceneSpecial(name[i])) continue;
        std::snprintf(message, sizeof message, TXT[TXT_IS_NOT_A_VALID_CHARACTER], name[i],
                      SCENE_NAME_SPECIALS);
        DeviceMessageBox(MSGBOX_OK, message);
        return 0;
    }
    if (bSceneExists(name)) {
        std::snprintf(message, sizeof message, TXT[TXT_A_SCENE_WITH_THE],
                      name);  // "A scene with the name %s already exists..."
        DeviceMessageBox(MSGBOX_OK, message);
        return 0;
    }
    return 1;
}

int ListScenePictures(std::string* names, int maxNames) {
    std::vector<std::string> found;
    plat::CFileFind find;
    plat::SFindEntry entry;
    for (bool more = find.FindFirst(std::string(SCENE_FOLDER) + "\\*.HOC", entry); more;
         more = find.FindNext(entry)) {
        const std::string name = entry.name.substr(0, entry.name.rfind('.'));
        // A longer name cannot belong to a scene, because a definition record has no room for it.
        if (!name.empty() && name.size() <= size_t(SCENE_NAME_LEN)) found.push_back(name);
    }
    // Sorted before it is cut to maxNames, so the names kept are the first in order and not those
    // the folder happens to list first.
    std::sort(found.begin(), found.end());
    const int count = std::min(int(found.size()), maxNames);
    std::copy_n(found.begin(), count, names);
    return count;
}

// The scene options menu.
namespace {

// The menu handlers receive only an action and a key, so what they work on is passed through this
// record. scene and name point to the caller's objects and are meant for use only while
// ChooseSceneOptions runs.
struct SSceneOptions {
    CVisualScene* scene = nullptr;
    // The caller's buffer of SCENE_NAME_LEN + 1 characters; a rename writes straight into it.
    char* name = nullptr;
    std::string host;
    int bFit = 1;
    int bSameForAll = 0;
    int bOk = 0;
};
SSceneOptions options;

void ShowScenePreview() {
    const int x = 3 * screen_layout[1].key_width + 11;
    DrawKeyFrame(x, 162, 409, 236);
    FillScreenRect(x + 4, 166, x + 404, 393, 0xFFFFFF);
    CVisualScene& scene = *options.scene;
    // Shown at half size, at most 400 x 227: a picture of 600 x 300 appears as 300 x 150 in the
    // top left corner of the white area.
    if (scene.bHasImage())
        scene.Draw(x + 4, 166, std::min(400, scene.GetImage().GetWidth() / 2),
                   std::min(227, scene.GetImage().GetHeight() / 2), nullptr, nullptr);
    ShowPrompt(TXT[TXT_SELECT_SCENE_OPTIONS_THEN], options.name);  // "Select Scene options, then OK."
}

// Rotation and fit take effect only while loading, so each change reads the source file again
// instead of scaling an already scaled picture. The redraw reaches ShowScenePreview through the
// draw action of the OK row.
void ReloadPreview() {
    options.scene->LoadFromHostFile(options.host, options.bFit);
    RedrawMenu(1);
}

void OnRenameScene(int action, int) {
    if (action == MENU_DRAW) return;
    // Asks again until the name is valid or the prompt is left; each round starts from the current
    // name, not from the refused text.
    for (;;) {
        char text[SCENE_NAME_LEN + 1];
        std::snprintf(text, sizeof text, "%s", options.name);
        int length = 0;
        if (!PromptForText(SCENE_NAME_LEN, text, &length, FN_PROMPT_OK,
                           TXT[TXT_SPELL_NAME_FOR_IMPORTED_SCENE]))
            break;
        // Names made by MakeSceneName are in upper case, so a typed one is brought to the same
        // form before it is checked and kept.
        StrUpper(text);
        if (bValidSceneName(text)) {
            std::snprintf(options.name, SCENE_NAME_LEN + 1, "%s", text);
            break;
        }
    }
    RedrawMenu(1);
}
void OnRotateLeft(int action, int) {
    if (action == MENU_DRAW) return;
    // A quarter turn to the left is three quarters clockwise.
    options.scene->Rotate(IMG_ROTATE_270);
    ReloadPreview();
}
void OnRotateRight(int action, int) {
    if (action == MENU_DRAW) return;
    options.scene->Rotate(IMG_ROTATE_90);
    ReloadPreview();
}
void OnFit(int action, int key) {
    if (action != MENU_DRAW) {
        // The cell has two halves: MENU_SELECT turns the fit on, and the other select action turns
        // it off.
        options.bFit = action == MENU_SELECT;
        ReloadPreview();
        return;
    }
    DrawKeyValue(key, options.bFit ? "ON" : "OFF");
}
void OnSameForAll(int action, int) {
    if (action == MENU_DRAW) return;
    // A rotated picture needs a confirmation first; any answer but OK leaves the menu open with
    // nothing set. After that the choice also acts as OK for the current picture.
    if (options.scene->bRotated() &&
        DeviceMessageBoxById(MSGBOX_OK_CANCEL, TXT_ROTATION_WILL_BE_APPLIED) != MSGBOX_RESULT_OK)
        return;
    options.bSameForAll = 1;
    options.bOk = 1;
    in_menu = 0;
}
// The picture becomes an icon too (the icon import's naming screen, without its scene row); the scene's
// own options stay open.
void OnImportAsIcon(int action, int) {
    if (action == MENU_DRAW) return;
    {
        MenuStateSaver saver;
        saver.Save(1);
        // The icon is made from the source file; the rotation and fit chosen here are not passed
        // on.
        ImportPictureFileAsIcon(options.host, options.name);
        saver.Restore();
    }
    RedrawMenu(1);
}

// The preview is drawn with the first row, on the cleared menu area.
void OnOptionsOk(int action, int) {
    if (action == MENU_DRAW) {
        ShowScenePreview();
        return;
    }
    options.bOk = 1;
    in_menu = 0;
}
void OnOptionsCancel(int action, int) {
    if (action != MENU_DRAW) in_menu = 0;
}

// The order matters: SceneOptionRowCount hides rows by shortening the table, so the optional ones
// must stay last, with "Import all scenes" after "Import As Icon".
const MenuItem scene_option_rows[] = {
    {OnOptionsOk, -1, 1, 0x48, 9, TXT_OK, 0, 0, 0, 0, 0},
    {OnOptionsCancel, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnRenameScene, -1, 1, 0x00, 9, TXT_RENAME_SCENE, 0, 0, 0, 0, 0},  // "Rename Scene"
    {OnRotateLeft, -1, 1, 0x10, 9, TXT_ROTATE_LEFT, 0, 0, 0, 0, 0},    // "Rotate Left"
    {OnRotateRight, -1, 1, 0x20, 9, TXT_ROTATE_RIGHT, 0, 0, 0, 0, 0},  // "Rotate Right"
    {OnFit, TXT_MAINTAIN_ASPECT_RATIO_1666, 2, 0x30, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0,
     0},                                                                  // "Maintain Aspect Ratio"
    {OnImportAsIcon, -1, 1, 0x44, 9, TXT_IMPORT_AS_ICON, 0, 0, 0, 0, 0},  // "Import As Icon"
    {OnSameForAll, -1, 1, 0x40, 9, TXT_IMPORT_ALL_SCENES_WITHOUT, 0, 0, 0, 0,
     0},  // "Import all scenes without asking"
};
static_assert(std::size(scene_option_rows) == SCENE_OPTION_ITEMS);
const MenuHeader scene_option_menu{MENU_ID_SCENE_OPTIONS, scene_option_rows};

// The row constants serve as counts, so each must equal the index of its row. From the list, the
// last two rows are left out; for a single picture, only the last; for several pictures, none.
int SceneOptionRowCount(int bMany, int bFromList) {
    if (bFromList) return SCENE_OPTION_IMPORT_AS_ICON;
    return bMany ? SCENE_OPTION_ITEMS : SCENE_OPTION_SAME_FOR_ALL;
}

}  // namespace

// The caller must already have loaded the picture into scene. Returns 1 for OK and 0 for Cancel,
// but a cancel undoes nothing: the name, the fit and the scene's rotation keep what was chosen.
// pbSameForAll may be null.
int ChooseSceneOptions(CVisualScene& scene, const std::string& host, char* name, int* pbFit,
                       int* pbSameForAll, int bMany, int bFromList) {
    options = SSceneOptions{&scene, name, host, *pbFit, 0, 0};
    RunMenu(&scene_option_menu, SceneOptionRowCount(bMany, bFromList), TXT[TXT_SELECT_SCENE_OPTIONS_THEN], 0,
            1, 0);
    *pbFit = options.bFit;
    if (pbSameForAll) *pbSameForAll = options.bSameForAll;
    return options.bOk;
}

namespace {

// The pictures to import as scenes (host paths): the PC open dialog, or the device's file browser; both
// start in the recent "Graphics" folder.
std::vector<std::string> ChooseScenePictures() {
    // An empty result means that the user chose nothing or cancelled.
    const std::string start = GetRecentFolder(RECENT_FOLDER_GRAPHICS);
    std::vector<std::string> files;
    if (WindowsFilePickerWanted()) {
        plat::SOpenFilesRequest request;
        request.title = TXT[TXT_SELECT_IMAGE_FILE_S];
        request.filters = {{TXT[TXT_IMAGE_FILES_1668], "*.bmp *.gif *.ico *.jpg *.png *.tif *.tiff"},
                           {TXT[TXT_ALL_FILES_1669], "*"}};
        request.start_folder = start;
        if (!plat::AskOpenFileNames(request, &files)) files.clear();
        return files;
    }
    // The \0 written here and the literal's own terminator together end the list of patterns with
    // an empty one.
    static constexpr char SCENE_PATTERNS[] = "*.bmp\0";
    std::string folder = start;
    // Without a recent folder the browser starts at the list of places. folder is then where the
    // files were chosen, and the names that follow are joined to it.
    if (!file_browser.Browse(folder, start.empty() ? PLACE_MY_COMPUTER : PLACE_PATH, SCENE_PATTERNS,
                             TXT[TXT_SELECT_IMAGE_FILE_S], 0, 1, 0, 1))
        return files;
    for (std::string file; file_browser.GetNextFile(&file);)
        files.push_back(folder + "/" + file);
    return files;
}

void TellUnreadablePicture(const std::string& host) {
    char message[MAX_MSGBOX_LEN + 1];
    std::snprintf(message, sizeof message, TXT[TXT_ERROR_OPENING_FILE_1658],
                  host.substr(host.find_last_of('/') + 1).c_str());
    DeviceMessageBox(MSGBOX_OK, message);  // "Error opening file %s."
}

}  // namespace

// Returns the number of scenes stored; lastName, which may be null, gets the name of the last one
// and is left alone if there is none. Cancelling the options skips only that picture, and the
// import goes on with the next.
int ImportSceneImages(char* lastName) {
    // The random-keys test would leave a dialog open that nobody closes.
    if (test_mode == RANDOM_KEYS_TEST) return 0;
    const std::vector<std::string> files = ChooseScenePictures();
    if (files.empty()) return 0;
    int stored = 0;
    // Both stand outside the loop so that the fit chosen for one picture is also used to load the
    // next, and "same for all" keeps the menu away from the rest.
    int bFit = 1;
    int bSameForAll = 0;
    for (const std::string& host : files) {
        CVisualScene scene;
        // The preview is drawn with the scene's opacity, so the picture has to be solid here.
        scene.SetTransparency(0);
        char name[SCENE_NAME_LEN + 1];
        // Scenes saved earlier in the loop already count as taken: photo.bmp and photo.png from
        // one choice become PHOTO and PHOTO2.
        MakeSceneName(host.c_str(), name);
        // The picture comes from anywhere on the PC: it is read by host path, not below the data folder.
        if (!scene.LoadFromHostFile(host, bFit)) {
            TellUnreadablePicture(host);
            continue;
        }
        int bOk = 1;
        if (!bSameForAll)
            bOk = ChooseSceneOptions(scene, host, name, &bFit, &bSameForAll, files.size() > 1, 0);
        if (bOk && scene.Save(name, 0)) {
            ++stored;
            if (lastName) std::snprintf(lastName, SCENE_NAME_LEN + 1, "%s", name);
        }
    }
    // The folder is remembered even if no scene was stored.
    const size_t slash = files.back().find_last_of('/');
    if (slash != std::string::npos) SetRecentFolder(RECENT_FOLDER_GRAPHICS, files.back().substr(0, slash));
    return stored;
}

int ImportSceneImage(const std::string& host, int rotation) {
    CVisualScene scene;
    scene.SetTransparency(0);
    // Has to come before the load, which is where the rotation is applied.
    scene.Rotate(rotation);
    char name[SCENE_NAME_LEN + 1];
    MakeSceneName(host.c_str(), name);
    int bFit = 1;
    if (!scene.LoadFromHostFile(host, bFit)) {
        TellUnreadablePicture(host);
        return 0;
    }
    // Offers neither the icon import nor "same for all", so there is no answer to pass back for
    // the latter.
    if (!ChooseSceneOptions(scene, host, name, &bFit, nullptr, 0, 1)) return 0;
    return scene.Save(name, 0) ? 1 : 0;
}

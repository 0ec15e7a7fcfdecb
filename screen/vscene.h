// Visual scenes: a picture shown over a rectangular block of a page's key cells. Scene pictures are imported
// from picture files, fitted into the key area (800 x 454), optionally turned, and kept as JPEG files in
// "SCENES\" ("NAME.HOC", with a 74 x 62 thumbnail "NAME.THB"). A page keeps a 32-byte scene definition
// (which picture, which cells, how transparent) in its scene record.
//
//     visual_scene.ReadDef(record_bytes);       // the page's 32-byte definition
//     visual_scene.DrawOverKeys(nullptr);       // the picture blended over its cells (loaded on first use)
//     if (visual_scene.bCoversKey(0x23)) ...    // hot spots are the keys under the picture
//
// Pictures are decoded, scaled and turned by platform/image. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi.h"

// Rotation states and the turns CVisualScene::Rotate adds.
constexpr int IMG_ROTATE_90 = 0;
constexpr int IMG_ROTATE_180 = 1;
constexpr int IMG_ROTATE_270 = 2;
constexpr int IMG_ROTATE_0 = 3;

constexpr int SCENE_DEF_BYTES = 32;
constexpr int SCENE_DEF_VERSION = 1;
constexpr int SCENE_NAME_LEN = 8;
constexpr int SCENE_BOX_WIDTH_PX = 800;
constexpr int SCENE_BOX_HEIGHT_PX = 454;
constexpr int SCENE_THUMB_WIDTH_PX = 74;
constexpr int SCENE_THUMB_HEIGHT_PX = 62;
constexpr int SCENE_JPEG_QUALITY = 80;
// The transparency a page without a valid scene record gets.
constexpr int SCENE_DEFAULT_TRANSPARENCY = 30;
// The characters a scene name may hold besides letters and digits.
extern const char* const SCENE_NAME_SPECIALS;

// The 32-byte scene definition of a page (little-endian on file):
//   0 u16 version (1), 2 name (10 bytes, NUL-terminated, zero-filled), 12 u32 first row, 16 u32 first
//   column, 20 u32 last row, 24 u32 last column, 28 u32 transparency 0..100.
struct SceneDef {
    int version = 0;
    char name[SCENE_NAME_LEN + 2] = {};
    int first_row = 0;
    int first_column = 0;
    int last_row = 0;
    int last_column = 0;
    int transparency = 0;
};
void EncodeSceneDef(const SceneDef& def, uint8_t (&bytes)[SCENE_DEF_BYTES]);
// Unpacks 32 bytes (the name is always terminated; numbers are taken as stored).
SceneDef DecodeSceneDef(const uint8_t (&bytes)[SCENE_DEF_BYTES]);

class CVisualScene {
public:
    CVisualScene() { Reset(); }

    // No picture, an empty block and name, transparency 0, not turned, inactive.
    void Reset();
    // From a 32-byte definition; any version but 1 gives the defaults (transparency 30, the first cell of
    // the grid, row 1 under the activity row of layout 1). The picture is released; the scene is active.
    void ReadDef(const void* record);
    void WriteDef(void* record) const;

    void SetTransparency(int iTransparency);
    int GetTransparency() const { return m_iTransparency; }
    // Adds 90 (IMG_ROTATE_90), 180 or 270 degrees; IMG_ROTATE_0 adds nothing.
    void Rotate(int angleType);
    int bRotated() const { return m_rotation != IMG_ROTATE_0; }
    int GetRotation() const { return m_rotation; }
    // The size the picture gets in a box: with bFit kept in proportion (scaled up or down to touch the box,
    // left alone when it fits and touches already), else the box itself.
    void FitToBox(int imgW, int imgH, int bFit, int boxW, int boxH);
    int GetFittedWidth() const { return m_fitted_width; }
    int GetFittedHeight() const { return m_fitted_height; }

    // Loads a picture file (device name), turned by the rotation state and fitted into 800 x 454. 1 on
    // success; 0 with the reason in *error, the held picture unchanged.
    int LoadFromFile(const char* path, int bFit, std::string* error = nullptr);
    // The same for a file anywhere on the PC (a host path, as the Open dialog gives it).
    int LoadFromHostFile(const std::string& host, int bFit, std::string* error = nullptr);
    // The same; a failure shows "Error opening file NAME." in a device message box.
    int LoadFromFileOrTell(const char* path, int bFit);
    // Saves the held picture as the scene's picture file (JPEG, quality 80 unless bNoParams). 1 on success.
    int Save(const char* name, int bNoParams);
    // Draws a picture stretched into (x, y, width, height), blended by the transparency: the named scene
    // (loaded for this call only), else the held picture (the scene's own file loaded when none is held).
    // 1 when drawn.
    int Draw(int x, int y, int width, int height, const char* name, plat::CDeviceContext* hdc);
    // Draws the picture over its block of cells of the current page's grid.
    int DrawOverKeys(plat::CDeviceContext* hdc);
    // Draws the named scene's thumbnail at (x, y), making and saving it first when it is missing.
    int DrawThumbnail(int x, int y, const char* name, plat::CDeviceContext* hdc);
    // 1 when a picture is held and the location's cell lies in the block.
    int bCoversKey(int location) const;
    void ReleaseImage();

    int bIsActive() const { return m_bActive; }
    void SetActive(int bActive) { m_bActive = bActive; }
    int bHasImage() const { return !m_picture.IsEmpty(); }
    const plat::CSurface& GetImage() const { return m_picture; }
    const char* GetName() const { return m_name; }
    void SetName(const char* name);
    void SetBlock(int firstRow, int firstColumn, int lastRow, int lastColumn);
    int GetFirstRow() const { return m_first_row; }
    int GetFirstColumn() const { return m_first_column; }
    int GetLastRow() const { return m_last_row; }
    int GetLastColumn() const { return m_last_column; }

private:
    bool LoadScaled(const std::string& dos_path, int bFit, plat::CSurface& out, std::string* error);
    bool LoadScaledHost(const std::string& host, int bFit, plat::CSurface& out, std::string* error);

    plat::CSurface m_picture;
    int m_first_row = 0;
    int m_first_column = 0;
    int m_last_row = 0;
    int m_last_column = 0;
    int m_origin_x = 0;
    int m_origin_y = 0;
    int m_rotation = IMG_ROTATE_0;
    uint8_t m_opacity = 255;  // (100 - transparency) / 100 of 255
    char m_name[SCENE_NAME_LEN + 1] = {};
    int m_iTransparency = 0;
    int m_fitted_width = 0;
    int m_fitted_height = 0;
    int m_bActive = 0;
};

// The scene of the page being shown.
extern CVisualScene visual_scene;

// "SCENES\NAME.HOC" and "SCENES\NAME.THB" (0xF1 in a name is written as "~").
std::string BuildSceneImagePath(const char* name);
std::string BuildSceneThumbPath(const char* name);
int bSceneExists(const char* name);
// "*" deletes every file of SCENES\ (1 when the folder could be listed); else the scene's thumbnail and
// picture (1 when the picture was deleted).
int DeleteScene(const char* name);
// A free scene name made from a picture file name (out holds 9 bytes).
void MakeSceneName(const char* path, char* out);
// 1 for a usable new scene name; else the reason in a device message box and 0.
int bValidSceneName(const char* name);
// The scene names of SCENES\ (at most maxNames), sorted.
int ListScenePictures(std::string* names, int maxNames);

// Rows of the scene options menu: all of them for several pictures, without "Import all scenes ..." for
// one, and without "Import As Icon" too for a picture chosen elsewhere (the icon import's "Import As Scene").
enum ESceneOptionRow {
    SCENE_OPTION_OK,
    SCENE_OPTION_CANCEL,
    SCENE_OPTION_RENAME,
    SCENE_OPTION_ROTATE_LEFT,
    SCENE_OPTION_ROTATE_RIGHT,
    SCENE_OPTION_FIT,
    SCENE_OPTION_IMPORT_AS_ICON,
    SCENE_OPTION_SAME_FOR_ALL,
    SCENE_OPTION_ITEMS
};

// The options menu before an imported picture is stored (rename, turn, fit, import as an icon, same for
// all). 1 for OK. host is the picture file (reloaded when the fit changes or the picture turns).
int ChooseSceneOptions(CVisualScene& scene, const std::string& host, char* name, int* pbFit,
                       int* pbSameForAll, int bMany, int bFromList);
// Imports picture files chosen in the Open dialog as scenes; returns the number stored and the last name in
// lastName (9 bytes; may be nullptr). Nothing is asked, and nothing imported, during the random-keys test.
int ImportSceneImages(char* lastName);
// Imports one picture chosen elsewhere (host path) as a scene, turned to rotation (an IMG_ROTATE_ state),
// through the options menu without its "Import As Icon" and "Import all ..." rows; 1 when it was stored.
int ImportSceneImage(const std::string& host, int rotation);

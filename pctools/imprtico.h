// Icon import: the user's own picture files (photos of people, places and things) become icons of the icon
// library. Each picture is read, optionally turned, fitted into the large icon size (148 x 124) with
// transparent margins, named on the device's "IMPORT ICON MENU" and saved as a PNG file at the icon-library
// path of its name; the name is listed for the category step, which files it in "ICONS\CATS\IMPORTS".
//
//     ImportIconsDialog();               // the PC Open dialog or the device file browser, then each picture
//     AssignImportedIconCategories();    // the category question for the icons of the run
//
// The same component owns the picture holder `icon_import`, through which the screen draws icons kept as
// picture files (DrawIconFile, LoadFromMemory), turns icons of older memory images from the device's raw
// 8-bit format into PNG (ConvertRawIconToPng), and a few colour and letter helpers used elsewhere.
//
// Pictures come from outside: their size is checked from the header before anything is decoded, so a
// picture declaring 30,000 x 30,000 pixels is refused without memory spent on it; a camera photo is decoded
// already reduced, one picture at a time. An icon file is written whole or not at all, and a name is listed
// only for an icon that was saved. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gdi.h"
#include "platform/picture.h"
#include "screen/vscene.h"  // the rotation states IMG_ROTATE_*

// The size type imports are fitted into (148 x 124), and the one raw device icons are converted into.
constexpr int ICON_IMPORT_SIZE_TYPE = 2;
constexpr int RAW_ICON_SIZE_TYPE = 1;
constexpr int ICON_IMPORT_NAME_LEN = 8;
// The characters an icon name may hold after its first one besides letters and digits (0x91 is the left
// single quotation mark).
extern const char* const ICON_NAME_SPECIALS;
// The list that new names of a run go to before the category step.
constexpr const char* IMPORTS_TMP_LIST = "ICONS\\CATS\\IMPORTS.tmp";

// ---- Names ----

// 1 with the plain vowel in *out for the accented vowels À-Å, È-Ë, Ì-Ï, Ò-Ö, Ù-Ü and their lower-case forms
// (Windows-1252); else 0.
int UnaccentVowel(uint8_t c, char* out);
// 1 for a letter of Windows-1252 (A-Z, a-z and the accented letters).
int bIsIconNameLetter(uint8_t c);
// The icon name a picture file's name suggests before clashes are resolved: the name up to its first ".",
// leading characters that are neither letters nor digits skipped, an accented first vowel made plain, "I"
// before a first digit, then letters, digits and ICON_NAME_SPECIALS up to 8 characters, upper case. ""
// when the file name holds no letter or digit. path may be a host path (UTF-8) or a device name.
std::string MakeBaseIconName(const std::string& path);
// 1 when an icon of this name exists: its picture file or an icon of the libraries.
int bIconNameTaken(const std::string& name);
// A free name from a base name: on a clash a last digit after a letter is dropped, then 2, 3, 4 ... is
// appended, the base cut so that both fit 8 characters. "" stays "".
std::string MakeFreeIconName(const std::string& base);
// Checks a spelled name (already upper case); the reason goes to device message boxes. 1 when usable.
int bValidIconName(const char* name);

// ---- Fitting ----

// Where a picture of width x height lands in a target of target_width x target_height: with keep-aspect
// a picture larger than the target in either direction, or smaller by more than 4 pixels in both, is
// scaled by the smaller of the two ratios (sizes truncated) and centred; others stay as they are,
// centred. Without keep-aspect it is stretched over the whole target.
struct SIconFit {
    int x_px = 0;
    int y_px = 0;
    int width_px = 0;
    int height_px = 0;
};
SIconFit FitIconPicture(int width, int height, int target_width, int target_height, int bKeepAspect);

// ---- Colours (6-bit components 0..63, the device palette's levels) ----

// The indexes 0..2 of the three components in order of size (ties: the lower index first).
void OrderColorComponents(const uint8_t rgb[3], int* largest, int* middle, int* smallest);
// The nearest level of {0, 12, 25, 38, 51, 63}, of the 16 levels 0, 4, 8 ... 63, and of the 11 levels
// 0, 4, 8, 17 ... 63: a value strictly between levels b and c becomes b when v - (c - b) / 2 is below b,
// else c; values outside the table take its ends.
int SnapColorLevel6(int value);
int SnapColorLevel16(int value);
int SnapColorLevel11(int value);

// ---- The list of imported icons ----

// Lists a saved icon for the category step: nothing when "ICONS\CATS\IMPORTS" (created empty when missing)
// or the run's list already names it, else "NAME\r\n" is appended to IMPORTS_TMP_LIST. 1 when appended,
// 0 when already listed, -1 when a list could not be written.
int RecordImportedIconName(const std::string& name);
// The category question after icons arrived: every name of IMPORTS_TMP_LIST is filed in
// "ICONS\CATS\IMPORTS" with the category chosen for it (all the same one, or one each), then the run's list
// is deleted.
void AssignImportedIconCategories();
// Deletes the picture file of an imported icon (the vocabulary being erased, or the icon deleted).
void DeleteImportedIconFile(const char* name);

// ---- The picture holder ----

class CIconImport {
public:
    // Adds 90 (IMG_ROTATE_90), 180 or 270 degrees to the rotation; IMG_ROTATE_0 adds nothing.
    void Rotate(int angleType);
    int GetRotation() const { return m_rotation; }
    int bRotated() const { return m_rotation != IMG_ROTATE_0; }

    // Reads a picture file (host path), turns it by the rotation and fits it into the size type's picture
    // size (keep-aspect as FitIconPicture) as the imported icon. 1 on success; 0 with the reason in *error.
    int LoadAndScale(const std::string& host, int sizeType, int bKeepAspect, std::string* error);
    // The same from picture bytes; `what` names them in messages.
    int LoadAndScaleBytes(std::string_view bytes, const std::string& what, int sizeType, int bKeepAspect,
                          std::string* error);
    // Saves the imported icon as PNG at the icon-library path of the name (whole or not at all) and lists
    // the name (RecordImportedIconName). An icon whose name cannot be listed is removed again. 1 on success;
    // 0 with the reason in *error.
    int SaveImportedIcon(const std::string& name, std::string* error);
    const plat::CPicture& GetImportedIcon() const { return m_ImportedIcon; }
    const SIconFit& GetFit() const { return m_fit; }

    // Draws an icon's own picture file over the whole of `picture` on white; 0 when it has none or it
    // cannot be read.
    int DrawIconFile(const char* name, plat::CSurface& picture);
    // Draws picture bytes (a picture file kept inside a library data file) over the whole of `picture` on
    // white; 0 when they cannot be read.
    int LoadFromMemory(std::string_view bytes, plat::CSurface& picture);
    // A raw device icon ("HO", 32-bit width at byte 6, height at 10, pixel bytes at 14, 8-bit pixels in the
    // device palette from 18, rows bottom up) as PNG bytes fitted into 74 x 62. 0 with the reason in *error
    // when its sizes are wrong.
    int ConvertRawIcon(std::string_view raw, const std::string& name, std::string& png, std::string* error);
    // An icon file still in the raw format becomes PNG in place, and is listed. A file that is a picture
    // already is left alone. 1 when the file holds a picture afterwards; 0 with the reason in *error (the
    // file unchanged).
    int ConvertRawIconToPng(const char* name, std::string* error);

    // Frees both pictures (bResetRotation: the rotation is reset too); ReleaseImages always resets.
    void FreeImages(int bResetRotation);
    void ReleaseImages();

private:
    int m_rotation = IMG_ROTATE_0;
    plat::CPicture m_ImportedIcon;  // the fitted icon, transparent margins
    SIconFit m_fit;
};

extern CIconImport icon_import;

// An icon file arriving in a memory image older than version 350: raw device icons become PNG bytes in
// place; 1 when the bytes hold a picture afterwards (other bytes are left alone), 0 for a broken raw icon.
int ConvertOldStreamIcon(std::string& bytes);

// ---- The import run ----

// The rows of the naming screen, in table order (a menu key is the index of its row).
enum EIconNamingItem {
    NAMING_ROTATE_LEFT,
    NAMING_ROTATE_RIGHT,
    NAMING_RENAME,
    NAMING_KEEP_ASPECT,
    NAMING_CANCEL,
    NAMING_OK,
    NAMING_IMPORT_AS_SCENE,
    NAMING_IMPORT_ALL,
    NAMING_ITEMS
};

// The whole import of one or more picture files: chosen with the PC Open dialog (preference
// "WindowsFilePicker") or the device file browser, each named on the "IMPORT ICON MENU" (or all imported
// without asking), saved and listed. Nothing in the random-keys test.
void ImportIconsDialog();
// Imports one picture chosen elsewhere (host path) with the naming screen (without its scene and
// import-all keys), then the category step. 1 when an icon was saved.
int ImportPictureAsIcon(const std::string& host, const char* suggestedName);
// The names appended to the run's list since the run began (RecordImportedIconName), and its reset when a
// run begins.
int GetImportedIconCount();
void ResetImportedIconCount();

// Icon store: the icon libraries under "ICONS\" and the decoding of their pictures.
//
// Every icon key names its picture by a short icon name (at most 8 characters). The last character of the
// name picks the icon set: "!" the PCS set, the extra set's mark character (from "ICONS\XTRA.def") the extra
// set, anything else the main set. Each set has up to three libraries, one per picture size (S 53 x 44,
// M 74 x 62, ML 148 x 124); a library is an index file (".tbl", 18-byte records sorted by name without case)
// and a data file (".hoc") of run-length coded 8-bit pictures in the device palette.
//
// Usage (on the main thread, under the screen lock while drawing):
//   int size = ICON_SIZE_M;
//   IconIndexRecord record;
//   SIconImage image;
//   if (icon_store.LoadIconRecord("apple", &size, &record, 0) && icon_store.LoadIconImage(record, size,
//   image))
//       ... image.pixels holds image.height_px rows of image.stride_bytes palette indices, top row first ...
//   else ... draw the placeholder (palette index 245) ...
//
// Libraries come from outside and are checked before use: a record whose name has no terminator is never
// returned, an offset or length past the end of the data file, a width or height that is not positive or
// exceeds the library's picture size, and run-length data that runs past its row, past the last row or off
// the end of the file all make LoadIconImage fail, so the caller draws the placeholder. Indexes are read on
// the first lookup of their set and size and kept; data files are read whole on their first picture and kept
// (the read-only mapping of the original, without depending on a mapping service) until Reset().
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi.h"

constexpr int ICON_SET_MAIN = 0;
constexpr int ICON_SET_PCS = 1;
constexpr int ICON_SET_EXTRA = 2;
constexpr int NUM_ICON_SETS = 3;

constexpr int ICON_SIZE_S = 0;   // 53 x 44 pixels
constexpr int ICON_SIZE_M = 1;   // 74 x 62
constexpr int ICON_SIZE_ML = 2;  // 148 x 124
constexpr int NUM_ICON_SIZES = 3;

constexpr int ICON_NAME_LEN = 8;                 // characters of a stored icon name
constexpr int ICON_INDEX_RECORD_BYTES = 18;      // one index record on disk
constexpr int ICON_IMAGE_HEADER_BYTES = 18;      // "HO", 4 free bytes, width, height, pixel size
constexpr uint8_t ICON_FORMAT_PICTURE_FILE = 0;  // the record holds a whole picture file (PNG ...)
constexpr uint8_t ICON_FORMAT_DEVICE = 1;        // the record holds an "HO" run-length image
constexpr uint8_t ICON_PLACEHOLDER_INDEX = 245;  // palette index of a missing or broken picture
// The extra set's mark when "ICONS\XTRA.def" is missing.
constexpr uint8_t NO_EXTRA_SET_MARK = 255;

// One index record as read from a ".tbl" file (all fields little-endian there).
struct IconIndexRecord {
    char name[ICON_NAME_LEN + 1];  // NUL-terminated unless the file is broken
    uint8_t format;                // ICON_FORMAT_*
    uint32_t offset;               // of the image in the data file, bytes
    uint32_t length;               // of the stored image, bytes (used for stored picture files)
};

struct SIconPixelSize {
    int width_px;
    int height_px;
};
// The picture size of a library size (ICON_SIZE_*); out-of-range sizes give the ML size.
SIconPixelSize GetIconClassSize(int size);

// A decoded picture: height_px rows of stride_bytes (width rounded up to a multiple of 4) palette indices,
// top row first. Pixels the run-length data leaves untouched are white (255).
struct SIconImage {
    int width_px = 0;
    int height_px = 0;
    int stride_bytes = 0;
    std::vector<uint8_t> pixels;
};

// The order of the index: bytes compared after folding A-Z and 0xC0..0xDC by +32 (the device's
// StrCmpNoCase), never beyond the 9 bytes of a stored name. Negative, 0 or positive.
int CompareIconNames(const char* a, const char* b);

// Parses one 18-byte index record.
IconIndexRecord ParseIconIndexRecord(const uint8_t* bytes);
// The 18 bytes of a record on disk.
std::string FormatIconIndexRecord(const IconIndexRecord& record);

// Decodes one device-format image record (header and run-length data, `length` bytes at `data`) whose
// picture must fit max_width_px x max_height_px. 1 on success; 0 (image cleared) when the magic is wrong,
// the size is not positive or too large, or the data is broken or ends without an end-of-image mark.
int DecodeIconImage(const uint8_t* data, size_t length, int max_width_px, int max_height_px,
                    SIconImage& image);

// The definition of the extra icon set, read once at start-up from "ICONS\XTRA.def": line 1 the mark
// character that ends the set's icon names, line 2 the set's category name (also its label), lines 3 and 4
// kept as they are, line 5 a notice shown when one of its icons is chosen.
class CExtraIconSet {
public:
    // Reads the file; a missing or malformed file leaves no extra set (mark NO_EXTRA_SET_MARK).
    void LoadDef();

    uint8_t m_cMark = NO_EXTRA_SET_MARK;
    int m_bLoaded = 0;
    std::string m_strings[4];  // lines 2 .. 5

    const std::string& GetCategoryName() const { return m_strings[0]; }
    const std::string& GetNotice() const { return m_strings[3]; }
};

extern CExtraIconSet extra_icon_set;

class CIconStore {
public:
    // The set of a name, from its last character.
    static int GetIconSet(const char* name);
    // DOS name of the index (".tbl") or data (".hoc") file of a set and size; "" when the set has none.
    static std::string GetLibraryFileName(int set, int size, bool bData);

    // Finds the index record of `name`. *pSize is the wanted size; unless bSizeOnly the other sizes of the
    // set are tried from ML down to S, and *pSize becomes the size where it was found. Non-zero when found.
    int LoadIconRecord(const char* name, int* pSize, IconIndexRecord* out, int bSizeOnly);
    // 1 when the name is in any size of its set.
    int bIconExists(const char* name);
    // Decodes the picture of a device-format record found in `size`; 1 on success, 0 on any failure.
    int LoadIconImage(const IconIndexRecord& record, int size, SIconImage& image);
    // The bytes of a record that holds a whole picture file (format 0), for the picture loader. 1 when the
    // record lies inside its data file.
    int GetStoredPicture(const IconIndexRecord& record, int size, std::string& bytes);

    // Forgets every loaded index and data file (after the libraries were rewritten; tests).
    void Reset();
    // Checks the libraries of every set and size at start: a damaged index or data file is kept aside as
    // NAME.BAD and the file ZEPH came with put in its place, and the user is told once, naming the file.
    void CheckLibrariesAtStart();

private:
    struct SLibrary {
        bool m_bIndexLoaded = false;
        std::vector<IconIndexRecord> m_records;
        bool m_bDataLoaded = false;
        std::string m_data;
    };

    // The damaged file of a library and why ("" when it is sound or not on disk).
    std::string FindDamagedFile(int set, int size, std::string* problem);
    SLibrary* GetIndex(int set, int size);
    const std::string* GetData(int set, int size);
    bool FindInLibrary(int set, int size, const char* name, IconIndexRecord* out);
    bool GetRecordBytes(const IconIndexRecord& record, int size, size_t min_length, std::string_view& bytes);

    SLibrary m_libraries[NUM_ICON_SETS][NUM_ICON_SIZES];
};

extern CIconStore icon_store;

// ---- Icon categories (ICONS\CATS) ----
//
// A category is a text file "Name.n" in ICONS\CATS (n its position in the category list, 0..254) holding one
// icon a line: the icon name, optionally a blank and the icon's word; a TAB ends the line early. A folder
// named the same way (the Alphabet tree "Alphabet.000", one category per initial letter) is a list of
// categories of its own. "Name.NAM" holds the display name of a category. ICONS\CATS\IMPORTS lists imported
// icons, one a line: name, TAB, the category it was filed under.

constexpr const char* ICON_CATS_FOLDER = "ICONS\\CATS";
// The category the imported icons show as.
constexpr const char* ICON_IMPORTS_NAME = "IMPORTS";
constexpr int MAX_CAT_ICONS = 4000;
constexpr int MAX_CATEGORY_POSITION = 254;
constexpr int CAT_ICON_NAME_LEN = 12;
constexpr int CAT_ICON_WORD_LEN = 32;

// One icon of the chooser's list.
struct CatIcon {
    char name[CAT_ICON_NAME_LEN + 1];
    char word[CAT_ICON_WORD_LEN + 1];
};
static_assert(sizeof(CatIcon) == 46, "the chooser's list entry is 46 bytes");

struct SIconCategory {
    std::string name;       // the category name ("" for a free position)
    std::string file_name;  // the entry in its folder ("Animals.3", "IMPORTS")
    bool bFolder = false;   // a folder of further categories
};

// The category list of ICONS\CATS or of one of its sub-folders (folder is a DOS name): entry n is the
// category numbered n; count = highest number + 1. With bWithImports and an ICONS\CATS\IMPORTS file, the
// top-level list gets "IMPORTS" at its first free position below 255.
std::vector<SIconCategory> ListIconCategories(const std::string& folder, int bWithImports);
// Rows of the chooser menu for a list of `count` entries.
int GetCategoryMenuRows(int count, int bWithImports);
// The display name of a category: the first line of its ".NAM" file (at most 49 characters), else its name.
std::string GetCategoryDisplayName(const std::string& folder, const std::string& category);
// The icons of a category file in `folder` plus the imported icons filed under it, sorted by name without
// case unless it is the PCS or the extra set's category. Over-long lines and names are reported and skipped;
// the list stops at MAX_CAT_ICONS. The number of icons.
int LoadCategoryIcons(const std::string& folder, const SIconCategory& category, std::vector<CatIcon>& icons);

// Looks the icon up in the category files of its set and sets the icon-name line from the first file that
// lists it (or from the name alone); 1 when found, *word (when given) then being the listed word.
int FindIconCategory(const char* iconName, std::string* word);
// The line under the chooser naming the current icon: "<set label> ICON: <word or name>".
void SetIconNameLine(const char* iconName, const char* word);
const std::string& GetIconNameLine();
// Draws the icon-name line in (15, 497)-(265, 497 + height of font 2) on grey, in font 2, black; a line with
// a word that needs more than one line is shortened to end in "\x85". Without hdc it draws on the screen.
void DrawIconNameLine(plat::CDeviceContext* hdc = nullptr);
// The set's label: "PCS", the extra set's category name, or "HOC".
std::string GetIconSetLabel(const char* iconName);

// The picture file of an imported icon: "ICONS\" + the first character + "\" + a group folder by the
// upper-cased second character ("AD", "EH", "IN", "OS", "TZ") + "\" + the name + ".HOC"; the first 0xF1
// becomes "~". "apple" gives "ICONS\a\OS\apple.HOC".
std::string IconLibraryPath(const std::string& name);
// Removes the icon's line from ICONS\CATS\IMPORTS (saved atomically). 1 when the file was rewritten.
int RemoveImportedIcon(const char* name);
// 1 when ICONS\CATS\IMPORTS lists the icon.
int bIsImportedIcon(const char* name);
// Deletes every icon ICONS\CATS\IMPORTS lists (a TAB or the line's end ends its name) through the PC tools,
// then the list itself. 1 when the list was deleted.
int DeleteImportedIcons();

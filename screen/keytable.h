// Key table: the core keys of the current user area in icon-sequence mode, one KeyRecord per key location
// (row << 4 | column), and their "[Row%d,Col%d]" sections in the key file "KEYS.X".
//
// A key record holds 15 key properties built on the setting kinds of base/Settings.h. A key whose
// Contents is empty is an icon key (it adds Icon to the sequence); otherwise it is a tool key that plays
// its Contents. Contents beginning with FUNC_MARK and "*" makes an activity-row key.
//
//     ResetKeyTable();                              // defaults for the grid of status.Locations
//     int icon = key_table[0x12].Icon;              // integer members convert to int
//     key_table[0x12].IconName.SetText("DOG");
//     if (key_table[0x12].Contents.Length() == 0) ...  // an icon key
//     SaveKeysFile(); LoadKeysFile(2);              // KEYS.n of the grid
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "base/Settings.h"

constexpr int KEY_TABLE_SIZE = 112;
// The highest key number of the page grid (row << 4 | column).
constexpr int LAST_GRID_KEY = 207;
// The contents of an activity-row key: the function mark (FUNC_MARK, 164) and '*'.
inline constexpr uint8_t ACTIVITY_KEY_CONTENTS[] = {164, '*', 0};
constexpr int KEY_LABEL_LEN = 32;
constexpr int KEY_ICON_FILE_LEN = 8;
constexpr int KEY_ICON_NAME_LEN = 8;
constexpr int KEY_CONTENTS_LEN = 240;
constexpr int KEY_MEMBER_COUNT = 15;
constexpr uint8_t NO_ICON_LOCATION = 0xFF;  // key_index_map entry of an icon no key carries
constexpr int KEY_SECTION_LINE_LEN = 549;   // longest line a key section is read with

// The key property classes, in file order.
class CKey {
public:
    ZEPH_INT_SETTING(CIcon, "Icon", 0, 143, 0)
    ZEPH_INT_SETTING(CColor, "Color", 0, 0xFFFFFF, 0xFFFFFF)
    ZEPH_INT_SETTING(CTransparent, "Transparent", 0, 1, 1)
    ZEPH_INT_SETTING(CIsDependent, "IsDependent", 0, 1, 0)
    ZEPH_INT_SETTING(CDependsOn, "DependsOn", 0, 143, 0)
    ZEPH_INT_SETTING(CHidden, "Hidden", 0, 1, 0)
    ZEPH_TEXT_SETTING(CLabel, "Label", KEY_LABEL_LEN, "")
    ZEPH_TEXT_SETTING(CIconFile, "IconFile", KEY_ICON_FILE_LEN, "")
    ZEPH_TEXT_SETTING(CIconName, "IconName", KEY_ICON_NAME_LEN, "")
    ZEPH_BYTES_SETTING(CContents, "Contents", KEY_CONTENTS_LEN, "")
    ZEPH_INT_SETTING(CFont, "Font", 0, 15, 0)
    ZEPH_INT_SETTING(CFontSize, "FontSize", 0, 72, 0)
    ZEPH_INT_SETTING(CBold, "Bold", 0, 2, 0)
    ZEPH_INT_SETTING(CItalic, "Italic", 0, 2, 0)
    ZEPH_INT_SETTING(CTextColor, "TextColor", 0, 0xFFFFFF, 0)
};

// One key definition. A new record holds the defaults; assignment copies every member through its setter.
struct KeyRecord {
    KeyRecord();
    KeyRecord(const KeyRecord& other);
    KeyRecord& operator=(const KeyRecord& other);

    CSetting& Member(int index);
    const CSetting& Member(int index) const;
    // True for a tool key (Contents not empty).
    bool bHasText() const { return Contents.Length() > 0; }

    CKey::CIcon Icon;
    CKey::CColor Color;
    CKey::CTransparent Transparent;
    CKey::CIsDependent IsDependent;
    CKey::CDependsOn DependsOn;
    CKey::CHidden Hidden;
    CKey::CLabel Label;
    CKey::CIconFile IconFile;
    CKey::CIconName IconName;
    CKey::CContents Contents;
    CKey::CFont Font;
    CKey::CFontSize FontSize;
    CKey::CBold Bold;
    CKey::CItalic Italic;
    CKey::CTextColor TextColor;
};

extern KeyRecord key_table[KEY_TABLE_SIZE];
extern KeyRecord key_scratch;  // work copy for page and overlay code
extern int keys_dirty;         // the table has changes KEYS.n does not have yet
// The location of the key that carries each icon code (NO_ICON_LOCATION: none).
extern uint8_t key_index_map[144];

// The keys of the current grid whose text names "(" oldName ")" after one of the codes name newName
// instead (the table is then marked changed); a text that would grow past what a key holds stays as it is.
void RenameKeyTableRefs(const uint8_t* codes, int nCodes, const char* oldName, const char* newName);
// True when row 0 of the layout is the activity row (layouts 1, 5 and 7).
bool bHasActivityRow(int layout);

void ResetKeyProperties(KeyRecord& key);
// Defaults for the grid of status.Locations: icons numbered by location (after the activity row when the
// layout has one), names ICON_1, ICON_2 ..., activity-row keys marked; sets keys_dirty.
void ResetKeyTable();
// The same defaults into a table of KEY_TABLE_SIZE records for a grid of any layout.
void ResetKeyRecords(KeyRecord* table, int layout);
// Rebuilds key_index_map from the icon keys of the grid of status.Locations.
void RebuildKeyIndexMap();

// Appends "[Row%d,Col%d]" (row + 1, column + 1) and the 15 member lines.
void WriteKeySection(const KeyRecord& key, CSettingsWriter& writer, int row, int column);
// Reads the key's section from the whole key file text: 1 when the header was found (members without a
// line take their defaults), 0 when it was not (the record untouched).
int ReadKeySection(KeyRecord& key, const char* text, int row, int column);

// 1 when location is a key of the table (0..111) whose Contents begins with FUNC_MARK and "*".
int bIsActivityKey(int location);

// Writes the key file of the grid of status.Locations (one section per location, row by row) to a file as it
// is named (atomically). 1 saved, 0 failed (reason in *message).
int WriteKeysFile(const char* fileName, std::string* message = nullptr);
// The text of a key file of a table of KEY_TABLE_SIZE records for a grid of the layout.
std::string MakeKeysFileText(const KeyRecord* table, int layout);
// KEYS.n of the current user area. 1 saved (keys_dirty cleared), 0 failed (old file kept, keys_dirty set).
int SaveKeysFile(std::string* message = nullptr);
// Resets the table and reads KEYS.n of a user area; locations without a section get their default icon.
// 1 read, 0 missing (the table then holds the defaults). Clears keys_dirty.
int LoadKeysFile(int userArea);

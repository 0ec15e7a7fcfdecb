// Key table and the key sections of KEYS.n.
#include "screen/keytable.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/GlobalSettings.h"
#include "base/buffer.h"
#include "base/msgtext.h"
#include "base/upcalls.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "screen/keygrid.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/saveset.h"

// Keeps the table of key records, gives it defaults and moves it to and from a text file with one
// section per grid cell. A record is treated as an ordered list of settings reached through
// Member, so resetting, copying, writing and reading are the same loop. Loading resets everything,
// reads the cells of the current layout, gives default icons to those not found and then rebuilds
// key_index_map, which leads from an icon code back to its location. That map is derived data and
// must be rebuilt after icons or text keys change. keys_dirty tells that the table has changes
// still to be saved.
KeyRecord key_table[KEY_TABLE_SIZE];
KeyRecord key_scratch;
int keys_dirty = 0;
// Location by icon code; NO_ICON_LOCATION marks a code that no mapped key carries.
uint8_t key_index_map[144];

namespace {

int RowOf(int location) {
    return location >> 4;
}

void ClearKeyIndexMap() {
    std::memset(key_index_map, NO_ICON_LOCATION, sizeof(key_index_map));
}

// The default icon and activity-row contents of a grid location; names are given by ResetKeyTable.
void AssignDefaultIcon(KeyRecord& key, int location, bool activity_row) {
    if (!activity_row) {
        key.Icon.SetClamped(location);
    } else if (RowOf(location) == 0) {
        key.Icon.SetClamped(location);
        key.Contents.SetBytes(ACTIVITY_KEY_CONTENTS);
    } else {
        // Below an activity row the icons move up one row: location 0x23 gets icon 0x13. Row 0
        // keeps its own locations as icons, so 0x00 and 0x10 both carry icon 0x00.
        key.Icon.SetClamped(location - 16);
    }
}

void ResetAllRecords() {
    ClearKeyIndexMap();
    for (KeyRecord& key : key_table)
        ResetKeyProperties(key);
}

// Keeps a damaged keys file aside as NAME.BAD (moved when it could not be read at all, else copied) before
// the close writes it whole, and tells the user once.
void TellDamagedKeysFile(const std::string& name, const std::string& reason, bool read, int missing,
                         int refused) {
    const std::string aside = name + ".BAD";
    const bool kept = read ? plat::CopyFile(name, aside, false) : plat::MoveFile(name, aside, true);
    plat::ShowMessageBox(
        name + " is damaged (" + reason + "). " + (kept ? "It was kept as " + aside + ". " : "") +
            std::to_string(missing) + " keys show their default pictures and colours" +
            (refused > 0 ? "; " + std::to_string(refused) + " values were too long" : "") + ".",
        "Settings Error!", plat::MB_OK | plat::MB_ICONEXCLAMATION);
}

}  // namespace

KeyRecord::KeyRecord() {
    ResetKeyProperties(*this);
}

// Builds a default record first, so that the assignment copies values into settings that are
// already set up.
KeyRecord::KeyRecord(const KeyRecord& other) : KeyRecord() {
    *this = other;
}

KeyRecord& KeyRecord::operator=(const KeyRecord& other) {
    if (this != &other) {
        for (int i = 0; i < KEY_MEMBER_COUNT; ++i)
            Member(i).CopyValue(other.Member(i));
    }
    return *this;
}

CSetting& KeyRecord::Member(int index) {
    // Casting const away is valid here because this overload is only called on a record that is
    // not const.
    return const_cast<CSetting&>(static_cast<const KeyRecord*>(this)->Member(index));
}

const CSetting& KeyRecord::Member(int index) const {
    // This order is also the order in which a section is written. A new property needs an entry
    // here and a higher KEY_MEMBER_COUNT; raising the count alone would leave a null pointer at
    // the end, which the return below would dereference.
    const CSetting* members[KEY_MEMBER_COUNT] = {&Icon,   &Color,    &Transparent, &IsDependent, &DependsOn,
                                                 &Hidden, &Label,    &IconFile,    &IconName,    &Contents,
                                                 &Font,   &FontSize, &Bold,        &Italic,      &TextColor};
    return *members[index];
}

bool bHasActivityRow(int layout) {
    return layout == 1 || layout == 5 || layout == 7;
}

void ResetKeyProperties(KeyRecord& key) {
    for (int i = 0; i < KEY_MEMBER_COUNT; ++i)
        key.Member(i).SetDefault();
}

// Every record is reset, but only cells inside the layout's grid get an icon and a name. Names
// count on from row to row while locations skip: in layout 2, with 4 columns, location 0x12
// becomes ICON_7.
void ResetKeyRecords(KeyRecord* table, int layout) {
    for (int location = 0; location < KEY_TABLE_SIZE; ++location)
        ResetKeyProperties(table[location]);
    int rows = 0;
    int columns = 0;
    GetKeyGrid(layout, &rows, &columns);
    const bool activity_row = bHasActivityRow(layout);
    int number = 1;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column, ++number) {
            const int location = row << 4 | column;
            AssignDefaultIcon(table[location], location, activity_row);
            char name[16];
            std::snprintf(name, sizeof(name), "%s_%d", "ICON", number);
            table[location].IconName.SetText(name);
        }
    }
}

void ResetKeyTable() {
    ResetKeyRecords(key_table, status.Locations);
    // Has to follow the reset, because the map is built from the icons just assigned.
    RebuildKeyIndexMap();
    keys_dirty = 1;
    FreeVocabularyMaskLists();
}

void RebuildKeyIndexMap() {
    ClearKeyIndexMap();
    int rows = 0;
    int columns = 0;
    GetKeyGrid(status.Locations, &rows, &columns);
    // Activity keys are left out, since their default icon codes repeat those of the row below.
    const int first_row = bHasActivityRow(status.Locations) ? 1 : 0;
    for (int row = first_row; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int location = row << 4 | column;
            // Text keys get no entry. If two keys carry the same icon, the one later in the grid
            // wins.
            if (!key_table[location].bHasText())
                key_index_map[int(key_table[location].Icon)] = uint8_t(location);
        }
    }
}

void WriteKeySection(const KeyRecord& key, CSettingsWriter& writer, int row, int column) {
    char header[48];
    std::snprintf(header, sizeof(header), "[Row%d,Col%d]\r\n", row + 1, column + 1);
    writer.Append(header);
    for (int i = 0; i < KEY_MEMBER_COUNT; ++i)
        key.Member(i).Write(writer);
}

int ReadKeySection(KeyRecord& key, const char* text, int row, int column) {
    char header[48];
    // Must spell the header as WriteKeySection does, without the line end: row 2, column 3 gives
    // [Row3,Col4]. The whole line has to match.
    std::snprintf(header, sizeof(header), "[Row%d,Col%d]", row + 1, column + 1);
    char line[KEY_SECTION_LINE_LEN + 1];
    const char* cursor = text;
    while (ReadTextLine(line, KEY_SECTION_LINE_LEN, &cursor)) {
        if (std::strcmp(line, header) != 0) continue;
        for (int i = 0; i < KEY_MEMBER_COUNT; ++i)
            key.Member(i).Read(cursor);
        // Finding the header is enough for success; what the single settings made of the text is
        // not checked here.
        return 1;
    }
    return 0;
}

// An activity key is known by the first two bytes of its contents, not by its row.
int bIsActivityKey(int location) {
    if (location < 0 || location >= KEY_TABLE_SIZE) return 0;
    const uint8_t* contents = key_table[location].Contents;
    return contents[0] == FUNC_MARK && contents[1] == '*' ? 1 : 0;
}

std::string MakeKeysFileText(const KeyRecord* table, int layout) {
    CSettingsWriter writer;
    int rows = 0;
    int columns = 0;
    GetKeyGrid(layout, &rows, &columns);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column)
            WriteKeySection(table[row << 4 | column], writer, row, column);
    }
    return writer.Text();
}

int WriteKeysFile(const char* fileName, std::string* message) {
    CSettingsWriter writer(fileName, CSettingsWriter::CREATE_ALWAYS);
    writer.Append(MakeKeysFileText(key_table, status.Locations).c_str());
    return writer.Close(message);
}

int SaveKeysFile(std::string* message) {
    CSaveSet set;
    // The set passes a temporary name to the writer, and keys_dirty is cleared only after the
    // commit, so a failed save leaves the changes marked as unsaved.
    set.AddWriter(GetKeysFileName(global_settings.Area), [](const std::string& temp, std::string* why) {
        return WriteKeysFile(temp.c_str(), why) == 1;
    });
    if (!set.Commit(message)) return 0;
    keys_dirty = 0;
    return 1;
}

int LoadKeysFile(int userArea) {
    ResetAllRecords();
    std::string text;
    const std::string name = GetKeysFileName(userArea);
    // Tells a file that does not exist, which quietly gives defaults, from one that exists but
    // cannot be read, which is reported.
    const bool present = plat::GetFileAttributes(name) != plat::FILE_ATTR_INVALID;
    std::string reason;
    const bool found = ReadSettingsText(name.c_str(), text, &reason);
    // Discards what earlier reads left in the count, so that the call after the loop counts this
    // file's values only.
    TakeRefusedSettingValues();
    int rows = 0;
    int columns = 0;
    GetKeyGrid(status.Locations, &rows, &columns);
    const bool activity_row = bHasActivityRow(status.Locations);
    int missing = 0;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int location = row << 4 | column;
            // If the text could not be read, every cell takes the default path: layout 7 then
            // counts 6 * 10 = 60 missing keys.
            if (found && ReadKeySection(key_table[location], text.c_str(), row, column)) continue;
            AssignDefaultIcon(key_table[location], location, activity_row);
            ++missing;
        }
    }
    RebuildKeyIndexMap();
    keys_dirty = 0;
    const int refused = TakeRefusedSettingValues();
    if (present && (!found || missing > 0)) {
        TellDamagedKeysFile(name, found ? "keys are missing from it" : reason, found, missing, refused);
        keys_dirty = 1;  // the close writes it whole
    } else if (refused > 0) {
        plat::ShowMessageBox(name + ": " + std::to_string(refused) +
                                 " values were too long; those key properties keep their defaults.",
                             "Settings Error!", plat::MB_OK | plat::MB_ICONEXCLAMATION);
    }
    // A file that was read but lacks some keys still gives 1.
    return found ? 1 : 0;
}

void RenameKeyTableRefs(const uint8_t* codes, int nCodes, const char* oldName, const char* newName) {
    constexpr int TAG_KEY_RENAME = 170;
    const std::string old_ref = std::string("(") + oldName + ")";
    const std::string new_ref = std::string("(") + newName + ")";
    int rows = 0, columns = 0;
    GetKeyGrid(status.Locations, &rows, &columns);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            KeyRecord& key = key_table[row << 4 | column];
            int length = key.Contents.Length();
            if (length <= 4) continue;
            // The copy takes length + 1 bytes, the terminating zero included. ReplaceNamedRefs
            // gets the addresses of both pointer and length so that it can change them, which is
            // why the buffer is freed through text afterwards.
            char* text = AllocBuffer(TAG_KEY_RENAME, length + 2);
            std::memcpy(text, static_cast<const uint8_t*>(key.Contents), size_t(length) + 1);
            // The key changes only if something was replaced and the result still fits. A result
            // that is too long is dropped whole, and the key keeps its old references.
            if (ReplaceNamedRefs(&text, &length, codes, nCodes, old_ref.c_str(), new_ref.c_str()) > 0 &&
                length <= KEY_CONTENTS_LEN) {
                key.Contents.SetBytes(reinterpret_cast<const uint8_t*>(text));
                keys_dirty = 1;
            }
            FreeBuffer(&text);
        }
}

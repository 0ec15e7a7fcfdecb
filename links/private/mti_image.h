// What the memory transfer writer and loader share: the structured form of database records inside 'm'
// records, the database areas of a user area held aside while another user area passes through the image,
// and the file names of the files that travel with a user area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "vocab/dbase.h"

// The bytes of an icon name in an icon's record (the category follows).
constexpr size_t ICON_NAME_BYTES = 8;

// A database record with every field the stream carries.
struct SMtiDbRecord {
    std::string message;
    char icon_name[DB_ICON_NAME_LEN + 1]{};
    char label[DB_LABEL_LEN + 1]{};
    int has_recording = 0;
    int colour = DB_NO_COLOR;
    int font_def = 0;
    uint8_t pred[2]{};
    int masked = 0;
};

// Which 'm' key (without its 253 / 254 prefix) carries the structured form.
bool bIsStructuredPageKey(const uint8_t* ownKey);
bool bIsStructuredActivityKey(const uint8_t* ownKey);

// The structured form: flags, colour, font, label, icon name, prediction bytes (activities), message.
std::string EncodeStructured(const SMtiDbRecord& record, bool bActivity);
// false when the data does not hold a sound structured form (lengths past the end, label or icon name
// too long).
bool DecodeStructured(const std::string& data, bool bActivity, SMtiDbRecord* record);

// Builds an area file's bytes ("DB1" and the area without its terminating link) from records that come in
// key order without repeats, each written in place as it arrives.
//
//     CSortedAreaBuilder builder;
//     if (!builder.bAdd(key, fields, true, false)) ...   // out of order: not added, store it otherwise
//     LoadAreaFileBytes(area, builder.Take(), nullptr);
class CSortedAreaBuilder {
public:
    // Room is reserved up front (untouched memory until written), so a large area is not copied as it grows.
    explicit CSortedAreaBuilder(size_t reserveBytes);
    // false (nothing added) when the key is empty, too long, or does not follow the last key.
    // bStructured false: the message only, no colour. bHasPred: the prediction bytes are kept.
    bool bAdd(const std::string& key, const SMtiDbRecord& fields, bool bStructured, bool bHasPred);
    // The bytes of the records added; the builder is left empty.
    std::string Take();
    // The bytes the records added take in an area.
    size_t AreaBytes() const { return m_bytes.size() - HEADER_BYTES; }

private:
    static constexpr size_t HEADER_BYTES = 3;  // "DB1"
    std::string m_bytes;
    std::string m_last_key;
    size_t m_group_start = 0;
    size_t m_last_record = 0;
    CDbRecord m_last;

    void CloseGroup();
};

// The bytes of database areas, taken and put back.
struct SAreaSnapshot {
    std::vector<std::pair<int, std::string>> areas;
    std::vector<std::pair<int, int>> dirty;
};
SAreaSnapshot TakeAreaSnapshot(const std::vector<int>& areas);
void RestoreAreaSnapshot(const SAreaSnapshot& snapshot);

// The areas that belong to one user area.
inline const std::vector<int> USER_AREA_DB_AREAS = {ORV_AREA, SPELL_AREA, PAGE_AREA, ACT_AREA};

// The files of a user area that travel in the stream.
std::string MtiRecordingFolder(int userArea);
// "kind" + two hex digits a code + ".WAV", in the user area's recording folder.
std::string MtiRecordingPath(int userArea, int kind, const uint8_t* codes, int count);
// Parses a recording's file name: false when it is not kind + 1..5 hex pairs + extension.
bool ParseRecordingName(const std::string& name, int* kind, uint8_t* codes, int* count);

// One line of "ICONS\CATS\IMPORTS": the icon's name and the category it is filed under ("" none).
struct SImportedIcon {
    std::string name;
    std::string category;
};
constexpr const char* IMPORTED_ICONS_LIST = "ICONS\\CATS\\IMPORTS";
// The lines of the imported-icon list (none when it is missing), in file order.
std::vector<SImportedIcon> ReadImportedIconList();
// 1 when two icon names are the same without regard to case (A-Z and the accented capitals).
bool bSameIconName(const std::string& a, const std::string& b);

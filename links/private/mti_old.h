// Streams written before version 350: their message text, their page files and their links by number.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "links/private/mti_image.h"
#include "screen/keytable.h"

// Old character codes of message text, in place.
void ConvertOldText(std::string& text);

// The settings file of a user area from an older stream: the ten colour settings of its [Settings] section
// go back to their defaults (the older colour values name other colours).
std::string ResetOldColourSettings(std::string text);

// One key of an old page file, ready to store under the page: a key at its location, or a tool key (a
// row or quadrant prompt) under the prompt kind and its tool number.
struct SOldPageKey {
    std::string key;  // the bytes after the page number
    SMtiDbRecord fields;
};

struct SOldPage {
    int locations = 0;
    std::vector<SOldPageKey> keys;
    int keys_off_grid = 0;  // keys whose row lies below every key grid: left out
};

// Reads an old page file (its locations byte, then key byte, 22-byte header and message per key) of a
// stream of the given version. Columns 0 to 8 (every column on a full page) are keys; key bytes 9 to 15, 26,
// 27 and 28 to 31 are tool keys; others are left out. A key whose row lies outside every grid is left out
// and counted (keys_off_grid); the rest is converted. false when the file is cut short or a message is
// longer than an old key holds; nothing of such a file is to be stored.
bool ConvertOldPageFile(const std::string& file, int version, SOldPage* page);

// The header of an old activity: type (bits 0-6) and picture-prediction flag (bit 7), the activity's
// number, then its name, icon name and prompt, each ended by a NUL byte.
struct SOldActivity {
    int type = 0;
    int flag = 0;
    int number = 0;
    std::string name, icon, prompt;
};

// false when the header is cut short or a text is longer than its field.
bool ConvertOldActivityHeader(const std::string& header, SOldActivity* activity);

// One key of an old frame file, ready to store under the activity and frame.
struct SOldFrameKey {
    int key = 0;
    SMtiDbRecord fields;
};

// Reads an old frame file: its key count, then per key a 24-byte header (flags, label, icon name and the
// message length as the last 16-bit field) and the message. Keys without message or recording are left
// out. false when the file is cut short, holds more keys than a frame or a message longer than an old key.
bool ConvertOldFrameFile(const std::string& file, int version, std::vector<SOldFrameKey>* keys);

// The name of a page (bActivity false) or activity by number; empty when there is none.
using OldLinkNames = std::function<std::string(int number, bool bActivity)>;

// Rewrites the links by number of an old message as links by name. true when the message changed.
bool ConvertOldLinks(std::string& message, const OldLinkNames& names);

// The old key layout of a user area: 144 locations (row << 4 | column) of 21 bytes each, sent in pieces of
// 255 bytes by 'K' records. An entry holds the key's icon index (byte 0), its kind (byte 1: 0 a plain key,
// 254 a key that says its spelled-word record, other values a function code), its label (bytes 2 to 11),
// its icon name (bytes 12 to 19) and a colour index (byte 20).
class COldKeyLayout {
public:
    static constexpr int LOCATIONS = 144;
    static constexpr size_t ENTRY_BYTES = 21;
    static constexpr size_t PIECE_BYTES = 255;

    // A 'K' record's data: the piece number, then the piece. false for a piece that begins past the table
    // or has no bytes; the last piece is cut at the table's end.
    bool bTakePiece(const std::string& data);
    bool bAny() const { return m_any; }
    // The entry of a location; nullptr when no piece brought it whole.
    const uint8_t* Entry(int location) const;

private:
    std::string m_table = std::string(LOCATIONS * ENTRY_BYTES, '\0');
    std::vector<bool> m_received = std::vector<bool>(LOCATIONS * ENTRY_BYTES);
    bool m_any = false;
};

// The message of a key's spelled-word record, by the key's location; nullopt when there is none.
using OldSpelledWord = std::function<std::optional<std::string>(int location)>;

// Builds the key table of a user area from its old key layout, for the grid of the layout (the Locations
// value): every location the layout brought gets its icon index, label, icon name and colour (indexes 1 to
// 25 are colours, others none); a function kind gives the key that function, the kind 254 the message of its
// spelled-word record with its links by number named. Locations the layout did not bring keep their
// defaults. *pSpelled: the locations whose spelled-word record went into a key (a message too long for a
// key stays where it is).
std::vector<KeyRecord> ConvertOldKeys(const COldKeyLayout& old, int layout, const OldSpelledWord& spelled,
                                      const OldLinkNames& names, std::vector<int>* pSpelled);

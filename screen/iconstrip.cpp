// The icon strip of the message window.
#include "screen/iconstrip.h"

#include <strings.h>
#include <array>
#include <cstring>
#include <string>

#include "base/Settings.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "runtime/globals.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"
#include "vocab/orvndl.h"
#include "vocab/wp_displ.h"

namespace {

// Draws the message window's icon strip and remembers which icon code each slot last showed, so
// that a later call repaints only what may have changed. For each code, DrawIconSequence finds the
// key that carries the icon, looks up the database record of the sequence up to that code, and
// paints the slot from the two. Slots left over after the last drawn code are blanked. The memory
// in slot_codes matches the screen only while the strip is painted through here; after anything
// else paints over it, a call with bClear is needed.
constexpr int STRIP_TOP = 73;
constexpr int STRIP_BOTTOM = 133;
constexpr int SLOT_WIDTH = 74;
constexpr int FIRST_SLOT_X = 9;
// SlotX(4) is 305 and SlotX(5) is 379, so this limit ends the drawing loop after five slots and
// keeps its index inside slot_codes.
constexpr int LAST_SLOT_X = 378;
constexpr int STRIP_SLOTS = 5;
constexpr int FIRST_NON_CORE_CODE = 144;
// Cannot be mistaken for a drawn code, since those are below 144.
constexpr int EMPTY_SLOT = 255;
constexpr int UNKNOWN_SLOT = -1;
constexpr int PICTURE_TYPE = 1;  // the strip shows 74 x 62 pictures

std::array<int, STRIP_SLOTS> slot_codes = {EMPTY_SLOT, EMPTY_SLOT, EMPTY_SLOT, EMPTY_SLOT, EMPTY_SLOT};

// What one slot shows.
struct SSlotContents {
    char stored_icon[DB_ICON_NAME_LEN + 1] = {};
    char label[DB_LABEL_LEN + 1] = {};
    int colour = DB_NO_COLOR;
    bool category = false;
};

int SlotX(int slot) {
    return FIRST_SLOT_X + slot * SLOT_WIDTH;
}

// Null when the map gives a location outside the key table; callers then do without the key's
// label, picture and colour.
const KeyRecord* GetIconKey(uint8_t code) {
    const uint8_t location = key_index_map[code];
    return location < KEY_TABLE_SIZE ? &key_table[location] : nullptr;
}

// Fills a local copy first, so a failed lookup leaves the caller's contents as they were.
bool FetchPrefix(const char* key, int length, SSlotContents* contents) {
    SSlotContents found;
    if (FetchDbRecord(ORV_AREA, key, length, nullptr, found.stored_icon, found.label, nullptr, &found.colour,
                      nullptr, nullptr, nullptr) <= 0)
        return false;
    *contents = found;
    return true;
}

// The stored prefix of the first length codes, or the category record of that prefix when categories are
// shown in the middle of sequences.
SSlotContents LookUpSlot(const uint8_t* codes, int length, const KeyRecord* key) {
    SSlotContents contents;
    if (!FetchPrefix(reinterpret_cast<const char*>(codes), length, &contents))
        contents.colour = key ? static_cast<int>(key->Color) : DB_NO_COLOR;
    // The category key is one kind byte plus the prefix: codes {20, 31} give {MID_SEQUENCE_KIND,
    // 20, 31}, length 3. Prefixes of two to four icons qualify, a single icon only with
    // DoFirstCats, and a fifth icon (length 6) never.
    const int category_length = length + 1;
    const bool category_wanted =
        (category_length >= 3 && category_length <= 5) || (category_length == 2 && status.DoFirstCats);
    if (status.DoMidSeqCats && category_wanted) {
        char category_key[DB_MAX_ICONS + 2] = {static_cast<char>(MID_SEQUENCE_KIND)};
        std::memcpy(category_key + 1, codes, static_cast<size_t>(length));
        SSlotContents category;
        if (FetchPrefix(category_key, category_length, &category)) {
            category.category = true;
            // Replaces the whole record, so label and colour come from the category too.
            contents = category;
        }
    }
    return contents;
}

// The label as a key shows it, trailing blanks dropped.
std::string GetSlotText(const SSlotContents& contents, const KeyRecord* key) {
    const char* label =
        contents.label[0] ? contents.label : (key ? static_cast<const char*>(key->Label) : "");
    bool is_special = false;
    std::string text = KeyLabelText(label, false, &is_special);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

void ClearSlot(int slot) {
    const int x = SlotX(slot);
    FillScreenRect(x, STRIP_TOP, x + SLOT_WIDTH - 2, STRIP_BOTTOM, 0xFFFFFF);
}

void DrawSlot(int slot, const SSlotContents& contents, const KeyRecord* key) {
    const int x = SlotX(slot);
    std::string picture = key ? static_cast<const char*>(key->IconName) : "";
    // A plain prefix's own icon needs ShowEmbellished; a category's icon replaces the key's
    // regardless.
    if (contents.stored_icon[0] && (status.ShowEmbellished || contents.category))
        picture = contents.stored_icon;
    const uint32_t colour = static_cast<uint32_t>(contents.colour);
    const plat::COLORREF rgb = colour & 0xFFFFFF;
    FillScreenRect(x, STRIP_TOP, x + SLOT_WIDTH - 2, STRIP_BOTTOM, rgb);
    if (!picture.empty() && strcasecmp(picture.c_str(), "TEXTICON") != 0) {
        DrawIconImage(x, STRIP_TOP, picture.c_str(), (colour & KEY_COLOUR_TRANSPARENT) ? 1 : 0, PICTURE_TYPE,
                      -1, nullptr, rgb);
    } else {
        const std::string text = GetSlotText(contents, key);
        const plat::RECT rect{x, STRIP_TOP, x + SLOT_WIDTH - 1, STRIP_BOTTOM + 1};
        DrawTextInRect(rgb, GetContrastColor(rgb), 7, text.c_str(), &rect, 0x100015, 2);
    }
}

void DrawIconName(int slot, const KeyRecord* key) {
    if (!key) return;
    const std::string name = static_cast<const char*>(key->IconName);
    const int name_len = static_cast<int>(name.size());
    if (name.empty() || !ZEPH_ASSERT(name_len <= LABELLEN)) return;
    const int width = 8 * name_len;
    // Centred at 8 pixels a character: a five-letter name is 40 wide and starts 17 pixels into the
    // slot.
    const int tx = SlotX(slot) + (SLOT_WIDTH - width) / 2;
    DrawKeyFrame(tx - 5, 93, width + 10, 22);
    FillScreenRect(tx - 1, 97, tx + width + 1, 111, MESSAGE_BOX_YELLOW);
    DrawDeviceText(tx, 98, MESSAGE_BOX_YELLOW, 0x000000, 0, name.c_str());
}

}  // namespace

void DrawIconSequence(const uint8_t* codes, int count, int bClear) {
    if (seq_evaluating) return;
    if (bClear) {
        // UNKNOWN_SLOT equals neither a code nor EMPTY_SLOT, so every slot is drawn or cleared
        // afresh below.
        slot_codes.fill(UNKNOWN_SLOT);
        if (wp_visible)
            FillScreenRect(13, STRIP_TOP, 665, STRIP_BOTTOM + 1, 0xFFFFFF);
        else
            FillScreenRect(4, STRIP_TOP, 384, STRIP_BOTTOM + 1, 0xFFFFFF);
    }
    int slot = 0;
    for (int i = 0; i < count && SlotX(slot) <= LAST_SLOT_X && codes[i] < FIRST_NON_CORE_CODE; ++i, ++slot) {
        const KeyRecord* key = GetIconKey(codes[i]);
        // Slot i shows the prefix of i + 1 codes, so the same icon can look different after
        // different predecessors.
        const SSlotContents contents = LookUpSlot(codes, i + 1, key);
        // An unchanged code is skipped only without a stored icon, because that picture depends on
        // the whole prefix and not on this code alone.
        if (!contents.stored_icon[0] && slot_codes[slot] == codes[i]) continue;
        slot_codes[slot] = codes[i];
        DrawSlot(slot, contents, key);
        // Comes after DrawSlot, whose fill would otherwise cover the name.
        if (status.ShowIconNames) DrawIconName(slot, key);
    }
    for (; slot < STRIP_SLOTS; ++slot) {
        if (slot_codes[slot] == EMPTY_SLOT) continue;
        ClearSlot(slot);
        slot_codes[slot] = EMPTY_SLOT;
    }
}

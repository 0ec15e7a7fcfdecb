// The operations on the vocabulary database: find, fetch, store and delete by key, prefix walks, searches
// over messages and icon names, renaming of named references, and the consistency check.
#include "base/lebytes.h"
#include "vocab/dbase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "base/txt_ids.h"
#include "base/upcalls.h"
#include "platform/log.h"
#include "runtime/globals.h"
#include "screen/activity.h"
#include "vocab/private/dbase_image.h"
#include "vocab/tutor.h"

using namespace dbase_image;

namespace {

// The longest text FindDbTextMatch accepts. RenameRefs passes names of up to 37 characters plus
// two parentheses, 39 in all, so a reference stays under this limit; raising MAX_REF_NAME past 49
// would make the search refuse it.
constexpr int DB_MAX_SEARCH_TEXT = 51;
constexpr int MAX_REF_NAME = 37;
constexpr int TAG_TEXT_MATCH = 168;
constexpr int TAG_RENAME_GROW = 169;
constexpr int TAG_RENAME_FETCH = 170;
// A fetch that finds nothing gives white and keeps the caller's bits 24-30 (bit 31, transparency, cleared).
constexpr int KEY_COLOUR_FLAG_BITS = 0x7F000000;
// StoreDbRecord, DeleteDbRecord and SetDbRecordMasked read this right after their find, under the
// same lock, so that room, usage and modified marks go to the area that was really searched. It is
// 0 when the key length was refused or the area has no image.
int found_area = 0;  // the area the last FindDbSequence searched (after the page-3 switch)

}  // namespace

// ---- Find, fetch, store, delete ----

namespace {

// Walks one group for the key bytes after the first and returns bit 2 for an exact match and bit 1
// for a longer key that begins with it. With rest {5} and further keys {}, {3}, {5}, {5,7},
// PrevRecord ends at {3}, FoundRecord at {5}, and {5,7} completes the result to 3.
int WalkGroup(const CDbMainLink& link, const uint8_t* rest, int restLen) {
    int flags = 0;
    CDbRecord rec;
    rec.SetAddress(link.FirstRecord());
    for (;;) {
        int further = rec.iFurtherKeys();
        // Records are sorted, so once the first further byte is past the wanted one nothing later
        // can match. Just this one byte is compared; records that share it but differ further on
        // are still visited.
        if (restLen > 0 && further > 0 && rest[0] < rec.m_abKey[0]) break;
        if (further == restLen && BeginsWith(rec, rest, restLen)) {
            flags |= 2;
            FoundRecord = rec;
        } else if (further > restLen && BeginsWith(rec, rest, restLen)) {
            flags |= 1;
        }
        if (flags == 3) break;
        // PrevRecord stops moving once the exact record is found, so it then names the record
        // directly before it. It stays INVALID when the found record is the first of its group,
        // which DeleteDbRecord relies on.
        if (!(flags & 2)) PrevRecord = rec;
        // A size below 4 cannot cover the length and flag words, and a size of 0 would keep the
        // walk on the same address for ever, so it ends the group just as the last flag does. The
        // other walks do the same.
        if (rec.bIsLast() || rec.iTotalSize() < 4) break;
        rec.SetAddress(rec.NextAddress());
    }
    return flags;
}

}  // namespace

// Finds a key by walking the main links to its first byte and then that group's records, leaving
// the position in the four cursors for the caller to use. Callers such as StoreDbRecord already
// hold db_lock here, so the lock has to be re-entrant.
int FindDbSequence(int area, const char* key, int keyLen) {
    plat::CScopedLock lock(db_lock);
    // The cursors are cleared before the key is checked, so a refused or failed find leaves
    // INVALID addresses and not the position of an earlier key.
    PrevMainLink = FoundMainLink = CDbMainLink{};
    FoundRecord = PrevRecord = CDbRecord{};
    found_area = 0;
    if (keyLen < 1 || keyLen > DB_MAX_WORD) return 0;
    area = ResolveArea(area, key, keyLen);
    uint8_t* start = GetAreaStart(area);
    if (start == nullptr) return 0;
    found_area = area;
    const uint8_t* k = reinterpret_cast<const uint8_t*>(key);
    CDbMainLink link;
    link.SetAddress(start);
    while (!link.bEndOfList()) {
        if (link.FirstByte() == k[0]) {
            FoundMainLink = link;
            return WalkGroup(link, k + 1, keyLen - 1);
        }
        // Links ascend by first byte, so a larger one means the group does not exist. PrevMainLink
        // is then the last group with a smaller first byte, behind which StoreDbRecord places a
        // new group.
        if (link.FirstByte() > k[0]) break;
        PrevMainLink = link;
        link.Next();
    }
    return 0;
}

namespace {

// The first and last tests decide the result. The middle one just reports: a six-byte key outside
// the dictionary raises the assertion and is still accepted.
bool CheckKeyLength(int area, int keyLen) {
    if (!DB_ASSERT(keyLen >= 1, "ilen")) return false;
    DB_ASSERT(keyLen <= DB_MAX_ICONS || area == DICT_AREA, "ilen <= DB_MAX_ICONS || area == DICT_AREA");
    return DB_ASSERT(keyLen <= DB_MAX_WORD, "ilen <= DB_MAX_WORD");
}

// Common body of the two fetches. On success it returns the message length, or 1 when no message
// was asked for, so 0 means a record with an empty message. Output pointers may be null. On
// failure the predecessor bytes and the masked value keep what the caller put there.
int Fetch(int area, const char* key, int keyLen, char** ppMessage, char* iconName, char* label,
          int* pHasRecording, int* pColor, int* pFontDef, void* pPred, int* pMasked, bool bTerminate) {
    if (CheckKeyLength(area, keyLen)) {
        plat::CScopedLock lock(db_lock);
        if (FindDbSequence(area, key, keyLen) & 2) {
            const CDbRecord& rec = FoundRecord;
            int result = 1;
            if (ppMessage) result = rec.GetMessage(ppMessage, area + 200, bTerminate);
            if (iconName) rec.GetIconName(iconName);
            if (label) rec.GetLabel(label);
            if (pHasRecording) *pHasRecording = rec.m_rechdr.has_recording;
            if (pColor) *pColor = rec.GetColor();
            if (pFontDef) rec.GetFontDef(pFontDef);
            // The caller's two bytes are left alone when the record has none, so the bytes by
            // themselves do not show whether the field exists; FoundRecord's flag does.
            if (pPred && rec.m_rechdr.has_ppred) rec.GetPred(pPred);
            if (pMasked) *pMasked = rec.m_rechdr.masked;
            return result;
        }
    }
    if (ppMessage && *ppMessage) (*ppMessage)[0] = 0;
    if (iconName) iconName[0] = 0;
    if (label) label[0] = 0;
    if (pHasRecording) *pHasRecording = 0;
    if (pFontDef) *pFontDef = 0;
    // The old colour is read here, so the caller must have set it. For example 0x85123456 keeps
    // 0x05000000 and becomes 0x05FFFFFF.
    if (pColor) *pColor = (*pColor & KEY_COLOUR_FLAG_BITS) | DB_NO_COLOR;
    return keyLen >= 1 && keyLen <= DB_MAX_WORD ? DB_NOT_FOUND : DB_BAD_KEY;
}

}  // namespace

int FetchDbRecord(int area, const char* key, int keyLen, char** ppMessage, char* iconName, char* label,
                  int* pHasRecording, int* pColor, int* pFontDef, void* pPred, int* pMasked) {
    return Fetch(area, key, keyLen, ppMessage, iconName, label, pHasRecording, pColor, pFontDef, pPred,
                 pMasked, true);
}

// Reads a record into a copy that no longer depends on the image. The raw fetch is enough because
// the length, not a NUL, delimits the message. A record with an empty message has length 0 and
// still counts as found.
int FetchDbRecordCopy(int area, const char* key, int keyLen, SDbRecordCopy* copy) {
    *copy = SDbRecordCopy{};
    char* message = nullptr;
    const int length =
        FetchDbRecordRaw(area, key, keyLen, &message, copy->icon, copy->label, &copy->has_recording,
                         &copy->colour, &copy->font, copy->pred, &copy->masked);
    if (length >= 0 && message) copy->message.assign(message, size_t(length));
    if (message) FreeBuffer(&message);
    if (length < 0) return 0;
    plat::CScopedLock lock(db_lock);
    // The fetch gives plain values and cannot tell an absent font or predecessor from one whose
    // bytes are zero. A second find reads the two presence flags, which StoreDbRecordCopy needs to
    // decide between a pointer and null.
    if (FindDbSequence(area, key, keyLen) & 2) {
        copy->has_font = FoundRecord.m_rechdr.has_fontdef;
        copy->has_pred = FoundRecord.m_rechdr.has_ppred;
    }
    return 1;
}

int StoreDbRecordCopy(int area, const char* key, int keyLen, const SDbRecordCopy& copy) {
    // StoreDbRecord refuses a key that exists, so the old record goes first. The result is ignored
    // because a key not stored yet is a normal case.
    DeleteDbRecord(area, key, keyLen);
    return StoreDbRecord(area, key, keyLen, copy.message.data(), int(copy.message.size()), copy.icon,
                         copy.label, copy.has_recording, copy.colour, copy.has_font ? &copy.font : nullptr,
                         copy.has_pred ? copy.pred : nullptr, copy.masked);
}

// Splits the number into its low six bits and the rest: 200 gives lo 8 and hi 3, so the keys are
// {kind, 8, 3} with the number at index 1 and those beginning {8, 3} with it at index 0. Below 64
// hi is a zero byte, which is why keys travel as strings with a length.
std::vector<SNumberedRecord> ReadNumberedRecords(int area, int number, const std::vector<uint8_t>& kinds) {
    const char lo = char(number & 0x3F);
    const char hi = char(number >> 6);
    std::vector<SNumberedRecord> records;
    auto add = [&](const std::string& key, int number_at) {
        SNumberedRecord entry{key, number_at, {}};
        if (FetchDbRecordCopy(area, key.data(), int(key.size()), &entry.record))
            records.push_back(std::move(entry));
    };
    for (const uint8_t kind : kinds)
        add(std::string{char(kind), lo, hi}, 1);
    for (const std::string& key : FindDbKeysWithPrefix(area, std::string{lo, hi}))
        add(key, 0);
    return records;
}

std::vector<std::string> FindDbKeysWithPrefix(int area, const std::string& prefix) {
    std::vector<std::string> keys;
    // The walk below overwrites the shared enumeration; the saver puts the caller's position back
    // when it goes out of scope, after the last key has been collected.
    CDbPositionSaver saver;
    FindFirstDbPrefixMatch(prefix.data(), int(prefix.size()), nullptr, area);
    // Large enough for every record: the further-key count has five bits, so a key has at most 1 +
    // 31 = 32 bytes.
    char key[DB_MAX_KEY];
    int length = 0;
    // An empty prefix makes the call return DB_BAD_KEY, which ends the loop as well, so the list
    // is then empty rather than the whole area.
    while (FindNextDbPrefixMatch(prefix.data(), int(prefix.size()), key, &length) == 1)
        keys.emplace_back(key, size_t(length));
    return keys;
}

// Puts the new number into a copy of each key at the place recorded by ReadNumberedRecords and
// stores the record there, replacing one with that key. The two bytes can express 0 to 16383. On
// an error the records already written stay.
int WriteNumberedRecords(int area, int number, const std::vector<SNumberedRecord>& records) {
    for (const SNumberedRecord& entry : records) {
        std::string key = entry.key;
        key[size_t(entry.number_at)] = char(number & 0x3F);
        key[size_t(entry.number_at) + 1] = char(number >> 6);
        const int result = StoreDbRecordCopy(area, key.data(), int(key.size()), entry.record);
        if (result != DB_OK) return result;
    }
    return DB_OK;
}

// Like FetchDbRecord but without a NUL after the message, so the caller must go by the returned
// length and not treat the buffer as a C string.
int FetchDbRecordRaw(int area, const char* key, int keyLen, char** ppMessage, char* iconName, char* label,
                     int* pHasRecording, int* pColor, int* pFontDef, void* pPred, int* pMasked) {
    return Fetch(area, key, keyLen, ppMessage, iconName, label, pHasRecording, pColor, pFontDef, pPred,
                 pMasked, false);
}

namespace {

// A record of an area the word search database is built from changed (not the toolbox, which every start
// loads, nor the dictionary or infrared codes): the database is due.
void NoteSearchedAreaChanged(int area) {
    if (area == ORV_AREA || area == SPELL_AREA || area == PAGE_AREA || area == ACT_AREA) search_db_due = 1;
}

// Where a record with the key goes inside the found group; *pbLast tells whether it ends the group, and
// *pOldLast is the record that loses its last flag.
uint8_t* FindInsertPoint(const uint8_t* key, int keyLen, bool* pbLast, CDbRecord* pOldLast) {
    *pbLast = false;
    // A one-byte key has no further bytes and sorts before every longer key of its group, so it
    // goes directly behind the main link.
    if (keyLen == 1) return FoundMainLink.FirstRecord();
    CDbRecord rec;
    rec.SetAddress(FoundMainLink.FirstRecord());
    for (;;) {
        // The first record with a greater key marks the place. With further keys {2} and {5}, {3}
        // goes in at {5}, while {7} goes behind {5} and takes over its last flag. An equal key
        // cannot occur, as the store has already refused it.
        if (CompareFurther(rec.m_abKey, rec.iFurtherKeys(), key + 1, keyLen - 1) > 0) return rec.m_lAddress;
        if (rec.bIsLast() || rec.iTotalSize() < 4) {
            *pbLast = true;
            *pOldLast = rec;
            return rec.NextAddress();
        }
        rec.SetAddress(rec.NextAddress());
    }
}

}  // namespace

// Adds a record in this order: find the place, build the head to learn the size, check the room,
// open a gap, write, then update the usage. Nothing in the image changes before the room check has
// passed, so each error return leaves the database as it was.
int StoreDbRecord(int area, const char* key, int keyLen, const char* message, int msgLen,
                  const char* iconName, const char* label, int bHasRecording, int colour, const void* fontDef,
                  const void* pPred, int bMasked) {
    if (!CheckKeyLength(area, keyLen)) return DB_BAD_KEY;
    // A record holds at most 32 key bytes; a longer key cannot be stored without cutting it.
    if (!DB_ASSERT(keyLen <= DB_MAX_KEY, "ilen <= DB_MAX_KEY")) return DB_BAD_KEY;
    if (!DB_ASSERT(IsKnownArea(area), "bad area")) return DB_BAD_KEY;
    plat::CScopedLock lock(db_lock);
    if (GetAreaStart(area) == nullptr) return DB_BAD_KEY;
    if (FindDbSequence(area, key, keyLen) & 2) return DB_EXISTS;
    int target = found_area;
    // An overlong message is reported and cut to DB_MAX_MESSAGE bytes, not refused; a negative
    // length or a null message is stored as an empty one.
    if (!DB_ASSERT(msgLen <= DB_MAX_MESSAGE, "dlen <= DB_MAX_MESSAGE")) msgLen = DB_MAX_MESSAGE;
    if (msgLen < 0 || message == nullptr) msgLen = 0;
    int fontValue = 0;
    if (fontDef) std::memcpy(&fontValue, fontDef, sizeof fontValue);

    CDbRecord rec;
    rec.Build(key, keyLen, message, msgLen, label, iconName, bHasRecording, colour, fontValue, pPred,
              bMasked);
    bool newGroup = FoundMainLink.m_lAddress == INVALID;
    // A key whose first byte has no group yet also needs a main link. Key {5, 9} with "hello" and
    // no optional fields takes 4 + 1 + 5 = 10 bytes as a record, and 16 when it opens a group;
    // that 16 is also the new link's distance.
    int sizeNeeded = rec.iTotalSize() + (newGroup ? MAIN_LINK_SIZE : 0);
    if (!HasRoom(target, sizeNeeded)) return DB_NO_ROOM;

    const uint8_t* k = reinterpret_cast<const uint8_t*>(key);
    uint8_t* usedEnd = UsedEndOf(target);
    if (newGroup) {
        // Adding the distance to the previous link gives the next link, which may be the
        // terminating one, so the new group falls between its neighbours in key order. Without a
        // smaller group it becomes the first of the area.
        uint8_t* at = PrevMainLink.m_lAddress == INVALID ? GetAreaStart(target)
                                                         : PrevMainLink.m_lAddress + PrevMainLink.Distance();
        MoveBlockUp(at, at + sizeNeeded, static_cast<int>(usedEnd - at));
        CDbMainLink link;
        link.m_lAddress = at;
        link.Write(k[0], static_cast<uint32_t>(sizeNeeded));
        rec.m_lAddress = link.FirstRecord();
        rec.Write(message, msgLen, iconName, label, colour, fontValue, pPred, true);
        DB_ASSERT(rec.iTotalSize() == sizeNeeded - MAIN_LINK_SIZE,
                  "recNew.iTotalSize() == size_needed - (int)sizeof(MainLinkSTRUCT)");
    } else {
        bool bLast = false;
        CDbRecord oldLast;
        uint8_t* at = FindInsertPoint(k, keyLen, &bLast, &oldLast);
        MoveBlockUp(at, at + sizeNeeded, static_cast<int>(usedEnd - at));
        // The old last record lies below the gap, so its address still holds after the move. Its
        // flag must be cleared, or walks would stop there and not reach the new record.
        if (bLast) oldLast.SetLastFlag(false);
        // The distance has to grow with the group, since Next() uses it to reach the following
        // link.
        FoundMainLink.AddDistance(sizeNeeded);
        rec.m_lAddress = at;
        rec.Write(message, msgLen, iconName, label, colour, fontValue, pPred, bLast);
        DB_ASSERT(sizeNeeded == rec.iTotalSize(), "size_needed == recNew.iTotalSize()");
    }
    // The block moves leave the usage count to their caller. From here on the resolved area
    // counts, not the one passed in.
    AddUsed(target, sizeNeeded);
    MarkChanged(target);
    NoteSearchedAreaChanged(target);
    return DB_OK;
}

// Removes a record and closes the gap, returning DB_NOT_FOUND when the key is not stored. Links
// and flags are corrected first, while the addresses from the find still point at the right bytes.
int DeleteDbRecord(int area, const char* key, int keyLen) {
    if (keyLen < 1 || keyLen > DB_MAX_WORD) return DB_BAD_KEY;
    plat::CScopedLock lock(db_lock);
    if (!(FindDbSequence(area, key, keyLen) & 2)) return DB_NOT_FOUND;
    int target = found_area;
    uint8_t* from;
    int size = FoundRecord.iTotalSize();
    // No previous record and the last flag together mean the group's one record. Its main link
    // goes too, because a group without records is not valid and ValidateAreaBytes rejects it.
    if (PrevRecord.m_lAddress == INVALID && FoundRecord.bIsLast()) {
        from = FoundMainLink.m_lAddress;
        size += MAIN_LINK_SIZE;
    } else {
        // The record before becomes the end of the group; without the flag a walk would run on
        // into the next main link as if it were a record.
        if (FoundRecord.bIsLast()) PrevRecord.SetLastFlag(true);
        DB_ASSERT(FoundMainLink.m_lAddress != INVALID, "FoundMainLink != INVALID");
        FoundMainLink.AddDistance(-size);
        from = FoundRecord.m_lAddress;
    }
    uint8_t* tail = from + size;
    MoveBlockDown(tail, from, static_cast<int>(UsedEndOf(target) - tail));
    AddUsed(target, -size);
    MarkChanged(target);
    NoteSearchedAreaChanged(target);
    return DB_OK;
}

// ---- Masked bits in place ----

namespace {

// The flag word follows the two-byte length word and is stored low byte first. The record keeps
// its size, so no block moves and no distance changes.
void WriteMaskedBit(CDbRecord& rec, int bMasked) {
    rec.m_rechdr.masked = bMasked ? 1 : 0;
    const uint16_t word = rec.m_rechdr.ToWord();
    const uint8_t bytes[2] = {uint8_t(word & 0xFF), uint8_t(word >> 8)};
    WriteDbBytes(rec.m_lAddress + 2, bytes, 2);
}

}  // namespace

int SetDbRecordMasked(int area, const char* key, int keyLen, int bMasked) {
    if (keyLen < 1 || keyLen > DB_MAX_WORD) return DB_BAD_KEY;
    plat::CScopedLock lock(db_lock);
    if (!(FindDbSequence(area, key, keyLen) & 2)) return DB_NOT_FOUND;
    if (FoundRecord.m_rechdr.masked == (bMasked ? 1u : 0u)) return DB_OK;
    WriteMaskedBit(FoundRecord, bMasked);
    MarkChanged(found_area);
    return DB_OK;
}

// ---- Prefix walks ----

namespace {

// Fills the entry of an icon that completes a sequence. The flags are added to those present,
// since the same icon may also continue a longer one. Without a label the first 32 bytes of the
// message serve as the label.
void FillEndingEntry(IconKeyInfo& entry, const CDbRecord& rec, bool bShowIcon) {
    entry.flags |= 2;
    if (rec.m_rechdr.has_icon && bShowIcon) {
        entry.flags |= 4;
        rec.GetIconName(entry.iconName);
    }
    if (rec.m_rechdr.has_label) {
        rec.GetLabel(entry.label);
    } else {
        rec.CopyMessage(entry.label, DB_LABEL_LEN);
    }
    entry.colour = rec.GetColor();
}

// Icon names of completed sequences show in area 1 only when the user wants embellished keys.
bool ShowEmbellished() {
    return status.ShowEmbellished != 0;
}

}  // namespace

// Sets the enumeration to the first key that begins with the prefix, for FindNextDbPrefixMatch to
// continue from. Without a table it returns the find flags; with one it also goes through all
// matching records and returns their number. Page-3 keys are looked up in area 6.
int FindFirstDbPrefixMatch(const char* key, int len, IconKeyInfo* table, int area) {
    plat::CScopedLock lock(db_lock);
    db_enum = CDbRecord{};
    db_enum_first = 255;
    if (len < 1 || len > DB_MAX_WORD) return DB_BAD_KEY;
    if (area == TOOLS_AREA) area = PAGE_AREA;
    if (!IsKnownArea(area)) return DB_BAD_KEY;
    const uint8_t* rest = reinterpret_cast<const uint8_t*>(key) + 1;
    int restLen = len - 1;
    int flags = FindDbSequence(area, key, len);
    if (flags > 0) {
        db_enum_first = FoundMainLink.FirstByte();
        // The key equal to the prefix is the shortest match and sorts first, so the walk can begin
        // there. Otherwise the group is searched from its start for the first longer key.
        if (flags & 2) {
            db_enum = FoundRecord;
        } else {
            CDbRecord rec;
            rec.SetAddress(FoundMainLink.FirstRecord());
            while (!BeginsWith(rec, rest, restLen) && !rec.bIsLast() && rec.iTotalSize() >= 4)
                rec.SetAddress(rec.NextAddress());
            if (BeginsWith(rec, rest, restLen)) db_enum = rec;
        }
    }
    if (table == nullptr) return flags;

    int count = 0;
    // Works on its own cursor, so db_enum stays at the first match. Matching keys lie side by
    // side, hence the first record that does not begin with the prefix ends the loop.
    for (CDbRecord rec = db_enum; rec.m_lAddress != INVALID;) {
        if (!BeginsWith(rec, rest, restLen)) break;
        ++count;
        // The byte after the prefix selects the entry. For prefix {10}, key {10, 20} completes at
        // entry 20 and {10, 20, 30} marks entry 20 as continuing. The key {10} itself is counted
        // but fills no entry.
        if (rec.iFurtherKeys() > restLen) {
            uint8_t icon = rec.m_abKey[restLen];
            // Only core icons have an entry; page, tool and activity codes never index the table.
            if (icon < NUM_ICON_CODES) {
                IconKeyInfo& entry = table[icon];
                if (rec.iFurtherKeys() > restLen + 1) {
                    entry.flags |= 1;
                    // FillNextIconTable runs area 2 over a table that area 1 has already filled,
                    // so a link there adds the continuing flag and leaves the colour, label and
                    // name in place.
                    if (area != SPELL_AREA) entry.colour = DB_NO_COLOR;
                } else if (area == SPELL_AREA) {
                    entry.flags |= 1;
                } else {
                    FillEndingEntry(entry, rec, area != ORV_AREA || ShowEmbellished());
                }
            }
        }
        if (rec.bIsLast() || rec.iTotalSize() < 4) break;
        rec.SetAddress(rec.NextAddress());
    }
    return count;
}

// Hands out the current key and moves on, returning 1 for a key and 0 at the end. The first byte
// comes from db_enum_first, as a record does not hold it. The prefix must be passed again on each
// call; a record that does not match it ends the walk.
int FindNextDbPrefixMatch(const char* prefix, int len, char* outKey, int* outLen) {
    plat::CScopedLock lock(db_lock);
    if (len < 1) return DB_BAD_KEY;
    if (db_enum.m_lAddress == INVALID) return 0;
    const uint8_t* rest = reinterpret_cast<const uint8_t*>(prefix) + 1;
    if (!BeginsWith(db_enum, rest, std::min(len, DB_MAX_KEY) - 1) || len > DB_MAX_KEY) {
        db_enum = CDbRecord{};
        return 0;
    }
    outKey[0] = static_cast<char>(db_enum_first);
    std::memcpy(outKey + 1, db_enum.m_abKey, static_cast<size_t>(db_enum.iFurtherKeys()));
    *outLen = db_enum.iFurtherKeys() + 1;
    // Keeps the record just handed out, because db_enum is about to move to the one after it or be
    // cleared.
    db_enum_last = db_enum;
    if (db_enum.bIsLast() || db_enum.iTotalSize() < 4) {
        db_enum = CDbRecord{};
    } else {
        db_enum.SetAddress(db_enum.NextAddress());
    }
    return 1;
}

// Looks at just the first record of each group: a one-byte key sorts first, so if it exists it is
// that record, and anything after it is a longer sequence. Groups ascend, so the loop can stop at
// the first code that is no core icon. Entries are added to, not cleared.
int FillFirstIconTable(IconKeyInfo* table) {
    plat::CScopedLock lock(db_lock);
    int groups = 0;
    CDbMainLink link;
    link.SetAddress(OrvAreaStart);
    for (; link.m_lAddress != INVALID && !link.bEndOfList() && link.FirstByte() < NUM_ICON_CODES;
         link.Next()) {
        ++groups;
        IconKeyInfo& entry = table[link.FirstByte()];
        CDbRecord first;
        first.SetAddress(link.FirstRecord());
        if (first.iFurtherKeys() > 0) {
            entry.flags |= 1;
            entry.colour = DB_NO_COLOR;
        } else {
            FillEndingEntry(entry, first, ShowEmbellished());
            if (!first.bIsLast()) entry.flags |= 1;
        }
    }
    return groups;
}

int FillNextIconTable(const char* seq, int seqLen, IconKeyInfo* table, int bWithActivityLinks) {
    for (int i = 0; i < NUM_ICON_CODES; ++i)
        table[i] = IconKeyInfo{0, DB_NO_COLOR, "", ""};
    if (seqLen <= 0) return FillFirstIconTable(table);
    plat::CScopedLock lock(db_lock);
    // A refused key gives a negative code, which must not reduce the number of records, so it
    // counts as 0.
    int count = std::max(FindFirstDbPrefixMatch(seq, seqLen, table, ORV_AREA), 0);
    if (bWithActivityLinks && seqLen < DB_MAX_KEY) {
        char linkKey[DB_MAX_KEY];
        linkKey[0] = static_cast<char>(ACTIVITY_LINK_KIND);
        // Sequence {10, 20} is looked up as {kind, 10, 20}, and the byte after it again selects
        // the table entry. The length test above keeps the extended key within 32 bytes.
        std::memcpy(linkKey + 1, seq, static_cast<size_t>(seqLen));
        count += std::max(FindFirstDbPrefixMatch(linkKey, seqLen + 1, table, SPELL_AREA), 0);
    }
    return count;
}

// ---- Searches over messages and icon names ----

namespace {

// A resumable walk over the records of one area in key order. It remembers the next record and, in case
// the database changed between calls, the key of the last record returned, so it can find its place again.
struct SAreaSearch {
    int area = 0;
    unsigned change_count = 0;
    CDbMainLink link;
    CDbRecord next;
    uint8_t last_key[DB_MAX_KEY] = {};
    int last_len = 0;
};

// Each kind of search has its own position, so a text search and an icon-name search can be in
// progress together without disturbing each other.
SAreaSearch text_search;
SAreaSearch icon_search;

bool KeyAfter(const CDbMainLink& link, const CDbRecord& rec, const SAreaSearch& s) {
    uint8_t first = link.FirstByte();
    if (first != s.last_key[0]) return first > s.last_key[0];
    return CompareFurther(rec.m_abKey, rec.iFurtherKeys(), s.last_key + 1, s.last_len - 1) > 0;
}

void StartSearch(SAreaSearch& s, int area) {
    s.area = area;
    s.change_count = db_change_count;
    s.link.SetAddress(GetAreaStart(area));
    s.next = CDbRecord{};
    if (!s.link.bEndOfList()) s.next.SetAddress(s.link.FirstRecord());
    s.last_len = 0;
}

// Walks again from the area start to the first key greater than the last one returned, since the
// stored addresses may no longer hold after a change. This works even if that last record was
// deleted. StartSearch clears the length, so it is saved and put back.
void SeekAfterLastKey(SAreaSearch& s) {
    int len = s.last_len;
    StartSearch(s, s.area);
    s.last_len = len;
    while (!s.link.bEndOfList() && len > 0 && !KeyAfter(s.link, s.next, s)) {
        if (s.next.bIsLast() || s.next.iTotalSize() < 4) {
            s.link.Next();
            if (!s.link.bEndOfList()) s.next.SetAddress(s.link.FirstRecord());
        } else {
            s.next.SetAddress(s.next.NextAddress());
        }
    }
}

template <typename Test>
int SearchArea(SAreaSearch& s, int area, char* outKey, int* pos, Test matches) {
    // A new search begins at -1 or when the area differs. A match sets *pos to the key length,
    // which is at least 1, so passing it back unchanged continues the search.
    if (*pos == -1 || s.area != area) {
        StartSearch(s, area);
    } else if (s.change_count != db_change_count) {
        SeekAfterLastKey(s);
    }
    while (!s.link.bEndOfList()) {
        CDbRecord rec = s.next;
        CDbMainLink link = s.link;
        // The cursor moves past the record before it is tested, so after a match the next call
        // begins with the following record and does not return the same one again.
        if (rec.bIsLast() || rec.iTotalSize() < 4) {
            s.link.Next();
            if (!s.link.bEndOfList()) s.next.SetAddress(s.link.FirstRecord());
        } else {
            s.next.SetAddress(rec.NextAddress());
        }
        if (matches(rec)) {
            s.last_key[0] = link.FirstByte();
            std::memcpy(s.last_key + 1, rec.m_abKey, static_cast<size_t>(rec.iFurtherKeys()));
            s.last_len = rec.iFurtherKeys() + 1;
            std::memcpy(outKey, s.last_key, static_cast<size_t>(s.last_len));
            *pos = s.last_len;
            return 1;
        }
    }
    return 0;
}

bool IsSearchArea(int area) {
    return area == ORV_AREA || area == PAGE_AREA || area == ACT_AREA;
}

bool ContainsText(const char* message, int len, const char* lowered, int textLen) {
    if (textLen == 0) return true;
    for (int i = 0; i + textLen <= len; ++i) {
        if (std::memcmp(message + i, lowered, static_cast<size_t>(textLen)) == 0) return true;
    }
    return false;
}

}  // namespace

int FindDbTextMatch(int area, char* outKey, int* pos, const char* text) {
    if (!IsSearchArea(area)) {
        DB_ASSERT(false, "FALSE && \"bogus match area\"");
        return DB_BAD_KEY;
    }
    // Counting stops at 52, which is enough to tell an accepted text of up to 51 characters from a
    // longer one without reading to its end.
    int textLen = static_cast<int>(strnlen(text, DB_MAX_SEARCH_TEXT + 1));
    // The search text is lower-cased in a bounded copy; a longer text is refused rather than overrun it.
    if (!DB_ASSERT(textLen <= DB_MAX_SEARCH_TEXT, "sizeof(tstr) > ilen")) return DB_BAD_KEY;
    char lowered[DB_MAX_SEARCH_TEXT + 1];
    std::memcpy(lowered, text, static_cast<size_t>(textLen) + 1);
    StrLower(lowered);
    int firstLower = textLen > 0 ? static_cast<uint8_t>(lowered[0]) : 0;
    int firstUpper = ToUpperChar(firstLower);

    plat::CScopedLock lock(db_lock);
    char* message = nullptr;
    int result = SearchArea(text_search, area, outKey, pos, [&](const CDbRecord& rec) {
        int len = rec.GetMessage(&message, TAG_TEXT_MATCH, true);
        // A quick test on the first character in both cases skips most of the work for messages
        // that cannot match, before they are lower-cased and compared at each offset. An empty
        // text matches every record.
        if (textLen > 0 && !std::memchr(message, firstLower, static_cast<size_t>(len)) &&
            !std::memchr(message, firstUpper, static_cast<size_t>(len)))
            return false;
        StrLower(message);
        return ContainsText(message, len, lowered, textLen);
    });
    if (message) FreeBuffer(&message);
    return result;
}

int FindNextByIconName(int area, char* outKey, int* pos, const char* iconName) {
    if (!IsSearchArea(area)) {
        DB_ASSERT(false, "FALSE && \"bogus match area\"");
        return DB_BAD_KEY;
    }
    int nameLen = static_cast<int>(std::strlen(iconName));
    plat::CScopedLock lock(db_lock);
    return SearchArea(icon_search, area, outKey, pos, [&](const CDbRecord& rec) {
        // The stored length is compared before the name is copied out. An empty name matches
        // nothing, so records without an icon name are not returned for it.
        if (rec.iIconLen() != nameLen || nameLen == 0) return false;
        char name[DB_ICON_NAME_LEN + 1];
        rec.GetIconName(name);
        return StrCmpNoCase(name, iconName) == 0;
    });
}

// ---- Renaming named references ----

namespace {

// The lead byte itself encodes the number of argument bytes: FUNC_MARK gives 0 and FUNC_MARK + 1
// gives 1, making items of 2 and 3 bytes with the function code.
int ArgumentBytes(uint8_t lead) {
    return lead - FUNC_MARK;
}

bool CodeIn(uint8_t code, const uint8_t* codes, int nCodes) {
    return std::find(codes, codes + nCodes, code) != codes + nCodes;
}

}  // namespace

// Steps through the text item by item, so an argument byte that happens to equal a code is not
// taken for one. A reference counts only directly after a plain FUNC_MARK and a listed code; names
// are compared without regard to case.
int ReplaceNamedRefs(char** ppText, int* pLen, const uint8_t* codes, int nCodes, const char* oldRef,
                     const char* newRef) {
    int oldLen = static_cast<int>(std::strlen(oldRef));
    int newLen = static_cast<int>(std::strlen(newRef));
    int len = *pLen;
    int replaced = 0;
    int i = 0;
    while (i < len) {
        uint8_t lead = static_cast<uint8_t>((*ppText)[i]);
        if (lead < FUNC_MARK || lead > FUNC_MARK_ARG3) {
            ++i;
            continue;
        }
        int item = 2 + ArgumentBytes(lead);
        bool isRef = lead == FUNC_MARK && i + 1 < len &&
                     CodeIn(static_cast<uint8_t>((*ppText)[i + 1]), codes, nCodes) && i + 2 + oldLen <= len &&
                     StrNCmpNoCase(*ppText + i + 2, oldRef, static_cast<unsigned>(oldLen)) == 0;
        int newTotal = len - oldLen + newLen;
        // A replacement that would push the message over DB_MAX_MESSAGE is skipped and the old
        // name stays; shorter results further on can still be replaced.
        if (!isRef || newTotal > DB_MAX_MESSAGE) {
            i += item;
            continue;
        }
        if (BufferSize(*ppText) < newTotal + 2) {
            char* grown = AllocBuffer(TAG_RENAME_GROW, newTotal + 2);
            std::memcpy(grown, *ppText, static_cast<size_t>(len));
            FreeBuffer(ppText);
            *ppText = grown;
        }
        uint8_t* at = reinterpret_cast<uint8_t*>(*ppText) + i + 2;
        // The tail moves before the new name is written, or a longer name would overwrite it.
        // Going from "(Ab)" to "(Home)" shifts the tail up by two bytes.
        MoveBytes(at + newLen, at + oldLen, len - (i + 2 + oldLen));
        std::memcpy(at, newRef, static_cast<size_t>(newLen));
        len = newTotal;
        (*ppText)[len] = 0;
        ++replaced;
        // Continues behind the new name, so the inserted text is not searched again and a new name
        // that equals the old one apart from case cannot loop.
        i += 2 + newLen;
    }
    *pLen = len;
    return replaced;
}

namespace {

// Stores the record again with its new message; when that does not fit, the old record is put back.
void RestoreRecord(int area, const char* key, int keyLen, const char* newMessage, int newLen,
                   const char* oldMessage, int oldLen, const char* icon, const char* label, int hasRec,
                   int colour, int fontDef, const void* pred, int masked) {
    // The old record must go before the store, which refuses an existing key. That also frees its
    // space, so the old version fits again if the new one does not.
    DeleteDbRecord(area, key, keyLen);
    const void* font = fontDef ? &fontDef : nullptr;
    if (StoreDbRecord(area, key, keyLen, newMessage, newLen, icon, label, hasRec, colour, font, pred,
                      masked) == DB_OK)
        return;
    DB_ASSERT(false, "renamed record fits");
    StoreDbRecord(area, key, keyLen, oldMessage, oldLen, icon, label, hasRec, colour, font, pred, masked);
}

// Finds the records that contain "(name)" as text, then changes just the references behind one of
// the codes. The lock is held throughout, so the search, the fetch and the rewrite see the same
// database.
void RenameRefs(const uint8_t* codes, int nCodes, const char* oldName, const char* newName) {
    // Names are bounded so that "(" name ")" fits the search text; longer names are refused.
    if (!DB_ASSERT(std::strlen(oldName) <= MAX_REF_NAME, "sizeof(oldname) > strlen(OldName) + 3")) return;
    if (!DB_ASSERT(std::strlen(newName) <= MAX_REF_NAME, "sizeof(newname) > strlen(NewName) + 3")) return;
    char oldRef[MAX_REF_NAME + 3];
    char newRef[MAX_REF_NAME + 3];
    std::snprintf(oldRef, sizeof oldRef, "(%s)", oldName);
    std::snprintf(newRef, sizeof newRef, "(%s)", newName);

    plat::CScopedLock lock(db_lock);
    for (int area : {ORV_AREA, ACT_AREA, PAGE_AREA}) {
        char key[DB_MAX_KEY];
        int pos = -1;
        // Rewriting a record here is allowed: after a change the search resumes behind the key it
        // last returned, so the rewritten record is not visited again even if it still contains
        // the old text.
        while (FindDbTextMatch(area, key, &pos, oldRef) == 1) {
            int keyLen = pos;
            char* message = nullptr;
            char icon[DB_ICON_NAME_LEN + 1];
            char label[DB_LABEL_LEN + 1];
            int hasRec = 0, colour = DB_NO_COLOR, fontDef = 0, masked = 0;
            uint8_t pred[2] = {};
            int len = FetchDbRecordRaw(area, key, keyLen, &message, icon, label, &hasRec, &colour, &fontDef,
                                       pred, &masked);
            if (!DB_ASSERT(len >= 0, "len >= 0")) {
                if (message) FreeBuffer(&message);
                continue;
            }
            // FoundRecord still belongs to the fetch just made; it has to be read before
            // RestoreRecord, whose finds overwrite it.
            bool hasPred = FoundRecord.m_rechdr.has_ppred;
            char* updated = AllocBuffer(TAG_RENAME_FETCH, len + 2);
            std::memcpy(updated, message, static_cast<size_t>(len));
            int newLen = len;
            // The name may also occur as ordinary words in parentheses. Then nothing is replaced
            // and the record is left alone, not marked as changed.
            if (ReplaceNamedRefs(&updated, &newLen, codes, nCodes, oldRef, newRef) > 0) {
                RestoreRecord(area, key, keyLen, updated, newLen, message, len, icon, label, hasRec, colour,
                              fontDef, hasPred ? pred : nullptr, masked);
            }
            FreeBuffer(&updated);
            FreeBuffer(&message);
        }
    }
}

}  // namespace

const uint8_t ACTIVITY_REF_CODES[ACTIVITY_REF_CODE_COUNT] = {139};
const uint8_t PAGE_REF_CODES[PAGE_REF_CODE_COUNT] = {FN_SET_PAGE, FN_SET_PAGE_TEMPORARY, FN_SET_PAGELET,
                                                     FN_SET_PAGELET_TEMPORARY, FN_RANDOM_CHOICE};

void RenameActivityRefs(const char* oldName, const char* newName) {
    RenameRefs(ACTIVITY_REF_CODES, ACTIVITY_REF_CODE_COUNT, oldName, newName);
}

void RenamePageRefs(const char* oldName, const char* newName) {
    RenameRefs(PAGE_REF_CODES, PAGE_REF_CODE_COUNT, oldName, newName);
}

// ---- Consistency ----

bool ValidateAreaBytes(const uint8_t* bytes, int size, const char** error) {
    auto fail = [error](const char* text) {
        if (error) *error = text;
        return false;
    };
    // Starts below every byte value, so a first group with key byte 0 is accepted. The comparison
    // demands a strict rise, which also rejects two groups with the same first byte.
    int prevFirst = -1;
    int o = 0;
    while (o < size) {
        if (size - o < MAIN_LINK_SIZE) return fail("it ends in the middle of a main link");
        if (bytes[o] != LINK_GROUP) return fail("a main link is damaged");
        int first = bytes[o + 1];
        if (first <= prevFirst) return fail("its groups are out of order");
        uint32_t distance = GetLe32(bytes + o + 2);
        // The distance is compared unsigned and against the remaining bytes before it is converted
        // to int; 0xFFFFFFFF would otherwise become -1. The smallest group is a link and one
        // four-byte record, 10 bytes.
        if (distance < static_cast<uint32_t>(MAIN_LINK_SIZE)) return fail("a main link distance is below 6");
        if (distance > static_cast<uint32_t>(size - o)) return fail("it is truncated");
        if (distance < static_cast<uint32_t>(MAIN_LINK_SIZE + 4)) return fail("a group is empty");
        int groupEnd = o + static_cast<int>(distance);
        CDbRecord prev;
        bool hasPrev = false;
        for (int r = o + MAIN_LINK_SIZE;;) {
            if (groupEnd - r < 4) return fail("a record is cut off");
            CDbRecord rec;
            ParseHead(bytes + r, groupEnd - r, rec);
            int total = rec.iTotalSize();
            if (total < 4) return fail("a record length is below 4");
            if (total > groupEnd - r) return fail("a record runs past its group");
            // Length word, flag word, further key bytes and, when there is an icon name or label,
            // the size byte. This has to fit before the lengths taken from the head can be used to
            // work out the message length.
            int head = 4 + rec.iFurtherKeys() + ((rec.m_rechdr.has_icon || rec.m_rechdr.has_label) ? 1 : 0);
            if (head > total) return fail("a key is longer than its record");
            // The message is what remains after the head and the optional fields, so a negative
            // value means that those fields alone exceed the record.
            if (rec.iMessageLen() < 0) return fail("a record is shorter than its fields");
            if (rec.iMessageLen() > DB_MAX_MESSAGE) return fail("a message is too long");
            if (hasPrev &&
                CompareFurther(prev.m_abKey, prev.iFurtherKeys(), rec.m_abKey, rec.iFurtherKeys()) >= 0)
                return fail("its records are out of order");
            prev = rec;
            hasPrev = true;
            r += total;
            if (rec.bIsLast()) {
                // The last flag and the link distance must agree. Records of 10 and 12 bytes need
                // a distance of 28, with the flag on the second; a flag too early fails here, and
                // one not set at the end fails below.
                if (r != groupEnd) return fail("a group's length does not match its records");
                break;
            }
            if (r == groupEnd) return fail("a group's last record is not marked");
        }
        prevFirst = first;
        o = groupEnd;
    }
    return true;
}

namespace {

bool CheckAreaChain(int area) {
    uint8_t* start = GetAreaStart(area);
    int size = GetAreaSize(area);
    if (start == nullptr || size < MAIN_LINK_SIZE) return false;
    // Compares the marker byte alone, then checks everything before the terminating link. An area
    // holding no records has nothing left to check and passes.
    if (std::memcmp(start + size - MAIN_LINK_SIZE, TERMINATING_LINK, 1) != 0) return false;
    return ValidateAreaBytes(start, size - MAIN_LINK_SIZE, nullptr);
}

bool CheckBounds() {
    if (main_image == nullptr || ir_image == nullptr) return false;
    uint8_t* bounds[] = {OrvAreaStart,  SpellAreaStart, DictAreaStart, ToolsAreaStart,
                         PageAreaStart, ActAreaStart,   EndOfDB};
    // Each of the six areas of the main image needs at least its terminating link, so neighbouring
    // bounds must lie 6 bytes or more apart. This also catches bounds that are out of order.
    for (int i = 1; i < 7; ++i) {
        if (bounds[i] - bounds[i - 1] < MAIN_LINK_SIZE) return false;
    }
    long irUsed = EndOfIrDB - IrAreaStart;
    return EndOfDB - OrvAreaStart <= DB_MAX_MEM && irUsed >= MAIN_LINK_SIZE && irUsed <= IRDB_MAX_MEM;
}

}  // namespace

int CheckDbConsistency() {
    bool sound = false;
    {
        plat::CScopedLock lock(db_lock);
        sound = CheckBounds();
        for (int area : {ORV_AREA, SPELL_AREA, DICT_AREA, TOOLS_AREA, PAGE_AREA, ACT_AREA, IR_AREA}) {
            // The chain checks take their start and size from the bounds, so they run only while
            // the bounds and the areas before have held.
            if (sound) sound = CheckAreaChain(area);
        }
    }
    // The lock has been released by the closing brace above, so reporting and telling the user do
    // not keep other database operations waiting.
    if (sound) return 1;
    ZLOG_ERROR(plat::ELogChannel::VOCAB, "the vocabulary database is corrupt");
    // Before the device loop runs there is no device screen: the saver tells the user on the PC.
    if (!starting_up) TellOnDevice(TXT[TXT_DATABASE_IS_CORRUPT_CHANGES]);
    DB_ASSERT(false, "FALSE && \"corrupt dbase\"");
    return 0;
}

// The vocabulary database in memory: the images, their areas and bounds, main links and records, and the
// block moves that keep every bound in step.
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
#include "base/lebytes.h"
#include "platform/log.h"
#include "vocab/private/dbase_image.h"
#include "vocab/tutor.h"

// The seven pointers below divide the main image into six adjoining areas: each area ends where
// the next begins, and EndOfDB closes the last. An area holds at least its terminating link, so no
// two bounds are equal once the images are laid out.
uint8_t* OrvAreaStart = nullptr;
uint8_t* SpellAreaStart = nullptr;
uint8_t* DictAreaStart = nullptr;
uint8_t* ToolsAreaStart = nullptr;
uint8_t* PageAreaStart = nullptr;
uint8_t* ActAreaStart = nullptr;
uint8_t* EndOfDB = nullptr;
// Kept equal to EndOfDB - OrvAreaStart; AddUsed asserts this after each change.
int mem_used = 0;
uint8_t* IrAreaStart = nullptr;
uint8_t* EndOfIrDB = nullptr;
int ir_mem_used = 0;
uint8_t* AltDbStart = nullptr;
uint8_t* AltDbEnd = nullptr;
// The bytes the alternative image may use. The buffer itself is 16 bytes longer, and HasRoom does
// not count those.
int alt_db_capacity = 0;

int orv_area_dirty = 0;
int spell_area_dirty = 0;
int dict_area_dirty = 0;
int ir_area_dirty = 0;
int page_area_dirty = 0;
int act_area_dirty = 0;
int vocab_lists_dirty = 0;

// FreeDbImages holds this lock while it calls FreeAltDb, which takes it again, so it has to be
// re-entrant within a thread.
plat::CCriticalSection db_lock;

CDbMainLink PrevMainLink;
CDbMainLink FoundMainLink;
CDbRecord FoundRecord;
CDbRecord PrevRecord;

CDbRecord db_enum;
int db_enum_first = 255;
CDbRecord db_enum_last;

namespace {

constexpr int TOOLBOX_PAGE_NUMBER = 3;  // page 3 lives in the tools area

}  // namespace

namespace dbase_image {

uint8_t* main_image = nullptr;
uint8_t* ir_image = nullptr;
// Raised whenever the images are laid out, freed, cleared or marked changed, so a remembered value
// that differs means addresses and records read earlier may be stale.
unsigned db_change_count = 0;

// The end of the block that holds p, so cursor copies never read past an image.
const uint8_t* ImageEndFor(const uint8_t* p) {
    // std::less and std::less_equal order pointers into unrelated buffers, for which the built-in
    // operators give no guaranteed result.
    auto inside = [p](const uint8_t* start, int size) {
        return start != nullptr && std::less_equal<const uint8_t*>()(start, p) &&
               std::less<const uint8_t*>()(p, start + size);
    };
    if (inside(main_image, DB_MAX_MEM)) return main_image + DB_MAX_MEM;
    if (inside(ir_image, IRDB_MAX_MEM)) return ir_image + IRDB_MAX_MEM;
    if (inside(AltDbStart, alt_db_capacity + 16)) return AltDbStart + alt_db_capacity + 16;
    // An address outside the images gets itself as its end, so callers see zero readable bytes: a
    // link then reads as LINK_END and a record head as zeros.
    return p;
}

bool IsKnownArea(int area) {
    return (area >= ORV_AREA && area <= ACT_AREA) || area == ALT_AREA;
}

// The end of the used part of the image that holds the area.
uint8_t* UsedEndOf(int area) {
    // A block move has to carry everything up to this end, because the later areas of the main
    // image sit directly behind the area being changed.
    if (area == IR_AREA) return EndOfIrDB;
    if (area == ALT_AREA) return AltDbEnd;
    return EndOfDB;
}

// The end lies just past the area's terminating link. An unknown area gives null, so callers check
// IsKnownArea before they calculate with the result.
uint8_t* AreaEnd(int area) {
    switch (area) {
        case ORV_AREA:
            return SpellAreaStart;
        case SPELL_AREA:
            return DictAreaStart;
        case DICT_AREA:
            return ToolsAreaStart;
        case IR_AREA:
            return EndOfIrDB;
        case TOOLS_AREA:
            return PageAreaStart;
        case PAGE_AREA:
            return ActAreaStart;
        case ACT_AREA:
            return EndOfDB;
        case ALT_AREA:
            return AltDbEnd;
        default:
            return nullptr;
    }
}

// size_needed is the growth, not the new total. The alternative image has no used counter, so its
// use is taken from its two pointers.
bool HasRoom(int area, int size_needed) {
    if (area == ALT_AREA) return (AltDbEnd - AltDbStart) + size_needed <= alt_db_capacity;
    if (area == IR_AREA) return ir_mem_used + size_needed <= IRDB_MAX_MEM;
    return mem_used + size_needed <= DB_MAX_MEM;
}

// Call this after the block move: the assertions compare the new count with bounds that
// ShiftBounds has already adjusted.
void AddUsed(int area, int delta) {
    if (area == IR_AREA) {
        ir_mem_used += delta;
        DB_ASSERT(ir_mem_used == static_cast<int>(EndOfIrDB - IrAreaStart),
                  "ir_mem_used == (int)(EndOfIrDB - IrAreaStart)");
    } else if (area != ALT_AREA) {
        mem_used += delta;
        DB_ASSERT(mem_used == static_cast<int>(EndOfDB - OrvAreaStart),
                  "mem_used == (int)(EndOfDB - OrvAreaStart)");
    }
}

// The tools and alternative areas have no dirty flag, so for them only the change count rises.
void MarkChanged(int area) {
    if (int* dirty = GetAreaDirtyFlag(area)) *dirty = 1;
    if (area == ORV_AREA || area == SPELL_AREA || area == PAGE_AREA || area == ACT_AREA)
        vocab_lists_dirty = 1;
    ++db_change_count;
}

// The number a page or activity key refers to, reading only bytes the key has.
int KeyLinkNumber(const char* key, int keyLen) {
    // A first byte of 64 or more is a prefix that DecodeLinkNumber skips before it reads two more
    // bytes, so such a key needs three. A key without the prefix needs two, which ResolveArea
    // ensures with keyLen > 1.
    if (static_cast<uint8_t>(key[0]) >= 64 && keyLen < 3) return -1;
    return DecodeLinkNumber(key);
}

int ResolveArea(int area, const char* key, int keyLen) {
    if (area == PAGE_AREA && keyLen > 1 && KeyLinkNumber(key, keyLen) == TOOLBOX_PAGE_NUMBER)
        return TOOLS_AREA;
    return area;
}

// Compares two further-key strings as unsigned bytes over the shorter length; the shorter of two equal
// prefixes comes first.
int CompareFurther(const uint8_t* a, int aLen, const uint8_t* b, int bLen) {
    int common = std::min(aLen, bLen);
    int diff = common > 0 ? std::memcmp(a, b, static_cast<size_t>(common)) : 0;
    if (diff != 0) return diff;
    // With an equal common part the lengths decide: keys {5} and {5, 1} give 1 - 2 = -1, so {5}
    // sorts first.
    return aLen - bLen;
}

// An empty rest matches any record.
bool BeginsWith(const CDbRecord& rec, const uint8_t* rest, int restLen) {
    return rec.iFurtherKeys() >= restLen && (restLen == 0 || std::memcmp(rec.m_abKey, rest, restLen) == 0);
}

// Reads a record head from bytes of which avail are readable.
void ParseHead(const uint8_t* p, int avail, CDbRecord& rec) {
    // The zeroed buffer makes a head that is cut off by the image end read as zeros instead of
    // stray bytes.
    uint8_t head[CDbRecord::HEAD_BYTES] = {};
    std::memcpy(head, p, static_cast<size_t>(std::clamp(avail, 0, CDbRecord::HEAD_BYTES)));
    rec.m_wLength = GetLe16(head);
    rec.m_rechdr = DbRecordFlags::FromWord(GetLe16(head + 2));
    // The count comes from five bits, so it is at most 31; head and m_abKey must have room for
    // that many key bytes, and head also for the four bytes before them and the size byte after.
    int further = rec.m_rechdr.further_keys;
    std::memcpy(rec.m_abKey, head + 4, static_cast<size_t>(further));
    std::memset(rec.m_abKey + further, 0, sizeof(rec.m_abKey) - static_cast<size_t>(further));
    rec.m_bSizes = (rec.m_rechdr.has_icon || rec.m_rechdr.has_label) ? head[4 + further] : 0;
}

}  // namespace dbase_image

using namespace dbase_image;

// ---- Flag word ----

uint16_t DbRecordFlags::ToWord() const {
    // Each field must fit its width, or it would spill into its neighbour. Two further keys, a
    // trailing blank and a label give 2 | 0x0400 | 0x1000 = 0x1402, which FromWord splits back
    // into the same three fields.
    return static_cast<uint16_t>(further_keys | masked << 5 | spare << 6 | color_bit31 << 8 |
                                 has_recording << 9 | trailing_blank << 10 | has_icon << 11 |
                                 has_label << 12 | has_ppred << 13 | has_color << 14 | has_fontdef << 15);
}

DbRecordFlags DbRecordFlags::FromWord(uint16_t word) {
    DbRecordFlags f{};
    f.further_keys = word & 0x1F;
    f.masked = (word >> 5) & 1;
    f.spare = (word >> 6) & 3;
    f.color_bit31 = (word >> 8) & 1;
    f.has_recording = (word >> 9) & 1;
    f.trailing_blank = (word >> 10) & 1;
    f.has_icon = (word >> 11) & 1;
    f.has_label = (word >> 12) & 1;
    f.has_ppred = (word >> 13) & 1;
    f.has_color = (word >> 14) & 1;
    f.has_fontdef = (word >> 15) & 1;
    return f;
}

// ---- Main-link cursor ----

void CDbMainLink::SetAddress(uint8_t* address) {
    m_lAddress = address;
    // An invalid address leaves the previously read link in m_link, so its fields mean nothing
    // until a real address is set.
    if (address == INVALID) return;
    if (ImageEndFor(address) - address < MAIN_LINK_SIZE) {
        DB_ASSERT(false, "link inside image");
        m_link = MainLinkSTRUCT{LINK_END, 0, {0, 0, 0, 0}};
        return;
    }
    // m_link is a copy: a later change to the image through another cursor is not seen here until
    // the address is set again.
    std::memcpy(&m_link, address, sizeof m_link);
}

uint32_t CDbMainLink::Distance() const {
    return GetLe32(m_link.abDistance);
}

void CDbMainLink::Next() {
    DB_ASSERT(!bEndOfList(), "!bEndOfList()");
    uint32_t distance = Distance();
    // A distance counts from the start of this link, so it can't be smaller than the link itself;
    // zero would make the walk loop forever. One that lands in the last few bytes of the image
    // passes here and is caught by SetAddress.
    if (distance < static_cast<uint32_t>(MAIN_LINK_SIZE) ||
        distance > static_cast<uint32_t>(ImageEndFor(m_lAddress) - m_lAddress)) {
        // A corrupt chain: end the walk rather than run off the image.
        DB_ASSERT(false, "corrupt dbase");
        m_link = MainLinkSTRUCT{LINK_END, 0, {0, 0, 0, 0}};
        return;
    }
    SetAddress(m_lAddress + distance);
}

// Updates the cursor's copy first and then the image, so both agree. The cursor must already stand
// where the image has room for a link.
void CDbMainLink::Write(uint8_t firstByte, uint32_t distance) {
    m_link.bMarker = LINK_GROUP;
    m_link.bFirst = firstByte;
    PutLe32(m_link.abDistance, distance);
    WriteDbBytes(m_lAddress, &m_link, MAIN_LINK_SIZE);
}

// Used when the group behind this link grows or shrinks: distance 120 with delta -20 becomes 100.
// Nothing here checks the result, so the caller must keep it at least MAIN_LINK_SIZE.
void CDbMainLink::AddDistance(int delta) {
    PutLe32(m_link.abDistance, static_cast<uint32_t>(static_cast<int64_t>(Distance()) + delta));
    // The distance starts after the marker and first-key bytes, hence the offset of 2.
    WriteDbBytes(m_lAddress + 2, m_link.abDistance, 4);
}

// ---- Record cursor ----

void CDbRecord::SetAddress(uint8_t* address) {
    m_lAddress = address;
    if (address == INVALID) return;
    // Only the head is copied into the cursor. Message, names and colour stay in the image and are
    // located from m_lAddress on each call, so the cursor must be set again after a block move.
    ParseHead(address, static_cast<int>(ImageEndFor(address) - address), *this);
}

// The size byte holds length minus one, icon name in the low three bits and label in the upper
// five. A value of 35 means an icon name of (35 & 7) + 1 = 4 bytes and a label of (35 >> 3) + 1 =
// 5.
int CDbRecord::iIconLen() const {
    return m_rechdr.has_icon ? (m_bSizes & 7) + 1 : 0;
}
int CDbRecord::iLabelLen() const {
    return m_rechdr.has_label ? (m_bSizes >> 3) + 1 : 0;
}

// The message length is not stored; it is what remains of the total. A 30-byte record with 2
// further keys, a size byte, a 4-byte icon name, a 5-byte label and a 3-byte colour leaves 30 - 4
// - 2 - 1 - 4 - 5 - 3 = 11. A damaged head can make it negative, so the readers below clamp it.
int CDbRecord::iMessageLen() const {
    int sizeByte = (m_rechdr.has_icon || m_rechdr.has_label) ? 1 : 0;
    return iTotalSize() - 4 - iFurtherKeys() - sizeByte - iIconLen() - iLabelLen() - iPredLen() -
           iColorLen() - iFontDefLen();
}

// The parts follow the head in a fixed order: message, icon name, label, ppred, colour, font
// definition. Write must store them in this same order, since each pointer below adds up the
// lengths before it.
uint8_t* CDbRecord::MessagePtr() const {
    return m_lAddress + 4 + iFurtherKeys() + ((m_rechdr.has_icon || m_rechdr.has_label) ? 1 : 0);
}
uint8_t* CDbRecord::IconPtr() const {
    DB_ASSERT(iIconLen(), "iIconLen()");
    return MessagePtr() + iMessageLen();
}
uint8_t* CDbRecord::LabelPtr() const {
    DB_ASSERT(iLabelLen(), "iLabelLen()");
    return MessagePtr() + iMessageLen() + iIconLen();
}
uint8_t* CDbRecord::PredPtr() const {
    DB_ASSERT(m_rechdr.has_ppred, "m_rechdr.has_ppred");
    return MessagePtr() + iMessageLen() + iIconLen() + iLabelLen();
}
uint8_t* CDbRecord::ColorPtr() const {
    DB_ASSERT(m_rechdr.has_color, "m_rechdr.has_color");
    return MessagePtr() + iMessageLen() + iIconLen() + iLabelLen() + iPredLen();
}
uint8_t* CDbRecord::FontDefPtr() const {
    DB_ASSERT(m_rechdr.has_fontdef, "m_rechdr.has_fontdef");
    return MessagePtr() + iMessageLen() + iIconLen() + iLabelLen() + iPredLen() + iColorLen();
}

// Returns the length with the trailing blank but without the terminating zero. The buffer has room
// for that zero even when bTerminate is false.
int CDbRecord::GetMessage(char** ppBuf, int tag, bool bTerminate) const {
    int stored = std::max(iMessageLen(), 0);
    int len = stored + (m_rechdr.trailing_blank ? 1 : 0);
    char* buf = ReallocBuffer(ppBuf, len + 1, tag);
    *ppBuf = buf;
    ReadDbBytes(MessagePtr(), buf, stored);
    // A final blank is not stored in the record; the flag stands for it and it is put back here.
    if (m_rechdr.trailing_blank) buf[stored] = ' ';
    if (bTerminate) buf[len] = 0;
    return len;
}

// buf needs maxLen + 1 bytes, because the terminating zero comes on top.
int CDbRecord::CopyMessage(char* buf, int maxLen) const {
    int stored = std::clamp(iMessageLen(), 0, std::max(maxLen, 0));
    ReadDbBytes(MessagePtr(), buf, stored);
    int len = stored;
    // The blank is added only when the whole message fitted. Five stored bytes and the flag give
    // length 6 with maxLen 6, but 5 with maxLen 5.
    if (m_rechdr.trailing_blank && stored == iMessageLen() && len < maxLen) buf[len++] = ' ';
    buf[len] = 0;
    return len;
}

void CDbRecord::GetIconName(char* out) const {
    // The length is tested before the pointer is taken, because IconPtr asserts that there is an
    // icon name. out needs up to 9 bytes with the zero.
    int len = iIconLen();
    if (len > 0) ReadDbBytes(IconPtr(), out, len);
    out[len] = 0;
}

void CDbRecord::GetLabel(char* out) const {
    int len = iLabelLen();
    if (len > 0) ReadDbBytes(LabelPtr(), out, len);
    out[len] = 0;
}

void CDbRecord::GetPred(void* ppred) const {
    if (!DB_ASSERT(ppred != nullptr, "ppred")) return;
    // Without the field the caller's two bytes stay as they were, so they should be preset.
    if (m_rechdr.has_ppred) ReadDbBytes(PredPtr(), ppred, 2);
}

int CDbRecord::GetColor() const {
    uint32_t colour = DB_NO_COLOR;
    if (m_rechdr.has_color) {
        const uint8_t* p = ColorPtr();
        colour = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                 static_cast<uint32_t>(p[2]) << 16;
    }
    // Bit 31 travels in the flag word, as the stored colour has only three bytes. Bytes 10 20 30
    // (hex) give 0x302010, or 0x80302010 with the flag; the flag also applies when no colour is
    // stored.
    if (m_rechdr.color_bit31) colour |= 0x80000000u;
    return static_cast<int>(colour);
}

void CDbRecord::GetFontDef(int* pFontDef) const {
    if (!DB_ASSERT(pFontDef != nullptr, "pFontDef")) return;
    *pFontDef = m_rechdr.has_fontdef ? static_cast<int>(GetLe32(FontDefPtr())) : 0;
}

void CDbRecord::SetLastFlag(bool bLast) {
    if (!DB_ASSERT(m_lAddress != INVALID, "m_lAddress != INVALID")) return;
    // The top bit of the length word marks the last record and the lower 15 bits hold the size:
    // 0x001E becomes 0x801E. Only this word is rewritten.
    m_wLength = static_cast<uint16_t>(bLast ? (m_wLength | 0x8000) : (m_wLength & 0x7FFF));
    uint8_t word[2];
    PutLe16(word, m_wLength);
    WriteDbBytes(m_lAddress, word, 2);
}

// Fills the head in memory and leaves the image alone, so the caller can learn the size and make
// room before calling Write with the same values.
void CDbRecord::Build(const char* key, int keyLen, const char* message, int msgLen, const char* label,
                      const char* iconName, int bHasRecording, int colour, int fontDef, const void* pPred,
                      int bMasked) {
    if (!DB_ASSERT(msgLen <= DB_MAX_MESSAGE, "dlen <= DB_MAX_MESSAGE")) msgLen = DB_MAX_MESSAGE;
    // At least 1, because the record keeps only the key bytes after the first and keyLen - 1 must
    // not go negative.
    keyLen = std::clamp(keyLen, 1, DB_MAX_KEY);
    // The size byte has room for 8 icon-name and 32 label bytes; longer names are cut so that the header
    // always describes the record.
    int iconLen = iconName ? static_cast<int>(strnlen(iconName, DB_ICON_NAME_LEN + 1)) : 0;
    // Looking one byte past the limit is enough to notice a name that is too long without scanning
    // it to its end.
    int labelLen = label ? static_cast<int>(strnlen(label, DB_LABEL_LEN + 1)) : 0;
    if (!DB_ASSERT(iconLen <= DB_ICON_NAME_LEN, "iconlen <= 8")) iconLen = DB_ICON_NAME_LEN;
    if (!DB_ASSERT(labelLen <= DB_LABEL_LEN, "labellen <= 32")) labelLen = DB_LABEL_LEN;
    bool trailingBlank = msgLen > 0 && message[msgLen - 1] == ' ';
    if (trailingBlank) --msgLen;
    // The low 24 bits all set mean no colour. Bit 31 is left out of the test because it is kept
    // separately.
    bool hasColor = (static_cast<uint32_t>(colour) & 0xFFFFFF) != 0xFFFFFF;
    bool hasSizes = iconLen > 0 || labelLen > 0;
    // A 3-byte key, the message "juice " (5 bytes once the blank is a flag), a 4-byte icon name
    // and a 5-byte label make 4 + 2 + 5 + 4 + 5 + 1 = 21 bytes.
    int size = 4 + (keyLen - 1) + msgLen + iconLen + labelLen + (hasSizes ? 1 : 0) + (pPred ? 2 : 0) +
               (hasColor ? 3 : 0) + (fontDef != 0 ? 4 : 0);
    m_wLength = static_cast<uint16_t>((m_wLength & 0x8000) | (size & 0x7FFF));

    // The spare bits are carried over from the record this cursor held, since resetting the flags
    // would lose them.
    unsigned spare = m_rechdr.spare;
    m_rechdr = DbRecordFlags{};
    m_rechdr.further_keys = static_cast<unsigned>(keyLen - 1);
    m_rechdr.masked = bMasked ? 1 : 0;
    m_rechdr.spare = spare;
    m_rechdr.color_bit31 = (static_cast<uint32_t>(colour) >> 31) & 1;
    m_rechdr.has_recording = bHasRecording ? 1 : 0;
    m_rechdr.trailing_blank = trailingBlank ? 1 : 0;
    m_rechdr.has_icon = iconLen > 0;
    m_rechdr.has_label = labelLen > 0;
    m_rechdr.has_ppred = pPred != nullptr;
    m_rechdr.has_color = hasColor;
    m_rechdr.has_fontdef = fontDef != 0;

    std::memset(m_abKey, 0, sizeof m_abKey);
    std::memcpy(m_abKey, key + 1, static_cast<size_t>(keyLen - 1));
    // Each half is multiplied by 0 when its name is absent. Lengths 4 and 5 give 3 | 4 << 3 = 35,
    // which iIconLen and iLabelLen turn back into 4 and 5.
    m_bSizes = hasSizes ? static_cast<uint8_t>(((iconLen - 1) & 7) * (iconLen > 0) |
                                               (((labelLen - 1) & 31) << 3) * (labelLen > 0))
                        : 0;
}

// Needs the head from Build and enough free space at m_lAddress; neither is checked here. bLast
// replaces whatever last-record bit Build kept.
void CDbRecord::Write(const char* message, int msgLen, const char* iconName, const char* label, int colour,
                      int fontDef, const void* pPred, bool bLast) {
    m_wLength = static_cast<uint16_t>(bLast ? (m_wLength | 0x8000) : (m_wLength & 0x7FFF));
    uint8_t head[CDbRecord::HEAD_BYTES];
    PutLe16(head, m_wLength);
    PutLe16(head + 2, m_rechdr.ToWord());
    int further = iFurtherKeys();
    std::memcpy(head + 4, m_abKey, static_cast<size_t>(further));
    int headLen = 4 + further;
    if (m_rechdr.has_icon || m_rechdr.has_label) head[headLen++] = m_bSizes;
    uint8_t* p = m_lAddress;
    WriteDbBytes(p, head, headLen);
    p += headLen;
    // Repeats the cut and the removed blank from Build, so the bytes written match the size in the
    // head.
    int stored = std::min(msgLen, DB_MAX_MESSAGE) - (m_rechdr.trailing_blank ? 1 : 0);
    WriteDbBytes(p, message, stored);
    p += stored;
    if (m_rechdr.has_icon) {
        WriteDbBytes(p, iconName, iIconLen());
        p += iIconLen();
    }
    if (m_rechdr.has_label) {
        WriteDbBytes(p, label, iLabelLen());
        p += iLabelLen();
    }
    if (m_rechdr.has_ppred) {
        WriteDbBytes(p, pPred, 2);
        p += 2;
    }
    if (m_rechdr.has_color) {
        uint8_t rgb[3] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                          static_cast<uint8_t>(colour >> 16)};
        WriteDbBytes(p, rgb, 3);
        p += 3;
    }
    if (m_rechdr.has_fontdef) {
        uint8_t font[4];
        PutLe32(font, static_cast<uint32_t>(fontDef));
        WriteDbBytes(p, font, 4);
    }
}

// Restore puts back the enumeration as it was at construction. The saved cursor contains an
// address that block moves do not adjust, so the records before it must not have moved in between.
CDbPositionSaver::CDbPositionSaver() : m_enum(db_enum), m_enum_first(db_enum_first) {}

void CDbPositionSaver::Restore() {
    db_enum = m_enum;
    db_enum_first = m_enum_first;
}

// ---- Images and areas ----

namespace {

void LayOutEmptyImages() {
    uint8_t** bounds[] = {&OrvAreaStart,  &SpellAreaStart, &DictAreaStart, &ToolsAreaStart,
                          &PageAreaStart, &ActAreaStart,   &EndOfDB};
    for (int i = 0; i < 7; ++i) {
        *bounds[i] = main_image + i * MAIN_LINK_SIZE;
        // Six areas get a link each; the seventh bound is EndOfDB, which has no contents of its
        // own.
        if (i < 6) WriteDbBytes(*bounds[i], TERMINATING_LINK, MAIN_LINK_SIZE);
    }
    mem_used = 6 * MAIN_LINK_SIZE;
    IrAreaStart = ir_image;
    WriteDbBytes(IrAreaStart, TERMINATING_LINK, MAIN_LINK_SIZE);
    EndOfIrDB = IrAreaStart + MAIN_LINK_SIZE;
    ir_mem_used = MAIN_LINK_SIZE;
}

}  // namespace

void InitDbImages(int bAllocate) {
    (void)bAllocate;  // the images are allocated on first use whatever the caller asks
    plat::CScopedLock lock(db_lock);
    // Allocated once and kept: a later call lays the empty areas out again in the same memory.
    if (main_image == nullptr) main_image = new uint8_t[DB_MAX_MEM]();
    if (ir_image == nullptr) ir_image = new uint8_t[IRDB_MAX_MEM]();
    LayOutEmptyImages();
    ResetItArea(1);
    orv_area_dirty = spell_area_dirty = dict_area_dirty = ir_area_dirty = page_area_dirty = act_area_dirty =
        0;
    // The cursors may point at records that no longer exist, so they are all reset.
    PrevMainLink = FoundMainLink = CDbMainLink{};
    FoundRecord = PrevRecord = db_enum = db_enum_last = CDbRecord{};
    db_enum_first = 255;
    ++db_change_count;
}

void FreeDbImages() {
    plat::CScopedLock lock(db_lock);
    FreeAltDb();
    delete[] main_image;
    delete[] ir_image;
    main_image = ir_image = nullptr;
    // Null bounds let GetAreaSize answer 0 and ClearArea return early while there are no images.
    OrvAreaStart = SpellAreaStart = DictAreaStart = ToolsAreaStart = PageAreaStart = ActAreaStart = EndOfDB =
        nullptr;
    IrAreaStart = EndOfIrDB = nullptr;
    mem_used = ir_mem_used = 0;
    FreeItArea();
    ++db_change_count;
}

void AllocAltDb(int size) {
    plat::CScopedLock lock(db_lock);
    // Only one alternative image can exist at a time; FreeAltDb must run before the next
    // allocation.
    if (!DB_ASSERT(AltDbStart == nullptr, "AltDbStart == 0")) return;
    if (!DB_ASSERT(size >= MAIN_LINK_SIZE, "AltDbStart")) return;
    AltDbStart = new uint8_t[static_cast<size_t>(size) + 16]();
    WriteDbBytes(AltDbStart, TERMINATING_LINK, MAIN_LINK_SIZE);
    AltDbEnd = AltDbStart + MAIN_LINK_SIZE;
    alt_db_capacity = size;
}

void FreeAltDb() {
    plat::CScopedLock lock(db_lock);
    delete[] AltDbStart;
    AltDbStart = AltDbEnd = nullptr;
    alt_db_capacity = 0;
    ++db_change_count;
}

uint8_t* GetAreaStart(int area) {
    switch (area) {
        case ORV_AREA:
            return OrvAreaStart;
        case SPELL_AREA:
            return SpellAreaStart;
        case DICT_AREA:
            return DictAreaStart;
        case IR_AREA:
            return IrAreaStart;
        case TOOLS_AREA:
            return ToolsAreaStart;
        case PAGE_AREA:
            return PageAreaStart;
        case ACT_AREA:
            return ActAreaStart;
        case ALT_AREA:
            return AltDbStart;
        default:
            return nullptr;
    }
}

// Null for the tools and alternative areas, so the result must be tested before use.
int* GetAreaDirtyFlag(int area) {
    switch (area) {
        case ORV_AREA:
            return &orv_area_dirty;
        case SPELL_AREA:
            return &spell_area_dirty;
        case DICT_AREA:
            return &dict_area_dirty;
        case IR_AREA:
            return &ir_area_dirty;
        case PAGE_AREA:
            return &page_area_dirty;
        case ACT_AREA:
            return &act_area_dirty;
        default:
            return nullptr;
    }
}

int GetAreaSize(int area) {
    uint8_t* start = GetAreaStart(area);
    if (!DB_ASSERT(IsKnownArea(area), "FALSE") || start == nullptr) return 0;
    // Includes the terminating link, so an empty area is not 0 but MAIN_LINK_SIZE.
    return static_cast<int>(AreaEnd(area) - start);
}

// Empties the area by sliding its own terminating link, and all that follows it in the image, down
// to the area's start. No dirty flag is set; only the change count rises.
void ClearArea(int area) {
    plat::CScopedLock lock(db_lock);
    if (!DB_ASSERT(IsKnownArea(area), "FALSE")) return;
    uint8_t* start = GetAreaStart(area);
    if (start == nullptr) return;
    uint8_t* terminator = AreaEnd(area) - MAIN_LINK_SIZE;
    int removed = static_cast<int>(terminator - start);
    // An area that is already empty has nothing to remove, and MoveBlockDown would refuse a
    // distance of 0.
    if (removed <= 0) return;
    MoveBlockDown(terminator, start, static_cast<int>(UsedEndOf(area) - terminator));
    AddUsed(area, -removed);
    ++db_change_count;
}

// ---- Block moves ----

void WriteDbBytes(uint8_t* dst, const void* src, int n) {
    // For ranges that do not overlap; moves within an image go through MoveBytes, which allows
    // overlap.
    if (n > 0) std::memcpy(dst, src, static_cast<size_t>(n));
}

void ReadDbBytes(const uint8_t* src, void* dst, int n) {
    if (n > 0) std::memcpy(dst, src, static_cast<size_t>(n));
}

void MoveBytes(uint8_t* dst, const uint8_t* src, int n) {
    if (n > 0 && dst != src) std::memmove(dst, src, static_cast<size_t>(n));
}

namespace {

// Moves the bounds of the image that holds src by diff bytes (an area that starts at src keeps its start).
void ShiftBounds(const uint8_t* src, int diff) {
    std::less_equal<const uint8_t*> le;
    // The end is included because adding at the very end of an image moves a block of zero bytes
    // that starts there.
    if (AltDbStart != nullptr && le(AltDbStart, src) && le(src, AltDbEnd)) {
        AltDbEnd += diff;
        return;
    }
    if (IrAreaStart != nullptr && le(IrAreaStart, src) && le(src, EndOfIrDB)) {
        EndOfIrDB += diff;
        return;
    }
    for (uint8_t** bound :
         {&SpellAreaStart, &DictAreaStart, &ToolsAreaStart, &PageAreaStart, &ActAreaStart}) {
        // Strictly greater: with the spelling area starting at 500 and a move up by 20 from 500,
        // its start stays, so the gap becomes part of it, while the later bounds move. In a move
        // down src must therefore not be an area's start, or that bound would be left behind.
        if (std::greater<const uint8_t*>()(*bound, src)) *bound += diff;
    }
    EndOfDB += diff;
}

}  // namespace

// Opens a gap of dst - src bytes at src. Only the bytes and bounds change: the caller checks
// HasRoom first, then calls AddUsed and corrects the link distances.
void MoveBlockUp(uint8_t* src, uint8_t* dst, int n) {
    int diff = static_cast<int>(dst - src);
    // A move by a non-positive distance would corrupt the bounds: it is refused.
    if (!DB_ASSERT(diff > 0, "diff > 0")) return;
    if (!DB_ASSERT(n >= 0 && dst + n <= ImageEndFor(src), "dst + n <= image end")) return;
    MoveBytes(dst, src, n);
    ShiftBounds(src, diff);
}

// Removes the bytes between dst and src by closing the gap. n has to reach the used end of the
// image, or the tail would be left behind while the bounds move.
void MoveBlockDown(uint8_t* src, uint8_t* dst, int n) {
    int diff = static_cast<int>(src - dst);
    if (!DB_ASSERT(diff > 0, "diff > 0")) return;
    if (!DB_ASSERT(n >= 0, "n >= 0")) return;
    MoveBytes(dst, src, n);
    // src is the address before the move, which suits the comparison because the bounds still have
    // their old values.
    ShiftBounds(src, -diff);
}

int DecodeLinkNumber(const char* key) {
    const uint8_t* k = reinterpret_cast<const uint8_t*>(key);
    // After the optional prefix byte come two bytes of six bits each, the low one first: 5, 2
    // gives 5 + 2 * 64 = 133, and 65, 3, 0 gives 3. The largest number is 4095.
    if (k[0] >= 64) ++k;
    return (k[0] & 0x3F) | (k[1] & 0x3F) << 6;
}

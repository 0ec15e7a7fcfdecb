#include "vocab/dbase.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>

#include "platform/log.h"
#include "runtime/Settings.h"
#include "runtime/buffer.h"
#include "runtime/crt.h"
#include "runtime/fncodes.h"
#include "runtime/io.h"
#include "vocab/tutor.h"

uint8_t* OrvAreaStart = nullptr;
uint8_t* SpellAreaStart = nullptr;
uint8_t* DictAreaStart = nullptr;
uint8_t* ToolsAreaStart = nullptr;
uint8_t* PageAreaStart = nullptr;
uint8_t* ActAreaStart = nullptr;
uint8_t* EndOfDB = nullptr;
int mem_used = 0;
uint8_t* IrAreaStart = nullptr;
uint8_t* EndOfIrDB = nullptr;
int ir_mem_used = 0;
uint8_t* AltDbStart = nullptr;
uint8_t* AltDbEnd = nullptr;
int alt_db_capacity = 0;

int orv_area_dirty = 0;
int spell_area_dirty = 0;
int dict_area_dirty = 0;
int ir_area_dirty = 0;
int page_area_dirty = 0;
int act_area_dirty = 0;
int vocab_lists_dirty = 0;

plat::CCriticalSection db_lock;

CDbMainLink PrevMainLink;
CDbMainLink FoundMainLink;
CDbRecord FoundRecord;
CDbRecord PrevRecord;

CDbRecord db_enum;
int db_enum_first = 255;
CDbRecord db_enum_last;

namespace {

constexpr int LINK_SIZE = static_cast<int>(sizeof(MainLinkSTRUCT));
constexpr int TOOLBOX_PAGE_NUMBER = 3;      // page 3 lives in the tools area
constexpr uint8_t ACTIVITY_LINK_KIND = 48;  // area 2: {48} + sequence links a sequence to an activity
constexpr uint8_t FUNC_MARK = 164;
constexpr uint8_t FUNC_MARK_ARG3 = 167;
constexpr int MAX_SEARCH_TEXT = 51;
constexpr int MAX_REF_NAME = 37;
constexpr int TAG_TEXT_MATCH = 168;
constexpr int TAG_RENAME_GROW = 169;
constexpr int TAG_RENAME_FETCH = 170;
constexpr uint8_t TERMINATING_LINK[LINK_SIZE] = {LINK_END, 0, 0, 0, 0, 0};

uint8_t* main_image = nullptr;
uint8_t* ir_image = nullptr;
int found_area = 0;            // the area the last FindDbSequence searched (after the page-3 switch)
unsigned db_change_count = 0;  // bumped by every store and delete; resumable searches re-seek on change

#define DB_ASSERT(cond, text) ((cond) ? true : (ReportAssertion(text, "\\dbase", __LINE__), false))

uint16_t GetU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void PutU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The end of the block that holds p, so cursor copies never read past an image.
const uint8_t* ImageEndFor(const uint8_t* p) {
    auto inside = [p](const uint8_t* start, int size) {
        return start != nullptr && std::less_equal<const uint8_t*>()(start, p) &&
               std::less<const uint8_t*>()(p, start + size);
    };
    if (inside(main_image, DB_MAX_MEM)) return main_image + DB_MAX_MEM;
    if (inside(ir_image, IRDB_MAX_MEM)) return ir_image + IRDB_MAX_MEM;
    if (inside(AltDbStart, alt_db_capacity + 16)) return AltDbStart + alt_db_capacity + 16;
    return p;
}

bool IsKnownArea(int area) {
    return (area >= ORV_AREA && area <= ACT_AREA) || area == ALT_AREA;
}

// The end of the used part of the image that holds the area.
uint8_t* UsedEndOf(int area) {
    if (area == IR_AREA) return EndOfIrDB;
    if (area == ALT_AREA) return AltDbEnd;
    return EndOfDB;
}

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

bool HasRoom(int area, int size_needed) {
    if (area == ALT_AREA) return (AltDbEnd - AltDbStart) + size_needed <= alt_db_capacity;
    if (area == IR_AREA) return ir_mem_used + size_needed <= IRDB_MAX_MEM;
    return mem_used + size_needed <= DB_MAX_MEM;
}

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

void MarkChanged(int area) {
    if (int* dirty = GetAreaDirtyFlag(area)) *dirty = 1;
    if (area == ORV_AREA || area == SPELL_AREA || area == PAGE_AREA || area == ACT_AREA)
        vocab_lists_dirty = 1;
    ++db_change_count;
}

// The number a page or activity key refers to, reading only bytes the key has.
int KeyLinkNumber(const char* key, int keyLen) {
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
    return aLen - bLen;
}

bool BeginsWith(const CDbRecord& rec, const uint8_t* rest, int restLen) {
    return rec.iFurtherKeys() >= restLen && (restLen == 0 || std::memcmp(rec.m_abKey, rest, restLen) == 0);
}

// Reads a record head from bytes of which avail are readable.
void ParseHead(const uint8_t* p, int avail, CDbRecord& rec) {
    uint8_t head[CDbRecord::HEAD_BYTES] = {};
    std::memcpy(head, p, static_cast<size_t>(std::clamp(avail, 0, CDbRecord::HEAD_BYTES)));
    rec.m_wLength = GetU16(head);
    rec.m_rechdr = DbRecordFlags::FromWord(GetU16(head + 2));
    int further = rec.m_rechdr.further_keys;
    std::memcpy(rec.m_abKey, head + 4, static_cast<size_t>(further));
    std::memset(rec.m_abKey + further, 0, sizeof(rec.m_abKey) - static_cast<size_t>(further));
    rec.m_bSizes = (rec.m_rechdr.has_icon || rec.m_rechdr.has_label) ? head[4 + further] : 0;
}

}  // namespace

// ---- Flag word ----

uint16_t DbRecordFlags::ToWord() const {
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
    if (address == INVALID) return;
    if (ImageEndFor(address) - address < LINK_SIZE) {
        DB_ASSERT(false, "link inside image");
        m_link = MainLinkSTRUCT{LINK_END, 0, {0, 0, 0, 0}};
        return;
    }
    std::memcpy(&m_link, address, sizeof m_link);
}

uint32_t CDbMainLink::Distance() const {
    return GetU32(m_link.abDistance);
}

void CDbMainLink::Next() {
    DB_ASSERT(!bEndOfList(), "!bEndOfList()");
    uint32_t distance = Distance();
    if (distance < static_cast<uint32_t>(LINK_SIZE) ||
        distance > static_cast<uint32_t>(ImageEndFor(m_lAddress) - m_lAddress)) {
        // A corrupt chain: end the walk rather than run off the image.
        DB_ASSERT(false, "corrupt dbase");
        m_link = MainLinkSTRUCT{LINK_END, 0, {0, 0, 0, 0}};
        return;
    }
    SetAddress(m_lAddress + distance);
}

void CDbMainLink::Write(uint8_t firstByte, uint32_t distance) {
    m_link.bMarker = LINK_GROUP;
    m_link.bFirst = firstByte;
    PutU32(m_link.abDistance, distance);
    WriteDbBytes(m_lAddress, &m_link, LINK_SIZE);
}

void CDbMainLink::AddDistance(int delta) {
    PutU32(m_link.abDistance, static_cast<uint32_t>(static_cast<int64_t>(Distance()) + delta));
    WriteDbBytes(m_lAddress + 2, m_link.abDistance, 4);
}

// ---- Record cursor ----

void CDbRecord::SetAddress(uint8_t* address) {
    m_lAddress = address;
    if (address == INVALID) return;
    ParseHead(address, static_cast<int>(ImageEndFor(address) - address), *this);
}

int CDbRecord::iIconLen() const {
    return m_rechdr.has_icon ? (m_bSizes & 7) + 1 : 0;
}
int CDbRecord::iLabelLen() const {
    return m_rechdr.has_label ? (m_bSizes >> 3) + 1 : 0;
}

int CDbRecord::iMessageLen() const {
    int sizeByte = (m_rechdr.has_icon || m_rechdr.has_label) ? 1 : 0;
    return iTotalSize() - 4 - iFurtherKeys() - sizeByte - iIconLen() - iLabelLen() - iPredLen() -
           iColorLen() - iFontDefLen();
}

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

int CDbRecord::GetMessage(char** ppBuf, int tag, bool bTerminate) const {
    int stored = std::max(iMessageLen(), 0);
    int len = stored + (m_rechdr.trailing_blank ? 1 : 0);
    char* buf = ReallocBuffer(ppBuf, len + 1, tag);
    *ppBuf = buf;
    ReadDbBytes(MessagePtr(), buf, stored);
    if (m_rechdr.trailing_blank) buf[stored] = ' ';
    if (bTerminate) buf[len] = 0;
    return len;
}

int CDbRecord::CopyMessage(char* buf, int maxLen) const {
    int stored = std::clamp(iMessageLen(), 0, std::max(maxLen, 0));
    ReadDbBytes(MessagePtr(), buf, stored);
    int len = stored;
    if (m_rechdr.trailing_blank && stored == iMessageLen() && len < maxLen) buf[len++] = ' ';
    buf[len] = 0;
    return len;
}

void CDbRecord::GetIconName(char* out) const {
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
    if (m_rechdr.has_ppred) ReadDbBytes(PredPtr(), ppred, 2);
}

int CDbRecord::GetColor() const {
    uint32_t colour = DB_NO_COLOR;
    if (m_rechdr.has_color) {
        const uint8_t* p = ColorPtr();
        colour = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                 static_cast<uint32_t>(p[2]) << 16;
    }
    if (m_rechdr.color_bit31) colour |= 0x80000000u;
    return static_cast<int>(colour);
}

void CDbRecord::GetFontDef(int* pFontDef) const {
    if (!DB_ASSERT(pFontDef != nullptr, "pFontDef")) return;
    *pFontDef = m_rechdr.has_fontdef ? static_cast<int>(GetU32(FontDefPtr())) : 0;
}

void CDbRecord::SetLastFlag(bool bLast) {
    if (!DB_ASSERT(m_lAddress != INVALID, "m_lAddress != INVALID")) return;
    m_wLength = static_cast<uint16_t>(bLast ? (m_wLength | 0x8000) : (m_wLength & 0x7FFF));
    uint8_t word[2];
    PutU16(word, m_wLength);
    WriteDbBytes(m_lAddress, word, 2);
}

void CDbRecord::Build(const char* key, int keyLen, const char* message, int msgLen, const char* label,
                      const char* iconName, int bHasRecording, int colour, int fontDef, const void* pPred,
                      int bMasked) {
    if (!DB_ASSERT(msgLen <= DB_MAX_MESSAGE, "dlen <= DB_MAX_MESSAGE")) msgLen = DB_MAX_MESSAGE;
    keyLen = std::clamp(keyLen, 1, DB_MAX_KEY);
    // The size byte has room for 8 icon-name and 32 label bytes; longer names are cut so that the header
    // always describes the record.
    int iconLen = iconName ? static_cast<int>(strnlen(iconName, DB_ICON_NAME_LEN + 1)) : 0;
    int labelLen = label ? static_cast<int>(strnlen(label, DB_LABEL_LEN + 1)) : 0;
    if (!DB_ASSERT(iconLen <= DB_ICON_NAME_LEN, "iconlen <= 8")) iconLen = DB_ICON_NAME_LEN;
    if (!DB_ASSERT(labelLen <= DB_LABEL_LEN, "labellen <= 32")) labelLen = DB_LABEL_LEN;
    bool trailingBlank = msgLen > 0 && message[msgLen - 1] == ' ';
    if (trailingBlank) --msgLen;
    bool hasColor = (static_cast<uint32_t>(colour) & 0xFFFFFF) != 0xFFFFFF;
    bool hasSizes = iconLen > 0 || labelLen > 0;
    int size = 4 + (keyLen - 1) + msgLen + iconLen + labelLen + (hasSizes ? 1 : 0) + (pPred ? 2 : 0) +
               (hasColor ? 3 : 0) + (fontDef != 0 ? 4 : 0);
    m_wLength = static_cast<uint16_t>((m_wLength & 0x8000) | (size & 0x7FFF));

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
    m_bSizes = hasSizes ? static_cast<uint8_t>(((iconLen - 1) & 7) * (iconLen > 0) |
                                               (((labelLen - 1) & 31) << 3) * (labelLen > 0))
                        : 0;
}

void CDbRecord::Write(const char* message, int msgLen, const char* iconName, const char* label, int colour,
                      int fontDef, const void* pPred, bool bLast) {
    m_wLength = static_cast<uint16_t>(bLast ? (m_wLength | 0x8000) : (m_wLength & 0x7FFF));
    uint8_t head[CDbRecord::HEAD_BYTES];
    PutU16(head, m_wLength);
    PutU16(head + 2, m_rechdr.ToWord());
    int further = iFurtherKeys();
    std::memcpy(head + 4, m_abKey, static_cast<size_t>(further));
    int headLen = 4 + further;
    if (m_rechdr.has_icon || m_rechdr.has_label) head[headLen++] = m_bSizes;
    uint8_t* p = m_lAddress;
    WriteDbBytes(p, head, headLen);
    p += headLen;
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
        PutU32(font, static_cast<uint32_t>(fontDef));
        WriteDbBytes(p, font, 4);
    }
}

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
        *bounds[i] = main_image + i * LINK_SIZE;
        if (i < 6) WriteDbBytes(*bounds[i], TERMINATING_LINK, LINK_SIZE);
    }
    mem_used = 6 * LINK_SIZE;
    IrAreaStart = ir_image;
    WriteDbBytes(IrAreaStart, TERMINATING_LINK, LINK_SIZE);
    EndOfIrDB = IrAreaStart + LINK_SIZE;
    ir_mem_used = LINK_SIZE;
}

}  // namespace

void InitDbImages(int bAllocate) {
    (void)bAllocate;  // the images are allocated on first use whatever the caller asks
    plat::CScopedLock lock(db_lock);
    if (main_image == nullptr) main_image = new uint8_t[DB_MAX_MEM]();
    if (ir_image == nullptr) ir_image = new uint8_t[IRDB_MAX_MEM]();
    LayOutEmptyImages();
    ResetItArea(1);
    orv_area_dirty = spell_area_dirty = dict_area_dirty = ir_area_dirty = page_area_dirty = act_area_dirty =
        0;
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
    OrvAreaStart = SpellAreaStart = DictAreaStart = ToolsAreaStart = PageAreaStart = ActAreaStart = EndOfDB =
        nullptr;
    IrAreaStart = EndOfIrDB = nullptr;
    mem_used = ir_mem_used = 0;
    FreeItArea();
    ++db_change_count;
}

void AllocAltDb(int size) {
    plat::CScopedLock lock(db_lock);
    if (!DB_ASSERT(AltDbStart == nullptr, "AltDbStart == 0")) return;
    if (!DB_ASSERT(size >= LINK_SIZE, "AltDbStart")) return;
    AltDbStart = new uint8_t[static_cast<size_t>(size) + 16]();
    WriteDbBytes(AltDbStart, TERMINATING_LINK, LINK_SIZE);
    AltDbEnd = AltDbStart + LINK_SIZE;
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
    return static_cast<int>(AreaEnd(area) - start);
}

void ClearArea(int area) {
    plat::CScopedLock lock(db_lock);
    if (!DB_ASSERT(IsKnownArea(area), "FALSE")) return;
    uint8_t* start = GetAreaStart(area);
    if (start == nullptr) return;
    uint8_t* terminator = AreaEnd(area) - LINK_SIZE;
    int removed = static_cast<int>(terminator - start);
    if (removed <= 0) return;
    MoveBlockDown(terminator, start, static_cast<int>(UsedEndOf(area) - terminator));
    AddUsed(area, -removed);
    ++db_change_count;
}

// ---- Block moves ----

void WriteDbBytes(uint8_t* dst, const void* src, int n) {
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
        if (std::greater<const uint8_t*>()(*bound, src)) *bound += diff;
    }
    EndOfDB += diff;
}

}  // namespace

void MoveBlockUp(uint8_t* src, uint8_t* dst, int n) {
    int diff = static_cast<int>(dst - src);
    // A move by a non-positive distance would corrupt the bounds: it is refused.
    if (!DB_ASSERT(diff > 0, "diff > 0")) return;
    if (!DB_ASSERT(n >= 0 && dst + n <= ImageEndFor(src), "dst + n <= image end")) return;
    MoveBytes(dst, src, n);
    ShiftBounds(src, diff);
}

void MoveBlockDown(uint8_t* src, uint8_t* dst, int n) {
    int diff = static_cast<int>(src - dst);
    if (!DB_ASSERT(diff > 0, "diff > 0")) return;
    if (!DB_ASSERT(n >= 0, "n >= 0")) return;
    MoveBytes(dst, src, n);
    ShiftBounds(src, -diff);
}

int DecodeLinkNumber(const char* key) {
    const uint8_t* k = reinterpret_cast<const uint8_t*>(key);
    if (k[0] >= 64) ++k;
    return (k[0] & 0x3F) | (k[1] & 0x3F) << 6;
}

// ---- Find, fetch, store, delete ----

namespace {

int WalkGroup(const CDbMainLink& link, const uint8_t* rest, int restLen) {
    int flags = 0;
    CDbRecord rec;
    rec.SetAddress(link.FirstRecord());
    for (;;) {
        int further = rec.iFurtherKeys();
        if (restLen > 0 && further > 0 && rest[0] < rec.m_abKey[0]) break;
        if (further == restLen && BeginsWith(rec, rest, restLen)) {
            flags |= 2;
            FoundRecord = rec;
        } else if (further > restLen && BeginsWith(rec, rest, restLen)) {
            flags |= 1;
        }
        if (flags == 3) break;
        if (!(flags & 2)) PrevRecord = rec;
        if (rec.bIsLast() || rec.iTotalSize() < 4) break;
        rec.SetAddress(rec.NextAddress());
    }
    return flags;
}

}  // namespace

int FindDbSequence(int area, const char* key, int keyLen) {
    plat::CScopedLock lock(db_lock);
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
        if (link.FirstByte() > k[0]) break;
        PrevMainLink = link;
        link.Next();
    }
    return 0;
}

namespace {

bool CheckKeyLength(int area, int keyLen) {
    if (!DB_ASSERT(keyLen >= 1, "ilen")) return false;
    if (!DB_ASSERT(keyLen <= DB_MAX_WORD, "ilen <= DB_MAX_WORD")) return false;
    DB_ASSERT(keyLen <= DB_MAX_ICONS || area == DICT_AREA, "ilen <= DB_MAX_ICONS || area == DICT_AREA");
    return true;
}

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
    if (pColor) *pColor = DB_NO_COLOR;
    return keyLen >= 1 && keyLen <= DB_MAX_WORD ? DB_NOT_FOUND : DB_BAD_KEY;
}

}  // namespace

int FetchDbRecord(int area, const char* key, int keyLen, char** ppMessage, char* iconName, char* label,
                  int* pHasRecording, int* pColor, int* pFontDef, void* pPred, int* pMasked) {
    return Fetch(area, key, keyLen, ppMessage, iconName, label, pHasRecording, pColor, pFontDef, pPred,
                 pMasked, true);
}

int FetchDbRecordRaw(int area, const char* key, int keyLen, char** ppMessage, char* iconName, char* label,
                     int* pHasRecording, int* pColor, int* pFontDef, void* pPred, int* pMasked) {
    return Fetch(area, key, keyLen, ppMessage, iconName, label, pHasRecording, pColor, pFontDef, pPred,
                 pMasked, false);
}

namespace {

// Where a record with the key goes inside the found group; *pbLast tells whether it ends the group, and
// *pOldLast is the record that loses its last flag.
uint8_t* FindInsertPoint(const uint8_t* key, int keyLen, bool* pbLast, CDbRecord* pOldLast) {
    *pbLast = false;
    if (keyLen == 1) return FoundMainLink.FirstRecord();
    CDbRecord rec;
    rec.SetAddress(FoundMainLink.FirstRecord());
    for (;;) {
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
    if (!DB_ASSERT(msgLen <= DB_MAX_MESSAGE, "dlen <= DB_MAX_MESSAGE")) msgLen = DB_MAX_MESSAGE;
    if (msgLen < 0 || message == nullptr) msgLen = 0;
    int fontValue = 0;
    if (fontDef) std::memcpy(&fontValue, fontDef, sizeof fontValue);

    CDbRecord rec;
    rec.Build(key, keyLen, message, msgLen, label, iconName, bHasRecording, colour, fontValue, pPred,
              bMasked);
    bool newGroup = FoundMainLink.m_lAddress == INVALID;
    int sizeNeeded = rec.iTotalSize() + (newGroup ? LINK_SIZE : 0);
    if (!HasRoom(target, sizeNeeded)) return DB_NO_ROOM;

    const uint8_t* k = reinterpret_cast<const uint8_t*>(key);
    uint8_t* usedEnd = UsedEndOf(target);
    if (newGroup) {
        uint8_t* at = PrevMainLink.m_lAddress == INVALID ? GetAreaStart(target)
                                                         : PrevMainLink.m_lAddress + PrevMainLink.Distance();
        MoveBlockUp(at, at + sizeNeeded, static_cast<int>(usedEnd - at));
        CDbMainLink link;
        link.m_lAddress = at;
        link.Write(k[0], static_cast<uint32_t>(sizeNeeded));
        rec.m_lAddress = link.FirstRecord();
        rec.Write(message, msgLen, iconName, label, colour, fontValue, pPred, true);
        DB_ASSERT(rec.iTotalSize() == sizeNeeded - LINK_SIZE,
                  "recNew.iTotalSize() == size_needed - (int)sizeof(MainLinkSTRUCT)");
    } else {
        bool bLast = false;
        CDbRecord oldLast;
        uint8_t* at = FindInsertPoint(k, keyLen, &bLast, &oldLast);
        MoveBlockUp(at, at + sizeNeeded, static_cast<int>(usedEnd - at));
        if (bLast) oldLast.SetLastFlag(false);
        FoundMainLink.AddDistance(sizeNeeded);
        rec.m_lAddress = at;
        rec.Write(message, msgLen, iconName, label, colour, fontValue, pPred, bLast);
        DB_ASSERT(sizeNeeded == rec.iTotalSize(), "size_needed == recNew.iTotalSize()");
    }
    AddUsed(target, sizeNeeded);
    MarkChanged(target);
    return DB_OK;
}

int DeleteDbRecord(int area, const char* key, int keyLen) {
    if (keyLen < 1 || keyLen > DB_MAX_WORD) return DB_BAD_KEY;
    plat::CScopedLock lock(db_lock);
    if (!(FindDbSequence(area, key, keyLen) & 2)) return DB_NOT_FOUND;
    int target = found_area;
    uint8_t* from;
    int size = FoundRecord.iTotalSize();
    if (PrevRecord.m_lAddress == INVALID && FoundRecord.bIsLast()) {
        from = FoundMainLink.m_lAddress;
        size += LINK_SIZE;
    } else {
        if (FoundRecord.bIsLast()) PrevRecord.SetLastFlag(true);
        DB_ASSERT(FoundMainLink.m_lAddress != INVALID, "FoundMainLink != INVALID");
        FoundMainLink.AddDistance(-size);
        from = FoundRecord.m_lAddress;
    }
    uint8_t* tail = from + size;
    MoveBlockDown(tail, from, static_cast<int>(UsedEndOf(target) - tail));
    AddUsed(target, -size);
    MarkChanged(target);
    return DB_OK;
}

// ---- Prefix walks ----

namespace {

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
    for (CDbRecord rec = db_enum; rec.m_lAddress != INVALID;) {
        if (!BeginsWith(rec, rest, restLen)) break;
        ++count;
        if (rec.iFurtherKeys() > restLen) {
            uint8_t icon = rec.m_abKey[restLen];
            // Only core icons have an entry; page, tool and activity codes never index the table.
            if (icon < NUM_ICON_CODES) {
                IconKeyInfo& entry = table[icon];
                if (rec.iFurtherKeys() > restLen + 1) {
                    entry.flags |= 1;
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
    db_enum_last = db_enum;
    if (db_enum.bIsLast() || db_enum.iTotalSize() < 4) {
        db_enum = CDbRecord{};
    } else {
        db_enum.SetAddress(db_enum.NextAddress());
    }
    return 1;
}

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

int FillNextIconTable(const char* seq, int seqLen, IconKeyInfo* table) {
    for (int i = 0; i < NUM_ICON_CODES; ++i)
        table[i] = IconKeyInfo{0, DB_NO_COLOR, "", ""};
    if (seqLen <= 0) return FillFirstIconTable(table);
    plat::CScopedLock lock(db_lock);
    int count = std::max(FindFirstDbPrefixMatch(seq, seqLen, table, ORV_AREA), 0);
    if (seqLen < DB_MAX_KEY) {
        char linkKey[DB_MAX_KEY];
        linkKey[0] = static_cast<char>(ACTIVITY_LINK_KIND);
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
    if (*pos == -1 || s.area != area) {
        StartSearch(s, area);
    } else if (s.change_count != db_change_count) {
        SeekAfterLastKey(s);
    }
    while (!s.link.bEndOfList()) {
        CDbRecord rec = s.next;
        CDbMainLink link = s.link;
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
    int textLen = static_cast<int>(strnlen(text, MAX_SEARCH_TEXT + 1));
    // The search text is lower-cased in a bounded copy; a longer text is refused rather than overrun it.
    if (!DB_ASSERT(textLen <= MAX_SEARCH_TEXT, "sizeof(tstr) > ilen")) return DB_BAD_KEY;
    char lowered[MAX_SEARCH_TEXT + 1];
    std::memcpy(lowered, text, static_cast<size_t>(textLen) + 1);
    StrLower(lowered);
    int firstLower = textLen > 0 ? static_cast<uint8_t>(lowered[0]) : 0;
    int firstUpper = ToUpperChar(firstLower);

    plat::CScopedLock lock(db_lock);
    char* message = nullptr;
    int result = SearchArea(text_search, area, outKey, pos, [&](const CDbRecord& rec) {
        int len = rec.GetMessage(&message, TAG_TEXT_MATCH, true);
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
        if (rec.iIconLen() != nameLen || nameLen == 0) return false;
        char name[DB_ICON_NAME_LEN + 1];
        rec.GetIconName(name);
        return StrCmpNoCase(name, iconName) == 0;
    });
}

// ---- Renaming named references ----

namespace {

int ArgumentBytes(uint8_t lead) {
    return lead - FUNC_MARK;
}

bool CodeIn(uint8_t code, const uint8_t* codes, int nCodes) {
    return std::find(codes, codes + nCodes, code) != codes + nCodes;
}

}  // namespace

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
        MoveBytes(at + newLen, at + oldLen, len - (i + 2 + oldLen));
        std::memcpy(at, newRef, static_cast<size_t>(newLen));
        len = newTotal;
        (*ppText)[len] = 0;
        ++replaced;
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
    DeleteDbRecord(area, key, keyLen);
    const void* font = fontDef ? &fontDef : nullptr;
    if (StoreDbRecord(area, key, keyLen, newMessage, newLen, icon, label, hasRec, colour, font, pred,
                      masked) == DB_OK)
        return;
    DB_ASSERT(false, "renamed record fits");
    StoreDbRecord(area, key, keyLen, oldMessage, oldLen, icon, label, hasRec, colour, font, pred, masked);
}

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
            bool hasPred = FoundRecord.m_rechdr.has_ppred;
            char* updated = AllocBuffer(TAG_RENAME_FETCH, len + 2);
            std::memcpy(updated, message, static_cast<size_t>(len));
            int newLen = len;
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

void RenameActivityRefs(const char* oldName, const char* newName) {
    static const uint8_t codes[] = {139};
    RenameRefs(codes, 1, oldName, newName);
}

void RenamePageRefs(const char* oldName, const char* newName) {
    static const uint8_t codes[] = {FN_SET_PAGE, FN_SET_PAGE_TEMPORARY, FN_SET_PAGELET,
                                    FN_SET_PAGELET_TEMPORARY, FN_RANDOM_CHOICE};
    RenameRefs(codes, 5, oldName, newName);
}

// ---- Consistency ----

bool ValidateAreaBytes(const uint8_t* bytes, int size, const char** error) {
    auto fail = [error](const char* text) {
        if (error) *error = text;
        return false;
    };
    int prevFirst = -1;
    int o = 0;
    while (o < size) {
        if (size - o < LINK_SIZE) return fail("it ends in the middle of a main link");
        if (bytes[o] != LINK_GROUP) return fail("a main link is damaged");
        int first = bytes[o + 1];
        if (first <= prevFirst) return fail("its groups are out of order");
        uint32_t distance = GetU32(bytes + o + 2);
        if (distance < static_cast<uint32_t>(LINK_SIZE)) return fail("a main link distance is below 6");
        if (distance > static_cast<uint32_t>(size - o)) return fail("it is truncated");
        if (distance < static_cast<uint32_t>(LINK_SIZE + 4)) return fail("a group is empty");
        int groupEnd = o + static_cast<int>(distance);
        CDbRecord prev;
        bool hasPrev = false;
        for (int r = o + LINK_SIZE;;) {
            if (groupEnd - r < 4) return fail("a record is cut off");
            CDbRecord rec;
            ParseHead(bytes + r, groupEnd - r, rec);
            int total = rec.iTotalSize();
            if (total < 4) return fail("a record length is below 4");
            if (total > groupEnd - r) return fail("a record runs past its group");
            int head = 4 + rec.iFurtherKeys() + ((rec.m_rechdr.has_icon || rec.m_rechdr.has_label) ? 1 : 0);
            if (head > total) return fail("a key is longer than its record");
            if (rec.iMessageLen() < 0) return fail("a record is shorter than its fields");
            if (rec.iMessageLen() > DB_MAX_MESSAGE) return fail("a message is too long");
            if (hasPrev &&
                CompareFurther(prev.m_abKey, prev.iFurtherKeys(), rec.m_abKey, rec.iFurtherKeys()) >= 0)
                return fail("its records are out of order");
            prev = rec;
            hasPrev = true;
            r += total;
            if (rec.bIsLast()) {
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
    if (start == nullptr || size < LINK_SIZE) return false;
    if (std::memcmp(start + size - LINK_SIZE, TERMINATING_LINK, 1) != 0) return false;
    return ValidateAreaBytes(start, size - LINK_SIZE, nullptr);
}

bool CheckBounds() {
    if (main_image == nullptr || ir_image == nullptr) return false;
    uint8_t* bounds[] = {OrvAreaStart,  SpellAreaStart, DictAreaStart, ToolsAreaStart,
                         PageAreaStart, ActAreaStart,   EndOfDB};
    for (int i = 1; i < 7; ++i) {
        if (bounds[i] - bounds[i - 1] < LINK_SIZE) return false;
    }
    long irUsed = EndOfIrDB - IrAreaStart;
    return EndOfDB - OrvAreaStart <= DB_MAX_MEM && irUsed >= LINK_SIZE && irUsed <= IRDB_MAX_MEM;
}

}  // namespace

int CheckDbConsistency() {
    plat::CScopedLock lock(db_lock);
    bool sound = CheckBounds();
    for (int area : {ORV_AREA, SPELL_AREA, DICT_AREA, TOOLS_AREA, PAGE_AREA, ACT_AREA, IR_AREA}) {
        if (sound) sound = CheckAreaChain(area);
    }
    if (sound) return 1;
    ZLOG_ERROR(plat::ELogChannel::VOCAB, "the vocabulary database is corrupt");
    DB_ASSERT(false, "FALSE && \"corrupt dbase\"");
    return 0;
}

// Vocabulary database: the in-memory images, their numbered areas, the packed records and the keyed
// operations on them (find, fetch, store, delete, prefix walks, text and icon-name searches, reference
// renaming, the consistency check).
//
// Two images hold the vocabulary: the main image (areas 1, 2, 3, 5, 6, 7 back to back) and the IR image
// (area 4); an optional alternate database (area 10) has a block of its own. Each area is a chain of main
// links, one per first key byte, each followed by its records sorted by key; the area ends with a
// terminating link. Usage:
//
//     InitDbImages(1);                                   // once at start-up (empty areas)
//     StoreDbRecord(ORV_AREA, key, 2, "hello", 5, nullptr, nullptr, 0, 0xFFFFFF, nullptr, nullptr, 0);
//     int flags = FindDbSequence(ORV_AREA, key, 1);      // 1: longer keys begin with it, 2: stored
//     char* msg = nullptr;
//     int len = FetchDbRecord(ORV_AREA, key, 2, &msg, nullptr, nullptr, nullptr, nullptr, nullptr,
//                             nullptr, nullptr);         // scratch buffer; FreeBuffer(&msg) afterwards
//     FreeDbImages();                                    // at exit
//
// Every keyed operation holds db_lock. The area files that save and load the areas are vocab/dbfiles.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/sync.h"

// Area numbers.
constexpr int ORV_AREA = 1;    // icon sequences and their messages
constexpr int SPELL_AREA = 2;  // spell-mode keys and auxiliary records
constexpr int DICT_AREA = 3;   // pronunciation dictionary
constexpr int IR_AREA = 4;     // infrared codes (IR image)
constexpr int TOOLS_AREA = 5;  // the keys of page 3
constexpr int PAGE_AREA = 6;   // page keys and page link records
constexpr int ACT_AREA = 7;    // activity keys, headers and link records
constexpr int ALT_AREA = 10;   // alternate database

constexpr int DB_MAX_MEM = 2000000;    // main image, bytes
constexpr int IRDB_MAX_MEM = 1000000;  // IR image, bytes
constexpr int DB_MAX_MESSAGE = 8150;   // bytes of one stored message
constexpr int DB_MAX_ICONS = 5;        // longest icon sequence outside the dictionary
constexpr int DB_MAX_WORD = 255;       // longest key the operations accept
constexpr int DB_MAX_KEY = 32;         // longest key a record can hold
constexpr int DB_ICON_NAME_LEN = 8;
constexpr int DB_LABEL_LEN = 32;
constexpr int DB_NO_COLOR = 0xFFFFFF;
constexpr int NUM_ICON_CODES = 144;  // core icons 0..143

// Result codes.
constexpr int DB_OK = 1;
constexpr int DB_NOT_FOUND = -1;  // also: the key exists (store)
constexpr int DB_EXISTS = -1;
constexpr int DB_NO_ROOM = -2;
constexpr int DB_BAD_KEY = -10;  // bad key length or bad area

constexpr uint8_t LINK_GROUP = 0x80;
constexpr uint8_t LINK_END = 0xFF;

// One main link as it lies in the image (little-endian distance).
struct MainLinkSTRUCT {
    uint8_t bMarker;        // LINK_GROUP, or LINK_END for the area's terminating link
    uint8_t bFirst;         // first key byte of the group's records
    uint8_t abDistance[4];  // 6 + the sizes of the group's records
};
static_assert(sizeof(MainLinkSTRUCT) == 6);
constexpr int MAIN_LINK_SIZE = int(sizeof(MainLinkSTRUCT));

inline uint8_t* const INVALID = nullptr;

// The flag word of a record.
struct DbRecordFlags {
    unsigned further_keys : 5;  // key bytes after the first
    unsigned masked : 1;
    unsigned spare : 2;  // kept unchanged when a header is rebuilt
    unsigned color_bit31 : 1;
    unsigned has_recording : 1;
    unsigned trailing_blank : 1;  // the message ended with one blank, not stored
    unsigned has_icon : 1;
    unsigned has_label : 1;
    unsigned has_ppred : 1;
    unsigned has_color : 1;
    unsigned has_fontdef : 1;

    uint16_t ToWord() const;
    static DbRecordFlags FromWord(uint16_t word);
};

// Cursor on a main link: its address and a copy of its six bytes.
class CDbMainLink {
public:
    uint8_t* m_lAddress = INVALID;
    MainLinkSTRUCT m_link{LINK_END, 0, {0, 0, 0, 0}};

    void SetAddress(uint8_t* address);
    bool bEndOfList() const { return m_link.bMarker != LINK_GROUP; }
    uint8_t FirstByte() const { return m_link.bFirst; }
    uint32_t Distance() const;
    void Next();
    uint8_t* FirstRecord() const { return m_lAddress + sizeof(MainLinkSTRUCT); }
    void Write(uint8_t firstByte, uint32_t distance);
    void AddDistance(int delta);
};

// Cursor on a record: its address and a copy of its head (length word, flag word, further key bytes,
// size byte).
class CDbRecord {
public:
    static constexpr int HEAD_BYTES = 36;

    uint8_t* m_lAddress = INVALID;
    uint16_t m_wLength = 0;  // bits 0-14 total size, bit 15 last of its group
    DbRecordFlags m_rechdr{};
    uint8_t m_abKey[DB_MAX_KEY - 1]{};  // key bytes after the first
    uint8_t m_bSizes = 0;               // icon-name and label lengths

    void SetAddress(uint8_t* address);
    void Copy(const CDbRecord& other) { *this = other; }
    uint8_t* NextAddress() const { return m_lAddress + iTotalSize(); }

    int iTotalSize() const { return m_wLength & 0x7FFF; }
    bool bIsLast() const { return (m_wLength & 0x8000) != 0; }
    int iFurtherKeys() const { return m_rechdr.further_keys; }
    int iIconLen() const;
    int iLabelLen() const;
    int iPredLen() const { return m_rechdr.has_ppred ? 2 : 0; }
    int iColorLen() const { return m_rechdr.has_color ? 3 : 0; }
    int iFontDefLen() const { return m_rechdr.has_fontdef ? 4 : 0; }
    int iMessageLen() const;  // stored bytes (without a dropped blank)

    uint8_t* MessagePtr() const;
    uint8_t* IconPtr() const;
    uint8_t* LabelPtr() const;
    uint8_t* PredPtr() const;
    uint8_t* ColorPtr() const;
    uint8_t* FontDefPtr() const;

    // Copies the message into the scratch buffer *ppBuf (grown when too small, tag names the caller),
    // with its dropped blank restored and, when bTerminate, a NUL after it. Returns the length.
    int GetMessage(char** ppBuf, int tag, bool bTerminate) const;
    // At most maxLen bytes (the blank only when it fits); always NUL-terminated (buf holds maxLen + 1).
    int CopyMessage(char* buf, int maxLen) const;
    void GetIconName(char* out) const;  // NUL-terminated, empty when absent; out holds 9 bytes
    void GetLabel(char* out) const;     // NUL-terminated, empty when absent; out holds 33 bytes
    void GetPred(void* ppred) const;    // 2 bytes
    int GetColor() const;               // DB_NO_COLOR when absent
    void GetFontDef(int* pFontDef) const;

    void SetLastFlag(bool bLast);
    // Fills the head for a new record; msgLen is at most DB_MAX_MESSAGE.
    void Build(const char* key, int keyLen, const char* message, int msgLen, const char* label,
               const char* iconName, int bHasRecording, int colour, int fontDef, const void* pPred,
               int bMasked);
    // Writes the whole record at m_lAddress.
    void Write(const char* message, int msgLen, const char* iconName, const char* label, int colour,
               int fontDef, const void* pPred, bool bLast);
};

// One entry per icon code of the next-icon table filled by the prefix walks.
struct IconKeyInfo {
    uint8_t flags;  // 1 a longer sequence continues, 2 a sequence ends here, 4 an icon name is given
    int colour;     // DB_NO_COLOR = none
    char iconName[DB_ICON_NAME_LEN + 1];
    char label[DB_LABEL_LEN + 1];
};

// Saves and restores the prefix enumeration around a nested one.
class CDbPositionSaver {
public:
    CDbPositionSaver();
    ~CDbPositionSaver() { Restore(); }
    CDbPositionSaver(const CDbPositionSaver&) = delete;
    CDbPositionSaver& operator=(const CDbPositionSaver&) = delete;
    void Restore();

private:
    CDbRecord m_enum;
    int m_enum_first;
};

// Image bounds and usage.
extern uint8_t* OrvAreaStart;
extern uint8_t* SpellAreaStart;
extern uint8_t* DictAreaStart;
extern uint8_t* ToolsAreaStart;
extern uint8_t* PageAreaStart;
extern uint8_t* ActAreaStart;
extern uint8_t* EndOfDB;
extern int mem_used;
extern uint8_t* IrAreaStart;
extern uint8_t* EndOfIrDB;
extern int ir_mem_used;
extern uint8_t* AltDbStart;
extern uint8_t* AltDbEnd;
extern int alt_db_capacity;

// Modified flags, set by every change and cleared by a save or load.
extern int orv_area_dirty;
extern int spell_area_dirty;
extern int dict_area_dirty;
extern int ir_area_dirty;
extern int page_area_dirty;
extern int act_area_dirty;
extern int vocab_lists_dirty;  // the PC vocabulary lists need rebuilding

extern plat::CCriticalSection db_lock;

// Results of the last FindDbSequence.
extern CDbMainLink PrevMainLink;
extern CDbMainLink FoundMainLink;
extern CDbRecord FoundRecord;
extern CDbRecord PrevRecord;

// The prefix enumeration.
extern CDbRecord db_enum;
extern int db_enum_first;
extern CDbRecord db_enum_last;

// Image life cycle.
void InitDbImages(int bAllocate);
void FreeDbImages();
void AllocAltDb(int size);
void FreeAltDb();
void ClearArea(int area);
int GetAreaSize(int area);
uint8_t* GetAreaStart(int area);  // nullptr for an unknown area or a missing image
int* GetAreaDirtyFlag(int area);  // nullptr for areas without a flag (5, 10)

// Block moves inside one image; the area bounds follow (callers keep mem_used themselves).
void WriteDbBytes(uint8_t* dst, const void* src, int n);
void ReadDbBytes(const uint8_t* src, void* dst, int n);
void MoveBlockUp(uint8_t* src, uint8_t* dst, int n);
void MoveBlockDown(uint8_t* src, uint8_t* dst, int n);
void MoveBytes(uint8_t* dst, const uint8_t* src, int n);

int DecodeLinkNumber(const char* key);

// Keyed operations.
int FindDbSequence(int area, const char* key, int keyLen);
int FetchDbRecord(int area, const char* key, int keyLen, char** ppMessage, char* iconName, char* label,
                  int* pHasRecording, int* pColor, int* pFontDef, void* pPred, int* pMasked);
int FetchDbRecordRaw(int area, const char* key, int keyLen, char** ppMessage, char* iconName, char* label,
                     int* pHasRecording, int* pColor, int* pFontDef, void* pPred, int* pMasked);
int StoreDbRecord(int area, const char* key, int keyLen, const char* message, int msgLen,
                  const char* iconName, const char* label, int bHasRecording, int colour, const void* fontDef,
                  const void* pPred, int bMasked);
int DeleteDbRecord(int area, const char* key, int keyLen);
// Sets or clears the masked bit of a record where it lies (the record is not moved); DB_OK, DB_NOT_FOUND
// or DB_BAD_KEY. The area is marked modified when the bit changed.
int SetDbRecordMasked(int area, const char* key, int keyLen, int bMasked);

// A whole record held outside the image, to move records between areas or user areas.
struct SDbRecordCopy {
    std::string message;
    char icon[DB_ICON_NAME_LEN + 1] = "";
    char label[DB_LABEL_LEN + 1] = "";
    int has_recording = 0;
    int colour = DB_NO_COLOR;
    int has_font = 0;
    int font = 0;
    int has_pred = 0;
    uint8_t pred[2] = {};
    int masked = 0;
};
// 1 with the record in *copy; 0 when there is none.
int FetchDbRecordCopy(int area, const char* key, int keyLen, SDbRecordCopy* copy);
// Stores the copy under key (an existing record there is replaced); DB_OK or the store's error.
int StoreDbRecordCopy(int area, const char* key, int keyLen, const SDbRecordCopy& copy);

// The records of a page or an activity number n (keyed by lo = n & 0x3F, hi = n >> 6): the records
// {kind, lo, hi} of the kinds given and every record whose key starts with {lo, hi}. A copy keeps where the
// two number bytes sit in its key, so that it can be stored under another number.
struct SNumberedRecord {
    std::string key;
    int number_at = 0;
    SDbRecordCopy record;
};
std::vector<SNumberedRecord> ReadNumberedRecords(int area, int number, const std::vector<uint8_t>& kinds);
// Stores the records under number n; DB_OK, or the store's error at the first record that did not fit.
int WriteNumberedRecords(int area, int number, const std::vector<SNumberedRecord>& records);

// Prefix walks. FindDbKeysWithPrefix: the keys of an area that begin with prefix (the walk position of
// the caller is kept).
std::vector<std::string> FindDbKeysWithPrefix(int area, const std::string& prefix);
int FindFirstDbPrefixMatch(const char* key, int len, IconKeyInfo* table, int area);
int FindNextDbPrefixMatch(const char* prefix, int len, char* outKey, int* outLen);
int FillFirstIconTable(IconKeyInfo* table);
// The next-icon table of a sequence (the 144 entries are cleared first): icons that continue or complete a
// stored sequence of area 1, and with bWithActivityLinks (a sequence in progress, not a theme) icons that
// continue towards an activity link {48} + sequence of area 2. An empty sequence gives the first-level
// table. Returns the number of records seen.
int FillNextIconTable(const char* seq, int seqLen, IconKeyInfo* table, int bWithActivityLinks);

// Searches over areas 1, 6 and 7 in key order; *pos = -1 starts from the area start.
int FindDbTextMatch(int area, char* outKey, int* pos, const char* text);
int FindNextByIconName(int area, char* outKey, int* pos, const char* iconName);

// Named page and activity references inside stored messages (the keys of the current grid follow by
// RenameKeyTableRefs, screen/keytable.h). The function codes whose "(" name ")" argument names an activity
// or a page:
constexpr int ACTIVITY_REF_CODE_COUNT = 1, PAGE_REF_CODE_COUNT = 5;
extern const uint8_t ACTIVITY_REF_CODES[ACTIVITY_REF_CODE_COUNT];
extern const uint8_t PAGE_REF_CODES[PAGE_REF_CODE_COUNT];
void RenameActivityRefs(const char* oldName, const char* newName);
void RenamePageRefs(const char* oldName, const char* newName);
// Replaces every reference "(" oldName ")" after one of the codes in *ppText (a scratch buffer grown when
// needed); returns the number of replacements and the new length in *pLen.
int ReplaceNamedRefs(char** ppText, int* pLen, const uint8_t* codes, int nCodes, const char* oldRef,
                     const char* newRef);

// Checks bytes that should hold an area without its terminating link (the body of an area file): links
// and records inside the size, lengths and keys that fit, groups and records in key order. false with a
// short reason in *error (for the user's message) when the bytes must not enter an image.
bool ValidateAreaBytes(const uint8_t* bytes, int size, const char** error);

// 1 when every area chain is sound; 0 when the image is corrupt: the running device says "DATABASE IS
// CORRUPT! CHANGES WILL NOT BE SAVED!" (a message box) and the fault is reported.
int CheckDbConsistency();

// The icon tutor's area: its word records, its file, the mark records and the word a message says.
#include "vocab/tutor.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/upcalls.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "runtime/typedchar.h"
#include "screen/activity.h"
#include "screen/page.h"
#include "screen/store.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/private/tutor_area.h"

// Keeps a sorted word list in one fixed block of memory and moves it to and from disk. The block
// holds groups, one for each first byte; a group is a link with its total length followed by
// records that store the rest of the word and its data, and an end marker closes the list. Lookup
// finds a place, and insert and delete shift the bytes behind it and then repair the link and the
// last-record flag. The tutor's words and the search database take turns in the same block, so
// search_db_in_area decides which file a save writes. Separate helpers turn messages into words
// and keep mark records in the main database.
uint8_t* ITAreaStart = nullptr;
// Points just past the end marker, not at it, so an empty area has EndOfIT equal to ITAreaStart +
// LINK_SIZE.
uint8_t* EndOfIT = nullptr;
// Counts the end marker too: LINK_SIZE when the area is empty, and EndOfIT - ITAreaStart at all
// times while it is allocated.
int it_mem_used = 0;
int it_dirty = 0;
// Must be set after LoadTutorFileBytes or ResetItArea, since both clear it.
int search_db_in_area = 0;
// While set, SaveTutorFile rebuilds the search database before writing it, and RestoreTutorArea
// saves even when it_dirty is 0.
int search_db_due = 0;

namespace {

using it::LINK_SIZE;
constexpr int FIND_TAG = 168;
constexpr uint8_t MARK_KIND_BYTE = 198;
constexpr const char* DAMAGED_TITLE = "Database Error!";

// Owns the memory. ITAreaStart is only a view of it, so FreeItArea has to clear both.
uint8_t* it_block = nullptr;

bool bCheckWordLength(int len) {
    return ZEPH_ASSERT(len > 0) && ZEPH_ASSERT(len <= IT_MAX_WORD);
}

// Has the size of a link, but its first byte is not LINK_MARK, which is what stops the group
// walks. Without it LocateWord, which does not test EndOfIT, would run on into stale bytes.
void WriteEndMarker(uint8_t* at) {
    static constexpr uint8_t END[LINK_SIZE] = {0xFF, 0, 0, 0, 0, 0};
    std::memcpy(at, END, LINK_SIZE);
}

void CheckUsage() {
    ZEPH_ASSERT(it_mem_used == EndOfIT - ITAreaStart);
}

// Where a word lies, or would go.
struct SWordPlace {
    uint8_t* link = nullptr;      // its group's link; nullptr when the group is missing
    uint8_t* record = nullptr;    // its record; nullptr when the word is missing
    uint8_t* previous = nullptr;  // the record before it (or before the insertion point) in the group
    uint8_t* insert = nullptr;    // where its record (or its new group) goes
};

// Relies on groups ascending by first byte and records ascending by the rest of the word. With
// "cat" and "dog" stored, "cow" finds group 'c', passes "cat" (which becomes previous) and gets
// the end of that group as its insertion point. The pointers hold only until the next shift of the
// area.
SWordPlace LocateWord(const uint8_t* word, int len) {
    SWordPlace place;
    uint8_t* p = ITAreaStart;
    while (p[0] == it::LINK_MARK && p[1] < word[0])
        p += it::LinkLength(p);
    // Stopped at the end marker or at a group with a larger first byte: the new group belongs
    // exactly here, and link stays null to say so.
    if (p[0] != it::LINK_MARK || p[1] != word[0]) {
        place.insert = p;
        return place;
    }
    place.link = p;
    uint8_t* const end = p + it::LinkLength(p);
    for (uint8_t* r = p + LINK_SIZE; r < end; r += it::RecordSize(r)) {
        const int c = it::CompareRest(it::RestPtr(r), it::RestLength(r), word + 1, len - 1);
        // The first record not smaller than the word ends the search; when it is larger, the word
        // is missing and goes in front of it.
        if (c >= 0) {
            if (c == 0) place.record = r;
            place.insert = r;
            return place;
        }
        place.previous = r;
    }
    place.insert = end;
    return place;
}

// Opens a gap of n bytes; the end marker moves along with the tail. Room is not checked here, so
// the caller must compare against IT_MAX_MEM first.
void MoveItDataUp(uint8_t* at, int n) {
    ZEPH_ASSERT(n > 0);
    ZEPH_ASSERT(at < EndOfIT);
    std::memmove(at + n, at, size_t(EndOfIT - at));
    EndOfIT += n;
    it_mem_used += n;
}

// Closes over the n bytes at the given place. The caller must have read what it needs from them,
// as they are overwritten.
void MoveItDataDown(uint8_t* at, int n) {
    std::memmove(at, at + n, size_t(EndOfIT - (at + n)));
    EndOfIT -= n;
    it_mem_used -= n;
}

// Reads a whole file of at most maxBytes. 1 read, 0 missing, -1 unreadable or too large.
int ReadTutorFile(const std::string& name, std::string& bytes) {
    // A folder or pipe in the file's place is there too: it cannot be read.
    if (plat::GetFileAttributes(name) == plat::FILE_ATTR_INVALID) return 0;
    // One byte more than the area, because the file starts with a 0xFF byte that is not loaded
    // into it.
    if (!plat::ReadWholeFile(name, bytes, uint64_t(IT_MAX_MEM) + 1)) return -1;
    return 1;
}

std::string TutorFileName(int bSearchDb, int userArea) {
    return MakeVocPath(bSearchDb ? "DASEARCH.X" : "TUTOR.X", userArea);
}

// The area of a mark's kind (0 for other kinds) and its key.
int MarkKey(int number, int kind, char (&key)[3]) {
    key[0] = char(number & 0x3F);
    key[1] = char((number >> 6) & 0x3F);
    key[2] = char(MARK_KIND_BYTE);
    return kind == PAGE_STEP ? PAGE_AREA : kind == ACTIVITY_STEP ? ACT_AREA : 0;
}

// Tests byte values itself, so the answer does not change with the C locale as isalnum's may.
bool bIsAlphaNumeric(uint8_t c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F) return true;
    return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

bool bIsTutorWordChar(uint8_t c) {
    return bIsAlphaNumeric(c) || FindModeChar(c) >= 0;
}

// Reads the parameter from fn_str, so it must run right after the item was parsed. When a message
// has several links of one sort, the last one wins; a name that is looked up replaces the earlier
// result.
void NoteLink(int code, int* pActivity, int* pPage) {
    switch (code) {
        case FN_SET_ACTIVITY:
            if (pActivity) *pActivity = FindActivityByName(fn_str);
            break;
        case FN_SET_PAGE:
        case FN_SET_PAGE_TEMPORARY:
        case FN_SET_PAGELET:
        case FN_SET_PAGELET_TEMPORARY:
            if (pPage) *pPage = FindPageByName(fn_str);
            break;
        case FN_CHOOSE_ACTIVITY:
            status.ITShowActKey.SetClamped(1);
            break;
        default:
            break;
    }
}

}  // namespace

namespace it {

// Compares unsigned bytes, and on a common beginning the shorter one sorts first: "at" against
// "ate" gives 2 - 3 = -1. Changing this order would make existing areas and files unsearchable.
int CompareRest(const uint8_t* a, int aLen, const uint8_t* b, int bLen) {
    const int common = aLen < bLen ? aLen : bLen;
    const int c = common > 0 ? std::memcmp(a, b, size_t(common)) : 0;
    return c != 0 ? c : aLen - bLen;
}

uint32_t LinkLength(const uint8_t* link) {
    return uint32_t(link[2]) | uint32_t(link[3]) << 8 | uint32_t(link[4]) << 16 | uint32_t(link[5]) << 24;
}

// The length covers the link itself and all records of the group, lowest byte first: 300 is stored
// as 0x2C, 0x01, 0, 0. Adding it to the link's address gives the next group.
void WriteLink(uint8_t* link, uint8_t first, uint32_t length) {
    link[0] = LINK_MARK;
    link[1] = first;
    for (int i = 0; i < 4; ++i)
        link[2 + i] = uint8_t(length >> (8 * i));
}

// The first letter is left out because the group's link holds it. The top bit of the second byte
// flags the group's last record, so a size of 300 is stored as 0x2C, 0x01, or 0x2C, 0x81 when
// last; sizes must stay below 0x8000.
void WriteRecord(uint8_t* at, const uint8_t* word, int len, const uint8_t* data, int dlen, bool bLast) {
    const int size = RECORD_HEAD + len - 1 + dlen;
    at[0] = uint8_t(size);
    at[1] = uint8_t((size >> 8) | (bLast ? 0x80 : 0));
    at[2] = 0;
    at[3] = uint8_t(len - 1);
    std::memcpy(at + RECORD_HEAD, word + 1, size_t(len - 1));
    if (dlen > 0) std::memcpy(at + RECORD_HEAD + len - 1, data, size_t(dlen));
}

void SetLastRecord(uint8_t* record, bool bLast) {
    record[1] = uint8_t(bLast ? record[1] | 0x80 : record[1] & 0x7F);
}

// Copies without checking, so the bytes must have passed ValidateAreaBytes and leave LINK_SIZE
// bytes free for the end marker.
void SetAreaBytes(const uint8_t* bytes, int size) {
    if (size > 0) std::memcpy(ITAreaStart, bytes, size_t(size));
    WriteEndMarker(ITAreaStart + size);
    it_mem_used = size + LINK_SIZE;
    EndOfIT = ITAreaStart + it_mem_used;
}

}  // namespace it

// Empties the area without saving, so unsaved words are lost. The block is allocated once and
// reused by later calls; bAllocate has to be nonzero for the call that creates it.
void ResetItArea(int bAllocate) {
    if (it_block == nullptr) {
        ZEPH_ASSERT(bAllocate);
        it_block = new uint8_t[IT_MAX_MEM]();
    }
    ITAreaStart = it_block;
    WriteEndMarker(ITAreaStart);
    it_mem_used = LINK_SIZE;
    EndOfIT = ITAreaStart + it_mem_used;
    it_dirty = 0;
    search_db_in_area = 0;
}

void FreeItArea() {
    delete[] it_block;
    it_block = nullptr;
    ITAreaStart = EndOfIT = nullptr;
    it_mem_used = 0;
}

// Returns the data length, which may be 0, -1 for an unknown word, or -10 for a bad length or no
// area. On success *ppData is a fresh buffer from AllocBuffer with a zero added after the data; on
// failure it is left untouched.
int FindTutorWord(const char* word, int len, char** ppData) {
    if (!bCheckWordLength(len) || ITAreaStart == nullptr) return -10;
    const SWordPlace place = LocateWord(reinterpret_cast<const uint8_t*>(word), len);
    if (place.record == nullptr) return -1;
    const int dlen = it::DataLength(place.record);
    *ppData = AllocBuffer(FIND_TAG, dlen + 1);
    std::memcpy(*ppData, it::DataPtr(place.record), size_t(dlen));
    (*ppData)[dlen] = 0;
    return dlen;
}

// The word passed to visit is not zero-terminated and is overwritten for the next record, so visit
// must use the length and copy what it keeps. It must not insert or delete words, since the walk
// holds pointers into the area.
void ForEachTutorWord(const std::function<void(const char*, int, const uint8_t*, int)>& visit) {
    if (ITAreaStart == nullptr) return;
    char word[IT_MAX_WORD + 1];
    for (const uint8_t* p = ITAreaStart; p < EndOfIT && p[0] == it::LINK_MARK; p += it::LinkLength(p)) {
        const uint8_t* const end = p + it::LinkLength(p);
        word[0] = char(p[1]);
        for (const uint8_t* r = p + LINK_SIZE; r < end && it::RecordSize(r) > 0; r += it::RecordSize(r)) {
            const int rest = std::min(it::RestLength(r), IT_MAX_WORD - 1);
            std::memcpy(word + 1, it::RestPtr(r), size_t(rest));
            visit(word, rest + 1, it::DataPtr(r), it::DataLength(r));
        }
    }
}

// Counts a new link even if the word's group exists. A yes therefore means InsertTutorWord will
// not return -2, while a no may still be a word that would just fit.
bool bTutorRecordFits(const char*, int len, const char*, int dlen) {
    return it_mem_used + it::RECORD_HEAD + len - 1 + dlen + LINK_SIZE <= IT_MAX_MEM;
}

// Returns 1 when stored, -1 when the word exists (its data is not replaced), -2 when there is no
// room and -10 for a bad length. The area is unchanged in the failing cases.
int InsertTutorWord(const char* word, int len, const char* data, int dlen) {
    if (!bCheckWordLength(len)) return -10;
    if (!ZEPH_ASSERT(dlen <= DB_MAX_MESSAGE)) dlen = DB_MAX_MESSAGE;
    const auto* w = reinterpret_cast<const uint8_t*>(word);
    const SWordPlace place = LocateWord(w, len);
    if (place.record) return -1;
    const int size = it::RECORD_HEAD + len - 1 + dlen;
    const int needed = size + (place.link ? 0 : LINK_SIZE);
    // Has to come before the shift, which does not check the block's end.
    if (it_mem_used + needed > IT_MAX_MEM) return -2;
    // Taken while the link still has its old length; the new record then inherits the last-record
    // flag from the previous one.
    const bool bAtGroupEnd = place.link && place.insert == place.link + it::LinkLength(place.link);
    MoveItDataUp(place.insert, needed);
    const auto* d = reinterpret_cast<const uint8_t*>(data);
    if (place.link == nullptr) {
        it::WriteLink(place.insert, w[0], uint32_t(needed));
        it::WriteRecord(place.insert + LINK_SIZE, w, len, d, dlen, true);
    } else {
        if (bAtGroupEnd) it::SetLastRecord(place.previous, false);
        it::WriteRecord(place.insert, w, len, d, dlen, bAtGroupEnd);
        // The link lies below the gap, so it did not move and still holds the old length to add
        // to.
        it::WriteLink(place.link, w[0], it::LinkLength(place.link) + uint32_t(size));
    }
    CheckUsage();
    it_dirty = 1;
    return 1;
}

int DeleteTutorWord(const char* word, int len) {
    if (!bCheckWordLength(len)) return -10;
    const SWordPlace place = LocateWord(reinterpret_cast<const uint8_t*>(word), len);
    if (place.record == nullptr) return -1;
    const int size = it::RecordSize(place.record);
    // The word is the only record of its group: the link goes too, as an empty group would leave
    // no record to carry the last flag.
    if (it::LinkLength(place.link) == uint32_t(size + LINK_SIZE)) {
        MoveItDataDown(place.link, size + LINK_SIZE);
    } else {
        if (it::bIsLastRecord(place.record) && ZEPH_ASSERT(place.previous != nullptr))
            it::SetLastRecord(place.previous, true);
        it::WriteLink(place.link, place.link[1], it::LinkLength(place.link) - uint32_t(size));
        MoveItDataDown(place.record, size);
    }
    CheckUsage();
    it_dirty = 1;
    return 1;
}

// A plain byte counts as one step. A key step takes KEY_STEP_BYTES bytes, and from ACTIVITY_STEP
// upward its value carries the count: ACTIVITY_STEP + 2 adds 3. Counting ends at the separator or
// the terminating zero, also inside a truncated key step.
int CountPathSteps(const char* path) {
    int steps = 0;
    for (const auto* p = reinterpret_cast<const uint8_t*>(path); *p && *p != PATH_SEPARATOR;) {
        if (bIsKeyStep(*p)) {
            steps += *p >= ACTIVITY_STEP ? *p - ACTIVITY_STEP + 1 : 1;
            for (int i = 0; i < KEY_STEP_BYTES && *p; ++i)
                ++p;
        } else {
            ++steps;
            ++p;
        }
    }
    return steps;
}

// Lower-cases the message's plain text, skips function items and everything inside spans, stops at
// '[' and trims non-word characters from both ends while keeping inner ones. The result may be
// empty (0). The word buffer needs IT_MAX_WORD + 1 bytes; *pActivity and *pPage are -1 when no
// link was found.
int MakeTutorWord(const char* msg, char* word, int* pActivity, int* pPage) {
    if (pActivity) *pActivity = -1;
    if (pPage) *pPage = -1;
    CItemStateSaver saver;
    std::string text;
    int span_end = 0;
    for (char* p = const_cast<char*>(msg); *p;) {
        p = ParseNextItem(p);
        if (fn_code) {
            if (span_end) {
                if (bClosesSpan(span_end, fn_code)) span_end = 0;
            } else if (!(span_end = SpanEndOf(fn_code))) {
                NoteLink(fn_code, pActivity, pPage);
            }
            continue;
        }
        if (span_end || fn_lead == 0) continue;
        if (fn_lead == '[') break;
        const auto c = uint8_t(ToLowerChar(fn_lead));
        if (text.empty() && !bIsTutorWordChar(c)) continue;
        text.push_back(char(c));
    }
    while (!text.empty() && !bIsTutorWordChar(uint8_t(text.back())))
        text.pop_back();
    // A longer text is cut to exactly IT_MAX_WORD characters, the last replaced by LONG_WORD_MARK,
    // so long messages with the same beginning give the same word.
    if (int(text.size()) > IT_MAX_WORD) {
        text.resize(IT_MAX_WORD);
        text.back() = char(LONG_WORD_MARK);
    }
    std::memcpy(word, text.data(), text.size());
    word[text.size()] = 0;
    return int(text.size());
}

int bSaysTutorWord(const char* msg) {
    char word[IT_MAX_WORD + 1];
    return MakeTutorWord(msg, word, nullptr, nullptr) > 0 ? 1 : 0;
}

int CountDeleteCharCodes(const char* msg) {
    CItemStateSaver saver;
    int count = 0;
    for (char* p = const_cast<char*>(msg); *p;) {
        p = GetNextItem(p);
        if (fn_code == FN_DELETE_CHARACTER) ++count;
    }
    return count;
}

void GetListItemText(const char* src, char* dst) {
    std::string text;
    // A function item is shown by its name, broken at hyphens: STORE-CORE becomes two lines. Only
    // this first item is used.
    if (bIsLeadByte(uint8_t(src[0])) && src[1] != 0) {
        const int code = uint8_t(src[1]);
        ZEPH_ASSERT(isfunc(code));
        text = GetFunctionName(code);
        for (char& c : text)
            if (c == '-') c = '\n';
    } else {
        CItemStateSaver saver;
        for (char* p = const_cast<char*>(src); *p && int(text.size()) < IT_MAX_WORD;) {
            p = GetNextItem(p);
            if (!fn_code) {
                if (fn_lead) text.push_back(char(fn_lead));
                continue;
            }
            char call[MAX_FN_STR + 8];
            RenderFunctionCall(call, int(sizeof call), 0);
            text += call;
        }
    }
    // The loop tests the length before adding, so one rendered function item can overshoot the
    // limit.
    if (int(text.size()) > IT_MAX_WORD) text.resize(IT_MAX_WORD);
    std::memcpy(dst, text.data(), text.size());
    dst[text.size()] = 0;
}

int GetMaxLinkDepth(int kind) {
    const int layout = status.Locations;
    const bool large_keys = layout >= 2 && layout <= 4;
    if (kind == PAGE_STEP) return layout == 1 ? 3 : large_keys ? 5 : 2;
    if (kind == ACTIVITY_STEP) return layout == 1 ? 4 : large_keys ? 6 : 3;
    return 3;
}

// Leaves out the end marker, which loading writes again; an empty area gives a file of the single
// byte 0xFF.
std::string MakeTutorFileBytes() {
    std::string bytes(1, char(0xFF));
    bytes.append(reinterpret_cast<const char*>(ITAreaStart), size_t(it_mem_used - LINK_SIZE));
    return bytes;
}

// Validates before copying, so refused bytes leave the area empty and never half filled. Returns
// 1, or 0 with the reason in *message.
int LoadTutorFileBytes(const std::string& bytes, int bSearchDb, std::string* message) {
    auto refuse = [message](const char* why) {
        if (message) *message = why;
        return 0;
    };
    if (!ZEPH_ASSERT(EndOfIT - ITAreaStart == LINK_SIZE)) ResetItArea(0);
    if (bytes.empty() || uint8_t(bytes[0]) != 0xFF) return refuse("it is not an icon tutor file");
    const int size = int(bytes.size()) - 1;
    if (size > IT_MAX_MEM - LINK_SIZE) return refuse("it is too large");
    const char* why = nullptr;
    const auto* body = reinterpret_cast<const uint8_t*>(bytes.data()) + 1;
    if (!it::ValidateAreaBytes(body, size, bSearchDb ? IT_MAX_SEARCH_PATHS : IT_MAX_PATHS, &why))
        return refuse(why);
    it::SetAreaBytes(body, size);
    it_dirty = 0;
    search_db_in_area = 0;
    return 1;
}

int SaveTutorFile(std::string* message) {
    if (search_db_in_area && search_db_due) {
        RebuildSearchDatabase(nullptr);
        // The rebuild may have left another content in the area or nothing unsaved; then there is
        // nothing to write here.
        if (!search_db_in_area || !it_dirty) return 1;
    }
    const std::string name = TutorFileName(search_db_in_area, global_settings.Area);
    plat::CreateFolder("VOC");
    // A save that fails is a fact of the disk, told by the caller through *message.
    if (!plat::SaveFileAtomically(name, MakeTutorFileBytes())) {
        if (message) *message = plat::GetLastFileError();
        return 0;
    }
    it_dirty = 0;
    return 1;
}

// Returns 1 when loaded, 0 when there is no file and -1 when it was damaged, after telling the
// user. Both failures set ITNeedsBuilt.
int LoadTutorFile(int userArea) {
    const std::string name = TutorFileName(0, userArea);
    std::string bytes;
    const int read = ReadTutorFile(name, bytes);
    std::string reason = read < 0 ? plat::GetLastFileError() : "it cannot be read";
    if (read > 0 && LoadTutorFileBytes(bytes, 0, &reason) == 1) return 1;
    status.ITNeedsBuilt.SetClamped(1);
    if (read == 0) return 0;
    // A file that could not be read at all (no permission, too large, a folder or pipe in its place) is moved
    // aside, so that the tutor built again can be saved without writing over it.
    const std::string aside = name + ".BAD";
    const bool kept = read < 0 && plat::MoveFile(name, aside, true);
    const std::string text = name + " is damaged (" + reason + ")." +
                             (kept ? " It was kept as " + aside + "." : "") +
                             " The icon tutor will be built again.";
    ZLOG_ERROR(plat::ELogChannel::VOCAB, "%s", text.c_str());
    plat::ShowMessageBox(text, DAMAGED_TITLE, plat::MB_OK | plat::MB_ICONERROR);
    return -1;
}

void RestoreTutorArea() {
    if (!search_db_in_area) return;
    // Must come before the reset, which discards the area and clears it_dirty.
    if (it_dirty || search_db_due) SaveTutorFile();
    ResetItArea(0);
    search_db_in_area = 0;
    LoadTutorFile(global_settings.Area);
}

// Replaces whatever is in the area, so unsaved tutor words must be saved before. On 0 or -1 the
// area is left empty; RestoreTutorArea brings the tutor back only after a successful load has set
// search_db_in_area.
int LoadSearchDatabaseFile(int userArea, std::string* message) {
    ResetItArea(0);
    std::string bytes;
    const int read = ReadTutorFile(TutorFileName(1, userArea), bytes);
    if (read == 0) return 0;
    std::string reason = read < 0 ? plat::GetLastFileError() : "it cannot be read";
    if (read > 0 && LoadTutorFileBytes(bytes, 1, &reason) == 1) {
        search_db_in_area = 1;
        return 1;
    }
    if (message) *message = reason;
    return -1;
}

// Stops as soon as visit returns false. The data view points into the area and the word view into
// a temporary string, so neither may be kept after the call.
void ForEachTutorWord(const std::function<bool(std::string_view word, std::string_view data)>& visit) {
    if (ITAreaStart == nullptr) return;
    for (const uint8_t* link = ITAreaStart; link < EndOfIT && link[0] == it::LINK_MARK;) {
        const uint32_t length = it::LinkLength(link);
        const uint8_t* end = link + length;
        for (const uint8_t* record = link + LINK_SIZE; record < end;) {
            std::string word(1, char(link[1]));
            word.append(reinterpret_cast<const char*>(it::RestPtr(record)), size_t(it::RestLength(record)));
            const std::string_view data(reinterpret_cast<const char*>(it::DataPtr(record)),
                                        size_t(it::DataLength(record)));
            if (!visit(word, data)) return;
            if (it::bIsLastRecord(record)) break;
            record += it::RecordSize(record);
        }
        link = end;
    }
}

int IsMaskMarkSet(int number, int kind) {
    char key[3];
    const int area = MarkKey(number, kind, key);
    return area && (FindDbSequence(area, key, 3) & 2) ? 1 : 0;
}

// The record's presence is the mark: clearing deletes the record instead of storing another value.
int SetMaskMark(int number, int kind) {
    char key[3];
    const int area = MarkKey(number, kind, key);
    if (!area) return DB_BAD_KEY;
    return StoreDbRecord(area, key, 3, "\x01", 1, nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0);
}

int ClearMaskMark(int number, int kind) {
    char key[3];
    const int area = MarkKey(number, kind, key);
    return area ? DeleteDbRecord(area, key, 3) : DB_BAD_KEY;
}

void UpdateMaskMarks(const std::vector<int>& numbers, int kind, const std::vector<char>& was,
                     const std::vector<char>& wanted) {
    for (size_t i = 0; i < numbers.size() && i < was.size() && i < wanted.size(); ++i) {
        // Compares truth values, so 1 and 2 count as equal, and unchanged marks cause no database
        // write.
        if (!was[i] == !wanted[i]) continue;
        if (wanted[i])
            SetMaskMark(numbers[i], kind);
        else
            ClearMaskMark(numbers[i], kind);
    }
}

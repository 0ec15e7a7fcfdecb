// Icon tutor: for every word that a stored message says, the ways (paths) to reach it: a core icon
// sequence, or a walk through pages and activities down to a key. It lives in its own memory area (the IT
// area), laid out like a vocabulary area, is rebuilt by walking the whole vocabulary, kept in "TUTOR.X"
// beside the vocabulary files and searched by the ICON-TUTOR function and the tutor pop-up. The same area
// and file format carry the word search database "DASEARCH.X" while the PC tools have built it there.
//
// The area: groups of words with one first character, each headed by a 6-byte link {0x80, first char,
// u32 group length}, in ascending order and ended by the end marker FF 00 00 00 00 00. A word record is
// {u16 size | 0x8000 on the last record of its group, 0, word length - 1, the rest of the word, the path
// list}; records of a group are in byte order of the rest of the word, shorter before longer.
//
// A path list is up to IT_MAX_PATHS paths separated by PATH_SEPARATOR, fewest steps first. Path steps:
//     1..143               one icon of a core sequence (icon code + 1)
//     144 lo hi key        a key of a page: (page & 0x3F) + 1, (page >> 6) + 1, key + 1
//     208 + i              tool key i of the activity row
//     240 + row lo hi key  a key of an activity frame, the same bytes as a page key
//
//     ResetItArea(1);                                    // once at start-up (with the database images)
//     RebuildIconTutor(nullptr);                         // from the vocabulary
//     char* paths = nullptr;
//     if (FindTutorWord("hello", 5, &paths) > 0) ...     // NUL-terminated copy; FreeBuffer(&paths)
//     SaveTutorFile(&message);                           // "TUTOR.n" of the current user area
//
// Main thread only (the pop-up's timer reads copies of the path lists).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class BusyPopup;

constexpr int IT_MAX_MEM = 2000000;      // bytes of the IT area
constexpr int IT_MAX_WORD = 32;          // longest word, bytes
constexpr int IT_MAX_PATHS = 10;         // paths kept per word in the tutor
constexpr int IT_MAX_SEARCH_PATHS = 40;  // paths kept per word in the search database
constexpr int IT_MAX_PATH_STEPS = 5;     // a longer path is not extended further
constexpr uint8_t PATH_SEPARATOR = 0xFF;
constexpr uint8_t PAGE_STEP = 144;        // 144..207: a page key step
constexpr uint8_t TOOL_STEP = 208;        // 208..239: an activity-row tool key
constexpr uint8_t ACTIVITY_STEP = 240;    // 240 + row: an activity key step
constexpr uint8_t LONG_WORD_MARK = 0x85;  // last byte of a word that was cut to IT_MAX_WORD
constexpr int KEY_STEP_BYTES = 4;         // a page or activity step: marker, lo + 1, hi + 1, key + 1

// A page step (144..207) or an activity step (240..254): the marker of a 4-byte step.
inline bool bIsKeyStep(uint8_t b) {
    return (b >= PAGE_STEP && b < TOOL_STEP) || (b >= ACTIVITY_STEP && b < PATH_SEPARATOR);
}

// The page or activity number of a four-byte key step of a path (marker, number's low six bits + 1, its high
// bits + 1, key + 1).
inline int PathStepNumber(std::string_view step) {
    return (uint8_t(step[1]) - 1) | (uint8_t(step[2]) - 1) << 6;
}

// One group link as it lies in the area (little-endian length).
struct MainITLinkSTRUCT {
    uint8_t bMarker;      // 0x80 a group, 0xFF the end marker
    uint8_t bFirst;       // first character of the group's words
    uint8_t abLength[4];  // the link plus its records, bytes
};
static_assert(sizeof(MainITLinkSTRUCT) == 6);

// The area, the end of its used part and the bytes in use (always EndOfIT - ITAreaStart).
extern uint8_t* ITAreaStart;
extern uint8_t* EndOfIT;
extern int it_mem_used;
// The area has changes its file does not have yet.
extern int it_dirty;
// 1 while the search database (not the tutor) is the one in the area.
extern int search_db_in_area;
// 1 when the vocabulary changed since the search database was built (every record stored into or deleted
// from areas 1, 2, 6 and 7 raises it, a complete build clears it): a tutor rebuild, a tutor search and a
// save of the search database build it again first.
extern int search_db_due;

// Allocates the area on the first call with bAllocate (later calls keep it) and empties it; it_dirty and
// search_db_in_area := 0.
void ResetItArea(int bAllocate);
// Frees the area (at exit, with the database images).
void FreeItArea();

// The path list of a word, copied NUL-terminated into a scratch buffer *ppData (the caller frees it).
// Returns its length; -1 when the word is not there; -10 for a length of 0 or more than IT_MAX_WORD.
int FindTutorWord(const char* word, int len, char** ppData);
// 1 inserted; -1 the word is there already; -2 no room; -10 bad length. Data longer than 8,150 bytes is cut.
int InsertTutorWord(const char* word, int len, const char* data, int dlen);
// 1 deleted; -1 not found; -10 bad length.
int DeleteTutorWord(const char* word, int len);
// Whether the word's record would fit into the area.
bool bTutorRecordFits(const char* word, int len, const char* data, int dlen);

// Calls visit(word, len, paths, pathsLen) for every word of the area in order (word: not NUL-terminated;
// paths: the word's path list, paths separated by PATH_SEPARATOR).
void ForEachTutorWord(const std::function<void(const char*, int, const uint8_t*, int)>& visit);
// Adds a path (NUL-terminated steps) to a word, keeping the word's paths in order of their steps and at
// most IT_MAX_PATHS of them (IT_MAX_SEARCH_PATHS while the search database is built). Every 1,000 calls the
// window is served and a key event 0 (the pop-up's Cancel) cancels the build. 0 once the build is
// cancelled or the area is full, else 1.
int AddTutorPath(const char* word, int len, const char* path);
// The steps of a path: a page step counts 1, an activity step row + 1, every other byte 1.
int CountPathSteps(const char* path);

// The word a stored message says, lower case, at most IT_MAX_WORD bytes (word holds IT_MAX_WORD + 1;
// a longer word keeps 32 bytes, the last one LONG_WORD_MARK). *pActivity / *pPage (optional) get the
// activity and page the message links to (-1 none). Returns the word's length, 0 when it says none.
int MakeTutorWord(const char* msg, char* word, int* pActivity, int* pPage);
// 1 when a stored message says a word (MakeTutorWord): an editor that gives a key such a message clears
// the key's masked flag.
int bSaysTutorWord(const char* msg);
// The number of DELETE-CHARACTER functions in a message.
int CountDeleteCharCodes(const char* msg);
// A key label as a list shows it: a label that begins with a function is the function's name with every
// "-" a line break; one with functions further on is rendered as text; at most 32 characters (dst holds
// 33 bytes).
void GetListItemText(const char* src, char* dst);
// How many links deep the rebuild follows pages (kind 144) or activities (kind 240) for the current layout.
int GetMaxLinkDepth(int kind);

// Rebuilds the tutor from the vocabulary. Unsaved vocabulary is saved instead (which rebuilds the tutor).
// A due search database is built first (through the upcall RebuildSearchDatabase, with the same busy
// pop-up), unless status.NoZEPHSearch says it does not fit. The busy pop-up given (or one of its own, with a
// Cancel button, through the upcall ShowBusyPopup; none while a memory transfer runs) shows "Updating Icon
// Tutor"; its Cancel button stops the rebuild, which then stays due (status.ITNeedsBuilt).
void RebuildIconTutor(BusyPopup* progress);
// Gives the area back to the tutor of the current user area after the search database had it (the search
// database saved first, built again when due); nothing when the tutor has it.
void RestoreTutorArea();

// The area as its file holds it: 0xFF, then the area without its end marker.
std::string MakeTutorFileBytes();
// Checks file bytes and puts them into the empty area: the tutor (bSearchDb 0) or the search database
// (1, up to IT_MAX_SEARCH_PATHS paths a word). 1 loaded; 0 refused with the reason in *message (area
// left empty).
int LoadTutorFileBytes(const std::string& bytes, int bSearchDb, std::string* message);
// Writes "TUTOR.n" ("DASEARCH.n" while the search database is in the area) of the current user area
// atomically. 1 saved (it_dirty cleared), 0 failed (old file kept, reason in *message). A due search
// database is built again first (the build saves it); a cancelled build leaves nothing to save (1, the
// area empty, the old file kept and the database still due).
int SaveTutorFile(std::string* message = nullptr);
// Reads "TUTOR.n" of a user area into the (empty) area. 1 loaded; 0 missing and -1 damaged (refused, the
// user told): the area stays empty and status.ITNeedsBuilt is set, so the tutor is rebuilt.
int LoadTutorFile(int userArea);

// Reads "DASEARCH.n" of a user area into the area (emptied first) as the search database. 1 loaded (the
// file is checked whole before it enters: a damaged, truncated or oversized file is refused); 0 missing;
// -1 refused with the reason in *message (the area stays empty).
int LoadSearchDatabaseFile(int userArea, std::string* message = nullptr);
// Builds the word search database in the area from the whole vocabulary: every tool key, core sequence and
// activity-linked sequence, and every page and activity from its own keys, up to IT_MAX_SEARCH_PATHS paths
// a word. 1 built (search_db_in_area set, it_dirty set: SaveTutorFile writes "DASEARCH.n"); 0 cancelled
// from the busy pop-up or the area full (the area left empty).
int BuildSearchDatabaseArea(BusyPopup* progress);
// Visits the words of the area in order with their path lists, until visit returns false.
void ForEachTutorWord(const std::function<bool(std::string_view word, std::string_view data)>& visit);

// The mark records that keep a page (kind 144) or an activity (kind 240) out of the tutor walk and out of
// vocabulary masking: {number & 0x3F, number >> 6, 198} in area 6 or 7, message one byte 1.
// IsMaskMarkSet: 1 when set (0 for other kinds). Set and Clear return the database result.
int IsMaskMarkSet(int number, int kind);
int SetMaskMark(int number, int kind);
int ClearMaskMark(int number, int kind);
// The marks of numbers (one kind) go from was to wanted: set or cleared where the two differ.
void UpdateMaskMarks(const std::vector<int>& numbers, int kind, const std::vector<char>& was,
                     const std::vector<char>& wanted);

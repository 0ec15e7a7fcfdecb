// Vocabulary files: the area files that keep the database areas ("VOC\ORVANDEL.X", "SPELL.X", "PAGE.X",
// "ACT.X", the shared "PRONDICT" and "IR"), the user-area name file "AREA.X", and loading and saving a whole
// user area.
//
// An area file is "DB", the version byte '1', then the area's bytes up to (not including) its terminating
// link. Files are validated before they touch the image: a damaged, truncated or too large file is refused
// with a message to the user and the area is left as it was. Loading a user area, a damaged file is kept as
// NAME.BAD and, as the user chooses, put back as the newest backup image of the entire device kept it
// (Backups\, read through the upcall ReadBackedUpAreaFile) or as ZEPH came with it. Saving a user area writes
// all its changed files as one save set (vocab/saveset.h): the next start finds the old set or the new one,
// never a mix.
//
//     LoadUserAreaFiles(nullptr, 1);        // the current user area (global_settings.Area), with DICT and IR
//     StoreDbRecord(...);                   // marks the area modified
//     if (!SaveDatabase(0, 0, 0, 0)) ...    // the user was told; the areas stay modified
//
// Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <string>

class CSaveSet;

constexpr int AREA_NAME_LEN = 25;
constexpr int NUM_USER_AREAS = 6;
constexpr int DB_SUBDIR_LEN = 18;

extern char area_name[AREA_NAME_LEN + 1];  // the current user area's name
extern int area_name_dirty;
extern char db_subdir[DB_SUBDIR_LEN + 1];  // vocabulary folder below VOC\ for one load; "" otherwise

// "VOC\" [+ db_subdir + "\"] + name, with a final ".X" replaced by the user-area digit.
std::string MakeVocPath(const char* name, int userArea);
// Sets db_subdir for one load; a name that is too long or would leave VOC\ is refused (false).
bool SetDbSubdir(const char* subdir);
// The area file of area 1, 2, 3, 4, 6 or 7 for a user area; "" for other areas.
std::string GetAreaFileName(int area, int userArea);

// The bytes of an area file for the area as it is now.
std::string MakeAreaFileBytes(int area);
// Checks an area file's bytes and puts them into the (empty) area. 1 loaded, 0 refused (reason in *message).
int LoadAreaFileBytes(int area, const std::string& bytes, std::string* message);

// Writes one area file on its own (atomically). 1 saved, 0 failed (old file kept, reason in *message).
int SaveAreaFile(int area, std::string* message = nullptr);
// Reads an area file into its area, which must be empty. 1 loaded, 0 missing (area unchanged), -1 refused
// (the user is told; area left empty).
int LoadAreaFile(int area, int userArea, std::string* message = nullptr);

// AREA.n: the user area's name. ReadAreaName: 1 read, 0 missing ("Area n" in buf); buf holds 26 bytes.
int WriteAreaName(int userArea, const char* name, std::string* message = nullptr);
int ReadAreaName(int userArea, char* buf);

// Paths of KEYS.n and SETTINGS.n.
std::string GetKeysFileName(int userArea);
std::string GetSettingsFileName(int userArea);
// SETTINGS.n of the current user area: the four settings sections. Save: 1 saved, 0 failed (old file kept).
// Load: section 0's result; each section stands alone. A file that could not be read whole is named to the
// user, who chooses whether later saves may replace it; a kept file is left as it is (a save then answers
// 1 without writing it) until it is read again.
int SaveAreaSettings(std::string* message = nullptr);
int LoadAreaSettings(int userArea);

// Copies every file of srcDir matching pattern into dstDir (created when missing), replacing writable
// copies; the copies are left writable. Returns the number of files that could not be copied.
int CopyMatchingFiles(const char* srcDir, const char* dstDir, const char* pattern);

void MarkAllAreasModified(int bKeepDictIr);
bool bAnyAreaModified();

// Adds every changed (or, with bAll, every) file of the current user area to a save set: areas 1, 2, 6, 7,
// 3, 4, AREA.n, KEYS.n and SETTINGS.n. The flags to clear after a successful commit are returned.
struct SAreaSaveFlags {
    int* flags[8];
    int count;
};
SAreaSaveFlags AddUserAreaFiles(CSaveSet& set, int bAll);

// The bytes a save of every file of the current user area writes (the sizes its files have now): a save
// writes each file beside the old one before switching them.
int64_t GetSaveBytesNeeded();

// Saves every changed file of the current user area as one set, then the global settings. 1 when all was
// saved; 0 when something failed: the user is told, the reason is in *message, the areas stay modified.
int SaveDatabase(int bAll, int bProgress, int bNoTutorRebuild, int bForceTutor,
                 std::string* message = nullptr);

// Saves the changed files of the current user area as one set, then the prediction dictionary and the
// global settings, without a word to the user and without rebuilding the icon tutor (a rebuild the changes
// make due stays due, status.ITNeedsBuilt, for the next full save). 1 saved; 0 failed (reason in *message,
// the areas stay modified).
int SaveVocabularyChanges(std::string* message);

// Loads a user area: the current one, or (with vocabFolder) user area 1 of VOC\<vocabFolder>\. An
// interrupted save is completed or rolled back first. Returns 1 when the area has files (a missing
// SETTINGS.n only gives default settings), 0 when it has none at all. writtenAreas (by area): the bytes of
// area files of the current user area that were just written, taken as they are rather than read again.
int LoadUserAreaFiles(const char* vocabFolder, int bAlsoDictIr,
                      const std::map<int, std::string>* writtenAreas = nullptr);

// Clear area 4 / 3 and load "IR" / "PRONDICT" from VOC\DEFAULT\; the area is marked modified.
void LoadDefaultIrArea();
void LoadDefaultDictArea();

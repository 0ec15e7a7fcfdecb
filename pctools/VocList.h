// Word lists for vocabulary masking: text files "WordLists\<name>.txt" below the data folder, one word or
// phrase a line (CR LF). Loading one into the masking lists shows every item whose text is one of its
// words. The default lists lie under the same names in "VOC\DEFAULT\WordLists\"; erasing the whole
// vocabulary (the factory reset, "Erase All Vocabulary") puts them back in place of the user's lists.
//
//     for (const std::string& name : FindWordListNames(std::string(WORD_LIST_FOLDER) + "*.*")) ...
//     ImportWordListFile("/home/me/words.txt", "Food", &imported);   // cleaned, sorted, capped
//     SWordListLoad load = LoadWordListIntoMask("Food", 0, MASK_ORDER_WORDS);
//     if (!RestoreDefaultWordLists()) ...   // some list could not be removed or copied
//
// Files are written atomically; a name that is not a plain name of 1 to 32 characters is refused, so no
// list leaves "WordLists\". Main thread only.
#pragma once

#include <string>
#include <vector>

#include "pctools/VocMask.h"

constexpr const char* WORD_LIST_FOLDER = "WordLists\\";
constexpr const char* DEFAULT_WORD_LIST_FOLDER = "VOC\\DEFAULT\\WordLists\\";
// A list's name has 1 to this many characters.
constexpr int MAX_WORD_LIST_NAME = 32;
// The most names one listing takes.
constexpr int MAX_WORD_LISTS = 400;
// The words a list is meant to hold: an import keeps this many, a load matches this many.
constexpr int MAX_LIST_WORDS = 1000;
// The words not found that one load keeps.
constexpr int MAX_REJECTED_WORDS = 8000;
// The longest line an import reads; the rest of a longer line is left out.
constexpr int MAX_IMPORT_LINE = 255;

// The names of the entries (files and folders) matching a pattern such as "WordLists\*.*": each entry's
// name cut at its last dot; entries whose part before the first dot is empty or longer than
// MAX_WORD_LIST_NAME are left out. At most MAX_WORD_LISTS names, in the order the folder gives them.
std::vector<std::string> FindWordListNames(const std::string& pattern);

// Removes every word list of WORD_LIST_FOLDER, then copies each default list into it under its name,
// replacing. False when a list could not be removed or a default could not be copied (the others are
// still done).
bool RestoreDefaultWordLists();

// A data folder without a "WordLists\" folder (a first start) gets the default lists; once the folder is
// there the user's choice of lists is left alone.
void InstallFirstWordLists();

// 1 to MAX_WORD_LIST_NAME characters, none of them a path separator, a wildcard, a control character or
// ':'; not "." or "..". ".txt" at the end is not part of the name.
bool bIsValidListName(const std::string& name);
// The name as typed without a final ".txt".
std::string StripListExtension(const std::string& name);
std::string WordListPath(const std::string& name);
// The same as the host's full path (UTF-8), as the PC dialogs name the file.
std::string WordListHostPath(const std::string& name);
bool bWordListExists(const std::string& name);

// One line of an imported file as a list word: the first character 146 becomes an apostrophe, leading
// and trailing characters that are not letters or digits go, a word longer than MASK_TEXT_MAX keeps 31
// characters and the ellipsis. Empty when nothing is left.
std::string CleanWordListLine(std::string line);
// The lines of a text file: CR LF, LF or CR ends a line, a UTF-8 byte-order mark is skipped and a file
// that is UTF-8 (not plain Windows-1252) is converted. Lines are cut at maxLineBytes.
std::vector<std::string> SplitTextLines(const std::string& bytes, size_t maxLineBytes);

struct SWordListImport {
    bool bSaved = false;
    int words = 0;         // words written
    bool bCapped = false;  // the file had more than MAX_LIST_WORDS words; the rest were left out
};
// Reads a host text file and writes it as the list name: cleaned words, at most MAX_LIST_WORDS, sorted
// ignoring case, each once. An existing list of that name is replaced whole.
SWordListImport ImportWordListFile(const std::string& host_source, const std::string& name);

// Writes the text of every visible item, in the order shown, once each. false when nothing is visible,
// the name is not valid or the file could not be written (*pOverCap: more than MAX_LIST_WORDS + 1 items
// visible).
bool SaveVisibleAsWordList(const std::string& name, bool* pOverCap);
bool DeleteWordList(const std::string& name);
// Copies a list to a host file the user chose (replacing it).
bool BackupWordList(const std::string& name, const std::string& host_target);

struct SWordListLoad {
    bool bRead = false;
    bool bCapped = false;  // the list has more than MAX_LIST_WORDS lines (empty ones too); later ones were
                           // not matched
    int words = 0;         // the list's words (its lines that are not empty)
    std::vector<std::string> not_found;
};
// Load (bMerge 0: everything hidden first) or merge a word list into the masking lists: every hidden item
// whose text equals a word ignoring case becomes visible; both lists are sorted in order.
SWordListLoad LoadWordListIntoMask(const std::string& name, int bMerge, EMaskOrder order);
// "Rejected words <area> <list>.txt".
std::string RejectedWordsFileName(const char* areaName, const std::string& listName);
bool SaveRejectedWords(const std::string& host_path, const std::vector<std::string>& words);

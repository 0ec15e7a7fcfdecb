// Word lists for vocabulary masking: text files "WordLists\<name>.txt" below the data folder, one word or
// phrase a line. The default lists lie under the same names in "VOC\DEFAULT\WordLists\"; erasing the
// whole vocabulary (the factory reset, an entire-device load) puts them back in place of the user's lists.
//
//     for (const std::string& name : FindWordListNames(std::string(WORD_LIST_FOLDER) + "*.*")) ...
//     if (!RestoreDefaultWordLists()) ...   // some list could not be removed or copied
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

constexpr const char* WORD_LIST_FOLDER = "WordLists\\";
constexpr const char* DEFAULT_WORD_LIST_FOLDER = "VOC\\DEFAULT\\WordLists\\";
// A list's name has 1 to this many characters.
constexpr int MAX_WORD_LIST_NAME = 32;
// The most names one listing takes.
constexpr int MAX_WORD_LISTS = 400;

// The names of the entries (files and folders) matching a pattern such as "WordLists\*.*": each entry's
// name cut at its last dot; entries whose part before the first dot is empty or longer than
// MAX_WORD_LIST_NAME are left out. At most MAX_WORD_LISTS names, in the order the folder gives them.
std::vector<std::string> FindWordListNames(const std::string& pattern);

// Removes every word list of WORD_LIST_FOLDER, then copies each default list into it under its name,
// replacing. False when a list could not be removed or a default could not be copied (the others are
// still done).
bool RestoreDefaultWordLists();

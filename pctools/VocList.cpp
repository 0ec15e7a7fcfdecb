// Word lists: listing them and putting the default lists back.
#include "pctools/VocList.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

constexpr const char* LIST_EXTENSION = ".txt";
constexpr const char* LIST_FOLDER_NAME = "WordLists";

// The length is measured up to the first dot, though FindWordListNames cuts the name at the last
// one: "a.b.txt" is judged by "a" and listed as "a.b". An entry that starts with a dot, "." and
// ".." included, has an empty stem and is dropped.
bool bIsListName(const std::string& entry) {
    const size_t first_dot = entry.find('.');
    const size_t stem = first_dot == std::string::npos ? entry.size() : first_dot;
    return stem > 0 && stem <= size_t(MAX_WORD_LIST_NAME);
}

std::string ListPath(const char* folder, const std::string& name) {
    return folder + name + LIST_EXTENSION;
}

bool bIsFile(const std::string& path) {
    const uint32_t attributes = plat::GetFileAttributes(path);
    return attributes != plat::FILE_ATTR_INVALID && !(attributes & plat::FILE_ATTR_DIRECTORY);
}

// A list file that is there is removed, read-only or not.
bool RemoveList(const std::string& path) {
    // A path with no file behind it counts as removed. The listing also yields folders and files
    // with other extensions, whose ".txt" path may not exist, and those must not make a restore
    // report failure.
    if (!bIsFile(path)) return true;
    plat::SetFileAttributes(path, 0);
    return plat::DeleteFile(path);
}

}  // namespace

std::vector<std::string> FindWordListNames(const std::string& pattern) {
    std::vector<std::string> names;
    plat::CFileFind find;
    plat::SFindEntry entry;
    for (bool found = find.FindFirst(pattern, entry); found && names.size() < size_t(MAX_WORD_LISTS);
         found = find.FindNext(entry)) {
        if (!bIsListName(entry.name)) continue;
        names.push_back(entry.name.substr(0, entry.name.rfind('.')));
    }
    return names;
}

bool RestoreDefaultWordLists() {
    bool all = true;
    // The names are all gathered before the first deletion, so removing files cannot disturb the
    // folder search. RemoveList stands left of "&& all", which makes it run for the remaining
    // lists even after one has failed.
    for (const std::string& name : FindWordListNames(std::string(WORD_LIST_FOLDER) + "*.*"))
        all = RemoveList(ListPath(WORD_LIST_FOLDER, name)) && all;
    const std::vector<std::string> defaults =
        FindWordListNames(std::string(DEFAULT_WORD_LIST_FOLDER) + "*.*");
    for (const std::string& name : defaults) {
        const std::string source = ListPath(DEFAULT_WORD_LIST_FOLDER, name);
        if (!bIsFile(source)) continue;
        // The earlier result comes last here too, so one failure does not stop the next copy. The
        // folder is asked for before each copy, so a data folder without one can receive the
        // lists.
        all = plat::CreateFolder(LIST_FOLDER_NAME) &&
              plat::CopyFile(source, ListPath(WORD_LIST_FOLDER, name), false) && all;
    }
    return all;
}

namespace {

// The names the icon tutor's words use are lower case; list words compare ignoring case.
bool bIsWordListChar(uint8_t c) {
    // Bytes are Windows-1252: 0xD7 and 0xF7 are the multiplication and division signs among the
    // letters from 0xC0 up. isalnum is asked only below 0x80, so the locale cannot change the
    // answer for high bytes.
    return (c < 0x80 && std::isalnum(c)) || (c >= 0xC0 && c != 0xD7 && c != 0xF7) || c == 0x8A || c == 0x8C ||
           c == 0x8E || c == 0x9A || c == 0x9C || c == 0x9E || c == 0x9F;
}

constexpr uint8_t RIGHT_SINGLE_QUOTE = 146;

// Tells UTF-8 from Windows-1252 by structure. Pure ASCII gives false, as it reads the same in
// both. A Windows-1252 "é" (0xE9) followed by a plain letter lacks the two continuation bytes its
// value announces, so the text is not taken as UTF-8.
bool bIsValidUtf8WithHighBytes(const std::string& bytes) {
    bool high = false;
    for (size_t i = 0; i < bytes.size();) {
        const uint8_t c = uint8_t(bytes[i]);
        int follow = c < 0x80             ? 0
                     : (c & 0xE0) == 0xC0 ? 1
                     : (c & 0xF0) == 0xE0 ? 2
                     : (c & 0xF8) == 0xF0 ? 3
                                          : -1;
        // The last follow byte must lie inside the text: a lead announcing 2 at offset 4 of 6
        // bytes fails, as 4 + 2 >= 6. For plain bytes the added 1 keeps this test from being true.
        // Leads 0xC0 and 0xC1 could only encode ASCII the long way.
        if (follow < 0 || (follow == 1 && c < 0xC2) || i + size_t(follow) >= bytes.size() + (follow ? 0 : 1))
            return false;
        for (int k = 1; k <= follow; ++k)
            if ((uint8_t(bytes[i + size_t(k)]) & 0xC0) != 0x80) return false;
        high = high || follow > 0;
        i += size_t(follow) + 1;
    }
    return high;
}

bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return plat::CreateFolder(LIST_FOLDER_NAME) && plat::SaveFileAtomically(path, bytes);
}

// Ignoring case first; words that differ only in case keep a fixed order.
bool bSortsBefore(const std::string& a, const std::string& b) {
    const std::string x = FoldedMaskText(a.c_str()), y = FoldedMaskText(b.c_str());
    const int c = std::strcmp(x.c_str(), y.c_str());  // unsigned bytes
    // Only identical strings compare equal, so a sort brings exact duplicates together for
    // std::unique, while "Apple" and "apple" both stay, the capital first.
    return c != 0 ? c < 0 : std::strcmp(a.c_str(), b.c_str()) < 0;
}

}  // namespace

void InstallFirstWordLists() {
    if (plat::FolderExists(LIST_FOLDER_NAME)) return;
    RestoreDefaultWordLists();
}

bool bIsValidListName(const std::string& name) {
    if (name.empty() || name.size() > size_t(MAX_WORD_LIST_NAME) || name == "." || name == "..") return false;
    // The control character test also takes a zero byte, which strchr would match as the end of
    // its set. The cast keeps Windows-1252 letters, negative where char is signed, out of that
    // test.
    for (const char c : name)
        if (uint8_t(c) < 0x20 || std::strchr("\\/:*?\"<>|", c)) return false;
    return true;
}

std::string StripListExtension(const std::string& name) {
    const size_t ext = std::strlen(LIST_EXTENSION);
    if (name.size() > ext && strcasecmp(name.c_str() + name.size() - ext, LIST_EXTENSION) == 0)
        return name.substr(0, name.size() - ext);
    return name;
}

std::string WordListPath(const std::string& name) {
    return ListPath(WORD_LIST_FOLDER, name);
}

std::string WordListHostPath(const std::string& name) {
    return plat::GetDataFolder() + "/" + LIST_FOLDER_NAME + "/" + name + LIST_EXTENSION;
}

bool bWordListExists(const std::string& name) {
    return bIsValidListName(name) && bIsFile(WordListPath(name));
}

std::string CleanWordListLine(std::string line) {
    const size_t quote = line.find(char(RIGHT_SINGLE_QUOTE));
    if (quote != std::string::npos) line[quote] = '\'';
    size_t first = 0;
    while (first < line.size() && !bIsWordListChar(uint8_t(line[first])))
        ++first;
    size_t end = line.size();
    while (end > first && !bIsWordListChar(uint8_t(line[end - 1])))
        --end;
    line = line.substr(first, end - first);
    if (line.size() > size_t(MASK_TEXT_MAX)) {
        line.resize(MASK_TEXT_MAX);
        line.back() = char(ELLIPSIS_CHAR);
    }
    return line;
}

std::vector<std::string> SplitTextLines(const std::string& raw, size_t maxLineBytes) {
    std::string bytes = raw.compare(0, 3, "\xEF\xBB\xBF") == 0 ? raw.substr(3) : raw;
    // Judged for the whole file: one ill-formed byte sequence keeps all of it as Windows-1252.
    // Converting before splitting makes maxLineBytes a count of characters.
    if (bIsValidUtf8WithHighBytes(bytes)) bytes = plat::Utf8ToCp1252(bytes);
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        // Empty lines are kept, because LoadWordListIntoMask counts them towards its limit.
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else if (c != 0 && line.size() < maxLineBytes) {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

SWordListImport ImportWordListFile(const std::string& host_source, const std::string& name) {
    SWordListImport result;
    std::string bytes;
    if (!bIsValidListName(name) || !plat::ReadHostFile(host_source, bytes, plat::READ_WHOLE_FILE_LIMIT))
        return result;
    std::vector<std::string> words;
    for (const std::string& line : SplitTextLines(bytes, MAX_IMPORT_LINE)) {
        std::string word = CleanWordListLine(line);
        if (word.empty()) continue;
        // Tested only when a further word turns up, so a file of exactly 1000 is not capped.
        // Repeated words use up places too, because duplicates go only after the loop.
        if (words.size() == size_t(MAX_LIST_WORDS)) {
            result.bCapped = true;
            break;
        }
        words.push_back(std::move(word));
    }
    std::sort(words.begin(), words.end(), bSortsBefore);
    words.erase(std::unique(words.begin(), words.end()), words.end());
    result.words = int(words.size());
    result.bSaved = WriteLines(WordListPath(name), words);
    return result;
}

bool SaveVisibleAsWordList(const std::string& name, bool* pOverCap) {
    if (LBActiveSeqs.empty() || !bIsValidListName(name)) return false;
    std::vector<std::string> texts;
    std::unordered_set<std::string> seen;
    for (const SeqMaskItem* item : LBActiveSeqs)
        if (seen.insert(item->text).second) texts.emplace_back(item->text);
    // Told once the item after the one past the cap is reached (every text is written all the same).
    if (pOverCap) *pOverCap = LBActiveSeqs.size() > size_t(MAX_LIST_WORDS) + 1;
    return WriteLines(WordListPath(name), texts);
}

bool DeleteWordList(const std::string& name) {
    return bIsValidListName(name) && RemoveList(WordListPath(name));
}

bool BackupWordList(const std::string& name, const std::string& host_target) {
    std::string bytes;
    // The target is written only after the list was read, so a failed read leaves the user's file
    // as it was.
    return bIsValidListName(name) && plat::ReadWholeFile(WordListPath(name), bytes) &&
           plat::SaveHostFileAtomically(host_target, bytes);
}

SWordListLoad LoadWordListIntoMask(const std::string& name, int bMerge, EMaskOrder order) {
    SWordListLoad load;
    std::string bytes;
    // Checked before anything is hidden, so a list that cannot be read leaves the masking lists
    // untouched.
    if (!bIsValidListName(name) || !plat::ReadWholeFile(WordListPath(name), bytes)) return load;
    load.bRead = true;
    // Must come before the index below, which stores positions in LBDisabledSeqs; nothing may
    // reorder that list until MoveMaskItems has used them.
    if (!bMerge) HideAllItems(order);
    std::vector<char> to_show(LBDisabledSeqs.size(), 0);
    std::unordered_map<std::string, std::vector<size_t>> hidden_by_text;
    std::unordered_set<std::string> visible_texts;
    for (size_t i = 0; i < LBDisabledSeqs.size(); ++i)
        hidden_by_text[FoldedMaskText(LBDisabledSeqs[i]->text)].push_back(i);
    for (const SeqMaskItem* item : LBActiveSeqs)
        visible_texts.insert(FoldedMaskText(item->text));
    int lines = 0;
    for (const std::string& line : SplitTextLines(bytes, MASK_TEXT_MAX)) {
        // Lines count, empty ones too: from the one after the last matched on, none is matched.
        const bool matched = ++lines <= MAX_LIST_WORDS;
        if (!matched) load.bCapped = true;
        if (line.empty()) continue;
        ++load.words;
        const std::string folded = FoldedMaskText(line.c_str());
        const auto hidden = hidden_by_text.find(folded);
        if (matched && hidden != hidden_by_text.end()) {
            // One word can have several hidden sequences, and all are shown. With flags instead of
            // a list of positions, a word repeated in the file marks the same items again without
            // effect.
            for (size_t i : hidden->second)
                to_show[i] = 1;
            continue;
        }
        // When merging, a word already visible is not missing. Past the limit nothing is matched,
        // so a word there is reported even if its item is on show.
        if ((!matched || !visible_texts.count(folded)) && load.not_found.size() < size_t(MAX_REJECTED_WORDS))
            load.not_found.push_back(line);
    }
    std::vector<int> indices;
    for (size_t i = 0; i < to_show.size(); ++i)
        if (to_show[i]) indices.push_back(int(i));
    // Moved in one call, because each call sorts the lists and so makes the remaining positions
    // invalid.
    MoveMaskItems(0, indices, order);
    SortMaskList(LBActiveSeqs, order);
    SortMaskList(LBDisabledSeqs, order);
    return load;
}

std::string RejectedWordsFileName(const char* areaName, const std::string& listName) {
    return std::string("Rejected words ") + areaName + " " + listName + ".txt";
}

bool SaveRejectedWords(const std::string& host_path, const std::vector<std::string>& words) {
    std::string bytes;
    for (const std::string& word : words)
        bytes += word + "\r\n";
    return plat::SaveHostFileAtomically(host_path, bytes);
}

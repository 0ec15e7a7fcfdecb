// Sequence lists: stored, found, loaded into the masking lists and applied to the database.
#include "pctools/SeqList.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "pctools/private/txtformat.h"
#include "platform/files.h"
#include "screen/activity.h"
#include "screen/msgbox.h"
#include "screen/overlay.h"
#include "screen/progress.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/masking.h"
#include "vocab/tutor.h"

namespace {

// Keeps named lists of icon sequences as database records and uses them to set which vocabulary is
// masked. A list is a header record, whose label is the name and whose one-byte message is the
// chunk count, plus numbered chunk records with the sequences joined by PATH_SEPARATOR. Saving
// packs LBActiveSeqs into chunks; reading finds the header by name and splits the chunks again.
// From there a list either moves items between the masking lists in memory or is applied to the
// database, where sequences are also compared with the tutor and mismatches are logged to a file.
constexpr size_t LONG_MESSAGE = 32;  // a longer message is taken as matching without the tutor

// Index 0 puts a zero byte into the key, so keys travel with an explicit length and not as C
// strings.
std::string HeaderKey(int index) {
    return {char(SEQ_LIST_HEADER), char(index)};
}
std::string ChunkKey(int index, int chunk) {
    return {char(SEQ_LIST_CHUNK), char(index), char(chunk)};
}

// length stays negative when there is no record; 0 is an existing record without a message.
struct SStored {
    int length = -1;
    std::string message;
    char label[DB_LABEL_LEN + 1] = "";
    int masked = 0;
};

SStored Fetch(int area, const std::string& key) {
    SStored record;
    char* message = nullptr;
    record.length = FetchDbRecord(area, key.data(), int(key.size()), &message, nullptr, record.label, nullptr,
                                  nullptr, nullptr, nullptr, &record.masked);
    if (record.length >= 0 && message) record.message.assign(message, size_t(record.length));
    if (message) FreeBuffer(&message);
    return record;
}

int Store(const std::string& key, const std::string& message, const char* label) {
    return StoreDbRecord(ORV_AREA, key.data(), int(key.size()), message.data(), int(message.size()), nullptr,
                         label, 0, DB_NO_COLOR, nullptr, nullptr, 0);
}

void DeleteList(int index, int chunks) {
    for (int c = 0; c < chunks; ++c) {
        const std::string key = ChunkKey(index, c);
        DeleteDbRecord(ORV_AREA, key.data(), 3);
    }
    const std::string header = HeaderKey(index);
    DeleteDbRecord(ORV_AREA, header.data(), 2);
}

// The list's sequences packed into chunk messages.
std::vector<std::string> PackChunks(const std::vector<SeqMaskItem*>& items, int* pSaved, bool* pFull) {
    std::vector<std::string> chunks(1);
    *pSaved = 0;
    for (const SeqMaskItem* item : items) {
        if (item->length <= 0) continue;
        const std::string sequence(reinterpret_cast<const char*>(item->sequence), size_t(item->length));
        // The + 1 allows for the separator, and >= keeps a chunk below the limit: if
        // DB_MAX_MESSAGE were 100, a chunk of 60 bytes would take 38 more, but 39 gives 60 + 39 +
        // 1 = 100 and starts the next chunk.
        if (chunks.back().size() + sequence.size() + 1 >= size_t(DB_MAX_MESSAGE)) {
            if (chunks.size() == size_t(MAX_SEQ_LIST_CHUNKS)) {
                *pFull = true;
                break;
            }
            chunks.emplace_back();
        }
        // Written before a sequence and not after it, because a trailing separator would be read
        // back as an extra empty sequence.
        if (!chunks.back().empty()) chunks.back().push_back(char(PATH_SEPARATOR));
        chunks.back() += sequence;
        ++*pSaved;
    }
    return chunks;
}

// The kinds of a sequence's elements, each followed by a blank.
std::string SequenceKinds(const std::string& sequence) {
    const uint8_t* seq = reinterpret_cast<const uint8_t*>(sequence.data());
    const int len = int(sequence.size());
    std::string kinds;
    int i = CoreRunLength(seq, len);
    if (i > 0) kinds = "CORE ";
    bool first = i == 0;
    while (i < len) {
        const uint8_t b = seq[i];
        // The tests rely on SEQ_PAGE_REF < SEQ_TOOL < SEQ_ACTIVITY_REF. Bytes from SEQ_TOOL to
        // just below SEQ_ACTIVITY_REF are single-byte tools; the others from SEQ_PAGE_REF up start
        // a reference of SEQ_REF_BYTES. Two icons and a page reference give "CORE PAGE ".
        if (b >= SEQ_TOOL && b < SEQ_ACTIVITY_REF) {
            if (first) kinds += "ACT TOOL ";
            ++i;
        } else if (b >= SEQ_PAGE_REF) {
            kinds += b < SEQ_TOOL ? "PAGE " : "ACTIVITY ";
            i += SEQ_REF_BYTES;
        } else {
            ++i;
        }
        first = false;
    }
    return kinds;
}

// With core/dynamic phrases on, the tutor lists a sequence of core icons and link references under the
// phrase its core record and its target say together: "core word" + blank + "target word". "" when the
// sequence is not such a phrase (setting off, no references, no core record).
std::string CoreDynamicPhrase(const uint8_t* seq, int len, const std::string& targetMessage) {
    const int run = CoreRunLength(seq, len);
    if (!status.CoreDynamicPhrases || run == 0 || run == len || run > DB_MAX_ICONS) return "";
    std::string core_key;
    // Icon bytes in a sequence are one higher than in a database key: the icons 5, 9 look up the
    // key 4, 8.
    for (int i = 0; i < run; ++i)
        core_key.push_back(char(seq[i] - 1));
    const SStored core = Fetch(ORV_AREA, core_key);
    if (core.length < 0) return "";
    char core_word[IT_MAX_WORD + 1] = "";
    char target_word[IT_MAX_WORD + 1] = "";
    MakeTutorWord(core.message.c_str(), core_word, nullptr, nullptr);
    MakeTutorWord(targetMessage.c_str(), target_word, nullptr, nullptr);
    return std::string(core_word) + " " + target_word;
}

// One sequence of an applied list: its records unmasked; found when its final record exists, matched
// when the tutor agrees.
struct SApplyCounts {
    int total = 0;
    int found = 0;
    int matched = 0;
    std::string log;
};

void ApplyOneSequence(const std::string& sequence, SApplyCounts& counts) {
    ++counts.total;
    const uint8_t* seq = reinterpret_cast<const uint8_t*>(sequence.data());
    int area = 0, key_len = 0;
    char key[DB_MAX_KEY];
    if (!GetFinalRecordKey(seq, int(sequence.size()), &area, key, &key_len)) {
        counts.log += FormatSequenceListError("", sequence);
        return;
    }
    UnmaskSequenceRecords(seq, int(sequence.size()));
    const SStored target = Fetch(area, std::string(key, size_t(key_len)));
    if (target.length < 0) {
        counts.log += FormatSequenceListError("", sequence);
        return;
    }
    const std::string phrase = CoreDynamicPhrase(seq, int(sequence.size()), target.message);
    if (phrase.empty()) {
        ++counts.found;
        // The || stops early, so for a message over 32 bytes the tutor is not asked and no
        // mismatch is logged.
        if (target.message.size() > LONG_MESSAGE ||
            CheckSequenceAgainstTutor(target.message.c_str(), sequence, &counts.log))
            ++counts.matched;
        return;
    }
    if (phrase.back() == ' ') return;  // the target says no word
    ++counts.found;
    if (phrase.size() > LONG_MESSAGE || CheckSequenceAgainstTutor(phrase.c_str(), sequence, &counts.log))
        ++counts.matched;
}

std::string OutOfDateText(const SApplyCounts& counts, const std::string& name) {
    // matched cannot exceed found, nor found exceed total. With 10 sequences, 10 found and 8
    // matched blames the tutor; 9 found blames the list, whatever matched is.
    if (counts.found == counts.total && counts.matched == counts.total) return "";
    if (counts.found == counts.total)
        return FormatBoxText(TXT_ICON_TUTOR_IS_OUT, name.c_str());  // "Icon Tutor is out of date for ..."
    // "Sequence List %s is out of date for %s"
    return FormatBoxText(TXT_SEQUENCE_LIST_IS_OUT, name.c_str(), CurrentAreaName().c_str());
}

int RunLoadVocabularyList(int, int bExecute) {
    if (!bExecute) return 1;
    std::string problem;
    const int applied = ApplySequenceList(fn_str, &problem);
    if (!problem.empty()) DeviceMessageBox(MSGBOX_OK, problem.c_str());
    return applied;
}

}  // namespace

std::vector<std::string> ListSequenceLists() {
    std::vector<std::string> names;
    std::vector<std::string> unnamed;
    for (const std::string& key : FindDbKeysWithPrefix(ORV_AREA, std::string(1, char(SEQ_LIST_HEADER)))) {
        if (key.size() != 2) continue;
        const SStored header = Fetch(ORV_AREA, key);
        if (header.label[0])
            names.emplace_back(header.label);
        else
            unnamed.push_back(key);
    }
    for (const std::string& key : unnamed)
        DeleteDbRecord(ORV_AREA, key.data(), 2);
    if (names.size() > size_t(MAX_SEQ_LISTS)) names.resize(MAX_SEQ_LISTS);
    return names;
}

// The outputs are written only on success. The count byte is read unsigned, so a stored 200 does
// not come back as -56.
bool FindSequenceList(const std::string& name, int* pIndex, int* pChunks) {
    if (name.empty()) return false;
    for (int n = 0; n < MAX_SEQ_LISTS; ++n) {
        const SStored header = Fetch(ORV_AREA, HeaderKey(n));
        if (header.length < 0 || strcasecmp(header.label, name.c_str()) != 0) continue;
        *pIndex = n;
        *pChunks = header.length >= 1 ? uint8_t(header.message[0]) : 0;
        return true;
    }
    return false;
}

int FindFreeSequenceListSlot() {
    for (int n = 0; n < MAX_SEQ_LISTS; ++n) {
        const std::string key = HeaderKey(n);
        if (!(FindDbSequence(ORV_AREA, key.data(), 2) & 2)) return n;
    }
    return -1;
}

std::vector<std::string> ReadSequenceList(int index, int chunks) {
    std::vector<std::string> sequences;
    for (int c = 0; c < chunks; ++c) {
        const SStored chunk = Fetch(ORV_AREA, ChunkKey(index, c));
        // For a chunk of sequence A, separator and sequence B, one byte each, start runs 0, 2, 4:
        // it yields A, then B, and 4 > 3 ends the loop. A missing or empty chunk adds nothing.
        for (size_t start = 0; chunk.length > 0 && start <= chunk.message.size();) {
            size_t end = chunk.message.find(char(PATH_SEPARATOR), start);
            if (end == std::string::npos) end = chunk.message.size();
            sequences.push_back(chunk.message.substr(start, end - start));
            start = end + 1;
        }
    }
    return sequences;
}

// Returns the number of sequences stored, 0 when nothing is visible, or -1 for a bad name, no free
// slot or a failed write. The new copy goes into a free slot before the old one is deleted, so a
// failed write leaves the old list in place; the price is that replacing a list also needs a free
// slot.
int SaveVisibleAsSequenceList(const std::string& name, bool* pFull) {
    if (pFull) *pFull = false;
    if (name.empty() || name.size() > size_t(DB_LABEL_LEN)) return -1;
    if (LBActiveSeqs.empty()) return 0;
    int old_index = -1, old_chunks = 0;
    // Has to look before the new header is stored, since both lists would then carry the same
    // name.
    const bool replacing = FindSequenceList(name, &old_index, &old_chunks);
    const int n = FindFreeSequenceListSlot();
    if (n < 0) return -1;
    int saved = 0;
    bool full = false;
    const std::vector<std::string> chunks = PackChunks(LBActiveSeqs, &saved, &full);
    // Chunks first, header last: a list is found by name through its header, so a half-written one
    // is not picked up.
    for (size_t c = 0; c < chunks.size(); ++c) {
        if (Store(ChunkKey(n, int(c)), chunks[c], nullptr) != DB_OK) {
            DeleteList(n, int(c));
            return -1;
        }
    }
    if (Store(HeaderKey(n), std::string(1, char(chunks.size())), name.c_str()) != DB_OK) {
        DeleteList(n, int(chunks.size()));
        return -1;
    }
    if (replacing) DeleteList(old_index, old_chunks);
    if (pFull) *pFull = full;
    return saved;
}

bool DeleteSequenceList(const std::string& name) {
    int index = 0, chunks = 0;
    if (!FindSequenceList(name, &index, &chunks)) return false;
    DeleteList(index, chunks);
    return true;
}

SSequenceListLoad LoadSequenceListIntoMask(const std::string& name, int bMerge, EMaskOrder order) {
    SSequenceListLoad load;
    int index = 0, chunks = 0;
    if (!FindSequenceList(name, &index, &chunks)) return load;
    load.bRead = true;
    // Must come before the indices are gathered, because they are positions in LBDisabledSeqs and
    // go stale when that list changes.
    if (!bMerge) HideAllItems(order);
    const std::vector<std::string> sequences = ReadSequenceList(index, chunks);
    std::unordered_set<std::string> wanted(sequences.begin(), sequences.end());
    std::unordered_set<std::string> present;
    std::vector<int> indices;
    for (size_t i = 0; i < LBDisabledSeqs.size(); ++i) {
        const std::string seq(reinterpret_cast<const char*>(LBDisabledSeqs[i]->sequence),
                              size_t(LBDisabledSeqs[i]->length));
        present.insert(seq);
        if (wanted.count(seq)) indices.push_back(int(i));
    }
    for (const SeqMaskItem* item : LBActiveSeqs)
        present.insert(std::string(reinterpret_cast<const char*>(item->sequence), size_t(item->length)));
    for (const std::string& seq : sequences)
        load.bOutOfDate = load.bOutOfDate || !present.count(seq);
    MoveMaskItems(0, indices, order);
    return load;
}

// Returns 1 once the list has been applied, even when sequences were missing; that shows only in
// *pProblem and the log. An unknown name beeps, returns 0 and leaves *pProblem untouched.
int ApplySequenceList(const char* name, std::string* pProblem) {
    int index = 0, chunks = 0;
    if (!name || !FindSequenceList(name, &index, &chunks)) {
        ErrorBeep(0);
        return 0;
    }
    // Taken before any record is masked, because the save at the end depends on whether there were
    // modifications from before this call.
    const bool was_modified = bAnyAreaModified();
    const std::vector<std::string> sequences = ReadSequenceList(index, chunks);
    std::unique_ptr<BusyPopup> popup = ShowMaskingPopup();
    FreeMaskLists();
    // Masks everything first, since the loop below only unmasks; without this, vocabulary outside
    // the list could stay visible.
    for (const int area : {ORV_AREA, PAGE_AREA, ACT_AREA})
        MaskAllRecords(area);
    SApplyCounts counts;
    for (const std::string& sequence : sequences)
        ApplyOneSequence(sequence, counts);
    UpdatePageAndActivityMasks();
    FreeMaskLists();
    masks_dirty = 1;
    if (counts.log.empty())
        plat::DeleteFile(SEQ_LIST_ERROR_LOG);
    else
        plat::SaveFileAtomically(SEQ_LIST_ERROR_LOG, counts.log);
    if (pProblem) *pProblem = OutOfDateText(counts, name);
    status.VocabMasking.SetClamped(1);
    popup.reset();
    SaveDatabase(0, 1, was_modified ? 0 : 1, 0);
    BuildMaskTables(1);
    act_row_drawn = 0;
    return 1;
}

int CheckSequenceAgainstTutor(const char* text, const std::string& sequence, std::string* pLog) {
    char word[IT_MAX_WORD + 1];
    const int len = MakeTutorWord(text, word, nullptr, nullptr);
    char* paths = nullptr;
    // Without a word the tutor is not searched and plen is -1, which skips the loop and ends in a
    // mismatch.
    const int plen = len > 0 ? FindTutorWord(word, len, &paths) : -1;
    bool match = false;
    for (size_t start = 0; plen > 0 && start < size_t(plen) && !match;) {
        size_t end = start;
        // paths holds alternatives split by PATH_SEPARATOR. Each is compared whole, so a sequence
        // that is just the beginning of a path is no match.
        while (end < size_t(plen) && uint8_t(paths[end]) != PATH_SEPARATOR)
            ++end;
        match = std::string(paths + start, end - start) == sequence;
        start = end + 1;
    }
    if (paths) FreeBuffer(&paths);
    if (!match && pLog) *pLog += FormatSequenceListError(len > 0 ? word : "", sequence);
    return match ? 1 : 0;
}

// Builds one tab-separated log line. The word "dog" with a sequence of two icons gives "dog", then
// "CORE " with its blank, then the current area's name, ending in CR LF.
std::string FormatSequenceListError(const char* word, const std::string& sequence) {
    char area[AREA_NAME_LEN + 1];
    GetAreaName(int(global_settings.Area), area);
    return std::string(word) + "\t" + SequenceKinds(sequence) + "\t" + area + "\r\n";
}

void RegisterSequenceListFunctions() {
    RegisterFunctionHandler(FN_LOAD_VOCAB_ULARY_LIST, RunLoadVocabularyList);
}

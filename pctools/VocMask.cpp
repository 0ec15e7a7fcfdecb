// Vocabulary masking: the item lists, their orders and moves, and writing the decision into the database.
#include "pctools/VocMask.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "screen/activity.h"
#include "screen/page.h"
#include "screen/progress.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/masking.h"
#include "vocab/tutor.h"

// Owns the items; all_items and the two lists hold pointers into it. It must therefore not grow
// while they are filled: BuildMaskItemLists fills it whole before taking the first address, and
// FreeMaskLists empties the pointer lists first.
std::vector<SeqMaskItem> mask_items;
std::vector<SeqMaskItem*> all_items;
// The visible items. Together with LBDisabledSeqs, the hidden ones, it holds each item of
// all_items exactly once; moves and resets keep it so.
std::vector<SeqMaskItem*> LBActiveSeqs;
std::vector<SeqMaskItem*> LBDisabledSeqs;
int pending_masking = 0;
int masking_changed = 0;
int masking_cancelled = 0;
int mask_lists_unsaved = 0;

namespace {

constexpr int NUMBER_BYTE_LIMIT = 64;  // a page or activity number byte is 0..63 (stored + 1)
constexpr int PLAIN_TEXT_PROBE = 64;

// The first byte of an element tells its kind by range, in rising order: icon codes from 1, page
// references, tools, activity references, then the separator between paths. 0 belongs to none, as
// it ends a word's paths.
bool bIsCore(uint8_t b) {
    return b >= 1 && b < SEQ_PAGE_REF;
}
bool bIsPageRef(uint8_t b) {
    return b >= SEQ_PAGE_REF && b < SEQ_TOOL;
}
bool bIsTool(uint8_t b) {
    return b >= SEQ_TOOL && b < SEQ_ACTIVITY_REF;
}
bool bIsActivityRef(uint8_t b) {
    return b >= SEQ_ACTIVITY_REF && b < PATH_SEPARATOR;
}
bool bIsRef(uint8_t b) {
    return bIsPageRef(b) || bIsActivityRef(b);
}

// A reference's page or activity number bytes (stored + 1) are both 1..64 and its key byte is not 0.
bool bIsSoundRef(const uint8_t* ref) {
    return ref[1] >= 1 && ref[1] <= NUMBER_BYTE_LIMIT && ref[2] >= 1 && ref[2] <= NUMBER_BYTE_LIMIT &&
           ref[3] >= 1;
}

// Each byte holds a six-bit digit plus 1, low digit first: bytes 3 and 2 give 2 + 64 * 1 = 66. The
// reference must have passed bIsSoundRef, which bounds the result to 0..4095.
int RefNumber(const uint8_t* ref) {
    return (ref[1] - 1) + NUMBER_BYTE_LIMIT * (ref[2] - 1);
}

// The elements of a sequence: the offsets of its references, or false when it is malformed.
bool FindReferences(const uint8_t* seq, int len, std::vector<int>* refs) {
    for (int i = 0; i < len;) {
        const uint8_t b = seq[i];
        if (bIsRef(b)) {
            // The length is tested before bIsSoundRef reads the three bytes after the first. A
            // false result can leave offsets already found in refs.
            if (i + SEQ_REF_BYTES > len || !bIsSoundRef(seq + i)) return false;
            if (refs) refs->push_back(i);
            i += SEQ_REF_BYTES;
        } else if (bIsCore(b) || bIsTool(b)) {
            ++i;
        } else {
            return false;
        }
    }
    return len > 0;
}

// Undoes the plus-one storage to get the database key: a page reference gives three bytes, an
// activity reference four, the third being the reference's own first byte less SEQ_ACTIVITY_REF.
// key needs room for 4.
void RefKey(const uint8_t* ref, int* pArea, char* key, int* pKeyLen) {
    if (bIsPageRef(ref[0])) {
        *pArea = PAGE_AREA;
        key[0] = char(ref[1] - 1);
        key[1] = char(ref[2] - 1);
        key[2] = char(ref[3] - 1);
        *pKeyLen = 3;
        return;
    }
    *pArea = ACT_AREA;
    key[0] = char(ref[1] - 1);
    key[1] = char(ref[2] - 1);
    key[2] = char(ref[0] - SEQ_ACTIVITY_REF);
    key[3] = char(ref[3] - 1);
    *pKeyLen = 4;
}

bool bRecordExists(int area, const char* key, int keyLen) {
    return (FindDbSequence(area, key, keyLen) & 2) != 0;
}

// The activity header {72, lo, hi} exists and names a type other than 0.
bool bActivityIsTyped(int activity) {
    // The number is split the way RefNumber joins it: activity 200 gives 8 and 3, as 8 + 64 * 3 =
    // 200.
    const char key[3] = {char(ACT_HEADER_KIND), char(activity & 0x3F), char(activity >> 6)};
    char first[2] = {};
    char* message = nullptr;
    const int len = FetchDbRecord(ACT_AREA, key, 3, &message, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr);
    if (len >= 1 && message) first[0] = message[0];
    if (message) FreeBuffer(&message);
    return len >= 1 && (uint8_t(first[0]) & 0x7F) != 0;
}

std::string FetchMessage(int area, const char* key, int keyLen, int* pMasked) {
    char* message = nullptr;
    const int len = FetchDbRecord(area, key, keyLen, &message, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, pMasked);
    std::string text = len >= 0 && message ? std::string(message, size_t(len)) : std::string();
    if (message) FreeBuffer(&message);
    return text;
}

// The message holds DELETE-WORD outside marker spans.
bool HasDeleteWordCode(const std::string& message) {
    CItemStateSaver saver;
    std::string copy = message;
    int span = 0;
    for (char* p = copy.data(); *p;) {
        p = GetNextItem(p);
        const int code = fn_code;
        if (!code) continue;
        // Inside a span only its end matters: the same marker again, or for a speech span either
        // text marker too. Other codes, DELETE-WORD and further opening markers included, are
        // passed over, so spans do not nest and an unclosed one covers the rest of the message.
        if (span) {
            if (code == span ||
                (span == FN_SPEECH_MARKER && (code == FN_TEXT_MARKER || code == FN_TEXT_SPEECH_MARKER)))
                span = 0;
            continue;
        }
        if (code == FN_RUV_MARKER || code == FN_OUTPUT_MARKER || code == FN_PROMPT_MARKER ||
            code == FN_IBM_MARKER || code == FN_MAC_MARKER || code == FN_SPEECH_MARKER) {
            span = code;
            continue;
        }
        if (code == FN_DELETE_WORD) return true;
    }
    return false;
}

// Whether a tutor path is one masking offers.
bool bPathIsMaskable(const uint8_t* seq, int len) {
    std::vector<int> refs;
    if (!FindReferences(seq, len, &refs)) return false;
    // Paths that start on a page are not offered; one that starts in an activity is offered only
    // if that activity has a type and carries no mark.
    if (bIsPageRef(seq[0])) return false;
    if (bIsActivityRef(seq[0])) {
        const int activity = RefNumber(seq);
        if (IsMaskMarkSet(activity, ACTIVITY_MARK_KIND) || !bActivityIsTyped(activity)) return false;
    }
    if (refs.size() < 2) return true;
    // The last reference ends the sequence; when something follows it, the first reference decides.
    const uint8_t* last = seq + refs.back();
    if (!ZEPH_ASSERT(refs.back() == len - SEQ_REF_BYTES && "idx")) last = seq + refs.front();
    if (IsMaskMarkSet(RefNumber(last), bIsPageRef(last[0]) ? PAGE_MARK_KIND : ACTIVITY_MARK_KIND))
        return false;
    int area = 0, key_len = 0;
    char key[4];
    RefKey(last, &area, key, &key_len);
    // A missing record passes here, but AddMaskItem fetches the path's final record itself and
    // drops the path when that fails.
    if (!bRecordExists(area, key, key_len)) return true;
    const std::string message = FetchMessage(area, key, key_len, nullptr);
    char plain[PLAIN_TEXT_PROBE + 1];
    // A record that says plain text is offered only when it also deletes a word.
    if (ExtractPlainText(message.c_str(), plain, PLAIN_TEXT_PROBE) == 0) return true;
    return HasDeleteWordCode(message);
}

// The build: items in build order, whether each starts hidden, and where a word's page or activity
// sequences ended (text folded + last reference -> item), to keep only the shortest.
struct SBuild {
    std::vector<SeqMaskItem> items;
    std::vector<char> hidden;
    // Indices, not pointers, since items may reallocate while it grows.
    std::unordered_map<std::string, size_t> by_text_and_ref;
};

void AddMaskItem(SBuild& build, const uint8_t* seq, int len, const char* word, int wordLen) {
    int area = 0, key_len = 0;
    char key[DB_MAX_KEY];
    if (!GetFinalRecordKey(seq, len, &area, key, &key_len)) return;
    int masked = 0;
    // A path whose final record cannot be fetched gives no item. Otherwise that record's masked
    // bit decides which list the item starts in.
    if (FetchDbRecord(area, key, key_len, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      &masked) < 0)
        return;
    if (!ZEPH_ASSERT(wordLen > 0 && "len")) return;
    SeqMaskItem item{};
    std::memcpy(item.sequence, seq, size_t(len));
    item.length = len;
    const int text_len = std::min(wordLen, MASK_TEXT_MAX);
    std::memcpy(item.text, word, size_t(text_len));
    item.text[text_len] = 0;
    if (len > SEQ_REF_BYTES && bIsRef(seq[len - SEQ_REF_BYTES])) {
        // The zero byte cannot occur in the text, so text and reference cannot run into each other
        // and make two different pairs look alike.
        const std::string id =
            FoldedMaskText(item.text) + '\0' + std::string(reinterpret_cast<const char*>(seq + len - 4), 4);
        const auto [at, inserted] = build.by_text_and_ref.try_emplace(id, build.items.size());
        if (!inserted) {
            SeqMaskItem& earlier = build.items[at->second];
            // Both paths end in the same reference and thus lead to the same record, so the hidden
            // flag already stored stays right when the shorter path replaces the longer. Lengths
            // 7, 5, 6 in turn leave the path of 5.
            if (len < earlier.length) {
                std::memcpy(earlier.sequence, seq, size_t(len));
                earlier.length = len;
            }
            return;
        }
    }
    build.items.push_back(item);
    build.hidden.push_back(masked ? 1 : 0);
}

bool bHasLetterOrDigit(const char* word, int len) {
    for (int i = 0; i < len; ++i)
        if (std::isalnum(uint8_t(word[i])) || uint8_t(word[i]) >= 0xC0) return true;
    return false;
}

// Splits the paths at PATH_SEPARATOR: A B separator C 0 gives A B and C. Two separators in a row
// yield an empty path, which is skipped, and a 0 ends the scan even before len.
void AddTutorWordSequences(SBuild& build, const char* word, int wordLen, const uint8_t* paths, int len) {
    for (int start = 0; start < len;) {
        int end = start;
        while (end < len && paths[end] != PATH_SEPARATOR && paths[end] != 0)
            ++end;
        const int seq_len = end - start;
        if (seq_len > 0) {
            if (!ZEPH_ASSERT(seq_len < MASK_SEQUENCE_MAX + 1 && "clen < sizeof(codes)")) {
            } else if (bPathIsMaskable(paths + start, seq_len)) {
                AddMaskItem(build, paths + start, seq_len, word, wordLen);
            }
        }
        if (end < len && paths[end] == 0) break;
        start = end + 1;
    }
}

// Lower-cased Windows-1252 letter, for comparisons ignoring case.
uint8_t FoldCase(uint8_t c) {
    if (c >= 'A' && c <= 'Z') return uint8_t(c + 32);
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return uint8_t(c + 32);
    // These three have their small letters 16 higher, 0x8A at 0x9A; 0x9F pairs with 0xFF instead.
    if (c == 0x8A || c == 0x8C || c == 0x8E) return uint8_t(c + 16);
    if (c == 0x9F) return 0xFF;
    return c;
}

int CompareFolded(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const uint8_t x = FoldCase(uint8_t(*a));
        const uint8_t y = FoldCase(uint8_t(*b));
        if (x != y || x == 0) return int(x) - int(y);
    }
}

int CompareBytes(const uint8_t* a, int aLen, const uint8_t* b, int bLen) {
    const int common = std::min(aLen, bLen);
    const int c = common > 0 ? std::memcmp(a, b, size_t(common)) : 0;
    if (c != 0) return c;
    return aLen - bLen;
}

// The first character's place in word order: ASCII letters and digits by their byte value, every other
// character after them.
int FirstCharRank(const char* text) {
    const uint8_t c = uint8_t(text[0]);
    // Case still counts here: "Zoo" (90) comes before "apple" (97), while a first letter "é" ranks
    // 256, after both.
    return c < 0x80 && std::isalnum(c) ? c : 0x100;
}

int CompareSequences(const SeqMaskItem* a, const SeqMaskItem* b) {
    if (a->length != b->length) return a->length - b->length;
    return std::memcmp(a->sequence, b->sequence, size_t(a->length));
}

}  // namespace

std::vector<SeqMaskItem*>& MaskListOf(int bHidden) {
    return bHidden ? LBDisabledSeqs : LBActiveSeqs;
}

std::string DescribeItemPlace(const SeqMaskItem& item) {
    std::vector<int> refs;
    if (!FindReferences(item.sequence, item.length, &refs)) return "";
    if (refs.empty()) return bIsTool(item.sequence[0]) ? "activity tool" : "";
    // The last reference names the place. A page number at or beyond MAX_PAGES must not index
    // page_names and is shown as a number, like a page or activity without a name.
    const uint8_t* last = item.sequence + refs.back();
    const int number = RefNumber(last);
    if (bIsPageRef(last[0]))
        return std::string("page ") +
               (number < MAX_PAGES && page_names[number][0] ? page_names[number] : std::to_string(number));
    char name[64] = "";
    ReadActivityHeader(number, nullptr, nullptr, nullptr, nullptr, name, nullptr, nullptr);
    return std::string("activity ") + (name[0] ? name : std::to_string(number));
}

int CoreRunLength(const uint8_t* sequence, int length) {
    int run = 0;
    while (run < length && bIsCore(sequence[run]))
        ++run;
    return run;
}

// Finds the one record a sequence leads to: the last reference wins over all that comes before it,
// then a leading tool, then a pure run of icons. Icons 5 9 give the key 4 8 in ORV_AREA. On false
// the outputs are not set. key needs room for DB_MAX_ICONS bytes and at least 4.
bool GetFinalRecordKey(const uint8_t* sequence, int length, int* pArea, char* key, int* pKeyLen) {
    std::vector<int> refs;
    if (length < 1 || length > MASK_SEQUENCE_MAX || !FindReferences(sequence, length, &refs)) return false;
    if (!refs.empty()) {
        RefKey(sequence + refs.back(), pArea, key, pKeyLen);
        return true;
    }
    if (bIsTool(sequence[0])) {
        *pArea = ACT_AREA;
        key[0] = char(ACT_TOOL_KIND);
        key[1] = char(sequence[0] - SEQ_TOOL);
        *pKeyLen = 2;
        return true;
    }
    if (CoreRunLength(sequence, length) != length || length > DB_MAX_ICONS) return false;
    for (int i = 0; i < length; ++i)
        key[i] = char(sequence[i] - 1);
    *pArea = ORV_AREA;
    *pKeyLen = length;
    return true;
}

int BuildMaskItemLists(int bProgress) {
    if (bAnyAreaModified()) SaveDatabase(0, bProgress, 0, 0);
    // Lists already built are left as they are, with the moves made in them; FreeMaskLists must be
    // called to have the tutor's words read again.
    if (bMaskListsExist()) return 1;
    FreeMaskLists();
    std::unique_ptr<BusyPopup> popup;
    if (bProgress) popup = ShowMaskingPopup();
    SBuild build;
    ForEachTutorWord([&](const char* word, int len, const uint8_t* paths, int pathsLen) {
        if (bHasLetterOrDigit(word, len)) AddTutorWordSequences(build, word, len, paths, pathsLen);
    });
    if (build.items.empty()) return 0;
    mask_items = std::move(build.items);
    all_items.reserve(mask_items.size());
    // Addresses are taken only now that mask_items has its final size; the sorts below move
    // pointers, not items.
    for (size_t i = 0; i < mask_items.size(); ++i) {
        all_items.push_back(&mask_items[i]);
        MaskListOf(build.hidden[i]).push_back(&mask_items[i]);
    }
    SortMaskList(LBActiveSeqs, MASK_ORDER_WORDS);
    SortMaskList(LBDisabledSeqs, MASK_ORDER_WORDS);
    SortMaskList(all_items, MASK_ORDER_WORDS);
    return 1;
}

std::unique_ptr<BusyPopup> ShowMaskingPopup() {
    if (progress_popup_active) return nullptr;
    return std::make_unique<ProgressPopup>(TXT_PLEASE_WAIT, 0, PROGRESS_ANIMATED, nullptr);
}

int bMaskListsExist() {
    return mask_items.empty() ? 0 : 1;
}

void FreeMaskLists() {
    mask_lists_unsaved = 0;
    LBActiveSeqs.clear();
    LBDisabledSeqs.clear();
    all_items.clear();
    mask_items.clear();
    mask_items.shrink_to_fit();
}

// Each step settles only ties of the one before, down to the sequence, so two items compare equal
// only with the same text and the same sequence.
int CompareByWords(const SeqMaskItem* a, const SeqMaskItem* b) {
    const int rank = FirstCharRank(a->text) - FirstCharRank(b->text);
    if (rank != 0) return rank;
    if (const int c = CompareFolded(a->text, b->text)) return c;
    if (const int c = std::strcmp(a->text, b->text)) return c;
    return CompareSequences(a, b);
}

int CompareByFirstIcons(const SeqMaskItem* a, const SeqMaskItem* b) {
    return CompareBytes(a->sequence, a->length, b->sequence, b->length);
}

// Items that begin with icons come first, ordered by the last icon of that run, then by its
// length, then by its bytes: 9 3 comes before 1 2 3, and both before 1 4. What follows the run is
// not compared, so such ties are left to the sort.
int CompareByLastIcons(const SeqMaskItem* a, const SeqMaskItem* b) {
    const int a_run = CoreRunLength(a->sequence, a->length);
    const int b_run = CoreRunLength(b->sequence, b->length);
    if ((a_run > 0) != (b_run > 0)) return a_run > 0 ? -1 : 1;
    if (a_run == 0) {
        if (a->sequence[0] != b->sequence[0]) return int(a->sequence[0]) - int(b->sequence[0]);
        return CompareSequences(a, b);
    }
    if (a->sequence[a_run - 1] != b->sequence[b_run - 1])
        return int(a->sequence[a_run - 1]) - int(b->sequence[b_run - 1]);
    if (a_run != b_run) return a_run - b_run;
    return std::memcmp(a->sequence, b->sequence, size_t(a_run));
}

void SortMaskList(std::vector<SeqMaskItem*>& list, EMaskOrder order) {
    int (*compare)(const SeqMaskItem*, const SeqMaskItem*) = CompareByWords;
    if (order == MASK_ORDER_FIRST_ICONS) compare = CompareByFirstIcons;
    if (order == MASK_ORDER_LAST_ICONS) compare = CompareByLastIcons;
    // Stable, so items CompareByLastIcons finds equal keep their former order.
    std::stable_sort(list.begin(), list.end(),
                     [compare](const SeqMaskItem* a, const SeqMaskItem* b) { return compare(a, b) < 0; });
}

int MoveMaskItems(int bToHidden, std::vector<int> indices, EMaskOrder order) {
    std::vector<SeqMaskItem*>& from = MaskListOf(bToHidden ? 0 : 1);
    std::vector<SeqMaskItem*>& to = MaskListOf(bToHidden);
    std::sort(indices.begin(), indices.end());
    // A repeated index would, after the first erase, take the next item along as well.
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    int moved = 0;
    // From the highest index down, since an erase shifts only the items after it: of 1 and 3,
    // taking 1 first would leave the other at 2. Indices outside the list are ignored and not
    // counted.
    for (auto it = indices.rbegin(); it != indices.rend(); ++it) {
        if (*it < 0 || size_t(*it) >= from.size()) continue;
        to.push_back(from[size_t(*it)]);
        from.erase(from.begin() + *it);
        ++moved;
    }
    SortMaskList(from, order);
    SortMaskList(to, order);
    return moved;
}

// Refilled from all_items instead of moved, so no item is lost or doubled. Only the lists change;
// the masked bits follow when WriteItemMasks runs.
void ShowAllItems(EMaskOrder order) {
    LBDisabledSeqs.clear();
    LBActiveSeqs = all_items;
    SortMaskList(LBActiveSeqs, order);
}

void HideAllItems(EMaskOrder order) {
    LBActiveSeqs.clear();
    LBDisabledSeqs = all_items;
    SortMaskList(LBDisabledSeqs, order);
}

std::string FoldedMaskText(const char* text) {
    std::string folded(text);
    for (char& c : folded)
        c = char(FoldCase(uint8_t(c)));
    return folded;
}

namespace {

// The records an item governs: its core run's sequence record and the key record of its last reference.
// Each is named by its area byte followed by its key.
std::vector<std::string> GovernedRecords(const uint8_t* sequence, int length) {
    std::vector<std::string> records;
    const int run = CoreRunLength(sequence, length);
    if (run > 0 && run <= DB_MAX_ICONS) {
        std::string id(1, char(ORV_AREA));
        for (int i = 0; i < run; ++i)
            id.push_back(char(sequence[i] - 1));
        records.push_back(id);
    }
    // The last four bytes must lie behind the icon run: two icons and a reference, length 6, give
    // two records, while two icons alone give just the sequence record.
    if (length < run + SEQ_REF_BYTES) return records;
    const uint8_t* last = sequence + length - SEQ_REF_BYTES;
    if (!bIsRef(last[0]) || !bIsSoundRef(last)) return records;
    int area = 0, key_len = 0;
    char key[4];
    RefKey(last, &area, key, &key_len);
    records.push_back(char(area) + std::string(key, size_t(key_len)));
    return records;
}

void SetGovernedRecordMasked(const std::string& id, int bMasked) {
    SetDbRecordMasked(uint8_t(id[0]), id.data() + 1, int(id.size()) - 1, bMasked);
}

// Decides every record {kind, lo, hi} of an area by the evaluation, then writes the decisions.
void DecideLinkRecords(int area, uint8_t kind, int (*isMasked)(int, int, int*)) {
    const std::vector<std::string> keys = FindDbKeysWithPrefix(area, std::string(1, char(kind)));
    // Undecided keys and those of another shape keep 0 and are written as unmasked. All decisions
    // are made before the first write, so none is influenced by a bit just changed.
    std::vector<char> masked(keys.size(), 0);
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string& key = keys[i];
        if (key.size() != 3 || uint8_t(key[1]) >= NUMBER_BYTE_LIMIT || uint8_t(key[2]) >= NUMBER_BYTE_LIMIT)
            continue;
        int decided = 0;
        const int result = isMasked(uint8_t(key[1]) + NUMBER_BYTE_LIMIT * uint8_t(key[2]), 0, &decided);
        masked[i] = char(decided && result);
    }
    for (size_t i = 0; i < keys.size(); ++i)
        SetDbRecordMasked(area, keys[i].data(), int(keys[i].size()), masked[i]);
}

}  // namespace

void MaskAllRecords(int area) {
    // Icon sequences begin with an icon code below the first reference byte; page and activity key records
    // with a number byte. The link, header and tool records begin above these.
    // A record that says no word (a function key, a link) is judged by what it leads to, not by its bit:
    // it keeps its bit.
    const int first_bytes = area == ORV_AREA ? SEQ_PAGE_REF : NUMBER_BYTE_LIMIT;
    char plain[PLAIN_TEXT_PROBE + 1];
    for (int first = 0; first < first_bytes; ++first)
        for (const std::string& key : FindDbKeysWithPrefix(area, std::string(1, char(first))))
            if (ExtractPlainText(FetchMessage(area, key.data(), int(key.size()), nullptr).c_str(), plain,
                                 PLAIN_TEXT_PROBE) > 0)
                SetDbRecordMasked(area, key.data(), int(key.size()), 1);
}

void WriteItemMasks() {
    // Masking comes first because items share records: an icon run used by a hidden and a visible
    // item must end up unmasked. Masking the hidden items after unmasking the visible ones would
    // hide it again.
    for (const int area : {ORV_AREA, PAGE_AREA, ACT_AREA})
        MaskAllRecords(area);
    for (const SeqMaskItem* item : LBActiveSeqs)
        UnmaskSequenceRecords(item->sequence, item->length);
}

void UnmaskSequenceRecords(const uint8_t* sequence, int length) {
    for (const std::string& id : GovernedRecords(sequence, length))
        SetGovernedRecordMasked(id, 0);
}

void ApplyMaskLists() {
    // Both flags are put back at the end, to 1 if either was set before and else to 0, whatever
    // the mask writes do to them in between.
    const int keep = vocab_lists_dirty || status.ITNeedsBuilt ? 1 : 0;
    status.VocabMasking.SetClamped(LBDisabledSeqs.empty() ? 0 : pending_masking);
    const std::unique_ptr<BusyPopup> popup = ShowMaskingPopup();
    WriteItemMasks();
    if (LBDisabledSeqs.empty())
        ClearPageAndActivityMasks();
    else
        UpdatePageAndActivityMasks();
    masks_dirty = 1;
    vocab_lists_dirty = keep;
    status.ITNeedsBuilt.SetClamped(keep);
}

void ClearPageAndActivityMasks() {
    for (const auto& [area, kind] : {std::pair{PAGE_AREA, PAGE_RECORD_KIND}, {ACT_AREA, ACT_HEADER_KIND}})
        for (const std::string& key : FindDbKeysWithPrefix(area, std::string(1, char(kind))))
            SetDbRecordMasked(area, key.data(), int(key.size()), 0);
}

void UpdatePageAndActivityMasks() {
    // Set for the length of the evaluation. The caches are emptied before it, so old results are
    // not reused, and again after it, since masked bits have been written meanwhile.
    mask_building = 1;
    ClearMaskCaches();
    ResetMaskLinks();
    DecideLinkRecords(PAGE_AREA, PAGE_RECORD_KIND, IsPageMasked);
    DecideLinkRecords(ACT_AREA, ACT_HEADER_KIND, IsActivityMasked);
    mask_building = 0;
    ClearMaskCaches();
}

namespace {

// Punctuation may end a text but a space may not: "hello! " becomes "hello!". The ellipsis must
// pass, or a cut text would lose its mark.
bool bKeepsAtEnd(uint8_t c) {
    return c == ELLIPSIS_CHAR || (c < 0x80 && (std::isalnum(c) || std::ispunct(c)));
}

}  // namespace

// Collects the characters of a message that lie outside marker spans, without its function codes.
// out needs maxLen + 1 bytes; the result is the length, 0 for a null message.
int ExtractPlainText(const char* message, char* out, int maxLen) {
    CItemStateSaver saver;
    std::string copy = message ? message : "";
    int n = 0;
    int span = 0;
    for (char* p = copy.data(); *p;) {
        p = GetNextItem(p);
        if (fn_code) {
            if (span) {
                if (bClosesSpan(span, fn_code)) span = 0;
            } else {
                span = SpanEndOf(fn_code);
            }
            continue;
        }
        const uint8_t c = fn_lead;
        // Nothing is taken until an ASCII letter, a digit or an apostrophe: "(hi) " skips the
        // bracket and ends as "hi)".
        if (span || (n == 0 && !(c < 0x80 && std::isalnum(c)) && c != '\'')) continue;
        // Reached only when a further character arrives, so a text of exactly maxLen stays whole;
        // with maxLen 4, "hello" becomes "hel" and the ellipsis.
        if (n == maxLen) {
            if (maxLen > 0) out[maxLen - 1] = char(ELLIPSIS_CHAR);
            break;
        }
        out[n++] = char(c);
    }
    while (n > 0 && !bKeepsAtEnd(uint8_t(out[n - 1])))
        --n;
    out[n] = 0;
    return n;
}

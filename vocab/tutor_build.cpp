// Building the icon tutor: adding a path to a word, and the rebuild that walks the vocabulary.
//
// A rebuild collects its words in a sorted staging map and writes the area once at the end: the area's
// record-by-record inserts would move the area's tail for every word. The staging keeps the area's
// accounting (the bytes the area would use), so a full area stops a rebuild where the area itself would.
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/io.h"
#include "base/popups.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/activity.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/private/tutor_area.h"
#include "vocab/tutor.h"

namespace {

constexpr int FIRST_STORED_PAGE = 4;
constexpr int MAX_TOOL_KEYS = ACTIVITY_STEP - TOOL_STEP;
constexpr int MAX_STEP_ROW = PATH_SEPARATOR - ACTIVITY_STEP - 1;  // rows 0..14 fit a step byte
constexpr int LAST_PATH_ICON = PAGE_STEP - 2;                     // icon 143 would read as a page step
constexpr int SERVICE_PERIOD = 1000;  // AddTutorPath calls between window services
constexpr int PROGRESS_PERIOD_RECORDS = 50;
constexpr int MESSAGE_TAG = 169;

int tutor_cancel = 0;
int add_path_calls = 0;

// The words of a rebuild in area order, and the bytes the area would use.
struct STutorStaging {
    std::map<std::string, std::string> words;
    int group_words[256] = {};
    int used = it::LINK_SIZE;
};
STutorStaging* staging = nullptr;

int RecordBytes(int len, int dlen) {
    return it::RECORD_HEAD + len - 1 + dlen;
}

// The bytes of one step at the start of path (4 for a page or activity step).
int StepLength(std::string_view path) {
    return !path.empty() && bIsKeyStep(uint8_t(path[0])) ? KEY_STEP_BYTES : 1;
}

std::string_view FirstStep(std::string_view path) {
    return path.substr(0, size_t(StepLength(path)));
}

std::string_view LastStep(std::string_view path) {
    std::string_view last;
    for (size_t i = 0; i < path.size(); i += last.size())
        last = path.substr(i, size_t(StepLength(path.substr(i))));
    return last;
}

int StepsOf(std::string_view path) {
    return CountPathSteps(std::string(path).c_str());
}

std::vector<std::string_view> SplitPaths(std::string_view list) {
    std::vector<std::string_view> paths;
    while (!list.empty()) {
        const size_t end = list.find(char(PATH_SEPARATOR));
        paths.push_back(list.substr(0, end));
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    return paths;
}

// The word's path list with the new path in its place; nothing when the list stays as it is.
std::optional<std::string> MergeTutorPath(std::string_view list, std::string_view path) {
    const int max_paths = search_db_in_area ? IT_MAX_SEARCH_PATHS : IT_MAX_PATHS;
    // The search database keeps every core sequence, also those that share their first and last icons.
    const bool bKeepSameEnds = search_db_in_area && uint8_t(LastStep(path)[0]) < PAGE_STEP;
    const int steps = StepsOf(path);
    std::vector<std::string_view> paths = SplitPaths(list);
    size_t position = paths.size();
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string_view existing = paths[i];
        const int existing_steps = StepsOf(existing);
        if (existing == path) return std::nullopt;
        if (!bKeepSameEnds && FirstStep(existing) == FirstStep(path) &&
            LastStep(existing) == LastStep(path) && steps >= existing_steps)
            return std::nullopt;
        if (position == paths.size() && existing_steps > steps) position = i;
    }
    if (int(paths.size()) >= max_paths) {
        if (position >= paths.size()) return std::nullopt;
        paths.resize(size_t(max_paths) - 1);
    }
    paths.insert(paths.begin() + std::ptrdiff_t(position), path);
    std::string merged;
    for (const std::string_view p : paths) {
        if (!merged.empty()) merged.push_back(char(PATH_SEPARATOR));
        merged.append(p);
    }
    return merged;
}

// A record does not fit: the tutor (or the search database) is switched off and the build ends.
int OnAreaFull() {
    if (search_db_in_area) {
        status.NoZEPHSearch.SetClamped(1);
    } else {
        status.VocabMasking.SetClamped(0);
        status.ITManualUpd.SetClamped(1);
        status.NoIconTutor.SetClamped(1);
    }
    tutor_cancel = 1;
    return 0;
}

int AddStagedPath(const std::string& word, std::string_view path) {
    const auto found = staging->words.find(word);
    const int len = int(word.size());
    if (found == staging->words.end()) {
        const bool new_group = staging->group_words[uint8_t(word[0])] == 0;
        const int size = RecordBytes(len, int(path.size()));
        if (staging->used + size + it::LINK_SIZE > IT_MAX_MEM) return OnAreaFull();
        staging->words.emplace(word, std::string(path));
        ++staging->group_words[uint8_t(word[0])];
        staging->used += size + (new_group ? it::LINK_SIZE : 0);
        return 1;
    }
    std::optional<std::string> merged = MergeTutorPath(found->second, path);
    if (!merged) return 1;
    const int size = RecordBytes(len, int(merged->size()));
    if (staging->used + size + it::LINK_SIZE > IT_MAX_MEM) return OnAreaFull();
    staging->used += size - RecordBytes(len, int(found->second.size()));
    found->second = std::move(*merged);
    return 1;
}

int AddAreaPath(const char* word, int len, std::string_view path) {
    char* list = nullptr;
    const int found = FindTutorWord(word, len, &list);
    if (found < 0) {
        if (!bTutorRecordFits(word, len, path.data(), int(path.size()))) return OnAreaFull();
        InsertTutorWord(word, len, path.data(), int(path.size()));
        return 1;
    }
    std::optional<std::string> merged = MergeTutorPath(std::string_view(list, size_t(found)), path);
    FreeBuffer(&list);
    if (!merged) return 1;
    if (!bTutorRecordFits(word, len, merged->data(), int(merged->size()))) return OnAreaFull();
    DeleteTutorWord(word, len);
    InsertTutorWord(word, len, merged->data(), int(merged->size()));
    return 1;
}

// Writes the staged words into the (empty) area.
void CommitStaging(const STutorStaging& words) {
    std::string bytes;
    bytes.reserve(size_t(words.used));
    size_t link = 0;
    for (auto word = words.words.begin(); word != words.words.end(); ++word) {
        const auto first = uint8_t(word->first[0]);
        if (bytes.empty() || uint8_t(bytes[link + 1]) != first) {
            link = bytes.size();
            bytes.append(size_t(it::LINK_SIZE), 0);
            bytes[link + 1] = char(first);
        }
        const auto next = std::next(word);
        const bool bLast = next == words.words.end() || uint8_t(next->first[0]) != first;
        const size_t at = bytes.size();
        bytes.append(size_t(RecordBytes(int(word->first.size()), int(word->second.size()))), 0);
        it::WriteRecord(reinterpret_cast<uint8_t*>(bytes.data() + at),
                        reinterpret_cast<const uint8_t*>(word->first.data()), int(word->first.size()),
                        reinterpret_cast<const uint8_t*>(word->second.data()), int(word->second.size()),
                        bLast);
        it::WriteLink(reinterpret_cast<uint8_t*>(bytes.data() + link), first, uint32_t(bytes.size() - link));
    }
    ZEPH_ASSERT(int(bytes.size()) + it::LINK_SIZE == words.used);
    it::SetAreaBytes(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()));
}

// ---- The walk of the vocabulary ----

// One record of a group of an area, as the walkers see it: its key and its message.
struct SWalkRecord {
    uint8_t key[DB_MAX_KEY];
    int keyLen;
    std::string message;  // empty when the record has no usable message
};

// The records of area whose key begins with first and that wanted(key, keyLen) accepts, copied before the
// walker looks at them (the walk goes on into other groups of the same area).
template <typename FWanted>
std::vector<SWalkRecord> GroupRecords(int area, uint8_t first, FWanted wanted) {
    std::vector<SWalkRecord> records;
    plat::CScopedLock lock(db_lock);
    CDbMainLink link;
    for (link.SetAddress(GetAreaStart(area)); !link.bEndOfList() && link.FirstByte() <= first; link.Next()) {
        if (link.FirstByte() < first) continue;
        char* buffer = nullptr;
        CDbRecord record;
        for (record.SetAddress(link.FirstRecord());; record.SetAddress(record.NextAddress())) {
            SWalkRecord walk_record{};
            walk_record.key[0] = first;
            walk_record.keyLen = 1 + record.iFurtherKeys();
            std::memcpy(walk_record.key + 1, record.m_abKey, size_t(walk_record.keyLen - 1));
            if (wanted(walk_record.key, walk_record.keyLen)) {
                const int length = record.GetMessage(&buffer, MESSAGE_TAG, false);
                if (length >= 1 && length <= DB_MAX_MESSAGE)
                    walk_record.message.assign(buffer, size_t(length));
                records.push_back(std::move(walk_record));
            }
            if (record.bIsLast()) break;
        }
        if (buffer) FreeBuffer(&buffer);
        break;
    }
    return records;
}

struct SWalk {
    BusyPopup* progress = nullptr;
    std::vector<uint8_t> page_visits = std::vector<uint8_t>(MAX_PAGES);
    std::vector<uint8_t> activity_visits = std::vector<uint8_t>(MAX_ACTIVITIES);
    int records = 0;
    int percent = 0;
};
SWalk* walk = nullptr;

void StepProgress() {
    if (++walk->records % PROGRESS_PERIOD_RECORDS == 0 && walk->progress) walk->progress->Step(walk->percent);
}

std::string KeyStep(uint8_t marker, int number, int key) {
    return {char(marker), char((number & 0x3F) + 1), char((number >> 6) + 1), char(key + 1)};
}

// Whether a page (kind PAGE_STEP) or an activity (ACTIVITY_STEP) is named by a step of the path.
bool bIsOnPath(std::string_view path, int kind, int number) {
    for (size_t i = 0; i < path.size();) {
        const std::string_view step = path.substr(i, size_t(StepLength(path.substr(i))));
        const auto marker = uint8_t(step[0]);
        const bool page = marker >= PAGE_STEP && marker < TOOL_STEP;
        const bool activity = marker >= ACTIVITY_STEP && marker < PATH_SEPARATOR;
        if (step.size() == size_t(KEY_STEP_BYTES) && (kind == PAGE_STEP ? page : activity) &&
            PathStepNumber(step) == number)
            return true;
        i += step.size();
    }
    return false;
}

// An activity the user can choose from the activity row on its own while the tutor shows activity keys.
bool bIsActivityMarked(int activity) {
    if (!status.ITShowActKey || IsMaskMarkSet(activity, ACTIVITY_STEP)) return false;
    const char key[3] = {char(ACT_HEADER_KIND), char(activity & 0x3F), char(activity >> 6)};
    char* header = nullptr;
    const int length = FetchDbRecord(ACT_AREA, key, 3, &header, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr);
    const bool shown = length >= 1 && (header[0] & 0x7F) != 0;
    if (header) FreeBuffer(&header);
    return shown;
}

// A page or activity seen before is walked again only for paths that begin where the user begins: a core
// icon, a tool key, or a marked activity within the link limit.
bool bRevisitAllowed(std::string_view path, int depth, int kind) {
    if (path.empty()) return false;
    const auto first = uint8_t(path[0]);
    if (first < PAGE_STEP || (first >= TOOL_STEP && first < ACTIVITY_STEP)) return true;
    return first >= ACTIVITY_STEP && path.size() >= size_t(KEY_STEP_BYTES) &&
           bIsActivityMarked(PathStepNumber(path)) && depth <= GetMaxLinkDepth(kind);
}

bool bMayVisit(std::vector<uint8_t>& visits, int number, std::string_view path, int depth, int kind) {
    if (visits[size_t(number)] == 0) {
        visits[size_t(number)] = 1;
        return true;
    }
    return bRevisitAllowed(path, depth, kind);
}

int AddWordPath(const char* word, int len, const std::string& path) {
    return AddTutorPath(word, len, path.c_str());
}

int IndexActivity(int activity, int depth, const std::string& path, const char* prefix);

int IndexPage(int page, int depth, const std::string& path) {
    if (page < FIRST_STORED_PAGE || page >= MAX_PAGES || IsMaskMarkSet(page, PAGE_STEP)) return 1;
    if (tutor_cancel) return 0;
    if (bIsOnPath(path, PAGE_STEP, page) || !bMayVisit(walk->page_visits, page, path, depth, PAGE_STEP))
        return 1;
    const int limit = GetMaxLinkDepth(PAGE_STEP);
    const auto keys_of_page = [page](const uint8_t* key, int keyLen) {
        return keyLen == 3 && key[1] == (page >> 6) && key[2] < PAGE_KEY_LIMIT;
    };
    for (const SWalkRecord& record : GroupRecords(PAGE_AREA, uint8_t(page & 0x3F), keys_of_page)) {
        StepProgress();
        if (record.message.empty()) continue;
        const char* msg = record.message.c_str();
        char word[IT_MAX_WORD + 1];
        int activity = -1, linked_page = -1;
        const int word_len = MakeTutorWord(msg, word, &activity, &linked_page);
        const std::string step = path + KeyStep(PAGE_STEP, page, record.key[2]);
        if (word_len > 0) {
            if (!AddWordPath(word, word_len, step)) return 0;
            continue;
        }
        if (CountPathSteps(step.c_str()) > IT_MAX_PATH_STEPS) continue;
        if (linked_page >= 0 && linked_page != page && depth < limit &&
            !IndexPage(linked_page, depth + 1, step))
            return 0;
        if (activity >= 0 && !bIsOnPath(step, ACTIVITY_STEP, activity) &&
            !IndexActivity(activity, 0, step, nullptr))
            return 0;
    }
    return tutor_cancel ? 0 : 1;
}

// The word of an activity key after the prefix a sequence gave: "prefix word", or joined directly when
// the key deletes characters (its first DELETE-CHARACTER takes back the blank after the prefix).
int JoinPrefix(const char* prefix, const char* msg, char* word, int len) {
    if (!prefix || !prefix[0]) return len;
    const int prefix_len = int(std::strlen(prefix));
    const int deletes = CountDeleteCharCodes(msg);
    std::string joined;
    if (deletes > 0) {
        if (deletes - 1 > prefix_len) return len;
        joined = std::string(prefix, size_t(prefix_len - (deletes - 1))) + word;
    } else {
        joined = std::string(prefix) + " " + word;
    }
    if (int(joined.size()) > IT_MAX_WORD) return len;
    std::memcpy(word, joined.c_str(), joined.size() + 1);
    return int(joined.size());
}

int IndexActivity(int activity, int depth, const std::string& path, const char* prefix) {
    if (activity < 0 || activity >= MAX_ACTIVITIES || IsMaskMarkSet(activity, ACTIVITY_STEP)) return 1;
    if (tutor_cancel) return 0;
    if (bIsOnPath(path, ACTIVITY_STEP, activity) ||
        !bMayVisit(walk->activity_visits, activity, path, depth, ACTIVITY_STEP))
        return 1;
    const int limit = GetMaxLinkDepth(ACTIVITY_STEP);
    const int keys_per_row = KeysPerRow();
    const auto keys_of_activity = [activity, keys_per_row](const uint8_t* key, int keyLen) {
        return keyLen == 4 && key[1] == (activity >> 6) && key[2] <= MAX_STEP_ROW && key[3] < keys_per_row;
    };
    for (const SWalkRecord& record : GroupRecords(ACT_AREA, uint8_t(activity & 0x3F), keys_of_activity)) {
        StepProgress();
        if (record.message.empty()) continue;
        const char* msg = record.message.c_str();
        char word[IT_MAX_WORD + 1];
        int linked_activity = -1, page = -1;
        int word_len = MakeTutorWord(msg, word, &linked_activity, &page);
        const std::string step =
            path + KeyStep(uint8_t(ACTIVITY_STEP + record.key[2]), activity, record.key[3]);
        if (word_len > 0) {
            word_len = JoinPrefix(prefix, msg, word, word_len);
            if (!AddWordPath(word, word_len, step)) return 0;
            continue;
        }
        if (CountPathSteps(step.c_str()) > IT_MAX_PATH_STEPS) continue;
        if (page >= 0 && !bIsOnPath(step, PAGE_STEP, page) && !IndexPage(page, 0, step)) return 0;
        if (linked_activity >= 0 && linked_activity != activity && depth < limit &&
            !IndexActivity(linked_activity, depth + 1, step, nullptr))
            return 0;
    }
    return tutor_cancel ? 0 : 1;
}

// The word of a message with its path, or the walk of the page or activity it links to.
int IndexMessage(const char* msg, const std::string& path) {
    char word[IT_MAX_WORD + 1];
    int activity = -1, page = -1;
    const int word_len = MakeTutorWord(msg, word, &activity, &page);
    if (word_len > 0) return AddWordPath(word, word_len, path);
    if (page >= 0 && !IndexPage(page, 0, path)) return 0;
    if (activity >= 0 && !IndexActivity(activity, 0, path, nullptr)) return 0;
    return 1;
}

void IndexActivityTexts() {
    const auto tool_keys = [](const uint8_t* key, int keyLen) {
        return keyLen == 2 && key[1] < MAX_TOOL_KEYS;
    };
    for (const SWalkRecord& record : GroupRecords(ACT_AREA, ACT_TOOL_KIND, tool_keys)) {
        if (!record.message.empty() &&
            !IndexMessage(record.message.c_str(), std::string(1, char(TOOL_STEP + record.key[1]))))
            return;
    }
}

bool bIsPathSequence(const uint8_t* icons, int count) {
    for (int i = 0; i < count; ++i)
        if (icons[i] > LAST_PATH_ICON) return false;
    return count > 0;
}

std::string SequencePath(const uint8_t* icons, int count) {
    std::string path;
    for (int i = 0; i < count; ++i)
        path.push_back(char(icons[i] + 1));
    return path;
}

void IndexCoreSequences() {
    for (int first = 0; first < NUM_ICON_CODES && !tutor_cancel; ++first) {
        walk->percent = first * 100 / NUM_ICON_CODES;
        const auto sequences = [](const uint8_t* key, int keyLen) {
            return bIsPathSequence(key, keyLen) && !(status.VocMaskSeqLimit && keyLen > 2);
        };
        for (const SWalkRecord& record : GroupRecords(ORV_AREA, uint8_t(first), sequences)) {
            StepProgress();
            if (record.message.empty()) continue;
            const char* msg = record.message.c_str();
            NoteMarkedSequence(reinterpret_cast<const char*>(record.key), record.keyLen, msg);
            if (!IndexMessage(msg, SequencePath(record.key, record.keyLen))) return;
        }
    }
}

// The activities the user can pick from the activity row are walked from their own keys.
void IndexMarkedActivities() {
    const auto headers = [](const uint8_t*, int keyLen) { return keyLen == 3; };
    for (const SWalkRecord& record : GroupRecords(ACT_AREA, ACT_HEADER_KIND, headers)) {
        const int activity = record.key[1] | record.key[2] << 6;
        if (bIsActivityMarked(activity) && !IndexActivity(activity, 0, std::string(), nullptr)) return;
    }
}

// The activity of a {48} + sequence record: one byte, or two bytes of six bits + 1 each.
int SequenceActivity(const char* msg, int length) {
    if (length == 1) return uint8_t(msg[0]);
    if (length == 2) return (uint8_t(msg[0]) - 1) | (uint8_t(msg[1]) - 1) << 6;
    return -1;
}

void IndexSequenceActivities() {
    if (!bHasActivityRow(status.Locations)) return;
    const auto sequence_links = [](const uint8_t* key, int keyLen) {
        return keyLen - 1 <= DB_MAX_ICONS && bIsPathSequence(key + 1, keyLen - 1);
    };
    for (const SWalkRecord& record : GroupRecords(SPELL_AREA, ACTIVITY_LINK_KIND, sequence_links)) {
        if (tutor_cancel) return;
        const uint8_t* icons = record.key + 1;
        const int count = record.keyLen - 1;
        const int activity = SequenceActivity(record.message.data(), int(record.message.size()));
        if (activity < 0) continue;
        char* msg = nullptr;
        const int msg_len = FetchDbRecord(ORV_AREA, reinterpret_cast<const char*>(icons), count, &msg,
                                          nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        char prefix[IT_MAX_WORD + 1] = "";
        const bool has_message = msg_len >= 1 && msg;
        if (has_message) MakeTutorWord(msg, prefix, nullptr, nullptr);
        if (msg) FreeBuffer(&msg);
        if ((status.CoreDynamicPhrases || !has_message) &&
            !IndexActivity(activity, 0, SequencePath(icons, count), prefix))
            return;
    }
}

bool bUserKeyShowsActivities() {
    for (const uint8_t* text :
         {static_cast<const uint8_t*>(status.Udk1), static_cast<const uint8_t*>(status.Udk2),
          static_cast<const uint8_t*>(status.Udk3)})
        if (text[0] != 0 && text[1] == '+') return true;
    return false;
}

// Every page that has key records, lowest first.
std::vector<int> StoredPages() {
    std::vector<uint8_t> seen(MAX_PAGES);
    for (int low = 0; low < 64; ++low) {
        const auto keys = [](const uint8_t* key, int keyLen) {
            return keyLen == 3 && key[2] < PAGE_KEY_LIMIT;
        };
        for (const SWalkRecord& record : GroupRecords(PAGE_AREA, uint8_t(low), keys)) {
            const int page = low | record.key[1] << 6;
            if (page < MAX_PAGES) seen[size_t(page)] = 1;
        }
    }
    std::vector<int> pages;
    for (int page = FIRST_STORED_PAGE; page < MAX_PAGES; ++page)
        if (seen[size_t(page)]) pages.push_back(page);
    return pages;
}

// Every activity that has key records, lowest first.
std::vector<int> StoredActivities() {
    std::vector<uint8_t> seen(MAX_ACTIVITIES);
    for (int low = 0; low < 64; ++low) {
        const auto keys = [](const uint8_t*, int keyLen) { return keyLen == 4; };
        for (const SWalkRecord& record : GroupRecords(ACT_AREA, uint8_t(low), keys)) {
            const int activity = low | record.key[1] << 6;
            if (activity < MAX_ACTIVITIES) seen[size_t(activity)] = 1;
        }
    }
    std::vector<int> activities;
    for (int activity = 0; activity < MAX_ACTIVITIES; ++activity)
        if (seen[size_t(activity)]) activities.push_back(activity);
    return activities;
}

// The search database also finds words that only a page or an activity reached from nowhere else says.
void IndexAllPages() {
    for (const int page : StoredPages())
        if (!IndexPage(page, 0, std::string())) return;
}

void IndexAllActivities() {
    for (const int activity : StoredActivities())
        if (!IndexActivity(activity, 0, std::string(), nullptr)) return;
}

// Walks the vocabulary into *words through index: for the tutor (bSearchDb 0) or the search database (1).
template <class Index>
void WalkIntoStaging(BusyPopup* progress, int bSearchDb, STutorStaging* words, Index index) {
    status.ITShowActKey.SetClamped(bUserKeyShowsActivities() ? 1 : 0);
    ResetItArea(0);
    tutor_cancel = 0;
    search_db_in_area = bSearchDb;
    SWalk state;
    state.progress = progress;
    walk = &state;
    staging = words;
    index();
    staging = nullptr;
    walk = nullptr;
}

void WalkVocabulary(BusyPopup* progress) {
    STutorStaging words;
    WalkIntoStaging(progress, 0, &words, [] {
        IndexActivityTexts();
        IndexCoreSequences();
        IndexMarkedActivities();
        IndexSequenceActivities();
    });
    CommitStaging(words);
}

}  // namespace

int BuildSearchDatabaseArea(BusyPopup* progress) {
    STutorStaging words;
    WalkIntoStaging(progress, 1, &words, [] {
        IndexActivityTexts();
        IndexCoreSequences();
        IndexSequenceActivities();
        IndexAllPages();
        IndexAllActivities();
    });
    if (tutor_cancel) {
        ResetItArea(0);
        return 0;
    }
    CommitStaging(words);
    search_db_in_area = 1;
    it_dirty = 1;
    return 1;
}

int AddTutorPath(const char* word, int len, const char* path) {
    if (++add_path_calls % SERVICE_PERIOD == 0) {
        PumpMessage(0, 0);
        if (PopKeyEvent(0) == 0) tutor_cancel = 1;
    }
    if (tutor_cancel) return 0;
    if (!ZEPH_ASSERT(len > 0 && len <= IT_MAX_WORD) || !ZEPH_ASSERT(path[0] != 0)) return 1;
    if (staging) return AddStagedPath(std::string(word, size_t(len)), path);
    return AddAreaPath(word, len, path);
}

void RebuildIconTutor(BusyPopup* progress) {
    FreeVocabularyMaskLists();
    if (bAnyAreaModified()) {
        // Saving rebuilds the tutor from what was saved.
        SaveDatabase(0, 1, 0, 1);
        return;
    }
    if (search_db_due && !status.NoZEPHSearch) RebuildSearchDatabase(progress);
    std::unique_ptr<BusyPopup> own;
    if (progress) {
        progress->SetText(TXT[TXT_UPDATING_ICON_TUTOR_PLEASE]);
    } else if (!doing_mti) {
        own = ShowBusyPopup(TXT_UPDATING_ICON_TUTOR_PLEASE, 1, PROGRESS_PLAIN);
        progress = own.get();
    }
    WalkVocabulary(progress);
    it_dirty = 1;
    status.ITNeedsBuilt.SetClamped(tutor_cancel);
}

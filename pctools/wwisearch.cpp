// The word search database and sequence lookup.
#include "pctools/wwisearch.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "menus/maint.h"
#include "pctools/ATtools.h"
#include "pctools/VocMask.h"
#include "pctools/prefs.h"
#include "pctools/wwidoc.h"
#include "platform/busycursor.h"
#include "platform/msgbox.h"
#include "runtime/globals.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/keytable.h"
#include "screen/manageactivities.h"
#include "screen/progress.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"
#include "vocab/tutor.h"

namespace {

// Answers which icon sequences say a word, using an index kept in the icon tutor's area.
// EnsureSearchDatabase must succeed first, because that area holds either tutor data or the index
// and lookups find nothing while the tutor data is there. A lookup then normalises the text,
// fetches the stored path strings for it, and has DescribeSequence replay each path step by step
// against the vocabulary records, dropping those the present settings hide. What remains is sorted
// by step count and offered through the installed chooser. The plural rules at the end work on
// spelling alone.
constexpr int MAX_PREFIX_ICONS = 5;

// Empty until SetSequenceChooser installs one; ChooseSequence then takes the first choice without
// asking.
SequenceChooser sequence_chooser;

// A path byte is classified by ascending half-open ranges: core, page, tool, activity, then the
// separator. Core icons are stored as code + 1, so code 0 becomes byte 1 and the code is always
// the byte minus 1.
bool bIsCoreStep(uint8_t b) {
    return b >= 1 && b < PAGE_STEP;
}
bool bIsPageStep(uint8_t b) {
    return b >= PAGE_STEP && b < TOOL_STEP;
}
bool bIsToolStep(uint8_t b) {
    return b >= TOOL_STEP && b < ACTIVITY_STEP;
}
// The first byte of an activity step also carries the frame: byte minus ACTIVITY_STEP is the row,
// 0 for the first.
bool bIsActivityStep(uint8_t b) {
    return b >= ACTIVITY_STEP && b < PATH_SEPARATOR;
}

// Keys longer than the database takes (a damaged search database can name any) have no record.
std::optional<SDbRecordCopy> ReadRecord(int area, const std::string& key) {
    // An empty result stands for a bad key as well as a missing record, so callers need only one
    // test.
    if (key.empty() || int(key.size()) > DB_MAX_ICONS) return std::nullopt;
    SDbRecordCopy copy;
    if (!FetchDbRecordCopy(area, key.data(), int(key.size()), &copy)) return std::nullopt;
    return copy;
}

std::string CoreKey(std::string_view core_codes) {
    return std::string(core_codes);
}

// The braces build a string of exactly two characters. Record keys may hold zero bytes, so they
// must travel with their size and never as C strings.
std::string ToolKey(int tool) {
    return {char(ACT_TOOL_KIND), char(tool)};
}

// The number is split into its low six bits and the rest: activity 200 gives 8 (200 & 63) and 3
// (200 >> 6). Frame and key are zero-based here, while the key in a path step is stored plus 1.
std::string ActivityKeyKey(int activity, int frame, int key) {
    return {char(activity & 0x3F), char(activity >> 6), char(frame), char(key)};
}

// Uses the same six-bit split as ActivityKeyKey, followed by the zero-based key location.
std::string PageKeyKey(int page, int location) {
    return {char(page & 0x3F), char(page >> 6), char(location)};
}

}  // namespace

int LinkedActivity(std::string_view core_codes) {
    // The kind byte is part of the key and counts towards DB_MAX_ICONS, so a core run already at
    // that length has no link and gives -1.
    const auto record = ReadRecord(SPELL_AREA, char(ACTIVITY_LINK_KIND) + std::string(core_codes));
    if (!record) return -1;
    const std::string& value = record->message;
    if (value.size() == 1) return uint8_t(value[0]);
    // In the two-byte form both bytes are stored plus 1, low six bits first: 9 and 4 give 8 | 3 <<
    // 6 = 200. The one-byte form above holds the number as it is.
    if (value.size() == 2) return (uint8_t(value[0]) - 1) | (uint8_t(value[1]) - 1) << 6;
    return -1;
}

namespace {

// Masking hides a record only when writing with icons and with the masking setting on; a
// vocabulary search still sees masked records.
bool bIsMasked(const SDbRecordCopy& record, const SLookupOptions& options) {
    return options.wwi_mode && status.VocabMasking && record.masked;
}

// An unreadable header counts as type 0, which DescribeSequence treats like an activity without a
// type.
int ActivityType(int activity) {
    int type = 0;
    if (!ReadActivityHeader(activity, &type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr)) return 0;
    return type;
}

// The bound keeps the index inside key_index_map; a code beyond it, or one without a location, is
// no function key.
bool bIsFunctionKey(uint8_t icon) {
    const uint8_t location = icon < 144 ? key_index_map[icon] : NO_ICON_LOCATION;
    return location != NO_ICON_LOCATION && key_table[location].bHasText();
}

std::string IconOrNull(const char* icon) {
    return icon[0] ? std::string(icon) : std::string("NULL");
}

}  // namespace

// For a key on frame 2, frames 0 and 1 are searched and each adds at most one item; for frame 0
// nothing is added. A frame without a suitable key is passed over, and the result is true all the
// same.
bool AddMoreSteps(int activity, int frame, SSequenceDescription* out) {
    for (int earlier = 0; earlier < frame; ++earlier) {
        bool found = false;
        for (int key = 0; key < KeysPerRow() && !found; ++key) {
            const auto record = ReadRecord(ACT_AREA, ActivityKeyKey(activity, earlier, key));
            // A key that turns the page but also says something is not a plain MORE key, since
            // pressing it would write its text.
            if (!record || !bIsMoreItemsText(record->message) || !SpelledText(record->message).empty())
                continue;
            SSequenceItem item;
            item.kind = ESequenceItem::MORE;
            item.number = activity, item.frame = earlier, item.key = key;
            item.icon_name = IconOrNull(record->icon);
            out->items.push_back(item);
            found = true;
        }
    }
    return true;
}

namespace {

// Whether a sequence that begins with core icons and goes on may be drawn: not when the core icons say
// something themselves (unless core dynamic phrases are on and they link to an activity).
bool bCorePrefixAllowsMore(std::string_view core_codes, const SLookupOptions& options) {
    // A core run without a record, or with one that spells nothing, cannot speak before the later
    // steps, so it may go on. A masked record refuses the run before its text is looked at.
    const auto record = ReadRecord(ORV_AREA, CoreKey(core_codes));
    if (record && bIsMasked(*record, options)) return false;
    if (!record || SpelledText(record->message).empty()) return true;
    return status.CoreDynamicPhrases && LinkedActivity(core_codes) >= 0;
}

// Gives the length of the core run at the start, which is 0 when the sequence opens with a page,
// tool or activity step.
size_t LeadingCoreSteps(std::string_view sequence) {
    size_t n = 0;
    while (n < sequence.size() && bIsCoreStep(uint8_t(sequence[n])))
        ++n;
    return n;
}

// Only the end is trimmed, so "want. " becomes "want" while a leading blank stays and still counts
// in a whole-word comparison.
std::string TrimForMatch(std::string_view text) {
    std::string out(text);
    while (!out.empty() && (bIsWordSeparator(uint8_t(out.back())) || uint8_t(out.back()) == NO_BREAK_SPACE))
        out.pop_back();
    return out;
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = char(ToLowerChar(uint8_t(c)));
    return out;
}

// The bytes of the step a byte begins.
size_t StepBytes(uint8_t b) {
    return bIsPageStep(b) || bIsActivityStep(b) ? size_t(KEY_STEP_BYTES) : 1;
}

// The steps of a stored sequence: a core icon or a tool is one, a page or activity key (four bytes) one.
int CountSequenceItems(std::string_view sequence) {
    int steps = 0;
    for (size_t i = 0; i < sequence.size(); ++steps) {
        i += StepBytes(uint8_t(sequence[i]));
    }
    return steps;
}

}  // namespace

SSearchDatabaseState search_database;

bool bIsWordSeparator(uint8_t c) {
    return c == '\t' || c == ' ' || c == '!' || c == '"' || c == ',' || c == '.' || c == ':' || c == ';' ||
           c == '?' || c == '\r' || c == '\n';
}

// ---- The database ----

std::string FindPluralMarkerSequence() {
    for (int first = 0; first < 128; ++first) {
        // The prefix is one byte long, so the loop visits the core sequences by their first icon,
        // codes 0 to 127, and the first match wins.
        for (const std::string& key : FindDbKeysWithPrefix(ORV_AREA, std::string(1, char(first)))) {
            if (key.size() > size_t(MAX_PREFIX_ICONS)) continue;
            const auto record = ReadRecord(ORV_AREA, key);
            // The size test comes first so that both the function mark and its code can be read.
            if (record && record->message.size() >= 2 && uint8_t(record->message[0]) == FUNC_MARK &&
                uint8_t(record->message[1]) == FN_PLURAL)
                return key;
        }
    }
    return {};
}

void RememberMarkedSequence(const char*, int, const char*) {}

int LoadSearchDatabase(int userArea) {
    // Cleared before the attempt, so a missing or refused file leaves the state as not loaded.
    search_database.loaded = 0;
    std::string reason;
    const int loaded = LoadSearchDatabaseFile(userArea, &reason);
    if (loaded < 0) {
        plat::ShowMessageBox("The word search database is damaged (" + reason + "). It will be built again.",
                             "", plat::MB_OK | plat::MB_ICONINFORMATION);
    }
    if (loaded != 1) return loaded;
    search_database.loaded = 1;
    // The marker is looked up in the vocabulary after each load, as this state keeps it only in
    // memory.
    search_database.plural_marker = FindPluralMarkerSequence();
    return 1;
}

// Clears the state first and sets it again only after a complete walk. A walk that fails or is
// cancelled therefore returns 0 with loaded still 0 and search_db_due as it was.
int BuildSearchDatabase(BusyPopup* progress) {
    search_database.plural_marker.clear();
    search_database.loaded = 0;
    // The walk replaces what the area holds, so unsaved tutor data has to be written out now or it
    // would be lost.
    if (!search_db_in_area && it_dirty) SaveTutorFile();
    // The progress is drawn on the device screen: a document in view steps aside meanwhile.
    const bool document_shown = bWwIShown() != 0;
    if (document_shown) ToggleWwIWindow(0);
    // Held in an optional so that the busy cursor can end before a message box opens, not only at
    // the return.
    std::optional<plat::CBusyCursorScope> building(std::in_place, plat::BUSY_CURSOR_WAIT);
    std::optional<ProgressPopup> own;
    if (progress) {
        progress->SetText(TXT[TXT_UPDATING_ZEPH_SEARCH_DATABASE]);
    } else if (!doing_mti && !resetting_device) {
        own.emplace(TXT_UPDATING_ZEPH_SEARCH_DATABASE, 1, PROGRESS_ANIMATED, nullptr);
        progress = &*own;
    }
    const int built = BuildSearchDatabaseArea(progress);
    // The pop-up closes before the document comes back, which keeps the two from sharing the
    // screen.
    own.reset();
    // The call toggles, so it is made only if the document is still hidden; otherwise it would
    // hide a document that is already back.
    if (document_shown && !bWwIShown()) ToggleWwIWindow(0);
    building.reset();
    if (!built) return 0;
    search_db_due = 0;
    search_database.loaded = 1;
    search_database.plural_marker = FindPluralMarkerSequence();
    std::string why;
    // A failed save is reported but does not undo the build: the index in the area is usable and
    // the result stays 1.
    if (!SaveTutorFile(&why))
        plat::ShowMessageBox("The word search database could not be saved: " + why, "", plat::MB_OK);
    return 1;
}

// The order of the tests matters. Tutor data in the area is saved and the loaded flag dropped
// first, a due rebuild comes before trusting a loaded index, and the file is read only when
// neither settles it.
int EnsureSearchDatabase() {
    if (!search_db_in_area) {
        if (it_dirty) SaveTutorFile();
        search_database.loaded = 0;
    }
    if (search_db_due) return BuildSearchDatabase(nullptr);
    if (search_database.loaded) return 1;
    if (LoadSearchDatabase(global_settings.Area) == 1) return 1;
    // Set before building so that, if the build is cancelled, the next call builds again and does
    // not retry the file that just failed.
    search_db_due = 1;
    return BuildSearchDatabase(nullptr);
}

// ---- Describing ----

std::string SpelledText(std::string_view message) {
    // The copy guarantees the terminating zero that the pointer walk relies on, which a
    // string_view does not.
    std::string text(message);
    std::string out;
    for (char* p = text.data(); *p;) {
        // A length of 0 marks a plain character, which is kept; any other length is a function
        // item and is skipped whole.
        const int length = GetItemLength(p);
        if (length == 0) {
            out.push_back(*p);
            ++p;
        } else {
            p += length;
        }
    }
    return out;
}

// Finds the record the path ends on and extracts its text, without the masking and display checks
// of DescribeSequence. A path of core icons followed by a tool matches none of the cases and gives
// "".
std::string GetSequenceWordText(std::string_view sequence) {
    if (sequence.empty()) return {};
    const size_t core_run = LeadingCoreSteps(sequence);
    std::string core;
    for (size_t i = 0; i < core_run; ++i)
        core.push_back(char(uint8_t(sequence[i]) - 1));
    // The last step of the sequence: a page or activity key ends it when it is the last of its steps.
    size_t last_step = 0;
    for (size_t i = 0; i < sequence.size();) {
        last_step = i;
        i += StepBytes(uint8_t(sequence[i]));
        // A last step that runs past the end is cut short. Leaving here also guarantees that
        // step[3] exists when a page or activity key is read below.
        if (i > sequence.size()) return {};
    }
    std::optional<SDbRecordCopy> end;
    const auto last = uint8_t(sequence[last_step]);
    const std::string_view step = sequence.substr(last_step);
    if (bIsPageStep(last))
        end = ReadRecord(PAGE_AREA, PageKeyKey(PathStepNumber(step), uint8_t(step[3]) - 1));
    else if (bIsActivityStep(last))
        end = ReadRecord(ACT_AREA,
                         ActivityKeyKey(PathStepNumber(step), last - ACTIVITY_STEP, uint8_t(step[3]) - 1));
    else if (bIsToolStep(uint8_t(sequence[0])))
        end = ReadRecord(ACT_AREA, ToolKey(uint8_t(sequence[0]) - TOOL_STEP));
    else if (core_run == sequence.size())
        end = ReadRecord(ORV_AREA, CoreKey(core));
    if (!end) return {};
    const auto plain = [](const std::string& message) {
        // Starts as an empty string, so a message without plain text gives "".
        char text[SEARCH_MAX_WORD + 1] = "";
        ExtractPlainText(message.c_str(), text, SEARCH_MAX_WORD);
        return std::string(text);
    };
    std::string word = plain(end->message);
    if (!core.empty() && core_run < sequence.size() && status.CoreDynamicPhrases && LinkedActivity(core) >= 0)
        if (const auto core_record = ReadRecord(ORV_AREA, CoreKey(core)))
            word = plain(core_record->message) + " " + word;
    return word;
}

// Both texts are trimmed first, so "Want." and "want" are equal as whole words unless case counts.
// Without whole_word the search text may stand anywhere in the spelled text.
bool MatchSequenceText(std::string_view spelled, std::string_view search, bool whole_word, bool match_case) {
    const std::string a = TrimForMatch(spelled), b = TrimForMatch(search);
    if (whole_word) return match_case ? a == b : LowerCase(a) == LowerCase(b);
    if (match_case) return a.find(b) != std::string::npos;
    return LowerCase(a).find(LowerCase(b)) != std::string::npos;
}

// For " Want. " the trailing blank and then the period go, leaving " want" when typed and "want"
// otherwise. Just one separator is dropped, so "wait..." becomes "wait..".
std::string NormaliseSearchText(std::string_view text, bool typed) {
    std::string word = LowerCase(text);
    while (!word.empty() && (word.back() == ' ' || uint8_t(word.back()) == NO_BREAK_SPACE))
        word.pop_back();
    if (!word.empty() && bIsWordSeparator(uint8_t(word.back()))) word.pop_back();
    if (!typed) {
        const size_t start = word.find_first_not_of(' ');
        word = start == std::string::npos ? std::string() : word.substr(start);
    }
    // A bar in the search text stands for a line break, so it is turned into the character that is
    // looked up.
    std::replace(word.begin(), word.end(), '|', '\n');
    // The length is tested after trimming: 32 letters and a period still pass.
    if (word.empty() || int(word.size()) > SEARCH_MAX_WORD) return {};
    return word;
}

std::vector<std::string> FindWordSequences(std::string_view normalised) {
    std::vector<std::string> sequences;
    // While the area holds tutor data a lookup would search the wrong contents, so it finds
    // nothing.
    if (normalised.empty() || !search_db_in_area) return sequences;
    char* data = nullptr;
    const int length = FindTutorWord(normalised.data(), int(normalised.size()), &data);
    if (length < 0) return sequences;
    std::string_view list(data, size_t(length));
    while (!list.empty() && int(sequences.size()) < SEARCH_MAX_CHOICES) {
        // Without a further separator the rest of the list is the last sequence. A separator at
        // the very end leaves an empty list and adds no empty sequence.
        const size_t end = list.find(char(PATH_SEPARATOR));
        sequences.emplace_back(list.substr(0, end));
        if (end == std::string_view::npos) break;
        list.remove_prefix(end + 1);
    }
    // The views point into this buffer, so it is freed only after each sequence has been copied
    // out.
    FreeBuffer(&data);
    return sequences;
}

// Walks the path once, reading each step's record and adding its item. The description is reset at
// the start and filled as it goes, so after a false result it may hold some of the items and must
// not be used.
bool DescribeSequence(std::string_view sequence, std::string_view text, const SLookupOptions& options,
                      SSequenceDescription* out) {
    *out = SSequenceDescription{};
    out->sequence = std::string(sequence);
    if (sequence.empty()) return false;
    const bool core_only = options.wwi_mode && options.core_only;
    const auto first = uint8_t(sequence[0]);
    const size_t core_run = LeadingCoreSteps(sequence);
    // These tests look at the shape of the path and refuse unsuitable ones for typed words before
    // the walk begins. A vocabulary search skips them.
    if (options.typed) {
        if (bIsPageStep(first)) return false;
        if (core_run > 0 && core_run < sequence.size()) {
            std::string core;
            for (size_t i = 0; i < core_run; ++i)
                core.push_back(char(uint8_t(sequence[i]) - 1));
            if (core_only || !bCorePrefixAllowsMore(core, options)) return false;
        }
        if (bIsActivityStep(first)) {
            // The size test also protects PathStepNumber, which needs the whole four-byte step.
            if (core_only || sequence.size() < size_t(KEY_STEP_BYTES)) return false;
            if (status.ITShowActKey && ActivityType(PathStepNumber(sequence)) == 0) return false;
        }
        if (bIsToolStep(first) && core_only) return false;
    }
    std::string core_codes;
    // True at the start and after a tool, false after a core icon or a key. It tells whether an
    // activity key is reached from an open row or only by way of earlier keys.
    bool after_tool_or_first = true;
    const SDbRecordCopy* last_record = nullptr;
    std::optional<SDbRecordCopy> record;
    for (size_t i = 0; i < sequence.size();) {
        const auto b = uint8_t(sequence[i]);
        SSequenceItem item;
        if (bIsCoreStep(b)) {
            core_codes.push_back(char(b - 1));
            if (int(core_codes.size()) > DB_MAX_ICONS) return false;
            // Each core icon is looked up with all the codes before it: codes 4 and 7 read the
            // record of 4 and then that of 4, 7. A missing record is allowed here, because the
            // icon can come from the key table.
            record = ReadRecord(ORV_AREA, core_codes);
            if (record && bIsMasked(*record, options)) return false;
            if (bIsFunctionKey(uint8_t(b - 1))) return false;
            item.kind = ESequenceItem::CORE;
            item.core_codes = core_codes;
            item.icon_name = CoreIconName(core_codes, record ? &*record : nullptr);
            // A core key without a picture cannot be drawn, so the whole sequence is refused.
            if (item.icon_name.empty()) return false;
            after_tool_or_first = false;
            i += 1;
        } else if (bIsToolStep(b)) {
            const int tool = b - TOOL_STEP;
            record = ReadRecord(ACT_AREA, ToolKey(tool));
            if (!record || bIsMasked(*record, options)) return false;
            item.kind = ESequenceItem::TOOL;
            item.number = tool;
            item.icon_name = IconOrNull(record->icon);
            after_tool_or_first = true;
            i += 1;
        } else if (i + KEY_STEP_BYTES <= sequence.size()) {
            const std::string_view step = sequence.substr(i, size_t(KEY_STEP_BYTES));
            const int number = PathStepNumber(step);
            const int key = uint8_t(step[3]) - 1;
            if (bIsPageStep(b)) {
                record = ReadRecord(PAGE_AREA, PageKeyKey(number, key));
                if (!record) return false;
                item.kind = ESequenceItem::PAGE_KEY;
            } else {
                const int frame = b - ACTIVITY_STEP;
                if (core_only && !after_tool_or_first) return false;
                record = ReadRecord(ACT_AREA, ActivityKeyKey(number, frame, key));
                if (!record || bIsMasked(*record, options)) return false;
                const bool linked = !core_codes.empty() && LinkedActivity(core_codes) >= 0;
                // When writing with icons, a key that follows core icons needs dynamic activities
                // on and a link from those icons to an activity. Without both, the row would not
                // be open at that point.
                if (options.wwi_mode && !after_tool_or_first && !(status.DynAct && linked)) return false;
                // Must run before this key's own item is added below, since the MORE presses come
                // first in the drawing.
                AddMoreSteps(number, frame, out);
                item.kind = ESequenceItem::ACTIVITY_KEY;
                item.frame = frame;
            }
            item.number = number;
            item.key = key;
            item.icon_name = IconOrNull(record->icon);
            after_tool_or_first = false;
            i += size_t(KEY_STEP_BYTES);
        } else {
            return false;
        }
        last_record = record ? &*record : nullptr;
        // Overwritten at each step, so the last step's text remains. A last core icon without a
        // record leaves it empty.
        out->spelled_text = last_record ? SpelledText(last_record->message) : std::string();
        out->items.push_back(item);
    }
    // With both options off the index hit is enough and no text is compared.
    if (options.whole_word || options.match_case)
        return MatchSequenceText(out->spelled_text, text, options.whole_word, options.match_case);
    return true;
}

// In typed mode it stops at the first sequence that can be described; otherwise being stored is
// enough.
bool LookUpWord(std::string_view text, const SLookupOptions& options) {
    const std::string word = NormaliseSearchText(text, options.typed);
    const std::vector<std::string> sequences = FindWordSequences(word);
    if (sequences.empty()) return false;
    if (!options.typed) return true;
    SLookupOptions any = options;
    // The text comparison is switched off, so only whether the sequence can be drawn under the
    // present settings decides.
    any.whole_word = false;
    any.match_case = false;
    SSequenceDescription description;
    for (const std::string& sequence : sequences)
        if (DescribeSequence(sequence, word, any, &description)) return true;
    return false;
}

std::vector<SSequenceDescription> CollectSequenceChoices(std::string_view text,
                                                         const SLookupOptions& options) {
    const std::string word = NormaliseSearchText(text, options.typed);
    std::vector<SSequenceDescription> choices;
    for (const std::string& sequence : FindWordSequences(word)) {
        SSequenceDescription description;
        if (DescribeSequence(sequence, word, options, &description) && !description.items.empty())
            choices.push_back(std::move(description));
    }
    // Counts come from the path bytes, not the items, so inserted MORE steps do not push a
    // sequence back.
    std::stable_sort(choices.begin(), choices.end(), [](const auto& a, const auto& b) {
        return CountSequenceItems(a.sequence) < CountSequenceItems(b.sequence);
    });
    return choices;
}

void SetSequenceChooser(SequenceChooser chooser) {
    sequence_chooser = std::move(chooser);
}

bool ChooseSequence(std::string_view text, const SLookupOptions& options, bool bPhrase,
                    SSequenceDescription* chosen) {
    std::vector<SSequenceDescription> choices = CollectSequenceChoices(text, options);
    if (choices.empty()) return false;
    size_t pick = 0;
    // A phrase asks even when there is a single choice; a word asks only with several choices and
    // the preference on.
    const bool ask = (choices.size() > 1 && GetPreference(PREF_SHOW_SEQUENCE_CHOICES)) || bPhrase;
    if (ask && sequence_chooser) {
        const int answer = sequence_chooser(std::string(text), choices);
        // An answer outside the list is treated like Cancel, so the index below is valid.
        if (answer < 0 || size_t(answer) >= choices.size()) return false;
        pick = size_t(answer);
    }
    *chosen = std::move(choices[pick]);
    return true;
}

// ---- Plurals ----

SPluralRule GetPluralSuffix(std::string_view typed) {
    std::string word(typed.substr(0, std::min<size_t>(typed.size(), 256)));
    while (!word.empty() && bIsWordSeparator(uint8_t(word.back())))
        word.pop_back();
    // Only the first word decides the rule when the text holds a blank.
    if (const size_t blank = word.find(' '); blank != std::string::npos) word.resize(blank);
    for (char& c : word)
        c = char(std::toupper(uint8_t(c)));
    SPluralRule rule;
    const auto found_in = [](std::string_view tail, std::string_view rule_text) {
        return rule_text.find(tail) != std::string_view::npos;
    };
    if (word.size() >= 2) {
        const std::string tail = word.substr(word.size() - 2);
        if (found_in(tail, "AY EY IY OY UY ZO")) return {1, "s"};
        if (found_in(tail, "CH SH ZZ")) return {1, "es"};
        if (found_in(tail, "FE")) return {3, "ves"};
        if (found_in(tail, "LF")) return {3, "lves"};
    }
    if (word.empty()) return rule;
    const char last = word.back();
    if (last == 'Y') return {2, "ies"};
    if (found_in(std::string(1, last), "O S X Z")) return {1, "es"};
    return rule;
}

std::string MakePlural(std::string_view word) {
    const SPluralRule rule = GetPluralSuffix(word);
    // The separator's place is taken off the cut: "wolf" has cut 3, loses two letters and becomes
    // "wo" + "lves". The minimum keeps the subtraction from wrapping on a word shorter than the
    // cut.
    const size_t keep = word.size() - std::min(word.size(), size_t(rule.cut - 1));
    return std::string(word.substr(0, keep)) + rule.suffix;
}

// The codes must not be empty, as the last one is read at once. A category prompt's icon wins over
// the record's embellished icon, and the key table's icon is used when neither applies.
std::string CoreIconName(std::string_view core_codes, const SDbRecordCopy* record) {
    const uint8_t icon = uint8_t(core_codes.back());
    const uint8_t location = icon < 144 ? key_index_map[icon] : NO_ICON_LOCATION;
    std::string name = location == NO_ICON_LOCATION ? "" : std::string(key_table[location].IconName);
    if (std::string prefix_icon = PrefixRecordIcon(core_codes); !prefix_icon.empty()) return prefix_icon;
    if (status.ShowEmbellished && record && record->icon[0]) return record->icon;
    return name;
}

bool FetchPrefixRecord(std::string_view core_codes, SDbRecordCopy* record) {
    // The limit is one below DB_MAX_ICONS because the kind byte takes a place in the key.
    if (core_codes.empty() || int(core_codes.size()) >= DB_MAX_ICONS) return false;
    // Category prompts are shown mid-sequence, and after a first icon only with first categories too.
    if (!status.DoMidSeqCats || (core_codes.size() == 1 && !status.DoFirstCats)) return false;
    const std::string key = char(MID_SEQUENCE_KIND) + std::string(core_codes);
    return FetchDbRecordCopy(ORV_AREA, key.data(), int(key.size()), record) != 0;
}

std::string PrefixRecordIcon(std::string_view core_codes) {
    SDbRecordCopy record;
    return FetchPrefixRecord(core_codes, &record) ? std::string(record.icon) : std::string();
}

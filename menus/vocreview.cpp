// Vocabulary review: the entries of each kind, the review grid, the driver and its three menus.
#include "menus/vocreview.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/timers.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "menus/wp_menu.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "runtime/devio.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "runtime/typedchar.h"
#include "runtime/uimode.h"
#include "screen/activity.h"
#include "screen/display.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/manageactivities.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "screen/progress.h"
#include "screen/prompt.h"
#include "screen/seqentry.h"
#include "screen/store.h"
#include "screen/tutor_search.h"
#include "speech/Digspch.h"
#include "speech/speech.h"
#include "vocab/datalog.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/orvndl.h"
#include "vocab/tutor.h"

// Lists the vocabulary as pairs of labelled lines, on the screen, spoken as well, or written to
// files, and runs the menus that start this. A menu sets review_kind, and its rows set the
// destination and the step or automatic method. StartVocabularyReview resets the position;
// RunVocabularyReview then asks ExportVocabularyReview for one slice after another, which collects
// the entries of a kind at its first call. Position, entries and text grid live in one state
// object, so one review can run at a time. The rest handles the tutor, data log, dictionary and
// dynamic-activity rows.
int review_kind = REVIEW_ALL;
// The kind being listed at the moment. Under REVIEW_ALL it moves on from kind to kind while
// review_kind keeps the choice made in the menu.
int review_kind_now = REVIEW_ACTIVITIES;
int review_dest = REVIEW_TO_DISPLAY;
int review_auto = REVIEW_STEP;
// Set by BeginReviewFile once the old file is gone, and again by ExportToOutput for the kind it is
// about to append.
std::string review_path;

namespace {

constexpr int GRID_LEFT_PX = 11, GRID_TOP_PX = 152, CELL_WIDTH_PX = 8, CELL_HEIGHT_PX = 12;
// Two lines of text and a blank one. The tenth entry of a column draws on rows 27 and 28, which
// must stay below REVIEW_ROWMAX or DrawReviewText refuses them.
constexpr int ENTRY_ROWS = 3;
constexpr int COLUMN_ENTRIES = 10;
constexpr int RIGHT_COLUMN = 49;
// The text of a line fits its column with a blank before the right-hand one.
constexpr int LINE_COLUMNS = RIGHT_COLUMN - 1;
constexpr int MAX_OUTPUT_MESSAGE = 8190, MAX_OUTPUT_SHORT = 254;
// The key face of a button two cells wide (the dictionary's word rows).
constexpr int DOUBLE_WIDTH_BUTTON = 8;

// ---- the entries ----

// The keys of an area whose first byte lies in [first, last], in key order.
std::vector<std::string> KeysByFirstByte(int area, int first, int last) {
    // One prefix query for each first byte, so the keys come out ordered by that byte; within one
    // byte the order is that of FindDbKeysWithPrefix.
    std::vector<std::string> keys;
    for (int c = first; c <= last; ++c)
        for (std::string& key : FindDbKeysWithPrefix(area, std::string(1, char(c))))
            keys.push_back(std::move(key));
    return keys;
}

// The message comes with a length, but RenderMessageText takes a C string, so a terminated copy is
// made first; a negative length counts as empty. The output buffer has one byte more than maxChars
// for the terminator.
std::string RenderedMessage(const char* message, int length, int maxChars) {
    const std::string text(message, size_t(std::max(0, length)));
    std::vector<char> out(size_t(maxChars) + 1);
    RenderMessageText(text.c_str(), maxChars, out.data(), 2);
    return out.data();
}

// The entry of a record with a message; false when the message is empty.
// The recording of a record: its kind letter and codes (kind 0: the record has none).
struct SReviewRecording {
    // Zero makes MessageEntry choose the plain label and makes SpeakScreen go straight to the
    // message.
    int kind = 0;
    std::string codes;
};

bool MessageEntry(int label, const std::string& name, char* message, int length,
                  const SReviewRecording& recording, SReviewEntry* entry) {
    // Keys without a message are dropped here, so the collectors can try every position and push
    // an entry just when this returns true. The text is copied into the entry, which lets the
    // caller free the message afterwards.
    if (length <= 0 || !message) return false;
    entry->first_label = label;
    entry->first = name;
    entry->second_label = recording.kind ? TXT_CONTAINS_DIGITIZED : TXT_CONTAINS;
    entry->second = RenderedMessage(message, length, MAX_OUTPUT_MESSAGE);
    entry->recording_kind = recording.kind;
    entry->recording_codes = recording.codes;
    return true;
}

// A recording is named by at most MAX_RECORDING_CODES codes; a longer key cannot have one.
SReviewRecording RecordingOf(int hasRecording, int kind, std::string codes) {
    // Kind and codes are dropped together, so a record with too long a key is still listed, as one
    // without a recording.
    if (!hasRecording || codes.size() > size_t(MAX_RECORDING_CODES)) return {};
    return {kind, std::move(codes)};
}

// Activity numbers that exist, with their names.
bool SetReviewActivity(int activity, char* name, int* frames) {
    int type = 0;
    int flag = 0;
    return ReadActivityHeader(activity, &type, &flag, frames, nullptr, name, nullptr, nullptr) == 1;
}

// Tries every activity number, skips those without a header, and reads KeysPerRow() keys of each
// frame. The buffer a read hands out is released once the entry holds its own copy of the text;
// without that each key with a message would leak one.
void CollectActivities(std::vector<SReviewEntry>* entries) {
    for (int activity = 0; activity < MAX_ACTIVITIES; ++activity) {
        char name[ACT_NAME_LEN + 1] = "";
        int frames = 0;
        if (!SetReviewActivity(activity, name, &frames)) continue;
        for (int frame = 0; frame < frames; ++frame)
            for (int key = 0; key < KeysPerRow(); ++key) {
                char* message = nullptr;
                int recording = 0;
                const int length =
                    ReadActivityKey(activity, frame, key, &message, nullptr, nullptr, &recording);
                SReviewEntry entry;
                // Four raw bytes without a terminator, hence the explicit length where they become
                // a string.
                char codes[4];
                ActivityKeyBytes(activity, frame, key, codes);
                if (MessageEntry(TXT_ACTIVITY_492, name, message, length,
                                 RecordingOf(recording, 'A', {codes, 4}), &entry))
                    entries->push_back(std::move(entry));
                if (message) FreeBuffer(&message);
            }
    }
}

// Takes the keys whose first byte is 0 to 127; others in this area are left out of the list. The
// key bytes do double duty: SequenceNames turns them into the names shown, and they are the codes
// of the recording.
void CollectCore(std::vector<SReviewEntry>* entries) {
    for (const std::string& key : KeysByFirstByte(ORV_AREA, 0, 127)) {
        if (!ZEPH_ASSERT(key.size() < 34)) continue;  // slen < 34
        char* message = nullptr;
        int recording = 0;
        const int length = FetchDbRecord(ORV_AREA, key.data(), int(key.size()), &message, nullptr, nullptr,
                                         &recording, nullptr, nullptr, nullptr, nullptr);
        SReviewEntry entry;
        const std::string names = SequenceNames(key.data(), int(key.size()), REVIEW_COLMAX);
        if (MessageEntry(TXT_SEQUENCE, names, message, length, RecordingOf(recording, 'M', key), &entry))
            entries->push_back(std::move(entry));
        if (message) FreeBuffer(&message);
    }
}

// Pages whose name is set and which exist, with their grids.
bool SetReviewPage(int page, char* name, int* rows, int* columns) {
    int layout = 0;
    // A page whose record exists but has an empty name is passed over. The grid size follows from
    // the layout stored in the page, so two pages can differ in their number of keys.
    if (ReadPageRecord(page, &layout, name, nullptr) != 1 || !name[0]) return false;
    GetKeyGrid(layout, rows, columns);
    return true;
}

void CollectPages(std::vector<SReviewEntry>* entries) {
    for (int page = 0; page < MAX_PAGES; ++page) {
        char name[PAGE_NAME_LEN + 1] = "";
        int rows = 0;
        int columns = 0;
        if (!SetReviewPage(page, name, &rows, &columns)) continue;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                char* message = nullptr;
                int recording = 0;
                const int length = ReadPageKey(page, row << 4 | column, &message, nullptr, nullptr,
                                               &recording, nullptr, nullptr, nullptr);
                SReviewEntry entry;
                // The page number is split into its low six bits and the rest, followed by the key
                // with the row in the high four bits: page 70, row 2, column 5 gives the bytes 6,
                // 1 and 0x25.
                const std::string codes{char(page & 0x3F), char(page >> 6), char(row << 4 | column)};
                if (MessageEntry(TXT_PAGE, name, message, length, RecordingOf(recording, 'P', codes), &entry))
                    entries->push_back(std::move(entry));
                if (message) FreeBuffer(&message);
            }
    }
}

bool bIsFirstLetter(uint8_t c) {
    // In Latin-1 the accented capitals run from 0xC0 to 0xDE, with the multiplication sign 0xD7 in
    // their midst. The argument must be unsigned: a plain char may be negative and would fail the
    // second range.
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

// Speech dictionary keys of the current engine mode: plain words for the built-in engine, "word*" for
// another engine (shown without the '*').
void CollectDictionary(std::vector<SReviewEntry>* entries) {
    const bool builtIn = status.Synth == 0;
    // The range is wider than the set of letters, so the next test sorts out the bytes between 'Z'
    // and 0xC0.
    for (const std::string& key : KeysByFirstByte(DICT_AREA, 'A', 0xDE)) {
        if (!bIsFirstLetter(uint8_t(key[0]))) continue;
        const bool starred = key.back() == '*';
        // Skips starred keys with the built-in engine and plain keys with another one. Both sorts
        // can lie in the area side by side, and the review lists just those of the engine in use.
        if (starred == builtIn) continue;
        char* message = nullptr;
        const int length = FetchDbRecord(DICT_AREA, key.data(), int(key.size()), &message, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr, nullptr);
        if (length > 0 && message) {
            SReviewEntry entry;
            entry.first_label = TXT_WORD;
            entry.first = starred ? key.substr(0, key.size() - 1) : key;
            entry.second_label = TXT_PRONOUNCED;
            entry.second = std::string(message, size_t(std::min(length, MAX_OUTPUT_SHORT)));
            entries->push_back(std::move(entry));
        }
        if (message) FreeBuffer(&message);
    }
}

// The activity a dynamic-activity record names: one byte, or two bytes (low + 1, high + 1).
int DynamicActivityNumber(const char* message, int length) {
    // Expects a length of at least 1. In the two-byte form, the bytes 7 and 2 give 6 | 1 << 6 =
    // 70; the one-byte form holds the number itself, without the added 1. OnAddDynamicActivity
    // writes the two-byte form.
    if (length == 1) return uint8_t(message[0]);
    return (uint8_t(message[0]) - 1) | (uint8_t(message[1]) - 1) << 6;
}

void CollectDynamicActivities(std::vector<SReviewEntry>* entries) {
    // The leading '0' marks the dynamic-activity keys within this area. It is not part of the icon
    // sequence and is cut off before the names are formed.
    for (const std::string& key : FindDbKeysWithPrefix(SPELL_AREA, "0")) {
        char* message = nullptr;
        const int length = FetchDbRecord(SPELL_AREA, key.data(), int(key.size()), &message, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr, nullptr);
        if (length > 0 && message) {
            char name[ACT_NAME_LEN + 1] = "";
            int frames = 0;
            SReviewEntry entry;
            entry.first_label = TXT_SEQUENCE;
            entry.first = SequenceNames(key.data() + 1, int(key.size()) - 1, REVIEW_COLMAX);
            entry.second_label = TXT_ACTIVITY_492;
            // A record whose activity no longer exists still gets its line, so the sequence stays
            // visible in the list.
            entry.second =
                SetReviewActivity(DynamicActivityNumber(message, length), name, &frames) ? name : "UNKNOWN";
            entries->push_back(std::move(entry));
        }
        if (message) FreeBuffer(&message);
    }
}

// ---- the review's state ----

struct SReviewState {
    std::vector<SReviewEntry> entries;  // of entries_kind, collected at its first screen
    // Stands for "nothing collected", which makes ExportVocabularyReview collect. No review kind
    // may have this value.
    int entries_kind = -2;
    size_t next = 0;  // the first entry of the next screen
    std::vector<SReviewEntry> screen;
    // The text on the screen, one string per row. Each row keeps its full width, since
    // DrawReviewText overwrites characters in place.
    std::vector<std::string> grid = std::vector<std::string>(REVIEW_ROWMAX, std::string(REVIEW_COLMAX, ' '));
    bool finished = false;
    // Tells the first draw of the paging menu, which starts the review, from later redraws.
    bool paging_started = false;
} state;

std::string VisibleText() {
    std::string text;
    for (std::string row : state.grid) {
        // On a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole row is
        // erased and then left out.
        row.erase(row.find_last_not_of(' ') + 1);
        if (!row.empty()) text += row + "\n";
    }
    return text;
}

void DrawEntryLine(int row, int column, int label, const std::string& text) {
    const std::string labelText = TXT[label];
    // The label is kept whole and the text gets what is left of the 48 columns: after a label of
    // 10 characters a text of more than 38 is cut to 35 and three dots.
    const std::string line = labelText + FitReviewText(text, LINE_COLUMNS - int(labelText.size()));
    DrawReviewText(row, column, line.c_str(), plat::WHITE);
}

void ShowScreen(const std::vector<SReviewEntry>& entries) {
    // Pixels and grid are cleared together, because VisibleText and GetReviewGridRow read the
    // grid: rows of a longer earlier screen would otherwise still be spoken or returned.
    FillScreenRect(9, 150, 790, 501, plat::WHITE);
    for (std::string& row : state.grid)
        row.assign(REVIEW_COLMAX, ' ');
    for (size_t i = 0; i < entries.size(); ++i) {
        // The left column fills first. Entry 12 is the third of the right-hand column: 12 % 10 =
        // 2, times 3 gives row 6, at column 49.
        const int row = int(i % COLUMN_ENTRIES) * ENTRY_ROWS;
        const int column = i < COLUMN_ENTRIES ? 0 : RIGHT_COLUMN;
        DrawEntryLine(row, column, entries[i].first_label, entries[i].first);
        DrawEntryLine(row + 1, column, entries[i].second_label, entries[i].second);
    }
}

// Tells the kinds apart by their labels. A dynamic activity shares its first label with the core
// entries, so its second label decides; the activity name is then spoken after the label. Entries
// with a message speak the message alone.
std::string SpokenText(const SReviewEntry& entry) {
    if (entry.first_label == TXT_WORD) return entry.first + TXT[TXT_IS_PRONOUNCED] + entry.second;
    if (entry.second_label == TXT_ACTIVITY_492) return TXT[TXT_ACTIVITY_492] + entry.second;
    return entry.second;
}

// Speaks the entries on the screen, an entry's recording before its message; false when speech failed or
// was interrupted.
bool SpeakScreen() {
    for (const SReviewEntry& entry : state.screen) {
        if (entry.recording_kind && SpeakCodes(entry.recording_codes.data(),
                                               int(entry.recording_codes.size()), entry.recording_kind) < 0)
            return false;
        if (SpeakText(SpokenText(entry).c_str()) < 0) return false;
    }
    return true;
}

std::string EntryOutputText(const SReviewEntry& entry) {
    // The same label tests as in SpokenText: dictionary words and dynamic activities get the short
    // limit, entries with a message the long one.
    const int limit = entry.first_label == TXT_WORD || entry.second_label == TXT_ACTIVITY_492
                          ? MAX_OUTPUT_SHORT
                          : MAX_OUTPUT_MESSAGE;
    return TXT[entry.first_label] + entry.first + "\r\n" + TXT[entry.second_label] +
           entry.second.substr(0, size_t(limit)) + "\r\n";
}

// The whole kind into its file, in one append. -1 done, 0 cancelled or failed.
int ExportToOutput() {
    // Formed anew for each call, since review_kind_now moves on under REVIEW_ALL and each kind
    // goes to its own file.
    review_path = ReviewFileName(review_kind_now, global_settings.Area);
    // Collected in full before the append, so a cancel on the way writes nothing of this kind;
    // files of kinds already finished keep their contents.
    std::string text;
    for (; state.next < state.entries.size(); ++state.next) {
        if (PopKeyEvent(0) == 0) return 0;  // the pop-up's Cancel
        text += EntryOutputText(state.entries[state.next]);
    }
    // A kind without entries counts as done, so that RunVocabularyReview goes on to the next kind.
    if (text.empty()) return -1;
    // A failed append was told to the user.
    return AppendToOutput(text.c_str()) > 0 ? -1 : 0;
}

bool bPagingMenuRunning() {
    return in_menu && menutab && menutab->id == MENU_ID_REVIEW_PAGING;
}

}  // namespace

// An unknown kind gives an empty list, which the driver treats like a kind with nothing in it.
std::vector<SReviewEntry> CollectReviewEntries(int kind) {
    std::vector<SReviewEntry> entries;
    switch (kind) {
        case REVIEW_ACTIVITIES:
            CollectActivities(&entries);
            break;
        case REVIEW_CORE:
            CollectCore(&entries);
            break;
        case REVIEW_PAGES:
            CollectPages(&entries);
            break;
        case REVIEW_DICTIONARY:
            CollectDictionary(&entries);
            break;
        case REVIEW_DYNAMIC:
            CollectDynamicActivities(&entries);
            break;
        default:
            break;
    }
    return entries;
}

std::string ReviewFileName(int kind, int area) {
    static const char* const NAMES[] = {"",          "Activities.txt", "CoreVocabulary.txt",
                                        "Pages.txt", "Dictionary.txt", "DynamicActivities.txt"};
    // A kind without a name of its own, 0 included, gives a path that ends at the area's folder.
    // Index 2 in area 3 gives VocabReview\3\CoreVocabulary.txt.
    const char* name = kind == REVIEW_WORD_PREDICTION             ? "WordPrediction.txt"
                       : kind > 0 && kind < int(std::size(NAMES)) ? NAMES[kind]
                                                                  : NAMES[0];
    return "VocabReview\\" + std::to_string(area) + "\\" + name;
}

// A text of 12 characters in a width of 10 keeps 7 and gets three dots; a width of 2 leaves room
// for two dots. A width of zero or less, as when a label fills its column, gives an empty text.
std::string FitReviewText(const std::string& text, int width) {
    if (width <= 0) return {};
    if (int(text.size()) <= width) return text;
    constexpr int DOTS = 3;
    if (width <= DOTS) return std::string(size_t(width), '.');
    return text.substr(0, size_t(width - DOTS)) + "...";
}

void DrawReviewText(int row, int col, const char* text, unsigned background) {
    if (!ZEPH_ASSERT((row >= 0) && (row <= REVIEW_ROWMAX - 1))) return;
    if (!ZEPH_ASSERT((col >= 0) && (col <= REVIEW_COLMAX - 1))) return;
    // Cut at the right edge of the grid. The replacement below is then as long as what it
    // replaces, and the row keeps its width.
    const std::string shown = std::string(text).substr(0, size_t(REVIEW_COLMAX - col));
    state.grid[size_t(row)].replace(size_t(col), shown.size(), shown);
    DrawSmallTextAt(GRID_LEFT_PX + col * CELL_WIDTH_PX, GRID_TOP_PX + row * CELL_HEIGHT_PX, plat::BLACK,
                    background, shown.c_str(), 0, 0);
}

std::string GetReviewGridRow(int row) {
    return row >= 0 && row < REVIEW_ROWMAX ? state.grid[size_t(row)] : std::string();
}

// The old entries stay in memory, but the changed entries_kind forces a new collection, so a
// review started again shows the vocabulary as it is then. The grid is left alone; ShowScreen
// clears it.
void ResetReviewPosition() {
    state.next = 0;
    state.entries_kind = -2;
    state.screen.clear();
    state.finished = false;
}

int bReviewFinished() {
    return state.finished;
}

// Returns 1 after a full screen, when more may follow, and -1 after a partly filled one or when
// nothing is left. 0 comes from the file route alone. When the number of entries is an exact
// multiple of a screen, the last full screen still gives 1 and the next call gives -1 with
// state.screen empty.
int ExportVocabularyReview(int dest) {
    // True at the start of a review and each time review_kind_now has moved on; the new kind then
    // begins at its first entry.
    if (state.entries_kind != review_kind_now) {
        state.entries = CollectReviewEntries(review_kind_now);
        state.entries_kind = review_kind_now;
        state.next = 0;
    }
    // Left empty for the file route too, which lets RunVocabularyReview see that there is nothing
    // to wait for or speak.
    state.screen.clear();
    if (dest == REVIEW_TO_OUTPUT) return ExportToOutput();
    // The inner minimum keeps the unsigned subtraction from wrapping to a huge count should next
    // lie beyond the end.
    const size_t count = std::min(state.entries.size() - std::min(state.next, state.entries.size()),
                                  size_t(REVIEW_SCREEN_ENTRIES));
    // Returns before ShowScreen, so the last entries stay visible although state.screen is empty.
    if (count == 0) return -1;
    state.screen.assign(state.entries.begin() + std::ptrdiff_t(state.next),
                        state.entries.begin() + std::ptrdiff_t(state.next + count));
    state.next += count;
    ShowScreen(state.screen);
    return count == size_t(REVIEW_SCREEN_ENTRIES) ? 1 : -1;
}

// Pauses an automatic review between two screens: 1 means go on, 0 means the user stopped it.
// Running out of time gives 1, and so does having no free timer, in which case the next screen
// follows without a pause.
int WaitForNextReviewScreen(const std::string& speakText) {
    if (test_mode == RANDOM_KEYS_TEST) return 1;
    int timer = AllocTimer();
    if (timer < 0) return 1;
    StartTimer(timer, REVIEW_AUTO_WAIT_UNITS);
    int result = 1;
    while (!bTimerExpired(timer) && !bIsDeviceQuitting()) {
        const int key = PopKeyEvent(0);
        // No event, or a code with bit 0x8000 set, is no choice. The idle step keeps the device
        // working while this loop holds control.
        if (key < 0 || (key & 0x8000)) {
            RunIdleStep(1);
            continue;
        }
        // Reads the screen aloud and keeps waiting. The timer is not restarted, so the speech uses
        // up part of the pause.
        if (key == TEXT_AREA_KEY) {
            SpeakText(speakText.c_str());
            continue;
        }
        // Any other key that gets this far stops the review.
        result = key == 1 ? 1 : 0;  // key 1: "More Items"
        break;
    }
    FreeTimer(&timer);
    return result;
}

// Shows or writes slices until there is a reason to return: 0 when the review was cancelled,
// stopped or failed, -1 when everything has been listed. In step mode it returns after each screen
// with the result of that screen, and the next call continues from there.
int RunVocabularyReview() {
    for (;;) {
        // Done for each slice, since an automatic review can run for long without a key press.
        RestartInactivityTimer();
        const int result = ExportVocabularyReview(review_dest);
        if (result == 0) {
            if (review_dest == REVIEW_TO_DISPLAY_AND_SPEAKER) StopSpeech();
            state.finished = true;
            return 0;
        }
        // The result cannot tell this: -1 stands for a partly filled last screen as well as for no
        // screen at all.
        const bool shown = !state.screen.empty();
        if (shown && review_dest == REVIEW_TO_DISPLAY_AND_SPEAKER && !SpeakScreen()) {
            StopSpeech();
            state.finished = true;
            return 0;
        }
        if (!shown) {
            // Moves on without a pause, so an empty kind goes unnoticed. The file route comes
            // through here after each kind, as it leaves the screen list empty.
            if (review_kind == REVIEW_ALL && review_kind_now < REVIEW_PAGES) {
                ++review_kind_now;
                continue;
            }
            state.finished = true;
            return -1;
        }
        // The finished mark is not set here, even after the last entries; the call that finds
        // nothing more sets it.
        if (review_auto == REVIEW_STEP) return result;
        if (!WaitForNextReviewScreen(VisibleText())) {
            if (review_dest == REVIEW_TO_DISPLAY_AND_SPEAKER) StopSpeech();
            state.finished = true;
            // The key that ended the wait was taken from the queue there, so the menu's own rows
            // do not get it and the menu has to be closed from here.
            if (bPagingMenuRunning()) in_menu = 0;
            return 0;
        }
        // Cuts off what is still being spoken before the next screen replaces its text.
        if (review_dest == REVIEW_TO_DISPLAY_AND_SPEAKER) StopSpeech();
    }
}

int StartVocabularyReview() {
    ResetReviewPosition();
    // REVIEW_ALL has no entries of its own; the driver starts with the activities and steps up to
    // the pages.
    review_kind_now = review_kind == REVIEW_ALL ? REVIEW_ACTIVITIES : review_kind;
    return RunVocabularyReview();
}

bool BeginReviewFile(int kind) {
    const std::string name = ReviewFileName(kind, global_settings.Area);
    // The review is appended to its file, so an older file has to go first or the new list would
    // follow the old one. A file that does not exist is fine; one that cannot be deleted is
    // reported and gives false.
    if (plat::GetFileAttributes(name) != plat::FILE_ATTR_INVALID && !plat::DeleteFile(name)) {
        char text[MAX_MSGBOX_LEN + 1];
        std::snprintf(text, sizeof text, TXT[TXT_ERROR_CREATING], name.c_str());
        DeviceMessageBox(MSGBOX_OK, text);
        return false;
    }
    review_path = name;
    return true;
}

void OnReviewMethod(int action, int key) {
    // The value is drawn on every action, so a plain draw and a change share the last line. It
    // relies on REVIEW_STEP being zero.
    if (action == MENU_SELECT) review_auto = REVIEW_AUTO;
    if (action == MENU_SELECT_LEFT) review_auto = REVIEW_STEP;
    DrawKeyValue(key, TXT[review_auto ? TXT_AUTO : TXT_STEP]);
}

namespace {

// ---- the paging menu ----

int last_call_shown = 0;

void OnPagingCancel(int action, int) {
    if (action == MENU_DRAW) {
        // The menu can be drawn again while it is open. Without this guard each redraw would throw
        // the review back to its first screen.
        if (state.paging_started) return;
        state.paging_started = true;
        DrawKeyFrame(5, 146, 790, 360);
        // Runs inside the draw of the menu's first row. In automatic mode this call goes through
        // the whole list before it returns.
        StartVocabularyReview();
        last_call_shown = !state.screen.empty();
    }
    if (action == MENU_SELECT) {
        StopSpeech();
        in_menu = 0;
    }
}

void OnPagingMore(int action, int) {
    if (action != MENU_SELECT) return;
    RunVocabularyReview();
    last_call_shown = !state.screen.empty();
    // The user asked for more after the last entries, so the menu closes. A partly filled last
    // screen keeps it open, because in step mode the finished mark comes with the call after it.
    if (bReviewFinished() && !last_call_shown) in_menu = 0;
}

const MenuItem paging_rows[] = {
    {OnPagingCancel, -1, 1, 0x48, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnPagingMore, -1, 1, 0x47, BUTTON, TXT_MORE_ITEMS, 0, 0, 0, 0, 0},
};
static_assert(std::size(paging_rows) == REVIEW_PAGING_ITEMS);
const MenuHeader paging_menu{MENU_ID_REVIEW_PAGING, paging_rows};

void ReviewOnScreen(int dest) {
    review_dest = dest;
    // Cleared beforehand so that the first draw of the paging menu starts a new review.
    state.paging_started = false;
    RunMenuById(&paging_menu, int(std::size(paging_rows)), 0, 0, 1, 0);
    state.paging_started = false;
    RefreshMenuScreen();
}

void ReviewToOutputMethod() {
    const int first = review_kind == REVIEW_ALL ? REVIEW_ACTIVITIES : review_kind;
    const int last = review_kind == REVIEW_ALL ? REVIEW_PAGES : review_kind;
    // Clears the files of all chosen kinds before anything is written. If one cannot be deleted,
    // nothing is written, though the files before it are already gone.
    for (int kind = first; kind <= last; ++kind)
        if (!BeginReviewFile(kind)) return;
    review_dest = REVIEW_TO_OUTPUT;
    {
        // The inner block ends the pop-up's life before the menu is repainted.
        ProgressPopup busy(TXT_PLEASE_WAIT_BUSY_SENDING, 1, PROGRESS_PLAIN, nullptr);
        // The closing form feed follows just a review that ran to its end (-1); a cancel or a
        // failed append gives 0.
        if (StartVocabularyReview() < 0) AppendToOutput("\f");
    }
    RefreshMenuScreen();
}

// The three REVIEW TO rows (keys 0x20, 0x30, 0x40 in every menu of this component).
void OnReviewTo(int action, int key) {
    if (action != MENU_SELECT) return;
    const int row = key >> 4;
    if (row == 4)
        ReviewToOutputMethod();
    else
        ReviewOnScreen(row == 3 ? REVIEW_TO_DISPLAY_AND_SPEAKER : REVIEW_TO_DISPLAY);
}

// ---- REVIEW VOCABULARY MENU ----

void OnReviewKind(int action, int key) {
    // Indexed by the kind, so REVIEW_ALL to REVIEW_PAGES must be 0 to 3 in this order. Up and down
    // stop at the ends and do not wrap.
    static const int NAMES[] = {TXT_ALL, TXT_ACTIVITIES, TXT_CORE, TXT_PAGES};
    if (action == MENU_SELECT) review_kind = std::min(review_kind + 1, REVIEW_PAGES);
    if (action == MENU_SELECT_LEFT) review_kind = std::max(review_kind - 1, REVIEW_ALL);
    DrawKeyValue(key, TXT[NAMES[std::clamp(review_kind, 0, REVIEW_PAGES)]]);
}

void OnTutorAutoUpdate(int action, int key) {
    // The setting is the reverse of what the row shows: On stores 0, Off stores 1.
    if (action == MENU_SELECT) status.ITManualUpd.SetClamped(0);
    if (action == MENU_SELECT_LEFT) status.ITManualUpd.SetClamped(1);
    DrawKeyOnOff(key, !status.ITManualUpd);
}

void OnUpdateTutor(int action, int) {
    if (action != MENU_SELECT) return;
    status.NoZEPHSearch.SetClamped(0);
    // Also lifts the refusal in OnSearchTutor, which tests this setting.
    status.NoIconTutor.SetClamped(0);
    RebuildIconTutor(nullptr);
    SimpleBeep();
    DeviceMessageBox(MSGBOX_OK,
                     "The Icon Tutor is up to date: it now finds the words of the whole vocabulary.");
}

void OnSearchTutor(int action, int) {
    if (action != MENU_SELECT) return;
    if (status.NoIconTutor) {
        char name[32] = "";
        ReadAreaName(global_settings.Area, name);
        char text[MAX_MSGBOX_LEN + 1];
        std::snprintf(text, sizeof text, TXT[TXT_NOT_AVAILABLE_FOR], name);
        DeviceMessageBox(MSGBOX_OK, text);
        return;
    }
    RunIconTutor();
    RefreshMenuScreen();
}

// Shows the message as a side effect, so callers test the action first; a mere draw of the row
// must not bring it up.
bool bRefusedByLock() {
    if (!global_settings.SystemLock) return false;
    ShowSystemLockMessage();
    return true;
}

void OnDataLogging(int action, int key) {
    const int was = global_settings.DataLogging;
    if ((action == MENU_SELECT || action == MENU_SELECT_LEFT) && !bRefusedByLock()) {
        global_settings.DataLogging.SetClamped(action == MENU_SELECT);
        // Choosing the state already in force logs nothing. After a refusal by the lock the row is
        // simply drawn again with its old value.
        if (global_settings.DataLogging != was) {
            data_log.AddEvent(global_settings.DataLogging ? "RECORD ON" : "RECORD OFF", "");
            DrawStatusPanelMark();
        }
    }
    DrawKeyOnOff(key, global_settings.DataLogging);
}

void OnSaveDataLog(int action, int) {
    if (action == MENU_SELECT && !bRefusedByLock()) {
        data_log.SaveToDestination();
        RefreshMenuScreen();
    }
}

void OnClearDataLog(int action, int key) {
    if (action == MENU_SELECT && !bRefusedByLock()) data_log.Clear(0);
    // The label contains the size of the log, so this row has no fixed text in its table and draws
    // itself. The draw after a select shows the count after clearing, or the old count when the
    // lock refused it.
    if (action == MENU_SELECT || action == MENU_DRAW) {
        char text[64];
        std::snprintf(text, sizeof text, "%s\n%li %s", TXT[TXT_CLEAR_DATA_LOG], long(data_log.iUsed()),
                      TXT[TXT_BYTES]);
        DrawKeyText(key, BUTTON, text, 1, 0, 0);
    }
}

// Where "Save Data Log" sends the log: the output method (0) or a USB disk (2); the PC has no SD card (1),
// so both directions step over it.
void OnLoggingDestination(int action, int key) {
    constexpr int TO_OUTPUT_METHOD = 0, TO_USB_DISK = 2;
    if (action == MENU_SELECT) global_settings.LogDestination.SetClamped(TO_USB_DISK);
    if (action == MENU_SELECT_LEFT) global_settings.LogDestination.SetClamped(TO_OUTPUT_METHOD);
    // Indexed by the stored destination, so the middle name is needed although neither direction
    // selects it: a stored 1 is still shown by its name.
    static const int NAMES[] = {TXT_OUTPUT_METHOD_1321, TXT_SD_CARD, TXT_USB_DISK};
    DrawKeyValue(key, TXT[NAMES[int(global_settings.LogDestination)]]);
}

// ---- Advanced Icon Tutor Options ----

void OnExcludeActivities(int action, int) {
    if (action != MENU_SELECT) return;
    ExcludeActivitiesFromTutor();
    RedrawMenu(1);
}

void OnExcludePages(int action, int) {
    if (action != MENU_SELECT) return;
    ChooseTutorPages();
    RedrawMenu(1);
}

void OnCoreDynamicPhrases(int action, int key) {
    // Any action but a draw sets the value: select gives Yes, the others No.
    if (action != MENU_DRAW) {
        const int was = status.CoreDynamicPhrases;
        status.CoreDynamicPhrases.SetClamped(action == MENU_SELECT);
        // Just a real change marks the tutor for building and the vocabulary lists as dirty;
        // pressing the value already set costs nothing.
        if (status.CoreDynamicPhrases != was) {
            status.ITNeedsBuilt.SetClamped(1);
            vocab_lists_dirty = 1;
        }
    }
    DrawKeyValue(key, TXT[status.CoreDynamicPhrases ? TXT_YES : TXT_NO]);
}

void OnMaskingSequenceLimit(int action, int key) {
    if (action != MENU_DRAW) status.VocMaskSeqLimit.SetClamped(action == MENU_SELECT);
    DrawKeyOnOff(key, status.VocMaskSeqLimit);
}

// The two rows that only a set-up person reaches (both option keys pending) come last.
const MenuItem tutor_advanced_rows[] = {
    {OnExcludeActivities, -1, 1, 0x00, BUTTON, TXT_EXCLUDE_SELECTED_ACTIVITIES, 0, 0, 0, 0, 0},
    {OnExcludePages, -1, 1, 0x10, BUTTON, TXT_EXCLUDE_SELECTED_PAGES, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {OnCoreDynamicPhrases, TXT_ALLOW_CORE_DYNAMIC_PHRASES, 2, 0x20, SM_MENU_KEY, TXT_NO, TXT_YES, 0, 0, 0, 0},
    {OnMaskingSequenceLimit, TXT_MASKING_SEQUENCE_LIMIT, 2, 0x30, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
};
static_assert(std::size(tutor_advanced_rows) == TUTOR_ADVANCED_ITEMS);
const MenuHeader tutor_advanced_menu{MENU_ID_TUTOR_ADVANCED, tutor_advanced_rows};

void OnTutorAdvanced(int action, int) {
    if (action != MENU_SELECT) return;
    // The table is cut by its count: the two rows at its end stay out of the menu unless both
    // option keys are pending.
    int items = TUTOR_ADVANCED_PHRASES;
    if (opt_pending && shift_pending) {
        // Opening the longer menu uses up both pending keys; left set, they would still be pending
        // for the next key, and the lamps have to show the change.
        opt_pending = 0;
        shift_pending = 0;
        DrawIndicatorLamps();
        items = int(std::size(tutor_advanced_rows));
    }
    RunMenuById(&tutor_advanced_menu, items, TXT_ADVANCED_ICON_TUTOR_OPTIONS, 1, 1, 0);
    RedrawMenu(1);
}

// The handlers shared between menus work from the key: OnReviewTo reads the destination from its
// row, so the three REVIEW TO entries must stay on rows 2, 3 and 4 here and in the other tables.
const MenuItem voc_review_rows[] = {
    {OnReviewKind, TXT_REVIEW, 2, 0x00, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnReviewMethod, TXT_REVIEW_METHOD, 2, 0x10, SM_MENU_KEY, TXT_STEP, TXT_AUTO, 0, 0, 0, 0},
    {OnReviewTo, -1, 1, 0x20, BUTTON, TXT_REVIEW_TO_DISPLAY, 0, 0, 0, 0, 0},
    {OnReviewTo, -1, 1, 0x30, BUTTON, TXT_REVIEW_TO_DISPLAY_SPEAKER, 0, 0, 0, 0, 0},
    {OnReviewTo, -1, 1, 0x40, BUTTON, TXT_REVIEW_TO_OUTPUT_METHOD, 0, 0, 0, 0, 0},
    {OnTutorAutoUpdate, TXT_TUTOR_AUTO_UPDATE, 2, 0x03, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnUpdateTutor, -1, 1, 0x13, BUTTON, TXT_UPDATE_ICON_TUTOR, 0, 0, 0, 0, 0},
    {OnSearchTutor, -1, 1, 0x23, BUTTON, TXT_SEARCH_ICON_TUTOR, 0, 0, 0, 0, 0},
    {OnTutorAdvanced, -1, 1, 0x33, BUTTON, TXT_ICON_TUTOR_ADVANCED_SETTINGS, 0, 0, 0, 0, 0},
    {OnDataLogging, TXT_DATA_LOGGING, 2, 0x06, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnLoggingDestination, TXT_LOGGING_DESTINATION, 2, 0x16, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0,
     0, 0},
    {OnSaveDataLog, -1, 1, 0x26, BUTTON, TXT_SAVE_DATA_LOG, 0, 0, 0, 0, 0},
    {OnClearDataLog, -1, 1, 0x36, BUTTON, 0, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
static_assert(std::size(voc_review_rows) == REVIEW_MENU_ITEMS);
const MenuHeader voc_review_menu{MENU_ID_REVIEW, voc_review_rows};

// ---- DICTIONARY MENU ----

constexpr int MAX_DICT_WORD = 32, MAX_PRONUNCIATION = 250;

// Accepts capitals but no lower-case letters, so the word has to be upper-cased before it is
// tested.
bool bIsSpellingChar(uint8_t c) {
    return bIsFirstLetter(c) || c == '\'' || c == '-';
}

// Asks for a word of the speech dictionary (upper-cased, trailing blanks cut, '*' added for another engine);
// empty when cancelled or nothing was typed.
std::string AskDictionaryWord() {
    // Asks again after a word with a character that is not allowed, until the word passes or the
    // user gives up.
    for (;;) {
        char buffer[MAX_DICT_WORD + 1] = "";
        int length = 0;
        if (!PromptForText(MAX_DICT_WORD, buffer, &length, FN_PROMPT_OK, TXT[TXT_ENTER_PROPER_SPELLING_THEN]))
            return {};
        std::string word(buffer, size_t(length));
        // A word of blanks alone becomes empty (npos + 1 is 0) and ends the dialogue like a
        // cancel.
        word.erase(word.find_last_not_of(' ') + 1);
        if (word.empty()) return {};
        StrUpper(word.data());
        if (std::all_of(word.begin(), word.end(), [](char c) { return bIsSpellingChar(uint8_t(c)); })) {
            // The '*' is the mark by which CollectDictionary finds the words of an engine other
            // than the built-in one, so both must treat it alike.
            if (status.Synth != 0 && word.size() < size_t(MAX_DICT_WORD)) word += '*';
            return word;
        }
        ErrorBeep(0);
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_ONLY_ALPHABET_CHARACTERS_APOSTROPHES]);
    }
}

void OnVocReviewAddWord(int action, int) {
    if (action != MENU_SELECT) return;
    // Goes on asking for words until one comes back empty, so several can be added in a row.
    for (std::string word = AskDictionaryWord(); !word.empty(); word = AskDictionaryWord()) {
        char* message = nullptr;
        const int length = FetchDbRecord(DICT_AREA, word.data(), int(word.size()), &message, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr, nullptr);
        // Filled with the pronunciation already stored, if there is one, so the user edits it
        // instead of typing it anew. The message comes with a length, hence the precision in the
        // format, limited to what the buffer holds.
        char pronunciation[MAX_PRONUNCIATION + 1] = "";
        if (length > 0 && message)
            std::snprintf(pronunciation, sizeof pronunciation, "%.*s", std::min(length, MAX_PRONUNCIATION),
                          message);
        if (message) FreeBuffer(&message);
        int newLength = 0;
        if (!PromptForText(MAX_PRONUNCIATION, pronunciation, &newLength, FN_PROMPT_OK,
                           TXT[TXT_ENTER_PRONUNCIATION_THEN_SELECT]))
            continue;
        // The old record goes first, and a new one is stored if any text is left: clearing the
        // pronunciation and confirming removes the word. Cancelling skips this and leaves the
        // record as it was.
        DeleteDbRecord(DICT_AREA, word.data(), int(word.size()));
        if (newLength > 0 &&
            StoreDbRecord(DICT_AREA, word.data(), int(word.size()), pronunciation, newLength, nullptr,
                          nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0) == DB_NO_ROOM) {
            DeviceMessageBox(MSGBOX_OK, TXT[TXT_NOT_ENOUGH_MEMORY_TO]);
            ErrorBeep(0);
        }
    }
    RefreshMenuScreen();
}

// Asks before a word of the speech dictionary is deleted; a word that is not there sounds the error beep.
void OnVocReviewDeleteWord(int action, int) {
    if (action != MENU_SELECT) return;
    const std::string word = AskDictionaryWord();
    if (!word.empty()) {
        char question[MAX_MSGBOX_LEN + 1];
        // The '*' belongs to the key and not to the word, so the question leaves it out. Without
        // one, find gives npos and the whole word is taken.
        std::snprintf(question, sizeof question, "Delete \"%s\" from the speech dictionary?",
                      word.substr(0, word.find('*')).c_str());
        char* message = nullptr;
        // Read just to learn whether the word exists; the text itself is released unused.
        const int length = FetchDbRecord(DICT_AREA, word.data(), int(word.size()), &message, nullptr, nullptr,
                                         nullptr, nullptr, nullptr, nullptr, nullptr);
        if (message) FreeBuffer(&message);
        if (length <= 0) {
            ErrorBeep(0);
        } else if (DeviceMessageBox(MSGBOX_YES_NO, question) == MSGBOX_YES) {
            DeleteDbRecord(DICT_AREA, word.data(), int(word.size()));
        }
    }
    RefreshMenuScreen();
}

void OnLoadDefaultDictionary(int action, int) {
    if (action != MENU_SELECT) return;
    if (DeviceMessageBoxById(MSGBOX_YES_NO, TXT_ARE_YOU_SURE_YOU_WANT_TO_REPLACE) == MSGBOX_YES)
        LoadDefaultDictArea();
    RefreshMenuScreen();
}

const MenuItem dictionary_rows[] = {
    {OnVocReviewAddWord, -1, 1, 0x00, DOUBLE_WIDTH_BUTTON, TXT_ADD_A_WORD, 0, 0, 0, 0, 0},
    {OnVocReviewDeleteWord, -1, 1, 0x02, DOUBLE_WIDTH_BUTTON, TXT_DELETE_A_WORD, 0, 0, 0, 0, 0},
    {OnReviewMethod, TXT_REVIEW_METHOD, 2, 0x10, SM_MENU_KEY, TXT_STEP, TXT_AUTO, 0, 0, 0, 0},
    {OnReviewTo, -1, 1, 0x20, BUTTON, TXT_REVIEW_TO_DISPLAY, 0, 0, 0, 0, 0},
    {OnReviewTo, -1, 1, 0x30, BUTTON, TXT_REVIEW_TO_DISPLAY_SPEAKER, 0, 0, 0, 0, 0},
    {OnReviewTo, -1, 1, 0x40, BUTTON, TXT_REVIEW_TO_OUTPUT_METHOD, 0, 0, 0, 0, 0},
    {OnLoadDefaultDictionary, -1, 1, 0x04, BUTTON, TXT_LOAD_DEFAULT_SPEECH_DICTIONARY, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
const MenuHeader dictionary_menu{MENU_ID_DICTIONARY, dictionary_rows};

// ---- Dynamic Activity Menu ----

void OnDynamicActivities(int action, int key) {
    if (action == MENU_SELECT) status.DynAct.SetClamped(1);
    if (action == MENU_SELECT_LEFT) status.DynAct.SetClamped(0);
    DrawKeyOnOff(key, status.DynAct);
}

void OnPersistence(int action, int key) {
    // The setting says "temporary", so select, which stands for permanent, stores 0.
    if (action == MENU_SELECT) status.DynActTemp.SetClamped(0);
    if (action == MENU_SELECT_LEFT) status.DynActTemp.SetClamped(1);
    DrawKeyValue(key, TXT[status.DynActTemp ? TXT_TEMPORARY : TXT_PERMANENT]);
}

constexpr int MAX_DYNAMIC_ICONS = 4;
// The band between the title bar and the keys: the message window, and the status panel from its left edge.
constexpr int SEQUENCE_BAND_TOP_PX = 69, SEQUENCE_BAND_BOTTOM_PX = 151, REVIEW_STATUS_PANEL_LEFT_PX = 420;
constexpr int MAX_SHOWN_REVIEW_NAMES = 64;

// The key of the dynamic activity of an icon sequence the user enters on the sequence screen: '0' and the
// sequence. Empty when cancelled; an error beep when the sequence is longer than a dynamic activity's.
std::string EnterDynamicActivityKey() {
    // The menu's state is put aside first and the UI mode after it; in_menu is 0 while the
    // sequence screen runs. Below, they come back in reverse order, the menu last, after the
    // screen has been redrawn.
    MenuStateSaver saver;
    saver.Save(1);
    in_menu = 0;
    SaveUiMode();
    EnterCommMode(1, 1);
    std::string key;
    if (EnterIconSequence(TXT[TXT_SELECT_ICON_SEQUENCE_THEN], FN_PROMPT_OK, 1, 1) !=
        0) {  // "Select Icon sequence, then select OK"
        // The sequence is copied by its length, as bytes, behind the '0'. Four icons give a key of
        // five bytes; five icons give a beep and an empty key, which callers treat like a cancel.
        if (icon_seq_len > MAX_DYNAMIC_ICONS)
            ErrorBeep(0);
        else
            key = "0" + std::string(reinterpret_cast<const char*>(icon_seq), size_t(icon_seq_len));
    }
    RestoreUiMode();
    // The sequence strip and the status keys go; the menu's own drawing follows.
    FillScreenRect(0, SEQUENCE_BAND_TOP_PX, REVIEW_STATUS_PANEL_LEFT_PX - 1, SEQUENCE_BAND_BOTTOM_PX,
                   plat::WHITE);
    RedrawDeviceScreen();
    saver.Restore();
    return key;
}

void OnAddDynamicActivity(int action, int) {
    // bEditAllowed is asked just on a select, so drawing the menu does not trigger it.
    if (action != MENU_SELECT || !bEditAllowed()) return;
    const std::string key = EnterDynamicActivityKey();
    if (!key.empty()) {
        const int activity =
            ChooseActivityMenu(TXT[TXT_CHOOSE_THE_ACTIVITY_TO]);  // "Choose the activity to insert"
        if (activity >= 0) {
            // Low six bits and the rest, each plus 1 so that neither byte is zero: activity 70 is
            // stored as 7 and 2, activity 0 as 1 and 1. DynamicActivityNumber undoes this, and the
            // two must change together.
            const char message[2] = {char((activity & 63) + 1), char((activity >> 6) + 1)};
            if (StoreDbRecord(SPELL_AREA, key.data(), int(key.size()), message, 2, nullptr, nullptr, 0,
                              DB_NO_COLOR, nullptr, nullptr, 0) != DB_OK) {
                ErrorBeep(0);
                DeviceMessageBox(
                    MSGBOX_OK,
                    TXT[TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS]);  // "Not enough memory to store this item"
            }
        }
    }
    RefreshMenuScreen();
}

void OnDeleteDynamicActivity(int action, int) {
    if (action != MENU_SELECT || !bEditAllowed()) return;
    const std::string key = EnterDynamicActivityKey();
    RefreshMenuScreen();  // the question is asked over the menu
    if (!key.empty()) {
        // Without this bit in the result the sequence is taken as having no dynamic activity: a
        // beep, and no question.
        if (!(FindDbSequence(SPELL_AREA, key.data(), int(key.size())) & 2)) {
            ErrorBeep(0);
        } else {
            char question[MAX_MSGBOX_LEN + 1];
            // The names are formed without the leading '0' of the key and limited in length so
            // that the question stays readable.
            std::snprintf(question, sizeof question, TXT[TXT_DO_YOU_REALLY_WANT_TO_DELETE_THE_DYNAMIC],
                          SequenceNames(key.data() + 1, int(key.size()) - 1, MAX_SHOWN_REVIEW_NAMES).c_str());
            if (DeviceMessageBox(MSGBOX_YES_NO, question) == MSGBOX_YES)
                DeleteDbRecord(SPELL_AREA, key.data(), int(key.size()));
        }
    }
    RefreshMenuScreen();
}

// Cancel is CancelMenuChanges here, where the vocabulary and dictionary menus use CloseMenu for
// both OK and Cancel.
const MenuItem dynamic_rows[] = {
    {OnAddDynamicActivity, -1, 1, 0x00, BUTTON, TXT_ADD_DYNAMIC_ACTIVITY, 0, 0, 0, 0, 0},
    {OnDeleteDynamicActivity, -1, 1, 0x10, BUTTON, TXT_DELETE_DYNAMIC_ACTIVITY, 0, 0, 0, 0, 0},
    {OnReviewTo, -1, 1, 0x20, BUTTON, TXT_REVIEW_TO_DISPLAY, 0, 0, 0, 0, 0},
    {OnReviewTo, -1, 1, 0x30, BUTTON, TXT_REVIEW_TO_DISPLAY_SPEAKER, 0, 0, 0, 0, 0},
    {OnReviewTo, -1, 1, 0x40, BUTTON, TXT_REVIEW_TO_OUTPUT_METHOD, 0, 0, 0, 0, 0},
    {OnDynamicActivities, TXT_DYNAMIC_ACTIVITIES, 2, 0x03, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnPersistence, TXT_ACTIVITY_PERSISTENCE, 2, 0x13, SM_MENU_KEY, TXT_TEMPORARY, TXT_PERMANENT, 0, 0, 0, 0},
    {CancelMenuChanges, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
static_assert(std::size(dynamic_rows) == DYNAMIC_ITEMS);
const MenuHeader dynamic_menu{MENU_ID_DYNAMIC_ACTIVITY, dynamic_rows};
// The short menu of simple mode. Its rows keep the keys they have in the full menu, and it runs
// under the same menu id.
const MenuItem simple_dynamic_rows[] = {
    {OnDynamicActivities, TXT_DYNAMIC_ACTIVITIES, 2, 0x03, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {CancelMenuChanges, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
};
const MenuHeader simple_dynamic_menu{MENU_ID_DYNAMIC_ACTIVITY, simple_dynamic_rows};

// Without bExecute the menu stays closed and the answer is 1; the two functions below work the
// same way.
int RunReviewMenuFunction(int, int bExecute) {
    return bExecute ? ShowReviewVocabularyMenu() : 1;
}
int RunDictionaryMenuFunction(int, int bExecute) {
    return bExecute ? ShowDictionaryMenu() : 1;
}
int RunDynamicMenuFunction(int, int bExecute) {
    return bExecute ? ShowDynamicActivityMenu() : 1;
}

}  // namespace

int ShowReviewVocabularyMenu() {
    // Kind and method start afresh at each opening, so a choice made in another menu that shares
    // these globals does not carry over.
    review_kind = REVIEW_ALL;
    review_auto = REVIEW_STEP;
    RunMenuById(&voc_review_menu, int(std::size(voc_review_rows)), TXT_REVIEW_VOCABULARY_MENU, 1, 1, 0);
    return 1;
}

int ShowDictionaryMenu() {
    // This menu has no row to choose a kind, so the REVIEW TO rows depend on it being set here.
    review_kind = REVIEW_DICTIONARY;
    review_auto = REVIEW_STEP;
    RunMenuById(&dictionary_menu, int(std::size(dictionary_rows)), TXT_DICTIONARY_MENU, 1, 1, 0);
    return 1;
}

int ShowDynamicActivityMenu() {
    review_kind = REVIEW_DYNAMIC;
    review_auto = REVIEW_STEP;
    // Simple mode leaves the on/off row, Cancel and OK; adding, deleting and reviewing are not
    // offered.
    if (global_settings.SimpleMode)
        RunMenuById(&simple_dynamic_menu, int(std::size(simple_dynamic_rows)), TXT_DYNAMIC_ACTIVITY_MENU, 1,
                    1, 0);
    else
        RunMenuById(&dynamic_menu, int(std::size(dynamic_rows)), TXT_DYNAMIC_ACTIVITY_MENU, 1, 1, 0);
    return 1;
}

void RegisterVocReviewFunctions() {
    RegisterFunctionHandler(FN_REVIEW_VOCAB_MENU, RunReviewMenuFunction);
    RegisterFunctionHandler(FN_DIC_TIONARY_MENU, RunDictionaryMenuFunction);
    RegisterFunctionHandler(FN_DYNAMIC_ACTIVITY_MENU, RunDynamicMenuFunction);
}

// The word search database and sequence lookup behind the document window: which icon sequences say a
// word. The database ("DASEARCH.X" of the current user area) lives in the icon tutor's area
// (vocab/tutor.h) while the document window uses it; each word keeps up to 40 sequences in the tutor's
// path format (core icons + 1, 4-byte page and activity steps, activity-row tools).
//
//     if (!EnsureSearchDatabase()) return;                 // loads the file or builds it
//     SLookupOptions options;                              // typed word, whole word, not match case
//     std::vector<SSequenceDescription> found = CollectSequenceChoices("want", options);
//     SPluralRule rule = GetPluralSuffix("baby");          // cut 1, suffix "ies" ("bab" + "ies")
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct SDbRecordCopy;

class BusyPopup;

// The longest word or phrase looked up, bytes.
constexpr int SEARCH_MAX_WORD = 32;
// The most sequences a word offers.
constexpr int SEARCH_MAX_CHOICES = 40;

// ---- The database ----

// The database state: in the area. (Whether the vocabulary changed since it was built is the icon tutor's
// search_db_due, vocab/tutor.h.)
struct SSearchDatabaseState {
    int loaded = 0;
    // The core sequence (icon codes) whose message begins with the PLURAL function; empty when none.
    std::string plural_marker;
};
extern SSearchDatabaseState search_database;

// The database in the area: loaded from "DASEARCH.X", or built (and saved) when the file is missing,
// damaged, truncated or oversized, or the vocabulary changed. 1 when usable.
int EnsureSearchDatabase();
// "DASEARCH.X" of a user area into the area: 1 loaded; 0 missing; -1 refused (the user is told).
int LoadSearchDatabase(int userArea);
// Walks the whole vocabulary into the area and saves the file. The busy pop-up given (or one of its own)
// shows "Updating ZEPH Search Database"; its Cancel leaves no database (0). The icon tutor has it run
// through the upcall RebuildSearchDatabase.
int BuildSearchDatabase(BusyPopup* progress);
// The core sequence whose message begins with PLURAL, or "" (also kept in search_database).
std::string FindPluralMarkerSequence();
// The icon tutor's rebuild offers every core sequence with its message text (installed as the upcall
// NoteMarkedSequence). The database finds its sequences by its own walk of the vocabulary, so it keeps
// no list of offered sequences: the offer is accepted and nothing is stored.
void RememberMarkedSequence(const char* sequence, int length, const char* text);

// ---- Describing a sequence ----

enum class ESequenceItem { CORE, TOOL, PAGE_KEY, ACTIVITY_KEY, MORE };

// One item of a sequence as the document draws it.
struct SSequenceItem {
    ESequenceItem kind = ESequenceItem::CORE;
    // CORE: the core icons so far (codes); TOOL: one byte, the tool number; PAGE_KEY: page number and key
    // location; ACTIVITY_KEY and MORE: activity number, frame and key.
    std::string core_codes;
    int number = 0;         // page, activity or tool number
    int frame = 0;          // activity frame (row of the activity)
    int key = 0;            // page key location or activity key index
    std::string icon_name;  // "NULL" for an item with a message but no icon
};

struct SSequenceDescription {
    std::string sequence;  // the path bytes, without the 0xFF
    std::vector<SSequenceItem> items;
    std::string spelled_text;  // what the last record says
};

// How a lookup looks.
struct SLookupOptions {
    bool typed = true;       // a word typed in a document (not a vocabulary search)
    bool whole_word = true;  // the sequence must say exactly the text
    bool match_case = false;
    bool wwi_mode = true;    // writing with icons: "Core Only" applies
    bool core_only = false;  // sequences that use activities are left out (wwi_mode only)
};

// The word as looked up: lower case, trailing blanks, 0xA0 and one trailing separator dropped. "" for a
// text longer than SEARCH_MAX_WORD after that (never found).
std::string NormaliseSearchText(std::string_view text, bool typed);
// The sequences stored for a word (as normalised), in stored order; none when the word is not there.
std::vector<std::string> FindWordSequences(std::string_view normalised);
// Describes one stored sequence; false when it cannot be drawn or does not say the text (options).
bool DescribeSequence(std::string_view sequence, std::string_view text, const SLookupOptions& options,
                      SSequenceDescription* description);
// Whether a word has at least one usable sequence (typed mode) or is stored at all (else).
bool LookUpWord(std::string_view text, const SLookupOptions& options);
// The usable sequences of a word (at most SEARCH_MAX_CHOICES examined), fewest steps first (a page or
// activity key is one step, the MORE steps before it none; equal counts keep their stored order).
std::vector<SSequenceDescription> CollectSequenceChoices(std::string_view text,
                                                         const SLookupOptions& options);
// The spelled text of a message: its plain characters, function items left out.
std::string SpelledText(std::string_view message);
// The activity a core sequence is linked to (the area-2 record 48 + its icons); -1 when none.
int LinkedActivity(std::string_view core_codes);
// The category prompt (prefix record) of core codes of up to four icons, while category prompts are shown
// (a first icon's only with first categories): false without one.
bool FetchPrefixRecord(std::string_view core_codes, SDbRecordCopy* record);
// Its icon; empty without one.
std::string PrefixRecordIcon(std::string_view core_codes);
// The icon a core key shows after core codes: the key table's icon of the last code, replaced by the icon of
// a category prompt of the codes or, with embellished icons, by the record's own (record may be null).
std::string CoreIconName(std::string_view core_codes, const SDbRecordCopy* record);
// The MORE steps before an activity key on a later frame: per earlier frame, its first key that only
// turns to the next frame.
bool AddMoreSteps(int activity, int frame, SSequenceDescription* out);
// The word column of a Vocabulary document: the spelled text (at most SEARCH_MAX_WORD characters) of the
// record a sequence ends on (its activity-row tool, its last page or activity key, or its core icons),
// after the core part's own text and a blank when that part links to an activity and core dynamic phrases
// are on. "" when there is no such record.
std::string GetSequenceWordText(std::string_view sequence);
// Whether the spelled text says the search text (trailing blanks, separators and 0xA0 cut from both).
bool MatchSequenceText(std::string_view spelled, std::string_view search, bool whole_word, bool match_case);

// Picks one of several sequences (the "Icon Sequence Selection" dialog); -1 for Cancel. Installed by the
// document window; tests install their own.
using SequenceChooser = std::function<int(const std::string& word, const std::vector<SSequenceDescription>&)>;
void SetSequenceChooser(SequenceChooser chooser);
// The sequence to write for a word or phrase: none found or cancelled gives false. With one choice, or
// several and the preference "Show Icon Sequence Choices" off (and not a phrase), the first.
bool ChooseSequence(std::string_view text, const SLookupOptions& options, bool bPhrase,
                    SSequenceDescription* chosen);

// ---- Plurals of written words ----

// The characters a plural takes from the end of the word as typed (its separator included) and what it
// adds.
struct SPluralRule {
    int cut = 1;
    std::string suffix = "s";
};
// The rule for a word as typed, with or without its separator: "baby " gives cut 2 and "ies".
SPluralRule GetPluralSuffix(std::string_view typed);
// The plural form of a word (without separator): "knife" gives "knives".
std::string MakePlural(std::string_view word);

// ---- Separators of typed text ----

// The characters that end a typed word: tab, blank, ! " , . : ; ? CR LF.
bool bIsWordSeparator(uint8_t c);

// Vocabulary masking (the "Vocabulary Builder"): the catalogue of maskable words and phrases, taken from
// the icon tutor, split into a visible and a hidden list, and the step that writes the visible/hidden
// decision into the database's masked bits (pages and activities that lead only to hidden content are
// masked with them).
//
//     BuildMaskItemLists(1);                          // once; kept until the vocabulary changes
//     MoveMaskItems(1, {0, 3}, MASK_ORDER_WORDS);     // hide visible items 0 and 3
//     pending_masking = 1;
//     ApplyMaskLists();                               // the database agrees with the lists
//     SaveDatabase(0, 0, 1, 0);                       // the caller writes the files
//
// Nothing reaches the database before ApplyMaskLists. ApplyMaskLists handles no window message while it
// runs, so no save or exit can write a half-masked vocabulary. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/crt.h"
#include "base/popups.h"

constexpr int MASK_SEQUENCE_MAX = 29;  // bytes of one item's sequence
constexpr int MASK_TEXT_MAX = 32;      // characters of one item's text

// Sequence bytes as the icon tutor stores them: 1..143 a core icon + 1; 144..207 a page key reference
// (4 bytes: marker, page lo + 1, page hi + 1, location + 1); 208..239 an activity-row tool; 240..254 an
// activity key reference (4 bytes: 240 + frame, activity lo + 1, hi + 1, key + 1).
constexpr uint8_t SEQ_PAGE_REF = 144;
constexpr uint8_t SEQ_TOOL = 208;
constexpr uint8_t SEQ_ACTIVITY_REF = 240;
constexpr int SEQ_REF_BYTES = 4;

// One maskable word or phrase.
struct SeqMaskItem {
    uint8_t sequence[MASK_SEQUENCE_MAX];
    int32_t length;                // bytes of sequence, 1..MASK_SEQUENCE_MAX
    char text[MASK_TEXT_MAX + 1];  // the tutor word the sequence says, NUL-terminated
};

// The lists: items in build order, every item sorted by words, the visible and the hidden items. Every item
// is in exactly one of LBActiveSeqs and LBDisabledSeqs. They exist from BuildMaskItemLists to FreeMaskLists.
extern std::vector<SeqMaskItem> mask_items;
extern std::vector<SeqMaskItem*> all_items;
extern std::vector<SeqMaskItem*> LBActiveSeqs;
extern std::vector<SeqMaskItem*> LBDisabledSeqs;
// LBDisabledSeqs for hidden items, LBActiveSeqs for the others.
std::vector<SeqMaskItem*>& MaskListOf(int bHidden);

// One opening of Vocabulary Management: the masking on/off value chosen (taken on commit), whether the
// lists were changed, whether the opening was cancelled.
extern int pending_masking;
extern int masking_changed;
extern int masking_cancelled;
// The lists hold moves the database does not have yet (a cancelled opening's, kept for the next one);
// cleared when the lists are freed or written.
extern int mask_lists_unsaved;

enum EMaskOrder { MASK_ORDER_WORDS = 0, MASK_ORDER_FIRST_ICONS = 1, MASK_ORDER_LAST_ICONS = 2 };

// Saves pending database changes (so the tutor is current), then builds the lists when they do not exist;
// with bProgress under the "Please Wait..." pop-up. 1 when lists exist afterwards (0: no maskable word).
int BuildMaskItemLists(int bProgress);
// The animated "Please Wait..." of the masking's long steps; nullptr while a busy pop-up stands already.
std::unique_ptr<BusyPopup> ShowMaskingPopup();
int bMaskListsExist();
void FreeMaskLists();

// The three orders, each a strict weak ordering (negative: a before b). Words: texts whose first
// characters differ and are both ASCII letters or digits go by that character (digits, capitals, small
// letters); otherwise by text ignoring case (Windows-1252 letters folded), a text beginning with any
// other character after those; then by text bytes, the shorter sequence, the sequence bytes. First icons:
// the sequences byte by byte, a shorter one first. Last icons: sequences beginning with a core icon first,
// by the last icon of their core run, the shorter core run, the core run's bytes; the others by first
// byte, length and bytes.
int CompareByWords(const SeqMaskItem* a, const SeqMaskItem* b);
int CompareByFirstIcons(const SeqMaskItem* a, const SeqMaskItem* b);
int CompareByLastIcons(const SeqMaskItem* a, const SeqMaskItem* b);
void SortMaskList(std::vector<SeqMaskItem*>& list, EMaskOrder order);

// Moves the entries at the given indices of the visible list (bToHidden 1) or the hidden list (0) to the
// other list; both lists are then sorted in order. Indices out of range are ignored. Returns the number
// moved.
int MoveMaskItems(int bToHidden, std::vector<int> indices, EMaskOrder order);
// Every item visible (hidden), sorted in order.
void ShowAllItems(EMaskOrder order);
void HideAllItems(EMaskOrder order);
// The text with its Windows-1252 letters in small letters: texts that are equal ignoring case fold alike.
std::string FoldedMaskText(const char* text);

// Writes the lists into the database: status.VocabMasking := pending_masking when something is hidden
// (else 0); every icon-sequence, page-key and activity-key record masked, then the records the visible
// items govern (each item's core-run sequence record and the key record of its last page or activity
// reference) unmasked, in place; then every page and activity decided by following its keys (with nothing
// hidden, every page and activity visible). A record no visible item governs stays masked.
void ApplyMaskLists();
// Masks every record of an area that a word's sequence can name: area ORV_AREA the icon sequences, PAGE_AREA
// and ACT_AREA the page and activity key records (not the link, header and tool records).
void MaskAllRecords(int area);
// The first step of ApplyMaskLists: every record masked, then the visible items' records unmasked.
void WriteItemMasks();
// Unmasks the records a sequence governs (a sequence list's entries).
void UnmaskSequenceRecords(const uint8_t* sequence, int length);
// Every page record and activity header visible.
void ClearPageAndActivityMasks();
// Decides and writes the masked bit of every page record {64, lo, hi} and activity header {72, lo, hi}: a
// page or activity that leads only to masked content is masked; one the evaluation cannot decide is
// visible.
void UpdatePageAndActivityMasks();

// The leading core icons of a sequence (their count).
int CoreRunLength(const uint8_t* sequence, int length);
// The database record a sequence ends on: area and key. false for a malformed sequence (a truncated
// reference, a reference byte of 0, a page or activity number out of range).
bool GetFinalRecordKey(const uint8_t* sequence, int length, int* pArea, char* key, int* pKeyLen);

// Where an item's sequence ends, for telling apart items with the same text: "" for a core sequence,
// "page <name>" or "activity <name>" for one that ends on a page or activity key, "activity tool".
std::string DescribeItemPlace(const SeqMaskItem& item);

// The plain spelled text of a stored message: function codes and the text of marker spans left out, the
// text starting at its first letter, digit or apostrophe, trailing blanks and marks trimmed. out holds
// maxLen + 1 bytes; a text longer than maxLen ends in ELLIPSIS_CHAR. Returns the length written.
int ExtractPlainText(const char* message, char* out, int maxLen);

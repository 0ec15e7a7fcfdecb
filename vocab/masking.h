// Vocabulary masking evaluation: while status.VocabMasking is on, masked pages and activities, and every
// key, message or next icon that leads only to masked content, are drawn blank and cannot be chosen. This
// component answers, for the drawing code and the icon prediction, whether something is masked.
//
// What is masked comes from the database (vocab/dbase.h): the masked bit of a record, the mask marks
// {lo, hi, 198} of pages (area 6) and activities (area 7), and the masked bit of the page records
// {64, lo, hi} and activity headers {72, lo, hi}, which the masking tool writes. While the tool recomputes
// (mask_building), pages and activities are judged by following their keys' links instead, and the
// results are cached.
//
//     if (IsNextIconMasked(prefix, prefixLen, icon)) ...   // the prediction: the key is drawn blank
//     if (IsActivityMasked(activity, 0, nullptr)) ...      // a top-level question (link stacks cleared)
//     BuildMaskTables(1);                                   // after the masked bits changed
//
// Every query answers 0 (not masked) while masking is off and no recomputation runs. Main thread only.
#pragma once

#include <cstdint>

#include "vocab/dbase.h"

constexpr int MAX_LINKS = 5;         // pages (and activities) that one evaluation follows in a chain
constexpr int MASK_NUMBERS = 4096;   // page and activity numbers a two-byte key can name
constexpr int PAGE_MARK_KIND = 144;  // IsMaskMarkSet kind of a page
constexpr int ACTIVITY_MARK_KIND = 240;

// IsSequenceMasked of every first icon, and of every second icon after each first icon.
extern uint8_t mask_first_table[NUM_ICON_CODES];
extern uint8_t mask_pair_table[NUM_ICON_CODES][NUM_ICON_CODES];
// The two tables must be rebuilt (set by loading a user area and by the masking tool).
extern int masks_dirty;
// 1 while the masking tool recomputes: pages and activities are judged through their links.
extern int mask_building;
// Results of the recomputation by number: {result, valid}.
extern uint8_t page_mask_cache[MASK_NUMBERS][2];
extern uint8_t act_mask_cache[MASK_NUMBERS][2];
// The pages and activities being evaluated (a link back to one of them is a cycle) and their counts.
extern int page_mask_stack[MAX_LINKS];
extern int act_mask_stack[MAX_LINKS];
extern int page_mask_depth;
extern int act_mask_depth;

// 1 when the message links to a masked page or activity, or holds ICON-TUTOR or GOTO-SPELL.
int IsMessageMasked(const char* msg);
// true when the record's message (area 6 or 7) holds a word or an action code and no link to a masked page
// or activity.
bool HasUnmaskedContent(int area, const char* key, int keyLen);
// 1 when the page (activity) is masked. depth 0 starts a new evaluation: the link stacks are cleared first.
// *pVisited (optional) is set to 1 when the answer is final: it does not hang on a page or activity still
// being evaluated further up, nor on a chain cut off at MAX_LINKS.
int IsPageMasked(int page, int depth, int* pVisited);
int IsActivityMasked(int activity, int depth, int* pVisited);
// 1 when the key record of a page (key = location) or of an activity (key = frame << 4 | key number) is
// masked; depth and pVisited as above.
int IsPageKeyMasked(int page, int key, int depth, int* pVisited);
int IsActivityKeyMasked(int activity, int key, int depth, int* pVisited);
// 1 when the icon after the sequence seq (seqLen icons) leads only to masked content.
int IsSequenceMasked(const uint8_t* seq, int seqLen, int icon);
// The same through the tables for sequences of 0 or 1 icons (rebuilt first when masks_dirty).
int IsNextIconMasked(const uint8_t* seq, int seqLen, int icon);
// Fills mask_first_table and mask_pair_table and clears masks_dirty; with bProgress under the "Please
// Wait..." pop-up. Nothing while masking is off (the tables stay due).
void BuildMaskTables(int bProgress);
// Empties the link stacks.
void ResetMaskLinks();
// Forgets the cached results of a recomputation.
void ClearMaskCaches();
// Registers the handlers of VOCABULARY-MASKING-ON and -OFF.
void RegisterMaskingFunctions();

// Sequence lists: named sets of icon sequences stored in the current user area's sequence area, so they
// travel with the vocabulary. Loading one into the masking lists shows exactly its sequences; applying one
// (function code 212, LOAD-VOCAB-ULARY-LIST) writes it straight into the database's masked bits, checks
// every sequence against the icon tutor and logs those that do not match in "SeqListErrors.log".
//
// Records: the header {224, n} (n 0..254) carries the list's name as its label and the number of chunks as
// its one-byte message; chunk c is {228, n, c}, its message the sequences one after another, separated by
// 255, less than DB_MAX_MESSAGE bytes a chunk, at most 255 chunks.
//
//     if (SaveVisibleAsSequenceList("Lunch", nullptr) > 0) ...
//     SSequenceListLoad load = LoadSequenceListIntoMask("Lunch", 0, MASK_ORDER_WORDS);
//     ApplySequenceList("Lunch", &problem);             // problem: "" or what is out of date
//
// Sequences read from a list are checked before use (a truncated reference or a number out of range is
// logged and counted as not found, never followed). Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pctools/VocMask.h"

constexpr uint8_t SEQ_LIST_HEADER = 224;
constexpr uint8_t SEQ_LIST_CHUNK = 228;
constexpr int MAX_SEQ_LISTS = 255;
constexpr int MAX_SEQ_LIST_CHUNKS = 255;
constexpr const char* SEQ_LIST_ERROR_LOG = "SeqListErrors.log";

// The names of the lists, in slot order; headers without a name are deleted on the way.
std::vector<std::string> ListSequenceLists();
// Finds a list by name ignoring case: its slot and chunk count. false when there is none.
bool FindSequenceList(const std::string& name, int* pIndex, int* pChunks);
// The lowest free slot, -1 when all are used.
int FindFreeSequenceListSlot();
// The sequences of the list in a slot, as stored (each must be checked before use: GetFinalRecordKey).
std::vector<std::string> ReadSequenceList(int index, int chunks);

// Saves the visible items' sequences, in the order shown, as the list name; an existing list of that
// name is replaced: the new list is written first and the old one deleted only once the new one is whole.
// Returns the number of sequences saved (fewer than the visible items when the list is full: *pFull), 0
// when nothing is visible, -1 when the name is empty or too long or the database has no room (the old
// list is kept).
int SaveVisibleAsSequenceList(const std::string& name, bool* pFull);
bool DeleteSequenceList(const std::string& name);

struct SSequenceListLoad {
    bool bRead = false;
    bool bOutOfDate = false;  // a sequence of the list is in neither masking list
};
// Load (bMerge 0: everything hidden first) or merge: every hidden item whose sequence is in the list
// becomes visible.
SSequenceListLoad LoadSequenceListIntoMask(const std::string& name, int bMerge, EMaskOrder order);

// Function code 212: the list becomes the vocabulary's masking (everything else hidden), masking on, the
// database saved. An unknown name sounds the error beep. Returns 1 when applied; *pProblem (when given)
// gets the message for the user when sequences of the list no longer exist or no longer match the tutor.
int ApplySequenceList(const char* name, std::string* pProblem = nullptr);
// 1 when the tutor lists the word of text with exactly this sequence; else the line for the log is added
// to *pLog (when given).
int CheckSequenceAgainstTutor(const char* text, const std::string& sequence, std::string* pLog);
// The log line of a sequence: its word, the kinds of its elements, the user area's name.
std::string FormatSequenceListError(const char* word, const std::string& sequence);

// Registers the handler of function code 212.
void RegisterSequenceListFunctions();

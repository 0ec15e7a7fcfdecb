// Activities: named sets of keys shown in the activity row (row 0 of the key layouts 1, 5 and 7), one frame
// (row of keys) at a time. This component owns their records in the activity area (ACT_AREA) of the
// vocabulary database: headers, keys, the display order list, tool keys; the numbering of new activities,
// the table of activities offered in choice mode, making an activity current and picture prediction.
//
// Records (keys as bytes; lo = number & 0x3F, hi = number >> 6):
//   {'H', lo, hi}            header: data = type (bits 0-6; 0 hidden) | flag << 7 (picture prediction off),
//                            frame count (1..16), prompt (NUL-terminated, at most 32); icon name, label =
//                            name, colour = key colour
//   {'D'}                    order list: 16-bit little-endian activity numbers in display order
//   {lo, hi, frame, key}     activity key: message, icon, label, recording flag, colour, font definition,
//                            2-byte prediction field {score, flags (bit 0: the key keeps its place)}
//   {'L', key}               tool key of the activity row (shown in every frame and in choice mode)
//   {lo, hi, 198}            the icon tutor's mask mark
//   area 2 {'A'}             the last number handed out (16-bit little-endian)
//
//     const int n = AllocateActivityNumber();
//     CreateActivityHeader("apple", "Eating", "", 1, 0, n, 0xFFFFFF, 0);    // first in the order
//     WriteActivityKey(n, 0, 0, "I want to eat ", 14, "eat", "eat", 0, 0xFFFFFF, 0, nullptr, 0);
//     SetActivity(n, 0);                                                    // shown in the row
//
// A header that is damaged (shorter than 2 bytes, no frames or more than 16, a prompt longer than 32)
// reads as missing: the activity is left out of the choices, and ReportDamagedActivities names it to the
// user after loading; the other records stay as they are.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

constexpr int MAX_ACTIVITIES = 4000;
constexpr int FIRST_RESERVED_ACTIVITY = 3950;  // new numbers are handed out below it
constexpr int MAX_FRAMES = 16;
constexpr int MAX_KEYS_PER_FRAME = 12;
constexpr int ACTPROMPTLEN = 32;
constexpr int ACT_HEADER_BYTES = 35;  // a rewritten header: 2 bytes, prompt, NUL, padding
constexpr int ACT_NAME_LEN = 32;      // the header's label
constexpr int ACT_ICON_NAME_LEN = 8;

constexpr uint8_t ACT_HEADER_KIND = 'H';
constexpr uint8_t ACT_ORDER_KIND = 'D';
constexpr uint8_t ACT_TOOL_KIND = 'L';
constexpr uint8_t ACT_MASK_MARK = 198;
constexpr uint8_t LAST_ACTIVITY_KIND = 'A';  // in the spell area
constexpr uint8_t ACTIVITY_LINK_KIND =
    48;                                 // in the spell area: {48} + sequence names the sequence's activity
constexpr uint8_t PRED_KEEP_PLACE = 1;  // prediction flag byte: the key keeps its place

// The header fields of one activity.
struct SActivityHeader {
    int type = 0;       // 0 hidden from the choices, else shown
    int flag = 0;       // 1: picture prediction off
    int numFrames = 0;  // 1..MAX_FRAMES
    char icon[ACT_ICON_NAME_LEN + 1] = "";
    char name[ACT_NAME_LEN + 1] = "";
    char prompt[ACTPROMPTLEN + 1] = "";
    int colour = 0xFFFFFF;
};

// One order position per entry: the activity number when that activity is shown, else -1.
extern int act_choice_table[MAX_ACTIVITIES + 1];
// Order position of the first activity of the choice row (-1: no activities).
extern int act_first_choice;
// The temporary activity shown because of a sequence (-1 none) and its frame.
extern int temp_activity;
extern int act_frame;
// 1 once the activity row shows the current state.
extern int act_row_drawn;

// Keys of a frame for status.Locations: 12 for layout 5, 10 for 7, 9 otherwise.
int KeysPerRow();

// Decodes the data of a header record; false with a reason (for the user's message) when it is damaged.
bool ParseActivityHeader(const uint8_t* data, int length, SActivityHeader* out, const char** reason);
// The header of the activity into the outputs that are given: 1, or 0 when it is missing or damaged (the
// outputs cleared; *colour keeps its bits 24-30 and gets 0xFFFFFF in bits 0-23).
int ReadActivityHeader(int activity, int* type, int* flag, int* numFrames, char* icon, char* name,
                       char* prompt, int* colour);
int NumberOfFrames(int activity);
int NumberOfActivities();
int GetActivityAtPosition(int position);
int GetActivityPosition(int activity);
void GetActivityNameAtPosition(int position, char* name);
int FindActivityByName(const char* name);

// The key record into the outputs that are given; the message length, or a negative database code.
// *message is a scratch buffer (FreeBuffer) when a record was found.
int ReadActivityKey(int activity, int frame, int key, char** message, char* icon = nullptr,
                    char* label = nullptr, int* hasRecording = nullptr, int* colour = nullptr,
                    int* fontDef = nullptr, uint8_t* pred = nullptr, int* masked = nullptr);
// Replaces the key record; an empty message without recording leaves the key without record.
int WriteActivityKey(int activity, int frame, int key, const char* message, int length, const char* icon,
                     const char* label, int hasRecording, int colour, int fontDef, const uint8_t* pred,
                     int masked);
int bActivityKeyHasRecording(int activity, int frame, int key);
// The four bytes {lo, hi, frame, key} of a key record (and of its recording's name).
void ActivityKeyBytes(int activity, int frame, int key, char* bytes);
// Rewrites only the prediction field of a stored key.
void WriteActivityKeyPrediction(int activity, int frame, int key, const uint8_t* pred);

void InsertActivityInOrder(int activity, int position);
void RemoveActivityFromOrder(int activity);
int bIsActivityNumberFree(int activity);
int CreateActivityHeader(const char* icon, const char* name, const char* prompt, int type, int flag,
                         int activity, int colour, int position);
int WriteActivityHeader(int activity, int type, int flag, int numFrames, const char* icon, const char* name,
                        const char* prompt, int colour);
void DeleteActivity(int activity);
int AllocateActivityNumber();

void RebuildActivityTable();
int bIsActivityShown(int position);
int bIsActTool(int key);
// The message of the activity row's tool key in column key (its 'L' record): the length, or a negative
// database code; *message is a scratch buffer (FreeBuffer) when a record was found.
int ReadActivityToolKey(int key, char** message);
void CheckCurrentActivity();

int GetChoiceKeyActivity(int key);
void ChooseActivityByKey(int key);
// SET-ACTIVITY: makes the activity current (or, with bTemporary, the temporary one).
void SetActivity(int activity, int bTemporary);
void PromoteActivityKey(int activity, int frame, int key);
// Exchanges two key records whole (a missing record moves as a missing one) and their recordings.
void SwapActivityKeys(int activity, int frameA, int keyA, int frameB, int keyB);
// The recording of an activity key (kind 'A', the four key bytes) follows the key: copied onto another key
// (a key without a recording leaves the target without one), or deleted.
void CopyActivityKeyRecording(int srcActivity, int srcFrame, int srcKey, int dstActivity, int dstFrame,
                              int dstKey);
void DeleteActivityKeyRecording(int activity, int frame, int key);

// Tells the user (one message box) which stored activity headers are damaged; their number. The message
// goes into *message too when given. Called after a user area was loaded.
int ReportDamagedActivities(std::string* message = nullptr);

// Registers SET-ACTIVITY.
void RegisterActivityFunctions();

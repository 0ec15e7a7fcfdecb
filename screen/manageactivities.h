// Managing whole activities: CREATE-ACTIVITY (name, icon, a new number first in the order, then the activity
// editor) and MODIFY-ACTIVITY (the menu that renames an activity, changes its icon, colour and prompt,
// moves it in the order, hides or shows it, switches its picture prediction, deletes it, steps the band
// colour and opens the activity editor on it).
//
//     CreateNewActivity();
//     ShowModifyActivityMenu(-1);    // from the first activity
//
// Both run device menus and prompts and return when the user is done. Main thread only.
#pragma once

#include <string>

constexpr int ACTIVITY_NAME_LEN = 20;

// The rows of the modify menu in table order (simple mode shows only Hide/Show, the paging rows, OK,
// Cancel and the cells); the cells of the row follow them.
enum EModifyActivityItem {
    MA_CHANGE_ICON,
    MA_CHANGE_LABEL,
    MA_HIDE_ALL,
    MA_BAND_COLOUR,
    MA_KEY_COLOUR,
    MA_PROMPT,
    MA_MOVE_EARLIER,
    MA_MOVE_LATER,
    MA_MODIFY_ITEMS,
    MA_DELETE,
    MA_HIDE_SHOW,  // left button Hide, right button Show
    MA_PREVIOUS,
    MA_MORE,
    MA_PICTURE_PREDICTION,  // left button OFF, right button ON
    MA_OK,
    MA_CANCEL,
    MA_COPY,
    MA_SHUFFLE,
    MA_FIRST_CELL
};

void CreateNewActivity();
// activity -1: start at the first activity of the order.
void ShowModifyActivityMenu(int activity);

// The list of all activities in their order, 36 a screen, with paging and Cancel: the chosen activity,
// -1 when cancelled; with no activities an error beep and "No activities defined!".
int ChooseActivityMenu(const char* title);

// "Select Activities to exclude from Icon Tutor": the check list of the activities, ticked where an
// activity's mask mark keeps it out of the icon tutor; on OK the marks follow the ticks.
void ExcludeActivitiesFromTutor();

// Copying activities to another user area: the target area, all activities or a check list, the question;
// then each copy is stored in the target (a same-named activity replaced after asking, unless bAll; at the
// end of the order otherwise) and the area that was current is made current again. Stops at the activity
// limit or a full database after telling the user. 1 when copied.
int CopyActivitiesToArea(int bAll);

// ---- Reorganising the keys of activities (every key moves with its recording) ----

// Where the MORE key of each frame goes.
enum EMoreKeyMove { MORE_STAYS = 0, MORE_LEFT = 1, MORE_RIGHT = 2 };

// Whether a stored message is a MORE key's: exactly one MORE-ITEMS and nothing else but the spans between
// equal markers (RUV, OUTPUT, PROMPT, IBM, MAC) and what follows SPEECH-MARKER up to TEXT-MARKER or
// TEXT-SPEECH-MARKER.
bool bIsMoreItemsText(const std::string& message);

// Reorganises an activity made for count keys per row into perRow keys per row. Keys never move into the
// places under the row's tool keys. With fewer keys per row
// it is re-flowed into a new activity (same header and order position; frames of perRow - 1 keys and frame
// 0's MORE key at the end; the old one deleted) and the new number is returned. Otherwise it is shuffled
// in place: each frame's MORE key moved (EMoreKeyMove; with MORE_STAYS a MORE key that is the last key goes
// to the end), with bFill the gaps closed (locked keys stay with bKeepLocked), later frames' keys pulled
// into earlier gaps when frame 0 has a MORE key, trailing frames of nothing but a MORE key deleted, and
// the MORE key of a single frame removed. Returns the activity's number (-1 when a re-flow stored nothing).
int ShuffleActivity(int activity, int moveMore, int bFill, int bKeepLocked, int count, int perRow);
// After the keys per row changed from oldPerRow to newPerRow: the activity at the order position is
// reorganised when it needs it (a key beyond the new row, more than one frame, or a MORE key at the end).
void ReflowActivityAt(int position, int oldPerRow, int newPerRow);
void ReflowAllActivities(int oldPerRow, int newPerRow);
// "Shuffle Activities": the three options, then all activities or the ticked ones.
void ShuffleActivitiesMenu();

// Registers CREATE-ACTIVITY and MODIFY-ACTIVITY, and the chooser of SET-ACTIVITY's parameter.
void RegisterManageActivityFunctions();

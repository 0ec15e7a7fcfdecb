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

constexpr int MODIFY_ACTIVITY_MENU_ID = 1001;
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
    MA_FIRST_CELL
};

void CreateNewActivity();
// activity -1: start at the first activity of the order.
void ShowModifyActivityMenu(int activity);

// The list of all activities in their order, 36 a screen, with paging and Cancel: the chosen activity,
// -1 when cancelled; with no activities an error beep and "No activities defined!".
int ChooseActivityMenu(const char* title);

// Copying activities to another user area: the target area, all activities or a check list, the question;
// then each copy is stored in the target (a same-named activity replaced after asking, unless bAll; at the
// end of the order otherwise) and the area that was current is made current again. Stops at the activity
// limit or a full database after telling the user. 1 when copied.
int CopyActivitiesToArea(int bAll);

// Registers CREATE-ACTIVITY and MODIFY-ACTIVITY, and the chooser of SET-ACTIVITY's parameter.
void RegisterManageActivityFunctions();

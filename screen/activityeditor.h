// The activity editor: changes the keys of one activity (message, icon, label, colour, locked place,
// position) and its frames (rows), and assigns the activity tool keys of the row. A key is loaded into edit
// buffers and stored when the user leaves it (another key or frame, a move, OK); Cancel leaves without
// storing the key being edited.
//
//     OpenActivityEditor(activity, 0, 3);   // the editor menu on key 3 of frame 0
//     AssignActivityKeys(-1);               // ASSIGN-ACTIVITY-KEYS: the user picks a key of the row
//
// Both run device menus (screen/menu.h) and return when they are closed. Main thread only.
#pragma once

// The editor's rows in table order (the cells of the row follow them, one per key).
enum EActivityEditorItem {
    AE_SPELL_MESSAGE,
    AE_CHANGE_ICON,
    AE_CHANGE_LABEL,
    AE_CHANGE_COLOUR,
    AE_KEY_POSITION,  // left button unlocked, right button locked
    AE_CLEAR_KEY,
    AE_ADD_ROW,
    AE_DELETE_ROW,
    AE_MOVE_BACK,
    AE_MOVE_FORWARD,
    AE_PREVIOUS_ITEMS,
    AE_MORE_ITEMS,
    AE_OK,
    AE_CANCEL,
    AE_TYPE_OF_MESSAGE,  // left button computer speech, right button recorded speech
    AE_RECORD,
    AE_LISTEN,
    AE_DISPLAY_TEXT,
    AE_IMPORT_SOUND,
    AE_FIRST_CELL
};

// The rows of the tool-key menu of ASSIGN-ACTIVITY-KEYS; with the activity choice only the first four.
enum EAssignActivityKeyItem {
    AK_ASSIGN_AS,  // left button TOOL, right button Activity
    AK_NEXT_KEY,
    AK_OK,
    AK_CANCEL,
    AK_ENTER_ASSIGNMENT,
    AK_CLEAR_KEY,
    AK_CHANGE_ICON,
    AK_CHANGE_LABEL,
    AK_CHANGE_COLOUR,
    AK_ITEMS
};

// The simple mode's key chooser: its command rows, then one row per key of the row.
enum ESimpleKeyChooserItem {
    SIMPLE_CHOOSER_CANCEL,
    SIMPLE_CHOOSER_PREVIOUS_ITEMS,
    SIMPLE_CHOOSER_MORE_ITEMS,
    SIMPLE_CHOOSER_FIRST_CELL
};
// Every other menu of the simple mode opens with these two rows.
enum ESimpleActivityEditorItem { SIMPLE_ACTIVITY_OK, SIMPLE_ACTIVITY_CANCEL };

// frame < 0: from frame 0, key 0.
void OpenActivityEditor(int activity, int frame, int key);
// ASSIGN-ACTIVITY-KEYS; key < 0 lets the user pick a key of the row.
void AssignActivityKeys(int key);

// Adds a frame (up to maxFrame + 1 frames); with bFill the new frame gets the keys of frame copyFrom when
// the user wants a copy (copyFrom >= 0), else the template activity's frame 0 or a MORE key. 1 when added.
int AddActivityFrame(int activity, int maxFrame, int bFill, int copyFrom);
// Deletes a frame after asking; later frames move down. 1 when deleted.
int DeleteActivityFrame(int activity, int frame);
// Deletes a frame without asking (never the only one): its keys and recordings go, later frames move down
// with theirs. 1 when deleted.
int RemoveActivityFrame(int activity, int frame);
// Copies one key (record and recording) onto another place, which it replaces (a missing source leaves
// the place empty); 0 when the source key is missing.
int CopyActivityKey(int srcActivity, int dstActivity, int srcFrame, int dstFrame, int srcKey, int dstKey);
// Empties a key: its record and its recording go.
void ClearActivityKey(int activity, int frame, int key);
// Fills the empty place startKey of a frame and every later gap below count by moving the later keys left
// (with their recordings); with bKeepLocked locked keys keep their places, and so do the key at keepPlace
// (-1: none) and the places under the row's tool keys (a key there would not be seen).
void CompactFrameKeys(int activity, int frame, int startKey, int bKeepLocked, int count, int keepPlace = -1);

// A row of one message mode (rowRecorded 0: computer speech, 1: recorded speech) in an editor whose mode is
// current, as the page and activity editors show them: dimmed when drawn in the other mode and refused
// there with a beep. True when the row's choice goes on.
bool bMessageModeRow(int action, void (*handler)(int, int), int rowRecorded, int current);

// Registers ASSIGN-ACTIVITY-KEYS.
void RegisterActivityEditorFunctions();

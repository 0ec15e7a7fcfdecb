// The activity editor menu, frames of an activity, and the tool keys of the activity row.
#include "screen/activityeditor.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "runtime/globals.h"
#include "screen/activity.h"
#include "screen/activityrow.h"
#include "screen/colorpicker.h"
#include "screen/icon.h"
#include "screen/iconchooser.h"
#include "screen/keydraw.h"
#include "screen/keyedit.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/prompt.h"
#include "screen/store.h"
#include "speech/Digspch.h"
#include "speech/speech.h"
#include "vocab/dbase.h"
#include "vocab/tutor.h"

namespace {

// Runs the menus that edit the keys of an activity and the tool keys of the activity row, and
// adds, removes and compacts rows. One buffer, activity_edit, holds the key being edited: the
// handlers change it, and StoreEditedActivityKey compares it with the database and writes it. It
// has to be stored before another key is loaded or rows are rearranged, since those steps work on
// the stored records. Simple mode leads through many of the same handlers in a chain of small
// menus. Tool keys have a buffer and a menu of their own.
constexpr int MAX_EDIT_MESSAGE = 8149;
constexpr int MAX_TOOL_MESSAGE = 240;

// Text ids of the editor.

// The key being edited and its edit buffers.
struct SEditKey {
    int activity = 0;
    int frame = 0;
    int key = 0;
    std::string message;
    char icon[ACT_ICON_NAME_LEN + 1] = "";
    char label[ACT_NAME_LEN + 1] = "";
    int colour = plat::WHITE;
    int recording = 0;
    int font = 0;
    uint8_t pred[2] = {};
    int masked = 0;
};
SEditKey activity_edit;
int edit_recorded = 0;       // 1: the key speaks a recording; its message is the text to display
int edit_new_recording = 0;  // a recording was made or imported into the key's single-key recording

// Gives a whole key in one value, so that callers can compare it or look at one field without
// handling the message buffer.
SEditKey ReadActivityEditKey(int activity, int frame, int key) {
    SEditKey loaded;
    loaded.activity = activity;
    loaded.frame = frame;
    loaded.key = key;
    char* message = nullptr;
    const int length =
        ReadActivityKey(activity, frame, key, &message, loaded.icon, loaded.label, &loaded.recording,
                        &loaded.colour, &loaded.font, loaded.pred, &loaded.masked);
    // The message is taken by length and not up to a NUL, because it may hold function codes as
    // raw bytes.
    if (length >= 0 && message) loaded.message.assign(message, size_t(length));
    // For a key without a record the fields go back to those of an empty key, so an empty place
    // looks the same however the read left the outputs.
    if (length < 0) {
        loaded.icon[0] = loaded.label[0] = '\0';
        loaded.colour = plat::WHITE;
        loaded.recording = loaded.font = loaded.masked = 0;
        loaded.pred[0] = loaded.pred[1] = 0;
    }
    if (message) FreeBuffer(&message);
    return loaded;
}

// Compares what the user can change in the menu. Of the prediction bytes only the lock counts, and
// font and masked are left out, so a difference in the score alone causes no write.
bool bSameKey(const SEditKey& a, const SEditKey& b) {
    return a.message == b.message && std::strcmp(a.icon, b.icon) == 0 && std::strcmp(a.label, b.label) == 0 &&
           a.colour == b.colour && a.recording == b.recording &&
           (a.pred[1] & PRED_KEEP_PLACE) == (b.pred[1] & PRED_KEEP_PLACE);
}

int WriteKey(const SEditKey& key) {
    return WriteActivityKey(key.activity, key.frame, key.key, key.message.data(), int(key.message.size()),
                            key.icon, key.label, key.recording, key.colour, key.font, key.pred, key.masked);
}

// Writes the buffer only when it differs from the stored key or a new recording waits. The stored
// copy is read before the write because it is also needed afterwards, to tell whether an old
// recording has to be deleted.
void StoreEditedActivityKey() {
    const SEditKey stored =
        ReadActivityEditKey(activity_edit.activity, activity_edit.frame, activity_edit.key);
    // Switching the key to computer speech takes effect here: the recording flag is dropped, and
    // so is a recording made during this edit.
    if (!edit_recorded) {
        activity_edit.recording = 0;
        edit_new_recording = 0;
    }
    if (bSameKey(stored, activity_edit) && !edit_new_recording) return;
    if (activity_edit.message != stored.message && bSaysTutorWord(activity_edit.message.c_str()))
        activity_edit.masked = 0;
    // Running out of room ends the function before any recording is moved or deleted, and
    // edit_new_recording stays set.
    if (WriteKey(activity_edit) == DB_NO_ROOM) {
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS]);
        return;
    }
    char codes[4];
    ActivityKeyBytes(activity_edit.activity, activity_edit.frame, activity_edit.key, codes);
    // A new recording was made under the key's column number and now moves to the four-byte name
    // of the activity key. Without a new one, a stored recording is deleted when the key no longer
    // uses it.
    if (edit_new_recording)
        MoveKeyRecording(activity_edit.key, codes, 4, 'A');
    else if (stored.recording && !activity_edit.recording)
        DeleteRecording(codes, 4, 'A');
    edit_new_recording = 0;
    if (!activity_edit.masked) {
        SActivityHeader h;
        if (ReadActivityHeader(activity_edit.activity, &h.type, &h.flag, &h.numFrames, h.icon, h.name,
                               h.prompt, &h.colour))
            WriteActivityHeader(activity_edit.activity, h.type, h.flag, h.numFrames, h.icon, h.name, h.prompt,
                                h.colour);
    }
}

// Overwrites the buffer without saving it, so callers that want to keep changes call
// StoreEditedActivityKey first. The activity stays the same; only row and column change.
void LoadEditedActivityKey(int frame, int key) {
    activity_edit = ReadActivityEditKey(activity_edit.activity, frame, key);
    edit_recorded = activity_edit.recording ? 1 : 0;
    edit_new_recording = 0;
}

void DrawEditCell(int key) {
    // The edited key is drawn from the buffer, so changes show before they are stored; the other
    // cells come from the database.
    const SEditKey shown = key == activity_edit.key
                               ? activity_edit
                               : ReadActivityEditKey(activity_edit.activity, activity_edit.frame, key);
    KeyDef def;
    def.row = 0;
    def.column = key;
    def.type = status.Locations;
    def.kind = shown.message.empty() && !shown.recording ? KEY_EMPTY : KEY_WITH_CONTENTS;
    def.prediction = PREDICT_NORMAL;
    def.colour = uint32_t(shown.colour);
    CopyBoundedText(def.iconName, shown.icon, KEYDEF_ICON_NAME_LEN);
    // A key without a label shows its message instead, cut to the length of the label field.
    CopyBoundedText(def.label, shown.label[0] ? shown.label : shown.message.c_str(), LABELLEN);
    GetActivityCellPosition(key, &def.x, &def.y);
    DrawKey(&def, 0, nullptr, 0);
    if (key == activity_edit.key) DrawActivityCellFrame(key, 0x0033FF);
}

// Row and column are counted from 0 inside and from 1 for the user. The text lies in a static
// buffer, so the next call overwrites it.
const char* EditPrompt() {
    static char prompt[MAX_MENU_MSG];
    std::snprintf(prompt, sizeof prompt, TXT[TXT_CHOOSE_KEY_ASSIGNMENT_FOR], activity_edit.frame + 1,
                  activity_edit.key + 1);
    return prompt;
}

// The prompt of the simple-mode menu shown; nullptr in the normal editor (the key's place).
const char* simple_activity_prompt = nullptr;

void ShowEditedKey() {
    ShowPrompt(simple_activity_prompt ? simple_activity_prompt : EditPrompt());
    RedrawMenu(1);
}

void OnEditCell(int action, int key) {
    if (action == MENU_DRAW) {
        DrawEditCell(key & 15);
        return;
    }
    // The key being left is stored before the buffer is loaded with the one selected.
    StoreEditedActivityKey();
    LoadEditedActivityKey(activity_edit.frame, key & 15);
    ShowEditedKey();
}

void OnActivitySpellMessage(int action, int) {
    if (action == MENU_DRAW) return;
    // The text is edited in a copy one byte longer than the limit for the final NUL, and a longer
    // message is cut to fit. The buffer changes only when the prompt is accepted; cancelling
    // leaves the message as it was.
    std::vector<char> text(MAX_EDIT_MESSAGE + 1, '\0');
    std::memcpy(text.data(), activity_edit.message.data(),
                std::min(activity_edit.message.size(), size_t(MAX_EDIT_MESSAGE)));
    int length = 0;
    if (PromptForText(MAX_EDIT_MESSAGE, text.data(), &length, FN_PROMPT_OK,
                      TXT[TXT_SPELL_MESSAGE_THEN_SELECT]))
        activity_edit.message.assign(text.data(), size_t(length));
    ShowEditedKey();
}

// Ties a menu row to one type of message: 0 for rows of computer speech, 1 for rows of recorded
// speech. A true result means a selection that may go ahead; drawing and the wrong type both give
// false.
bool bActivityInMode(int action, MenuHandler handler, int recorded) {
    return bMessageModeRow(action, handler, recorded, edit_recorded);
}

void OnActivitySpellMessageRow(int action, int key) {
    if (bActivityInMode(action, OnActivitySpellMessageRow, 0)) OnActivitySpellMessage(action, key);
}

void OnActivitySpellDisplayText(int action, int key) {
    if (bActivityInMode(action, OnActivitySpellDisplayText, 1)) OnActivitySpellMessage(action, key);
}

void OnActivityTypeOfMessage(int action, int key) {
    if (action == MENU_SELECT_LEFT || action == MENU_SELECT) {
        // The left button chooses computer speech and the right one recorded speech. Only the mode
        // changes here; a recording already flagged in the buffer survives switching back and
        // forth until the key is stored.
        edit_recorded = action == MENU_SELECT;
        ShowEditedKey();
        return;
    }
    const std::string mode =
        TXT[edit_recorded ? TXT_RECORDED_SPEECH
                          : TXT_COMPUTER_SPEECH];               // "Recorded Speech" / "Computer Speech"
    // A text without a space is shown whole, because substr then takes everything.
    DrawKeyValue(key, mode.substr(0, mode.find(' ')).c_str());  // the first word fits the value box
}

// The recording is made under the key's column number and not yet under its stored name, so
// cancelling the editor leaves the stored recording in place. A null function or a failed
// recording changes nothing.
void TakeActivityRecording(int (*make)(int code)) {
    if (!make || !make(activity_edit.key)) return;
    edit_new_recording = 1;
    activity_edit.recording = 1;
}

void OnActivityRecordMessage(int action, int) {
    if (!bActivityInMode(action, OnActivityRecordMessage, 1)) return;
    TakeActivityRecording(RecordNewKeyRecording);
    ShowEditedKey();
}

void OnActivityImportSound(int action, int) {
    if (!bActivityInMode(action, OnActivityImportSound, 1)) return;
    TakeActivityRecording(ImportKeyRecording);
    ShowEditedKey();
}

// Plays the recording made just now, else the key's stored one.
void OnActivityListenToRecording(int action, int) {
    if (!bActivityInMode(action, OnActivityListenToRecording, 1)) return;
    char codes[4];
    ActivityKeyBytes(activity_edit.activity, activity_edit.frame, activity_edit.key, codes);
    if (edit_new_recording)
        SpeakKeyRecording(activity_edit.key);
    else if (activity_edit.recording &&
             bActivityKeyHasRecording(activity_edit.activity, activity_edit.frame, activity_edit.key))
        SpeakCodes(codes, 4, 'A');
    else
        ErrorBeep(0);
}

void OnActivityChangeIcon(int action, int) {
    if (action == MENU_DRAW) return;
    IconIndexRecord icon{};
    char word[ACT_NAME_LEN + 1] = "";
    if (ChooseIcon(-1, &icon, word, sizeof word, TXT[TXT_CHOOSE_CATEGORY_THEN_SELECT], nullptr)) {
        CopyBoundedText(activity_edit.icon, icon.name, ACT_ICON_NAME_LEN);
        // An empty message is filled with the word of the icon and a space, so choosing "apple"
        // can give "apple "; an existing message is kept.
        if (activity_edit.message.empty() && word[0]) activity_edit.message = std::string(word) + " ";
    }
    ShowEditedKey();
}

void OnActivityChangeLabel(int action, int) {
    if (action == MENU_DRAW) return;
    char text[ACT_NAME_LEN + 1];
    CopyBoundedText(text, activity_edit.label, ACT_NAME_LEN);
    int length = 0;
    if (PromptForText(ACT_NAME_LEN, text, &length, FN_PROMPT_OK, TXT[TXT_SPELL_TEXT_FOR_LABEL]))
        CopyBoundedText(activity_edit.label, text, ACT_NAME_LEN);
    ShowEditedKey();
}

void OnActivityChangeColour(int action, int) {
    if (action == MENU_DRAW) return;
    int colour = activity_edit.colour;
    if (PickKeyColor(activity_edit.icon, activity_edit.label, &colour)) activity_edit.colour = colour;
    ShowEditedKey();
}

// The handler draws the value on each call, so a selection shows its result at once. The lock is
// one bit, and the other bits of the byte stay as they are. It lasts only on a key with a message
// or a recording, because WriteActivityKey keeps no record for an empty key.
void OnKeyPosition(int action, int key) {
    if (action == MENU_SELECT) activity_edit.pred[1] = uint8_t(activity_edit.pred[1] | PRED_KEEP_PLACE);
    if (action == MENU_SELECT_LEFT) activity_edit.pred[1] = uint8_t(activity_edit.pred[1] & ~PRED_KEEP_PLACE);
    DrawKeyValue(key, TXT[(activity_edit.pred[1] & PRED_KEEP_PLACE) ? TXT_LOCKED : TXT_UNLOCKED]);
}

// Empties the buffer only. The record goes when the key is stored, as WriteActivityKey then gets
// neither text nor a recording, and the stored recording is deleted in the same step.
void OnActivityClearKey(int action, int) {
    if (action == MENU_DRAW) return;
    activity_edit.message.clear();
    activity_edit.icon[0] = activity_edit.label[0] = '\0';
    activity_edit.colour = plat::WHITE;
    activity_edit.recording = 0;
    edit_new_recording = 0;
    ShowEditedKey();
}

void OnAddRow(int action, int) {
    if (action == MENU_DRAW) return;
    // The new row can be a copy of the current one and is copied from the database, so the edited
    // key has to be stored first.
    StoreEditedActivityKey();
    AddActivityFrame(activity_edit.activity, MAX_FRAMES - 1, 1, activity_edit.frame);
    ShowEditedKey();
}

void OnDeleteRow(int action, int) {
    if (action == MENU_DRAW) return;
    StoreEditedActivityKey();
    if (DeleteActivityFrame(activity_edit.activity, activity_edit.frame)) {
        const int frames = NumberOfFrames(activity_edit.activity);
        // The buffer still holds a key of the deleted row, so it is loaded again without storing;
        // a store would write it over the row that moved into its place. Deleting row 2 of 3
        // leaves 2 rows, so row 1 is shown.
        LoadEditedActivityKey(activity_edit.frame < frames ? activity_edit.frame : frames - 1,
                              activity_edit.key);
    }
    ShowEditedKey();
}

// The key to exchange with: the first unlocked key before (step -1) or after (+1) the edited one.
bool FindMovePlace(int step, int* frame, int* key) {
    const int frames = NumberOfFrames(activity_edit.activity);
    const int per_row = KeysPerRow();
    // The rows count as one run of places. With 9 keys a row, stepping back from row 1 key 0 gives
    // place 9 + 0 - 1 = 8, which is row 0 key 8. The search ends at the first and the last place
    // without wrapping.
    for (int place = activity_edit.frame * per_row + activity_edit.key + step;
         place >= 0 && place < frames * per_row; place += step) {
        const SEditKey other = ReadActivityEditKey(activity_edit.activity, place / per_row, place % per_row);
        if (other.pred[1] & PRED_KEEP_PLACE) continue;
        *frame = place / per_row;
        *key = place % per_row;
        return true;
    }
    return false;
}

// The target is looked up first, so a key that cannot move only beeps. The buffer is then stored,
// because the swap works on stored records, and loaded again from the new place.
void MoveEditedKey(int step) {
    int frame = 0, key = 0;
    if (!FindMovePlace(step, &frame, &key)) {
        ErrorBeep(0);
        return;
    }
    StoreEditedActivityKey();
    SwapActivityKeys(activity_edit.activity, activity_edit.frame, activity_edit.key, frame, key);
    // Loading derives the mode from the stored recording flag. The earlier mode is put back so
    // that a key set to recorded speech but still without a recording keeps that choice.
    const int recorded = edit_recorded;
    LoadEditedActivityKey(frame, key);
    edit_recorded = recorded;
    ShowEditedKey();
}

void OnMoveBack(int action, int) {
    if (action != MENU_DRAW) MoveEditedKey(-1);
}

void OnMoveForward(int action, int) {
    if (action != MENU_DRAW) MoveEditedKey(1);
}

void ShowFrame(int step) {
    StoreEditedActivityKey();
    const int frames = NumberOfFrames(activity_edit.activity);
    // Adding frames before the remainder keeps it from turning negative: from row 0 of 3, a step
    // of -1 gives (0 - 1 + 3) % 3 = 2. An activity without frames stays at row 0, which avoids a
    // division by zero.
    LoadEditedActivityKey(frames > 0 ? (activity_edit.frame + step + frames) % frames : 0, activity_edit.key);
    ShowEditedKey();
}

void OnPreviousItems(int action, int) {
    if (action != MENU_DRAW) ShowFrame(-1);
}

void OnActivityMoreItems(int action, int) {
    if (action != MENU_DRAW) ShowFrame(1);
}

void OnActivityEditorOk(int action, int) {
    if (action == MENU_DRAW) return;
    StopSpeech();
    StoreEditedActivityKey();
    in_menu = 0;
}

// Drops what is in the buffer. Keys stored earlier, on moving to another key or row, stay changed.
// The tool key menu uses this handler too, where it leaves the tool buffer unsaved.
void OnActivityEditorCancel(int action, int) {
    if (action == MENU_DRAW) return;
    StopSpeech();
    in_menu = 0;
}

// The cells of the activity row as menu items (the handler draws and selects the key).
void AddRowCells(std::vector<MenuItem>& items, MenuHandler handler) {
    // The column number travels in the item and comes back to the handler, which masks it with 15;
    // with at most 12 keys a row nothing is lost.
    for (int key = 0; key < KeysPerRow(); ++key) {
        int x = 0, y = 0;
        GetActivityCellPosition(key, &x, &y);
        items.push_back(
            MenuItem{handler, -1, 1, uint8_t(key), uint8_t(int(status.Locations)), -1, 0, x, y, 0, 0});
    }
}

// The menu header points into the returned vector, so the caller has to keep it until RunMenu
// returns. The row cells come last, and their number depends on the layout.
std::vector<MenuItem> EditorItems() {
    std::vector<MenuItem> items = {
        CellButton(OnActivitySpellMessageRow, 3, 0, TXT_SPELL_MESSAGE_OR_DEFINE),
        CellButton(OnActivityChangeIcon, 4, 0, TXT_CHANGE_ICON),
        CellButton(OnActivityChangeLabel, 4, 2, TXT_CHANGE_LABEL),
        CellButton(OnActivityChangeColour, 4, 3, TXT_CHANGE_KEY_COLOR),
        CellTwoButtons(OnKeyPosition, 1, 5, TXT_KEY_POSITION, TXT_UNLOCKED, TXT_LOCKED),
        CellButton(OnActivityClearKey, 1, 8, TXT_CLEAR_KEY_CONTENTS),
        CellButton(OnAddRow, 2, 8, TXT_ADD_NEW_ROW),
        CellButton(OnDeleteRow, 3, 8, TXT_DELETE_CURRENT_ROW),
        CellButton(OnMoveBack, 4, 4, TXT_ARROW_LEFT, TXT_CHANGE_POSITION),
        CellButton(OnMoveForward, 4, 5, TXT_ARROW_RIGHT),
        CellButton(OnPreviousItems, 1, 0, TXT_PREVIOUS_ITEMS),
        CellButton(OnActivityMoreItems, 1, 1, TXT_MORE_ITEMS),
        CellButton(OnActivityEditorOk, 4, 8, TXT_OK),
        CellButton(OnActivityEditorCancel, 4, 7, TXT_CANCEL),
        CellTwoButtons(OnActivityTypeOfMessage, 1, 2, TXT_TYPE_OF_MESSAGE, TXT_COMPUTER_SPEECH,
                       TXT_RECORDED_SPEECH),
        CellButton(OnActivityRecordMessage, 3, 2, TXT_RECORD_MESSAGE),
        CellButton(OnActivityListenToRecording, 3, 4, TXT_LISTEN_TO_RECORDING),
        CellButton(OnActivitySpellDisplayText, 3, 6, TXT_SPELL_TEXT_TO_DISPLAY),
        CellButton(OnActivityImportSound, 2, 0, TXT_IMPORT_SOUND_FILE),
    };
    AddRowCells(items, OnEditCell);
    return items;
}

bool bActivityLayout() {
    return bLayoutHasActivityRow();
}

// ---- Simple mode: small menus one after another ----

enum ESimpleActivityEnd {
    ACTIVITY_END_CANCEL,
    ACTIVITY_END_OK,
    ACTIVITY_END_NEXT_KEY,
    ACTIVITY_END_KEY_CHOSEN
};
int simple_activity_end = ACTIVITY_END_CANCEL;
int simple_key = -1;

// The template argument gives each button its own handler function, so the menu needs no extra
// data to say how it ended.
template <int End>
void EndSimpleActivityMenu(int action, int) {
    if (action == MENU_DRAW) return;
    simple_activity_end = End;
    in_menu = 0;
}

void OnSimpleCell(int action, int key) {
    if (action == MENU_DRAW) {
        DrawEditCell(key & 15);
        return;
    }
    // The chosen column is noted before the menu closes, because ChooseSimpleKey reads it after
    // RunMenu returns.
    simple_key = key & 15;
    EndSimpleActivityMenu<ACTIVITY_END_KEY_CHOSEN>(action, key);
}

// Runs one simple-mode menu (with the cells of the row when asked); how it ended.
int RunSimpleActivityMenu(std::vector<MenuItem> items, int promptId, bool bWithCells = false) {
    if (bWithCells) AddRowCells(items, OnSimpleCell);
    const MenuHeader menu{MENU_ID_ACTIVITY_EDITOR, items.data()};
    // The result is reset for each run, so a menu that closes in some other way than by one of its
    // end buttons counts as cancelled and not as the end of the menu before.
    simple_activity_end = ACTIVITY_END_CANCEL;
    // The prompt is kept while the menu runs so that ShowEditedKey can show it again after a
    // handler has used the prompt area; clearing it afterwards brings back the text with row and
    // column.
    simple_activity_prompt = TXT[promptId];
    RunMenu(&menu, int(items.size()), simple_activity_prompt, 0, 1, 0);
    simple_activity_prompt = nullptr;
    return simple_activity_end;
}

// The key of the row to define (frames paged through); -1 when cancelled.
int ChooseSimpleKey() {
    // Paging moves activity_edit.frame, so the caller has to combine the returned column with the
    // row shown at the end.
    const int end =
        RunSimpleActivityMenu({CellButton(EndSimpleActivityMenu<ACTIVITY_END_CANCEL>, 4, 7, TXT_CANCEL),
                               CellButton(OnPreviousItems, 1, 0, TXT_PREVIOUS_ITEMS),
                               CellButton(OnActivityMoreItems, 1, 1, TXT_MORE_ITEMS)},
                              TXT_CHOOSE_KEY_TO_DEFINE, true);
    return end == ACTIVITY_END_KEY_CHOSEN ? simple_key : -1;
}

// One key: type of message, the recording, the message, then the key menu; how it ended.
int RunSimpleActivityKey() {
    const MenuItem ok = CellButton(EndSimpleActivityMenu<ACTIVITY_END_OK>, 4, 8, TXT_OK);
    const MenuItem cancel = CellButton(EndSimpleActivityMenu<ACTIVITY_END_CANCEL>, 4, 7, TXT_CANCEL);
    const MenuItem type = CellTwoButtons(OnActivityTypeOfMessage, 1, 2, TXT_TYPE_OF_MESSAGE,
                                         TXT_COMPUTER_SPEECH, TXT_RECORDED_SPEECH);
    if (RunSimpleActivityMenu({ok, cancel, type}, TXT_CHOOSE_TYPE_OF_MESSAGE_THEN) != ACTIVITY_END_OK)
        return ACTIVITY_END_CANCEL;
    // This step runs only for recorded speech. Anything but OK gives up the key without storing
    // it.
    if (edit_recorded &&
        RunSimpleActivityMenu({ok, cancel, CellButton(OnActivityRecordMessage, 3, 2, TXT_RECORD_MESSAGE),
                               CellButton(OnActivityListenToRecording, 3, 4, TXT_LISTEN_TO_RECORDING)},
                              TXT_RECORD_MESSAGE_THEN_LISTEN) != ACTIVITY_END_OK)
        return ACTIVITY_END_CANCEL;
    // The text is asked for in both modes: it is what the key says or, with a recording, what it
    // displays. Cancelling this prompt keeps the text and goes on to the last menu.
    OnActivitySpellMessage(MENU_SELECT, 0);
    return RunSimpleActivityMenu(
        {ok, cancel, CellButton(EndSimpleActivityMenu<ACTIVITY_END_NEXT_KEY>, 3, 6, TXT_CHOOSE_NEXT_KEY_TO),
         CellButton(OnActivityChangeIcon, 4, 0, TXT_CHANGE_ICON),
         CellButton(OnActivityChangeLabel, 4, 2, TXT_CHANGE_LABEL),
         CellButton(OnActivityChangeColour, 4, 3, TXT_CHANGE_KEY_COLOR)},
        TXT_MODIFY_KEY_IF_DESIRED_CHOOSE);
}

// Keys chosen and defined one after another until Cancel or OK.
void RunSimpleActivityEditor(int key) {
    // A key below 0 asks for one; otherwise the first round uses the key given. Cancel leaves
    // without storing the key at hand, OK stores it and leaves, and the next-key button stores it
    // and sets the key to -1 so that the following round asks again.
    for (;;) {
        if (key < 0) key = ChooseSimpleKey();
        if (key < 0) return;
        LoadEditedActivityKey(activity_edit.frame, key);
        const int end = RunSimpleActivityKey();
        if (end == ACTIVITY_END_CANCEL) return;
        StopSpeech();
        StoreEditedActivityKey();
        if (end == ACTIVITY_END_OK) return;
        key = -1;
    }
}

// --- tool keys ---

struct SToolKey {
    int key = 0;
    bool bTool = false;
    std::string message;
    char icon[ACT_ICON_NAME_LEN + 1] = "";
    char label[ACT_NAME_LEN + 1] = "";
    int colour = plat::WHITE;
};
SToolKey tool;

// The buffer is reset first, so nothing of the previous tool key is left over. That a record
// exists is what makes the column a tool key; without one it offers an activity.
void LoadToolKey(int key) {
    tool = SToolKey{};
    tool.key = key;
    const char bytes[2] = {char(ACT_TOOL_KIND), char(key)};
    char* message = nullptr;
    const int length = FetchDbRecord(ACT_AREA, bytes, 2, &message, tool.icon, tool.label, nullptr,
                                     &tool.colour, nullptr, nullptr, nullptr);
    tool.bTool = length >= 0;
    if (length > 0 && message) tool.message.assign(message, size_t(length));
    if (length < 0) {
        tool.icon[0] = tool.label[0] = '\0';
        tool.colour = plat::WHITE;
    }
    if (message) FreeBuffer(&message);
}

// The old record is deleted in any case. A column marked as a tool but without a message gets no
// new one, so it turns back into an activity key.
void StoreToolKey() {
    const char bytes[2] = {char(ACT_TOOL_KIND), char(tool.key)};
    DeleteDbRecord(ACT_AREA, bytes, 2);
    if (tool.bTool && !tool.message.empty() &&
        StoreDbRecord(ACT_AREA, bytes, 2, tool.message.data(), int(tool.message.size()), tool.icon,
                      tool.label, 0, tool.colour, nullptr, nullptr, 0) == DB_NO_ROOM)
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS]);
}

void ShowToolMenu() {
    // An activity key needs no assignment, icon, label or colour, so the menu is cut to the
    // entries before AK_ENTER_ASSIGNMENT.
    menuitems = tool.bTool ? AK_ITEMS : AK_ENTER_ASSIGNMENT;
    char prompt[MAX_MENU_MSG];
    std::snprintf(prompt, sizeof prompt, TXT[TXT_CHOOSE_KEY_ASSIGNMENT_FOR], 1, tool.key + 1);
    ShowPrompt(TXT[TXT_ASSIGN_ACTIVITY_KEY], prompt);
    RedrawMenu(1);
}

// Changing the kind also changes how many menu items there are, so a selection redraws the whole
// menu instead of only the value.
void OnAssignAs(int action, int key) {
    if (action == MENU_SELECT_LEFT) tool.bTool = true;
    if (action == MENU_SELECT) tool.bTool = false;
    if (action != MENU_DRAW) {
        ShowToolMenu();
        return;
    }
    DrawKeyValue(key, TXT[tool.bTool ? TXT_TOOL : TXT_ACTIVITY_798]);
}

bool bIsRowKey(int location) {
    return location >= 0 && location < KeysPerRow();
}

// Stores the current column before asking for the next, so this button keeps the changes even when
// the user then picks no key, which closes the menu.
void OnNextToolKey(int action, int) {
    if (action == MENU_DRAW) return;
    StoreToolKey();
    act_row_drawn = 0;
    const int key = WaitForAcceptedKey(TXT[TXT_SELECT_KEY_TO_VIEW], bIsRowKey);
    if (key < 0) {
        in_menu = 0;
        return;
    }
    LoadToolKey(key);
    ShowToolMenu();
}

void OnToolOk(int action, int) {
    if (action == MENU_DRAW) return;
    StoreToolKey();
    in_menu = 0;
}

void OnToolEnterAssignment(int action, int) {
    if (action == MENU_DRAW) return;
    char text[MAX_TOOL_MESSAGE + 1] = "";
    // The buffer holds 240 characters and the NUL; a longer stored assignment is cut for editing
    // and replaced only if the prompt is accepted.
    CopyBoundedText(text, tool.message.c_str(), MAX_TOOL_MESSAGE);
    int length = 0;
    if (PromptForText(MAX_TOOL_MESSAGE, text, &length, FN_PROMPT_OK, TXT[TXT_ENTER_ASSIGNMENT_THEN_SELECT]))
        tool.message.assign(text, size_t(length));
    ShowToolMenu();
}

void OnToolClear(int action, int) {
    if (action == MENU_DRAW) return;
    tool.message.clear();
    tool.icon[0] = tool.label[0] = '\0';
    tool.colour = plat::WHITE;
    ShowToolMenu();
}

void OnToolIcon(int action, int) {
    if (action == MENU_DRAW) return;
    IconIndexRecord icon{};
    if (ChooseIcon(-1, &icon, nullptr, 0, TXT[TXT_CHOOSE_CATEGORY_THEN_SELECT], nullptr))
        CopyBoundedText(tool.icon, icon.name, ACT_ICON_NAME_LEN);
    ShowToolMenu();
}

void OnToolLabel(int action, int) {
    if (action == MENU_DRAW) return;
    char text[ACT_NAME_LEN + 1];
    CopyBoundedText(text, tool.label, ACT_NAME_LEN);
    int length = 0;
    if (PromptForText(ACT_NAME_LEN, text, &length, FN_PROMPT_OK, TXT[TXT_SPELL_TEXT_FOR_LABEL]))
        CopyBoundedText(tool.label, text, ACT_NAME_LEN);
    ShowToolMenu();
}

void OnToolColour(int action, int) {
    if (action == MENU_DRAW) return;
    int colour = tool.colour;
    if (PickKeyColor(tool.icon, tool.label, &colour)) tool.colour = colour;
    ShowToolMenu();
}

// The order matters: for an activity key the menu shows only the first AK_ENTER_ASSIGNMENT
// entries, so what applies to tool keys alone has to stand from that index on.
const MenuItem tool_items[AK_ITEMS] = {
    CellTwoButtons(OnAssignAs, 1, 0, TXT_ASSIGN_KEY_AS, TXT_TOOL, TXT_ACTIVITY_798),
    CellButton(OnNextToolKey, 3, 6, TXT_CHOOSE_NEXT_KEY_TO),
    CellButton(OnToolOk, 4, 8, TXT_OK),
    CellButton(OnActivityEditorCancel, 4, 7, TXT_CANCEL),
    CellButton(OnToolEnterAssignment, 2, 0, TXT_ENTER_ASSIGNMENT),
    CellButton(OnToolClear, 2, 2, TXT_CLEAR_KEY_CONTENTS),
    CellButton(OnToolIcon, 4, 0, TXT_CHANGE_ICON),
    CellButton(OnToolLabel, 4, 2, TXT_CHANGE_LABEL),
    CellButton(OnToolColour, 4, 3, TXT_CHANGE_KEY_COLOR),
};

// The MORE key a new frame gets when there is no template activity.
void StoreMoreKey(int activity, int frame) {
    // The message is two raw bytes, a mark and a function code, without a NUL, so its length is
    // passed as 2. It goes on the last key of the row in the current layout.
    const char message[2] = {char(FUNC_MARK), char(FN_MORE_ITEMS)};
    WriteActivityKey(activity, frame, KeysPerRow() - 1, message, 2, "fastfwrd", TXT[TXT_MORE], 0, plat::WHITE,
                     0, nullptr, 0);
}

bool bIsActivityKeyStored(int activity, int frame, int key) {
    char* message = nullptr;
    const int length = ReadActivityKey(activity, frame, key, &message);
    if (message) FreeBuffer(&message);
    return length >= 0;
}

// Moves one key (record and recording) onto another place, which it replaces.
void MoveActivityKey(int activity, int fromFrame, int fromKey, int toFrame, int toKey) {
    // The source is cleared after the copy, so the two places must differ; moving a key onto
    // itself would erase it. CompactFrameKeys checks for that before it calls.
    CopyActivityKey(activity, activity, fromFrame, toFrame, fromKey, toKey);
    ClearActivityKey(activity, fromFrame, fromKey);
}

// Moves every key of frame from onto frame to (records replaced).
void MoveFrameKeys(int activity, int from, int to) {
    // Takes all 12 possible columns and not just those of the current layout, so keys that a
    // smaller layout does not show move along. An empty source column empties the target.
    for (int key = 0; key < MAX_KEYS_PER_FRAME; ++key)
        MoveActivityKey(activity, from, key, to, key);
}

}  // namespace

void OpenActivityEditor(int activity, int frame, int key) {
    if (!bEditAllowed() || !bActivityLayout()) {
        ErrorBeep(0);
        return;
    }
    // Has to be set before the load, which takes the activity from the buffer and only row and
    // column as arguments.
    activity_edit.activity = activity;
    // A negative frame means that no key was given. The editor then starts at row 0 key 0, and
    // simple mode asks for the key first.
    const bool ask_key = frame < 0;
    if (frame < 0) frame = key = 0;
    LoadEditedActivityKey(frame, key);
    if (global_settings.SimpleMode) {
        RunSimpleActivityEditor(ask_key ? -1 : key);
    } else {
        const std::vector<MenuItem> items = EditorItems();
        const MenuHeader menu{MENU_ID_ACTIVITY_EDITOR, items.data()};
        RunMenu(&menu, int(items.size()), EditPrompt(), 1, 1, 0);
    }
    // Rows may have been deleted in the menu. If the current row no longer exists, the activity
    // row goes back to choice mode.
    if (activity == status.CrntActivity && status.CrntActRow >= NumberOfFrames(activity))
        status.GetActivity.SetClamped(1);
    ClearActivityRowMarks();
    act_row_drawn = 0;
}

void AssignActivityKeys(int key) {
    if (!bActivityLayout() || !bEditAllowed()) {
        ErrorBeep(0);
        return;
    }
    if (key < 0) {
        // Without a key the user picks one from the row. Choice mode is on for that time only and
        // is put back before the result is tested, so a cancelled choice restores it too.
        const int saved_choice = status.GetActivity;
        status.GetActivity.SetClamped(1);
        DrawActivityChoices(act_first_choice, 0, 1);
        key = WaitForAcceptedKey(TXT[TXT_SELECT_KEY_TO_VIEW], bIsRowKey);
        status.GetActivity.SetClamped(saved_choice);
        if (key < 0) return;
    }
    LoadToolKey(key & 15);
    const MenuHeader menu{MENU_ID_ACTIVITY_TOOL, tool_items};
    char prompt[MAX_MENU_MSG];
    std::snprintf(prompt, sizeof prompt, TXT[TXT_CHOOSE_KEY_ASSIGNMENT_FOR], 1, tool.key + 1);
    RunMenu(&menu, tool.bTool ? AK_ITEMS : AK_ENTER_ASSIGNMENT,
            JoinMessageLines(TXT[TXT_ASSIGN_ACTIVITY_KEY], prompt), 1, 1, 0);
    act_row_drawn = 0;
}

// The right mode answers true for a selection and false for drawing, so the handler does its work
// only on a selection. In the wrong mode the row is dimmed when drawn and beeps when selected.
bool bMessageModeRow(int action, void (*handler)(int, int), int rowRecorded, int current) {
    if (rowRecorded == current) return action != MENU_DRAW;
    if (action == MENU_DRAW)
        DimMenuItem(handler);
    else
        ErrorBeep(0);
    return false;
}

int CopyActivityKey(int srcActivity, int dstActivity, int srcFrame, int dstFrame, int srcKey, int dstKey) {
    char* message = nullptr;
    char icon[ACT_ICON_NAME_LEN + 1] = "", label[ACT_NAME_LEN + 1] = "";
    int recording = 0, colour = plat::WHITE, font = 0, masked = 0;
    uint8_t pred[2] = {};
    const int length = ReadActivityKey(srcActivity, srcFrame, srcKey, &message, icon, label, &recording,
                                       &colour, &font, pred, &masked);
    // Has to be read before the write, which replaces the target's recording flag.
    const int had_recording = ReadActivityEditKey(dstActivity, dstFrame, dstKey).recording;
    // A source without a record empties the target, so copying a row also removes keys the source
    // row does not have.
    if (length >= 0)
        WriteActivityKey(dstActivity, dstFrame, dstKey, message, length, icon, label, recording, colour, font,
                         pred, masked);
    else
        WriteActivityKey(dstActivity, dstFrame, dstKey, "", 0, "", "", 0, plat::WHITE, 0, nullptr, 0);
    if (message) FreeBuffer(&message);
    // The call is needed as well when only the target had a recording: copying from a key without
    // one removes the old recording.
    if (recording || had_recording)
        CopyActivityKeyRecording(srcActivity, srcFrame, srcKey, dstActivity, dstFrame, dstKey);
    return length >= 0 ? 1 : 0;
}

// Closes gaps by moving keys to the left. Locked keys (with bKeepLocked), the column keepPlace and
// tool columns are no places: they stay put and the others pass over them. With column 2 locked
// the places are 0, 1, 3; keys stored at 1 and 3 end up at 0 and 1.
void CompactFrameKeys(int activity, int frame, int startKey, int bKeepLocked, int count, int keepPlace) {
    ZEPH_ASSERT(startKey >= 0);
    std::vector<int> places;  // the places keys may move into and out of, left to right
    for (int key = std::max(startKey, 0); key < count && key < MAX_KEYS_PER_FRAME; ++key) {
        const bool locked = ReadActivityEditKey(activity, frame, key).pred[1] & PRED_KEEP_PLACE;
        if (key != keepPlace && !(bKeepLocked && locked) && !bIsActTool(key)) places.push_back(key);
    }
    // next never runs ahead of the key being looked at, so the target was visited before and is
    // empty by then, and no key is overwritten.
    size_t next = 0;
    for (const int key : places) {
        if (!bIsActivityKeyStored(activity, frame, key)) continue;
        if (places[next] != key) MoveActivityKey(activity, frame, key, frame, places[next]);
        ++next;
    }
}

void ClearActivityKey(int activity, int frame, int key) {
    // The recording flag is part of the record, so it has to be looked at before the record goes.
    if (ReadActivityEditKey(activity, frame, key).recording) DeleteActivityKeyRecording(activity, frame, key);
    WriteActivityKey(activity, frame, key, "", 0, "", "", 0, plat::WHITE, 0, nullptr, 0);
}

// Returns 1 when the row was added, or 0 with a message when the activity is full or memory is
// short. A negative copyFrom takes the row from the template activity, or gives it a MORE key when
// there is no template.
int AddActivityFrame(int activity, int maxFrame, int bFill, int copyFrom) {
    SActivityHeader h;
    const int found =
        ReadActivityHeader(activity, &h.type, &h.flag, &h.numFrames, h.icon, h.name, h.prompt, &h.colour);
    if (found && h.numFrames > MAX_FRAMES - 1) {
        ErrorBeep(0);
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_AN_ACTIVITY_CAN_HAVE]);
        return 0;
    }
    if (!CheckFreeMemory()) {
        DeviceMessageBox(MSGBOX_OK, "Not enough total memory available!");
        return 0;
    }
    // From 3 rows and maxFrame 15, frames becomes min(4, 16) = 4 and the new row has index 3.
    const int frames = std::min(h.numFrames + 1, maxFrame + 1);
    const int new_frame = frames - 1;
    if (found) WriteActivityHeader(activity, h.type, h.flag, frames, h.icon, h.name, h.prompt, h.colour);
    if (!bFill) return 1;
    if (copyFrom >= 0) {
        // Answering no still leaves the new row in place, without any copied keys.
        if (DeviceMessageBox(MSGBOX_YES_NO, TXT[TXT_DO_YOU_WANT_A]) == MSGBOX_YES)
            for (int key = 0; key < MAX_KEYS_PER_FRAME; ++key)
                CopyActivityKey(activity, activity, copyFrom, new_frame, key, key);
    } else if (NumberOfFrames(status.ActTemplate) == 0) {
        StoreMoreKey(activity, new_frame);
    } else {
        for (int key = 0; key < MAX_KEYS_PER_FRAME; ++key)
            CopyActivityKey(status.ActTemplate, activity, 0, new_frame, key, key);
    }
    return 1;
}

// Asks the user and leaves the work to RemoveActivityFrame, which can be called directly where no
// question is wanted. The last remaining row is refused, since a header with 0 rows would read as
// damaged.
int DeleteActivityFrame(int activity, int frame) {
    if (NumberOfFrames(activity) <= 1) {
        ErrorBeep(0);
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_YOU_CAN_T_DELETE]);
        return 0;
    }
    if (DeviceMessageBox(MSGBOX_YES_NO, TXT[TXT_ARE_YOU_SURE_YOU_WANT_TO_DELETE_THIS]) != MSGBOX_YES)
        return 0;
    return RemoveActivityFrame(activity, frame);
}

int RemoveActivityFrame(int activity, int frame) {
    SActivityHeader h;
    ReadActivityHeader(activity, &h.type, &h.flag, &h.numFrames, h.icon, h.name, h.prompt, &h.colour);
    if (h.numFrames <= 1 || frame < 0 || frame >= h.numFrames) return 0;
    // The stored count drops by one while h.numFrames keeps the old one, which the loop below
    // needs to reach the last row.
    WriteActivityHeader(activity, h.type, h.flag, h.numFrames - 1, h.icon, h.name, h.prompt, h.colour);
    for (int key = 0; key < MAX_KEYS_PER_FRAME; ++key)
        ClearActivityKey(activity, frame, key);
    // The rows move in ascending order, so each one lands on a row already emptied. Removing row 1
    // of 4 moves 2 to 1 and then 3 to 2, and old row 3 ends up empty.
    for (int later = frame + 1; later < h.numFrames; ++later)
        MoveFrameKeys(activity, later, later - 1);
    // The rows from this one on have moved or gone, so a current row among them no longer shows
    // the same keys; choice mode is turned on instead.
    if (activity == status.CrntActivity && status.CrntActRow >= frame) status.GetActivity.SetClamped(1);
    return 1;
}

namespace {

int RunAssignActivityKeys(int, int bExecute) {
    // Without bExecute nothing is opened; the answer is 1 either way.
    if (bExecute) AssignActivityKeys(-1);
    return 1;
}

}  // namespace

void RegisterActivityEditorFunctions() {
    RegisterFunctionHandler(FN_ASSIGN_ACTIVITY_KEYS, RunAssignActivityKeys);
}

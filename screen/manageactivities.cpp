// CREATE-ACTIVITY and the modify-activity menu.
#include "screen/manageactivities.h"

#include <strings.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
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
#include "screen/activityeditor.h"
#include "screen/activityrow.h"
#include "screen/colorpicker.h"
#include "screen/icon.h"
#include "screen/iconchooser.h"
#include "screen/keydraw.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "screen/prompt.h"
#include "screen/store.h"
#include "speech/Digspch.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"
#include "vocab/masking.h"
#include "vocab/tutor.h"

namespace {

// Text ids of the menu.

// The activity being modified and its header fields.
struct SModifyState {
    // The database number of the selected activity, or -1 while none is selected. The number is
    // not the place in the order: a move changes position and leaves this as it is.
    int activity = -1;
    int position = -1;
    int page = 0;  // the cells show order positions page × KeysPerRow onwards
    // A working copy of the stored header. The icon, label, colour, prompt, hide/show and
    // prediction buttons change only this copy; StoreModifiedHeader writes it to the database, and
    // SelectActivityAt overwrites it.
    SActivityHeader header;
};
// The menu handlers receive only an action and a key, so they share their state through this one
// object. ShowModifyActivityMenu fills it before the menu runs.
SModifyState modify;

// Makes the activity at an order position the selected one and reads its header afresh. Edits
// still in the working copy are lost here, so callers that want to keep them call
// StoreModifiedHeader first. A position without an activity leaves modify.activity negative, the
// header at its defaults and the page unchanged.
void SelectActivityAt(int position) {
    modify.position = position;
    modify.activity = GetActivityAtPosition(position);
    modify.header = SActivityHeader{};
    if (modify.activity >= 0) {
        SActivityHeader& h = modify.header;
        ReadActivityHeader(modify.activity, &h.type, &h.flag, &h.numFrames, h.icon, h.name, h.prompt,
                           &h.colour);
        // Turns to the page that shows the selected activity: with 8 keys per row, position 19 is
        // on page 2 (19 / 8), in cell 3.
        modify.page = position / KeysPerRow();
    }
}

// Writes the working copy back under the activity's number and does nothing when no activity is
// selected. The frame count is raised to at least 1 on the way. Running out of room is reported to
// the user, but callers are not told, and they carry on.
void StoreModifiedHeader() {
    if (modify.activity < 0) return;
    const SActivityHeader& h = modify.header;
    if (WriteActivityHeader(modify.activity, h.type, h.flag, std::max(h.numFrames, 1), h.icon, h.name,
                            h.prompt, h.colour) == DB_NO_ROOM)
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS]);
}

// Asks for an activity name until it is usable: 1 with the name, 0 on an empty entry or cancel.
int AskActivityName(const char* prompt, char* name, int exceptActivity) {
    // Each refused entry starts the loop again with a fresh copy of name, so the prompt offers the
    // caller's text and not the refused one. name itself changes only when the entry is accepted.
    for (;;) {
        char text[ACTIVITY_NAME_LEN + 1] = "";
        CopyBoundedText(text, name, ACTIVITY_NAME_LEN);
        int length = 0;
        if (!PromptForText(ACTIVITY_NAME_LEN, text, &length, FN_PROMPT_OK, prompt) || length == 0) return 0;
        // Line breaks and parentheses are refused in a name. Key texts can name things between "("
        // and ")", as RenameKeyTableRefs in keytable.h describes, and a parenthesis inside the
        // name would blur where it ends.
        if (std::strpbrk(text, "\r\n()")) {
            ErrorBeep(0);
            DeviceMessageBox(MSGBOX_OK, TXT[TXT_INVALID_CHARACTER]);
            continue;
        }
        const int owner = FindActivityByName(text);
        // An activity may keep its own name, so a match with exceptActivity is no clash. For a new
        // activity the caller passes -1, which no found owner equals, so every match counts as
        // taken.
        if (owner >= 0 && owner != exceptActivity) {
            DeviceMessageBox(MSGBOX_OK, TXT[TXT_THAT_NAME_IS_ALREADY]);
            continue;
        }
        CopyBoundedText(name, text, ACTIVITY_NAME_LEN);
        return 1;
    }
}

void ShowModifyScreen() {
    RedrawMenu(1);
}

// Draws one cell of the activity row shown on the screen. The cell number is a column; the page
// turns it into an order position, so with 8 keys per row cell 3 of page 2 shows position 19.
// Positions past the last activity become empty white keys.
void DrawModifyCell(int key) {
    const int position = modify.page * KeysPerRow() + key;
    const int activity = GetActivityAtPosition(position);
    KeyDef def;
    def.row = 0;
    def.column = key;
    def.type = status.Locations;
    def.prediction = PREDICT_NORMAL;
    def.bNoCache = 1;  // the cell's cached picture may be another screen's key, or the icon just changed
    GetActivityCellPosition(key, &def.x, &def.y);
    if (activity >= 0) {
        SActivityHeader h;
        // The selected activity is drawn from the working copy, so a new icon, label or colour is
        // visible before it is stored. The other cells are read from the database.
        if (activity == modify.activity) {
            h = modify.header;
        } else {
            ReadActivityHeader(activity, &h.type, &h.flag, &h.numFrames, h.icon, h.name, h.prompt, &h.colour);
        }
        def.kind = KEY_WITH_CONTENTS;
        def.colour = uint32_t(h.colour);
        CopyBoundedText(def.iconName, h.icon, KEYDEF_ICON_NAME_LEN);
        CopyBoundedText(def.label, h.name, LABELLEN);
        DrawKey(&def, 0, nullptr, 0);
        // Type 0 marks a hidden activity. It keeps its cell on this screen, dimmed, so that it can
        // still be selected and shown again.
        if (h.type == 0) DimKey(def.x, def.y, def.type);
    } else {
        def.kind = KEY_EMPTY;
        def.colour = plat::WHITE;
        DrawKey(&def, 0, nullptr, 0);
    }
    // The frame that marks the selection is drawn after the key, because drawing the key
    // afterwards would paint over it.
    if (activity >= 0 && activity == modify.activity) DrawActivityCellFrame(key, 0x0033FF);
}

// Draws a cell when the menu asks for it; any other action selects the activity in that cell. The
// low four bits of key are the column, which is all that counts, as the cells lie in one row.
void OnModifyCell(int action, int key) {
    if (action == MENU_DRAW) {
        DrawModifyCell(key & 15);
        return;
    }
    const int position = modify.page * KeysPerRow() + (key & 15);
    if (GetActivityAtPosition(position) < 0) {
        ErrorBeep(0);
        return;
    }
    // The edits of the activity being left must be stored before SelectActivityAt replaces the
    // working copy, or choosing another cell would discard them.
    StoreModifiedHeader();
    SelectActivityAt(position);
    ShowModifyScreen();
}

void OnManageChangeIcon(int action, int) {
    if (action == MENU_DRAW) return;
    IconIndexRecord icon{};
    // When the chooser returns 0 the icon stays as it was. The screen is redrawn in both cases,
    // since the chooser has covered it.
    if (ChooseIcon(-1, &icon, nullptr, 0, TXT[TXT_CHOOSE_AN_ICON_FOR], TXT[TXT_IF_NO_ICON_DESIRED]))
        CopyBoundedText(modify.header.icon, icon.name, ACT_ICON_NAME_LEN);
    ShowModifyScreen();
}

void OnManageChangeLabel(int action, int) {
    if (action == MENU_DRAW) return;
    char name[ACT_NAME_LEN + 1];
    CopyBoundedText(name, modify.header.name, ACT_NAME_LEN);
    if (AskActivityName(TXT[TXT_SPELL_TEXT_FOR_LABEL], name, modify.activity))
        CopyBoundedText(modify.header.name, name, ACT_NAME_LEN);
    ShowModifyScreen();
}

// Hides every activity by rewriting its header with type 0 and all other fields as read. The
// working copy is stored first so that the loop reads the selected activity with its latest edits.
// Headers that cannot be read, or that are hidden already, are passed over without a write.
void OnManageHideAll(int action, int) {
    if (action == MENU_DRAW) return;
    StoreModifiedHeader();
    for (int position = 0; position < NumberOfActivities(); ++position) {
        const int activity = GetActivityAtPosition(position);
        SActivityHeader h;
        if (!ReadActivityHeader(activity, &h.type, &h.flag, &h.numFrames, h.icon, h.name, h.prompt,
                                &h.colour) ||
            h.type == 0)
            continue;
        WriteActivityHeader(activity, 0, h.flag, h.numFrames, h.icon, h.name, h.prompt, h.colour);
    }
    // The working copy has to follow the stored header. If its type stayed 1, the next
    // StoreModifiedHeader would show the selected activity again.
    modify.header.type = 0;
    RebuildActivityTable();
    ShowModifyScreen();
}

void OnBandColour(int action, int) {
    if (action == MENU_DRAW) return;
    NextActivityBandColor();
    ShowModifyScreen();
}

void OnKeyColour(int action, int) {
    if (action == MENU_DRAW) return;
    // The picker works on a local value, so the header takes a new colour only when the picker
    // reports success.
    int colour = modify.header.colour;
    if (PickKeyColor(modify.header.icon, modify.header.name, &colour)) modify.header.colour = colour;
    ShowModifyScreen();
}

void OnManageStorePrompt(int action, int) {
    if (action == MENU_DRAW) return;
    char text[ACTPROMPTLEN + 1];
    CopyBoundedText(text, modify.header.prompt, ACTPROMPTLEN);
    int length = 0;
    if (PromptForText(ACTPROMPTLEN, text, &length, FN_PROMPT_OK, TXT[TXT_SPELL_PROMPT_FOR_ACTIVITY])) {
        // A prompt is kept on one line: each line break becomes a space, with a beep for each one
        // replaced. The rest of the text is accepted as typed.
        for (char* c = text; *c; ++c) {
            if (*c != '\r' && *c != '\n') continue;
            *c = ' ';
            ErrorBeep(0);
        }
        CopyBoundedText(modify.header.prompt, text, ACTPROMPTLEN);
    }
    ShowModifyScreen();
}

// Moves the selected activity one place earlier (step -1) or later (step 1). At either end of the
// order, or with nothing selected, it beeps and changes nothing.
void MoveInOrder(int step) {
    const int target = modify.position + step;
    if (modify.activity < 0 || target < 0 || target >= NumberOfActivities()) {
        ErrorBeep(0);
        return;
    }
    StoreModifiedHeader();
    // The activity is taken out before it is put back, so target counts places in the shortened
    // order. Moving B one later in A B C first leaves A C, and inserting at position 2 gives A C
    // B.
    RemoveActivityFromOrder(modify.activity);
    InsertActivityInOrder(modify.activity, target);
    RebuildActivityTable();
    // Selecting again at target updates the position and turns the page when the move crossed a
    // page boundary. It also reads the header back from the database, which is why the edits were
    // stored before the move.
    SelectActivityAt(target);
    ShowModifyScreen();
}

void OnMoveEarlier(int action, int) {
    if (action != MENU_DRAW) MoveInOrder(-1);
}

void OnMoveLater(int action, int) {
    if (action != MENU_DRAW) MoveInOrder(1);
}

void OnModifyItems(int action, int) {
    if (action == MENU_DRAW) return;
    // The editor is given only the activity number, so the edited header has to be in the database
    // before it opens. Reading the header again afterwards keeps a stale working copy from being
    // written over what the editor stored.
    StoreModifiedHeader();
    OpenActivityEditor(modify.activity, -1, 0);
    SelectActivityAt(modify.position);
    ShowModifyScreen();
}

// How OnCopyChoice hands the answer back to OnCopyActivities: 0 copies selected activities, 1
// copies all, -1 means cancelled.
int copy_all_choice = -1;
void OnCopyChoice(int action, int key) {
    if (action == MENU_DRAW) return;
    copy_all_choice = key == 0x10 ? 0 : key == 0x11 ? 1 : -1;
    in_menu = 0;
}
const MenuItem copy_choice_rows[] = {
    {OnCopyChoice, -1, 1, 0x10, 9, TXT_COPY_SELECTED_ACTIVITIES, 0, 0, 0, 0,
     0},                                                                     // "Copy Selected Activities"
    {OnCopyChoice, -1, 1, 0x11, 9, TXT_COPY_ALL_ACTIVITIES, 0, 0, 0, 0, 0},  // "Copy All Activities"
    {OnCopyChoice, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
};
const MenuHeader copy_choice_menu{MENU_ID_ACTIVITY_COPY, copy_choice_rows};

void OnCopyActivities(int action, int) {
    if (action == MENU_DRAW) return;
    StoreModifiedHeader();
    // Reset before the menu runs, so that a choice from an earlier visit is not taken for an
    // answer when the menu ends without one.
    copy_all_choice = -1;
    RunMenu(&copy_choice_menu, int(std::size(copy_choice_rows)), TXT[TXT_COPY_ACTIVITIES], 0, 1, 0);
    if (copy_all_choice >= 0 && CopyActivitiesToArea(copy_all_choice)) {
        RebuildActivityTable();
        // The areas have been loaded in turn during the copy, so the place is looked up again by
        // number. A number that is no longer in the order gives a negative position, which becomes
        // 0.
        SelectActivityAt(std::max(GetActivityPosition(modify.activity), 0));
    }
    ShowPrompt(TXT[TXT_CHOOSE_ACTIVITY_THEN_MODIFY]);
    ShowModifyScreen();
}

void OnManageShuffle(int action, int) {
    if (action == MENU_DRAW) return;
    StoreModifiedHeader();
    const int position = std::max(modify.position, 0);
    ShuffleActivitiesMenu();
    // The same position is selected again, limited to the activities there are. With an empty
    // order the inner max gives 0 instead of -1.
    SelectActivityAt(std::min(position, std::max(NumberOfActivities() - 1, 0)));
    ShowPrompt(TXT[TXT_CHOOSE_ACTIVITY_THEN_MODIFY]);
    ShowModifyScreen();
}

void OnManageDelete(int action, int) {
    if (action == MENU_DRAW) return;
    char text[MAX_MSGBOX_LEN + 1];
    // The question shows the name from the working copy, so a label changed but not yet stored
    // appears as the user sees it on the screen.
    std::snprintf(text, sizeof text, TXT[TXT_DO_YOU_REALLY_WANT_TO_DELETE_THE], modify.header.name);
    if (DeviceMessageBox(MSGBOX_YES_NO, text) != MSGBOX_YES) return ShowModifyScreen();
    // This test has to come before the deletion and the new selection, while modify.activity still
    // names the activity that is going.
    if (modify.activity == status.CrntActivity) status.GetActivity.SetClamped(1);
    DeleteActivity(modify.activity);
    RebuildActivityTable();
    const int count = NumberOfActivities();
    if (count == 0) {
        // With no activity left there is nothing to modify, so the menu ends. Setting both fields
        // to -1 makes any later StoreModifiedHeader do nothing instead of writing a header for the
        // deleted number.
        modify.activity = modify.position = -1;
        act_first_choice = -1;
        in_menu = 0;
        return;
    }
    // After the deletion the same position holds the next activity. When the last one was deleted
    // the new last one is chosen: of 5 activities, deleting position 4 leaves count 4 and selects
    // position 3.
    SelectActivityAt(modify.position < count ? modify.position : count - 1);
    ShowModifyScreen();
}

// A two-button key: the left button hides and the other one shows. Any other action just draws the
// present value.
void OnManageHideShow(int action, int key) {
    if (action == MENU_SELECT_LEFT || action == MENU_SELECT) {
        const bool show = action == MENU_SELECT;
        modify.header.type = show ? 1 : 0;
        // The choice table entry is changed at once, with -1 for a hidden activity, while the
        // header on disk still has the old type. ShowModifyActivityMenu rebuilds the table from
        // the stored data when the menu ends, so cancelling does not leave this entry behind.
        if (modify.position >= 0) act_choice_table[modify.position] = show ? modify.activity : -1;
        RedrawMenu(1);
        return;
    }
    DrawKeyValue(key, TXT[modify.header.type ? TXT_SHOW : TXT_HIDE]);
}

// Turns the shown page without touching the selection, so the frame disappears from view when the
// selected activity is on another page.
void PageActivities(int step) {
    // Rounds up so that a partly filled last page counts: 17 activities with 8 keys per row make
    // (17 + 7) / 8 = 3 pages.
    const int pages = (NumberOfActivities() + KeysPerRow() - 1) / KeysPerRow();
    // Paging wraps round at both ends. Adding pages before the remainder keeps the value from
    // going negative: stepping back from page 0 of 3 gives (0 - 1 + 3) % 3 = 2. No pages at all
    // gives page 0, which also avoids a division by zero.
    modify.page = pages > 0 ? (modify.page + step + pages) % pages : 0;
    ShowModifyScreen();
}

void OnManagePrevious(int action, int) {
    if (action != MENU_DRAW) PageActivities(-1);
}

void OnMore(int action, int) {
    if (action != MENU_DRAW) PageActivities(1);
}

// The flag works the other way round from the label: 1 turns picture prediction off, 0 leaves it
// on. The left button is Off, so it sets the flag. The value is redrawn after every action.
void OnManagePicturePrediction(int action, int key) {
    if (action == MENU_SELECT_LEFT) modify.header.flag = 1;
    if (action == MENU_SELECT) modify.header.flag = 0;
    DrawKeyValue(key, TXT[modify.header.flag ? TXT_OFF : TXT_ON]);
}

void OnManageOk(int action, int) {
    if (action == MENU_DRAW) return;
    StoreModifiedHeader();
    in_menu = 0;
}

// Leaves without storing, so edits made since the last StoreModifiedHeader are dropped. Those
// already stored by selecting another cell, moving, copying or similar steps remain.
void OnManageCancel(int action, int) {
    if (action != MENU_DRAW) in_menu = 0;
}

// Builds the menu: the function buttons first, then one cell per activity key of the row. The
// order of the buttons matters, because the MA_ constants index this list.
std::vector<MenuItem> ModifyItems() {
    std::vector<MenuItem> items = {
        CellButton(OnManageChangeIcon, 4, 0, TXT_CHANGE_ICON),
        CellButton(OnManageChangeLabel, 4, 2, TXT_CHANGE_LABEL),
        CellButton(OnManageHideAll, 1, 6, TXT_HIDE_ALL_ACTIVITIES),
        CellButton(OnBandColour, 1, 8, TXT_ACTIVITY_BACKGROUND_COLOR),
        CellButton(OnKeyColour, 4, 3, TXT_CHANGE_KEY_COLOR),
        CellButton(OnManageStorePrompt, 2, 0, TXT_STORE_CATEGORY_PROMPT),
        CellButton(OnMoveEarlier, 4, 4, TXT_ARROW_LEFT, TXT_CHANGE_POSITION),
        CellButton(OnMoveLater, 4, 5, TXT_ARROW_RIGHT),
        CellButton(OnModifyItems, 1, 3, TXT_MODIFY_ITEM_WITHIN_ACTIVITY),
        CellButton(OnManageDelete, 2, 3, TXT_DELETE_ACTIVITY),
        CellTwoButtons(OnManageHideShow, 2, 6, TXT_ACTIVITY_798, TXT_HIDE, TXT_SHOW),
        CellButton(OnManagePrevious, 1, 0, TXT_PREVIOUS_ITEMS),
        CellButton(OnMore, 1, 1, TXT_MORE_ITEMS),
        CellTwoButtons(OnManagePicturePrediction, 3, 6, TXT_PICTURE_PREDICTION, TXT_OFF, TXT_ON),
        CellButton(OnManageOk, 4, 8, TXT_OK),
        CellButton(OnManageCancel, 4, 7, TXT_CANCEL),
        CellButton(OnCopyActivities, 3, 3, TXT_COPY_ACTIVITIES),
        CellButton(OnManageShuffle, 3, 0, TXT_SHUFFLE_ACTIVITIES),
    };
    if (global_settings.SimpleMode) {
        // Simple mode keeps only these five buttons. They are copied into a separate array first,
        // since a vector must not be assigned from a range of its own elements.
        const MenuItem kept[] = {items[MA_HIDE_SHOW], items[MA_PREVIOUS], items[MA_MORE], items[MA_OK],
                                 items[MA_CANCEL]};
        items.assign(std::begin(kept), std::end(kept));
    }
    // The cells are added after the simple-mode cut, so both modes have them. Each carries its
    // column as key number, which OnModifyCell turns back into an order position.
    for (int key = 0; key < KeysPerRow(); ++key) {
        int x = 0, y = 0;
        GetActivityCellPosition(key, &x, &y);
        items.push_back(
            MenuItem{OnModifyCell, -1, 1, uint8_t(key), uint8_t(int(status.Locations)), -1, 0, x, y, 0, 0});
    }
    return items;
}

// Brings the rest of the program in line after activities were added, removed or changed. The
// current activity is checked first, because the row drawn afterwards depends on it.
void AfterActivitiesChanged() {
    CheckCurrentActivity();
    act_row_drawn = 0;
    if (bIsCommMode()) DrawActivityRow();
}

}  // namespace

// Asks for everything it needs before it stores anything, so cancelling the name leaves the
// database untouched. Cancelling the icon does not stop the creation.
void CreateNewActivity() {
    if (!bLayoutHasActivityRow()) {
        ErrorBeep(0);
        return;
    }
    if (NumberOfActivities() >= MAX_ACTIVITIES) {
        ErrorBeep(0);
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_ONLY_4000_ACTIVITIES_ARE]);
        return;
    }
    if (!bEditAllowed() || !CheckFreeMemory()) return;
    char name[ACT_NAME_LEN + 1] = "";
    if (!AskActivityName(TXT[TXT_SPELL_NAME_FOR_NEW_ACTIVITY], name, -1)) return;
    IconIndexRecord icon{};
    // Without a chosen icon the activity is created with an empty icon name.
    if (!ChooseIcon(-1, &icon, nullptr, 0, TXT[TXT_CHOOSE_AN_ICON_FOR], TXT[TXT_IF_NO_ICON_DESIRED]))
        icon.name[0] = '\0';
    // The number is taken only now, after the prompts. It can still fail although the count was
    // below the limit above, and that gets the same message.
    const int activity = AllocateActivityNumber();
    if (activity < 0) {
        ErrorBeep(0);
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_ONLY_4000_ACTIVITIES_ARE]);
        return;
    }
    // The new activity is shown (type 1), has picture prediction on (flag 0), is white and goes to
    // order position 0, the front of the row. Its frame is added afterwards, as the header has to
    // exist first.
    if (CreateActivityHeader(icon.name, name, "", 1, 0, activity, plat::WHITE, 0) != DB_OK) {
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS]);
        return;
    }
    AddActivityFrame(activity, 0, 1, -1);
    RebuildActivityTable();
    OpenActivityEditor(activity, 0, 0);
    AfterActivitiesChanged();
}

void ShowModifyActivityMenu(int activity) {
    if (!bEditAllowed()) {
        ErrorBeep(0);
        return;
    }
    if (NumberOfActivities() == 0) {
        ErrorBeep(0);
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_NO_ACTIVITIES_DEFINED]);
        return;
    }
    // A negative argument means no particular activity and starts at the first one. So does a
    // number that is not in the order.
    const int position = activity < 0 ? 0 : GetActivityPosition(activity);
    modify.page = 0;
    SelectActivityAt(position < 0 ? 0 : position);
    // The menu header only points into this vector, so it has to stay alive and unchanged until
    // RunMenu returns.
    const std::vector<MenuItem> items = ModifyItems();
    const MenuHeader menu{MENU_ID_MODIFY_ACTIVITY, items.data()};
    RunMenu(&menu, int(items.size()), TXT[TXT_CHOOSE_ACTIVITY_THEN_MODIFY], 1, 1, 0);
    // Runs after OK and Cancel alike, as several buttons store their changes at once and the
    // hide/show key alters the table directly.
    RebuildActivityTable();
    AfterActivitiesChanged();
}

namespace {

// One activity held in memory while the user area changes. Its records and the list of its
// recordings are gathered in the source area, because the activity functions read whichever area
// is loaded.
struct SActivityCopy {
    // The number in the source area. It is still needed after the copy has received another
    // number, to build the keys under which the old recordings are found.
    int number = 0;
    std::string name;
    std::vector<SNumberedRecord> records;
    std::vector<std::pair<int, int>> recorded;  // the frames and keys that speak a recording
};

// The frames and keys of an activity of the current area that speak a recording.
std::vector<std::pair<int, int>> RecordedKeys(int activity) {
    std::vector<std::pair<int, int>> keys;
    for (int frame = 0; frame < NumberOfFrames(activity); ++frame)
        for (int key = 0; key < KeysPerRow(); ++key)
            if (bActivityKeyHasRecording(activity, frame, key)) keys.emplace_back(frame, key);
    return keys;
}

// The recordings of a copied activity go from the area they were made in to the current one.
void CopyActivityRecordings(const SActivityCopy& copy, int fromArea, int number) {
    for (const auto& [frame, key] : copy.recorded) {
        char from[4];
        char to[4];
        // Both keys name the same frame and key and differ only in the activity number. They are
        // four raw bytes and not text, so the length is passed along with them.
        ActivityKeyBytes(copy.number, frame, key, from);
        ActivityKeyBytes(number, frame, key, to);
        CopyRecordingFromArea(from, to, 4, 'A', fromArea);
    }
}

// Entry i of the result is the name at order position i, and callers turn a chosen index straight
// back into a position. name starts empty for each position, so a name from the previous round
// cannot be carried over.
std::vector<std::string> ActivityNamesInOrder() {
    std::vector<std::string> names;
    for (int position = 0; position < NumberOfActivities(); ++position) {
        char name[ACT_NAME_LEN + 1] = "";
        GetActivityNameAtPosition(position, name);
        names.emplace_back(name);
    }
    return names;
}

}  // namespace

void ExcludeActivitiesFromTutor() {
    const std::vector<std::string> names = ActivityNamesInOrder();
    if (names.empty()) {
        ErrorBeep(0);
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_NO_ACTIVITIES_DEFINED]);  // "No activities defined!"
        return;
    }
    std::vector<int> activities;
    std::vector<char> marked;
    // names, activities and marked run in step, one entry per order position. That lets the ticks
    // coming back from the list be matched to activity numbers.
    for (size_t position = 0; position < names.size(); ++position) {
        activities.push_back(GetActivityAtPosition(int(position)));
        marked.push_back(char(IsMaskMarkSet(activities.back(), ACTIVITY_MARK_KIND)));
    }
    std::vector<char> ticked;
    if (!SelectNamesFromList(TXT[TXT_SELECT_ACTIVITIES_TO_EXCLUDE], names, &ticked, &marked)) return;
    // Both the old marks and the new ticks are passed, so the update can tell which activities
    // changed. A cancelled list returns before this and leaves the marks as they were.
    UpdateMaskMarks(activities, ACTIVITY_MARK_KIND, marked, ticked);
}

namespace {

// The activities to copy (order positions): all of them, or those ticked; empty when cancelled.
std::vector<int> ChooseActivitiesToCopy(int bAll) {
    const std::vector<std::string> names = ActivityNamesInOrder();
    if (names.empty()) {
        ErrorBeep(0);
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_NO_ACTIVITIES_DEFINED]);  // "No activities defined!"
        return {};
    }
    // Everything starts ticked, so copying all needs no list and falls through to the loop below.
    std::vector<char> ticked(names.size(), 1);
    if (!bAll && !SelectNamesFromList(TXT[TXT_SELECT_ACTIVITY_S_TO_COPY], names, &ticked))
        return {};  // "Select activity(s) to copy..."
    std::vector<int> positions;
    for (size_t i = 0; i < names.size(); ++i)
        if (ticked[i]) positions.push_back(int(i));
    return positions;
}

// Where a copy goes in the current area: its order position, or -1 when it is skipped. A same-named
// activity is replaced (after asking, unless bAll) and the copy takes its place.
int PlaceForCopy(const SActivityCopy& copy, int bAll) {
    const int existing = FindActivityByName(copy.name.c_str());
    // A position equal to the count means the end of the order, so a copy with a new name is
    // appended.
    if (existing < 0) return NumberOfActivities();
    if (!bAll) {
        char question[MAX_MSGBOX_LEN + 1];
        std::snprintf(question, sizeof question, TXT[TXT_ALREADY_EXISTS_REPLACE_IT],
                      copy.name.c_str());  // "%s already exists..."
        if (DeviceMessageBox(MSGBOX_YES_NO, question) != MSGBOX_YES) return -1;
    }
    // The position has to be read before the deletion takes the activity out of the order.
    // Inserting the copy there puts it exactly where the old one was: removed from position 3,
    // inserted at 3.
    const int position = GetActivityPosition(existing);
    DeleteActivity(existing);
    return position < 0 ? NumberOfActivities() : position;
}

// Stores the copies in the current area, with their recordings, flowed into its rows when they are of
// another length; false when it stopped at the limit or a full database.
bool StoreActivityCopies(const std::vector<SActivityCopy>& copies, int bAll, int fromArea, int fromPerRow) {
    for (const SActivityCopy& copy : copies) {
        if (NumberOfActivities() >= MAX_ACTIVITIES) {
            ErrorBeep(0);
            DeviceMessageBox(MSGBOX_OK,
                             TXT[TXT_ONLY_4000_ACTIVITIES_ARE]);  // "Only 4000 Activities are permitted!"
            return false;
        }
        const int position = PlaceForCopy(copy, bAll);
        if (position < 0) continue;
        // The copy keeps its number when that is free here, which can be so because PlaceForCopy
        // has just deleted its holder. Otherwise it gets a new one.
        const int number = bIsActivityNumberFree(copy.number) ? copy.number : AllocateActivityNumber();
        if (number < 0 || WriteNumberedRecords(ACT_AREA, number, copy.records) != DB_OK) {
            DeviceMessageBox(
                MSGBOX_OK,
                TXT[TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS]);  // "Not enough memory to store this item"
            return false;
        }
        // The order entry is made only after the records were written, so a failed write leaves no
        // entry pointing at an incomplete activity.
        InsertActivityInOrder(number, position);
        CopyActivityRecordings(copy, fromArea, number);
        // Reflowing comes last. It finds the activity by its position, which needs the order
        // entry, and it may replace the activity by one with a new number, after which number
        // would no longer be valid.
        if (KeysPerRow() != fromPerRow) ReflowActivityAt(position, fromPerRow, KeysPerRow());
    }
    return true;
}

}  // namespace

// Copies activities of the current area into another one and returns to where it began. Returns 1
// only when all copies were stored and the first area was loaded again; a refusal, a cancelled
// question or choosing the current area gives 0.
int CopyActivitiesToArea(int bAll) {
    if (!bEditAllowed()) return ErrorBeep(0) * 0;
    const int previous = global_settings.Area;
    const int target =
        ChooseUserArea(TXT[TXT_SELECT_AREA_TO_COPY_ACTIVITIES]);  // "Select Area to Copy Activities to."
    if (target <= 0) return 0;
    if (target == previous) return ErrorBeep(0) * 0;
    // Every user area takes copies: no area of this program is kept for demonstration only.
    const std::vector<int> positions = ChooseActivitiesToCopy(bAll);
    if (positions.empty()) return 0;
    char from[AREA_NAME_LEN + 1];
    char to[AREA_NAME_LEN + 1];
    GetAreaName(previous, from);
    GetAreaName(target, to);
    char question[MAX_MSGBOX_LEN + 1];
    std::snprintf(question, sizeof question,
                  TXT[bAll ? TXT_COPY_ALL_ACTIVITIES_FROM : TXT_COPY_SELECTED_ACTIVITIES_FROM], from, to);
    if (DeviceMessageBox(MSGBOX_YES_NO, question) != MSGBOX_YES) return 0;
    std::vector<SActivityCopy> copies;
    // Everything is read into memory while the source area is still loaded. After LoadUserArea the
    // same calls would read the target area.
    for (const int position : positions) {
        const int number = GetActivityAtPosition(position);
        char name[ACT_NAME_LEN + 1] = "";
        GetActivityNameAtPosition(position, name);
        copies.push_back(
            {number, name, ReadNumberedRecords(ACT_AREA, number, {ACT_HEADER_KIND}), RecordedKeys(number)});
    }
    // The row length belongs to the loaded area, so the source's value is saved before the switch.
    // StoreActivityCopies compares it with the target's to decide whether the copies must be
    // reflowed.
    const int per_row = KeysPerRow();
    if (!LoadUserArea(target, 0, 1)) return 0;
    // The result is kept instead of returning on failure, so that the table is rebuilt and the
    // former area is loaded again even when storing stopped halfway.
    const bool stored = StoreActivityCopies(copies, bAll, previous, per_row);
    RebuildActivityTable();
    // Leaving the target saves it; the area that was current comes back.
    const int saved = LoadUserArea(previous, 0, 1);
    return stored && saved ? 1 : 0;
}

// ---- Reorganising activities ----

namespace {

// One place of a frame as the reorganising sees it.
struct SPlace {
    // True for any stored key, including one whose message is empty. An empty place and a key
    // without a message are therefore different things here.
    bool present = false;
    bool more = false;
    bool locked = false;
    std::string message;
};

// Reads one place into an owned copy. A negative length means that nothing is stored there, 0 a
// key with an empty message. The returned buffer belongs to this function and is released on every
// path once the text has been copied.
SPlace ReadPlace(int activity, int frame, int key) {
    SPlace place;
    char* message = nullptr;
    uint8_t pred[2] = {};
    const int length =
        ReadActivityKey(activity, frame, key, &message, nullptr, nullptr, nullptr, nullptr, nullptr, pred);
    place.present = length >= 0;
    if (length > 0 && message) place.message.assign(message, size_t(length));
    if (message) FreeBuffer(&message);
    place.more = place.present && bIsMoreItemsText(place.message);
    place.locked = place.present && (pred[1] & PRED_KEEP_PLACE);
    return place;
}

// Returns the lowest MORE key of the frame within the row, or -1 without one.
int FindMoreKey(int activity, int frame, int perRow) {
    for (int key = 0; key < perRow; ++key)
        if (ReadPlace(activity, frame, key).more) return key;
    return -1;
}

// Searches from the right and counts MORE keys like any others, so comparing the result with
// FindMoreKey tells whether MORE is the frame's last key.
int LastStoredKey(int activity, int frame, int perRow) {
    for (int key = perRow - 1; key >= 0; --key)
        if (ReadPlace(activity, frame, key).present) return key;
    return -1;
}

// The first empty place that is not under a tool key of the row.
int FirstEmptyKey(int activity, int frame, int perRow) {
    for (int key = 0; key < perRow; ++key)
        if (!bIsActTool(key) && !ReadPlace(activity, frame, key).present) return key;
    return -1;
}

// Only the whole message is compared. Two keys with different icons or labels but the same message
// count as the same here.
bool bFrameHasMessage(int activity, int frame, int perRow, const std::string& message) {
    for (int key = 0; key < perRow; ++key) {
        const SPlace place = ReadPlace(activity, frame, key);
        if (place.present && place.message == message) return true;
    }
    return false;
}

// Only a MORE key is stored in the frame.
bool bOnlyMoreKey(int activity, int frame) {
    int more = 0;
    // Looks at every place a frame can have, not just those of the present row, so a key stored
    // beyond the row's end keeps its frame from being dropped. An empty frame has no MORE key and
    // gives false as well.
    for (int key = 0; key < MAX_KEYS_PER_FRAME; ++key) {
        const SPlace place = ReadPlace(activity, frame, key);
        if (place.present && !place.more) return false;
        more += place.more ? 1 : 0;
    }
    return more == 1;
}

// Moves a key within its frame; the keys between shift one place towards where it was (gaps kept).
// The first place from key on, going by step, that is not under a tool key; -1 when none in 0..perRow-1.
int OpenPlaceFrom(int key, int step, int perRow) {
    for (; key >= 0 && key < perRow; key += step)
        if (!bIsActTool(key)) return key;
    return -1;
}

// Moves a key within its frame; the keys between shift one place towards where it was (gaps kept, the
// places under tool keys passed over).
void MoveKeyWithinFrame(int activity, int frame, int from, int to, int perRow) {
    // Works by swapping with the next open place until to is reached. With A, B, C, M in places 0
    // to 3, moving M from 3 to 0 gives M, A, B, C. to must itself be an open place: one under a
    // tool key would be passed over and the key would end up at the edge of the row.
    const int step = to > from ? 1 : -1;
    for (int key = from; key != to;) {
        const int next = OpenPlaceFrom(key + step, step, perRow);
        if (next < 0) return;
        SwapActivityKeys(activity, frame, key, frame, next);
        key = next;
    }
}

void MoveActivityKeyTo(int activity, int fromFrame, int fromKey, int toFrame, int toKey) {
    CopyActivityKey(activity, activity, fromFrame, toFrame, fromKey, toKey);
    ClearActivityKey(activity, fromFrame, fromKey);
}

// The keys of later frames go into the first gap of the earliest frame that has one, unless their message
// is there already.
void PullKeysForward(int activity, int bKeepLocked, int perRow) {
    // The count can be read once, because this function only moves keys and leaves emptied frames
    // in place. DropTrailingMoreFrames removes frames later.
    const int frames = NumberOfFrames(activity);
    for (int frame = 1; frame < frames; ++frame) {
        for (int key = 0; key < perRow; ++key) {
            const SPlace place = ReadPlace(activity, frame, key);
            // MORE keys stay since each belongs to its own frame, and locked keys stay when the
            // caller asks for that.
            if (!place.present || place.more || (bKeepLocked && place.locked)) continue;
            for (int target = 0; target < frame; ++target) {
                const int gap = FirstEmptyKey(activity, target, perRow);
                if (gap < 0) continue;
                if (!bFrameHasMessage(activity, target, perRow, place.message))
                    MoveActivityKeyTo(activity, frame, key, target, gap);
                // The search ends at the first frame with a gap, whether the key was moved or not.
                // If its message is already there, the key stays where it is and later frames are
                // not tried.
                break;
            }
        }
    }
}

void DropTrailingMoreFrames(int activity) {
    // Works from the end and stops at the first frame with another key or with nothing in it, so
    // no frame in the middle is removed. Frame 0 is never dropped.
    for (int frame = NumberOfFrames(activity) - 1; frame > 0 && bOnlyMoreKey(activity, frame); --frame)
        RemoveActivityFrame(activity, frame);
}

// Reorganises an activity under its own number: first MORE is placed and gaps are closed in each
// frame, then keys move to earlier frames, then frames left with only MORE are dropped. Each step
// relies on the one before it.
void ShuffleInPlace(int activity, int moveMore, int bFill, int bKeepLocked, int perRow) {
    const int frames = NumberOfFrames(activity);
    for (int frame = 0; frame < frames; ++frame) {
        int more = FindMoreKey(activity, frame, perRow);
        // An activity of one frame keeps its MORE key where it is for now, because the end of this
        // function removes it.
        if (more >= 0 && frames > 1) {
            int target = more;
            if (moveMore == MORE_LEFT) target = OpenPlaceFrom(0, 1, perRow);
            // Even with MORE_STAYS, a MORE key that is the last in its frame goes to the right
            // end. On a row of 10 without tool keys, MORE in place 7 with nothing after it moves
            // to place 9.
            if (moveMore == MORE_RIGHT ||
                (moveMore == MORE_STAYS && more == LastStoredKey(activity, frame, perRow)))
                target = OpenPlaceFrom(perRow - 1, -1, perRow);
            if (target >= 0 && target != more) {
                MoveKeyWithinFrame(activity, frame, more, target, perRow);
                more = target;
            }
        }
        const int gap = bFill ? FirstEmptyKey(activity, frame, perRow) : -1;
        // MORE has its final place by now, and that place is passed along so that closing the gaps
        // takes account of it.
        if (gap >= 0) CompactFrameKeys(activity, frame, gap, bKeepLocked, perRow, more);
    }
    if (FindMoreKey(activity, 0, perRow) >= 0) PullKeysForward(activity, bKeepLocked, perRow);
    DropTrailingMoreFrames(activity);
    // With a single frame there are no more items to turn to, so the MORE key is cleared. The
    // place it leaves is closed up only when filling was asked for.
    if (NumberOfFrames(activity) != 1) return;
    const int more = FindMoreKey(activity, 0, perRow);
    if (more < 0) return;
    ClearActivityKey(activity, 0, more);
    if (bFill) CompactFrameKeys(activity, 0, more, bKeepLocked, perRow);
}

void CopyTutorMark(int from, int to) {
    // The key holds the activity number in two bytes, the low six bits first: number 200 becomes 8
    // (200 & 63) and 3 (200 >> 6). The third byte tells this kind of record from others.
    const char mark_from[3] = {char(from & 0x3F), char(from >> 6), char(ACT_MASK_MARK)};
    const char mark_to[3] = {char(to & 0x3F), char(to >> 6), char(ACT_MASK_MARK)};
    char* data = nullptr;
    const int length = FetchDbRecord(ACT_AREA, mark_from, 3, &data, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr);
    // A length of 0 is still a record, and it is copied too. Only a negative length means that the
    // activity has no mark.
    if (length >= 0)
        StoreDbRecord(ACT_AREA, mark_to, 3, data, length, nullptr, nullptr, 0, plat::WHITE, nullptr, nullptr,
                      0);
    if (data) FreeBuffer(&data);
}

// Re-flows an activity into a new one with fewer keys per row; the new number, -1 when nothing changed.
int ReflowActivity(int activity, int oldPerRow, int newPerRow) {
    // Builds a new activity and deletes the old one only after everything was copied, so a failure
    // before that returns -1 with the old activity still stored. All keys but MORE are collected
    // in reading order and dealt out again over the shorter rows.
    SActivityHeader h;
    if (!ReadActivityHeader(activity, &h.type, &h.flag, &h.numFrames, h.icon, h.name, h.prompt, &h.colour))
        return -1;
    std::vector<std::pair<int, int>> keys;  // frame, key of every stored key but the MORE keys
    int more = -1;                          // the MORE key of frame 0
    for (int frame = 0; frame < h.numFrames; ++frame) {
        for (int key = 0; key < oldPerRow; ++key) {
            const SPlace place = ReadPlace(activity, frame, key);
            if (place.more && frame == 0 && more < 0) more = key;
            if (place.present && !place.more) keys.emplace_back(frame, key);
        }
    }
    std::vector<int> places;  // the places of a new frame for keys: not the MORE key's, not under a tool key
    // The last column is kept for MORE in every new frame, even when the activity has no MORE key.
    for (int key = 0; key < newPerRow - 1; ++key)
        if (!bIsActTool(key)) places.push_back(key);
    // At least 1, so that the divisions below are valid when every place lies under a tool key.
    // The copy loop then does nothing because places is empty.
    const size_t per_frame = std::max<size_t>(places.size(), 1);
    // Rounds up: going to 8 keys per row without tool keys leaves 7 places per frame, so 20 keys
    // need (20 + 6) / 7 = 3 frames. An activity without keys still gets one frame.
    int frames = std::max(1, int((keys.size() + per_frame - 1) / per_frame));
    if (frames > MAX_FRAMES) {
        char text[MAX_MSGBOX_LEN + 1];
        std::snprintf(text, sizeof text, TXT[TXT_NOT_ENOUGH_SPACE_TO],
                      h.name);  // "Not enough space to copy all keys ..."
        DeviceMessageBox(MSGBOX_OK, text);
        // After the message the reflow goes on with as many keys as fit; those at the end of the
        // list are not copied into the new activity.
        frames = MAX_FRAMES;
        keys.resize(size_t(MAX_FRAMES) * per_frame);
    }
    const int number = AllocateActivityNumber();
    // The new activity is inserted at the old one's position, so it takes over that place in the
    // order once the old one is deleted.
    const int position = GetActivityPosition(activity);
    if (number < 0 ||
        CreateActivityHeader(h.icon, h.name, h.prompt, h.type, h.flag, number, h.colour, position) != DB_OK ||
        WriteActivityHeader(number, h.type, h.flag, frames, h.icon, h.name, h.prompt, h.colour) != DB_OK) {
        DeviceMessageBox(MSGBOX_OK,
                         TXT[TXT_NOT_ENOUGH_MEMORY_TO_STORE_THIS]);  // "Not enough memory to store this item"
        return -1;
    }
    // Key i goes to frame i / per_frame and to that frame's place i % per_frame. With 7 places,
    // key 9 lands in frame 1 on the third place.
    for (size_t i = 0; i < keys.size() && !places.empty(); ++i)
        CopyActivityKey(activity, number, keys[i].first, int(i / per_frame), keys[i].second,
                        places[i % per_frame]);
    // Each new frame gets a copy of frame 0's MORE key in its last column. MORE keys of the later
    // old frames are not used, and without one in frame 0 none is made.
    for (int frame = 0; more >= 0 && frame < frames; ++frame)
        CopyActivityKey(activity, number, 0, frame, more, newPerRow - 1);
    CopyTutorMark(activity, number);
    // Noted before the deletion, which may itself affect the current activity. The current number
    // then moves on to the replacement.
    const bool current = status.CrntActivity == activity;
    DeleteActivity(activity);
    if (current) status.CrntActivity.SetClamped(number);
    DropTrailingMoreFrames(number);
    return number;
}

}  // namespace

bool bIsMoreItemsText(const std::string& message) {
    // GetNextItem leaves its result in the shared fn_code, so the caller's item state is saved
    // here and put back on return.
    CItemStateSaver saver;
    // A copy is walked, because GetNextItem takes a pointer to changeable text and the message is
    // const.
    std::string text = message;
    int span_end = 0;  // inside a marker's span: what closes it
    int more_items = 0;
    for (char* p = text.data(); *p;) {
        p = GetNextItem(p);
        const int code = fn_code;
        // Items inside a span belong to its marker and are ignored until the matching close, so a
        // marked MORE key is still recognised.
        if (span_end) {
            if (bClosesSpan(span_end, code)) span_end = 0;
            continue;
        }
        span_end = SpanEndOf(code);
        if (span_end) continue;
        // Outside spans the text may hold MORE once and nothing else: any other item, or a second
        // MORE, ends the test. An empty text has no MORE and gives false too.
        if (code != FN_MORE_ITEMS || ++more_items > 1) return false;
    }
    return more_items == 1;
}

// Callers must go on with the returned number. A shorter row builds a new activity, or returns -1
// on failure, and ignores the MORE, fill and lock options; otherwise the activity is changed in
// place and keeps its number.
int ShuffleActivity(int activity, int moveMore, int bFill, int bKeepLocked, int count, int perRow) {
    if (perRow < count) return ReflowActivity(activity, count, perRow);
    ShuffleInPlace(activity, moveMore, bFill, bKeepLocked, perRow);
    return activity;
}

void ReflowActivityAt(int position, int oldPerRow, int newPerRow) {
    const int activity = GetActivityAtPosition(position);
    if (activity < 0) return;
    const int more = FindMoreKey(activity, 0, oldPerRow);
    const int last = LastStoredKey(activity, 0, oldPerRow);
    // MORE counts as standing at the end when it is in the last column or is the last stored key.
    // It is then sent to the right end of the new row: going from 8 to 10 keys, MORE moves from
    // place 7 to 9.
    const bool more_at_end = more >= 0 && (more == oldPerRow - 1 || more == last);
    // A single frame that fits the new row as it is stays untouched. This includes an empty one,
    // where last is -1.
    if (last < newPerRow && NumberOfFrames(activity) <= 1 && !more_at_end) return;
    ShuffleActivity(activity, more_at_end ? MORE_RIGHT : MORE_STAYS, oldPerRow < newPerRow, 1, oldPerRow,
                    newPerRow);
}

void ReflowAllActivities(int oldPerRow, int newPerRow) {
    // Goes by position and not by number, since a reflowed activity gets a new number but keeps
    // its place in the order.
    for (int position = 0; position < NumberOfActivities(); ++position)
        ReflowActivityAt(position, oldPerRow, newPerRow);
    RebuildActivityTable();
    CheckCurrentActivity();
    act_row_drawn = 0;
}

// ---- The "Shuffle Activities" screen ----

namespace {

struct SShuffleOptions {
    int move_more = MORE_STAYS;
    int fill = 0;
    int keep_locked = 1;
    int which = 0;  // 0 cancelled, 1 all, 2 selected
};
// The options keep their values between visits to the screen; only which is reset each time.
SShuffleOptions shuffle;

void OnMoveMoreOption(int action, int key) {
    if (action == MENU_SELECT) shuffle.move_more = (shuffle.move_more + 1) % 3;
    // Adding 2 modulo 3 is one step back without going negative: 0 becomes 2. The value also
    // indexes names, so the MORE_ constants have to run in the order no, left, right.
    if (action == MENU_SELECT_LEFT) shuffle.move_more = (shuffle.move_more + 2) % 3;
    static const int names[] = {TXT_NO, TXT_LEFT_827, TXT_RIGHT_828};
    DrawKeyValue(key, TXT[names[shuffle.move_more]]);
}

void OnFillOption(int action, int key) {
    if (action != MENU_DRAW) shuffle.fill = action == MENU_SELECT;
    DrawKeyValue(key, TXT[shuffle.fill ? TXT_YES : TXT_NO]);
}

void OnKeepLockedOption(int action, int key) {
    if (action != MENU_DRAW) shuffle.keep_locked = action == MENU_SELECT;
    DrawKeyValue(key, TXT[shuffle.keep_locked ? TXT_YES : TXT_NO]);
}

// Each button gets its own instance of the handler, with its answer as the template argument, so
// the key number need not be examined.
template <int Which>
void OnShuffleWhich(int action, int) {
    if (action == MENU_DRAW) return;
    shuffle.which = Which;
    in_menu = 0;
}

const MenuItem shuffle_rows[] = {
    {OnMoveMoreOption, TXT_MOVE_MORE_ITEMS_KEY, 2, 0x00, SM_MENU_KEY, TXT_ARROW_LEFT, TXT_ARROW_RIGHT, 0, 0,
     0, 0},  // "Move MORE ITEMS Key"
    {OnFillOption, TXT_FILL_IN_EMPTY_KEYS, 2, 0x10, SM_MENU_KEY, TXT_NO, TXT_YES, 0, 0, 0,
     0},  // "Fill In Empty Keys"
    {OnKeepLockedOption, TXT_LOCKED_KEYS_STAY_LOCKED, 2, 0x20, SM_MENU_KEY, TXT_NO, TXT_YES, 0, 0, 0,
     0},  // "Locked Keys Stay Locked"
    {OnShuffleWhich<1>, -1, 1, 0x03, SM_MENU_KEY, TXT_SHUFFLE_ALL_ACTIVITIES, 0, 0, 0, 0,
     0},  // "Shuffle All Activities"
    {OnShuffleWhich<2>, -1, 1, 0x13, SM_MENU_KEY, TXT_SHUFFLE_SELECTED_ACTIVITIES, 0, 0, 0, 0,
     0},  // "Shuffle Selected Activities"
    {OnShuffleWhich<0>, -1, 1, 0x47, SM_MENU_KEY, TXT_CANCEL, 0, 0, 0, 0, 0},
};

}  // namespace

void ShuffleActivitiesMenu() {
    if (!bEditAllowed() || !CheckFreeMemory()) return;
    // Reset first, so that leaving the menu without pressing one of its buttons counts as
    // cancelled.
    shuffle.which = 0;
    const MenuHeader menu{MENU_ID_SHUFFLE, shuffle_rows};
    RunMenu(&menu, int(std::size(shuffle_rows)), TXT[TXT_SHUFFLE_ACTIVITIES], 0, 1,
            0);  // "Shuffle Activities"
    if (shuffle.which == 0) return;
    const std::vector<std::string> names = ActivityNamesInOrder();
    std::vector<char> ticked(names.size(), 1);
    if (shuffle.which == 2 && !SelectNamesFromList(TXT[TXT_SELECT_ACTIVITY_S_TO_SHUFFLE], names, &ticked))
        return;
    std::vector<int> chosen;  // numbers, taken before re-flowing renumbers any
    for (size_t position = 0; position < names.size(); ++position)
        if (ticked[position]) chosen.push_back(GetActivityAtPosition(int(position)));
    // Both row lengths are the same here, so ShuffleActivity works in place and its return value
    // can be ignored.
    for (const int activity : chosen)
        ShuffleActivity(activity, shuffle.move_more, shuffle.fill, shuffle.keep_locked, KeysPerRow(),
                        KeysPerRow());
    RebuildActivityTable();
    CheckCurrentActivity();
    act_row_drawn = 0;
}

// Returns the activity's number, not its index in the list; -1 covers both an empty area and a
// cancelled choice.
int ChooseActivityMenu(const char* title) {
    const int count = NumberOfActivities();
    if (count == 0) {
        ErrorBeep(0);
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_NO_ACTIVITIES_DEFINED]);  // "No activities defined!"
        return -1;
    }
    const int chosen = ChooseNameFromList(title, ActivityNamesInOrder());
    return chosen < 0 ? -1 : GetActivityAtPosition(chosen);
}

namespace {

// SET-ACTIVITY's parameter: the activity's name as the text argument.
int ChooseActivityParameter(int code, std::string* item) {
    const int activity =
        ChooseActivityMenu(TXT[TXT_CHOOSE_THE_ACTIVITY_TO]);  // "Choose the activity to insert"
    if (activity < 0) return 0;
    char name[ACT_NAME_LEN + 1] = "";
    GetActivityNameAtPosition(GetActivityPosition(activity), name);
    *item = TextArgumentItem(code, name);
    return 1;
}

// Does nothing but report 1 when bExecute is 0, so the code can be passed over without opening a
// screen.
int RunCreateActivity(int, int bExecute) {
    if (bExecute) CreateNewActivity();
    return 1;
}

int RunModifyActivity(int, int bExecute) {
    if (bExecute) ShowModifyActivityMenu(-1);
    return 1;
}

}  // namespace

// Connects the function codes to this screen. SET-ACTIVITY gets only a parameter chooser here,
// which supplies the activity name when the function is inserted.
void RegisterManageActivityFunctions() {
    RegisterFunctionHandler(FN_CREATE_ACTIVITY, RunCreateActivity);
    RegisterFunctionHandler(FN_MODIFY_ACTIVITY, RunModifyActivity);
    RegisterParameterChooser(FN_SET_ACTIVITY, ChooseActivityParameter);
}

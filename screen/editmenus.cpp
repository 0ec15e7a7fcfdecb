// EDIT MENU, FIND AND REPLACE MENU, NOTEBOOK MENU, the notebook list and DEBUGGING MENU.
#include "screen/editmenus.h"
#include "runtime/globals.h"
#include "screen/menu_ids.h"
#include "screen/page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/paging.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "platform/paths.h"
#include "runtime/function.h"
#include "runtime/randomkeys.h"
#include "runtime/sysmsg.h"
#include "runtime/typedchar.h"
#include "runtime/uimode.h"
#include "screen/Editor.h"
#include "screen/colorpicker.h"
#include "screen/editcmds.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/notebook.h"
#include "screen/overlay.h"
#include "screen/prompt.h"
#include "screen/store.h"

namespace {

// Both the rows made by BuildListRows and the drawing in OnNameListCell use this value, so a name
// is drawn with the same cell kind that its row declares.
constexpr int WIDE_CELL = 8;

// ---- EDIT MENU ----

int chosen_code = 0;

// Only records the choice and ends the menu; ShowEditMenu runs the function afterwards. The low
// four bits of the key are the index into CODES, so key 0x12 gives column 2, FN_PASTE_BLOCK. A
// column past the table closes the menu with nothing chosen.
void OnEditAction(int action, int key) {
    if (action != MENU_SELECT) return;
    static constexpr int CODES[] = {FN_CUT_BLOCK, FN_COPY_BLOCK, FN_PASTE_BLOCK, FN_UNDO,
                                    FN_FIND_AND_REPLACE};
    const int column = key & 0x0F;
    if (column < int(std::size(CODES))) chosen_code = CODES[column];
    in_menu = 0;
}

// The keys 0x10 to 0x14 must stay in the order of CODES in OnEditAction, because the handler finds
// the function from the key's column and not from the row's text.
const MenuItem edit_rows[] = {
    {OnEditAction, -1, 1, 0x10, BUTTON, TXT_CUT_TEXT, 0, 0, 0, 0, 0},
    {OnEditAction, -1, 1, 0x11, BUTTON, TXT_COPY_TEXT, 0, 0, 0, 0, 0},
    {OnEditAction, -1, 1, 0x12, BUTTON, TXT_PASTE_TEXT, 0, 0, 0, 0, 0},
    {OnEditAction, -1, 1, 0x13, BUTTON, TXT_UNDO_TEXT, 0, 0, 0, 0, 0},
    {OnEditAction, -1, 1, 0x14, BUTTON, TXT_FIND_AND_REPLACE, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {CancelMenuChanges, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
};
const MenuHeader edit_menu{MENU_ID_EDIT, edit_rows};

// After a menu that left the editor hidden: the workspace takes the focus of a notebook editor without a
// notebook, and the focused editor is shown again (the menu hid the one focused then; a focus change
// inside the menu moved that hide count along).
void ShowFocusedEditor() {
    if (crntedit == notebook && !bNotebookOpen()) {
        status.WhichEdit.SetClamped(0);
        FocusEditor(0);
    }
    crntedit->Show();
}

// ---- FIND AND REPLACE MENU ----

enum class EFindAction { NONE, FIND, REPLACE, REPLACE_ALL };
// Set by OnFindAction and read by FindAndReplace once the menu has closed. NONE means that the
// menu was left by OK or Cancel, so no search follows.
EFindAction find_action = EFindAction::NONE;

void ShowOption(int key, int option, const char* off, const char* on) {
    DrawKeyValue(key, (GetSearchOptions() & option) ? on : off);
}

// MENU_SELECT sets the option bit and MENU_SELECT_LEFT clears it; any other action changes nothing
// and only draws the current value. The other bits are kept: with match case and confirm set (1 +
// 4 = 5), clearing confirm leaves 1.
void SetOption(int action, int key, int option, const char* off, const char* on) {
    if (action == MENU_SELECT_LEFT) SetSearchOptions(GetSearchOptions() & ~option);
    if (action == MENU_SELECT) SetSearchOptions(GetSearchOptions() | option);
    ShowOption(key, option, off, on);
}

// Direction is stored as a single bit, so "forward" is the off state and "backward" the on state.
void OnDirection(int action, int key) {
    SetOption(action, key, SEARCH_BACKWARD, TXT[TXT_FORWARD], TXT[TXT_BACKWARD]);
}
void OnMatchCase(int action, int key) {
    SetOption(action, key, SEARCH_MATCH_CASE, TXT[TXT_NO], TXT[TXT_YES]);
}
void OnConfirm(int action, int key) {
    SetOption(action, key, SEARCH_CONFIRM, TXT[TXT_NO], TXT[TXT_YES]);
}
// Every key other than 0x15 and 0x25 counts as Replace All, so a new row that uses this handler
// needs its own case here. The search waits until the menu has closed, because it needs the editor
// visible.
void OnFindAction(int action, int key) {
    if (action != MENU_SELECT) return;
    find_action = key == 0x15   ? EFindAction::FIND
                  : key == 0x25 ? EFindAction::REPLACE
                                : EFindAction::REPLACE_ALL;
    in_menu = 0;
}

const MenuItem find_rows[] = {
    {OnDirection, TXT_FIND_DIRECTION, 2, 0x10, SM_MENU_KEY, TXT_FORWARD, TXT_BACKWARD, 0, 0, 0, 0},
    {OnMatchCase, TXT_MATCH_CASE, 2, 0x20, SM_MENU_KEY, TXT_NO, TXT_YES, 0, 0, 0, 0},
    {OnConfirm, TXT_CONFIRM_REPLACE, 2, 0x30, SM_MENU_KEY, TXT_NO, TXT_YES, 0, 0, 0, 0},
    {OnFindAction, -1, 1, 0x15, BUTTON, TXT_FIND, 0, 0, 0, 0, 0},
    {OnFindAction, -1, 1, 0x25, BUTTON, TXT_REPLACE_602, 0, 0, 0, 0, 0},
    {OnFindAction, -1, 1, 0x35, BUTTON, TXT_REPLACE_ALL, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {CancelMenuChanges, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
};
const MenuHeader find_menu{MENU_ID_FIND_REPLACE, find_rows};

// The last texts accepted at the prompts, offered again the next time. They are kept apart from
// the texts given to SetSearchTexts, which change only when all the prompts have been answered.
std::string previous_search;
std::string previous_replacement;

// Asks the texts: the search text starts from the selection, else from the previous one.
bool AskSearchTexts(CEditor& editor, bool replacing) {
    char buffer[MAX_SEARCH_TEXT + 1];
    int start = 0;
    int length = 0;
    std::string initial = previous_search;
    // A selection takes precedence over the previous search text. It is cut to MAX_SEARCH_TEXT
    // characters so that it fits the buffer with its terminator: a selection of 300 characters
    // starts the prompt with the first 254.
    if (editor.GetSelection(&start, &length) && length > 0)
        initial.assign(editor.GetText() + start, size_t(std::min(length, MAX_SEARCH_TEXT)));
    std::snprintf(buffer, sizeof buffer, "%s", initial.c_str());
    // An empty text is treated like a cancelled prompt: nothing is stored and the caller does no
    // search.
    if (!PromptForText(MAX_SEARCH_TEXT, buffer, &length, FN_PROMPT_OK, TXT[TXT_SPELL_TEXT_TO_FIND]) ||
        length == 0)
        return false;
    // Stored before the replacement is asked, so a cancel at the second prompt still keeps the new
    // search text for the next use.
    previous_search.assign(buffer, size_t(length));
    if (replacing) {
        std::snprintf(buffer, sizeof buffer, "%s", previous_replacement.c_str());
        // An empty replacement also counts as a cancel, and then SetSearchTexts is not reached.
        if (!PromptForText(MAX_SEARCH_TEXT, buffer, &length, FN_PROMPT_OK,
                           TXT[TXT_SPELL_REPLACEMENT_TEXT_THEN]) ||
            length == 0)
            return false;
        previous_replacement.assign(buffer, size_t(length));
    }
    // For a plain find the replacement passed on is the one from the last replace, or empty when
    // there has been none.
    SetSearchTexts(previous_search, previous_replacement);
    return true;
}

// ---- Notebook list ----

std::vector<std::string> list_names;
// Index in list_names of the first name on the shown page. Together with list_names and
// list_choice it is the state shared by the list's handlers; ChooseNotebook resets all three
// before the menu runs.
int list_first = 0;
// Index of the selected name, or -1 while nothing is chosen. ChooseNotebook reads -1 after the
// menu as a cancel.
int list_choice = -1;
// Four full rows of three names plus two in the fifth. A 15th name would get key 0x46, which is
// the page-up key.
constexpr int NAMES_PER_PAGE = 14;
// The last row holds two names; the page rows and the cancel row take its last three keys.
constexpr uint8_t LIST_PAGE_UP_KEY = 0x46;
constexpr uint8_t LIST_PAGE_DOWN_KEY = 0x47;
constexpr uint8_t LIST_CANCEL_KEY = 0x48;

// Inverse of the key layout in BuildListRows: the high four bits are the row, and each name is
// three columns wide. On a page starting at 14, key 0x23 is row 2, column 3, so 14 + 2 * 3 + 1 =
// 21.
int NameIndexOfKey(int key) {
    return list_first + ((key >> 4) & 0x0F) * 3 + (key & 0x0F) / 3;
}

// The rows are built once for the fullest page, so a short last page still has cells without a
// name. With 20 names the second page starts at 14 and its cells from the seventh on give index 20
// or more; the check leaves them undrawn and ignores a press on them.
void OnNameListCell(int action, int key) {
    const int index = NameIndexOfKey(key);
    if (index >= int(list_names.size())) return;
    if (action == MENU_DRAW) DrawKeyText(key, WIDE_CELL, list_names[size_t(index)].c_str(), 1, 0, 0);
    if (action != MENU_SELECT) return;
    list_choice = index;
    in_menu = 0;
}

// Moves by one page and wraps at both ends: up from the first page goes to the last, and down from
// the last goes to the first. Only list_first changes; the rows stay the same and NameIndexOfKey
// turns their keys into the names of the new page.
void OnListPage(int action, int key) {
    if (action != MENU_SELECT) return;
    const int count = int(list_names.size());
    const int last_first = LastPageStart(count, NAMES_PER_PAGE);
    if (key == LIST_PAGE_UP_KEY)
        list_first = list_first == 0 ? last_first : list_first - NAMES_PER_PAGE;
    else
        list_first = list_first >= last_first ? 0 : list_first + NAMES_PER_PAGE;
    RefreshMenuScreen();
}

void OnNameListCancel(int action, int) {
    if (action == MENU_SELECT) in_menu = 0;
}

// Makes one cell for each name, up to a page, then the paging keys only when the names don't fit
// on one page, then Cancel. Name i gets row i / 3 and column (i % 3) * 3, so the 14th name (i =
// 13) has key 0x43. NameIndexOfKey must be changed along with this layout.
std::vector<MenuItem> BuildListRows(int count) {
    std::vector<MenuItem> rows;
    for (int i = 0; i < std::min(count, NAMES_PER_PAGE); ++i)
        rows.push_back(
            {OnNameListCell, -1, 1, uint8_t((i / 3) << 4 | (i % 3) * 3), WIDE_CELL, 0, 0, 0, 0, 0, 0});
    if (count > NAMES_PER_PAGE) {
        rows.push_back({OnListPage, -1, 1, LIST_PAGE_UP_KEY, BUTTON, TXT_ARROW_UP, 0, 0, 0, 0, 0});
        rows.push_back({OnListPage, -1, 1, LIST_PAGE_DOWN_KEY, BUTTON, TXT_ARROW_DOWN, 0, 0, 0, 0, 0});
    }
    rows.push_back({OnNameListCancel, -1, 1, LIST_CANCEL_KEY, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0});
    return rows;
}

// ---- NOTEBOOK MENU ----

// The menu's title with the open notebook's name (or that none is open) on its second line.
const char* NotebookTitle() {
    char line[MAX_MENU_MSG];
    if (bNotebookOpen())
        std::snprintf(line, sizeof line, TXT[TXT_IS_OPEN], static_cast<const char*>(status.CrntNotebook));
    else
        std::snprintf(line, sizeof line, "%s", TXT[TXT_NO_NOTEBOOK_OPEN_395]);
    return JoinMessageLines(TXT[TXT_NOTEBOOK_MENU], line);
}

void ShowNotebookPrompt() {
    ShowPrompt(NotebookTitle());
}

// Beeps and shows the message until it is answered. It returns nothing, which lets the void
// handlers write "return Refuse(...)" to report and leave in one step.
void Refuse(int textId) {
    ErrorBeep(0);
    DeviceMessageBox(MSGBOX_OK, TXT[textId]);
}

// The current notebook is closed before anything is asked, so a later refusal or cancel doesn't
// bring it back. The limit is checked before the name prompt to spare the user from spelling a
// name that can't be used.
void NewNotebook() {
    CloseNotebook();
    if (ListNotebooks(nullptr, -1) >= MAX_NOTEBOOKS) return Refuse(TXT_THE_MAXIMUM_NUMBER_OF);
    std::string name;
    if (!SpellFileName(&name, MAX_NOTEBOOK_NAME, TXT_SPELL_NAME_FOR_NOTEBOOK)) return;
    int replace = 0;
    if (!BuildNotebookPath(name.c_str(), -1).empty() && ListNotebooks(nullptr, -1) > 0) {
        std::vector<std::string> names;
        ListNotebooks(&names, -1);
        // The replace flag is set only after the user has agreed to overwrite a notebook of the
        // same name; any other answer ends without creating one.
        if (std::find(names.begin(), names.end(), name) != names.end()) {
            if (DeviceMessageBox(MSGBOX_YES_NO, TXT[TXT_THIS_NOTEBOOK_ALREADY_EXISTS]) != MSGBOX_YES) return;
            replace = 1;
        }
    }
    CreateNotebook(name.c_str(), replace);
}

void OpenChosenNotebook() {
    CloseNotebook();
    std::string name;
    if (ChooseNotebook(&name, TXT_SELECT_THE_NOTEBOOK_TO) && !LoadNotebook(name.c_str(), 0)) ErrorBeep(0);
}

// The lock is checked before the name is asked. The prompt starts with the old name and comes back
// after each failed rename; it ends on cancel, on success, or when the name is left unchanged,
// which counts as done and doesn't touch the notebook.
void RenameChosenNotebook() {
    std::string from;
    if (!ChooseNotebook(&from, TXT_SELECT_THE_NOTEBOOK_TO_RENAME)) return;
    if (bIsNotebookLocked(from.c_str())) return Refuse(TXT_NOTEBOOK_IS_LOCKED);
    std::string to = from;
    while (SpellFileName(&to, MAX_NOTEBOOK_NAME, TXT_SPELL_NAME_FOR_NOTEBOOK)) {
        if (to == from || RenameNotebook(from.c_str(), to.c_str())) return;
        Refuse(TXT_THAT_NOTEBOOK_ALREADY_EXISTS);
    }
}

// A locked notebook is refused before the question is put, and only an explicit yes deletes. The
// name goes into the question through the format text, cut to the length of a message box.
void DeleteChosenNotebook() {
    std::string name;
    if (!ChooseNotebook(&name, TXT_SELECT_THE_NOTEBOOK_TO_DELETE)) return;
    if (bIsNotebookLocked(name.c_str())) return Refuse(TXT_NOTEBOOK_IS_LOCKED);
    char question[MAX_MSGBOX_LEN + 1];
    std::snprintf(question, sizeof question, TXT[TXT_ARE_YOU_SURE_YOU_WANT_TO_DELETE_389], name.c_str());
    if (DeviceMessageBox(MSGBOX_YES_NO, question) == MSGBOX_YES) DeleteNotebook(name.c_str());
}

// Asks the name of the copy until it is free in the target area or the user agrees to replace it; 0 on
// cancel.
int AskCopyName(const std::string& from, int area, std::string* to, int* replace) {
    const bool same_area = area == global_settings.Area;
    // In another area the original name is tried first without a prompt. Copying "Plan" there
    // returns at once if no "Plan" exists; if one does and the user declines to replace it, the
    // next round asks for a name. In the same area the original name is taken by the source
    // itself, so the prompt comes first.
    bool ask = same_area;
    for (;;) {
        if (ask && !SpellFileName(to, MAX_NOTEBOOK_NAME, TXT_USE_THIS_NOTEBOOK_NAME)) return 0;
        ask = true;
        // A copy onto its own source is refused outright, without an offer to replace it. The
        // comparison ignores case, so "PLAN" is refused as a copy of "Plan" too.
        if (same_area && StrCmpNoCase(to->c_str(), from.c_str()) == 0) {
            Refuse(TXT_THAT_NOTEBOOK_ALREADY_EXISTS);
            continue;
        }
        if (!plat::FileExists(BuildNotebookPath(to->c_str(), area))) return 1;
        if (DeviceMessageBox(MSGBOX_YES_NO, TXT[TXT_THIS_NOTEBOOK_ALREADY_EXISTS]) == MSGBOX_YES) {
            *replace = 1;
            return 1;
        }
    }
}

// The source is chosen first, then the target area, where 0 means cancelled. The notebook limit is
// counted in the target area and not in the current one, and the check comes before the name is
// settled.
void CopyChosenNotebook() {
    std::string from;
    if (!ChooseNotebook(&from, TXT_SELECT_THE_NOTEBOOK_TO_COPY)) return;
    const int area = ChooseUserArea(TXT[TXT_SELECT_AREA_TO_COPY]);
    if (area == 0) return;
    // Comes before the copy so that unsaved edits of the open notebook can reach its file first.
    SaveNotebook(1);
    if (ListNotebooks(nullptr, area) >= MAX_NOTEBOOKS) return Refuse(TXT_THE_MAXIMUM_NUMBER_OF);
    std::string to = from;
    int replace = 0;
    if (!AskCopyName(from, area, &to, &replace)) return;
    if (!CopyNotebook(from.c_str(), area, to.c_str(), replace)) ErrorBeep(0);
}

// "Save Notebook": the user is told that the open notebook is saved (a write that fails reports itself).
void SaveOpenNotebookAndSaySo() {
    if (!bNotebookOpen()) return Refuse(TXT_NO_NOTEBOOK_OPEN);
    // The message appears only when the save reported success and no unsaved change is left, so
    // the user isn't told of a save that didn't happen.
    if (!SaveNotebook(1) || bNotebookChanged()) return;
    const std::string saved = std::string(static_cast<const char*>(status.CrntNotebook)) + " is saved.";
    DeviceMessageBox(MSGBOX_OK, saved.c_str());
}

// The cases match the keys in notebook_rows, so a row moved to another key must be moved here too.
// The prompt and the screen are refreshed after every selection, cancelled ones included, since an
// action may have opened, closed or renamed a notebook and its dialogs may have covered the menu.
void OnNotebookAction(int action, int key) {
    if (action != MENU_SELECT) return;
    switch (key) {
        case 0x10:
            NewNotebook();
            break;
        case 0x11:
            OpenChosenNotebook();
            break;
        case 0x12:
            // A zero result from CloseNotebook is reported as no notebook being open.
            if (!CloseNotebook()) Refuse(TXT_NO_NOTEBOOK_OPEN);
            break;
        case 0x13:
            RenameChosenNotebook();
            break;
        case 0x14:
            DeleteChosenNotebook();
            break;
        case 0x20:
            SaveOpenNotebookAndSaySo();
            break;
        case 0x21:
            PrintNotebook();
            break;
        case 0x22:
            // The limit is checked here, before the import starts, as NewNotebook does for a new
            // notebook.
            if (ListNotebooks(nullptr, -1) >= MAX_NOTEBOOKS)
                Refuse(TXT_THE_MAXIMUM_NUMBER_OF);
            else
                ImportNotebookFromDisk();
            break;
        case 0x23: {
            std::string name;
            if (ChooseNotebook(&name, TXT_SELECT_THE_NOTEBOOK_TO_TRANSFER))
                ExportNotebookToDisk(name.c_str());
            break;
        }
        case 0x35:
            CopyChosenNotebook();
            break;
    }
    ShowNotebookPrompt();
    RefreshMenuScreen();
}

// MENU_SELECT locks and MENU_SELECT_LEFT unlocks. Without an open notebook both only beep. The
// value is then drawn from notebook_locked and not from the key pressed, so the key shows the
// actual state even after a refusal.
void OnLockNotebook(int action, int key) {
    if (action == MENU_SELECT || action == MENU_SELECT_LEFT) {
        if (!bNotebookOpen())
            ErrorBeep(0);
        else
            SetNotebookLocked(action == MENU_SELECT);
    }
    DrawKeyValue(key, TXT[notebook_locked ? TXT_LOCKED : TXT_UNLOCKED]);
}

void OnNoteColorItem(int action, int) {
    if (action != MENU_SELECT) return;
    // The picker works on local copies holding the low 24 bits of each colour; 0x01FF8000 is
    // passed as 0xFF8000. The settings are written only when it returns nonzero, so a cancel
    // leaves both as they were.
    int background = status.NoteBgColor & 0xFFFFFF, text = status.NoteFgColor & 0xFFFFFF;
    if (PickTextColors(TEXT_PREVIEW_NOTEBOOK, &background, &text)) {
        status.NoteBgColor.SetClamped(background);
        status.NoteFgColor.SetClamped(text);
    }
    // Done after a cancel as well, because the picker has been on the screen in either case.
    RedrawMenu(1);
}

const MenuItem notebook_rows[] = {
    {OnNotebookAction, -1, 1, 0x10, BUTTON, TXT_NEW_NOTEBOOK, 0, 0, 0, 0, 0},
    {OnNotebookAction, -1, 1, 0x11, BUTTON, TXT_OPEN_NOTEBOOK, 0, 0, 0, 0, 0},
    {OnNotebookAction, -1, 1, 0x12, BUTTON, TXT_CLOSE_NOTEBOOK, 0, 0, 0, 0, 0},
    {OnNotebookAction, -1, 1, 0x13, BUTTON, TXT_RENAME_NOTEBOOK, 0, 0, 0, 0, 0},
    {OnNotebookAction, -1, 1, 0x14, BUTTON, TXT_DELETE_NOTEBOOK, 0, 0, 0, 0, 0},
    {OnNotebookAction, -1, 1, 0x20, BUTTON, TXT_SAVE_NOTEBOOK, 0, 0, 0, 0, 0},
    {OnNotebookAction, -1, 1, 0x21, BUTTON, TXT_PRINT_NOTEBOOK, 0, 0, 0, 0, 0},
    {OnNotebookAction, -1, 1, 0x22, BUTTON, TXT_LOAD_NOTEBOOK_FROM_DISK, 0, 0, 0, 0, 0},
    {OnNotebookAction, -1, 1, 0x23, BUTTON, TXT_SAVE_NOTEBOOK_TO_DISK, 0, 0, 0, 0, 0},
    {OnLockNotebook, TXT_LOCK_NOTEBOOK, 2, 0x30, SM_MENU_KEY, TXT_UNLOCKED, TXT_LOCKED, 0, 0, 0, 0},
    {OnNoteColorItem, -1, 1, 0x34, BUTTON, TXT_NOTEBOOK_TEXT_COLOR, 0, 0, 0, 0, 0},
    {OnNotebookAction, -1, 1, 0x35, BUTTON, TXT_COPY_NOTEBOOK, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {CancelMenuChanges, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
};
const MenuHeader notebook_menu{MENU_ID_NOTEBOOK, notebook_rows};
// Stops the build when a row is added or removed without this count being changed as well.
static_assert(std::size(notebook_rows) == 14);

// ---- DEBUGGING MENU ----

constexpr const char* ACCESS_CODE = "vorn";

// Reads up to ten characters as a decimal number; the eleventh byte is for the terminator. The
// value is left untouched on cancel or empty input. Parsing stops at the first character that
// doesn't fit, so "12ab" gives 12 and "ab" gives 0.
bool AskNumber(int promptId, long* value) {
    char buffer[11] = {};
    int length = 0;
    if (!PromptForText(10, buffer, &length, FN_PROMPT_OK, TXT[promptId]) || length == 0) return false;
    *value = std::strtol(buffer, nullptr, 10);
    return true;
}

// Starting the test switches reporting off if it is on and ends the menu, so it returns without
// drawing the key. MENU_SELECT_LEFT clears test_mode, and the key then shows whether the random
// test is the mode in force.
void OnRandomKeysTest(int action, int key) {
    if (action == MENU_SELECT) {
        StartRandomKeysTest();
        if (reporting_on) ToggleReporting();
        in_menu = 0;
        return;
    }
    if (action == MENU_SELECT_LEFT) test_mode = 0;
    DrawKeyOnOff(key, test_mode == RANDOM_KEYS_TEST);
}

void OnRandomKeysSeed(int action, int key) {
    long value = 0;
    // The prompt opens only on MENU_SELECT; for other actions the && stops before AskNumber and
    // the key is just drawn. The seed keeps the low 16 bits of the number: 70000 becomes 70000 -
    // 65536 = 4464.
    if (action == MENU_SELECT && AskNumber(TXT_ENTER_NEW_SEED_THEN, &value))
        random_keys_seed = uint16_t(value);
    DrawKeyNumber(key, random_keys_seed);
}

void OnRandomKeysLimit(int action, int key) {
    long value = 0;
    if (action == MENU_SELECT && AskNumber(TXT_ENTER_NEW_LIMIT_THEN, &value))
        random_keys_limit = int(std::max(0L, value));
    DrawKeyNumber(key, random_keys_limit);
}

void OnShowHiddenPages(int action, int key) {
    if (action == MENU_SELECT) show_hidden_pages = 1;
    if (action == MENU_SELECT_LEFT) show_hidden_pages = 0;
    DrawKeyOnOff(key, show_hidden_pages);
}

// The comparison is exact, case included. A cancelled prompt or a text that doesn't match returns
// without a message and leaves the menu open.
void OnExitWithAccessCode(int action, int) {
    if (action != MENU_SELECT) return;
    char buffer[20] = {};
    int length = 0;
    if (!PromptForText(19, buffer, &length, FN_PROMPT_OK, "Password?")) return;
    if (std::strcmp(buffer, ACCESS_CODE) != 0) return;
    in_menu = 0;
    RequestShutDown(1, 1);
}

const MenuItem debugging_rows[] = {
    {OnRandomKeysTest, TXT_RANDOM_KEYS_TEST, 2, 0x10, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnRandomKeysSeed, TXT_RANDOM_KEYS_SEED, 1, 0x20, SM_MENU_KEY, TXT_RANDOM_KEYS_SEED, 0, 0, 0, 0, 0},
    {OnRandomKeysLimit, TXT_RANDOM_KEYS_LIMIT, 1, 0x30, SM_MENU_KEY, TXT_RANDOM_KEYS_LIMIT, 0, 0, 0, 0, 0},
    {OnShowHiddenPages, -1, 2, 0x14, SM_MENU_KEY, TXT_OFF, TXT_ON, 0, 0, 0, 0},
    {OnExitWithAccessCode, -1, 1, 0x24, BUTTON, TXT_EXIT, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {CancelMenuChanges, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
};
const MenuHeader debugging_menu{MENU_ID_DEBUGGING, debugging_rows};

}  // namespace

// Runs the menu first and the chosen function after it, so the function works on the editor and
// not inside the menu's loop. ExecuteFunction takes the code from fn_code, which must therefore be
// set just before the call.
int ShowEditMenu() {
    chosen_code = 0;
    RunMenuById(&edit_menu, int(std::size(edit_rows)), TXT_EDIT_MENU, 0, 1, 1);
    if (chosen_code) {
        fn_code = uint8_t(chosen_code);
        ExecuteFunction(1);
    }
    ShowFocusedEditor();
    if (!in_menu) RedrawUiMode();  // the menu covered the keys
    return 1;
}

int FindAndReplace() {
    find_action = EFindAction::NONE;
    RunMenuById(&find_menu, int(std::size(find_rows)), TXT_FIND_AND_REPLACE_MENU, 0, 1, 1);
    // The matches are shown as they are found.
    ShowFocusedEditor();
    // Taken only after ShowFocusedEditor, which may move the focus to the workspace; a reference
    // taken earlier could be to the wrong editor.
    CEditor& editor = *crntedit;
    int result = 0;
    // The replacement is asked only for the two replacing actions. If the texts are cancelled the
    // result stays 0.
    if (find_action != EFindAction::NONE && AskSearchTexts(editor, find_action != EFindAction::FIND)) {
        if (find_action == EFindAction::FIND) result = FindText(editor);
        if (find_action == EFindAction::REPLACE) result = ReplaceText(editor);
        // ReplaceAll returns a count, or -1 when refused; both -1 and 0 become 0 here, and any
        // positive count becomes 1.
        if (find_action == EFindAction::REPLACE_ALL) result = ReplaceAll(editor) > 0 ? 1 : 0;
    }
    return result;
}

// The menu covers the key area, and its items may show the text-entry prompt: when it closes the keys of
// the current page or mode are drawn again.
int ShowNotebookMenu() {
    // The title is passed as text, not as a message number like the other menus, because it
    // contains the name of the open notebook.
    RunMenu(&notebook_menu, int(std::size(notebook_rows)), NotebookTitle(), 0, 1, 1);
    ShowFocusedEditor();
    if (!in_menu) RedrawUiMode();
    return 1;
}

// Runs the name list as a menu of its own and returns 1 with the chosen name, or 0 when there are
// no notebooks or the list was cancelled; in those cases *name is unchanged. The list state is
// shared, so one list must finish before another is started.
int ChooseNotebook(std::string* name, int titleId) {
    list_names.clear();
    if (ListNotebooks(&list_names, -1) == 0) {
        ErrorBeep(0);
        DeviceMessageBox(MSGBOX_OK, TXT[TXT_NO_NOTEBOOKS_AVAILABLE]);
        return 0;
    }
    list_first = 0;
    list_choice = -1;
    // The header points into this vector, so it must live, and keep its size, until the menu has
    // returned.
    const std::vector<MenuItem> rows = BuildListRows(int(list_names.size()));
    const MenuHeader list_menu{MENU_ID_NAME_LIST, rows.data()};
    RunMenuById(&list_menu, int(rows.size()), titleId, 0, 1, 1);
    if (list_choice < 0) return 0;
    *name = list_names[size_t(list_choice)];
    return 1;
}

// Asks until the name is valid or the prompt is cancelled or left empty; only a valid name is
// written to *name. Each round starts again from the caller's name, so a rejected entry isn't
// offered for correction. The length is capped at MAX_NOTEBOOK_NAME whatever the caller asks,
// because the buffer holds no more.
int SpellFileName(std::string* name, int maximum, int promptId) {
    char buffer[MAX_NOTEBOOK_NAME + 1];
    for (;;) {
        std::snprintf(buffer, sizeof buffer, "%s", name->c_str());
        int length = 0;
        if (!PromptForText(std::min(maximum, MAX_NOTEBOOK_NAME), buffer, &length, FN_PROMPT_OK,
                           TXT[promptId]) ||
            length == 0)
            return 0;
        buffer[length] = 0;
        if (bIsValidNotebookName(buffer)) {
            *name = buffer;
            return 1;
        }
        // Finds the character to name in the message by testing each one as a name by itself. If
        // every character passes alone and only the whole name is refused, the loop reaches the
        // terminator and a blank is shown instead.
        const char* bad = buffer;
        while (*bad && bIsValidNotebookName(std::string(1, *bad).c_str()))
            ++bad;
        char message[MAX_MSGBOX_LEN + 1];
        std::snprintf(
            message, sizeof message,
            "%c is not a valid character.\nValid characters are %s, digits, and letters of the alphabet.",
            *bad ? *bad : ' ', NOTEBOOK_NAME_CHARACTERS);
        DeviceMessageBox(MSGBOX_OK, message);
    }
}

int ShowDebuggingMenu() {
    RunMenuById(&debugging_menu, int(std::size(debugging_rows)), TXT_DEBUGGING_MENU, 0, 1, 1);
    ShowFocusedEditor();
    return 1;
}

namespace {

int RunEditMenu(int, int) {
    return ShowEditMenu();
}

int RunFindAndReplace(int, int) {
    return FindAndReplace();
}

int RunNotebookMenu(int, int) {
    return ShowNotebookMenu();
}

// OPEN-NOTEBOOK's and SPEAK-NOTEBOOK's parameter: the notebook's name as the text argument.
int ChooseNotebookParameter(int code, std::string* item) {
    std::string name;
    if (!ChooseNotebook(
            &name, code == FN_OPEN_NOTEBOOK ? TXT_SELECT_THE_NOTEBOOK_TO : TXT_SELECT_THE_NOTEBOOK_TO_SPEAK))
        return 0;
    *item = TextArgumentItem(code, name.c_str());
    return 1;
}

}  // namespace

// Connects the three menus to their function codes through wrappers that drop the two handler
// arguments. The two notebook functions get only a parameter chooser here, not a handler.
void RegisterEditMenuFunctions() {
    RegisterFunctionHandler(FN_EDIT_MENU, RunEditMenu);
    RegisterFunctionHandler(FN_FIND_AND_REPLACE, RunFindAndReplace);
    RegisterFunctionHandler(FN_NOTEBOOK_MENU, RunNotebookMenu);
    RegisterParameterChooser(FN_OPEN_NOTEBOOK, ChooseNotebookParameter);
    RegisterParameterChooser(FN_SPEAK_NOTEBOOK, ChooseNotebookParameter);
}

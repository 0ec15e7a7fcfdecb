// The user-area menu.
#include "screen/areamenu.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "runtime/globals.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/manageactivities.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/notebook.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "screen/progress.h"
#include "screen/prompt.h"
#include "screen/store.h"
#include "vocab/datalog.h"
#include "vocab/dbfiles.h"
#include "vocab/orvndl.h"

namespace {

int switched_in_menu = 0;

void ShowMenuTitle() {
    char name[AREA_NAME_LEN + 1];
    GetAreaName(global_settings.Area, name);
    char title[MAX_MENU_MSG];
    const int length =
        std::snprintf(title, sizeof title, TXT[TXT_USER_AREA_MENU_AREA], int(global_settings.Area), name);
    ZEPH_ASSERT(length < int(sizeof title));
    ShowPrompt(title);
}

void LogUserAreaSwitch(int newArea) {
    if (!global_settings.DataLogging) return;
    char from[AREA_NAME_LEN + 1];
    char to[AREA_NAME_LEN + 1];
    GetAreaName(global_settings.Area, from);
    GetAreaName(newArea, to);
    char text[MAX_MENU_MSG];
    std::snprintf(text, sizeof text, TXT[TXT_SWITCH_USER_AREA_FROM], from,
                  to);  // "Switch User Area from %s to %s"
    data_log.AddEvent(text, "CTL");
}

// After a command: the menu's screen and title again.
void RefreshUserAreaMenu() {
    RefreshMenuScreen();
    ShowMenuTitle();
}

void OnSwitch(int action, int) {
    if (action != MENU_SELECT) return;
    const int area =
        ChooseUserArea(TXT[TXT_SELECT_THE_USER_AREA_TO_SWITCH]);  // "Select the User Area to Switch to."
    if (area > 0) {
        LogUserAreaSwitch(area);
        if (LoadUserArea(area, 1, 1)) {
            switched_in_menu = 1;
            SetWindowTitle();
            if (global_settings.SimpleMode) in_menu = 0;
        }
    }
    if (in_menu) RefreshUserAreaMenu();
}

void OnRename(int action, int) {
    if (action != MENU_SELECT) return;
    const int area =
        ChooseUserArea(TXT[TXT_SELECT_THE_USER_AREA_TO_RENAME]);  // "Select the User Area to Rename."
    char name[AREA_NAME_LEN + 1] = "";
    if (area > 0) {
        GetAreaName(area, name);
        int length = 0;  // "Enter Area Name, then select OK"
        if (PromptForText(AREA_NAME_LEN, name, &length, FN_PROMPT_OK, TXT[TXT_ENTER_AREA_NAME_THEN])) {
            SetAreaName(area, name);
            SetWindowTitle();
        }
    }
    RefreshUserAreaMenu();
}

void OnReplace(int action, int) {
    if (action != MENU_SELECT) return;
    const int area =
        ChooseUserArea(TXT[TXT_SELECT_THE_USER_AREA_TO_REPLACE]);  // "Select the user area to replace"
    std::string reference;
    int layout = 0;
    if (area > 0 && ChooseVocabularyMap(&reference, &layout, 1)) {
        target_area = area;
        LoadVocabulary(reference.c_str(), layout, 0, 1);
    }
    target_area = 0;
    RefreshUserAreaMenu();
}

void OnAreaCopy(int action, int) {
    if (action != MENU_SELECT) return;
    const int source =
        ChooseUserArea(TXT[TXT_SELECT_THE_USER_AREA_TO_COPY]);  // "Select the User Area to Copy From."
    const int target = source > 0 ? ChooseUserArea(TXT[TXT_SELECT_THE_USER_AREA_TO_COPY_TO])
                                  : 0;  // "Select the User Area to Copy To."
    if (target > 0 && target == source) ErrorBeep(0);
    if (target > 0 && target != source) {
        char name[AREA_NAME_LEN + 1];
        GetAreaName(target, name);
        char question[MAX_MENU_MSG + 1];
        const int length = std::snprintf(question, sizeof question, TXT[TXT_ARE_YOU_SURE_YOU_WANT_TO_ERASE],
                                         name);  // "Are you sure ..."
        ZEPH_ASSERT(length <= MAX_MENU_MSG);
        if (DeviceMessageBox(MSGBOX_YES_NO, question) == MSGBOX_YES) CopyUserAreaOnto(source, target);
    }
    RefreshUserAreaMenu();
}

void OnCopyItems(int action, int key) {
    if (action != MENU_SELECT) return;
    switch (key) {
        case 0x10:
            CopyActivitiesToArea(0);
            break;
        case 0x11:
            CopyActivitiesToArea(1);
            break;
        case 0x12:
            CopyPagesToArea(0);
            break;
        default:
            CopyPagesToArea(1);
            break;
    }
    in_menu = 0;
}

const MenuItem copy_rows[] = {
    {OnCopyItems, -1, 1, 0x10, BUTTON, TXT_COPY_SELECTED_ACTIVITIES, 0, 0, 0, 0,
     0},                                                                         // "Copy Selected Activities"
    {OnCopyItems, -1, 1, 0x11, BUTTON, TXT_COPY_ALL_ACTIVITIES, 0, 0, 0, 0, 0},  // "Copy All Activities"
    {OnCopyItems, -1, 1, 0x12, BUTTON, TXT_COPY_SELECTED_PAGES, 0, 0, 0, 0, 0},  // "Copy Selected Pages"
    {OnCopyItems, -1, 1, 0x13, BUTTON, TXT_COPY_ALL_PAGES, 0, 0, 0, 0, 0},       // "Copy All Pages"
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
};
const MenuHeader copy_menu{MENU_ID_AREA_COPY, copy_rows};

void OnCopyPagesActivities(int action, int) {
    if (action != MENU_SELECT) return;
    RunMenu(&copy_menu, int(std::size(copy_rows)), TXT[TXT_COPY_PAGES_ACTIVITIES], 0, 1,
            1);  // "Copy Pages/Activities"
    RefreshUserAreaMenu();
}

// ---- Keyboards for spelled and stored text ----

struct SKeyboardChoice {
    CIntSetting& qwerty;
    CIntSetting& page;
    int question;     // "Current spell page is\n%s.\nDo you want to change it?"
    int choose_page;  // "Select page for Spelling Keyboard"
};
SKeyboardChoice SpellKeyboard() {
    return {status.QwertySpell, status.SpellPage, TXT_CURRENT_SPELL_PAGE_IS, TXT_SELECT_PAGE_FOR_SPELLING};
}
SKeyboardChoice StoreKeyboard() {
    return {status.StoreQwertySpell, status.StoreSpellPage, TXT_CURRENT_STORE_PAGE_IS,
            TXT_SELECT_PAGE_FOR_STORING};
}

// A user-defined keyboard needs a page record; without one QWERTY is used.
bool bValidKeyboardPage(int page) {
    return page >= 4 && page < MAX_PAGES && !bIsPageFree(page);
}

void SetKeyboardOf(const SKeyboardChoice& choice, bool bQwerty) {
    const bool valid = bValidKeyboardPage(choice.page);
    if (!valid || bQwerty) {
        choice.qwerty.SetClamped(1);
        if (bQwerty) return;
    }
    if (valid && choice.qwerty) {
        choice.qwerty.SetClamped(0);
        return;
    }
    if (valid) {
        char question[MAX_MSGBOX_LEN + 1];
        std::snprintf(question, sizeof question, TXT[choice.question], page_names[int(choice.page)]);
        if (DeviceMessageBox(MSGBOX_YES_NO, question) != MSGBOX_YES) return;
    }
    const int page = ChoosePage(TXT[choice.choose_page], 0);
    if (page <= 0) return;
    choice.page.SetClamped(page);
    choice.qwerty.SetClamped(0);
}

// The keyboard of spelled text and the keyboard of stored text: QWERTY, or a page of the user's.
void SetSpellKeyboard(bool bQwerty) {
    SetKeyboardOf(SpellKeyboard(), bQwerty);
}
void SetStoreKeyboard(bool bQwerty) {
    SetKeyboardOf(StoreKeyboard(), bQwerty);
}

void OnKeyboard(const SKeyboardChoice& choice, void (*setKeyboard)(bool), int action, int key) {
    if (action == MENU_SELECT_LEFT || action == MENU_SELECT) {
        setKeyboard(action == MENU_SELECT);
        RefreshUserAreaMenu();
        return;
    }
    DrawKeyValue(key, TXT[choice.qwerty ? TXT_QWERTY : TXT_USER_DEFINED]);
}
void OnSpellKeyboard(int action, int key) {
    OnKeyboard(SpellKeyboard(), SetSpellKeyboard, action, key);
}
void OnStoreKeyboard(int action, int key) {
    OnKeyboard(StoreKeyboard(), SetStoreKeyboard, action, key);
}

// ---- Templates ----

// "Current ... template is\n%s.\nDo you want to change it?" when one is set; true to go on choosing.
bool AskToChangeTemplate(int questionId, const char* current) {
    if (!current) return true;
    char question[MAX_MSGBOX_LEN + 1];
    std::snprintf(question, sizeof question, TXT[questionId], current);
    return DeviceMessageBox(MSGBOX_YES_NO, question) == MSGBOX_YES;
}

void SetActivityTemplate() {
    char name[ACT_NAME_LEN + 1] = "";
    const bool set = NumberOfFrames(status.ActTemplate) > 0;
    if (set) GetActivityNameAtPosition(GetActivityPosition(status.ActTemplate), name);
    if (!AskToChangeTemplate(TXT_CURRENT_ACTIVITY_TEMPLATE_IS, set ? name : nullptr)) return;
    const int activity =
        ChooseActivityMenu(TXT[TXT_SELECT_THE_ACTIVITY_TO_USE]);  // "Select the activity to use as template"
    if (activity >= 0) status.ActTemplate.SetClamped(activity);
}

void SetPageTemplate() {
    const bool set = status.PageTemplate > 0 && !bIsPageFree(status.PageTemplate);
    if (!AskToChangeTemplate(TXT_CURRENT_PAGE_TEMPLATE_IS,
                             set ? page_names[int(status.PageTemplate)] : nullptr))
        return;
    const int page = ChoosePage(TXT[TXT_SELECT_THE_PAGE_TO_USE], 0);  // "Select the page to use as template"
    if (page > 0) status.PageTemplate.SetClamped(page);
}

// ---- Submenus of two commands ----

using Command = void (*)();
struct STwoCommandMenu {
    int title;  // text ids
    int labels[2];
    Command commands[2];
};
const STwoCommandMenu* open_submenu = nullptr;

void OnSubmenuCommand(int action, int key) {
    if (action != MENU_SELECT) return;
    open_submenu->commands[key & 1]();
    RefreshMenuScreen();
}

void RunTwoCommandMenu(const STwoCommandMenu& submenu) {
    const MenuItem rows[] = {
        {OnSubmenuCommand, -1, 1, 0x10, BUTTON, submenu.labels[0], 0, 0, 0, 0, 0},
        {OnSubmenuCommand, -1, 1, 0x11, BUTTON, submenu.labels[1], 0, 0, 0, 0, 0},
        {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
        {CloseMenu, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    };
    const MenuHeader menu{MENU_ID_AREA_COMMANDS, rows};
    open_submenu = &submenu;
    RunMenu(&menu, int(std::size(rows)), TXT[submenu.title], 0, 1, 1);
    RefreshUserAreaMenu();
}

const STwoCommandMenu template_menu{
    TXT_TEMPLATES,
    {TXT_SET_ACTIVITY_TEMPLATE, TXT_SET_PAGE_TEMPLATE},
    {SetActivityTemplate, SetPageTemplate}};  // "Templates": "Set Activity/Page Template"
const STwoCommandMenu expand_menu{
    TXT_EXPAND_USER_AREA_OR,
    {TXT_EXPAND_USER_AREA,
     TXT_EXPAND_A_PAGE},  // "Expand User Area or Page": "Expand User Area", "Expand a Page"
    {[] { ExpandUserArea(); }, [] { ExpandChosenPage(); }}};

void OnTemplates(int action, int) {
    if (action == MENU_SELECT) RunTwoCommandMenu(template_menu);
}

void OnExpand(int action, int) {
    if (action == MENU_SELECT) RunTwoCommandMenu(expand_menu);
}

// ---- Many sequences at once ----

void OnAreaChangeIcon(int action, int) {
    if (action != MENU_SELECT) return;
    ChangeIconOccurrences();
    RefreshUserAreaMenu();
}

void OnCopySequences(int action, int) {
    if (action != MENU_SELECT) return;
    CopySequences();
    RefreshUserAreaMenu();
}

void OnEraseSequences(int action, int) {
    if (action != MENU_SELECT) return;
    EraseSequences();
    RefreshUserAreaMenu();
}

const MenuItem user_area_rows[] = {
    {OnSwitch, -1, 1, 0x10, BUTTON, TXT_SWITCH_USER_AREA, 0, 0, 0, 0, 0},    // "Switch User Area"
    {OnRename, -1, 1, 0x11, BUTTON, TXT_RENAME_USER_AREA, 0, 0, 0, 0, 0},    // "Rename User Area"
    {OnReplace, -1, 1, 0x12, BUTTON, TXT_REPLACE_USER_AREA, 0, 0, 0, 0, 0},  // "Replace User Area"
    {OnSpellKeyboard, TXT_SPELLING_KEYBOARD, 2, 0x20, SM_MENU_KEY, TXT_USER_DEFINED, TXT_QWERTY, 0, 0, 0,
     0},  // "Spelling Keyboard"
    {OnStoreKeyboard, TXT_STORING_KEYBOARD, 2, 0x30, SM_MENU_KEY, TXT_USER_DEFINED, TXT_QWERTY, 0, 0, 0,
     0},  // "Storing Keyboard"
    {OnCopyPagesActivities, -1, 1, 0x15, BUTTON, TXT_COPY_PAGES_ACTIVITIES, 0, 0, 0, 0,
     0},  // "Copy Pages/Activities"
    {OnAreaChangeIcon, -1, 1, 0x28, BUTTON, TXT_CHANGE_ALL_OCCURRENCES_OF, 0, 0, 0, 0,
     0},                                                                      // "Change all Occurrences..."
    {OnTemplates, -1, 1, 0x16, BUTTON, TXT_TEMPLATES, 0, 0, 0, 0, 0},         // "Templates"
    {OnExpand, -1, 1, 0x14, BUTTON, TXT_EXPAND_USER_AREA_OR, 0, 0, 0, 0, 0},  // "Expand User Area or Page"
    {OnAreaCopy, -1, 1, 0x13, BUTTON, TXT_COPY_A_USER_AREA, 0, 0, 0, 0, 0},   // "Copy a User Area"
    {OnCopySequences, -1, 1, 0x18, BUTTON, TXT_COPY_ALL_SEQUENCES_BEGINNING, 0, 0, 0, 0,
     0},  // "Copy All Sequences..."
    {OnEraseSequences, -1, 1, 0x17, BUTTON, TXT_ERASE_ALL_SEQUENCES_BEGINNING, 0, 0, 0, 0,
     0},  // "Erase All Sequences..."
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
};
const MenuHeader user_area_menu{MENU_ID_USER_AREA, user_area_rows};

const MenuItem simple_rows[] = {
    {OnSwitch, -1, 1, 0x10, BUTTON, TXT_SWITCH_USER_AREA, 0, 0, 0, 0, 0},  // "Switch User Area"
    {CloseMenu, -1, 1, 0x48, BUTTON, TXT_OK, 0, 0, 0, 0, 0},
    {CloseMenu, -1, 1, 0x47, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
};
const MenuHeader simple_menu{MENU_ID_USER_AREA_SIMPLE, simple_rows};

// The files a user area has outside its save set: they go with the area they belong to.
void ReplaceAreaCompanions(int source, int target) {
    const std::string search_index = MakeVocPath("DASEARCH.X", target);
    if (plat::FileExists(search_index)) plat::DeleteFile(search_index);
    CopyAreaNotebooks(source, target);
    CopyMatchingFiles(("RSP\\" + std::to_string(source)).c_str(), ("RSP\\" + std::to_string(target)).c_str(),
                      "*.*");
}

int RunUserAreaMenu(int, int bExecute) {
    if (!bExecute) return 1;
    return ShowUserAreaMenu();
}

}  // namespace

int ShowUserAreaMenu() {
    switched_in_menu = 0;
    char title[MAX_MENU_MSG];
    char name[AREA_NAME_LEN + 1];
    GetAreaName(global_settings.Area, name);
    std::snprintf(title, sizeof title, TXT[TXT_USER_AREA_MENU_AREA], int(global_settings.Area), name);
    if (global_settings.SimpleMode) {
        RunMenu(&simple_menu, int(std::size(simple_rows)), title, 0, 1, 1);
    } else {
        RunMenu(&user_area_menu, int(std::size(user_area_rows)), title, 0, 1, 1);
    }
    FocusEditor(status.WhichEdit);
    crntedit->Show();
    if (switched_in_menu && global_settings.SimpleMode) {
        status.SpCom.SetClamped(COMM_MODE);
        ResetSequence(0, 1, 0);
    }
    return 1;
}

int CopyUserAreaOnto(int source, int target) {
    const int previous = global_settings.Area;
    // The source's files are brought up to date first: the copy is made from them.
    if (source == previous ? SaveDatabase(0, 0, 0, 0) != 1 : !LoadUserArea(source, 0, 1)) return 0;
    ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
    SaveOrClearNotebook();
    char source_name[AREA_NAME_LEN + 1];
    std::memcpy(source_name, area_name, sizeof source_name);
    // The source's vocabulary, now in memory, is saved as the target's in one save set.
    global_settings.Area.SetClamped(target);
    char copy_name[AREA_NAME_LEN + 1];
    std::snprintf(copy_name, sizeof copy_name, TXT[TXT_COPY_OF], source_name);  // "Copy of %s"
    std::memcpy(area_name, copy_name, sizeof copy_name);
    MarkAllAreasModified(1);
    area_name_dirty = 1;
    const int saved = SaveDatabase(1, 0, 0, 0);
    if (saved) ReplaceAreaCompanions(source, target);
    // Back to the source (its files are unchanged), then to the area that was current.
    global_settings.Area.SetClamped(source);
    std::memcpy(area_name, source_name, sizeof source_name);
    area_name_dirty = 0;
    LoadUserArea(previous, 0, 0);
    return saved;
}

void RegisterUserAreaMenuFunctions() {
    RegisterFunctionHandler(FN_USER_AREA_MENU, RunUserAreaMenu);
}

// The device-style Vocabulary Builder's word-list and sequence-list menus, the import of new lists and
// the saving of the visible items as a list.
#include <cstdio>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/txt.h"
#include "menus/filebrws.h"
#include "menus/menu.h"
#include "menus/msgbox.h"
#include "menus/progress.h"
#include "menus/prompt.h"
#include "pctools/SeqList.h"
#include "pctools/VocList.h"
#include "pctools/VocMask.h"
#include "pctools/vocbuilder.h"
#include "pctools/vocmgmt.h"
#include "screen/editmenus.h"
#include "screen/overlay.h"
#include "vocab/dbfiles.h"
#include "vocab/store.h"

namespace {

constexpr int WIDE_BUTTON = 11;             // three cells wide
constexpr int WORD_LISTS_TITLE = 2181;      // "Vocabulary Builder Word Lists Menu"
constexpr int SEQUENCE_LISTS_TITLE = 2172;  // "Vocabulary Builder Sequence Lists Menu"
constexpr int LIST_NAME_PROMPT = 689;       // "Enter a list name, then OK"
constexpr int SAVE_WORD_LIST_PROMPT = 685;  // "Save Word List"
constexpr int CONFIRM_DELETE = 683;         // "Are you sure you want to permanently delete %s?"
constexpr int OUT_OF_DATE = 695;            // "Sequence List %s is out of date for %s"
constexpr int IMPORT_PROMPT = 1408;         // "Select the file to import."
constexpr int WORDS_NOT_FOUND = 1987;       // "%d %s words not found.  Do you want to save ..."
constexpr int WORDS_SAVED = 2179;           // "%d words saved to %s."
constexpr int TOO_MANY_WORDS = 2205;        // "For best results word lists should contain %d or fewer words."
constexpr int WORD_LIST_EXISTS = 2206;      // "Word list %s already exists.  Do you want to replace it?"
constexpr int SEQUENCE_LIST_EXISTS = 2208;  // "Sequence list %s already exists.  Do you want to replace it?"
constexpr int SEQUENCE_LIST_FULL = 2210;    // "Sequence list %s is full.  %d sequences saved."
constexpr int FILE_EXISTS = 302;            // "This file already exists. Do you want to replace it?"

// The list menu's mode and the choice its Load or Merge made.
struct SListMenu {
    int bWordLists = 1;
    std::string chosen;
    int bMerge = 0;
};
SListMenu list_menu;

template <class... Args>
std::string Format(int textId, Args... args) {
    char text[MAX_MSGBOX_LEN + 1];
    std::snprintf(text, sizeof text, TXT[textId], args...);
    return text;
}

bool Confirm(const std::string& question) {
    return DeviceMessageBox(MSGBOX_YES_NO, question.c_str()) == MSGBOX_YES;
}

void TellTooManyWords() {
    DeviceMessageBox(MSGBOX_OK, Format(TOO_MANY_WORDS, MAX_LIST_WORDS).c_str());
}

std::string AreaName() {
    char area[AREA_NAME_LEN + 1];
    GetAreaName(global_settings.Area, area);
    return area;
}

// The host path of "My Documents", "" when there is none.
std::string MyDocumentsFolder() {
    return file_browser.SelectSpecialFolder(PLACE_MY_DOCUMENTS) ? file_browser.m_szFilePath : std::string();
}

void OfferRejectedWords(const std::string& list, const std::vector<std::string>& words) {
    if (!Confirm(Format(WORDS_NOT_FOUND, int(words.size()), list.c_str()))) return;
    const std::string folder = MyDocumentsFolder();
    if (folder.empty()) return;
    const std::string path = folder + "/" + RejectedWordsFileName(AreaName().c_str(), list);
    if (SaveRejectedWords(path, words))
        DeviceMessageBox(MSGBOX_OK, Format(WORDS_SAVED, int(words.size()), path.c_str()).c_str());
}

// Loads or merges the chosen list into the masking lists and says what did not fit.
void LoadChosenList() {
    {
        ProgressPopup busy(TXT_PLEASE_WAIT, 0, PROGRESS_PLAIN, nullptr);
        BuildMaskItemLists(0);
    }
    masking_changed = 1;
    const std::string& name = list_menu.chosen;
    if (list_menu.bWordLists) {
        const SWordListLoad load = LoadWordListIntoMask(name, list_menu.bMerge, GetVocabOrder());
        if (load.bCapped) TellTooManyWords();
        if (!load.not_found.empty()) OfferRejectedWords(name, load.not_found);
    } else if (LoadSequenceListIntoMask(name, list_menu.bMerge, GetVocabOrder()).bOutOfDate) {
        DeviceMessageBox(MSGBOX_OK, Format(OUT_OF_DATE, name.c_str(), AreaName().c_str()).c_str());
    }
}

// The chooser over the mode's lists: the chosen name, "" when none.
std::string ChooseList() {
    char name[MAX_WORD_LIST_NAME + 1] = "";
    return ChooseWordList(name, list_menu.bWordLists) ? std::string(name) : std::string();
}

void ChooseToLoad(int bMerge) {
    const std::string name = ChooseList();
    if (name.empty()) {
        RedrawMenu(1);
        return;
    }
    list_menu.chosen = name;
    list_menu.bMerge = bMerge;
    in_menu = 0;
}

void OnLoadList(int action, int) {
    if (action != MENU_DRAW) ChooseToLoad(0);
}
void OnMergeList(int action, int) {
    if (action != MENU_DRAW) ChooseToLoad(1);
}

void OnDeleteList(int action, int) {
    if (action == MENU_DRAW) return;
    const std::string name = ChooseList();
    if (!name.empty() && Confirm(Format(CONFIRM_DELETE, name.c_str()))) {
        if (list_menu.bWordLists)
            DeleteWordList(name);
        else
            DeleteSequenceList(name);
    }
    RedrawMenu(1);
}

void OnBackupList(int action, int) {
    if (action == MENU_DRAW) return;
    const std::string name = ChooseList();
    std::string folder;
    if (!name.empty() &&
        ChooseSaveFolder(folder, PLACE_MY_DOCUMENTS, RECENT_FOLDER_REVIEW, TXT[TXT_BACKUP_LIST], 1, 0, 1, 1))
        BackupWordList(name, folder + "/" + name + ".txt");
    RedrawMenu(1);
}

void OnListMenuCancel(int action, int) {
    if (action != MENU_DRAW) in_menu = 0;
}

const MenuItem list_menu_rows[] = {
    {OnLoadList, -1, 1, 0x00, WIDE_BUTTON, 1913, 0, 0, 0, 0, 0},    // "Load List"
    {OnMergeList, -1, 1, 0x10, WIDE_BUTTON, 1914, 0, 0, 0, 0, 0},   // "Merge List"
    {OnDeleteList, -1, 1, 0x20, WIDE_BUTTON, 2140, 0, 0, 0, 0, 0},  // "Delete List"
    {OnListMenuCancel, -1, 1, 0x48, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnBackupList, -1, 1, 0x30, WIDE_BUTTON, 2212, 0, 0, 0, 0, 0},  // "Backup List": word lists only
};
static_assert(std::size(list_menu_rows) == LIST_MENU_ITEMS);
const MenuHeader list_menu_table{0, list_menu_rows};

// Asks a list name, starting from the one given, until it is a valid one (an error beep for each that is
// not); "" when the user gave up.
std::string SpellListName(int promptId, std::string name = "") {
    while (SpellFileName(&name, MAX_WORD_LIST_NAME, promptId)) {
        name = StripListExtension(name);
        if (bIsValidListName(name)) return name;
        ErrorBeep(0);
    }
    return "";
}

}  // namespace

void RunMaskListMenu(int bWordLists) {
    list_menu = SListMenu{};
    list_menu.bWordLists = bWordLists;
    const std::vector<std::string> names =
        bWordLists ? FindWordListNames(std::string(WORD_LIST_FOLDER) + "*.*") : ListSequenceLists();
    if (names.empty()) {
        DeviceMessageBoxById(MSGBOX_OK, bWordLists ? 1962 : 2175);  // "No ... Lists available."
        return;
    }
    const int rows = bWordLists ? LIST_MENU_ITEMS : LIST_MENU_BACKUP;
    RunMenuById(&list_menu_table, rows, bWordLists ? WORD_LISTS_TITLE : SEQUENCE_LISTS_TITLE, 0, 1, 0);
    if (list_menu.chosen.empty()) return;
    LoadChosenList();
    RunMaskingScreen();
}

void ImportNewListsOnDevice() {
    std::string folder;
    if (!file_browser.Browse(folder, PLACE_MY_COMPUTER, "*.txt\0", TXT[IMPORT_PROMPT], 0, 1, 0, 1)) return;
    std::string file;
    while (file_browser.GetNextFile(&file)) {
        const std::string name =
            SpellListName(LIST_NAME_PROMPT, StripListExtension(file).substr(0, MAX_WORD_LIST_NAME));
        if (name.empty()) continue;
        if (bWordListExists(name) && !Confirm(Format(WORD_LIST_EXISTS, WordListPath(name).c_str()))) continue;
        if (ImportWordListFile(folder + "/" + file, name).bCapped) TellTooManyWords();
    }
}

void SaveWordListOnDevice() {
    std::string name;
    for (;;) {
        name = SpellListName(SAVE_WORD_LIST_PROMPT);
        if (name.empty()) return;
        if (!bWordListExists(name) || DeviceMessageBoxById(MSGBOX_YES_NO, FILE_EXISTS) == MSGBOX_YES) break;
    }
    bool over = false;
    SaveVisibleAsWordList(name, &over);
    if (over) TellTooManyWords();
}

void SaveSequenceListOnDevice() {
    char name[MAX_WORD_LIST_NAME + 1] = "";
    int length = 0;
    if (!PromptForText(MAX_WORD_LIST_NAME, name, &length, FN_PROMPT_OK, TXT[LIST_NAME_PROMPT]) || !name[0])
        return;
    int index = 0, chunks = 0;
    if (FindSequenceList(name, &index, &chunks) && !Confirm(Format(SEQUENCE_LIST_EXISTS, name))) return;
    bool full = false;
    const int saved = SaveVisibleAsSequenceList(name, &full);
    if (full) DeviceMessageBox(MSGBOX_OK, Format(SEQUENCE_LIST_FULL, name, saved).c_str());
}

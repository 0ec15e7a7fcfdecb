// The device-style Vocabulary Builder's word-list and sequence-list menus, the import of new lists and
// the saving of the visible items as a list.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/crt.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/paging.h"
#include "base/txt.h"
#include "pctools/SeqList.h"
#include "pctools/VocList.h"
#include "pctools/VocMask.h"
#include "pctools/listdialogs.h"
#include "pctools/prefs.h"
#include "pctools/private/txtformat.h"
#include "pctools/vocbuilder.h"
#include "pctools/vocmgmt.h"
#include "runtime/globals.h"
#include "screen/editmenus.h"
#include "screen/filebrws.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/overlay.h"
#include "screen/progress.h"
#include "screen/prompt.h"
#include "screen/savefile.h"
#include "screen/store.h"
#include "vocab/dbfiles.h"

namespace {

// The list menu's mode and the choice its Load or Merge made.
struct SListMenu {
    // Selects which pair of functions the shared handlers call: word lists when non-zero, sequence
    // lists when 0.
    int bWordLists = 1;
    // Stays empty unless Load or Merge got a name, which is how RunMaskListMenu tells a choice
    // from a plain close of the menu.
    std::string chosen;
    int bMerge = 0;
};
// Shared by the menu's handlers, which take no argument for it. RunMaskListMenu resets it at each
// start, so a choice from an earlier run cannot be loaded again.
SListMenu list_menu;

bool Confirm(const std::string& question) {
    return DeviceMessageBox(MSGBOX_YES_NO, question.c_str()) == MSGBOX_YES;
}

void TellTooManyWords() {
    DeviceMessageBox(MSGBOX_OK, FormatBoxText(TXT_FOR_BEST_RESULTS_WORD, MAX_LIST_WORDS).c_str());
}

// The host path of "My Documents", "" when there is none.
std::string MyDocumentsFolder() {
    return file_browser.SelectSpecialFolder(PLACE_MY_DOCUMENTS) ? file_browser.m_szFilePath : std::string();
}

// Each step that fails or is declined ends the offer quietly: a "No", no "My Documents" folder, or
// a save that returns false. The closing message therefore appears only after a successful save.
void OfferRejectedWords(const std::string& list, const std::vector<std::string>& words) {
    // "%d %s words not found.  Do you want to save these words to a file?"
    if (!Confirm(FormatBoxText(TXT_WORDS_NOT_FOUND_DO, int(words.size()), list.c_str()))) return;
    const std::string folder = MyDocumentsFolder();
    if (folder.empty()) return;
    const std::string path = folder + "/" + RejectedWordsFileName(CurrentAreaName().c_str(), list);
    if (SaveRejectedWords(path, words))
        DeviceMessageBox(MSGBOX_OK,
                         FormatBoxText(TXT_WORDS_SAVED_TO, int(words.size()), path.c_str()).c_str());
}

// Loads or merges the chosen list into the masking lists and says what did not fit.
void LoadChosenList() {
    // Marks the lists as changed before anything is loaded, so that CommitVocabularyManagement
    // applies and saves them instead of handling only the OFF/ON value.
    masking_changed = 1;
    const std::string& name = list_menu.chosen;
    SWordListLoad words;
    SSequenceListLoad sequences;
    {
        // The popup lives only in this block. It is gone before the message boxes below ask or
        // tell the user anything, which is why the two results are declared outside.
        const std::unique_ptr<BusyPopup> busy = ShowMaskingPopup();
        // The masking lists have to be built first, because the load or merge that follows works
        // on them.
        BuildMaskItemLists(0);
        if (list_menu.bWordLists)
            words = LoadWordListIntoMask(name, list_menu.bMerge, GetVocabOrder());
        else
            sequences = LoadSequenceListIntoMask(name, list_menu.bMerge, GetVocabOrder());
    }
    if (list_menu.bWordLists) {
        // Both messages can appear for one word list: first that it was cut at the limit, then the
        // offer to save the words that were not found.
        if (words.bCapped) TellTooManyWords();
        if (!words.not_found.empty()) OfferRejectedWords(name, words.not_found);
    } else if (sequences.bOutOfDate) {
        DeviceMessageBox(
            MSGBOX_OK,
            FormatBoxText(TXT_SEQUENCE_LIST_IS_OUT, name.c_str(), CurrentAreaName().c_str()).c_str());
    }
}

// The chooser over the mode's lists: the chosen name, "" when none.
std::string ChooseList() {
    // One byte more than the longest name, because ChooseWordList copies up to MAX_WORD_LIST_NAME
    // characters and then adds the terminator.
    char name[MAX_WORD_LIST_NAME + 1] = "";
    return ChooseWordList(name, list_menu.bWordLists) ? std::string(name) : std::string();
}

// Only records the choice and closes the menu. The list is loaded by RunMaskListMenu once the menu
// loop has returned, so the masking screen does not run inside this menu. Without a choice the
// menu stays open and is redrawn over what the chooser left.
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

// The menu also calls a row's handler to draw it, with MENU_DRAW. The handlers here must do
// nothing then, or drawing the menu would start their action.
void OnLoadList(int action, int) {
    if (action != MENU_DRAW) ChooseToLoad(0);
}
void OnMergeList(int action, int) {
    if (action != MENU_DRAW) ChooseToLoad(1);
}

// Deletes only after a name was chosen and the question answered with yes. The menu stays open in
// either case, so another list can be deleted next.
void OnDeleteList(int action, int) {
    if (action == MENU_DRAW) return;
    const std::string name = ChooseList();
    if (!name.empty() && Confirm(FormatBoxText(TXT_ARE_YOU_SURE_YOU_WANT_TO_PERMANENTLY, name.c_str()))) {
        if (list_menu.bWordLists)
            DeleteWordList(name);
        else
            DeleteSequenceList(name);
    }
    RedrawMenu(1);
}

// Where a copy of a word list goes: the PC Save As dialog with the PC file dialogs on, else the device's
// own choice of folder and name.
bool ChooseBackupTarget(const std::string& name, std::string* path) {
    // The preference decides which chooser runs. Both fill the path and report whether the user
    // settled on a target.
    if (GetPreference(PREF_WINDOWS_FILE_PICKER)) return AskBackupListTarget(name, path);
    return ChooseSaveFile(path, ".txt", RECENT_FOLDER_REVIEW, name) != 0;
}

void OnBackupList(int action, int) {
    if (action == MENU_DRAW) return;
    const std::string name = ChooseList();
    std::string target;
    // The conditions run in this order: no name means no target is asked for, and no target means
    // nothing is copied.
    if (!name.empty() && ChooseBackupTarget(name, &target)) BackupWordList(name, target);
    RedrawMenu(1);
}

void OnListMenuCancel(int action, int) {
    if (action != MENU_DRAW) in_menu = 0;
}

// The order must follow EMaskListMenuItem. "Backup List" has to stay last, because the sequence
// lists' menu leaves it out simply by passing a smaller row count.
const MenuItem list_menu_rows[] = {
    {OnLoadList, -1, 1, 0x00, WIDE, TXT_LOAD_LIST_1913, 0, 0, 0, 0, 0},      // "Load List"
    {OnMergeList, -1, 1, 0x10, WIDE, TXT_MERGE_LIST_1914, 0, 0, 0, 0, 0},    // "Merge List"
    {OnDeleteList, -1, 1, 0x20, WIDE, TXT_DELETE_LIST_2140, 0, 0, 0, 0, 0},  // "Delete List"
    {OnListMenuCancel, -1, 1, 0x48, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
    {OnBackupList, -1, 1, 0x30, WIDE, TXT_BACKUP_LIST, 0, 0, 0, 0, 0},  // "Backup List": word lists only
};
// Catches a row added to or removed from only one of the table and the enum. It does not check
// their order.
static_assert(std::size(list_menu_rows) == LIST_MENU_ITEMS);
const MenuHeader list_menu_table{MENU_ID_VOCABULARY_LISTS, list_menu_rows};

// ---- the list chooser ----

constexpr int CHOOSER_COLUMNS = 9;
// A key position holds the row in the high four bits and the column in the low four: 0x46 is row
// 4, column 6. OnChooserPage compares against it to tell the two paging keys apart.
constexpr uint8_t CHOOSER_PREVIOUS_KEY = 0x46;
// Four rows of nine keys give 36 names a screen, which leaves row 4 to the three fixed keys.
constexpr int CHOOSER_NAMES = 4 * CHOOSER_COLUMNS;
constexpr int CHOOSER_ROWS = LIST_CHOOSER_FIRST_NAME + CHOOSER_NAMES;

struct SListChooser {
    // Borrowed from the caller of ChooseListName, not copied, so it is valid only while the
    // chooser runs and is null otherwise.
    const std::vector<std::string>* names = nullptr;
    // Index of the first name on the current screen. Paging moves it by whole screens.
    int first = 0;
    int chosen = -1;
};
SListChooser chooser;

int ChooserNameCount() {
    return chooser.names ? int(chooser.names->size()) : 0;
}

// The rows of the screen that starts at the first name shown: a row for each name on it besides the three.
int ChooserRows() {
    // With 80 names the first screen has 36 + 3 = 39 rows, and the last, starting at 72, has 8 + 3
    // = 11.
    return std::min(ChooserNameCount() - chooser.first, CHOOSER_NAMES) + LIST_CHOOSER_FIRST_NAME;
}

void OnChooserName(int action, int key) {
    // Turns the key position back into an index in the whole list. Key 0x12 on the screen starting
    // at 36 is 36 + 1 * 9 + 2 = 47.
    const int index = chooser.first + (key >> 4) * CHOOSER_COLUMNS + (key & 0x0F);
    // A key past the last name is neither drawn nor chosen, which also protects the access to the
    // vector below.
    if (index >= ChooserNameCount()) return;
    if (action == MENU_DRAW) {
        DrawKeyText(key, 1, (*chooser.names)[size_t(index)].c_str(), 1, 0xFFFFFF, 0);
        return;
    }
    chooser.chosen = index;
    in_menu = 0;
}

void OnChooserPage(int action, int key) {
    if (action == MENU_DRAW || ChooserNameCount() <= CHOOSER_NAMES) return;
    // Both directions wrap. With 80 names "More" goes 0, 36, 72 and then back to 0, while
    // "Previous" from 0 goes to the start of the last screen.
    if (key == CHOOSER_PREVIOUS_KEY)
        chooser.first = chooser.first == 0 ? LastPageStart(ChooserNameCount(), CHOOSER_NAMES)
                                           : chooser.first - CHOOSER_NAMES;
    else
        chooser.first =
            chooser.first + CHOOSER_NAMES >= ChooserNameCount() ? 0 : chooser.first + CHOOSER_NAMES;
    // The number of names differs between screens, so the running menu's row count must be updated
    // before it is redrawn.
    menuitems = ChooserRows();
    RedrawMenu(1);
}

void OnChooserCancel(int action, int) {
    if (action == MENU_DRAW) return;
    chooser.chosen = -1;
    in_menu = 0;
}

// Builds the table at compile time for a full screen of names. ChooserRows decides how many of
// these rows a particular screen uses.
constexpr std::array<MenuItem, CHOOSER_ROWS> MakeChooserRows() {
    std::array<MenuItem, CHOOSER_ROWS> rows{};
    rows[LIST_CHOOSER_PREVIOUS] = {OnChooserPage,
                                   -1,
                                   1,
                                   CHOOSER_PREVIOUS_KEY,
                                   BUTTON,
                                   TXT_PREVIOUS_ITEMS,
                                   0,
                                   0,
                                   0,
                                   0,
                                   0};  // "Previous\nItems"
    rows[LIST_CHOOSER_MORE] = {
        OnChooserPage, -1, 1, 0x47, BUTTON, TXT_MORE_ITEMS, 0, 0, 0, 0, 0};  // "More\nItems"
    rows[LIST_CHOOSER_CANCEL] = {OnChooserCancel, -1, 1, 0x48, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0};
    // Name i gets its position row by row: i = 13 is row 1, column 4, so its key is 0x14.
    for (int i = 0; i < CHOOSER_NAMES; ++i)
        rows[size_t(LIST_CHOOSER_FIRST_NAME + i)] = {
            OnChooserName,
            -1,
            1,
            uint8_t((i / CHOOSER_COLUMNS) << 4 | i % CHOOSER_COLUMNS),
            1,
            0,
            0,
            0,
            0,
            0,
            0};
    return rows;
}
constexpr auto chooser_rows = MakeChooserRows();
const MenuHeader chooser_menu{MENU_ID_NAME_LIST, chooser_rows.data()};

// Asks a list name, starting from the one given, until it is a valid one (an error beep for each that is
// not); "" when the user gave up.
std::string SpellListName(int promptId, std::string name = "") {
    // The rejected name stays in the variable, so the user corrects it instead of starting afresh.
    // The extension is removed before the check, and the caller receives the name without it.
    while (SpellFileName(&name, MAX_WORD_LIST_NAME, promptId)) {
        name = StripListExtension(name);
        if (bIsValidListName(name)) return name;
        ErrorBeep(0);
    }
    return "";
}

}  // namespace

// Keeps only the address of names, which must outlive RunMenu. The result is copied out before the
// state is reset, so no pointer to the caller's vector remains.
int ChooseListName(const char* title, const std::vector<std::string>& names) {
    chooser = SListChooser{&names, 0, -1};
    RunMenu(&chooser_menu, ChooserRows(), title, 1, 1, 0);
    const int chosen = chooser.chosen;
    chooser = SListChooser{};
    return chosen;
}

void RunMaskListMenu(int bWordLists) {
    // Clears the name and merge flag of the previous run before the mode is set.
    list_menu = SListMenu{};
    list_menu.bWordLists = bWordLists;
    const std::vector<std::string> names =
        bWordLists ? FindWordListNames(std::string(WORD_LIST_FOLDER) + "*.*") : ListSequenceLists();
    if (names.empty()) {
        DeviceMessageBoxById(MSGBOX_OK,
                             bWordLists ? TXT_NO_WORD_LISTS_AVAILABLE : TXT_NO_SEQUENCE_LISTS_AVAILABLE);
        return;
    }
    // LIST_MENU_BACKUP is the index of the last row and so also the number of rows before it: the
    // sequence lists' menu gets 4 rows, the word lists' 5.
    const int rows = bWordLists ? LIST_MENU_ITEMS : LIST_MENU_BACKUP;
    RunMenuById(&list_menu_table, rows,
                bWordLists ? TXT_VOCABULARY_BUILDER_WORD_LISTS : TXT_VOCABULARY_BUILDER_SEQUENCE_LISTS, 0, 1,
                0);
    // Cancel, and closing after deletes or backups alone, end here with the masking lists
    // untouched.
    if (list_menu.chosen.empty()) return;
    LoadChosenList();
    RunMaskingScreen();
}

void ImportNewListsOnDevice() {
    std::string folder;
    if (!file_browser.Browse(folder, PLACE_MY_COMPUTER, "*.txt\0", TXT[TXT_SELECT_THE_FILE_TO], 0, 1, 0, 1))
        return;
    std::string file;
    // Each chosen file is handled separately. Giving up on its name or refusing to replace an
    // existing list skips that file and goes on with the next.
    while (file_browser.GetNextFile(&file)) {
        // Proposes the file's own name, cut to the longest list name so that it fits the prompt.
        const std::string name =
            SpellListName(TXT_ENTER_A_LIST_NAME, StripListExtension(file).substr(0, MAX_WORD_LIST_NAME));
        if (name.empty()) continue;
        if (bWordListExists(name) &&
            !Confirm(FormatBoxText(TXT_WORD_LIST_ALREADY_EXISTS, WordListPath(name).c_str())))
            continue;
        if (ImportWordListFile(folder + "/" + file, name).bCapped) TellTooManyWords();
    }
}

void SaveWordListOnDevice() {
    std::string name;
    // Refusing to replace an existing list leads back to the spelling prompt, which starts empty
    // again. Only giving up there leaves without saving.
    for (;;) {
        name = SpellListName(TXT_SAVE_WORD_LIST);
        if (name.empty()) return;
        if (!bWordListExists(name) ||
            DeviceMessageBoxById(MSGBOX_YES_NO, TXT_THIS_FILE_ALREADY_EXISTS) == MSGBOX_YES)
            break;
    }
    bool over = false;
    SaveVisibleAsWordList(name, &over);
    if (over) TellTooManyWords();
}

// Unlike the word list version this asks once: an empty name or a refusal to replace an existing
// list ends it.
void SaveSequenceListOnDevice() {
    char name[MAX_WORD_LIST_NAME + 1] = "";
    int length = 0;
    if (!PromptForText(MAX_WORD_LIST_NAME, name, &length, FN_PROMPT_OK, TXT[TXT_ENTER_A_LIST_NAME]) ||
        !name[0])
        return;
    int index = 0, chunks = 0;
    // Only the return value matters here; the index and chunk count are filled because the call
    // requires them.
    if (FindSequenceList(name, &index, &chunks) &&
        !Confirm(FormatBoxText(TXT_SEQUENCE_LIST_ALREADY_EXISTS, name)))
        return;
    bool full = false;
    const int saved = SaveVisibleAsSequenceList(name, &full);
    if (full) DeviceMessageBox(MSGBOX_OK, FormatBoxText(TXT_SEQUENCE_LIST_IS_FULL, name, saved).c_str());
}

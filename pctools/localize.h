// The captions of the PC menu bar and of the PC dialogs, taken from the device text table at run time, so a
// translated text table re-labels the whole PC side.
//
//     LoadMainMenu();          // the main menu bar with its captions
//     LocalizeMainMenu();      // captions again, keeping every item's id, state and any added item
//     plat::SCheckDialogRequest welcome = LocalizeWelcomeBox();
//
// Main thread only.
#pragma once

#include <map>
#include <string>

#include "platform/pcdialogs.h"

// Menu command ids of the menu bar.
constexpr int IDM_NEW = 32700;
constexpr int IDM_OPEN = 32701;
constexpr int IDM_SAVE = 32702;
constexpr int IDM_SAVE_AND_OPEN = 32703;
constexpr int IDM_PLAY_WAV = 32706;
constexpr int IDM_UNDO = 32707;
constexpr int IDM_FIND_NEXT = 32714;
constexpr int IDM_SCREEN_CAPTURE = 32715;
constexpr int IDM_MEMORY_TRANSFER = 32718;
constexpr int IDM_MEMORY_TRANSFER2 = 32719;
constexpr int IDM_VOCAB_DISPLAY = 32720;
constexpr int IDM_CORE_KEY_ASSIGNMENTS = 32722;
constexpr int IDM_LOOKUP_VOCABULARY = 32724;
constexpr int IDM_BROWSE_ICONS = 32725;
constexpr int IDM_WWI = 32727;
constexpr int IDM_SPECIFIC_ACTIVITY = 32728;
constexpr int IDM_SPECIFIC_PAGE = 32729;
constexpr int IDM_CORE_STARTS_WITH = 32730;
constexpr int IDM_DYNAMIC_CONTAINS = 32735;
constexpr int IDM_WELCOME = 32738;
constexpr int IDM_HELP = 32739;
constexpr int IDM_GO_TO_FIRST_PROGRAM = 32775;
constexpr int IDM_GO_TO_SECOND_PROGRAM = 32776;
constexpr int IDM_GO_TO_LAST_PROGRAM = 32786;
constexpr int IDM_PREFERENCES = 32792;
constexpr int IDM_VOCAB_SORT = 32797;
constexpr int IDM_VOCAB_MANAGEMENT = 1047;
constexpr int IDM_EXIT = 40001;
constexpr int IDM_TOOLBOX = 40002;
constexpr int IDM_HIDE_MENU_BAR = 40003;
constexpr int IDM_USER_KEY1 = 40004;
constexpr int IDM_USER_KEY2 = 40005;
constexpr int IDM_SETUP_KEY = 40006;
constexpr int IDM_ABOUT = 40008;
constexpr int IDM_TOOLBOX2 = 40009;
constexpr int IDM_USER_KEY3 = 40010;

// Positions of the top-level menus.
constexpr int MENU_POS_EDIT = 1;
constexpr int MENU_POS_TOOLS = 3;
constexpr int MENU_POS_VOCABULARY = 4;

// ---- The PC dialogs' captions ----

// The control ids of the PC dialogs' captions (the title is DLG_TITLE).
enum EDialogControl : int {
    DLG_TITLE = 0,
    IDC_OK = 1,
    IDC_CANCEL = 2,
    IDC_SELECTION_TEXT = 1010,
    IDC_CALLER_TEXT = 1019,
    IDC_NEW_LIST_LABEL = 1080,
    IDC_SAVE_AS_LABEL = 1081,
    IDC_DRAW_ACTUAL_SIZE = 1032,
    IDC_ICON_ON_BACKGROUND = 1033,
    IDC_SEQUENCE_CHOICES = 1034,
    IDC_INSTRUCTIONS = 1035,
    IDC_ICONS_ONLY = 1036,
    IDC_ICON_SIZE = 1037,
    IDC_PHRASES = 1038,
    IDC_CORE_ONLY = 1039,
    IDC_ONE_SIZE = 1042,
    IDC_WORDS_SAVE = 1044,
    IDC_WORDS_NOT_FOUND = 1045,
    IDC_LIST_LABEL = 1046,
    IDC_SHOW_ALL = 1048,
    IDC_HIDE_ALL = 1049,
    IDC_SHOW = 1050,
    IDC_HIDE = 1051,
    IDC_LOAD_LIST = 1052,
    IDC_BACKUP_LIST = 1053,
    IDC_MERGE_LIST = 1057,
    IDC_ENABLE_MASKING = 1058,
    IDC_IMPORT_LIST = 1061,
    IDC_VISIBLE_LABEL = 1062,
    IDC_HIDDEN_LABEL = 1063,
    IDC_SORT_LABEL = 1065,
    IDC_DELETE_LIST = 1066,
    IDC_SAVE_LIST = 1067,
    IDC_DISPLAY_LABEL = 1068,
    IDC_WORDS_ONLY = 1069,
    IDC_ICONS_AND_WORDS = 1070,
    IDC_SORT_WORDS = 1071,
    IDC_SORT_FIRST_ICONS = 1072,
    IDC_SORT_LAST_ICONS = 1073,
    IDC_USE_LISTS = 1076,
    IDC_WORD_LIST = 1077,
    IDC_SEQUENCE_LIST = 1078,
    IDC_BROWSER_STYLE = 1082,
    IDC_WINDOWS_PICKER = 1083,
    IDC_DEVICE_BROWSER = 1084,
    IDC_BUILDER_STYLE = 1085,
    IDC_WINDOWS_STYLE = 1086,
    IDC_DEVICE_STYLE = 1087,
    IDC_BUILDER_SETUP = 1086,  // the same controls in the vocabulary sort dialog
    IDC_CREATE_DOCUMENT = 1087,
    IDC_SORT_STEP1 = 1088,
    IDC_SORT_STEP2 = 1089,
    IDC_LIST_TITLE = 1090,
    IDC_PLAY = 1091,
    IDC_STOP = 1092,
    IDC_SAVE_AS = 32768,
    IDC_GRAPHICS_PROGRAM = 32704,
    IDC_WORD_PROCESSOR = 32705,
    IDC_LABELS = 32726,
    IDC_SHOW_WELCOME = 32737,
    IDC_ACTIVATION_BEEPS = 32787,
    IDC_SHOW_WWI_SETUP = 32788,
    IDC_WWI_SETTINGS = 32789,
    IDC_APPEARANCE = 32790,
    IDC_FUNCTIONALITY = 32791,
};

// A PC dialog's title and its controls' captions, all from the text table.
struct SDialogCaptions {
    std::string title;
    std::map<int, std::string> controls;
    // The caption of a control; "" for a control the dialog does not caption.
    const std::string& Text(int control) const;
};

// The dialogs, by dialog resource: 183, 225, 105, 186 (activity row and page key), 185, 180, 181, 226,
// 184, 247, 248, 246, 188, 189 and 265.
SDialogCaptions LocalizeIconRationaleDialog();
SDialogCaptions LocalizePreferencesDialog();
SDialogCaptions LocalizeWwiSetupDialog();
SDialogCaptions LocalizeActivityRowChoices();
SDialogCaptions LocalizePageKeyChoices(const std::string& caller_text);
SDialogCaptions LocalizeCoreIconsDialog();
SDialogCaptions LocalizePagesDialog();
SDialogCaptions LocalizeActivitiesDialog();
SDialogCaptions LocalizeSequenceSelectionDialog();
SDialogCaptions LocalizePlayWavDialog();
SDialogCaptions LocalizeWordListsDialog();
SDialogCaptions LocalizeWordListWordsDialog(int words_not_found, int words_in_list);
// The builder's list labels by its order: word order, else last-icon order, else first-icon order.
SDialogCaptions LocalizeVocabularyBuilderDialog(bool bWordOrder, bool bLastIconOrder);
// bSequenceList: the existing-names list is of sequence lists.
SDialogCaptions LocalizeSaveListDialog(bool bSequenceList);
SDialogCaptions LocalizeImportedWordListDialog(const std::string& list_name);
SDialogCaptions LocalizeVocabularySortDialog();

// Whether the PC's input language is US English (the C locale counts as US English): the document window
// then shows icon sizes in inches, else in millimetres.
bool bIsUsEnglishInputLanguage();

// Sets the main menu bar (every item enabled) and captions it.
void LoadMainMenu();
// Re-captions the current menu bar in place.
void LocalizeMainMenu();
// The welcome dialog's texts; the check box is left unchecked.
plat::SCheckDialogRequest LocalizeWelcomeBox();
// The About box's texts: its title, the version text with the program's version, the maker's contact.
plat::SAboutDialogRequest LocalizeAboutBox();

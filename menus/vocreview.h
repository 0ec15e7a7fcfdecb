// Vocabulary review: lists what the current user area stores, so that a user or therapist can check it:
// the messages of the core icon sequences, of every activity key and every page key, the speech
// dictionary's pronunciations and the dynamic activities. A review goes to the device screen (20 entries a
// screen, two columns of ten on the review grid), to the screen and the speaker (each entry is then
// spoken), or to the output method, which appends each entry to the kind's review file
// "VocabReview\<area>\<Kind>.txt" (through AppendVocabReview, which writes the file named in review_path).
//
// It is started from three device menus, which this component owns: REVIEW VOCABULARY MENU (code 12, with
// the icon tutor and data-log rows), DICTIONARY MENU (code 2) and the Dynamic Activity Menu (code 84). With
// the method STEP a paging menu ("More Items", "Cancel") shows one screen at a time; with AUTO the next
// screen follows after ten seconds without a key.
//
//     review_kind = REVIEW_CORE;
//     review_dest = REVIEW_TO_DISPLAY;
//     StartVocabularyReview();        // the first screen (more through RunVocabularyReview)
//     GetReviewGridRow(0);            // "SEQUENCE: ..." as shown
//
// The word-prediction menu reviews its dictionary with the same method row, AUTO stepping and review
// files (OnReviewMethod, review_auto, WaitForNextReviewScreen, BeginReviewFile). Main thread only.
#pragma once

#include <string>
#include <vector>

// Kinds (review_kind, review_kind_now).
constexpr int REVIEW_ALL = 0;  // activities, core and pages in turn
constexpr int REVIEW_ACTIVITIES = 1;
constexpr int REVIEW_CORE = 2;
constexpr int REVIEW_PAGES = 3;
constexpr int REVIEW_DICTIONARY = 4;
constexpr int REVIEW_DYNAMIC = 5;
// Destinations (review_dest).
constexpr int REVIEW_TO_DISPLAY = 0;
constexpr int REVIEW_TO_DISPLAY_AND_SPEAKER = 1;
constexpr int REVIEW_TO_OUTPUT = 2;
// Methods (review_auto).
constexpr int REVIEW_STEP = 0;
constexpr int REVIEW_AUTO = 1;

// The review grid below the title bar: rows x columns of 8 x 12 pixel cells from (11,152).
constexpr int REVIEW_ROWMAX = 29;
constexpr int REVIEW_COLMAX = 97;
constexpr int REVIEW_SCREEN_ENTRIES = 20;
// AUTO waits this long (10 ms timer units) before the next screen.
constexpr int REVIEW_AUTO_WAIT_UNITS = 1000;

extern int review_kind;
extern int review_kind_now;
extern int review_dest;
extern int review_auto;
// The file the output method appends to (a DOS-style name below the data folder); empty: none.
extern std::string review_path;

// One entry: its first line (label and text) and its second (label and text).
struct SReviewEntry {
    int first_label = 0;  // text id of "ACTIVITY: ", "SEQUENCE: ", "PAGE: " or "WORD: "
    std::string first;
    int second_label =
        0;  // text id of "CONTAINS: ", "CONTAINS: [DIGITIZED] ", "PRONOUNCED: " or "ACTIVITY: "
    std::string second;
    // The entry's recording (kind 'M', 'P' or 'A' and its codes, see speech/Digspch.h); kind 0 none.
    int recording_kind = 0;
    std::string recording_codes;
};

// The entries of a kind in review order (entries with an empty message left out).
std::vector<SReviewEntry> CollectReviewEntries(int kind);
// The review file of a kind for a user area: "VocabReview\<area>\CoreVocabulary.txt" and so on; the
// word-prediction review with kind -1 ("WordPrediction.txt").
constexpr int REVIEW_WORD_PREDICTION = -1;
std::string ReviewFileName(int kind, int area);
// text cut to width characters, ending with "..." when it was longer.
std::string FitReviewText(const std::string& text, int width);

// One screen (dest 0, 1) or the whole kind (dest 2) of review_kind_now, after the saved position: 1 a
// screen was filled and more may follow, -1 the kind is exhausted, 0 stopped (speech failed, output failed
// or cancelled).
int ExportVocabularyReview(int dest);
// The driver: screens until one is full (STEP), or all of them with a wait between (AUTO), or the output.
int RunVocabularyReview();
// ResetReviewPosition, then the driver.
int StartVocabularyReview();
void ResetReviewPosition();
// 1 once the last screen of the review was shown.
int bReviewFinished();

// The text of a grid row as shown now (REVIEW_COLMAX characters, blanks where nothing is drawn).
std::string GetReviewGridRow(int row);
// Draws text on the grid at (row, col) in the 8 x 12 font on background.
void DrawReviewText(int row, int col, const char* text, unsigned background);

// The "Review Method" row (two buttons, STEP / AUTO), shared with the word-prediction menu.
void OnReviewMethod(int action, int key);
// The AUTO wait: up to ten seconds while pumping. 1 go on with the next screen (the time is up, or "More
// Items"), 0 a key ended the review; the text-area key speaks speakText and goes on waiting.
int WaitForNextReviewScreen(const std::string& speakText);
// Empties the old review file of a kind and points review_path at it; false (the user was told) when the
// old file cannot be removed.
bool BeginReviewFile(int kind);

int ShowReviewVocabularyMenu();
int ShowDictionaryMenu();
int ShowDynamicActivityMenu();

// The rows of the REVIEW VOCABULARY MENU, in table order (a menu key is the index of its row).
enum EReviewMenuItem {
    REVIEW_MENU_KIND,
    REVIEW_MENU_METHOD,
    REVIEW_MENU_TO_DISPLAY,
    REVIEW_MENU_TO_SPEAKER,
    REVIEW_MENU_TO_OUTPUT,
    REVIEW_MENU_TUTOR_AUTO_UPDATE,
    REVIEW_MENU_UPDATE_TUTOR,
    REVIEW_MENU_SEARCH_TUTOR,
    REVIEW_MENU_TUTOR_ADVANCED,
    REVIEW_MENU_DATA_LOGGING,
    REVIEW_MENU_LOG_DESTINATION,
    REVIEW_MENU_SAVE_DATA_LOG,
    REVIEW_MENU_CLEAR_DATA_LOG,
    REVIEW_MENU_CANCEL,
    REVIEW_MENU_OK,
    REVIEW_MENU_ITEMS
};
// The rows of its Advanced Icon Tutor Options; the last two only for a set-up person.
enum ETutorAdvancedItem {
    TUTOR_ADVANCED_EXCLUDE_ACTIVITIES,
    TUTOR_ADVANCED_EXCLUDE_PAGES,
    TUTOR_ADVANCED_CANCEL,
    TUTOR_ADVANCED_OK,
    TUTOR_ADVANCED_PHRASES,
    TUTOR_ADVANCED_SEQUENCE_LIMIT,
    TUTOR_ADVANCED_ITEMS
};
// The rows of the menu between two screens of a stepped review.
enum EReviewPagingItem { REVIEW_PAGING_CANCEL, REVIEW_PAGING_MORE, REVIEW_PAGING_ITEMS };
// The rows of the Dynamic Activity Menu.
enum EDynamicActivityItem {
    DYNAMIC_ADD,
    DYNAMIC_DELETE,
    DYNAMIC_TO_DISPLAY,
    DYNAMIC_TO_SPEAKER,
    DYNAMIC_TO_OUTPUT,
    DYNAMIC_ON_OFF,
    DYNAMIC_PERSISTENCE,
    DYNAMIC_CANCEL,
    DYNAMIC_OK,
    DYNAMIC_ITEMS
};

void RegisterVocReviewFunctions();

// Word prediction: takes the word before the caret, ranks the dictionary's words that complete it (the
// user's recent words first, then by use counter), builds the forms of a completed word (plural, past tense
// ...), learns the words the user completes, and turns a chosen prediction slot into the text to insert.
//
//     UpdatePredictionList();              // after the text changed: fills wp_slots from the caret's word
//     char* text = PickPredictedWord(224); // slot 0: the rest of its word and a blank (scratch buffer)
//
// The bar that shows the slots is vocab/wp_displ.h. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vocab/wpdbase.h"

constexpr int MAX_WP_WORDS = 11;
constexpr int TOTAL_WP_WORDS = 22;
constexpr int WP_FIRST_SLOT_KEY = 224;
constexpr int MAX_TYPED_WORD = 32;
constexpr int WP_FORM_BYTES = 46;

// One ranked candidate: the word number and its sort key (use counter << 16 | recency score).
struct WpCandidate {
    int number;
    uint32_t key;
};

// One slot of the bar: its drawn extent, the "more" flag, the word number and its text.
struct WpSlot {
    int left;
    int right;
    int more;
    int number;
    char text[MAX_TYPED_WORD + 1];
};
extern WpSlot wp_slots[TOTAL_WP_WORDS];
// The index of the first slot shown (-1 from the start).
extern int wp_first_shown;
// The word number whose forms are listed (0 none).
extern int wp_forms_base;
// 1 while the WORD PREDICTION MENU is open (completed words are not learned then).
extern int wp_menu_open;

// Fills the language entry of status.Language.
void InitPredictionLanguages();
// The word before the caret of the focused editor, lower case (up to 32 letters; the upper-case positions
// are kept for capitalising the insertion); 0 when there is none or it is longer than maxLen. bForce: a
// blank before the caret in icon-sequence mode does not hide the word.
int GetCurrentWord(char* out, int maxLen, int bForce);
// Ranks the words that begin with prefix into the recent and frequency lists; the number ranked.
int RankPredictions(const char* prefix);
// The ranked candidates: recent ones first (most recent first), then by use counter.
std::vector<WpCandidate> RankedCandidates();
// Puts the ranked words (or the forms of a completed word) into the slots; the list size.
int FillPredictionList(const char* word);
// The forms of a word into the forms list; their number.
int ComputeWordForms(int number);
// The forms of a completed word into the slots (the bar right after the word was picked); their number.
int ShowWordForms(int number);
// The forms a word with this header makes (used by the menu and the dictionary generator).
std::vector<std::string> MakeWordForms(const char* word, uint32_t header);
// The number of word-form rule sets (1..), and a rule set's text ("1,3,4,5": suffix numbers).
int WordFormRuleSets();
const char* WordFormRuleText(int ruleSet);
// Empties the slots; bForgetSelection also drops the forms base and the scroll position.
void ClearPredictionList(int bForgetSelection = 1);
// After a change of the text: learns a played word, then fills the slots from the caret's word.
void UpdatePredictionList();
// The text a slot inserts (scratch buffer, caller frees), or nullptr for an empty or "more" slot.
char* PickPredictedWord(int code);
// WORD-PREDICTION-ON (1) / -OFF (0).
void SetWordPrediction(int bOn);
// The editor's note of inserted text: a typed character that ends a word has the word learned.
void NoteEditorInsertion(const char* text, int length);
// A completed word (lower case): its use is counted when it is in the dictionary; a word the dictionary does
// not hold is added only through the word-prediction menu.
void LearnCompletedWord(const char* word);
// Function codes 191 WORD-PREDICTION-ON, 192 -OFF and 193 -ON/OFF (25 WORD-PREDICT-MENU is the menu's:
// menus/wp_menu). bExecute 0 only asks whether the code could run.
int RunWordPredictionFunction(int code, int bExecute);
void RegisterWordPredictionFunctions();

// Teaching the device: STORE-CORE and EDIT-CORE choose an icon sequence and open the store menu, where its
// message, label, icon and colour are set and committed; ERASE-CORE removes a sequence; MID-SEQ-CATEGORY
// sets the icon, label and colour a partial sequence shows while it is being entered. The same component
// owns the program-wide modal text-entry prompt and the display form of stored messages.
//
//     char name[33] = "old";
//     int length = 0;
//     if (PromptForText(32, name, &length, FN_PROMPT_OK, "Spell name, then select OK")) ...   // name changed
//     char shown[256];
//     RenderMessageText(message, 255, shown, 2);     // function items by name, "<EMPTY>" for nothing
//
// Cancel anywhere leaves the database as it was. Main thread only.
#pragma once

#include <string>

// The interface mode (the current page and status.SpCom) saved before a modal screen and put back after
// it (its keys drawn anew, changed or not); saves nest.
void SaveUiMode();
void RestoreUiMode();
// Enters the current mode and page anew: the key area shows them again after a screen that covered it.
void RedrawUiMode();
// Draws the screen of the current mode again as it stands (the sequence in progress, the activity row,
// the page's keys) after a screen that covered it closed; nothing while a device menu is up.
void RedrawLiveScreen();

// The function code that accepts the prompt (OK) and the one that cancels it.
constexpr int FN_PROMPT_OK = 45;
constexpr int FN_PROMPT_CANCEL = 112;
// The longest message the edit prompt takes (one less than a stored message may hold).
constexpr int STORE_MESSAGE_LEN = 8149;

// STORE-CORE (bEdit 0) and EDIT-CORE (1) for seq (len icons), or with seq null for a sequence the user
// enters.
void StoreCore(int bEdit, const char* seq, int len);
// ERASE-CORE: asks for a stored sequence and erases it after the user agrees. bWithTarget is kept for the
// word-form rules, which no path switches on.
void EraseCore(int bWithTarget);
// "Erase All Sequences Beginning with selected Icon(s)": asks for a prefix, then (after the user agreed)
// erases every stored sequence beginning with it and the category prompts stored under it. The number of
// sequences erased.
int EraseSequences();
// The icons' names of a sequence, blank-separated, cut to maxChars with "?" at the end.
std::string SequenceNames(const char* seq, int len, int maxChars);
// MID-SEQ-CATEGORY for seq (len icons), or with seq null for a partial sequence the user enters. 0.
int StorePartialSequence(const char* seq, int len);

// The modal text entry on the spell page: maxLen characters at most, starting from the text in buf (NUL
// terminated, at most maxLen characters). endCode (mostly FN_PROMPT_OK) accepts: buf gets the text,
// *pLen its length, result 1. Cancel (FN_PROMPT_CANCEL, Esc) gives 0 with buf as it was. With bAllowInsert
// INSERT-TOOL, PAGE-LINK and ACTIVITY-LINK insert function items, and unless bNoEncode function names typed
// between guillemets become items. secondText (or null) is shown in the message window while the prompt
// is up.
int PromptForText(int maxLen, char* buf, int* pLen, int endCode, const char* prompt, int bAllowInsert = 0,
                  int bNoEncode = 0, const char* secondText = nullptr, int reserved = 0);
// Scripted runs answer prompts without typing: while a source is installed every prompt asks it first;
// true with the answer accepts, false cancels.
using PromptAnswerSource = bool (*)(const char* prompt, std::string* answer);
void SetPromptAnswerSource(PromptAnswerSource source);

// A stored message as display text: plain characters copied, function items by name (RenderFunctionCall),
// byte 0xFA as "<NULL>" (style 2), " NULL " (style 1) or itself (style 0); an empty message is "<EMPTY>",
// one CR "<RETURN>", one blank "<SPACE>". At most maxChars characters, terminated (out holds maxChars + 1).
// Returns the length + 1.
int RenderMessageText(const char* msg, int maxChars, char* out, int style);
// The display form of the function item last read by GetNextItem: a marker (blank for style 1, '<' for
// style 2, the opening guillemet otherwise), the name, "(" parameter ")" for codes with one, and the
// closing mark. At most len - 1 characters and a terminator; returns the length.
int RenderFunctionCall(char* buf, int len, int style);
// Inserts the function item text (FUNC_MARK and a code) into the focused editor, with the parameter its
// code needs asked first; a cancelled or unavailable chooser inserts nothing.
void InsertFunctionCall(const char* text);
// The insert-tool menu: the chosen function code, 0 when cancelled.
int ShowInsertToolMenu();

// The recorded speech of the store menu and of the page and activity editors, installed by the
// recorded-speech component at start-up: record or import the key's single-key recording (code: the key;
// 1 when one was made), play it, play a stored recording (codes and kind letter: 'M' icon sequence, 'P'
// page key, 'A' activity key), attach the new recording to stored codes, and keep the stored files in
// step: delete one, copy one onto another name (a missing source leaves no target), delete every file of a
// page or activity number (-1: every file of the kind); and stop what is being spoken or played. Without
// them the recording rows do nothing.
struct SStoreRecordingCalls {
    int (*record)(int code);
    int (*import)(int code);
    void (*play_new)(int code);
    void (*play_stored)(const char* codes, int len, int kind);
    int (*attach)(int code, const char* codes, int len, int kind);
    int (*remove)(const char* codes, int len, int kind);
    int (*copy)(const char* src, int srcLen, const char* dst, int dstLen, int kind);
    void (*remove_numbered)(int kind, int number, int area);
    void (*stop)();
};
void SetStoreRecordingCalls(const SStoreRecordingCalls& calls);
const SStoreRecordingCalls& GetStoreRecordingCalls();
// Exchanges the recordings of two stored code strings of one kind and length (either may have none),
// through a name no key has (codes 0xFF).
void SwapStoredRecordings(const char* a, const char* b, int len, int kind);

// The parameter of a function code that needs one is asked by a chooser of the component that owns what
// the parameter names (a page, an activity, a user area ...). A chooser writes the whole finished item
// into *item and returns 1, or returns 0 when the user cancelled. Components register their choosers with
// their function handlers; a code that needs a parameter and has no chooser beeps.
using ParameterChooser = int (*)(int code, std::string* item);
void RegisterParameterChooser(int code, ParameterChooser chooser);
// The item of a code with a text argument: FUNC_MARK, the code, "(" text ")".
std::string TextArgumentItem(int code, const char* text);
// The item of a code with one argument byte.
std::string ByteArgumentItem(int code, int value);

// The output macros OUTPUT-MACRO chooses from, numbered 1 .. OUTPUT_MACROS (its parameter byte).
constexpr int OUTPUT_MACROS = 40;
// Registers the choosers of ACTIVATE-KEY (a key of a 45, 60 or 84-key grid), SMART-PUNCT-UATION and
// OUTPUT-MACRO.
void RegisterStoreParameterChoosers();
// Registers STORE-CORE, EDIT-CORE, ERASE-CORE and MID-SEQ-CATEGORY with the function dispatcher.
void RegisterStoreFunctions();

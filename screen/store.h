// Teaching the device: STORE-CORE and EDIT-CORE choose an icon sequence and open the store menu, where its
// message, label, icon, colour and recording are set and committed; ERASE-CORE removes a sequence with its
// recording; MID-SEQ-CATEGORY
// sets the icon, label and colour a partial sequence shows while it is being entered. The same component
// owns the display form of stored messages and the insertion of function items.
//
//     char shown[256];
//     RenderMessageText(message, 255, shown, 2);     // function items by name, "<EMPTY>" for nothing
//
// Cancel anywhere leaves the database as it was. Main thread only.
#pragma once

#include <string>

// The longest message the edit prompt takes (one less than a stored message may hold).
constexpr int STORE_MESSAGE_LEN = 8149;

// STORE-CORE (bEdit 0) and EDIT-CORE (1) for seq (len icons), or with seq null for a sequence the user
// enters.
void StoreCore(int bEdit, const char* seq, int len);
// The rows of the store menu, in table order (a menu key is the index of its row). The recording rows act
// while the type of message is recorded speech (the message is then the text to display); a sequence
// stored with computer speech keeps no recording.
enum EStoreMenuItem {
    STORE_MENU_MESSAGE,
    STORE_MENU_LABEL,
    STORE_MENU_ICON,
    STORE_MENU_COLOUR,
    STORE_MENU_NEXT_ICONS,
    STORE_MENU_OK,
    STORE_MENU_CANCEL,
    STORE_MENU_RECORD,
    STORE_MENU_LISTEN,
    STORE_MENU_IMPORT_SOUND,
    STORE_MENU_DELETE_RECORDING,
    STORE_MENU_TYPE_OF_MESSAGE,  // left button computer speech, right button recorded speech
    STORE_MENU_ITEMS
};
// With global_settings.SimpleMode the store menu is a row of small steps: "Type of Message" with OK and
// Cancel, for recorded speech the recording (Record, Listen, OK, Cancel), then the message prompt, whose OK
// stores. The rows of the steps, in table order (the first step has OK, Cancel and the type row).
enum EStoreStepItem {
    STORE_STEP_OK,
    STORE_STEP_CANCEL,
    STORE_STEP_TYPE_OF_MESSAGE = 2,
    STORE_STEP_RECORD = 2,
    STORE_STEP_LISTEN,
    STORE_STEP_ITEMS
};
// ERASE-CORE: asks for a stored sequence and erases it after the user agrees. bWithTarget is kept for the
// word-form rules, which no path switches on.
void EraseCore(int bWithTarget);
// "Erase All Sequences Beginning with selected Icon(s)": asks for a prefix, then (after the user agreed)
// erases every stored sequence beginning with it and the category prompts stored under it. The number of
// sequences erased.
int EraseSequences();
// The icons' names of a sequence, blank-separated, cut to maxChars with "?" at the end.
// The prompts that show a sequence's names cut them to this many characters.
constexpr int MAX_SHOWN_NAMES = 64;
std::string SequenceNames(const char* seq, int len, int maxChars);
// MID-SEQ-CATEGORY for seq (len icons), or with seq null for a partial sequence the user enters. 0.
int StorePartialSequence(const char* seq, int len);
// The rows of its menu, in table order (a menu key is the index of its row).
enum EPartialSequenceItem {
    PARTIAL_MENU_ICON,
    PARTIAL_MENU_LABEL,
    PARTIAL_MENU_COLOUR,
    PARTIAL_MENU_CLEAR,
    PARTIAL_MENU_SHOW_SEQUENCE,
    PARTIAL_MENU_OK,
    PARTIAL_MENU_CANCEL,
    PARTIAL_MENU_ITEMS
};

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
// The key grid of ACTIVATE-KEY's chooser: Cancel, then one row for every key of the grid, row by row.
enum EKeyGridChooserItem { KEY_GRID_CANCEL, KEY_GRID_FIRST_KEY };
// Registers STORE-CORE, EDIT-CORE, ERASE-CORE and MID-SEQ-CATEGORY with the function dispatcher.
void RegisterStoreFunctions();

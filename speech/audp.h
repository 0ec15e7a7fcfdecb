// Auditory prompts: the spoken names of characters and functions used for the prompt of a scan position,
// and the end of a prompt, which lets the scanner step on. Scanning (access/scan) hands down where it
// stands; the end of the prompt goes back up through the upcall ScanPromptSpoken.
//
//     char name[64];
//     GetCharacterName(',', name);       // "comma "
//     GetFunctionPromptName(51, name);   // "up  "
//     SpeakAuditoryPrompt(place);        // "row 4", "comma ", "speak display " ...
//     PromptSpeechDone();                // prompt_speaking := 0, the scanner steps on
#pragma once

#include <string>

// The spoken name of a character (return, space, the punctuation marks, brackets and braces) into out
// (at least 32 bytes); any other character is spoken as itself.
void GetCharacterName(int ch, char* out);
// The spoken name of a function code into out (at least 64 bytes): the arrows by direction, the others
// by their function name with "/" and "-" as spaces.
void GetFunctionPromptName(int code, char* out);
// 1 when the text holds a character other than a space.
int bHasNonBlank(const char* text);
// The prompt of user key 1, 2 or 3 (column 0..2 of the user-key block): its stored text with the functions
// by name and "-", "/", "(", ")" as spaces, at most 64 characters; "empty " for a key without text.
std::string UserKeyPromptText(int column);
// What the scanner frames, as far as its prompt differs: the word list, the user keys, one word of the list
// or one user key (its index in `column`), the text strip, a group of the screen beside the grid (no
// prompt) or one of its entries (a status key of a key pick, its index in `column`), or a place of the key
// grid.
enum EScanPromptItem {
    SCAN_PROMPT_GRID,
    SCAN_PROMPT_WORD_LIST,
    SCAN_PROMPT_USER_KEYS,
    SCAN_PROMPT_WORD,
    SCAN_PROMPT_USER_KEY,
    SCAN_PROMPT_TEXT_STRIP,
    SCAN_PROMPT_SCREEN_GROUP,
    SCAN_PROMPT_SCREEN_ENTRY
};
// Where the scanner stands, as scanning tells it.
struct SScanPromptPlace {
    EScanPromptItem item = SCAN_PROMPT_GRID;
    int row = 0, column = 0;      // the scan position; the row below the grid is the text strip
    bool on_key = false;          // one key is framed, not a row, column or group
    bool group_framed = false;    // a group of the scan pattern is framed
    bool top_row_framed = false;  // that group is the whole top row (one row high, in row 0)
    int group_prompt_code = 0;    // the key code of the group's category prompt (36, 44, 240, 241), 0 none
    int group_number = 0;         // the framed group's 1-based number among the groups of keys scanned
};
// Speaks the prompt of the scan position (the framed block, key, row or column) in the prompt voice.
int SpeakAuditoryPrompt(const SScanPromptPlace& place);
// Cancels a prompt being spoken for the scan position.
void CancelPromptSpeech();
// The prompt has been spoken (or there is nothing to say): the scanner steps on (ScanPromptSpoken).
int PromptSpeechDone();

// Auditory prompts: the spoken names of characters and functions used for the prompt of a scan position,
// and the end of a prompt, which lets the scanner step on.
//
//     char name[64];
//     GetCharacterName(',', name);       // "comma "
//     GetFunctionPromptName(51, name);   // "up  "
//     SpeakAuditoryPrompt();             // "row 4", "comma ", "speak display " ...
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
// Speaks the prompt of the scan position (the framed block, key, row or column) in the prompt voice.
int SpeakAuditoryPrompt();
// The prompt has been spoken (or there is nothing to say): the scanner steps on.
int PromptSpeechDone();

// Stand-in until storing and editing sequences, with its text-entry prompt, lands.
//
// The modal text entry: asks for at most maxLength characters, starting from the text in buffer. The
// answers come from prompt_answers, oldest first (set by tests); with none left the entry is cancelled.
//
// The display form of the function item last read by GetNextItem (fn_code, fn_str): the opening guillemet,
// the function's name, "(" text argument ")" for the codes that take one, the closing guillemet.
#pragma once

#include <deque>
#include <string>
#include <vector>

extern std::deque<std::string> prompt_answers;
// The prompts asked, oldest first.
extern std::deque<std::string> prompts_asked;

// 1 with the answer in buffer (terminated, cut to maxLength) and its length in *length; 0 on cancel.
int PromptForText(const char* prompt, char* buffer, int maxLength, int* length);

// The interface mode (page and mode) saved before a modal screen and re-entered after it.
void SaveUiMode();
void RestoreUiMode();

// Writes at most len - 1 characters and a terminator into buf; the length written. style is ignored.
int RenderFunctionCall(char* buf, int len, int style);

// STORE-CORE (bEdit 0) and EDIT-CORE (1) for a sequence (null: the user enters one), and the mid-sequence
// category of a partial sequence. The stand-in records the sequences it was given (read by tests).
void StoreCore(int bEdit, const char* seq, int len);
int StorePartialSequence(const char* seq, int len);
extern std::vector<std::string> stored_core_sequences;
extern std::vector<std::string> stored_partial_sequences;

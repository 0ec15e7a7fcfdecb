// Stand-in until the text-entry prompt lands.
//
// The modal text entry: asks for at most maxLength characters, starting from the text in buffer. The
// answers come from prompt_answers, oldest first (set by tests); with none left the entry is cancelled.
#pragma once

#include <deque>
#include <string>

extern std::deque<std::string> prompt_answers;
// The prompts asked, oldest first.
extern std::deque<std::string> prompts_asked;

// 1 with the answer in buffer (terminated, cut to maxLength) and its length in *length; 0 on cancel.
int PromptForText(const char* prompt, char* buffer, int maxLength, int* length);

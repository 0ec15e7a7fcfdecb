// The program-wide text prompt: a modal text entry on the spell page, under a banner that shows what is
// asked. Every component that asks the user for a text (a name, a label, a message, a function's text
// argument) asks through it.
//
//     char name[33] = "old";
//     int length = 0;
//     if (PromptForText(32, name, &length, FN_PROMPT_OK, "Spell name, then select OK")) ...   // name changed
//
// The mode and the menu that were up come back as they were after the prompt. Main thread only.
#pragma once

#include <string>

// The function code that accepts the prompt (OK) and the one that cancels it.
constexpr int FN_PROMPT_OK = 45;
constexpr int FN_PROMPT_CANCEL = 112;

// The modal text entry on the spell page: maxLen characters at most, starting from the text in buf (NUL
// terminated, at most maxLen characters). endCode (mostly FN_PROMPT_OK) accepts: buf gets the text,
// *pLen its length, result 1. Cancel (FN_PROMPT_CANCEL, Esc) gives 0 with buf as it was. With bAllowInsert
// INSERT-TOOL, PAGE-LINK and ACTIVITY-LINK insert function items, and unless bNoEncode function names typed
// between guillemets become items. secondText (or null) is shown in the message window while the prompt
// is up.
int PromptForText(int maxLen, char* buf, int* pLen, int endCode, const char* prompt, int bAllowInsert = 0,
                  int bNoEncode = 0, const char* secondText = nullptr, int reserved = 0);
// 1 while a text prompt is up (the spell page shown for it is the storing keyboard, see GoToPage).
extern int edit_mode;

// Scripted runs answer prompts without typing: while a source is installed every prompt asks it first
// (*answer holds the text the entry starts from); true with the answer accepts, false cancels.
using PromptAnswerSource = bool (*)(const char* prompt, std::string* answer);
void SetPromptAnswerSource(PromptAnswerSource source);

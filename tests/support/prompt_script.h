// Scripted answers for the text-entry prompt, for tests of screens that ask for text: while answering is
// on, every prompt takes the oldest of prompt_answers (cut to its length) and is recorded in prompts_asked,
// the text its entry started from in prompts_started; with no answer left it is cancelled.
//
//     testsupport::AnswerPromptsFromScript(true);    // switched off again before the next test
//     prompt_answers = {"Food"};
#pragma once

#include <deque>
#include <string>

extern std::deque<std::string> prompt_answers;
extern std::deque<std::string> prompts_asked;
extern std::deque<std::string> prompts_started;

namespace testsupport {
void AnswerPromptsFromScript(bool on);
}

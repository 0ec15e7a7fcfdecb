// Scripted answers for the text-entry prompt.
#include "tests/support/prompt_script.h"

#include "screen/prompt.h"

// Hooks a scripted answer source into the prompt and shares three global queues with the tests,
// which fill and read them directly.
std::deque<std::string> prompt_answers;
std::deque<std::string> prompts_asked;
std::deque<std::string> prompts_started;

namespace testsupport {
namespace {

bool AnswerPromptFromScript(const char* prompt, std::string* answer) {
    // Both records are made before the check for an answer, so a cancelled prompt is listed too.
    prompts_asked.push_back(prompt);
    prompts_started.push_back(*answer);
    if (prompt_answers.empty()) return false;
    *answer = prompt_answers.front();
    prompt_answers.pop_front();
    return true;
}

}  // namespace

void AnswerPromptsFromScript(bool on) {
    prompt_answers.clear();
    prompts_asked.clear();
    prompts_started.clear();
    SetPromptAnswerSource(on ? AnswerPromptFromScript : nullptr);
}

}  // namespace testsupport

// Stand-in until the text-entry prompt lands.
#include "vocab/store.h"

#include <cstring>

// Plays the text prompt from a queue: each call logs its prompt, then uses up the oldest answer.
std::deque<std::string> prompt_answers;
std::deque<std::string> prompts_asked;

int PromptForText(const char* prompt, char* buffer, int maxLength, int* length) {
    prompts_asked.push_back(prompt ? prompt : "");
    if (prompt_answers.empty()) return 0;
    std::string answer = prompt_answers.front().substr(0, size_t(maxLength));
    prompt_answers.pop_front();
    // Copies the terminator too, so buffer needs maxLength + 1 bytes.
    std::memcpy(buffer, answer.c_str(), answer.size() + 1);
    if (length) *length = int(answer.size());
    return 1;
}

void SaveUiMode() {}
void RestoreUiMode() {}

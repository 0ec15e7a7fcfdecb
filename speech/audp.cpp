// Auditory prompts: spoken names of characters and functions, and the end of a spoken prompt.
#include "speech/audp.h"

#include <cstdio>
#include <cstring>

#include "runtime/msgtext.h"
#include "runtime/txt.h"
#include "speech/speech.h"

namespace {

struct SCharacterName {
    int ch;
    int text_id;
};
const SCharacterName character_names[] = {
    {13, 14},  {27, 12},  {' ', 13}, {'!', 23}, {'"', 27}, {'#', 20}, {'(', 28}, {')', 29}, {',', 22},
    {'.', 21}, {':', 26}, {';', 25}, {'?', 24}, {'[', 15}, {']', 16}, {'{', 30}, {'}', 31},
};

constexpr int FIRST_ARROW_CODE = 51;  // 51 up, 52 down, 53 left, 54 right
constexpr int FIRST_ARROW_TEXT = 34;

}  // namespace

void GetCharacterName(int ch, char* out) {
    for (const SCharacterName& name : character_names) {
        if (name.ch == ch) {
            std::strcpy(out, TXT[name.text_id]);
            return;
        }
    }
    out[0] = char(ch);
    out[1] = 0;
}

void GetFunctionPromptName(int code, char* out) {
    if (code >= FIRST_ARROW_CODE && code < FIRST_ARROW_CODE + 4) {
        std::strcpy(out, TXT[FIRST_ARROW_TEXT + code - FIRST_ARROW_CODE]);
        return;
    }
    std::snprintf(out, 64, "%s", GetFunctionName(code));
    for (char* p = out; *p; ++p)
        if (*p == '/' || *p == '-') *p = ' ';
}

int bHasNonBlank(const char* text) {
    for (const char* p = text; *p; ++p)
        if (*p != ' ') return 1;
    return 0;
}

int PromptSpeechDone() {
    prompt_speaking = 0;
    return 0;
}

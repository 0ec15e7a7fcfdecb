// Stand-in until the word-prediction dictionary lands.
//
// The language table with the alphabets of the prediction languages, and the word lookup used when the
// device learns a played word.
#pragma once

#include <string>

struct LangDef {
    int nLetters;
    char szExt[5];
    const char* pAlphabet;
};
constexpr int NUM_LANGUAGES = 5;
extern LangDef lang_def[NUM_LANGUAGES];
// The index of the language in use (0 English, 1 German, 2 French ...).
extern int crnt_language;
// The word number of the word most recently picked or played (0 none).
extern int wp_picked_addr;
// The word's number in the dictionary; 0 when unknown. The stand-in knows no words.
int GetWordNumber(const char* word);
// The dictionary has learnt words that its file does not have yet.
extern int wp_dict_dirty;
// Writes the dictionary's file. 1 saved; 0 failed (reason in *message). The stand-in writes nothing.
int SavePredictionDict(std::string* message);

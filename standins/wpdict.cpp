// Stand-in until the word-prediction dictionary lands.
#include "vocab/wpdbase.h"

// Holds the languages' letters and the prediction dictionary's state. Each number is the length of
// the letter string: two signs and 26 letters make 28 for .ENG.
LangDef lang_def[NUM_LANGUAGES] = {
    {28, ".ENG", "'-abcdefghijklmnopqrstuvwxyz"},
    {33, ".GER", "'-abcdefghijklmnopqrstuvwxyz~\xDF\xE4\xF6\xFC"},
    {43, ".FRE", "'-_abcdefghijklmnopqrstuvwxyz~\xE0\xE2\xE7\xE8\xE9\xEA\xEB\xEE\xEF\xF4\xF9\xFB\xFC"},
    {0, "", ""},
    {0, "", ""},
};
int crnt_language = 0;
int wp_picked_addr = 0;

int GetWordNumber(const char*) {
    return 0;
}

int wp_dict_dirty = 0;

int SavePredictionDict(std::string*) {
    wp_dict_dirty = 0;
    return 1;
}

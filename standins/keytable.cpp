// Stand-in until the key table lands.
#include "standins/keytable.h"

KeyRecord key_table[KEY_TABLE_SIZE];

int bIsActivityKey(int location) {
    if (location < 0 || location >= KEY_TABLE_SIZE) return 0;
    const std::string& text = key_table[location].Contents;
    return text.size() >= 2 && uint8_t(text[0]) == 164 && text[1] == '*';
}

void ResetKeyTable() {
    for (int i = 0; i < KEY_TABLE_SIZE; ++i)
        key_table[i] = KeyRecord{std::string(), i, 0};
}

namespace {
// The table holds the reset state from program load.
const bool key_table_ready = (ResetKeyTable(), true);
}  // namespace

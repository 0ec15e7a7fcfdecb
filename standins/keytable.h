// Stand-in until the key table lands.
//
// The three key properties the device loop and the key filters read, one record per key location.
#pragma once

#include <string>

constexpr int KEY_TABLE_SIZE = 112;

struct KeyRecord {
    std::string Contents;  // stored message text of a tool key ("" for an icon key)
    int Icon = 0;          // the key's icon code
    int Hidden = 0;
};

extern KeyRecord key_table[KEY_TABLE_SIZE];

// 1 when the key's Contents begins with FUNC_MARK and "*".
int bIsActivityKey(int location);
// Each key gets its own location as icon, no text, not hidden.
void ResetKeyTable();

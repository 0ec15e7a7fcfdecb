// Fuzz entry point for the activity records: any bytes, read as a series of activity-area records (key
// length, key, data length, data), either are refused or give activities that can be listed, chosen and
// drawn without harm.
#include <cstddef>
#include <cstdint>

#include "base/Settings.h"
#include "screen/activity.h"
#include "vocab/dbase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (OrvAreaStart == nullptr) InitDbImages(1);
    ClearArea(ACT_AREA);
    size_t at = 0;
    while (at + 2 <= size) {
        const int key_length = 1 + data[at] % 4;
        const int data_length = data[at + 1] % 48;
        at += 2;
        if (at + size_t(key_length + data_length) > size) break;
        const char* key = reinterpret_cast<const char*>(data + at);
        DeleteDbRecord(ACT_AREA, key, key_length);
        StoreDbRecord(ACT_AREA, key, key_length, reinterpret_cast<const char*>(data + at + key_length),
                      data_length, nullptr, "n", 0, 0xFFFFFF, nullptr, nullptr, 0);
        at += size_t(key_length + data_length);
    }
    RebuildActivityTable();
    const int count = NumberOfActivities();
    for (int position = 0; position < count && position < 64; ++position) {
        const int activity = GetActivityAtPosition(position);
        if (activity < 0 || activity >= MAX_ACTIVITIES) continue;
        char icon[ACT_ICON_NAME_LEN + 1], name[ACT_NAME_LEN + 1], prompt[ACTPROMPTLEN + 1];
        int type = 0, flag = 0, frames = 0, colour = 0;
        if (ReadActivityHeader(activity, &type, &flag, &frames, icon, name, prompt, &colour) &&
            (frames < 1 || frames > MAX_FRAMES))
            __builtin_trap();
    }
    status.GetActivity.SetClamped(1);
    act_first_choice = count > 0 ? 0 : -1;
    for (int key = 0; key < KeysPerRow(); ++key)
        if (!bIsActTool(key)) GetChoiceKeyActivity(key);
    CheckCurrentActivity();
    ClearArea(ACT_AREA);
    return 0;
}

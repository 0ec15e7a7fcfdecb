// Infrared remote learning: the device table of IR_AREA.
#include "links/irlearn.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "menus/menu.h"
#include "runtime/crt.h"
#include "runtime/txt.h"
#include "vocab/dbase.h"

SIRListEntry ir_devices[IR_MAX_DEVICES];
int ir_device_count = 0;
uint8_t ir_current_device = 0;

namespace {

constexpr int ID_COUNT = IR_MAX_ID + 1;
constexpr int LABEL_LINE = 9;
constexpr int TXT_MORE_ITEMS = 786;

std::string IrKey(int a, int b) {
    return {char(a), char(b)};
}

// The record's message, "" when it has none.
std::string FetchIrMessage(const std::string& key) {
    SDbRecordCopy copy;
    return FetchDbRecordCopy(IR_AREA, key.data(), int(key.size()), &copy) ? copy.message : std::string();
}

bool bIrRecordExists(const std::string& key) {
    return (FindDbSequence(IR_AREA, key.data(), int(key.size())) & 2) != 0;
}

// The ids that have a record {prefix, id} (two-byte keys only), in id order.
std::vector<int> IdsUnder(int prefix) {
    std::vector<int> ids;
    for (const std::string& key : FindDbKeysWithPrefix(IR_AREA, std::string(1, char(prefix))))
        if (key.size() == 2) ids.push_back(uint8_t(key[1]));
    return ids;
}

// A function's record holds its name and a zero; anything after that is its signal.
bool bDeviceHasSignals(int device) {
    for (int function : IdsUnder(device)) {
        const std::string data = FetchIrMessage(IrKey(device, function));
        if (data.size() > std::strlen(data.c_str()) + 1) return true;
    }
    return false;
}

}  // namespace

void SortIRList(SIRListEntry* entries, int n) {
    static constexpr int GAPS[] = {1391376, 463792, 198768, 86961, 33936, 13776, 4592, 1968,
                                   861,     336,    112,    48,    21,    7,     3,    1};
    for (int gap : GAPS) {
        if (gap >= n) continue;
        for (int i = gap; i < n; ++i) {
            const SIRListEntry moving = entries[i];
            int j = i;
            for (; j >= gap && StrCmpNoCase(entries[j - gap].name, moving.name) > 0; j -= gap)
                entries[j] = entries[j - gap];
            entries[j] = moving;
        }
    }
}

void LoadIRDeviceList() {
    ir_device_count = 0;
    for (int device : IdsUnder(IR_DEVICE_KEY)) {
        if (ir_device_count == IR_MAX_DEVICES) break;
        SIRListEntry& entry = ir_devices[ir_device_count++];
        entry.id = device;
        char name[IR_NAME_LEN + 1];
        GetIRDeviceName(device, name);
        std::snprintf(entry.name, sizeof entry.name, "%s", name);
        entry.has_signals = bDeviceHasSignals(device);
    }
    SortIRList(ir_devices, ir_device_count);
    if (ir_current_device >= ir_device_count) ir_current_device = 0;
}

int GetIRDeviceName(int device, char* name) {
    name[0] = '\0';
    const std::string key = IrKey(IR_DEVICE_KEY, device);
    if (!bIrRecordExists(key)) return 0;
    const std::string data = FetchIrMessage(key);
    const size_t length = std::min({data.size(), std::strlen(data.c_str()), size_t(IR_NAME_LEN)});
    std::memcpy(name, data.data(), length);
    name[length] = '\0';
    return 1;
}

bool bIrDeviceNameInUse(const char* name, int exceptDevice) {
    for (int device : IdsUnder(IR_DEVICE_KEY)) {
        char other[IR_NAME_LEN + 1];
        if (device != exceptDevice && GetIRDeviceName(device, other) && StrCmpNoCase(other, name) == 0)
            return true;
    }
    return false;
}

int NextFreeIRId(int bDevice) {
    int prefix = IR_DEVICE_KEY;
    if (!bDevice) {
        if (ir_device_count == 0) return -1;
        prefix = ir_devices[ir_current_device].id;
    }
    const int limit = bDevice ? IR_MAX_DEVICES : IR_MAX_FUNCTIONS;
    // Every record counts towards the limit, wherever its id lies.
    const bool full = int(IdsUnder(prefix).size()) >= limit;
    // The internal devices' ids are never given to a device of the user's, present or not.
    const int first = bDevice ? IR_INTERNAL_DEVICES : 0;
    for (int id = first; id < ID_COUNT; ++id) {
        const std::string key = IrKey(prefix, id);
        if (FindDbSequence(IR_AREA, key.data(), 2) == 0) return full ? IR_NO_ROOM_FOR_ID : id;
    }
    for (int id = first; id < ID_COUNT; ++id) {
        const std::string mark = IrKey(prefix, id) + '\0';
        if (!bIrRecordExists(mark)) continue;
        if (full) return IR_NO_ROOM_FOR_ID;
        DeleteDbRecord(IR_AREA, mark.data(), int(mark.size()));
        return id;
    }
    return -1;
}

std::string SplitIRLabel(const std::string& text) {
    const int length = int(text.size());
    if (length <= LABEL_LINE) return text;
    int split = LABEL_LINE;
    for (int i = LABEL_LINE - 1; i >= std::max(0, length - 10); --i)
        if (std::string_view("- /,._").find(text[size_t(i)]) != std::string_view::npos) {
            split = i + 1;
            break;
        }
    return text.substr(0, size_t(split)) + '\n' + text.substr(size_t(split));
}

// ---- The pick list ----

namespace {

constexpr int PICK_ROWS = 4;
constexpr int PICK_COLUMNS = 9;
constexpr int PICK_CELLS = PICK_ROWS * PICK_COLUMNS;
constexpr int PICK_FIXED = 2;

struct SPickList {
    std::vector<std::string> names;
    std::vector<int> ids;
    int first = 0;
    int chosen = -1;
} pick;

void OnPickCell(int action, int key) {
    const size_t index = size_t(pick.first + (key >> 4) * PICK_COLUMNS + (key & 15));
    if (index >= pick.names.size()) return;
    if (action == MENU_DRAW) {
        DrawKeyText(key, 1, SplitIRLabel(pick.names[index]).c_str(), 1, 0xFFFFFF, 0);
        return;
    }
    pick.chosen = pick.ids[index];
    in_menu = 0;
}

void OnPickMore(int action, int) {
    if (action == MENU_DRAW) return;
    pick.first += PICK_CELLS;
    if (pick.first >= int(pick.names.size())) pick.first = 0;
    RedrawMenu(1);
}

void OnPickCancel(int action, int) {
    if (action == MENU_DRAW) return;
    pick.chosen = -1;
    in_menu = 0;
}

constexpr std::array<MenuItem, PICK_FIXED + PICK_CELLS> MakePickRows() {
    std::array<MenuItem, PICK_FIXED + PICK_CELLS> rows{};
    rows[0] = {OnPickMore, -1, 1, 0x46, 9, TXT_MORE_ITEMS, 0, 0, 0, 0, 0};
    rows[1] = {OnPickCancel, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0};
    for (int i = 0; i < PICK_CELLS; ++i)
        rows[size_t(PICK_FIXED + i)] = {
            OnPickCell, -1, 1, uint8_t((i / PICK_COLUMNS) << 4 | i % PICK_COLUMNS), 1, 0, 0, 0, 0, 0, 0};
    return rows;
}
constexpr auto pick_rows = MakePickRows();
const MenuHeader pick_menu{0, pick_rows.data()};

}  // namespace

int ChooseIRDevice(int titleText) {
    LoadIRDeviceList();
    pick = SPickList{};
    for (int i = 0; i < ir_device_count; ++i) {
        pick.names.emplace_back(ir_devices[i].name);
        pick.ids.push_back(ir_devices[i].id);
    }
    const int rows = std::min(ir_device_count, PICK_CELLS) + PICK_FIXED;
    RunMenu(&pick_menu, rows, TXT[titleText], 1, 1, 0);
    return pick.chosen;
}

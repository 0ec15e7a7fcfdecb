// Infrared remote learning: the device and function tables of IR_AREA, the pick lists and the signals.
#include "links/irlearn.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/crt.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt.h"
#include "runtime/globals.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "vocab/dbase.h"

// Slots past ir_device_count keep stale entries from earlier loads, so readers must stop at the
// count.
SIRListEntry ir_devices[IR_MAX_DEVICES];
int ir_device_count = 0;
// A position in the sorted list, not a device id. After a reload the same position may name
// another device, because only its range is corrected.
uint8_t ir_current_device = 0;
SIRListEntry ir_functions[IR_MAX_FUNCTIONS];
int ir_function_count = 0;
uint8_t ir_current_function = 0;

namespace {

constexpr int ID_COUNT = IR_MAX_ID + 1;
constexpr int LABEL_LINE = 9;

// Ids end at 249, so a function key {device, function} can never begin with IR_DEVICE_KEY (254).
// The key is two bytes long even when a byte is zero, which is why callers pass its size along.
std::string IrKey(int a, int b) {
    return {char(a), char(b)};
}

// The record's message, "" when it has none.
std::string FetchIrMessage(const std::string& key) {
    SDbRecordCopy copy;
    // A missing record and an empty one give the same result here; bIrRecordExists tells them
    // apart.
    return FetchDbRecordCopy(IR_AREA, key.data(), int(key.size()), &copy) ? copy.message : std::string();
}

bool bIrRecordExists(const std::string& key) {
    // Bit 2 stands for a record under exactly this key. NextFreeIRId compares the whole result
    // with zero instead, because there a deletion mark under the longer key has to count too.
    return (FindDbSequence(IR_AREA, key.data(), int(key.size())) & 2) != 0;
}

// The ids that have a record {prefix, id} (two-byte keys only), in id order.
std::vector<int> IdsUnder(int prefix) {
    std::vector<int> ids;
    // The size test drops the three-byte deletion marks. The cast to uint8_t keeps ids above 127
    // from turning negative where char is signed.
    for (const std::string& key : FindDbKeysWithPrefix(IR_AREA, std::string(1, char(prefix))))
        if (key.size() == 2) ids.push_back(uint8_t(key[1]));
    return ids;
}

// A function's record holds its name and a zero; anything after that is its signal.
bool bFunctionHasSignal(int device, int function) {
    const std::string data = FetchIrMessage(IrKey(device, function));
    // "Power" and its zero make 6 bytes, so a record of 6 bytes has no signal and a longer one
    // has. Padding zeros would count as well, which is why RenameIRFunction stores a record
    // without a signal unpadded.
    return data.size() > std::strlen(data.c_str()) + 1;
}

bool bDeviceHasSignals(int device) {
    for (int function : IdsUnder(device))
        if (bFunctionHasSignal(device, function)) return true;
    return false;
}

// The name of a record (at most 15 characters) into name: 1, or 0 with "" when there is no record.
int GetIrRecordName(const std::string& key, char* name) {
    // Cleared first, so that a caller that ignores the result still finds a valid empty string.
    name[0] = '\0';
    if (!bIrRecordExists(key)) return 0;
    const std::string data = FetchIrMessage(key);
    const size_t length = std::min({data.size(), std::strlen(data.c_str()), size_t(IR_NAME_LEN)});
    std::memcpy(name, data.data(), length);
    name[length] = '\0';
    return 1;
}

}  // namespace

void SortIRList(SIRListEntry* entries, int n) {
    // Gaps not below n are skipped: a list of 48 is sorted with 21, 7, 3 and 1. The last gap must
    // be 1, since that pass is a plain insertion sort and leaves the list fully ordered.
    static constexpr int GAPS[] = {1391376, 463792, 198768, 86961, 33936, 13776, 4592, 1968,
                                   861,     336,    112,    48,    21,    7,     3,    1};
    for (int gap : GAPS) {
        if (gap >= n) continue;
        for (int i = gap; i < n; ++i) {
            // A copy, because the shifting below overwrites entries[i].
            const SIRListEntry moving = entries[i];
            int j = i;
            // The test j >= gap has to come first; it keeps j - gap from reaching before the
            // array.
            for (; j >= gap && StrCmpNoCase(entries[j - gap].name, moving.name) > 0; j -= gap)
                entries[j] = entries[j - gap];
            entries[j] = moving;
        }
    }
}

void LoadIRDeviceList() {
    ir_device_count = 0;
    for (int device : IdsUnder(IR_DEVICE_KEY)) {
        // The cut comes before the sort and follows id order, so the devices with the highest ids
        // are the ones left out.
        if (ir_device_count == IR_MAX_DEVICES) break;
        SIRListEntry& entry = ir_devices[ir_device_count++];
        entry.id = device;
        char name[IR_NAME_LEN + 1];
        GetIRDeviceName(device, name);
        std::snprintf(entry.name, sizeof entry.name, "%s", name);
        entry.has_signals = bDeviceHasSignals(device);
    }
    SortIRList(ir_devices, ir_device_count);
    // An empty list also gives index 0, where no valid entry lies; users of the index test
    // ir_device_count first.
    if (ir_current_device >= ir_device_count) ir_current_device = 0;
}

int GetIRDeviceName(int device, char* name) {
    return GetIrRecordName(IrKey(IR_DEVICE_KEY, device), name);
}

bool bIrDeviceNameInUse(const char* name, int exceptDevice) {
    // Reads the records and not ir_devices, so the answer does not depend on when the list was
    // last loaded.
    for (int device : IdsUnder(IR_DEVICE_KEY)) {
        char other[IR_NAME_LEN + 1];
        if (device != exceptDevice && GetIRDeviceName(device, other) && StrCmpNoCase(other, name) == 0)
            return true;
    }
    return false;
}

// Works in two passes: first an id with neither a record nor a deletion mark, then the lowest id
// that has only a mark. For a function the device list must be loaded, because the current device
// gives the key prefix.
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
        // A free id is looked for even when the limit is reached, so that "limit reached" and "no
        // id left" (-1) stay different answers.
        if (FindDbSequence(IR_AREA, key.data(), 2) == 0) return full ? IR_NO_ROOM_FOR_ID : id;
    }
    for (int id = first; id < ID_COUNT; ++id) {
        // Adding the character '\0' appends a real third byte; adding the literal "\0" would
        // append nothing.
        const std::string mark = IrKey(prefix, id) + '\0';
        if (!bIrRecordExists(mark)) continue;
        // Tested before the deletion, so a refused request leaves the mark in place.
        if (full) return IR_NO_ROOM_FOR_ID;
        DeleteDbRecord(IR_AREA, mark.data(), int(mark.size()));
        // With its mark gone the id looks fresh, so the next call can return it again until the
        // caller stores a record under it.
        return id;
    }
    return -1;
}

std::string SplitIRLabel(const std::string& text) {
    const int length = int(text.size());
    if (length <= LABEL_LINE) return text;
    int split = LABEL_LINE;
    // The lower bound keeps the second line to 9 characters when a separator is found. "Volume up
    // TV" has 12 characters, so i runs from 8 down to 2, meets the space at 6 and gives "Volume "
    // and "up TV". The separator stays on the first line.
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
constexpr int PICK_FIXED = IR_PICK_FIRST_NAME;

// State shared by the menu callbacks and RunPickList: first is the index of the name in the top
// left cell, and names and ids run in parallel.
struct SPickList {
    std::vector<std::string> names;
    std::vector<int> ids;
    int first = 0;
    int chosen = -1;
} pick;

void OnPickCell(int action, int key) {
    // The high four bits of key are the row, the low four the column. On the second screen (first
    // = 36) key 0x12 gives 36 + 1 * 9 + 2 = 47, the last of 48 names.
    const size_t index = size_t(pick.first + (key >> 4) * PICK_COLUMNS + (key & 15));
    // Cells behind the last name are neither drawn nor selectable.
    if (index >= pick.names.size()) return;
    if (action == MENU_DRAW) {
        DrawKeyText(key, 1, SplitIRLabel(pick.names[index]).c_str(), 1, 0xFFFFFF, 0);
        return;
    }
    pick.chosen = pick.ids[index];
    // Clearing in_menu ends the menu, after which RunPickList reads pick.chosen.
    in_menu = 0;
}

void OnPickMore(int action, int) {
    // The same callback is called for drawing; without this return a mere redraw would turn the
    // page.
    if (action == MENU_DRAW) return;
    pick.first += PICK_CELLS;
    // Wraps to the first screen: with 48 names first goes 0, 36, then 72, which becomes 0.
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
    rows[IR_PICK_MORE_ITEMS] = {OnPickMore, -1, 1, 0x46, 9, TXT_MORE_ITEMS, 0, 0, 0, 0, 0};
    rows[IR_PICK_CANCEL] = {OnPickCancel, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0};
    // Cell i gets its row and column packed into the key, as OnPickCell unpacks them: cell 20 is
    // row 2, column 2, key 0x22.
    for (int i = 0; i < PICK_CELLS; ++i)
        rows[size_t(PICK_FIXED + i)] = {
            OnPickCell, -1, 1, uint8_t((i / PICK_COLUMNS) << 4 | i % PICK_COLUMNS), 1, 0, 0, 0, 0, 0, 0};
    return rows;
}
// Kept at namespace scope because pick_menu holds a pointer to its data.
constexpr auto pick_rows = MakePickRows();
const MenuHeader pick_menu{MENU_ID_IR_PICK, pick_rows.data()};

}  // namespace

namespace {

int RunPickList(const SIRListEntry* entries, int count, int titleText) {
    // Drops the page and the choice of the previous run, so a menu that ends without a choice
    // returns -1.
    pick = SPickList{};
    for (int i = 0; i < count; ++i) {
        pick.names.emplace_back(entries[i].name);
        pick.ids.push_back(entries[i].id);
    }
    // The name cells come last in the table, so a short list simply cuts the table: 5 names give 7
    // rows, 48 names give 38.
    const int rows = std::min(count, PICK_CELLS) + PICK_FIXED;
    RunMenu(&pick_menu, rows, TXT[titleText], 1, 1, 0);
    return pick.chosen;
}

}  // namespace

// Returns an id, not a list position; ir_current_device is not moved to the chosen device.
int ChooseIRDevice(int titleText) {
    LoadIRDeviceList();
    return RunPickList(ir_devices, ir_device_count, titleText);
}

// ---- Functions ----

namespace {

// The index of the device in the device list, -1 when it is not there.
int DeviceListIndex(int device) {
    for (int i = 0; i < ir_device_count; ++i)
        if (ir_devices[i].id == device) return i;
    return -1;
}

}  // namespace

// Relies on the device list being loaded already, since the current device is looked up there.
void LoadIRFunctionList() {
    ir_function_count = 0;
    if (ir_device_count > 0) {
        const int device = ir_devices[ir_current_device].id;
        for (int function : IdsUnder(device)) {
            if (ir_function_count == IR_MAX_FUNCTIONS) break;
            SIRListEntry& entry = ir_functions[ir_function_count++];
            entry.id = function;
            char name[IR_NAME_LEN + 1];
            GetIRFunctionName(device, function, name);
            std::snprintf(entry.name, sizeof entry.name, "%s", name);
            entry.has_signals = bFunctionHasSignal(device, function);
        }
        SortIRList(ir_functions, ir_function_count);
    }
    if (ir_current_function >= ir_function_count) ir_current_function = 0;
}

int GetIRFunctionName(int device, int function, char* name) {
    return GetIrRecordName(IrKey(device, function), name);
}

bool bIrFunctionNameInUse(int device, const char* name, int exceptFunction) {
    // Reads the records directly, so the function list need not be loaded for this device.
    for (int function : IdsUnder(device)) {
        char other[IR_NAME_LEN + 1];
        if (function != exceptFunction && GetIRFunctionName(device, function, other) &&
            StrCmpNoCase(other, name) == 0)
            return true;
    }
    return false;
}

int DeleteIRRecord(int a, int b) {
    const std::string key = IrKey(a, b);
    const int result = DeleteDbRecord(IR_AREA, key.data(), 2);
    // The mark is written only after a successful deletion. If storing the mark fails, its error
    // is returned although the record is already gone.
    if (result != DB_OK) return result;
    const std::string mark = key + '\0';
    return StoreDbRecord(IR_AREA, mark.data(), 3, " ", 1, nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr,
                         0);
}

int ReplaceIRRecord(int a, int b, const std::string& data, int noRoomText) {
    const std::string key = IrKey(a, b);
    SDbRecordCopy old;
    FetchDbRecordCopy(IR_AREA, key.data(), 2, &old);
    // The old record goes first so that its room can serve the new one; the copy taken before is
    // what makes the way back possible. For a new id there is nothing to fetch or delete, and both
    // results are ignored.
    DeleteDbRecord(IR_AREA, key.data(), 2);
    const int result = StoreDbRecord(IR_AREA, key.data(), 2, data.data(), int(data.size()), nullptr, nullptr,
                                     0, DB_NO_COLOR, nullptr, nullptr, 0);
    if (result == DB_OK) return result;
    StoreDbRecordCopy(IR_AREA, key.data(), 2, old);  // the old record took this room a moment ago
    DeviceMessageBoxById(MSGBOX_OK, noRoomText);
    return result;
}

int ChooseIRFunction(int device) {
    LoadIRDeviceList();
    const int index = DeviceListIndex(device);
    if (index < 0) return -1;
    // The device stays the current one after the call, even when the user cancels the list.
    ir_current_device = uint8_t(index);
    LoadIRFunctionList();
    return RunPickList(ir_functions, ir_function_count, TXT_SELECT_THE_FUNCTION_TO);
}

// ---- Signals ----

namespace {

constexpr int MAX_DARK_RUN = 737280;
// In samples, either way: with a period of 26, lengths from 23 to 29 still count as the carrier.
constexpr int CARRIER_TOLERANCE = 3;
constexpr int PERIODS_MEASURED = 10;
// An index from 0: the first four periods have no influence on the mean.
constexpr int FIRST_MEAN_PERIOD = 4;
constexpr int FIRST_COMPARED_PERIOD = 5;
constexpr int PERIODS_ONLY_COUNTED = 5;

SIrHardware ir_hardware;

int BitAt(const std::vector<uint32_t>& samples, size_t position) {
    // Bit 33, for example, is word 1 shifted right by 30. There is no range check, so position
    // must lie below samples.size() * 32.
    return int(samples[position / 32] >> (31 - position % 32)) & 1;
}

// The bit position of the first light (after the leading dark words and the first dark run); npos when
// there is no light at all. *leadingSpace gets the dark bits before it.
size_t FirstMark(const std::vector<uint32_t>& samples, int* leadingSpace) {
    size_t word = 0;
    while (word < samples.size() && samples[word] == 0)
        ++word;
    if (word == samples.size()) return std::string::npos;
    size_t position = word * 32;
    // Needs no end test, because the word found above is not zero.
    while (!BitAt(samples, position))
        ++position;
    *leadingSpace = int(std::min<size_t>(position, INT_MAX));
    return position;
}

struct SPeriod {
    int mark;
    int space;  // -1: the data ended in it
};

// The mean period and mark over periods 4 to 9 when the first ten periods keep to one carrier; false for
// an irregular signal.
bool bRegularCarrier(const std::vector<uint32_t>& samples, size_t start, int* period, int* mark) {
    SPeriod periods[PERIODS_MEASURED];
    size_t position = start;
    for (SPeriod& p : periods) {
        p.mark = NextIRRun(samples, &position, 1);
        p.space = p.mark < 0 ? -1 : NextIRRun(samples, &position, 0);
        // A capture with fewer than ten complete periods counts as irregular and is left to
        // EncodeRaw.
        if (p.mark < 0 || p.space < 0) return false;
    }
    int periodSum = 0;
    int markSum = 0;
    for (int i = FIRST_MEAN_PERIOD; i < PERIODS_MEASURED; ++i) {
        periodSum += periods[i].mark + periods[i].space;
        markSum += periods[i].mark;
    }
    // Six periods enter the mean, and the division drops the fraction: a sum of 159 gives a period
    // of 26.
    const int count = PERIODS_MEASURED - FIRST_MEAN_PERIOD;
    *period = periodSum / count;
    *mark = markSum / count;
    for (int i = FIRST_COMPARED_PERIOD; i < PERIODS_MEASURED; ++i)
        if (std::abs(periods[i].mark + periods[i].space - *period) > CARRIER_TOLERANCE) return false;
    return true;
}

// Carrier bursts; empty when the signal turns out irregular or does not fit.
std::vector<uint32_t> EncodeBursts(const std::vector<uint32_t>& samples, size_t start, int leadingSpace,
                                   int period, int mark) {
    // Word 1 is a placeholder until the length is known at the end.
    std::vector<uint32_t> code{1, 0, uint32_t(period), uint32_t(mark), IR_BURST, uint32_t(leadingSpace)};
    size_t position = start;
    uint32_t count = 0;
    for (int index = 0;; ++index) {
        // One pass adds at most two words, so testing for two here keeps the code within
        // IR_CODE_MAX_WORDS.
        if (int(code.size()) + 2 > IR_CODE_MAX_WORDS) return {};
        const int m = NextIRRun(samples, &position, 1);
        const int space = m < 0 ? -1 : NextIRRun(samples, &position, 0);
        if (m < 0 || space < 0) {
            // The last burst has no gap after it. If the data ended in the dark part, its mark was
            // complete and is counted; a mark that was cut off is not.
            code.push_back(IR_LAST_BURST | (count + (m < 0 ? 0 : 1)));
            break;
        }
        ++count;
        if (index < PERIODS_ONLY_COUNTED) continue;
        // A space clearly shorter than the carrier's does not fit this format. With period 26 and
        // mark 9 the normal space is 17, and 15 or less gives the signal up to EncodeRaw.
        if (space <= period - mark - 2) return {};
        if (std::abs(m + space - period) <= CARRIER_TOLERANCE) continue;
        // The period whose space is the gap belongs to the burst. Twenty periods, the last with
        // 400 dark samples, become 0xFF000014 and 400.
        code.push_back(IR_BURST | count);
        code.push_back(uint32_t(space));
        count = 0;
    }
    code[1] = uint32_t(code.size());
    return code;
}

// (mark, space) pairs up to the end or the third space within one sample of the longest.
std::vector<uint32_t> EncodeRaw(const std::vector<uint32_t>& samples, size_t start) {
    int longest = 0;
    for (size_t position = start;;) {
        const int m = NextIRRun(samples, &position, 1);
        const int space = m < 0 ? -1 : NextIRRun(samples, &position, 0);
        if (space < 0) break;
        longest = std::max(longest, space);
    }
    std::vector<uint32_t> code{0, 0};
    int nearLongest = 0;
    for (size_t position = start;;) {
        if (int(code.size()) + 2 > IR_CODE_MAX_WORDS) return {};
        const int m = NextIRRun(samples, &position, 1);
        // A mark that the data cuts off is dropped, as its length is unknown.
        if (m < 0) break;
        const int space = NextIRRun(samples, &position, 0);
        code.push_back(uint32_t(m));
        code.push_back(uint32_t(space));
        // Spaces of 10, 400, 10, 399, 10, 400 have 400 as the longest; the third near it ends the
        // code after six pairs, 14 words in all. An unfinished space is stored first, as -1, and
        // then ends the code too.
        if (space < 0 || (std::abs(space - longest) <= 1 && ++nearLongest == 3)) break;
    }
    code[1] = uint32_t(code.size());
    return code;
}

// The record of a function without its signal: the name, its zero, the second text of the internal
// devices, and zeros up to a multiple of 4.
std::string FunctionRecordHead(int device, const std::string& data) {
    size_t end = std::strlen(data.c_str()) + 1;
    if (device < IR_INTERNAL_DEVICES && end < data.size()) end += std::strlen(data.c_str() + end) + 1;
    std::string head = data.substr(0, std::min(end, data.size()));
    // Supplies the closing zero when the record lacks it, as with an empty record.
    head.resize(end, '\0');
    // "Power" and its zero take 6 bytes and become 8, so the signal starts at byte 8. Device 0
    // gets no padding.
    if (device > 0) head.resize((head.size() + 3) / 4 * 4, '\0');
    return head;
}

}  // namespace

int NextIRRun(const std::vector<uint32_t>& samples, size_t* position, int level) {
    const size_t bits = samples.size() * 32;
    int run = 0;
    while (*position < bits && BitAt(samples, *position) == level) {
        ++*position;
        // Only darkness is limited. Stopping here leaves *position inside the run, not at the end
        // of the data.
        if (++run > MAX_DARK_RUN && level == 0) return -1;
    }
    // A run that reaches the very last bit counts as unfinished, because nothing shows that it
    // ended there. A run of the other level at *position gives 0.
    return *position >= bits ? -1 : run;
}

std::vector<uint32_t> CompressIRSignal(const std::vector<uint32_t>& samples) {
    int leadingSpace = 0;
    const size_t start = FirstMark(samples, &leadingSpace);
    if (start == std::string::npos) return {};
    int period = 0;
    int mark = 0;
    // The burst form is tried first; if EncodeBursts gives up later in the signal, the whole
    // capture is encoded again as raw pairs.
    if (bRegularCarrier(samples, start, &period, &mark)) {
        std::vector<uint32_t> code = EncodeBursts(samples, start, leadingSpace, period, mark);
        if (!code.empty()) return code;
    }
    return EncodeRaw(samples, start);
}

std::vector<uint32_t> AnalyseIRSignal(const std::vector<uint32_t>& samples) {
    std::vector<uint32_t> code = CompressIRSignal(samples);
    if (code.empty()) {
        ErrorBeep(0);
        DeviceMessageBoxById(MSGBOX_OK, TXT_COULD_NOT_COMPRESS_SIGNAL);
    }
    return code;
}

void SetIrHardware(const SIrHardware& hardware) {
    ir_hardware = hardware;
}

int LearnIRSignal(const char* name, int function, std::vector<uint32_t>* code) {
    if (ir_device_count == 0) return -1;
    const int device = ir_devices[ir_current_device].id;
    char functionName[IR_NAME_LEN + 1] = "";
    if (name)
        std::snprintf(functionName, sizeof functionName, "%s", name);
    else
        GetIRFunctionName(device, function, functionName);
    char second[MAX_MENU_MSG + 1];
    std::snprintf(second, sizeof second, "%s%s, %s", TXT[TXT_REMOTE_BUTTON_FOR],
                  ir_devices[ir_current_device].name, functionName);
    MenuStateSaver menu;
    // Both ways out of the loop below reach RestoreAndRedraw, which brings the saved menu back.
    menu.Save(1);
    menuitems = 0;
    ShowPrompt(TXT[TXT_TO_LEARN_SIGNAL_AIM], second);
    std::vector<uint32_t> samples;
    int result = 1;
    for (;;) {
        // Without a capture function this is the same as an empty capture, so the user is asked
        // whether to try again.
        samples = ir_hardware.capture ? ir_hardware.capture() : std::vector<uint32_t>{};
        if (!samples.empty()) break;
        if (DeviceMessageBoxById(MSGBOX_YES_NO, TXT_NO_SIGNAL_WAS_DETECTED) != MSGBOX_YES) {
            result = -1;
            break;
        }
    }
    // When the user gave up, *code stays untouched; when compression failed it is empty and
    // AnalyseIRSignal has already told the user.
    if (result == 1) {
        *code = AnalyseIRSignal(samples);
        if (code->empty()) result = 0;
    }
    menu.RestoreAndRedraw();
    return result;
}

int StoreIRSignal(int device, int function, const std::vector<uint32_t>& code) {
    // Only the head of the old record is taken over, so a signal learned before is replaced and
    // not added to.
    std::string record = FunctionRecordHead(device, FetchIrMessage(IrKey(device, function)));
    // The longest code CompressIRSignal makes is 2019 words, 8076 bytes, so this limit does not
    // cut it.
    const size_t codeBytes = std::min(code.size() * 4, size_t(IR_CODE_MAX_BYTES));
    // Writes each word low byte first, whatever the machine's own order: 0xFF000014 becomes 14 00
    // 00 FF. SendIRSignal reads it back the same way.
    for (size_t i = 0; i < codeBytes; ++i)
        record += char(code[i / 4] >> (8 * (i % 4)));
    return ReplaceIRRecord(device, function, record, TXT_NOT_ENOUGH_MEMORY_TO_STORE);
}

int RenameIRFunction(int device, int function, const char* name) {
    const std::string data = FetchIrMessage(IrKey(device, function));
    const std::string head = FunctionRecordHead(device, data);
    std::string texts = std::string(name) + '\0';
    const size_t nameEnd = std::strlen(data.c_str()) + 1;
    if (device < IR_INTERNAL_DEVICES && nameEnd < data.size())
        texts += std::string(data.c_str() + nameEnd) + '\0';
    // The signal is moved behind the new head: from "Power" to "Volume up" the head grows from 8
    // to 12 bytes. Without a signal the bare texts are stored, so that no padding is taken for
    // one.
    const std::string record =
        data.size() > head.size() ? FunctionRecordHead(device, texts) + data.substr(head.size()) : texts;
    return ReplaceIRRecord(device, function, record, TXT_NOT_ENOUGH_MEMORY_TO_RENAME);
}

int SendIRSignal(int) {
    // The arguments hold id + 1, so a zero byte means that none was given and ends up as -1 here.
    const int device = uint8_t(fn_par[0]) - 1;
    const int function = uint8_t(fn_par[1]) - 1;
    if (device < 0 || function < 0) return 0;
    const std::string data = FetchIrMessage(IrKey(device, function));
    const std::string head = FunctionRecordHead(device, data);
    // Eight bytes are the two words every code starts with; code[1] is read below and must exist.
    if (device == 0 || data.size() < head.size() + 8) return 0;
    std::vector<uint32_t> code((data.size() - head.size()) / 4);
    // The cast to uint8_t keeps bytes above 127 from being sign-extended into the higher bits of
    // the word.
    for (size_t i = 0; i < code.size() * 4; ++i)
        code[i / 4] |= uint32_t(uint8_t(data[head.size() + i])) << (8 * (i % 4));
    // The stored length must fit the words present; what lies behind it is cut off before sending.
    if (code[1] == 0 || code[1] > code.size()) return 0;
    code.resize(code[1]);
    if (ir_hardware.transmit) ir_hardware.transmit(code);
    // Reports success even when no transmit function is set.
    return 1;
}

int ReturnTrueStub() {
    return 1;
}

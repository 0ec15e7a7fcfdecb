// The paired-device list "\BTDEVICES" and the found list.
#include "links/BTDeviceList.h"

#include <strings.h>
#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "base/txt.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

// Keeps the table of paired Bluetooth devices, loads and saves it, and gives the menus their texts
// for it and for the results of the last inquiry. ReadBTDeviceFile fills the table without module
// bits, MarkPairedBTDevice sets them as pairings are reported, and CompactBTDevices drops what
// stayed unmarked, so compacting before the marking would empty the table. One filter of indexes
// serves both the paired and the found list and belongs to whichever was filtered last. Changes to
// the table reach the disk only through WriteBTDeviceFile.
BTDeviceRecord bt_devices[BT_MAX_RECORDS];
BTFoundList bt_found;

namespace {

constexpr const char* DEVICE_FILE = "\\BTDEVICES";
constexpr int HEADSET_TEXT_BIT = 0x80;

// The filter of the list shown; empty: index i is record i.
std::vector<int> filter;

bool bIsEmpty(const BTDeviceRecord& record) {
    return record.address[0] == 0;
}

bool bSameAddress(const char* a, const char* b) {
    return strncasecmp(a, b, BT_ADDRESS_LEN) == 0;
}

// The target needs max_length + 1 bytes. strncpy fills up with zeros after a short text, so no
// tail of an older, longer name stays in the record.
void CopyText(char* target, const char* text, int max_length) {
    std::strncpy(target, text, size_t(max_length));
    target[max_length] = 0;
}

int FirstEmptyRecord() {
    for (int i = 0; i < BT_MAX_RECORDS; ++i)
        if (bIsEmpty(bt_devices[i])) return i;
    return -1;
}

// Looks past empty records too, since there can be gaps between reading the file and compacting.
int RecordOfAddress(const char* address) {
    for (int i = 0; i < BT_MAX_RECORDS; ++i)
        if (!bIsEmpty(bt_devices[i]) && bSameAddress(bt_devices[i].address, address)) return i;
    return -1;
}

// A damaged file that could not be kept aside: it is never written over.
bool device_file_kept = false;

// Why the bytes are no whole paired-device list: "" when they are one (each record empty or with an address).
std::string DescribeDamage(const std::string& bytes) {
    // The size is tested first because the loop below takes 32 x 277 = 8,864 bytes from the string
    // without checking its length again.
    if (bytes.size() != size_t(BT_FILE_SIZE))
        return "it has " + std::to_string(bytes.size()) + " bytes instead of " + std::to_string(BT_FILE_SIZE);
    for (int i = 0; i < BT_MAX_RECORDS; ++i) {
        const std::string_view record(bytes.data() + size_t(i) * sizeof(BTDeviceRecord),
                                      sizeof(BTDeviceRecord));
        BTDeviceRecord parsed;
        std::memcpy(&parsed, record.data(), sizeof parsed);
        // The terminator goes into a copy, so an address field without one can be tested while the
        // bytes read stay as they are.
        parsed.address[BT_ADDRESS_LEN] = 0;
        const bool blank = record.find_first_not_of('\0') == std::string_view::npos;
        if (!blank && !bIsBTAddress(parsed.address)) return "record " + std::to_string(i + 1) + " is damaged";
    }
    return "";
}

// Keeps a damaged file as "\BTDEVICES.BAD" (copied when it was read, moved otherwise) before the list is
// written anew, and tells the user once.
void KeepDamagedFileAside(bool bRead, const std::string& why) {
    const std::string aside = std::string(DEVICE_FILE) + ".BAD";
    if (!bRead) plat::DeleteFile(aside);  // an older one is replaced, also by a folder
    const bool kept =
        bRead ? plat::CopyFile(DEVICE_FILE, aside, false) : plat::MoveFile(DEVICE_FILE, aside, true);
    // When nothing could be kept aside, this makes WriteBTDeviceFile refuse to save, so the
    // damaged file is not replaced.
    device_file_kept = !kept;
    plat::LogMessage(plat::ELogLevel::WARNING, plat::ELogChannel::LINKS, "\\BTDEVICES damaged (%s)%s",
                     why.c_str(), kept ? ", kept aside" : "");
    plat::ShowMessageBox("The list of paired Bluetooth devices BTDEVICES is damaged (" + why +
                             "). The devices are paired again as the Bluetooth modules report them. " +
                             (kept ? "The file was kept as BTDEVICES.BAD."
                                   : "It could not be kept aside (" + plat::GetLastFileError() +
                                         "), so it is left as it is and the list is not saved."),
                         "Bluetooth", plat::MB_OK | plat::MB_ICONEXCLAMATION);
}

// A record marked from a module's reply may have no name yet, so its address stands in. An empty
// record leaves both outputs untouched.
int DeviceText(const BTDeviceRecord& record, std::string* name, std::string* typeText) {
    if (bIsEmpty(record)) return 0;
    *name = record.name[0] ? record.name : record.address;
    *typeText = BTTypeText(record.type);
    return 1;
}

}  // namespace

// Characters 2, 5, 8, 11 and 14 must be colons, the other twelve hex digits. The first mismatch
// ends the test, so a short text is not read past its terminator; anything after the 17th
// character is ignored.
bool bIsBTAddress(const char* text) {
    for (int i = 0; i < BT_ADDRESS_LEN; ++i) {
        const bool colon = i % 3 == 2;
        if (colon ? text[i] != ':' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

void ParseBTDeviceRecords(const std::string& bytes, BTDeviceRecord* table) {
    std::memset(table, 0, sizeof(BTDeviceRecord) * BT_MAX_RECORDS);
    // A short file fills only the front: of 300 bytes, record 0 gets 277 and the name of record 1
    // the other 23, and record 1 is then emptied below for want of an address.
    std::memcpy(table, bytes.data(), std::min(bytes.size(), size_t(BT_FILE_SIZE)));
    for (int i = 0; i < BT_MAX_RECORDS; ++i) {
        BTDeviceRecord& record = table[i];
        record.name[BT_NAME_LEN] = 0;
        record.address[BT_ADDRESS_LEN] = 0;
        // The saved bits date from the last save; clearing them makes a pairing count again only
        // once a module reports it.
        record.modules = 0;
        if (!bIsBTAddress(record.address)) std::memset(&record, 0, sizeof record);
    }
}

void ReadBTDeviceFile() {
    device_file_kept = false;
    if (plat::GetFileAttributes(DEVICE_FILE) == plat::FILE_ATTR_INVALID) {
        std::memset(bt_devices, 0, sizeof bt_devices);
        WriteBTDeviceFile();
        return;
    }
    std::string bytes;
    const bool read = plat::FileExists(DEVICE_FILE) && plat::ReadWholeFile(DEVICE_FILE, bytes, BT_FILE_SIZE);
    const std::string why = read                              ? DescribeDamage(bytes)
                            : plat::FileExists(DEVICE_FILE)   ? plat::GetLastFileError()
                            : plat::FolderExists(DEVICE_FILE) ? std::string("it is a folder")
                                                              : std::string("it is not a file");
    ParseBTDeviceRecords(bytes, bt_devices);
    if (!why.empty()) KeepDamagedFileAside(read, why);
}

bool WriteBTDeviceFile() {
    if (device_file_kept) return false;
    const std::string bytes(reinterpret_cast<const char*>(bt_devices), sizeof bt_devices);
    return plat::SaveFileAtomically(DEVICE_FILE, bytes);
}

void CompactBTDevices() {
    int kept = 0;
    // kept never runs ahead of i, so moving records forward in place overwrites none still to be
    // looked at: claimed records 0, 2 and 5 end at 0, 1 and 2. FindPairedBTDevice and
    // FilterPairedBTDevices stop at the first empty record and rely on this packing.
    for (int i = 0; i < BT_MAX_RECORDS; ++i)
        if (!bIsEmpty(bt_devices[i]) && bt_devices[i].modules != 0) bt_devices[kept++] = bt_devices[i];
    for (int i = kept; i < BT_MAX_RECORDS; ++i)
        std::memset(&bt_devices[i], 0, sizeof bt_devices[i]);
}

void MarkPairedBTDevice(const char* address, int moduleBit) {
    if (!bIsBTAddress(address)) return;
    int index = RecordOfAddress(address);
    if (index < 0) {
        index = FirstEmptyRecord();
        if (index < 0) return;
        // Name and type stay zero until UpdatePairedBTDevice fills them; until then the record
        // meets no type mask.
        CopyText(bt_devices[index].address, address, BT_ADDRESS_LEN);
    }
    bt_devices[index].modules |= uint8_t(moduleBit);
}

int AddPairedBTDevice(const char* address, const char* name, int type, int moduleBit) {
    if (!bIsBTAddress(address)) return -1;
    const int found = RecordOfAddress(address);
    // A known device does not get moduleBit here; that takes MarkPairedBTDevice or
    // UpdatePairedBTDevice.
    if (found >= 0) return found;
    const int index = FirstEmptyRecord();
    if (index < 0) return -1;
    BTDeviceRecord& record = bt_devices[index];
    CopyText(record.name, name ? name : "", BT_NAME_LEN);
    CopyText(record.address, address, BT_ADDRESS_LEN);
    record.type = uint8_t(type);
    record.modules = uint8_t(moduleBit);
    return index;
}

// A null name or type 0 keeps the known value, but an empty name replaces it. Module bits add up:
// paired on module 1 and then on module 2 gives 0x01 | 0x02 = 0x03. An unknown address is ignored.
void UpdatePairedBTDevice(const char* address, const char* name, int type, int moduleBit) {
    const int index = RecordOfAddress(address);
    if (index < 0) return;
    if (name) CopyText(bt_devices[index].name, name, BT_NAME_LEN);
    if (type != 0) bt_devices[index].type = uint8_t(type);
    bt_devices[index].modules |= uint8_t(moduleBit);
}

int PairedModuleBits(const char* address) {
    const int index = RecordOfAddress(address);
    return index < 0 ? 0 : bt_devices[index].modules;
}

int FindPairedBTDevice(const char* address, int moduleMask, char* nameOut, int* typeOut) {
    for (int i = 0; i < BT_MAX_RECORDS && !bIsEmpty(bt_devices[i]); ++i) {
        if (!bSameAddress(bt_devices[i].address, address) || !(bt_devices[i].modules & moduleMask)) continue;
        // nameOut must have room for BT_NAME_LEN + 1 = 257 bytes.
        if (nameOut) std::strcpy(nameOut, bt_devices[i].name);
        if (typeOut) *typeOut = bt_devices[i].type;
        return i;
    }
    return -1;
}

int FilterPairedBTDevices(int typeMask) {
    int used = 0;
    while (used < BT_MAX_LISTED && !bIsEmpty(bt_devices[used]))
        ++used;
    filter.clear();
    if (typeMask == 0) return used;
    for (int i = 0; i < used; ++i)
        if (bt_devices[i].type & typeMask) filter.push_back(i);
    // With no match the filter is empty, which FilterIndex takes for no filter at all, so callers
    // must go by the count of 0.
    return int(filter.size());
}

void DropBTFilter() {
    filter.clear();
}

std::vector<int> SaveBTFilter() {
    return filter;
}

void RestoreBTFilter(std::vector<int> saved) {
    filter = std::move(saved);
}

// With the filter {2, 5}, 1 gives 5 and 2 gives -1. Without a filter i comes back unchecked, so
// callers test the range themselves.
int FilterIndex(int i) {
    if (!filter.empty()) return i >= 0 && i < int(filter.size()) ? filter[size_t(i)] : -1;
    return i;
}

int PairedDeviceText(int i, std::string* name, std::string* typeText) {
    const int index = FilterIndex(i);
    // A record read from the file but not yet claimed by a module is not shown.
    if (index < 0 || index >= BT_MAX_RECORDS || bt_devices[index].modules == 0) return 0;
    return DeviceText(bt_devices[index], name, typeText);
}

int PairedDeviceType(int i) {
    const int index = FilterIndex(i);
    if (index < 0 || index >= BT_MAX_RECORDS || bIsEmpty(bt_devices[index])) return 0;
    return bt_devices[index].type;
}

int FoundDeviceText(int i, std::string* name, std::string* typeText) {
    const int index = FilterIndex(i);
    if (index < 0 || index >= int(bt_found.records.size())) return 0;
    return DeviceText(bt_found.records[size_t(index)], name, typeText);
}

int SelectedBTDeviceInfo(int i) {
    const int index = FilterIndex(i);
    if (index < 0 || index >= int(bt_found.records.size())) return 0;
    const BTDeviceRecord& record = bt_found.records[size_t(index)];
    return bIsEmpty(record) ? 0 : record.type;
}

void SetSingleFound(const char* address, const char* name, int type) {
    BTDeviceRecord record{};
    CopyText(record.name, name ? name : "", BT_NAME_LEN);
    CopyText(record.address, address, BT_ADDRESS_LEN);
    record.type = uint8_t(type);
    bt_found.records.assign(1, record);
    bt_found.received = 1;
    // The one-entry filter replaces any made for an earlier list, whose indexes would not fit this
    // one.
    filter.assign(1, 0);
}

int FilterFoundBTDevices(int typeMask) {
    filter.clear();
    const int count = int(bt_found.records.size());
    if (typeMask == 0) return count;
    for (int i = 0; i < count; ++i)
        if (!bIsEmpty(bt_found.records[size_t(i)]) && (bt_found.records[size_t(i)].type & typeMask))
            filter.push_back(i);
    return int(filter.size());
}

int BTClassToType(long classOfDevice, int bHfpAg) {
    // Both values have 15 in the four bits tested below and would come out as BT_SERIAL, so they
    // are compared whole first.
    if (classOfDevice == 139194) return BT_COMP_ACCESS;
    if (classOfDevice == 139189) return BT_SWITCH;
    // Takes the low four bits of the major device class: 0x240404 gives 4, audio, where bHfpAg
    // decides between headset and speaker.
    switch ((classOfDevice >> 8) & 15) {
        case 2:
            return BT_PHONE;
        case 4:
            return bHfpAg ? BT_HEADSET : BT_SPEAKER;
        default:
            return BT_SERIAL;
    }
}

std::string BTTypeText(int type) {
    static const struct {
        int bit;
        int text;
    } TEXTS[] = {{BT_SERIAL, TXT_SERIAL_1640}, {BT_PHONE, TXT_PHONE}, {BT_SPEAKER, TXT_SPEAKER},
                 {BT_REMOTE, TXT_REMOTE},      {BT_HID, TXT_HID},     {BT_COMP_ACCESS, TXT_COMPUTER_ACCESS},
                 {BT_SWITCH, TXT_SWITCH}};
    if (type == 0) return TXT[TXT_NONE_1657];
    std::string text;
    for (const auto& entry : TEXTS)
        if (type & entry.bit) text += (text.empty() ? "" : " | ") + std::string(TXT[entry.text]);
    // Type 0x84 gives the speaker's text followed by " | Headset"; this word is fixed here, not
    // taken from TXT.
    if (type & HEADSET_TEXT_BIT) text += (text.empty() ? "" : " | ") + std::string("Headset");
    return text;
}

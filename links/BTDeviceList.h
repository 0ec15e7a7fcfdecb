// The paired-device list of the Bluetooth modules and the found list of the last inquiry.
//
// The table of 32 records mirrors what the modules are paired with and is saved as "\BTDEVICES" (exactly
// 8,864 bytes: the records one after another, no header). Reading clears every record's module bits; the
// modules' "SET" replies mark their pairings again (MarkPairedBTDevice) and CompactBTDevices drops the
// records no module claimed. The found list holds the results of the last inquiry. Menus show both lists
// through an optional filter by device type (FilterPairedBTDevices, FilterIndex).
//
//     ReadBTDeviceFile();                                   // at module start
//     MarkPairedBTDevice("00:11:22:33:44:55", BT_MODULE1);   // from a module's configuration reply
//     int n = FilterPairedBTDevices(BT_SPEAKER);             // the speakers only
//     PairedDeviceText(0, name, type_text);
//
// A file of another size is read as far as it goes (the rest stays empty) and a record without its
// terminators, or with an address that is no address, is taken as far as it is sound: names are cut at 256
// characters, a bad address makes the record empty. Writing goes through a temporary file replaced
// atomically, so a failed write keeps the old list. Main thread and the modules' event threads (which mark
// and name records); the table is not locked, as on the device.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Device type bits.
constexpr int BT_SERIAL = 0x01;
constexpr int BT_PHONE = 0x02;
constexpr int BT_SPEAKER = 0x04;
constexpr int BT_REMOTE = 0x08;
constexpr int BT_HID = 0x10;
constexpr int BT_COMP_ACCESS = 0x20;
constexpr int BT_SWITCH = 0x40;
constexpr int BT_HEADSET = 0x80;
// Module bits of a record.
constexpr int BT_MODULE1 = 0x01;
constexpr int BT_MODULE2 = 0x02;
constexpr int BT_ALL_MODULES = BT_MODULE1 | BT_MODULE2;

constexpr int BT_NAME_LEN = 256;
constexpr int BT_ADDRESS_LEN = 17;
constexpr int BT_MAX_RECORDS = 32;
// The most records the menus list.
constexpr int BT_MAX_LISTED = 16;

struct BTDeviceRecord {
    char name[BT_NAME_LEN + 1];
    char address[BT_ADDRESS_LEN + 1];
    uint8_t type;
    uint8_t modules;
};
static_assert(sizeof(BTDeviceRecord) == 277, "a record of \\BTDEVICES is 277 bytes");
constexpr int BT_FILE_SIZE = BT_MAX_RECORDS * int(sizeof(BTDeviceRecord));

extern BTDeviceRecord bt_devices[BT_MAX_RECORDS];

// The found list: one record per result announced by the last inquiry.
struct BTFoundList {
    std::vector<BTDeviceRecord> records;
    int received = 0;
};
extern BTFoundList bt_found;

// True for six two-digit hex bytes separated by colons.
bool bIsBTAddress(const char* text);

// The table from the bytes of a "\BTDEVICES" file (any size; module bits cleared, unsound records emptied).
void ParseBTDeviceRecords(const std::string& bytes, BTDeviceRecord* table);
// Zeroes the table and reads "\BTDEVICES" (created empty when missing).
void ReadBTDeviceFile();
// Writes the whole table; false (nothing changed) when it could not be written.
bool WriteBTDeviceFile();
// Keeps, packed at the front in order, only the records paired with a module.
void CompactBTDevices();

void MarkPairedBTDevice(const char* address, int moduleBit);
// The record of the address (unchanged) or a new one at the first empty record; -1 when full.
int AddPairedBTDevice(const char* address, const char* name, int type, int moduleBit);
void UpdatePairedBTDevice(const char* address, const char* name, int type, int moduleBit);
int PairedModuleBits(const char* address);
// The first record with the address whose module bits meet the mask; -1 when none.
int FindPairedBTDevice(const char* address, int moduleMask, char* nameOut, int* typeOut);

// The filter: the used records at the front (at most 16) whose type meets the mask; returns the filtered
// count. Mask 0 drops the filter and answers the count of used records.
int FilterPairedBTDevices(int typeMask);
void DropBTFilter();
// Saves and puts back the filter around an operation that drops it.
std::vector<int> SaveBTFilter();
void RestoreBTFilter(std::vector<int> filter);
int FilterIndex(int i);
// Name (the address when it has none) and type text of the record / found result shown at i; 0 when none.
int PairedDeviceText(int i, std::string* name, std::string* typeText);
int PairedDeviceType(int i);
int FoundDeviceText(int i, std::string* name, std::string* typeText);
// The type of the found result shown at i; 0 when it has no address.
int SelectedBTDeviceInfo(int i);
// The found list becomes this one device.
void SetSingleFound(const char* address, const char* name, int type);
// Keeps only the found results whose type meets the mask (0: all) in the filter; their count.
int FilterFoundBTDevices(int typeMask);

// The device type of a class of device (bHfpAg: the module's hands-free gateway profile is on).
int BTClassToType(long classOfDevice, int bHfpAg);
// "None", or the texts of the set bits joined with " | ".
std::string BTTypeText(int type);

// Infrared remote learning: the devices a user names (a television, a light) and their functions, kept in
// database area 4 (IR_AREA). So far this file holds the device table: its records, the sorted device list,
// free ids, names and the device pick list. Learning and sending signals and the set-up menus are not here
// yet.
//
// Records of IR_AREA (keys are byte strings):
//   {0xFE, device}          the device's name (at most 15 characters, then a zero)
//   {device, function}      the function's name, a zero, and for learned functions the signal
//   {a, b, 0}               " ": left where a device (a = 0xFE) or function was deleted, so that its id is
//                           not given out again while fresh ids remain
// Ids run from 0 to 249. Device ids 0 and 1 are the device's internal devices: they cannot be replaced,
// and no function can be added to them.
//
//     const int device = NextFreeIRId(1);                 // IR_NO_ROOM_FOR_ID: 16 devices already
//     char name[IR_NAME_LEN + 1];
//     if (GetIRDeviceName(device, name)) ...
//     if (bIrDeviceNameInUse("TV", device)) ...           // another device is called "TV"
//     const int chosen = ChooseIRDevice(364);             // "Select the device to save"; -1 cancelled
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

constexpr uint8_t IR_DEVICE_KEY = 0xFE;  // first key byte of the device name records
constexpr int IR_MAX_ID = 249;
constexpr int IR_INTERNAL_DEVICES = 2;  // device ids 0 and 1
constexpr int IR_MAX_DEVICES = 16;
constexpr int IR_MAX_FUNCTIONS = 48;
constexpr int IR_NAME_LEN = 15;
constexpr int IR_LIST_NAME_LEN = 19;
constexpr int IR_NO_ROOM_FOR_ID = -10;  // NextFreeIRId: the device or function limit is reached

// One entry of the device list (and of a device's function list): 28 bytes.
struct SIRListEntry {
    int id;
    int has_signals;  // a learned signal: for a device, any of its functions has one
    char name[IR_LIST_NAME_LEN + 1];
};
static_assert(sizeof(SIRListEntry) == 28);

// The device list: up to 16 devices sorted by name, and the index of the current one.
extern SIRListEntry ir_devices[IR_MAX_DEVICES];
extern int ir_device_count;
extern uint8_t ir_current_device;

// Rebuilds the device list from IR_AREA (the device name records {0xFE, id}); the current index stays
// inside the list.
void LoadIRDeviceList();
// Shell sort by name, without regard to case.
void SortIRList(SIRListEntry* entries, int n);

// The device's name (at most 15 characters) into name (16 bytes): 1, or 0 with "" when it has no record.
int GetIRDeviceName(int device, char* name);
// Whether a device other than exceptDevice (-1: none) is called name (without regard to case).
bool bIrDeviceNameInUse(const char* name, int exceptDevice);

// A free id: of a device (bDevice 1; never the internal ids 0 and 1) or of a function of the current device
// (0). IR_NO_ROOM_FOR_ID when 16 devices (48 functions) exist; -1 when no id is left. Once ids 0 to 249 are
// all taken, the id of the first deletion mark is given out again (the mark is removed).
int NextFreeIRId(int bDevice);

// A key label in two lines: a text of more than 9 characters breaks after its last "- /,._" up to the 9th
// character (not further back than 10 characters before its end), else after the 9th character.
std::string SplitIRLabel(const std::string& text);

// The device pick list (36 names a screen, "More\nItems", "Cancel") under the prompt titleText: the
// chosen device's id, -1 when cancelled.
int ChooseIRDevice(int titleText);

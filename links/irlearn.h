// Infrared remote learning: the devices a user names (a television, a light) and their functions, kept in
// database area 4 (IR_AREA): the records, the sorted device and function lists, free ids, names, the pick
// lists, and the signals: a capture of the remote's light analysed into a compact code, learned and sent.
// The set-up menus and the remote-control screen are in links/irmenus.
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
//     const int chosen = ChooseIRDevice(TXT_SELECT_THE_DEVICE_TO);   // "Select the device to save"; -1
//     cancelled
//
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// The rows of the pick lists, in table order (a menu key is the index of its row): its command keys, then
// one row per name cell of the screen.
enum EIRPickListItem { IR_PICK_MORE_ITEMS, IR_PICK_CANCEL, IR_PICK_FIRST_NAME };

// ---- Functions of the current device ----

// The function list of the current device (ir_devices[ir_current_device]): up to 48, sorted by name.
extern SIRListEntry ir_functions[IR_MAX_FUNCTIONS];
extern int ir_function_count;
extern uint8_t ir_current_function;
// Rebuilds the function list of the current device (empty without devices); the current index stays in it.
void LoadIRFunctionList();
// The function's name into name (16 bytes): 1, or 0 with "" when it has no record.
int GetIRFunctionName(int device, int function, char* name);
// Whether another function (not exceptFunction, -1 none) of the device is called name (without case).
bool bIrFunctionNameInUse(int device, const char* name, int exceptFunction);
// Replaces the record {a, b} by data. When the new record has no room the old one is put back and the
// message noRoomText is told. DB_OK or the store's error.
int ReplaceIRRecord(int a, int b, const std::string& data, int noRoomText);
// Deletes the record {a, b} and, when that worked, leaves the deletion mark {a, b, 0}. DB_OK or the error.
int DeleteIRRecord(int a, int b);
// The function pick list of a device ("Select the FUNCTION to store"): the chosen id, -1 when cancelled.
int ChooseIRFunction(int device);

// ---- Signals ----

// A code: 32-bit words, word 1 its length in words. Format 0 (raw): word 0 = 0, then (mark, space) pairs in
// samples, the last space -1 when the capture ended in it. Format 1 (carrier bursts): word 0 = 1, word 2 the
// carrier period, word 3 the mark, word 4 IR_BURST, word 5 the leading space, then (IR_BURST | periods, gap)
// per burst and IR_LAST_BURST | periods for the last.
constexpr uint32_t IR_BURST = 0xFF000000;
constexpr uint32_t IR_LAST_BURST = 0xAA000000;
constexpr int IR_CODE_MAX_WORDS = 2019;  // the 8 KB analysis buffer
constexpr int IR_CODE_MAX_BYTES = 8162;  // what a function record stores at most

// The run of bits of level (1 light, 0 dark) from *position (bits, most significant first) on, which it
// advances: the run's length, or -1 when the data ends in it or a dark run passes 737,280 bits.
int NextIRRun(const std::vector<uint32_t>& samples, size_t* position, int level);
// The compact code of a capture; empty when the capture cannot be compressed (no light, or too long).
std::vector<uint32_t> CompressIRSignal(const std::vector<uint32_t>& samples);
// CompressIRSignal; without a code the error beep and "Could not compress signal.".
std::vector<uint32_t> AnalyseIRSignal(const std::vector<uint32_t>& samples);

// The learning window and the transmitter. The PC has neither: capture delivers nothing, transmit sends
// nothing. Tests put their own in place.
struct SIrHardware {
    std::vector<uint32_t> (*capture)() = nullptr;                   // the sampled light; empty: no signal
    void (*transmit)(const std::vector<uint32_t>& code) = nullptr;  // one learned code
};
void SetIrHardware(const SIrHardware& hardware);

// Learns the signal of a function of the current device: asks the user to aim the remote and press its
// button (name: the function's name, null for the current one), captures, asks again while nothing came.
// 1 with *code filled, -1 when the user gave up, 0 when the capture could not be compressed.
int LearnIRSignal(const char* name, int function, std::vector<uint32_t>* code);
// Stores the function's record again as its name (and the second text of the internal devices) with the
// code after it. DB_OK, or the store's error ("Not enough memory to store signal." was told).
int StoreIRSignal(int device, int function, const std::vector<uint32_t>& code);
// Renames a function, keeping the second text of an internal device's function and the learned signal.
// DB_OK or the store's error ("Not enough memory to rename function." was told).
int RenameIRFunction(int device, int function, const char* name);
// Sends the signal that the current function-code argument names (device id + 1, function id + 1). 1 when a
// learned code was handed to the transmitter.
int SendIRSignal(int arg);
// The learning unit is always there.
int ReturnTrueStub();

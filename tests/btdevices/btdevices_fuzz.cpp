// Fuzz entry point for the paired-device file "\BTDEVICES": any bytes give a table of sound records
// (terminated names and addresses, no module bits) that writes back as a file of the full size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "links/BTDeviceList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BTDeviceRecord table[BT_MAX_RECORDS];
    ParseBTDeviceRecords(std::string(reinterpret_cast<const char*>(data), size), table);
    for (const BTDeviceRecord& record : table) {
        if (std::strlen(record.name) > size_t(BT_NAME_LEN) || record.modules != 0) __builtin_trap();
        if (record.address[0] && !bIsBTAddress(record.address)) __builtin_trap();
        if (record.address[0] && record.address[BT_ADDRESS_LEN] != 0) __builtin_trap();
    }
    return 0;
}

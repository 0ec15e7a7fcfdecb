// Stand-in until the Bluetooth module, the phone and the serial input land.
#include "links/BTModule.h"
#include "links/phone.h"

int bt_module_ok = 0;

void InitBTModules(int) {}
int OpenPhone(int) {
    return 0;
}
void ClosePhone(int) {}
void WriteBTDeviceFile() {}

// Stand-in until links, phone and memory transfer land.
#include "standins/links.h"

int bt_module_ok = 0;

void InitBTModules(int) {}
int OpenPhone(int) {
    return 0;
}
void ClosePhone(int) {}
void ResetSerialInput() {}
void WriteBTDeviceFile() {}

// Stand-in until links, phone and memory transfer land.
#include "links/mti.h"

int doing_mti = 0;
int bt_module_ok = 0;

void InitBTModules(int) {}
int OpenPhone(int) {
    return 0;
}
void ClosePhone(int) {}
void LoadToolbox() {}
void ResetSerialInput() {}
void WriteBTDeviceFile() {}

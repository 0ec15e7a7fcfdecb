// Stand-in until links, phone and memory transfer land.
#pragma once

// 1 when the Bluetooth module is configured.
extern int bt_module_ok;

void InitBTModules(int bReset);
int OpenPhone(int kind);
void ClosePhone(int bKeep);
void ResetSerialInput();
void WriteBTDeviceFile();

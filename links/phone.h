// Stand-in until the phone interface (links/phone) lands.
//
// Start-up opens the phone of the given kind (1 Bluetooth) and shutdown closes it.
#pragma once

int OpenPhone(int kind);
void ClosePhone(int bKeep);

// Stand-in until the key injection and the system-lock message of the device I/O layer land.
#include "runtime/devio.h"

int injected_location = -1;
int system_lock_messages = 0;

void InjectKeyAtLocation(int location) {
    injected_location = location;
}

void ShowSystemLockMessage() {
    ++system_lock_messages;
}

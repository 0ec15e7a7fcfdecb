// Stand-in until the system-lock message of the device I/O layer lands.
#include "runtime/devio.h"

int system_lock_messages = 0;

void ShowSystemLockMessage() {
    ++system_lock_messages;
}

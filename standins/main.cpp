// Stand-in until the device main loop (runtime/main) lands.
#include "standins/main.h"

#include "platform/msgpump.h"

int starting_up = 1;
int device_quit = 0;

void ShutDownDevice(int, int, int, int, int) {
    device_quit = 1;
    plat::RequestQuit();
}

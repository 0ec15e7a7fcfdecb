// Stand-in until the key injection of the device I/O layer lands.
#include "runtime/devio.h"

int injected_location = -1;

void InjectKeyAtLocation(int location) {
    injected_location = location;
}

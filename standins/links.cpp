// Stand-in until the phone lands.
#include "links/phone.h"

int OpenPhone(int) {
    return 0;
}
void ClosePhone(int) {}

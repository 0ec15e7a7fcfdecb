// Stand-in until the key event queue (runtime/keyqueue) lands.
#include "standins/keyqueue.h"

#include <thread>

#include "platform/app.h"
#include "platform/msgpump.h"

int PumpMessage(int, int bWait) {
    if (!plat::IsMainThread()) {
        std::this_thread::yield();
        return 0;
    }
    return plat::PumpMessages(bWait ? 50 : 0) > 0 ? 1 : 0;
}

// Message text to the computer through the Bluetooth computer-access adapter.
#include "links/BTOutput.h"

#include <cstring>
#include <string>

#include "base/txt.h"
#include "base/txt_ids.h"
#include "links/BTDevice.h"
#include "links/BTModule.h"
#include "links/BTPanels.h"
#include "links/serial.h"
#include "screen/msgbox.h"

namespace {

// Set once the user was told that the adapter does not take the output; cleared when text goes out again.
bool told_not_taken = false;

void TellNotTaken() {
    if (told_not_taken) return;
    told_not_taken = true;
    const std::string text =
        std::string(TXT[TXT_BLUETOOTH_STATUS]) + "\n\n" + BluetoothStatusText(BT_COMP_ACCESS);
    DeviceMessageBox(MSGBOX_OK, text.c_str());
}

bool bAdapterTakes(const char* text, int length) {
    CBTModule* module = bt_comp_access.Module();
    return module != nullptr && bt_comp_access.bIsConnected() &&
           module->SendToLink(bt_comp_access.LinkId(), text, length) == length;
}

}  // namespace

int SendBluetoothOutput(const char* text) {
    const int logged = AppendVocabReview(text);
    const int length = text ? int(std::strlen(text)) : 0;
    if (length == 0) return logged;
    if (bAdapterTakes(text, length)) {
        told_not_taken = false;
        return 1;
    }
    TellNotTaken();
    return logged > 0 ? logged : -1;
}

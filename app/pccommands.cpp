// The PC tools behind the PC command keys that the device loop takes.
#include "app/pccommands.h"

#include "pctools/localize.h"
#include "pctools/menucmds.h"
#include "pctools/vocmgmt.h"
#include "pctools/wwidoc.h"
#include "runtime/keyqueue.h"

// Translates a key into a menu command where one exists, so PC_F11 ends up in
// OnMenuCommand(IDM_WWI); the other tools are called directly, behind a state check.
void RunPcCommandKeyTool(int pc_key) {
    switch (pc_key) {
        case PC_F11:
            OnMenuCommand(IDM_WWI);
            break;
        case CMD_LOOKUP_VOCABULARY:
            OnMenuCommand(IDM_LOOKUP_VOCABULARY);
            break;
        case CMD_BROWSE_ICONS:
            OnMenuCommand(IDM_BROWSE_ICONS);
            break;
        case CMD_TRANSFER_MEMORY:
        case CMD_TRANSFER_MEMORY2:
            // Both transfer keys do nothing unless the window is shown, so the toggle is never
            // reached from here while it is hidden.
            if (bWwIShown()) ToggleWwIWindow(0);
            break;
        case CMD_VOCAB_TOOL:
            // app_command is read when the key is run, not when it was posted; with any other
            // value in it the key is dropped silently.
            if (app_command == IDM_VOCAB_MANAGEMENT) OpenVocabularyManagement();
            break;
        default:
            break;
    }
}

// The PC tools behind the PC command keys that the device loop takes.
#include "app/pccommands.h"

#include <cstdio>

#include "base/Settings.h"
#include "pctools/localize.h"
#include "pctools/menucmds.h"
#include "pctools/vocmgmt.h"
#include "pctools/wwidoc.h"
#include "runtime/keyqueue.h"
#include "screen/activity.h"
#include "screen/msgbox.h"
#include "vocab/dbfiles.h"
#include "vocab/iconpred.h"
#include "vocab/orvndl.h"

namespace {

// Vocabulary Management needs the icon tutor: without it the user is told so, and with its manual update
// the user is asked to turn the automatic update on first. Afterwards the sequence or the icon prediction
// starts afresh, as the vocabulary may have changed.
void OpenVocabularyManagement() {
    if (status.NoIconTutor) {
        char text[300];
        std::snprintf(text, sizeof(text), "Not available for %s", area_name);
        DeviceMessageBox(1, text);
        return;
    }
    if (status.ITManualUpd) {
        char text[300];
        std::snprintf(text, sizeof(text),
                      "%s must be turned on so Icon Tutor will be built for Vocabulary Builder.\nDo you want "
                      "to do this?",
                      "Tutor Auto-Update");
        if (DeviceMessageBox(2, text) != 6) return;
        status.ITManualUpd.SetClamped(0);
    }
    ShowVocabularyManagement();
    if (bIsCommMode()) {
        act_row_drawn = 0;
        ResetSequence(1, 1, 0);
    } else {
        ResetIconPrediction(0);
    }
}

}  // namespace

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
            if (bWwIShown()) ToggleWwIWindow(0);
            break;
        case CMD_VOCAB_TOOL:
            if (app_command == IDM_VOCAB_MANAGEMENT) OpenVocabularyManagement();
            break;
        default:
            break;
    }
}

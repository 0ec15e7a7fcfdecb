// The PC commands of the menu bar.
#include "pctools/menucmds.h"

#include "base/txt_ids.h"
#include "pctools/ATtools.h"
#include "pctools/email.h"
#include "pctools/graphics.h"
#include "pctools/localize.h"
#include "pctools/prefs.h"
#include "runtime/globals.h"
#include "screen/iconchooser.h"

namespace {

// Decides whether a menu bar command can run and carries it out. Availability is a union: a fixed
// set of commands passes whatever the document window's state, and any other id is put to the
// document window's own check. Execution is an if chain with e-mail tested first, and an id that
// no branch claims ends up with the document window.
bool bIsEmailCommand(int command) {
    return command == IDM_EMAIL_MTI || command == IDM_EMAIL_BMP || command == IDM_EMAIL_RTF;
}

bool bIsProgramSwitchCommand(int command) {
    // Both ends count, so an id without a constant of its own, such as 32780, passes too.
    return command >= IDM_GO_TO_FIRST_PROGRAM && command <= IDM_GO_TO_LAST_PROGRAM;
}

// The commands of the menu bar that do not depend on the document window.
bool bIsShellCommand(int command) {
    switch (command) {
        case IDM_SCREEN_CAPTURE:
        case IDM_MEMORY_TRANSFER:
        case IDM_MEMORY_TRANSFER2:
        case IDM_BROWSE_ICONS:
        case IDM_WELCOME:
        case IDM_HELP:
        case IDM_EXIT:
        case IDM_TOOLBOX:
        case IDM_TOOLBOX2:
        case IDM_HIDE_MENU_BAR:
        case IDM_USER_KEY1:
        case IDM_USER_KEY2:
        case IDM_USER_KEY3:
        case IDM_SETUP_KEY:
        case IDM_ABOUT:
        case IDM_VOCAB_MANAGEMENT:
            return true;
        default:
            return bIsEmailCommand(command) || bIsProgramSwitchCommand(command);
    }
}

}  // namespace

bool bIsMenuCommandAvailable(int command) {
    return bIsShellCommand(command) || bIsDocumentCommandAvailable(command);
}

void OnMenuCommand(int command) {
    if (bIsEmailCommand(command)) {
        SendFileByEmail(command, "");
    } else if (command == IDM_SCREEN_CAPTURE) {
        OpenScreenDumpInGraphicsProgram();
    } else if (command == IDM_WELCOME) {
        ShowTipsDialog();
    } else if (command == IDM_BROWSE_ICONS) {
        // This test comes before the toggle so that a refused command leaves the window as it was.
        if (in_menu) return;
        if (bWwIShown()) ToggleWwIWindow(0);
        BrowseIcons(BROWSE_WORDS, TXT_CHOOSE_CATEGORY_THEN_SELECT);
    } else if (!RunProgramSwitchItem(command)) {
        RunDocumentCommand(command);
    }
}

// The interface mode saved and put back around modal screens.
#include "runtime/uimode.h"

#include <vector>

#include "base/Settings.h"
#include "base/io.h"
#include "runtime/globals.h"
#include "screen/display.h"
#include "screen/page.h"
#include "vocab/iconpred.h"
#include "vocab/orvndl.h"

namespace {

// The interface modes saved by SaveUiMode, innermost last.
struct SUiModeSnapshot {
    int page;
    int sp_com;
    int previous_page;  // where leaving the page goes back to
};
std::vector<SUiModeSnapshot> ui_modes;

// Enters a mode (and, outside the two modes, a page) anew, which draws its keys.
void EnterUiMode(int sp_com, int page) {
    if (sp_com == COMM_MODE) {
        EnterCommMode(1, 1);
    } else if (sp_com == SPELL_MODE) {
        EnterSpellMode(1);
    } else {
        GoToPage(page < 1 || page >= MAX_PAGES ? TOOLBOX_PAGE : page, 0);
    }
}

}  // namespace

void SaveUiMode() {
    ui_modes.push_back({int(status.CrntPage), int(status.SpCom), prev_page});
}

void RestoreUiMode() {
    if (!ZEPH_ASSERT(!ui_modes.empty())) return;
    const SUiModeSnapshot saved = ui_modes.back();
    ui_modes.pop_back();
    // Entered anew even when it did not change: the screen it is put back after covered its keys.
    EnterUiMode(saved.sp_com, saved.page);
    // Going back to the page shown, the screen in between is no page the user came from.
    prev_page = saved.previous_page;
}

void RedrawUiMode() {
    EnterUiMode(status.SpCom, status.CrntPage);
}

void RedrawLiveScreen() {
    if (in_menu) return;
    if (qwerty_shown) {
        RedrawUiMode();
        return;
    }
    ClearScreenAreas(0);
    ResetIconPrediction(0);
}

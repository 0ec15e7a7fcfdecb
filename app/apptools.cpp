// The accelerator tables and the menu-bar commands grayed while a device menu is open.
#include "app/apptools.h"

#include <vector>

#include "pctools/menucmds.h"
#include "platform/menubar.h"
#include "platform/window_msg.h"
#include "runtime/globals.h"

namespace {

// The command pairs grayed while a device menu is open.
constexpr int GRAYED_COMMANDS[] = {32719, 32718, 32725, 40002, 40009, 40004,
                                   40005, 40010, 40006, 32702, 32703, 32792};
// These are whole pull-downs, named by their position in the menu bar instead of a command id, so
// they go through EnableTopMenu and not EnableMenuItem.
constexpr int GRAYED_TOP_MENUS[] = {MENU_POS_EDIT, MENU_POS_VOCABULARY};

// Each table is a function-local static, built on the first call and kept until the program ends,
// so the returned reference stays valid. Any id other than WWI_ACCELERATORS gets the main table,
// with no report of an unknown one.
const std::vector<plat::SAccelerator>& GetAcceleratorTable(int table_id) {
    using plat::ACCEL_ALT;
    using plat::ACCEL_CONTROL;
    using plat::ACCEL_SHIFT;
    // An entry holds the key, its modifiers (0 for none) and the command id it stands for; Alt+1,
    // for example, gives IDM_USER_KEY1.
    static const std::vector<plat::SAccelerator> main_table = {{'N', ACCEL_CONTROL, 32700},
                                                               {'O', ACCEL_CONTROL, 32701},
                                                               {plat::VK_F4, 0, IDM_HIDE_MENU_BAR},
                                                               {plat::VK_F9, 0, IDM_TOOLBOX},
                                                               {'1', ACCEL_ALT, IDM_USER_KEY1},
                                                               {'2', ACCEL_ALT, IDM_USER_KEY2},
                                                               {'3', ACCEL_ALT, IDM_USER_KEY3},
                                                               {'G', ACCEL_CONTROL, 32715},
                                                               {'Q', ACCEL_CONTROL | ACCEL_SHIFT, 32776},
                                                               {'B', ACCEL_CONTROL | ACCEL_SHIFT, 32775},
                                                               {plat::VK_F2, 0, 32720}};
    // Adds saving, clipboard, find and delete keys to the shared ones, and leaves out Ctrl+G and
    // Alt+1 to Alt+3: OnCommand ignores the user keys while this window is shown.
    static const std::vector<plat::SAccelerator> wwi_table = {{'N', ACCEL_CONTROL, 32700},
                                                              {'O', ACCEL_CONTROL, 32701},
                                                              {'S', ACCEL_CONTROL, 32702},
                                                              {plat::VK_F2, 0, 32720},
                                                              {plat::VK_F3, 0, 32714},
                                                              {'B', ACCEL_CONTROL | ACCEL_SHIFT, 32775},
                                                              {'Q', ACCEL_CONTROL | ACCEL_SHIFT, 32776},
                                                              {plat::VK_F4, 0, IDM_HIDE_MENU_BAR},
                                                              {plat::VK_F9, 0, IDM_TOOLBOX},
                                                              {'Z', ACCEL_CONTROL, 32707},
                                                              {'X', ACCEL_CONTROL, 32708},
                                                              {'C', ACCEL_CONTROL, 32709},
                                                              {'V', ACCEL_CONTROL, 32710},
                                                              {'F', ACCEL_CONTROL, 32713},
                                                              {plat::VK_DELETE, 0, 32711}};
    return table_id == WWI_ACCELERATORS ? wwi_table : main_table;
}

}  // namespace

void EnableMainMenuCommands() {
    // With a device menu still open the items must stay gray, so in_menu has to be cleared before
    // this call can have an effect.
    if (in_menu) return;
    const bool wwi_shown = bWwIShown();
    for (int id : GRAYED_COMMANDS) {
        // Items that press a device key are not enabled while the document window is shown, since
        // OnCommand would drop them.
        const bool key_item =
            id == IDM_USER_KEY1 || id == IDM_USER_KEY2 || id == IDM_USER_KEY3 || id == IDM_SETUP_KEY;
        // This loop only enables. A command that cannot run keeps the state it had, which is gray
        // after GrayMainMenuCommands.
        if ((!key_item || !wwi_shown) && bIsMenuCommandAvailable(id)) plat::EnableMenuItem(id, true);
    }
    plat::EnableTopMenu(MENU_POS_VOCABULARY, true);
    // Unlike the loop, this call can also gray: the Edit menu follows whether there is something
    // to undo.
    plat::EnableTopMenu(MENU_POS_EDIT, bIsMenuCommandAvailable(IDM_UNDO));
}

void GrayMainMenuCommands() {
    // No condition is tested, so repeating the call is harmless; ShowMenuBar relies on that when
    // the bar comes back during a device menu.
    for (int id : GRAYED_COMMANDS)
        plat::EnableMenuItem(id, false);
    for (int position : GRAYED_TOP_MENUS)
        plat::EnableTopMenu(position, false);
}

void UseAcceleratorTable(int table_id) {
    plat::SetAcceleratorTable(GetAcceleratorTable(table_id));
}

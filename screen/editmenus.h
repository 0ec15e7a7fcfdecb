// The device menus of the editor and the notebooks: EDIT MENU, FIND AND REPLACE MENU, NOTEBOOK MENU with
// its notebook list, and the hidden DEBUGGING MENU.
//
//     ShowEditMenu();          // EDIT-MENU: the chosen action runs on the editor that had the focus
//     ShowNotebookMenu();      // NOTEBOOK-MENU
//
// Each runs modally on RunMenu (screen/menu.h) with the editor hidden, and shows the focused editor again at
// the end. Main thread only.
#pragma once

#include <cstdint>
#include <string>

int ShowEditMenu();
int FindAndReplace();
int ShowNotebookMenu();
// The notebook list: 1 with the chosen name, 0 when cancelled or when the area has none (then an error
// beep and "No notebooks available!").
int ChooseNotebook(std::string* name, int titleId);
// SpellFileName: asks a notebook name (starting from name) until it is valid; 0 on cancel or an empty name.
int SpellFileName(std::string* name, int maximum, int promptId);
int ShowDebuggingMenu();

// The debugging menu's state: the seed and the limit of the random-keys test are runtime/randomkeys.h's;
// whether pages whose name begins with "ZZ!" are listed is show_hidden_pages of screen/page.h.
// Registers the handlers of EDIT-MENU, FIND-AND-REPLACE, NOTEBOOK-MENU and the maintenance menu, and the
// chooser of the notebook named by OPEN-NOTEBOOK and SPEAK-NOTEBOOK.
void RegisterEditMenuFunctions();

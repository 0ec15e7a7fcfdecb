// Stand-in until the hardware diagnostics menu lands: the menu shows nothing yet.
#include "menus/diags.h"

void ShowDiagnosticsMenu(int) {}

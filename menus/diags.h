// Stand-in until the hardware diagnostics menu lands.
#pragma once

// The hardware diagnostics menu (bSaveUiMode: the page and mode are saved around it).
void ShowDiagnosticsMenu(int bSaveUiMode);

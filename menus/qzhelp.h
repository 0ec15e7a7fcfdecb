// Stand-in until the help viewer lands.
#pragma once

// Allocates (first time) and clears the help viewer's buffers.
void InitHelpBuffers(int bClear);
void FreeHelpBuffers();

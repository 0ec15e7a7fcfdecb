// Stand-in until mouse emulation lands.
#pragma once

// 1 while mouse emulation is the active input method.
extern int mouse_emulation_active;

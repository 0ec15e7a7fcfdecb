// Stand-in until the switch inputs (menus/switches) land.
#pragma once

// Applies a changed input-line state; the timer tick calls it once the device has started.
void UpdateInputLines();

// Stand-in until the key pop-up menu lands.
#pragma once

// The Setup / Cut / Copy / Paste pop-up for the device key under a point.
void ShowKeyPopupMenu(int x, int y);

// Stand-in until the key pop-up menu lands.
#include "standins/keypopup.h"

void ShowKeyPopupMenu(int, int) {}

// The dice-count menu: how many dice ROLL-DICE throws, chosen when the function is stored.
//
//     RegisterDiceMenuFunctions();   // at start-up: ROLL-DICE's parameter chooser
//     int count = ChooseDiceCount(); // 1 .. MAX_DICE, or 0 when cancelled
//
// Main thread only.
#pragma once

// The dice-count menu (one to MAX_DICE, starting at one): the count chosen with OK, 0 when cancelled.
int ChooseDiceCount();
// The rows of the dice-count menu, in table order (a menu key is the index of its row).
enum EDiceMenuItem { DICE_MENU_COUNT, DICE_MENU_OK, DICE_MENU_CANCEL, DICE_MENU_ITEMS };
// Registers ROLL-DICE's parameter chooser (the dice-count menu).
void RegisterDiceMenuFunctions();

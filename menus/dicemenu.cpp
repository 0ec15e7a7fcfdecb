// The dice-count menu of ROLL-DICE.
#include "menus/dicemenu.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "base/fncodes.h"
#include "base/txt.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/store.h"

namespace {

// Runs a small menu that picks a number of dice and turns the answer into the argument byte of a
// stored function. The row callbacks share two variables: the running count, and the chosen count,
// which OK copies from it and Cancel leaves at 0. ChooseDiceCount resets both, runs the menu and
// then reads the chosen count.
int dice_count = 1;
int dice_chosen = 0;

// The count stops at its ends instead of wrapping: at 1 the left button leaves 1, at MAX_DICE the
// right button changes nothing.
void OnDiceCount(int action, int key) {
    if (action == MENU_SELECT) dice_count = std::min(dice_count + 1, MAX_DICE);
    if (action == MENU_SELECT_LEFT) dice_count = std::max(dice_count - 1, 1);
    DrawKeyNumber(key, dice_count);
}
void OnDiceOk(int action, int) {
    // Drawing comes through the same callback, so without this test showing the row would close
    // the menu.
    if (action == MENU_DRAW) return;
    dice_chosen = dice_count;
    in_menu = 0;
}
void OnDiceCancel(int action, int) {
    if (action == MENU_DRAW) return;
    dice_chosen = 0;
    in_menu = 0;
}
const MenuItem dice_rows[] = {
    {OnDiceCount, -1, 2, 0x10, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    {OnDiceOk, -1, 1, 0x48, 9, TXT_OK, 0, 0, 0, 0, 0},
    {OnDiceCancel, -1, 1, 0x47, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
};
static_assert(std::size(dice_rows) == DICE_MENU_ITEMS);
const MenuHeader dice_menu{MENU_ID_DICE, dice_rows};

// ROLL-DICE's parameter: the number of dice as the argument byte.
int ChooseDiceParameter(int code, std::string* item) {
    const int count = ChooseDiceCount();
    // 0 means cancelled; item is then left untouched.
    if (count <= 0) return 0;
    *item = ByteArgumentItem(code, count);
    return 1;
}

}  // namespace

int ChooseDiceCount() {
    dice_count = 1;
    dice_chosen = 0;
    RunMenuById(&dice_menu, 3, TXT_ROLL_DICE_CHOOSE_HOW, 0, 1,
                0);  // "ROLL DICE\nChoose how many dice you want to roll."
    return dice_chosen;
}

void RegisterDiceMenuFunctions() {
    RegisterParameterChooser(FN_ROLL_DICE, ChooseDiceParameter);
}

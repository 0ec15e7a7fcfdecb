// The key pictures of a masking item: each element of its sequence drawn as the key the user presses for
// it (a core key as it looks after the icons before it, a page key, an activity tool, an activity key with
// the MORE keys that lead to its frame). The Vocabulary Management lists show them beside the item's text.
//
//     int x = 0;
//     DrawItemSequence(&dc, 3, 0, &x, 0);          // visible item 3 in a PC list row, keys 59 pixels wide
//     DrawItemSequence(nullptr, 3, 151, &x, 1);    // hidden item 3 on the device screen, at half size
//
// Main thread only.
#pragma once

#include <climits>
#include <vector>

#include "pctools/VocMask.h"
#include "platform/gdi.h"
#include "screen/keydraw.h"

// Key sizes: a full picture in a PC list, a half-size one on the device screen (and its step).
constexpr int MASK_KEY_PX = 59;
constexpr int MASK_HALF_KEY_WIDTH_PX = 30;
constexpr int MASK_HALF_KEY_HEIGHT_PX = 29;
constexpr int MASK_HALF_KEY_STEP_PX = 32;
constexpr int MASK_SCREEN_BLANK_PX = 3;
constexpr int MASK_LIST_BLANK_PX = 4;

// The keys of an item's sequence in the order they are pressed; *pFirstLink (when given) gets the index of
// the first key that is not a core key (the size of the list when there is none).
std::vector<KeyDef> MaskItemKeys(const SeqMaskItem& item, size_t* pFirstLink = nullptr);

// Draws item index of the visible (bHidden 0) or hidden list from *pX to the right at y and advances *pX.
// With a dc each key is MASK_KEY_PX square; with no dc the keys are drawn on the emulated screen at half
// size. A gap of two blanks comes before the first link key. Keys that would pass maxX are left out. An
// index outside the list draws nothing.
void DrawItemSequence(plat::CDeviceContext* dc, int index, int y, int* pX, int bHidden, int maxX = INT_MAX);
// The keys of item index of a list as one white picture MASK_KEY_PX high, for a PC list row (empty when
// the index is outside the list).
plat::CSurface DrawItemSequencePicture(int index, int bHidden);

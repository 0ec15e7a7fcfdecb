// Next-icon prediction: which keys of the core grid can continue the icon sequence in progress, and how
// each key is to be drawn for it.
//
// After every change of the sequence (vocab/orvndl.h) the engine calls ResetIconPrediction. It fills a
// next-icon table from the database (vocab/dbase.h) and, for every key of the grid of status.Locations,
// sets the key's prediction byte in pred_keys and redraws the key (screen/keydraw.h) when what it shows
// changed:
//
//     ResetIconPrediction(0);
//     if (pred_keys[0x12] & PRED_CONTINUES) ...   // a longer stored sequence goes on with this key
//     if (pred_keys[0x12] & PRED_COMPLETES) ...   // this key completes a stored sequence
//
// pred_keys bytes: 1 a longer sequence continues with the key's icon, 2 a sequence ends with it, 4 the
// entry names an icon, 16 a key that carries text instead of an icon; 0 the key cannot continue.
// Main thread only.
#pragma once

#include <cstdint>

#include "screen/keydraw.h"
#include "screen/keytable.h"

constexpr uint8_t PRED_CONTINUES = 1;
constexpr uint8_t PRED_COMPLETES = 2;
constexpr uint8_t PRED_ICON_NAME = 4;
constexpr uint8_t PRED_TEXT_KEY = 16;
constexpr int PRED_GRID_ROWS = 7;
constexpr int PRED_GRID_COLUMNS = 12;
// The first key byte of a mid-sequence category record of area 1: {196} + the beginning of a sequence (+ the
// next icon) gives the keys that continue it their own picture, label and colour.
constexpr uint8_t MID_SEQUENCE_KIND = 196;

// Per key location (row << 4 | column).
extern uint8_t pred_keys[KEY_TABLE_SIZE];   // the prediction byte
extern uint8_t pred_keys2[KEY_TABLE_SIZE];  // 1 where the key is blank because it is hidden or masked
// The key definitions drawn last on the grid (row, column): kind is the drawn state (prediction byte & 3,
// or KEY_EMPTY for a hidden or masked key drawn blank), prediction the mode. A key is redrawn only when
// its new definition differs from the one drawn before.
extern KeyDef drawn_keys[PRED_GRID_ROWS][PRED_GRID_COLUMNS];
// The number of keys the last UpdateIconPrediction redrew.
extern int keys_changed;
// Nonzero while a modal icon-sequence entry that predicts runs: its keys are all selectable, whatever the
// prediction shows (screen/seqentry.h).
extern int pred_off;

// Fills the prediction of every key of the grid. bNoTheme: an empty or finished sequence shows the
// first-level table even when a theme is set. bNoRedraw: hidden and masked keys keep their drawing.
// bIgnoreMask: keys that vocabulary masking hides (vocab/masking.h) are offered all the same. predMode: how
// keys that cannot continue are drawn (0 as they are, 1 dimmed, 2 blank, 3 hidden; -1 status.IconPred). keys
// (default key_table) and states (per location, overriding the table's prediction bytes) are optional.
void UpdateIconPrediction(int bNoTheme, int bNoRedraw, int bIgnoreMask, int predMode,
                          const KeyRecord* keys = nullptr, const uint8_t* states = nullptr);
// Clears the prediction tables and, in icon-sequence mode, computes them afresh. Returns 1.
int ResetIconPrediction(int bFirstLevel);
// Every key selectable: all 112 bytes of pred_keys := 1.
void SetAllKeyPredictStates();
// 1 when the key may be selected: with predictive selection on (and pred_off 0), only a key of the grid that
// can continue the sequence (its prediction byte nonzero); every other key always.
int GetKeyScanMark(int pos);
// Forgets every drawn-key definition (the next prediction redraws every key).
void ClearKeyGrid();

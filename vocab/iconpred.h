// Next-icon prediction: which keys of the core grid can continue the icon sequence in progress, and how
// each key is to be drawn for it.
//
// After every change of the sequence (vocab/orvndl.h) the engine calls ResetIconPrediction. It fills a
// next-icon table from the database (vocab/dbase.h) and, for every key of the grid of status.Locations,
// sets the key's prediction byte in pred_keys and its drawn definition in drawn_keys:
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

#include "screen/keytable.h"

constexpr uint8_t PRED_CONTINUES = 1;
constexpr uint8_t PRED_COMPLETES = 2;
constexpr uint8_t PRED_ICON_NAME = 4;
constexpr uint8_t PRED_TEXT_KEY = 16;
constexpr int PRED_GRID_ROWS = 7;
constexpr int PRED_GRID_COLUMNS = 12;

// Drawn state of a key face: 0..3 from the prediction byte, or one of these for blank faces.
constexpr int DRAWN_MASKED = 2;
constexpr int DRAWN_HIDDEN = 3;

// What one key of the grid shows for the prediction.
struct SDrawnKey {
    int used;    // 1 once the key was given a definition
    int state;   // drawn state: prediction & 3, or DRAWN_HIDDEN / DRAWN_MASKED for a blank face
    int blank;   // 1 when the face is drawn without picture and label
    int colour;  // COLORREF of the face
    char iconName[KEY_LABEL_LEN + 1];  // picture name in the icon store
    char label[KEY_LABEL_LEN + 1];

    bool operator==(const SDrawnKey& other) const;
};

// Per key location (row << 4 | column).
extern uint8_t pred_keys[KEY_TABLE_SIZE];   // the prediction byte
extern uint8_t pred_keys2[KEY_TABLE_SIZE];  // 1 where the key is blank because it is hidden or masked
// The drawn-key definitions of the grid (row, column); a key is redrawn when its definition changes.
extern SDrawnKey drawn_keys[PRED_GRID_ROWS][PRED_GRID_COLUMNS];
// Keys whose definition changed in the last UpdateIconPrediction (the keys to redraw).
extern int keys_changed;

// Fills the prediction of every key of the grid. bNoTheme: an empty or finished sequence shows the
// first-level table even when a theme is set. bNoRedraw: hidden keys keep their drawing. predMode -1
// means status.IconPred (0: no marks drawn). keys (default key_table) and states (per location, overriding
// the table's prediction bytes) are optional.
void UpdateIconPrediction(int bNoTheme, int bNoRedraw, int bIgnoreMask, int predMode,
                          const KeyRecord* keys = nullptr, const uint8_t* states = nullptr);
// Clears the prediction tables and, in icon-sequence mode, computes them afresh. Returns 1.
int ResetIconPrediction(int bFirstLevel);
// Every key selectable: all 112 bytes of pred_keys := 1.
void SetAllKeyPredictStates();
// Forgets every drawn-key definition (the next prediction redraws every key).
void ClearKeyGrid();

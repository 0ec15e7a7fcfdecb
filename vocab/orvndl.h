// Icon-sequence engine: in icon-sequence (core) mode every icon key adds its icon to the current
// sequence, the sequence is looked up in the icon-sequence area, and a complete stored sequence gives its
// message to the caller (the device loop hands it to the output dispatcher).
//
//     char* message = nullptr;
//     int state = ProcessSequenceIcon(key_table[key].Icon, 0, &message, 0);
//     if (state == SEQ_COMPLETE) OutputText(message, msg_len, 1);   // message is a scratch buffer
//
// seq_state: SEQ_EMPTY (nothing entered), 0 no stored sequence matches, 1 only the beginning of longer
// stored sequences, 2 a stored sequence is complete, 3 complete and the beginning of longer ones. After 0
// or 2 the next icon starts a new sequence. A theme (status.Theme icons) is put in front of every new one.
// Main thread only.
#pragma once

#include <cstdint>

constexpr int SEQ_EMPTY = -120;
constexpr int SEQ_NO_MATCH = 0;
constexpr int SEQ_PREFIX = 1;
constexpr int SEQ_COMPLETE = 2;
constexpr int SEQ_COMPLETE_PREFIX = 3;
constexpr int CONFIRM_ICON = 185;   // completes a sequence that is also the beginning of longer ones
constexpr int NO_MATCH_MARK = 242;  // drawn after a sequence that matches nothing; never stored
constexpr int SEQ_END_MARK = 255;   // stands after the last icon
constexpr int ICON_SEQ_SIZE = 20;

extern uint8_t icon_seq[ICON_SEQ_SIZE];
extern int icon_seq_len;
extern int seq_state;
extern int msg_len;  // length of the message just found (0 none)
// 1 while a key's sequence is evaluated in the background (EvaluateKeySequence): the icon strip is not
// drawn and a temporary activity on show stays.
extern int seq_evaluating;
// The icons chosen so far and the state of their lookup, kept while something else runs and put back.
struct SSequenceSnapshot {
    uint8_t icons[ICON_SEQ_SIZE];
    int length;
    int state;
};
SSequenceSnapshot TakeSequenceSnapshot();
void RestoreSequence(const SSequenceSnapshot& snapshot);
// The sequence of the last message that has a recording (for recorded-speech output), and its length.
extern uint8_t recorded_seq[ICON_SEQ_SIZE];
extern int recorded_seq_len;

// Adds one icon (or CONFIRM_ICON) and looks the sequence up. A complete sequence puts its message in
// *ppMessage (a scratch buffer the caller frees) and its length in msg_len; otherwise *ppMessage is null.
// With bEvaluateOnly nothing is shown and the prediction is left alone. Returns the new seq_state.
int ProcessSequenceIcon(int iconCode, int reserved, char** ppMessage, int bEvaluateOnly);
// Empties the sequence (the theme preloaded with bApplyTheme); with bRefresh in core mode the prediction
// is redrawn with predArg. Returns ShowIconSequence's result.
int ResetSequence(int bApplyTheme, int bRefresh, int predArg);
// Draws the sequence strip; with bLookup in core mode returns the lookup state of the sequence, else 0.
int ShowIconSequence(int bLookup, int bClear);
// Appends an icon: the new length, or -1 (error beep) when the sequence holds DB_MAX_ICONS already.
int AddIconToSequence(int code);
// Drops the last icon. Returns 1.
int RemoveLastIcon();
// Looks the sequence as it stands up into seq_state; while it matches nothing the no-match mark is drawn
// after it (a step of the modal sequence entry, screen/seqentry).
void ShowSequenceState();
// DELETE-ICON: drops the last icon (or restarts an empty sequence) and redraws the prediction. Returns 1.
int DeleteLastIcon(int bNoActivity);
// GOTO-CORE: icon-sequence mode; unless forced, nothing more when already in it.
void EnterCommMode(int bForce, int bRefresh);
// GOTO-SPELL: the spell page (page 1). With bOneWord (the "Spell One Word" setting) in spell mode, where the
// blank that ends a word (typed or after a predicted word) goes back to the core keys; without it the spell
// page stays, as any page does.
void EnterSpellMode(int bOneWord);
// Shows the spell page without changing the mode.
void ShowSpellPage(int unused);
// With status.DynAct on: the activity that area 2 links to the sequence ({48} + its 1 to 4 icons) becomes
// the temporary activity; without such a link a temporary activity shown before ends.
void ShowSequenceActivity();
// SET-THEME-HERE: the current sequence (up to four icons) becomes the theme.
void SetThemeHere();
// SET-1-ICON-THEME and SET-2-ICON-THEME: the theme of nIcons (1 or 2) icons named by the function's parameter
// bytes (fn_par, each the icon code plus 64); the sequence restarts with it. Returns 0; a count or a code
// that names no core icon is refused with an error beep and keeps the theme; a theme that vocabulary masking
// hides is refused with the masking value (1).
int SetIconTheme(int nIcons);
// A theme icon is stored in a function's parameter byte plus this.
constexpr int THEME_PARAMETER_OFFSET = 64;
// The message the key's icon would give now, without changing the sequence (null when none, or for a
// key that carries text). The caller frees it.
char* EvaluateKeySequence(int keyIndex);

// Registers the handlers of the sequence codes (GOTO-CORE, GOTO-SPELL, DELETE-ICON, the theme codes).
void RegisterSequenceFunctions();

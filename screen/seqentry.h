// The modal icon-sequence entry: the store functions and the vocabulary's menus ask for an icon sequence (or
// single icons) on a screen of its own. While it lasts the prompt stands on the prompt line, the status keys
// Delete, OK and Cancel are shown, the editor is hidden and a menu that asked steps aside; all come back at
// the end. The icons build the sequence of the icon-sequence engine (vocab/orvndl), drawn in the strip.
//
//     if (EnterIconSequence(TXT[TXT_SELECT_ICON_SEQUENCE_THEN], FN_PROMPT_OK, 1, 1) == 0) return;
//     const char* chosen = reinterpret_cast<const char*>(icon_seq);   // icon_seq_len icons
//
// Main thread only.
#pragma once

#include "runtime/keyqueue.h"

// The status keys of the sequence screen.
constexpr int SEQUENCE_DELETE_KEY = STATUS_KEY_CODE;
constexpr int SEQUENCE_OK_KEY = STATUS_KEY_CODE + 1;
constexpr int SEQUENCE_CANCEL_KEY = STATUS_KEY_CODE + 2;

// Modal entry of an icon sequence for the store functions: icons build the sequence (prediction on with
// bPredict), DELETE-ICON takes the last back, CLEAR-DISPLAY restarts, Cancel ends. Returns 0 when cancelled
// or empty, 1 when a stored sequence became complete (only with endCode 0), 2 when the function endCode
// (e.g. 45 OK) ended it. The sequence stays in icon_seq.
int EnterIconSequence(const char* prompt, int endCode, int bApplyTheme, int bPredict);
// Waits for one key that gives an icon: its icon code; a user key's function code (not with flag
// SELECT_ICONS_ONLY); -1 for Cancel, OK, DELETE-ICON or no input. Other keys sound the error beep.
constexpr int SELECT_ICONS_ONLY = 1;
int SelectOneIcon(const char* prompt, int flag);
// The icons of a theme of nIcons (1 or 2) icons for SET-1-ICON-THEME and SET-2-ICON-THEME: each is asked
// for and stored, plus THEME_PARAMETER_OFFSET, in the parameter bytes fn_par of the function being inserted.
// 1 when all were chosen; 0 when cancelled (fn_par unchanged).
int SelectThemeIcons(int nIcons);

// The process-wide state of the device loop that the device code reads and sets: plain globals, defined
// once in runtime/globals.cpp. The loop itself (runtime/deviceloop.h) clears the per-key ones at each cycle.
//
//     log_tag = "PAG";                 // the data log names this key's text as a page key's
//     if (starting_up) return;         // nothing is shown before the loop has started
//
// Main thread only, except where a comment says otherwise.
#pragma once

#include <atomic>
#include <cstdint>

// 1 from program load until the device loop has started. Atomic: the timer thread's input-line reading reads
// it.
extern std::atomic<int> starting_up;
// 1 when the screen shows more than 256 colours.
extern int high_colour;
// Nonzero when the speech engine failed to start.
extern int speech_unavailable;
// fn_code as it was at the start of this cycle.
extern uint8_t prev_fn_code;
// 1 when this key was a word-prediction choice.
extern int wp_word_chosen;
// 1 when a temporary activity's key names an activity that is missing or masked.
extern int act_name_missing;
// The data-log tag of this key's text: "???", "SEM", "PAG", "WPR" or "ACT".
extern const char* log_tag;
// The window class name and caption (Windows-1252).
extern char class_name[260];
// The registered window messages of the speech engine (0 until registered).
extern unsigned tts_error_message;
extern unsigned tts_index_message;
extern unsigned tts_buffer_message;
// Non-zero while a memory transfer runs (1) or a notebook text transfer (4); speech, screen and menus keep
// quiet meanwhile.
extern int doing_mti;
// 1 once a Bluetooth module's port opened (the links set it; the access methods and diagnostics show their
// Bluetooth items only then).
extern int bt_module_ok;
// Nonzero while a device menu runs (screen/menu.h's RunMenu sets it; a handler clears it to end its menu).
// Whatever draws, speaks or waits asks it to keep out of a menu's way.
extern int in_menu;
// 1 while the prediction bar under the message window shows (vocab/wp_displ shows and hides it).
extern int wp_visible;
// 1 while a message box or the progress pop-up covers the screen (the title bar is not redrawn then).
extern int popup_shown;
// 1 while the ICON-TUTOR function runs (screen/tutor_search sets it): its word prompt is no store prompt,
// and the system lock keeps the user in it.
extern int tutor_running;
// The QWERTY spelling keyboard: 6-byte entries (left, top as 16-bit values, the character or FUNC_MARK,
// the shifted character or the function) of the on-screen keyboard now current (screen/dispfunc fills it);
// room for the largest language's keyboard, the entries past its keys are zero.
constexpr int N_QWRTY_KEYS = 77;
extern uint8_t qwerty_table[N_QWRTY_KEYS][6];
// 1 only while the QWERTY spelling keyboard is shown as page 1 (screen/page shows it).
extern int qwerty_shown;
// The index of the language in use (0 English, 1 German, 2 French, 3 Spanish, 4 Dutch).
extern int crnt_language;
// The data of the last packet a Bluetooth switch sent (its eight hexadecimal characters as a number), -1
// until one came. Written by a module's event thread, read by the diagnostics' switch test.
extern std::atomic<int64_t> bt_switch_data;
// 1 while the diagnostics' tracker test runs (menus/diagnostics sets it): the head pointer (access/headptr)
// converts tracker angles with fixed divisors and without the offsets, so the test shows what the tracker
// itself reports, and the status panel's level scale is left alone. Atomic: the tracker's reader reads it.
extern std::atomic<int> hp_paused;
// The output gates of the text being played (runtime/output plays it; a marker function, a menu or a speech
// setting changes them for the rest of the text): characters are spoken / shown in the editor and logged /
// sent to the vocabulary-review output.
extern uint8_t speech_request;
extern uint8_t display_request;
extern uint8_t output_pending;
// The text being played (a scratch buffer owned by the player; NULL when none) and the read position: a
// function run from the text may read its further items there, or end the playback by freeing the buffer.
extern char* key_text_buf;
extern char* key_text_pos;
// Set when a character is spoken right after a no-break space (the speech front end reads it).
extern int speech_after_nbsp;

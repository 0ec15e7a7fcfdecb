// The device loop's process-wide state.
#include "runtime/globals.h"

// Every variable here starts from a constant, so all of them hold their values before any
// constructor of another file runs; a reader that comes early finds starting_up at 1, null text
// pointers and -1 for the missing switch packet.
std::atomic<int> starting_up{1};
int high_colour = 0;
int speech_unavailable = 0;
uint8_t prev_fn_code = 0;
int wp_word_chosen = 0;
int act_name_missing = 0;
const char* log_tag = "???";
char class_name[260] = "Corvale(Lite) - Talveron ZEPH";
unsigned tts_error_message = 0;
unsigned tts_index_message = 0;
unsigned tts_buffer_message = 0;
int doing_mti = 0;
int bt_module_ok = 0;
int in_menu = 0;
int wp_visible = 0;
int popup_shown = 0;
int tutor_running = 0;
uint8_t qwerty_table[N_QWRTY_KEYS][6] = {};
int qwerty_shown = 0;
int crnt_language = 0;
std::atomic<int64_t> bt_switch_data{-1};
std::atomic<int> hp_paused{0};
uint8_t speech_request = 1;
uint8_t display_request = 1;
uint8_t output_pending = 0;
char* key_text_buf = nullptr;
char* key_text_pos = nullptr;
int speech_after_nbsp = 0;

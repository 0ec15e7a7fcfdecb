// The phonetics and prosody stage (PH): reads the phoneme items and control symbols of the letter-to-sound
// stage from the PH pipe, collects them into a clause, turns the clause into phones with features,
// durations and pitch commands, and makes one parameter frame every 6.4 ms for the synthesiser.
//
// PhState is the stage's module state, owned by its thread; ph_main_loop(state) runs until the PH pipe is
// killed. The functions below are the stage's parts, shared by its source files (ph_*.cpp).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "speech/engine/ph_track_state.h"
#include "speech/engine/tts_state.h"
#include "speech/engine/vtm_synth.h"

constexpr int PH_CLAUSE_ENTRIES = 300;
constexpr int PH_MAX_PHONES = 300;
constexpr int PH_MAX_PITCH_COMMANDS = 300;
constexpr int PH_MAX_PITCH_TARGETS = 300;
constexpr int PH_SPEAKER_PARAMS = 34;
constexpr int PH_VOICE_PARAMS = 32;  // the ones the define-voice command sets
constexpr int PH_SPEAKERS = 10;
constexpr int PH_FRAME_MS_X10 = 64;  // one frame is 6.4 ms
constexpr int PH_DEFAULT_RATE = 180;

// Speaker parameters, by number.
enum EPhVoiceParam : uint8_t {
    VP_SX = 0,  // 1 male, else female tables
    VP_SM,      // smoothness
    VP_AS,      // assertiveness
    VP_AP,      // average pitch, Hz
    VP_PR,      // pitch range
    VP_BR,      // breathiness
    VP_RI,      // richness
    VP_NF,      // number of fixed samples of the open glottis
    VP_LA,      // laryngealisation (period alternation)
    VP_HS,      // head size
    VP_F4,
    VP_B4,
    VP_F5,
    VP_B5,
    VP_F7,
    VP_F8,
    VP_GF,
    VP_GH,
    VP_GV,
    VP_GN,
    VP_G1,
    VP_G2,
    VP_G3,
    VP_G4,
    VP_G5,
    VP_FT,  // tilt with pitch
    VP_BF,  // baseline fall
    VP_LX,  // lax breathiness
    VP_QU,  // quickness
    VP_HR,  // hat rise
    VP_SR,  // stress rise
    VP_GS,  // glottal speed
    VP_SPARE = 32,
    VP_SPEAKER = 33
};

// The control symbols of the PH pipe, by number (an item {0x1F00 | control, arguments ...}).
enum EControl : uint8_t {
    CONTROL_RATE = 0,
    CONTROL_CPAUSE = 1,
    CONTROL_PPAUSE = 2,
    CONTROL_LAST_VOICE = 3,
    CONTROL_MODE = 4,
    CONTROL_NEW_SPEAKER = 5,
    CONTROL_NEW_PARAM = 6,
    CONTROL_SAVE = 7,
    CONTROL_INDEX = 8,
    CONTROL_INDEX_REPLY = 9,
    CONTROL_SYNC = 10,
    CONTROL_PITCH_CHANGE = 14,
    CONTROL_CNTRLK = 17,
    CONTROL_INDEX_BOOKMARK = 19,
    CONTROL_INDEX_STOP = 22,
    CONTROL_FORM_CLASS = 23
};

// PH phone features: one word per phone code (ph_phone_features).
constexpr uint16_t PHF_SYLLABIC = 0x01;
constexpr uint16_t PHF_VOICED = 0x02;
constexpr uint16_t PHF_VOWEL = 0x04;
constexpr uint16_t PHF_SONORANT = 0x08;
constexpr uint16_t PHF_CONTINUANT = 0x10;
constexpr uint16_t PHF_OBSTRUENT = 0x20;
constexpr uint16_t PHF_STOP = 0x40;
constexpr uint16_t PHF_NASAL = 0x80;
constexpr uint16_t PHF_FRICATIVE = 0x100;  // fricative or aspirated
constexpr uint16_t PHF_LIQUID = 0x200;
constexpr uint16_t PHF_GLIDE = 0x400;
constexpr uint16_t PHF_BURST = 0x800;
constexpr uint16_t PHF_STRESS_SYMBOL = 0x1000;
constexpr uint16_t PHF_CLOSURE = 0x2000;

// Feature word of a phone (32 bits).
constexpr uint32_t FW_PRIMARY = 0x01;
constexpr uint32_t FW_SECONDARY = 0x02;
constexpr uint32_t FW_EMPHATIC = 0x03;
constexpr uint32_t FW_STRESS = 0x03;
constexpr uint32_t FW_WORD_INITIAL = 0x04;  // first phone after a boundary
constexpr uint32_t FW_POSITION_FIRST = 0x08;
constexpr uint32_t FW_POSITION_MIDDLE = 0x10;
constexpr uint32_t FW_POSITION_LAST = 0x18;
constexpr uint32_t FW_POSITION = 0x18;
constexpr uint32_t FW_BOUNDARY = 0x1E0;  // boundary kind after the phone
constexpr uint32_t FW_RISE = 0x200;
constexpr uint32_t FW_FALL = 0x400;
constexpr uint32_t FW_RELEASE = 0x800;         // the short vowel released after a clause-final stop
constexpr uint32_t FW_KEEP = 0x2000;           // no allophone rule
constexpr uint32_t FW_GLOTTAL_ONSET = 0x4000;  // a word-initial vowel begun with a glottal onset
constexpr uint32_t FW_NOUN = 0x80000;
constexpr uint32_t FW_ADJECTIVE = 0x100000;
constexpr uint32_t FW_VERB = 0x200000;
constexpr uint32_t FW_FUNCTION = 0x400000;

// Boundary kinds (FW_BOUNDARY values), from the weakest to the strongest.
constexpr uint32_t BK_SYLLABLE = 32;
constexpr uint32_t BK_COMPOUND = 64;
constexpr uint32_t BK_WORD = 96;
constexpr uint32_t BK_PHRASE_OPEN = 128;
constexpr uint32_t BK_PHRASE = 160;
constexpr uint32_t BK_SEMICOLON = 192;
constexpr uint32_t BK_COMMA = 224;
constexpr uint32_t BK_PERIOD = 256;
constexpr uint32_t BK_QUESTION = 288;
constexpr uint32_t BK_EXCLAMATION = 320;
constexpr uint32_t BK_CLAUSE_END = 0x100;  // the bit every kind from BK_PERIOD on carries

// Clause types.
enum EPhClauseType : uint8_t {
    CLAUSE_PERIOD = 0,
    CLAUSE_COMMA = 1,
    CLAUSE_EXCLAMATION = 2,
    CLAUSE_QUESTION = 3
};

// Pitch command kinds.
enum EPhPitchKind : uint16_t {
    PITCH_TARGET = 0,  // absolute target (user pitch, note)
    PITCH_IMPULSE = 1,
    PITCH_STEP = 2,  // hat rise or fall
    PITCH_RESET = 3,
    PITCH_LOWER = 4,  // lowering step to the clause end
    PITCH_GLIDE = 5
};

struct PhPitchCommand {
    int16_t time = 0;  // frames since the previous command
    int16_t amplitude = 0;
    int16_t kind = 0;
    int16_t settling = 0;  // duration of a glide
};

// A pitch target given with the input (pitch mode 3): 1000 + pitch on a stress, 200 + pitch on a rise,
// 400 + pitch on a fall, and its time in frames.
struct PhPitchTarget {
    int16_t value = 0;
    int16_t time = 0;
};

// Values derived from the speaker definition (ph_derive_speaker_values).
struct PhSpeakerValues {
    int32_t assertiveness = 0;     // as x 41
    int32_t filter_coef = 0;       // qu x 15 + 1500
    int32_t hat_rise = 0;          // hr x 10
    int32_t stress_rise = 0;       // sr
    int32_t baseline_fall = 0;     // bf x 10
    int32_t average_pitch = 0;     // ap x 10 (tenths of Hz)
    int32_t pitch_range = 0;       // pr x 41
    int32_t lax = 0;               // lx x 41
    int32_t smoothness = 0;        // sm / 4
    int32_t tilt_with_pitch = 0;   // ft
    int32_t breath_factor = 4096;  // br x br / 2 + 4096, Q12
    int32_t glottal_closure = 0;   // from gs
    bool male = true;              // sx = 1
};

// The clause input buffer: item codes (phonemes 0-56, symbols 100-120) with their user values.
struct PhClauseBuffer {
    uint16_t code[PH_CLAUSE_ENTRIES] = {};
    int16_t user_duration[PH_CLAUSE_ENTRIES] = {};
    int16_t user_pitch[PH_CLAUSE_ENTRIES] = {};
    uint32_t form_class[PH_CLAUSE_ENTRIES] = {};  // the word's form-class mask at each entry
    int count = 1;                                // entry 0 always holds ','
    int last = 0;                                 // index of the last stored entry
    uint16_t last_boundary = 115;
    int paren_count = 0;
};

// The phones of the clause being processed, filled by input conversion, allophones, durations and pitch.
struct PhPhones {
    uint8_t code[PH_MAX_PHONES + 1] = {};
    uint32_t features[PH_MAX_PHONES + 1] = {};  // feature words
    int16_t duration[PH_MAX_PHONES + 1] = {};   // frames
    int16_t user_duration[PH_MAX_PHONES + 1] = {};
    int16_t user_pitch[PH_MAX_PHONES + 1] = {};
    int16_t transition[PH_MAX_PHONES + 1] = {};  // transition value set by the pitch stage
    int count = 0;
};

// Values of the clause that the stages after input conversion read.
struct PhClauseValues {
    int pitch_mode = 1;  // 1 normal, 2 rise/fall marks, 3 user targets, 4 and 5 user pitches, 6 notes
    int words = 0;
    int commas = 0;
    bool question = false;
    EPhClauseType type = CLAUSE_PERIOD;
    int size = 0;  // clause-size count that chooses the pitch contour
    bool plus = false;
    bool caret = false;
    int32_t total = 0;  // 71 x the frames of every phone
    PhPitchTarget targets[PH_MAX_PITCH_TARGETS] = {};
    int target_count = 0;
    int next_target = 0;
};

// Rate values of the duration stage, recomputed when the rate changed.
struct PhRateFactors {
    int computed_rate = -1;
    int foot_target = 0;        // 13000 / rate, frames
    int effective_rate = 0;     // rate, or rate / 2 + 125 above 250
    int32_t increment = 16384;  // A, Q14
    int32_t stretch = 16384;    // B, Q14
};

struct PhState {
    TtsHandle* handle = nullptr;
    TtsEngineState* engine = nullptr;
    PhClientRequests* requests = nullptr;
    std::optional<CTtsStageBusy> busy;  // from taking an item until the next wait for input

    PhClauseBuffer buffer;
    uint32_t word_form_class = 0;
    int verb_count = 0;
    bool first_verb_is_function = false;

    // Timing.
    int rate = PH_DEFAULT_RATE;
    int comma_pause = 0;   // frames
    int period_pause = 0;  // frames
    bool pitch_change_pending = false;
    int16_t saved_average_pitch = 0;
    bool last_voice = false;
    bool absolute_voice = false;  // voice parameters are values, not offsets from the built-in ones

    // Modes handed on by the letter-to-sound stage in pipe order (mode items).
    uint32_t mode_bits = 0;  // the mode word of [:mode] (citation: TTS_MODE_CITATION)
    uint32_t say_mode = 0;   // of [:say]; TTS_SAY_SYLLABLE speaks each syllable as a clause

    // Speaker definition.
    int16_t speaker[PH_SPEAKER_PARAMS] = {};
    int16_t saved_speaker[PH_SPEAKER_PARAMS] = {};
    int speaker_number = 0;
    bool voice_changed = true;
    bool first_clause = true;
    PhSpeakerValues voice;

    // The clause being processed.
    PhPhones phones;
    PhClauseValues clause;
    PhRateFactors rate_factors;
    PhPitchCommand pitch_commands[PH_MAX_PITCH_COMMANDS] = {};
    int pitch_command_count = 0;

    // Frame builder.
    uint16_t frame[VTM_FRAME_WORDS] = {};       // the frame being built
    uint16_t held_frame[VTM_FRAME_WORDS] = {};  // the frame waiting to be sent
    bool frame_held = false;
    int phone_index = -1;
    int frame_in_phone = -1;
    int phone_duration = 0;
    int32_t frame_position = 0;    // frames sent since the stage started (index-mark positions)
    int32_t source_frames = 0;     // frames with any source amplitude
    int16_t transition_start = 0;  // the first phone's transition value, for the breathiness slot

    // Parameter tracks and voicing-period generator (ph_track_state.h).
    PhTrackState tracks;
    PhVoicingState voicing;

    // Called with each clause's final phones, durations and pitch commands before its frames are made
    // (trace tools and tests).
    std::function<void(const PhState&)> clause_observer;
};

// Thread loop and clause buffer (ph_thread.cpp). ph_start sets the rate, the empty buffer and speaker 0;
// ph_main_loop starts and then handles items until the pipe is killed.
void ph_start(PhState* state);
void ph_main_loop(PhState* state);
// Reads one item; the number of argument words (0-3), or -1 when the pipe was killed.
int ph_read_item(PhState* state, uint16_t item[4]);
void ph_handle_item(PhState* state, const uint16_t* item, int arguments);
void ph_end_clause(PhState* state);
void ph_reset_buffer(PhState* state);
void ph_process_clause(PhState* state);
int ph_ms_to_frames(int ms);
// A clause buffer entry as the logs write it: a phoneme name or a symbol character.
std::string ph_entry_text(uint16_t code);
// A PH debug switch (debug word 0x2000 + bit) is on.
bool ph_debug_switch(const PhState* state, uint32_t bit);
// Writes a log text to the engine's log file (engine error 5 when that fails) and, with debug switch 2002,
// to the console.
void ph_write_log(PhState* state, const std::string& text);

// Speakers (ph_speakers.cpp).
void ph_set_voice_param(PhState* state, int number, int value);
void ph_load_speaker(PhState* state, int speaker);
void ph_save_speaker(PhState* state);
void ph_derive_speaker_values(PhState* state);
void ph_build_voice_packet(const PhState* state, uint16_t words[VTM_SPEAKER_WORDS]);
void ph_send_voice(PhState* state);
// The built-in parameter set of a speaker (0-9) for the given output sample rate.
const int16_t* ph_builtin_speaker(int speaker, uint32_t sample_rate);
int ph_param_min(int number);
int ph_param_max(int number);

// Whether a phone code is one of a list: the form the allophone, duration and pitch rules are written in.
inline bool OneOf(uint8_t code, std::initializer_list<uint8_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Input conversion and allophones (ph_input.cpp, ph_allophones.cpp).
uint16_t ph_phone_features(int code);
uint32_t ph_boundary_kind(int symbol);
int ph_convert_input(PhState* state);
void ph_allophones(PhState* state);
void ph_insert_symbol(PhState* state, int position, uint16_t code);
void ph_delete_symbol(PhState* state, int position);
void ph_move_stress(PhState* state, int position);
void ph_set_feature(PhState* state, uint32_t bits, int phone);
// Removes phone `at` of the clause: the later phones and the index marks after it move one place earlier.
void ph_remove_phone(PhState* state, int at);
// Citation mode on a short clause that the letter-to-sound stage marked with the caret (a word said alone):
// the allophone rules keep full vowels.
bool ph_careful_mode(const PhState* state);

// Say mode "syllable" and the syllable log (ph_syllables.cpp). ph_syllable_starts gives the clause buffer
// positions where each syllable begins (the first is 1); ph_speak_syllables runs each syllable as a clause.
std::vector<int> ph_syllable_starts(const PhClauseBuffer& buffer);
void ph_speak_syllables(PhState* state);
void ph_log_syllables(PhState* state);

// Durations (ph_durations.cpp).
void ph_rate_factors(PhState* state);
void ph_durations(PhState* state);
int ph_inherent_ms(int code);

// Pitch commands (ph_pitch.cpp).
void ph_pitch_commands(PhState* state);
void ph_add_pitch_command(PhState* state, int kind, int amplitude, int delay, int settling,
                          int* running_time);

// Frame making: parameter tracks, transition and source rules, voicing period (ph_tracks.cpp and its
// neighbours). ph_setup_phone runs at the first frame of each phone; ph_voicing_period and then
// ph_frame_values run at every frame and fill state->frame.
void ph_setup_phone(PhState* state);
void ph_voicing_period(PhState* state);
void ph_frame_values(PhState* state);

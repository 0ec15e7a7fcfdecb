// The speech front end: everything the device says goes through here. Callers feed characters or whole
// texts; the gatherer collects them into words, replaces words from the pronunciation dictionary (area 3),
// marks homographs, spaces punctuation and cuts the text into speech blocks, which wait in a ring of
// eight. The pump hands one utterance at a time to the speech engine (voice command, index marks, text)
// and waits for the engine's closing index mark before it takes the next; code blocks go to the
// recorded-speech player.
//
//     StartSpeechOutput();            // at start-up, after the settings are read
//     InitSpeechText();
//     SpeechPutString("hello there"); // gathered word by word
//     FlushSpeechText(1);             // ends the utterance: one block queued and spoken
//     StopSpeech();                   // silence now, and an empty queue
//     ShutdownSpeech();               // at exit
//
// The engine's index marks reach OnSpeechIndexMark through the main window procedure. Functions that feed
// speech return a negative value when the user abandoned a full queue; callers then stop feeding. Speech
// counts as available exactly when the engine started: otherwise text blocks are dropped silently.
// Main thread only, except RunSpeechPump, which the recorded-speech player calls when a file ends; the
// ring, its indexes and crntsp are guarded by timer_cs.
#pragma once

#include <atomic>
#include <cstdint>

struct TtsHandle;

constexpr int SPEECH_RING_SIZE = 8;
constexpr int DECBUF_SIZE = 320;
constexpr int VOICE_COMMAND_SIZE = 152;
constexpr int GATHER_BUFFER_SIZE = 64;
constexpr int MAX_GATHERED_WORD = 32;
constexpr int NUM_VOICES = 10;
constexpr int USER_VOICE = 9;

// SpeechBlock flags.
constexpr uint8_t SB_END = 0x01;     // after this block the pump asks for the closing index mark
constexpr uint8_t SB_BUFFER = 0x02;  // the text lies in a scratch buffer at sptr, owned by the queue
constexpr uint8_t SB_PROMPT = 0x04;  // an auditory prompt
constexpr uint8_t SB_VOICE = 0x18;   // bits 3-4: 0 main voice, 1 prompt voice
constexpr uint8_t SB_PROMPT_VOICE = 0x08;
constexpr uint8_t SB_TEXT = 0x20;   // a text block; clear: a code block for the recorded-speech player
constexpr uint8_t SB_START = 0x80;  // a new utterance: the voice command and the opening mark go first

// One entry of the speech ring; callers fill one on their stack and the queue copies it.
struct SpeechBlock {
    struct Inline {
        uint8_t kind;  // recorded-speech kind letter of a code block, or 0
        char ch[6];    // up to 6 codes, or up to 5 inline text bytes
    };
    struct Buffered {
        char* sptr;
    };
    uint8_t flags;
    uint8_t len;  // text bytes (inline or at sptr) or codes
    union {
        Inline blk;
        Buffered buf;
    };
    uint32_t extra;  // copied with the block, read by nobody
};

// Engine modes of status.Synth: only the built-in engine exists here.
constexpr int SYNTH_BUILT_IN = 0;

extern int synth_in_use;  // status.Synth copied at start, -1 after shutdown
extern int speech_start_failed;
extern int speech_busy;                   // 1 while the pump waits for the end of an utterance
extern std::atomic<int> last_index_mark;  // set by the engine's index marks and the recording player thread
extern int prompt_speaking;               // 0 idle, 1 prompt queued, 3 prompt being spoken
extern int user_voice_pending;
extern int voice_edit_allowed;
extern int menu_voice_kind;  // 0 main, 1 prompt
extern char voice_command[2][VOICE_COMMAND_SIZE];
extern SpeechBlock crntsp;

// Start and stop.
int StartSpeechOutput();  // 0 when speech is available
int ShutdownSpeech();
void InitSpeechText();
// After a user-area change: both voices built again from the settings.
void ApplyVoiceSettings();

// Feeding text.
int SpeechPutChar(int ch);
int SpeechPutString(const char* text);
int SpeechPutRaw(int ch);
int SpeechPutRawString(const char* text);
int FlushSpeechText(int bEnd);
int SpeakTextRange(const char* first, const char* last);
int SpeakTextBuffer(const char* begin, const char* end);
// One utterance: the text queued and ended; below 0 when speech failed.
int SpeakText(const char* text);
// text must be a scratch buffer: the queue takes it over.
int SpeakRawText(char* text);
int SpeakCharacter(int ch);
int SpeakCodes(const void* codes, int numcodes, int kind);
int SpeakPrompt(const char* text);

// The queue.
int QueueSpeechBlock(SpeechBlock* blk);
void RunSpeechPump(int bFromIndex);
void StopSpeech();
void OnSpeechIndexMark(intptr_t mark);
// The number of blocks waiting in the ring.
int CountQueuedSpeechBlocks();
// True while the engine runs.
bool bIsSpeechAvailable();

// Text helpers of the pump, also used by the prompts.
void ConvertEuroAmounts(char* text);
// 1 when the word is one of the homographs (case-insensitive).
int bIsHomograph(const char* word);

// Voices.
void ConfigureVoice(int iVoice, int bStartup);
void SetMainVoiceDefaults(int voice);
void SetPromptVoiceDefaults(int voice);
// 1 when the text is a valid user voice definition; the text may be rewritten in place (rates filled in,
// ":ra " spelled ":rate ", cut after "save ]"); it must hold room for VOICE_COMMAND_SIZE bytes.
int ValidateVoiceDefinition(char* text, int bPrompt);
int EditVoiceDefinition(int bPrompt);
int GetSpeechRateValue(int index);
int GetAveragePitchValue(int index);
int GetPitchRangeValue(int index);

// Function codes.
int ShowSpeechMenu();
// The rows of the SPEECH MENU, in table order (a menu key is the index of its row).
enum ESpeechMenuItem {
    SPEECH_MENU_VOICE_KIND,  // left button the prompt voice, right button the main voice
    SPEECH_MENU_VOICE,
    SPEECH_MENU_AVERAGE_PITCH,
    SPEECH_MENU_RATE,
    SPEECH_MENU_PITCH_RANGE,
    SPEECH_MENU_TEST,
    SPEECH_MENU_OK,
    SPEECH_MENU_CANCEL,
    SPEECH_MENU_ITEMS
};
int TurnSpeechOn();
int TurnSpeechOff();
int ToggleSpeech();
int SpeakSelection();
int SpeakVisibleText();
int SpeakTextAtCursor(int mode);
int SpeakMessageWindow();
// Registers the handlers of the speech function codes.
void RegisterSpeechFunctions();

// The engine calls of the front end. Tests install their own to see every engine text and to answer the
// index marks; nullptr puts the speech engine back.
struct SSpeechEngineCalls {
    int (*start)(TtsHandle** out);
    int (*speak)(TtsHandle* handle, const char* text, uint32_t flags);
    int (*reset)(TtsHandle* handle);
    int (*shutdown)(TtsHandle* handle);
};
void SetSpeechEngineCalls(const SSpeechEngineCalls* calls);

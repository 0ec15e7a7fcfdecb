// The speech engine's client interface: start an engine, hand it text (with in-text commands in square
// brackets), reset, sync, pause, resume and shut it down. Notifications (index marks when heard, audio
// start and stop, errors once per reset) arrive through the client's callback, in order, on engine
// threads: a client that must handle them on its own thread queues them (CTtsNotificationQueue in
// speech/engine/tts_notifications.h does exactly that).
//
// Usage: TtsHandle* tts = nullptr; StartTtsEngine(&tts, -1, 0, callback, user); SpeakTtsText(tts, "Hello",
// TTS_SPEAK_FORCE_END); SyncTtsEngine(tts); ShutDownTtsEngine(tts). Every call returns a TTS_* status; a
// handle that is not a live engine gives TTS_BAD_HANDLE.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct TtsHandle;

constexpr int TTS_OK = 0;
constexpr int TTS_FAILURE = 1;
constexpr int TTS_BAD_HANDLE = 5;
constexpr int TTS_NO_WAVE_DEVICE = 6;
constexpr int TTS_NO_MEMORY = 7;
constexpr int TTS_DICTIONARY_MISSING = 11;

// Start flags, handed on to the audio output as its own.
constexpr uint32_t TTS_FLAG_KEEP_AUDIO_OPEN = 1u << 0;  // the device stays open between utterances
constexpr uint32_t TTS_FLAG_REPORT_OPEN_ERRORS = 1u << 1;
// The voice parameters of [:dv ...] are the values themselves ("ap 120" is 120 Hz) rather than offsets from
// the speaker's built-in ones. The audio output has no flag of this value.
constexpr uint32_t TTS_FLAG_ABSOLUTE_VOICE = 1u << 2;
constexpr uint32_t TTS_FLAG_USER_DATA = 1u << 27;
constexpr uint32_t TTS_FLAG_NO_AUDIO = 1u << 31;
// Speak flag: end the utterance after this text.
constexpr uint32_t TTS_SPEAK_FORCE_END = 1;

// Message ids, one per registered message name, in the order the engine registers them.
enum ETtsMessage : uint32_t {
    TTS_MSG_ERROR = 0xC000,  // "TtsErrorMessage"
    TTS_MSG_INDEX,           // "TtsIndexMessage"
    TTS_MSG_BOOKMARK,        // "TtsBookmarkMessage"
    TTS_MSG_WORDPOS,         // "TtsWordposMessage"
    TTS_MSG_START,           // "TtsStartMessage"
    TTS_MSG_STOP,            // "TtsStopMessage"
    TTS_MSG_VISUAL,          // "TtsVisualMessage"
    TTS_MSG_BUFFER,          // "TtsBufferMessage"
};
const char* GetTtsMessageName(uint32_t message_id);

// Notification types (the type word) of the error message.
enum ETtsErrorType : uint32_t {
    TTS_AUDIO_WRITE_ERROR = 1,
    TTS_AUDIO_OPEN_ERROR = 2,
    TTS_AUDIO_CAPS_ERROR = 3,
    TTS_AUDIO_STARTED = 12,
    TTS_AUDIO_STOPPED = 13,
};
// Error classes reported once per reset through the error message (sub-code as value).
enum ETtsErrorClass : uint32_t {
    TTS_ERROR_NO_MEMORY = 0,
    TTS_ERROR_DICTIONARY = 4,
    TTS_ERROR_LOG_FILE = 5,
};
// Types of the index-family messages.
constexpr uint32_t TTS_TYPE_INDEX = 14;
constexpr uint32_t TTS_TYPE_BOOKMARK = 15;
constexpr uint32_t TTS_TYPE_WORDPOS = 16;
constexpr uint32_t TTS_TYPE_START = 17;
constexpr uint32_t TTS_TYPE_STOP = 18;

// type and value as in the message tables; for the visual message the type is the time stamp in ms and
// the value the duration in ms << 16 | the visual code.
using TtsCallback = std::function<void(uint32_t type, int64_t value, void* user_data, uint32_t message_id)>;

int StartTtsEngine(TtsHandle** out, int device_id, uint32_t flags, TtsCallback callback, void* user_data);
// For a client that takes notifications as window messages: every notification is handed to the poster
// (message id, type as wparam, value as lparam), which posts it to the client's window and returns.
using TtsWindowPoster = std::function<void(uint32_t message_id, uint32_t type, int64_t value)>;
int StartTtsEngineForWindow(TtsWindowPoster poster, TtsHandle** out, int device_id, uint32_t flags);
int SpeakTtsText(TtsHandle* handle, const char* text, uint32_t flags);
int ResetTtsEngine(TtsHandle* handle, bool full);
int SyncTtsEngine(TtsHandle* handle);
int PauseTtsOutput(TtsHandle* handle);
int ResumeTtsOutput(TtsHandle* handle);
int ShutDownTtsEngine(TtsHandle* handle);
// "v4.60 R011 NORMAL " into *text (when given); returns the version code 0x043C0109.
uint32_t GetTtsVersionText(const char** text);
// Bytes of sound handed to the audio output since the last reset (-1 while a reset drains).
int GetTtsPlayPosition(TtsHandle* handle, int64_t* position_bytes);

// Voice changes the client asks for directly, outside the text: the phonetics stage ends the clause in
// progress and applies each before its next item. The speaker is 0-9; the rate (words per minute) and the
// rate step added to it end up within 50..600; the pauses are in ms (comma -40..30000, period -380..30000).
enum ETtsVoiceRequest : uint32_t {
    TTS_REQUEST_SPEAKER = 0x01,
    TTS_REQUEST_RATE = 0x02,
    TTS_REQUEST_PERIOD_PAUSE = 0x04,
    TTS_REQUEST_COMMA_PAUSE = 0x08,
    TTS_REQUEST_RATE_STEP = 0x10
};
// TTS_OK, TTS_FAILURE for an unknown request or a speaker outside 0-9, or TTS_BAD_HANDLE.
int RequestTtsVoiceChange(TtsHandle* handle, ETtsVoiceRequest request, int32_t value);

// The dictionary files, for tools and tests that use other files than the registry names; set before the
// first start. An empty path goes back to the registry: "MainDict" under HKLM and "UserDict" under HKCU
// "Software\Speech Engine\Dictionaries\US", else "SPEECH_US.DIC" and "USER_US.DIC" (a missing main
// name is logged in speechdic.log). Relative names are found in the data folder, the working directory.
void SetTtsDictionaryPaths(const std::string& main_path, const std::string& user_path);
// A registry MainDict the engine could not use, so that it took SPEECH_US.DIC of the data folder instead;
// empty when there was none, or when that same name was taken before (it is told once: taking it records
// it as told).
std::string TakeRefusedMainDictionary();
// What a start did with a damaged user dictionary (kept aside, the engine speaking without it); "" when
// nothing. Taking it clears it.
std::string TakeUserDictionaryNotice();

// The speech front end's engine side: start-up and shutdown, the ring of speech blocks, the pump that
// hands utterances to the engine, stopping, and the engine's index marks.
#include "speech/speech.h"
#include "runtime/globals.h"
#include "speech/private/speechtext.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/io.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "platform/audio.h"
#include "platform/datafolder.h"
#include "platform/log.h"
#include "platform/msgpump.h"
#include "runtime/keyqueue.h"
#include "screen/progress.h"
#include "speech/Digspch.h"
#include "speech/audp.h"
#include "speech/engine/tts_engine.h"
#include "speech/pc_demo.h"

int synth_in_use = -1;
int speech_start_failed = 0;
int speech_busy = 0;
std::atomic<int> last_index_mark = 0;
int prompt_speaking = 0;
SpeechBlock crntsp{};

namespace {

// The voice commands built here give pitch and range as the values of the voice tables ("ap 120" is 120 Hz),
// not as offsets from the speaker's own.
constexpr uint32_t START_FLAGS = TTS_FLAG_REPORT_OPEN_ERRORS | TTS_FLAG_ABSOLUTE_VOICE;
constexpr const char* PHONEME_MODE_ON = "[:phoneme arpabet speak on]";
constexpr int RING_MASK = SPEECH_RING_SIZE - 1;

SpeechBlock speech_ring[SPEECH_RING_SIZE];
int ring_write = 0;
int ring_read = 0;
// The main dictionary in the data folder, as the engine finds it by default.
constexpr const char* MAIN_DICTIONARY_FILE = "SPEECH_US.DIC";

char decbuf[DECBUF_SIZE];
TtsHandle* tts_handle = nullptr;
// The window message numbers of the engine's messages, by message id - TTS_MSG_ERROR.
unsigned engine_messages[TTS_MSG_BUFFER - TTS_MSG_ERROR + 1];

int StartWindowEngine(TtsHandle** out) {
    auto poster = [](uint32_t message_id, uint32_t type, int64_t value) {
        if (message_id < TTS_MSG_ERROR || message_id > TTS_MSG_BUFFER) return;
        plat::PostWindowMessage(engine_messages[message_id - TTS_MSG_ERROR], type, intptr_t(value));
    };
    return StartTtsEngineForWindow(poster, out, plat::VOICE_WAVE_OUT_DEVICE, START_FLAGS);
}
int ResetEngine(TtsHandle* handle) {
    return ResetTtsEngine(handle, true);
}

const SSpeechEngineCalls built_in_calls{StartWindowEngine, SpeakTtsText, ResetEngine, ShutDownTtsEngine};
const SSpeechEngineCalls* engine = &built_in_calls;

bool bRingFull() {
    return ((ring_write + 1) & RING_MASK) == ring_read;
}

void ReleaseBlock(SpeechBlock* blk) {
    if ((blk->flags & SB_TEXT) && (blk->flags & SB_BUFFER) && blk->buf.sptr) FreeBuffer(&blk->buf.sptr);
}

bool bDictionaryFailure(int result) {
    return result == TTS_FAILURE || result == TTS_DICTIONARY_MISSING;
}

// Tells the user once why the device stays silent. The device goes on without speech (its messages still
// reach the message window), so the text says that rather than a shutdown that never comes. restored: what
// was done to the main dictionary, if anything.
void ReportStartFailure(int result, const std::string& restored) {
    std::string text = "Error Initializing Text To Speech System";
    if (bDictionaryFailure(result))
        text = std::string("The speech dictionary ") + MAIN_DICTIONARY_FILE +
               " could not be loaded. The device goes on without speech." +
               (restored.empty() ? "" : "\n" + restored);
    else if (result == TTS_NO_WAVE_DEVICE)
        text = "No wave device present!";
    ZLOG_ERROR(plat::ELogChannel::SPEECH, "the speech engine did not start (code %d): %s", result,
               text.c_str());
    ShowPcMessageBox(text.c_str(), "", 0);
}

// A main dictionary the engine could not load is put back from the files ZEPH came with (the damaged one
// kept as NAME.BAD) and the engine started again; *restored says what was done.
int StartWithBuiltInDictionary(std::string* restored) {
    const bool put_back =
        plat::RestoreBuiltInFile(MAIN_DICTIONARY_FILE, "the speech engine could not load it", restored);
    return put_back ? engine->start(&tts_handle) : TTS_DICTIONARY_MISSING;
}

// What the user is told of a registry MainDict the engine passed over (once per name) and of a damaged user
// dictionary, followed by the note of what was done to the data folder's main dictionary, if anything.
std::string DictionaryNotes(const std::string& restored) {
    const std::string refused = TakeRefusedMainDictionary();
    std::string notes;
    if (!refused.empty())
        notes =
            "The registry value MainDict (HKEY_LOCAL_MACHINE\\SOFTWARE\\Speech Engine\\Dictionaries\\US, "
            "in registry.ini) names \"" +
            refused + "\", which is not a speech dictionary ZEPH can read. ZEPH uses " +
            MAIN_DICTIONARY_FILE + " of its data folder instead.";
    for (const std::string& note : {TakeUserDictionaryNotice(), restored})
        if (!note.empty()) notes += (notes.empty() ? "" : "\n") + note;
    return notes;
}

int StartBuiltInSpeech() {
    for (uint32_t id = TTS_MSG_ERROR; id <= TTS_MSG_BUFFER; ++id)
        engine_messages[id - TTS_MSG_ERROR] = plat::RegisterWindowMessage(GetTtsMessageName(id));
    int result = engine->start(&tts_handle);
    std::string restored;
    if (bDictionaryFailure(result)) result = StartWithBuiltInDictionary(&restored);
    restored = DictionaryNotes(restored);
    if (result == TTS_OK) {
        if (!restored.empty()) ShowPcMessageBox(restored.c_str(), "", 0);
        engine->speak(tts_handle, PHONEME_MODE_ON, TTS_SPEAK_FORCE_END);
        return 0;
    }
    tts_handle = nullptr;
    speech_start_failed = 1;
    ReportStartFailure(result, restored);
    return result;
}

// Waits for a free slot with "Busy speaking!" on show; false when the user gave up (a key of code 0, or a
// typed character, which stays waiting for the device loop: typing is never lost).
bool WaitForFreeSlot(SpeechBlock* blk, ProgressPopup** popup) {
    while (bRingFull()) {
        if (!*popup) *popup = new ProgressPopup(TXT_BUSY_SPEAKING, 0, 0, nullptr);
        const int key = PeekPcChar() != 0 ? 0 : PopKeyEvent(0);
        if (key == 0 || bIsDeviceQuitting()) {
            ReleaseBlock(blk);
            StopSpeech();
            return false;
        }
        if (key == -1 || (key & KEY_RELEASE) || key < 0)
            RunIdleTasks(1);
        else
            ErrorBeep(0);
    }
    return true;
}

// The engine text of a text block: voice command and opening mark for a new utterance, then the text.
void BuildEngineText(SpeechBlock& blk) {
    const int voice = (blk.flags & SB_VOICE) ? 1 : 0;
    decbuf[0] = 0;
    if (blk.flags & SB_START) {
        last_index_mark = 0;
        const int written = std::snprintf(decbuf, sizeof(decbuf), "%s[:index mark 0%d][:sync]",
                                          voice_command[voice], voice ? 3 : 1);
        if (written < 0 || size_t(written) >= sizeof(decbuf))
            decbuf[0] = 0;  // a voice command never fills it
    }
    size_t used = std::strlen(decbuf);
    const char* text = (blk.flags & SB_BUFFER) ? blk.buf.sptr : blk.blk.ch;
    size_t length = text ? blk.len : 0;
    if (!ZEPH_ASSERT(used + length < sizeof(decbuf) && "Speech too long."))
        length = sizeof(decbuf) - 1 - used;
    std::memcpy(decbuf + used, text, length);
    decbuf[used + length] = 0;
    if (blk.flags & SB_BUFFER) FreeBuffer(&blk.buf.sptr);
    last_index_mark = 0;
    ConvertEuroAmounts(decbuf);
}

// Speaks one text block; true when the pump must wait for the closing mark.
bool SpeakTextBlock(SpeechBlock& blk) {
    if (blk.flags & SB_PROMPT) prompt_speaking = 3;
    BuildEngineText(blk);
    if (synth_in_use != SYNTH_BUILT_IN) return (blk.flags & SB_END) != 0;
    engine->speak(tts_handle, decbuf, 0);
    if (!(blk.flags & SB_END)) return false;
    char mark[32];
    std::snprintf(mark, sizeof(mark), "\v[:index mark 0%d]\v", (blk.flags & SB_VOICE) ? 4 : 2);
    engine->speak(tts_handle, mark, TTS_SPEAK_FORCE_END);
    return true;
}

// Takes the next block into crntsp; false when the ring is empty.
bool TakeNextBlock() {
    plat::CScopedLock lock(timer_cs);
    if (ring_read == ring_write) {
        speech_busy = 0;
        return false;
    }
    crntsp = speech_ring[ring_read];
    speech_busy = 1;
    ring_read = (ring_read + 1) & RING_MASK;
    ZEPH_ASSERT(!((crntsp.flags & SB_TEXT) && (crntsp.flags & SB_BUFFER) && !crntsp.buf.sptr));
    return true;
}

}  // namespace

void SetSpeechEngineCalls(const SSpeechEngineCalls* calls) {
    engine = calls ? calls : &built_in_calls;
}

bool bIsSpeechAvailable() {
    return synth_in_use >= 0 && !speech_start_failed && (synth_in_use != SYNTH_BUILT_IN || tts_handle);
}

int StartSpeechOutput() {
    synth_in_use = status.Synth;
    speech_start_failed = 0;
    master_volume.Open();
    int result = 0;
    if (synth_in_use == SYNTH_BUILT_IN) result = StartBuiltInSpeech();
    ConfigureVoice(0, 1);
    ConfigureVoice(1, 1);
    return result;
}

int ShutdownSpeech() {
    int result = 0;
    StopRecordingPlayer();
    WaitRecordingPlayer();
    if (synth_in_use == SYNTH_BUILT_IN && tts_handle) {
        result = engine->shutdown(tts_handle);
        tts_handle = nullptr;
    }
    {
        plat::CScopedLock lock(timer_cs);
        while (ring_read != ring_write) {
            ReleaseBlock(&speech_ring[ring_read]);
            ring_read = (ring_read + 1) & RING_MASK;
        }
    }
    speech_busy = 0;
    prompt_speaking = 0;
    last_index_mark = 0;
    synth_in_use = -1;
    ReleaseSpeechText();
    master_volume.Close();
    return result;
}

int QueueSpeechBlock(SpeechBlock* blk) {
    if (!bIsSpeechAvailable() && !((blk->flags & SB_TEXT) == 0 && in_menu)) {
        ReleaseBlock(blk);
        return 1;
    }
    ProgressPopup* popup = nullptr;
    const bool queued = WaitForFreeSlot(blk, &popup);
    if (queued) {
        {
            plat::CScopedLock lock(timer_cs);
            speech_ring[ring_write] = *blk;
            ring_write = (ring_write + 1) & RING_MASK;
        }
        if (!speech_busy) {
            TellPhoneSpeechActivity(0);
            RunSpeechPump(0);
        }
    }
    delete popup;
    return queued ? 1 : -1;
}

void RunSpeechPump(int bFromIndex) {
    bool code_block_failed = false;
    while (TakeNextBlock()) {
        SetMasterVolume(status.Volume);
        if (crntsp.flags & SB_TEXT) {
            if (SpeakTextBlock(crntsp)) return;
            continue;
        }
        if (StartRecordingPlayer(&crntsp)) return;
        code_block_failed = true;
    }
    if (bFromIndex || code_block_failed) TellPhoneSpeechActivity(1);
}

void StopSpeech() {
    speech_busy = 0;
    last_index_mark = 0;
    StopRecordingPlayer();
    if (synth_in_use == SYNTH_BUILT_IN && tts_handle) {
        engine->reset(tts_handle);
        engine->speak(tts_handle, PHONEME_MODE_ON, TTS_SPEAK_FORCE_END);
    }
    {
        plat::CScopedLock lock(timer_cs);
        while (ring_read != ring_write) {
            ReleaseBlock(&speech_ring[ring_read]);
            ring_read = (ring_read + 1) & RING_MASK;
        }
    }
    ResetSpeechGatherer();
    prompt_speaking = 0;
    last_index_mark = 0;
    TellPhoneSpeechActivity(1);
}

void OnSpeechIndexMark(intptr_t mark) {
    switch (mark) {
        case 1:
        case 3:
            last_index_mark = int(mark);
            break;
        case 2:
            last_index_mark = 2;
            RunSpeechPump(1);
            break;
        case 4:
            PromptSpeechDone();
            last_index_mark = 4;
            RunSpeechPump(1);
            break;
        default:
            break;
    }
}

int CountQueuedSpeechBlocks() {
    plat::CScopedLock lock(timer_cs);
    return (ring_write - ring_read) & RING_MASK;
}

int SpeakVoiceDefinition(const char* text) {
    if (synth_in_use != SYNTH_BUILT_IN || !tts_handle) return TTS_FAILURE;
    return engine->speak(tts_handle, text, TTS_SPEAK_FORCE_END);
}

// Recorded speech: file names, the player thread, the recorder, the record menu, the import of a sound
// file and the housekeeping of the files under RSP\.
#include "speech/Digspch.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/crt.h"
#include "base/io.h"
#include "base/lebytes.h"
#include "base/txt.h"
#include "base/upcalls.h"
#include "platform/audio.h"
#include "platform/filedialog.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/msgbox.h"
#include "platform/paths.h"
#include "platform/sync.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/display.h"
#include "screen/filebrws.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "screen/store.h"
#include "speech/mp3player.h"
#include "speech/private/soundfile.h"
#include "speech/speech.h"

namespace {

// Longest pattern DeletePageRecordings builds, without the terminating zero; its buffer has one
// byte more.
constexpr int MAX_PATTERN_LEN = 59;
// Buffers handed to the sound output in turn, so that one can be refilled while the others are
// still playing.
constexpr int PLAY_BUFFER_COUNT = 3;
constexpr uint32_t BUFFER_POLL_MS = 10;
constexpr uint32_t DRAIN_POLL_MS = 100;
constexpr uint32_t PLAYER_WAIT_MS = 3000;
// 64 << 20 is 67,108,864 bytes; ImportKeyRecording passes it as the limit when it reads the whole
// chosen file into memory.
constexpr size_t IMPORT_LIMIT_BYTES = size_t{64} << 20;

// Recording.
constexpr uint32_t RECORD_RATE_HZ = 11025;
constexpr int CAPTURE_BUFFER_COUNT = 50;
// 1024 bytes are 512 samples of 16 bits, about 46 ms at 11025 Hz. CAPTURE_WAIT_MS is longer than
// that, so while sound arrives it is normally the data event that ends the wait.
constexpr uint32_t CAPTURE_BUFFER_BYTES = 1024;
constexpr uint32_t CAPTURE_WAIT_MS = 70;
constexpr size_t WRITER_BUFFER_BYTES = 256 * 1024;
constexpr int LEVEL_BAR_CHARS = 20;
constexpr int LEVEL_WINDOW_SAMPLES = 25;
constexpr int64_t LIMIT_MARGIN_BYTES = 100;

// Result of BuildRecordingPath. The next call overwrites it, so a caller that needs two paths, or
// needs one for longer, copies it into a std::string first.
char path_buffer[64];

constexpr const char* NO_MICROPHONE_MESSAGE =
    "Nothing was recorded: this PC has no microphone or other sound input. The key keeps the recording it "
    "had.";

// The real device's input: message pump, key queue, key timer and quit state.
// SetRecordingInputHooks can put other functions in their place.
constexpr SRecordingInputHooks DEVICE_INPUT{
    [] { return PumpMessage(0, 0); },
    [] { return PopKeyEvent(1); },
    StopKeyTimer,
    bIsDeviceQuitting,
};
SRecordingInputHooks input_hooks = DEVICE_INPUT;

bool bRandomKeysTest() {
    return test_mode == RANDOM_KEYS_TEST;
}

bool bLiesInRspFolder(int kind) {
    return kind == 'C' || kind == 'E' || kind == 'T';
}

// The folder comes back without its trailing backslash: "RSP\E41.WAV" gives "RSP". A path without
// a backslash gives an empty string.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The player: one file per code block, on a thread of its own.
class CRecordedSpeechPlayer {
public:
    // The thread works on this object's members, so it must have ended before they are destroyed.
    ~CRecordedSpeechPlayer() {
        Stop();
        m_thread.Join();
    }

    // Called from the player thread itself (through RunSpeechPump in Run), this only leaves the
    // next block for Run's loop, because a thread cannot join itself. Called from another thread,
    // it waits for the previous run to end and starts a new one.
    int Start(const SpeechBlock& blk) {
        {
            std::lock_guard lock(m_mutex);
            if (m_thread.IsStarted() && m_thread.IsCurrentThread()) {  // the queue goes on from the player
                m_block = blk;
                m_next = true;
                return 1;
            }
        }
        // The mutex is already released here. Run takes it before it ends, so joining with it held
        // would deadlock. Without an earlier Stop this waits until the previous run has played to
        // its end.
        m_thread.Join();
        m_block = blk;
        // Cleared only after the join; done earlier, the old run could miss its stop request. The
        // event is reset too, so that a leftover signal does not cut short the first wait of the
        // new run.
        m_stop = 0;
        m_stop_event.Reset();
        m_finished.Reset();
        const bool started = m_thread.Start([this] { Run(); }, plat::EThreadPriority::ABOVE_NORMAL);
        ZEPH_ASSERT(started && "m_hThread != NULL");
        return started ? 1 : 0;
    }

    // Only asks for the end and returns at once; use Wait to know that the file is closed. The
    // flag is set before the event, so a thread woken by the event already sees it.
    void Stop() {
        m_stop = 1;
        m_stop_event.Set();
    }

    // True when nothing is left to wait for, also when the player thread itself asks. False after
    // 3000 ms without an end; the thread is then not joined and still runs. m_finished is a
    // manual-reset event, so it stays set until the next Start.
    bool Wait() {
        if (!m_thread.IsStarted() || m_thread.IsCurrentThread()) return true;
        if (!m_finished.Wait(PLAYER_WAIT_MS)) return false;
        m_thread.Join();
        return true;
    }

private:
    // header.user points back to the buffer, which is how the completion callback finds the busy
    // flag to clear. The flag is atomic because the callback and the player thread both use it.
    struct SPlayBuffer {
        std::vector<uint8_t> pcm;
        plat::WaveHeader header;
        std::atomic<bool> busy{false};
    };

    // Plays a block, then lets the speech pump continue the queue. If the pump calls Start on this
    // thread, m_next is set and the loop takes the new block; otherwise the thread ends. A stop
    // skips the pump, so nothing further is started.
    void Run() {
        for (;;) {
            SpeechBlock block;
            {
                std::lock_guard lock(m_mutex);
                block = m_block;
                m_next = false;
            }
            PlayFile(block);
            if (m_stop) break;
            // Set even when the file was missing or could not be played, so that the queue moves
            // on instead of waiting for this block.
            last_index_mark = 2;
            RunSpeechPump(1);
            std::lock_guard lock(m_mutex);
            if (!m_next) break;
        }
        m_finished.Set();
    }

    void PlayFile(const SpeechBlock& block) {
        const char* path = BuildRecordingPath(block.blk.ch, block.len, block.blk.kind, 0);
        plat::FileHandle file =
            plat::OpenFile(path, plat::FILE_ACCESS_READ, plat::EFileCreation::OPEN_EXISTING);
        // A missing recording is skipped silently; a file that exists but cannot be read as sound
        // is logged below.
        if (file == plat::INVALID_FILE) return;
        CFileSoundInput input(file);
        SSoundStream stream;
        std::string reason;
        if (OpenSoundStream(input, &stream, &reason))
            PlayStream(input, stream);
        else
            ZLOG_WARN(plat::ELogChannel::SPEECH, "%s is not played: %s", path, reason.c_str());
        plat::CloseFile(file);
    }

    // Fills the buffers in a ring: wait until the next one is free, decode into it, queue it. The
    // loop ends on a stop, on an empty chunk or on a short one, and then the queued buffers are
    // allowed to play out.
    void PlayStream(CSoundInput& input, const SSoundStream& stream) {
        std::unique_ptr<plat::CWaveOut> out;
        auto on_done = [this](plat::EWaveOutEvent event, plat::WaveHeader* header) {
            if (event != plat::EWaveOutEvent::DONE || !header) return;
            static_cast<SPlayBuffer*>(header->user)->busy = false;
            --m_pending;
        };
        if (plat::CWaveOut::Open(-1, stream.output, on_done, &out) != plat::WAVE_OK) return;
        last_index_mark = 1;
        SPlayBuffer buffers[PLAY_BUFFER_COUNT];
        CSoundDecoder decoder(stream);
        // A chunk rounded down to whole sample blocks; with a block_align of 4, up to 3 bytes are
        // left off. A decoded chunk shorter than this is taken as the last one.
        const size_t full_chunk = PLAY_CHUNK_BYTES / stream.output.block_align * stream.output.block_align;
        for (int index = 0; !m_stop; index = (index + 1) % PLAY_BUFFER_COUNT) {
            SPlayBuffer& buffer = buffers[index];
            // The callback clears busy without signalling an event, so the flag is polled every 10
            // ms. The event is set by Stop and only shortens the wait.
            while (buffer.busy && !m_stop)
                m_stop_event.Wait(BUFFER_POLL_MS);
            if (m_stop) break;
            const size_t length = decoder.NextChunk(input, &buffer.pcm);
            if (length == 0) break;
            buffer.header = plat::WaveHeader{buffer.pcm.data(), uint32_t(length), &buffer};
            // Marked busy and counted before Write, since the callback may report the buffer done
            // at any moment afterwards.
            buffer.busy = true;
            ++m_pending;
            out->Write(&buffer.header);
            if (length < full_chunk) break;
        }
        while (!m_stop && m_pending > 0)
            m_stop_event.Wait(DRAIN_POLL_MS);
        // The output must let go of the buffers before they are destroyed. They are declared after
        // out and would otherwise go first at the end of the function, so out is closed here
        // explicitly.
        out->Reset();
        out.reset();
        m_pending = 0;
    }

    std::mutex m_mutex;
    SpeechBlock m_block{};
    bool m_next = false;
    std::atomic<int> m_stop{0};
    std::atomic<int> m_pending{0};
    plat::CEvent m_stop_event{plat::CEvent::EReset::AUTO};
    plat::CEvent m_finished{plat::CEvent::EReset::MANUAL};
    plat::CThread m_thread;
};

CRecordedSpeechPlayer player;

// Writes the A-law bytes of a recording in large pieces behind the capture loop.
class RecordingWriter {
public:
    // The reserved 262,144 bytes hold about 24 seconds of A-law sound at 11025 bytes a second, so
    // most recordings need few writes while capturing.
    explicit RecordingWriter(plat::FileHandle file) : m_file(file) { m_buffer.reserve(WRITER_BUFFER_BYTES); }

    void PutByte(uint8_t value) {
        m_buffer.push_back(value);
        if (m_buffer.size() == WRITER_BUFFER_BYTES) Flush();
    }
    // The buffer is emptied even when the write fails; the failure is remembered and reported by
    // Stop, which makes the whole recording count as failed.
    void Flush() {
        size_t written = 0;
        if (!m_buffer.empty() && !plat::WriteFile(m_file, m_buffer.data(), m_buffer.size(), written))
            m_failed = true;
        m_buffer.clear();
    }
    // Writes what is left; false when any write failed.
    bool Stop() {
        Flush();
        return !m_failed;
    }

private:
    plat::FileHandle m_file;
    std::vector<uint8_t> m_buffer;
    bool m_failed = false;
};

// The format is A-law, mono, 8 bits: one byte is one sample. That is why the byte rate equals the
// sample rate, and why the "fact" chunk's sample count at 46 and the "data" length at 54 are both
// data_bytes. The sound itself starts at 58.
std::vector<uint8_t> BuildRecordingHeader(uint32_t data_bytes) {
    std::vector<uint8_t> header(RECORDING_HEADER_BYTES);
    uint8_t* at = header.data();
    std::memcpy(at, "RIFF", 4);
    PutLe32(at + 4, data_bytes + 18 + 28);
    std::memcpy(at + 8, "WAVEfmt ", 8);
    PutLe32(at + 16, 18);
    PutLe16(at + 20, WAVE_FORMAT_ALAW);
    PutLe16(at + 22, 1);
    PutLe32(at + 24, RECORD_RATE_HZ);
    PutLe32(at + 28, RECORD_RATE_HZ);
    PutLe16(at + 32, 1);
    PutLe16(at + 34, 8);
    PutLe16(at + 36, 0);
    std::memcpy(at + 38, "fact", 4);
    PutLe32(at + 42, 4);
    PutLe32(at + 46, data_bytes);
    std::memcpy(at + 50, "data", 4);
    PutLe32(at + 54, data_bytes);
    return header;
}

// Called twice for a recording: first with length 0 to keep the header's place, and at the end
// with the real length. The second call leaves the file position just behind the header, so no
// sound may be written after it.
bool WriteHeaderAt0(plat::FileHandle file, uint32_t data_bytes) {
    const std::vector<uint8_t> header = BuildRecordingHeader(data_bytes);
    size_t written = 0;
    return plat::SeekFile(file, 0, plat::ESeekOrigin::BEGIN) == 0 &&
           plat::WriteFile(file, header.data(), header.size(), written);
}

// The prompt line while recording: "Recording..." and a bar of 20 characters for the loudest of the
// newest samples.
void ShowLevelBar(const int16_t* samples, size_t count) {
    int loudest = 0;
    // Only the newest 25 samples count, or all of them when the buffer holds fewer.
    const size_t window = std::min<size_t>(count, LEVEL_WINDOW_SAMPLES);
    for (size_t i = count - window; i < count; ++i)
        loudest = std::max(loudest, std::abs(int(samples[i])));
    // Scales 0..32768 to 0..20 bars, with 26000 added so that quiet sound already shows. A peak of
    // 339 gives (6780 + 26000) / 32768 = 1 bar, 338 gives none, 16384 gives 10 and 32768 gives 20.
    const int bars = std::min(LEVEL_BAR_CHARS, (loudest * LEVEL_BAR_CHARS + 26000) / 32768);
    char line[64];
    const int used = std::snprintf(line, sizeof line, "%s", TXT[TXT_RECORDING]);
    // used is the length the prompt text wanted, which may exceed the buffer; both bounds keep the
    // bar and the terminating zero inside line.
    for (int i = 0; i < LEVEL_BAR_CHARS && used + i + 1 < int(sizeof line); ++i)
        line[used + i] = i < bars ? '|' : '-';
    line[std::min<int>(used + LEVEL_BAR_CHARS, int(sizeof line) - 1)] = 0;
    ShowPrompt(line);
}

// The capture of one recording into the open file; the number of A-law bytes written (0: nothing kept).
class CCapture {
public:
    explicit CCapture(plat::FileHandle file) : m_file(file), m_writer(file) {}

    // Records until the key is released, the space runs out or the device quits. Returns 0 when no
    // input could be opened, nothing was heard or a write failed, so that the caller can drop the
    // file.
    uint32_t Run() {
        if (!WriteHeaderAt0(m_file, 0)) return 0;
        plat::WaveFormat format;
        format.samples_per_sec = RECORD_RATE_HZ;
        format.bits_per_sample = 16;
        plat::FillPcmFormat(&format);
        // The callback only queues the filled buffer and wakes the loop; converting, writing and
        // drawing are left to TakeFilledBuffers in the loop's thread.
        auto on_data = [this](plat::EWaveInEvent event, plat::WaveInHeader* header) {
            if (event != plat::EWaveInEvent::DATA || !header) return;
            std::lock_guard lock(m_mutex);
            m_filled.push_back(header);
            m_data_event.Set();
        };
        std::unique_ptr<plat::CWaveIn> in;
        if (plat::CWaveIn::Open(-1, format, on_data, &in) != plat::WAVE_OK) {
            m_no_input = true;
            return 0;
        }
        // Both vectors get their final size before any address is taken. The input device keeps
        // pointers into them, so they must not be resized while it is open.
        m_memory.assign(size_t(CAPTURE_BUFFER_COUNT) * CAPTURE_BUFFER_BYTES, 0);
        m_headers.resize(CAPTURE_BUFFER_COUNT);
        for (int i = 0; i < CAPTURE_BUFFER_COUNT; ++i) {
            m_headers[size_t(i)] = plat::WaveInHeader{m_memory.data() + size_t(i) * CAPTURE_BUFFER_BYTES,
                                                      CAPTURE_BUFFER_BYTES, 0, nullptr};
            if (i > 0) in->AddBuffer(&m_headers[size_t(i)]);  // the first stays out
        }
        in->Start();
        ShowPrompt(TXT[TXT_RECORDING]);
        // Counted in input bytes, two of which become one A-law byte. With 1000 bytes free the
        // limit is 2000, and recording stops once more than 1900 input bytes have been taken.
        const int64_t limit_bytes = 2 * int64_t(GetFreeMemory(0));
        while (!bReleased() && limit_bytes - m_input_bytes >= LIMIT_MARGIN_BYTES && !input_hooks.quitting()) {
            input_hooks.pump_step();
            // Ends after 70 ms even without data, so a key release or a quit is noticed when the
            // input delivers nothing.
            m_data_event.Wait(CAPTURE_WAIT_MS);
            TakeFilledBuffers(in.get());
        }
        in->Reset();
        in->Close();
        const bool written = m_writer.Stop();
        if (!written || m_data_bytes == 0) return 0;
        // Only now is the length known, so the header written at the start is replaced.
        return WriteHeaderAt0(m_file, m_data_bytes) ? m_data_bytes : 0;
    }

    // True when no sound input could be opened (the PC has no microphone).
    bool bHadNoInput() const { return m_no_input; }

private:
    // Takes one event from the key queue on each call. Events other than a release are used up
    // without effect, so key presses during a recording are not acted on later.
    bool bReleased() {
        const int key = input_hooks.pop_key();
        return key != -1 && key > 0 && (key & KEY_RELEASE);
    }

    // The filled list is swapped out under the lock, so the callback is not held up while samples
    // are converted and the level bar is drawn. A full buffer of 1024 bytes yields 512 A-law
    // bytes.
    void TakeFilledBuffers(plat::CWaveIn* in) {
        std::deque<plat::WaveInHeader*> filled;
        {
            std::lock_guard lock(m_mutex);
            filled.swap(m_filled);
        }
        for (plat::WaveInHeader* header : filled) {
            const auto* samples = reinterpret_cast<const int16_t*>(header->data);
            const size_t count = header->recorded_bytes / 2;
            for (size_t i = 0; i < count; ++i)
                m_writer.PutByte(LinearToAlaw(samples[i]));
            m_data_bytes += uint32_t(count);
            m_input_bytes += header->recorded_bytes;
            if (count > 0) ShowLevelBar(samples, count);
            // Given back only after its samples have been read, because the device may fill it
            // again at once.
            in->AddBuffer(header);
        }
    }

    plat::FileHandle m_file;
    RecordingWriter m_writer;
    std::vector<uint8_t> m_memory;
    std::vector<plat::WaveInHeader> m_headers;
    std::mutex m_mutex;
    std::deque<plat::WaveInHeader*> m_filled;
    plat::CEvent m_data_event{plat::CEvent::EReset::AUTO};
    uint32_t m_data_bytes = 0;
    int64_t m_input_bytes = 0;
    bool m_no_input = false;
};

// Record menu.
int record_code = 0;
// The menu handlers leave their outcome here and in record_cancelled; ShowRecordMenu clears both
// before the menu runs.
int record_result = 0;
int record_cancelled = 0;

// Clearing in_menu closes the menu after the recording, whether it succeeded or not; the result
// stays in record_result.
void OnDigitalSpeechRecord(int action, int) {
    if (action == MENU_DRAW) return;
    record_result = RecordKeySound(record_code);
    in_menu = 0;
}

// Each step changes the gain by one within the setting's range. The number is redrawn for every
// action, including the first drawing of the row.
void OnMicrophoneVolume(int action, int key) {
    if (action == MENU_SELECT) global_settings.MicGain.SetClamped(global_settings.MicGain + 1);
    if (action == MENU_SELECT_LEFT) global_settings.MicGain.SetClamped(global_settings.MicGain - 1);
    DrawKeyNumber(key, int(global_settings.MicGain));
}

void OnCancelRecord(int action, int) {
    if (action == MENU_DRAW) return;
    record_cancelled = 1;
    in_menu = 0;
}

const MenuItem record_rows[] = {
    {OnDigitalSpeechRecord, -1, 1, 0x22, BUTTON, TXT_RECORD_MESSAGE, 0, 0, 0, 0, 0},
    {OnMicrophoneVolume, TXT_MICROPHONE_VOLUME, 2, 0x40, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0,
     0},
    {OnCancelRecord, -1, 1, 0x48, BUTTON, TXT_CANCEL, 0, 0, 0, 0, 0},
};
static_assert(std::size(record_rows) == RECORD_MENU_ITEMS);
const MenuHeader record_menu{MENU_ID_RECORD, record_rows};

// Windows Media files (".wma") begin with the ASF header object's identifier.
bool bIsWindowsMediaFile(const uint8_t* data, size_t size) {
    static const uint8_t ASF_HEADER_ID[] = {0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                            0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
    // The size is tested first, so a file shorter than the identifier is not read past its end.
    return size >= sizeof ASF_HEADER_ID && std::memcmp(data, ASF_HEADER_ID, sizeof ASF_HEADER_ID) == 0;
}

void ShowImportRefusal(const std::string& host, const std::string& reason) {
    // Host paths are separated by "/". Without one, npos + 1 is 0 and the whole string is taken as
    // the name.
    const std::string name = host.substr(host.find_last_of('/') + 1);
    char message[MAX_MSGBOX_LEN + 1];
    std::snprintf(message, sizeof message, "The sound file %s cannot be used: %s.", name.c_str(),
                  reason.c_str());
    DeviceMessageBox(MSGBOX_OK, message);
}

std::string ImportDialogTitle() {
    std::string title = TXT[TXT_IMPORT_SOUND_FILE];
    // The menu text may be broken over several lines, while a dialog title is a single line.
    std::replace(title.begin(), title.end(), '\n', ' ');
    return title;
}

}  // namespace

// Two hex digits are added per code: code 0x41 of kind 'E' gives "RSP\E41.WAV", and codes 5 and 1
// of kind 'X' in area 2 give "RSP\2\X0501.WAV". Kind 0 adds no letter. Surplus codes are cut off
// at MAX_RECORDING_CODES.
const char* BuildRecordingPath(const char* codes, int numcodes, int kind, int area) {
    if (!ZEPH_ASSERT(numcodes <= MAX_RECORDING_CODES && "numcodes <= DB_MAX_ICONS"))
        numcodes = MAX_RECORDING_CODES;
    std::string path = "RSP\\";
    if (!bLiesInRspFolder(kind)) path += std::to_string(AreaOrCurrent(area)) + "\\";
    if (kind) path += char(kind);
    for (int i = 0; i < numcodes; ++i) {
        // Made unsigned before the shift; where char is signed, a code from 0x80 up would
        // otherwise give a negative index into HEX_DIGITS.
        const auto code = uint8_t(codes[i]);
        path += HEX_DIGITS[code >> 4];
        path += HEX_DIGITS[code & 0x0F];
    }
    path += ".WAV";
    std::snprintf(path_buffer, sizeof path_buffer, "%s", path.c_str());
    return path_buffer;
}

int StartRecordingPlayer(SpeechBlock* blk) {
    if (bRandomKeysTest()) return 0;
    return player.Start(*blk);
}

void StopRecordingPlayer() {
    player.Stop();
}

bool WaitRecordingPlayer() {
    return player.Wait();
}

void SpeakKeyRecording(int code) {
    if (test_mode) return;
    const char key = char(code);
    SpeakCodes(&key, 1, 'E');
}

// Returns 1 only when a new recording was stored. On 0 the key keeps what it had.
int RecordKeySound(int code) {
    if (status.UseKeyRelease) {
        // Keys taken on release cannot be held to record: the key's timer stops and the PC tells why.
        input_hooks.stop_key_timer();
        ShowPcMessageBox(TXT[TXT_IN_ORDER_TO_RECORD], "", plat::MB_OK | plat::MB_ICONINFORMATION);
    }
    if (bRandomKeysTest() || !CheckFreeMemory()) return 0;
    const char key = char(code);
    const std::string path = BuildRecordingPath(&key, 1, 'E', 0);
    plat::CreateFolder(FolderOf(path));
    input_hooks.stop_key_timer();
    // Speech is silenced first so that it is not recorded, and the player may still have this
    // key's old file open.
    StopSpeech();
    WaitRecordingPlayer();
    uint32_t recorded = 0;
    bool no_input = false;
    // Captured into a new file that replaces the old recording only when something was recorded.
    const bool saved = plat::ReplaceFileAtomically(path, [&](plat::FileHandle file) {
        CCapture capture(file);
        recorded = capture.Run();
        no_input = capture.bHadNoInput();
        return recorded > 0;
    });
    // Told only after the file replacement is over, so no half-made file stays open behind the
    // message box.
    if (no_input) DeviceMessageBox(MSGBOX_OK, NO_MICROPHONE_MESSAGE);
    return saved && recorded > 0 ? 1 : 0;
}

// Returns 0 only for Cancel or during the random-keys test. 1 does not mean that something was
// recorded; that is in record_result, which RecordNewKeyRecording combines with this.
int ShowRecordMenu(int code) {
    if (bRandomKeysTest()) return 0;
    record_code = code;
    record_result = 0;
    record_cancelled = 0;
    RunMenuById(&record_menu, int(std::size(record_rows)), TXT_HOLD_DOWN_RECORD_MESSAGE, 0, 1, 0);
    return record_cancelled ? 0 : 1;
}

bool bIsPlayableSoundFile(const uint8_t* data, size_t size, std::string* reason) {
    // Tested first so that the user gets the advice to convert the file and not the general
    // refusal further down.
    if (bIsWindowsMediaFile(data, size)) {
        *reason = "Windows Media (WMA) sound cannot be played; save it as a WAVE or MP3 file first";
        return false;
    }
    CMemorySoundInput input(data, size);
    SSoundStream stream;
    if (!OpenSoundStream(input, &stream, reason)) return false;
    // A file without a known container passes only when its contents were recognised as MP3.
    if (stream.kind == ESoundFileKind::RAW && stream.coding != ESoundCoding::MP3) {
        *reason = "it is neither a WAVE nor an MP3 file";
        return false;
    }
    if (stream.data_bytes == 0) {
        *reason = "the file holds no sound data";
        return false;
    }
    // Here the MP3 coding is only what the WAVE header claims, so up to 65536 bytes of the sound
    // data are tested as well. The probe is cut to the bytes really read, as the file may be
    // shorter than its header says.
    if (stream.coding == ESoundCoding::MP3 && stream.kind == ESoundFileKind::RIFF) {
        std::vector<uint8_t> probe(size_t(std::min<uint64_t>(stream.data_bytes, 65536)));
        probe.resize(input.Read(probe.data(), probe.size()));
        if (!plat::bIsMp3Stream(probe.data(), probe.size())) {
            *reason = "its MP3 data cannot be decoded";
            return false;
        }
    }
    return true;
}

namespace {

// The sound file to import: the PC open dialog, or the device's file browser for WAV files. Both start in
// the recent "Sounds" folder and remember the folder chosen. false when cancelled.
bool ChooseSoundFile(std::string* host) {
    if (!WindowsFilePickerWanted()) {
        char chosen[MAX_BROWSE_PATH + 1];
        if (!BrowseForDeviceFile(chosen, "*.wav", TXT_SELECT_THE_WAV_FILE)) return false;
        *host = chosen;
        return true;
    }
    // The filter also offers .wma files, so that choosing one leads to the explanation in
    // bIsPlayableSoundFile.
    plat::SOpenFilesRequest request;
    request.title = ImportDialogTitle();
    request.filters = {{TXT[TXT_SOUND_FILES], "*.wav *.mp3 *.wma"}};
    request.start_folder = GetRecentFolder(RECENT_FOLDER_SOUNDS);
    std::vector<std::string> files;
    if (!plat::AskOpenFileNames(request, &files) || files.empty()) return false;
    *host = files.front();
    const size_t slash = host->find_last_of('/');
    if (slash != std::string::npos) SetRecentFolder(RECENT_FOLDER_SOUNDS, host->substr(0, slash));
    return true;
}

}  // namespace

// The file is chosen and checked completely before the key's recording is touched, so a cancelled
// or refused import leaves the old one in place.
int ImportKeyRecording(int code) {
    input_hooks.stop_key_timer();
    ReleaseKeyImage();
    if (bRandomKeysTest() || !CheckFreeMemory()) return 0;
    const char key = char(code);
    const std::string target = BuildRecordingPath(&key, 1, 'E', 0);
    std::string host;
    if (!ChooseSoundFile(&host)) return 0;
    // Used for the check only; CopyMp3WithoutTag reads the host file again.
    std::string bytes;
    std::string reason;
    if (!plat::ReadHostFile(host, bytes, IMPORT_LIMIT_BYTES)) {
        ShowImportRefusal(host, plat::GetLastFileError());
        return 0;
    }
    if (!bIsPlayableSoundFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &reason)) {
        ShowImportRefusal(host, reason);
        return 0;
    }
    // The player may have the target open, so it must be finished before the file is overwritten.
    StopSpeech();
    WaitRecordingPlayer();
    plat::CreateFolder(FolderOf(target));
    if (!CopyMp3WithoutTag(host.c_str(), target.c_str())) {
        ShowImportRefusal(host, plat::GetLastFileError());
        return 0;
    }
    return 1;
}

int DeleteRecording(const char* codes, int numcodes, int kind) {
    return plat::DeleteFile(BuildRecordingPath(codes, numcodes, kind, 0)) ? 1 : 0;
}

void DeletePageRecordings(int kind, int page, int area) {
    char pattern[MAX_PATTERN_LEN + 1];
    int used = std::snprintf(pattern, sizeof pattern, "RSP\\%d\\", AreaOrCurrent(area));
    if (kind) used += std::snprintf(pattern + used, sizeof pattern - size_t(used), "%c", kind);
    if (page != -1) {
        // The page number is split into its low six bits and the rest: page 200 gives 8 and 3,
        // hence "0803" in the file name. The "*.*" added below also matches names with further
        // codes behind these two.
        const uint8_t codes[2] = {uint8_t(page & 0x3F), uint8_t(page >> 6)};
        for (uint8_t c : codes)
            used += std::snprintf(pattern + used, sizeof pattern - size_t(used), "%c%c", HEX_DIGITS[c >> 4],
                                  HEX_DIGITS[c & 0x0F]);
    }
    std::snprintf(pattern + used, sizeof pattern - size_t(used), "*.*");
    const std::string folder = FolderOf(pattern);
    // Names are collected first and deleted after the search is closed, so that deleting does not
    // disturb the running search.
    std::vector<std::string> names;
    plat::CFileFind find;
    plat::SFindEntry entry;
    for (bool found = find.FindFirst(pattern, entry); found; found = find.FindNext(entry))
        if (!(entry.attributes & plat::FILE_ATTR_DIRECTORY)) names.push_back(entry.name);
    find.Close();
    for (const std::string& name : names)
        plat::DeleteFile(folder + "\\" + name);
}

// The target is deleted before the copy, so a missing source leaves no recording at the target.
// Source and target codes must differ, or the recording would be deleted before it is copied.
int CopyRecording(const char* srcCodes, int srcCount, const char* dstCodes, int dstCount, int kind) {
    StopSpeech();
    WaitRecordingPlayer();
    const std::string source = BuildRecordingPath(srcCodes, srcCount, kind, 0);
    const std::string target = BuildRecordingPath(dstCodes, dstCount, kind, 0);
    plat::DeleteFile(target);
    plat::CreateFolder(FolderOf(target));
    return plat::CopyFile(source, target, false) ? 1 : 0;
}

// Copies to area 0's path, as AreaOrCurrent resolves it. Returns 0 when the source is missing or
// the copy fails, and RECORDING_DOES_NOT_FIT when the file is as large as the free memory or
// larger. Kinds without an area folder would have the same path for source and target.
int CopyRecordingFromArea(const char* srcCodes, const char* dstCodes, int numcodes, int kind, int fromArea) {
    const std::string source = BuildRecordingPath(srcCodes, numcodes, kind, fromArea);
    const std::string target = BuildRecordingPath(dstCodes, numcodes, kind, 0);
    const plat::FileHandle file =
        plat::OpenFile(source, plat::FILE_ACCESS_READ, plat::EFileCreation::OPEN_EXISTING);
    if (file == plat::INVALID_FILE) return 0;
    const int64_t size = plat::GetFileSize(file);
    plat::CloseFile(file);
    if (size < 0) return 0;
    if (size >= GetFreeMemory(0)) return RECORDING_DOES_NOT_FIT;
    plat::CreateFolder(FolderOf(target));
    return plat::CopyFile(source, target, false) ? 1 : 0;
}

// Turns a key's 'E' recording into the one for the given codes and kind; the key no longer has it
// afterwards. A recording already at the target is deleted first, even if the move then fails.
int MoveKeyRecording(int code, const char* codes, int numcodes, int kind) {
    StopSpeech();
    WaitRecordingPlayer();
    const char key = char(code);
    const std::string source = BuildRecordingPath(&key, 1, 'E', 0);
    const std::string target = BuildRecordingPath(codes, numcodes, kind, 0);
    plat::DeleteFile(target);
    plat::CreateFolder(FolderOf(target));
    return plat::MoveFile(source, target, true) ? 1 : 0;
}

// The area numbers are used as they stand, without AreaOrCurrent, so 0 means the folder "RSP\0".
// Files that fail to copy are passed over and not reported.
void CopyAreaRecordings(int fromArea, int toArea) {
    const std::string from = "RSP\\" + std::to_string(fromArea);
    const std::string to = "RSP\\" + std::to_string(toArea);
    plat::CreateFolder(to);
    plat::CFileFind find;
    plat::SFindEntry entry;
    for (bool found = find.FindFirst(from + "\\*.*", entry); found; found = find.FindNext(entry))
        if (!(entry.attributes & plat::FILE_ATTR_DIRECTORY))
            plat::CopyFile(from + "\\" + entry.name, to + "\\" + entry.name, false);
}

int RecordNewKeyRecording(int code) {
    return ShowRecordMenu(code) ? record_result : 0;
}

// Only pump_step decides: null brings back the device's own input. A set that has it must fill in
// the other three as well, because they are called without a test.
void SetRecordingInputHooks(const SRecordingInputHooks& hooks) {
    input_hooks = hooks.pump_step ? hooks : DEVICE_INPUT;
}

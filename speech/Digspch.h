// Recorded speech: a sequence, page key or activity entry may speak a recording of a human voice instead
// of synthetic speech. Recordings are WAVE files below RSP\, one per sequence, named from the sequence's
// icon codes by BuildRecordingPath. The player plays one file when the speech queue reaches a code block;
// the recorder captures the wave input into a key's file while the key is held; the import copies a sound
// file the user chose; the housekeeping keeps the files in step when sequences are stored, moved, copied
// or erased.
//
//     SpeakCodes(codes, 2, 'M');                   // the queue hands the block to StartRecordingPlayer
//     if (StartRecordingPlayer(&crntsp)) return;   // the player resumes the queue when the file ends
//     StopRecordingPlayer();                       // from StopSpeech
//     if (RecordKeySound(key)) MoveKeyRecording(key, codes, 2, 'M');   // recorded while the key is held
//
// Kind letters: 'M' core icon sequences (area files), 'P' page keys (3 codes), 'A' activity entries
// (4 codes), 'E' the single-key recording made or imported before it is attached to a sequence, 'C' the
// copy buffer's recording (code 0); 'C', 'E' and 'T' files lie directly in RSP\, the others in RSP\<area>\.
//
// Recording file format (what the recorder writes; all numbers little-endian): "RIFF", u32 data length +
// 46, "WAVE"; "fmt ", u32 18, {tag 6 (A-law), channels 1, 11025 samples/s, 11025 bytes/s, block align 1,
// 8 bits, extra 0}; "fact", u32 4, u32 data length; "data", u32 data length, the A-law bytes.
//
// The player runs on its own thread and continues the queue (RunSpeechPump) from there when a file ends;
// everything else runs on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct SpeechBlock;

constexpr int MAX_RECORDING_CODES = 5;
constexpr int RECORDING_HEADER_BYTES = 58;

// "RSP\[area\]<kind><hex codes>.WAV" in a static buffer that the next call overwrites. area 0: the
// current user area.
const char* BuildRecordingPath(const char* codes, int numcodes, int kind, int area);

// Playing. StartRecordingPlayer: 1 when the player started on the block's recording (the queue waits for
// it), 0 in the random-keys test mode. A missing or unplayable file ends the player at once and the
// queue goes on.
int StartRecordingPlayer(SpeechBlock* blk);
void StopRecordingPlayer();
// Waits up to 3 s for the player to end; true when it has ended (or never ran).
bool WaitRecordingPlayer();
// The key's own ('E') recording through the speech queue.
void SpeakKeyRecording(int code);

// Recording: the key's 'E' file while the key is held (until a release comes from the key queue). 1 when
// something was recorded; 0 when nothing was kept (the previous recording stays).
int RecordKeySound(int code);
// The record menu for the key being stored: "Record Message", "Microphone Volume", "Cancel". 1 unless
// cancelled.
int ShowRecordMenu(int code);
// The rows of the record menu, in table order (a menu key is the index of its row).
enum ERecordMenuItem {
    RECORD_MENU_RECORD,
    RECORD_MENU_MICROPHONE_VOLUME,
    RECORD_MENU_CANCEL,
    RECORD_MENU_ITEMS
};
// The record menu for a key of the store menu or the page and activity editors: 1 when a recording was made
// and kept (the key's 'E' recording), else 0.
int RecordNewKeyRecording(int code);
// Gives the key's 'E' recording the content of a WAV or MP3 file the user chooses. 1 imported.
int ImportKeyRecording(int code);
// Checks that a sound file (bytes) can be played; false with the reason (device text).
bool bIsPlayableSoundFile(const uint8_t* data, size_t size, std::string* reason);

// Housekeeping.
int DeleteRecording(const char* codes, int numcodes, int kind);
void DeletePageRecordings(int kind, int page, int area);
int CopyRecording(const char* srcCodes, int srcCount, const char* dstCodes, int dstCount, int kind);
// Copies the recording of a page key ('P') or activity entry ('A') from the user area fromArea to the
// current area under other codes. 1 copied; 0 when there is no such recording or it cannot be copied;
// RECORDING_DOES_NOT_FIT when it is not smaller than the free memory (nothing copied).
constexpr int RECORDING_DOES_NOT_FIT = -1;
int CopyRecordingFromArea(const char* srcCodes, const char* dstCodes, int numcodes, int kind, int fromArea);
int MoveKeyRecording(int code, const char* codes, int numcodes, int kind);
void CopyAreaRecordings(int fromArea, int toArea);

// What the recorder takes from the key queue: one message-pump step, the next key event (-1 none; a release
// has KEY_RELEASE set), stopping the key timer, and whether the device is shutting down. The device's own key
// queue unless a test put its scripted input in its place (SetRecordingInputHooks; {} puts the key queue
// back).
struct SRecordingInputHooks {
    int (*pump_step)();
    int (*pop_key)();
    void (*stop_key_timer)();
    bool (*quitting)();
};
void SetRecordingInputHooks(const SRecordingInputHooks& hooks);

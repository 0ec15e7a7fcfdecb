// Memory transfer stream: the byte stream that carries a device memory image (".mti" files, and later the
// serial and infrared links). A stream is a sequence of records: a letter, fields written as two upper-case
// hex digits each, a check value (the one's complement of the low byte of the sum of the fields) and CR LF.
// The header records 'v' / 'V' are plain characters and the end record is "end".
//
// The bytes travel through a CMtiChannel. On the PC the channel is a file (CMtiFileChannel): a load reads it
// piece by piece (OpenMtiFile), and a save writes a temporary file that replaces the old one only when the
// whole stream is written, so a failed save keeps the old file.
// A link channel answers the acknowledgement wait with the peer's byte; a file answers every record at once.
//
//     plat::ReplaceHostFileAtomically(host_path, [&](plat::FileHandle handle) {
//         CMtiFileChannel file(handle);
//         CMtiStreamWriter out(file);
//         out.WriteHeader("CORVALE", 6);
//         out.SendKeyedRecord('m', key, 2, data, 20);    // with the acknowledgement handshake
//         return file.Flush() == 0;                      // MTI_DISK_FULL / MTI_DISK_ERROR on failure
//     });
//
//     CMtiStreamReader in(file, MTI_MODE_LOAD, 0);
//     SMtiRecord record;
//     while ((result = in.ParseRecord(record)) >= 0) ...  // 1 good, 0 bad; END_OF_TX at the end
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"
#include "runtime/globals.h"  // doing_mti
#include "vocab/dbase.h"

// Stream results (the record readers return 1 for a good record and 0 for a bad one).
constexpr int MTI_TIMEOUT = -1;
constexpr int MTI_CUT_SHORT = -3;  // CR or LF (or the end of a file) inside a record
constexpr int MTI_CANCELLED = -4;
constexpr int END_OF_TX = -5;
constexpr int MTI_NEWER_VERSION = -6;
constexpr int MTI_TOO_MANY_AREAS = -7;
constexpr int MTI_NOT_COMPATIBLE = -8;
constexpr int MTI_WRONG_KIND = -9;
constexpr int MTI_DISK_FULL = -10;
constexpr int MTI_DISK_ERROR = -11;
constexpr int MTI_NOT_TEXT = -12;
constexpr int MTI_CANNOT_CREATE = -13;  // the file to save into could not be made
// A spelled word or pronunciation whose text is longer than its record carries (one length value, 255 bytes).
constexpr int MTI_RECORD_TOO_LONG = -14;
constexpr int MTI_MAX_PLAIN_RECORD_BYTES = 255;

constexpr int MTI_VERSION = 350;
constexpr const char* MTI_VERSION_TEXT = "350";
constexpr int MTI_BUF_SIZE = 2048;
constexpr int MTI_BLOCK_BYTES = 32;   // file contents travel in blocks of this size
constexpr int MTI_PIECE_BYTES = 128;  // long record data travels in pieces of this size
// The longest record data: a record at the database's limits in the structured form (flags, colour, font,
// counted label and icon name, prediction bytes, then a message of DB_MAX_MESSAGE bytes).
constexpr int MTI_MAX_DATA = 1 + 4 + 4 + 1 + DB_LABEL_LEN + 1 + DB_ICON_NAME_LEN + 2 + DB_MAX_MESSAGE;
constexpr int MTI_ACK = 6;
constexpr int MTI_NAK = 15;
constexpr int MTI_BUSY = 5;
constexpr int MTI_CANCEL_BYTE = '?';

// Transfer modes.
constexpr int MTI_MODE_LOAD = 1;   // entire device, or one user area erased first
constexpr int MTI_MODE_MERGE = 3;  // one user area, merged
constexpr int MTI_MODE_ICON_IMPORT = 5;
constexpr int MTI_MODE_ICONS = 6;
constexpr int MTI_MODE_PAGES = 7;
constexpr int MTI_MODE_IR_DEVICE = 8;
constexpr int MTI_MODE_SAVE = 16;

// File types of the 'N' record.
constexpr int MTI_FILE_ICON = 28;
constexpr int MTI_FILE_KEYS = 75;
constexpr int MTI_FILE_SETTINGS = 85;
constexpr int MTI_FILE_SCENE = 92;
constexpr int MTI_FILE_OLD_ACT_HEADER = 170;
constexpr int MTI_FILE_WP_DICT = 171;
constexpr int MTI_FILE_OLD_FRAME = 175;
constexpr int MTI_FILE_NOTEBOOK = 176;
constexpr int MTI_FILE_WP_REC = 192;
constexpr int MTI_FILE_RECORDING = 221;
constexpr int MTI_FILE_OLD_PAGE = 238;

// Key prefixes of 'm' records.
constexpr uint8_t MTI_PAGE_PREFIX = 253;
constexpr uint8_t MTI_ACT_PREFIX = 254;
constexpr uint8_t MTI_IR_PREFIX = 255;

// Counts bytes written or read while doing_mti is set; an open transfer pop-up (CMtiProgress) shows the
// kilobytes once they pass 1,024 bytes.
void MtiAddProgress(int64_t count);
int64_t MtiTransferredBytes();

class ProgressPopup;
// The pop-up of a save or load, "Memory Transfer in Progress." with the kilobytes moved, from construction
// to destruction; the count starts at 0.
class CMtiProgress {
public:
    CMtiProgress();
    ~CMtiProgress();
    CMtiProgress(const CMtiProgress&) = delete;
    CMtiProgress& operator=(const CMtiProgress&) = delete;

private:
    ProgressPopup* m_popup;
};

// The channel a stream travels through.
class CMtiChannel {
public:
    virtual ~CMtiChannel() = default;
    virtual bool bIsFile() const = 0;
    // Sends bytes; 0, or MTI_DISK_FULL / MTI_DISK_ERROR (kept as the channel's error).
    virtual int Write(const char* bytes, int count) = 0;
    // The next byte (0..255), or a negative result: END_OF_TX at the end of a file, MTI_TIMEOUT on a link.
    virtual int ReadByte(int timeout_ms) = 0;
    // The acknowledgement of a record just written: a file answers MTI_ACK at once (or its write error).
    virtual int WaitAck(int timeout_ms) = 0;
    // Empties the receive queue before a record is sent (links only).
    virtual void ResetReceive() {}
    // One byte outside the records to the peer (links only): the receiver's MTI_ACK or MTI_NAK after a
    // record, MTI_BUSY before a user area, MTI_CANCEL_BYTE when a side gives up.
    virtual void SendSignal(int) {}
    // The stream's bytes read so far (for the progress count).
    virtual size_t Position() const = 0;
};

// The error beeps of a failed transfer, 700 ms apart (the writer gives three, the loader two).
void MtiErrorBeeps(int count);

// Ends a transfer on a link: "end" after a good stream; after a failure "?" between pauses of 200 and
// 100 ms, so that the peer stops too. Nothing on a file.
void EndLinkTransfer(CMtiChannel& channel, bool bSucceeded);

// A file as the channel. For reading: the bytes of a whole file, or an open file read in pieces (a load never
// holds the whole file). For writing: the bytes written so far, or an open file that takes them in chunks (a
// save never holds its whole stream in memory).
class CMtiFileChannel : public CMtiChannel {
public:
    enum class EUse { WRITE, READ };
    // Writing into memory (Bytes()).
    CMtiFileChannel() = default;
    // Writing to an open file (Flush() writes what is held back), or reading one from its start. The
    // channel does not close the file.
    explicit CMtiFileChannel(plat::FileHandle file, EUse use = EUse::WRITE);
    // Reading the bytes of a whole file.
    explicit CMtiFileChannel(std::string bytes) : m_bytes(std::move(bytes)) {}
    CMtiFileChannel(const CMtiFileChannel&) = delete;
    CMtiFileChannel& operator=(const CMtiFileChannel&) = delete;

    bool bIsFile() const override { return true; }
    int Write(const char* bytes, int count) override;
    int ReadByte(int timeout_ms) override;
    int WaitAck(int timeout_ms) override;

    // The bytes written into memory, or those held for reading: the whole given bytes, or the open file's
    // current piece (its first piece until a byte past it is read).
    const std::string& Bytes() const { return m_bytes; }
    size_t Position() const override { return m_piece_start + m_read; }
    // Writes the bytes held back to the open file: 0, or MTI_DISK_FULL / MTI_DISK_ERROR (kept as the error).
    int Flush();

private:
    plat::FileHandle m_file = nullptr;
    bool m_reads_file = false;
    std::string m_bytes;
    size_t m_piece_start = 0;  // the file position of m_bytes[0] when reading an open file
    size_t m_read = 0;
    int m_error = 0;

    bool bReadNextPiece();
};

// The stream result of the last failed file write: MTI_DISK_FULL or MTI_DISK_ERROR.
int MtiWriteError();

// Opens a host file for a load (read through CMtiFileChannel(file, EUse::READ), closed with
// plat::CloseFile): INVALID_FILE when it cannot be read or holds more than max_bytes.
plat::FileHandle OpenMtiFile(const std::string& host_path, size_t max_bytes);

// The text check of a stream's first 1,024 bytes: letters, digits, white space, the busy byte and "/".
bool bLooksLikeMtiText(const std::string& bytes);

// '0'..'9', 'A'..'F' give 0..15; every other byte (lower-case letters too) gives 0.
int HexDigitValue(int character);

// Writes records to a channel.
class CMtiStreamWriter {
public:
    explicit CMtiStreamWriter(CMtiChannel& channel) : m_channel(channel) {}

    // "v350 <count> <kind>\r\n" with its handshake. 1 done, else the failure.
    int WriteHeader(const char* kindText, int areaCount);
    // One keyed record ('m' gets its leading 0; 'm' data above 128 bytes goes as 'x' pieces and 'X').
    int SendKeyedRecord(char letter, const uint8_t* key, int keyLen, const uint8_t* data, int dataLen);
    // 'a': len 26, the area number, the name in 25 zero-padded bytes.
    int SendAreaRecord(int areaNumber, const char* name);
    // 'N' with the type and its fields, then the contents in numbered 32-byte 'n' blocks.
    int SendFile(int type, const std::string& fields, const std::string& contents);
    // The busy byte before the sender turns to another user area (links only).
    void SignalBusy() { m_channel.SendSignal(MTI_BUSY); }
    // The same in the text form of a notebook over a link: 'n' records of a count and the bytes.
    int SendTextFile(int type, const std::string& fields, const std::string& contents);
    // Bytes counted while writing.
    int64_t TransferredBytes() const { return m_transferred; }

private:
    CMtiChannel& m_channel;
    std::string m_record;
    int m_sum = 0;
    int64_t m_transferred = 0;

    void Begin(char letter);
    void Value(int value);
    void Values(const uint8_t* bytes, int count);
    int Finish();  // check value, CR LF, then the handshake
    int SendWithHandshake(const std::string& bytes);
    int SendChunkedRecord(const uint8_t* key, int keyLen, const uint8_t* data, int dataLen);
    int SendFileHeader(int type, const std::string& fields);
};

// One record as read.
struct SMtiRecord {
    char letter = 0;
    std::string key;         // the key bytes ('m', 'X', 'P', 'd', 'M'), or the notebook's flag bytes
    int number = 0;          // the area number ('a'), the number of 'I' / 'U', the file type ('N')
    std::string data;        // the record's data ('x' pieces are gathered into it up to 'X')
    int block = 0;           // 'n': block number; 'x': offset
    int lead = 0;            // the leading value of 'm' / 'X'
    int recording_kind = 0;  // 'N' 221
    int code_count = 0;
    uint8_t codes[6]{};
};

// Reads records from a channel.
class CMtiStreamReader {
public:
    CMtiStreamReader(CMtiChannel& channel, int mode, int oneArea)
        : m_channel(channel), m_mode(mode), m_one_area(oneArea) {}

    // The next record: 1 good, 0 bad (check value, cut short, block out of order), or a negative result
    // (END_OF_TX at the end, a header refusal). On a file a record cut by the end of the file is bad.
    int ParseRecord(SMtiRecord& record);

    int Version() const { return m_version; }
    bool bOldFormat() const { return m_old_format; }
    const std::string& HeaderText() const { return m_header_text; }
    int AreaCount() const { return m_area_count; }
    // A header older than version 350 shows the caution that the image's changes cannot go back to the
    // device that made it (the loads the user chooses; not the toolbox, maps or kept images).
    void CautionOlderVersion() { m_caution_older = true; }
    // The older-format reading rules (set once an old header has been read).
    void UseOldFormat() { m_old_format = true; }

private:
    CMtiChannel& m_channel;
    int m_mode;
    int m_one_area;
    int m_version = 0;
    int m_area_count = 0;
    bool m_old_format = false;
    bool m_caution_older = false;
    int m_last_block = -1;
    int m_sum = 0;
    int m_error = 0;
    std::string m_header_text;
    std::string m_pieces;  // 'x' data gathered for the next 'X'

    int ReadValue();
    int ReadValues(std::string& out, int count);
    bool bAcceptsLetter(int letter) const;
    int ReadHeader(SMtiRecord& record);
    int ReadOldHeader();
    int ReadFields(SMtiRecord& record);
    int ReadFileHeader(SMtiRecord& record);
    int ReadBlock(SMtiRecord& record);
    int ReadCheck();
};

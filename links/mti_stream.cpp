// Memory transfer stream: channels, the record writer and the record reader.
#include "links/mti_stream.h"

#include <algorithm>
#include <cstring>

#include "base/crt.h"
#include "base/io.h"
#include "base/txt.h"
#include "base/txt_ids.h"
#include "base/upcalls.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/sync.h"
#include "screen/progress.h"

namespace {

// Bytes of a header line are waited for with this shorter time. Record letters and hex digits get
// VALUE_WAIT_MS instead. File channels ignore both.
constexpr int HEADER_WAIT_MS = 100;
constexpr int VALUE_WAIT_MS = 1000;
constexpr int ACK_WAIT_MS = 700;
// Timeouts and refusals are counted apart, so one record goes out at most 22 times: two timeouts
// and nineteen refusals may pass before either kind ends the sending.
constexpr int ACK_TIMEOUT_TRIES = 3;
constexpr int ACK_NAK_TRIES = 20;
constexpr uint32_t GIVE_UP_PAUSE_MS = 200;
constexpr uint32_t AFTER_CANCEL_PAUSE_MS = 100;
constexpr uint32_t ERROR_BEEP_GAP_MS = 700;
constexpr int TEXT_CHECK_BYTES = 1024;
constexpr int HEADER_TEXT_MAX = 100;
constexpr int AREA_NAME_BYTES = 25;
constexpr int OLD_TABLE_PIECE_BYTES = 256;
// A block number travels as two values, high byte first, so the numbers run from 0 to 65535.
constexpr int MAX_FILE_BLOCKS = 65536;
constexpr size_t WRITE_CHUNK_BYTES = size_t(64) << 10;  // bytes held back before a write to the file
constexpr size_t READ_PIECE_BYTES = size_t(64) << 10;   // bytes of an open file read at a time

bool bIsLineEnd(int c) {
    return c == '\r' || c == '\n';
}

// A text shorter than the prefix compares as unequal, so no length check is needed first.
bool bStartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// These three are shared by the whole module and belong to one transfer at a time. The
// CMtiProgress constructor resets them and MtiAddProgress advances them.
int64_t transferred_bytes = 0;
ProgressPopup* transfer_popup = nullptr;
int shown_kilobytes = 0;

constexpr const char* KILOBYTES_FORMAT = "%d KB";

}  // namespace

// ---- Progress ----

void MtiAddProgress(int64_t count) {
    // Bytes moved while doing_mti is zero are not counted at all.
    if (!doing_mti) return;
    transferred_bytes += count;
    // Counting goes on without a popup, but the popup first moves after 1024 bytes have been
    // passed: 1024 shows nothing, 1025 shows 1 KB.
    if (transfer_popup == nullptr || transferred_bytes <= 1024) return;
    const int kilobytes = int(transferred_bytes / 1024);
    // Records are small next to a kilobyte step, so the popup is touched only when the whole
    // number changes.
    if (kilobytes == shown_kilobytes) return;
    shown_kilobytes = kilobytes;
    transfer_popup->Step(kilobytes);
}

// The total outlives the CMtiProgress object, because its destructor leaves the count alone; it
// holds until the next one is constructed.
int64_t MtiTransferredBytes() {
    return transferred_bytes;
}

CMtiProgress::CMtiProgress()
    : m_popup(new ProgressPopup(TXT_MEMORY_TRANSFER_IN_PROGRESS, 0, PROGRESS_STEPPED, KILOBYTES_FORMAT)) {
    transferred_bytes = 0;
    shown_kilobytes = 0;
    transfer_popup = m_popup;
}

CMtiProgress::~CMtiProgress() {
    // The shared pointer is cleared before the delete so that MtiAddProgress cannot step a popup
    // that is gone.
    transfer_popup = nullptr;
    delete m_popup;
}

// ---- Channels ----

CMtiFileChannel::CMtiFileChannel(plat::FileHandle file, EUse use)
    : m_file(file), m_reads_file(use == EUse::READ) {
    // The first piece is read at once, so a disk error is already recorded before the first
    // ReadByte.
    if (m_reads_file) bReadNextPiece();
}

// Replaces the used-up piece with the next one. m_piece_start grows by the length of the old
// piece, so this must happen before the buffer is resized. At the end of the file the result is
// false with m_error still 0, which is how ReadByte tells the end from a failure.
bool CMtiFileChannel::bReadNextPiece() {
    if (!m_reads_file || m_error != 0) return false;
    m_piece_start += m_bytes.size();
    m_read = 0;
    m_bytes.resize(READ_PIECE_BYTES);
    size_t count = 0;
    if (!plat::ReadFile(m_file, m_bytes.data(), m_bytes.size(), count)) m_error = MTI_DISK_ERROR;
    // The buffer shrinks to what really arrived. If a failing read still delivered bytes, they are
    // handed out first and the error is reported once they are used up.
    m_bytes.resize(count);
    return count > 0;
}

// With a null file the bytes simply gather in m_bytes and are never written out. With a real file
// they are held back until a full chunk is there, so the last part reaches the file only through a
// Flush. An error sticks: every later call returns it and adds nothing.
int CMtiFileChannel::Write(const char* bytes, int count) {
    if (m_error != 0) return m_error;
    if (m_file != nullptr && m_bytes.empty()) m_bytes.reserve(WRITE_CHUNK_BYTES);
    m_bytes.append(bytes, size_t(count));
    return m_file != nullptr && m_bytes.size() >= WRITE_CHUNK_BYTES ? Flush() : 0;
}

int CMtiFileChannel::Flush() {
    if (m_file == nullptr || m_error != 0 || m_bytes.empty()) return m_error;
    // MtiWriteError asks about the last file error, so it has to be called before any other file
    // operation.
    if (!plat::WriteFile(m_file, m_bytes)) m_error = MtiWriteError();
    m_bytes.clear();
    return m_error;
}

int CMtiFileChannel::ReadByte(int) {
    if (m_read >= m_bytes.size() && !bReadNextPiece()) return m_error != 0 ? m_error : END_OF_TX;
    // The cast keeps bytes from 0x80 upward positive; as a signed char they would look like the
    // negative error codes.
    return uint8_t(m_bytes[m_read++]);
}

// A file has no partner to answer, so each record counts as acknowledged and SendWithHandshake
// sends it just once, unless writing failed.
int CMtiFileChannel::WaitAck(int) {
    return m_error != 0 ? m_error : MTI_ACK;
}

void MtiErrorBeeps(int count) {
    for (int i = 0; i < count; ++i) {
        if (i > 0) plat::SleepMs(ERROR_BEEP_GAP_MS);
        ErrorBeep(1);
    }
}

// Tells the other side how a link transfer ended; a file gets no mark. After success the plain
// letters "end" are sent, with no check value and no wait for an answer, and ReadFields turns them
// into END_OF_TX. After a failure the cancel byte makes the reader return MTI_CANCELLED.
void EndLinkTransfer(CMtiChannel& channel, bool bSucceeded) {
    if (channel.bIsFile()) return;
    if (bSucceeded) {
        channel.Write("end", 3);
        return;
    }
    plat::SleepMs(GIVE_UP_PAUSE_MS);
    channel.SendSignal(MTI_CANCEL_BYTE);
    plat::SleepMs(AFTER_CANCEL_PAUSE_MS);
}

int MtiWriteError() {
    return plat::bLastFileErrorIsDiskFull() ? MTI_DISK_FULL : MTI_DISK_ERROR;
}

// The caller owns the returned handle and must close it. A file whose size is unknown or above
// max_bytes is closed here and reported as INVALID_FILE, just like one that could not be opened.
plat::FileHandle OpenMtiFile(const std::string& host_path, size_t max_bytes) {
    const plat::FileHandle file = plat::OpenHostFileForReading(host_path);
    if (file == plat::INVALID_FILE) return file;
    const int64_t size = plat::GetFileSize(file);
    if (size >= 0 && uint64_t(size) <= max_bytes) return file;
    plat::CloseFile(file);
    return plat::INVALID_FILE;
}

// Judges by the first 1024 bytes only, so a true result says nothing about the rest. Empty input
// passes.
bool bLooksLikeMtiText(const std::string& bytes) {
    const size_t count = std::min(bytes.size(), size_t(TEXT_CHECK_BYTES));
    for (size_t i = 0; i < count; ++i) {
        const auto c = uint8_t(bytes[i]);
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                        c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v' ||
                        c == MTI_BUSY || c == '/';
        if (!ok) return false;
    }
    return true;
}

// Lower-case letters and all other characters count as 0 instead of raising an error, so a damaged
// digit can only be noticed through the sum in ReadCheck.
int HexDigitValue(int character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    return 0;
}

// ---- Writer ----

void CMtiStreamWriter::Begin(char letter) {
    m_record.assign(1, letter);
    m_sum = 0;
}

// Only the low eight bits are sent, and callers rely on it to split larger numbers: for an offset
// of 300, Value(offset >> 8) sends 01 and Value(offset) sends 2C.
void CMtiStreamWriter::Value(int value) {
    const int byte = value & 0xFF;
    m_record += HEX_DIGITS[byte >> 4];
    m_record += HEX_DIGITS[byte & 0x0F];
    m_sum += byte;
}

void CMtiStreamWriter::Values(const uint8_t* bytes, int count) {
    for (int i = 0; i < count; ++i)
        Value(bytes[i]);
}

// Closes the record with the inverted low byte of the sum and sends it. With values 1A and 02 the
// sum is 1C, so the check is E3. The check is not added to the sum. Returns 1 when acknowledged, 0
// when refused too often, or a channel error code.
int CMtiStreamWriter::Finish() {
    const int check = ~m_sum & 0xFF;
    m_record += HEX_DIGITS[check >> 4];
    m_record += HEX_DIGITS[check & 0x0F];
    m_record += "\r\n";
    return SendWithHandshake(m_record);
}

int CMtiStreamWriter::SendWithHandshake(const std::string& bytes) {
    int timeouts_left = ACK_TIMEOUT_TRIES;
    int naks_left = ACK_NAK_TRIES;
    for (;;) {
        // Whatever is left from an earlier answer is dropped before each sending, so that it is
        // not taken for the answer to this one.
        m_channel.ResetReceive();
        const int written = m_channel.Write(bytes.data(), int(bytes.size()));
        if (written < 0) return written;
        // Repeated sendings count too, so the total is bytes put on the channel, not the size of
        // the data.
        m_transferred += int64_t(bytes.size());
        MtiAddProgress(int64_t(bytes.size()));
        const int answer = m_channel.WaitAck(ACK_WAIT_MS);
        if (answer == MTI_ACK) return 1;
        if (answer == MTI_TIMEOUT) {
            // A timeout is retried, while any other negative answer ends the sending at once; that
            // is why it is tested first.
            if (--timeouts_left == 0) return MTI_TIMEOUT;
        } else if (answer < 0) {
            return answer;
        } else if (--naks_left == 0) {
            return 0;
        }
    }
}

// The layout must match ReadHeader, which reads by position: three version digits, one separator,
// one digit for the area count, one separator, then text up to the line end. The count must be 1
// to 6, the range the reader accepts. A header has no check value.
int CMtiStreamWriter::WriteHeader(const char* kindText, int areaCount) {
    std::string header = "v";
    header += MTI_VERSION_TEXT;
    header += ' ';
    header += char('0' + areaCount);
    header += ' ';
    header += kindText;
    header += "\r\n";
    return SendWithHandshake(header);
}

int CMtiStreamWriter::SendKeyedRecord(char letter, const uint8_t* key, int keyLen, const uint8_t* data,
                                      int dataLen) {
    // Only 'm' records can be split into pieces; for other letters, long data is refused by the
    // next test.
    if (letter == 'm' && dataLen > MTI_PIECE_BYTES) return SendChunkedRecord(key, keyLen, data, dataLen);
    // A length travels as one value: longer data or keys cannot be sent (the save fails, nothing is cut).
    if (dataLen > 255 || keyLen > 255) return 0;
    Begin(letter);
    // ReadFields expects a leading value before the key of an 'm' record, so it is sent even
    // though it is 0.
    if (letter == 'm') Value(0);
    Value(keyLen);
    Values(key, keyLen);
    Value(dataLen);
    Values(data, dataLen);
    return Finish();
}

// Sends the data as numbered 'x' pieces, then an 'X' record that carries the key. The reader
// gathers the pieces and hands over the whole data only when 'X' arrives, so the order matters.
// The first piece that fails ends the sending without the 'X'.
int CMtiStreamWriter::SendChunkedRecord(const uint8_t* key, int keyLen, const uint8_t* data, int dataLen) {
    if (dataLen > MTI_MAX_DATA || keyLen > 255) return 0;
    for (int offset = 0; offset < dataLen; offset += MTI_PIECE_BYTES) {
        const int count = std::min(MTI_PIECE_BYTES, dataLen - offset);
        Begin('x');
        // The offset takes two values, high byte first; Value drops the upper bits of the second.
        Value(offset >> 8);
        Value(offset);
        Value(count);
        Values(data + offset, count);
        const int result = Finish();
        if (result <= 0) return result;
    }
    Begin('X');
    Value(0);
    Value(keyLen);
    Values(key, keyLen);
    return Finish();
}

int CMtiStreamWriter::SendAreaRecord(int areaNumber, const char* name) {
    uint8_t padded[AREA_NAME_BYTES]{};
    // Longer names are cut to 25 bytes and shorter ones filled up with zeros. A name of 25 bytes
    // or more therefore travels without a closing zero.
    std::memcpy(padded, name, std::min(std::strlen(name), size_t(AREA_NAME_BYTES)));
    Begin('a');
    // The length includes the area number: 26 stands for one number and 25 name bytes, and
    // ReadFields subtracts the one again.
    Value(AREA_NAME_BYTES + 1);
    Value(areaNumber);
    Values(padded, AREA_NAME_BYTES);
    return Finish();
}

int CMtiStreamWriter::SendFileHeader(int type, const std::string& fields) {
    Begin('N');
    // For a scene the length leaves out the type value; for other types it includes it. Ten bytes
    // of fields give 10 for a scene and 11 otherwise. ReadFileHeader makes the same distinction,
    // so both places must change together.
    Value(type == MTI_FILE_SCENE ? int(fields.size()) : int(fields.size()) + 1);
    Value(type);
    Values(reinterpret_cast<const uint8_t*>(fields.data()), int(fields.size()));
    return Finish();
}

// Blocks go out without a number, a form ReadBlock expects only while doing_mti is 4. Empty
// contents send the file header alone.
int CMtiStreamWriter::SendTextFile(int type, const std::string& fields, const std::string& contents) {
    // At most 254, because the length sent by SendFileHeader also counts the type and must fit in
    // one value.
    if (fields.size() > 254) return 0;
    int result = SendFileHeader(type, fields);
    for (size_t offset = 0; offset < contents.size() && result > 0; offset += MTI_BLOCK_BYTES) {
        const int count = int(std::min(size_t(MTI_BLOCK_BYTES), contents.size() - offset));
        Begin('n');
        Value(count);
        Values(reinterpret_cast<const uint8_t*>(contents.data() + offset), count);
        result = Finish();
    }
    return result;
}

int CMtiStreamWriter::SendFile(int type, const std::string& fields, const std::string& contents) {
    // Rounds up so that a partly filled last block is counted. If blocks were 128 bytes, 300 bytes
    // would give 427 / 128 = 3 blocks, the last holding 44. Empty contents give none.
    const size_t blocks = (contents.size() + MTI_BLOCK_BYTES - 1) / MTI_BLOCK_BYTES;
    if (blocks > size_t(MAX_FILE_BLOCKS) || fields.size() > 254) return 0;
    int result = SendFileHeader(type, fields);
    for (size_t block = 0; block < blocks && result > 0; ++block) {
        const size_t offset = block * MTI_BLOCK_BYTES;
        const int count = int(std::min(size_t(MTI_BLOCK_BYTES), contents.size() - offset));
        Begin('n');
        // The length covers the two values of the block number as well as the data.
        Value(count + 2);
        Value(int(block >> 8));
        Value(int(block));
        Values(reinterpret_cast<const uint8_t*>(contents.data() + offset), count);
        result = Finish();
    }
    return result;
}

// ---- Reader ----

int CMtiStreamReader::ReadValue() {
    int digits[2];
    for (int& digit : digits) {
        const int c = m_channel.ReadByte(VALUE_WAIT_MS);
        // A file that ends inside a value was cut off, which is not the same as a proper end; on a
        // link the end is passed on.
        if (c == END_OF_TX) return m_channel.bIsFile() ? MTI_CUT_SHORT : END_OF_TX;
        if (c < 0) return c;
        // The line end has been consumed by now, so the next ParseRecord begins on the following
        // line.
        if (bIsLineEnd(c)) return MTI_CUT_SHORT;
        if (c == MTI_CANCEL_BYTE && !m_channel.bIsFile()) return MTI_CANCELLED;
        digit = HexDigitValue(c);
    }
    const int value = digits[0] * 16 + digits[1];
    m_sum += value;
    return value;
}

// The count must not be negative, since it becomes a size; callers check or clamp the length
// first. A count of 0 succeeds with empty output. After a failure the rest of the output is zeros.
int CMtiStreamReader::ReadValues(std::string& out, int count) {
    out.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int value = ReadValue();
        if (value < 0) return value;
        out[size_t(i)] = char(value);
    }
    return 1;
}

bool CMtiStreamReader::bAcceptsLetter(int letter) const {
    // None of these letters is one of the digits 0-9 or A-F, so what remains of a broken record is
    // not mistaken for a new one while only this list applies.
    static constexpr char SHORT_LIST[] = "IKMNPRUVXabdekmnvx";
    static constexpr char OLD_LETTERS[] = "ABDE";
    // Zero must be refused here, because strchr would find it at the end of the list.
    if (letter <= 0 || letter > 127) return false;
    if (std::strchr(SHORT_LIST, letter) != nullptr) return true;
    // The older letters are taken only below version 300 and outside icon mode; the current format
    // shuts them out during icon import as well.
    const bool short_list_only =
        m_old_format ? (m_version >= 300 || m_mode == MTI_MODE_ICONS)
                     : (m_version >= 300 || m_mode == MTI_MODE_ICON_IMPORT || m_mode == MTI_MODE_ICONS);
    return !short_list_only && std::strchr(OLD_LETTERS, letter) != nullptr;
}

// Returns 1 for a complete record with a correct check, 0 for a bad one, and otherwise an end,
// cancel or error code. Header problems come back as their own codes.
int CMtiStreamReader::ParseRecord(SMtiRecord& record) {
    m_error = 0;
    for (;;) {
        const int c = m_channel.ReadByte(VALUE_WAIT_MS);
        if (c < 0) return c;
        if (c == MTI_CANCEL_BYTE && !m_channel.bIsFile()) return MTI_CANCELLED;
        // Bytes that cannot start a record are skipped, including the line end left over from the
        // record before.
        if (!bAcceptsLetter(c)) continue;
        const char letter = char(c);
        record = SMtiRecord{};
        record.letter = letter;
        m_sum = 0;
        // Header lines have no check value, so they return without going through ReadCheck.
        if (letter == 'v') return m_old_format ? ReadOldHeader() : ReadHeader(record);
        if (letter == 'V') {
            std::string digits;
            for (int i = 0; i < 3; ++i) {
                const int d = m_channel.ReadByte(HEADER_WAIT_MS);
                if (d < 0) return m_channel.bIsFile() ? 0 : d;
                digits += char(d);
            }
            m_version = (digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0');
            // The last digit is ignored, so 331 and 338 count as the same version.
            if (m_version / 10 < MTI_VERSION / 10) m_old_format = true;
            return m_one_area != 0 ? MTI_TOO_MANY_AREAS : 1;
        }
        const int fields = ReadFields(record);
        if (fields == END_OF_TX && (letter == 'e' || letter == 'E')) return END_OF_TX;
        // A cut-off record is reported like one with a wrong check, so it can be told apart from a
        // failure of the channel.
        if (fields == MTI_CUT_SHORT || fields == 0) return 0;
        if (fields < 0) return fields;
        const int check = ReadCheck();
        // The number advances only after the check has passed; a damaged block leaves it alone, so
        // the same block is still accepted when it comes again.
        if (check == 1 && letter == 'n' && doing_mti != 4) m_last_block = record.block;
        return check;
    }
}

int CMtiStreamReader::ReadHeader(SMtiRecord&) {
    int digits[3];
    for (int& d : digits) {
        d = m_channel.ReadByte(HEADER_WAIT_MS);
        if (d < 0) return m_channel.bIsFile() ? 0 : d;
    }
    m_version = (digits[0] - '0') * 100 + (digits[1] - '0') * 10 + (digits[2] - '0');
    // Both separators are read but not compared with anything. A failed read of the count is
    // caught below, since a negative value is less than '1'.
    int c = m_channel.ReadByte(HEADER_WAIT_MS);
    const int count = m_channel.ReadByte(HEADER_WAIT_MS);
    c = m_channel.ReadByte(HEADER_WAIT_MS);
    if (count < '1' || count > '6' || c < 0) return 0;
    m_area_count = count - '0';
    m_header_text.clear();
    for (;;) {
        c = m_channel.ReadByte(HEADER_WAIT_MS);
        if (c < 0 || bIsLineEnd(c)) break;
        // Text beyond the limit is dropped, but reading goes on to the line end so that the next
        // record starts cleanly.
        if (m_header_text.size() < size_t(HEADER_TEXT_MAX)) m_header_text += char(c);
    }
    if (c < 0) return m_channel.bIsFile() ? 0 : c;
    // An infrared device may come from the older family, whose header names only the kind.
    if (m_mode != MTI_MODE_IR_DEVICE && !bStartsWith(m_header_text, "CORVALE") &&
        !bStartsWith(m_header_text, "BRINDLEWICK"))
        return MTI_NOT_COMPATIBLE;
    if (m_mode == MTI_MODE_PAGES &&
        !(bStartsWith(m_header_text, "CORVALE PAGE") || bStartsWith(m_header_text, "CORVALE ACTI") ||
          bStartsWith(m_header_text, "BRINDLEWICK PAGE") || bStartsWith(m_header_text, "BRINDLEWICK ACTI")))
        return MTI_WRONG_KIND;
    if (m_mode == MTI_MODE_IR_DEVICE &&
        !(bStartsWith(m_header_text, "CORVALE IR") || bStartsWith(m_header_text, "IXO IR")))
        return MTI_WRONG_KIND;
    if (m_version / 10 > MTI_VERSION / 10) return MTI_NEWER_VERSION;
    if (m_version / 10 < MTI_VERSION / 10) {
        // From here on ParseRecord passes further 'v' lines to ReadOldHeader, and the older file
        // types in ReadFileHeader are recognised.
        m_old_format = true;
        if (m_caution_older)
            ShowPcMessageBox(TXT[TXT_CAUTION_MTI_VERSION_MIS], TXT[TXT_CAUTION], plat::MB_OK);
    }
    if (m_one_area != 0 && m_area_count > 1) return MTI_TOO_MANY_AREAS;
    return 1;
}

// The older-format reader takes a further 'v' without the header checks.
int CMtiStreamReader::ReadOldHeader() {
    for (;;) {
        const int c = m_channel.ReadByte(HEADER_WAIT_MS);
        if (c < 0) return m_channel.bIsFile() ? 0 : c;
        if (bIsLineEnd(c)) return 1;
    }
}

// Reads everything between the letter and the check value, which stays in the channel for
// ReadCheck. Returns 1 when the fields are complete, 0 when they make no sense, and an error code
// otherwise.
int CMtiStreamReader::ReadFields(SMtiRecord& record) {
    int len = 0;
    switch (record.letter) {
        case 'a':
        case 'A':
            if ((len = ReadValue()) < 0) return len;
            if ((record.number = ReadValue()) < 0) return record.number;
            return len < 1 ? 0 : ReadValues(record.data, len - 1);
        case 'N':
            return ReadFileHeader(record);
        case 'n':
            return ReadBlock(record);
        case 'm':
        case 'X':
            if ((record.lead = ReadValue()) < 0) return record.lead;
            [[fallthrough]];
        case 'M':
        case 'P':
        case 'd':
        case 'D': {
            if ((len = ReadValue()) < 0) return len;
            const int keyed = ReadValues(record.key, len);
            if (keyed < 0) return keyed;
            // An 'X' record has no data length of its own. It takes over the gathered pieces and
            // leaves the buffer empty for the next record.
            if (record.letter == 'X') {
                record.data = m_pieces;
                m_pieces.clear();
                return 1;
            }
            if ((len = ReadValue()) < 0) return len;
            const int got = ReadValues(record.data, len);
            // Streams before 330 carried one more data byte of infrared records in the leading value.
            if (got > 0 && record.letter == 'm' && m_version < 330 && !record.key.empty() &&
                uint8_t(record.key[0]) == MTI_IR_PREFIX)
                record.data += char(record.lead);
            return got;
        }
        case 'x': {
            const int high = ReadValue();
            const int low = ReadValue();
            const int count = ReadValue();
            // All three values are read before any is tested; the smallest of them is then an
            // error code.
            if (high < 0 || low < 0 || count < 0) return std::min({high, low, count});
            record.block = high << 8 | low;
            const int got = ReadValues(record.data, count);
            if (got < 0) return got;
            // The pieces of one record fill the data buffer; a piece outside it makes the record bad.
            if (count > MTI_PIECE_BYTES || record.block + count > MTI_MAX_DATA) return 0;
            // Cutting the buffer back to the offset of this piece lets a repeated piece replace
            // its first copy. A piece at offset 0 also throws away leftovers of an unfinished
            // record.
            m_pieces.resize(size_t(record.block));
            m_pieces += record.data;
            return 1;
        }
        case 'e':
        case 'E': {
            const int n = m_channel.ReadByte(VALUE_WAIT_MS);
            const int d = m_channel.ReadByte(VALUE_WAIT_MS);
            return (n == 'n' || n == 'N') && (d == 'd' || d == 'D') ? END_OF_TX : 0;
        }
        case 'I': {
            // This value counts toward the sum and is otherwise unused.
            if (ReadValue() < 0) return MTI_CUT_SHORT;
            if ((record.number = ReadValue()) < 0) return record.number;
            const int count = ReadValue();
            return count < 0 ? count : ReadValues(record.data, count);
        }
        case 'K':
        case 'k':
            // These records have a fixed size and no length, as 256 would not fit in one value.
            return ReadValues(record.data, OLD_TABLE_PIECE_BYTES);
        case 'U':
            if ((len = ReadValue()) < 0) return len;
            if ((record.number = ReadValue()) < 0) return record.number;
            return len < 1 ? 0 : ReadValues(record.data, len - 1);
        case 'b':
        case 'R':
        case 'B':
            if ((len = ReadValue()) < 0) return len;
            return ReadValues(record.data, len);
        // ParseRecord deals with 'v' and 'V' itself, and the other letters it accepts all have a
        // case above.
        default:
            return 0;
    }
}

int CMtiStreamReader::ReadFileHeader(SMtiRecord& record) {
    const int len = ReadValue();
    if (len < 0) return len;
    const int type = ReadValue();
    if (type < 0) return type;
    record.number = type;
    // The first block of a file must be block 0.
    m_last_block = -1;
    // In this mode the fields are stored as they come, whatever the type. The lower limit of 0
    // keeps a damaged length of 0 from becoming a negative count.
    if (doing_mti == 4) return ReadValues(record.data, std::max(len - 1, 0));
    if (type == MTI_FILE_NOTEBOOK) {
        // The length covers the type and two flag values, so 3 means an empty rest.
        if (len < 3) return 0;
        const int flags = ReadValues(record.key, 2);
        if (flags < 0) return flags;
        return ReadValues(record.data, len - 3);
    }
    if (type == MTI_FILE_RECORDING) {
        std::string fields;
        const int got = ReadValues(fields, std::max(len - 1, 0));
        if (got < 0) return got;
        // Seven bytes are the kind, the number of codes and five code places, which are present
        // even when fewer are used.
        if (fields.size() < 7) return 0;
        record.recording_kind = uint8_t(fields[0]);
        record.code_count = uint8_t(fields[1]);
        if (record.code_count < 1 || record.code_count > 5) return 0;
        for (int i = 0; i < 5; ++i)
            record.codes[i] = uint8_t(fields[size_t(2 + i)]);
        // Streams before 330 packed the first code of activity and page recordings into one byte.
        const bool split =
            m_old_format && m_version < 330 && (record.recording_kind == 'A' || record.recording_kind == 'P');
        // The low six bits become the first code and the top two bits the second, while the others
        // move up by one. Codes 85 07 (hex) with a count of 2 become 05 02 07 with a count of 3. A
        // count of 5 leaves no room, so such a record stays as it is.
        if (split && record.code_count < 5) {
            const uint8_t first = record.codes[0];
            std::memmove(record.codes + 2, record.codes + 1, 4);
            record.codes[0] = first & 0x3F;
            record.codes[1] = first >> 6;
            ++record.code_count;
        }
        return 1;
    }
    // The whole length is data here, because a scene's length does not count the type.
    if (type == MTI_FILE_SCENE) return ReadValues(record.data, len);
    if (m_old_format && type == MTI_FILE_OLD_FRAME) {
        const int frame = ReadValue();
        record.block = frame;
        return frame < 0 ? frame : 1;
    }
    if (m_old_format && type == MTI_FILE_OLD_PAGE) {
        const int page = ReadValue();
        if (page < 0) return page;
        record.block = page;
        // The length covers the type and the page number, hence two less.
        return ReadValues(record.key, std::max(len - 2, 0));
    }
    if (m_old_format && type == MTI_FILE_OLD_ACT_HEADER) return ReadValues(record.key, std::max(len - 1, 0));
    return ReadValues(record.data, std::max(len - 1, 0));
}

// Can deliver the same block number twice in a row, so record.block, not the order of arrival,
// tells where the data belongs.
int CMtiStreamReader::ReadBlock(SMtiRecord& record) {
    const int len = ReadValue();
    if (len < 0) return len;
    if (doing_mti == 4) return ReadValues(record.data, len);
    const int high = ReadValue();
    const int low = ReadValue();
    if (high < 0 || low < 0) return std::min(high, low);
    record.block = high << 8 | low;
    // Lengths below 2 give an empty block. For an oversized length only one block's worth is read,
    // and the check is then taken from the values that follow.
    const int got = ReadValues(record.data, std::clamp(len - 2, 0, MTI_BLOCK_BYTES));
    if (got < 0) return got;
    // A block sent again after a lost acknowledgement is taken once more; a skipped number is bad.
    if (record.block != m_last_block && record.block != m_last_block + 1) return 0;
    return 1;
}

int CMtiStreamReader::ReadCheck() {
    // Must be worked out before ReadValue, which adds the check value itself to the sum. A sum of
    // 1C expects E3, as Finish wrote it.
    const int expected = ~m_sum & 0xFF;
    const int check = ReadValue();
    if (check == MTI_CUT_SHORT) return 0;
    if (check < 0) return check;
    return check == expected ? 1 : 0;
}

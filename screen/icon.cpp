/*
 * Finds icon pictures by name and turns their stored bytes into palette pixels. A lookup takes the
 * set from the last character of the name, bisects that set's index and, unless told not to, goes
 * on to the other sizes. The record it returns must then be used together with the size it was
 * found in, because the picture's bytes are fetched by set and size. Indexes and data files are
 * loaded on demand into one shared table, which the check at start also fills and Reset() empties.
 * The definition of the extra set has to be loaded first, or names with its mark resolve to the
 * main set.
 */
#include "screen/icon.h"

#include <cstring>
#include <string>

#include "base/lebytes.h"
#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/msgbox.h"
#include "platform/paths.h"

CExtraIconSet extra_icon_set;
CIconStore icon_store;

namespace {

// An icon library: its index of 18-byte records (a record per icon, far fewer than 65536 icons) and its
// images (the largest size holds a few megabytes).
constexpr uint64_t MAX_ICON_INDEX_BYTES = uint64_t(ICON_INDEX_RECORD_BYTES) * 65536;
constexpr uint64_t MAX_ICON_DATA_BYTES = uint64_t{64} << 20;

// Indexed by ICON_SIZE_*. These are upper limits for the decoder, not required sizes: a smaller
// picture is accepted, one that is larger in either direction is refused.
constexpr SIconPixelSize ICON_CLASS_SIZES[NUM_ICON_SIZES] = {{53, 44}, {74, 62}, {148, 124}};
constexpr uint8_t WHITE_INDEX = 255;
constexpr char PCS_MARK = '!';
// Stored names write the device's 0xF1 as "~".
constexpr char STORED_F1 = '~';

// GetIconSet() runs strlen on a record's name, so this has to hold first; without a NUL in the 9
// bytes the scan would run on into the fields behind the name.
bool HasTerminator(const IconIndexRecord& record) {
    return std::memchr(record.name, 0, sizeof(record.name)) != nullptr;
}

// The name as stored in the libraries: at most 8 characters, 0xF1 written as "~". False when too long.
bool MakeStoredName(const char* name, char (&stored)[ICON_NAME_LEN + 1]) {
    const size_t length = std::strlen(name);
    if (length > ICON_NAME_LEN) return false;
    // Runs up to and including length so that the terminator is copied too; 8 characters and the
    // NUL fill the 9 bytes exactly.
    for (size_t i = 0; i <= length; ++i)
        stored[i] = static_cast<uint8_t>(name[i]) == 0xF1 ? STORED_F1 : name[i];
    return true;
}

// Takes an unsigned byte, since a negative char would miss the upper range. 'A' (65) becomes 97,
// 0xC0 becomes 0xE0 and 0xDC becomes 0xFC; 0xDD to 0xDF stay as they are.
int FoldNameByte(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDC) ? c + 32 : c;
}

// Sizes tried after the wanted one, largest first.
constexpr int FALLBACK_SIZES[NUM_ICON_SIZES] = {ICON_SIZE_ML, ICON_SIZE_M, ICON_SIZE_S};

// The run-length decoder: byte pairs, rows from the bottom up, see DecodeIconImage.
class CRunLengthDecoder {
public:
    // The image must already have its size and pixels, as the decoder writes straight into them.
    // It starts in the last row because the data stores the bottom row first.
    CRunLengthDecoder(const uint8_t* data, size_t length, SIconImage& image)
        : m_data(data), m_length(length), m_image(image), m_row(image.height_px - 1) {}

    // Reads pairs of count and value. A count above 0 repeats the value; a count of 0 makes the
    // value a command: 0 ends the row, 1 or 2 ends the image, 3 and up announces that many literal
    // bytes. So 03 07 00 00 00 01 puts three pixels of index 7 in the bottom row, moves up one row
    // and ends.
    bool Decode() {
        while (m_pos + 2 <= m_length) {
            const uint8_t count = m_data[m_pos];
            const uint8_t value = m_data[m_pos + 1];
            m_pos += 2;
            if (count > 0) {
                if (!WriteRun(count, value)) return false;
            } else if (value == 0) {
                // After the top row this becomes -1, which is no error by itself: the data may end
                // here, and only a further write is refused by Reserve().
                --m_row;
                m_column = 0;
            } else if (value == 1 || value == 2) {
                return true;
            } else if (!WriteLiteral(value)) {
                return false;
            }
        }
        return false;  // the data ended without an end-of-image mark
    }

private:
    // A run or literal must stay inside the current row, and the row inside the picture.
    uint8_t* Reserve(int count) {
        // Only the lower bound of the row needs a test, because m_row starts at the last row and
        // does nothing but fall.
        if (m_row < 0 || m_column + count > m_image.width_px) return nullptr;
        uint8_t* at = m_image.pixels.data() + static_cast<size_t>(m_row) * m_image.stride_bytes + m_column;
        m_column += count;
        return at;
    }

    bool WriteRun(int count, uint8_t value) {
        uint8_t* at = Reserve(count);
        if (at == nullptr) return false;
        std::memset(at, value, static_cast<size_t>(count));
        return true;
    }

    bool WriteLiteral(int count) {
        // Literals are padded to an even number of bytes: 5 pixels take 6 bytes of data. The
        // padding must be present and is stepped over, but it is not copied into the picture.
        const size_t padded = static_cast<size_t>(count + (count & 1));
        if (m_length - m_pos < padded) return false;
        uint8_t* at = Reserve(count);
        if (at == nullptr) return false;
        std::memcpy(at, m_data + m_pos, static_cast<size_t>(count));
        m_pos += padded;
        return true;
    }

    const uint8_t* m_data;
    size_t m_length;
    // Starts behind the header; DecodeIconImage() has made sure that the data is at least that
    // long.
    size_t m_pos = ICON_IMAGE_HEADER_BYTES;
    SIconImage& m_image;
    int m_row;
    int m_column = 0;
};

void ClearImage(SIconImage& image) {
    image = SIconImage{};
}

}  // namespace

int CompareIconNames(const char* a, const char* b) {
    // Stops at the first difference or at a shared terminator. A shorter name sorts before a
    // longer one that begins with it: "ab" against "abc" gives 0 - 99, which is negative.
    for (size_t i = 0; i < ICON_NAME_LEN + 1; ++i) {
        const int fa = FoldNameByte(static_cast<uint8_t>(a[i]));
        const int fb = FoldNameByte(static_cast<uint8_t>(b[i]));
        if (fa != fb) return fa - fb;
        if (fa == 0) return 0;
    }
    return 0;
}

SIconPixelSize GetIconClassSize(int size) {
    return ICON_CLASS_SIZES[size >= ICON_SIZE_S && size < NUM_ICON_SIZES ? size : ICON_SIZE_ML];
}

// Needs 18 readable bytes. The fields are taken one by one because the disk layout has no padding:
// name at 0, format at 9, offset at 10, length at 14, whereas the struct in memory normally aligns
// its 32-bit fields.
IconIndexRecord ParseIconIndexRecord(const uint8_t* bytes) {
    IconIndexRecord record{};
    std::memcpy(record.name, bytes, sizeof(record.name));
    record.format = bytes[9];
    record.offset = GetLe32(bytes + 10);
    record.length = GetLe32(bytes + 14);
    return record;
}

std::string FormatIconIndexRecord(const IconIndexRecord& record) {
    // The length is given so that all 9 bytes go out, with the terminator and whatever follows it;
    // building from the pointer alone would stop at the NUL and shift the later fields.
    std::string out(record.name, sizeof(record.name));
    out.push_back(static_cast<char>(record.format));
    AppendLe32(out, record.offset);
    AppendLe32(out, record.length);
    return out;
}

int DecodeIconImage(const uint8_t* data, size_t length, int max_width_px, int max_height_px,
                    SIconImage& image) {
    ClearImage(image);
    // The length is tested before any byte is read; the header also covers the width at 6 and the
    // height at 10.
    if (data == nullptr || length < ICON_IMAGE_HEADER_BYTES || data[0] != 'H' || data[1] != 'O') return 0;
    const int32_t width = static_cast<int32_t>(GetLe32(data + 6));
    const int32_t height = static_cast<int32_t>(GetLe32(data + 10));
    // Comes before the pixels are allocated, so a wild size in the header cannot ask for a huge
    // buffer. Values from 0x80000000 up have turned negative in the cast and fail here too.
    if (width <= 0 || height <= 0 || width > max_width_px || height > max_height_px) return 0;

    image.width_px = width;
    image.height_px = height;
    // Rounds up to a multiple of 4: a width of 53 gives rows of 56 bytes, 74 gives 76, and 148
    // stays 148.
    image.stride_bytes = (width + 3) & ~3;
    image.pixels.assign(static_cast<size_t>(image.stride_bytes) * height, WHITE_INDEX);
    if (CRunLengthDecoder(data, length, image).Decode()) return 1;
    ClearImage(image);
    return 0;
}

// ---- The store ----

int CIconStore::GetIconSet(const char* name) {
    const size_t length = std::strlen(name);
    if (length == 0) return ICON_SET_MAIN;
    const uint8_t last = static_cast<uint8_t>(name[length - 1]);
    if (last == PCS_MARK) return ICON_SET_PCS;
    // m_bLoaded is needed because the mark defaults to 255: without it, a name ending in byte 0xFF
    // would be sent to an extra set that does not exist. The PCS mark is tested earlier and so
    // wins over an equal extra mark.
    if (extra_icon_set.m_bLoaded && last == extra_icon_set.m_cMark) return ICON_SET_EXTRA;
    return ICON_SET_MAIN;
}

std::string CIconStore::GetLibraryFileName(int set, int size, bool bData) {
    static const char* const SIZE_SUFFIXES[NUM_ICON_SIZES] = {"S", "M", "ML"};
    if (size < ICON_SIZE_S || size >= NUM_ICON_SIZES) return "";
    std::string base;
    switch (set) {
        case ICON_SET_MAIN:
            base = std::string("ICONS\\ICONS") + SIZE_SUFFIXES[size];
            break;
        case ICON_SET_PCS:
            // The PCS set exists in size M only. The empty name makes GetIndex() and GetData()
            // fail for S and ML, which sends a lookup on to M.
            if (size != ICON_SIZE_M) return "";
            base = "ICONS\\PCS";
            break;
        case ICON_SET_EXTRA:
            base = std::string("ICONS\\XTRA") + SIZE_SUFFIXES[size];
            break;
        default:
            return "";
    }
    return base + (bData ? ".hoc" : ".tbl");
}

// The pointer leads into m_libraries, and its records last until the library is reset. A failed
// read is not remembered, so the next lookup tries the file again.
CIconStore::SLibrary* CIconStore::GetIndex(int set, int size) {
    SLibrary& library = m_libraries[set][size];
    if (library.m_bIndexLoaded) return &library;
    const std::string file_name = GetLibraryFileName(set, size, false);
    std::string bytes;
    if (file_name.empty() || !plat::ReadWholeFile(file_name, bytes, MAX_ICON_INDEX_BYTES)) return nullptr;

    const size_t count = bytes.size() / ICON_INDEX_RECORD_BYTES;  // a trailing partial record is ignored
    library.m_records.resize(count);
    for (size_t i = 0; i < count; ++i)
        library.m_records[i] = ParseIconIndexRecord(reinterpret_cast<const uint8_t*>(bytes.data()) +
                                                    i * ICON_INDEX_RECORD_BYTES);
    library.m_bIndexLoaded = true;
    return &library;
}

const std::string* CIconStore::GetData(int set, int size) {
    SLibrary& library = m_libraries[set][size];
    if (!library.m_bDataLoaded) {
        const std::string file_name = GetLibraryFileName(set, size, true);
        if (file_name.empty() || !plat::ReadWholeFile(file_name, library.m_data, MAX_ICON_DATA_BYTES))
            return nullptr;
        library.m_bDataLoaded = true;
    }
    return &library.m_data;
}

// Bisection over the sorted records; names compare without case and never beyond their 9 bytes, so a
// record without a terminator is compared safely but never returned.
bool CIconStore::FindInLibrary(int set, int size, const char* name, IconIndexRecord* out) {
    const SLibrary* library = GetIndex(set, size);
    if (library == nullptr) return false;
    size_t lo = 0;
    size_t hi = library->m_records.size();
    while (lo < hi) {
        const size_t middle = lo + (hi - lo) / 2;
        const IconIndexRecord& record = library->m_records[middle];
        const int order = CompareIconNames(name, record.name);
        if (order == 0) {
            if (!HasTerminator(record)) return false;
            if (out != nullptr) *out = record;
            return true;
        }
        if (order < 0)
            hi = middle;
        else
            lo = middle + 1;
    }
    return false;
}

// *pSize and *out change only when a record is found. For a PCS name wanted in size S, the S and
// ML libraries do not exist, M has it, and *pSize becomes ICON_SIZE_M. A wanted size out of range
// goes straight to the fallbacks, or fails with bSizeOnly.
int CIconStore::LoadIconRecord(const char* name, int* pSize, IconIndexRecord* out, int bSizeOnly) {
    char stored[ICON_NAME_LEN + 1];
    if (name == nullptr || pSize == nullptr || !MakeStoredName(name, stored)) return 0;
    const int set = GetIconSet(stored);
    const int wanted = *pSize;
    if (wanted >= ICON_SIZE_S && wanted < NUM_ICON_SIZES && FindInLibrary(set, wanted, stored, out)) return 1;
    if (bSizeOnly) return 0;
    for (int size : FALLBACK_SIZES) {
        if (size == wanted || !FindInLibrary(set, size, stored, out)) continue;
        *pSize = size;
        return 1;
    }
    return 0;
}

int CIconStore::bIconExists(const char* name) {
    int size = ICON_SIZE_ML;
    return LoadIconRecord(name, &size, nullptr, 0) ? 1 : 0;
}

bool CIconStore::GetRecordBytes(const IconIndexRecord& record, int size, size_t min_length,
                                std::string_view& bytes) {
    if (!HasTerminator(record) || size < ICON_SIZE_S || size >= NUM_ICON_SIZES) return false;
    const std::string* data = GetData(GetIconSet(record.name), size);
    // The offset is tested first so that the subtraction cannot wrap. With 100 bytes of data and
    // an offset of 90, 10 bytes are left, too few for a header of 18.
    if (data == nullptr || record.offset > data->size() || data->size() - record.offset < min_length)
        return false;
    // The view runs to the end of the data file, not to the end of the record, and points into the
    // cached data, so it must not be kept across a Reset().
    bytes = std::string_view(*data).substr(record.offset);
    return true;
}

int CIconStore::LoadIconImage(const IconIndexRecord& record, int size, SIconImage& image) {
    ClearImage(image);
    std::string_view bytes;
    if (record.format != ICON_FORMAT_DEVICE || !GetRecordBytes(record, size, ICON_IMAGE_HEADER_BYTES, bytes))
        return 0;
    const SIconPixelSize limit = GetIconClassSize(size);
    return DecodeIconImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), limit.width_px,
                           limit.height_px, image);
}

// Copies the bytes, so unlike the view from GetRecordBytes() the result outlives the cache. On 0,
// bytes is left as it was.
int CIconStore::GetStoredPicture(const IconIndexRecord& record, int size, std::string& bytes) {
    std::string_view stored;
    if (record.format != ICON_FORMAT_PICTURE_FILE || record.length == 0 ||
        !GetRecordBytes(record, size, record.length, stored))
        return 0;
    bytes.assign(stored.substr(0, record.length));
    return 1;
}

namespace {

// Whether a record's picture lies inside the data file, and a device image there starts with its mark.
bool bRecordInsideData(const IconIndexRecord& record, const std::string& data) {
    if (record.offset > data.size()) return false;
    const size_t room = data.size() - record.offset;
    if (record.format != ICON_FORMAT_DEVICE) return room >= record.length;
    return room >= size_t(ICON_IMAGE_HEADER_BYTES) && data[record.offset] == 'H' &&
           data[record.offset + 1] == 'O';
}

bool bAnythingAt(const std::string& dos_name) {
    return plat::GetFileAttributes(dos_name) != plat::FILE_ATTR_INVALID;
}

}  // namespace

std::string CIconStore::FindDamagedFile(int set, int size, std::string* problem) {
    const std::string index_name = GetLibraryFileName(set, size, false);
    const std::string data_name = GetLibraryFileName(set, size, true);
    // A library with neither file on disk counts as absent, not damaged. If just one of the two is
    // there, the checks below report the other.
    if (index_name.empty() || (!bAnythingAt(index_name) && !bAnythingAt(data_name))) return "";
    std::string bytes;
    // Read here as well as in GetIndex(), which passes on neither the reason of a failure nor the
    // file size; the size shows a partial record at the end, such as 50 bytes with 14 left over.
    if (!plat::ReadWholeFile(index_name, bytes, MAX_ICON_INDEX_BYTES)) {
        *problem = plat::GetLastFileError();
        return index_name;
    }
    const SLibrary* library = GetIndex(set, size);
    bool sorted = library != nullptr && bytes.size() % ICON_INDEX_RECORD_BYTES == 0;
    // The order must be strict: the bisection depends on it, and of two equal names it could reach
    // either one.
    for (size_t i = 1; sorted && i < library->m_records.size(); ++i)
        sorted = CompareIconNames(library->m_records[i - 1].name, library->m_records[i].name) < 0;
    if (!sorted) {
        *problem = "its list of pictures is damaged";
        return index_name;
    }
    const std::string* data = GetData(set, size);
    if (data == nullptr) {
        *problem = plat::GetLastFileError();
        return data_name;
    }
    // An empty list beside pictures would send every key to the pictures of another library.
    if (library->m_records.empty() && !data->empty()) {
        *problem = "its list of pictures is empty";
        return index_name;
    }
    for (const IconIndexRecord& record : library->m_records) {
        if (bRecordInsideData(record, *data)) continue;
        *problem = "its pictures are damaged";
        return data_name;
    }
    return "";
}

void CIconStore::CheckLibrariesAtStart() {
    Reset();  // the files as they are now
    for (int set = 0; set < NUM_ICON_SETS; ++set) {
        for (int size = ICON_SIZE_S; size < NUM_ICON_SIZES; ++size) {
            std::string problem;
            const std::string damaged = FindDamagedFile(set, size, &problem);
            if (damaged.empty()) continue;
            std::string message;
            const bool restored = plat::RestoreBuiltInFile(damaged, problem, &message);
            // The check has cached the content of the damaged file, so it is dropped, and the next
            // lookup reads what is on disk now.
            m_libraries[set][size] = SLibrary{};
            if (!restored) message += "\nKey pictures from it are missing until it is put right.";
            plat::ShowMessageBox(message, "Icons", plat::MB_OK | plat::MB_ICONEXCLAMATION);
        }
    }
}

void CIconStore::Reset() {
    for (auto& set : m_libraries)
        for (SLibrary& library : set)
            library = SLibrary{};
}

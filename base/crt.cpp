// Device character case, text compare and file helpers.
#include "base/crt.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/io.h"

namespace {

constexpr size_t MAX_PATH_CHARS = 260;

// Device glyphs that come in case pairs outside the letters: {upper, lower}.
constexpr int CASE_PAIRS[][2] = {{134, 135}, {136, 137}, {138, 154}, {140, 156}, {178, 179}};

// The C locale's character-type table: only the ASCII letters have a case.
bool IsTableUpper(int c) {
    return c >= 'A' && c <= 'Z';
}
bool IsTableLower(int c) {
    return c >= 'a' && c <= 'z';
}

// Adds 32 within the two ranges, so 65 gives 97 and 192 gives 224. The glyph pairs of CASE_PAIRS
// are not folded: 138 and 154 compare unequal although ToLowerChar maps both to 154.
int FoldForCompare(unsigned char c) {
    return (c >= 65 && c <= 90) || (c >= 192 && c <= 220) ? c + 32 : c;
}

}  // namespace

// Maps the low byte and keeps the higher bits: 0x141 gives 0x161. Either half of a glyph pair
// gives the lower one; accented codes such as 192 come back unchanged.
int ToLowerChar(int c) {
    const int low = c & 0xFF;
    const int high = c & ~0xFF;
    for (const auto& pair : CASE_PAIRS)
        if (low == pair[0] || low == pair[1]) return high | pair[1];
    return IsTableUpper(low) ? high | (low + 32) : c;
}

int ToUpperChar(int c) {
    const int low = c & 0xFF;
    const int high = c & ~0xFF;
    // Only the lower half needs a match here; an upper glyph falls through to the last line and
    // returns unchanged.
    for (const auto& pair : CASE_PAIRS)
        if (low == pair[1]) return high | pair[0];
    return IsTableLower(low) ? high | (low - 32) : c;
}

char* StrUpper(char* s) {
    for (char* p = s; *p != '\0'; p++)
        *p = static_cast<char>(ToUpperChar(static_cast<unsigned char>(*p)));
    return s;
}

char* StrLower(char* s) {
    for (char* p = s; *p != '\0'; p++)
        *p = static_cast<char>(ToLowerChar(static_cast<unsigned char>(*p)));
    return s;
}

// Bytes compare as unsigned, and a text that ends first sorts first: "AB" against "abc" gives 0 -
// 99 = -99. An n of 0 gives 0.
int StrNCmpNoCase(const char* a, const char* b, unsigned n) {
    for (unsigned i = 0; i < n; i++) {
        const int fa = FoldForCompare(static_cast<unsigned char>(a[i]));
        const int fb = FoldForCompare(static_cast<unsigned char>(b[i]));
        if (fa != fb) return fa - fb;
        if (fa == 0) return 0;
    }
    return 0;
}

int StrCmpNoCase(const char* a, const char* b) {
    return StrNCmpNoCase(a, b, UINT_MAX);
}

double StrToDouble(const char* s) {
    double value = 0.0;
    // Leading blanks are skipped and text behind the number is ignored: " 2.5cm" gives 2.5.
    if (s == nullptr || std::sscanf(s, "%lf", &value) != 1) return 0.0;
    return value;
}

int WriteFileText(plat::FileHandle h, const char* s) {
    const size_t length = std::strlen(s);
    size_t written = 0;
    if (!plat::WriteFile(h, s, length, written)) return -1;
    return static_cast<int>(written);
}

// A line ends at CR, LF or CR LF. A CR at the end of the read text may have its LF just behind it.
char* ReadFileLine(char* buf, int size, plat::FileHandle h) {
    if (size <= 0) return nullptr;
    // The start is kept because the read below takes a whole block, usually beyond the line; the
    // last seek returns to just behind the line end.
    const int64_t start = plat::SeekFile(h, 0, plat::ESeekOrigin::CURRENT);
    size_t read = 0;
    if (start < 0 || !plat::ReadFile(h, buf, static_cast<size_t>(size), read) || read == 0) return nullptr;

    size_t end = 0;
    while (end < read && buf[end] != '\r' && buf[end] != '\n')
        end++;
    // Without a line end the position stays behind the bytes read, so a longer line arrives in
    // pieces. With size 4, "abcd" CR LF gives "abcd", then an empty line.
    if (end == read) {
        buf[read] = '\0';
        return buf;
    }
    size_t consumed = end + 1;
    if (buf[end] == '\r') {
        char next = '\0';
        size_t peeked = 0;
        if (consumed < read)
            next = buf[consumed];
        else
            plat::ReadFile(h, &next, 1, peeked);
        if (next == '\n') consumed++;
    }
    buf[end] = '\0';
    plat::SeekFile(h, start + static_cast<int64_t>(consumed), plat::ESeekOrigin::BEGIN);
    return buf;
}

int FileAccess(const char* path, int mode) {
    if (!ZEPH_ASSERT(mode == 0 || mode == 2)) return -1;
    if (std::strlen(path) > MAX_PATH_CHARS) {
        ReportAssertion("strlen(path) <= MAX_PATH", __FILE__, __LINE__);
        return -1;
    }
    const uint32_t access = mode == 0 ? plat::FILE_ACCESS_READ : plat::FILE_ACCESS_WRITE;
    plat::FileHandle file =
        plat::OpenFile(path, access, plat::EFileCreation::OPEN_EXISTING, plat::FILE_SHARE_READ);
    // OPEN_EXISTING keeps this probe from creating the file it asks about.
    if (file == plat::INVALID_FILE) return -1;
    plat::CloseFile(file);
    return 0;
}

int RemoveFile(const char* path) {
    return plat::DeleteFile(path) ? 0 : -1;
}

void CopyBoundedText(char* into, const char* text, int max_length) {
    // Looks at no more than max_length bytes, so text may lack a NUL within them. max_length must
    // not be negative.
    const size_t length = strnlen(text, size_t(max_length));
    std::memcpy(into, text, length);
    into[length] = '\0';
}

// Values beyond the int range are held at its ends; not-a-number gives 0.
int RoundToInt(double x) {
    // Not-a-number fails both range tests below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(x)) return 0;
    // The cast truncates toward zero, so half is added away from zero first: -2.5 becomes -3.0,
    // then -3; 2.4 becomes 2.9, then 2.
    const double rounded = x < 0 ? x - 0.5 : x + 0.5;
    if (rounded >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (rounded <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(rounded);
}

// Device character case, case-insensitive text compare and small file helpers.
//
// The device character set is Windows-1252 in which a few codes stand for device glyphs, so case mapping and
// case-insensitive compares are the device's own rather than the C library's. The file helpers follow the
// device conventions: lines end at CR, LF or CR LF; paths are DOS-style names (platform/paths.h).
// Plain functions without state; any thread may call them.
#pragma once

#include <cstdint>

#include "platform/files.h"

// The space that keeps two words together: a line never breaks at it, and speech reads it as a space.
constexpr uint8_t NO_BREAK_SPACE = 160;
// The ellipsis character: the last character of a text cut to fit.
constexpr uint8_t ELLIPSIS_CHAR = 0x85;
// The digits of hexadecimal text, 0 to F.
inline constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

int ToLowerChar(int c);
int ToUpperChar(int c);
// In place; return s.
char* StrUpper(char* s);
char* StrLower(char* s);

// At most max_length bytes of text, ended with NUL: `into` holds max_length + 1 bytes.
void CopyBoundedText(char* into, const char* text, int max_length);

// Differences of the first unequal bytes after folding 65..90 and 192..220 to lower case; 0 when equal.
int StrCmpNoCase(const char* a, const char* b);
int StrNCmpNoCase(const char* a, const char* b, unsigned n);

// The leading number of s; 0.0 when none.
double StrToDouble(const char* s);

// Writes strlen(s) bytes; the count written, or -1.
int WriteFileText(plat::FileHandle h, const char* s);
// Reads one line of at most size bytes into buf (which holds size + 1) and leaves the file position after
// its end of line (CR, LF or CR LF). NULL when nothing was read.
char* ReadFileLine(char* buf, int size, plat::FileHandle h);

// mode 0 read, 2 write: 0 when the existing file opens with that access, else -1.
int FileAccess(const char* path, int mode);
// 0 when deleted, -1 otherwise.
int RemoveFile(const char* path);

// Halves round away from zero.
int RoundToInt(double x);

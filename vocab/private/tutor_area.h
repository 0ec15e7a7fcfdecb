// The byte layout of the icon tutor's area, shared by the tutor's own files: group links, word records,
// path steps, the check of file bytes and the staging of a rebuild.
#pragma once

#include <cstdint>

#include "vocab/tutor.h"

namespace it {

constexpr uint8_t LINK_MARK = 0x80;
constexpr int LINK_SIZE = int(sizeof(MainITLinkSTRUCT));
constexpr int RECORD_HEAD = 4;  // size word, reserved byte, rest-length byte

uint32_t LinkLength(const uint8_t* link);
void WriteLink(uint8_t* link, uint8_t first, uint32_t length);

inline int RecordSize(const uint8_t* r) {
    return (r[0] | r[1] << 8) & 0x7FFF;
}
inline bool bIsLastRecord(const uint8_t* r) {
    return (r[1] & 0x80) != 0;
}
inline int RestLength(const uint8_t* r) {
    return r[3] & 0x1F;
}
inline const uint8_t* RestPtr(const uint8_t* r) {
    return r + RECORD_HEAD;
}
inline const uint8_t* DataPtr(const uint8_t* r) {
    return r + RECORD_HEAD + RestLength(r);
}
inline int DataLength(const uint8_t* r) {
    return RecordSize(r) - RECORD_HEAD - RestLength(r);
}
void SetLastRecord(uint8_t* record, bool bLast);
// The order of the words of a group: the rests compared as unsigned bytes, a shorter rest first.
int CompareRest(const uint8_t* a, int aLen, const uint8_t* b, int bLen);
// Writes a whole record (the word's first character is its group's, not stored).
void WriteRecord(uint8_t* at, const uint8_t* word, int len, const uint8_t* data, int dlen, bool bLast);
// Replaces the area by size bytes of groups (without the end marker).
void SetAreaBytes(const uint8_t* bytes, int size);

// Checks bytes that should hold an area without its end marker: links and records inside the size, groups
// and words in order, last-record bits where they belong, and path lists of at most maxPaths well-formed
// paths. false with a short reason in *why.
bool ValidateAreaBytes(const uint8_t* bytes, int size, int maxPaths, const char** why);

}  // namespace it

// The check of icon tutor and search database file bytes before they enter the area.
#include "vocab/dbase.h"
#include "vocab/private/tutor_area.h"

namespace {

// The bytes after a step marker: never 0 (they would end the NUL-terminated copy) nor a separator.
bool bIsStepByte(uint8_t b) {
    return b != 0 && b != PATH_SEPARATOR;
}

// Walks the bytes once, by one plain key or one whole step at a time. An empty list passes, but a
// separator at the start, at the end or next to another one leaves an empty path and fails.
bool ValidatePathList(const uint8_t* data, int dlen, int maxPaths, const char** why) {
    int paths = 0;
    bool bPathEmpty = true;
    for (int i = 0; i < dlen;) {
        const uint8_t b = data[i];
        if (b == 0) return (*why = "a path holds a zero byte"), false;
        if (b == PATH_SEPARATOR) {
            if (bPathEmpty) return (*why = "a path is empty"), false;
            bPathEmpty = true;
            ++i;
            continue;
        }
        if (bPathEmpty && ++paths > maxPaths) return (*why = "a word has too many paths"), false;
        bPathEmpty = false;
        if (!bIsKeyStep(b)) {
            ++i;
            continue;
        }
        // Must come before the loop below, which reads KEY_STEP_BYTES - 1 bytes beyond the marker.
        if (i + KEY_STEP_BYTES > dlen) return (*why = "a path step is cut off"), false;
        for (int k = 1; k < KEY_STEP_BYTES; ++k)
            if (!bIsStepByte(data[i + k])) return (*why = "a path step is damaged"), false;
        i += KEY_STEP_BYTES;
    }
    if (dlen > 0 && bPathEmpty) return (*why = "a path is empty"), false;
    return true;
}

bool ValidateGroup(const uint8_t* group, int length, int maxPaths, const char** why) {
    const uint8_t* previous = nullptr;
    for (int pos = it::LINK_SIZE; pos < length;) {
        const uint8_t* r = group + pos;
        if (length - pos < it::RECORD_HEAD) return (*why = "a word record is cut off"), false;
        const int size = it::RecordSize(r);
        const int rest = it::RestLength(r);
        if (r[2] != 0 || (r[3] & 0xE0) != 0) return (*why = "a word record is damaged"), false;
        // The size must cover the head and the rest and stay inside the group. This bounds the
        // reads below and makes sure that pos moves on.
        if (size < it::RECORD_HEAD + rest || size > length - pos)
            return (*why = "a word record has a bad size"), false;
        if (size - it::RECORD_HEAD - rest > DB_MAX_MESSAGE) return (*why = "a path list is too long"), false;
        // The mark must be on the record that ends exactly at length, and on no earlier one.
        if (it::bIsLastRecord(r) != (pos + size == length))
            return (*why = "the last word of a group is not marked"), false;
        // Equal neighbours fail too, so a word can stand only once in a group.
        if (previous &&
            it::CompareRest(it::RestPtr(previous), it::RestLength(previous), it::RestPtr(r), rest) >= 0)
            return (*why = "the words are out of order"), false;
        if (!ValidatePathList(it::DataPtr(r), it::DataLength(r), maxPaths, why)) return false;
        previous = r;
        pos += size;
    }
    if (previous == nullptr) return (*why = "a group holds no words"), false;
    return true;
}

}  // namespace

namespace it {

// Follows the link lengths from group to group and leaves the records to ValidateGroup. On failure
// *why holds the reason; on success it is not set. An empty area passes.
bool ValidateAreaBytes(const uint8_t* bytes, int size, int maxPaths, const char** why) {
    // Starts below every byte value, so a first group with byte 0 is accepted.
    int previous_first = -1;
    for (int pos = 0; pos < size;) {
        const uint8_t* link = bytes + pos;
        if (size - pos < LINK_SIZE || link[0] != LINK_MARK) return (*why = "a group link is damaged"), false;
        if (link[1] <= previous_first) return (*why = "the groups are out of order"), false;
        const uint32_t length = LinkLength(link);
        // Compared unsigned, so a huge length cannot pass as a negative one. Once checked, it fits
        // the int casts below.
        if (length <= uint32_t(LINK_SIZE) || length > uint32_t(size - pos))
            return (*why = "a group has a bad length"), false;
        if (!ValidateGroup(link, int(length), maxPaths, why)) return false;
        previous_first = link[1];
        pos += int(length);
    }
    return true;
}

}  // namespace it

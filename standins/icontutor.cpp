// Stand-in until the icon tutor and its search index land.
#include "vocab/tutor.h"

#include "vocab/dbase.h"

// Counts tutor rebuilds, and keeps mask marks as database records. Setting, clearing and testing a
// mark build its key through MarkKey, so they agree on area and key.
int tutor_file_dirty = 0;
int tutor_rebuilds = 0;

void ClearItArea() {}

void RebuildIconTutor(ProgressPopup*) {
    ++tutor_rebuilds;
}

int SaveTutorFile(std::string*) {
    return 1;
}

int LoadTutorFile(int) {
    return 0;
}

namespace {

constexpr int PAGE_KIND = 144;
constexpr int ACTIVITY_KIND = 240;
constexpr char MARK_BYTE = char(198);

// The mark's area, 0 for an unknown kind; its key into key.
int MarkKey(int number, int kind, char (&key)[3]) {
    // Six bits go into each byte, low bits first: 200 gives 8 and 3. Bits above the twelfth are
    // dropped, so 4096 shares its key with 0.
    key[0] = char(number & 0x3F);
    key[1] = char((number >> 6) & 0x3F);
    key[2] = MARK_BYTE;
    return kind == PAGE_KIND ? PAGE_AREA : kind == ACTIVITY_KIND ? ACT_AREA : 0;
}

}  // namespace

int IsMaskMarkSet(int number, int kind) {
    char key[3];
    const int area = MarkKey(number, kind, key);
    // Area 0 ends the test before the lookup, so an unknown kind reads as unmarked.
    return area && (FindDbSequence(area, key, 3) & 2) ? 1 : 0;
}

int SetMaskMark(int number, int kind) {
    char key[3];
    const int area = MarkKey(number, kind, key);
    if (!area) return DB_BAD_KEY;
    return StoreDbRecord(area, key, 3, "\x01", 1, nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0);
}

int ClearMaskMark(int number, int kind) {
    char key[3];
    const int area = MarkKey(number, kind, key);
    return area ? DeleteDbRecord(area, key, 3) : DB_BAD_KEY;
}

// Stand-in until the icon tutor and its search index land.
#include "standins/icontutor.h"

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

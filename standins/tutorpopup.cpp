// Stand-in until the icon-tutor popup lands.
#include "runtime/tutorpopup.h"

int ShowTutorPopup(const char*) {
    return 0;
}
void CloseTutorPopup() {}

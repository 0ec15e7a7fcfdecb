// What the start tells about saving before the user changes anything: a last run that did not close (and
// what it could not keep), a disk too full for a save of the user area, and a close whose save failed (a
// session end or log-out, where no box could be shown).
#pragma once

#include <string>

// The file at the data folder's root that a close whose save failed leaves behind: what was not saved.
inline constexpr const char* UNSAVED_CLOSE_FILE = "UNSAVED.TXT";

// Leaves the reason a close could not save for the next start to tell.
void NoteUnsavedClose(const std::string& reason);
// Once the user area is loaded: tells, once, that the last run did not close and what it could not keep
// (then starts this run's note, runtime/changesave.h), what the last close could not save, and when the
// data folder's disk has less room than a save of the user area needs.
void TellSavingFindings();

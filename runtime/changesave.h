// Saving as the user goes: a change the user made reaches the disk a few seconds later, not only at the
// close, so that a kill, a crash or a power cut loses at most those seconds. The vocabulary of the user area
// is saved as one save set (without rebuilding the icon tutor), the open notebook's text and the data log
// each on their own; the close still saves everything.
//
// The device loop calls SaveChangesWhenDue while it waits between two keys (never inside a menu, whose work
// may be half done): once SAVE_DELAY_UNITS have passed since a change was first seen unsaved, it saves. A
// failed save (a full or read-only disk) is told once; then saving waits for the close.
//
// The run note (RUN_NOTE_FILE, at the data folder's root) is there while the program runs and names what is
// changed and not yet on disk; the orderly end removes it. A start that finds it knows the last run did not
// end properly, and what that run could not keep (ReadRunNote, told by app/savecheck).
//
//     StartRunNote();                 // start-up, once the user area is loaded
//     SaveChangesWhenDue();           // between two keys
//     EndRunNote();                   // the close, after its saves
//
// Main thread only.
#pragma once

#include <string>
#include <vector>

inline constexpr const char* RUN_NOTE_FILE = "RUNNING.TXT";
// Timer units (10 ms) from the first unsaved change to its save.
constexpr int SAVE_DELAY_UNITS = 300;

// Writes a run note that names nothing unsaved and forgets any change seen before.
void StartRunNote();
// Saves the changes that waited SAVE_DELAY_UNITS, keeping the run note current.
void SaveChangesWhenDue();
// Removes the run note (the orderly end).
void EndRunNote();
// What a run note left by an earlier run names as not kept, in words for the user ("" for a run note that
// names nothing); false when there is no run note.
bool ReadRunNote(std::vector<std::string>* unsaved);

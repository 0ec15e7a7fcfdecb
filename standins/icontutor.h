// Stand-in until the icon tutor and its search index land.
//
// What saving and erasing the vocabulary reach of the tutor: its area, its rebuild and its file
// "TUTOR.X". Nothing is built or written; the rebuilds are counted (read by tests).
#pragma once

#include <string>

class ProgressPopup;

// The tutor file has changes that "TUTOR.X" does not have yet.
extern int tutor_file_dirty;
// How often RebuildIconTutor ran.
extern int tutor_rebuilds;

// Empties the tutor's area.
void ClearItArea();
// Rebuilds the tutor from the vocabulary, stepping the progress pop-up when one is given.
void RebuildIconTutor(ProgressPopup* progress);
// Writes "TUTOR.X" of the current user area. 1 saved; 0 failed (reason in *message).
int SaveTutorFile(std::string* message);
// Reads "TUTOR.X" of a user area into the tutor's area; 0 when missing.
int LoadTutorFile(int userArea);

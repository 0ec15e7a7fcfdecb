// Stand-in until the icon tutor and its search index land.
//
// What saving and erasing the vocabulary reach of the tutor: its area, its rebuild and its file
// "TUTOR.X". Nothing is built or written; the rebuilds are counted (read by tests). Its mark records,
// which keep a page or an activity out of the tutor walk and out of vocabulary masking, are kept in the
// database as the tutor will keep them.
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

// kind: 144 page (area 6), 240 activity (area 7); the record {number & 0x3F, number >> 6, 198}.
// 1 when the mark is set (0 for other kinds).
int IsMaskMarkSet(int number, int kind);
// Stores the mark (message one byte 1); the database result.
int SetMaskMark(int number, int kind);
// Deletes the mark; the database result.
int ClearMaskMark(int number, int kind);

// Stand-in until the icon tutor lands: only its mark records, which keep a page or an activity out of the
// tutor walk and out of vocabulary masking.
#pragma once

// kind: 144 page (area 6), 240 activity (area 7); the record {number & 0x3F, number >> 6, 198}.
// 1 when the mark is set (0 for other kinds).
int IsMaskMarkSet(int number, int kind);
// Stores the mark (message one byte 1); the database result.
int SetMaskMark(int number, int kind);
// Deletes the mark; the database result.
int ClearMaskMark(int number, int kind);

// Icon rows and the icon-tutor pop-up. After a word is chosen from the prediction bar or typed, the pop-up
// shows in the status strip how that word is said with icons: one path of the icon tutor (vocab/tutor.h)
// at a time as a row of small key faces (picture and label), the next one after the tutor delay, as many
// as the tutor count setting asks for.
//
//     if (ShowTutorPopup("apple")) ...   // 1 when the tutor knows the word; the first row is drawn at once
//     WaitForKey(...);                   // the popup timer draws the next rows meanwhile
//     CloseTutorPopup();                 // the strip as it was
//
// The same rows draw the paths of the ICON-TUTOR search screen. The pop-up's state is guarded by timer_cs
// (its later rows are drawn by the timer callback); the other functions run on the main thread.
#pragma once

constexpr int SMALL_FACE_WIDTH = 52;  // a small key face, pixels
constexpr int SMALL_FACE_HEIGHT = 43;
constexpr int SMALL_FACE_STEP = 53;  // from one face to the next
constexpr int MAX_ROW_FACES = 5;     // faces of one pop-up row

// DrawIconRow kinds.
constexpr int ROW_CORE_ICONS = 1;    // icons of a core sequence, each byte icon code + 1
constexpr int ROW_TOOL_KEY = 5;      // one byte 208 + tool key of the activity row
constexpr int ROW_PAGE_KEY = 6;      // a page step of 4 bytes
constexpr int ROW_ACTIVITY_KEY = 7;  // an activity step of 4 bytes

// What AppendIconLabel gives the mark of a sequence that matches nothing (NO_MATCH_MARK).
inline constexpr char NO_MATCH_LABEL[] = "NO MATCH";
// Appends to buf (of size bytes, pos inside it) the name of core icon icon (at most 8 characters: the label
// of its key in the key table, else the key's picture name; NO_MATCH_LABEL for the no-match mark) and a
// blank; the new end.
char* AppendIconLabel(char* pos, const char* buf, int size, int icon);
// One key face at (x, y): the picture iconName with the label in its lower part; "TEXTICON" (or no
// picture) is a box of colour (white for 0) holding the label. colour is a COLORREF.
void DrawSmallKeyFace(const char* iconName, const char* label, int x, int y, int colour);
// Draws the faces of one step of a path (codes as the path holds them) from (x, y) at SMALL_FACE_STEP
// pixels, at most remaining faces. Returns the number of faces drawn.
int DrawIconRow(int kind, const unsigned char* codes, int count, int remaining, int x, int y);
// Draws one path (up to PATH_SEPARATOR or the end) from (x, y), at most maxFaces faces; the faces drawn.
int DrawTutorPath(const unsigned char* path, int maxFaces, int x, int y);

// Shows the paths of a word (only while status.IconTutor is on); 1 when the pop-up opened, 0 when the word
// has no letter or digit, is longer than 32 characters or is not in the tutor.
int ShowTutorPopup(const char* word);
// The popup timer's step: the next path, or the pop-up closes when the paths or the count are used up.
void StepTutorPopup();
// Puts the strip back and stops the pop-up (nothing when none is open).
void CloseTutorPopup();

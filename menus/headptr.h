// Stand-in until the head pointers and dwell selection land.
//
// The pointer path of the head pointer: the window procedure feeds it mouse positions while the head
// pointer is the pointer input.
#pragma once

// 1 while the head pointer is the pointer input.
extern int head_pointer_active;

// Creates the dwell timer and resets the dwell state (device start-up).
void InitHeadPointerDwell();
// Clears the pointer samples and the smoothing state.
void ClearPointerSamples();
// Feeds one pointer position (1-based) into the smoothing and dwell path.
void FeedPointerPosition(int x, int y);

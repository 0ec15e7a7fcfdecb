// The scan frame drawn over the screen: the thick orange frame that switch scanning and the pointer put
// around a block of keys, a key, the prediction bar or the text strip. Scanning (access/scan) works out
// where it goes and hands the rectangle here; a redraw of a page, a menu, a message box, the busy pop-up
// or the prediction bar takes the frame off the screen while it draws and puts it back afterwards.
//
//     PlaceScanFrame(x, y, width, height);   // the frame moves there (a width of 0: no frame)
//     SaveScanHighlight();                   // around every redraw (nestable) ...
//     RestoreScanHighlight();                // ... the last restore draws the frame again
//
// The frame keeps the four strips of screen its bars cover and puts them back when it moves. Its state is
// guarded by timer_cs: the scan timers move the frame from the timer thread. Lock order: timer_cs before
// the screen lock.
#pragma once

// The width of the frame's bars, which a frame around faces leaves room for.
constexpr int SCAN_FRAME_BAR_PX = 8;

// Moves the frame to (x, y, width, height); a width or height of 0 takes it away. While the frame is
// saved, the rectangle is kept for the last restore instead.
void PlaceScanFrame(int x, int y, int width, int height);
// Nestable: the first save takes the frame off the screen, the last restore draws it again.
void SaveScanHighlight();
void RestoreScanHighlight();
// The drawn (or saved) frame as x, y, width, height; all 0 when none.
void GetScanHighlightRect(int* x, int* y, int* width, int* height);
// Start-up: no frame drawn and none saved.
void ResetScanFrame();

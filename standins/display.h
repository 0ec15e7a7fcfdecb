// Stand-in until the emulated screen's drawing primitives land.
//
// Keeps the last texts drawn into boxes so tests can read back what the device showed.
#pragma once

#include <cstdint>
#include <string>

// Fills the inclusive rectangle (x1, y1)-(x2, y2).
void FillScreenRect(int x1, int y1, int x2, int y2, uint32_t colour, void* hdc = nullptr);
// Draws text in the rectangle (left, top)-(right, bottom) with one of the fixed fonts 1..14, centred.
void DrawTextInRect(const char* text, int left, int top, int right, int bottom, int font,
                    void* hdc = nullptr);

// Draws text in the device's bitmap font of size 0..2 at (x, y).
void DrawDeviceText(int x, int y, uint32_t fgColour, uint32_t bgColour, int size, const char* text,
                    void* hdc = nullptr);

// A copy of a screen area.
class CSavedBitmap {
public:
    void Capture(int x, int y, int width, int height, void* hdc = nullptr);
    int Restore(int x, int y, void* hdc = nullptr);

private:
    bool m_held = false;
};

// The last text drawn by DrawTextInRect ("" after a restore of a saved area).
extern std::string last_drawn_text;

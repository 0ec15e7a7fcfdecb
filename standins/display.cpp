// Stand-in until the emulated screen's drawing primitives land.
#include "standins/display.h"

// Paints nothing: both text functions overwrite last_drawn_text, and a successful Restore empties
// it.
std::string last_drawn_text;

void FillScreenRect(int, int, int, int, uint32_t, void*) {}

void DrawTextInRect(const char* text, int, int, int, int, int, void*) {
    last_drawn_text = text;
}

void DrawDeviceText(int, int, uint32_t, uint32_t, int, const char* text, void*) {
    last_drawn_text = text;
}

void CSavedBitmap::Capture(int, int, int, int, void*) {
    m_held = true;
}

int CSavedBitmap::Restore(int, int, void*) {
    // Fails until Capture has run. m_held stays set afterwards, so one capture serves repeated
    // restores.
    if (!m_held) return 0;
    last_drawn_text.clear();
    return 1;
}

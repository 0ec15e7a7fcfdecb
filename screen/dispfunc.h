// Device functions that act directly on the display: the speaker and earphone volume steps, the status
// panel, the on-screen spelling keyboard (normal and extended characters), and the locked-functions
// texts read from the default vocabulary folder.
//
//     SpeakerVolumeUp(1);              // status.Volume + 1 (at most 20), the bar redrawn
//     SwitchSpellingKeyboard();        // normal <-> extended characters, redrawn
//     tools_texts.Load();              // at start-up: Voc\Default\Tools.def and Tools.txt
//     if (bIsFunctionLocked(code)) ... // the code is listed in Tools.def
//
// Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Volume function codes; bExecute 0 changes nothing.
int SpeakerVolumeUp(int bExecute);
int SpeakerVolumeDown(int bExecute);
int EarVolumeUp(int bExecute);
int EarVolumeDown(int bExecute);

// The status panel of the message window: its picture, labels and indicators.
void DrawStatusPanel();

// One key of an on-screen keyboard: its cell, its character (FUNC_MARK: a function key whose code is
// `code`), and a second character shown small in its corner (0 none).
struct SKeyboardKey {
    uint16_t x;
    uint16_t y;
    uint8_t character;
    uint8_t second;
    uint8_t code;
};
constexpr int NORMAL_KEYBOARD_KEYS = 72;
constexpr int EXTENDED_KEYBOARD_KEYS = 59;
// The keyboard shown (the normal one after start-up) and its key count.
extern const SKeyboardKey* keyboard_keys;
extern int keyboard_key_count;
// 1 while the extended-characters keyboard is the current one.
int bExtendedKeyboardShown();
// Ext.-Chars / QWERTY: switches between the two keyboards and draws the new one.
int SwitchSpellingKeyboard();
void DrawSpellingKeyboard();
// Back to the normal keyboard (start-up).
void ResetSpellingKeyboard();

// The locked-functions texts: the bytes of Tools.def are the locked function codes; Tools.txt the
// message shown when one is used (trailing line ends cut). Both are empty when Tools.def is missing.
class CToolsTexts {
public:
    void Load();
    // The locked codes; nullptr when no Tools.def was read.
    const char* GetToolCodes() const { return m_codes ? m_codes->c_str() : nullptr; }
    // The message; nullptr when there is none.
    const char* GetToolsMessage() const { return m_message ? m_message->c_str() : nullptr; }

private:
    std::optional<std::string> m_codes;
    std::optional<std::string> m_message;
};
extern CToolsTexts tools_texts;

// 1 when Tools.def lists the code.
int bIsFunctionLocked(int code);

// Registers the handlers of the volume steps and of the two spelling keyboards.
void RegisterDisplayFunctions();

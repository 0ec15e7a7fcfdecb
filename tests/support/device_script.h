// Scripted runs of the device: start it as the program does (window, start-up, device loop) in the test's
// data folder, feed it clicks, PC keys, typed text and menu commands, run the device loop until all input
// is used up, and read back what came out: the text played through the output dispatcher, the function
// codes executed, the menu commands handed to the PC tools, the beeps and the text sent to speech.
//
//     testsupport::CDeviceScript device;             // started; fails the test when it cannot start
//     device.TypeText("hello");
//     device.RunUntilIdle();
//     EXPECT_EQ(device.GetPlayedText(), "hello");
//     EXPECT_EQ(device.Exit(), 0);                    // Exit from the menu bar; the exit code
//
// The timer thread is not started: touches are timed with Tick(), which runs one timer tick (50 ms).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gdi.h"
#include "tests/support/speech_tap.h"

namespace testsupport {

class CDeviceScript {
public:
    // Copies the built-in content, creates the window and runs the device's start-up.
    CDeviceScript();
    // Shuts the device down (without saving) when the test did not.
    ~CDeviceScript();
    CDeviceScript(const CDeviceScript&) = delete;
    CDeviceScript& operator=(const CDeviceScript&) = delete;

    // Input through the main window, as the user gives it (see platform/window_input.h).
    bool PressKey(std::string_view key_name);
    bool TypeText(std::string_view utf8);
    // Press, one timer tick, release, one timer tick: a touch that outlasts the default acceptance delay.
    bool Click(int x, int y);
    // A step that clicks the middle of a grid location's cell in a key layout (a status.Locations value).
    std::function<void()> TouchKeyStep(int location, int layout);
    // A step that selects a grid location of a key layout by switch scanning, as a one-switch auto-scan user
    // does with the PC key '1' as the switch (the test chooses the method: rows, then keys): a press starts
    // the scan, a press takes the row once the frame lies on the location's row of that layout, and a press
    // takes the key once the frame lies on its cell. A frame that never gets there fails the test.
    std::function<void()> ScanKeyStep(int location, int layout);
    // The same for a thing of the screen that is not a grid key (a status key, a row of a list): a press
    // starts the scan, a press takes the group once the frame lies around all of `group`, and a press takes
    // the thing once the frame lies around its `face` alone. Both are asked afresh at every tick.
    std::function<void()> ScanFaceStep(std::function<plat::RECT()> group, std::function<plat::RECT()> face);
    // Posts a menu command as the menu bar does (false when the item is grayed or unknown).
    bool ChooseMenu(int command_id);
    // Runs one timer tick (50 ms of timer time).
    void Tick();
    // Runs action from the message pump at the device's next wait for input, for input into a modal screen
    // (a device menu, a message box) that is not up yet: a click is hit-tested against the screen shown
    // then. Input for a screen opened by a menu handler is given from inside that handler.
    void WhenWaiting(std::function<void()> action);
    // Input for a sequence of modal screens: each time the device waits with no input left, the next step
    // runs (it gives input, e.g. PushKeyEvent or TypeOne); once the steps are used up waits end as usual.
    void AtIdleWaits(std::vector<std::function<void()>> steps);
    // Steps that type text one character a wait (each character a step), e.g. into the text-entry prompt.
    static std::vector<std::function<void()>> TypingSteps(std::string_view text);
    // A step that pushes a key event as the PC does (a key number or a menu item), and one that presses a
    // PC key by name (e.g. "Escape").
    static std::function<void()> PushStep(int key);
    static std::function<void()> PressStep(const char* key_name);
    // The steps left unused.
    size_t IdleStepsLeft() const;

    // Runs device cycles until no input is left; returns the number of keys played.
    int RunUntilIdle();
    // Chooses Exit, runs the device until it stops and finishes the shutdown; WinMain's exit code.
    int Exit();
    bool bHasQuit() const;

    // The text of the message window, the function codes dispatched, the menu commands handed to the document
    // window.
    std::string GetPlayedText() const;
    std::vector<int> GetExecutedFunctions() const;
    std::vector<int> GetDocumentCommands() const;
    // Error beeps (and other message beeps) asked for.
    int CountBeeps() const;
    // Empties the logs and the message window.
    void ClearLogs();

    // What the device said: speech runs on a tap in place of the engine.
    CSpeechTap& Speech() { return m_speech; }

private:
    CSpeechTap m_speech{false};
    bool m_finished = false;
};

// One-switch auto scan for CDeviceScript::ScanKeyStep (rows, then keys; a step every half second, no extra
// hit, no prompts, no auto restart) for as long as it lives; then the default settings and their technique.
class CSwitchUser {
public:
    CSwitchUser();
    ~CSwitchUser();
    CSwitchUser(const CSwitchUser&) = delete;
    CSwitchUser& operator=(const CSwitchUser&) = delete;
};

// Stores text as the key record of a location on a page (by default the page the key is taken from now),
// as the page editor would; an empty text removes the record.
void SetPageKeyText(int location, const std::string& text, int page = -1);
// The page keys the tests give a message to play and a function to run.
constexpr int TEXT_KEY = 0x00;
constexpr int FUNCTION_KEY = 0x01;

// Script steps by short names: Push(key number or menu item), Press(PC key name).
inline constexpr auto Push = &CDeviceScript::PushStep;
inline constexpr auto Press = &CDeviceScript::PressStep;

// The message stored under a key of an area, "<none>" when there is none.
std::string StoredMessage(int area, const std::string& key);

// The black pixels of the page-name area (left of the status panel): 0 when it shows no page name.
int CountPageNameInk();

}  // namespace testsupport

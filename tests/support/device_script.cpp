// Scripted runs of the device.
#include "tests/support/device_script.h"

#include "screen/page.h"
#include "vocab/dbase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>

#include "access/scan.h"
#include "app/hid.h"
#include "app/main.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/io.h"
#include "base/timers.h"
#include "pctools/ATtools.h"
#include "platform/beep.h"
#include "platform/menubar.h"
#include "platform/msgpump.h"
#include "platform/window_input.h"
#include "platform/window_msg.h"
#include "runtime/deviceloop.h"
#include "runtime/function.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/keygrid.h"
#include "screen/scanframe.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"

namespace testsupport {
namespace {

// Runs the device inside the test process and feeds it keys, clicks, switch presses and window
// messages. Two queues hold the script: waiting_actions gives up one entry for each posted action
// message, idle_steps one for each call of the idle input hook. Both queues and the function log
// are shared by the whole process, and constructing or destroying a CDeviceScript clears the
// queues, so only one may be alive at a time. The scanning steps tick the device themselves and
// watch the scan frame to decide when to press the switch.
std::vector<int> executed_functions;
std::deque<std::function<void()>> waiting_actions;
std::deque<std::function<void()>> idle_steps;

bool RunIdleStep() {
    if (idle_steps.empty()) return false;
    const std::function<void()> step = std::move(idle_steps.front());
    // Removed before it runs, so that a step which brings the device to another wait finds the
    // next step at the front, not itself.
    idle_steps.pop_front();
    step();
    return true;
}

void RecordFunction(int code) {
    executed_functions.push_back(code);
}

unsigned GetActionMessage() {
    static const unsigned message = plat::RegisterWindowMessage("zeph-test-script-action");
    return message;
}

// The device's window procedure, which also runs the script's actions.
intptr_t ScriptWndProc(unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (message != GetActionMessage()) return MainWndProc(message, wParam, lParam);
    // A message can find its action gone, since the constructor and destructor empty the queue; it
    // is then swallowed here and does not reach MainWndProc.
    if (waiting_actions.empty()) return 0;
    const std::function<void()> action = std::move(waiting_actions.front());
    waiting_actions.pop_front();
    action();
    return 0;
}

}  // namespace

CDeviceScript::CDeviceScript() {
    CopyBuiltInContent();
    InitBufferPools();
    plat::ResetMessagePump();
    ResetTimers();
    ResetDeviceLoopState();
    // Also installs the function observer, without which GetExecutedFunctions would have nothing
    // to report. The workspace may still be null at this point, and ClearLogs allows for that.
    ClearLogs();
    SetReturnWhenIdle(true);
    waiting_actions.clear();
    idle_steps.clear();
    if (!InitInstance(1)) {
        ADD_FAILURE() << "the device window could not be created";
        // Makes the destructor skip the shutdown calls for a device that never started.
        m_finished = true;
        return;
    }
    StartDeviceLoop();
}

CDeviceScript::~CDeviceScript() {
    // After a successful Exit the shutdown has already been done and must not run twice; a test
    // that ends early gets it here.
    if (!m_finished) {
        ShutDownDevice(0, 0, 0, 0, 0);
        FinalShutdown();
    }
    SetReturnWhenIdle(false);
    SetIdleInputHook(nullptr);
    waiting_actions.clear();
    idle_steps.clear();
    plat::ResetMessagePump();
    ResetTimers();
    ResetDeviceLoopState();
}

bool CDeviceScript::PressKey(std::string_view key_name) {
    return plat::PressKey(key_name);
}

bool CDeviceScript::TypeText(std::string_view utf8) {
    // Each character goes to the loop before the next is typed, as a person types.
    for (size_t start = 0; start < utf8.size();) {
        size_t end = start + 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character. For "é" (C3 A9) end moves from 1
        // to 2, so both bytes are typed together.
        while (end < utf8.size() && (uint8_t(utf8[end]) & 0xC0) == 0x80)
            ++end;
        if (!plat::TypeText(utf8.substr(start, end - start))) return false;
        RunUntilIdle();
        start = end;
    }
    return true;
}

bool CDeviceScript::Click(int x, int y) {
    if (!plat::InjectMouseButton(x + 0.5, y + 0.5, false, true)) return false;
    // Gives the device one timer tick with the button down before the release is injected.
    Tick();
    if (!plat::InjectMouseButton(x + 0.5, y + 0.5, false, false)) return false;
    Tick();
    return true;
}

std::function<void()> CDeviceScript::TouchKeyStep(int location, int layout) {
    // The cell is looked up when the step runs, not when it is made. The step keeps this pointer,
    // so the script object must outlive it.
    return [this, location, layout] {
        int x = 0, y = 0;
        GetCellPosition(location, layout, &x, &y);
        const SKeyGeometry& cell = screen_layout[layout];
        Click(x + cell.key_width / 2, y + cell.key_height / 2);
    };
}

namespace {

// One timer tick and the idle cycles that hand switch events to the scan technique.
void TickAndDispatch(CDeviceScript& device) {
    device.Tick();
    for (int cycle = 0; cycle < 3; ++cycle)
        RunIdleTasks(0);
}

// A press and release of the switch of the PC key '1', each held for one tick (the poll and settle time).
void PressSwitch(CDeviceScript& device) {
    for (const unsigned message : {plat::WM_KEYDOWN, plat::WM_KEYUP}) {
        plat::SendWindowMessage(message, '1', 0);
        // Runs once for the press and once for the release, so the device gets a tick in each
        // state instead of both changes at once.
        TickAndDispatch(device);
    }
}

// The scan frame lies on the cell of location in layout (bRow: on the whole row of location), as the frame
// of that layout's geometry is drawn (a few pixels inside the cells).
bool bFramedOn(int location, int layout, bool bRow) {
    int x = 0, y = 0, w = 0, h = 0;
    GetScanHighlightRect(&x, &y, &w, &h);
    const SKeyGeometry& cell = screen_layout[layout];
    int rows = 0, columns = 0;
    GetKeyGrid(layout, &rows, &columns);
    // The low four bits of a location are its column and the bits above them its row: 0x23 is row
    // 2, column 3. A row frame starts at column 0.
    const int column = bRow ? 0 : location & 15;
    const auto near = [](int a, int b) { return std::abs(a - b) <= 3; };
    // A width of 0 means that no frame is shown. For row 2 with cells 80 high the expected top is
    // 2 * 80 + 141 = 301, and 298 to 304 pass.
    return w > 0 && near(x, column * cell.key_width + 1) &&
           near(y, (location >> 4) * cell.key_height + 141) &&
           near(w, (bRow ? columns : 1) * cell.key_width) && near(h, cell.key_height);
}

// The scan frame lies around the rectangle (bAlone: and is less than twice its size either way).
bool bFramedAround(const plat::RECT& face, bool bAlone) {
    int x = 0, y = 0, w = 0, h = 0;
    GetScanHighlightRect(&x, &y, &w, &h);
    const int width = int(face.right - face.left), height = int(face.bottom - face.top);
    const bool around =
        w > 0 && x <= face.left && y <= face.top && x + w >= face.right && y + h >= face.bottom;
    // For a face 40 wide and 30 high, a frame of 120 by 30 around its group fails when bAlone is
    // set, because 120 is not below 80.
    return around && (!bAlone || (w < 2 * width && h < 2 * height));
}

// Ticks until the frame lies around the rectangle; false (and a failure) when it never does.
bool bTickUntilFramed(CDeviceScript& device, const std::function<plat::RECT()>& face, bool bAlone) {
    constexpr int MOST_TICKS = 400;
    // Checks before ticking, so a frame already in place costs no tick. The rectangle is asked for
    // anew each time, so it may move while the scan runs.
    for (int ticks = 0; !bFramedAround(face(), bAlone); ++ticks) {
        if (ticks == MOST_TICKS) {
            const plat::RECT r = face();
            ADD_FAILURE() << "the scan frame never closed around (" << r.left << "," << r.top << ")-("
                          << r.right << "," << r.bottom << ")" << (bAlone ? " alone" : "");
            return false;
        }
        TickAndDispatch(device);
    }
    return true;
}

}  // namespace

std::function<void()> CDeviceScript::ScanFaceStep(std::function<plat::RECT()> group,
                                                  std::function<plat::RECT()> face) {
    return [this, group, face] {
        PressSwitch(*this);  // starts the scan
        // The group only has to lie inside the frame, while the face below must be framed alone.
        // Giving up returns before the next press, so nothing further is selected.
        if (!bTickUntilFramed(*this, group, false)) return;
        PressSwitch(*this);
        if (!bTickUntilFramed(*this, face, true)) return;
        PressSwitch(*this);
        // Ends as soon as a key is queued. If none comes within 20 ticks the step ends without a
        // failure, and the test has to notice the missing key itself.
        for (int tick = 0; tick < 20 && GetQueuedKeyCount() == 0; ++tick)  // the acceptance time
            TickAndDispatch(*this);
    };
}

std::function<void()> CDeviceScript::ScanKeyStep(int location, int layout) {
    return [this, location, layout] {
        constexpr int MOST_TICKS = 400;
        PressSwitch(*this);  // starts the scan
        for (const bool bRow : {true, false}) {
            int ticks = 0;
            // A frame reached after exactly 400 ticks leaves ticks at 400 and passes. On a timeout
            // the last comparison still increments it to 401, which the check below takes as the
            // failure.
            while (!bFramedOn(location, layout, bRow) && ticks++ < MOST_TICKS)
                TickAndDispatch(*this);
            if (ticks > MOST_TICKS) {
                ADD_FAILURE() << "the scan frame never reached " << (bRow ? "the row of " : "")
                              << "location 0x" << std::hex << location << " of layout " << std::dec << layout;
                return;
            }
            PressSwitch(*this);
        }
        for (int tick = 0; tick < 20 && GetQueuedKeyCount() == 0; ++tick)  // the acceptance time
            TickAndDispatch(*this);
    };
}

CSwitchUser::CSwitchUser() {
    status.SelTech.SetClamped(1);
    status.ScanType.SetClamped(0);
    status.ScanDirection.SetClamped(0);
    status.QuarterRC.SetClamped(0);
    status.ScanMode1.SetClamped(1);
    status.ScanSpeed.SetClamped(5);  // 50 units: ten ticks a step
    status.AccTime.SetClamped(0);
    status.ReleaseTime.SetClamped(0);
    status.ActivationDelay.SetClamped(0);
    status.AudPrompts.SetClamped(0);
    status.AutoRestart.SetClamped(0);
    ChooseScanMethod(0);
}

CSwitchUser::~CSwitchUser() {
    // The constructor saved no earlier values, so settings a test made before creating the
    // CSwitchUser are not brought back.
    status.SetDefaults();
    ChooseScanMethod(0);
}

bool CDeviceScript::ChooseMenu(int command_id) {
    return plat::ChooseMenuItem(command_id);
}

void CDeviceScript::Tick() {
    TimerTick();
}

void CDeviceScript::AtIdleWaits(std::vector<std::function<void()>> steps) {
    // Appends, so steps left over from an earlier call run before these.
    for (auto& step : steps)
        idle_steps.push_back(std::move(step));
    SetIdleInputHook(RunIdleStep);
}

std::function<void()> CDeviceScript::PushStep(int key) {
    return [key] { PushKeyEvent(key, 1); };
}

std::function<void()> CDeviceScript::PressStep(const char* key_name) {
    // Captures the pointer and not the text, so key_name must stay valid until the step runs, as a
    // string literal does.
    return [key_name] { plat::PressKey(key_name); };
}

std::vector<std::function<void()>> CDeviceScript::TypingSteps(std::string_view text) {
    std::vector<std::function<void()>> steps;
    for (size_t start = 0; start < text.size();) {
        size_t end = start + 1;
        while (end < text.size() && (uint8_t(text[end]) & 0xC0) == 0x80)
            ++end;
        steps.emplace_back(
            [character = std::string(text.substr(start, end - start))] { plat::TypeText(character); });
        start = end;
    }
    return steps;
}

size_t CDeviceScript::IdleStepsLeft() const {
    return idle_steps.size();
}

void CDeviceScript::WhenWaiting(std::function<void()> action) {
    plat::SetWindowProc(ScriptWndProc);
    // Queued before its message is posted, one message for each action, so actions run in the
    // order they were given.
    waiting_actions.push_back(std::move(action));
    plat::PostWindowMessage(GetActionMessage());
}

int CDeviceScript::RunUntilIdle() {
    int keys = 0;
    // Counts the cycles that report work done, and stops at once when the device is quitting.
    while (!bIsDeviceQuitting() && RunDeviceCycle())
        ++keys;
    return keys;
}

int CDeviceScript::Exit() {
    if (m_finished) return -1;
    if (!ChooseMenu(40001)) return -1;
    RunUntilIdle();
    // On this failure m_finished stays false, so the destructor still shuts the device down.
    if (!bHasQuit()) return -1;
    FinalShutdown();
    m_finished = true;
    return 0;
}

bool CDeviceScript::bHasQuit() const {
    return device_quit != 0;
}

std::string CDeviceScript::GetPlayedText() const {
    // Built with an explicit length, so a NUL inside the text does not cut it short.
    return workspace ? std::string(workspace->GetText(), size_t(workspace->iTextLen())) : std::string();
}

std::vector<int> CDeviceScript::GetExecutedFunctions() const {
    return executed_functions;
}

std::vector<int> CDeviceScript::GetDocumentCommands() const {
    return GetDocumentCommandLog();
}

int CDeviceScript::CountBeeps() const {
    int beeps = 0;
    for (const plat::SSoundRecord& sound : plat::GetSoundLog())
        beeps += sound.is_beep ? 1 : 0;
    return beeps;
}

void CDeviceScript::ClearLogs() {
    SetFunctionObserver(RecordFunction);
    if (workspace) {
        workspace->ClearText();
        workspace->ClearUndoBuffers();
    }
    executed_functions.clear();
    ClearDocumentCommandLog();
    plat::ClearSoundLog();
}

void SetPageKeyText(int location, const std::string& text, int page) {
    // A negative page stands for the page that GetKeyPage gives for this location.
    if (page < 0) page = GetKeyPage(location);
    WritePageKey(page, location, text.data(), int(text.size()), "", "", 0, DB_NO_COLOR, 0, 0);
}

std::string StoredMessage(int area, const std::string& key) {
    char* message = nullptr;
    const int length = FetchDbRecord(area, key.data(), int(key.size()), &message, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr);
    std::string text = length >= 0 && message ? std::string(message, size_t(length)) : "<none>";
    if (message) FreeBuffer(&message);
    return text;
}

int CountPageNameInk() {
    // Counts pure black pixels only, with both bounds included: 381 columns by 62 rows, so at most
    // 23622.
    int ink = 0;
    for (int y = 73; y <= 134; ++y)
        for (int x = 4; x <= 384; ++x)
            ink += GetScreenSurface().GetPixelColor(x, y) == 0x000000 ? 1 : 0;
    return ink;
}

}  // namespace testsupport

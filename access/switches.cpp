// The switch input lines and their debouncing timers.
#include "access/switches.h"

#include "access/keyfilter.h"
#include "access/scan.h"
#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/io.h"
#include "base/timers.h"
#include "platform/screensaver.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/page.h"
#include "screen/progress.h"

// Raw line bits become switch events and key codes in two stages. SetLineRequest changes bits in
// line_request, and UpdateInputLines carries them into line_state one line at a time, restarting
// that line's timer. When the timer runs out, its handler compares line_state with what was last
// reported and posts only a difference. InitInputLineTimers must run before SetInputLineTimers,
// which skips lines that have no timer.
std::atomic<uint32_t> line_request{0};
uint32_t line_state = 0;
int key_lines_down = 0;
int toolbox_line_down = 0;

namespace {

constexpr int SWITCH_LINES = 5;
constexpr int KEY_LINE_UNITS = 3;
constexpr int RELEASE_BIT = 0x8000;

int line_timers[INPUT_LINES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int switches_down = 0;  // the switch lines whose press has been reported

void ProcessSwitchLine(int line);
void ProcessKeyLine(int line);

template <int LINE>
void LineSettled() {
    if (LINE < SWITCH_LINES) {
        ProcessSwitchLine(LINE);
    } else {
        ProcessKeyLine(LINE);
    }
}

// The lines by number: the five switch lines, then the key lines (211, Toolbox, User Keys 1, 2 and 3).
struct SInputLine {
    uint32_t mask;
    TimerCallback handler;
};
// An entry's position must equal its LineSettled argument, because the handler uses that number to
// find its own mask and timer.
const SInputLine input_lines[INPUT_LINES] = {
    {0x10, LineSettled<0>}, {0x08, LineSettled<1>},  {0x04, LineSettled<2>}, {0x02, LineSettled<3>},
    {0x01, LineSettled<4>}, {0x100, LineSettled<5>}, {0x20, LineSettled<6>}, {0x40, LineSettled<7>},
    {0x80, LineSettled<8>}, {0x200, LineSettled<9>},
};

void ProcessSwitchLine(int line) {
    const int mask = int(input_lines[line].mask);
    const bool down = (line_state & uint32_t(mask)) != 0;
    // A line that bounced back before its timer ran out matches the reported state again, so
    // nothing is posted.
    if (down == ((switches_down & mask) != 0)) return;
    // This period serves the next change: the release time after a press, the acceptance time
    // after a release.
    int next_units = 0;
    if (down) {
        switches_down |= mask;
        next_units = GetScanPeriodUnits(status.ReleaseTime);
    } else {
        switches_down &= ~mask;
        next_units = GetScanPeriodUnits(status.AccTime);
    }
    InitTimer(line_timers[line], next_units, input_lines[line].handler);
    PostSwitchEvent(mask, down ? 1 : 0);
}

int KeyLineCode(int mask) {
    switch (mask) {
        case 0x20:
            return 208;
        case 0x40:
            return 209;
        case 0x80:
            return 210;
        case 0x100:
            return 211;
        case 0x200:
            return 212;
        default:
            return 0;
    }
}

void ProcessKeyLine(int line) {
    const int mask = int(input_lines[line].mask);
    const bool down = (line_state & uint32_t(mask)) != 0;
    if (down == ((key_lines_down & mask) != 0)) return;
    InitTimer(line_timers[line], KEY_LINE_UNITS, input_lines[line].handler);
    if (mask == 0x20) toolbox_line_down = down ? 1 : 0;
    const int code = KeyLineCode(mask);
    if (down) {
        key_lines_down |= mask;
        // The lock is tested for the press alone, not for the release. With mask 0x20 the press
        // code is 208 and the release code 208 | 0x8000 = 32976.
        if (CheckKeyLineLock(mask)) PostKeyIfSelectable(code);
    } else {
        key_lines_down &= ~mask;
        PostKeyIfSelectable(code | RELEASE_BIT);
    }
    ClearScanRestart();
}

}  // namespace

void InitInputLineTimers() {
    for (int& timer : line_timers)
        timer = AllocTimer();
    line_state = 0;
    line_request = 0;
    switches_down = 0;
    key_lines_down = 0;
    toolbox_line_down = 0;
}

void SetInputLineTimers() {
    for (int line = 0; line < INPUT_LINES; ++line) {
        if (line_timers[line] < 0) continue;
        const int units = line < SWITCH_LINES ? GetScanPeriodUnits(status.AccTime) : KEY_LINE_UNITS;
        InitTimer(line_timers[line], units, input_lines[line].handler);
    }
}

int UpdateInputLines() {
    const uint32_t wanted = line_request.load();
    if (wanted == line_state) return 0;
    if (WakeFromPowerDown()) {  // the switch only wakes the device: its lines are taken as they are
        // No timer is restarted, so the waking press goes unreported; its later release finds no
        // recorded press and is dropped as well.
        line_state = wanted;
        return 0;
    }
    for (int line = 0; line < INPUT_LINES; ++line) {
        const uint32_t mask = input_lines[line].mask;
        if ((wanted & mask) == (line_state & mask)) continue;
        if (line_timers[line] >= 0) RestartTimer(line_timers[line]);
        // Flipping one bit accepts this line alone. With wanted 0x11 and line_state 0, this call
        // takes 0x10 and returns 1, and the next takes 0x01.
        line_state ^= mask;
        break;
    }
    RestartInactivityTimer();
    plat::EndDesktopScreenSaver();
    return line_request.load() != line_state ? 1 : 0;
}

void SetLineRequest(uint32_t mask, bool bActive) {
    if (bActive) {
        // Atomic bit updates keep sources on different threads from losing each other's changes.
        line_request.fetch_or(mask);
    } else {
        line_request.fetch_and(~mask);
    }
    WakeTimerThread();
}

int CheckKeyLineLock(int mask) {
    if (!global_settings.SystemLock) return 1;
    if (in_menu && !progress_popup_active) return 1;
    if (!bIsCommMode() && status.CrntPage == TOOLBOX_PAGE) return 1;
    // LockedKeys uses the line masks, so bit 0x40 holds back key 209 once none of the exceptions
    // above applies.
    return (global_settings.LockedKeys & mask) ? 0 : 1;
}

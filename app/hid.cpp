// The main window procedure: the PC keyboard and menu-bar translation; the mouse goes to the touch screen.
#include "app/hid.h"

#include <cstdint>

#include "access/access.h"
#include "access/headptr.h"
#include "access/keyfilter.h"
#include "access/mouse.h"
#include "access/scan.h"
#include "access/switches.h"
#include "access/touch.h"
#include "app/apptools.h"
#include "app/main.h"
#include "base/Settings.h"
#include "base/io.h"
#include "base/timers.h"
#include "links/mti_stream.h"
#include "menus/diagnostics.h"
#include "pctools/ATtools.h"
#include "pctools/menucmds.h"
#include "platform/cursor.h"
#include "platform/window.h"
#include "platform/window_msg.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/Editor.h"
#include "screen/display.h"
#include "screen/iconchooser.h"
#include "screen/keypopup.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "speech/speech.h"
#include "vocab/wp_displ.h"

// Receives the main window's messages and turns them into queued device keys, PC characters,
// switch-line changes, touches or direct commands. MainWndProc sorts the messages: keys go through
// OnKeyDown, OnChar and OnKeyUp, menu items through OnCommand, and the mouse through the
// message-window helpers and TouchAt. The key handlers share mouse_mods, whose bits are set on
// key-down, make OnChar swallow the digits that follow, and are cleared on key-up. A key that
// wakes the device sets waking_key, which holds back keyboard input until a key is released.
int mouse_mods = 0;
// SelectKbdLayout checks the range before it writes here, so a change of layout should go through
// it.
int kbd_layout = 0;

namespace {

bool waking_key = false;  // the PC key that woke the device from power-down, until it is released

// Both Shift keys arrive as VK_SHIFT, and only the scan code tells them apart; for the Ctrl keys
// the extended-key flag does that.
constexpr unsigned LEFT_SHIFT_SCAN_CODE = 0x2A;

// PC modifier keys count for mouse emulation only when something other than the head pointer
// drives it.
bool bPointerModsTracked() {
    return mouse_emulation_active && !head_pointer_active;
}

// While a scan technique or the switch test runs, PC keys stand for the switch lines: '1' and left Ctrl line
// 0 (0x10), '2' and right Ctrl line 1 (0x08), left Shift line 3 (0x02), right Shift line 2 (0x04).
bool bPcKeysAreSwitches() {
    // While the document window is shown, the same keys are needed for typing there, so they never
    // act as switches.
    return (bScanInputActive() || bSwitchTestRunning()) && !bWwIShown();
}

// Gives one line bit, or 0 for a key that is no switch. The Shift bits are the reverse of those in
// mouse_mods: left Shift is 0x02 here but 0x04 there, so the two masks must not be mixed.
uint32_t SwitchLineOfKey(unsigned vk, intptr_t lParam) {
    switch (vk) {
        case '1':
            return 0x10;
        case '2':
            return 0x08;
        case plat::VK_CONTROL:
            return (lParam & plat::KF_EXTENDED) ? 0x08 : 0x10;
        case plat::VK_SHIFT:
            return plat::GetKeyScanCode(lParam) == LEFT_SHIFT_SCAN_CODE ? 0x02 : 0x04;
        default:
            return 0;
    }
}

// A menu item or function key stands for a complete press, so the key and its release are queued
// together and no device key is left held down.
void PostKeyPress(int key) {
    PostKeyIfSelectable(key);
    PostKeyIfSelectable(key | KEY_RELEASE);
    key_event.Set();
}

void PressToolboxKey() {
    // The document window is toggled away first, so the toolbox key is posted with the device
    // screen in front.
    if (bWwIShown()) ToggleWwIWindow(0);
    PostKeyPress(TOOLBOX_KEY);
}

bool bIsOnMenuCommand(int id) {
    // Ids in the gaps, such as 32718 or 32725, are not passed on to OnMenuCommand. IDM_HELP is cut
    // out of its range because OnCommand turns it into PC_F1 itself.
    return (id >= 32700 && id <= 32717) || (id >= 32720 && id <= 32723) || id == 32726 ||
           (id >= 32728 && id <= 32764 && id != IDM_HELP) || id == 32769 || (id >= 32775 && id <= 32787) ||
           id == 32792 || id == 32797;
}

// Key-down of a PC key; true when the key was taken (result 1 without the default handling).
bool OnKeyDown(unsigned vk, intptr_t lParam) {
    const bool wwi = bWwIShown();
    // A digit used as a switch ends here, but Ctrl and Shift go on to the switch statement below
    // and may set their mouse_mods bit as well.
    if (const uint32_t line = SwitchLineOfKey(vk, lParam); line && bPcKeysAreSwitches()) {
        SetLineRequest(line, true);
        if (vk == '1' || vk == '2') return true;
    }
    switch (vk) {
        case plat::VK_BACK:
            PostPcChar(8);
            break;
        case plat::VK_RETURN:
            PostPcChar(13);
            break;
        case plat::VK_ESCAPE:
            StopSpeech();  // Escape silences the device at once, whatever it was saying
            PostPcChar(27);
            break;
        case plat::VK_SHIFT:
            if (bPointerModsTracked())
                mouse_mods |= plat::GetKeyScanCode(lParam) == LEFT_SHIFT_SCAN_CODE ? 0x04 : 0x02;
            break;
        case plat::VK_CONTROL:
            if (bPointerModsTracked()) mouse_mods |= (lParam & plat::KF_EXTENDED) ? 0x08 : 0x10;
            break;
        case plat::VK_LEFT:
            PostPcChar(PC_LEFT);
            break;
        case plat::VK_UP:
            PostPcChar(PC_UP);
            break;
        case plat::VK_RIGHT:
            PostPcChar(PC_RIGHT);
            break;
        case plat::VK_DOWN:
            PostPcChar(PC_DOWN);
            break;
        case plat::VK_HOME:
            PostPcChar(PC_HOME);
            break;
        case plat::VK_END:
            PostPcChar(PC_END);
            break;
        case plat::VK_PRIOR:
            PostPcChar(PC_PAGE_UP);
            break;
        case plat::VK_NEXT:
            PostPcChar(PC_PAGE_DOWN);
            break;
        case plat::VK_DELETE:
            PostPcChar(PC_DELETE);
            break;
        case '1':
        case '2':
            // Digits that act as switch lines have already returned above. What is left is a
            // pointer modifier or, after the break, an ordinary digit that OnChar will queue.
            if (wwi || !bPointerModsTracked()) break;
            mouse_mods |= vk == '1' ? 0x10 : 0x08;
            return true;
        case plat::VK_F1:
            PostPcChar(PC_F1);
            break;
        case plat::VK_F2:
            if (!wwi) PostPcChar(PC_F2);
            break;
        case plat::VK_F3:
            PostPcChar(PC_F3);
            break;
        case plat::VK_F4:
            PostPcChar(PC_F4);
            ShowMenuBar();
            break;
        case plat::VK_F5:
            if (!wwi) PostPcChar(PC_F5);
            break;
        case plat::VK_F6:
            if (!wwi) PostPcChar(PC_F6);
            break;
        case plat::VK_F7:
            // F7 and F8 press user keys 2 and 1 on the device, not in the document window; F8 also
            // queues its PC character in either case.
            if (!wwi) PostKeyPress(USER_KEY2);
            break;
        case plat::VK_F8:
            PostPcChar(PC_F8);
            if (!wwi) PostKeyPress(USER_KEY1);
            break;
        case plat::VK_F9:
            PressToolboxKey();
            break;
        case plat::VK_F11:
            PostPcChar(PC_F11);
            break;
        case plat::VK_F12:
            // The same two conditions guard IDM_SETUP_KEY in OnCommand; keep them in step.
            if (!wwi && !in_menu) PostPcChar(CMD_SETUP_KEY);
            break;
        default:
            break;
    }
    // Set for every key that was not taken above, even when nothing was queued for it.
    key_event.Set();
    return false;
}

intptr_t OnKeyUp(unsigned vk, intptr_t lParam) {
    // Tests the line's actual request instead of bPcKeysAreSwitches: if scanning stops while the
    // key is held, its release must still drop the line, or the switch would stay pressed.
    if (const uint32_t line = SwitchLineOfKey(vk, lParam); line && (line_request.load() & line)) {
        SetLineRequest(line, false);
        if (vk == '1' || vk == '2') return 1;
    }
    switch (vk) {
        case plat::VK_SHIFT:
            // 0x06 is both Shift bits, 0x02 and 0x04; the Ctrl case below clears 0x18, which is
            // 0x10 and 0x08, in the same way.
            mouse_mods &= ~0x06;
            return 0;
        case plat::VK_CONTROL:
            mouse_mods &= ~0x18;
            return 0;
        case '1':
            // The key-up counts as taken only if the digit's bit is set; otherwise it belongs to
            // normal typing and gets the default result.
            if (!(mouse_mods & 0x10)) return 0;
            mouse_mods &= ~0x10;
            return 1;
        case '2':
            if (!(mouse_mods & 0x08)) return 0;
            mouse_mods &= ~0x08;
            return 1;
        default:
            return 0;
    }
}

intptr_t OnChar(unsigned c) {
    // Control characters stop here because OnKeyDown has already queued them: Backspace as 8,
    // Enter as 13, Escape as 27. Letting them through would enter them twice.
    if (bWwIShown() || c < 32 || c > 255) return 0;
    // 0x18 covers both Ctrl and digit modifiers, so a digit held as a modifier, with its repeats,
    // never reaches the text.
    if ((c == '1' || c == '2') && (mouse_mods & 0x18)) return 1;
    if ((c == '1' || c == '2') && bPcKeysAreSwitches()) return 1;
    PostPcChar(int(c));
    return 0;
}

// The scroll bar's arrows and the wheel scroll the focused editor's lines a line, and its caret goes the
// same line with them (PC_UP or PC_DOWN, as the caret keys move it). The caret's move alone would scroll
// only once the caret left the lines shown.
void ScrollMessageWindowLine(int pc_key) {
    crntedit->SetTopLine(crntedit->iTopLine() + (pc_key == PC_UP ? -1 : 1));
    PostPcChar(pc_key);
}

// The message window under the pointer, while it is shown with nothing over it: a press in its text puts
// the caret there, its scroll bar's arrows and track move the caret by a line or a page as the PC keys do.
bool PressMessageWindow(int x, int y) {
    // The null test must come before the calls on crntedit. A text-entry editor is left out as
    // well, so a press there remains a plain touch.
    if (in_menu || popup_shown || !crntedit || !crntedit->bIsVisible() ||
        crntedit->iType() == EDITOR_TEXT_ENTRY)
        return false;
    int offset = 0;
    switch (crntedit->HitTestPointer(x, y, &offset)) {
        case CEditor::EPointer::NONE:
            return false;
        case CEditor::EPointer::TEXT:
            // Equal start and end make an empty selection, which is just the caret at the
            // character pressed.
            crntedit->SetSelection(offset, offset);
            return true;
        case CEditor::EPointer::LINE_UP:
            ScrollMessageWindowLine(PC_UP);
            return true;
        case CEditor::EPointer::LINE_DOWN:
            ScrollMessageWindowLine(PC_DOWN);
            return true;
        case CEditor::EPointer::PAGE_UP:
            PostPcChar(PC_PAGE_UP);
            return true;
        case CEditor::EPointer::PAGE_DOWN:
            PostPcChar(PC_PAGE_DOWN);
            return true;
    }
    return false;
}

// A notch of the wheel over the message window scrolls it a line as its scroll bar's arrows do.
void TurnWheel(int turn, int x, int y) {
    int offset = 0;
    // The hit test only answers whether the pointer is over the editor; the offset it fills in is
    // not used.
    if (in_menu || popup_shown || !crntedit || !crntedit->bIsVisible() ||
        crntedit->HitTestPointer(x, y, &offset) == CEditor::EPointer::NONE)
        return;
    // Only the sign of the turn counts, so each wheel message moves one line however large its
    // value.
    ScrollMessageWindowLine(turn > 0 ? PC_UP : PC_DOWN);
    key_event.Set();
}

void SetAppCommand(int id, int program_command) {
    if (in_menu) return;
    // The id is stored before the character is queued, so whoever handles that command finds the
    // menu item it stands for.
    app_command = id;
    PostPcChar(program_command);
}

void OnCommand(int id) {
    // This chain hands whole id ranges to their handlers. The switch below then runs for every id,
    // including those handled here, so an id given a case there would be acted on twice.
    if (id == IDM_VOCAB_MANAGEMENT || (id >= 32801 && id <= 32816)) {
        SetAppCommand(id, CMD_VOCAB_TOOL);
    } else if (id >= 32793 && id <= 32796) {
        SetAppCommand(id, CMD_KEY_POPUP);
    } else if (bIsOnMenuCommand(id)) {
        OnMenuCommand(id);
    } else if (id == IDM_COPY_ICON || id == IDM_SAVE_ICON) {
        OnIconMenuCommand(id);
    }
    switch (id) {
        case IDM_MEMORY_TRANSFER:
            PostPcChar(CMD_TRANSFER_MEMORY);
            break;
        case IDM_MEMORY_TRANSFER2:
            PostPcChar(CMD_TRANSFER_MEMORY2);
            break;
        case IDM_LOOKUP_VOCABULARY:
            PostPcChar(CMD_LOOKUP_VOCABULARY);
            break;
        case IDM_BROWSE_ICONS:
            PostPcChar(CMD_BROWSE_ICONS);
            break;
        case IDM_WWI:
            PostPcChar(PC_F11);
            break;
        case IDM_HELP:
            PostPcChar(PC_F1);
            break;
        case IDM_EXIT:
            // The third argument asks for a save, so Exit saves as closing the window does.
            ShutDownDevice(0, 1, 1, 0, 0);
            break;
        case IDM_TOOLBOX:
        case IDM_TOOLBOX2:
            PressToolboxKey();
            break;
        case IDM_HIDE_MENU_BAR:
            ShowMenuBar();
            break;
        case IDM_USER_KEY1:
            if (!bWwIShown()) PostKeyPress(USER_KEY1);
            break;
        case IDM_USER_KEY2:
            if (!bWwIShown()) PostKeyPress(USER_KEY2);
            break;
        case IDM_USER_KEY3:
            if (!bWwIShown()) PostKeyPress(USER_KEY3);
            break;
        case IDM_SETUP_KEY:
            if (!bWwIShown() && !in_menu) PostPcChar(CMD_SETUP_KEY);
            break;
        case IDM_ABOUT:
            ShowAboutBox();
            break;
        default:
            break;
    }
}

}  // namespace

intptr_t MainWndProc(unsigned message, uintptr_t wParam, intptr_t lParam) {
    if (OnFindReplaceMessage(message, wParam, lParam)) return 0;
    // These ids are obtained at run time by RegisterEngineMessages, so they cannot be case labels
    // in the switch.
    if (message == tts_index_message && message != tts_error_message && !speech_unavailable) {
        OnSpeechIndexMark(lParam);
    }
    // Decoded for every message, but meaningful only where lParam holds a mouse position.
    const int x = plat::GetMessageX(lParam);
    const int y = plat::GetMessageY(lParam);
    switch (message) {
        case plat::WM_PAINT:
            if (!bWwIShown()) PaintScreen();
            return 0;
        case plat::WM_CLOSE:
        case plat::WM_ENDSESSION:
            ShutDownDevice(1, 0, 1, 0, 0);
            return 0;
        case plat::WM_KEYDOWN:
            if (WakeFromPowerDown()) waking_key = true;  // the key only wakes the device: dropped whole
            return waking_key || OnKeyDown(unsigned(wParam), lParam) ? 1 : 0;
        case plat::WM_KEYUP:
            if (waking_key) {
                waking_key = false;
                return 0;
            }
            return OnKeyUp(unsigned(wParam), lParam);
        case plat::WM_ERASEBKGND:
            // Answering 1 says the background is dealt with, so Windows does not erase it before
            // PaintScreen draws, which would flicker.
            return 1;
        case plat::WM_CHAR:
            return waking_key ? 0 : OnChar(unsigned(wParam));
        case plat::WM_COMMAND:
            OnCommand(int(plat::GetLowWord(wParam)));
            return 0;
        case plat::WM_MOUSEMOVE:
            // A move with the left button down is a finger sliding on the touch screen; without
            // it, the position matters only to the head pointer.
            if (wParam & plat::MK_LBUTTON) {
                TouchAt(x, y, 1);
            } else if (head_pointer_active) {
                FeedPointerPosition(x, y);
            }
            return 0;
        case plat::WM_LBUTTONDOWN:
            if (power_down_count > 0) {  // the touch wakes the device, and nothing more
                TouchAt(x, y, 1);
                return 0;
            }
            ClearPointerSamples();
            // A touch whose button-up never arrived is ended before the new one starts, so two
            // touches do not run together.
            EndTouchWhoseReleaseWasLost();
            if (PressMessageWindow(x, y)) key_event.Set();
            TouchAt(x, y, 1);
            return 0;
        case plat::WM_MOUSEWHEEL:
            // The turn is the signed high word: 0xFF88 becomes -120 and scrolls down. Without the
            // cast it would be 65416, a turn upwards.
            TurnWheel(int16_t(plat::GetHighWord(wParam)), x, y);
            return 0;
        case plat::WM_LBUTTONUP:
            TouchAt(x, y, 0);
            return 0;
        case plat::WM_RBUTTONUP:
            ShowKeyPopupMenu(x, y);
            ShowIconContextMenu(x, y);
            return 0;
        case WM_MOUSE_STEP:
            // Both steps are packed as signed 16-bit halves, x in the low one: 0xFFFF0001 moves
            // the pointer 1 right and 1 up.
            plat::MovePcCursorBy(int16_t(lParam & 0xFFFF), int16_t((lParam >> 16) & 0xFFFF));
            return 0;
        case WM_SHOW_CURSOR:
            plat::ShowScreenCursor(wParam != 0);
            return 0;
        default:
            return 0;
    }
}

void SelectKbdLayout(int index) {
    // An index outside 0 to 11 leaves the layout as it was: 12 fails the assertion, -1 the test
    // after it.
    if (!ZEPH_ASSERT(index < NUM_KBD_LAYOUTS) || index < 0) return;
    kbd_layout = index;
}

// The switch scanning engine: access methods, technique choice, timers, highlight, switch ring, dispatch.
#include "access/scan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "access/accessmenu.h"
#include "access/headptr.h"
#include "access/keyfilter.h"
#include "access/private/scan_machine.h"
#include "access/switches.h"
#include "access/touch.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/function_table.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/timers.h"
#include "base/txt.h"
#include "platform/msgpump.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "runtime/sysmsg.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/display.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/page.h"
#include "screen/scanframe.h"
#include "speech/audp.h"
#include "speech/speech.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"
#include "vocab/wordpred.h"
#include "vocab/wp_displ.h"

namespace {

// Values of status.SelTech, the way keys are selected. PickTechnique maps each value to a
// technique, and the first column of access_methods stores the same numbers.
constexpr int SEL_TOUCH = 0;
constexpr int SEL_ONE_SWITCH = 1;
constexpr int SEL_TWO_SWITCHES = 2;
constexpr int SEL_POINTER = 3;
constexpr int SEL_JOYSTICK = 4;
// This frame type carries pixels instead of cells: DrawScanHighlight then receives left, top,
// width and height in the places of row, column, rows and columns.
constexpr int HIGHLIGHT_RECT = 32;
constexpr int MENU_CELL_WIDTH_PX = 88;
constexpr int MENU_CELL_HEIGHT_PX = 91;
// The status keys are framed in the band between the top strip and the key grid.
constexpr int STATUS_FRAME_TOP_PX = 69;
constexpr int STATUS_FRAME_BOTTOM_PX = 139;
constexpr int STATUS_FRAME_MARGIN_PX = 4;

// Indexed by a speed or delay setting from 0 to 21 and kept parallel to time_labels, so an entry
// added to one table needs its partner in the other. Setting 10 gives 100 timer units and reads
// "1.0"; setting 17 gives 200 and reads "2.0".
const int time_units[22] = {3,   10,  20,  30,  40,  50,  60,  70,  80,  90,  100,
                            110, 120, 130, 140, 150, 170, 200, 250, 300, 400, 500};
const char* const time_labels[22] = {".01", ".10", ".20", ".30", ".40", ".50", ".60", ".70",
                                     ".80", ".90", "1.0", "1.1", "1.2", "1.3", "1.4", "1.5",
                                     "1.7", "2.0", "2.5", "3.0", "4.0", "5.0"};

// One access method: six settings (-1 leaves one unchanged) and five name parts (text ids, -1 none).
struct AccessMethodDef {
    int SelTech;
    // 0 auto, 1 hold, 2 step, as the name parts of the table rows show.
    int ScanType;
    int QuarterRC;
    // 0 row-column, 1 column-row, 2 linear. PickTechnique lowers a setting above 2 to 2 for the
    // switch methods.
    int ScanDirection;
    // With one switch, 0 marks the extra-hit rows. With two switches, 1 marks the directed rows.
    int ScanMode1;
    int Tracker;
    // The parts are kept in the order method, scan type, quarter or directed, pattern, extra hit,
    // because GetAccessMethodName picks the punctuation by a part's place.
    int text[5];
};

// The row index is the number of an access method for ApplyAccessMethod, FindCurrentAccessMethod
// and GetAccessMethodName, so moving a row renumbers the methods. iAccessMethods leaves the last
// row, the internal tracker, out of the count.
const AccessMethodDef access_methods[ACCESS_METHOD_ROWS] = {
    {0, -1, -1, -1, 0, 0, {TXT_TOUCH, -1, -1, -1, -1}},
    {1, 0, 0, 0, 1, 0, {TXT_1_SWITCH, TXT_AUTO_SCAN, -1, TXT_ROW_COLUMN, -1}},
    {1, 0, 0, 0, 0, 0, {TXT_1_SWITCH, TXT_AUTO_SCAN, -1, TXT_ROW_COLUMN, TXT_EXTRA_HIT}},
    {1, 1, 0, 0, 1, 0, {TXT_1_SWITCH, TXT_HOLD_SCAN, -1, TXT_ROW_COLUMN, -1}},
    {1, 2, 0, 0, 1, 0, {TXT_1_SWITCH, TXT_STEP_SCAN, -1, TXT_ROW_COLUMN, -1}},
    {1, 0, 0, 1, 1, 0, {TXT_1_SWITCH, TXT_AUTO_SCAN, -1, TXT_COLUMN_ROW, -1}},
    {1, 0, 0, 1, 0, 0, {TXT_1_SWITCH, TXT_AUTO_SCAN, -1, TXT_COLUMN_ROW, TXT_EXTRA_HIT}},
    {1, 1, 0, 1, 1, 0, {TXT_1_SWITCH, TXT_HOLD_SCAN, -1, TXT_COLUMN_ROW, -1}},
    {1, 2, 0, 1, 1, 0, {TXT_1_SWITCH, TXT_STEP_SCAN, -1, TXT_COLUMN_ROW, -1}},
    {1, 0, 1, 0, 1, 0, {TXT_1_SWITCH, TXT_AUTO_SCAN, TXT_QUARTER, TXT_ROW_COLUMN, -1}},
    {1, 0, 1, 0, 0, 0, {TXT_1_SWITCH, TXT_AUTO_SCAN, TXT_QUARTER, TXT_ROW_COLUMN, TXT_EXTRA_HIT}},
    {1, 1, 1, 0, 1, 0, {TXT_1_SWITCH, TXT_HOLD_SCAN, TXT_QUARTER, TXT_ROW_COLUMN, -1}},
    {1, 2, 1, 0, 1, 0, {TXT_1_SWITCH, TXT_STEP_SCAN, TXT_QUARTER, TXT_ROW_COLUMN, -1}},
    {1, 0, 1, 1, 1, 0, {TXT_1_SWITCH, TXT_AUTO_SCAN, TXT_QUARTER, TXT_COLUMN_ROW, -1}},
    {1, 0, 1, 1, 0, 0, {TXT_1_SWITCH, TXT_AUTO_SCAN, TXT_QUARTER, TXT_COLUMN_ROW, TXT_EXTRA_HIT}},
    {1, 1, 1, 1, 1, 0, {TXT_1_SWITCH, TXT_HOLD_SCAN, TXT_QUARTER, TXT_COLUMN_ROW, -1}},
    {1, 2, 1, 1, 1, 0, {TXT_1_SWITCH, TXT_STEP_SCAN, TXT_QUARTER, TXT_COLUMN_ROW, -1}},
    {1, 0, 0, 2, 1, 0, {TXT_1_SWITCH, TXT_AUTO_SCAN, -1, TXT_LINEAR, -1}},
    {1, 1, 0, 2, 1, 0, {TXT_1_SWITCH, TXT_HOLD_SCAN, -1, TXT_LINEAR, -1}},
    {1, 2, 0, 2, 1, 0, {TXT_1_SWITCH, TXT_STEP_SCAN, -1, TXT_LINEAR, -1}},
    {2, 2, 0, 0, 0, 0, {TXT_2_SWITCH, TXT_STEP_SCAN, -1, TXT_ROW_COLUMN, -1}},
    {2, 2, 0, 1, 0, 0, {TXT_2_SWITCH, TXT_STEP_SCAN, -1, TXT_COLUMN_ROW, -1}},
    {2, 2, 1, 0, 0, 0, {TXT_2_SWITCH, TXT_STEP_SCAN, TXT_QUARTER, TXT_ROW_COLUMN, -1}},
    {2, 2, 1, 1, 0, 0, {TXT_2_SWITCH, TXT_STEP_SCAN, TXT_QUARTER, TXT_COLUMN_ROW, -1}},
    {2, 2, 0, 2, 0, 0, {TXT_2_SWITCH, TXT_STEP_SCAN, -1, TXT_LINEAR, -1}},
    {2, 1, 0, 0, 0, 0, {TXT_2_SWITCH, TXT_HOLD_SCAN, -1, TXT_ROW_COLUMN, -1}},
    {2, 1, 0, 1, 0, 0, {TXT_2_SWITCH, TXT_HOLD_SCAN, -1, TXT_COLUMN_ROW, -1}},
    {2, 1, 1, 0, 0, 0, {TXT_2_SWITCH, TXT_HOLD_SCAN, TXT_QUARTER, TXT_ROW_COLUMN, -1}},
    {2, 1, 1, 1, 0, 0, {TXT_2_SWITCH, TXT_HOLD_SCAN, TXT_QUARTER, TXT_COLUMN_ROW, -1}},
    {2, 1, 0, 2, 0, 0, {TXT_2_SWITCH, TXT_HOLD_SCAN, -1, TXT_LINEAR, -1}},
    {2, 0, 0, -1, 1, 0, {TXT_2_SWITCH, TXT_AUTO_SCAN, TXT_DIRECTED, -1, -1}},
    {2, 1, 0, -1, 1, 0, {TXT_2_SWITCH, TXT_HOLD_SCAN, TXT_DIRECTED, -1, -1}},
    {4, 0, -1, -1, 0, 0, {TXT_JOYSTICK, TXT_AUTO_SCAN, -1, -1, -1}},
    {4, 1, -1, -1, 0, 0, {TXT_JOYSTICK, TXT_HOLD_SCAN, -1, -1, -1}},
    {3, -1, -1, -1, 0, 0, {TXT_MOUSE_TRACKBALL_USB_JOYSTICK, -1, -1, -1, -1}},
    {3, -1, -1, -1, 0, 1, {TXT_INTERNAL_TRACKER, -1, -1, -1, -1}},
};

// The user keys' indicator lights, which stand for the frame of a user key (none on this PC).
constexpr int NUM_UD_LEDS = 3;

// ---- The switch event ring: written by producers in the write bits, read by the main thread ----

std::mutex ring_mutex;
// Eight slots guarded by ring_mutex. One slot stays free so that equal indices can mean empty,
// which leaves room for seven waiting events.
SwitchEvent switch_events[8];
// Both indices share one byte: write 3 and read 1 are stored as 3 | 1 << 3 = 0x0B. Code that
// changes one index has to keep the bits of the other.
uint8_t switch_index = 0;  // bits 0-2 write, bits 3-5 read
// The mask of the switches that are down, updated as events are posted rather than as they are
// read. DispatchSwitchEvent copies it into the machine before it passes an event on.
int pressed_switches = 0;
int waiting_any_key = 0;  // WAIT-ANY-KEY runs: switch events are left in the ring for it

// ---- Engine state ----

int scan_step_timer = -1;
// An id of -1 means that no timer is allocated; the timer calls in CEngineWorld test for it first.
int scan_accept_timer = -1;
int scan_cancel_timer = -1;
// The step time in timer units. 0 means that the frame does not move on a timer, as in two-switch
// step scanning, and RestartStep then leaves the timer alone.
int step_period = 0;
// Set by RestartStep when auditory prompts are on. It holds the step timer back until
// OnScanPromptDone starts it, so an item's step time begins after its prompt has been spoken.
int scan_active = 0;    // a step waits for the prompt of the framed item
int prompt_wanted = 0;  // the idle cycle speaks that prompt
// A counter rather than a flag: ChooseTechnique raises it around Choose, and ScanBeep stays silent
// while it is not 0.
int beeps_suppressed = 0;
// The position reported by SetScanPosition for direct selection, where the machine frames no item
// of its own. The level is not 0 when a single key is meant.
int direct_row = 0, direct_col = 0, direct_level = 0;
int seen_grid_pick_changes = 0;  // GridPickChanges() when the layout was last chosen

// The layout the switches reach: a device menu's items, or the grid the key area holds (a grid pick's).
int ScannedLayout() {
    return in_menu ? 1 : KeyAreaLayout();
}

// An absent record and one that DecodeScanPattern refuses both give an empty list, so callers need
// one test before they fall back to another pattern. The fetched message belongs to this function
// and is freed on either path.
std::vector<ScanBlock> StoredPattern(int area, const char* key, int keyLen, int layout) {
    char* message = nullptr;
    const int length = FetchDbRecord(area, key, keyLen, &message, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr);
    std::vector<ScanBlock> blocks;
    if (length > 0 && message) DecodeScanPattern(message, length, layout, &blocks);
    if (message) FreeBuffer(&message);
    return blocks;
}

// The key blocks of a page (page < 1: the core keys of communication mode) in a layout.
std::vector<ScanBlock> PatternKeyBlocks(int page, int layout) {
    // A page's own pattern for this layout comes first. Without one, the stored default is
    // considered only if the layout equals status.Locations, because that default is filed under
    // Locations; another layout gets its built-in pattern at once.
    if (page >= 1) {
        const char key[] = {char(PageLo(page)), char(PageHi(page)), char(SCAN_PATTERN_KIND), char(layout)};
        std::vector<ScanBlock> blocks = StoredPattern(PAGE_AREA, key, 4, layout);
        if (!blocks.empty()) return blocks;
        if (layout != status.Locations) return BuiltInScanPattern(layout);
    }
    // The key is made from status.Locations and not from the layout argument. That is why
    // KeyBlocks turns to the built-in pattern itself when the core keys are covered by a grid of
    // another layout.
    const char key[] = {char(SCAN_PATTERN_KIND), char(int(status.Locations))};
    std::vector<ScanBlock> blocks = StoredPattern(SPELL_AREA, key, 2, layout);
    return blocks.empty() ? BuiltInScanPattern(layout) : blocks;
}

void ScanBeep() {
    // Silent when the volume setting is 0 or while a technique is being chosen.
    if (status.ScanBeepVolume != 0 && !beeps_suppressed) SimpleBeep();
}

void StepTick();
void AcceptTick();
void CancelTick();

void GetScanGrid(int layout, int* rows, int* cols) {
    // In a menu, layout 1 can be larger than its standard grid because buttons may lie beyond it,
    // so the size is taken from the buttons present.
    if (in_menu && layout == 1)
        GetMenuScanGrid(rows, cols);
    else
        GetKeyGrid(layout, rows, cols);
}

// A face with room for the frame's bars around it.
plat::RECT AroundFace(const plat::RECT& face) {
    return plat::RECT{face.left - SCAN_FRAME_BAR_PX, face.top - SCAN_FRAME_BAR_PX,
                      face.right + SCAN_FRAME_BAR_PX, face.bottom + SCAN_FRAME_BAR_PX};
}

// Inside a menu, a block that holds buttons placed by pixels is framed around their faces (with room for
// the frame's bars) rather than around its cells; false for any other block.
bool bFrameAroundPlacedButtons(const ScanBlock& block, plat::RECT* box) {
    // Just the key types hold cells in row and col. Other types use these fields for slot or group
    // numbers, which must not be turned into key codes.
    if (!in_menu || (block.type != ST_BLK && block.type != ST_KEY && block.type != ST_ONE_KEY)) return false;
    // One button placed by pixels is enough to choose the pixel frame, but the box then takes in
    // the faces of all buttons found in the block. It starts inside out, with left at the screen
    // width and right at 0, so the first face sets all four edges.
    bool placed = false;
    *box = plat::RECT{SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0};
    for (int r = block.row; r < block.row + block.rows; ++r)
        for (int c = block.col; c < block.col + block.cols; ++c) {
            // Key codes hold the row in the high four bits and the column in the low four: row 2,
            // column 3 is 2 * 16 + 3 = 35. The bound is tested before pred_keys is indexed.
            const int key = r * 16 + c;
            const int hit = key < KEY_TABLE_SIZE && pred_keys[key] ? FindMenuButtonOnKey(key) : NO_MENU_ITEM;
            // Empty cells do not widen the box, so the frame fits the buttons and not the block's
            // full cell area.
            if (hit == NO_MENU_ITEM) continue;
            placed = placed || bMenuButtonPlacedByPixels(hit);
            const plat::RECT around = AroundFace(GetMenuButtonFace(hit));
            box->left = std::min(box->left, around.left);
            box->top = std::min(box->top, around.top);
            box->right = std::max(box->right, around.right);
            box->bottom = std::max(box->bottom, around.bottom);
        }
    // On false the box may still hold a partial or inside-out rectangle, so the caller must not
    // use it.
    return placed;
}

// The status keys' frames: each key and the row of them, between the top strip and the key grid.
plat::RECT AroundStatusKeys(int first, int last) {
    // The frame runs from the left edge of the first key to the right edge of the last. Passing
    // the same index twice frames one key; 0 and the last index frame the whole row.
    const plat::RECT left = status_keys.KeyFace(first), right = status_keys.KeyFace(last);
    return plat::RECT{left.left - STATUS_FRAME_MARGIN_PX, STATUS_FRAME_TOP_PX,
                      right.right + STATUS_FRAME_MARGIN_PX, STATUS_FRAME_BOTTOM_PX};
}

// Frames a pixel rectangle, cut to the screen.
void FramePixels(const plat::RECT& box) {
    // Clipping comes before the size is worked out: a box from -6 to 100 becomes left 0 and width
    // 100. A negative left or top would otherwise reach DrawScanHighlight, which asserts on a
    // negative first value.
    const int left = std::max(0, int(box.left)), top = std::max(0, int(box.top));
    const int right = std::min(SCREEN_WIDTH, int(box.right)),
              bottom = std::min(SCREEN_HEIGHT, int(box.bottom));
    DrawScanHighlight(HIGHLIGHT_RECT, left, top, right - left, bottom - top);
}

// Connects CScanMachine to the device. The machine decides, and this class draws, runs the timers,
// posts keys and answers what can be selected now. Its answers come mostly from global screen
// state; what it keeps itself is the layout being scanned and the menu groups of the last list, so
// that a framed group number still leads to the same entries when it is selected.
class CEngineWorld : public IScanWorld {
public:
    void Frame(const ScanBlock& item) override {
        plat::RECT box{};
        // Group items carry a group number in row, so they are handled before the code that reads
        // row and col as cells.
        if (item.type == ST_SCREEN_GROUP || item.type == ST_SCREEN_ENTRY) {
            if (bScreenGroupFrame(item, &box)) {
                FramePixels(box);
            } else {
                DrawScanHighlight(0, 0, 0, 0, 0);  // the group is no longer shown
            }
            return;
        }
        // Buttons placed by pixels may not line up with the cell grid, so their faces decide the
        // frame; other items go on to the cell arithmetic of FrameRect.
        if (bFrameAroundPlacedButtons(item, &box)) {
            FramePixels(box);
            return;
        }
        DrawScanHighlight(item.type, item.row, item.col, item.rows, item.cols);
    }
    void RestartStep(bool bBeep) override {
        // The beep comes before the timer test, so a move made by a switch in two-switch step
        // scanning, where the period is 0, is still heard.
        if (bBeep) ScanBeep();
        if (scan_step_timer < 0 || step_period == 0) return;
        // With prompts on, the timer is stopped instead of restarted. DispatchSwitchEvent speaks
        // the prompt when it sees prompt_wanted, and OnScanPromptDone then starts the step time.
        if (status.AudPrompts) {
            StopTimer(scan_step_timer);
            scan_active = 1;
            prompt_wanted = 1;
            return;
        }
        RestartTimer(scan_step_timer);
    }
    void StopStep() override {
        if (scan_step_timer >= 0) StopTimer(scan_step_timer);
        // Speech is cancelled only while a step waits for it. Clearing both flags keeps a prompt
        // not yet spoken from starting after the stop, and keeps a late OnScanPromptDone from
        // restarting the timer.
        if (scan_active) CancelPromptSpeech();
        scan_active = 0;
        prompt_wanted = 0;
    }
    void StartAccept() override {
        if (scan_accept_timer >= 0) RestartTimer(scan_accept_timer);
    }
    void StopAccept() override {
        if (scan_accept_timer >= 0) StopTimer(scan_accept_timer);
    }
    void StartCancel() override {
        // A reset time of 0 turns the cancel timer off.
        if (status.ScanResetTime == 0) return;
        // This timer is allocated when first needed and given back by FreeCancel, while the step
        // and acceptance timers are allocated in ChooseTechnique. If none can be had, scanning
        // goes on without a time limit.
        if (AllocTimerOnce(&scan_cancel_timer) < 0) return;
        // The setting is multiplied into timer units: 3 gives 300. When the time runs out,
        // CancelTick stops the machine.
        InitTimer(scan_cancel_timer, status.ScanResetTime * 100, CancelTick);
        RestartTimer(scan_cancel_timer);
    }
    void FreeCancel() override {
        if (scan_cancel_timer >= 0) FreeTimer(&scan_cancel_timer);
    }
    void Beep() override { ScanBeep(); }
    int PostPress(int key) override {
        int code = key;
        // The machine works with grid cells, but a menu expects the code of the button lying
        // there. The text strip is not a cell and keeps its own code.
        if (in_menu && key != TEXT_STRIP_KEY) {
            code = MenuButtonScannedOnKey(key);
            if (code == NO_MENU_ITEM) return -1;
        }
        // The returned code is the one that was posted, not the cell, so that the release sent
        // later through PostRelease matches the press. With -1 there is no press to release.
        if (!PostKeyIfSelectable(code)) return -1;
        return code;
    }
    int PostScreenEntry(int group, int entry) override {
        int code = -1;
        if (group == STATUS_KEYS_GROUP) {
            // The number of status keys is checked again here because it may have changed since
            // the list was built.
            if (entry < status_keys.m_iMenuItems) code = STATUS_KEY_CODE + entry;
        } else if (const MenuScanEntry* chosen = FindMenuEntry(group, entry); chosen && menu_scan_groups) {
            // The menu turns the entry's value into a key code. A negative code means that there
            // is nothing to post.
            code = menu_scan_groups->choose(chosen->value);
        }
        if (code < 0 || !PostKeyIfSelectable(code)) return -1;
        return code;
    }
    // A release is the code of the press with bit 15 set: 0x23 goes out as 0x8023.
    void PostRelease(int code) override { PostKeyIfSelectable(code | SW_RELEASE); }
    void Rechoose(bool bKeepLayout) override { ChooseScanMethod(bKeepLayout ? 1 : 0); }
    bool bKeySelectable(int key) override {
        if (key < 0 || key >= KEY_TABLE_SIZE) return false;
        // In a menu the table of occupied cells decides; elsewhere the scan mark does, unless keys
        // are being picked for editing.
        if (in_menu) return pred_keys[key] != 0;
        if (key_select_mode) return true;  // keys picked for editing: the prediction's marks do not count
        return GetKeyScanMark(key) != 0;
    }
    bool bSlotHasWord(int slot) override {
        // The bar must be shown, the slot must have a place on it, and its text must not be empty.
        // The range test comes before wp_slots is indexed.
        return wp_visible && slot >= 0 && slot < TOTAL_WP_WORDS && wp_slots[slot].left >= 0 &&
               wp_slots[slot].text[0] != 0;
    }
    bool bPredictionBarShown() override { return wp_visible != 0; }
    std::vector<ScanBlock> KeyBlocks() override {
        if (in_menu) return MenuKeyBlocks();
        // A pick shows a page's grid over the core keys: the core keys' pattern is not for it.
        if (bIsCommMode() && machine_layout != status.Locations) return BuiltInScanPattern(machine_layout);
        // Page 0 asks PatternKeyBlocks for the core keys' pattern; outside communication mode the
        // current page's own pattern is tried first.
        return PatternKeyBlocks(bIsCommMode() ? 0 : int(status.CrntPage), machine_layout);
    }
    std::vector<ScanBlock> ScreenGroups(bool bTopStrip) override {
        std::vector<ScanBlock> groups;
        // The status keys form one group in a single line. This branch returns before menu_groups
        // is touched, so asking for the top strip does not disturb the groups kept for a menu.
        if (bTopStrip) {
            const int keys = status_keys.m_iMenuItems;
            if (keys > 0)
                groups.push_back(ScanBlock{STATUS_KEYS_GROUP, 0, 1, uint8_t(keys), ST_SCREEN_GROUP});
            return groups;
        }
        // The stored groups are replaced together with the list the machine is building.
        // FindMenuEntry and bScreenGroupFrame look items up in this copy, so it has to match the
        // numbers handed out below.
        menu_groups.clear();
        if (in_menu && menu_scan_groups) menu_groups = menu_scan_groups->shown();
        for (size_t g = 0; g < menu_groups.size() && g < MAX_MENU_GROUPS; ++g) {
            // A block has one byte for its entry count, so a longer list is cut to its first 255
            // entries instead of wrapping to a small number.
            const size_t entries = std::min(menu_groups[g].entries.size(), size_t(UINT8_MAX));
            // Groups are numbered from 1, so the group at index 0 gets number 1; the lookups
            // subtract 1 again.
            groups.push_back(ScanBlock{uint8_t(g + 1), 0, 1, uint8_t(entries), ST_SCREEN_GROUP});
        }
        return groups;
    }
    bool bLastCodeWasMoreItems() override { return fn_code == FN_MORE_ITEMS; }
    bool bKeyHoldsMoreItems(int key) override {
        // Only codes 0 to 15, the top row of the grid, can be activity keys here.
        if (!bIsCommMode() || in_menu || key < 0 || key >= 16 || !bIsActivityKey(key)) return false;
        // A temporary activity takes precedence over the stored one, and its frame has to come
        // from the same source; mixing the two would read the key of another row.
        const int activity = temp_activity >= 0 ? temp_activity : int(status.CrntActivity);
        const int frame = temp_activity >= 0 ? act_frame : int(status.CrntActRow);
        char* message = nullptr;
        const int length = ReadActivityKey(activity, frame, key, &message);
        const bool more = length > 0 && message && bHoldsMoreItems(message, length);
        if (message) FreeBuffer(&message);
        return more;
    }
    // The layout KeyBlocks builds for. ChooseTechnique sets it before Choose, so a new list is not
    // built for the previous layout.
    int machine_layout = 1;

private:
    // Limits the group numbers to 1 to 254, so that each fits the one-byte row field of a block.
    static constexpr size_t MAX_MENU_GROUPS = UINT8_MAX - 1;

    // The entry of a menu's screen group (group 1 the first), as the groups were when the scan list was
    // built; nullptr when there is none.
    const MenuScanEntry* FindMenuEntry(int group, int entry) const {
        // Group numbers and entries outside the kept copy give nullptr, which PostScreenEntry
        // turns into -1 and bScreenGroupFrame into "not shown".
        if (group < 1 || size_t(group) > menu_groups.size()) return nullptr;
        const std::vector<MenuScanEntry>& entries = menu_groups[size_t(group - 1)].entries;
        return entry >= 0 && size_t(entry) < entries.size() ? &entries[size_t(entry)] : nullptr;
    }
    // The rectangle of a screen group or of one of its entries, with room for the frame's bars; false when
    // the group is no longer shown.
    bool bScreenGroupFrame(const ScanBlock& item, plat::RECT* box) const {
        const bool group = item.type == ST_SCREEN_GROUP;
        if (item.row == STATUS_KEYS_GROUP) {
            const int keys = status_keys.m_iMenuItems;
            // The count is read afresh: if the status keys are gone or have become fewer, the
            // frame is cleared instead of being drawn around a key that is not there.
            if (keys <= 0 || (!group && item.col >= keys)) return false;
            *box = group ? AroundStatusKeys(0, keys - 1) : AroundStatusKeys(item.col, item.col);
            return true;
        }
        if (group) {
            if (item.row < 1 || size_t(item.row) > menu_groups.size()) return false;
            *box = menu_groups[size_t(item.row - 1)].frame;
            return true;
        }
        const MenuScanEntry* entry = FindMenuEntry(item.row, item.col);
        if (!entry) return false;
        *box = AroundFace(entry->face);
        return true;
    }

    // The groups of the menu's screen when the scan list was last built (read under timer_cs).
    std::vector<MenuScanGroup> menu_groups;

    // The layout's own pattern, or the rows of a menu grid widened by buttons placed beyond it.
    std::vector<ScanBlock> MenuKeyBlocks() const {
        int rows = 0, cols = 0, layout_rows = 0, layout_cols = 0;
        // Compares the grid the menu occupies with the plain grid of the layout. If they agree,
        // the layout's built-in pattern fits; if buttons widened the grid, that pattern would miss
        // them and plain rows, columns or keys over the larger grid are used.
        GetScanGrid(machine_layout, &rows, &cols);
        GetKeyGrid(machine_layout, &layout_rows, &layout_cols);
        if (rows == layout_rows && cols == layout_cols) return BuiltInScanPattern(machine_layout);
        return GridScanPattern(rows, cols);
    }
    static bool bHoldsMoreItems(const char* message, int length) {
        // Stopping one byte before the end keeps message[i + 1] inside the message. A function
        // needs two bytes, so a lone last byte cannot match.
        for (int i = 0; i + 1 < length;) {
            if (uint8_t(message[i]) == FUNC_MARK && uint8_t(message[i + 1]) == FN_MORE_ITEMS) return true;
            // Multi-byte items are stepped over whole, so a byte inside one is not mistaken for
            // the start of a function. A length of 0 counts as 1, which keeps the loop moving.
            const int item = bIsLeadByte(uint8_t(message[i])) ? GetItemLength(message + i) : 0;
            i += item > 0 ? item : 1;
        }
        return false;
    }
};

// Declared before the machine, which keeps a reference to it: objects of one source file are
// constructed in the order of their definitions.
CEngineWorld world;
CScanMachine machine(world);

void StepTick() {
    machine.OnStepTick();
}
void AcceptTick() {
    machine.OnAcceptTick();
}
void CancelTick() {
    // Stops the timer so that it does not fire again, but keeps it allocated until FreeCancel. The
    // machine then goes back to rest with no frame moving.
    if (scan_cancel_timer >= 0) StopTimer(scan_cancel_timer);
    machine.Stop();
}

// The on-screen keyboard is up and no menu covers it.
bool bKeyboardShown() {
    return qwerty_shown && on_page && !in_menu;
}

// The switch methods do not scan the on-screen keyboard: a switch press there posts its GOTO-CORE key.
bool bSwitchesLeaveTheKeyboard() {
    // Touch and pointer can use the on-screen keyboard directly, so just the remaining methods are
    // led away from it.
    return bKeyboardShown() && status.SelTech != SEL_TOUCH && status.SelTech != SEL_POINTER;
}

void PostKeyboardGoToCore() {
    // Searches the keyboard table for the key whose bytes 4 and 5 hold the GOTO-CORE function, so
    // the key may stand anywhere in the table.
    int index = 0;
    while (index < N_QWRTY_KEYS &&
           !(qwerty_table[index][4] == FUNC_MARK && qwerty_table[index][5] == FN_GOTO_CORE))
        ++index;
    // Without such a key nothing is posted, since index would then lie one past the table.
    if (!ZEPH_ASSERT(index < N_QWRTY_KEYS)) return;
    // Press and release go out as a pair, because the release of the switch itself is ignored
    // while the keyboard is shown.
    PostKeyAndWake(index);
    PostKeyAndWake(index | KEY_RELEASE);
}

ScanTechnique PickTechnique() {
    // A request for the word list overrides the settings once. The flag is cleared here, so the
    // next choice returns to the normal technique, and keys still queued are discarded.
    if (machine.prediction_request) {
        machine.prediction_request = false;
        FlushKeyQueue();
        return PredictionListScan;
    }
    // Read from the machine, so ChooseTechnique has to store the new layout before it calls this
    // function.
    const int layout = machine.scan_layout;
    if (bSwitchesLeaveTheKeyboard()) return NoScan;
    switch (int(status.SelTech)) {
        case SEL_ONE_SWITCH:
            if (status.ScanDirection == 3) status.ScanDirection.SetClamped(2);
            // Auto and hold scanning share BlockAutoScan; step scanning alone has a technique of
            // its own.
            return status.ScanType == SCAN_STEP ? BlockStepScan : BlockAutoScan;
        case SEL_TWO_SWITCHES:
            // Linear scanning with two switches goes to the two-switch technique whatever
            // ScanMode1 says; with direction 0 or 1, ScanMode1 chooses between directed and block
            // scanning.
            if (status.ScanDirection >= 2) {
                status.ScanDirection.SetClamped(2);
                return BlockTwoSwitchScan;
            }
            return status.ScanMode1 ? DirectedScan : BlockTwoSwitchScan;
        case SEL_JOYSTICK:
            // Layouts 2 and 4 are small enough to be stepped through as a fixed list of positions;
            // the others move the frame by row and column.
            return (layout == 2 || layout == 4) ? JoystickPatternScan : JoystickScan;
        case SEL_POINTER:
            return PointerSelect;
        default:
            return NoScan;
    }
}

std::vector<std::pair<int, int>> PatternPositions(int layout) {
    if (layout == 2) {
        // Layout 2 has two rows of four. Direction 0 reads both rows from left to right; otherwise
        // the second row runs backwards, so each step goes to a neighbouring key and the path
        // forms a loop.
        if (status.ScanDirection8 == 0)
            return {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 1}, {1, 2}, {1, 3}};
        return {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {1, 2}, {1, 1}, {1, 0}};
    }
    // The same two orders for a grid of two by two.
    if (status.ScanDirection8 == 0) return {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    return {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
}

void DrainSwitchEvents() {
    std::lock_guard lock(ring_mutex);
    // Sets the read index to the write index, which empties the ring: write 5 and read 2 (0x15)
    // become 5 and 5 (0x2D). The mask of switches held down is left as it is.
    switch_index = uint8_t((switch_index & 0x07) | ((switch_index & 0x07) << 3));
}

// The pixel rectangle of a frame; false when the type draws none.
// A one-key frame on a menu button wider than its cell spans the button's face, as far beyond it as the
// frame of a one-cell button reaches beyond that button.
void FrameWideMenuButton(int row, int col, int rows, int cols, int* x, int* w) {
    // Only a single cell in a menu can need widening; groups keep the size worked out from their
    // cells.
    if (!in_menu || rows != 1 || cols != 1) return;
    const int hit = FindMenuButtonOnKey(row << 4 | col);
    if (hit == NO_MENU_ITEM) return;
    const plat::RECT face = GetMenuButtonFace(hit);
    // *x must already hold the left edge of the cell's frame. With *x at 89 and a face from 97 to
    // 247, the margin is 8 and the new width 150 + 16 = 166.
    const int margin = face.left - *x;
    // The frame stays as it is when the cell's frame is already wide enough, or when the face
    // begins left of it and no margin can be taken.
    if (face.right - face.left + 2 * margin <= *w || margin < 0) return;
    *w = face.right - face.left + 2 * margin;
}

// Turns a frame type and its four numbers into a pixel rectangle. The meaning of the numbers
// depends on the type, so the special types are settled before the cell arithmetic at the end. On
// false the outputs are not to be used.
bool FrameRect(int type, int row, int col, int rows, int cols, int* x, int* y, int* w, int* h) {
    if (type == HIGHLIGHT_RECT) {
        *x = row, *y = col, *w = rows, *h = cols;
        // A width of 0 or less, as FramePixels gives for a box wholly off one side, means that
        // there is no frame.
        return rows > 0;
    }
    if (type == 0 && row == 0 && col == 0 && rows == 0 && cols == 0) return false;
    if (type & 4) return false;  // the user keys: their lights, which the desktop does not have
    if (type == ST_PREDICTION_BAR) {
        *x = 0, *y = 69, *w = 670, *h = 60;
        return true;
    }
    if (type == ST_PREDICTION_SLOT) {
        // For this type, col is the number of the word slot. A slot with a negative left edge has
        // no place on the bar.
        if (col < 0 || col >= TOTAL_WP_WORDS || wp_slots[col].left < 0) return false;
        const WpSlot& slot = wp_slots[col];
        // The slot behind the bar's " -> " is framed inside the arrow's cell.
        if (slot.more) {
            *x = slot.left + 7, *w = slot.right - slot.left - 29;
        } else {
            *x = slot.left - 8, *w = slot.right - slot.left + 16;
        }
        *y = 83, *h = 40;
        return true;
    }
    // The directed and joystick techniques stand on the text strip by going one past the last row
    // or column, so such a position is drawn as the strip and not as a cell outside the grid.
    if (type == ST_TEXT_STRIP || row == machine.scan_rows || col == machine.scan_cols) {
        *x = 0, *y = 0, *w = 800, *h = 68;
        return true;
    }
    // A layout outside the geometry table falls back to layout 1, so that the array is not read
    // out of range.
    const int layout = machine.scan_layout >= 0 && machine.scan_layout < KEYTYPES ? machine.scan_layout : 1;
    const SKeyGeometry& geometry = screen_layout[layout];
    // Small corrections by layout to the frame's size. On layout 3, a block two keys wide is 2 *
    // key_width - 1 pixels wide; on layout 5 or above it is 2 * key_width + 3.
    int dx = 2, dy = 0;
    if (layout >= 5) {
        dx = dy = 3;
    } else if (layout == 2 || layout == 4) {
        dx = dy = -2;
    } else if (layout == 3) {
        dx = dy = -1;
    }
    *x = col * geometry.key_width + 1;
    *y = row * geometry.key_height + 141;
    *w = cols * geometry.key_width + dx;
    *h = rows * geometry.key_height + dy;
    // Called after the cell rectangle is complete, because the margin is measured from its left
    // edge.
    FrameWideMenuButton(row, col, rows, cols, x, w);
    return true;
}

// In these two techniques the machine frames nothing, so the position comes from SetScanPosition.
bool bDirectSelection() {
    return machine.technique == NoScan || machine.technique == PointerSelect;
}

int GetScanRow() {
    if (bDirectSelection()) return direct_row;
    // Directed and joystick scanning keep a grid position of their own; the other techniques are
    // read from the framed item.
    if (machine.technique == DirectedScan || machine.technique == JoystickScan) return machine.scan_row;
    const ScanBlock item = machine.FramedItem();
    // The text strip is reported as the row past the last one, the same convention the directed
    // technique uses.
    return item.type == ST_TEXT_STRIP ? machine.scan_rows : item.row;
}

int GetScanColumn() {
    if (bDirectSelection()) return direct_col;
    if (machine.technique == DirectedScan || machine.technique == JoystickScan) return machine.scan_col;
    return machine.FramedItem().col;
}

// Whether the scanner stands on one key (its prompt, not a group's, is spoken).
bool bScanOnKey() {
    // In direct selection the level decides. When scanning, a framed key type or a scan level
    // other than 0 counts as standing on a key.
    if (bDirectSelection()) return direct_level != 0;
    return (machine.FramedItem().type & ST_KEY) || machine.scan_level;
}

// The key code whose prompt names the framed group (36/240 for a line, 44/241 for a block), 0 otherwise.
int GetBlockPromptCode() {
    const ScanBlock item = machine.FramedItem();
    // Lists of words, single keys and screen groups have no group prompt code.
    if (!machine.bDoingBlockScan() || item.type != ST_BLK) return 0;
    // One row or one column counts as a line. In communication mode, a block of 1 by 8 gives 36
    // and one of 2 by 4 gives 44.
    const bool line = item.rows < 2 || item.cols < 2;
    if (bIsCommMode()) return line ? 36 : 44;
    return line ? 240 : 241;
}

EScanPromptItem PromptItem(int type) {
    // A status key of a key pick is framed by block scanning or reached past the text strip.
    if (type == ST_SCREEN_ENTRY) return SCAN_PROMPT_SCREEN_ENTRY;
    // Outside block scanning the type does not say which prompt is due, and the place is described
    // by its row and column.
    if (!machine.bDoingBlockScan()) return SCAN_PROMPT_GRID;
    switch (type) {
        case ST_PREDICTION_BAR:
            return SCAN_PROMPT_WORD_LIST;
        case ST_USER_KEYS:
            return SCAN_PROMPT_USER_KEYS;
        case ST_PREDICTION_SLOT:
            return SCAN_PROMPT_WORD;
        case ST_USER_KEY:
            return SCAN_PROMPT_USER_KEY;
        case ST_TEXT_STRIP:
            return SCAN_PROMPT_TEXT_STRIP;
        case ST_SCREEN_GROUP:
            return SCAN_PROMPT_SCREEN_GROUP;
        default:
            return SCAN_PROMPT_GRID;
    }
}

// The 1-based number of the framed group among the groups of keys of the list scanned.
int FramedGroupNumber() {
    // Only key groups up to and including the framed one are counted. In a list of text strip,
    // group, group with scan_block 2, the number is 2. The second bound covers an empty list and
    // an index past its end.
    int number = 0;
    for (int i = 0; i <= machine.scan_block && i < int(machine.pBlks.size()); ++i)
        number += machine.pBlks[size_t(i)].type == ST_BLK ? 1 : 0;
    return number;
}

// Where the scanner stands, for its auditory prompt: the framed item of a scanning technique, or the key
// of direct selection.
SScanPromptPlace ScanPromptPlace() {
    // The item is read once and the other answers come from the same machine state, so callers
    // that share the machine with the timers need the state not to change meanwhile.
    const ScanBlock item = machine.FramedItem();
    SScanPromptPlace place;
    place.item = PromptItem(item.type);
    place.row = GetScanRow();
    place.column = GetScanColumn();
    place.on_key = bScanOnKey();
    place.group_framed = item.type == ST_BLK;
    place.top_row_framed = item.type == ST_BLK && item.row == 0 && item.rows == 1;
    place.group_prompt_code = GetBlockPromptCode();
    place.group_number = FramedGroupNumber();
    return place;
}
}  // namespace

int WaitForSelectedKey() {
    // While the mode is on, bKeySelectable accepts any key in the table outside menus, so that
    // keys without a prediction mark can be picked too. It has to be switched off as soon as the
    // wait ends.
    key_select_mode = 1;
    const int key = WaitForKey(WAIT_SPEAK_DISPLAY);
    key_select_mode = 0;
    return key;
}

void ClearScanRestart() {
    // The flag is shared with the machine, whose timer handlers run under the same lock.
    plat::CScopedLock lock(timer_cs);
    machine.restart_pending = false;
}

// ---- Access methods ----

int iAccessMethods() {
    // The last row of the table is not offered as a method, so loops over the methods and
    // ApplyAccessMethod stop before it. GetAccessMethodName still accepts that row.
    return ACCESS_METHOD_ROWS - 1;
}

void GetAccessMethodName(int index, char* out, int size) {
    if (size <= 0) return;
    // The text is ended before the index is checked, so the caller gets an empty name for a bad
    // index.
    out[0] = 0;
    if (!ZEPH_ASSERT(index >= 0 && index < ACCESS_METHOD_ROWS)) return;
    const int* text = access_methods[index].text;
    static const char* const formats[5] = {"%s", " %s,", " %s", " %s", ", %s"};
    int used = 0;
    for (int part = 0; part < 5; ++part) {
        // snprintf returns the length the text would have had, so used may pass size after a cut.
        // This test then skips the remaining parts, and size - used does not wrap.
        if (text[part] < 0 || used >= size) continue;
        // Five parts A to E come out as "A B, C D, E"; without the third and fifth, the name is "A
        // B, D".
        used += std::snprintf(out + used, size_t(size - used), formats[part], TXT[text[part]]);
    }
    // The scan type's comma leads on to what follows it; with nothing after it ("Joystick Auto Scan") it
    // goes.
    const int length = int(std::strlen(out));
    if (length > 0 && out[length - 1] == ',') out[length - 1] = 0;
}

void ApplyAccessMethod(int index) {
    if (!ZEPH_ASSERT(index < iAccessMethods()) || index < 0) return;
    const AccessMethodDef& method = access_methods[index];
    // The comparison has to come before the settings are written, or no difference would be left
    // to find.
    const bool newPattern = (method.ScanDirection >= 0 && method.ScanDirection != status.ScanDirection) ||
                            (method.QuarterRC >= 0 && method.QuarterRC != status.QuarterRC);
    if (newPattern) {
        const char key[] = {char(SCAN_PATTERN_KIND), char(int(status.Locations))};
        // The stored default pattern was made for the old direction or quarter setting. Deleting
        // it lets PatternKeyBlocks fall back to the built-in pattern, which follows the new
        // settings. Patterns stored for pages are not touched.
        DeleteDbRecord(SPELL_AREA, key, 2);
    }
    status.SelTech.SetClamped(method.SelTech);
    // Columns holding -1 leave the user's setting as it was: choosing touch keeps scan type,
    // quarter and direction for a later return to scanning.
    if (method.ScanDirection >= 0) status.ScanDirection.SetClamped(method.ScanDirection);
    if (method.ScanType >= 0) status.ScanType.SetClamped(method.ScanType);
    status.ScanMode1.SetClamped(method.ScanMode1);
    status.Tracker.SetClamped(method.Tracker);
    if (method.QuarterRC >= 0) status.QuarterRC.SetClamped(method.QuarterRC);
    // With 2 or 4 locations the joystick method is not taken, and selection falls back to touch.
    if (status.SelTech == SEL_JOYSTICK && (status.Locations == 2 || status.Locations == 4))
        status.SelTech.SetClamped(SEL_TOUCH);
}

// Compares just the settings that matter to each method, since the rest may hold leftovers from an
// earlier choice. The last matching row wins, and 0, the touch row, is the answer when none fits.
int FindCurrentAccessMethod() {
    int found = 0;
    for (int i = 0; i < iAccessMethods(); ++i) {
        const AccessMethodDef& m = access_methods[i];
        if (m.SelTech != status.SelTech) continue;
        bool match = false;
        if (m.SelTech == SEL_POINTER) {
            // The pointer rows differ only in the tracker setting.
            match = m.Tracker == status.Tracker;
        } else if (m.SelTech == SEL_TOUCH) {
            match = true;
        } else if (m.ScanType == status.ScanType) {
            if (m.SelTech == SEL_JOYSTICK) {
                // Joystick rows are told apart by the scan type alone, which has already been
                // compared.
                match = true;
            } else if (m.SelTech == SEL_ONE_SWITCH) {
                match = m.ScanDirection == status.ScanDirection && m.QuarterRC == status.QuarterRC &&
                        m.ScanMode1 == status.ScanMode1;
            } else if (status.ScanMode1) {
                // Two switches with ScanMode1 set means a directed row. Those rows hold -1 for the
                // direction, so comparing directions would not find them.
                match = m.ScanMode1 == status.ScanMode1;
            } else {
                match = m.ScanMode1 == 0 && m.ScanDirection == status.ScanDirection &&
                        m.QuarterRC == status.QuarterRC;
            }
        }
        if (match) found = i;
    }
    return found;
}

int GetScanPeriodUnits(int setting) {
    // Settings outside the table are held at its ends: -1 gives 3 units and 30 gives 500.
    return time_units[setting < 0 ? 0 : setting > 21 ? 21 : setting];
}

const char* GetScanTimeLabel(int setting) {
    return time_labels[setting < 0 ? 0 : setting > 21 ? 21 : setting];
}

// ---- The engine ----

void GetMenuScanGrid(int* rows, int* cols) {
    // Starts from the plain grid of layout 1 and only grows. An occupied cell 0x5A, row 5 and
    // column 10, raises the size to at least 6 rows and 11 columns.
    GetKeyGrid(1, rows, cols);
    for (int key = 0; key < KEY_TABLE_SIZE; ++key) {
        if (!pred_keys[key]) continue;
        *rows = std::max(*rows, (key >> 4) + 1);
        *cols = std::max(*cols, (key & 15) + 1);
    }
}

int MenuButtonScannedOnKey(int key) {
    const int held = FindMenuButtonOnKey(key);
    // A button placed by pixels is found through its key, because a point worked out from the cell
    // might miss its face.
    if (held != NO_MENU_ITEM && bMenuButtonPlacedByPixels(held)) return held;
    // Other buttons are found by testing one point inside the cell. Key 0x12, row 1 and column 2,
    // is tested at x = 2 * 88 + 25 = 201 and y = 91 + 166 = 257.
    return HitTestMenuItem((key & 15) * MENU_CELL_WIDTH_PX + 25, (key >> 4) * MENU_CELL_HEIGHT_PX + 166);
}

namespace {

// ChooseScanMethod without draining the switch ring.
ScanTechnique ChooseTechnique(bool bKeepLayout) {
    // Does the whole choice: layout and grid size, then the technique, the timers that fit it, and
    // last the machine itself. The caller must hold timer_cs, because the timer handlers use the
    // same machine.
    int layout = machine.scan_layout;
    if (!bKeepLayout) {
        layout = machine.prediction_request ? 1 : ScannedLayout();
        // Remembers which grid pick this layout belongs to; DispatchSwitchEvent chooses again when
        // the counter has moved on.
        seen_grid_pick_changes = GridPickChanges();
    }
    // Stored before PickTechnique runs, since the joystick case there depends on the layout.
    machine.scan_layout = layout;
    int rows = 0, cols = 0;
    GetScanGrid(layout, &rows, &cols);
    world.machine_layout = layout;
    const ScanTechnique technique = PickTechnique();
    if (technique == PointerSelect && status.Averaging < 1) status.Averaging.SetClamped(1);
    // The pointer technique selects by dwelling: the head pointer runs only while it is chosen.
    if (technique == PointerSelect) {
        StartHeadPointer();
    } else {
        StopHeadPointer();
    }
    AllocTimerOnce(&scan_step_timer);
    // In this mode a switch moves the frame, so the step timer gets a period of 0 and no handler.
    // Scan type 1, hold, still moves by timer.
    const bool twoSwitchStep = technique == BlockTwoSwitchScan && status.ScanType != 1;
    step_period = twoSwitchStep ? 0 : GetScanPeriodUnits(status.ScanSpeed);
    if (scan_step_timer >= 0) InitTimer(scan_step_timer, step_period, twoSwitchStep ? nullptr : StepTick);
    AllocTimerOnce(&scan_accept_timer);
    // The acceptance time is 10 units unless an activation delay is set. Without a delay, step
    // scanning on layouts 2 and 4 uses the scan speed instead; a speed setting of 10 gives 100
    // units.
    int accept_units = 10;
    if (status.ActivationDelay != 0) {
        accept_units = GetScanPeriodUnits(status.ActivationDelay);
    } else if ((layout == 2 || layout == 4) && status.ScanType == SCAN_STEP) {
        accept_units = GetScanPeriodUnits(status.ScanSpeed);
    }
    if (scan_accept_timer >= 0) InitTimer(scan_accept_timer, accept_units, AcceptTick);
    if (technique == JoystickPatternScan) machine.positions = PatternPositions(layout);
    SetInputLineTimers();
    // Choosing a technique can move the frame, and those moves should not be heard as scan steps.
    ++beeps_suppressed;
    machine.Choose(technique, layout, rows, cols);
    --beeps_suppressed;
    return technique;
}

}  // namespace

int ChooseScanMethod(int bKeepLayout) {
    // Reached from code that already holds timer_cs, such as ResumeScanning and
    // RequestWordListScan, so the lock has to allow the same thread in again.
    plat::CScopedLock lock(timer_cs);
    const ScanTechnique technique = ChooseTechnique(bKeepLayout != 0);
    // Switch events that were waiting belonged to the technique just replaced, so they are dropped
    // and do not act on the new one.
    DrainSwitchEvents();
    return technique;
}

void ResumeScanning() {
    plat::CScopedLock lock(timer_cs);
    const int layout = ScannedLayout();
    // Set on every path, including the one that keeps the technique, so that step scanning
    // searches the changed screen from the top.
    machine.reset_request = true;
    int rows = 0, cols = 0;
    GetScanGrid(layout, &rows, &cols);
    // A grid of the same size lets scanning go on where it was. The word list is the exception: it
    // has to give way to the normal technique, which the full choice at the end brings back.
    const bool same_grid =
        layout == machine.scan_layout && rows == machine.scan_rows && cols == machine.scan_cols;
    if (same_grid && machine.technique != PredictionListScan && machine.technique != JoystickPatternScan)
        return;
    if (same_grid && machine.technique == JoystickPatternScan) {
        // The position list starts again from its first place. Auto scanning that stands idle is
        // not started, since it waits for a switch or a start request.
        machine.position_index = 0;
        if (!(status.ScanType == 0 && machine.scan_phase == PHASE_IDLE)) machine.Start();
        return;
    }
    ChooseScanMethod(0);
}

void RequestScanStart() {
    plat::CScopedLock lock(timer_cs);
    // Only notes the request. DispatchSwitchEvent starts the machine once the key queue is empty.
    machine.start_request = true;
}

void RequestWordListScan() {
    plat::CScopedLock lock(timer_cs);
    // Has to be set before the choice, because PickTechnique reads and clears it there. The start
    // request follows for the technique chosen.
    machine.prediction_request = true;
    ChooseScanMethod(1);
    machine.start_request = true;
}

void StopScanning() {
    plat::CScopedLock lock(timer_cs);
    machine.Stop();
}

void ResetDirectedScan() {
    plat::CScopedLock lock(timer_cs);
    // Choosing the same technique again puts its frame back on the home key; the layout is kept.
    if (machine.technique == DirectedScan || machine.technique == JoystickScan) ChooseScanMethod(1);
}

// One turn of the scanner in the device loop: follow a changed grid, start if asked, speak a
// waiting prompt, then handle at most one switch event. Further events stay in the ring for the
// next call.
void DispatchSwitchEvent() {
    plat::CScopedLock lock(timer_cs);
    // A grid pick started or ended (inside a menu too): the switches go to the grid it shows, and back. The
    // switch events waiting were given for that grid.
    if (seen_grid_pick_changes != GridPickChanges()) ChooseTechnique(false);
    const bool switchMethod = status.SelTech == SEL_ONE_SWITCH || status.SelTech == SEL_TWO_SWITCHES;
    // Automatic restart is for the switch methods alone, and only after a key posted by the
    // scanner, with the machine at rest and no rescans pending.
    if (machine.restart_pending && status.AutoRestart && switchMethod && machine.scan_phase == PHASE_IDLE &&
        machine.rescans_left < 0) {
        machine.restart_pending = false;
        machine.start_request = true;
    }
    // Waiting for an empty queue lets the keys already posted take effect first, so the scan
    // starts on the screen they lead to.
    if (machine.start_request && GetQueuedKeyCount() == 0) {
        machine.start_request = false;
        machine.Start();
    }
    if (prompt_wanted) {
        // Cleared before speaking, so that one framed item gives one prompt. The check follows the
        // start above, whose first frame may have asked for a prompt.
        prompt_wanted = 0;
        SpeakAuditoryPrompt(ScanPromptPlace());
    }
    if (waiting_any_key) return;  // the events end the wait
    const int event = GetSwitchEvent();
    if (event < 0) return;
    // The machine sees the switches held now, which may already differ from the state at the time
    // of the event.
    machine.pressed_switches = pressed_switches;
    if (bSwitchesLeaveTheKeyboard()) {
        // Only the press acts; the release is consumed without effect, because the posted key has
        // had its release already.
        if (!(event & SW_RELEASE)) PostKeyboardGoToCore();
        return;
    }
    // Removes the release bit, so that press and release of a line are compared alike.
    const int code = event & 0x7FFF;
    if (code == SW_LINE4 && machine.technique != JoystickScan) return;
    machine.OnSwitch(event);
}

void PostSwitchEvent(int mask, int bPressed) {
    {
        std::lock_guard lock(ring_mutex);
        const int write = switch_index & 0x07;
        const int read = (switch_index >> 3) & 0x07;
        if (((write + 1) & 7) == read) return;  // full: producers keep one slot free
        switch_events[write] = SwitchEvent(mask | (bPressed ? 0 : SW_RELEASE));
        // 0x38 keeps the read bits while the write index moves on, going from 7 back to 0.
        switch_index = uint8_t((switch_index & 0x38) | ((write + 1) & 7));
        if (bPressed) {
            pressed_switches |= mask;
        } else {
            pressed_switches &= ~mask;
        }
    }
    // Wakes the device loop.
    key_event.Set();
    // The waking calls come after the ring's lock has been given up, so a reader that wakes at
    // once does not have to wait for it.
    plat::WakeMessagePump();
    WakeCaret();
}

int GetSwitchEvent() {
    std::lock_guard lock(ring_mutex);
    const int write = switch_index & 0x07;
    const int read = (switch_index >> 3) & 0x07;
    // Equal indices mean an empty ring, reported as -1.
    if (read == write) return -1;
    const int event = switch_events[read];
    // The read index wraps within its three bits: after slot 7 comes slot 0.
    switch_index = uint8_t(write | (((read + 1) & 7) << 3));
    return event;
}

namespace {

// What a WAIT-ANY-KEY puts back when it ends: the waiting flag and the switch state.
struct SAnyKeyWait {
    int waiting = 0;
    // Kept over the wait because the switch that ends it is not passed to the machine.
    bool switch_held = false;
    int pressed = 0;
};

// Posts the release a held switch key still owes; from now on switch events are left for the wait.
SAnyKeyWait BeginAnyKeyWait() {
    plat::CScopedLock lock(timer_cs);
    // The release goes out before the state is saved, so the saved state no longer owes it and the
    // key does not stay pressed during the wait.
    machine.ReleaseHeldSwitch();
    // The earlier waiting flag is saved too, so that a wait inside another one does not end the
    // outer wait's hold on the events.
    SAnyKeyWait saved{waiting_any_key, machine.switch_held, machine.pressed_switches};
    waiting_any_key = 1;
    return saved;
}

// Consumes the waiting switch events: 1 when one of them was a press (which ends the wait).
int TakeSwitchPress() {
    // Releases are skipped, such as that of the switch which started the wait. Reading stops at
    // the first press, and later events stay in the ring.
    for (int event = GetSwitchEvent(); event >= 0; event = GetSwitchEvent())
        if (!(event & SW_RELEASE)) return 1;
    return 0;
}

void EndAnyKeyWait(const SAnyKeyWait& saved) {
    plat::CScopedLock lock(timer_cs);
    waiting_any_key = saved.waiting;
    machine.switch_held = saved.switch_held;
    machine.pressed_switches = saved.pressed;
}

}  // namespace

void WaitForAnyKeyOrSwitch() {
    // An active head pointer is left running; otherwise scanning stops, so that the frame does not
    // move during the wait.
    if (!head_pointer_active) StopScanning();
    const SAnyKeyWait saved = BeginAnyKeyWait();
    // The loop also ends when the device quits or scripted input runs out, since no key might come
    // after that.
    while (!bIsDeviceQuitting() && !bScriptInputEnded()) {
        // A key event is tried first; if there is one, the switch events are not read in that
        // turn.
        if (PopKeyEvent(0) >= 0 || TakeSwitchPress()) break;
        RunIdleTasks(1);
    }
    EndAnyKeyWait(saved);
}

int bScanInputActive() {
    // The on-screen keyboard counts as active input although its technique is NoScan, because a
    // switch press there still has an effect.
    return (machine.technique != NoScan && machine.technique != PointerSelect) || bSwitchesLeaveTheKeyboard();
}

void DrawScanHighlight(int type, int row_start, int led, int to_row, int to_col) {
    plat::CScopedLock lock(timer_cs);
    // For types that use cells these are row and sizes; for HIGHLIGHT_RECT they are pixels, which
    // FramePixels has already clipped.
    ZEPH_ASSERT(row_start >= 0);
    ZEPH_ASSERT(to_row >= 0);
    ZEPH_ASSERT(to_col >= 0);
    if (type == ST_USER_KEY) ZEPH_ASSERT(led < NUM_UD_LEDS);
    int x = 0, y = 0, w = 0, h = 0;
    // A type that draws no frame is passed on as an all-zero rectangle, which also wipes values
    // left by an incomplete calculation.
    if (!FrameRect(type, row_start, led, to_row, to_col, &x, &y, &w, &h)) x = y = w = h = 0;
    PlaceScanFrame(x, y, w, h);
}

void FramePointedKey(int key, int layout) {
    if (key == TEXT_STRIP_KEY) {
        DrawScanHighlight(ST_TEXT_STRIP, 0, 0, 0, 0);
    } else if (key >= WP_FIRST_SLOT_KEY && key < WP_FIRST_SLOT_KEY + TOTAL_WP_WORDS) {
        DrawScanHighlight(ST_PREDICTION_SLOT, 0, key - WP_FIRST_SLOT_KEY, 0, 0);
    } else if (key >= USER_KEY1 && key <= USER_KEY3) {
        // The third user key is mapped to light 2 by name, so its code need not follow directly on
        // the second one's.
        DrawScanHighlight(ST_USER_KEY, 0, key == USER_KEY3 ? 2 : key - USER_KEY1, 0, 0);
    } else if (in_menu) {
        // The menu item is traced back to its cell. An item without a cell, or with one beyond the
        // standard grid, clears the frame.
        const int cell = GetMenuItemCellKey(key);
        int rows = 0, cols = 0;
        GetKeyGrid(1, &rows, &cols);
        if (cell >= 0 && (cell >> 4) < rows && (cell & 15) < cols) {
            DrawScanHighlight(ST_ONE_KEY, cell >> 4, cell & 15, 1, 1);
        } else {
            DrawScanHighlight(0, 0, 0, 0, 0);
        }
    } else if (key >= 0 && key < 0x70) {
        int rows = 0, cols = 0;
        GetKeyGrid(layout, &rows, &cols);
        // Key 0x23 is row 2, column 3. A code outside the layout's grid clears the frame, so the
        // previous key does not stay marked.
        if ((key >> 4) < rows && (key & 15) < cols) {
            DrawScanHighlight(ST_ONE_KEY, key >> 4, key & 15, 1, 1);
        } else {
            DrawScanHighlight(0, 0, 0, 0, 0);
        }
    } else {
        DrawScanHighlight(0, 0, 0, 0, 0);
    }
}

void SetScanPosition(int level, int row, int column) {
    // The position is stored before the prompt is spoken, because ScanPromptPlace reads it back
    // for direct selection.
    direct_level = level;
    direct_row = row;
    direct_col = column;
    SpeakAuditoryPrompt(ScanPromptPlace());
}

void OnScanPromptDone() {
    plat::CScopedLock lock(timer_cs);
    // Nothing waits if the prompt was cancelled by StopStep, and the timer is then left stopped.
    if (!scan_active) return;
    scan_active = 0;
    // The step time starts only now, and only if the machine still wants to step and the technique
    // moves by timer.
    if (scan_step_timer >= 0 && step_period > 0 && machine.step_running) RestartTimer(scan_step_timer);
}

int bScanWaitsForPrompt() {
    return scan_active;
}

void ResetScanFrameAndSwitches() {
    ResetScanFrame();
    std::lock_guard lock(ring_mutex);
    // Write and read index both become 0, which means an empty ring. The held switches are
    // forgotten in the same locked section, so events and mask agree.
    switch_index = 0;
    pressed_switches = 0;
}

void ResetScanTimerIds() {
    // Only the ids are forgotten; no timer is stopped or freed here. Until new ids are set, the
    // tests for an id of 0 or more skip the timer calls.
    scan_step_timer = scan_accept_timer = scan_cancel_timer = -1;
}

int GetScanBlockFlagsAtKey(int page, int locations, int keyPosition) {
    for (const ScanBlock& block : PatternKeyBlocks(page, locations))
        if ((block.type & ST_BLK) && block.row * 16 + block.col == keyPosition) return 1;
    return 0;
}

namespace {

int RunStartScan(int, int bExecute) {
    // Called without bExecute, the handler changes nothing and just answers that the function is
    // available.
    if (bExecute) RequestScanStart();
    return 1;
}

// SCAN-WORD-LIST: with a scanning technique and the prediction bar shown, the word list is scanned next.
int RunScanWordList(int, int bExecute) {
    if (!bExecute) return 1;
    // Returns 0 when there is nothing to scan or no scanning method to do it with.
    if (!bScanInputActive() || !wp_visible) return 0;
    // The prediction is refreshed before the request, so that the word list is scanned with its
    // current words.
    RefreshMsgOrPrediction();
    RequestWordListScan();
    return 1;
}

int RunAccessMethodMenu(int, int bExecute) {
    if (bExecute) ShowAccessMethodMenu();
    return 1;
}

}  // namespace

void RegisterScanFunctions() {
    RegisterFunctionHandler(FN_SCAN_WORD_LIST, RunScanWordList);
    RegisterFunctionHandler(FN_START_SCAN, RunStartScan);
    RegisterFunctionHandler(FN_ACCESS_METHOD_MENU, RunAccessMethodMenu);
}

// The scan techniques: block scanning (auto, hold, step, two switches), the prediction list, directed and
// joystick movement over the key grid and the joystick's position list.
#include <algorithm>
#include <cstring>

#include "access/private/scan_machine.h"
#include "base/Settings.h"
#include "base/io.h"

namespace {

// MoveRow takes any value other than DIR_DOWN as up, and MoveColumn any value other than DIR_RIGHT
// as left, so a row direction must not be handed to MoveColumn or the reverse.
constexpr int DIR_DOWN = 1;
constexpr int DIR_RIGHT = 2;
constexpr int DIR_UP = 4;
constexpr int DIR_LEFT = 5;
// A prediction slot is posted as FIRST_SLOT_KEY plus its index, so slots 0 to 21 use the key codes
// 224 to 245.
constexpr int FIRST_SLOT_KEY = 224;
constexpr int SLOTS = 22;
// Indexed by the column of an ST_USER_KEY item. The codes are not consecutive (column 2 gives 212,
// not 211), so they are looked up rather than calculated.
constexpr int USER_KEY_CODES[] = {209, 210, 212};

// Tells the items a selection takes at once from those it opens first. ST_KEY is tested as a bit,
// the other types by equality.
bool bIsKeyItem(const ScanBlock& item) {
    return (item.type & ST_KEY) != 0 || item.type == ST_PREDICTION_SLOT || item.type == ST_USER_KEY ||
           item.type == ST_TEXT_STRIP;
}

bool bIsGroup(const ScanBlock& item) {
    return !bIsKeyItem(item) && (item.type & ST_BLK) != 0;
}

int Released(int event) {
    return (event & SW_RELEASE) != 0;
}

}  // namespace

// The order matters: BuildList runs once the new technique is set, and Stop comes last because for
// the grid techniques it calls GoHome, which reads the new layout, rows and columns. The step-scan
// start position is 16 divided by the layout, so layout 2 starts at index 8 and layout 4 at index
// 4; a layout below 1 divides by 1 instead of by zero.
void CScanMachine::Choose(ScanTechnique newTechnique, int newLayout, int newRows, int newCols) {
    technique = newTechnique;
    scan_layout = newLayout;
    scan_rows = newRows;
    scan_cols = newCols;
    if (bDoingBlockScan()) BuildList();
    if (technique == JoystickPatternScan)
        position_index = status.ScanType == SCAN_STEP ? 16 / (scan_layout < 1 ? 1 : scan_layout) : 0;
    if (technique != PointerSelect) switch_held = false;
    Stop();
}

bool CScanMachine::bDoingBlockScan() const {
    return technique == BlockAutoScan || technique == BlockStepScan || technique == BlockTwoSwitchScan;
}

// step_running mirrors the timer kept by m_world, so that JoystickSwitch can ask whether a step is
// pending. Start and stop the step through this pair, or the flag and the timer drift apart.
void CScanMachine::RestartStep(bool bBeep) {
    step_running = true;
    m_world.RestartStep(bBeep);
}

void CScanMachine::StopStep() {
    step_running = false;
    m_world.StopStep();
}

void CScanMachine::FrameItem(const ScanBlock& item) {
    m_framed = item;
    m_world.Frame(item);
}

void CScanMachine::FrameWhole() {
    // scan_block can outlive the list it was set for, so it is checked against the current pBlks
    // before use.
    if (scan_block >= 0 && scan_block < int(pBlks.size())) FrameItem(pBlks[size_t(scan_block)]);
}

// The top-left selectable key of a group alone (a group without one is framed whole).
void CScanMachine::FrameFirstKeyOf(const ScanBlock& group) {
    if (group.type == ST_SCREEN_GROUP && group.cols > 0) {
        FrameItem(ScanBlock{group.row, 0, 1, 1, ST_SCREEN_ENTRY});
        return;
    }
    if (!bIsGroup(group) || group.type == ST_PREDICTION_BAR || group.type == ST_USER_KEYS) {
        FrameItem(group);
        return;
    }
    // The search goes row by row, left to right, and a key's code is row * 16 + column. For a 2 by
    // 2 group at row 1, column 2 the codes tried are 18, 19, 34 and 35.
    for (int r = group.row; r < group.row + group.rows; ++r)
        for (int c = group.col; c < group.col + group.cols; ++c)
            if (m_world.bKeySelectable(r * 16 + c)) {
                FrameItem(ScanBlock{uint8_t(r), uint8_t(c), 1, 1, ST_KEY});
                return;
            }
    FrameItem(group);
}

// A negative rescans_left is the mark for "no scan running" that the switch and step handlers
// test. start_request is cleared here, so a caller that wants a new start must set it after this
// call. scan_block, switch_held and owed_release are left alone: the first lets a later start
// resume, the other two let a key press still wait for its release.
void CScanMachine::Stop() {
    StopStep();
    m_world.StopAccept();
    scan_phase = PHASE_IDLE;
    start_request = false;
    rescans_left = -1;
    if (technique == DirectedScan || technique == JoystickScan) {
        GoHome();
        return;
    }
    scan_row = scan_col = 0;
    FrameItem(ScanBlock{});
}

// The handlers of every technique, in the order of ScanTechnique; an absent handler does nothing.
const CScanMachine::ScanMethodHandlers CScanMachine::scan_method_handlers[] = {
    {nullptr, nullptr, nullptr, nullptr},  // NoScan
    {&CScanMachine::StartBlocks, &CScanMachine::BlockAutoSwitch, &CScanMachine::BlockStepTick,
     &CScanMachine::SelectFramed},  // BlockAutoScan
    {&CScanMachine::StartBlocks, &CScanMachine::StepSwitch, &CScanMachine::StepTickSelects,
     &CScanMachine::SelectFramed},  // BlockStepScan
    {&CScanMachine::StartBlocks, &CScanMachine::TwoSwitchSwitch, &CScanMachine::BlockStepTick,
     &CScanMachine::SelectFramed},  // BlockTwoSwitchScan
    {&CScanMachine::StartWordList, &CScanMachine::WordListSwitch, &CScanMachine::WordListStep,
     &CScanMachine::WordListAcceptTick},  // PredictionListScan
    {&CScanMachine::GoHome, &CScanMachine::DirectedSwitch, &CScanMachine::DirectedStep,
     &CScanMachine::SelectGridKey},  // DirectedScan
    {&CScanMachine::StartPattern, &CScanMachine::PatternSwitch, &CScanMachine::PatternStep,
     &CScanMachine::SelectGridKey},  // JoystickPatternScan
    {&CScanMachine::GoHome, &CScanMachine::JoystickSwitch, &CScanMachine::JoystickStep,
     &CScanMachine::SelectGridKey},        // JoystickScan
    {nullptr, nullptr, nullptr, nullptr},  // PointerSelect
};
// ScanMethod indexes the table with the enum value, so a technique added before PointerSelect
// needs its own row at the same place.
static_assert(std::size(CScanMachine::scan_method_handlers) == PointerSelect + 1);

const CScanMachine::ScanMethodHandlers& CScanMachine::ScanMethod() const {
    // A technique outside the enum's range falls back to the NoScan row, whose handlers are all
    // null, so the four entry points below then do nothing.
    return scan_method_handlers[technique >= NoScan && technique <= PointerSelect ? technique : NoScan];
}

void CScanMachine::Start() {
    if (ScanMethod().start) (this->*ScanMethod().start)();
}

void CScanMachine::OnSwitch(SwitchEvent event) {
    if (ScanMethod().on_switch) (this->*ScanMethod().on_switch)(event);
}

void CScanMachine::OnStepTick() {
    if (ScanMethod().step_tick) (this->*ScanMethod().step_tick)();
}

void CScanMachine::OnAcceptTick() {
    if (ScanMethod().accept_tick) (this->*ScanMethod().accept_tick)();
}

// ---- Block techniques ----

void CScanMachine::AppendScreenGroups(bool bTopStrip) {
    // Groups without entries are left out, since the scan would pause on them and EnterGroup would
    // open an empty list.
    for (const ScanBlock& group : m_world.ScreenGroups(bTopStrip))
        if (group.type == ST_SCREEN_GROUP && group.cols > 0) pBlks.push_back(group);
}

void CScanMachine::AppendOrder(const char* order, const std::vector<ScanBlock>& keys) {
    // The letters are worked through from left to right, so the order string is the scan order.
    // With "TK" the top strip's groups and the text strip come before the key blocks; a letter
    // given twice is appended twice.
    for (const char* p = order; *p; ++p) {
        switch (*p) {
            case 'K':
                pBlks.insert(pBlks.end(), keys.begin(), keys.end());
                AppendScreenGroups(false);
                break;
            case 'W':
                // Slot 0 stands for the whole bar: without a word there the bar is not listed.
                if (m_world.bPredictionBarShown() && m_world.bSlotHasWord(0))
                    pBlks.push_back(ScanBlock{0, 0, 1, 1, ST_PREDICTION_BAR});
                break;
            case 'T':
                AppendScreenGroups(true);
                pBlks.push_back(ScanBlock{0, 0, 1, 1, ST_TEXT_STRIP});
                break;
            case 'L':
                pBlks.push_back(ScanBlock{0, 0, 1, 3, ST_USER_KEYS});
                break;
            default:
                break;
        }
    }
}

void CScanMachine::BuildList() {
    const bool keep = keep_list;
    // keep_list is good for one build. It is read and cleared first, so every way out of this
    // method leaves it false.
    keep_list = false;
    if (keep && m_world.bPredictionBarShown() && m_world.bSlotHasWord(0)) {
        pBlks.clear();
        // The list stops at the first empty slot. With words in slots 0, 1, 2 and 4 it holds slots
        // 0 to 2.
        for (int slot = 0; slot < SLOTS && m_world.bSlotHasWord(slot); ++slot)
            pBlks.push_back(ScanBlock{0, uint8_t(slot), 1, 1, ST_PREDICTION_SLOT});
        return;
    }
    // MORE-ITEMS chose from the activity row: the row's keys are scanned again on the next frame.
    const bool inTopRow = !pBlks.empty() && std::all_of(pBlks.begin(), pBlks.end(), [](const ScanBlock& b) {
        // std::all_of is true for an empty range, which is why the list is tested for being empty
        // first.
        return b.row == 0 && b.rows == 1;
    });
    // Returning here leaves pBlks as it was, so the same row is scanned again without being
    // reopened from the full list.
    if (keep && inTopRow && m_world.bLastCodeWasMoreItems()) return;
    const char* order = status.ScanOrder;
    // strspn counts the leading characters that come from the set, so the two lengths differ as
    // soon as one foreign character appears. "KWX" gives 2 against 3 and is replaced by the
    // default, in the settings too. An empty order passes with 0 against 0.
    if (std::strspn(order, "KWTL") != std::strlen(order)) {
        status.ScanOrder.SetText(DEFAULT_SCAN_ORDER);
        order = DEFAULT_SCAN_ORDER;
    }
    pBlks.clear();
    AppendOrder(order, m_world.KeyBlocks());
    // The status keys go with the top strip; an order that leaves the strip out still reaches them.
    if (!std::strchr(order, 'T')) AppendScreenGroups(true);
    if (int(pBlks.size()) > MAX_BLKS) pBlks.resize(MAX_BLKS);
}

// A plain block counts as selectable as soon as one key inside its rectangle is, so blocks holding
// nothing but unselectable keys are passed over.
bool CScanMachine::bSelectable(const ScanBlock& item) {
    switch (item.type) {
        case ST_PREDICTION_BAR:
            return m_world.bPredictionBarShown() && m_world.bSlotHasWord(0);
        case ST_PREDICTION_SLOT:
            return m_world.bSlotHasWord(item.col);
        case ST_TEXT_STRIP:
        case ST_SCREEN_ENTRY:
            return true;
        case ST_SCREEN_GROUP:
            return item.cols > 0;
        default:
            break;
    }
    for (int r = item.row; r < item.row + item.rows; ++r)
        for (int c = item.col; c < item.col + item.cols; ++c)
            if (m_world.bKeySelectable(r * 16 + c)) return true;
    return false;
}

// The first selectable block from `from` on; a user-key block ends the search. -1 when none.
int CScanMachine::FindSelectable(int from) {
    // A negative start is taken as 0, and a start at or past the end finds nothing, so callers can
    // pass scan_block + 1 unchecked.
    for (int i = from < 0 ? 0 : from; i < int(pBlks.size()); ++i) {
        const ScanBlock& item = pBlks[size_t(i)];
        if (item.type == ST_USER_KEYS || item.type == ST_USER_KEY) return -1;
        if (bSelectable(item)) return i;
    }
    return -1;
}

// The end of the list was passed: false when the scan cycles have run out (scanning stopped).
bool CScanMachine::bWrap() {
    // With two switches the user moves the frame, so the list cycles without using up rescans.
    if (technique == BlockTwoSwitchScan) return true;
    // The count is of repeats after the first pass. With rescans_left at 1 the first end of the
    // list lowers it to 0 and a second pass runs; the next end stops the scan.
    if (rescans_left <= 0) {
        Stop();
        return false;
    }
    --rescans_left;
    return true;
}

// Two attempts are enough: one for the rest of the list and one from its start after a wrap. In a
// list of three with scan_block 1 and block 2 unselectable, the first search fails, next becomes
// 3, bWrap is asked, and the second search starts at 0. When that fails as well, the scan stops
// instead of looping.
void CScanMachine::Advance() {
    int next = scan_block + 1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (next >= int(pBlks.size())) {
            if (!bWrap()) return;
            next = 0;
        }
        const int found = FindSelectable(next);
        if (found >= 0) {
            scan_block = found;
            FrameWhole();
            RestartStep(true);
            return;
        }
        // A search that found nothing is treated as having reached the end, so going back to the
        // start still costs a scan cycle.
        next = int(pBlks.size());
    }
    Stop();
}

void CScanMachine::StartBlocks() {
    // Whether to resume is decided against the old list, before BuildList replaces it. The new
    // list may be shorter, so scan_block is compared with its size once more below.
    const bool resume = status.ScanDirection == 2 &&
                        (scan_layout == 2 || scan_layout == 3 || scan_layout == 4) && !reset_request &&
                        scan_block < int(pBlks.size());
    BuildList();
    if (!resume || scan_block >= int(pBlks.size())) scan_block = 0;
    reset_request = false;
    scan_level = 0;
    // Two-switch scanning runs the automatic path whatever scan type is set.
    const int scanType = technique == BlockTwoSwitchScan ? SCAN_AUTO : int(status.ScanType);
    const int found = FindSelectable(scan_block);
    if (scanType == SCAN_AUTO) {
        scan_phase = PHASE_LIST;
        if (found < 0) {
            // With the count negative, the next press in AutoSwitch comes back to StartBlocks and
            // tries again.
            rescans_left = -1;
            return;
        }
        scan_block = found;
        FrameWhole();
        rescans_left = status.Rescans;
        RestartStep(true);
        return;
    }
    // Hold scanning waits in PHASE_LIST and step scanning in PHASE_IDLE. No step is started for
    // either; the first press in HoldSwitch or StepSwitch sets the scan going.
    scan_phase = scanType == SCAN_HOLD ? PHASE_LIST : PHASE_IDLE;
    if (found < 0) {
        // Nothing can be framed yet, so another start is asked for rather than leaving the scan
        // dead.
        start_request = true;
        return;
    }
    scan_block = found;
    FrameFirstKeyOf(pBlks[size_t(scan_block)]);
}

void CScanMachine::EnterGroup() {
    if (!ZEPH_ASSERT(scan_block < int(pBlks.size()) && (pBlks[size_t(scan_block)].type & ST_BLK))) return;
    // The group is copied because pBlks, which holds it, is replaced at the end of this method.
    const ScanBlock group = pBlks[size_t(scan_block)];
    if (!ZEPH_ASSERT(!(group.type & ST_KEY))) return;
    std::vector<ScanBlock> inner;
    scan_phase = PHASE_LIST;
    scan_level = 0;
    if (group.type == ST_PREDICTION_BAR) {
        for (int slot = 0; slot < SLOTS; ++slot)
            if (m_world.bSlotHasWord(slot))
                inner.push_back(ScanBlock{0, uint8_t(slot), 1, 1, ST_PREDICTION_SLOT});
    } else if (group.type == ST_USER_KEYS) {
        for (int key = 0; key < 3; ++key)
            inner.push_back(ScanBlock{0, uint8_t(key), 1, 1, ST_USER_KEY});
    } else if (group.type == ST_SCREEN_GROUP) {
        for (int entry = 0; entry < group.cols; ++entry)
            inner.push_back(ScanBlock{group.row, uint8_t(entry), 1, 1, ST_SCREEN_ENTRY});
    } else if (group.rows < 2 || group.cols < 2) {
        // A group one key high or wide has no lines to choose between, so its keys are listed
        // directly. The lines made in the branch below have this shape, and so opening one of them
        // leads here.
        for (int r = group.row; r < group.row + group.rows; ++r)
            for (int c = group.col; c < group.col + group.cols; ++c)
                inner.push_back(ScanBlock{uint8_t(r), uint8_t(c), 1, 1, ST_KEY});
    } else {
        // A group of 3 rows and 4 columns becomes four blocks of 3 by 1 when ScanDirection is 1,
        // and three blocks of 1 by 4 otherwise.
        const bool columns = status.ScanDirection == 1;
        const int lines = columns ? group.cols : group.rows;
        for (int i = 0; i < lines; ++i)
            inner.push_back(columns ? ScanBlock{group.row, uint8_t(group.col + i), group.rows, 1, ST_BLK}
                                    : ScanBlock{uint8_t(group.row + i), group.col, 1, group.cols, ST_BLK});
        scan_phase = PHASE_LINES;
        // scan_level records that the list holds lines. StepSwitch needs it to get back to the
        // right phase after PHASE_EXTRA_HIT has overwritten scan_phase.
        scan_level = 1;
    }
    pBlks = inner;
    // Index 0 is just a starting point and may be unselectable, so callers run FindSelectable
    // before framing.
    scan_block = 0;
}

// Enters the framed group and frames its first selectable sub-block whole; false (scanning stopped) when
// it has none.
bool CScanMachine::bEnterAndFrame() {
    EnterGroup();
    const int found = FindSelectable(0);
    if (found < 0) {
        Stop();
        return false;
    }
    scan_block = found;
    FrameWhole();
    return true;
}

// owed_release is cleared once it is posted, so a press gets one release even when several switch
// releases follow. Without an owed release the method does no more than clear switch_held.
void CScanMachine::ReleaseHeldSwitch() {
    switch_held = false;
    if (owed_release < 0) return;
    m_world.PostRelease(owed_release);
    owed_release = -1;
    restart_pending = true;
}

void CScanMachine::PostSelected(int key) {
    ReleasePosted(m_world.PostPress(key));
}

// The release of a posted press (code; -1 when none went out) goes out now, or when the holding switch
// opens.
void CScanMachine::ReleasePosted(int code) {
    if (code < 0) return;
    // While the selecting switch is closed the posted key stays down too, and ReleaseHeldSwitch
    // lets it go later. There is room for one owed code.
    if (switch_held) {
        owed_release = code;
        return;
    }
    m_world.PostRelease(code);
    restart_pending = true;
}

void CScanMachine::SelectFramed() {
    if (scan_block < 0 || scan_block >= int(pBlks.size())) return;
    // A copy, so that the item stays valid whatever the posting calls do to the list.
    const ScanBlock item = pBlks[size_t(scan_block)];
    int key = -1;
    if (item.type == ST_PREDICTION_SLOT) {
        key = FIRST_SLOT_KEY + item.col;
        // When the next slot also holds a word, the following BuildList offers the slots again
        // instead of the full list.
        keep_list = m_world.bSlotHasWord(item.col + 1);
    } else if (item.type == ST_USER_KEY) {
        key = USER_KEY_CODES[item.col % 3];
    } else if (item.type == ST_TEXT_STRIP) {
        key = TEXT_STRIP_KEY;
    } else if (item.type == ST_SCREEN_ENTRY) {
        // Screen entries are posted here by group and entry, not by key code. key stays -1, so
        // PostSelected below is skipped.
        ReleasePosted(m_world.PostScreenEntry(item.row, item.col));
    } else if (item.type == ST_KEY || item.type == ST_ONE_KEY) {
        // Row 2, column 5 gives 2 * 16 + 5 = 37.
        key = item.row * 16 + item.col;
        if (item.row == 0 && m_world.bKeyHoldsMoreItems(key)) keep_list = true;
    } else {
        ZEPH_ASSERT(false);
    }
    if (key >= 0) PostSelected(key);
    // Stopping after the post is harmless to an owed release, because Stop does not touch
    // owed_release.
    Stop();
}

void CScanMachine::RequestWordList() {
    prediction_request = true;
    m_world.Rechoose(true);
    // Set after Rechoose, because a Stop on the way there would clear the request.
    start_request = true;
}

// Auto scanning, or hold scanning when the scan type says so.
void CScanMachine::BlockAutoSwitch(SwitchEvent event) {
    if (status.ScanType == SCAN_HOLD) {
        HoldSwitch(event);
    } else {
        AutoSwitch(event);
    }
}

// The step of the automatic block techniques moves through a list; in any other phase it only runs on.
void CScanMachine::BlockStepTick() {
    if (scan_phase == PHASE_LIST || scan_phase == PHASE_LINES) {
        Advance();
    } else {
        RestartStep(true);
    }
}

void CScanMachine::AutoSwitch(SwitchEvent event) {
    if (Released(event)) {
        ReleaseHeldSwitch();
        if (scan_phase == PHASE_LIST || scan_phase == PHASE_LINES) RestartStep(true);
        return;
    }
    // No scan is running, so this press starts one and selects nothing.
    if (rescans_left < 0) {
        StartBlocks();
        switch_held = true;
        return;
    }
    // A press during the accept pause withdraws the pending selection and scans the full list
    // afresh.
    if (scan_phase == PHASE_ACCEPTING) {
        m_world.StopAccept();
        StartBlocks();
        return;
    }
    if (scan_phase != PHASE_EXTRA_HIT && scan_phase != PHASE_LIST && scan_phase != PHASE_LINES) return;
    const ScanBlock item = pBlks[size_t(scan_block)];
    // A key is not posted yet: the accept timer runs first, and its tick reaches SelectFramed.
    if (bIsKeyItem(item)) {
        StopStep();
        scan_phase = PHASE_ACCEPTING;
        m_world.StartAccept();
    } else if (scan_phase == PHASE_LIST && status.ScanMode1 == 0) {
        // With ScanMode1 at 0 a block needs a second press. A 3 by 4 block takes four presses to
        // reach a key: one for PHASE_EXTRA_HIT, one to open the block into lines, one to open a
        // line into keys, and one on the key itself. Lines skip the extra press because their
        // phase is PHASE_LINES.
        StopStep();
        scan_phase = PHASE_EXTRA_HIT;
        FrameFirstKeyOf(item);
        m_world.StartCancel();
    } else {
        m_world.FreeCancel();
        // The inner list gets the full number of cycles, whatever the outer one used up.
        rescans_left = status.Rescans;
        if (!bEnterAndFrame()) return;
    }
    // The frame stands still while the switch is closed. The release branch above restarts the
    // step for a list or lines, but not for PHASE_EXTRA_HIT, which waits for a press.
    StopStep();
    switch_held = true;
}

void CScanMachine::HoldSwitch(SwitchEvent event) {
    if (Released(event)) {
        ReleaseHeldSwitch();
        // Releases during the accept pause or while idle do not choose anything.
        if (scan_phase != PHASE_LIST && scan_phase != PHASE_LINES) return;
        StopStep();
        const ScanBlock item = pBlks[size_t(scan_block)];
        if (bIsKeyItem(item)) {
            FrameItem(item);
            scan_phase = PHASE_ACCEPTING;
            m_world.StartAccept();
        } else if (item.type == ST_PREDICTION_BAR) {
            RequestWordList();
        } else {
            // The phase set by EnterGroup stays, so the next press finds PHASE_LIST or
            // PHASE_LINES, does not rebuild the list, and scans inside the opened group.
            EnterGroup();
            const int found = FindSelectable(0);
            if (found < 0) {
                Stop();
                return;
            }
            scan_block = found;
            FrameFirstKeyOf(pBlks[size_t(scan_block)]);
        }
        return;
    }
    switch_held = true;
    // From these two phases the scan begins again at the full list; a press on top of an accept
    // pause therefore cancels the selection.
    if (scan_phase == PHASE_IDLE || scan_phase == PHASE_ACCEPTING) {
        if (scan_phase == PHASE_ACCEPTING) m_world.StopAccept();
        scan_phase = PHASE_LIST;
        scan_level = 0;
        BuildList();
    }
    const int found = FindSelectable(0);
    if (found < 0) {
        start_request = true;
        return;
    }
    scan_block = found;
    FrameWhole();
    rescans_left = status.Rescans;
    RestartStep(true);
}

void CScanMachine::StepSwitch(SwitchEvent event) {
    if (Released(event)) {
        ReleaseHeldSwitch();
        // The pause is timed from the release. When it runs out, StepTickSelects takes the framed
        // item; another press before that moves on instead.
        if (scan_phase == PHASE_LIST || scan_phase == PHASE_LINES) RestartStep(false);
        return;
    }
    switch_held = true;
    if (scan_phase == PHASE_IDLE) {
        scan_phase = PHASE_LIST;
        scan_level = 0;
        if (reset_request || pBlks.empty()) BuildList();
        // reset_request is read twice, for the rebuild and for the start index, so it may be
        // cleared only after this line.
        const int found = FindSelectable(reset_request ? 0 : scan_block);
        reset_request = false;
        if (found < 0) {
            start_request = true;
            return;
        }
        scan_block = found;
        rescans_left = status.Rescans;
        FrameWhole();
        Beep();
    } else if (scan_phase == PHASE_EXTRA_HIT) {
        Beep();
        // This is the extra press: the frame stays on the sub-block already shown, and scan_level
        // tells which phase PHASE_EXTRA_HIT replaced.
        scan_phase = scan_level ? PHASE_LINES : PHASE_LIST;
    } else {
        rescans_left = status.Rescans;
        Advance();
        // Advance starts the step timer, which must not run while the switch is closed, or the
        // item would be taken under a held switch.
        StopStep();
    }
}

// The pause after a step press: the framed item is taken.
void CScanMachine::StepTickSelects() {
    if (scan_phase != PHASE_LIST && scan_phase != PHASE_LINES) return;
    const ScanBlock item = pBlks[size_t(scan_block)];
    if (bIsKeyItem(item)) {
        SelectFramed();
        return;
    }
    if (item.type == ST_PREDICTION_BAR) {
        StopStep();
        RequestWordList();
        return;
    }
    StopStep();
    if (!bEnterAndFrame()) return;
    // With ScanMode1 at 0 the opened group waits for a press. Otherwise the timer runs on, and its
    // next tick takes the framed sub-block.
    if (status.ScanMode1 == 0) {
        scan_phase = PHASE_EXTRA_HIT;
        Beep();
    } else {
        RestartStep(true);
    }
}

void CScanMachine::TwoSwitchSwitch(SwitchEvent event) {
    const int code = event & 0x7FFF;
    const bool selecting = code == SW_LINE1 || code == SW_LINE2;
    if (Released(event)) {
        // switch_held is set only when a key item was selected, so releasing the switch after
        // opening a group does not stop the scan.
        if (selecting && switch_held) {
            ReleaseHeldSwitch();
            Stop();
        }
        if (status.ScanType == SCAN_HOLD) StopStep();
        m_world.StartCancel();
        return;
    }
    if (!selecting) {
        m_world.FreeCancel();
        if (scan_phase == PHASE_IDLE) {
            StartBlocks();
        } else {
            Advance();
        }
        return;
    }
    if (scan_phase != PHASE_LIST && scan_phase != PHASE_LINES) return;
    const ScanBlock item = pBlks[size_t(scan_block)];
    if (bIsKeyItem(item)) {
        // Must be set before SelectFramed: ReleasePosted looks at it to decide whether the key's
        // release waits for this switch to open.
        switch_held = true;
        SelectFramed();
        return;
    }
    if (item.type == ST_PREDICTION_BAR) {
        RequestWordList();
        return;
    }
    if (bEnterAndFrame()) Beep();
}

void CScanMachine::Beep() {
    m_world.Beep();
}

// ---- Grid techniques ----

// The grid's rows are followed by the text strip (row == rows) and, while a key pick shows them, the row of
// status keys (row == rows + 1).
int CScanMachine::StatusKeyCount() {
    const std::vector<ScanBlock> groups = m_world.ScreenGroups(true);
    return groups.empty() ? 0 : groups.front().cols;
}

// With 4 grid rows, rows 0 to 3 are keys, row 4 is the text strip and row 5 the status keys. The
// strip's width of 0 makes MoveColumn return at once.
int CScanMachine::RowWidth(int row) {
    if (row < scan_rows) return scan_cols;
    return row == scan_rows ? 0 : StatusKeyCount();
}

void CScanMachine::FrameGridKey() {
    // If the status keys have gone or shrunk since the row was entered, the text strip is framed
    // instead.
    if (scan_row > scan_rows && scan_col < StatusKeyCount()) {
        FrameItem(ScanBlock{STATUS_KEYS_GROUP, uint8_t(scan_col), 1, 1, ST_SCREEN_ENTRY});
    } else if (scan_row >= scan_rows) {
        FrameItem(ScanBlock{0, 0, 1, 1, ST_TEXT_STRIP});
    } else {
        FrameItem(ScanBlock{uint8_t(scan_row), uint8_t(scan_col), 1, 1, ST_KEY});
    }
}

void CScanMachine::GoHome() {
    switch (scan_layout) {
        case 1:
            scan_row = 2, scan_col = 4;
            break;
        case 3:
            scan_row = 1, scan_col = 2;
            break;
        case 5:
        case 7:
            scan_row = 3, scan_col = 5;
            break;
        case 6:
            scan_row = 4, scan_col = 8;
            break;
        default:
            scan_row = 0, scan_col = 0;
            break;
    }
    if (m_world.bLastCodeWasMoreItems()) scan_row = 0;
    // The home position is fixed by layout, so it is pulled back inside a smaller grid: row 3 in a
    // grid of 3 rows becomes row 2.
    if (scan_row >= scan_rows) scan_row = scan_rows > 0 ? scan_rows - 1 : 0;
    if (scan_col >= scan_cols) scan_col = scan_cols > 0 ? scan_cols - 1 : 0;
    // DirectedSwitch reverses the direction on each steering press, so starting with up and left
    // makes the first press go down or right.
    m_row_direction = DIR_UP;
    m_col_direction = DIR_LEFT;
    scan_level = 1;
    FrameGridKey();
}

bool CScanMachine::bRowSelectable(int row) {
    if (row == scan_rows) return !status.SkipTextArea;
    if (row > scan_rows) return StatusKeyCount() > 0;
    for (int c = 0; c < scan_cols; ++c)
        if (m_world.bKeySelectable(row * 16 + c)) return true;
    return false;
}

// One row down (DIR_DOWN) or up, past the last row to the text strip unless it is skipped and to the status
// keys while they are shown; a wrap costs a scan cycle.
void CScanMachine::MoveRow(int direction) {
    const int last = scan_rows + 1;
    int row = scan_row;
    // The limit ends the loop when no row is selectable.
    for (int tries = 0; tries <= scan_rows + 2; ++tries) {
        row += direction == DIR_DOWN ? 1 : -1;
        if (row > last) {
            row = 0;
            --rescans_left;
        } else if (row < 0) {
            row = last;
            --rescans_left;
        }
        // Stop has homed the frame by the time this returns, and the negative count tells the step
        // handlers not to restart the timer. With 4 grid rows, going down from row 5 wraps to row
        // 0 and lowers a count of 2 to 1.
        if (rescans_left < 0) {
            Stop();
            return;
        }
        if (bRowSelectable(row)) break;
    }
    scan_row = row;
    // The status row can be narrower than the grid, so the column is pulled back to its last key.
    // The outer max keeps it at 0 when the count is zero.
    if (row > scan_rows) scan_col = std::max(0, std::min(scan_col, StatusKeyCount() - 1));
}

void CScanMachine::MoveColumn(int direction) {
    const int width = RowWidth(scan_row);
    if (width <= 0) return;
    int col = scan_col;
    for (int tries = 0; tries < width; ++tries) {
        col += direction == DIR_RIGHT ? 1 : -1;
        if (col >= width) {
            col = 0;
            --rescans_left;
        } else if (col < 0) {
            col = width - 1;
            --rescans_left;
        }
        if (rescans_left < 0) {
            Stop();
            return;
        }
        // Entries in the status row are not grid keys and are accepted without asking
        // bKeySelectable.
        if (scan_row > scan_rows || m_world.bKeySelectable(scan_row * 16 + col)) break;
    }
    scan_col = col;
}

void CScanMachine::SelectGridKey() {
    int key = TEXT_STRIP_KEY;
    if (technique == JoystickPatternScan) {
        if (position_index < int(positions.size())) {
            const auto [row, col] = positions[size_t(position_index)];
            if (row < 2) key = row * 16 + col;
        }
    } else if (scan_row < scan_rows) {
        key = scan_row * 16 + scan_col;
    } else if (scan_row > scan_rows) {
        ReleasePosted(m_world.PostScreenEntry(STATUS_KEYS_GROUP, scan_col));
        Stop();
        return;
    }
    PostSelected(key);
    Stop();
}

void CScanMachine::DirectedSwitch(SwitchEvent event) {
    const int code = event & 0x7FFF;
    if (Released(event)) {
        if (code == SW_LINE2 && switch_held) {
            ReleaseHeldSwitch();
            GoHome();
            return;
        }
        switch_held = false;
        if (rescans_left < 0) return;
        // In automatic scanning, a release after the first step lets the frame run on, and a later
        // press reverses it. A release before the first step stops the scan and starts the accept
        // pause, so a short tap selects.
        if (status.ScanType == SCAN_AUTO && m_moved) return;
        StopStep();
        if (!status.Manual) m_world.StartAccept();
        return;
    }
    if (code == SW_LINE2 && status.Manual) {
        StopStep();
        switch_held = true;
        SelectGridKey();
        return;
    }
    // Without Manual the second switch steers rows just like the first.
    const int steer = code == SW_LINE2 ? SW_LINE1 : code;
    FrameGridKey();
    if (steer == SW_LINE1) {
        m_row_direction = m_row_direction == DIR_DOWN ? DIR_UP : DIR_DOWN;
    } else {
        m_col_direction = m_col_direction == DIR_RIGHT ? DIR_LEFT : DIR_RIGHT;
    }
    // scan_phase carries the switch code here, and DirectedStep reads it to choose between rows
    // and columns.
    scan_phase = steer;
    m_world.StopAccept();
    rescans_left = status.Rescans;
    m_moved = false;
    RestartStep(true);
}

void CScanMachine::DirectedStep() {
    if (scan_phase == SW_LINE1) {
        MoveRow(m_row_direction);
    } else {
        MoveColumn(m_col_direction);
    }
    m_moved = true;
    // The scan ran out during the move and Stop has already homed the frame; restarting the step
    // would set it going again.
    if (rescans_left < 0) return;
    FrameGridKey();
    RestartStep(true);
}

void CScanMachine::JoystickSwitch(SwitchEvent event) {
    const int code = event & 0x7FFF;
    if (Released(event)) {
        if (code == SW_LINE4) {
            if (switch_held) {
                ReleaseHeldSwitch();
                GoHome();
            }
            return;
        }
        // The accept pause begins once all direction switches are open, so letting go of one half
        // of a diagonal does not end the movement. In automatic scanning this applies only until
        // the first step, while scan_phase is still PHASE_IDLE.
        if ((pressed_switches & 0x1E) == 0 && step_running &&
            (status.ScanType != SCAN_AUTO || scan_phase == PHASE_IDLE)) {
            StopStep();
            if (!status.Manual) m_world.StartAccept();
        }
        return;
    }
    if (code == SW_LINE4) {
        if (status.Manual) {
            StopStep();
            switch_held = true;
            SelectGridKey();
        }
        return;
    }
    // A second direction joining the first does not restart the timer; the next step simply reads
    // both.
    if ((pressed_switches & 0x1E) == code || pressed_switches == 0) {
        m_world.StopAccept();
        rescans_left = status.Rescans;
        scan_phase = PHASE_IDLE;
        RestartStep(false);
    }
}

void CScanMachine::JoystickStep() {
    // The direction follows the stick while it is held. In automatic scanning with the stick back
    // at rest, the last direction is kept, which is what keeps the frame moving.
    if (scan_phase == PHASE_IDLE || status.ScanType != SCAN_AUTO || (pressed_switches & 0x1E))
        scan_phase = pressed_switches & 0x1E;
    const int before = scan_row;
    if (scan_phase & SW_LINE3) MoveRow(DIR_UP);
    if (rescans_left >= 0 && (scan_phase & SW_LINE2)) MoveRow(DIR_DOWN);
    if (rescans_left < 0) return;
    const bool row_moved = (scan_phase & (SW_LINE3 | SW_LINE2)) != 0;
    const int horizontal = scan_phase & (SW_LINE1 | SW_LINE0);
    const int width = scan_row > scan_rows ? StatusKeyCount() : scan_cols;
    if (horizontal && row_moved && width > 0) {
        // A diagonal moves as many columns as rows, so it stays diagonal when MoveRow skips a row.
        // Going from row 1 to row 3 gives 2 places: in a width of 6, column 4 moving right lands
        // on 0 and column 1 moving left on 5. Adding width before the second modulo corrects the
        // negative remainder.
        int places = scan_row - before;
        if (places < 0) places = -places;
        if (places == 0) places = 1;
        const int sign = horizontal == SW_LINE0 ? 1 : -1;
        scan_col = ((scan_col + sign * places) % width + width) % width;
    } else if (horizontal == SW_LINE1) {
        MoveColumn(DIR_LEFT);
    } else if (horizontal == SW_LINE0) {
        MoveColumn(DIR_RIGHT);
    }
    if (rescans_left < 0) return;
    FrameGridKey();
    RestartStep(false);
}

// ---- Position list (joystick on the 2- and 4-key layouts) ----

int CScanMachine::PositionCount() const {
    // The text strip is one extra position behind the list: with 8 positions its index is 8,
    // unless it is skipped.
    return int(positions.size()) + (status.SkipTextArea ? 0 : 1);
}

bool CScanMachine::bPositionSelectable(int index) {
    if (index >= int(positions.size())) return true;
    const auto [row, col] = positions[size_t(index)];
    return m_world.bKeySelectable(row * 16 + col);
}

void CScanMachine::FramePosition() {
    // The index may lie beyond the list after a change of layout or of SkipTextArea, so it starts
    // over at 0.
    if (position_index >= PositionCount()) position_index = 0;
    if (position_index >= int(positions.size())) {
        FrameItem(ScanBlock{0, 0, 1, 1, ST_TEXT_STRIP});
        return;
    }
    const auto [row, col] = positions[size_t(position_index)];
    FrameItem(ScanBlock{uint8_t(row), uint8_t(col), 1, 1, ST_KEY});
}

void CScanMachine::AdvancePosition() {
    const int count = PositionCount();
    if (count <= 0) return;
    int index = position_index;
    for (int tries = 0; tries < count; ++tries) {
        if (++index >= count) {
            index = 0;
            // The scan type is tested first, so a wrap in hold or step scanning leaves
            // rescans_left alone.
            if (status.ScanType == SCAN_AUTO && --rescans_left < 0) {
                Stop();
                return;
            }
        }
        if (bPositionSelectable(index)) break;
    }
    position_index = index;
    FramePosition();
}

void CScanMachine::StartPattern() {
    FramePosition();
    scan_phase = PHASE_IDLE;
    if (status.ScanType == SCAN_AUTO) {
        scan_phase = PHASE_MOVING;
        rescans_left = status.Rescans;
        RestartStep(true);
    }
}

void CScanMachine::PatternStep() {
    AdvancePosition();
    // Hold scanning does not set rescans_left, which is still -1 from Stop, so the count may end
    // the stepping in automatic scanning alone.
    if (rescans_left >= 0 || status.ScanType != SCAN_AUTO) RestartStep(true);
}

void CScanMachine::PatternSwitch(SwitchEvent event) {
    if (Released(event)) {
        ReleaseHeldSwitch();
        if (status.ScanType == SCAN_HOLD && scan_phase == PHASE_MOVING) {
            StopStep();
            m_world.StartAccept();
            scan_phase = PHASE_ACCEPTING;
        } else if (status.ScanType == SCAN_STEP && scan_phase == PHASE_MOVING) {
            // The accept pause starts over at each release, so the position is taken once no
            // further press comes in time.
            m_world.StopAccept();
            m_world.StartAccept();
        }
        return;
    }
    switch (status.ScanType) {
        case SCAN_AUTO:
            if (scan_phase == PHASE_IDLE) {
                FramePosition();
                // The press asks for a start; StartPattern then begins the movement with a fresh
                // count.
                start_request = true;
            } else if (scan_phase == PHASE_MOVING) {
                StopStep();
                m_world.StartAccept();
                scan_phase = PHASE_ACCEPTING;
            } else if (scan_phase == PHASE_ACCEPTING) {
                m_world.StopAccept();
                scan_phase = PHASE_IDLE;
                start_request = true;
            }
            break;
        case SCAN_HOLD:
            m_world.StopAccept();
            FramePosition();
            scan_phase = PHASE_MOVING;
            RestartStep(true);
            break;
        default:
            m_world.StopAccept();
            scan_phase = PHASE_MOVING;
            AdvancePosition();
            break;
    }
}

// ---- Prediction list ----

int CScanMachine::NextSlotWithWord(int slot) {
    for (int s = slot; s < SLOTS; ++s)
        if (m_world.bSlotHasWord(s)) return s;
    return -1;
}

void CScanMachine::ReturnToNormalScan(bool bRestart) {
    prediction_request = false;
    m_world.Rechoose(false);
    // As in RequestWordList, the request follows Rechoose so that a Stop on the way cannot clear
    // it.
    if (bRestart) start_request = true;
}

void CScanMachine::WordListAcceptTick() {
    // In this technique scan_col holds the slot index, so slot 3 is posted as 227.
    PostSelected(FIRST_SLOT_KEY + scan_col);
    ReturnToNormalScan(status.AutoRestart != 0);
}

void CScanMachine::StartWordList() {
    scan_col = 0;
    if (!m_world.bSlotHasWord(0)) {
        ReturnToNormalScan(false);
        return;
    }
    FrameItem(ScanBlock{0, 0, 1, 1, ST_PREDICTION_SLOT});
    if (status.SelTech == 1 && status.ScanType == SCAN_AUTO && status.ScanMode1) {
        rescans_left = status.Rescans;
        scan_phase = PHASE_MOVING;
        RestartStep(true);
        return;
    }
    rescans_left = status.Rescans;
    // PHASE_WAITING runs the cancel timer until a press arrives, while PHASE_IDLE waits without a
    // limit.
    scan_phase = (status.ScanType != SCAN_AUTO && status.ScanMode1) ? PHASE_IDLE : PHASE_WAITING;
    if (scan_phase == PHASE_WAITING) m_world.StartCancel();
}

void CScanMachine::WordListStep() {
    if (!m_world.bSlotHasWord(scan_col)) {
        ReturnToNormalScan(false);
        return;
    }
    const bool twoSwitchStep = status.SelTech == 2 && status.ScanType == SCAN_STEP;
    // In step scanning the timer's tick is the pause that selects. WordListSwitch sets
    // PHASE_MOVING around its own calls to get a move instead.
    if (status.ScanType == SCAN_STEP && scan_phase != PHASE_MOVING && !twoSwitchStep) {
        OnAcceptTick();
        return;
    }
    int next = NextSlotWithWord(scan_col + 1);
    if (next < 0) {
        // Passing the last word costs a cycle. With rescans_left at 1 the list starts over once
        // with the count at 0, and the next end returns to the normal scan.
        if (--rescans_left < 0 || !m_world.bSlotHasWord(0)) {
            ReturnToNormalScan(false);
            return;
        }
        next = 0;
    }
    scan_col = next;
    FrameItem(ScanBlock{0, uint8_t(scan_col), 1, 1, ST_PREDICTION_SLOT});
    RestartStep(true);
}

void CScanMachine::WordListSwitch(SwitchEvent event) {
    const int code = event & 0x7FFF;
    const bool released = Released(event);
    if (released) {
        ReleaseHeldSwitch();
    }
    if (status.SelTech == 2 && status.ScanType == SCAN_STEP) {
        if (released) {
            m_world.StartCancel();
        } else if (code == SW_LINE1 || code == SW_LINE2) {
            OnAcceptTick();
        } else {
            m_world.FreeCancel();
            scan_phase = PHASE_MOVING;
            WordListStep();
            // WordListStep restarts the timer when it moves, but with two switches the user does
            // the stepping.
            StopStep();
        }
        return;
    }
    if (status.SelTech == 1 && status.ScanType == SCAN_STEP) {
        if (released) {
            RestartStep(false);
        } else if (scan_phase == PHASE_IDLE || scan_phase == PHASE_WAITING) {
            m_world.FreeCancel();
            // The first press only leaves the waiting state; the frame stays on slot 0 and the
            // release starts the selecting pause.
            scan_phase = PHASE_LIST;
        } else {
            // The phase is borrowed for one move and then put back, so that the tick after the
            // release selects the word.
            const int saved = scan_phase;
            scan_phase = PHASE_MOVING;
            WordListStep();
            scan_phase = saved;
            StopStep();
        }
        return;
    }
    if (status.SelTech == 1 && status.ScanType == SCAN_AUTO) {
        if (released) {
            if (scan_phase == PHASE_MOVING) RestartStep(true);
        } else if (scan_phase == PHASE_WAITING) {
            m_world.FreeCancel();
            scan_phase = PHASE_MOVING;
            RestartStep(true);
        } else if (scan_phase == PHASE_MOVING) {
            // The word is posted when the accept pause ends; another press before that gives up
            // the list.
            StopStep();
            m_world.StartAccept();
            scan_phase = PHASE_ACCEPTING;
        } else if (scan_phase == PHASE_ACCEPTING) {
            m_world.StopAccept();
            ReturnToNormalScan(false);
        }
        return;
    }
    if (released) {
        // This part serves the remaining combinations, hold scanning among them: a press runs the
        // frame through the words, the release stops it and starts the accept pause, and a press
        // during that pause returns to the normal scan with a restart.
        if (scan_phase == PHASE_MOVING) {
            StopStep();
            FrameItem(ScanBlock{0, uint8_t(scan_col), 1, 1, ST_PREDICTION_SLOT});
            m_world.StartAccept();
            scan_phase = PHASE_ACCEPTING;
        }
    } else if (scan_phase == PHASE_IDLE || scan_phase == PHASE_WAITING) {
        m_world.FreeCancel();
        scan_phase = PHASE_MOVING;
        RestartStep(true);
    } else if (scan_phase == PHASE_ACCEPTING) {
        m_world.StopAccept();
        ReturnToNormalScan(true);
    }
}

// The decisions of the scan techniques, driven by tables of switch events and timer ticks against a
// recording world (no drawing, no timers).
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "access/private/scan_machine.h"
#include "base/Settings.h"
#include "tests/support/fuzz_campaign.h"

// Declared here and called directly by the random record test below, which hands it the same kind
// of byte buffer a fuzzer would.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// A 3 x 4 grid scanned by rows, the prediction bar and the text strip; it logs what the machine does.
class CRecordingWorld : public IScanWorld {
public:
    // Type 0 means that no frame is shown and logs as "none". Other blocks log as
    // type:row,col,rowsxcols, so "frame 1:1,0,1x4" is the whole second row and "frame 8:1,1,1x1" a
    // single key in it.
    void Frame(const ScanBlock& item) override {
        if (item.type == 0) {
            Log("none");
        } else {
            Log("frame " + std::to_string(item.type) + ":" + std::to_string(item.row) + "," +
                std::to_string(item.col) + "," + std::to_string(item.rows) + "x" + std::to_string(item.cols));
        }
    }
    void RestartStep(bool bBeep) override { Log(bBeep ? "step+beep" : "step"); }
    // Stopping the step timer, stopping the acceptance timer and freeing the cancel timer are not
    // logged, so the tables below say nothing about when they happen.
    void StopStep() override {}
    void StartAccept() override { Log("accept"); }
    void StopAccept() override {}
    void StartCancel() override { Log("cancel"); }
    void FreeCancel() override {}
    void Beep() override { Log("beep"); }
    // The returned code is what the machine later hands to PostRelease. Returning the key itself
    // lets a table match a release with its press by number.
    int PostPress(int key) override {
        Log("press " + std::to_string(key));
        return key;
    }
    // Codes from 1000 up stay apart from the key numbers of the grid: entry 1 of group 1 becomes
    // 1000 + 100 + 1 = 1101, entry 1 of group 0 becomes 1001.
    int PostScreenEntry(int group, int entry) override {
        const int code = 1000 + group * 100 + entry;
        Log("press " + std::to_string(code));
        return code;
    }
    void PostRelease(int code) override { Log("release " + std::to_string(code)); }
    void Rechoose(bool) override { Log("rechoose"); }
    bool bKeySelectable(int key) override { return !unselectable.count(key); }
    // One number drives both answers about words: slots 0 to words - 1 are filled, and the bar
    // counts as shown as soon as there is one word.
    bool bSlotHasWord(int slot) override { return slot < words; }
    bool bPredictionBarShown() override { return words > 0; }
    std::vector<ScanBlock> KeyBlocks() override { return key_blocks; }
    // The machine asks for the two places separately, because groups of the key area and groups of
    // the top strip have different places in the scan order.
    std::vector<ScanBlock> ScreenGroups(bool bTopStrip) override {
        return bTopStrip ? top_strip_groups : key_area_groups;
    }
    bool bLastCodeWasMoreItems() override { return last_code == 44; }
    bool bKeyHoldsMoreItems(int key) override { return more_items_keys.count(key) != 0; }

    // Actions made for one event are joined in the order they came, so an expected string fixes
    // their order as well as their kind.
    void Log(const std::string& entry) { log += (log.empty() ? "" : "; ") + entry; }
    // Reading empties the log; otherwise a step would also be compared with the actions of the
    // steps before it.
    std::string Take() {
        std::string taken = log;
        log.clear();
        return taken;
    }

    std::string log;
    std::set<int> unselectable;
    int words = 0;
    int last_code = 0;
    std::set<int> more_items_keys;
    // The numbers are row, column, rows, columns and type: three rows of four keys, each scanned
    // as one block of type 1.
    std::vector<ScanBlock> key_blocks = {{0, 0, 1, 4, 1}, {1, 0, 1, 4, 1}, {2, 0, 1, 4, 1}};
    std::vector<ScanBlock> top_strip_groups;
    std::vector<ScanBlock> key_area_groups;
};

constexpr int PRESS_1 = 0x10;
// A release is the number of the switch with SW_RELEASE added, so a table row tells opening from
// closing by that bit.
constexpr int RELEASE_1 = 0x10 | SW_RELEASE;
constexpr int MOVE = 0x10;  // two switches: moves
constexpr int PICK = 0x08;  // two switches: selects
// The three events that are no switch are negative, which keeps them apart from the switch numbers
// and their release bit.
constexpr int STEP = -1;    // a step tick
constexpr int ACCEPT = -2;  // an acceptance tick
constexpr int START = -3;   // the start handler

// One table row: an event and the complete log it must cause. An empty string demands that nothing
// is logged, as for a release while the acceptance time runs.
struct SStep {
    int event;
    const char* expected;  // the world's log for that event
};

class ScanMachineTest : public testing::Test {
protected:
    void TearDown() override { status.SetDefaults(); }

    // Chooses the technique on the 3 x 4 grid, drops whatever choosing logged and then feeds the
    // events one by one. The scan settings have to be set before this call, since choosing already
    // reads the scan order.
    void Run(ScanTechnique technique, const std::vector<SStep>& steps) {
        machine.Choose(technique, 1, 3, 4);
        world.Take();
        for (size_t i = 0; i < steps.size(); ++i) {
            const int event = steps[i].event;
            if (event == STEP) {
                machine.OnStepTick();
            } else if (event == ACCEPT) {
                machine.OnAcceptTick();
            } else if (event == START) {
                machine.Start();
            } else {
                // The machine reads the held switches from this field, so it is set before
                // OnSwitch. A press leaves just that switch down and a release leaves none, so a
                // test that holds two switches has to set the field itself.
                machine.pressed_switches = (event & SW_RELEASE) ? 0 : event;
                machine.OnSwitch(event);
            }
            EXPECT_EQ(world.Take(), steps[i].expected) << "step " << i;
        }
    }

    CRecordingWorld world;
    // Declared after the world because members are constructed in that order, and the machine is
    // given the world at construction.
    CScanMachine machine{world};
};

// A key is numbered row * 16 + column, so the second key of the second row is 1 * 16 + 1 = 17. The
// switch is open again before the acceptance tick, which is why that tick posts both the press and
// the release.
TEST_F(ScanMachineTest, AutoScanStepsRowsThenKeysAndSelectsAfterTheAcceptanceTime) {
    status.Rescans.SetClamped(1);
    Run(BlockAutoScan, {
                           {PRESS_1, "frame 1:0,0,1x4; step+beep"},
                           {RELEASE_1, "step+beep"},
                           {STEP, "frame 1:1,0,1x4; step+beep"},
                           {PRESS_1, "frame 8:1,0,1x1"},
                           {RELEASE_1, "step+beep"},
                           {STEP, "frame 8:1,1,1x1; step+beep"},
                           {PRESS_1, "accept"},
                           {RELEASE_1, ""},
                           {ACCEPT, "press 17; release 17; none"},
                       });
    EXPECT_EQ(machine.rescans_left, -1);
    EXPECT_TRUE(machine.restart_pending);
}

TEST_F(ScanMachineTest, AutoScanPassesTheTextStripAndStopsWhenTheRescansRunOut) {
    status.Rescans.SetClamped(0);
    // Row 1 holds keys 0x10 to 0x13. With none of them selectable the step goes from row 0
    // straight to row 2, and a row without a choice costs no scan time.
    world.unselectable = {0x10, 0x11, 0x12, 0x13};  // the middle row has nothing to select
    Run(BlockAutoScan, {
                           {PRESS_1, "frame 1:0,0,1x4; step+beep"},
                           {STEP, "frame 1:2,0,1x4; step+beep"},
                           {STEP, "frame 24:0,0,1x1; step+beep"},
                           {STEP, "none"},
                       });
}

// The acceptance tick comes while the switch is still down, so it posts the press alone, and
// opening the switch posts the release. With an acceptance time of 0 the selection still goes
// through StartAccept and its tick.
TEST_F(ScanMachineTest, ASwitchHeldPastTheSelectionOwesTheReleaseUntilItOpens) {
    status.AccTime.SetClamped(0);
    Run(BlockAutoScan, {
                           {PRESS_1, "frame 1:0,0,1x4; step+beep"},
                           {RELEASE_1, "step+beep"},
                           {PRESS_1, "frame 8:0,0,1x1"},
                           {RELEASE_1, "step+beep"},
                           {PRESS_1, "accept"},
                           {ACCEPT, "press 0; none"},
                           {RELEASE_1, "release 0"},
                       });
}

// The first press on the row shows its first key and starts the cancel timer instead of stepping,
// and the release does nothing. The second press enters the row, which the phase confirms, since
// both presses log the same frame.
TEST_F(ScanMachineTest, ExtraHitNeedsASecondPressToEnterAGroup) {
    status.ScanMode1.SetClamped(0);
    Run(BlockAutoScan, {
                           {PRESS_1, "frame 1:0,0,1x4; step+beep"},
                           {RELEASE_1, "step+beep"},
                           {PRESS_1, "frame 8:0,0,1x1; cancel"},
                           {RELEASE_1, ""},
                           {PRESS_1, "frame 8:0,0,1x1"},
                       });
    EXPECT_EQ(machine.scan_phase, PHASE_LIST);
}

// The roles of press and release are swapped against plain auto scan: closing the switch starts
// the movement and opening it takes the framed block. The first release enters row 1, the second
// starts the acceptance of key 17.
TEST_F(ScanMachineTest, HoldScanMovesWhileTheSwitchIsDownAndTakesWhatItFramesOnRelease) {
    status.ScanType.SetClamped(1);
    Run(BlockAutoScan, {
                           {START, "frame 8:0,0,1x1"},
                           {PRESS_1, "frame 1:0,0,1x4; step+beep"},
                           {STEP, "frame 1:1,0,1x4; step+beep"},
                           {RELEASE_1, "frame 8:1,0,1x1"},
                           {PRESS_1, "frame 8:1,0,1x1; step+beep"},
                           {STEP, "frame 8:1,1,1x1; step+beep"},
                           {RELEASE_1, "frame 8:1,1,1x1; accept"},
                           {ACCEPT, "press 17; release 17; none"},
                       });
}

// A press moves and its release starts the step timer, so the timer running out is the pause that
// selects. The first tick enters row 1 and the second takes its first key, 1 * 16 + 0 = 16.
TEST_F(ScanMachineTest, StepScanMovesOnePerPressAndAPauseSelects) {
    status.ScanType.SetClamped(2);
    Run(BlockStepScan, {
                           {PRESS_1, "frame 1:0,0,1x4; beep"},
                           {RELEASE_1, "step"},
                           {PRESS_1, "frame 1:1,0,1x4; step+beep"},
                           {RELEASE_1, "step"},
                           {STEP, "frame 8:1,0,1x1; step+beep"},
                           {STEP, "press 16; release 16; none"},
                       });
}

// The selecting switch posts its press at once, without an acceptance time, and the release
// follows when it opens. Releasing the moving switch starts the cancel timer and moves nothing.
TEST_F(ScanMachineTest, TwoSwitchStepScanMovesOnlyOnPressesAndSelectsWithTheOtherSwitch) {
    status.ScanType.SetClamped(2);
    Run(BlockTwoSwitchScan, {
                                {MOVE, "frame 1:0,0,1x4; step+beep"},
                                {MOVE | SW_RELEASE, "cancel"},
                                {MOVE, "frame 1:1,0,1x4; step+beep"},
                                {PICK, "frame 8:1,0,1x1; beep"},
                                {MOVE, "frame 8:1,1,1x1; step+beep"},
                                {PICK, "press 17; none"},
                                {PICK | SW_RELEASE, "release 17; none; cancel"},
                            });
}

TEST_F(ScanMachineTest, TheScanOrderPutsThePredictionBarAndTheTextStripAfterTheKeys) {
    // Two words fill slots 0 and 1. With one key row left, the first step already reaches the
    // prediction bar, a block of type 3 whose slots are framed as type 10. Slot 1, the second
    // word, goes out as key 225.
    world.words = 2;
    world.key_blocks = {{0, 0, 1, 4, 1}};
    status.ScanOrder.SetText("KWT");
    Run(BlockAutoScan, {
                           {PRESS_1, "frame 1:0,0,1x4; step+beep"},
                           {STEP, "frame 3:0,0,1x1; step+beep"},
                           {PRESS_1, "frame 10:0,0,1x1"},
                           {RELEASE_1, "step+beep"},
                           {STEP, "frame 10:0,1,1x1; step+beep"},
                           {PRESS_1, "accept"},
                           {RELEASE_1, ""},
                           {ACCEPT, "press 225; release 225; none"},
                       });
    // Choosing writes the default order back into the setting when it meets an unknown letter. No
    // words are left, so W adds no block and two remain: the key row and the text strip.
    world.words = 0;
    status.ScanOrder.SetText("KXT");
    machine.Choose(BlockAutoScan, 1, 3, 4);
    EXPECT_STREQ(static_cast<const char*>(status.ScanOrder), "KWT") << "an unknown letter resets the order";
    EXPECT_EQ(machine.pBlks.size(), 2u) << "an empty prediction bar is left out";
}

// The groups of the screen beside the grid: a menu's list after the keys, the status keys just before the
// text strip (or last, when the order leaves the strip out); each is entered and its entries taken singly.
TEST_F(ScanMachineTest, ScreenGroupsFollowTheKeysAndTheStatusKeysComeWithTheTopStrip) {
    world.key_blocks = {{0, 0, 1, 4, 1}};
    // In a screen group's block the row is the group number and the columns are the number of
    // entries, here group 1 with three. Framed as a whole it has type 65, a single entry in it
    // type 72.
    world.key_area_groups = {{1, 0, 1, 3, ST_SCREEN_GROUP}};
    world.top_strip_groups = {{STATUS_KEYS_GROUP, 0, 1, 2, ST_SCREEN_GROUP}};
    // A full round is the key row, group 1, the status keys and the text strip, then the key row
    // again. A finished selection starts the next round at the key row, not at the group just
    // used.
    Run(BlockAutoScan, {
                           {PRESS_1, "frame 1:0,0,1x4; step+beep"},
                           {RELEASE_1, "step+beep"},
                           {STEP, "frame 65:1,0,1x3; step+beep"},
                           {STEP, "frame 65:0,0,1x2; step+beep"},
                           {STEP, "frame 24:0,0,1x1; step+beep"},
                           {STEP, "frame 1:0,0,1x4; step+beep"},
                           {STEP, "frame 65:1,0,1x3; step+beep"},
                           {PRESS_1, "frame 72:1,0,1x1"},
                           {RELEASE_1, "step+beep"},
                           {STEP, "frame 72:1,1,1x1; step+beep"},
                           {PRESS_1, "accept"},
                           {RELEASE_1, ""},
                           {ACCEPT, "press 1101; release 1101; none"},
                           {PRESS_1, "frame 1:0,0,1x4; step+beep"},
                           {RELEASE_1, "step+beep"},
                           {STEP, "frame 65:1,0,1x3; step+beep"},
                           {STEP, "frame 65:0,0,1x2; step+beep"},
                           {PRESS_1, "frame 72:0,0,1x1"},
                           {RELEASE_1, "step+beep"},
                           {STEP, "frame 72:0,1,1x1; step+beep"},
                           {PRESS_1, "accept"},
                           {RELEASE_1, ""},
                           {ACCEPT, "press 1001; release 1001; none"},
                       });
    // Without T there is no strip for the status keys to stand before, yet they are not lost: they
    // are added at the end.
    status.ScanOrder.SetText("K");
    machine.Choose(BlockAutoScan, 1, 3, 4);
    EXPECT_EQ(machine.pBlks, (std::vector<ScanBlock>{{0, 0, 1, 4, 1},
                                                     {1, 0, 1, 3, ST_SCREEN_GROUP},
                                                     {STATUS_KEYS_GROUP, 0, 1, 2, ST_SCREEN_GROUP}}))
        << "without the text strip the status keys come last";
    // Zero columns means zero entries. Such a group would give the scan a frame with nothing to
    // enter, so just the key row is left.
    world.top_strip_groups.clear();
    world.key_area_groups = {{1, 0, 1, 0, ST_SCREEN_GROUP}};
    machine.Choose(BlockAutoScan, 1, 3, 4);
    EXPECT_EQ(machine.pBlks.size(), 1u) << "a group without entries is left out";
}

// Step scanning frames a screen group's first entry when it enters the group, as it does a row's first key.
TEST_F(ScanMachineTest, StepScanEntersAScreenGroupAtItsFirstEntry) {
    status.ScanType.SetClamped(2);
    // Without key rows the group is the first block, so the first press frames it. The pause then
    // enters it at entry 0, a press moves to entry 1, and the next pause posts 1000 + 1 = 1001.
    world.key_blocks = {};
    world.top_strip_groups = {{STATUS_KEYS_GROUP, 0, 1, 3, ST_SCREEN_GROUP}};
    Run(BlockStepScan, {
                           {PRESS_1, "frame 65:0,0,1x3; beep"},
                           {RELEASE_1, "step"},
                           {STEP, "frame 72:0,0,1x1; step+beep"},
                           {PRESS_1, "frame 72:0,1,1x1; step+beep"},
                           {RELEASE_1, "step"},
                           {STEP, "press 1001; release 1001; none"},
                       });
}

// Both switches steer here: PICK moves the row and 0x10 the column, starting from the last key,
// (2, 3). Letting go starts the acceptance time. The text strip is a single item, so the column
// step leaves it framed, and it posts key 127.
TEST_F(ScanMachineTest, DirectedScanSteersRowsAndColumnsFromTheHomeKey) {
    status.ScanType.SetClamped(1);
    Run(DirectedScan, {
                          {START, "frame 8:2,3,1x1"},
                          {PICK, "frame 8:2,3,1x1; step+beep"},
                          {STEP, "frame 24:0,0,1x1; step+beep"},
                          {PICK | SW_RELEASE, "accept"},
                          {0x10, "frame 24:0,0,1x1; step+beep"},
                          {ACCEPT, "press 127; release 127; frame 8:2,3,1x1"},
                      });
}

// Past the text strip the directed frame reaches the status keys of a key pick, a row of their own.
TEST_F(ScanMachineTest, DirectedScanReachesTheStatusKeysPastTheTextStrip) {
    // The home column 3 does not exist in a row of two status keys, so the frame lands on the last
    // one, 1. The column switch then steps round to entry 0, which posts 1000, and the frame
    // returns home.
    status.ScanType.SetClamped(1);
    world.top_strip_groups = {{STATUS_KEYS_GROUP, 0, 1, 2, ST_SCREEN_GROUP}};
    Run(DirectedScan, {
                          {START, "frame 8:2,3,1x1"},
                          {PICK, "frame 8:2,3,1x1; step+beep"},
                          {STEP, "frame 24:0,0,1x1; step+beep"},
                          {STEP, "frame 72:0,1,1x1; step+beep"},  // the column kept within the two keys
                          {PICK | SW_RELEASE, "accept"},
                          {0x10, "frame 72:0,1,1x1; step+beep"},
                          {STEP, "frame 72:0,0,1x1; step+beep"},
                          {0x10 | SW_RELEASE, "accept"},
                          {ACCEPT, "press 1000; release 1000; frame 8:2,3,1x1"},
                      });
    // With the groups gone, the step after the text strip goes to row 0 and finds column 3 again:
    // passing the strip does not lose the column.
    world.top_strip_groups.clear();
    Run(DirectedScan, {
                          {START, "frame 8:2,3,1x1"},
                          {PICK, "frame 8:2,3,1x1; step+beep"},
                          {STEP, "frame 24:0,0,1x1; step+beep"},
                          {STEP, "frame 8:0,3,1x1; step+beep"},  // without status keys: round to the top
                      });
}

TEST_F(ScanMachineTest, TheJoystickMovesDiagonallyWhileTwoDirectionsAreHeld) {
    status.ScanType.SetClamped(1);
    // Driven by hand, not through Run, which would drop the first direction as soon as the second
    // switch closes.
    machine.Choose(JoystickScan, 1, 3, 4);
    world.Take();
    machine.pressed_switches = 0x04;  // down, then right as well
    machine.OnSwitch(0x04);
    machine.pressed_switches = 0x04 | 0x10;
    machine.OnSwitch(0x10);
    EXPECT_EQ(world.Take(), "step") << "only the first direction starts the movement";
    machine.OnStepTick();
    EXPECT_EQ(world.Take(), "frame 24:0,0,1x1; step") << "from the home key (2,3) down is the text strip";
    // Both directions are let go together, so no switch is held when the release arrives, and the
    // acceptance time starts.
    machine.pressed_switches = 0;
    machine.OnSwitch(0x04 | SW_RELEASE);
    EXPECT_EQ(world.Take(), "accept");
}
}  // namespace

namespace {

// The activity row's MORE key (key 3 of the top row) shows the next frame: the next start scans the row's
// keys again instead of the whole screen, and the directed technique's home is the top row.
TEST_F(ScanMachineTest, MoreItemsOnTheActivityRowKeepsScanningTheRow) {
    status.Rescans.SetClamped(1);
    // Key 3 is row 0, column 3, the last key of the top row. The table selects it with the switch
    // still down, so its release is owed until the last step.
    world.more_items_keys = {3};
    Run(BlockAutoScan, {
                           {PRESS_1, "frame 1:0,0,1x4; step+beep"},
                           {RELEASE_1, "step+beep"},
                           {PRESS_1, "frame 8:0,0,1x1"},  // the top row entered
                           {RELEASE_1, "step+beep"},
                           {STEP, "frame 8:0,1,1x1; step+beep"},
                           {STEP, "frame 8:0,2,1x1; step+beep"},
                           {STEP, "frame 8:0,3,1x1; step+beep"},
                           {PRESS_1, "accept"},
                           {ACCEPT, "press 3; none"},
                           {RELEASE_1, "release 3"},
                       });
    // Set after the table has run, as the key's action follows its press. The next start needs
    // both facts: the key taken holds MORE-ITEMS, and MORE-ITEMS was the last code run.
    world.last_code = 44;  // the key ran MORE-ITEMS
    machine.Start();
    EXPECT_EQ(world.Take(), "frame 8:0,0,1x1; step+beep") << "the row's first key, not the first row";

    // Any other top-row key, or MORE-ITEMS not run last: the whole screen again.
    machine.Stop();
    // Drops what Stop logged, so the next check sees the start alone. The last code is still 44
    // here, yet after the Stop the scan begins with the rows.
    world.Take();
    machine.Start();
    EXPECT_EQ(world.Take(), "frame 1:0,0,1x4; step+beep");
    world.last_code = 0;
    // The state of a kept row is built by hand: two single keys of the top row as the list, with
    // the flag to keep it. As the last code is 0, Start must throw the list away and frame the
    // rows.
    machine.keep_list = true;
    machine.pBlks = {{0, 0, 1, 1, 8}, {0, 1, 1, 1, 8}};
    machine.Stop();
    machine.Start();
    // Nothing was taken from the log between Stop and Start, so the "none" of Stop stands before
    // the frame of the start.
    EXPECT_EQ(world.Take(), "none; frame 1:0,0,1x4; step+beep");

    // The last code has to be 44 again before Start. The home row is then 0, where the directed
    // tests above start from row 2.
    machine.Choose(DirectedScan, 1, 3, 4);
    world.last_code = 44;
    world.Take();
    machine.Start();
    EXPECT_EQ(machine.scan_row, 0) << "directed scanning starts on the top row after MORE-ITEMS";
}

TEST(ScanPatternBytes, AStoredPatternDecodesOnlyWhenWhole) {
    const std::vector<ScanBlock> blocks = {{0, 0, 1, 9, 1}, {1, 0, 4, 4, 1}, {2, 5, 1, 1, 9}};
    // A block takes five bytes, in the order row, column, rows, columns, type, each with bit 7
    // set. Three blocks make 15 bytes, so byte 5 is the second block's row, byte 7 its number of
    // rows and byte 14 the third block's type.
    const std::string bytes = EncodeScanPattern(blocks);
    std::vector<ScanBlock> decoded;
    ASSERT_TRUE(DecodeScanPattern(bytes.data(), int(bytes.size()), 1, &decoded));
    EXPECT_EQ(decoded, blocks);

    struct SDamage {
        const char* what;
        std::string bytes;
    };
    std::string no_bit7 = bytes;
    // The value 4 is the right one for this byte. Bit 7 alone is missing, so nothing else can be
    // the cause of the refusal.
    no_bit7[7] = 0x04;
    std::string outside = bytes;
    outside[5] = char(0x80 | 4);  // rows 4..7 of a 5-row grid
    std::string bad_type = bytes;
    bad_type[14] = char(0x80 | 24);
    // Each record breaks one rule. Cutting at 12 leaves two whole blocks and two bytes of the
    // third. In the long record a block reads as 1, 1, 1, 1, 1, which is valid by itself, so the
    // count of 151 is what gets it refused.
    const SDamage damaged[] = {
        {"a cut block", bytes.substr(0, 12)},
        {"a byte without bit 7", no_bit7},
        {"a block outside the grid", outside},
        {"a block of another type", bad_type},
        {"more than 150 blocks", std::string(151 * 5, char(0x81))},
        {"nothing", ""},
    };
    for (const SDamage& damage : damaged) {
        // Filled before the call, so that the empty list afterwards proves a refused record clears
        // the output and leaves no old or half-read blocks.
        decoded = {{0, 0, 1, 1, 1}};
        EXPECT_FALSE(DecodeScanPattern(damage.bytes.data(), int(damage.bytes.size()), 1, &decoded))
            << damage.what;
        EXPECT_TRUE(decoded.empty()) << damage.what;
    }
}

// Random records, most of them whole blocks with bit 7 set, so that many decode.
TEST(ScanPatternBytes, RandomRecordsAreRefusedOrDecodeIntoTheGrid) {
    std::mt19937 random(fuzz::Seed(25));
    const int rounds = fuzz::Rounds(3000);
    for (int round = 0; round < rounds; ++round) {
        // One leading byte, then 0 to 7 blocks of five bytes. One record in four may get up to 4
        // bytes more, which breaks the last block. The lengths run from 1 to 40, so the buffer is
        // not empty.
        std::vector<uint8_t> bytes(1 + 5 * (random() % 8) + (random() % 4 == 0 ? random() % 5 : 0));
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i == 0 || random() % 16 == 0 ? random() : 0x80 | (random() % 10));
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
}

TEST(ScanPatternOrder, TheScanOrderItemsMoveLettersAndNeverDropTheKeys) {
    struct SCase {
        const char* order;
        char letter;
        bool bEarlier;
        const char* expected;
    };
    // Moving earlier or later swaps a letter with its neighbour. Moving later from the last place
    // takes a letter out, except K, because an order without the keys would leave the grid
    // unscanned.
    const SCase cases[] = {
        {"KWT", 'T', false, "KW"},   // down from the last place: off
        {"KW", 'T', true, "KWT"},    // up while off: appended at the end
        {"KWT", 'T', true, "KTW"},   // one place earlier
        {"TKW", 'T', true, "TKW"},   // already first
        {"KWT", 'K', false, "WKT"},  // one place later
        {"WTK", 'K', false, "WTK"},  // K last: it stays
        {"WT", 'L', true, "KWTL"},   // an order without K starts from the default
        {"KWT", 'L', false, "KWT"},  // down while off: nothing
    };
    for (const SCase& c : cases)
        EXPECT_EQ(MoveScanOrderLetter(c.order, c.letter, c.bEarlier), c.expected)
            << c.order << " " << c.letter << (c.bEarlier ? " up" : " down");
    // Places count from 0, so T in "KWT" is at 2, and -1 says that the letter is switched off.
    EXPECT_EQ(ScanOrderPlace("KWT", 'T'), 2);
    EXPECT_EQ(ScanOrderPlace("KW", 'T'), -1);
}

}  // namespace

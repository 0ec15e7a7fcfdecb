// The decisions of the scan techniques, driven by tables of switch events and timer ticks against a
// recording world (no drawing, no timers).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "menus/private/scan_machine.h"
#include "runtime/Settings.h"

namespace {

// A 3 x 4 grid scanned by rows, the prediction bar and the text strip; it logs what the machine does.
class CRecordingWorld : public IScanWorld {
public:
    void Frame(const ScanBlock& item) override {
        if (item.type == 0) {
            Log("none");
        } else {
            Log("frame " + std::to_string(item.type) + ":" + std::to_string(item.row) + "," +
                std::to_string(item.col) + "," + std::to_string(item.rows) + "x" + std::to_string(item.cols));
        }
    }
    void RestartStep(bool bBeep) override { Log(bBeep ? "step+beep" : "step"); }
    void StopStep() override {}
    void StartAccept() override { Log("accept"); }
    void StopAccept() override {}
    void StartCancel() override { Log("cancel"); }
    void FreeCancel() override {}
    void Beep() override { Log("beep"); }
    int PostPress(int key) override {
        Log("press " + std::to_string(key));
        return key;
    }
    void PostRelease(int code) override { Log("release " + std::to_string(code)); }
    void Rechoose(bool) override { Log("rechoose"); }
    bool bKeySelectable(int key) override { return !unselectable.count(key); }
    bool bSlotHasWord(int slot) override { return slot < words; }
    bool bPredictionBarShown() override { return words > 0; }
    std::vector<ScanBlock> KeyBlocks() override { return key_blocks; }

    void Log(const std::string& entry) { log += (log.empty() ? "" : "; ") + entry; }
    std::string Take() {
        std::string taken = log;
        log.clear();
        return taken;
    }

    std::string log;
    std::set<int> unselectable;
    int words = 0;
    std::vector<ScanBlock> key_blocks = {{0, 0, 1, 4, 1}, {1, 0, 1, 4, 1}, {2, 0, 1, 4, 1}};
};

constexpr int PRESS_1 = 0x10;
constexpr int RELEASE_1 = 0x10 | SW_RELEASE;
constexpr int MOVE = 0x10;  // two switches: moves
constexpr int PICK = 0x08;  // two switches: selects
constexpr int STEP = -1;    // a step tick
constexpr int ACCEPT = -2;  // an acceptance tick
constexpr int START = -3;   // the start handler

struct SStep {
    int event;
    const char* expected;  // the world's log for that event
};

class ScanMachineTest : public testing::Test {
protected:
    void TearDown() override { status.SetDefaults(); }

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
                machine.pressed_switches = (event & SW_RELEASE) ? 0 : event;
                machine.OnSwitch(event);
            }
            EXPECT_EQ(world.Take(), steps[i].expected) << "step " << i;
        }
    }

    CRecordingWorld world;
    CScanMachine machine{world};
};

TEST_F(ScanMachineTest, AutoScanStepsRowsThenKeysAndSelectsAfterTheAcceptanceTime) {
    status.Rescans.SetClamped(1);
    Run(BLOCK_AUTO, {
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
    world.unselectable = {0x10, 0x11, 0x12, 0x13};  // the middle row has nothing to select
    Run(BLOCK_AUTO, {
                        {PRESS_1, "frame 1:0,0,1x4; step+beep"},
                        {STEP, "frame 1:2,0,1x4; step+beep"},
                        {STEP, "frame 24:0,0,1x1; step+beep"},
                        {STEP, "none"},
                    });
}

TEST_F(ScanMachineTest, ASwitchHeldPastTheSelectionOwesTheReleaseUntilItOpens) {
    status.AccTime.SetClamped(0);
    Run(BLOCK_AUTO, {
                        {PRESS_1, "frame 1:0,0,1x4; step+beep"},
                        {RELEASE_1, "step+beep"},
                        {PRESS_1, "frame 8:0,0,1x1"},
                        {RELEASE_1, "step+beep"},
                        {PRESS_1, "accept"},
                        {ACCEPT, "press 0; none"},
                        {RELEASE_1, "release 0"},
                    });
}

TEST_F(ScanMachineTest, ExtraHitNeedsASecondPressToEnterAGroup) {
    status.ScanMode1.SetClamped(0);
    Run(BLOCK_AUTO, {
                        {PRESS_1, "frame 1:0,0,1x4; step+beep"},
                        {RELEASE_1, "step+beep"},
                        {PRESS_1, "frame 8:0,0,1x1; cancel"},
                        {RELEASE_1, ""},
                        {PRESS_1, "frame 8:0,0,1x1"},
                    });
    EXPECT_EQ(machine.phase, PHASE_LIST);
}

TEST_F(ScanMachineTest, HoldScanMovesWhileTheSwitchIsDownAndTakesWhatItFramesOnRelease) {
    status.ScanType.SetClamped(1);
    Run(BLOCK_AUTO, {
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

TEST_F(ScanMachineTest, StepScanMovesOnePerPressAndAPauseSelects) {
    status.ScanType.SetClamped(2);
    Run(BLOCK_STEP, {
                        {PRESS_1, "frame 1:0,0,1x4; beep"},
                        {RELEASE_1, "step"},
                        {PRESS_1, "frame 1:1,0,1x4; step+beep"},
                        {RELEASE_1, "step"},
                        {STEP, "frame 8:1,0,1x1; step+beep"},
                        {STEP, "press 16; release 16; none"},
                    });
}

TEST_F(ScanMachineTest, TwoSwitchStepScanMovesOnlyOnPressesAndSelectsWithTheOtherSwitch) {
    status.ScanType.SetClamped(2);
    Run(BLOCK_TWO_SWITCH, {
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
    world.words = 2;
    world.key_blocks = {{0, 0, 1, 4, 1}};
    status.ScanOrder.SetText("KWT");
    Run(BLOCK_AUTO, {
                        {PRESS_1, "frame 1:0,0,1x4; step+beep"},
                        {STEP, "frame 3:0,0,1x1; step+beep"},
                        {PRESS_1, "frame 10:0,0,1x1"},
                        {RELEASE_1, "step+beep"},
                        {STEP, "frame 10:0,1,1x1; step+beep"},
                        {PRESS_1, "accept"},
                        {RELEASE_1, ""},
                        {ACCEPT, "press 225; release 225; none"},
                    });
    world.words = 0;
    status.ScanOrder.SetText("KXT");
    machine.Choose(BLOCK_AUTO, 1, 3, 4);
    EXPECT_STREQ(static_cast<const char*>(status.ScanOrder), "KWT") << "an unknown letter resets the order";
    EXPECT_EQ(machine.blocks.size(), 2u) << "an empty prediction bar is left out";
}

TEST_F(ScanMachineTest, DirectedScanSteersRowsAndColumnsFromTheHomeKey) {
    status.ScanType.SetClamped(1);
    Run(DIRECTED, {
                      {START, "frame 8:2,3,1x1"},
                      {PICK, "frame 8:2,3,1x1; step+beep"},
                      {STEP, "frame 24:0,0,1x1; step+beep"},
                      {PICK | SW_RELEASE, "accept"},
                      {0x10, "frame 24:0,0,1x1; step+beep"},
                      {ACCEPT, "press 127; release 127; frame 8:2,3,1x1"},
                  });
}

TEST_F(ScanMachineTest, TheJoystickMovesDiagonallyWhileTwoDirectionsAreHeld) {
    status.ScanType.SetClamped(1);
    machine.Choose(JOYSTICK, 1, 3, 4);
    world.Take();
    machine.pressed_switches = 0x04;  // down, then right as well
    machine.OnSwitch(0x04);
    machine.pressed_switches = 0x04 | 0x10;
    machine.OnSwitch(0x10);
    EXPECT_EQ(world.Take(), "step") << "only the first direction starts the movement";
    machine.OnStepTick();
    EXPECT_EQ(world.Take(), "frame 24:0,0,1x1; step") << "from the home key (2,3) down is the text strip";
    machine.pressed_switches = 0;
    machine.OnSwitch(0x04 | SW_RELEASE);
    EXPECT_EQ(world.Take(), "accept");
}
}  // namespace

// The decisions of the scan techniques: which item is framed next, when a timer starts or stops, which key a
// selection posts. Pure logic over CScanMachine's state; everything it does to the world (drawing the
// frame, the step, acceptance and cancel timers, posting keys, beeps) and everything it asks of the world
// (which keys may be selected, which prediction slots hold words, the key blocks of the screen) goes through
// IScanWorld, so tests drive a machine with a recording world and a table of switch events and ticks:
//
//     CScanMachine machine(world);
//     machine.Choose(BlockAutoScan, layout, rows, cols);
//     machine.OnSwitch(0x10);            // a press (bit 15 set: a release)
//     machine.OnStepTick();              // the step timer ran out
//
// The engine (access/scan.cpp) owns the one machine of the device and calls it under the timer lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "access/scan.h"

// The scan techniques (the rows of handlers of the engine).
enum ScanTechnique {
    NoScan,
    BlockAutoScan,
    BlockStepScan,
    BlockTwoSwitchScan,
    PredictionListScan,
    DirectedScan,
    JoystickPatternScan,
    JoystickScan,
    PointerSelect,
};

constexpr int MAX_BLKS = 150;
// The key a selection of the text strip posts.
constexpr int TEXT_STRIP_KEY = 127;
// The scan order of the block lists when the setting holds an unknown letter.
constexpr char DEFAULT_SCAN_ORDER[] = "KWT";

// One scan block: rows and columns of keys from (row, col), or an item of another type (5 bytes).
struct ScanBlock {
    uint8_t row;
    uint8_t col;
    uint8_t rows;
    uint8_t cols;
    uint8_t type;
    bool operator==(const ScanBlock&) const = default;
};

// Phases of the techniques.
constexpr int PHASE_IDLE = 0;
constexpr int PHASE_MOVING = 2;     // grid and list techniques: stepping
constexpr int PHASE_ACCEPTING = 3;  // a key is framed and the acceptance time runs
constexpr int PHASE_EXTRA_HIT = 7;  // waiting for the confirming press
constexpr int PHASE_WAITING = 8;    // prediction list: framed, waiting for the first press
constexpr int PHASE_LIST = 9;       // a list of blocks or of keys in one line
constexpr int PHASE_LINES = 10;     // the lines of a two-dimensional group

// Switch codes.
constexpr int SW_LINE0 = 0x10;
constexpr int SW_LINE1 = 0x08;
constexpr int SW_LINE2 = 0x04;
constexpr int SW_LINE3 = 0x02;
constexpr int SW_LINE4 = 0x01;
constexpr int SW_RELEASE = 0x8000;

class IScanWorld {
public:
    virtual ~IScanWorld() = default;
    // Frames an item: a block of the types above by its cells, or nothing (type 0, all 0).
    virtual void Frame(const ScanBlock& item) = 0;
    virtual void RestartStep(bool bBeep) = 0;
    virtual void StopStep() = 0;
    virtual void StartAccept() = 0;
    virtual void StopAccept() = 0;
    virtual void StartCancel() = 0;
    virtual void FreeCancel() = 0;
    virtual void Beep() = 0;
    // Posts the press of a selected key; the code that went into the key ring, or -1 when none did.
    virtual int PostPress(int key) = 0;
    // The same for an entry of a screen group.
    virtual int PostScreenEntry(int group, int entry) = 0;
    virtual void PostRelease(int code) = 0;
    // Chooses the technique again (the prediction-list request decides for or against the word list).
    virtual void Rechoose(bool bKeepLayout) = 0;
    // What the screen offers.
    virtual bool bKeySelectable(int key) = 0;
    virtual bool bSlotHasWord(int slot) = 0;
    virtual bool bPredictionBarShown() = 0;
    virtual std::vector<ScanBlock> KeyBlocks() = 0;
    // The groups of the screen beside the key grid, as blocks of type ST_SCREEN_GROUP (row: the group's
    // number, cols: its entries): bTopStrip the status keys, scanned with the top strip; otherwise the
    // lists of a menu's screen, scanned after its keys.
    virtual std::vector<ScanBlock> ScreenGroups(bool bTopStrip) = 0;
    // MORE-ITEMS: the last function code decoded was 44 (the activity row shows its next frame).
    virtual bool bLastCodeWasMoreItems() = 0;
    // A top-row key of the communication screen (outside menus) whose message holds MORE-ITEMS.
    virtual bool bKeyHoldsMoreItems(int key) = 0;
};

class CScanMachine {
public:
    explicit CScanMachine(IScanWorld& world) : m_world(world) {}

    // Takes a technique for a grid; leaves it stopped (directed and joystick on the home key).
    void Choose(ScanTechnique technique, int layout, int rows, int cols);
    // The four handlers of the current technique.
    void Start();
    void OnSwitch(SwitchEvent event);
    void OnStepTick();
    void OnAcceptTick();
    // Stops both timers and puts the frame to rest; phase 0, rescans_left -1.
    void Stop();
    // The selecting switch is up: the release still owed for the key it posted goes out.
    void ReleaseHeldSwitch();
    bool bDoingBlockScan() const;
    // The item framed now (type 0 when none).
    ScanBlock FramedItem() const { return m_framed; }
    ScanTechnique technique = NoScan;
    int scan_layout = 0;
    int scan_rows = 0;
    int scan_cols = 0;
    int scan_phase = PHASE_IDLE;
    std::vector<ScanBlock> pBlks;
    int scan_block = 0;
    // The grid position of the frame of the directed and joystick techniques (scan_row == scan_rows: the
    // text strip).
    int scan_row = 0;
    int scan_col = 0;
    int rescans_left = -1;
    int scan_level = 0;
    int pressed_switches = 0;  // set by the engine as switch events arrive
    bool switch_held = false;
    int owed_release = -1;  // a posted key whose release waits for the switch release
    bool start_request = false;
    bool prediction_request = false;
    bool reset_request = false;  // set after a screen change: step scanning searches from the top
    bool keep_list = false;
    bool restart_pending = false;  // a scanner-posted key went out: auto restart may start again
    bool step_running = false;
    // The positions of the position-list technique ({row, col}; the text strip follows the last).
    std::vector<std::pair<int, int>> positions;
    int position_index = 0;

    // A technique's start, switch-event, step-tick and acceptance-tick handlers.
    struct ScanMethodHandlers {
        void (CScanMachine::*start)();
        void (CScanMachine::*on_switch)(SwitchEvent event);
        void (CScanMachine::*step_tick)();
        void (CScanMachine::*accept_tick)();
    };
    static const ScanMethodHandlers scan_method_handlers[];

private:
    const ScanMethodHandlers& ScanMethod() const;
    // Timer wrappers that keep step_running true to the world's step timer.
    void RestartStep(bool bBeep);
    void StopStep();
    void Beep();
    void FrameItem(const ScanBlock& item);
    void FrameWhole();
    void FrameFirstKeyOf(const ScanBlock& group);
    void FrameGridKey();

    // Block techniques.
    void BuildList();
    void AppendOrder(const char* order, const std::vector<ScanBlock>& keys);
    void AppendScreenGroups(bool bTopStrip);
    bool bSelectable(const ScanBlock& item);
    int FindSelectable(int from);
    bool bWrap();
    void Advance();
    void StartBlocks();
    void EnterGroup();
    bool bEnterAndFrame();
    void SelectFramed();
    void PostSelected(int key);
    void ReleasePosted(int code);
    void RequestWordList();
    void BlockAutoSwitch(SwitchEvent event);
    void BlockStepTick();
    void AutoSwitch(SwitchEvent event);
    void HoldSwitch(SwitchEvent event);
    void StepSwitch(SwitchEvent event);
    void StepTickSelects();
    void TwoSwitchSwitch(SwitchEvent event);

    // Grid techniques.
    int StatusKeyCount();
    int RowWidth(int row);
    void GoHome();
    bool bRowSelectable(int row);
    void MoveRow(int direction);
    void MoveColumn(int direction);
    void SelectGridKey();
    void DirectedSwitch(SwitchEvent event);
    void DirectedStep();
    void JoystickSwitch(SwitchEvent event);
    void JoystickStep();

    // Position list.
    int PositionCount() const;
    bool bPositionSelectable(int index);
    void FramePosition();
    void AdvancePosition();
    void StartPattern();
    void PatternStep();
    void PatternSwitch(SwitchEvent event);

    // Prediction list.
    void StartWordList();
    void WordListStep();
    void WordListSwitch(SwitchEvent event);
    void WordListAcceptTick();
    void ReturnToNormalScan(bool bRestart);
    int NextSlotWithWord(int slot);

    IScanWorld& m_world;
    ScanBlock m_framed{};
    int m_row_direction = 4;
    int m_col_direction = 5;
    bool m_moved = false;
};

// The built-in scan pattern of a layout for the current QuarterRC and ScanDirection settings.
std::vector<ScanBlock> BuiltInScanPattern(int layout);
// The rows, columns or single keys of a grid, by the ScanDirection setting.
std::vector<ScanBlock> GridScanPattern(int rows, int cols);
// Stored pattern bytes (5 a block, bit 7 set on every byte) as blocks. A damaged record (a length that is
// not whole blocks, more than MAX_BLKS blocks, a byte without bit 7, a block outside the layout's grid or of
// a type other than a group or a one-key block) is refused whole: false, and *blocks is empty.
bool DecodeScanPattern(const char* bytes, int length, int layout, std::vector<ScanBlock>* blocks);
// The stored form of blocks (bit 7 set on every byte).
std::string EncodeScanPattern(const std::vector<ScanBlock>& blocks);

// The stored scan pattern of a page (page < 1: the default pattern of the layout): 1 with it in *blocks, 0
// when none is stored and -1 when the stored record is damaged (both: the built-in pattern in *blocks; a
// damaged record is left as it is).
int LoadScanPattern(int page, int layout, std::vector<ScanBlock>* blocks);
// Stores the pattern in place of the stored one; a pattern equal to the built-in one is not stored (the
// record is deleted). DB_OK, or the store's error with the record stored before kept.
int SaveScanPattern(int page, int layout, const std::vector<ScanBlock>& blocks);

// The place (0 first) of a letter of the scan order (K keys, W word list, T text area, L user keys), -1
// when it is absent.
int ScanOrderPlace(const std::string& order, char letter);
// The scan order with a letter moved one place earlier (an absent one is appended) or later (the last one
// is removed, except K, which always stays). An order without K is first reset to the default.
std::string MoveScanOrderLetter(const std::string& order, char letter, bool bEarlier);

// Switch scanning on the running device: PC keys as switch lines, the highlight on the screen, the key
// posted by a selection, scanning in a device menu. Timed with timer ticks, never by sleeping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "access/keyfilter.h"
#include "access/private/scan_machine.h"
#include "access/scan.h"
#include "access/switches.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/timers.h"
#include "base/txt.h"
#include "base/txt_ids.h"
#include "platform/msgpump.h"
#include "platform/screensaver.h"
#include "platform/window_input.h"
#include "platform/window_msg.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "runtime/typedchar.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/activityrow.h"
#include "screen/colorpicker.h"
#include "screen/display.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/page.h"
#include "screen/scanframe.h"
#include "screen/seqentry.h"
#include "screen/store.h"
#include "speech/audp.h"
#include "tests/support/device_script.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"
#include "vocab/masking.h"
#include "vocab/orvndl.h"
#include "vocab/tutor.h"
#include "vocab/wordpred.h"
#include "vocab/wp_displ.h"

namespace {

using testsupport::CDeviceScript;

struct SRect {
    int x, y, w, h;
    bool operator==(const SRect&) const = default;
};

SRect Highlight() {
    SRect r{};
    GetScanHighlightRect(&r.x, &r.y, &r.w, &r.h);
    return r;
}

void SwitchKey(unsigned vk, bool down) {
    plat::SendWindowMessage(down ? plat::WM_KEYDOWN : plat::WM_KEYUP, vk, 0);
}

class ScanDeviceTest : public testing::Test {
protected:
    // One-switch auto scan, rows then keys, one step per two ticks, switch settle time one tick.
    void UseAutoScan() {
        status.SpCom.SetClamped(0);
        status.SelTech.SetClamped(1);
        status.ScanType.SetClamped(0);
        status.ScanDirection.SetClamped(0);
        status.QuarterRC.SetClamped(0);
        status.ScanMode1.SetClamped(1);
        status.ScanSpeed.SetClamped(1);  // 10 units
        status.AccTime.SetClamped(0);
        status.ReleaseTime.SetClamped(0);
        status.ActivationDelay.SetClamped(0);  // acceptance 10 units
        status.AudPrompts.SetClamped(0);
        status.AutoRestart.SetClamped(0);
        ChooseScanMethod(0);
    }
    // A switch press or release through the PC key '1': the poll and the settle time, then the device loop.
    void Switch(bool down) {
        SwitchKey('1', down);
        Ticks(1);
    }
    // Timer ticks, each followed by the device's idle cycles (one switch event each) and its key handling.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) {
            device.Tick();
            for (int cycle = 0; cycle < 3; ++cycle)
                RunIdleTasks(0);
            device.RunUntilIdle();
        }
    }
    // A page of the starter vocabulary is shown (its keys are page keys).
    void ShowPage() {
        GoToPage(FindPageByName("PEOPLE"), 0);
        ASSERT_FALSE(bIsCommMode());
    }
    void TearDown() override {
        line_request = 0;
        status.SetDefaults();
        ChooseScanMethod(0);
    }

    CDeviceScript device;
};

TEST_F(ScanDeviceTest, AutoScanMovesTheHighlightAndASwitchKeySelectsTheFramedKey) {
    testsupport::SetPageKeyText(0x01, "scanned");
    UseAutoScan();
    EXPECT_EQ(Highlight(), (SRect{0, 0, 0, 0})) << "scanning waits for a switch";
    Switch(true);
    const SRect first_row = Highlight();
    EXPECT_GT(first_row.w, 0);
    Switch(false);
    Ticks(2);
    const SRect second_row = Highlight();
    EXPECT_EQ(second_row.x, first_row.x);
    EXPECT_GT(second_row.y, first_row.y) << "the step timer moved the frame one row down";
    Ticks(10);  // the rows, the text strip, and round again to the first row
    while (Highlight().y != first_row.y || Highlight().w != first_row.w)
        Ticks(2);
    Switch(true);  // enters the first row: its first key is framed
    Switch(false);
    Ticks(2);  // the second key
    Switch(true);
    Switch(false);
    Ticks(2);  // the acceptance time
    EXPECT_EQ(device.GetPlayedText(), "scanned");
    EXPECT_EQ(Highlight(), (SRect{0, 0, 0, 0})) << "a selection stops scanning";
}

// The switch methods do not scan the on-screen keyboard: a switch press there takes the keyboard's GOTO-CORE
// key, so a switch user is never left on a screen nothing frames.
TEST_F(ScanDeviceTest, OnTheKeyboardASwitchPressTakesItsGoToCoreKey) {
    for (const int selTech : {1, 2, 4}) {
        SCOPED_TRACE(selTech);
        UseAutoScan();
        status.SelTech.SetClamped(selTech);
        status.QwertySpell.SetClamped(1);
        GoToPage(SPELL_PAGE, 0);
        ASSERT_EQ(qwerty_shown, 1);
        EXPECT_EQ(Highlight(), (SRect{0, 0, 0, 0})) << "nothing is framed on the keyboard";
        device.ClearLogs();
        Switch(true);
        Switch(false);
        Ticks(2);
        const std::vector<int> executed = device.GetExecutedFunctions();
        EXPECT_NE(std::find(executed.begin(), executed.end(), int(FN_GOTO_CORE)), executed.end());
        EXPECT_EQ(qwerty_shown, 0) << "the keyboard is gone";
    }
}

TEST_F(ScanDeviceTest, ASwitchClosedShorterThanTheAcceptanceTimeIsNoPress) {
    UseAutoScan();
    status.AccTime.SetClamped(10);  // 100 units: twenty ticks
    ChooseScanMethod(0);
    SwitchKey('1', true);
    Ticks(5);
    SwitchKey('1', false);
    Ticks(25);
    EXPECT_EQ(Highlight(), (SRect{0, 0, 0, 0}));
    EXPECT_EQ(GetSwitchEvent(), -1);
}

// Each line change also ends a running screen saver of the desktop; a poll without a change does not.
TEST_F(ScanDeviceTest, TwoLinesChangingTogetherAreTakenOnePerPollInTableOrder) {
    int screen_saver_calls = 0;
    plat::SetScreenSaverHook([&] { ++screen_saver_calls; });
    InitInputLineTimers();
    SetInputLineTimers();
    UpdateInputLines();
    EXPECT_EQ(screen_saver_calls, 0);
    SetLineRequest(0x04 | 0x10, true);
    UpdateInputLines();
    EXPECT_EQ(line_state, 0x10u) << "line 0 (0x10) comes first in the table";
    UpdateInputLines();
    EXPECT_EQ(line_state, 0x14u);
    EXPECT_EQ(screen_saver_calls, 2);
    line_request = 0;
    plat::SetScreenSaverHook(nullptr);
}

// In a device menu the frame must reach every item: the built-in pattern over the menu's grid, visiting
// only the rows whose cells carry a button.
TEST_F(ScanDeviceTest, ScanningInADeviceMenuReachesEveryItem) {
    static const MenuItem rows[] = {
        {CloseMenu, -1, 1, 0x01, 9, TXT_OK, 0, 0, 0, 0, 0},
        {CloseMenu, -1, 1, 0x24, 9, TXT_OK, 0, 0, 0, 0, 0},
        {CloseMenu, -1, 1, 0x48, 9, TXT_CANCEL, 0, 0, 0, 0, 0},
    };
    static const MenuHeader menu{MenuId::Unlisted(0), rows};
    UseAutoScan();
    menutab = &menu;
    menuitems = 3;
    in_menu = 1;
    RedrawMenu(1);
    ChooseScanMethod(0);
    const auto tick = [&] {  // the menu's own wait runs the idle cycles
        device.Tick();
        for (int cycle = 0; cycle < 3; ++cycle)
            RunIdleTasks(0);
    };
    std::set<int> framed_rows;
    SwitchKey('1', true);
    tick();
    SwitchKey('1', false);
    for (int n = 0; n < 16; ++n) {
        const SRect frame = Highlight();
        if (frame.w > 0) framed_rows.insert(frame.y == 0 ? -1 : (frame.y - 141) / 91);
        tick();
    }
    in_menu = 0;
    EXPECT_EQ(framed_rows, (std::set<int>{-1, 0, 2, 4})) << "rows 0, 2 and 4 and the text strip (-1)";
}

// The step timer at scan speed 10 ("1.0") moves the frame once a second: 20 ticks of 50 ms, at every step.
TEST_F(ScanDeviceTest, AtScanSpeedTenTheFrameMovesOnceASecond) {
    UseAutoScan();
    status.ScanSpeed.SetClamped(10);
    status.Rescans.SetClamped(3);
    ChooseScanMethod(0);
    Switch(true);
    Switch(false);
    std::vector<int> ticks_between_moves;
    SRect last = Highlight();
    int ticks = 0;
    while (ticks_between_moves.size() < 4 && ticks < 200) {
        Ticks(1);
        ++ticks;
        if (Highlight() == last) continue;
        last = Highlight();
        ticks_between_moves.push_back(ticks);
        ticks = 0;
    }
    EXPECT_EQ(ticks_between_moves, (std::vector<int>{20, 20, 20, 20}));
}

// The user's view at the default speed (1.0 s a step, 1.0 s acceptance): the frame rests a second on each
// key, and a press made while a key is framed, late or early in its second, takes that key and no other.
TEST_F(ScanDeviceTest, AtTheDefaultSpeedAPressTakesTheKeyFramedWhenTheSwitchWentDown) {
    for (int press_after : {1, 10, 19}) {  // ticks of 50 ms after the frame reached the third key
        status.SetDefaults();
        status.SpCom.SetClamped(0);
        for (int key = 0; key < 4; ++key)
            testsupport::SetPageKeyText(key, std::string("k") + char('0' + key));
        status.SelTech.SetClamped(1);
        status.AutoRestart.SetClamped(0);
        ChooseScanMethod(0);
        workspace->ClearText();
        Switch(true);  // starts the scan on the first row
        Ticks(2);
        Switch(false);
        const SRect first_row = Highlight();
        Switch(true);  // enters the first row
        Ticks(2);
        Switch(false);
        std::vector<SRect> keys_framed = {Highlight()};
        std::vector<int> ticks_on_key;
        int ticks = 0;
        while (keys_framed.size() < 3 && ticks < 100) {
            Ticks(1);
            ++ticks;
            if (Highlight() == keys_framed.back()) continue;
            keys_framed.push_back(Highlight());
            ticks_on_key.push_back(ticks);
            ticks = 0;
        }
        ASSERT_EQ(keys_framed.size(), 3u);
        EXPECT_EQ(keys_framed[1].y, first_row.y);
        EXPECT_GT(keys_framed[2].x, keys_framed[1].x) << "the frame went on along the row";
        EXPECT_GE(ticks_on_key.back(), 20) << "a second on a key";
        Ticks(press_after - 1);
        ASSERT_EQ(Highlight(), keys_framed[2]) << "still on the third key after " << press_after << " ticks";
        SwitchKey('1', true);  // the switch goes down now; the device takes it as the user holds it
        Ticks(4);
        SwitchKey('1', false);
        Ticks(40);
        EXPECT_EQ(device.GetPlayedText(), "k2") << "pressed " << press_after << " ticks after the frame came";
    }
}

// Auditory prompts: a key of the QWERTY keyboard by its character's or function's spoken name, a key of
// the activity row by its text (or its label with label prompts), the row as a whole by its activity.
TEST_F(ScanDeviceTest, PromptsNameQwertyKeysAndTheActivityRow) {
    const uint8_t comma[6] = {0, 0, 0, 0, ',', '<'};
    const uint8_t up[6] = {0, 0, 0, 0, FUNC_MARK, 51};
    std::copy(std::begin(comma), std::end(comma), qwerty_table[3]);
    std::copy(std::begin(up), std::end(up), qwerty_table[4]);
    qwerty_shown = 1;
    device.Speech().Clear();
    SetScanPosition(1, 0, 3);
    SetScanPosition(1, 0, 4);
    shift_pending = 1;  // the alternate character
    SetScanPosition(1, 0, 3);
    shift_pending = 0;
    qwerty_shown = 0;
    EXPECT_EQ(device.Speech().Utterances(), (std::vector<std::string>{"comma ", "up  ", "<"}));

    status.Locations.SetClamped(1);
    status.GetActivity.SetClamped(0);
    status.SpCom.SetClamped(2);
    constexpr int ROW_KEY = 5;  // past the starter's tools
    ASSERT_TRUE(bIsActivityKey(ROW_KEY)) << "the test vocabulary has an activity row";
    const int activity = status.CrntActivity;
    const int frame = status.CrntActRow;
    WriteActivityKey(activity, frame, ROW_KEY, ".", 1, "", "dot label", 0, 0xFFFFFF, 0, nullptr, 0);
    device.Speech().Clear();
    status.KeyPrompts.SetClamped(0);
    SetScanPosition(1, 0, ROW_KEY);
    status.KeyPrompts.SetClamped(1);
    SetScanPosition(1, 0, ROW_KEY);
    EXPECT_EQ(device.Speech().Utterances(), (std::vector<std::string>{"period ", "dot label"}));

    // Block scanning frames the whole row first: its prompt names the activity.
    char name[64] = "";
    int frames = 0;
    ASSERT_EQ(ReadActivityHeader(activity, nullptr, nullptr, &frames, nullptr, name, nullptr, nullptr), 1);
    UseAutoScan();
    status.SpCom.SetClamped(2);
    status.AudPrompts.SetClamped(1);
    ChooseScanMethod(0);
    device.Speech().Clear();
    Switch(true);
    Switch(false);
    const std::string expected = frames > 1
                                     ? "Activity " + std::string(name) + ", row " + std::to_string(frame + 1)
                                     : "Activity " + std::string(name);
    ASSERT_FALSE(device.Speech().Utterances().empty());
    EXPECT_EQ(device.Speech().Utterances().front(), expected);
}

// A page key that vocabulary masking hides is prompted "empty ", whether the scan frames it or direct
// selection's first touch asks for its prompt: a masked word is never heard.
TEST_F(ScanDeviceTest, AMaskedPageKeyIsPromptedEmptyWhenScannedOrFirstTouched) {
    ShowPage();
    constexpr int KEY = 0x01;
    testsupport::SetPageKeyText(KEY, "secret");
    const int page = GetKeyPage(KEY);
    const char record_key[] = {char(PageLo(page)), char(PageHi(page)), char(KEY)};
    ASSERT_EQ(SetDbRecordMasked(PAGE_AREA, record_key, 3, 1), DB_OK);
    device.Speech().Clear();
    SetScanPosition(1, 0, KEY);
    status.VocabMasking.SetClamped(1);
    SetScanPosition(1, 0, KEY);
    status.SelTech.SetClamped(0);
    status.AudPrompts.SetClamped(1);
    ForgetPromptedKey();
    EXPECT_EQ(PostKeyIfSelectable(KEY), 0) << "the first touch only prompts";
    EXPECT_EQ(device.Speech().Utterances(), (std::vector<std::string>{"secret", "empty ", "empty "}));
}

// A choice key of the activity row whose activity vocabulary masking hides is drawn blank and prompted
// "empty ": the activity's name is never heard.
TEST_F(ScanDeviceTest, AMaskedActivityChoiceKeyIsPromptedEmpty) {
    ASSERT_TRUE(bIsCommMode());
    status.GetActivity.SetClamped(1);
    act_row_drawn = 0;
    DrawActivityRow();
    int key = 0;
    while (key < KeysPerRow() && (!bIsActivityKey(key) || bIsActTool(key) || GetChoiceKeyActivity(key) < 0))
        ++key;
    ASSERT_LT(key, KeysPerRow()) << "the test vocabulary has an activity to choose";
    const int activity = GetChoiceKeyActivity(key);
    char name[64] = "";
    ASSERT_EQ(ReadActivityHeader(activity, nullptr, nullptr, nullptr, nullptr, name, nullptr, nullptr), 1);
    ASSERT_EQ(SetMaskMark(activity, ACTIVITY_MARK_KIND), DB_OK);
    const auto prompt = [&] {
        act_row_drawn = 0;
        DrawActivityRow();
        device.Speech().Clear();
        SetScanPosition(1, 0, key);
        return device.Speech().Utterances();
    };
    EXPECT_EQ(prompt(), std::vector<std::string>{name}) << "masking off";
    status.VocabMasking.SetClamped(1);
    EXPECT_EQ(prompt(), std::vector<std::string>{"empty "});
}

// What of a key's text its prompt speaks: the marker spans decide, function items are never read out
// (not even their text arguments), and the label speaks instead only with label prompts on.
TEST_F(ScanDeviceTest, PromptsSpeakAKeysTextAsItsMarkersSay) {
    ShowPage();
    constexpr int KEY = 0x02;
    const auto item = [](int code) { return std::string{char(FUNC_MARK), char(code)}; };
    struct SCase {
        std::string text;
        const char* prompt;
    } const cases[] = {
        {item(FN_SET_PAGE) + "(Food)", "macro "},
        {"go" + item(FN_SET_PAGE) + "(Food)", "go"},
        {"hi " + item(FN_TEXT_MARKER) + "shown only" + item(FN_TEXT_SPEECH_MARKER) + "there", "hi there"},
        {item(FN_TEXT_MARKER) + "shown" + item(FN_SPEECH_MARKER) + "heard", "heard"},
        {item(FN_OUTPUT_MARKER) + "sent" + item(FN_OUTPUT_MARKER) + "kept", "kept"},
        {item(FN_TEXT_MARKER) + "shown" + item(FN_PROMPT_MARKER) + "the prompt" + item(FN_PROMPT_MARKER),
         "the prompt"},
        {item(FN_SPEAK_DISPLAY), "SPEAK DISPLAY"},
    };
    std::vector<std::string> expected;
    device.Speech().Clear();
    for (const SCase& c : cases) {
        testsupport::SetPageKeyText(KEY, c.text);
        SetScanPosition(1, 0, KEY);
        expected.emplace_back(c.prompt);
    }
    const int page = GetKeyPage(KEY);
    WritePageKey(page, KEY, "words", 5, "", "a label", 0, DB_NO_COLOR, 0, 0);
    status.KeyPrompts.SetClamped(0);
    SetScanPosition(1, 0, KEY);
    status.KeyPrompts.SetClamped(1);
    SetScanPosition(1, 0, KEY);
    expected.insert(expected.end(), {"words", "a label"});
    EXPECT_EQ(device.Speech().Utterances(), expected);
}

// A core key speaks its label only with label prompts on; else the message its icon gives now, else the
// label of the sequence it would make with the icons already chosen, else its icon's name. A masked core
// key (drawn blank) is "empty ".
TEST_F(ScanDeviceTest, ACoreKeyIsPromptedByItsLabelItsMessageOrItsSequencesLabel) {
    ASSERT_TRUE(bIsCommMode());
    constexpr int FIRST = 0x12, SECOND = 0x13, THIRD = 0x14;
    const char a = char(int(key_table[FIRST].Icon));
    const char b = char(int(key_table[SECOND].Icon));
    const char c = char(int(key_table[THIRD].Icon));
    for (const char icon : {a, b, c})
        for (const std::string& key : FindDbKeysWithPrefix(ORV_AREA, {icon}))
            DeleteDbRecord(ORV_AREA, key.data(), int(key.size()));
    const auto store = [](std::string key, const char* message, const char* label) {
        ASSERT_EQ(StoreDbRecord(ORV_AREA, key.data(), int(key.size()), message, int(std::strlen(message)),
                                nullptr, label, 0, DB_NO_COLOR, nullptr, nullptr, 0),
                  DB_OK);
    };
    store({a}, "apple", "");
    store({c, b}, "", "fruit bowl");
    store({c, b, c}, "two pears", "");
    for (const int key : {FIRST, SECOND}) {
        key_table[key].Contents.SetBytes(reinterpret_cast<const uint8_t*>(""));
        key_table[key].Label.SetText("its label");
        key_table[key].IconName.SetText("ice-cr2");
    }
    ResetSequence(0, 1, 0);
    device.Speech().Clear();
    status.KeyPrompts.SetClamped(1);
    SetScanPosition(1, 1, 2);
    status.KeyPrompts.SetClamped(0);
    SetScanPosition(1, 1, 2);  // the message of icon a alone
    SetScanPosition(1, 1, 3);  // icon b alone gives nothing: its name
    char* message = nullptr;
    ProcessSequenceIcon(uint8_t(c), 0, &message, 0);
    if (message) FreeBuffer(&message);
    SetScanPosition(1, 1, 3);  // c then b: no message, the sequence's label
    pred_keys2[SECOND] = 1;
    SetScanPosition(1, 1, 3);
    pred_keys2[SECOND] = 0;
    ResetSequence(0, 1, 0);
    EXPECT_EQ(device.Speech().Utterances(),
              (std::vector<std::string>{"its label", "apple", "ice cr 2 ", "fruit bowl", "empty "}));
}

// A core key's prompt works out the message its icon would give without showing anything of it: the icon
// strip and the activity a completed sequence put on the row stay as they are.
TEST_F(ScanDeviceTest, PromptingACoreKeyLeavesTheIconStripAndTheActivityRowAlone) {
    ASSERT_TRUE(bIsCommMode());
    constexpr int FIRST = 0x31, SECOND = 0x32;
    const char a = char(int(key_table[FIRST].Icon));
    const char b = char(int(key_table[SECOND].Icon));
    for (const char icon : {a, b})
        for (const std::string& key : FindDbKeysWithPrefix(ORV_AREA, {icon}))
            DeleteDbRecord(ORV_AREA, key.data(), int(key.size()));
    ASSERT_EQ(
        StoreDbRecord(ORV_AREA, &a, 1, "apple", 5, nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0),
        DB_OK);
    ASSERT_EQ(
        StoreDbRecord(ORV_AREA, &b, 1, "bread", 5, nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0),
        DB_OK);
    ASSERT_GT(NumberOfActivities(), 1);
    const int linked = GetActivityAtPosition(1);
    const char link[] = {char(ACTIVITY_LINK_KIND), a};
    const char number[] = {char((linked & 0x3F) + 1), char((linked >> 6) + 1)};
    ASSERT_EQ(
        StoreDbRecord(SPELL_AREA, link, 2, number, 2, nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0),
        DB_OK);
    for (const int key : {FIRST, SECOND})
        key_table[key].Contents.SetBytes(reinterpret_cast<const uint8_t*>(""));
    status.DynAct.SetClamped(1);
    status.KeyPrompts.SetClamped(0);
    ResetSequence(0, 1, 0);
    char* message = nullptr;
    ASSERT_EQ(ProcessSequenceIcon(uint8_t(a), 0, &message, 0), SEQ_COMPLETE);
    if (message) FreeBuffer(&message);
    ASSERT_EQ(temp_activity, linked);
    const auto strip_and_row = [] {
        const plat::CSurface& screen = GetScreenSurface();
        std::vector<uint32_t> pixels;
        for (int y = 69; y < 146 + screen_layout[status.Locations].key_height; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                pixels.push_back(screen.GetPixel(x, y));
        return pixels;
    };
    const std::vector<uint32_t> before = strip_and_row();
    device.Speech().Clear();
    SetScanPosition(1, 3, 2);
    EXPECT_EQ(device.Speech().Utterances(), std::vector<std::string>{"bread"});
    EXPECT_EQ(temp_activity, linked) << "the activity the sequence showed stays";
    EXPECT_TRUE(strip_and_row() == before) << "the icon strip and the activity row are unchanged";
    ResetSequence(0, 1, 0);
}

// Block scanning frames the groups of the scan pattern one by one: a group of keys without a stored prompt
// is prompted by its own number.
TEST_F(ScanDeviceTest, BlocksWithoutAStoredPromptAreCalledByTheirNumbers) {
    ASSERT_TRUE(bIsCommMode());
    int rows = 0, cols = 0;
    GetKeyGrid(status.Locations, &rows, &cols);
    ASSERT_GE(rows, 5);
    const uint8_t half = uint8_t(cols / 2);
    const std::vector<ScanBlock> pattern = {{0, 0, 1, uint8_t(cols), ST_BLK},
                                            {1, 0, 2, half, ST_BLK},
                                            {1, half, 2, uint8_t(cols - half), ST_BLK},
                                            {3, 0, uint8_t(rows - 3), uint8_t(cols), ST_BLK}};
    ASSERT_EQ(SaveScanPattern(0, status.Locations, pattern), DB_OK);
    UseAutoScan();
    status.SpCom.SetClamped(2);
    status.ScanOrder.SetText("K");
    status.AudPrompts.SetClamped(1);
    ChooseScanMethod(0);
    device.Speech().Clear();
    Switch(true);
    Switch(false);
    Ticks(8);
    std::vector<std::string> blocks;  // the top row is prompted by its activity's name
    for (const std::string& heard : device.Speech().Utterances())
        if (heard.rfind("block", 0) == 0 && (blocks.empty() || blocks.back() != heard))
            blocks.push_back(heard);
    ASSERT_GE(blocks.size(), 3u);
    blocks.resize(3);
    EXPECT_EQ(blocks, (std::vector<std::string>{"block 2", "block 3", "block 4"}));
    ASSERT_EQ(SaveScanPattern(0, status.Locations, BuiltInScanPattern(status.Locations)), DB_OK);
}

// The three user keys are prompted by their stored texts, functions by name.
TEST_F(ScanDeviceTest, UserKeysArePromptedByTheirTexts) {
    status.Udk1.SetBytes(reinterpret_cast<const uint8_t*>("hello"));
    const uint8_t speak_display[] = {FUNC_MARK, FN_SPEAK_DISPLAY, 0};
    status.Udk2.SetBytes(speak_display);
    status.Udk3.SetBytes(reinterpret_cast<const uint8_t*>(""));
    EXPECT_EQ(UserKeyPromptText(0), "hello");
    EXPECT_EQ(UserKeyPromptText(1), " SPEAK DISPLAY ");
    EXPECT_EQ(UserKeyPromptText(2), "empty ");
}

// The pointer's frame lies on the menu item's cell (the right-hand button two columns on) and around a
// prediction choice (inside the arrow's cell for the word behind " -> ").
TEST_F(ScanDeviceTest, ThePointerFramesMenuItemsAndPredictionChoices) {
    static const MenuItem rows[] = {
        {CloseMenu, -1, 1, 0x01, 9, TXT_OK, 0, 0, 0, 0, 0},
        {CloseMenu, TXT_SCANNING_SPEED, 2, 0x12, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP, 0, 0, 0, 0},
    };
    static const MenuHeader menu{MenuId::Unlisted(0), rows};
    const auto bar_colour = [](int x, int y) { return GetScreenSurface().GetPixelColor(x, y); };
    menutab = &menu;
    menuitems = 2;
    in_menu = 1;
    RedrawMenu(1);
    ChooseScanMethod(0);
    FramePointedKey(1 | MENU_RIGHT_BUTTON, 1);
    EXPECT_EQ(Highlight(), (SRect{4 * 88 + 1, 91 + 141, 90, 91}));
    EXPECT_EQ(bar_colour(4 * 88 + 3, 91 + 143), plat::COLORREF(0x33FF)) << "the frame is on the screen";
    FramePointedKey(0, 1);
    EXPECT_EQ(Highlight(), (SRect{88 + 1, 141, 90, 91}));
    in_menu = 0;

    wp_slots[0].left = 13, wp_slots[0].right = 87, wp_slots[0].more = 0;
    wp_slots[1].left = 553, wp_slots[1].right = 627, wp_slots[1].more = 1;
    FramePointedKey(WP_FIRST_SLOT_KEY, 1);
    EXPECT_EQ(Highlight(), (SRect{5, 83, 90, 40}));
    EXPECT_EQ(bar_colour(6, 85), plat::COLORREF(0x33FF));
    FramePointedKey(WP_FIRST_SLOT_KEY + 1, 1);
    EXPECT_EQ(Highlight(), (SRect{560, 83, 45, 40}));
    FramePointedKey(-1, 1);
    EXPECT_EQ(Highlight(), (SRect{0, 0, 0, 0}));
}

// The status keys of a key pick stand over the status panel: a switch user reaches them with the top strip,
// the row of them first, then each key alone.
plat::RECT StatusKeysFaces() {
    const plat::RECT first = status_keys.KeyFace(0);
    const plat::RECT last = status_keys.KeyFace(status_keys.m_iMenuItems - 1);
    return plat::RECT{first.left, first.top, last.right, last.bottom};
}
std::function<plat::RECT()> StatusKeyFace(int code) {
    return [code] { return status_keys.KeyFace(code - STATUS_KEY_CODE); };
}

TEST_F(ScanDeviceTest, AOneSwitchUserCancelsASequenceEntryByItsStatusKey) {
    testsupport::CSwitchUser user;
    constexpr int ICON_KEY = 0x12;
    device.AtIdleWaits({device.ScanKeyStep(ICON_KEY, status.Locations),
                        device.ScanFaceStep(StatusKeysFaces, StatusKeyFace(SEQUENCE_CANCEL_KEY))});
    EXPECT_EQ(EnterIconSequence("Select sequence", FN_OK, 0, 0), 0) << "Cancel, not OK";
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(icon_seq_len, 1) << "the icon scanned before Cancel";
    EXPECT_EQ(bStatusBarHasItems(), 0);
}

TEST_F(ScanDeviceTest, AOneSwitchUserCutsAKeyThroughTheSetupKeysStatusKey) {
    testsupport::CSwitchUser user;
    constexpr int ICON_KEY = 0x12;
    const std::string sequence(1, char(int(key_table[ICON_KEY].Icon)));
    DeleteDbRecord(ORV_AREA, sequence.data(), 1);
    ASSERT_EQ(StoreDbRecord(ORV_AREA, sequence.data(), 1, "apple", 5, nullptr, nullptr, 0, DB_NO_COLOR,
                            nullptr, nullptr, 0),
              DB_OK);
    constexpr int CUT = STATUS_KEY_CODE + 1;
    std::string prompt_after_cut;
    device.AtIdleWaits({device.ScanFaceStep(StatusKeysFaces, StatusKeyFace(CUT)),
                        [&] { prompt_after_cut = GetPromptLine(); },
                        device.ScanKeyStep(ICON_KEY, status.Locations)});
    RunFunctionCode(FN_SETUP_KEY);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(prompt_after_cut, TXT[TXT_SELECT_THE_KEY_YOU_WISH_TO_COPY]) << "Cut asks for the key";
    EXPECT_EQ(testsupport::StoredMessage(ORV_AREA, sequence), "<none>") << "the key was cut";
    EXPECT_EQ(bStatusBarHasItems(), 0);
}

// With auditory prompts the status key framed is named by its text; the row of them says nothing.
TEST_F(ScanDeviceTest, AStatusKeyIsPromptedByItsText) {
    static const StatusKeyEntry keys[] = {{STATUS_KEY_CODE, TXT_HIDE_ALL},
                                          {STATUS_KEY_CODE + 1, TXT_SHOW_ALL}};
    status_keys.SetKeys(keys, 2);
    UseAutoScan();
    status.ScanOrder.SetText("T");
    status.AudPrompts.SetClamped(1);
    ChooseScanMethod(0);
    device.Speech().Clear();
    Switch(true);  // the row of status keys
    Switch(false);
    Switch(true);  // its first key
    Switch(false);
    Ticks(2);  // on to the second
    status_keys.ClearKeys();
    std::vector<std::string> expected = {TXT[TXT_HIDE_ALL], TXT[TXT_SHOW_ALL]};
    for (std::string& text : expected)
        std::replace(text.begin(), text.end(), '\n', ' ');
    std::vector<std::string> spoken = device.Speech().Utterances();
    spoken.resize(std::min(spoken.size(), expected.size()));
    EXPECT_EQ(spoken, expected);
}

// A switch user choosing one button of an open device menu by auto scanning, one device wait at a time:
// start the scan, press when the frame closes around the block that holds the button, press again when it
// closes around the button alone. A button never framed runs out the ticks and the menu is left with Esc.
class CScanChooser {
public:
    CScanChooser(CDeviceScript* device, int menuId, int text)
        : m_device(device), m_menu(menuId), m_text(text) {}

    std::vector<std::function<void()>> Steps() {
        return std::vector<std::function<void()>>(MAX_STEPS, [this] { Step(); });
    }
    bool bChosen() const { return m_presses == 3; }

private:
    static constexpr int MAX_STEPS = 600;

    void Step() {
        if (!in_menu || !menutab || int(menutab->id) != m_menu) {
            m_device->Tick();
            return;
        }
        if (++m_steps == MAX_STEPS - 1 && m_presses < 3) {
            plat::PressKey("Escape");
            return;
        }
        if (m_switch_down) {
            SwitchKey('1', false);
            m_switch_down = false;
            Tick();
            return;
        }
        const plat::RECT face = GetMenuButtonFace(FindMenuItemByLabel(m_text));
        const SRect frame = Highlight();
        const bool around = frame.w > 0 && frame.x <= face.left && frame.y <= face.top &&
                            frame.x + frame.w >= face.right && frame.y + frame.h >= face.bottom;
        const bool alone = around && frame.w < 2 * (face.right - face.left);
        if (m_presses == 0 || (m_presses == 1 && around) || (m_presses == 2 && alone)) {
            SwitchKey('1', true);
            m_switch_down = true;
            ++m_presses;
        }
        Tick();
    }

    // One timer tick and the idle cycles that take its switch event.
    void Tick() {
        m_device->Tick();
        for (int cycle = 0; cycle < 3; ++cycle)
            RunIdleTasks(0);
    }

    CDeviceScript* m_device;
    int m_menu;
    int m_text;
    int m_presses = 0;
    int m_steps = 0;
    bool m_switch_down = false;
};

// FILL / OUTLINE stands beside the swatches: a switch user reaches it and toggles how the colour shows.
TEST_F(ScanDeviceTest, ASwitchUserTogglesFillAndOutlineInTheKeyColourMenu) {
    UseAutoScan();
    CScanChooser fill(&device, MENU_ID_KEY_COLOR, TXT_FILL);
    std::vector<std::function<void()>> steps = fill.Steps();
    steps.push_back([] { PushKeyEvent(FindMenuItemByLabel(TXT_CANCEL) | MENU_RIGHT_BUTTON, 1); });  // OK
    device.AtIdleWaits(std::move(steps));
    int colour = int(0x0000FF | COLOUR_FILL_FLAG);
    EXPECT_EQ(PickKeyColor("", "KEY", &colour), 1);
    EXPECT_TRUE(fill.bChosen());
    EXPECT_EQ(uint32_t(colour), 0x0000FFu) << "OUTLINE: the fill flag cleared";
}

// The key chooser covers the key area; its Cancel stands above it, over the status panel. A switch user
// reaches it with the top row, a touch user touches it; either leaves the chooser with nothing inserted and
// the panel as it was. (One way a test: the steps a way leaves unused die with the test's device.)
class KeyChooserExitTest : public ScanDeviceTest {
protected:
    void LeaveByCancel(int sizeRow, bool bByScan) {
        UseAutoScan();
        if (!bByScan) status.SelTech.SetClamped(0);
        CScanChooser cancel(&device, MENU_ID_KEY_CHOOSER, TXT_CANCEL);
        std::vector<std::function<void()>> steps = {CDeviceScript::PushStep(NAME_LIST_FIRST_NAME + sizeRow)};
        if (bByScan) {
            const std::vector<std::function<void()>> scan = cancel.Steps();
            steps.insert(steps.end(), scan.begin(), scan.end());
        } else {
            steps.push_back([this] {
                const plat::RECT face = GetMenuButtonFace(FindMenuItemByLabel(TXT_CANCEL));
                device.Click(int(face.left + face.right) / 2, int(face.top + face.bottom) / 2);
            });
        }
        bool open_after = false;  // the chooser still waited after the switch presses or the touch
        steps.push_back([&open_after] {
            open_after = in_menu && menutab && int(menutab->id) == MENU_ID_KEY_CHOOSER;
            plat::PressKey("Escape");
        });
        device.AtIdleWaits(std::move(steps));
        const std::string before = crntedit->GetText();
        const plat::CSurface screen_before = GetScreenSurface();
        const char activate_key[] = {char(FUNC_MARK), char(FN_ACTIVATE_KEY), 0};
        InsertFunctionCall(activate_key);
        EXPECT_EQ(cancel.bChosen(), bByScan);
        EXPECT_FALSE(open_after);
        EXPECT_FALSE(in_menu);
        EXPECT_EQ(crntedit->GetText(), before);
        int changed = 0;
        for (int y = 70; y < 139; ++y)  // under Cancel, down to the key area's grey edge
            for (int x = 600; x < 688; ++x)
                changed += GetScreenSurface().GetPixel(x, y) != screen_before.GetPixel(x, y);
        EXPECT_EQ(changed, 0) << "pixels of the status panel left changed";
    }
};

TEST_F(KeyChooserExitTest, ASwitchUserLeavesTheChooserOf45KeysByItsCancel) {
    LeaveByCancel(0, true);
}
TEST_F(KeyChooserExitTest, ASwitchUserLeavesTheChooserOf84KeysByItsCancel) {
    LeaveByCancel(2, true);
}
TEST_F(KeyChooserExitTest, ATouchUserLeavesTheChooserByItsCancel) {
    LeaveByCancel(1, false);
}

}  // namespace

// Teaching the started device through its own screens: STORE-CORE, EDIT-CORE and ERASE-CORE with the
// icons touched, the store menu and the text-entry prompt typed into; refusals, a full database and
// Cancel at every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/buffer.h"
#include "base/fncodes.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/txt_ids.h"
#include "menus/dicemenu.h"
#include "pctools/vocbuilder.h"
#include "platform/beep.h"
#include "platform/window_input.h"
#include "runtime/function.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "runtime/typedchar.h"
#include "runtime/uimode.h"
#include "screen/Editor.h"
#include "screen/activity.h"
#include "screen/dispfunc.h"
#include "screen/display.h"
#include "screen/editcmds.h"
#include "screen/inserttool.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/overlay.h"
#include "screen/page.h"
#include "screen/prompt.h"
#include "screen/seqentry.h"
#include "screen/store.h"
#include "speech/Digspch.h"
#include "speech/speech.h"
#include "tests/support/device_script.h"
#include "tests/support/prompt_script.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"
#include "vocab/dbfiles.h"

namespace {

using testsupport::CDeviceScript;
using Steps = std::vector<std::function<void()>>;

using testsupport::Press;
using testsupport::Push;
// Answers a device message box with a key; counts the boxes that were up when answered.
int boxes_answered = 0;
// The step presses the key whether or not a box is up, so a missing box does not stall the run; it
// shows later as a wrong boxes_answered. The pointer is captured and not the text, so the name
// must outlive the step, as a string literal does.
std::function<void()> AnswerBox(const char* name) {
    return [name] {
        // Looked at before the key goes in, because the key is what takes the box down.
        if (popup_shown) ++boxes_answered;
        plat::PressKey(name);
    };
}

class StoreDeviceTest : public testing::Test {
protected:
    void SetUp() override {
        // The screens refuse a sequence that begins with a stored one or is the beginning of one,
        // so a sequence left in this area could block the two icons the tests teach.
        ClearArea(ORV_AREA);
        plat::ClearSoundLog();
        boxes_answered = 0;
        // The icons are looked up in the page's own key table instead of being fixed locations.
        // The second search starts one past the first hit, so the two are different keys.
        first_ = IconKey(0);
        second_ = IconKey(first_ + 1);
        // Both checks must stand before sequence_ is built: a search that finds nothing gives -1,
        // which would index key_table in front of its start.
        ASSERT_GE(first_, 0);
        ASSERT_GE(second_, 0);
        sequence_ = {char(int(key_table[first_].Icon)), char(int(key_table[second_].Icon))};
    }
    void TearDown() override { testsupport::AnswerPromptsFromScript(false); }

    // A location holds its row in the high bits and its column in the low four, so the limits
    // below keep to 5 rows of 9 keys. Location 8 (row 0, column 8) can qualify, 9 to 15 cannot,
    // and the next candidate is 16 (row 1, column 0). A key with a text of its own or an activity
    // key is passed over, since it would not add a plain icon.
    static int IconKey(int from) {
        for (int location = from; location < KEY_TABLE_SIZE; ++location)
            if (!key_table[location].bHasText() && !bIsActivityKey(location) && (location & 15) < 9 &&
                (location >> 4) < 5)
                return location;
        return -1;
    }
    // The two icons touched on the icon-sequence screen, then its OK.
    Steps EnterSequence() const { return {Push(first_), Push(second_), Push(SEQUENCE_OK_KEY)}; }
    // Runs a function code with the steps given at the device's waits; all steps must be used.
    void Run(int code, Steps steps) {
        // The script goes in first, because ExecuteFunction returns after the screens it opens are
        // closed again and the steps are what closes them. The function to run is taken from the
        // global fn_code.
        device_.AtIdleWaits(std::move(steps));
        fn_code = uint8_t(code);
        ExecuteFunction(1);
        // A step left over means the function ended before the script did, for instance because a
        // screen was refused or skipped.
        EXPECT_EQ(device_.IdleStepsLeft(), 0u) << "code " << code;
    }
    static Steps Typing(const char* text) { return CDeviceScript::TypingSteps(text); }
    // Puts the parts one after the other in the order given. An initializer list hands out const
    // elements, so the steps are copied and a part can be used again by the caller.
    static Steps Join(std::initializer_list<Steps> parts) {
        Steps all;
        for (const Steps& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }
    static std::string Stored(const std::string& sequence) {
        return testsupport::StoredMessage(ORV_AREA, sequence);
    }
    std::string Stored() const { return Stored(sequence_); }
    // Writes the record straight into the database, past the screens and their refusals, so a test
    // can set up what the screens would not accept. A failed ASSERT here leaves this helper and
    // not the test that called it; the test runs on with the failure noted.
    void StoreDirectly(const std::string& sequence, const std::string& message) {
        ASSERT_EQ(StoreDbRecord(ORV_AREA, sequence.data(), int(sequence.size()), message.data(),
                                int(message.size()), nullptr, nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0),
                  DB_OK);
    }

    // Built with the fixture, before SetUp runs, so the area cleared and the key table searched
    // there are those of a started device.
    CDeviceScript device_;
    int first_ = -1;
    int second_ = -1;
    // The record key of the two icons: their icon codes, one byte each, in the order touched.
    std::string sequence_;
};

TEST_F(StoreDeviceTest, ANewSequenceStoredThroughTheScreensGivesItsMessageAfterARestart) {
    Run(114, Join({EnterSequence(),
                   {Push(STORE_MENU_MESSAGE)},
                   Typing("hello there"),
                   {Press("Return")},
                   {Push(STORE_MENU_OK)}}));
    ASSERT_EQ(Stored(), "hello there");
    // Leaving the first device has to come before the second one is started, since the second can
    // know the message only from what the first one saved.
    ASSERT_EQ(device_.Exit(), 0);

    CDeviceScript restarted;
    EXPECT_EQ(Stored(), "hello there") << "saved with the vocabulary";
    // Drops what starting up has logged, so the comparison below sees what the two keys play and
    // nothing else.
    restarted.ClearLogs();
    PushKeyEvent(first_, 1);
    PushKeyEvent(second_, 1);
    restarted.RunUntilIdle();
    EXPECT_EQ(restarted.GetPlayedText(), "hello there");
}

TEST_F(StoreDeviceTest, EditingChangesTheMessageAndAnEmptyMessageErasesTheSequence) {
    StoreDirectly(sequence_, "hello");
    // The device is still speaking when OK stores the message.
    const auto ok_while_speaking = [] {
        // Set inside the step, right before OK is pushed, so that no earlier wait of the script
        // can clear the flag and make the check after the run pass for the wrong reason.
        speech_busy = 1;
        Push(STORE_MENU_OK)();
    };
    Run(71, Join({EnterSequence(),
                  {Push(STORE_MENU_MESSAGE)},
                  Typing("!"),
                  {Press("Return")},
                  {ok_while_speaking}}));
    EXPECT_EQ(Stored(), "hello!") << "the prompt starts from the stored message";
    EXPECT_EQ(speech_busy, 0) << "storing stops the speech";
    // Put to 0 even if the check above failed, so the runs that follow do not start with a device
    // that seems to be speaking.
    speech_busy = 0;

    // The message is "hello!" by now, so six Backspaces empty it exactly. OK on an empty message
    // erases the record and tells the user, which is why a box has to be answered after the menu's
    // OK.
    Run(71, Join({EnterSequence(),
                  {Push(STORE_MENU_MESSAGE)},
                  Steps(6, Press("Backspace")),
                  {Press("Return")},
                  {Push(STORE_MENU_OK)},
                  {AnswerBox("Return")}}));
    EXPECT_EQ(Stored(), "<none>");
    EXPECT_EQ(boxes_answered, 1) << "\" has been erased!\"";

    const size_t beeps = plat::GetSoundLog().size();
    // The script ends with the icon screen's OK: had the store menu opened, it would need one more
    // step to close it. The refusal is one beep and no message box.
    Run(71, EnterSequence());
    EXPECT_EQ(plat::GetSoundLog().size(), beeps + 1) << "a sequence that is not stored cannot be edited";
}

TEST_F(StoreDeviceTest, ErasingAsksFirst) {
    StoreDirectly(sequence_, "hello");
    // The same question is answered twice, first with N and then with Y, so the erasing is shown
    // to hang on the answer and not on the question having been asked.
    Run(79, Join({EnterSequence(), {AnswerBox("N")}}));
    EXPECT_EQ(Stored(), "hello");
    EXPECT_EQ(boxes_answered, 1);
    Run(79, Join({EnterSequence(), {AnswerBox("Y")}}));
    EXPECT_EQ(Stored(), "<none>");
}

TEST_F(StoreDeviceTest, FunctionNamesTypedIntoTheMessageAreStoredAsFunctionItems) {
    // The two quote marks are typed as UTF-8, two bytes each, while the message text holds them as
    // the single bytes 0xAB and 0xBB.
    Run(114, Join({EnterSequence(),
                   {Push(STORE_MENU_MESSAGE)},
                   Typing("hi "),
                   CDeviceScript::TypingSteps("\xC2\xAB"),
                   Typing("CLEAR-DISPLAY"),
                   CDeviceScript::TypingSteps("\xC2\xBB"),
                   {Press("Return")},
                   {Push(STORE_MENU_OK)}}));
    // The 13 characters of the name and its two quote marks shrink to two bytes, 0xA4 and the
    // function's code 0x3A, so the whole message is 5 bytes long.
    EXPECT_EQ(Stored(), std::string("hi \xA4\x3A"));
    char shown[64];
    RenderMessageText(Stored().c_str(), 63, shown, 0);
    // The literal is cut after the escape because C is a hexadecimal digit: written in one piece,
    // the compiler would read \xABC as one character that does not fit a char.
    EXPECT_STREQ(shown,
                 "hi \xAB"
                 "CLEAR-DISPLAY\xBB");
}

// Editing the text of a message keeps the functions it holds: an infrared command (by its device's and
// function's names), a mouse movement and a theme.
TEST_F(StoreDeviceTest, EditingAMessageKeepsItsInfraredMouseAndThemeItems) {
    // The infrared names are records of their own: the device is found under 0xFE and its number
    // 4, the function under the device's number and its own, 4 and 2.
    const std::string device_name = {char(0xFE), 4};
    const std::string function_name = {4, 2};
    ASSERT_EQ(StoreDbRecord(IR_AREA, device_name.data(), 2, "Radio", 6, nullptr, nullptr, 0, DB_NO_COLOR,
                            nullptr, nullptr, 0),
              DB_OK);
    ASSERT_EQ(StoreDbRecord(IR_AREA, function_name.data(), 2, "Louder", 7, nullptr, nullptr, 0, DB_NO_COLOR,
                            nullptr, nullptr, 0),
              DB_OK);
    // The bytes 5 and 3 in the infrared item are the numbers 4 and 2 of the records above, each
    // raised by one. The first mark announces two argument bytes, the other two marks one, so a
    // reader must go by the mark to know where an item ends.
    const std::string items = std::string{char(FUNC_MARK_ARG2), char(FN_IR), 5, 3} +
                              std::string{char(FUNC_MARK_ARG1), char(FN_MOUSE_MOVE), 17} +
                              std::string{char(FUNC_MARK_ARG1), char(FN_SET_1_ICON_THEME), char(64 + 5)};
    StoreDirectly(sequence_, items);
    Run(71, Join({EnterSequence(),
                  {Push(STORE_MENU_MESSAGE)},
                  Typing("!"),
                  {Press("Return")},
                  {Push(STORE_MENU_OK)}}));
    // The items have been turned into names for the prompt and back into bytes on OK; comparing
    // the bytes shows that nothing was lost on the way and that the typed text went behind them.
    EXPECT_EQ(Stored(), items + "!");
    char shown[128];
    RenderMessageText(Stored().c_str(), 127, shown, 0);
    // Searching backwards from position 0 can match at the very start or not at all, so this
    // checks that the text begins with the infrared item; what follows it is left open.
    EXPECT_EQ(std::string(shown).rfind("\xABIR(Radio,Louder)\xBB", 0), 0u) << shown;
    // SetUp clears ORV_AREA and not this one, so the two names are taken out here.
    ClearArea(IR_AREA);
}

// The sequence's record and recording file: "<none>" for no record, "+rec" when it has a recording flag,
// "+file" when its file lies in RSP.
std::string RecordAndFile(const std::string& sequence) {
    SDbRecordCopy record;
    // Without a record the message is replaced and the recording flag keeps its default.
    if (!FetchDbRecordCopy(ORV_AREA, sequence.data(), int(sequence.size()), &record))
        record.message = "<none>";
    const bool file =
        testsupport::DataFileExists(BuildRecordingPath(sequence.data(), int(sequence.size()), 'M', 0));
    return record.message + (record.has_recording ? "+rec" : "") + (file ? "+file" : "");
}

// The recording of a stored sequence goes with the "Delete" row, with computer speech chosen and with
// ERASE-CORE; editing its text to display keeps it, and the rows of the other type of message only beep.
TEST_F(StoreDeviceTest, ARecordingIsKeptOrDeletedWithTheTypeOfMessage) {
    // Writes the record and its file anew. This is needed before each case, since most of the
    // cases delete the recording and one changes the text.
    const auto StoreWithRecording = [this] {
        SDbRecordCopy record;
        record.message = "hi";
        record.has_recording = 1;
        ASSERT_EQ(StoreDbRecordCopy(ORV_AREA, sequence_.data(), int(sequence_.size()), record), DB_OK);
        ASSERT_TRUE(testsupport::WriteDataFile(BuildRecordingPath(sequence_.data(), 2, 'M', 0), "sound"));
    };
    // The column beeps counts what the whole run adds to the sound log. In the two cases with 1,
    // the first row has already taken the recording away, so the Delete that follows finds none
    // and is refused; the menu stays open and its OK still stores "hi".
    const struct {
        const char* how;
        Steps steps;
        const char* after;
        size_t beeps;
    } cases[] = {
        {"text edited", Join({{Push(STORE_MENU_MESSAGE)}, Typing("!"), {Press("Return")}}), "hi!+rec+file",
         0},
        {"Delete", {Push(STORE_MENU_DELETE_RECORDING)}, "hi", 0},
        {"computer speech", {Push(STORE_MENU_TYPE_OF_MESSAGE)}, "hi", 0},
        {"computer speech, then Delete",
         {Push(STORE_MENU_TYPE_OF_MESSAGE), Push(STORE_MENU_DELETE_RECORDING)},
         "hi",
         1},
        {"Delete twice", {Push(STORE_MENU_DELETE_RECORDING), Push(STORE_MENU_DELETE_RECORDING)}, "hi", 1},
    };
    for (const auto& c : cases) {
        StoreWithRecording();
        const size_t beeps = plat::GetSoundLog().size();
        Run(71, Join({EnterSequence(), c.steps, {Push(STORE_MENU_OK)}}));
        EXPECT_EQ(RecordAndFile(sequence_), c.after) << c.how;
        EXPECT_EQ(plat::GetSoundLog().size(), beeps + c.beeps) << c.how;
    }
    StoreWithRecording();
    // Delete followed by Cancel has to leave both the flag and the file, so the row may mark the
    // recording for deletion but not remove it before OK.
    Run(71, Join({EnterSequence(), {Push(STORE_MENU_DELETE_RECORDING), Push(STORE_MENU_CANCEL)}}));
    EXPECT_EQ(RecordAndFile(sequence_), "hi+rec+file") << "Cancel keeps the recording";
    Run(79, Join({EnterSequence(), {AnswerBox("Y")}}));
    EXPECT_EQ(RecordAndFile(sequence_), "<none>") << "erased with its recording";
}

// A masked entry edited to say another word is shown again; an edit that says no word keeps the mask.
TEST_F(StoreDeviceTest, EditingAMaskedMessageToAWordUnmasksIt) {
    const struct {
        const char* typed;
        int masked;
    } cases[] = {{"dog", 0}, {"!", 1}};
    for (const auto& c : cases) {
        // The record is masked and its message is a lone function item, so it says no word until
        // something is typed behind it.
        SDbRecordCopy record;
        record.message = std::string{char(FUNC_MARK), char(FN_CLEAR_DISPLAY)};
        record.masked = 1;
        ASSERT_EQ(StoreDbRecordCopy(ORV_AREA, sequence_.data(), int(sequence_.size()), record), DB_OK);
        Run(71, Join({EnterSequence(),
                      {Push(STORE_MENU_MESSAGE)},
                      Typing(c.typed),
                      {Press("Return")},
                      {Push(STORE_MENU_OK)}}));
        ASSERT_TRUE(FetchDbRecordCopy(ORV_AREA, sequence_.data(), int(sequence_.size()), &record));
        // The first two bytes are the function item, its mark and its code; what follows must be
        // the typed text alone.
        EXPECT_EQ(record.message.substr(2), c.typed);
        EXPECT_EQ(record.masked, c.masked) << c.typed;
    }
}

// The pixels of the band under the message window left of the status panel, where the store menu shows the
// icons of the sequence it stores.
std::vector<plat::COLORREF> IconBand() {
    // Copies the pixels out, 71 rows of 420, which makes 29820. The surface is the live screen and
    // changes with the next drawing, so a reference to it could not be compared later.
    const plat::CSurface& screen = GetScreenSurface();
    std::vector<plat::COLORREF> band;
    for (int y = 69; y < 140; ++y)
        for (int x = 0; x < 420; ++x)
            band.push_back(screen.GetPixel(x, y));
    return band;
}

// Spelling the message covers the store menu's icons with the spell page's (and with word prediction on,
// with the prediction bar); the menu comes back with its icons, not with a blank or a bar's frame there.
TEST_F(StoreDeviceTest, TheStoreMenuShowsItsIconsAgainAfterTheMessageIsSpelled) {
    for (const int prediction : {0, 1}) {
        status.WpActive.SetClamped(prediction);
        std::vector<plat::COLORREF> shown, back;
        // The band is read when the step runs, at a moment when the menu stands on the screen, and
        // before its key changes what is shown. The step holds a pointer, so the vector it fills
        // must live until Run returns.
        const auto KeepBandThenPush = [](std::vector<plat::COLORREF>* band, int key) {
            return [band, key] {
                *band = IconBand();
                PushKeyEvent(key, 1);
            };
        };
        Run(114, Join({EnterSequence(),
                       {KeepBandThenPush(&shown, STORE_MENU_MESSAGE)},
                       Typing("dog"),
                       {Press("Esc")},
                       {KeepBandThenPush(&back, STORE_MENU_CANCEL)}}));
        // Two blank bands would be equal too, so the first one is compared with plain white before
        // the two are compared with each other.
        const std::vector<plat::COLORREF> blank(shown.size(), MESSAGE_WINDOW_WHITE);
        EXPECT_NE(shown, blank) << "the sequence's icons are shown";
        EXPECT_TRUE(back == shown) << "word prediction " << prediction;
    }
    status.WpActive.SetClamped(0);
}

// In simple mode the store menu is its steps: the type of message, for recorded speech the record menu,
// then the message prompt, whose OK stores.
TEST_F(StoreDeviceTest, SimpleModeStoresThroughTheTypedMessageSteps) {
    // With this switched on the same function codes go through the step menus, so the scripts
    // below push the STORE_STEP keys and have no final OK of a store menu.
    global_settings.SimpleMode.SetClamped(1, 0);
    Run(114, Join({EnterSequence(), {Push(STORE_STEP_OK)}, Typing("typed"), {Press("Return")}}));
    EXPECT_EQ(RecordAndFile(sequence_), "typed");
    // The right-button flag on the type row changes it to recorded speech, which puts the record
    // menu before the prompt. Cancel there makes no recording, so the result has no "+rec", and
    // the typed text is added to the stored "typed".
    Run(71, Join({EnterSequence(),
                  {Push(STORE_STEP_TYPE_OF_MESSAGE | MENU_RIGHT_BUTTON), Push(STORE_STEP_OK)},
                  {Push(STORE_STEP_RECORD), Push(RECORD_MENU_CANCEL), Push(STORE_STEP_OK)},
                  Typing(" again"),
                  {Press("Return")}}));
    EXPECT_EQ(RecordAndFile(sequence_), "typed again");
    Run(71, Join({EnterSequence(), {Push(STORE_STEP_OK)}, Typing("x"), {Press("Esc")}}));
    EXPECT_EQ(RecordAndFile(sequence_), "typed again") << "Cancel in the prompt stores nothing";
    // Cancel on the first step has to end the whole function: Run would report a step left over if
    // it did not take it, and no prompt is answered.
    Run(71, Join({EnterSequence(), {Push(STORE_STEP_CANCEL)}}));
    global_settings.SimpleMode.SetClamped(0, 0);
}

// A save of a damaged image tells the user on the device and writes no area file over the good one.
TEST_F(StoreDeviceTest, ASaveOfACorruptImageIsToldOnTheDeviceAndKeepsTheAreaFile) {
    StoreDirectly(sequence_, "kept");
    // This first save, with a sound image, writes the good file whose bytes are kept for the
    // comparison.
    ASSERT_EQ(SaveDatabase(1, 0, 1, 0), 1);
    const std::string file = testsupport::ReadDataFile(GetAreaFileName(ORV_AREA, global_settings.Area));
    // Makes the image differ from the file, so that a save which went through would change the
    // file's bytes.
    StoreDirectly(sequence_ + sequence_, "changed");
    // Flipping one bit damages the image in a way that can be undone exactly: the same flip
    // further down gives the old byte back.
    OrvAreaStart[2] ^= 0x40;  // the first group's link distance
    // The reports are off just while the image is damaged, and on again before the last check.
    reporting_on = 0;
    device_.AtIdleWaits({AnswerBox("Return")});
    EXPECT_EQ(SaveDatabase(1, 0, 1, 0), 0);
    EXPECT_EQ(device_.IdleStepsLeft(), 0u);
    EXPECT_EQ(boxes_answered, 1) << "\"DATABASE IS CORRUPT! CHANGES WILL NOT BE SAVED!\"";
    EXPECT_EQ(testsupport::ReadDataFile(GetAreaFileName(ORV_AREA, global_settings.Area)), file);
    // The image must be whole again before the check below and before anything else uses the
    // database.
    OrvAreaStart[2] ^= 0x40;
    reporting_on = 1;
    EXPECT_EQ(CheckDbConsistency(), 1);
}

TEST_F(StoreDeviceTest, ASequenceThatWouldHideOrBeHiddenIsRefused) {
    // The stored one-icon sequence is the beginning of the two-icon one, so the new one would be
    // hidden behind it. The box comes right after the icon screen's OK; the store menu is not
    // reached, so the script has no step for it.
    StoreDirectly(sequence_.substr(0, 1), "short");
    Run(114, Join({EnterSequence(), {AnswerBox("Return")}}));
    EXPECT_EQ(boxes_answered, 1) << "the user is told";
    EXPECT_EQ(Stored(), "<none>");

    // Now the other way round: the longer sequence is stored and the new, shorter one would hide
    // it. The count of boxes runs on, so it has to be 2.
    ClearArea(ORV_AREA);
    StoreDirectly(sequence_, "long");
    Run(114, {Push(first_), Push(SEQUENCE_OK_KEY), AnswerBox("Return")});
    EXPECT_EQ(boxes_answered, 2);
    EXPECT_EQ(Stored(sequence_.substr(0, 1)), "<none>");
    EXPECT_EQ(Stored(), "long");
}

// A touch on the key's cell, hit-tested as the screen shows it then.
std::function<void()> TouchKeyStep(CDeviceScript* device, int location) {
    // The key is searched for when the step runs, because the layout on the screen at that moment
    // decides where it lies. The scan goes row by row in steps of 4 pixels, so the first hit lies
    // close to the key's upper left corner.
    return [device, location] {
        for (int y = 146; y < 600; y += 4)
            for (int x = 5; x < 797; x += 4)
                if (KeyAtPoint(x, y, nullptr) == location) {
                    // Moves the touch 20 pixels inwards, away from the edge where the scan met the
                    // key.
                    device->Click(x + 20, y + 20);
                    return;
                }
        ADD_FAILURE() << "key " << location << " is not on the screen";
    };
}

// A touch in the middle of a menu item as the screen shows it then.
std::function<void()> TouchMenuItemStep(CDeviceScript* device, int item) {
    // Tests a grid of points 2 pixels apart and keeps the smallest and largest that hit the item.
    // Hits from x 100 to 198 and y 40 to 78 give a touch at (149, 59). The start values are the
    // wrong way round on purpose: right stays at -1 if no point hits.
    return [device, item] {
        int left = 800, top = 600, right = -1, bottom = -1;
        for (int y = 0; y < 600; y += 2)
            for (int x = 0; x < 800; x += 2)
                if (HitTestMenuItem(x, y) == item) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        if (right < 0) {
            ADD_FAILURE() << "menu item " << item << " is not on the screen";
            return;
        }
        device->Click((left + right) / 2, (top + bottom) / 2);
    };
}

// INSERT TOOL by touch: every tool on its screen, reached with the screen keys; Cancel inserts nothing.
// The menu offers tools: no unnamed code, no key of the storing keyboard itself, no activity-key marker.
TEST_F(StoreDeviceTest, TheInsertToolMenuOffersNoCodeThatIsNoTool) {
    const std::vector<int> tools = InsertableTools();
    for (const int code : {46, int(FN_INSERT_TOOL), int(FN_PAGE_LINK), int(FN_ACTIVITY_LINK),
                           int(FN_ACTIVITY_KEY), int(FN_LOAD_MAP), int(FN_PROMPT_OK), int(FN_PROMPT_CANCEL)})
        EXPECT_EQ(std::count(tools.begin(), tools.end(), code), 0) << code;
    // Without a tool that must be there, an empty list would pass the loop above.
    EXPECT_EQ(std::count(tools.begin(), tools.end(), int(FN_SET_PAGE)), 1);
}

// A CTRL given before STORE-CORE or ERASE-CORE does not make the next typed character a control character.
TEST_F(StoreDeviceTest, StoreAndEraseCoreTakeAPendingCtrl) {
    for (const int code : {int(FN_STORE_CORE), int(FN_ERASE_CORE)}) {
        // Set before each run, since the run is expected to take it. Cancel on the first screen is
        // enough: the pending key must be gone even when nothing is stored or erased.
        opt_pending = 1;
        Run(code, {Push(SEQUENCE_CANCEL_KEY)});
        EXPECT_EQ(opt_pending, 0) << code;
    }
}

TEST_F(StoreDeviceTest, TheInsertToolMenuReachesEveryToolByTouchAScreenAtATime) {
    const std::vector<int> tools = InsertableTools();
    // More than two full screens means at least three, so paging passes a screen that is neither
    // the first nor the last.
    ASSERT_GT(tools.size(), size_t(2 * INSERT_TOOLS_PER_SCREEN));
    // The tools are offered by name: the first of the second screen must sort behind the first of
    // the first screen.
    EXPECT_LT(std::string(GetFunctionName(tools[0])),
              std::string(GetFunctionName(tools[INSERT_TOOLS_PER_SCREEN])));
    for (const int code : {int(FN_SPEAK_DISPLAY), int(FN_SET_PAGE), tools.front(), tools.back()}) {
        const int index = int(std::find(tools.begin(), tools.end(), code) - tools.begin());
        ASSERT_LT(index, int(tools.size())) << code;
        // The whole part of the division is the number of touches on the next-screen key, the
        // remainder the place on the screen reached. With 20 tools to a screen, index 45 would
        // take two touches and then the sixth tool; index 0 takes none.
        Steps steps(size_t(index / INSERT_TOOLS_PER_SCREEN),
                    TouchMenuItemStep(&device_, INSERT_TOOL_NEXT_SCREEN));
        steps.push_back(
            TouchMenuItemStep(&device_, INSERT_TOOL_FIRST_TOOL + index % INSERT_TOOLS_PER_SCREEN));
        device_.AtIdleWaits(steps);
        EXPECT_EQ(ShowInsertToolMenu(), code) << GetFunctionName(code);
        EXPECT_EQ(device_.IdleStepsLeft(), 0u);
    }
    // The index of the first tool on the last screen. The 1 is taken off so that a full last
    // screen comes out right: with 20 to a screen, 40 tools give 39 / 20 * 20 = 20, where 40 / 20
    // * 20 would point past the end.
    const int last_screen = int(tools.size() - 1) / INSERT_TOOLS_PER_SCREEN * INSERT_TOOLS_PER_SCREEN;
    device_.AtIdleWaits({TouchMenuItemStep(&device_, INSERT_TOOL_PREVIOUS_SCREEN),
                         TouchMenuItemStep(&device_, INSERT_TOOL_FIRST_TOOL)});
    EXPECT_EQ(ShowInsertToolMenu(), tools[size_t(last_screen)]) << "back from the first screen is the last";
    device_.AtIdleWaits({TouchMenuItemStep(&device_, INSERT_TOOL_CANCEL)});
    EXPECT_EQ(ShowInsertToolMenu(), 0);
    EXPECT_EQ(device_.IdleStepsLeft(), 0u);
}

// Ink in a slot of the icon strip (74 pixels wide from x 9, y 73..133).
bool bStripSlotShowsAnIcon(int slot) {
    // Counts the pixels that are not white, leaving out 2 at each side of the slot so that its
    // edges do not count: slot 1 is searched from x 85 to 154. The mask drops the top byte of the
    // pixel value, which is no part of the colour. A few stray pixels are not taken for an icon;
    // it needs more than 50.
    int ink = 0;
    for (int y = 75; y < 132; ++y)
        for (int x = 9 + slot * 74 + 2; x < 9 + (slot + 1) * 74 - 2; ++x)
            ink += (GetScreenSurface().GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return ink > 50;
}

// Ink left of the icon screen's three status keys, where the status panel stands outside it.
int InkLeftOfTheStatusKeys() {
    int ink = 0;
    for (int y = 69; y <= 138; ++y)
        for (int x = 389; x < 520; ++x)
            ink += (GetScreenSurface().GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return ink;
}

TEST_F(StoreDeviceTest, TheNextIconRowTakesTheIconsTouchedShowsThemAndOkStoresTheMessage) {
    bool second_shown = false;
    // Starting at -1, a step that did not run cannot pass for a screen without ink.
    int first_screen_ink = -1, next_screen_ink = -1;
    // The first icon alone is the first target. The store menu's next-icons row opens the icon
    // screen again, where both icons are touched from the start, and the message goes to that
    // second sequence.
    Run(114, Join({{[&first_screen_ink] { first_screen_ink = InkLeftOfTheStatusKeys(); }, Push(first_),
                    Push(SEQUENCE_OK_KEY), Push(STORE_MENU_NEXT_ICONS)},
                   {[&next_screen_ink] { next_screen_ink = InkLeftOfTheStatusKeys(); },
                    TouchKeyStep(&device_, first_), TouchKeyStep(&device_, second_),
                    [&second_shown] {
                        // Must be read before OK is pushed, as the strip belongs to the icon
                        // screen that OK closes.
                        second_shown = bStripSlotShowsAnIcon(0) && bStripSlotShowsAnIcon(1);
                        PushKeyEvent(SEQUENCE_OK_KEY, 1);
                    },
                    Push(STORE_MENU_MESSAGE)},
                   Typing("two icons"),
                   {Press("Return")},
                   {Push(STORE_MENU_OK)}}));
    EXPECT_TRUE(second_shown) << "the icons chosen are shown while they are chosen";
    EXPECT_EQ(first_screen_ink, 0) << "no part of the status panel is left beside the status keys";
    EXPECT_EQ(next_screen_ink, 0) << "nor after the store menu";
    EXPECT_EQ(Stored(), "two icons");
    EXPECT_EQ(Stored(sequence_.substr(0, 1)), "<none>") << "the first target had no message";
}

TEST_F(StoreDeviceTest, AFullDatabaseTellsTheUserAndKeepsTheOldMessage) {
    StoreDirectly(sequence_, "old message");
    // The image is filled with ever smaller records until not even a short one fits.
    int filler = 0;
    // Each size is stored until the database has no room for it, and the next one fills what is
    // left. The records go into another area, so the sequence under test is not touched, and the
    // running number gives each try a key of its own, so no record replaces an earlier one. The
    // limit on tries ends the loop if the image does not fill up.
    for (const int size : {DB_MAX_MESSAGE, 500, 50}) {
        const std::string text(size_t(size), 'z');
        for (int tries = 0; tries < 1000; ++tries) {
            const std::string key = "fill" + std::to_string(filler++);
            if (StoreDbRecord(DICT_AREA, key.data(), int(key.size()), text.data(), size, nullptr, nullptr, 0,
                              DB_NO_COLOR, nullptr, nullptr, 0) == DB_NO_ROOM)
                break;
        }
    }
    // The prompt now takes its answer from the list and not from typed keys, so the script goes
    // from the message row straight to OK. TearDown switches this off again.
    testsupport::AnswerPromptsFromScript(true);
    prompt_answers = {std::string(4000, 'n')};
    Run(114,
        Join({EnterSequence(), {Push(STORE_MENU_MESSAGE)}, {Push(STORE_MENU_OK)}, {AnswerBox("Return")}}));
    EXPECT_EQ(boxes_answered, 1) << "\"Not enough memory to store this item\"";
    EXPECT_EQ(Stored(), "old message");
}

TEST_F(StoreDeviceTest, CancelAtEveryStepChangesNothing) {
    StoreDirectly(sequence_, "kept");
    // The bytes of the whole area are compared, so a change to some other record or to a flag is
    // noticed as well as one to the message.
    const std::string before = MakeAreaFileBytes(ORV_AREA);
    struct SCase {
        const char* step;
        int code;
        Steps steps;
    };
    // Each step list leaves at a different point. In the case "prompt, then store" the menu's OK
    // does store, but Esc has thrown "xyz" away, so the message written is the one that was there.
    const SCase cases[] = {
        {"icons, store", 114, {Push(first_), Push(SEQUENCE_CANCEL_KEY)}},
        {"icons, edit", 71, {Push(first_), Push(SEQUENCE_CANCEL_KEY)}},
        {"icons, erase", 79, {Push(first_), Push(SEQUENCE_CANCEL_KEY)}},
        {"icons, category", 182, {Push(first_), Push(SEQUENCE_CANCEL_KEY)}},
        {"store menu", 71, Join({EnterSequence(), {Push(STORE_MENU_CANCEL)}})},
        {"store menu by Esc", 71, Join({EnterSequence(), {Press("Esc")}})},
        {"prompt, then menu", 71,
         Join({EnterSequence(),
               {Push(STORE_MENU_MESSAGE)},
               Typing("xyz"),
               {Press("Esc")},
               {Push(STORE_MENU_CANCEL)}})},
        {"prompt, then store", 71,
         Join({EnterSequence(),
               {Push(STORE_MENU_MESSAGE)},
               Typing("xyz"),
               {Press("Esc")},
               {Push(STORE_MENU_OK)}})},
        {"erase question", 79, Join({EnterSequence(), {Press("Esc")}})},
        {"category question", 182, Join({EnterSequence(), {Press("N")}})},
    };
    for (const SCase& c : cases) {
        Run(c.code, c.steps);
        EXPECT_EQ(MakeAreaFileBytes(ORV_AREA), before) << c.step;
    }
}

TEST_F(StoreDeviceTest, ThePromptGivesItsTextOnOkAndKeepsTheOldOneOnCancel) {
    struct SCase {
        const char* before;
        int max_len;
        Steps steps;
        int result;
        const char* after;
    };
    // The third case types 7 characters where 4 are allowed: those beyond the limit are dropped
    // and the prompt goes on, so OK gives "tool". The largest limit, 8, leaves room for the ending
    // null in the buffer of 16.
    const SCase cases[] = {
        {"abc", 8, Join({Typing("de"), {Press("Return")}}), 1, "abcde"},
        {"abc", 8, Join({Typing("de"), {Press("Esc")}}), 0, "abc"},
        {"", 4, Join({Typing("toolong"), {Press("Return")}}), 1, "tool"},
        {"ab", 8, {Press("Backspace"), Press("Return")}, 1, "a"},
    };
    for (const SCase& c : cases) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%s", c.before);
        // Starts at a length that no text has, so a prompt that gives OK without setting it is
        // noticed. After Cancel the length is not looked at.
        int length = -1;
        device_.AtIdleWaits(c.steps);
        EXPECT_EQ(PromptForText(c.max_len, buffer, &length, FN_PROMPT_OK, "Spell it"), c.result) << c.before;
        EXPECT_STREQ(buffer, c.after);
        if (c.result) {
            EXPECT_EQ(length, int(std::strlen(c.after)));
        }
    }
}

// True when the key area (below the message window) is what a fresh drawing of the spell page gives.
bool KeyAreaIsLive() {
    // This has to be a copy: the drawing below goes to the same surface, and a reference would
    // compare the screen with itself. The call leaves the freshly drawn keys on the screen.
    const plat::CSurface shown = GetScreenSurface();
    if (qwerty_shown)
        DrawSpellingKeyboard();
    else
        RedrawLiveScreen();
    const plat::CSurface& fresh = GetScreenSurface();
    for (int y = 146; y < shown.GetHeight(); ++y)
        for (int x = 0; x < shown.GetWidth(); ++x)
            if (shown.GetPixel(x, y) != fresh.GetPixel(x, y)) return false;
    return true;
}

// The storing keyboard offers INSERT-TOOL: the QWERTY keyboard (its fifth key) by default, and a user's
// spelling page chosen for storing when it has the key.
TEST_F(StoreDeviceTest, TheStoringKeyboardsInsertToolKeyPutsAChosenFunctionIntoTheMessage) {
    // The menu itself is asked which tool stands first, so the expected byte below follows the
    // order of the list.
    device_.AtIdleWaits({Push(INSERT_TOOL_FIRST_TOOL)});
    const int first_tool = ShowInsertToolMenu();
    ASSERT_GT(first_tool, 0);
    const int spelling = FindPageByName("SPELLING");
    ASSERT_GT(spelling, 0);
    const struct {
        const char* name;
        int qwerty;
        int insert_key;
    } keyboards[] = {{"QWERTY keyboard", 1, 4}, {"the spelling page", 0, 0x40}};
    // The area is cleared for each keyboard, or the second prompt would start from the message the
    // first one stored.
    for (const auto& keyboard : keyboards) {
        ClearArea(ORV_AREA);
        status.StoreQwertySpell.SetClamped(keyboard.qwerty);
        status.StoreSpellPage.SetClamped(spelling);
        // Filled in while the prompt is up, the one time the storing keyboard's page is the
        // current one.
        int shown_page = -1;
        bool live_after_menu = false;
        Run(114, Join({EnterSequence(),
                       {Push(STORE_MENU_MESSAGE)},
                       Typing("hi "),
                       {[&shown_page] { shown_page = status.CrntPage; }},
                       {Push(keyboard.insert_key), Push(INSERT_TOOL_FIRST_TOOL)},
                       {[&live_after_menu] { live_after_menu = KeyAreaIsLive(); }},
                       {Press("Return"), Push(STORE_MENU_OK)}}));
        EXPECT_EQ(shown_page, keyboard.qwerty ? SPELL_PAGE : spelling) << keyboard.name;
        EXPECT_TRUE(live_after_menu) << keyboard.name << ": the tool menu left nothing over the keys";
        // The chosen tool ends up as two bytes behind the typed text: the function mark and the
        // tool's code.
        EXPECT_EQ(Stored(), std::string("hi ") + char(FUNC_MARK) + char(first_tool)) << keyboard.name;
    }
    // Both settings go back to their defaults, since later prompts take their keyboard from them.
    status.StoreQwertySpell.SetDefault();
    status.StoreSpellPage.SetDefault();
}

TEST_F(StoreDeviceTest, ErasingAllSequencesWithAPrefixAsksFirstAndKeepsTheOthers) {
    // The same two icons in the opposite order, so this sequence does not begin with the prefix
    // that is erased.
    const std::string other = {sequence_[1], sequence_[0]};
    const std::string longer = sequence_ + sequence_[1];
    for (const std::string& key : {sequence_, longer, other})
        StoreDirectly(key, "text");
    // Just the first icon is entered. Two of the three sequences begin with it, sequence_ and
    // longer, which is why the call answers 2 when the user agrees and 0 when not.
    device_.AtIdleWaits({Push(first_), Push(SEQUENCE_OK_KEY), AnswerBox("N")});
    EXPECT_EQ(EraseSequences(), 0);
    EXPECT_EQ(Stored(longer), "text");
    device_.AtIdleWaits({Push(first_), Push(SEQUENCE_OK_KEY), AnswerBox("Y")});
    EXPECT_EQ(EraseSequences(), 2);
    EXPECT_EQ(device_.IdleStepsLeft(), 0u);
    EXPECT_EQ(Stored(sequence_), "<none>");
    EXPECT_EQ(Stored(longer), "<none>");
    EXPECT_EQ(Stored(other), "text");
    EXPECT_EQ(boxes_answered, 2);
}

TEST_F(StoreDeviceTest, TheParameterChoosersInsertTheFinishedItemAndCancelInsertsNothing) {
    const int page = FindFreePageNumber(1);
    ASSERT_GT(page, 0);
    ASSERT_EQ(WritePageRecord(page, 1, "AAA FIRST", nullptr), 1);  // sorts first in the page list
    // The first activity's name depends on the vocabulary, so it is read here and used to build
    // the expected text.
    char activity[ACT_NAME_LEN + 1] = "";
    GetActivityNameAtPosition(0, activity);
    ASSERT_NE(activity[0], '\0') << "the starter vocabulary has activities";
    // The right-button flag on the count row raises the number of dice; two such pushes lead to
    // the 3 expected below.
    constexpr int DICE_UP = DICE_MENU_COUNT | MENU_RIGHT_BUTTON;
    // Grid cells are counted from 0 row by row, the names from 1. With 45 keys, 9 to a row, cell
    // 10 is Row2,Col2; with 84 keys, 12 to a row, cell 83 = 6 * 12 + 11 is Row7,Col12. An empty
    // inserted text stands for a chooser that was left without a choice.
    struct SCase {
        int code;
        Steps steps;
        std::string inserted;  // "" nothing
    } const cases[] = {
        {FN_SET_PAGE, {Push(NAME_LIST_FIRST_NAME)}, "SET-PAGE(AAA FIRST)"},
        {FN_SET_PAGELET_TEMPORARY, {Push(NAME_LIST_FIRST_NAME)}, "SET-PAGELET-TEMPORARY(AAA FIRST)"},
        {FN_RANDOM_CHOICE, {Push(NAME_LIST_FIRST_NAME)}, "RANDOM-CHOICE(AAA FIRST)"},
        {FN_SET_PAGE, {Push(NAME_LIST_CANCEL)}, ""},
        {FN_SET_ACTIVITY, {Push(NAME_LIST_FIRST_NAME)}, std::string("SET-ACTIVITY(") + activity + ")"},
        {FN_SET_ACTIVITY, {Push(NAME_LIST_CANCEL)}, ""},
        {FN_SWITCH_USER_AREA, {Push(AREA_CHOICE_FIRST_AREA + 2)}, "SWITCH-USER-AREA(3)"},
        {FN_SWITCH_USER_AREA, {Push(AREA_CHOICE_CANCEL)}, ""},
        {FN_ROLL_DICE, {Push(DICE_UP), Push(DICE_UP), Push(DICE_MENU_OK)}, "ROLL-DICE(3)"},
        {FN_ROLL_DICE, {Push(DICE_UP), Push(DICE_MENU_CANCEL)}, ""},
        {FN_ACTIVATE_KEY,
         {Push(NAME_LIST_FIRST_NAME), Push(KEY_GRID_FIRST_KEY + 9 + 1)},
         "ACTIVATE-KEY(Row2,Col2)"},  // 45 keys
        {FN_ACTIVATE_KEY,
         {Push(NAME_LIST_FIRST_NAME + 2), Push(KEY_GRID_FIRST_KEY + 83)},
         "ACTIVATE-KEY(Row7,Col12)"},  // 84
        {FN_ACTIVATE_KEY, {Push(NAME_LIST_FIRST_NAME + 1), Push(KEY_GRID_CANCEL)}, ""},
        {FN_ACTIVATE_KEY, {Push(NAME_LIST_CANCEL)}, ""},
        {FN_SMART_PUNCT_UATION, {Push(NAME_LIST_FIRST_NAME + 3)}, "SMART-PUNCT-UATION(?)"},
        {FN_SMART_PUNCT_UATION, {Push(NAME_LIST_CANCEL)}, ""},
        {FN_OUTPUT_MACRO, {Push(NAME_LIST_FIRST_NAME + 6)}, "OUTPUT-MACRO(7)"},
        {FN_OUTPUT_MACRO, {Push(NAME_LIST_CANCEL)}, ""},
        {FN_LOAD_VOCAB_ULARY_LIST, {AnswerBox("Return")}, ""},  // no saved lists: a box says so
    };
    for (const SCase& c : cases) {
        // The chooser inserts into the text already there, so the window is emptied before each
        // case.
        workspace->ClearText();
        device_.AtIdleWaits(c.steps);
        // The bare call, mark and code without an argument, is what makes InsertFunctionCall open
        // the chooser for that function.
        const char item[3] = {char(FUNC_MARK), char(c.code), 0};
        InsertFunctionCall(item);
        EXPECT_EQ(device_.IdleStepsLeft(), 0u) << c.inserted;
        const std::string text(workspace->GetText(), size_t(workspace->iTextLen()));
        EXPECT_EQ(text, c.inserted.empty() ? "" : "\xAB" + c.inserted + "\xBB") << c.code;
    }
    // The page was made for this test and would otherwise stay at the head of the page list.
    DeletePageRecords(page);
}

// LOAD-VOCAB-ULARY-LIST names a saved sequence list, offered sorted ignoring case.
TEST_F(StoreDeviceTest, AnInsertedListLoadNamesTheSequenceListChosen) {
    // Stored as slot 0 and slot 1. Neither the order of the slots nor that of the bytes, where Z
    // comes before l, would put lunch first, so the order checked below can come only from sorting
    // without regard to case.
    const char* const lists[] = {"Zoo", "lunch"};
    for (int slot = 0; slot < 2; ++slot) {
        const std::string header = {char(224), char(slot)};
        ASSERT_EQ(StoreDbRecord(ORV_AREA, header.data(), 2, "\x01", 1, nullptr, lists[slot], 0, DB_NO_COLOR,
                                nullptr, nullptr, 0),
                  DB_OK);
    }
    const struct {
        int cell;
        const char* name;  // nullptr: nothing inserted
    } cases[] = {{LIST_CHOOSER_FIRST_NAME, "lunch"},
                 {LIST_CHOOSER_FIRST_NAME + 1, "Zoo"},
                 {LIST_CHOOSER_CANCEL, nullptr}};
    for (const auto& c : cases) {
        workspace->ClearText();
        device_.AtIdleWaits({Push(c.cell)});
        InsertFunctionCall("\xA4\xD4");  // LOAD-VOCAB-ULARY-LIST
        EXPECT_EQ(device_.IdleStepsLeft(), 0u);
        std::string text(workspace->GetText(), size_t(workspace->iTextLen()));
        if (!c.name) {
            EXPECT_EQ(text, "");
            continue;
        }
        EXPECT_EQ(text, std::string("\xAB") + "LOAD-VOCAB-ULARY-LIST(" + c.name + ")\xBB");
        // The encoder gets the text together with its ending null, so one is added and counted in
        // the size.
        text.push_back('\0');
        // The names are turned into items in the same buffer, and the returned length says where
        // the shorter result ends; the rest of the buffer is left over from the text.
        const int length = EncodeFunctionReferences(text.data(), int(text.size()));
        EXPECT_EQ(std::string(text.data(), size_t(length)),
                  TextArgumentItem(FN_LOAD_VOCAB_ULARY_LIST, c.name));
    }
}

TEST_F(StoreDeviceTest, AnInsertedKeyLocationIsStoredAsTheLocationOfTheKeyChosen) {
    workspace->ClearText();
    // 60 keys (6 x 10): row 2, column 3
    device_.AtIdleWaits({Push(NAME_LIST_FIRST_NAME + 1), Push(KEY_GRID_FIRST_KEY + 2 * 10 + 3)});
    InsertFunctionCall("\xA4\x58");  // ACTIVATE-KEY
    std::string text(workspace->GetText(), size_t(workspace->iTextLen()));
    EXPECT_EQ(text,
              "\xAB"
              "ACTIVATE-KEY(Row3,Col4)\xBB");
    text.push_back('\0');
    const int length = EncodeFunctionReferences(text.data(), int(text.size()));
    // Cell 23 of the grid, row 2 and column 3, becomes location 0x23, with the row in the high
    // four bits. The stored byte is one more, 0x24, so location 0 is written as 1.
    EXPECT_EQ(std::string(text.data(), size_t(length)), ByteArgumentItem(FN_ACTIVATE_KEY, 0x23 + 1));
}

// The 40 output macros are numbered 1 to 40; the last is on the list's second screen.
TEST_F(StoreDeviceTest, AnInsertedOutputMacroIsStoredAsItsNumber) {
    constexpr int CELLS_PER_SCREEN = 36;
    workspace->ClearText();
    // The last macro has index 39, and 39 % 36 = 3, so it is the fourth name on the second screen,
    // reached with one push of the more-items key.
    const int last_cell = NAME_LIST_FIRST_NAME + (OUTPUT_MACROS - 1) % CELLS_PER_SCREEN;
    device_.AtIdleWaits({Push(NAME_LIST_MORE_ITEMS), Push(last_cell)});
    InsertFunctionCall("\xA4\x1B");  // OUTPUT-MACRO
    std::string text(workspace->GetText(), size_t(workspace->iTextLen()));
    EXPECT_EQ(text,
              "\xAB"
              "OUTPUT-MACRO(40)\xBB");
    text.push_back('\0');
    const int length = EncodeFunctionReferences(text.data(), int(text.size()));
    EXPECT_EQ(std::string(text.data(), size_t(length)), ByteArgumentItem(FN_OUTPUT_MACRO, OUTPUT_MACROS));
}

TEST_F(StoreDeviceTest, AnInsertedLinkIsStoredAsItsItemAndRunsItsFunction) {
    const int page = FindFreePageNumber(1);
    ASSERT_EQ(WritePageRecord(page, 1, "AAA FIRST", nullptr), 1);
    workspace->ClearText();
    device_.AtIdleWaits({Push(NAME_LIST_FIRST_NAME)});
    InsertFunctionCall("\xA4\x8C");  // SET-PAGE
    std::string text(workspace->GetText(), size_t(workspace->iTextLen()));
    text.push_back('\0');
    const int length = EncodeFunctionReferences(text.data(), int(text.size()));
    EXPECT_EQ(std::string(text.data(), size_t(length)), TextArgumentItem(FN_SET_PAGE, "AAA FIRST"));
    char* p = text.data();
    // Reads the encoded item the way a stored message is read: the function goes to fn_code and
    // its argument to fn_str, so the chosen page's name must come back unchanged.
    GetNextItem(p);
    EXPECT_EQ(fn_code, FN_SET_PAGE);
    EXPECT_STREQ(fn_str, "AAA FIRST");
    DeletePageRecords(page);
}

}  // namespace

namespace {

// A menu whose first row asks for a name, as the menus that name notebooks, devices or passwords do.
struct SMenuPrompt {
    int result = -1;
    char text[16] = "";
    bool menu_back = false;
    bool title_bar_kept = false;  // no caret left blinking over the menu's title bar
};
// These are globals because a menu row holds a plain function pointer, which cannot carry a test's
// variables. The test sets the menu and the device before it runs the menu, and the row leaves its
// findings in menu_prompt.
SMenuPrompt menu_prompt;
const MenuHeader* asking_menu = nullptr;
testsupport::CDeviceScript* asking_device = nullptr;

// Whether the top band of the screen (the menu's title bar) stays as it is while the timers run for a
// few caret blinks.
bool TitleBarStaysWhileTimersRun() {
    constexpr int TITLE_BAR_BOTTOM_PX = 69;
    // A copy of the screen before the timers run; the one taken afterwards can be a reference, as
    // nothing is drawn during the comparison.
    const plat::CSurface before = GetScreenSurface();
    for (int tick = 0; tick < 30; ++tick)
        asking_device->Tick();
    const plat::CSurface& after = GetScreenSurface();
    for (int y = 0; y < TITLE_BAR_BOTTOM_PX; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x)
            if (before.GetPixel(x, y) != after.GetPixel(x, y)) return false;
    return true;
}

void AskNameRow(int action, int) {
    // The menu calls the row for other actions too; asking on those would open the prompt without
    // a choice having been made.
    if (action != MENU_SELECT) return;
    int length = 0;
    menu_prompt.result =
        PromptForText(8, menu_prompt.text, &length, FN_PROMPT_OK, "Spell name, then select OK");
    // Looked at as soon as the prompt returns, while the menu is still running: the prompt must
    // have put back both the menu flag and the menu's table.
    menu_prompt.menu_back = in_menu == 1 && menutab == asking_menu;
    menu_prompt.title_bar_kept = TitleBarStaysWhileTimersRun();
    // Ends the menu, so RunMenu returns without a further step in the script.
    in_menu = 0;
}

// A focus change while a prompt asked from a menu runs (a user area switched from inside the prompt moves it)
// leaves both editors hidden for the menu: the prompt gives the focus back to the editor it moved to.
TEST_F(StoreDeviceTest, AFocusChangeDuringAPromptFromAMenuLeavesBothEditorsHidden) {
    // The state a menu sets up is made by hand here, with the editor hidden and in_menu set, so
    // the prompt can be tested without a menu's own drawing.
    crntedit->Hide();  // as a menu hides it
    in_menu = 1;
    // The focus moves to the notebook while the prompt is waiting, and Esc then ends the prompt,
    // which has to cope with an editor other than the one it started from.
    device_.AtIdleWaits({[] {
        FocusEditor(1);
        plat::PressKey("Esc");
    }});
    char text[8] = "";
    PromptForText(4, text, nullptr, FN_PROMPT_OK, "Spell it");
    EXPECT_EQ(device_.IdleStepsLeft(), 0u);
    EXPECT_EQ(crntedit, notebook);
    EXPECT_FALSE(workspace->bIsVisible());
    EXPECT_FALSE(notebook->bIsVisible());
    in_menu = 0;
    crntedit->Show();  // as the menu does when it closes
    EXPECT_TRUE(notebook->bIsVisible());
    EXPECT_FALSE(workspace->bIsVisible());
    // Gives the focus back to the workspace, which the other tests type into.
    FocusEditor(0);
    EXPECT_TRUE(workspace->bIsVisible());
}

TEST_F(StoreDeviceTest, APromptAskedFromAMenuTakesTheSpellPageAndGivesTheMenuBack) {
    constexpr int QWERTY_OK_KEY = NORMAL_KEYBOARD_KEYS - 1;  // of the storing keyboard a prompt shows
    const MenuItem rows[] = {{AskNameRow, -1, 1, 0x00, SM_MENU_KEY, TXT_OK, 0, 0, 0, 0, 0}};
    const MenuHeader menu{MenuId::Unlisted(0), rows};
    asking_menu = &menu;
    bool spell_page_up = false;
    // Checks the state at the one moment it can be seen, with the prompt up and the key not yet
    // pressed. While the prompt runs in_menu is 0, though a menu asked for it.
    const auto OkKey = [&spell_page_up] {
        spell_page_up = in_menu == 0 && qwerty_shown && status.CrntPage == SPELL_PAGE;
        PushKeyEvent(QWERTY_OK_KEY, 1);
    };
    struct SCase {
        const char* how;
        Steps steps;
        int result;
        const char* text;
    };
    // Push(0) picks the menu's one row, which opens the prompt. After Esc the text stays empty, as
    // it was before the prompt.
    const SCase cases[] = {
        {"OK key", Join({{Push(0)}, Typing("ab"), {OkKey}}), 1, "ab"},
        {"Enter", Join({{Push(0)}, Typing("cd"), {Press("Return")}}), 1, "cd"},
        {"Esc", Join({{Push(0)}, Typing("ef"), {Press("Esc")}}), 0, ""},
    };
    // Asked over the toolbox, whose page-name area is blank.
    asking_device = &device_;
    GoToPage(TOOLBOX_PAGE, 0);
    // The area must be blank to begin with, or the check after each run could not tell the
    // spelling page's name from ink that was there before.
    ASSERT_EQ(testsupport::CountPageNameInk(), 0);
    for (const SCase& c : cases) {
        // Clears the findings of the case before, so a row that was not run cannot pass with old
        // values.
        menu_prompt = SMenuPrompt{};
        device_.AtIdleWaits(c.steps);
        RunMenu(&menu, 1, "Names", 0, 1, 0);
        EXPECT_EQ(device_.IdleStepsLeft(), 0u) << c.how;
        EXPECT_EQ(menu_prompt.result, c.result) << c.how;
        EXPECT_STREQ(menu_prompt.text, c.text) << c.how;
        EXPECT_TRUE(menu_prompt.menu_back) << c.how;
        EXPECT_TRUE(menu_prompt.title_bar_kept) << c.how << ": the prompt's caret still blinks";
        EXPECT_EQ(testsupport::CountPageNameInk(), 0) << c.how << ": the spelling page's name stays";
        EXPECT_TRUE(crntedit->bIsVisible()) << c.how << ": the message window comes back with the menu";
    }
    EXPECT_TRUE(spell_page_up) << "the OK key was pressed on the spell page";
}

}  // namespace

// Key copy, cut and paste in the started device: core, page, activity and activity-row tool keys, each with
// its whole definition and its recording file in RSP\.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/fncodes.h"
#include "base/msgtext.h"
#include "platform/window_input.h"
#include "runtime/globals.h"
#include "screen/activity.h"
#include "screen/keyclip.h"
#include "screen/keytable.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "speech/Digspch.h"
#include "tests/support/device_script.h"
#include "tests/support/testsupport.h"
#include "vocab/dbase.h"
#include "vocab/orvndl.h"

namespace {

using testsupport::CDeviceScript;

// Goes into page keys as a single byte, so the number has to fit a char.
constexpr int PAGE = 12;

// Each test gets a fresh fixture. Its device member is built before SetUp and destroyed after
// TearDown, so both work on a running device. The helpers write and read records and sound files
// directly, which lets the tests check what a copy, cut or paste left in storage without going
// through the clipboard code.
class KeyClipboardTest : public testing::Test {
protected:
    void SetUp() override {
        ClearKeyClipboard();
        ResetSequence(0, 0, 0);
    }
    // Undoes what the tests change in global state: the clipboard, the user area (one test
    // switches to 2), the status settings, and contents written straight into the key table. The
    // status goes back to its defaults before the key table is reset.
    void TearDown() override {
        ClearKeyClipboard();
        global_settings.Area.SetClamped(1, 0);
        status.SetDefaults();
        ResetKeyTable();
    }

    // A record with a recording whose file holds sound.
    static void StoreWithRecording(int area, const std::string& key, int kind, const std::string& message,
                                   const std::string& sound, int font = 0) {
        // The flag in the record and the sound file are stored separately, so both are written
        // here. A failed ASSERT returns only from this helper, and the calling test goes on.
        SDbRecordCopy record;
        record.message = message;
        record.has_recording = 1;
        record.colour = 0x00FF00;
        // Font 0 stands for no font of its own, so callers that leave the argument out store a
        // record without one.
        record.has_font = font != 0;
        record.font = font;
        ASSERT_EQ(StoreDbRecordCopy(area, key.data(), int(key.size()), record), DB_OK);
        ASSERT_TRUE(testsupport::WriteDataFile(Recording(key, kind), sound));
    }
    static std::string Recording(const std::string& key, int kind) {
        return BuildRecordingPath(key.data(), int(key.size()), kind, 0);
    }
    static SDbRecordCopy Record(int area, const std::string& key) {
        SDbRecordCopy record;
        if (!FetchDbRecordCopy(area, key.data(), int(key.size()), &record)) record.message = "<none>";
        return record;
    }
    // The sound of the key's recording, "" when it has no file.
    static std::string Sound(const std::string& key, int kind) {
        const std::string path = Recording(key, kind);
        return testsupport::DataFileExists(path) ? testsupport::ReadDataFile(path) : "";
    }
    // A core key is stored under its icon, one byte long, and not under its location.
    static std::string IconOf(int location) { return std::string(1, char(int(key_table[location].Icon))); }
    // Three bytes: page, 0, location; location 0x21 on page 12 gives 0C 00 21. The zero in the
    // middle means the key must always be passed with its length, never as a C string.
    static std::string PageKey(int location) { return {char(PAGE), 0, char(location)}; }
    static void ShowPage() {
        ASSERT_TRUE(WritePageRecord(PAGE, 1, "TWELVE", nullptr));
        status.SpCom.SetClamped(PAGE_MODE);
        status.CrntPage.SetClamped(PAGE);
    }

    CDeviceScript device_;
};

TEST_F(KeyClipboardTest, ACoreKeysRecordingTravelsWithItsCopyAndItsCut) {
    ClearArea(ORV_AREA);
    const int a = 0x12, b = 0x13, c = 0x14;
    StoreWithRecording(ORV_AREA, IconOf(a), 'M', "hello", "sound of a");

    ASSERT_EQ(CopyKey(a), 1);
    ASSERT_EQ(PasteKey(b), 1);
    EXPECT_EQ(Record(ORV_AREA, IconOf(b)).message, "hello");
    EXPECT_EQ(Record(ORV_AREA, IconOf(b)).has_recording, 1);
    EXPECT_EQ(Sound(IconOf(b), 'M'), "sound of a") << "the pasted key speaks the recording";

    // The cut removes the record and its sound file, so the paste onto c below can only get the
    // sound from what the clipboard itself holds.
    ASSERT_EQ(CutKey(a), 1);
    EXPECT_EQ(Record(ORV_AREA, IconOf(a)).message, "<none>");
    EXPECT_EQ(Sound(IconOf(a), 'M'), "") << "no recording is left without its key";
    ASSERT_EQ(PasteKey(c), 1);
    EXPECT_EQ(Sound(IconOf(c), 'M'), "sound of a") << "a cut key keeps its recording in the clipboard";
    // The earlier paste gave b a sound file of its own, which cutting a does not touch.
    EXPECT_EQ(Sound(IconOf(b), 'M'), "sound of a");

    // Pasting a key without recording over one that has one leaves no recording behind.
    ASSERT_EQ(StoreDbRecord(ORV_AREA, IconOf(a).data(), 1, "plain", 5, nullptr, nullptr, 0, DB_NO_COLOR,
                            nullptr, nullptr, 0),
              DB_OK);
    // Key a now has a plain record, while c still has the sound from the paste before. The paste
    // must therefore clear the flag and also remove the old file.
    ASSERT_EQ(CopyKey(a), 1);
    ASSERT_EQ(PasteKey(c), 1);
    EXPECT_EQ(Record(ORV_AREA, IconOf(c)).has_recording, 0);
    EXPECT_EQ(Sound(IconOf(c), 'M'), "");
}

// A key with contents pasted onto an icon key becomes the message of the icon's sequence: the icon key
// stays an icon key, and the sequences that go on from its icon stay reachable.
TEST_F(KeyClipboardTest, AContentsKeyPastedOntoAnIconKeyStoresItsTextUnderTheIcon) {
    ClearArea(ORV_AREA);
    const int contents = 0x12, icon = 0x13;
    // The text is set only in the key table; no record is stored for this key, so the copy has to
    // take it from there.
    key_table[contents].Contents.SetBytes(reinterpret_cast<const uint8_t*>("own words"));
    ASSERT_EQ(CopyKey(contents), 1);
    ASSERT_EQ(PasteKey(icon), 1);
    EXPECT_EQ(Record(ORV_AREA, IconOf(icon)).message, "own words");
    EXPECT_FALSE(key_table[icon].bHasText());
}

// While the key to copy is chosen, a key hidden on its page is shown and can be touched.
TEST_F(KeyClipboardTest, AHiddenPageKeyCanBeChosenByTouch) {
    ShowPage();
    StoreWithRecording(PAGE_AREA, PageKey(0x21), 'P', "hidden one", "sound");
    SetKeyHidden(PAGE, 0x21, 1);
    // The touch must be scripted before the call, because CopyKey(-1) waits for a key to be chosen
    // and the step runs during that wait. The check for no steps left shows that the touch was
    // really used.
    device_.AtIdleWaits({device_.TouchKeyStep(0x21, GetPageLocations(PAGE))});
    EXPECT_EQ(CopyKey(-1), 1);
    EXPECT_EQ(device_.IdleStepsLeft(), 0u);
    ASSERT_EQ(PasteKey(0x22), 1);
    EXPECT_EQ(Record(PAGE_AREA, PageKey(0x22)).message, "hidden one");
    DeletePageRecords(PAGE);
}

TEST_F(KeyClipboardTest, APageKeyTakesItsRecordingFontAndHiddenState) {
    ShowPage();
    StoreWithRecording(PAGE_AREA, PageKey(0x21), 'P', "on the page", "page sound", 0x1234);
    SetKeyHidden(PAGE, 0x21, 1);

    ASSERT_EQ(CopyKey(0x21), 1);
    ASSERT_EQ(PasteKey(0x22), 1);
    const SDbRecordCopy pasted = Record(PAGE_AREA, PageKey(0x22));
    EXPECT_EQ(pasted.message, "on the page");
    // Only the low 24 bits, the colour itself, are compared.
    EXPECT_EQ(pasted.colour & 0xFFFFFF, 0x00FF00);
    EXPECT_EQ(pasted.has_font, 1);
    EXPECT_EQ(pasted.font, 0x1234);
    EXPECT_EQ(bIsKeyHidden(PAGE, 0x22), 1);
    EXPECT_EQ(Sound(PageKey(0x22), 'P'), "page sound");

    ASSERT_EQ(CutKey(0x21), 1);
    EXPECT_EQ(Record(PAGE_AREA, PageKey(0x21)).message, "<none>");
    EXPECT_EQ(Sound(PageKey(0x21), 'P'), "");
    DeletePageRecords(PAGE);
}

TEST_F(KeyClipboardTest, ActivityKeysAndToolKeysAreCopiedCutAndPasted) {
    ClearArea(ACT_AREA);
    status.Locations.SetClamped(1);  // a layout with the activity row
    // The key table is reset after the layout changes, before any activity key is used.
    ResetKeyTable();
    const int activity = AllocateActivityNumber();
    ASSERT_EQ(CreateActivityHeader("", "Eating", "", 1, 0, activity, 0xFFFFFF, 0), DB_OK);
    status.CrntActivity.SetClamped(activity);
    status.CrntActRow.SetClamped(0);
    status.GetActivity.SetClamped(0);
    char bytes[4];
    ActivityKeyBytes(activity, 0, 1, bytes);
    // Built with an explicit length because activity and row numbers may put zero bytes in the
    // key; row 0 is used here.
    const std::string key1(bytes, 4);
    ActivityKeyBytes(activity, 0, 2, bytes);
    const std::string key2(bytes, 4);
    ActivityKeyBytes(activity, 0, 4, bytes);
    const std::string key4(bytes, 4);
    StoreWithRecording(ACT_AREA, key1, 'A', "I want to eat", "eat sound");

    ASSERT_EQ(CopyKey(0x01), 1) << "an activity key can be copied";
    ASSERT_EQ(PasteKey(0x02), 1);
    EXPECT_EQ(Record(ACT_AREA, key2).message, "I want to eat");
    EXPECT_EQ(Sound(key2, 'A'), "eat sound");
    ASSERT_EQ(CutKey(0x01), 1);
    EXPECT_EQ(Record(ACT_AREA, key1).message, "<none>");
    EXPECT_EQ(Sound(key1, 'A'), "");

    // A tool key is stored under two bytes, its kind and its column, with no activity or row in
    // it. Pasted onto column 4, its record goes under that column's four-byte activity key
    // instead.
    const std::string tool = {char(ACT_TOOL_KIND), 3};
    ASSERT_EQ(StoreDbRecord(ACT_AREA, tool.data(), 2, "more", 4, nullptr, "MORE", 0, DB_NO_COLOR, nullptr,
                            nullptr, 0),
              DB_OK);
    ASSERT_EQ(CutKey(0x03), 1) << "a tool key of the activity row can be cut";
    EXPECT_EQ(Record(ACT_AREA, tool).message, "<none>");
    ASSERT_EQ(PasteKey(0x04), 1);
    EXPECT_EQ(Record(ACT_AREA, key4).message, "more");
    EXPECT_STREQ(Record(ACT_AREA, key4).label, "MORE");
    DeleteActivity(activity);
}

// A key that links to a page names a page of the user area it came from: pasted into another area, the user
// is told so.
TEST_F(KeyClipboardTest, APastedLinkFromAnotherUserAreaIsPointedOut) {
    ShowPage();
    // The link is a function mark, the function code and the page name in parentheses.
    const std::string link = std::string{char(FUNC_MARK), char(FN_SET_PAGE)} + "(Food)";
    ASSERT_EQ(StoreDbRecord(PAGE_AREA, PageKey(0x21).data(), 3, link.data(), int(link.size()), nullptr,
                            nullptr, 0, DB_NO_COLOR, nullptr, nullptr, 0),
              DB_OK);
    int boxes = 0;
    // Counts a popup only if one is showing when the device waits, then closes it with Return so
    // that the paste can finish.
    const std::function<void()> answer = [&boxes] {
        boxes += popup_shown;
        plat::PressKey("Return");
    };
    ASSERT_EQ(CopyKey(0x21), 1);
    // One step serves both pastes. If the first paste waited on a box, the step would run there
    // and boxes would already be 1; otherwise it stays queued for the second.
    device_.AtIdleWaits({answer});
    ASSERT_EQ(PasteKey(0x22), 1);
    EXPECT_EQ(boxes, 0) << "a link within the area needs no word";
    // The area changes after the copy, so the clipboard still holds a link taken in the earlier
    // area.
    global_settings.Area.SetClamped(2, 0);
    ASSERT_EQ(PasteKey(0x23), 1);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(device_.IdleStepsLeft(), 0u);
    DeletePageRecords(PAGE);
}

}  // namespace

// The infrared device table (free ids, names, labels, the sorted list) and the infrared device transfers:
// a saved device loaded back as a new device, a replaced device, the refusals, and the name clash.
#include <functional>
#include <string>
#include <vector>

#include "base/txt.h"
#include "links/irlearn.h"
#include "platform/filedialog.h"
#include "platform/window_input.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/menu.h"
#include "tests/links/mti_fixture.h"
#include "tests/support/device_script.h"
#include "tests/support/prompt_script.h"
#include "vocab/wpdbase.h"

namespace {

std::string Key(int a, int b) {
    return {char(a), char(b)};
}
std::string Mark(int a, int b) {
    return Key(a, b) + '\0';
}
std::string Name(const char* name) {
    return std::string(name) + '\0';
}

class IrDeviceTest : public MtiTest {
protected:
    static void AddDevice(int id, const char* name) { Store(IR_AREA, Key(IR_DEVICE_KEY, id), Name(name)); }
    static std::string Ir(const std::string& key) { return testsupport::StoredMessage(IR_AREA, key); }
    static std::string DeviceName(int id) {
        char name[IR_NAME_LEN + 1];
        return GetIRDeviceName(id, name) ? name : "<none>";
    }
    // An internal device and the user's television with a learned function, a plain one and a deleted one,
    // and an amplifier.
    static void FillDevices() {
        AddDevice(0, "PHONE");
        Store(IR_AREA, Key(0, 0), std::string("ANSWER\0LINE\0", 12));
        AddDevice(2, "TV");
        Store(IR_AREA, Key(2, 0), std::string("POWER\0\0\0", 8) + std::string("\x01\x00\x00\x00", 4));
        Store(IR_AREA, Key(2, 1), Name("VOLUME"));
        Store(IR_AREA, Mark(2, 2), " ");
        AddDevice(3, "AMP");
        Store(IR_AREA, Key(3, 0), Name("MUTE"));
    }
};

TEST_F(IrDeviceTest, FreeIdsSkipTakenAndDeletedIdsAndTheInternalDevices) {
    EXPECT_EQ(NextFreeIRId(1), 2) << "an empty table still keeps ids 0 and 1 for the internal devices";
    FillDevices();
    Store(IR_AREA, Mark(IR_DEVICE_KEY, 4), " ");
    EXPECT_EQ(NextFreeIRId(1), 5) << "id 4 was deleted and is not given out while fresh ids remain";

    LoadIRDeviceList();
    ir_current_device = 2;  // TV, after AMP and PHONE
    ASSERT_EQ(ir_devices[ir_current_device].id, 2);
    EXPECT_EQ(NextFreeIRId(0), 3) << "functions 0 and 1 exist, 2 was deleted";

    for (int id = 5; id < 5 + 13; ++id)
        AddDevice(id, "D");
    EXPECT_EQ(NextFreeIRId(1), IR_NO_ROOM_FOR_ID) << "16 devices";
    for (int function = 3; function < 48 - 2 + 3; ++function)
        Store(IR_AREA, Key(2, function), Name("F"));
    EXPECT_EQ(NextFreeIRId(0), IR_NO_ROOM_FOR_ID) << "48 functions";
}

TEST_F(IrDeviceTest, OnceEveryIdIsTakenADeletedOneIsGivenOutAgain) {
    for (int id = 0; id <= IR_MAX_ID; ++id)
        Store(IR_AREA, id < 10 ? Key(IR_DEVICE_KEY, id) : Mark(IR_DEVICE_KEY, id), id < 10 ? "N" : " ");
    EXPECT_EQ(NextFreeIRId(1), 10);
    EXPECT_EQ(Ir(Mark(IR_DEVICE_KEY, 10)), "<none>") << "the mark goes";
    AddDevice(10, "N");
    EXPECT_EQ(NextFreeIRId(1), 11);

    for (int id = 11; id < 16; ++id)
        AddDevice(id, "N");
    EXPECT_EQ(NextFreeIRId(1), IR_NO_ROOM_FOR_ID);
    EXPECT_EQ(Ir(Mark(IR_DEVICE_KEY, 16)), " ") << "a full table keeps its marks";
}

TEST_F(IrDeviceTest, NamesAndTheSortedList) {
    FillDevices();
    AddDevice(7, "LIGHT OVER TABLE");  // longer than a name may be
    EXPECT_EQ(DeviceName(2), "TV");
    EXPECT_EQ(DeviceName(7), "LIGHT OVER TABL");
    EXPECT_EQ(DeviceName(9), "<none>");
    EXPECT_TRUE(bIrDeviceNameInUse("tv", 3));
    EXPECT_FALSE(bIrDeviceNameInUse("TV", 2)) << "its own name";
    EXPECT_FALSE(bIrDeviceNameInUse("RADIO", -1));

    LoadIRDeviceList();
    ASSERT_EQ(ir_device_count, 4);
    const char* sorted[] = {"AMP", "LIGHT OVER TABL", "PHONE", "TV"};
    // A function of an internal device holds a second text after its name, as a learned signal would.
    const int signals[] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(ir_devices[i].name, sorted[i]);
        EXPECT_EQ(ir_devices[i].has_signals, signals[i]) << sorted[i];
    }
}

TEST_F(IrDeviceTest, LabelsBreakAfterASeparatorNearTheNinthCharacter) {
    const struct {
        const char* text;
        const char* split;
    } cases[] = {
        {"TV", "TV"},
        {"123456789", "123456789"},
        {"ABCDEFGHIJ", "ABCDEFGHI\nJ"},
        {"TV-REMOTE1", "TV-\nREMOTE1"},
        {"LIVING ROOM", "LIVING \nROOM"},
        {"DVD.PLAYER", "DVD.\nPLAYER"},
        // The separator lies more than 10 characters before the end.
        {"LIVING ROOM LIGHT", "LIVING RO\nOM LIGHT"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitIRLabel(c.text), c.split) << c.text;
}

TEST_F(IrDeviceTest, SavedDeviceLoadsBackAsANewDeviceWithItsKeysRewritten) {
    FillDevices();
    int error = 1;
    ASSERT_EQ(SaveIrDeviceToHostFile(HostPath("tv.mti"), 2, &error), 1);
    std::string saved;
    ASSERT_TRUE(plat::ReadHostFile(HostPath("tv.mti"), saved, 1u << 20));
    EXPECT_EQ(saved.substr(0, saved.find("\r\n")), "v350 1 CORVALE IR");
    EXPECT_LT(saved.find("m0003FFFE02"), saved.find("m0003FF0200")) << "its name first";
    EXPECT_EQ(saved.find("m0003FF03"), std::string::npos) << "no other device";
    EXPECT_EQ(saved.find("m0003FF00"), std::string::npos);

    // A record of an internal device in the file stays with that device.
    const std::string internal = MtiRecord('m', std::string("\x00\x03\xFF\x01\x07\x04", 6) + "LAMP");
    const std::string with_internal = saved + internal;
    mti_ir_device = 5;
    std::string message;
    ASSERT_EQ(LoadMtiBytes(with_internal, MTI_MODE_IR_DEVICE, 0, &message), 1) << message;
    EXPECT_EQ(DeviceName(5), "TV");
    EXPECT_EQ(Ir(Key(5, 0)), Ir(Key(2, 0)));
    EXPECT_EQ(Ir(Key(5, 1)), Name("VOLUME"));
    EXPECT_EQ(Ir(Mark(5, 2)), " ");
    EXPECT_EQ(Ir(Key(1, 7)), "LAMP");
    EXPECT_EQ(DeviceName(2), "TV") << "the saved device stays";
    EXPECT_EQ(Ir(Key(3, 0)), Name("MUTE"));

    // Loaded again over a changed device, the file's records replace the device's.
    ASSERT_GT(DeleteDbRecord(IR_AREA, Key(5, 1).data(), 2), 0);
    Store(IR_AREA, Key(5, 1), Name("CHANGED"));
    ASSERT_EQ(LoadMtiBytes(saved, MTI_MODE_IR_DEVICE, 0, &message), 1) << message;
    EXPECT_EQ(Ir(Key(5, 1)), Name("VOLUME"));
}

TEST_F(IrDeviceTest, FileOfAnotherKindIsRefusedAndChangesNothing) {
    FillDevices();
    const std::string whole = SaveToBytes(0);
    const std::vector<std::string> before = AreaBytes();
    mti_ir_device = 5;
    std::string message;
    EXPECT_EQ(LoadMtiBytes(whole, MTI_MODE_IR_DEVICE, 0, &message), 0);
    EXPECT_EQ(message, "The file being loaded is not a page file!");
    EXPECT_TRUE(AreaBytes() == before);
}

// ---- The transfer menu's rows in a started device ----

class IrMenuTest : public IrDeviceTest {
protected:
    // The started device's own vocabulary goes; the test's takes its place.
    void SetUp() override {
        for (int area : {ORV_AREA, SPELL_AREA, DICT_AREA, IR_AREA, PAGE_AREA, ACT_AREA})
            ClearArea(area);
        testsupport::AnswerPromptsFromScript(true);
        plat::SetOpenFilesHook([this](const plat::SOpenFilesRequest&, std::vector<std::string>* chosen) {
            ++m_opened;
            chosen->push_back(m_file);
            return true;
        });
    }
    void TearDown() override {
        plat::SetOpenFilesHook({});
        testsupport::AnswerPromptsFromScript(false);
        doing_mti = 0;
    }
    // The transfer menu's "Load an IR device", then the steps, then OK.
    void LoadIrDeviceFromMenu(std::vector<std::function<void()>> steps) {
        steps.insert(steps.begin(), [] { PushKeyEvent(FindMenuItemByLabel(TXT_LOAD_AN_IR_DEVICE), 1); });
        steps.emplace_back([] { PushKeyEvent(FindMenuItemByLabel(TXT_OK), 1); });
        device.AtIdleWaits(std::move(steps));
        ShowTransferMenu();
        EXPECT_EQ(device.IdleStepsLeft(), 0u);
    }
    static std::function<void()> Press(const char* key) {
        return [key] { plat::PressKey(key); };
    }
    // The pick-list cell of a device (the list is sorted by name).
    static std::function<void()> DeviceCell(int id) {
        return [id] {
            for (int i = 0; i < ir_device_count; ++i)
                if (ir_devices[i].id == id) PushKeyEvent(IR_PICK_FIRST_NAME + i, 1);
        };
    }
    testsupport::CDeviceScript device;
    std::string m_file;
    int m_opened = 0;
};

// Each refusal is one message box ("Can't replace an internal device.", "Too many devices.").
TEST_F(IrMenuTest, InternalDevicesAndAFullTableAreRefusedBeforeAnyFileIsRead) {
    FillDevices();
    const std::vector<std::string> before = AreaBytes();
    LoadIrDeviceFromMenu({Press("Y"), DeviceCell(0), Press("Return")});
    EXPECT_TRUE(AreaBytes() == before);
    for (int id = 4; id < 17; ++id)
        AddDevice(id, "D");
    const std::vector<std::string> full = AreaBytes();
    LoadIrDeviceFromMenu({Press("N"), Press("Return")});
    EXPECT_EQ(m_opened, 0);
    EXPECT_TRUE(AreaBytes() == full);
}

TEST_F(IrMenuTest, LoadedDeviceWhoseNameIsTakenIsRenamedAndAFailedReplaceKeepsTheOldDevice) {
    FillDevices();
    int error = 1;
    m_file = HostPath("tv.mti");
    ASSERT_EQ(SaveIrDeviceToHostFile(m_file, 2, &error), 1);

    prompt_answers = {"amp", "radio"};
    // "Memory Transfer Complete.", "A device with this name already exists.", "That name is already in use!"
    LoadIrDeviceFromMenu({Press("N"), Press("Return"), Press("Return"), Press("Return")});
    ASSERT_EQ(prompts_asked.size(), 2u);
    EXPECT_EQ(prompts_asked[0], "Spell new name for TV");
    EXPECT_EQ(DeviceName(4), "RADIO");
    EXPECT_EQ(Ir(Key(4, 0)), Ir(Key(2, 0)));
    EXPECT_EQ(DeviceName(2), "TV");

    // Replacing AMP by a file of the entire device: refused, and AMP is still there.
    m_file = HostPath("all.mti");
    ASSERT_EQ(SaveMtiToHostFile(m_file, 0, &error), 1);
    const std::vector<std::string> before = AreaBytes();
    LoadIrDeviceFromMenu({Press("Y"), DeviceCell(3), Press("Return")});
    EXPECT_EQ(m_opened, 2);
    EXPECT_TRUE(AreaBytes() == before);
    EXPECT_EQ(Ir(Key(3, 0)), Name("MUTE"));

    // Replacing AMP by the television's file: AMP's records go, the device keeps its number.
    m_file = HostPath("tv.mti");
    LoadIrDeviceFromMenu({Press("Y"), DeviceCell(3), Press("Return"), Press("Return")});
    EXPECT_EQ(Ir(Key(3, 0)), Ir(Key(2, 0)));
    EXPECT_EQ(Ir(Key(3, 1)), Name("VOLUME"));
    EXPECT_EQ(DeviceName(3), "TV") << "the user cancelled the new name";
}

// ---- The load's end: the infrared area and the prediction dictionary ----

TEST_F(MtiTest, EntireDeviceWithoutInfraredRecordsGetsTheDefaultInfraredArea) {
    ClearArea(IR_AREA);
    Store(IR_AREA, Key(IR_DEVICE_KEY, 0), Name("BUILT IN"));
    ASSERT_TRUE(testsupport::WriteDataFile("VOC\\DEFAULT\\IR", MakeAreaFileBytes(IR_AREA)));
    ClearArea(IR_AREA);
    Store(IR_AREA, Key(IR_DEVICE_KEY, 2), Name("OWN"));
    const std::string with_ir = SaveToBytes(0);
    ClearArea(IR_AREA);
    const std::string without_ir = SaveToBytes(0);

    std::string message;
    Store(IR_AREA, Key(IR_DEVICE_KEY, 3), Name("BEFORE"));
    ASSERT_EQ(LoadMtiBytes(without_ir, MTI_MODE_LOAD, 0, &message), 1) << message;
    EXPECT_EQ(testsupport::StoredMessage(IR_AREA, Key(IR_DEVICE_KEY, 0)), Name("BUILT IN"));
    EXPECT_EQ(testsupport::StoredMessage(IR_AREA, Key(IR_DEVICE_KEY, 3)), "<none>");
    EXPECT_EQ(testsupport::ReadDataFile("VOC\\IR"), MakeAreaFileBytes(IR_AREA)) << "and saved";

    ASSERT_EQ(LoadMtiBytes(with_ir, MTI_MODE_LOAD, 0, &message), 1) << message;
    EXPECT_EQ(testsupport::StoredMessage(IR_AREA, Key(IR_DEVICE_KEY, 2)), Name("OWN"));
    EXPECT_EQ(testsupport::StoredMessage(IR_AREA, Key(IR_DEVICE_KEY, 0)), "<none>");
}

class MtiPredictionTest : public MtiTest {
protected:
    void SetUp() override {
        MtiTest::SetUp();
        crnt_language = 0;
        ResetPredictionDict(1);
    }
    void TearDown() override {
        ResetPredictionDict(0);
        MtiTest::TearDown();
    }
    static void Learn(const char* word) { ASSERT_GT(InsertPredictionWord(word, WpHeader(0, 0, 0, 1)), 0); }
    static bool bKnows(const char* word) { return GetWordNumber(word) > 0; }
};

TEST_F(MtiPredictionTest, EntireDeviceTakesTheImagesDictionaryOrElseTheBuiltInOne) {
    Learn("builtin");
    ASSERT_TRUE(testsupport::WriteDataFile("VOC\\DEFAULT\\WP_DICT", MakePredictionDictBytes()));
    ASSERT_TRUE(testsupport::WriteDataFile("VOC\\DEFAULT\\WP_REC", MakeRecencyBytes()));
    ResetPredictionDict(0);
    const std::string without_dict = SaveToBytes(0);
    Learn("imaged");  // not saved yet: the save writes it first
    const std::string with_dict = SaveToBytes(0);
    EXPECT_EQ(wp_dict_dirty, 0);

    ResetPredictionDict(0);
    Learn("unsaved");
    std::string message;
    ASSERT_EQ(LoadMtiBytes(with_dict, MTI_MODE_LOAD, 0, &message), 1) << message;
    EXPECT_EQ(message, "Memory Transfer Complete.");
    EXPECT_TRUE(bKnows("imaged"));
    EXPECT_FALSE(bKnows("unsaved"));
    EXPECT_EQ(wp_dict_dirty, 0);

    ASSERT_EQ(LoadMtiBytes(without_dict, MTI_MODE_LOAD, 0, &message), 1) << message;
    EXPECT_TRUE(bKnows("builtin"));
    EXPECT_FALSE(bKnows("imaged"));
    EXPECT_EQ(wp_dict_dirty, 1) << "the built-in dictionary becomes the user's at the next save";

    // Loads that bring no dictionary keep the one in memory, with its unsaved words.
    Learn("kept");
    ASSERT_EQ(LoadMtiBytes(SaveToBytes(1), MTI_MODE_LOAD, 1, &message), 1) << message;
    ASSERT_EQ(LoadMtiBytes(with_dict, MTI_MODE_ICONS, 0, &message), 1) << message;
    EXPECT_TRUE(bKnows("kept"));
}

TEST_F(MtiPredictionTest, DamagedDictionaryInAnImageIsRebuiltAndTheUserTold) {
    Learn("builtin");
    ASSERT_TRUE(testsupport::WriteDataFile("VOC\\DEFAULT\\WP_DICT", MakePredictionDictBytes()));
    ASSERT_TRUE(testsupport::WriteDataFile("VOC\\DEFAULT\\WP_REC", MakeRecencyBytes()));
    ASSERT_EQ(SavePredictionDict(nullptr), 1);
    std::string stream = SaveToBytes(0);
    // The dictionary's first block: its first data byte changed, the check value kept right.
    const size_t header = stream.find("\r\nN01AB");
    ASSERT_NE(header, std::string::npos);
    const size_t block = stream.find("\r\nn", header) + 2;
    const std::string fields = stream.substr(block + 1, stream.find("\r\n", block) - block - 3);
    std::string values;
    for (size_t i = 0; i < fields.size(); i += 2)
        values += char(std::stoi(fields.substr(i, 2), nullptr, 16));
    values[3] = char(0xEE);
    stream.replace(block, stream.find("\r\n", block) + 2 - block, MtiRecord('n', values));

    std::string message;
    ASSERT_EQ(LoadMtiBytes(stream, MTI_MODE_LOAD, 0, &message), 1) << message;
    EXPECT_EQ(message.rfind("Memory Transfer Complete.\nThe word-prediction dictionary was damaged", 0), 0u)
        << message;
    EXPECT_TRUE(bKnows("builtin"));
    EXPECT_TRUE(testsupport::DataFileExists("VOC\\WP_DICT.BAD"));
}

}  // namespace

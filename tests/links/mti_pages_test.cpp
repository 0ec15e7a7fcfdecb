// Saving chosen pages and activities and loading them into a user area: the header kinds, the keys'
// recordings, and the question before a page or activity of the same name is replaced.
#include <string>

#include "platform/filedialog.h"
#include "platform/window_input.h"
#include "screen/activity.h"
#include "screen/page.h"
#include "tests/links/mti_fixture.h"
#include "tests/support/device_script.h"

namespace {

class MtiPagesTest : public MtiTest {
protected:
    static std::string SavePages(const SMtiPagesChoice& choice) {
        int error = 1;
        EXPECT_EQ(SavePagesToHostFile(HostPath("pages.mti"), choice, &error), 1);
        EXPECT_EQ(error, 0);
        std::string bytes;
        EXPECT_TRUE(plat::ReadHostFile(HostPath("pages.mti"), bytes, 1u << 20));
        return bytes;
    }

    static std::string Message(int area, const std::string& key) {
        char* text = nullptr;
        const int len = FetchDbRecord(area, key.data(), int(key.size()), &text, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
        std::string message = len >= 0 ? std::string(text, size_t(len)) : "<none>";
        if (text) FreeBuffer(&text);
        return message;
    }

    static std::string Label(int area, const std::string& key) {
        char* text = nullptr;
        char label[DB_LABEL_LEN + 1] = "";
        const int len = FetchDbRecord(area, key.data(), int(key.size()), &text, nullptr, label, nullptr,
                                      nullptr, nullptr, nullptr, nullptr);
        if (text) FreeBuffer(&text);
        return len >= 0 ? label : "<none>";
    }
};

// The same in a started device, whose message boxes are answered from the keyboard.
class MtiDeviceTest : public MtiPagesTest {
protected:
    // The started device's own vocabulary goes; the test's takes its place.
    void SetUp() override {
        for (int area : {ORV_AREA, SPELL_AREA, DICT_AREA, IR_AREA, PAGE_AREA, ACT_AREA})
            ClearArea(area);
    }
    void TearDown() override { doing_mti = 0; }
    // Each answer is typed at one wait of the device (a message box).
    void Answer(std::vector<std::string> keys) {
        std::vector<std::function<void()>> steps;
        for (const std::string& key : keys)
            steps.emplace_back([key] { plat::PressKey(key); });
        device.AtIdleWaits(std::move(steps));
    }
    testsupport::CDeviceScript device;
};

TEST_F(MtiPagesTest, HeaderNamesWhatTheChoiceHolds) {
    struct Case {
        SMtiPagesChoice choice;
        const char* kind;
    } cases[] = {
        {{{4}, {}, true}, "CORVALE PAGE"},
        {{{}, {2}, true}, "CORVALE ACTIVITY"},
        {{{4}, {}, false}, "CORVALE PAGES"},
        {{{}, {2}, false}, "CORVALE ACTIVITIES"},
        {{{4}, {2}, false}, "CORVALE PAGES/ACTIVITIES"},
    };
    FillVocabulary();
    for (const Case& c : cases) {
        const std::string saved = SavePages(c.choice);
        EXPECT_EQ(saved.substr(0, saved.find("\r\n")), std::string("v350 1 ") + c.kind);
    }
}

TEST_F(MtiPagesTest, PageAndActivityComeBackWithTheirKeysAndRecordings) {
    FillVocabulary();
    LoadPageNames();
    const std::string saved = SavePages({{4}, {2}, false});
    // Only the chosen page and activity travel: no sequences, spelled words or area record.
    EXPECT_EQ(saved.find("\r\na"), std::string::npos);
    EXPECT_EQ(saved.find("\r\nP"), std::string::npos);
    EXPECT_LT(saved.find("m0004FE48"), saved.find("m0004FD40")) << "activities first";
    EXPECT_NE(saved.find("\r\nN08DD5003040012"), std::string::npos) << "the pizza key's recording";

    DeletePageRecords(4);
    DeleteActivity(2);
    plat::DeleteFile("RSP\\1\\P040012.WAV");  // deleting the page may have taken its recordings already
    ASSERT_EQ(plat::GetFileAttributes("RSP\\1\\P040012.WAV"), plat::FILE_ATTR_INVALID);
    LoadPageNames();
    std::string message;
    ASSERT_EQ(LoadMtiBytes(saved, MTI_MODE_PAGES, 1, &message), 1) << message;
    EXPECT_EQ(Label(PAGE_AREA, std::string("\x40\x04\x00", 3)), "FOOD");
    EXPECT_EQ(Message(PAGE_AREA, std::string("\x04\x00\x12", 3)), "I want pizza");
    EXPECT_EQ(Message(PAGE_AREA, std::string("\x04\x00\x13", 3)), std::string(300, 'x'));
    EXPECT_EQ(Message(ACT_AREA, std::string("\x02\x00\x01\x05", 4)), "throw the ball");
    EXPECT_EQ(GetActivityPosition(2), 0) << "the loaded activity is in the activity order";
    EXPECT_EQ(testsupport::ReadDataFile("RSP\\1\\P040012.WAV"), std::string(100, 'w'));
}

TEST_F(MtiDeviceTest, SameNamedPageIsReplacedOnlyWhenTheUserAgrees) {
    FillVocabulary();
    LoadPageNames();
    const std::string saved = SavePages({{4}, {}, true});
    // The area's page 4 "FOOD" changes: one key more, the pizza key says something else.
    ASSERT_GT(DeleteDbRecord(PAGE_AREA, "\x04\x00\x12", 3), 0);
    Store(PAGE_AREA, std::string("\x04\x00\x12", 3), "mine", "pizza", "pizza");
    Store(PAGE_AREA, std::string("\x04\x00\x20", 3), "extra", "cake", "extra");

    std::string message;
    Answer({"Esc"});
    ASSERT_EQ(LoadMtiBytes(saved, MTI_MODE_PAGES, 1, &message), 1) << message;
    EXPECT_EQ(Message(PAGE_AREA, std::string("\x04\x00\x12", 3)), "mine");
    EXPECT_EQ(Label(PAGE_AREA, std::string("\x40\x05\x00", 3)), "<none>") << "the refused page is dropped";

    EXPECT_EQ(device.IdleStepsLeft(), 0u) << "the question was asked";
    Answer({"Return"});
    ASSERT_EQ(LoadMtiBytes(saved, MTI_MODE_PAGES, 1, &message), 1) << message;
    EXPECT_EQ(Message(PAGE_AREA, std::string("\x04\x00\x12", 3)), "I want pizza");
    EXPECT_EQ(Message(PAGE_AREA, std::string("\x04\x00\x20", 3)), "<none>") << "the old page's keys went";
}

// An activity whose name the user area has is found by its name, activity 0 ("Eating" in the built-in
// vocabulary) as well as any other: the user is asked, and No leaves a single activity of that name.
TEST_F(MtiDeviceTest, SameNamedActivityIsReplacedOnlyWhenTheUserAgreesWhateverItsNumber) {
    for (int number : {0, 2}) {
        SCOPED_TRACE(number);
        ClearArea(ACT_AREA);
        const char n = char(number);
        ASSERT_EQ(CreateActivityHeader("plate", "Eating", "meal", 1, 1, number, DB_NO_COLOR, -1), DB_OK);
        Store(ACT_AREA, std::string(1, n) + std::string("\0\x01\x05", 3), "eat", "plate", "eat");
        const std::string saved = SavePages({{}, {number}, true});
        ASSERT_GT(DeleteDbRecord(ACT_AREA, (std::string(1, n) + std::string("\0\x01\x05", 3)).data(), 4), 0);
        Store(ACT_AREA, std::string(1, n) + std::string("\0\x01\x05", 3), "mine", "plate", "eat");

        std::string message;
        Answer({"Esc"});
        ASSERT_EQ(LoadMtiBytes(saved, MTI_MODE_PAGES, 1, &message), 1) << message;
        EXPECT_EQ(device.IdleStepsLeft(), 0u) << "the question was asked";
        EXPECT_EQ(NumberOfActivities(), 1) << "no second \"Eating\"";
        EXPECT_EQ(FindActivityByName("Eating"), number);
        EXPECT_EQ(Message(ACT_AREA, std::string(1, n) + std::string("\0\x01\x05", 3)), "mine");

        Answer({"Return"});
        ASSERT_EQ(LoadMtiBytes(saved, MTI_MODE_PAGES, 1, &message), 1) << message;
        EXPECT_EQ(NumberOfActivities(), 1);
        EXPECT_EQ(Message(ACT_AREA, std::string(1, n) + std::string("\0\x01\x05", 3)), "eat");
    }
}

TEST_F(MtiPagesTest, NewPageWhoseNumberIsTakenGetsAFreeOne) {
    FillVocabulary();
    LoadPageNames();
    const std::string saved = SavePages({{4}, {}, true});
    ClearArea(PAGE_AREA);
    Store(PAGE_AREA, std::string("\x40\x04\x00", 3), "\x07", nullptr, "DRINK");
    LoadPageNames();
    std::string message;
    ASSERT_EQ(LoadMtiBytes(saved, MTI_MODE_PAGES, 1, &message), 1) << message;
    EXPECT_EQ(Label(PAGE_AREA, std::string("\x40\x04\x00", 3)), "DRINK");
    EXPECT_EQ(Label(PAGE_AREA, std::string("\x40\x05\x00", 3)), "FOOD");
    EXPECT_TRUE(testsupport::DataFileExists("RSP\\1\\P050012.WAV"));
}

TEST_F(MtiPagesTest, WholeDeviceFileIsNotAPageFile) {
    FillVocabulary();
    const std::string saved = SaveToBytes(1);
    const std::vector<std::string> before = AreaBytes();
    std::string message;
    EXPECT_EQ(LoadMtiBytes(saved, MTI_MODE_PAGES, 1, &message), 0);
    EXPECT_EQ(message, "The file being loaded is not a page file!");
    EXPECT_TRUE(AreaBytes() == before);
}

// The menu's save and load through the PC dialogs: the transfer pop-up counts every byte of the stream.
TEST_F(MtiDeviceTest, DialogSaveAndLoadCountEveryByteForTheProgressPopup) {
    FillVocabulary();
    const std::string path = HostPath("dialog.mti");
    plat::SetSaveFileHook([&](const plat::SSaveFileRequest&, std::string* chosen) {
        *chosen = path;
        return true;
    });
    plat::SetOpenFilesHook([&](const plat::SOpenFilesRequest&, std::vector<std::string>* chosen) {
        chosen->push_back(path);
        return true;
    });
    Answer({"Return", "Return"});
    ASSERT_EQ(SaveMtiFile(1), 1);
    std::string bytes;
    ASSERT_TRUE(plat::ReadHostFile(path, bytes, 1u << 20));
    EXPECT_EQ(MtiTransferredBytes(), int64_t(bytes.size()));
    ASSERT_EQ(LoadMtiFile(MTI_MODE_LOAD, 1), 1);
    EXPECT_EQ(MtiTransferredBytes(), int64_t(bytes.size()));
    EXPECT_EQ(doing_mti, 0);
    plat::SetSaveFileHook({});
    plat::SetOpenFilesHook({});
}

}  // namespace

// The "Text Messages" list and view and composing a message, in the started device, over a phone that keeps
// its messages in a list: 12 messages a page, paging both ways, viewing, deleting, speaking, and the answers
// to a message sent or refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "links/phone.h"
#include "links/phonemenus.h"
#include "runtime/keyqueue.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/msgbox.h"
#include "tests/phone/quiet_phone.h"
#include "tests/support/device_script.h"
#include "tests/support/prompt_script.h"
#include "tests/support/testsupport.h"

namespace {

using testsupport::CDeviceScript;

// A phone with messaging and a list of messages "message 0", "message 1" ... from "555000<n>".
class CListPhone : public CQuietPhone {
public:
    explicit CListPhone(int count) {
        for (int i = 0; i < count; ++i)
            texts.push_back("message " + std::to_string(i));
    }
    int bLinkUp() override { return 1; }
    int bReady() override { return 1; }
    // index must lie within texts, as nothing checks it here, and dst must hold 1024 characters.
    // The sender and the text are parted by a newline; the result 0 stands for a message already
    // read.
    int MessagePreview(char* dst, int index) override {
        std::snprintf(dst, 1024, "555000%d\n%s", index, texts[size_t(index)].c_str());
        return 0;
    }
    // An index past the end returns 0 and leaves both buffers as they were. Otherwise text must
    // hold 1025 characters and sender 24, the terminating zeros included.
    int ReadMessage(char* text, int index, char* sender) override {
        if (index >= int(texts.size())) return 0;
        std::snprintf(text, 1025, "%s", texts[size_t(index)].c_str());
        std::snprintf(sender, 24, "555000%d", index);
        return 1;
    }
    // The message's index is recorded in place of its sender's number, so an entry such as "1:on
    // my way" shows which message the reply was for.
    int ReplyToMessage(int index, const char* text) override {
        return SendTextMessage(text, std::to_string(index).c_str());
    }
    int SendTextMessage(const char* text, const char* number) override {
        sent.push_back(std::string(number) + ":" + text);
        return accept;
    }
    int ReadMessages() override { return int(texts.size()); }
    void DeleteMessage(int index) override { texts.erase(texts.begin() + index); }

    std::vector<std::string> texts;
    std::vector<std::string> sent;
    // What SendTextMessage returns after noting the message: with 0 the phone refuses it, yet the
    // message still stands in sent.
    int accept = 1;
};

using testsupport::Push;

// Each test puts a CListPhone of its own into crnt_phone. That phone is a local of the test body
// and is gone when TearDown runs, so TearDown must put the started device's phone back before
// device itself is destroyed.
class MessageList : public testing::Test {
protected:
    void SetUp() override {
        real_phone_ = crnt_phone;
        testsupport::AnswerPromptsFromScript(true);
    }
    void TearDown() override {
        crnt_phone = real_phone_;
        testsupport::AnswerPromptsFromScript(false);
        prompt_answers.clear();
    }
    CDeviceScript device;
    CPhone* real_phone_ = nullptr;
};

TEST_F(MessageList, ThirteenMessagesPageByTwelveBothWays) {
    CListPhone phone(13);
    crnt_phone = &phone;
    std::vector<int> rows;
    // Makes a step that notes the row count at the moment it runs and then presses next. next is
    // copied because the step outlives the call that made it.
    const auto note_rows = [&](int next) {
        return [&, next] {
            rows.push_back(menuitems);
            PushKeyEvent(next, 1);
        };
    };
    device.AtIdleWaits({note_rows(MESSAGE_LIST_MORE_ITEMS), note_rows(MESSAGE_LIST_MORE_ITEMS),
                        note_rows(MESSAGE_LIST_PREVIOUS_ITEMS), note_rows(MESSAGE_LIST_PREVIOUS_ITEMS),
                        note_rows(MESSAGE_LIST_CANCEL)});
    EXPECT_EQ(ShowTextMessages(), 1);
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    // A page has three rows besides its messages: 12 + 3 = 15 and 1 + 3 = 4. The second More leads
    // from the last page back to the first, and the first Previous from the first page to the
    // last.
    EXPECT_EQ(rows, (std::vector<int>{15, 4, 15, 4, 15})) << "message 13 alone on the second page";
}

TEST_F(MessageList, TwelveMessagesStayOnOnePage) {
    CListPhone phone(12);
    crnt_phone = &phone;
    std::vector<int> rows;
    device.AtIdleWaits({Push(MESSAGE_LIST_MORE_ITEMS), Push(MESSAGE_LIST_PREVIOUS_ITEMS), [&] {
                            rows.push_back(menuitems);
                            PushKeyEvent(MESSAGE_LIST_CANCEL, 1);
                        }});
    ShowTextMessages();
    EXPECT_EQ(rows, (std::vector<int>{15}));
}

TEST_F(MessageList, AViewedMessageIsSpokenAndDeleted) {
    CListPhone phone(3);
    crnt_phone = &phone;
    int rows_after_delete = 0;
    device.AtIdleWaits(
        {Push(MESSAGE_LIST_FIRST_SLOT + 1), Push(MESSAGE_VIEW_SPEAK), Push(MESSAGE_VIEW_DELETE), [&] {
             rows_after_delete = menuitems;
             PushKeyEvent(MESSAGE_LIST_CANCEL, 1);
         }});
    ShowTextMessages();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(phone.texts, (std::vector<std::string>{"message 0", "message 2"}));
    EXPECT_EQ(rows_after_delete, 5);
    EXPECT_NE(device.Speech().AllText().find("message 1"), std::string::npos);
}

TEST_F(MessageList, AReplyGoesToTheViewedMessageAndItsFateIsTold) {
    CListPhone phone(3);
    crnt_phone = &phone;
    prompt_answers = {"on my way", "again"};
    std::vector<int> boxes;
    const auto answer_box = [&] {
        boxes.push_back(menutab ? int(menutab->id) : 0);
        PushKeyEvent(OK_BOX_OK, 1);
    };
    // After each box the viewed message is still up, so the second reply starts from it without
    // choosing a slot again, and two Cancels are needed to leave.
    device.AtIdleWaits({Push(MESSAGE_LIST_FIRST_SLOT + 1), Push(MESSAGE_VIEW_REPLY), answer_box,
                        [&] {
                            phone.accept = 0;
                            PushKeyEvent(MESSAGE_VIEW_REPLY, 1);
                        },
                        answer_box, Push(MESSAGE_VIEW_CANCEL), Push(MESSAGE_LIST_CANCEL)});
    ShowTextMessages();
    EXPECT_EQ(device.IdleStepsLeft(), 0u);
    EXPECT_EQ(phone.sent, (std::vector<std::string>{"1:on my way", "1:again"}));
    EXPECT_EQ(boxes, (std::vector<int>{MENU_ID_OK_BOX, MENU_ID_OK_BOX})) << "sent, then failed";
}

TEST_F(MessageList, AComposedMessageIsSentAndItsFateTold) {
    CListPhone phone(0);
    crnt_phone = &phone;
    // The first call has no number and takes two answers, the number and then the text; the second
    // is given "777" and takes only the text.
    prompt_answers = {"5551234", "hello there", "hi"};
    device.AtIdleWaits({CDeviceScript::PressStep("Return"), CDeviceScript::PressStep("Return")});
    EXPECT_EQ(ComposeTextMessage(nullptr), 1);
    phone.accept = 0;
    EXPECT_EQ(ComposeTextMessage("777"), 0);
    EXPECT_EQ(phone.sent, (std::vector<std::string>{"5551234:hello there", "777:hi"}));
    EXPECT_EQ(device.IdleStepsLeft(), 0u) << "each send answered with a box";
}

}  // namespace

// The context help of the device menus: every menu of the device has its topic in the built-in help, with the
// help of each of its rows, and F1 in a menu opens that topic at the row chosen last.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "access/accessmenu.h"
#include "base/txt_ids.h"
#include "menus/feedback.h"
#include "menus/private/helpfile.h"
#include "menus/qzhelp.h"
#include "menus/wp_menu.h"
#include "platform/files.h"
#include "platform/window_input.h"
#include "runtime/keyqueue.h"
#include "screen/areamenu.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "speech/speech.h"
#include "tests/support/device_script.h"

namespace {

using testsupport::CDeviceScript;

TEST(MenuHelpTopics, EveryDeviceMenuHasATopicWithTheHelpOfEachRow) {
    CDeviceScript device;
    std::string bytes;
    CHelpFile file;
    ASSERT_TRUE(plat::ReadWholeFile("HELP\\CORVALE.HLP", bytes));
    ASSERT_TRUE(file.Load(bytes, nullptr));
    std::set<std::string> markers;
    for (int line = 0; line < int(file.Lines().size()); ++line)
        markers.insert(std::string(file.MarkerOf(line)));
    std::string missing;
    for (const SDeviceMenu& menu : DEVICE_MENUS) {
        const std::string key = "M" + std::to_string(menu.id);
        SHelpTopic topic;
        if (!LayoutHelpTopic(file, {'M', key, ""}, 28, false, &topic)) missing += " " + key;
        for (int item = 1; item <= menu.rows; ++item)
            if (!markers.count("{" + key + ":" + std::to_string(item) + "}"))
                missing += " " + key + ":" + std::to_string(item);
    }
    EXPECT_EQ(missing, "") << "menus and rows without help";
}

// F1 opens the menu's topic at the help of the row chosen last: after "External Speaker" of the FEEDBACK MENU
// the page that holds that row's help, not the topic's first page; the menu's own row comes back after.
TEST(MenuHelpTopics, F1OpensTheMenusTopicAtTheRowChosenLast) {
    CDeviceScript device;
    std::vector<int> menus;
    int row_after_help = -2;
    device.AtIdleWaits({[] { PushKeyEvent(FEEDBACK_EXTERNAL_SPEAKER | MENU_RIGHT_BUTTON, 1); },
                        [] { plat::PressKey("F1"); },
                        [&] {
                            menus.push_back(menutab ? int(menutab->id) : 0);
                            PushKeyEvent(HELP_TOPIC_SPEAK_PAGE, 1);
                        },
                        [] { PushKeyEvent(HELP_TOPIC_CANCEL, 1); },
                        [&] {
                            row_after_help = current_item;
                            menus.push_back(menutab ? int(menutab->id) : 0);
                            PushKeyEvent(FEEDBACK_CANCEL, 1);
                        }});
    ShowFeedbackMenu();
    EXPECT_EQ(menus, (std::vector<int>{MENU_ID_CONTEXT_HELP, 1032}));
    const std::vector<std::string> said = device.Speech().Utterances();
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said[0].find("External Speaker"), std::string::npos) << said[0];
    EXPECT_EQ(said[0].find("Picture Prediction"), std::string::npos) << "not the first page";
    EXPECT_EQ(row_after_help, int(FEEDBACK_EXTERNAL_SPEAKER));
}

// F1 answers in every menu with the menu's own topic, not the manual: in menus the device numbered and in
// those numbered here alike. The topic's first page names the menu.
TEST(MenuHelpTopics, F1InAMenuOpensThatMenusTopic) {
    struct SCase {
        const char* name;
        std::function<void()> open;
        int id;
        const char* said;
    };
    const SCase cases[] = {
        {"Speech", [] { ShowSpeechMenu(); }, MENU_ID_SPEECH, "voice of the device"},
        {"Access Method", [] { ShowAccessMethodMenu(); }, MENU_ID_ACCESS_TOUCH, "touching the screen"},
        {"User Area", [] { ShowUserAreaMenu(); }, MENU_ID_USER_AREA, "separate vocabularies"},
        {"Word Prediction", [] { ShowWordPredictMenu(); }, MENU_ID_WORD_PREDICTION, "Predicted words"},
        {"Feedback", [] { ShowFeedbackMenu(); }, MENU_ID_FEEDBACK, "Picture Prediction"},
    };
    for (const SCase& menu : cases) {
        SCOPED_TRACE(menu.name);
        CDeviceScript device;
        int opened = 0;
        int helped = 0;
        device.AtIdleWaits({[&] {
                                opened = menutab ? int(menutab->id) : 0;
                                plat::PressKey("F1");
                            },
                            [&] {
                                helped = menutab ? int(menutab->id) : 0;
                                PushKeyEvent(HELP_TOPIC_SPEAK_PAGE, 1);
                            },
                            [] { PushKeyEvent(HELP_TOPIC_CANCEL, 1); },
                            [] { PushKeyEvent(FindMenuItemByLabel(TXT_CANCEL), 1); }});
        menu.open();
        EXPECT_EQ(opened, menu.id);
        EXPECT_EQ(helped, MENU_ID_CONTEXT_HELP);
        const std::vector<std::string> said = device.Speech().Utterances();
        ASSERT_FALSE(said.empty());
        EXPECT_NE(said[0].find(menu.said), std::string::npos) << said[0];
    }
}

}  // namespace

// The context help of the device menus: every menu with an id has its topic in the built-in help, with the
// help of each of its rows, and F1 in a menu opens that topic at the row chosen last.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "menus/calc.h"
#include "menus/clockmenu.h"
#include "menus/diagnostics.h"
#include "menus/feedback.h"
#include "menus/filebrws.h"
#include "menus/fileorg.h"
#include "menus/maint.h"
#include "menus/menu.h"
#include "menus/msgbox.h"
#include "menus/private/helpfile.h"
#include "menus/qzhelp.h"
#include "menus/vocreview.h"
#include "platform/files.h"
#include "platform/window_input.h"
#include "runtime/keyqueue.h"
#include "tests/support/device_script.h"

namespace {

using testsupport::CDeviceScript;

// Every menu id of the device's menus and the number of rows of its largest item set (0: the rows are made
// from data, such as a list of activities, and are helped by the topic as a whole).
struct SMenuRows {
    int id;
    int rows;
};
const SMenuRows device_menus[] = {
    {1001, 0},                                                      // Modify Activity: one row per activity
    {1002, 0},                                                      // activity editor: the activity's keys
    {1006, 0},                                                      // icon chooser: one row per icon
    {MENU_ID_CONTEXT_HELP, HELP_TOPIC_ITEMS},                       // the help of one topic
    {0x402, AMP_ITEMS},                                             // Speech/Amp Test
    {0x403, SWITCH_TEST_ITEMS},                                     // Switch Test
    {0x404, 2},                                                     // touch-screen and tracker tests
    {0x406, 1},                                                     // LCD Color Match Test
    {0x407, DIAG_ITEMS},                                            // Hardware Diagnostics
    {1032, int(FEEDBACK_PAGE1_ITEMS) + int(FEEDBACK_PAGE2_ITEMS)},  // FEEDBACK MENU
    {1039, 13},                   // OUTPUT MENU: RS232 (10 rows), BlueTooth (13)
    {1040, 8},                    // OUTPUT MENU: IrDA
    {1041, MAINT_ITEMS},          // MAINTENANCE MENU
    {1042, REVIEW_PAGING_ITEMS},  // review paging
    {1043, 9},                    // DICTIONARY MENU
    {1044, REVIEW_MENU_ITEMS},    // REVIEW VOCABULARY MENU
    {1045, AUDITORY_ITEMS},       // AUDITORY PROMPTS MENU
    {1046, DYNAMIC_ITEMS},        // Dynamic Activity Menu
    {YES_NO_BOX_MENU_ID, 2},      // message boxes
    {OK_CANCEL_BOX_MENU_ID, 2},
    {OK_BOX_MENU_ID, OK_BOX_ITEMS},
    {MENU_ID_HELP, HELP_DOCUMENT_ITEMS},        // the manual and the lesson plan
    {1056, CLOCK_ITEMS},                        // CLOCK MENU
    {1063, 11},                                 // OUTPUT MENU: Infrared
    {1078, CALC_SCIENTIFIC_ROWS},               // calculator
    {1081, 1},                                  // the busy pop-up's Cancel
    {1085, 10},                                 // OUTPUT MENU: USB
    {0x441, 10},                                // Phone Configuration (modem)
    {0x442, 26},                                // the phone's dial pad
    {0x443, 4},                                 // a text message
    {0x444, BROWSER_ITEMS},                     // file browser
    {0x445, 3},                                 // Advanced File Options
    {FILE_ORGANIZER_MENU_ID, ORGANIZER_ITEMS},  // File Organizer
    {1105, 6},                                  // Text Settings
};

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
    for (const SMenuRows& menu : device_menus) {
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
                            menus.push_back(menutab ? menutab->id : 0);
                            PushKeyEvent(HELP_TOPIC_SPEAK_PAGE, 1);
                        },
                        [] { PushKeyEvent(HELP_TOPIC_CANCEL, 1); },
                        [&] {
                            row_after_help = current_item;
                            menus.push_back(menutab ? menutab->id : 0);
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

}  // namespace

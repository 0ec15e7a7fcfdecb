// Rows whose work needs what the PC lacks (a phone, the MP3 player module) or what is not there yet (an
// infrared device) tell the user why nothing happens; rows that work in the background say when they are
// done.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/fncodes.h"
#include "base/txt_ids.h"
#include "links/phone.h"
#include "platform/window_input.h"
#include "runtime/globals.h"
#include "runtime/keyqueue.h"
#include "screen/menu.h"
#include "tests/support/device_menus.h"

namespace {

class RowsThatTellTest : public testsupport::DeviceMenuTest {};

TEST_F(RowsThatTellTest, EveryRowThatCannotWorkOnThePcOrIsDoneSaysSo) {
    struct SCase {
        const char* name;
        int code;
        std::vector<int> rows;  // chosen in turn, each in the menu the one before opened
        bool phone = false;     // the phone the PC opens at start (its modem, never connected)
    } cases[] = {
        {"MP3 Play", FN_MP3_PLAYER_MENU, {TXT_PLAY}},
        {"MP3 Stop", FN_MP3_PLAYER_MENU, {TXT_STOP}},
        {"Playlist Add Mp3", FN_MP3_PLAYER_MENU, {TXT_PLAYLIST, TXT_ADD_MP3}},
        {"Playlist Save", FN_MP3_PLAYER_MENU, {TXT_PLAYLIST, TXT_SAVE_PLAYLIST}},
        {"dial pad Send", FN_PHONE_DIAL_PAD, {TXT_SEND}, true},
        {"Text Messages", FN_PHONE_TEXT_MESSAGES, {}, true},
        {"IR Modify Selected Device", FN_IR_SETUP_MENU, {TXT_MODIFY_SELECTED_DEVICE}},
        {"Update Icon Tutor", FN_REVIEW_VOCAB_MENU, {TXT_UPDATE_ICON_TUTOR}},
        {"Save Changes", FN_SAVE_CHANGES, {}},
    };
    for (const SCase& c : cases) {
        bool told = false;
        Steps steps;
        for (const int row : c.rows)
            steps.push_back([row] { PushKeyEvent(FindMenuItemByLabel(row), 1); });
        steps.push_back([&told] {
            told = popup_shown != 0;
            plat::PressKey("Return");
        });
        for (size_t menu = 0; menu < c.rows.size(); ++menu)
            steps.push_back(testsupport::Press("Escape"));
        if (c.phone) OpenPhone(0);
        Run(c.code, steps);
        if (c.phone) ClosePhone(0);
        EXPECT_TRUE(told) << c.name << ": a message box says why nothing happened, or that it is done";
        EXPECT_EQ(in_menu, 0) << c.name;
    }
}

}  // namespace

// The Bluetooth panels beside the set-up menus.
#include "links/BTPanels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/Settings.h"
#include "base/txt.h"
#include "links/BTDevice.h"
#include "links/BTDeviceList.h"
#include "links/BTMenus.h"
#include "links/BTModule.h"
#include "links/BTPairMenus.h"
#include "runtime/globals.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/keydraw.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"

namespace {

constexpr int PANEL_FONT = 2;
constexpr int LINE_PX = 23;
// The battery line starts 28 below the first line, not 23, which leaves a gap of 5. In the switch
// panel the lines take y 364 to 387 and 392 to 415.
constexpr int BATTERY_LINE_PX = 28;
constexpr uint32_t CENTRED = plat::DT_CENTER | plat::DT_WORDBREAK | plat::DT_VCENTER;
constexpr uint32_t ONE_LINE = plat::DT_LEFT | plat::DT_SINGLELINE | plat::DT_VCENTER;

// " title " on grey at (x, y), as wide as the text, over the frame's top edge.
void DrawPanelTitle(int x, int y, int textId) {
    // The spaces widen the grey ground on both sides, so the frame's edge stops a little before
    // the text. The title therefore has to be drawn after the frame or fill it overlaps.
    const std::string title = std::string(" ") + TXT[textId] + " ";
    plat::SIZE size{};
    GetTextExtent(title.c_str(), PANEL_FONT, &size);
    const plat::RECT rect{x, y, x + size.cx, y + GetFontHeight(PANEL_FONT)};
    DrawTextInRect(KEY_AREA_GREY, plat::BLACK, PANEL_FONT, title.c_str(), &rect, ONE_LINE, -1);
}

void DrawPanelLine(int x, int y, int right, const std::string& text) {
    const plat::RECT rect{x, y, right, y + GetFontHeight(PANEL_FONT)};
    DrawTextInRect(KEY_AREA_GREY, plat::BLACK, PANEL_FONT, text.c_str(), &rect, ONE_LINE, -1);
}

std::string Joined(int textId, const char* value) {
    return std::string(TXT[textId]) + " " + value;
}

// Both the menu and the output method count: in the output menu with another method chosen there
// is no adapter panel. menutab is tested before its id is read.
bool bBluetoothOutputItemsUp() {
    return in_menu && menutab && menutab->id == MENU_ID_OUTPUT && status.OutMethod == OUT_METHOD_BLUETOOTH;
}

// A record counts when it has an address, at least one module, and shares a type bit with the type
// asked for.
bool bAnyPaired(int type) {
    for (const BTDeviceRecord& record : bt_devices)
        if (record.address[0] && record.modules && (record.type & type)) return true;
    return false;
}

// The panel of the adapter (frame at y 431, 68 high) or of the switch (at y 340, 99 high).
struct SStatusPanel {
    // All are screen y values except frame_height. In both panels the title starts 6 above the
    // frame and the text 24 below its top, as in 425, 431 and 455.
    int frame_top, frame_height, title_top, text_top, text_bottom;
};
constexpr SStatusPanel ADAPTER_PANEL{431, 68, 425, 455, 491};
constexpr SStatusPanel SWITCH_PANEL{340, 99, 334, 364, 431};

}  // namespace

std::string BluetoothStatusText(int type) {
    // The saved records are asked first: without a matching one the answer is "not paired",
    // whatever the device objects say.
    if (!bAnyPaired(type)) return TXT[TXT_NOT_PAIRED];
    CBTDevice* dev = &bt_comp_access;
    // The second switch is shown when it is connected. Otherwise the first stands for both,
    // connected or not.
    if (type == BT_SWITCH) dev = bt_switch2.bIsConnected() ? &bt_switch2 : &bt_switch1;
    const bool connected = dev->bIsConnected() != 0;
    std::string text =
        std::string(TXT[TXT_PAIRED]) + ", " + TXT[connected ? TXT_CONNECTED : TXT_NOT_CONNECTED];
    // A level of -1 adds no battery line. The cast holds because for BT_SWITCH dev points to one
    // of the two switch objects.
    if (connected && type == BT_SWITCH && static_cast<CBTSwitch*>(dev)->Battery() != -1) {
        char battery[32];
        // The text is used as a format, so every translation of it must keep exactly one integer
        // conversion. A result longer than 31 characters is cut.
        std::snprintf(battery, sizeof battery, TXT[TXT_BATTERY], static_cast<CBTSwitch*>(dev)->Battery());
        text += std::string("\n") + battery;
    }
    return text;
}

void DrawBluetoothStatusPanel() {
    const bool output = bBluetoothOutputItemsUp();
    // Callers may ask for the panel at any time, since nothing is drawn unless one of its two
    // menus is up.
    if (!output && !bBTSwitchMenuUp()) return;
    const SStatusPanel& panel = output ? ADAPTER_PANEL : SWITCH_PANEL;
    const std::string text = BluetoothStatusText(output ? BT_COMP_ACCESS : BT_SWITCH);
    DrawKeyFrame(544, panel.frame_top, 252, panel.frame_height);
    DrawPanelTitle(563, panel.title_top, TXT_BLUETOOTH_STATUS);
    // The whole text area is cleared, not just the first line, so that a battery line from the
    // previous drawing goes when the switch disconnects.
    FillScreenRect(549, panel.text_top, 790, panel.text_bottom, KEY_AREA_GREY);
    // The newline put in by BluetoothStatusText splits the two lines. Without one, find gives
    // npos, substr takes the whole text, and the function ends after the first line.
    const size_t battery = text.find('\n');
    const plat::RECT status_rect{549, panel.text_top, 791, panel.text_top + LINE_PX};
    DrawTextInRect(KEY_AREA_GREY, plat::BLACK, PANEL_FONT, text.substr(0, battery).c_str(), &status_rect,
                   CENTRED, -1);
    if (battery == std::string::npos) return;
    const plat::RECT battery_rect{549, panel.text_top + BATTERY_LINE_PX, 791,
                                  panel.text_top + BATTERY_LINE_PX + LINE_PX};
    DrawTextInRect(KEY_AREA_GREY, plat::BLACK, PANEL_FONT, text.substr(battery + 1).c_str(), &battery_rect,
                   CENTRED, -1);
}

void DrawSpeakerStatusPanel() {
    if (!bBTSpeakerMenuUp()) return;
    // The fill's corners are inclusive, hence the - 1: 252 wide from x 280 ends at 531. The text
    // RECT below ends one past its last pixel, so 526 there becomes 527.
    FillScreenRect(280, 158, 280 + 252 - 1, 158 + 78 - 1, KEY_AREA_GREY);
    DrawPanelTitle(299, 152, TXT_BLUETOOTH_STATUS);
    FillScreenRect(285, 182, 526, 228, KEY_AREA_GREY);
    std::string text = TXT[TXT_NOT_CONNECTED];
    const std::string name = bt_audio_output.DeviceName();
    // The name is shown only while connected. A speaker without a name gets the bare status, not
    // an empty line above it.
    if (bt_audio_output.bIsConnected())
        text = name.empty() ? std::string(TXT[TXT_CONNECTED]) : name + "\n" + TXT[TXT_CONNECTED];
    const plat::RECT rect{285, 182, 527, 229};
    DrawTextInRect(KEY_AREA_GREY, plat::BLACK, PANEL_FONT, text.c_str(), &rect, CENTRED, -1);
}

// Does not check which menu is up, unlike the status panels, so the caller must do so. The fill
// comes before the title because the title, from y 156, reaches into the filled area that starts
// at 162.
void DrawSystemInformationPanel() {
    FillScreenRect(284, 162, 684, 276, KEY_AREA_GREY);
    DrawPanelTitle(284, 156, TXT_SYSTEM_INFORMATION);
    // The configuration is asked for before the address and PIN are read below.
    bt_module1.QueryConfig();
    int in_gain = 0, out_gain = 0;
    bt_module1.GetGains(&in_gain, &out_gain);
    // The three lines start at y 187, 210 and 233; y moves on inside the calls.
    int y = 162 + 25;
    DrawPanelLine(284 + 25, y, 684, Joined(TXT_BUILT_IN, bt_module1.OwnAddress()));
    DrawPanelLine(284 + 25, y += LINE_PX, 684, Joined(TXT_OPTIONAL, bt_module2.OwnAddress()));
    DrawPanelLine(284 + 25, y += LINE_PX, 684, Joined(TXT_PIN, bt_module1.Pin()));
    // Two captions side by side, each 264 wide and meeting at x 533, below the panel.
    const plat::RECT built_in{269, 298, 533, 320};
    const plat::RECT optional{533, 298, 797, 320};
    DrawTextInRect(KEY_AREA_GREY, plat::BLACK, PANEL_FONT, TXT[TXT_BUILT_IN], &built_in, CENTRED, -1);
    DrawTextInRect(KEY_AREA_GREY, plat::BLACK, PANEL_FONT, TXT[TXT_OPTIONAL], &optional, CENTRED, -1);
}

void DrawBTTestInformationPanel() {
    constexpr int LEFT = 533, TOP = 156, WIDTH = 264, HEIGHT = 120;
    FillScreenRect(LEFT, TOP, LEFT + WIDTH - 1, TOP + HEIGHT - 1, KEY_AREA_GREY);
    DrawPanelTitle(LEFT, TOP, TXT_SYSTEM_INFORMATION);
    int y = TOP + LINE_PX;
    // Takes y by reference, so only a line really drawn moves the next one down and an absent
    // device leaves no gap. With all four the lines start at 179, 202, 225 and 248, and the fill
    // ends at 275.
    const auto line = [&](const std::string& text) {
        DrawPanelLine(LEFT + 12, y, LEFT + WIDTH - 1, text);
        y += LINE_PX;
    };
    if (bt_module1.bIsOpen()) line(Joined(TXT_BUILT_IN, bt_module1.OwnAddress()));
    if (bt_headset.bIsConnected()) line(std::string("HeadSet Connected ") + bt_headset.Address());
    if (bt_module2.bIsOpen()) line(Joined(TXT_OPTIONAL, bt_module2.OwnAddress()));
    if (bt_audio_output.bIsConnected()) line(std::string("Speaker Connected ") + bt_audio_output.Address());
}

// The air-card modem shell and its configuration menu.
#include "links/aircard.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "base/GlobalSettings.h"
#include "base/io.h"
#include "base/txt.h"
#include "links/phonemenus.h"
#include "links/private/phonetexts.h"
#include "screen/fonts.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"

CSWModem* CSWModem::s_GlobalObj = nullptr;

// Only one modem object may exist at a time; it registers itself here as the global one.
CSWModem::CSWModem() {
    ZEPH_ASSERT(!s_GlobalObj);
    s_GlobalObj = this;
}

CSWModem::~CSWModem() {
    // The pointer is cleared before closing, so nothing reached from Close finds a half-destroyed
    // object through it.
    if (s_GlobalObj == this) s_GlobalObj = nullptr;
    CPhone::Close();
}

int CSWModem::Close() {
    return CPhone::Close();
}

void CSWModem::SendToneInCall(int ch) {
    // Outside a call the tone is dropped without a sign to the caller.
    if (m_bInCall) SendTone(ch);
}

// There is no preview: dst becomes an empty string whatever its size, so it must have room for at
// least one character.
int CSWModem::MessagePreview(char* dst, int) {
    dst[0] = 0;
    return 0;
}

void CSWModem::ShowConfigMenu() {
    ShowModemMenu(this);
}

// Codes 1 to 10 index the table, 0 and 0xFFFF have texts of their own, and any other code gives an
// empty string. A newline parts two bands for the key: code 4 gives 900 over 1800.
std::string FormatBandName(int code) {
    static const char* const NAMES[] = {
        "",     "900",       "Ext 900",       "1800", "900\n1800", "Ext 900\n1800",
        "1900", "900\n1900", "Ext 900\n1900", "850",  "850\n1900"};
    if (code == 0) return TXT[TXT_NO_BAND];
    if (code == 0xFFFF) return TXT[TXT_AUTO_BAND];
    if (code > 0 && code < int(std::size(NAMES))) return NAMES[code];
    return "";
}

namespace {

constexpr int MAX_BANDS = 20;

// The bands the modem offers (none here: no modem answers) and the one shown in the menu.
struct SBandList {
    // codes holds count valid entries, at most MAX_BANDS. current is a band code, while shown is
    // an index into codes.
    int count = 0;
    int current = 0;
    int codes[MAX_BANDS] = {};
    int shown = 0;
};
SBandList band_list;
// Set only while ShowModemMenu runs. It may be null even then, so the handlers test it before use.
CSWModem* menu_modem = nullptr;
// Nonzero while the current-band box may be drawn, that is, while this menu and not the ringer
// menu has the screen.
int band_drawing = 0;

// Starts the menu on the current band. If no code matches, the first entry is shown; if several
// match, the last.
void ReadModemBands() {
    band_list.shown = 0;
    for (int i = 0; i < band_list.count; ++i)
        if (band_list.codes[i] == band_list.current) band_list.shown = i;
}

std::string ShownBandName() {
    // With an empty list code 0 stands in, so the key shows the no-band text and codes is not
    // read.
    return FormatBandName(band_list.count ? band_list.codes[band_list.shown] : 0);
}

// Each half of the key acts only when it changes the setting, so pressing On twice opens the modem
// once. Every action but a draw then polls the status, and the key is redrawn in all cases.
void OnDetectAirCard(int action, int key) {
    if (action == MENU_SELECT && global_settings.PhoneDetect == 0) {
        global_settings.PhoneDetect.SetClamped(1);
        if (menu_modem) menu_modem->Open();
    } else if (action == MENU_SELECT_LEFT && global_settings.PhoneDetect == 1) {
        global_settings.PhoneDetect.SetClamped(0);
        if (menu_modem) menu_modem->Close();
    }
    if (action != MENU_DRAW && menu_modem) menu_modem->PollStatus(1);
    DrawKeyOnOff(key, global_settings.PhoneDetect);
}

void OnBand(int action, int key) {
    // The choice stops at both ends without wrapping, and with an empty list it does not move.
    // Only the shown index changes, not the current band.
    if (action == MENU_SELECT && band_list.shown + 1 < band_list.count) ++band_list.shown;
    if (action == MENU_SELECT_LEFT && band_list.shown > 0) --band_list.shown;
    DrawKeyValue(key, ShownBandName().c_str());
}

void OnSetBand(int, int) {
    if (!band_drawing) return;
    std::string current = FormatBandName(band_list.current);
    // The box gets the name on one line, so 900 over 1800 becomes "900 1800".
    std::replace(current.begin(), current.end(), '\n', ' ');
    DrawPhoneInfoBox(532, 254, 262, TXT[TXT_CURRENT_BAND], current.c_str());
}

// The modem's volumes: the down arrow adds one, the up arrow takes one; shown as 18 - 3 x value.
void StepModemVolume(CGIntSetting& setting, int action, int key) {
    // A smaller value is a higher number on the key: 0 shows 18, 6 shows 0 and 20 shows -42. The
    // steps stop at 0 and 20.
    if (action == MENU_SELECT) setting.SetClamped(std::max(0, setting - 1));
    if (action == MENU_SELECT_LEFT) setting.SetClamped(std::min(20, setting + 1));
    if (action != MENU_DRAW && menu_modem && menu_modem->bInCall()) menu_modem->Hook2(0);
    DrawKeyNumber(key, 18 - 3 * setting);
}

void OnModemInputVolume(int action, int key) {
    StepModemVolume(global_settings.PhoneToneIn, action, key);
}

void OnModemOutputVolume(int action, int key) {
    StepModemVolume(global_settings.PhoneToneOut, action, key);
}

void OnAirCard(int, int key) {
    DrawKeyValue(key, TXT[TXT_OFF]);
}

void OnHeadsetVolume(int, int key) {
    DrawKeyValue(key, "1");
}

void OnModemRingerMenu(int action, int) {
    if (action != MENU_SELECT) return;
    MenuStateSaver saved;
    saved.Save(1);
    // Keeps OnSetBand from drawing its box over the ringer menu. The flag must be set again before
    // the redraw, or the box would be missing from the restored menu.
    band_drawing = 0;
    ShowRingerMenu();
    band_drawing = 1;
    saved.RestoreAndRedraw();
}

const MenuItem modem_rows[] = {
    {OnDetectAirCard, TXT_DETECT_AIRCARD, 2, 0x00, SM_MENU_KEY, TXT_OFF, TXT_ON},
    {OnBand, TXT_BAND, 2, 0x06, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP},
    {OnSetBand, -1, 1, 0x26, SM_MENU_KEY, TXT_SET_BAND, 0},
    {OnModemInputVolume, TXT_INPUT_VOLUME, 2, 0x03, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP},
    {OnAirCard, TXT_AIRCARD, 2, 0x10, SM_MENU_KEY, TXT_OFF, TXT_ON},
    {OnHeadsetVolume, TXT_HEADSET_VOLUME, 2, 0x23, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP},
    {OnModemOutputVolume, TXT_OUTPUT_VOLUME, 2, 0x13, SM_MENU_KEY, TXT_ARROW_DOWN, TXT_ARROW_UP},
    {OnModemRingerMenu, -1, 1, 0x20, SM_MENU_KEY, TXT_RINGER_MENU, 0},
    {CloseMenu, -1, 1, 0x47, SM_MENU_KEY, TXT_CANCEL, 0},
    {CloseMenu, -1, 1, 0x48, SM_MENU_KEY, TXT_OK, 0},
};
// Checks the number of rows only; their order has to be kept by hand.
static_assert(std::size(modem_rows) == MODEM_ITEMS);
const MenuHeader modem_menu{MENU_ID_MODEM, modem_rows};

}  // namespace

void ShowModemMenu(CSWModem* modem) {
    // The modem, the flag and the band index are set before the menu runs, because its first
    // drawing already uses them. They are reset afterwards so that no handler keeps a pointer to a
    // modem that may be gone.
    menu_modem = modem;
    band_drawing = 1;
    ReadModemBands();
    RunMenuById(&modem_menu, int(std::size(modem_rows)), TXT_PHONE_CONFIGURATION, 0, 1, 0);
    band_drawing = 0;
    menu_modem = nullptr;
}

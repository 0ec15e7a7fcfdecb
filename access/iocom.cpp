// The serial-keys unit and the power status.
#include "access/iocom.h"

#include <algorithm>
#include <chrono>

#include "access/headptr.h"
#include "access/keyfilter.h"
#include "access/scan.h"
#include "access/switches.h"
#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/io.h"
#include "base/txt_ids.h"
#include "base/upcalls.h"
#include "runtime/globals.h"
#include "runtime/io_screen.h"
#include "runtime/keyqueue.h"
#include "screen/display.h"
#include "screen/keytable.h"
#include "screen/menu.h"
#include "screen/msgbox.h"
#include "screen/page.h"
#include "screen/progress.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"

// Turns the byte stream of the serial-keys unit into key, switch and pointer input, and its
// battery reports into a drawn level, a warning and a shutdown. CSerialKeys::Run feeds received
// bytes to the parser and passes each completed message to HandleMessage, which leaves the types
// it does not handle to power_status. There the reader thread only stores atomics and raises
// m_new_status; drawing, the message box and the shutdown wait for Update on the main thread.
PowerStatus power_status;

namespace {

// The level scale spans these voltages (millivolts): empty, and full by the charge selector.
constexpr int EMPTY_MV = 10800;
constexpr int FULL_MV = 12120;
constexpr int FULL_SELECTED_MV = 12490;
constexpr int LOW_LEVEL_FORGOTTEN = 4;
// Key codes below this are locations of the key grid (row << 4 | column).
constexpr int KEY_AREA_LOCATIONS = 0x70;

// Gates the low-battery warning, so an area whose dirty flag is not listed here gets no warning of
// its own.
bool bAnyUnsavedChanges() {
    return orv_area_dirty || spell_area_dirty || dict_area_dirty || ir_area_dirty || page_area_dirty ||
           act_area_dirty || keys_dirty || global_settings.bIsDirty();
}

// A key of the key area is drawn pressed and released as a touch draws it. Menu items and the QWERTY
// keyboard's keys are not grid locations: they keep their look.
void ShowKeyPressed(int key, int bPressed) {
    if (key >= KEY_AREA_LOCATIONS || in_menu || qwerty_shown) return;
    KeyHit hit{0, 0, 0, key, 0};
    DrawKey3D(bPressed ? 0 : 1, bPressed ? &hit : nullptr);
}

}  // namespace

// The lengths also bound what the handlers may read: a battery message of 6 is the type and
// data[0] to data[4].
int SerialKeysMessageLength(int type) {
    switch (type) {
        case SK_KEY_UP:
        case SK_KEY_DOWN:
        case SK_CHARGER:
        case SK_SWITCH_CLOSED:
        case SK_SWITCH_OPENED:
            return 2;
        case SK_BATTERY:
        case SK_POINTER:
            return 6;
        case SK_STATUS:
            return 14;
        default:
            return 0;
    }
}

bool CSerialKeysParser::Feed(uint8_t byte) {
    if (byte == SK_SYNC) {
        m_open = true;
        m_count = 0;
        m_expected = 0;
        return false;
    }
    // After a completed message m_count keeps growing past m_expected, so it cannot match again
    // before the next sync byte; the size limit keeps a long run of bytes inside m_message.
    if (!m_open || m_count >= SK_MAX_MESSAGE) return false;
    // An unknown type keeps the length of before, which is 0 right after the sync byte: never complete.
    if (m_count == 0) m_expected = SerialKeysMessageLength(byte) ? SerialKeysMessageLength(byte) : m_expected;
    m_message[m_count++] = byte;
    return m_count == m_expected;
}

CSerialKeys::~CSerialKeys() {
    // Closed here because the reader executes this class's Run and uses m_parser, which no longer
    // exist by the time the base destructor runs.
    ClosePort(1);
}

void CSerialKeys::Run() {
    // A message left half read by an earlier run must not be completed by the first bytes of this
    // one.
    m_parser = CSerialKeysParser();
    while (!m_shutdown) {
        if (!(WaitPortEvent(READER_WAIT_MS) & plat::SERIAL_EV_RXCHAR)) continue;
        uint8_t bytes[64];
        int count = 0;
        while (!m_shutdown && (count = ReadPort(bytes, int(sizeof bytes))) > 0)
            for (int i = 0; i < count; ++i)
                if (m_parser.Feed(bytes[i])) HandleMessage(m_parser.MessageType(), m_parser.Message() + 1);
    }
}

void CSerialKeys::HandleMessage(int type, const uint8_t* data) {
    switch (type) {
        case SK_KEY_UP:
        case SK_KEY_DOWN:
            HandleKey(type == SK_KEY_DOWN, data[0]);
            break;
        case SK_SWITCH_CLOSED:
        case SK_SWITCH_OPENED:
            if (starting_up) break;
            // A switch event that wakes the device is used up by the waking and is not posted as
            // input.
            if (!WakeFromPowerDown()) PostSwitchEvent(data[0], type == SK_SWITCH_CLOSED);
            break;
        case SK_POINTER:
            // Both coordinates arrive high byte first: 0x01, 0x2C gives 300.
            FeedSerialKeysPointerSample(unsigned(data[0]) << 8 | data[1], unsigned(data[2]) << 8 | data[3]);
            break;
        default:
            power_status.HandleMessage(type, data);
            break;
    }
}

void CSerialKeys::HandleKey(int bDown, int key) {
    // Recorded before the start-up check, so the line's state is right even for changes that come
    // while keys are still ignored.
    if (key == TOOLBOX_KEY) toolbox_line_down = bDown ? 1 : 0;
    if (starting_up) return;
    RestartInactivityTimer();
    const bool allowed = status.SelTech != 0 || GetKeyScanMark(key);
    if (status.UseKeyRelease == 1 && key < TOOLBOX_KEY) {
        // Activate Key When Released: the press is shown, the release presses and releases the key.
        if (!allowed) return;
        ShowKeyPressed(key, bDown);
        if (bDown) return;
        PostKeyIfSelectable(key);
        PostKeyIfSelectable(key | KEY_RELEASE);
    } else if (bDown) {
        if (allowed) {
            ShowKeyPressed(key, 1);
            PostKeyIfSelectable(key);
        }
    } else {
        // A release goes out without the allowed test, so a key whose scan mark vanished while it
        // was held is still released.
        ShowKeyPressed(key, 0);
        PostKeyIfSelectable(key | KEY_RELEASE);
    }
    ClearScanRestart();
}

int PowerStatus::bBatteryLow() {
    return power_status.m_low.load();
}

int PowerStatus::bCharging() {
    power_status.m_charger_on = 0;
    return 0;
}

bool PowerStatus::HandleMessage(int type, const uint8_t* data) {
    if (type == SK_CHARGER)
        m_charger_byte = data[0];
    else if (type == SK_BATTERY)
        HandleBatteryReport(data);
    else if (type != SK_STATUS)
        return false;
    // Raised after the values are stored, so an Update that sees the flag also sees them. A status
    // message stores nothing and only causes a redraw.
    m_new_status = 1;
    return true;
}

void PowerStatus::HandleBatteryReport(const uint8_t* data) {
    const int millivolts = data[0] * 256 + data[1];
    m_voltage_mv = millivolts;
    m_extra_status = data[3];
    m_charger_on = data[4] & 1;
    m_full_charge = (data[4] >> 1) & 1;
    m_third_flag = (data[4] >> 2) & 1;
    m_low = millivolts < int(LOW_VOLTS * 1000) ? 1 : 0;
    m_dead = millivolts < int(DEAD_VOLTS * 1000) ? 1 : 0;
    const int full_mv = m_full_charge ? FULL_SELECTED_MV : FULL_MV;
    // 11460 mV gives 100 * 660 / 1320 = 50, or 39 with the higher full voltage; readings outside
    // the span are clamped.
    const int level = std::clamp(100 * (millivolts - EMPTY_MV) / (full_mv - EMPTY_MV), 0, 100);
    m_level = level;
    if (level <= LOW_LEVEL_FORGOTTEN) m_last_level = NO_LEVEL;
}

void PowerStatus::Update() {
    const int charger = m_charger_on.load();
    const int level = m_level.load();
    // The exchange stands first so that the flag is consumed on every call; a report arriving
    // during the drawing raises it again for the next cycle.
    if (m_new_status.exchange(0) || charger != m_drawn_charger || level != m_drawn_level) {
        DrawLevelScale();
        m_drawn_charger = charger;
        m_drawn_level = level;
    }
    if (m_low)
        CheckLowBattery();
    else {
        // Leaving the low state re-arms the warning for the next time the battery runs low.
        m_last_level = NO_LEVEL;
        m_low_told = false;
    }
    if (m_dead) EndOnDeadBattery();
}

void PowerStatus::CheckLowBattery() {
    // With nothing unsaved m_low_told stays false, so the warning still comes if a change is made
    // later while the battery is low.
    if (!m_low_told && bAnyUnsavedChanges()) {
        m_low_told = true;
        DeviceMessageBoxById(MSGBOX_OK, TXT_BATTERIES_ARE_TOO_LOW);
    }
    const int level = m_level.load();
    const int last = m_last_level.load();
    // Recorded only on falls of two or more: after 12, a level of 11 is passed over and 10 is
    // stored; a rise changes nothing.
    if (last == NO_LEVEL || last - level >= 2) m_last_level = level;
}

// The device would lose the user's work with its power; the PC can keep it, so the exit saves.
void PowerStatus::EndOnDeadBattery() {
    if (m_ending || bIsDeviceQuitting()) return;
    // Set before messages are pumped, so an Update reached from the pump cannot start a second
    // notice.
    m_ending = true;
    {
        ProgressPopup popup(TXT_YOUR_BATTERIES_ARE_DEAD, 0, 0, nullptr);
        // Real time: the notice stays up even while a test holds the device's clock.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(DEAD_NOTICE_MS);
        while (!bIsDeviceQuitting() && std::chrono::steady_clock::now() < end)
            PumpMessage(0, 1);
    }
    RequestShutDown(1, 1);
}

void PowerStatus::Reset() {
    m_new_status = 0;
    m_voltage_mv = 12500;
    m_charger_byte = 0;
    m_low = m_dead = m_charger_on = m_full_charge = m_third_flag = 0;
    m_level = 100;
    m_last_level = NO_LEVEL;
    m_extra_status = 0;
    // No real charger state or level is -1, so the next Update draws the scale even without a
    // report.
    m_drawn_charger = m_drawn_level = -1;
    m_low_told = false;
    m_ending = false;
}

// The serial-keys unit: an outside input box on a serial port that reports key presses, switch closures,
// pointer samples and its battery as short framed messages, and the power status its battery reports feed.
//
//     CSerialKeys serial_keys;
//     serial_keys.Open("COM1", 9600, 1);     // its reader thread turns messages into keys, switches ...
//     power_status.Update();                  // once per idle cycle (RunIdleTasks): low and dead battery
//
// A message is the sync byte 0xFF, a type byte and its data bytes (lengths in SerialKeysMessageLength); 0xFF
// never occurs inside a message. CSerialKeysParser is the framing alone, fed one byte at a time; after a
// complete message it takes nothing more until the next 0xFF, so bytes between messages (noise, a second
// message without its own 0xFF) are ignored. The reader posts keys (PostKey) and switch events
// (PostSwitchEvent) and feeds pointer samples to the head-pointer path; all three are safe from its thread.
//
// PowerStatus is written by the reader and read by the main thread's idle cycle (single values, no lock).
// The desktop never charges (bCharging is 0). A low battery warns once while there are unsaved changes; a
// dead battery shows "Your batteries are dead!" and ends the program, saving the user's work first (any
// device on that port could send the report on a PC).
#pragma once

#include <atomic>
#include <cstdint>

#include "base/commport.h"

// Message types of the serial-keys unit.
constexpr int SK_KEY_UP = 32;
constexpr int SK_KEY_DOWN = 64;
constexpr int SK_CHARGER = 128;
constexpr int SK_BATTERY = 131;
constexpr int SK_STATUS = 132;
constexpr int SK_SWITCH_CLOSED = 133;
constexpr int SK_SWITCH_OPENED = 134;
constexpr int SK_POINTER = 135;
constexpr uint8_t SK_SYNC = 0xFF;
// The most bytes of one message that are held (type included).
constexpr int SK_MAX_MESSAGE = 20;

// The length of a message of this type (type byte included, sync byte not); 0 for an unknown type.
int SerialKeysMessageLength(int type);

// The framing of the unit's byte stream.
class CSerialKeysParser {
public:
    // Takes one byte; true when it completed a message, which is then in Message() (type first).
    bool Feed(uint8_t byte);
    const uint8_t* Message() const { return m_message; }
    int MessageType() const { return m_message[0]; }

private:
    bool m_open = false;  // a 0xFF was seen
    int m_count = 0;
    int m_expected = 0;
    uint8_t m_message[SK_MAX_MESSAGE] = {};
};

class CSerialKeys : public CCommPort {
public:
    ~CSerialKeys() override;
    // Acts on one message (data: the bytes after the type).
    void HandleMessage(int type, const uint8_t* data);

protected:
    void Run() override;

private:
    void HandleKey(int bDown, int key);
    CSerialKeysParser m_parser;
};

class PowerStatus {
public:
    // The battery voltage (volts) under which the battery is low / dead.
    static constexpr double LOW_VOLTS = 11.0;
    static constexpr double DEAD_VOLTS = 10.0;
    static constexpr int NO_LEVEL = 255;
    static constexpr uint32_t DEAD_NOTICE_MS = 2000;

    // 1 while the battery is low.
    static int bBatteryLow();
    // The charger state: the desktop is never charging (0).
    static int bCharging();

    // The power messages (charger, battery, status): true when the type was one of them.
    bool HandleMessage(int type, const uint8_t* data);
    // The periodic check of the idle cycle (main thread).
    void Update();
    // Back to the state at start (no report received).
    void Reset();

    double Voltage() const { return m_voltage_mv.load() / 1000.0; }
    int Level() const { return m_level.load(); }
    int LastRecordedLevel() const { return m_last_level.load(); }
    int bDead() const { return m_dead.load(); }
    int ChargerByte() const { return m_charger_byte.load(); }

private:
    void HandleBatteryReport(const uint8_t* data);
    void CheckLowBattery();
    void EndOnDeadBattery();

    std::atomic<int> m_new_status{0};
    std::atomic<int> m_voltage_mv{12500};
    std::atomic<int> m_charger_byte{0};
    std::atomic<int> m_low{0};
    std::atomic<int> m_dead{0};
    std::atomic<int> m_charger_on{0};
    std::atomic<int> m_full_charge{0};
    std::atomic<int> m_third_flag{0};
    std::atomic<int> m_level{100};
    std::atomic<int> m_last_level{NO_LEVEL};
    std::atomic<int> m_extra_status{0};
    // Main thread: what the level scale shows, the warning told, the shutdown asked for.
    int m_drawn_charger = -1;
    int m_drawn_level = -1;
    bool m_low_told = false;
    bool m_ending = false;
};

extern PowerStatus power_status;

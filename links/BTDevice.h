// Bluetooth devices and their connections through the modules (links/BTModule.h).
//
// Each kind of device is one CBTDevice object: the serial device, the computer-access device, two switches,
// the speaker (audio output) and the headset; the phone's hands-free link belongs to the phone. A device is
// attached to a module, called (the CALL command of its type), connected on a link, and dropped on "NO
// CARRIER" or disconnected on request. ConnectBTDevice places a device on one of the two modules by type.
//
//     CBTDevice* dev = FindFreeBTDevice(BT_SWITCH);
//     if (dev && ConnectBTDevice(dev, index, 0) && dev->bIsConnected()) ...
//
// The module's event thread calls the On* operations; the main thread and the auto-connect thread connect
// and disconnect, and set the address and name, which are read as copies. Every wait is bounded (CBTModule's
// constants).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "links/BTDeviceList.h"
#include "links/BTModule.h"

class CBTDevice {
public:
    explicit CBTDevice(int type);
    virtual ~CBTDevice();
    CBTDevice(const CBTDevice&) = delete;
    CBTDevice& operator=(const CBTDevice&) = delete;

    virtual int OnConnectStateChanged() { return 1; }
    virtual int Detach(int unused);
    virtual void SetPending(int link);
    virtual void OnConnected(int link);
    virtual void OnReceive(const char* data, int length);
    // Through the module's command ring to the device's link, or with bCommand to the module; waits until
    // sent.
    virtual void Send(const char* data, int length, int bCommand);
    virtual int LinkId() { return m_link.load(); }
    virtual void Disconnect();
    virtual int OnEventText(char*) { return 0; }
    // The device's beeps go out through the module this device is on (bOn), or stay on the device.
    void SetBeepRouting(int bOn);

    // "NO CARRIER": the redraws when it was connected, both flags 0, then Detach.
    void Drop();
    int bIsConnected();
    // Waits (bounded) while connecting and not connected; 1 when it ended connected in time.
    int WaitConnected();
    void SetModule(CBTModule* module) { m_module = module; }
    CBTModule* Module() const { return m_module.load(); }
    void SetAddress(const char* address);
    void SetName(const char* name);
    std::string Address() const;
    std::string DeviceName() const;
    int Type() const { return m_type; }
    int Link() const { return m_link.load(); }
    int bConnecting() const { return m_connecting.load(); }
    int bConnectedFlag() const { return m_connected.load(); }
    // The bytes received on the device's link so far (taken).
    std::string TakeReceived();

    static constexpr uint32_t CONNECTED_WAIT_MS = 10000;
    static constexpr uint32_t DISCONNECT_WAIT_MS = 5000;

protected:
    const int m_type;
    std::atomic<int> m_link{BT_NO_LINK};
    std::atomic<int> m_connecting{0};
    std::atomic<int> m_connected{0};
    CBTByteRing m_ring;
    std::atomic<CBTModule*> m_module{nullptr};

private:
    mutable std::mutex m_text_mutex;  // guards the address and the name
    std::string m_address;
    std::string m_name;
};

// The serial device and the computer-access device: the base behaviour.
class CBTSerialPort : public CBTDevice {
public:
    CBTSerialPort() : CBTDevice(BT_SERIAL) {}
};
class CBTCompAccess : public CBTDevice {
public:
    CBTCompAccess() : CBTDevice(BT_COMP_ACCESS) {}
};

// A Bluetooth switch: its packets ("\xFF" and eight hex characters) give the switch bits for the scanner and
// the battery.
class CBTSwitch : public CBTDevice {
public:
    CBTSwitch() : CBTDevice(BT_SWITCH) {}
    void OnReceive(const char* data, int length) override;
    int SwitchBits() const { return m_switch_bits.load(); }
    int Battery() const { return m_battery.load(); }
    std::string PacketText() const;

private:
    std::atomic<int> m_switch_bits{0};
    std::atomic<int> m_battery{-1};
    mutable std::mutex m_packet_mutex;  // the event thread writes the packet, the main thread reads it
    std::string m_packet;
};

// A switch packet: byte 0 is 0xFF, then eight hex characters. False when it is too short.
struct BTSwitchPacket {
    int switch_bits;
    int battery;  // percent
};
bool ParseBTSwitchPacket(const char* data, int length, BTSwitchPacket* packet);

// The speaker: audio through A2DP, volume keys through AVRCP. On the built-in module its attach routes the
// device's audio output to the module, and a disconnect routes it back.
class CBTAudioOutput : public CBTDevice {
public:
    CBTAudioOutput() : CBTDevice(BT_SPEAKER) {}
    int OnConnectStateChanged() override;
    void SetPending(int link) override;
    void OnConnected(int link) override;
    int LinkId() override { return BT_NO_LINK; }
    void Disconnect() override;
    int OnEventText(char* text) override;
    int bStreaming() const { return m_streaming.load(); }

private:
    std::atomic<int> m_streaming{0};
};

// The headset: its hands-free link, and an A2DP link opened to it after the connection. SetAudioPath opens
// or closes the audio links and programs the audio registers for the path.
class CBTHeadSet : public CBTDevice {
public:
    CBTHeadSet() : CBTDevice(BT_HEADSET) {}
    int OnConnectStateChanged() override;
    int LinkId() override { return BT_NO_LINK; }
    void Disconnect() override;
    int OnEventText(char* text) override;
    void SetAudioPath(int bOn, int bA2dp, int bMic);

    // The pause after the A2DP link opened and after each link closed, for the headset to settle.
    static constexpr uint32_t LINK_SETTLE_MS = 2000;

private:
    void SendAudioCommand(const char* command);
    std::atomic<int> m_streaming{0};
    std::atomic<int> m_audio_open{0};
    std::atomic<int> m_a2dp_link{-1};
    std::atomic<int> m_audio_link{-1};
};

extern CBTSerialPort bt_serial_port;
extern CBTCompAccess bt_comp_access;
extern CBTSwitch bt_switch1;
extern CBTSwitch bt_switch2;
extern CBTAudioOutput bt_audio_output;
extern CBTHeadSet bt_headset;
extern CBTDevice* bt_phone_comm;

// The device object for a type, null when it is connected or the type has none.
CBTDevice* FindFreeBTDevice(int type);
// The CALL command of a device type ("%s" for the address), null when it cannot be called.
const char* BTCallCommand(int type);
// Places dev on a module and connects it: index is a paired record through the list filter, or with bNew a
// record of the found list itself (paired first). 1 when connected.
int ConnectBTDevice(CBTDevice* dev, int index, int bNew);
int PairBTDevice(CBTDevice* dev, int index, int moduleMask);
int InquireBTDevices(int typeFilter, ProgressPopup* popup, int moduleMask);
void UnpairBTDevice(int record, int moduleMask);
void UnpairBTAddress(const char* address, int moduleMask);
void PauseAutoConnect();
void ResumeAutoConnect();

// Bluetooth devices, their connections and their placement on the two modules.
#include "links/BTDevice.h"

#include <strings.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "access/scan.h"
#include "base/GlobalSettings.h"
#include "base/Settings.h"
#include "base/io.h"
#include "base/upcalls.h"
#include "links/BTPanels.h"
#include "links/phone.h"
#include "links/private/btwait.h"
#include "platform/app.h"
#include "platform/sync.h"
#include "runtime/io_screen.h"

// One object serves each kind of device and is used again for whichever real device of that kind
// connects. Switches have two objects, so two can be connected at once. FindFreeBTDevice picks
// among them, and ConnectBTDevice then ties the picked one to a module.
CBTSerialPort bt_serial_port;
CBTCompAccess bt_comp_access;
CBTSwitch bt_switch1;
CBTSwitch bt_switch2;
CBTAudioOutput bt_audio_output;
CBTHeadSet bt_headset;
// Null at start. While it is null, FindFreeBTDevice has no device to offer for a phone.
CBTDevice* bt_phone_comm = nullptr;

namespace {

constexpr uint32_t PAIRED_SETTLE_MS = 4000;
// Switch bit i of a Bluetooth switch is switch line i of the scanner.
constexpr int FIRST_SWITCH_MASK = 0x10;
constexpr int SWITCH_BITS = 3;

// A character that is no hex digit counts as 0, so a malformed packet still decodes to a number;
// callers that care must test the characters themselves.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// The link lamp, the panels that show the connections and the phone's status.
void RedrawLinkState() {
    DrawLinkLamp();
    DrawBluetoothStatusPanel();
    DrawSpeakerStatusPanel();
    if (crnt_phone) crnt_phone->PollStatus(1);
}

}  // namespace

CBTDevice::CBTDevice(int type) : m_type(type) {}

CBTDevice::~CBTDevice() = default;

// After this the object has no module: Send and SetBeepRouting do nothing and bIsConnected gives
// 0. Bytes not yet taken from the ring are lost. Address and name stay.
int CBTDevice::Detach(int) {
    m_link = BT_NO_LINK;
    m_connecting = 0;
    m_connected = 0;
    m_ring.Clear();
    m_module = nullptr;
    return 0;
}

void CBTDevice::SetPending(int) {
    m_connected = 1;
}

// A plain device counts as connected as soon as its link is known, so WaitConnected ends at once
// for it. CBTAudioOutput overrides this and SetPending to tell the two stages apart.
void CBTDevice::OnConnected(int link) {
    m_link = link;
    m_connecting = 1;
    m_connected = 1;
}

// When the ring is full the rest of the block is dropped; the bytes already stored keep their
// order.
void CBTDevice::OnReceive(const char* data, int length) {
    for (int i = 0; i < length; ++i)
        if (!m_ring.Put(uint8_t(data[i]))) break;
}

void CBTDevice::Send(const char* data, int length, int bCommand) {
    // The pointer is read once into a local, since Detach can set m_module to null between a test
    // and its use. The other methods that use the module do the same.
    CBTModule* module = m_module.load();
    if (!module) return;
    // A command goes to the module itself and so carries BT_NO_LINK; data goes to the link of this
    // device.
    module->QueueCommand(data, length, bCommand ? BT_NO_LINK : LinkId(), 1);
}

void CBTDevice::Disconnect() {
    CBTModule* module = m_module.load();
    if (!m_connected || !module) return;
    module->CloseLink(m_link);
    // CloseLink only starts the closing. The wait ends when m_connected is cleared elsewhere, as
    // Detach and Drop do; after a timeout the flags are cleared here anyway, so the device does
    // not stay marked as connected.
    WaitBTSteps(DISCONNECT_WAIT_MS, [&] { return m_connected == 0; });
    m_connected = 0;
    m_connecting = 0;
    RedrawLinkState();
}

void CBTDevice::Drop() {
    if (m_connected) RedrawLinkState();
    m_connected = 0;
    m_connecting = 0;
    Detach(0);
}

// m_connected alone is not enough: the module must also be present, open and ready. A device whose
// module was closed counts as not connected even while its flag is still set.
int CBTDevice::bIsConnected() {
    CBTModule* module = m_module.load();
    return module && module->bIsOpen() && module->bIsReady() && m_connected ? 1 : 0;
}

int CBTDevice::WaitConnected() {
    // The wait also ends when m_connecting is cleared without a connection, so 1 means that it
    // ended in time, not that the device is connected. For the audio output, OnConnected sets only
    // m_connecting, and SetPending later ends the wait.
    const bool in_time = WaitBTSteps(CONNECTED_WAIT_MS, [&] { return !m_connecting || m_connected; });
    m_connecting = 0;
    return in_time ? 1 : 0;
}

void CBTDevice::SetAddress(const char* address) {
    std::lock_guard<std::mutex> lock(m_text_mutex);
    // Null becomes an empty text and a longer one is cut to BT_ADDRESS_LEN. The getters return
    // copies made under the same mutex, so a reader never sees a text half changed.
    m_address = std::string(address ? address : "").substr(0, BT_ADDRESS_LEN);
}

void CBTDevice::SetName(const char* name) {
    std::lock_guard<std::mutex> lock(m_text_mutex);
    m_name = std::string(name ? name : "").substr(0, BT_NAME_LEN);
}

std::string CBTDevice::Address() const {
    std::lock_guard<std::mutex> lock(m_text_mutex);
    return m_address;
}

std::string CBTDevice::DeviceName() const {
    std::lock_guard<std::mutex> lock(m_text_mutex);
    return m_name;
}

std::string CBTDevice::TakeReceived() {
    std::string bytes;
    for (int count = m_ring.Count(), i = 0; i < count; ++i)
        bytes += char(m_ring.Peek(i));
    // The count was read once at the start, and exactly as many bytes are dropped as were copied.
    // Bytes that arrive during the loop stay in the ring for the next call.
    m_ring.Drop(int(bytes.size()));
    return bytes;
}

// ----- switch -----

bool ParseBTSwitchPacket(const char* data, int length, BTSwitchPacket* packet) {
    // At least nine bytes are needed: the 0xFF mark and the eight characters after it, which
    // CBTSwitch::OnReceive copies without a further length test.
    if (length <= 8 || uint8_t(data[0]) != 0xFF) return false;
    // The lowest three bits of the digit are the switches: 'B' is 11, and 11 & 7 = 3, so switches
    // 0 and 1 are on.
    packet->switch_bits = HexDigit(data[2]) & 7;
    const int raw = HexDigit(data[5]) * 16 + HexDigit(data[6]);
    // Maps 194..235 to 0..100 percent and clamps what lies outside. "D7" is 13 * 16 + 7 = 215,
    // which gives 21 * 100 / 41 = 51.
    packet->battery = std::clamp((raw - 194) * 100 / 41, 0, 100);
    return true;
}

void CBTSwitch::OnReceive(const char* data, int length) {
    BTSwitchPacket packet{};
    if (!ParseBTSwitchPacket(data, length, &packet)) return;
    // The exchange yields the former bits while storing the new ones, so the loop below can post
    // only the switches that changed. With 1 before and 3 now, only bit 1 differs, and mask 0x10
    // << 1 = 0x20 is posted as pressed.
    const int before = m_switch_bits.exchange(packet.switch_bits);
    // The panel is drawn on the main thread, which owns the screen and the menu state.
    if (m_battery.exchange(packet.battery) != packet.battery)
        plat::QueueToMainThread(DrawBluetoothStatusPanel);
    const std::string text(data + 1, 8);
    {
        std::lock_guard<std::mutex> lock(m_packet_mutex);
        m_packet = text;
    }
    // The global value changes only when all eight characters are hex digits; otherwise it keeps
    // the last good packet. "0000001F" gives 31.
    if (text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos)
        bt_switch_data = std::strtoll(text.c_str(), nullptr, 16);
    // The scanner takes the changed switches as switch events.
    for (int bit = 0; bit < SWITCH_BITS; ++bit)
        if ((before ^ packet.switch_bits) & (1 << bit))
            PostSwitchEvent(FIRST_SWITCH_MASK << bit, (packet.switch_bits >> bit) & 1);
}

std::string CBTSwitch::PacketText() const {
    std::lock_guard<std::mutex> lock(m_packet_mutex);
    return m_packet;
}

// ----- speaker -----

namespace {

// The pause after an "A2DP STREAMING" command, for the module to switch its audio.
constexpr uint32_t STREAMING_SETTLE_MS = 200;

// The device's audio output follows a Bluetooth audio device only on the built-in module, and only when
// the module's audio option (bt_ring_option) does not carry the audio itself.
bool bRoutesAudioOutput(const CBTModule* module) {
    return module == &bt_module1 && !bt_ring_option;
}

// The audio registers for the headset's path: the route and tone to the module, the level and the mix.
void ProgramAudioRegisters(int bOn, int bMic) {
    const uint8_t mix_last = bt_ring_option ? 201 : 195;
    if (!bOn) {
        if (!bt_ring_option) CRegisterBus().WriteRegs(AUDIO_OUTPUT_REGISTER, {127, 159, 160, 213});
        CRegisterBus().WriteRegs(SPEAKER_CODEC_REGISTER, {160, 213});
        CRegisterBus().WriteRegs(EAR_CODEC_REGISTER, {160, 213});
        return;
    }
    if (bt_ring_option) {
        // Scan beep volume, taken modulo 3, goes into bits 2 and 3, the microphone into bit 0, on
        // top of 0xA0. Volume 2 with the microphone on gives 8 | 1 | 0xA0 = 0xA9.
        const int level = ((int(status.ScanBeepVolume) % 3) * 4) | (bMic ? 1 : 0) | 0xA0;
        CRegisterBus().WriteRegs(EAR_CODEC_REGISTER, {uint8_t(level), 198});
    } else {
        const uint8_t tone = uint8_t(int(global_settings.BTSpeakerTone));
        CRegisterBus().WriteRegs(AUDIO_OUTPUT_REGISTER,
                                 {40, 72, uint8_t(tone | 0x60), uint8_t(tone | 0x80), 160, 194});
        if (bMic)
            CRegisterBus().WriteRegs(EAR_CODEC_REGISTER, {161, 198});
        else
            CRegisterBus().WriteRegs(EAR_CODEC_REGISTER, {160, 213});
    }
    CRegisterBus().WriteRegs(SPEAKER_CODEC_REGISTER, {164, mix_last});
}

}  // namespace

void CBTDevice::SetBeepRouting(int bOn) {
    if (CBTModule* module = m_module.load()) module->SetBeepOutput(bOn);
}

int CBTAudioOutput::OnConnectStateChanged() {
    if (bRoutesAudioOutput(m_module.load()))
        CRegisterBus().WriteReg(AUDIO_OUTPUT_REGISTER, AUDIO_OUTPUT_TO_BLUETOOTH);
    return 1;
}

// This is the second stage of connecting an audio output: OnConnected only noted the link, and
// from here on the device counts as connected.
void CBTAudioOutput::SetPending(int) {
    m_connected = 1;
    m_connecting = 0;
}

void CBTAudioOutput::OnConnected(int link) {
    m_link = link;
    m_connecting = 1;
}

void CBTAudioOutput::Disconnect() {
    CBTDevice::Disconnect();
    m_streaming = 0;
    if (bRoutesAudioOutput(m_module.load()))
        CRegisterBus().WriteReg(AUDIO_OUTPUT_REGISTER, AUDIO_OUTPUT_TO_DEVICE);
}

// Returns 0 only for a text without a blank, which is not handled here. Any other text is
// consumed, even when it changes nothing.
int CBTAudioOutput::OnEventText(char* text) {
    char* rest = std::strchr(text, ' ');
    if (!rest) return 0;
    ++rest;
    if (strncasecmp(text, "A2DP", 4) == 0) {
        if (strncasecmp(rest, "STREAMING START", 15) == 0) {
            m_streaming = 1;
            SetBeepRouting(global_settings.BTSpkBeep);
        }
        if (strncasecmp(rest, "STREAMING STOP", 14) == 0) m_streaming = 0;
        return 1;
    }
    // A key text with PRESS in it is consumed before the UP and DN tests, so it does not move the
    // volume.
    if (std::strstr(rest, "PRESS")) return 1;
    int step = 0;
    if (strncasecmp(rest, "UP", 2) == 0) step = 1;
    if (strncasecmp(rest, "DN", 2) == 0) step = -1;
    // The settings belong to the main thread: the step is handed to it, in the order the keys came.
    if (step)
        plat::QueueToMainThread(
            [step] { global_settings.Mp3Volume.SetClamped(global_settings.Mp3Volume + step); });
    return 1;
}

// ----- headset -----

int CBTHeadSet::OnConnectStateChanged() {
    CBTModule* module = m_module.load();
    if (module && m_connected) {
        const int link = module->OpenA2dpLink(Address().c_str());
        m_a2dp_link = link;
        if (link >= 0) plat::SleepMs(LINK_SETTLE_MS);
    } else if (!bt_ring_option) {
        CRegisterBus().WriteReg(AUDIO_OUTPUT_REGISTER, AUDIO_OUTPUT_TO_BLUETOOTH);
    }
    return 1;
}

void CBTHeadSet::Disconnect() {
    CBTModule* module = m_module.load();
    // The audio and A2DP links are closed before the base class closes the main link, with a pause
    // after each for the module to settle. Setting both ids to -1 afterwards keeps SetAudioPath
    // below from closing them a second time.
    if (module && m_audio_link >= 0) {
        module->CloseLink(m_audio_link);
        plat::SleepMs(LINK_SETTLE_MS);
    }
    if (module && m_a2dp_link >= 0) {
        module->CloseLink(m_a2dp_link);
        plat::SleepMs(LINK_SETTLE_MS);
    }
    m_audio_link = -1;
    m_a2dp_link = -1;
    CBTDevice::Disconnect();
    SetAudioPath(0, 0, 0);
}

int CBTHeadSet::OnEventText(char* text) {
    m_audio_link = std::atoi(text);
    m_audio_open = 1;
    return 1;
}

void CBTHeadSet::SendAudioCommand(const char* command) {
    Send(command, 0, 1);
}

// Chooses one of three states: off, A2DP streaming, or the SCO audio link. A2DP needs an open A2DP
// link; when bA2dp is set without one, the SCO branch is taken. m_streaming is changed by
// exchange, so START and STOP are sent only when the state really changes. The registers are
// programmed last, after the module was told to switch.
void CBTHeadSet::SetAudioPath(int bOn, int bA2dp, int bMic) {
    CBTModule* module = m_module.load();
    if (!bOn) {
        if (module && m_audio_link >= 0) module->CloseLink(m_audio_link);
        m_audio_open = 0;
        if (m_streaming.exchange(0)) SendAudioCommand("A2DP STREAMING STOP");
    } else if (bA2dp && m_a2dp_link >= 0) {
        if (module && m_audio_link >= 0) module->CloseLink(m_audio_link);
        if (!m_streaming.exchange(1)) {
            SendAudioCommand("A2DP STREAMING START");
            plat::SleepMs(STREAMING_SETTLE_MS);
        }
    } else {
        if (m_streaming.exchange(0)) {
            SendAudioCommand("A2DP STREAMING STOP");
            plat::SleepMs(STREAMING_SETTLE_MS);
        }
        if (!m_audio_open) SendAudioCommand("SCO OPEN");
    }
    ProgramAudioRegisters(bOn, bMic);
}

// ----- placement -----

const char* BTCallCommand(int type) {
    // The match is on the exact type, so a combination of type bits gives null, unlike in
    // FindFreeBTDevice, which tests single bits. The result is a format with one %s to fill in.
    switch (type) {
        case BT_SERIAL:
        case BT_COMP_ACCESS:
        case BT_SWITCH:
            return "CALL %s 1101 RFCOMM";
        case BT_PHONE:
            return "CALL %s 111F HFP";
        case BT_SPEAKER:
            return "CALL %s 19 A2DP";
        case BT_REMOTE:
            return "CALL %s 17 A2DP";
        case BT_HEADSET:
            return "CALL %s 111E HFP-AG";
        default:
            return nullptr;
    }
}

// The first matching bit wins, so a mask of BT_SERIAL and BT_SWITCH gives the serial port. The
// result is null when no listed bit is set or the object is already connected; for switches that
// means both are in use.
CBTDevice* FindFreeBTDevice(int type) {
    CBTDevice* dev = nullptr;
    if (type & BT_PHONE)
        dev = bt_phone_comm;
    else if (type & BT_SPEAKER)
        dev = &bt_audio_output;
    else if (type & BT_SERIAL)
        dev = &bt_serial_port;
    else if (type & BT_COMP_ACCESS)
        dev = &bt_comp_access;
    else if (type & BT_SWITCH)
        dev = bt_switch1.bIsConnected() ? static_cast<CBTDevice*>(&bt_switch2) : &bt_switch1;
    else if (type & BT_HEADSET)
        dev = &bt_headset;
    return dev && !dev->bIsConnected() ? dev : nullptr;
}

void PauseAutoConnect() {
    bt_module1.PauseAutoConnect();
    bt_module2.PauseAutoConnect();
}

void ResumeAutoConnect() {
    bt_module1.ResumeAutoConnect();
    bt_module2.ResumeAutoConnect();
}

namespace {

// For a known device of these types, PlaceAndConnect chooses the module by where it is paired.
constexpr int FIRST_GROUP = BT_SERIAL | BT_SPEAKER | BT_REMOTE | BT_HID;

// Connects through one module; with bNew pairs first. The record gives address and name.
int ConnectThrough(CBTModule& module, CBTDevice* dev, const BTDeviceRecord& record, int bNew) {
    if (bNew) {
        if (module.Pair(record.address, &record, dev->Type()) < 0) return 0;
        plat::SleepMs(PAIRED_SETTLE_MS);
    }
    // Connect is given only the device, so the address must be set before it. The name is set only
    // after success, and an empty one in the record leaves the device's present name.
    dev->SetAddress(record.address);
    if (!module.Connect(dev)) return 0;
    if (record.name[0]) dev->SetName(record.name);
    return 1;
}

// Moves the device connected on from to the other module.
void MoveConnectedDevice(CBTModule& from, CBTModule& to) {
    CBTDevice* moved = from.CurrentDevice();
    if (!moved) return;
    BTDeviceRecord record{};
    std::snprintf(record.address, sizeof record.address, "%s", moved->Address().c_str());
    std::snprintf(record.name, sizeof record.name, "%s", moved->DeviceName().c_str());
    moved->Disconnect();
    plat::SleepMs(100);
    // bNew is 1 because the device may be paired only with the module it leaves; it is paired with
    // the target before connecting.
    ConnectThrough(to, moved, record, 1);
}

// Picks a preferred module and perhaps an alternative. Phones and headsets go on module 1 only;
// other devices prefer module 2, except known ones of FIRST_GROUP, which go where they are paired.
// If the preferred module is busy, its device is moved away when that is possible; otherwise the
// alternative is used, or the result is 0. With computer access on module 1 and module 2 free, a
// phone moves it to module 2 and takes module 1.
int PlaceAndConnect(CBTDevice* dev, const BTDeviceRecord& record, int bNew) {
    const bool one_open = bt_module1.bIsOpen() != 0;
    const bool two_open = bt_module2.bIsOpen() != 0;
    if (!one_open) return 0;
    if (!two_open)
        return bt_module1.bHasConnectedDevice() ? 0 : ConnectThrough(bt_module1, dev, record, bNew);
    if (bt_module1.bHasConnectedDevice() && bt_module2.bHasConnectedDevice()) return 0;
    const int type = dev->Type();
    const int paired = PairedModuleBits(record.address);
    CBTModule* primary = &bt_module2;
    CBTModule* alternative = &bt_module1;
    bool alternative_allowed = true;
    if ((type & FIRST_GROUP) && !bNew) {
        primary = (paired & BT_MODULE1) ? &bt_module1 : &bt_module2;
        alternative = primary == &bt_module1 ? &bt_module2 : &bt_module1;
        // A known device can fall back to the other module only if it is paired with both, as it
        // is not paired again here.
        alternative_allowed = (paired & (BT_MODULE1 | BT_MODULE2)) == (BT_MODULE1 | BT_MODULE2);
    } else if (type & (BT_PHONE | BT_HEADSET)) {
        primary = &bt_module1;
        alternative_allowed = false;
    }
    const int busy_type = primary->ConnectedType();
    if (busy_type == 0) return ConnectThrough(*primary, dev, record, bNew);
    const bool busy_paired_both = (PairedModuleBits(primary->ConnectedAddress().c_str()) &
                                   (BT_MODULE1 | BT_MODULE2)) == (BT_MODULE1 | BT_MODULE2);
    // Computer access and switches can always give way; a FIRST_GROUP device only when paired with
    // both modules, and remaining types only for a new device. Phones and headsets never move, as
    // the test below ensures.
    const bool movable = (busy_type & (BT_COMP_ACCESS | BT_SWITCH)) ||
                         ((busy_type & FIRST_GROUP) && busy_paired_both) ||
                         (!(busy_type & (FIRST_GROUP | BT_PHONE | BT_HEADSET)) && bNew);
    if ((busy_type & (BT_PHONE | BT_HEADSET)) || !movable)
        return alternative_allowed && !alternative->bHasConnectedDevice()
                   ? ConnectThrough(*alternative, dev, record, bNew)
                   : 0;
    MoveConnectedDevice(*primary, *alternative);
    return ConnectThrough(*primary, dev, record, bNew);
}

}  // namespace

int ConnectBTDevice(CBTDevice* dev, int index, int bNew) {
    if (!dev) return 0;
    PauseAutoConnect();
    // The record starts zeroed, and an index out of range leaves it so. The empty address then
    // skips the connection and gives 0, while auto-connect is still resumed at the single exit.
    BTDeviceRecord record{};
    int result = 0;
    if (bNew) {
        // A new device's index is one of the found list itself (PairBTDevice has mapped it).
        if (index >= 0 && index < int(bt_found.records.size())) record = bt_found.records[size_t(index)];
    } else {
        const int paired = FilterIndex(index);
        if (paired >= 0 && paired < BT_MAX_RECORDS) record = bt_devices[paired];
    }
    if (record.address[0]) result = PlaceAndConnect(dev, record, bNew);
    ResumeAutoConnect();
    return result;
}

int PairBTDevice(CBTDevice* dev, int index, int moduleMask) {
    if (!dev) return 0;
    PauseAutoConnect();
    // The index must be mapped while the filter still stands; once it is dropped, the same number
    // could mean another device.
    const int found = FilterIndex(index);
    std::vector<int> saved = SaveBTFilter();
    DropBTFilter();
    int result = 0;
    if (found >= 0 && found < int(bt_found.records.size())) {
        const char* address = bt_found.records[size_t(found)].address;
        // An old pairing on the chosen modules is removed first, so that the device is paired
        // afresh.
        if (PairedModuleBits(address) & moduleMask) UnpairBTAddress(address, moduleMask);
        // The found list is now addressed without the filter.
        result = ConnectBTDevice(dev, found, 1);
    }
    RestoreBTFilter(std::move(saved));
    ResumeAutoConnect();
    WriteBTDeviceFile();
    return result;
}

// Searches with the first module that is open, idle and in the mask, module 1 before module 2. The
// result is -1 when there is none or the inquiry fails, which differs from a search that ran and
// found nothing of the wanted type.
int InquireBTDevices(int typeFilter, ProgressPopup* popup, int moduleMask) {
    PauseAutoConnect();
    CBTModule* module = nullptr;
    if (bt_module1.bIsOpen() && !bt_module1.bHasConnectedDevice() && (moduleMask & BT_MODULE1))
        module = &bt_module1;
    else if (bt_module2.bIsOpen() && !bt_module2.bHasConnectedDevice() && (moduleMask & BT_MODULE2))
        module = &bt_module2;
    int count = -1;
    if (module && module->Inquiry(&bt_found, popup) >= 0) count = FilterFoundBTDevices(typeFilter);
    ResumeAutoConnect();
    WriteBTDeviceFile();
    return count;
}

void UnpairBTDevice(int record, int moduleMask) {
    if (record < 0 || record >= BT_MAX_RECORDS) return;
    BTDeviceRecord& entry = bt_devices[record];
    if (!entry.address[0] || !(entry.modules & moduleMask)) return;
    // A module's bit is cleared only if that module is open and could be told. With both bits set
    // and only module 1 open, the record keeps the bit of module 2.
    if ((entry.modules & BT_MODULE1) && (moduleMask & BT_MODULE1) && bt_module1.bIsOpen()) {
        bt_module1.Unpair(entry.address);
        entry.modules &= uint8_t(~BT_MODULE1);
    }
    if ((entry.modules & BT_MODULE2) && (moduleMask & BT_MODULE2) && bt_module2.bIsOpen()) {
        bt_module2.Unpair(entry.address);
        entry.modules &= uint8_t(~BT_MODULE2);
    }
    // This comes last because compacting can move records, after which entry may refer to another
    // device.
    CompactBTDevices();
    WriteBTDeviceFile();
}

void UnpairBTAddress(const char* address, int moduleMask) {
    for (int i = 0; i < BT_MAX_LISTED; ++i)
        if (bt_devices[i].address[0] && strncasecmp(bt_devices[i].address, address, BT_ADDRESS_LEN) == 0) {
            // The loop must end here: the call may have compacted the table, so i need no longer
            // mean the same record.
            UnpairBTDevice(i, moduleMask);
            return;
        }
}

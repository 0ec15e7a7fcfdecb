// The device texts of the phone screens.
#pragma once

#include "platform/gdi.h"

constexpr int TXT_PLEASE_WAIT = 235;
constexpr int TXT_BLUETOOTH_STATUS = 533;
constexpr int TXT_NOT_CONNECTED = 541;
constexpr int TXT_ARROW_UP = 678;
constexpr int TXT_ARROW_DOWN = 679;
constexpr int TXT_OFF = 700;
constexpr int TXT_ON = 701;
constexpr int TXT_MORE_ITEMS = 786;
constexpr int TXT_PREVIOUS_ITEMS = 854;
constexpr int TXT_REPLY = 1567;
constexpr int TXT_CURRENT_BAND = 1568;
constexpr int TXT_DELETE = 1569;
constexpr int TXT_SELECT_MESSAGE = 1571;
constexpr int TXT_SEND = 1572;
constexpr int TXT_END = 1573;
constexpr int TXT_TEXT_MESSAGES = 1574;
constexpr int TXT_CLEAR = 1575;
constexpr int TXT_PHONE_DIAL_PAD = 1576;
constexpr int TXT_ENTER_NUMBER = 1578;
constexpr int TXT_ENTER_MESSAGE = 1579;
constexpr int TXT_MESSAGE_SENT = 1580;
constexpr int TXT_MESSAGE_FAILED = 1581;
constexpr int TXT_BAND = 1582;
constexpr int TXT_SET_BAND = 1583;
constexpr int TXT_PHONE_CONFIGURATION = 1584;
constexpr int TXT_SENDING_MESSAGE = 1585;
constexpr int TXT_DETECT_AIRCARD = 1586;
constexpr int TXT_INPUT_VOLUME = 1587;
constexpr int TXT_OUTPUT_VOLUME = 1588;
constexpr int TXT_GO_TO_CORE = 1589;
constexpr int TXT_SEND_TEXT_MESSAGE = 1590;
constexpr int TXT_HEADPHONE_LEVEL = 1591;
constexpr int TXT_MIC_LEVEL = 1592;
constexpr int TXT_MICROPHONE = 1593;
constexpr int TXT_AIRCARD = 1595;
constexpr int TXT_HEADSET_VOLUME = 1596;
constexpr int TXT_PHONE_TEST = 1597;
constexpr int TXT_DEC_OUT_TEST = 1598;
constexpr int TXT_MIC_OUT_TEST = 1599;
constexpr int TXT_PHONE_TO_HEADPHONE_TEST = 1600;
constexpr int TXT_PHONE_TO_SPEAKERS_TEST = 1601;
constexpr int TXT_NO_BAND = 1602;
constexpr int TXT_AUTO_BAND = 1603;
constexpr int TXT_STANDARD_TONE = 1604;
constexpr int TXT_IMPORTED_TONE = 1605;
constexpr int TXT_RINGER = 1606;
constexpr int TXT_IMPORT_RING_TONE = 1607;
constexpr int TXT_IMPORTED_RING_TONE = 1608;
constexpr int TXT_AVAILABLE = 1609;
constexpr int TXT_NOT_AVAILABLE = 1610;
constexpr int TXT_RINGER_VOLUME = 1611;
constexpr int TXT_MESSAGE_BY = 1612;
constexpr int TXT_RINGER_MENU = 1613;
constexpr int TXT_RINGER_TEST = 1614;
constexpr int TXT_CLEAR_RING_TONE = 1615;
constexpr int TXT_NOTIFY_MESSAGE = 1616;
constexpr int TXT_NOTIFY_TEST = 1617;
constexpr int TXT_IMPORT_NOTIFY_TONE = 1618;
constexpr int TXT_CLEAR_NOTIFY_TONE = 1619;
constexpr int TXT_IMPORTED_NOTIFY_TONE = 1620;
constexpr int TXT_SPEAK_MESSAGE = 1621;
constexpr int TXT_CLEAR_ALL = 1622;
constexpr int TXT_PAIRED_DEVICES = 1639;
constexpr int TXT_DEVICE_FAILED = 1648;
constexpr int TXT_PAIR_TO_PHONE = 1652;
constexpr int TXT_DISCONNECT = 1651;
constexpr int TXT_CONNECTED = 539;
constexpr int TXT_BT_BEEP_OUTPUT = 1655;

// Key faces of the phone menus.
constexpr int PHONE_BUTTON = 9;
constexpr int PHONE_WIDE = 11;

const plat::COLORREF PHONE_LIGHT_GREY = plat::MakeRgb(221, 221, 221);

// A label line in font 3 and a value line in font 4 below it, both on light grey, left at x, top at y,
// width_px wide: the information boxes of the phone menus.
void DrawPhoneInfoBox(int x, int y, int width_px, const char* label, const char* value);

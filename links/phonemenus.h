// The device's phone screens and the phone function codes: the dial pad with call, message and audio
// controls, the text-message list and message view, composing a message, the Ringer Menu and the Phone Test
// menu. They work only through the CPhone operations on crnt_phone, and do nothing without a phone.
//
//     ShowPhoneMenu();                  // PHONE-DIAL-PAD
//     ComposeTextMessage(nullptr);      // PHONE-SEND-TEXT-MESSAGE: asks the number, then the text
//     SetDialText("5551234");           // from the caller-number event: shown while the dial pad is open
//
// Main thread only, except SetDialText and DialText, which the Bluetooth event thread also calls.
#pragma once

#include <string>

// 1 while the dial pad runs; set by "Go to Core".
extern int phone_menu_open;
extern int phone_menu_changed;

void ShowPhoneMenu();
// The rows of the dial pad, in table order (a menu key is the index of its row): the dial keys column by
// column, then the controls.
enum EDialPadItem {
    DIAL_PAD_1,
    DIAL_PAD_4,
    DIAL_PAD_7,
    DIAL_PAD_2,
    DIAL_PAD_5,
    DIAL_PAD_8,
    DIAL_PAD_3,
    DIAL_PAD_6,
    DIAL_PAD_9,
    DIAL_PAD_0,
    DIAL_PAD_STAR,
    DIAL_PAD_HASH,
    DIAL_PAD_COMMA,
    DIAL_PAD_GO_TO_CORE,
    DIAL_PAD_SEND,
    DIAL_PAD_SEND_TEXT_MESSAGE,
    DIAL_PAD_END,
    DIAL_PAD_TEXT_MESSAGES,
    DIAL_PAD_CLEAR,
    DIAL_PAD_CLEAR_ALL,
    DIAL_PAD_MIC_LEVEL,
    DIAL_PAD_HEADPHONE_LEVEL,
    DIAL_PAD_MICROPHONE,
    DIAL_PAD_PHONE_CONFIGURATION,
    DIAL_PAD_CANCEL,
    DIAL_PAD_OK,
    DIAL_PAD_ITEMS
};
// Replaces the dial string (at most PHONE_DIAL_MAX characters) by text when it is not longer than that;
// while the dial pad is open the prompt line shows it.
void SetDialText(const char* text);
// A copy of the dial string.
std::string DialText();
// Asks the number (unless given) and the text, sends the message and says whether it went; 1 when sent.
int ComposeTextMessage(const char* number);
// The "Text Messages" list of the phone's messages (12 to a page) and their view; 0 without messaging.
int ShowTextMessages();
// The rows of the message list: its command keys, then one slot per message of the page.
enum EMessageListItem {
    MESSAGE_LIST_MORE_ITEMS,
    MESSAGE_LIST_PREVIOUS_ITEMS,
    MESSAGE_LIST_CANCEL,
    MESSAGE_LIST_FIRST_SLOT
};
// The rows of the message view.
enum EMessageViewItem {
    MESSAGE_VIEW_CANCEL,
    MESSAGE_VIEW_REPLY,
    MESSAGE_VIEW_DELETE,
    MESSAGE_VIEW_SPEAK,
    MESSAGE_VIEW_ITEMS
};
void ShowRingerMenu();
// The rows of the Ringer Menu.
enum ERingerMenuItem {
    RINGER_MENU_RINGER,
    RINGER_MENU_RINGER_TEST,
    RINGER_MENU_IMPORT_RING_TONE,
    RINGER_MENU_CLEAR_RING_TONE,
    RINGER_MENU_NOTIFY_MESSAGE,
    RINGER_MENU_NOTIFY_TEST,
    RINGER_MENU_IMPORT_NOTIFY_TONE,
    RINGER_MENU_CLEAR_NOTIFY_TONE,
    RINGER_MENU_VOLUME,
    RINGER_MENU_CANCEL,
    RINGER_MENU_OK,
    RINGER_MENU_ITEMS
};
// The Bluetooth set-up menu when a module is set up, else the "Phone Test" menu.
void ShowPhoneTestMenu();
// The rows of the Phone Test menu.
enum EPhoneTestItem {
    PHONE_TEST_DEC_OUT,
    PHONE_TEST_MIC_OUT,
    PHONE_TEST_PHONE_TO_HEADPHONE,
    PHONE_TEST_PHONE_TO_SPEAKERS,
    PHONE_TEST_SHUT_UP,
    PHONE_TEST_CANCEL,
    PHONE_TEST_OK,
    PHONE_TEST_ITEMS
};

// Registers the handlers of the phone function codes (121, 142, 143, 145, 146).
void RegisterPhoneFunctions();

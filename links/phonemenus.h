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
// Replaces the dial string (at most PHONE_DIAL_MAX characters) by text when it is not longer than that;
// while the dial pad is open the prompt line shows it.
void SetDialText(const char* text);
// A copy of the dial string.
std::string DialText();
// Asks the number (unless given) and the text, sends the message and says whether it went; 1 when sent.
int ComposeTextMessage(const char* number);
// The "Text Messages" list of the phone's messages (12 to a page) and their view; 0 without messaging.
int ShowTextMessages();
void ShowRingerMenu();
// The Bluetooth set-up menu when a module is set up, else the "Phone Test" menu.
void ShowPhoneTestMenu();

// Registers the handlers of the phone function codes (121, 142, 143, 145, 146).
void RegisterPhoneFunctions();

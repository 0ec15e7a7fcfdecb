// Text messages as SMS PDUs in hex: the SMS-SUBMIT a sent message becomes, and the SMS-DELIVER lines a
// message listing returns, decoded into a message record.
//
//     std::string pdu;
//     if (BuildSubmitPdu("+46708251358", "hellohello", &pdu))   // "0011000B916407281553F80000FF0A..."
//         SendPdu(pdu, int(pdu.size()) / 2 - 1);                   // octets after the service-centre one
//     PhoneMessageRecord record{};
//     DecodeListedPdu("+CMGL: 07917283...", 28, &record);          // sender, time stamp and text
//
// Pure functions, callable from any thread.
#pragma once

#include <cstdint>
#include <string>

// One stored message of the phone.
struct PhoneMessageRecord {
    uint16_t index;   // in the phone's storage; PHONE_MSG_FREE marks a free record
    uint8_t status;   // PHONE_MSG_UNREAD, PHONE_MSG_LISTED, PHONE_MSG_CLEARED
    uint8_t length;   // PDU octets while listed; text length once decoded
    char time[15];    // service-centre time stamp: 14 digits
    char sender[24];  // sender number (or name)
    char text[256];   // at most 255 characters
};

constexpr uint16_t PHONE_MSG_FREE = 0xFFFF;
constexpr uint8_t PHONE_MSG_UNREAD = 0x01;
constexpr uint8_t PHONE_MSG_LISTED = 0x02;
constexpr uint8_t PHONE_MSG_CLEARED = 0x04;

// The most septets one message carries.
constexpr int SMS_MAX_SEPTETS = 160;
// The most digits of a destination address.
constexpr int SMS_MAX_DIGITS = 20;

// Builds the SMS-SUBMIT PDU (no service-centre address, relative validity at its maximum, 7-bit default
// alphabet) of text to number. The number is digits, '*' and '#', with an optional leading '+' (type 91,
// international; else 81). Refuses (false) an empty or over-long number, a number with other characters
// and a text of more than SMS_MAX_SEPTETS septets; a character the alphabet lacks travels as '?'.
bool BuildSubmitPdu(const char* number, const char* text, std::string* pdu);

enum class ListedPdu {
    REFUSED,  // no hex PDU, or its length disagrees with the listed length: the record is untouched
    NO_TEXT,  // sender and time stamp taken; the coding is not the 7-bit default alphabet, or the data ends
    TEXT,     // sender, time stamp and text taken
};

// Decodes the PDU line of a listed message (the hex starts two characters after the line's first ':';
// line-break escapes and blanks around it are skipped) whose listing gave listed_length octets after the
// service-centre address. Fills record->sender, time, text and length (the text length).
ListedPdu DecodeListedPdu(const char* line, int listed_length, PhoneMessageRecord* record);

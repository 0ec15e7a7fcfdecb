// The phone's 7-bit alphabet: conversion between the program's Latin-1 text and GSM default-alphabet
// codes, and the packing of codes into septets as text messages carry them.
//
// gsm_charset maps a code to its character: positions 0..127 the default alphabet, 128 + c the escape
// (extension) table reached by 0x1B c. GSM_NO_CHAR marks a code without a character here (the Greek
// capitals, the escape code itself and the unused escape positions).
//
//     uint8_t codes[GSM_TEXT_MAX + 2];
//     int n = EncodeGsmText(codes, "{hi}", 4);          // 1B 28 68 69 1B 29, n == 6
//     char text[256];
//     DecodeGsmText(text, sizeof text, codes, n);       // "{hi}"
//
// Pure functions, callable from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t GSM_NO_CHAR = 0xFF;
constexpr uint8_t GSM_ESCAPE = 0x1B;
// A character that neither table holds is encoded as this code.
constexpr uint8_t GSM_UNMAPPED = 0xA2;
// EncodeGsmText writes at most this many codes (one more when the last is an escape pair) and a zero.
constexpr int GSM_TEXT_MAX = 1022;
// DecodeGsmText writes at most this many characters and a zero.
constexpr int GSM_DECODED_MAX = 255;
constexpr int GSM_LOOKUP_NONE = 0xFFFF;

extern const uint8_t gsm_charset[256];

// c << 8 for a default-alphabet code c, 0x1B00 | c for an escape-table code, GSM_LOOKUP_NONE otherwise.
int LookupGsmCode(char ch);

// Encodes count characters of text into out (room for GSM_TEXT_MAX + 2 bytes); returns the codes written.
int EncodeGsmText(uint8_t* out, const char* text, unsigned count);

// Decodes count codes into out (size bytes, at most GSM_DECODED_MAX characters and a zero): escapes through
// the extension table, LF as CR LF, a held-back 0 as '@' before another code and as CR LF at the end or
// before another 0.
void DecodeGsmText(char* out, int size, const uint8_t* codes, unsigned count);

// Packs the low seven bits of count codes, least significant first, eight codes into seven octets.
// Returns the octets written to out (room for (count * 7 + 7) / 8).
int PackSeptets(uint8_t* out, const uint8_t* codes, int count);

// Unpacks count septets from octets (size bytes); returns the septets read, fewer when the octets end.
int UnpackSeptets(uint8_t* codes, int count, const uint8_t* octets, size_t size);

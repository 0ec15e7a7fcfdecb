/*
 * Converts between Latin-1 text and GSM codes through one table, and packs such codes into octets.
 * Encoding searches the table for a character and uses the position found, while decoding indexes
 * the same table, so a changed entry alters both directions. Codes from EncodeGsmText can go to
 * PackSeptets, and those from UnpackSeptets to DecodeGsmText. Nothing is kept between calls;
 * lengths travel as counts, because code 0 is a real character.
 */
#include "links/gsmtext.h"

namespace {

constexpr uint8_t X = GSM_NO_CHAR;

}  // namespace

// Default alphabet (0..127) and extension table (128 + code), as Latin-1 characters.
const uint8_t gsm_charset[256] = {
    // 0x00
    '@', 0xA3, '$', 0xA5, 0xE8, 0xE9, 0xF9, 0xEC, 0xF2, 0xE7, '\n', 0xD8, 0xF8, '\r', 0xC5, 0xE5,
    // 0x10: Greek capitals (none here), escape
    X, '_', X, X, X, X, X, X, X, X, X, X, 0xC6, 0xE6, 0xDF, 0xC9,
    // 0x20
    ' ', '!', '"', '#', 0xA4, '%', '&', '\'', '(', ')', '*', '+', ',', '-', '.', '/',
    // 0x30
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', ':', ';', '<', '=', '>', '?',
    // 0x40
    0xA1, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O',
    // 0x50
    'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', 0xC4, 0xD6, 0xD1, 0xDC, 0xA7,
    // 0x60
    0xBF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o',
    // 0x70
    'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', 0xE4, 0xF6, 0xF1, 0xFC, 0xE0,
    // Extension table 0x00..0x1F: form feed at 0x0A, '^' at 0x14
    X, X, X, X, X, X, X, X, X, X, 0x0C, X, X, X, X, X,  //
    X, X, X, X, '^', X, X, X, X, X, X, X, X, X, X, X,
    // 0x20..0x3F: '{' '}' at 0x28, 0x29, '\' at 0x2F, '[' '~' ']' at 0x3C..0x3E
    X, X, X, X, X, X, X, X, '{', '}', X, X, X, X, X, '\\',  //
    X, X, X, X, X, X, X, X, X, X, X, X, '[', '~', ']', X,
    // 0x40..0x5F: '|' at 0x40
    '|', X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,  //
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X,
    // 0x60..0x7F: the currency sign at 0x65
    X, X, X, X, X, 0xF0, X, X, X, X, X, X, X, X, X, X,  //
    X, X, X, X, X, X, X, X, X, X, X, X, X, X, X, X};

// The high byte tells the encoder which table matched: 'A' gives 0x4100, '{' gives 0x1B28. The
// default alphabet is searched first, so a character needs an escape only when it is missing
// there.
int LookupGsmCode(char ch) {
    const uint8_t c = uint8_t(ch);
    // GSM_NO_CHAR is also a Latin-1 character; it must not find the positions it marks as empty.
    if (c == GSM_NO_CHAR) return GSM_LOOKUP_NONE;
    for (int code = 0; code < 128; ++code)
        if (gsm_charset[code] == c) return code << 8;
    for (int code = 0; code < 128; ++code)
        if (gsm_charset[128 + code] == c) return (GSM_ESCAPE << 8) | code;
    return GSM_LOOKUP_NONE;
}

int EncodeGsmText(uint8_t* out, const char* text, unsigned count) {
    int n = 0;
    // The limit is tested before a whole character, so an escape pair begun at 1021 ends with n at
    // 1023 and the zero goes to out[1023].
    for (unsigned i = 0; i < count && n < GSM_TEXT_MAX; ++i) {
        const int code = LookupGsmCode(text[i]);
        // Must come before the other tests: the high byte of GSM_LOOKUP_NONE would otherwise be
        // written as code 0xFF.
        if (code == GSM_LOOKUP_NONE) {
            out[n++] = GSM_UNMAPPED;
        } else if ((code >> 8) == GSM_ESCAPE) {
            out[n++] = GSM_ESCAPE;
            out[n++] = uint8_t(code & 0x7F);
        } else {
            out[n++] = uint8_t(code >> 8);
        }
    }
    // The zero does not mark the length, since '@' is encoded as 0 too; callers need the returned
    // count.
    out[n] = 0;
    return n;
}

namespace {

// Appends characters while there is room; the zero goes where Finish puts it.
struct DecodedText {
    char* out;
    int limit;
    int length = 0;
    void Put(uint8_t ch) {
        if (length < limit) out[length++] = char(ch);
    }
    void LineBreak() {
        Put('\r');
        Put('\n');
    }
};

uint8_t BaseChar(uint8_t code) {
    const uint8_t ch = gsm_charset[code & 0x7F];
    return ch == GSM_NO_CHAR ? '?' : ch;
}

}  // namespace

void DecodeGsmText(char* out, int size, const uint8_t* codes, unsigned count) {
    if (size <= 0) return;
    // One byte is kept for the zero: a size of 100 allows 99 characters, a size of 1000 still only
    // 255.
    const int limit = size - 1 < GSM_DECODED_MAX ? size - 1 : GSM_DECODED_MAX;
    DecodedText text{out, limit};
    for (unsigned i = 0; i < count && text.length < limit; ++i) {
        const uint8_t code = codes[i] & 0x7F;
        if (code == GSM_ESCAPE) {
            if (i + 1 == count) {
                text.Put(' ');
                break;
            }
            const uint8_t next = codes[++i] & 0x7F;
            const uint8_t ch = gsm_charset[128 + next];
            if (ch != GSM_NO_CHAR) {
                text.Put(ch);
            } else {
                // An unknown escape shows as a space and the plain character: 1B 41 becomes " A".
                text.Put(' ');
                text.Put(BaseChar(next));
            }
        } else if (code == 0) {
            // 41 00 42 gives "A@B", but 41 00 00 42 gives a line break between A and B, the second
            // 0 being skipped with the first.
            if (i + 1 == count || (codes[i + 1] & 0x7F) == 0) {
                text.LineBreak();
                ++i;
            } else {
                text.Put('@');
            }
        } else if (code == '\n' && !(i > 0 && (codes[i - 1] & 0x7F) == '\r')) {
            text.LineBreak();
        } else {
            text.Put(BaseChar(code));
        }
    }
    out[text.length] = 0;
}

int PackSeptets(uint8_t* out, const uint8_t* codes, int count) {
    int n = 0;
    unsigned bits = 0;
    int held = 0;
    for (int i = 0; i < count; ++i) {
        // At most 7 bits are left over from before, so 14 are held at the most. Codes 68 69 make
        // 0x34E8 and leave as E8 34.
        bits |= unsigned(codes[i] & 0x7F) << held;
        held += 7;
        while (held >= 8) {
            out[n++] = uint8_t(bits);
            bits >>= 8;
            held -= 8;
        }
    }
    // The last octet is filled up with zero bits. Seven codes use 49 of 56 bits, so unpacking
    // eight from them yields an extra 0.
    if (held > 0) out[n++] = uint8_t(bits);
    return n;
}

int UnpackSeptets(uint8_t* codes, int count, const uint8_t* octets, size_t size) {
    unsigned bits = 0;
    int held = 0;
    size_t used = 0;
    int n = 0;
    while (n < count) {
        // One octet is enough to refill. After seven octets a full septet is left over, and the
        // eighth code needs no read.
        if (held < 7) {
            if (used == size) break;
            bits |= unsigned(octets[used++]) << held;
            held += 8;
        }
        codes[n++] = uint8_t(bits & 0x7F);
        bits >>= 7;
        held -= 7;
    }
    return n;
}

/*
 * Turns a phone number and a text into a hex SMS-SUBMIT PDU, and a listed hex line back into a
 * message record. Building appends fixed octets, the address, the septet count and the packed text
 * to one string in wire order. Decoding first collects the line's octets, then a reader walks them
 * field by field, and a length that does not fit ends the walk. The record is first written after
 * the last check that can refuse the line, so a refused line leaves it untouched. Conversion
 * between text and 7-bit codes comes from links/gsmtext.h, and no state is kept between calls.
 */
#include "links/smspdu.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "links/gsmtext.h"

namespace {

constexpr uint8_t TYPE_INTERNATIONAL = 0x91;
constexpr uint8_t TYPE_UNKNOWN_ISDN = 0x81;
constexpr uint8_t TON_MASK = 0x70;
constexpr uint8_t TON_INTERNATIONAL = 0x10;
constexpr uint8_t TON_ALPHANUMERIC = 0x50;
constexpr uint8_t UDHI = 0x40;
constexpr int MAX_TEXT_INPUT = 1024;

// The -1 also covers '+', so a plus sign anywhere but at the front makes AppendAddress refuse the
// number.
int SemiOctet(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch == '*') return 0xA;
    if (ch == '#') return 0xB;
    return -1;
}

char DigitOf(int semi_octet) {
    static const char kDigits[] = "0123456789*#abc";
    // The filler 15 gives 0, which SwappedDigits leaves out of its text.
    return semi_octet < 15 ? kDigits[semi_octet] : 0;
}

void AppendHex(std::string* out, int octet) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", octet & 0xFF);
    out->append(hex, 2);
}

// The address field: digit count, type, digits in swapped pairs with an 'F' filler.
bool AppendAddress(std::string* out, const char* number) {
    const bool international = number[0] == '+';
    const char* digits = number + (international ? 1 : 0);
    const int count = int(std::strlen(digits));
    if (count == 0 || count > SMS_MAX_DIGITS) return false;
    // All characters are checked before the first octet is appended, so a refused number adds
    // nothing to out.
    for (int i = 0; i < count; ++i)
        if (SemiOctet(digits[i]) < 0) return false;
    AppendHex(out, count);
    AppendHex(out, international ? TYPE_INTERNATIONAL : TYPE_UNKNOWN_ISDN);
    for (int i = 0; i < count; i += 2) {
        const int low = SemiOctet(digits[i]);
        // Each octet holds the earlier digit in its low half. "123" has count 3 and becomes 21 F3,
        // the F filling the missing fourth digit.
        const int high = i + 1 < count ? SemiOctet(digits[i + 1]) : 0xF;
        AppendHex(out, high << 4 | low);
    }
    return true;
}

int HexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

bool IsWrapping(char ch) {
    // The set holds the letters of written-out escapes such as \r\n as well as the real control
    // characters; none of them is a hex digit. strchr also finds the terminator, hence the test
    // for 0.
    return std::strchr("\\rnRN\r\n \t\"", ch) != nullptr && ch != 0;
}

// The hex octets of the line; false when it holds no ':' or anything but hex pairs.
bool LineOctets(const char* line, std::vector<uint8_t>* octets) {
    const char* colon = std::strchr(line, ':');
    // The test of colon[1] keeps colon + 2 inside the string, at its terminator at the furthest.
    if (!colon || colon[1] == 0) return false;
    const char* begin = colon + 2;
    const char* end = begin + std::strlen(begin);
    while (begin < end && IsWrapping(*begin))
        ++begin;
    while (end > begin && IsWrapping(end[-1]))
        --end;
    if ((end - begin) % 2 != 0 || begin == end) return false;
    for (const char* p = begin; p < end; p += 2) {
        const int high = HexValue(p[0]), low = HexValue(p[1]);
        if (high < 0 || low < 0) return false;
        octets->push_back(uint8_t(high << 4 | low));
    }
    return true;
}

// Reads the PDU front to back; every read is checked against its end.
struct PduReader {
    const std::vector<uint8_t>& octets;
    size_t at = 0;
    bool Take(size_t n) {
        // at stays within the size, so the subtraction cannot wrap, whereas at + n could for a
        // huge n.
        if (octets.size() - at < n) return false;
        at += n;
        return true;
    }
    const uint8_t* Here() const { return octets.data() + at; }
    size_t Left() const { return octets.size() - at; }
};

// Reads (digits + 1) / 2 octets, low half first, and needs room for digits + 1 characters in out.
void SwappedDigits(const uint8_t* octets, int digits, char* out) {
    int n = 0;
    for (int i = 0; i < digits; ++i) {
        const int semi = i % 2 ? octets[i / 2] >> 4 : octets[i / 2] & 0x0F;
        const char ch = DigitOf(semi);
        if (ch) out[n++] = ch;
    }
    out[n] = 0;
}

void DecodeSender(const uint8_t* address, int digits, uint8_t type, char* sender) {
    constexpr int kRoom = int(sizeof PhoneMessageRecord::sender) - 1;
    if ((type & TON_MASK) == TON_ALPHANUMERIC) {
        uint8_t codes[SMS_MAX_DIGITS * 4 / 7 + 1];
        // An alphanumeric sender's length counts half octets of 4 bits, while its characters take
        // 7: a length of 7 is 28 bits, or 4 characters. The longest, 20, gives 11 codes.
        const int count = UnpackSeptets(codes, digits * 4 / 7, address, size_t(digits + 1) / 2);
        DecodeGsmText(sender, kRoom + 1, codes, unsigned(count));
        return;
    }
    char number[SMS_MAX_DIGITS + 1];
    SwappedDigits(address, digits, number);
    std::snprintf(sender, kRoom + 1, "%s%s", (type & TON_MASK) == TON_INTERNATIONAL ? "+" : "", number);
}

void TrimRight(char* text) {
    size_t n = std::strlen(text);
    while (n > 0 && std::strchr(" \t\r\n", text[n - 1]))
        text[--n] = 0;
}

}  // namespace

bool BuildSubmitPdu(const char* number, const char* text, std::string* pdu) {
    // The string is replaced at once, so after a false return it holds an unfinished PDU and must
    // not be sent.
    pdu->assign("001100");
    if (!AppendAddress(pdu, number)) return false;
    pdu->append("0000FF");
    const size_t length = std::strlen(text);
    if (length > MAX_TEXT_INPUT) return false;
    std::vector<uint8_t> codes(GSM_TEXT_MAX + 2);
    const int count = EncodeGsmText(codes.data(), text, unsigned(length));
    // The limit applies to the encoded codes, not to the characters of text.
    if (count > SMS_MAX_SEPTETS) return false;
    for (int i = 0; i < count; ++i)
        if (codes[i] == GSM_UNMAPPED) codes[i] = '?';
    uint8_t packed[SMS_MAX_SEPTETS];
    const int octets = PackSeptets(packed, codes.data(), count);
    // The length field counts septets, not octets: "hellohello" writes 0A, followed by the 9
    // octets that its 70 bits fill.
    AppendHex(pdu, count);
    for (int i = 0; i < octets; ++i)
        AppendHex(pdu, packed[i]);
    return true;
}

ListedPdu DecodeListedPdu(const char* line, int listed_length, PhoneMessageRecord* record) {
    std::vector<uint8_t> octets;
    if (!LineOctets(line, &octets)) return ListedPdu::REFUSED;
    PduReader pdu{octets};
    // The first octet is the length of the service-centre address. That address is skipped because
    // listed_length does not include it. LineOctets has ensured that octets[0] exists.
    if (!pdu.Take(1) || !pdu.Take(octets[0])) return ListedPdu::REFUSED;
    // The sign is tested before the cast, where a negative length would turn into a huge one. A
    // match also means at least one octet is left for the read of first.
    if (listed_length <= 0 || pdu.Left() != size_t(listed_length)) return ListedPdu::REFUSED;

    const uint8_t first = *pdu.Here();
    if (!pdu.Take(1) || pdu.Left() < 2) return ListedPdu::REFUSED;
    const int digits = pdu.Here()[0];
    const uint8_t type = pdu.Here()[1];
    // This limit is what the fixed buffers in DecodeSender are sized for.
    if (digits > SMS_MAX_DIGITS || !pdu.Take(2)) return ListedPdu::REFUSED;
    const uint8_t* address = pdu.Here();
    if (!pdu.Take(size_t(digits + 1) / 2)) return ListedPdu::REFUSED;
    // Protocol and coding (2), time stamp (7) and text length (1) are checked together, so the
    // Take calls below need no tests of their own.
    if (pdu.Left() < 2 + 7 + 1) return ListedPdu::REFUSED;
    DecodeSender(address, digits, type, record->sender);
    const uint8_t coding = pdu.Here()[1];
    pdu.Take(2);
    SwappedDigits(pdu.Here(), 14, record->time);
    pdu.Take(7);
    const int septets = *pdu.Here();
    pdu.Take(1);

    // Cleared before the NO_TEXT returns, so a message without readable text does not keep an
    // earlier one's.
    record->text[0] = 0;
    record->length = 0;
    if (coding != 0) return ListedPdu::NO_TEXT;
    if (size_t(septets) * 7 > pdu.Left() * 8) return ListedPdu::NO_TEXT;
    uint8_t codes[255];
    const int count = UnpackSeptets(codes, septets, pdu.Here(), pdu.Left());
    int skip = 0;
    if (first & UDHI) {
        const int header_octets = pdu.Left() > 0 ? pdu.Here()[0] + 1 : 0;
        // The user data header takes its length octet plus that many more, and the text starts at
        // the next septet boundary. A length of 5 is 6 octets or 48 bits, so (48 + 6) / 7 = 7
        // septets are skipped.
        skip = (header_octets * 8 + 6) / 7;
        if (skip > count) return ListedPdu::NO_TEXT;
    }
    DecodeGsmText(record->text, int(sizeof record->text), codes + skip, unsigned(count - skip));
    TrimRight(record->text);
    record->length = uint8_t(std::strlen(record->text));
    return ListedPdu::TEXT;
}

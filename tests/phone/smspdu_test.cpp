// Text-message PDUs: the SMS-SUBMIT of a sent message and the SMS-DELIVER lines of a listing, checked
// against the published "hellohello" examples and against malformed lines.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "links/smspdu.h"

namespace {

TEST(SmsPdu, SubmitPdusAreBuiltAsPublished) {
    struct Case {
        const char* number;
        std::string text;
        const char* pdu;
    } cases[] = {
        {"+46708251358", "hellohello", "0011000B916407281553F80000FF0AE8329BFD4697D9EC37"},
        {"46708251358", "hello", "0011000B816407281553F80000FF05E8329BFD06"},
        // Five digits: the length is the digit count, the last octet carries the filler F.
        {"12345", "hi", "00110005812143F50000FF02E834"},
        {"*#12", "", "0011000481BA210000FF00"},
        // A character the alphabet lacks travels as '?'.
        {"1", "`", "0011000181F10000FF013F"},
    };
    for (const Case& c : cases) {
        std::string pdu;
        ASSERT_TRUE(BuildSubmitPdu(c.number, c.text.c_str(), &pdu)) << c.number;
        EXPECT_EQ(pdu, c.pdu) << c.number;
    }
}

TEST(SmsPdu, SubmitRefusesBadNumbersAndTextsOverOneMessage) {
    std::string pdu;
    const char* bad_numbers[] = {"", "+", "12a4", "123;ATH", "+1234567890123456789012", "12 34"};
    for (const char* number : bad_numbers)
        EXPECT_FALSE(BuildSubmitPdu(number, "hi", &pdu)) << number;
    EXPECT_TRUE(BuildSubmitPdu("1", std::string(160, 'a').c_str(), &pdu));
    EXPECT_EQ(pdu.size(), 20 + 140 * 2u) << "160 septets fill 140 octets";
    EXPECT_FALSE(BuildSubmitPdu("1", std::string(161, 'a').c_str(), &pdu));
    // Escaped characters take two septets each.
    EXPECT_FALSE(BuildSubmitPdu("1", std::string(81, '{').c_str(), &pdu));
    EXPECT_FALSE(BuildSubmitPdu("1", std::string(5000, 'a').c_str(), &pdu));
}

constexpr const char* kDeliver = "07917283010010F5040BC87238880900F10000993092516195800AE8329BFD4697D9EC37";

TEST(SmsPdu, ListedDeliverPduGivesSenderTimeAndText) {
    PhoneMessageRecord record{};
    const std::string line = std::string("UNKNOWN: ") + kDeliver + "\\r\\n";
    ASSERT_EQ(DecodeListedPdu(line.c_str(), 28, &record), ListedPdu::TEXT);
    EXPECT_STREQ(record.sender, "27838890001");
    EXPECT_STREQ(record.time, "99032915165908");
    EXPECT_STREQ(record.text, "hellohello");
    EXPECT_EQ(record.length, 10);
}

TEST(SmsPdu, SenderKinds) {
    struct Case {
        const char* pdu;
        int length;
        const char* sender;
        const char* text;
    } cases[] = {
        // International sender, odd digit count, no service-centre address.
        {"00040B916407281553F80000993092516195800AE8329BFD4697D9EC37", 28, "+46708251358", "hellohello"},
        // Alphanumeric sender "hello" (10 semi-octets of packed septets).
        {"00040AD0E8329BFD0600009930925161958002E834", 20, "hello", "hi"},
        // An alphanumeric sender too short for one septet is empty, and still ends within its field.
        {"000401D0E800009930925161958002E834", 16, "", "hi"},
        // Trailing blanks and line breaks are trimmed.
        {"000401810100009930925161958003E87403", 17, "1", "hi"},
    };
    for (const Case& c : cases) {
        PhoneMessageRecord record;
        std::memset(&record, 'Z', sizeof record);  // what a reused record holds
        const std::string line = std::string("X: ") + c.pdu;
        ASSERT_EQ(DecodeListedPdu(line.c_str(), c.length, &record), ListedPdu::TEXT) << c.pdu;
        EXPECT_STREQ(record.sender, c.sender);
        EXPECT_STREQ(record.text, c.text);
    }
}

TEST(SmsPdu, MalformedListedPdusAreRefusedOrLeftWithoutText) {
    struct Case {
        const char* line;
        int length;
        ListedPdu result;
    } cases[] = {
        {"no colon 0791", 28, ListedPdu::REFUSED},
        {"X:", 0, ListedPdu::REFUSED},
        {"X: 0", 0, ListedPdu::REFUSED},                                  // odd hex count
        {"X: 07917283010010G5", 0, ListedPdu::REFUSED},                   // not hex
        {"X: 0F91728301", 0, ListedPdu::REFUSED},                         // service centre past the end
        {"X: 07917283010010F5040BC872", 4, ListedPdu::REFUSED},           // address past the end
        {"X: 0004FF9164", 4, ListedPdu::REFUSED},                         // address length beyond any number
        {"X: 00040181010000993092516195", 12, ListedPdu::REFUSED},        // no user-data length
        {"X: 00040181010000993092516195800AE8", 15, ListedPdu::NO_TEXT},  // text past the end
        {"X: 00040181010008993092516195800200680069", 18, ListedPdu::NO_TEXT},  // UCS-2 coding
    };
    for (const Case& c : cases) {
        PhoneMessageRecord record{};
        EXPECT_EQ(DecodeListedPdu(c.line, c.length, &record), c.result) << c.line;
    }
    PhoneMessageRecord record{};
    const std::string line = std::string("X: ") + kDeliver;
    EXPECT_EQ(DecodeListedPdu(line.c_str(), 27, &record), ListedPdu::REFUSED) << "listed length disagrees";
    EXPECT_EQ(DecodeListedPdu(line.c_str(), 29, &record), ListedPdu::REFUSED);
}

}  // namespace

// The clipboard holds Unicode; device text goes in and comes out as Windows-1252.
#include <gtest/gtest.h>

#include <string>

#include "platform/clipboard.h"

namespace {

// Puts text on the clipboard as device bytes and reads it back both as UTF-8 and as device bytes,
// then goes in from the UTF-8 side with characters the device lacks.
TEST(ClipboardTest, DeviceTextIsConvertedAtTheBoundary) {
    struct SCase {
        std::string cp1252;
        std::string utf8;
    };
    const SCase cases[] = {
        {"plain", "plain"},
        {"caf\xE9 \x80 \x96 \x91x\x92", "caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x93 \xE2\x80\x98x\xE2\x80\x99"},
        {"\x81\x9D", "\xC2\x81\xC2\x9D"},
        {"", ""},
    };
    for (const SCase& c : cases) {
        ASSERT_TRUE(plat::SetClipboardText(c.cp1252));
        std::string host;
        ASSERT_TRUE(plat::GetClipboardUtf8(host));
        EXPECT_EQ(host, c.utf8);
        std::string back;
        ASSERT_TRUE(plat::GetClipboardText(back));
        EXPECT_EQ(back, c.cp1252);
    }
    // Each of the two Chinese characters is three bytes long in UTF-8 but gives a single '?', so
    // the replacement counts characters, not bytes.
    plat::SetClipboardUtf8("\xE4\xB8\xAD\xE6\x96\x87 ok");
    std::string device;
    ASSERT_TRUE(plat::GetClipboardText(device));
    EXPECT_EQ(device, "?? ok") << "characters without a byte";
}

}  // namespace

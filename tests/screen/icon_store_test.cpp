// Icon store: lookups across sets and sizes, run-length decoding, and libraries that come broken from
// outside.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "platform/files.h"
#include "screen/icon.h"
#include "screen/icon_pack.h"
#include "tests/support/fuzz_campaign.h"
#include "tests/support/testsupport.h"

namespace {

// Checks the icon library format from its bytes up to lookups in icon_store. Pictures made here
// are encoded, wrapped into library entries and written as an index and a data file; the store
// then finds a record by name and decodes it, and the result is compared by pixel or by one marker
// colour. Other tests damage the records or files between writing and reading and expect a plain
// failure. The store and the extra icon set are globals, reset before each store test.
struct SPicture {
    int width;
    int height;
    std::vector<uint8_t> pixels;  // rows top first, `width` bytes each
};

// The seed fixes the picture, so a failure can be repeated. `colours` steers the encoding: 1 gives
// a solid picture of long runs, 256 gives noise that is mostly literals.
SPicture MakePicture(int width, int height, uint32_t seed, int colours) {
    SPicture picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
    std::mt19937 random(seed);
    for (uint8_t& pixel : picture.pixels)
        pixel = static_cast<uint8_t>(random() % colours);
    return picture;
}

std::string Encode(const SPicture& picture) {
    return EncodeIconImage(picture.pixels.data(), picture.width, picture.height);
}

// An "HO" record with the given size and raw run-length data.
std::string MakeRecord(int32_t width, int32_t height, const std::vector<uint8_t>& data) {
    // The header takes 2 + 4 + 3 * 4 = 18 bytes. Nothing is checked here, so a test can pass sizes
    // and data that the encoder would not produce.
    std::string record = "HO";
    record.append(4, '\0');
    // The numbers are written low byte first: 75 becomes 4B 00 00 00 and -4 becomes FC FF FF FF.
    for (int32_t value : {width, height, 8})
        for (int shift = 0; shift < 32; shift += 8)
            record.push_back(static_cast<char>((value >> shift) & 0xFF));
    record.append(data.begin(), data.end());
    return record;
}

// The limits default to 74 x 62, the M size; tests with larger pictures must pass their own. The
// length is passed along because records contain zero bytes.
int Decode(const std::string& record, SIconImage& image, int max_width = 74, int max_height = 62) {
    return DecodeIconImage(reinterpret_cast<const uint8_t*>(record.data()), record.size(), max_width,
                           max_height, image);
}

// The two sides have different row lengths: a picture 5 wide has rows of 5 bytes, while the
// decoded stride is a multiple of 4. Each index must use its own. A mismatch leaves this helper
// but not the calling test.
void ExpectPicture(const SIconImage& image, const SPicture& picture) {
    ASSERT_EQ(image.width_px, picture.width);
    ASSERT_EQ(image.height_px, picture.height);
    ASSERT_EQ(image.stride_bytes % 4, 0);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            ASSERT_EQ(image.pixels[static_cast<size_t>(y) * image.stride_bytes + x],
                      picture.pixels[static_cast<size_t>(y) * picture.width + x])
                << x << "," << y;
}

// The last argument of GetLibraryFileName chooses the index (false) or the data file (true). The
// store is not reset here, so a test that replaces a library after a lookup must call Reset
// itself.
void WriteLibrary(int set, int size, const std::vector<SIconLibraryEntry>& entries) {
    std::string error;
    ASSERT_TRUE(WriteIconLibrary(CIconStore::GetLibraryFileName(set, size, false),
                                 CIconStore::GetLibraryFileName(set, size, true), entries, &error))
        << error;
}

// One solid picture of the size's full size, coloured `colour`.
SIconLibraryEntry MakeEntry(const std::string& name, int size, uint8_t colour) {
    // With one colour throughout, a single pixel tells which entry was loaded.
    const SIconPixelSize pixels = GetIconClassSize(size);
    SPicture picture{pixels.width_px, pixels.height_px,
                     std::vector<uint8_t>(static_cast<size_t>(pixels.width_px) * pixels.height_px, colour)};
    return {name, Encode(picture)};
}

class IconStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        icon_store.Reset();
        extra_icon_set = CExtraIconSet{};
    }
    void TearDown() override { icon_store.Reset(); }

    // Looks the name up wanting `size` and decodes it; the colour of its top-left pixel, or -1.
    int LoadColour(const char* name, int size, int* found_size) {
        // The size is passed in as the wanted one and comes back as the one found, because the
        // final 0 allows a fallback. The image must be read with the size found: the record's
        // offset counts within that size's data file.
        IconIndexRecord record{};
        *found_size = size;
        // -1 stands for a failed lookup as well as a failed decode. It cannot be mistaken for a
        // colour, as pixels are bytes from 0 to 255.
        if (!icon_store.LoadIconRecord(name, found_size, &record, 0)) return -1;
        SIconImage image;
        if (!icon_store.LoadIconImage(record, *found_size, image)) return -1;
        return image.pixels[0];
    }
};

// The bytes on disk: the image header, bottom row first, runs, a padded literal, the row and image ends; and
// an index record with its little-endian offset and length.
TEST(IconFormat, GoldenBytes) {
    const uint8_t pixels[] = {
        1, 2, 3, 4, 5,  // top row: a literal of 5 (padded to 6)
        7, 7, 7, 9, 9,  // bottom row: two runs
    };
    // The length is given because the bytes contain zeros, at which a plain string constructor
    // would stop. It adds up as an 18-byte header, 6 bytes for the bottom row with its (0, 0) row
    // end, 8 for the padded literal, and 2 for the image end. The last row has no row end of its
    // own.
    const std::string expected(
        "HO\0\0\0\0"
        "\x05\0\0\0"
        "\x02\0\0\0"
        "\x08\0\0\0"
        "\x03\x07\x02\x09\0\0"
        "\0\x05\x01\x02\x03\x04\x05\0"
        "\0\x01",
        18 + 6 + 8 + 2);
    EXPECT_EQ(EncodeIconImage(pixels, 5, 2), expected);

    IconIndexRecord record{"apple", ICON_FORMAT_DEVICE, 0x01020304, 0x0A0B0C0D};
    // The record has 9 bytes of name filled up with zeros, 1 of format, 4 of offset and 4 of
    // length, 18 in all.
    EXPECT_EQ(FormatIconIndexRecord(record),
              std::string("apple\0\0\0\0\x01\x04\x03\x02\x01\x0D\x0C\x0B\x0A", 18));
    // The temporary string lives to the end of this statement, long enough for the parser to read
    // its bytes.
    const IconIndexRecord parsed =
        ParseIconIndexRecord(reinterpret_cast<const uint8_t*>(FormatIconIndexRecord(record).data()));
    EXPECT_STREQ(parsed.name, "apple");
    EXPECT_EQ(parsed.offset, 0x01020304u);
    EXPECT_EQ(parsed.length, 0x0A0B0C0Du);
}

// Libraries from outside are sorted with the device's case folding: A-Z and 0xC0..0xDC fold, 0xDD does not,
// and a folded letter sorts after "_" (0x5F).
TEST(IconFormat, NamesCompareWithTheDeviceFolding) {
    // The last case shows that eight characters count: "abcdefghXY" and "abcdefghxz" are equal
    // though they differ in the tenth. In the "_" case, "A" becomes "a" (0x61) and sorts after
    // 0x5F; unfolded it would be 0x41 and sort before.
    const struct {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"APPLE", "apple", 0}, {"\xC0x", "\xE0x", 0}, {"\xDC", "\xFC", 0},  {"\xDD", "\xFD", -1},
        {"A", "_", 1},         {"ab", "abc", -1},     {"b", "abcdefgh", 1}, {"abcdefghXY", "abcdefghxz", 0},
    };
    for (const auto& c : cases) {
        const int order = CompareIconNames(c.a, c.b);
        // Reduces the result to -1, 0 or 1, since the sign is what matters and not the size of the
        // number.
        EXPECT_EQ((order > 0) - (order < 0), c.sign) << c.a << " " << c.b;
    }
}

TEST(IconDecode, EncodedPicturesComeBackPixelForPixel) {
    // Widths such as 1, 3, 5 and 7 need padding to reach a stride divisible by 4. The colour
    // counts range from solid to noise, so both runs and literals occur.
    const SPicture pictures[] = {
        MakePicture(1, 1, 1, 256),     MakePicture(3, 2, 2, 256), MakePicture(5, 7, 3, 2),
        MakePicture(53, 44, 4, 256),   MakePicture(74, 62, 5, 3), MakePicture(148, 124, 6, 1),
        MakePicture(148, 124, 7, 256), MakePicture(7, 3, 8, 256),
    };
    for (const SPicture& picture : pictures) {
        SIconImage image;
        ASSERT_EQ(Decode(Encode(picture), image, 148, 124), 1) << picture.width << "x" << picture.height;
        ExpectPicture(image, picture);
    }
}

// Runs longer than 255 pixels and a row that ends in a literal block of odd length.
TEST(IconDecode, LongRunsAndOddLiteralsRoundTrip) {
    // A run's length is one byte, so the bottom row of 300 equal pixels needs at least two runs,
    // for instance 255 + 45.
    SPicture picture{300, 2, std::vector<uint8_t>(600, 7)};
    for (int x = 295; x < 300; ++x)
        picture.pixels[x] = static_cast<uint8_t>(x);
    // The top row is 295 sevens followed by 39 to 43, which is 295 to 299 cut to a byte: five
    // different values, so a literal of odd length needs its padding byte.
    SIconImage image;
    ASSERT_EQ(Decode(Encode(picture), image, 300, 2), 1);
    ExpectPicture(image, picture);
}

TEST(IconDecode, MarksAndBrokenData) {
    // `data` is what follows the header, and `expected` is the decoder's result, 1 for a picture
    // and 0 for a refusal.
    struct SCase {
        const char* what;
        int32_t width;
        int32_t height;
        std::vector<uint8_t> data;
        int expected;
    };
    // Data is read in pairs. (2, 9) is two pixels of 9, (0, 0) ends a row, and (0, n) with n from
    // 3 up is followed by n literal bytes, padded to an even number. In {0, 3, 4, 5, 6, 0, 0, 1}
    // the pixels are 4, 5, 6, the next 0 is padding, and (0, 1) ends the image. Sizes 75 and 63
    // are each one above the default limits.
    const SCase cases[] = {
        {"(0, 1) ends the image", 2, 2, {2, 9, 0, 0, 2, 8, 0, 1}, 1},
        {"(0, 2) ends it too", 2, 2, {2, 9, 0, 0, 2, 8, 0, 2}, 1},
        {"a literal block with its padding", 3, 1, {0, 3, 4, 5, 6, 0, 0, 1}, 1},
        {"no end-of-image mark", 2, 2, {2, 9, 0, 0, 2, 8}, 0},
        {"a run past the row", 2, 2, {3, 9, 0, 1}, 0},
        {"runs that add up past the row", 2, 2, {1, 9, 2, 9, 0, 1}, 0},
        {"a literal past the row", 2, 1, {0, 3, 4, 5, 6, 0, 0, 1}, 0},
        {"a run above the top row", 2, 1, {2, 9, 0, 0, 2, 9, 0, 1}, 0},
        {"a literal cut by the end of the data", 4, 1, {0, 4, 1, 2}, 0},
        {"a half pair at the end", 2, 1, {2, 9, 0}, 0},
        {"zero width", 0, 2, {0, 1}, 0},
        {"negative width", -4, 2, {0, 1}, 0},
        {"negative height", 4, -2, {0, 1}, 0},
        {"wider than the picture size", 75, 1, {0, 1}, 0},
        {"taller than the picture size", 1, 63, {0, 1}, 0},
    };
    for (const SCase& c : cases) {
        SIconImage image;
        EXPECT_EQ(Decode(MakeRecord(c.width, c.height, c.data), image), c.expected) << c.what;
        // A refused record must leave no pixels behind, so a caller cannot draw a half-decoded
        // picture.
        if (c.expected == 0) {
            EXPECT_TRUE(image.pixels.empty()) << c.what;
        }
    }
}

// The bottom row comes first; rows the data never reaches stay white.
TEST(IconDecode, RowsRunBottomUpAndUntouchedPixelsAreWhite) {
    SIconImage image;
    // Three rows are declared but two are sent: 9 9 lands in the bottom row, 8 in the first pixel
    // of the middle row. Decoded rows are stored top first, so the bottom one is at 2 * stride.
    // White is index 255.
    ASSERT_EQ(Decode(MakeRecord(2, 3, {2, 9, 0, 0, 1, 8, 0, 1}), image), 1);
    EXPECT_EQ(image.pixels[2 * image.stride_bytes], 9);
    EXPECT_EQ(image.pixels[1 * image.stride_bytes], 8);
    EXPECT_EQ(image.pixels[1 * image.stride_bytes + 1], 255);
    EXPECT_EQ(image.pixels[0], 255);
}

TEST(IconDecode, WrongMagicOrShortHeaderFails) {
    SIconImage image;
    // A valid picture of one pixel, so the changes below are what makes it fail: 17 bytes is one
    // short of the header, and "HX" is not the expected magic.
    std::string record = MakeRecord(1, 1, {1, 5, 0, 1});
    EXPECT_EQ(Decode(record.substr(0, 17), image), 0);
    record[1] = 'X';
    EXPECT_EQ(Decode(record, image), 0);
}

// Mutated and truncated records are refused or decoded within bounds, never read or written outside them.
TEST(IconDecode, FuzzedRecordsStayInBounds) {
    std::mt19937 random(fuzz::Seed(1234));
    // Four colours mix short runs with literals, so damage can hit either kind of block.
    const std::string valid = Encode(MakePicture(74, 62, 99, 4));
    for (int round = 0, rounds = fuzz::Rounds(20000); round < rounds; ++round) {
        std::string record = valid;
        const int changes = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < changes; ++i)
            record[random() % record.size()] = static_cast<char>(random());
        // About one record in four is also cut, possibly to nothing. Each round starts from a
        // fresh copy, so the size used as divisor is never 0.
        if (random() % 4 == 0) record.resize(random() % record.size());
        SIconImage image;
        // A refusal is a valid outcome. When the decoder accepts a record, the size must respect
        // the limits and the buffer must be exactly stride * height, because callers index it by
        // those numbers.
        if (Decode(record, image) == 1) {
            ASSERT_GT(image.width_px, 0);
            ASSERT_LE(image.width_px, 74);
            ASSERT_LE(image.height_px, 62);
            ASSERT_EQ(image.pixels.size(), static_cast<size_t>(image.stride_bytes) * image.height_px);
        }
    }
}

TEST_F(IconStoreTest, LookupFallsBackFromLargestSizeDown) {
    WriteLibrary(ICON_SET_MAIN, ICON_SIZE_S,
                 {MakeEntry("apple", ICON_SIZE_S, 10), MakeEntry("dog", ICON_SIZE_S, 11)});
    // No M library is written, so requests for M have to fall back. "apple" is in both ML and S,
    // and ML wins with colour 20; "dog" exists in S alone.
    WriteLibrary(ICON_SET_MAIN, ICON_SIZE_ML, {MakeEntry("apple", ICON_SIZE_ML, 20)});
    int size = 0;
    EXPECT_EQ(LoadColour("APPLE", ICON_SIZE_S, &size), 10);
    EXPECT_EQ(size, ICON_SIZE_S);
    EXPECT_EQ(LoadColour("apple", ICON_SIZE_M, &size), 20);
    EXPECT_EQ(size, ICON_SIZE_ML);
    EXPECT_EQ(LoadColour("dog", ICON_SIZE_M, &size), 11);
    EXPECT_EQ(size, ICON_SIZE_S);
    EXPECT_EQ(LoadColour("cat", ICON_SIZE_M, &size), -1);

    size = ICON_SIZE_M;
    // With 1 as the last argument the wanted size is required, so "apple" is not found in M
    // although S and ML have it. The record pointer may be null.
    EXPECT_EQ(icon_store.LoadIconRecord("apple", &size, nullptr, 1), 0);
    EXPECT_EQ(icon_store.bIconExists("Dog"), 1);
    EXPECT_EQ(icon_store.bIconExists("cat"), 0);
    // Eleven characters cannot fit an index record; the answer is simply "not there".
    EXPECT_EQ(icon_store.bIconExists("toolongname"), 0);
}

// Every name of a larger library is found by the bisection (odd and even counts).
TEST_F(IconStoreTest, BisectionFindsEveryName) {
    for (int count : {1, 2, 7, 64}) {
        // Every round replaces the library, and the store must not answer from the previous one.
        icon_store.Reset();
        std::vector<SIconLibraryEntry> entries;
        // 37 and 1000 share no factor, so the names differ. They are not in sorted order (n0, n37,
        // n74, n111), so the writer has to sort them for the bisection to work. The colour is the
        // entry's number, which proves that the right record was found and not just some record.
        for (int i = 0; i < count; ++i)
            entries.push_back(
                MakeEntry("n" + std::to_string(i * 37 % 1000), ICON_SIZE_S, static_cast<uint8_t>(i)));
        WriteLibrary(ICON_SET_MAIN, ICON_SIZE_S, entries);
        for (int i = 0; i < count; ++i) {
            int size = 0;
            EXPECT_EQ(LoadColour(entries[i].name.c_str(), ICON_SIZE_S, &size), i) << count << " " << i;
        }
    }
}

TEST_F(IconStoreTest, PcsNamesAreLookedUpOnlyInThePcsLibraryAsSizeM) {
    WriteLibrary(ICON_SET_PCS, ICON_SIZE_M, {MakeEntry("cat!", ICON_SIZE_M, 30)});
    // "dog!" is put in the main library on purpose: the "!" sends its lookup to the PCS library,
    // so it must not be found here.
    WriteLibrary(ICON_SET_MAIN, ICON_SIZE_S, {MakeEntry("dog!", ICON_SIZE_S, 31)});
    for (int wanted : {ICON_SIZE_S, ICON_SIZE_M, ICON_SIZE_ML}) {
        int size = 0;
        // Whatever size is wanted, the size reported back is M, the one in which PCS pictures are
        // stored.
        EXPECT_EQ(LoadColour("cat!", wanted, &size), 30);
        EXPECT_EQ(size, ICON_SIZE_M);
    }
    int size = 0;
    EXPECT_EQ(LoadColour("dog!", ICON_SIZE_S, &size), -1);
}

TEST_F(IconStoreTest, ExtraSetFollowsItsMarkFromTheDefinitionFile) {
    ASSERT_TRUE(
        testsupport::WriteDataFile("ICONS\\XTRA.def", "#\r\nSymbols\r\nthree\r\nfour\r\nPlease note\r\n"));
    extra_icon_set.LoadDef();
    ASSERT_EQ(extra_icon_set.m_bLoaded, 1);
    EXPECT_EQ(extra_icon_set.m_cMark, '#');
    EXPECT_EQ(extra_icon_set.GetCategoryName(), "Symbols");
    EXPECT_EQ(extra_icon_set.GetNotice(), "Please note");

    WriteLibrary(ICON_SET_EXTRA, ICON_SIZE_M, {MakeEntry("star#", ICON_SIZE_M, 40)});
    int size = 0;
    EXPECT_EQ(LoadColour("star#", ICON_SIZE_M, &size), 40);
    // A name without a mark belongs to the main set.
    EXPECT_EQ(CIconStore::GetIconSet("moon"), ICON_SET_MAIN);
}

TEST_F(IconStoreTest, MalformedOrMissingDefinitionLeavesNoExtraSet) {
    // No definition file exists yet. That is a normal state, so no message box is expected and no
    // answer is scripted.
    extra_icon_set.LoadDef();
    EXPECT_EQ(extra_icon_set.m_bLoaded, 0);
    EXPECT_EQ(extra_icon_set.m_cMark, NO_EXTRA_SET_MARK);

    // The mark must be a single character; two make the definition invalid. The answer to the
    // message box has to be scripted before LoadDef runs.
    ASSERT_TRUE(testsupport::WriteDataFile("ICONS\\XTRA.def", "##\r\nSymbols\r\n"));
    testsupport::ScriptAnswers({plat::IDOK});  // the user is told the definition is damaged
    extra_icon_set.LoadDef();
    EXPECT_EQ(extra_icon_set.m_bLoaded, 0);
    // With no set loaded, "#" is an ordinary character.
    EXPECT_EQ(CIconStore::GetIconSet("a#"), ICON_SET_MAIN);
}

// The device's 0xF1 is stored as "~".
TEST_F(IconStoreTest, CharacterF1IsLookedUpAsTilde) {
    WriteLibrary(ICON_SET_MAIN, ICON_SIZE_M, {MakeEntry("ma~ana", ICON_SIZE_M, 50)});
    int size = 0;
    // The literal is split after \xF1 because the "a" that follows is a hex digit and would be
    // read as part of the escape.
    EXPECT_EQ(LoadColour("ma\xF1"
                         "ana",
                         ICON_SIZE_M, &size),
              50);
}

// 37 bytes hold two whole records; the partial third is ignored.
TEST_F(IconStoreTest, TrailingPartialIndexRecordIsIgnored) {
    WriteLibrary(
        ICON_SET_MAIN, ICON_SIZE_M,
        {MakeEntry("a", ICON_SIZE_M, 1), MakeEntry("b", ICON_SIZE_M, 2), MakeEntry("c", ICON_SIZE_M, 3)});
    std::string index = testsupport::ReadDataFile("ICONS\\ICONSM.tbl");
    // Three records take 54 bytes. The cut happens before the first lookup, so the store sees only
    // the short index; the picture of "c" is still in the data file but nothing points to it.
    ASSERT_TRUE(testsupport::WriteDataFile("ICONS\\ICONSM.tbl", index.substr(0, 37)));
    int size = 0;
    EXPECT_EQ(LoadColour("b", ICON_SIZE_M, &size), 2);
    EXPECT_EQ(LoadColour("c", ICON_SIZE_M, &size), -1);
}

TEST_F(IconStoreTest, BrokenIndexRecordsAreRefused) {
    WriteLibrary(ICON_SET_MAIN, ICON_SIZE_M,
                 {MakeEntry("a", ICON_SIZE_M, 1), MakeEntry("b", ICON_SIZE_M, 2)});
    std::string index = testsupport::ReadDataFile("ICONS\\ICONSM.tbl");
    const std::string data = testsupport::ReadDataFile("ICONS\\ICONSM.hoc");

    // "a": offset just past the end of the data file; "b": offset leaving less than a header.
    IconIndexRecord a = ParseIconIndexRecord(reinterpret_cast<const uint8_t*>(index.data()));
    // The second record starts 18 bytes in. The data file stays intact; just the offsets are
    // changed.
    IconIndexRecord b = ParseIconIndexRecord(reinterpret_cast<const uint8_t*>(index.data()) + 18);
    a.offset = static_cast<uint32_t>(data.size()) + 1;
    // Ten bytes remain from this offset, fewer than the 18 of an image header.
    b.offset = static_cast<uint32_t>(data.size()) - 10;
    index = FormatIconIndexRecord(a) + FormatIconIndexRecord(b);
    ASSERT_TRUE(testsupport::WriteDataFile("ICONS\\ICONSM.tbl", index));
    int size = 0;
    EXPECT_EQ(LoadColour("a", ICON_SIZE_M, &size), -1);
    EXPECT_EQ(LoadColour("b", ICON_SIZE_M, &size), -1);
}

// A name that fills all nine bytes has no terminator: never returned, the others still found.
TEST_F(IconStoreTest, NameWithoutTerminatorIsNeverReturned) {
    WriteLibrary(ICON_SET_MAIN, ICON_SIZE_M,
                 {MakeEntry("a", ICON_SIZE_M, 1), MakeEntry("b", ICON_SIZE_M, 2)});
    std::string index = testsupport::ReadDataFile("ICONS\\ICONSM.tbl");
    // Overwrites the name of the second record, terminator included, and leaves its other fields
    // alone.
    std::memcpy(index.data() + 18, "bbbbbbbbb", 9);
    ASSERT_TRUE(testsupport::WriteDataFile("ICONS\\ICONSM.tbl", index));
    int size = ICON_SIZE_M;
    // Names are compared over eight characters, so without a check for the terminator this lookup
    // would match the damaged record.
    EXPECT_EQ(icon_store.LoadIconRecord("bbbbbbbb", &size, nullptr, 1), 0);
    EXPECT_EQ(LoadColour("a", ICON_SIZE_M, &size), 1);
}

// A picture bigger than the size of its library fails (74 x 62 stored in the S library).
TEST_F(IconStoreTest, PictureLargerThanItsLibrarySizeFails) {
    SIconLibraryEntry entry = MakeEntry("big", ICON_SIZE_M, 5);
    // Writing accepts the oversized picture; the limit takes effect when it is read back as size
    // S.
    WriteLibrary(ICON_SET_MAIN, ICON_SIZE_S, {entry});
    int size = 0;
    EXPECT_EQ(LoadColour("big", ICON_SIZE_S, &size), -1);
}

TEST_F(IconStoreTest, StoredPictureFilesAreHandedOutWhole) {
    // The bytes are no real PNG and need not be: this format is stored and returned unchanged,
    // without decoding. For the same reason LoadIconImage refuses the record.
    WriteLibrary(ICON_SET_MAIN, ICON_SIZE_M, {{"photo", "\x89PNG-bytes", ICON_FORMAT_PICTURE_FILE}});
    IconIndexRecord record{};
    int size = ICON_SIZE_M;
    ASSERT_EQ(icon_store.LoadIconRecord("photo", &size, &record, 0), 1);
    std::string bytes;
    ASSERT_EQ(icon_store.GetStoredPicture(record, size, bytes), 1);
    EXPECT_EQ(bytes, "\x89PNG-bytes");
    SIconImage image;
    EXPECT_EQ(icon_store.LoadIconImage(record, size, image), 0);

    // The data file holds this one entry of 10 bytes, so the length has to be checked against the
    // file and not taken from the record.
    record.length = 1000;  // past the end of the data file
    EXPECT_EQ(icon_store.GetStoredPicture(record, size, bytes), 0);
}

// Libraries with random damage (bytes changed, files cut) only ever fail lookups or decodes.
TEST_F(IconStoreTest, FuzzedLibrariesNeverCrash) {
    std::vector<SIconLibraryEntry> entries;
    for (int i = 0; i < 6; ++i) {
        const SPicture picture = MakePicture(53, 44, static_cast<uint32_t>(i), 3);
        entries.push_back({"icon" + std::to_string(i), Encode(picture)});
    }
    WriteLibrary(ICON_SET_MAIN, ICON_SIZE_S, entries);
    const std::string index = testsupport::ReadDataFile("ICONS\\ICONSS.tbl");
    const std::string data = testsupport::ReadDataFile("ICONS\\ICONSS.hoc");
    std::mt19937 random(fuzz::Seed(77));
    for (int round = 0, rounds = fuzz::Rounds(300); round < rounds; ++round) {
        std::string bad_index = index;
        std::string bad_data = data;
        // Odd rounds damage the index, even rounds the data, so one of the two files is intact
        // each time.
        std::string& target = round % 2 ? bad_index : bad_data;
        // The bound is drawn again on every pass, which gives between 1 and 6 changes.
        for (int i = 0; i < 1 + static_cast<int>(random() % 6); ++i)
            target[random() % target.size()] = static_cast<char>(random());
        if (random() % 3 == 0) target.resize(random() % target.size());
        ASSERT_TRUE(testsupport::WriteDataFile("ICONS\\ICONSS.tbl", bad_index));
        ASSERT_TRUE(testsupport::WriteDataFile("ICONS\\ICONSS.hoc", bad_data));
        // Without this the store could go on using the libraries of the round before and miss the
        // new damage.
        icon_store.Reset();
        for (const SIconLibraryEntry& entry : entries) {
            int size = 0;
            // The result is ignored, because damage may hit a part that this icon does not use;
            // the test is that the call returns.
            LoadColour(entry.name.c_str(), ICON_SIZE_S, &size);
        }
    }
}

}  // namespace

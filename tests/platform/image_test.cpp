// Picture files: loading, saving, scaling and quarter turns.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "platform/image.h"

namespace {

using namespace plat;

// Saves small generated pictures to temporary files, loads them back from disk or memory and
// compares pixels. The process id in each name keeps test programs running side by side from
// sharing files, and the tests remove their files at the end. Failure tests pass in a known
// picture and check that it comes back unchanged, along with an error text. Damaged input is made
// by writing a good file first and altering its bytes.
std::string GetTempPath(const std::string& name) {
    const std::string unique = std::to_string(getpid()) + "_" + name;
    return (std::filesystem::temp_directory_path() / ("zeph_image_test_" + unique)).string();
}

// The six colours all differ and the sides are unequal, so swapped channels, a mirrored row or a
// wrong turn show up.
CSurface MakePicture() {
    CSurface picture(3, 2, EPixelFormat::RGB_32);
    picture.SetPixel(0, 0, 0x0000FF);
    picture.SetPixel(1, 0, 0x00FF00);
    picture.SetPixel(2, 0, 0xFF0000);
    picture.SetPixel(0, 1, 0xFFFFFF);
    picture.SetPixel(1, 1, 0x123456);
    picture.SetPixel(2, 1, 0x000000);
    return picture;
}

// Sizes are compared first, and a mismatch returns from here before any pixel is read; the calling
// test still goes on.
void ExpectSamePixels(const CSurface& a, const CSurface& b) {
    ASSERT_EQ(a.GetWidth(), b.GetWidth());
    ASSERT_EQ(a.GetHeight(), b.GetHeight());
    for (int y = 0; y < a.GetHeight(); ++y) {
        for (int x = 0; x < a.GetWidth(); ++x)
            EXPECT_EQ(a.GetPixelColor(x, y), b.GetPixelColor(x, y)) << x << "," << y;
    }
}

TEST(Image, LosslessFormatsRoundTrip) {
    for (const char* extension : {".bmp", ".png"}) {
        const std::string path = GetTempPath(std::string("round") + extension);
        std::string error;
        ASSERT_TRUE(SavePicture(MakePicture(), path, &error)) << error;
        CSurface loaded;
        ASSERT_TRUE(LoadPicture(path, loaded, &error)) << error;
        ExpectSamePixels(loaded, MakePicture());
        std::filesystem::remove(path);
    }
}

// A screen dump of an 8-bit surface is saved in its palette colours.
TEST(Image, BmpDumpOfAnIndexedSurface) {
    CSurface icon(2, 1, EPixelFormat::INDEXED_8);
    icon.SetPixel(0, 0, 245);
    icon.SetPixel(1, 0, 246);
    const std::string path = GetTempPath("dump.bmp");
    std::string error;
    ASSERT_TRUE(SaveBmp(icon, path, &error)) << error;
    CSurface loaded;
    ASSERT_TRUE(LoadPicture(path, loaded, &error)) << error;
    // The file stores colours and not indices: 245 comes back as its palette colour.
    EXPECT_EQ(loaded.GetPixel(0, 0), 0xF0FFFFu);
    EXPECT_EQ(loaded.GetPixel(1, 0), 0xDDDDDDu);
    std::filesystem::remove(path);
}

TEST(Image, JpegAndGifLoad) {
    const std::string jpeg = GetTempPath("picture.jpg");
    CSurface grey(16, 16, EPixelFormat::RGB_32);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x)
            grey.SetPixel(x, y, 0x808080);
    }
    std::string error;
    ASSERT_TRUE(SavePicture(grey, jpeg, &error)) << error;
    CSurface loaded;
    ASSERT_TRUE(LoadPicture(jpeg, loaded, &error)) << error;
    // JPEG is lossy, so even a plain grey may come back slightly off.
    EXPECT_NEAR(GetGreen(loaded.GetPixel(8, 8)), 0x80, 3);
    // Quality trades size: a noisy picture at 10 is smaller than at 95.
    CSurface noise(64, 64, EPixelFormat::RGB_32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x)
            noise.SetPixel(x, y, static_cast<uint32_t>((x * 7919 + y * 104729) * 2654435761u));
    }
    ASSERT_TRUE(SavePicture(noise, jpeg, &error, 10)) << error;
    // The size is read now because the next save overwrites the same file.
    const auto low_size = std::filesystem::file_size(jpeg);
    ASSERT_TRUE(SavePicture(noise, jpeg, &error, 95)) << error;
    EXPECT_LT(low_size, std::filesystem::file_size(jpeg));
    std::filesystem::remove(jpeg);
    // A 1 x 1 GIF whose only pixel is palette colour 0, red.
    const std::string gif(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\x00"
        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
        35);
    // The data holds zero bytes, so the string was built with an explicit length and would
    // otherwise end at the first one. The palette stores red first, while a colour value keeps red
    // in its low byte, hence 0x0000FF.
    ASSERT_TRUE(LoadPictureFromMemory(gif, loaded, &error)) << error;
    EXPECT_EQ(loaded.GetWidth(), 1);
    EXPECT_EQ(loaded.GetPixel(0, 0), 0x0000FFu);
}

TEST(Image, TransparentPixelsTakeTheBackground) {
    // A 1 x 1 GIF whose only pixel is palette colour 0 (white), marked transparent.
    const std::string gif(
        "GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\xFF\xFF\x00\x00\x00"
        "\x21\xF9\x04\x01\x00\x00\x00\x00"
        ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
        43);
    CSurface loaded;
    std::string error;
    // The last argument is the background; white in the result would mean that the transparency
    // mark was ignored.
    ASSERT_TRUE(LoadPictureFromMemory(gif, loaded, &error, 0x00FF00)) << error;
    EXPECT_EQ(loaded.GetPixel(0, 0), 0x00FF00u);
}

TEST(Image, BadFilesAreRefusedAndLeaveThePictureAlone) {
    CSurface picture = MakePicture();
    std::string error;
    EXPECT_FALSE(LoadPicture(GetTempPath("missing.png"), picture, &error));
    EXPECT_FALSE(error.empty());
    const std::string corrupt = GetTempPath("corrupt.png");
    {
        // The inner block closes the file, so its contents are on disk before loading starts.
        std::ofstream out(corrupt, std::ios::binary);
        // The signature is a valid one, so the failure has to come from what follows it.
        out << "\x89PNG\r\n\x1a\n not really a picture";
    }
    // Clearing the text proves that the next message belongs to the next call.
    error.clear();
    EXPECT_FALSE(LoadPicture(corrupt, picture, &error));
    EXPECT_FALSE(error.empty());
    std::filesystem::remove(corrupt);
    EXPECT_FALSE(LoadPictureFromMemory("", picture, &error));
    ExpectSamePixels(picture, MakePicture());
    // The extension picks the format, and an unknown one is refused.
    EXPECT_FALSE(SavePicture(picture, GetTempPath("picture.xyz"), &error));
    EXPECT_FALSE(SaveBmp(picture, "/nonexistent-folder/x.bmp", &error));
}

// A damaged PNG whose text chunk after the picture claims a gigabyte (from a fuzzing run: the decoder
// filled that much memory) is refused at once, from a file and from memory.
TEST(Image, APngChunkLongerThanTheFileIsRefused) {
    const std::string path = GetTempPath("good.png");
    std::string error;
    ASSERT_TRUE(SavePicture(MakePicture(), path, &error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::string png{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    // The chunk type follows a four byte length, so stepping back 4 finds the start of the chunk,
    // and the insertion falls between whole chunks.
    const size_t end = png.rfind("IEND") - 4;
    // Four length bytes, four type bytes and three of data make 11. The length is stored high byte
    // first: 0x40000025 is just over a gigabyte, while only a few bytes follow.
    png.insert(end, std::string("\x40\x00\x00\x25tEXtk\0v", 11));
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << png;
    }
    CSurface picture = MakePicture();
    error.clear();
    EXPECT_FALSE(LoadPicture(path, picture, &error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    error.clear();
    // The same bytes must be refused without a file, so the check cannot rest on the file's size
    // on disk.
    EXPECT_FALSE(LoadPictureFromMemory(png, picture, &error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    ExpectSamePixels(picture, MakePicture());
    std::filesystem::remove(path);
}

// A small BMP whose header declares a side no surface can take (from a fuzzing run: four pixels by six
// million took seconds to decode) is refused as too large, from a file and from memory.
TEST(Image, APictureLargerThanASurfaceIsRefused) {
    const std::string path = GetTempPath("tall.bmp");
    std::string error;
    ASSERT_TRUE(SaveBmp(MakePicture(), path, &error)) << error;
    // Opening for both reading and writing keeps the contents, so only the four bytes of the
    // height change.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    // The field is 32 bits wide and stored low byte first; the value is written as it lies in
    // memory, which matches on a little-endian machine.
    const int32_t height = 6'000'000;
    file.seekp(22);  // the height field of the BMP header
    file.write(reinterpret_cast<const char*>(&height), sizeof height);
    // Closing flushes the new height before the picture is loaded.
    file.close();
    CSurface picture = MakePicture();
    EXPECT_FALSE(LoadPicture(path, picture, &error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    std::ifstream in(path, std::ios::binary);
    const std::string bmp{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    error.clear();
    EXPECT_FALSE(LoadPictureFromMemory(bmp, picture, &error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    ExpectSamePixels(picture, MakePicture());
    std::filesystem::remove(path);
}

TEST(Image, ScalingAndQuarterTurns) {
    CSurface big = ScaleSurface(MakePicture(), 30, 20);
    EXPECT_EQ(big.GetWidth(), 30);
    EXPECT_EQ(big.GetHeight(), 20);
    // Each source pixel becomes a 10 x 10 block, and (2, 2) lies well inside the first.
    EXPECT_EQ(big.GetPixel(2, 2), 0x0000FFu);
    // A zero side gives an empty surface, not an error.
    EXPECT_TRUE(ScaleSurface(MakePicture(), 0, 20).IsEmpty());

    // Clockwise: the left column becomes the top row, read from the bottom up.
    CSurface turned = RotateSurface(MakePicture(), 1);
    ASSERT_EQ(turned.GetWidth(), 2);
    ASSERT_EQ(turned.GetHeight(), 3);
    // Source pixel (0, 1), bottom left, moves to the top left, and the old top left (0, 0) to the
    // top right. The old top right ends at the bottom right.
    EXPECT_EQ(turned.GetPixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(turned.GetPixel(1, 0), 0x0000FFu);
    EXPECT_EQ(turned.GetPixel(1, 2), 0xFF0000u);
    // Turns count modulo 4, so four change nothing and -1 equals 3.
    ExpectSamePixels(RotateSurface(MakePicture(), 4), MakePicture());
    ExpectSamePixels(RotateSurface(MakePicture(), -1), RotateSurface(MakePicture(), 3));
    ExpectSamePixels(RotateSurface(RotateSurface(MakePicture(), 2), 2), MakePicture());
}

}  // namespace

// gen-progind SHARE_FOLDER FRAMES: draws the busy pop-up's animation into SHARE_FOLDER as
// SYSTEM\PROGIND\0.HOC .. <FRAMES - 1>.HOC, device image records in the device palette. Each frame is a row
// of FRAMES rounded squares on white (which the pop-up shows as its own yellow); in frame n square n is dark
// blue and the two before it fade out behind it, so the frames played in turn show a light running right.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/app.h"
#include "platform/datafolder.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/paths.h"
#include "screen/icon_pack.h"

namespace {

using plat::COLORREF;

constexpr int SQUARE_PX = 16;
constexpr int GAP_PX = 8;
constexpr int MARGIN_PX = 4;
constexpr int MAX_WIDTH_PX = 230;  // the widest frame the pop-up shows beside a Cancel button
// COLORREF values (blue in the high byte): the running light, its trail, the resting squares.
constexpr COLORREF TRAIL[] = {0x993300, 0xCC9966, 0xFFCC99};
constexpr COLORREF RESTING = 0xCCCCCC;

void Fill(plat::CSurface& surface, int x, int y, int width, int height, COLORREF colour) {
    plat::CDeviceContext dc(&surface);
    dc.FillSolidRect({x, y, x + width, y + height}, colour);
}

// A square with its corners cut by 2 pixels.
void DrawSquare(plat::CSurface& surface, int x, int y, COLORREF colour) {
    Fill(surface, x + 2, y, SQUARE_PX - 4, SQUARE_PX, colour);
    Fill(surface, x, y + 2, SQUARE_PX, SQUARE_PX - 4, colour);
    Fill(surface, x + 1, y + 1, SQUARE_PX - 2, SQUARE_PX - 2, colour);
}

COLORREF SquareColour(int square, int frame, int frames) {
    const int behind = (frame - square + frames) % frames;
    return behind < int(std::size(TRAIL)) ? TRAIL[behind] : RESTING;
}

plat::CSurface DrawFrame(int frame, int frames) {
    const int width = 2 * MARGIN_PX + frames * SQUARE_PX + (frames - 1) * GAP_PX;
    const int height = 2 * MARGIN_PX + SQUARE_PX;
    plat::CSurface surface(width, height, plat::EPixelFormat::RGB_32);
    Fill(surface, 0, 0, width, height, plat::WHITE);
    for (int square = 0; square < frames; ++square)
        DrawSquare(surface, MARGIN_PX + square * (SQUARE_PX + GAP_PX), MARGIN_PX,
                   SquareColour(square, frame, frames));
    return surface;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "gen-progind: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gen-progind SHARE_FOLDER FRAMES\n");
        return 2;
    }
    const int frames = std::atoi(argv[2]);
    if (frames < 2 || 2 * MARGIN_PX + frames * (SQUARE_PX + GAP_PX) - GAP_PX > MAX_WIDTH_PX)
        return Fail("the frames would not fit the pop-up");
    plat::CPlatformApp app(argc, argv);
    std::string message;
    if (!plat::SetDataFolder(argv[1], &message)) return Fail(message);
    if (!plat::CreateFolder("SYSTEM\\PROGIND")) return Fail("cannot create SYSTEM\\PROGIND");
    for (int frame = 0; frame < frames; ++frame) {
        const std::string record = EncodeIconSurface(QuantiseToPalette(DrawFrame(frame, frames)));
        const std::string name = "SYSTEM\\PROGIND\\" + std::to_string(frame) + ".HOC";
        if (!plat::SaveFileAtomically(name, record)) return Fail(plat::GetLastFileError());
    }
    std::printf("gen-progind: %d frames\n", frames);
    return 0;
}

// gen-bitmaps FOLDER: draws the screen's built-in bitmaps into FOLDER as <id>.BMP: flat faces in the device
// palette on the key-area grey (0xDDDDDD, which the screen treats as transparent when it lays a face on
// another background), whose white inside takes the key colour.
//   key faces (face plus a 6-pixel shadow): 151 (80 x 82 face), 242 (72 x 67 in 77 x 73), 216 (59 x 58),
//   241 (148 x 138), 240 (186 x 216), 239 (384 x 216); keyboard key 150 (70 x 62);
//   menu button faces 159 (74 x 56), 163 (164 x 56), 160 (63 x 56), 158 (250 x 56), 157 (74 x 56, pressed);
//   status panel 161 (380 x 66); colour picker: 259 hue/saturation field (330 x 330: hue rising to the
//   right, saturation upwards, at the middle luminosity, inside a 4-pixel frame), 264 luminosity slider
//   (32 x 190, the picker draws its gradient), 262 slider mark (15 x 28), 263 text preview banner
//   (330 x 32); scroll arrows 249 up, 252 down, 254 left, 251 right (40 x 40); list scroll bar: 255 track
//   (19 x 352), 253 thumb (18 x 20); the phone's status pictures: the phone 266 without link (grey), 267
//   ready (black), 268 in a call (green), 269 ringing (red), each 35 x 31; the antenna 237 (12 x 31) beside
//   which the signal bars are drawn, 233 no service (36 x 31: the antenna crossed out), 234 new message (an
//   envelope, 29 x 18), 238 phone book changed (20 x 18).
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/app.h"
#include "platform/gdi.h"
#include "platform/image.h"
#include "screen/colorpicker.h"
#include "screen/display.h"

namespace {

using plat::COLORREF;

COLORREF Palette(int index) {
    return plat::GetDevicePaletteColor(index);
}

plat::CSurface MakeSurface(int width, int height, COLORREF background) {
    plat::CSurface surface(width, height, plat::EPixelFormat::RGB_32);
    plat::CDeviceContext dc(&surface);
    dc.FillSolidRect({0, 0, width, height}, background);
    return surface;
}

void Fill(plat::CSurface& surface, int x, int y, int width, int height, COLORREF colour) {
    plat::CDeviceContext dc(&surface);
    dc.FillSolidRect({x, y, x + width, y + height}, colour);
}

// A rounded rectangle: corners cut by 2 pixels, a one-pixel outline around a filled inside.
void DrawRoundedBox(plat::CSurface& surface, int x, int y, int width, int height, COLORREF outline,
                    COLORREF inside) {
    Fill(surface, x + 2, y, width - 4, height, outline);
    Fill(surface, x, y + 2, width, height - 4, outline);
    Fill(surface, x + 1, y + 1, width - 2, height - 2, outline);
    Fill(surface, x + 2, y + 1, width - 4, height - 2, inside);
    Fill(surface, x + 1, y + 2, width - 2, height - 4, inside);
}

// A face with its shadow 4 pixels right and down, on grey; the bitmap is 6 pixels larger than the face
// unless a size is given.
plat::CSurface DrawKeyFace(int face_width, int face_height, int bitmap_width = 0, int bitmap_height = 0) {
    plat::CSurface surface = MakeSurface(bitmap_width ? bitmap_width : face_width + 6,
                                         bitmap_height ? bitmap_height : face_height + 6, KEY_AREA_GREY);
    DrawRoundedBox(surface, 4, 4, face_width, face_height, Palette(249), Palette(249));
    DrawRoundedBox(surface, 0, 0, face_width, face_height, Palette(251), plat::WHITE);
    return surface;
}

plat::CSurface DrawPressedMenuFace(int face_width, int face_height) {
    plat::CSurface surface = MakeSurface(face_width + 6, face_height + 6, KEY_AREA_GREY);
    DrawRoundedBox(surface, 4, 4, face_width, face_height, Palette(251), Palette(247));
    return surface;
}

plat::CSurface DrawStatusPanel() {
    plat::CSurface surface = MakeSurface(380, 66, KEY_AREA_GREY);
    DrawRoundedBox(surface, 0, 0, 380, 66, Palette(250), KEY_AREA_GREY);
    return surface;
}

constexpr int PICKER_FRAME = 4;

// A panel of the picker: a black frame and a grey bevel around a white inside.
plat::CSurface DrawPickerPanel(int width, int height) {
    plat::CSurface surface = MakeSurface(width, height, plat::BLACK);
    Fill(surface, 1, 1, width - 2, height - 2, Palette(251));
    Fill(surface, PICKER_FRAME - 1, PICKER_FRAME - 1, width - 2 * PICKER_FRAME + 2,
         height - 2 * PICKER_FRAME + 2, plat::BLACK);
    Fill(surface, PICKER_FRAME, PICKER_FRAME, width - 2 * PICKER_FRAME, height - 2 * PICKER_FRAME,
         plat::WHITE);
    return surface;
}

// Each pixel of the inside shows the hue and saturation a click there chooses.
plat::CSurface DrawColourField() {
    constexpr int SIZE = 330;
    plat::CSurface surface = DrawPickerPanel(SIZE, SIZE);
    for (int y = 0; y < SIZE - 2 * PICKER_FRAME; ++y) {
        for (int x = 0; x < SIZE - 2 * PICKER_FRAME; ++x) {
            int r = 0, g = 0, b = 0;
            HslToRgb240(int(x / FIELD_PIXELS_PER_STEP), 240 - int(y / FIELD_PIXELS_PER_STEP), 120, &r, &g,
                        &b);
            Fill(surface, PICKER_FRAME + x, PICKER_FRAME + y, 1, 1, plat::MakeRgb(r, g, b));
        }
    }
    return surface;
}

// A triangle on grey pointing left at the slider, its tip at row 13.
plat::CSurface DrawSliderMark() {
    plat::CSurface surface = MakeSurface(15, 28, KEY_AREA_GREY);
    for (int y = 0; y < 28; ++y) {
        const int indent = std::abs(y - 13);
        Fill(surface, indent, y, 15 - indent, 1, plat::BLACK);
    }
    return surface;
}

// A filled triangle pointing in direction (dx, dy) on a key face.
plat::CSurface DrawScrollArrow(int dx, int dy) {
    plat::CSurface surface = DrawKeyFace(34, 34);
    for (int step = 0; step < 12; ++step) {
        const int half = step;
        const int along = dx + dy > 0 ? 11 + step : 22 - step;  // from the tip back to the base
        if (dx == 0)
            Fill(surface, 17 - half, along, 2 * half + 1, 1, plat::BLACK);
        else
            Fill(surface, along, 17 - half, 1, 2 * half + 1, plat::BLACK);
    }
    return surface;
}

// A list's scroll-bar track: a sunken groove.
plat::CSurface DrawScrollTrack() {
    plat::CSurface surface = MakeSurface(19, 352, Palette(251));
    Fill(surface, 1, 1, 17, 350, Palette(247));
    return surface;
}

// The scroll bar's thumb: a raised block.
plat::CSurface DrawScrollThumb() {
    plat::CSurface surface = MakeSurface(18, 20, plat::BLACK);
    Fill(surface, 1, 1, 16, 18, plat::WHITE);
    Fill(surface, 2, 2, 15, 17, Palette(251));
    return surface;
}

// A handset upright: ear piece, grip and mouth piece.
plat::CSurface DrawPhone(COLORREF colour) {
    plat::CSurface surface = MakeSurface(35, 31, KEY_AREA_GREY);
    Fill(surface, 12, 2, 11, 27, colour);
    Fill(surface, 14, 5, 7, 9, plat::WHITE);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            Fill(surface, 14 + 3 * column, 17 + 3 * row, 2, 2, plat::WHITE);
    return surface;
}

plat::CSurface DrawAntenna(int width) {
    plat::CSurface surface = MakeSurface(width, 31, KEY_AREA_GREY);
    Fill(surface, 5, 8, 2, 20, plat::BLACK);
    for (int step = 0; step < 5; ++step) {
        Fill(surface, 1 + step, 3 + step, 1, 1, plat::BLACK);
        Fill(surface, 10 - step, 3 + step, 1, 1, plat::BLACK);
    }
    return surface;
}

plat::CSurface DrawNoService() {
    plat::CSurface surface = DrawAntenna(36);
    const COLORREF red = plat::MakeRgb(255, 0, 0);
    for (int step = 0; step < 16; ++step) {
        Fill(surface, 16 + step, 8 + step, 2, 2, red);
        Fill(surface, 31 - step, 8 + step, 2, 2, red);
    }
    return surface;
}

plat::CSurface DrawEnvelope() {
    plat::CSurface surface = MakeSurface(29, 18, plat::BLACK);
    Fill(surface, 1, 1, 27, 16, plat::WHITE);
    for (int step = 0; step < 9; ++step) {
        Fill(surface, 1 + step + step / 2, 1 + step, 2, 1, plat::BLACK);
        Fill(surface, 26 - step - step / 2, 1 + step, 2, 1, plat::BLACK);
    }
    return surface;
}

plat::CSurface DrawBook() {
    plat::CSurface surface = MakeSurface(20, 18, plat::BLACK);
    Fill(surface, 2, 1, 17, 16, Palette(250));
    for (int line = 0; line < 4; ++line)
        Fill(surface, 6, 4 + 3 * line, 10, 1, plat::WHITE);
    return surface;
}

struct SBitmap {
    int id;
    std::function<plat::CSurface()> draw;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen-bitmaps FOLDER\n");
        return 2;
    }
    plat::CPlatformApp app(argc, argv);
    const SBitmap bitmaps[] = {
        {151, [] { return DrawKeyFace(80, 82); }},
        {242, [] { return DrawKeyFace(72, 67, 77, 73); }},
        {216, [] { return DrawKeyFace(59, 58); }},
        {241, [] { return DrawKeyFace(148, 138); }},
        {240, [] { return DrawKeyFace(186, 216); }},
        {239, [] { return DrawKeyFace(384, 216); }},
        {150, [] { return DrawKeyFace(70, 62); }},
        {159, [] { return DrawKeyFace(74, 56); }},
        {163, [] { return DrawKeyFace(164, 56); }},
        {160, [] { return DrawKeyFace(63, 56); }},
        {158, [] { return DrawKeyFace(250, 56); }},
        {157, [] { return DrawPressedMenuFace(74, 56); }},
        {161, DrawStatusPanel},
        {259, DrawColourField},
        {262, DrawSliderMark},
        {263, [] { return DrawPickerPanel(330, 32); }},
        {264, [] { return DrawPickerPanel(32, 190); }},
        {249, [] { return DrawScrollArrow(0, -1); }},
        {252, [] { return DrawScrollArrow(0, 1); }},
        {254, [] { return DrawScrollArrow(-1, 0); }},
        {251, [] { return DrawScrollArrow(1, 0); }},
        {255, DrawScrollTrack},
        {253, DrawScrollThumb},
        {266, [] { return DrawPhone(Palette(249)); }},
        {267, [] { return DrawPhone(plat::BLACK); }},
        {268, [] { return DrawPhone(plat::MakeRgb(0, 187, 0)); }},
        {269, [] { return DrawPhone(plat::MakeRgb(255, 0, 0)); }},
        {237, [] { return DrawAntenna(12); }},
        {233, DrawNoService},
        {234, DrawEnvelope},
        {238, DrawBook},
    };
    for (const SBitmap& bitmap : bitmaps) {
        const std::string path = std::string(argv[1]) + "/" + std::to_string(bitmap.id) + ".BMP";
        std::string error;
        if (!plat::SaveBmp(bitmap.draw(), path, &error)) {
            std::fprintf(stderr, "gen-bitmaps: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
    }
    return 0;
}

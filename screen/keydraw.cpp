// Key faces, pictures with the picture cache, labels and whole keys.
#include "screen/keydraw.h"

#include <strings.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/Settings.h"
#include "base/io.h"
#include "base/msgtext.h"
#include "base/upcalls.h"
#include "platform/image.h"
#include "runtime/globals.h"
#include "screen/display.h"
#include "screen/fonts.h"
#include "screen/icon.h"
#include "screen/keygrid.h"
#include "screen/menu.h"
#include "screen/menu_ids.h"
#include "screen/store.h"

int last_drawn_location = NO_KEY_LOCATION;

namespace {

constexpr plat::COLORREF LABEL_FILL = 0xFFFFF0;
constexpr plat::COLORREF DIM_DARK = 0x3F3F3F;
constexpr uint32_t LABEL_FLAGS = 0x110025;  // one centred line, cut to the width, transparent
constexpr uint32_t TEXT_KEY_FLAGS = 0x100015;
constexpr uint32_t KEY_CHAR_FLAGS = plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE;
// One cache slot per key location (row << 4 | column, up to 0x6F), each tall enough for the large class.
constexpr int CACHE_SLOTS = 112;
constexpr int CACHE_SLOT_HEIGHT_PX = 62;
constexpr int CACHE_SMALL_SLOT_HEIGHT_PX = 44;
constexpr int CACHE_WIDTH_PX = 74;

// The decoded picture of each class, in the device palette.
std::array<plat::CSurface, 3> picture_buffers;
plat::CSurface picture_cache;

plat::COLORREF RgbBits(uint32_t colour) {
    return colour & 0xFFFFFF;
}

bool IsGridKeyType(int type) {
    return type > 0 && type <= SIXTY_LOC_KEY && key_face_bitmaps[type].width > 0;
}

const SKeyGeometry& GetGeometry(int type) {
    return screen_layout[(type >= 0 && type < KEYTYPES) ? type : 1];
}

int GetLabelPlacement() {
    return status.LabelsOnTop ? 1 : 0;
}

void CreatePictureBuffers() {
    if (!picture_buffers[0].IsEmpty()) return;
    for (int picture_class = 0; picture_class < 3; ++picture_class) {
        int width = 0, height = 0;
        GetPictureClassSize(picture_class, &width, &height);
        picture_buffers[picture_class] = plat::CSurface(width, height, plat::EPixelFormat::INDEXED_8);
    }
}

void FillWithPlaceholder(plat::CSurface& buffer) {
    for (int y = 0; y < buffer.GetHeight(); ++y)
        for (int x = 0; x < buffer.GetWidth(); ++x)
            buffer.SetPixel(x, y, ICON_PLACEHOLDER_INDEX);
}

void CopyIconImage(const SIconImage& image, plat::CSurface& buffer) {
    for (int y = 0; y < buffer.GetHeight(); ++y)
        for (int x = 0; x < buffer.GetWidth(); ++x) {
            const bool inside = x < image.width_px && y < image.height_px;
            buffer.SetPixel(x, y,
                            inside ? image.pixels[static_cast<size_t>(y) * image.stride_bytes + x] : 255);
        }
}

// Decodes a picture of the icon store into the buffer of the class where it was found; false when it is
// missing or broken. A record that holds a picture file is loaded and fitted into the buffer.
bool DecodeIconPicture(const char* iconName, int* pictureClass) {
    IconIndexRecord record{};
    if (!icon_store.LoadIconRecord(iconName, pictureClass, &record, 0)) return false;
    plat::CSurface& buffer = picture_buffers[*pictureClass];
    if (record.format == ICON_FORMAT_DEVICE) {
        SIconImage image;
        if (!icon_store.LoadIconImage(record, *pictureClass, image)) return false;
        CopyIconImage(image, buffer);
        return true;
    }
    std::string bytes;
    plat::CSurface picture;
    if (!icon_store.GetStoredPicture(record, *pictureClass, bytes) ||
        !plat::LoadPictureFromMemory(bytes, picture, nullptr))
        return false;
    plat::CDeviceContext into(&buffer);
    plat::CDeviceContext from(&picture);
    into.StretchBlt(0, 0, buffer.GetWidth(), buffer.GetHeight(), from, 0, 0, picture.GetWidth(),
                    picture.GetHeight(), plat::SRCCOPY);
    return true;
}

void CacheIconBitmap(int slot, const plat::CSurface& buffer, int dstClass) {
    if (slot < 0 || slot >= CACHE_SLOTS) return;
    if (picture_cache.IsEmpty())
        picture_cache =
            plat::CSurface(CACHE_WIDTH_PX, CACHE_SLOTS * CACHE_SLOT_HEIGHT_PX, plat::EPixelFormat::RGB_32);
    int width = 0, height = 0;
    GetPictureClassSize(dstClass, &width, &height);
    const int slot_height = dstClass == 0 ? CACHE_SMALL_SLOT_HEIGHT_PX : CACHE_SLOT_HEIGHT_PX;
    plat::CDeviceContext into(&picture_cache);
    plat::CDeviceContext from(const_cast<plat::CSurface*>(&buffer));
    into.StretchBlt(0, slot * slot_height, width, height, from, 0, 0, buffer.GetWidth(), buffer.GetHeight(),
                    plat::SRCCOPY);
}

bool IsInActivityRow(const KeyDef& key) {
    if (key.row != 0 || (key.type != 1 && key.type != 5 && key.type != 7)) return false;
    if (!in_menu) return bIsCommMode();
    return menutab && (menutab->id == MENU_ID_MODIFY_ACTIVITY || menutab->id == MENU_ID_ACTIVITY_EDITOR);
}

// The part of a label that is shown: function items before its first plain character are left out when
// words follow them (a message that begins with a function is shown by its words).
const char* ShownLabelPart(const char* label) {
    const char* p = label;
    while (*p && GetItemLength(p) > 0)
        p += GetItemLength(p);
    for (const char* q = p; *q; q += std::max(GetItemLength(q), 1))
        if (GetItemLength(q) == 0 && *q != ' ') return p;
    return label;
}

}  // namespace

std::string KeyLabelText(const char* whole, bool hasPicture, bool* isSpecial) {
    const char* label = ShownLabelPart(whole);
    std::string text = label;
    *isSpecial = false;
    if (bIsLeadByte(label[0]) && !hasPicture) {
        const int code = static_cast<uint8_t>(label[1]);
        ZEPH_ASSERT(isfunc(code) || code == 1);
        text = GetFunctionName(code);
        for (char& c : text)
            if (c == '-') c = '\n';
        *isSpecial = true;
    } else if (std::strpbrk(label, "\xA4\xA5\xA6\xA7")) {
        char rendered[LABELLEN + 1];
        RenderMessageText(label, LABELLEN, rendered, 2);
        text = rendered;
        *isSpecial = true;
    } else if (std::strcmp(label, "\r") == 0) {
        text = "<RETURN>";
    }
    if (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

namespace {

int TextWidth(const std::string& text, int font) {
    plat::SIZE size;
    GetTextExtent(text.c_str(), font, &size);
    return size.cx;
}

void TrimTrailingBlanks(std::string& line) {
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
}

// The pieces a line may break after: runs of characters ending in a blank, '/' or '-'.
std::vector<std::string> SplitAtBreaks(const std::string& paragraph) {
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : paragraph) {
        piece += c;
        if (c == ' ' || c == '/' || c == '-') {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

// A piece cut where it stops fitting, part after part.
std::vector<std::string> CutWhereItStopsFitting(std::string piece, int font, int width) {
    std::vector<std::string> parts;
    while (!piece.empty()) {
        size_t fits = 1;
        while (fits < piece.size() && TextWidth(piece.substr(0, fits + 1), font) <= width)
            ++fits;
        parts.push_back(piece.substr(0, fits));
        piece.erase(0, fits);
    }
    return parts;
}

// The piece cut into count parts of about as many characters each, every part but the last ending in the
// mark; empty when a part would not fit.
std::vector<std::string> CutEvenly(const std::string& piece, size_t count, const char* mark, int font,
                                   int width) {
    std::vector<std::string> parts;
    size_t begin = 0;
    for (size_t i = 1; i <= count; ++i) {
        const size_t end = piece.size() * i / count;
        parts.push_back(piece.substr(begin, end - begin) + (i < count ? mark : ""));
        if (TextWidth(parts.back(), font) > width) return {};
        begin = end;
    }
    return parts;
}

// Adds a piece wider than the width by itself: cut into as few parts as fit, of about even length where
// they fit so ("CHARAC" "TER" rather than "CHARACTE" "R"), each part that goes on on the next line marked
// with a hyphen where the part still fits with it ("CHAR-" "ACTER"); the last part stays open on the line.
void AddSplitPiece(const std::string& piece, int font, int width, std::vector<std::string>* lines,
                   std::string* line) {
    std::vector<std::string> parts = CutWhereItStopsFitting(piece, font, width);
    if (parts.empty()) return;
    for (const char* mark : {"-", ""}) {
        if (std::vector<std::string> even = CutEvenly(piece, parts.size(), mark, font, width);
            !even.empty()) {
            parts = std::move(even);
            break;
        }
    }
    lines->insert(lines->end(), parts.begin(), parts.end() - 1);
    *line = parts.back();
}

void EndWithEllipsis(std::string& line, int font, int width) {
    TrimTrailingBlanks(line);
    while (!line.empty() && TextWidth(line + "...", font) > width)
        line.pop_back();
    TrimTrailingBlanks(line);
    line += "...";
}

// The smallest font a label under a picture may take so that none of its words is split.
constexpr int SMALLEST_LABEL_FONT = 2;

// True when no word of the text (a piece up to a blank, '/' or '-') is wider than the width in the font.
bool bEveryWordFits(const std::string& text, int font, int width) {
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        for (std::string piece : SplitAtBreaks(text.substr(start, end - start))) {
            TrimTrailingBlanks(piece);
            if (TextWidth(piece, font) > width) return false;
        }
        start = end + 1;
    }
    return true;
}

// The label font, else the first smaller font (down to font 2) in which the text fits; 0 when none does.
// Fonts shrink one number at a time, except font 1, which is larger than font 2.
int FirstFittingLabelFont(int label_font, const std::function<bool(int)>& fits) {
    if (fits(label_font)) return label_font;
    for (int font = label_font == 1 ? SMALLEST_LABEL_FONT : label_font - 1; font >= SMALLEST_LABEL_FONT;
         --font)
        if (fits(font)) return font;
    return 0;
}

// The font of a label under a picture: the label font of the type, or, when one of its words does not
// fit the line there, the first smaller font (down to font 2) in which every word fits, so that a long
// word ("Maintenance") is shown whole; when none holds it, the label font (the word is split).
int ChoosePictureLabelFont(const std::string& text, const SKeyGeometry& geometry) {
    const int font = FirstFittingLabelFont(geometry.label_font, [&](int candidate) {
        return bEveryWordFits(text, candidate, geometry.label_width);
    });
    return font > 0 ? font : geometry.label_font;
}

void DrawLabelLine(int x, int y, const char* text, int type, int font, int bFill, plat::COLORREF textColour,
                   plat::CDeviceContext* hdc) {
    const SKeyGeometry& geometry = GetGeometry(type);
    const int label_top = geometry.label_top[GetLabelPlacement()];
    plat::RECT rect;
    rect.left = x + geometry.label_left;
    rect.top = y + label_top + 1;
    rect.right = rect.left + geometry.label_width;
    rect.bottom = rect.top + geometry.label_height;
    if (bFill) FillScreenRect(rect.left - 1, y + label_top, rect.right, rect.bottom - 1, LABEL_FILL, hdc);
    DrawTextInRect(KEY_AREA_GREY, textColour, font, text, &rect, LABEL_FLAGS, -1, hdc);
}

// A label too wide for one line takes two: the label rectangle grows by one line towards the picture
// (upwards, or downwards when the labels are on top), on the key colour.
void DrawTwoLineKeyLabel(int x, int y, const std::vector<std::string>& lines, int font, const KeyDef& key,
                         plat::COLORREF textColour, plat::CDeviceContext* hdc) {
    const SKeyGeometry& geometry = GetGeometry(key.type);
    const int label_top = geometry.label_top[GetLabelPlacement()];
    const int left = x + geometry.label_left;
    const int right = left + geometry.label_width;
    const int line_height = geometry.label_height;
    const bool grows_up = GetLabelPlacement() == 0;
    const int first_top = y + label_top + 1 - (grows_up ? line_height : 0);
    FillScreenRect(left - 1, first_top, right, first_top + 2 * line_height - 1, RgbBits(key.colour), hdc);
    for (int i = 0; i < 2; ++i) {
        const plat::RECT rect{left, first_top + i * line_height, right, first_top + (i + 1) * line_height};
        DrawTextInRect(KEY_AREA_GREY, textColour, font, lines[size_t(i)].c_str(), &rect, LABEL_FLAGS, -1,
                       hdc);
    }
}

// The lines of a label under (or over) a picture, in the font ChoosePictureLabelFont gives it: one, or two
// when it does not fit one.
std::vector<std::string> PictureLabelLines(const std::string& text, const SKeyGeometry& geometry, int* font) {
    *font = ChoosePictureLabelFont(text, geometry);
    return WrapTextToWidth(text.c_str(), *font, geometry.label_width, 2);
}

void DrawPictureKeyLabel(const KeyDef& key, int x, int y, const std::string& text, plat::COLORREF textColour,
                         plat::CDeviceContext* hdc) {
    int font = 0;
    const std::vector<std::string> lines = PictureLabelLines(text, GetGeometry(key.type), &font);
    if (lines.size() < 2) {
        DrawLabelLine(x, y, text.c_str(), key.type, font, 0, textColour, hdc);
        return;
    }
    DrawTwoLineKeyLabel(x, y, lines, font, key, textColour, hdc);
}

// True when the key shows a label with its picture and the label takes two lines.
bool bPictureLabelTakesTwoLines(const KeyDef& key) {
    if (!status.ShowLabels) return false;
    bool is_special = false;
    const std::string text = KeyLabelText(key.label, true, &is_special);
    int font = 0;
    return !text.empty() && PictureLabelLines(text, GetGeometry(key.type), &font).size() >= 2;
}

// The face keeps this much of its edge free of the picture.
constexpr int FACE_EDGE_PX = 3;

// Where the picture goes, in the cell, beside a label of two lines: the two lines take one label line more
// of the face towards the picture, and the picture moves away from them as far as the face allows; when the
// rest of the face is still too low for it, it is drawn smaller (its proportions kept), centred where it
// stood.
plat::RECT PictureRectBesideTwoLines(int type) {
    const SKeyGeometry& geometry = GetGeometry(type);
    int width = 0, height = 0;
    GetIconPixelSize(type, &width, &height);
    const int placement = GetLabelPlacement();
    const bool labels_below = placement == 0;
    const int lines_top = geometry.label_top[placement] + 1 - (labels_below ? geometry.label_height : 0);
    const int lines_bottom = lines_top + 2 * geometry.label_height;
    const int room_top = labels_below ? geometry.face.y + FACE_EDGE_PX : lines_bottom;
    const int room_bottom = labels_below ? lines_top : geometry.face.y + geometry.face.height - FACE_EDGE_PX;
    const int room = room_bottom - room_top;
    if (height <= room)
        return SizedRect(geometry.picture_x,
                         std::clamp(geometry.picture_y[placement], room_top, room_bottom - height), width,
                         height);
    const int smaller_width = width * room / height;
    return SizedRect(geometry.picture_x + (width - smaller_width) / 2, room_top, smaller_width, room);
}

bool BeginsWithArrow(const std::string& text) {
    const uint8_t first = text.empty() ? 0 : static_cast<uint8_t>(text[0]);
    return first == 0x18 || first == 0x19 || (first >= 0x8E && first <= 0x90);
}

// The key's picture at its full size with its top left corner at (px, py).
void DrawKeyPictureAt(const KeyDef& key, int px, int py, plat::CDeviceContext* hdc) {
    const int transparent = (key.colour & KEY_COLOUR_TRANSPARENT) ? 1 : 0;
    const int location = key.row << 4 | key.column;
    const bool cached_type = key.type == 1 || key.type == 3 || key.type == 5 || key.type == 7;
    if (!cached_type || key.bNoCache) {
        DrawIconImage(px, py, key.iconName, transparent, key.type, -1, hdc, RgbBits(key.colour));
        return;
    }
    const int colour = static_cast<int>(key.colour);
    if (bIsKeyMarkValid(key.row, key.column, colour)) {
        DrawCachedIcon(px, py, location, transparent, key.type == 5 || key.type == 7, hdc);
        return;
    }
    SetKeyMark(key.row, key.column, colour);
    DrawIconImage(px, py, key.iconName, transparent, key.type, location, hdc, RgbBits(key.colour));
}

// The picture drawn at its full size on the key colour off the screen, then into the rectangle.
void DrawKeyPictureInRect(const KeyDef& key, const plat::RECT& rect, plat::CDeviceContext* hdc) {
    int width = 0, height = 0;
    GetIconPixelSize(key.type, &width, &height);
    plat::CSurface picture(width, height, plat::EPixelFormat::RGB_32);
    plat::CDeviceContext picture_dc(&picture);
    FillScreenRect(0, 0, width - 1, height - 1, RgbBits(key.colour), &picture_dc);
    DrawKeyPictureAt(key, 0, 0, &picture_dc);
    DrawWithScreenDC(hdc, rect, [&](plat::CDeviceContext& dc) {
        dc.StretchBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, picture_dc, 0, 0,
                      width, height, plat::SRCCOPY);
    });
}

void DrawKeyPicture(const KeyDef& key, int x, int y, bool besideTwoLines, plat::CDeviceContext* hdc) {
    const SKeyGeometry& geometry = GetGeometry(key.type);
    if (!besideTwoLines) {
        DrawKeyPictureAt(key, x + geometry.picture_x, y + geometry.picture_y[GetLabelPlacement()], hdc);
        return;
    }
    const plat::RECT in_cell = PictureRectBesideTwoLines(key.type);
    DrawKeyPictureInRect(key,
                         SizedRect(x + in_cell.left, y + in_cell.top, in_cell.right - in_cell.left,
                                   in_cell.bottom - in_cell.top),
                         hdc);
}

void DrawKeyContentsText(const KeyDef& key, int x, int y, bool hasPicture, plat::COLORREF textColour,
                         plat::CDeviceContext* hdc) {
    bool is_special = false;
    const std::string text = KeyLabelText(key.label, hasPicture, &is_special);
    if (text.empty()) return;
    if (hasPicture) {
        DrawPictureKeyLabel(key, x, y, text, textColour, hdc);
    } else if (text.size() == 1 && !is_special) {
        DrawKeyChar(x, y, static_cast<uint8_t>(text[0]), key.type, key.colour, textColour, hdc);
    } else if (is_special || BeginsWithArrow(text)) {
        // Function names, rendered texts and arrow texts look like the button texts of the device menus.
        DrawTextBox(x, y, key.type, text.c_str(), 1, key.colour, 0, hdc);
    } else {
        DrawTextKey({x, y, key.type, text.c_str(), key.colour, textColour, key.font, hdc});
    }
}

}  // namespace

KeyDef::KeyDef() {
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    colour = 0xFFFFFF;
    prediction = status.IconPred;
}

void DrawKeyFace(int x, int y, int type, plat::COLORREF colour, int bActivityRow, plat::CDeviceContext* hdc,
                 int bInset) {
    const int size = type;
    if (!ZEPH_ASSERT(size > 0 && size <= SIXTY_LOC_KEY) || !IsGridKeyType(type)) return;
    const SFaceBitmap& face = key_face_bitmaps[type];
    const int inset = bInset ? 6 : 0;
    const int slot = bActivityRow ? face.vm_in_activity_row : face.vm_elsewhere;
    ForgetPressedKeyImage(SizedRect(x, y, face.width - inset, face.height - inset));
    if (RgbBits(colour) == 0xFFFFFF)
        DrawVMBitmap(x, y, face.width - inset, face.height - inset, slot, 0, hdc);
    else
        DrawVMBitmapOnColor(x, y, face.width - inset, face.height - inset, slot, RgbBits(colour), hdc);
}

void DrawKeyFrame(int x, int y, int w, int h) {
    if (!ZEPH_ASSERT(w >= 8 && h >= 8)) return;
    const int r = x + w - 1, b = y + h - 1;
    const plat::COLORREF p247 = GetPaletteColor(247), p248 = GetPaletteColor(248),
                         p250 = GetPaletteColor(250);
    DrawWithScreenDC(nullptr, SizedRect(x, y, w, h), [&](plat::CDeviceContext& dc) {
        FillScreenRect(x, y, r, y, 0x444444, &dc);
        FillScreenRect(x, y, x, y + h - 2, 0x444444, &dc);
        FillScreenRect(x + 1, y + 1, x + w - 2, y + 1, 0xDDDDDD, &dc);
        FillScreenRect(x + 1, y + 1, x + 1, y + h - 3, 0xDDDDDD, &dc);
        FillScreenRect(x + 2, y + 2, x + w - 3, y + 2, 0xFFFFFF, &dc);
        FillScreenRect(x + 2, y + 2, x + 2, y + h - 4, 0xFFFFFF, &dc);
        FillScreenRect(x + 3, y + 3, x + w - 4, y + 3, p250, &dc);
        FillScreenRect(x + 3, y + 3, x + 3, y + h - 5, p250, &dc);
        FillScreenRect(x, b, r, b, p250, &dc);
        FillScreenRect(r, y + 1, r, b, p250, &dc);
        FillScreenRect(x + 1, y + h - 2, x + w - 2, y + h - 2, p248, &dc);
        FillScreenRect(x + w - 2, y + 2, x + w - 2, y + h - 2, p248, &dc);
        FillScreenRect(x + 2, y + h - 3, x + w - 3, y + h - 3, 0xFFFFFF, &dc);
        FillScreenRect(x + w - 3, y + 3, x + w - 3, y + h - 3, 0xFFFFFF, &dc);
        FillScreenRect(x + 3, y + h - 4, x + w - 4, y + h - 4, p247, &dc);
        FillScreenRect(x + w - 4, y + 4, x + w - 4, y + h - 4, p247, &dc);
    });
}

void DimKey(int x, int y, int type, plat::CDeviceContext* hdc) {
    const int keytype = type;
    if (!ZEPH_ASSERT(keytype >= 0 && keytype < KEYTYPES)) return;
    const SRect16& face = screen_layout[type].face;
    const plat::RECT rect = SizedRect(x + face.x + 1, y + face.y + 1, face.width - 2, face.height - 1);
    DrawWithScreenDC(hdc, rect, [&](plat::CDeviceContext& dc) {
        const plat::SBrush old_brush =
            dc.SelectBrush(plat::SBrush::MakePattern({0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA}));
        const plat::COLORREF old_text = dc.SetTextColor(0xFFFFFF);
        const plat::COLORREF old_background = dc.SetBkColor(DIM_DARK);
        dc.PatBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, plat::PATAND_DEST);
        dc.SetTextColor(old_text);
        dc.SetBkColor(old_background);
        dc.SelectBrush(old_brush);
    });
}

void DimKeyAtLocation(int location, int type, plat::CDeviceContext* hdc) {
    int x = 0, y = 0;
    GetCellPosition(location, type, &x, &y);
    DimKey(x, y, type, hdc);
}

int DrawIconImage(int x, int y, const char* iconName, int bTransparent, int type, int cacheSlot,
                  plat::CDeviceContext* hdc, plat::COLORREF) {
    CreatePictureBuffers();
    int display_width = 0, display_height = 0;
    const int wanted_class = GetIconPixelSize(type, &display_width, &display_height);
    int found_class = wanted_class;
    // An icon no library holds may be an imported one, drawn from its own picture file in full colour.
    plat::CSurface file_picture;
    if (!DecodeIconPicture(iconName ? iconName : "", &found_class)) {
        found_class = wanted_class;
        int width = 0, height = 0;
        GetPictureClassSize(wanted_class, &width, &height);
        file_picture = plat::CSurface(width, height, plat::EPixelFormat::RGB_32);
        if (!DrawImportedIconFile(iconName ? iconName : "", file_picture)) {
            file_picture = plat::CSurface();
            FillWithPlaceholder(picture_buffers[found_class]);
        }
    }
    const plat::CSurface& buffer = file_picture.IsEmpty() ? picture_buffers[found_class] : file_picture;
    if (cacheSlot >= 0) CacheIconBitmap(cacheSlot, buffer, wanted_class);
    plat::CDeviceContext source(const_cast<plat::CSurface*>(&buffer));
    DrawWithScreenDC(hdc, SizedRect(x, y, display_width, display_height), [&](plat::CDeviceContext& dc) {
        if (bTransparent)
            DrawTransparentBitmap(&dc, x, y, display_width, display_height, buffer, 0, 0, buffer.GetWidth(),
                                  buffer.GetHeight(), 0xFFFFFF);
        else
            dc.StretchBlt(x, y, display_width, display_height, source, 0, 0, buffer.GetWidth(),
                          buffer.GetHeight(), plat::SRCCOPY);
    });
    return 0;
}

void DrawCachedIcon(int x, int y, int slot, int bTransparent, int bSmall, plat::CDeviceContext* hdc) {
    if (!ZEPH_ASSERT(!picture_cache.IsEmpty() && "s_hbmpCache") || slot < 0 || slot >= CACHE_SLOTS) return;
    const int width = bSmall ? 53 : 74;
    const int height = bSmall ? 44 : 62;
    const int source_y = slot * (bSmall ? CACHE_SMALL_SLOT_HEIGHT_PX : CACHE_SLOT_HEIGHT_PX);
    plat::CDeviceContext source(&picture_cache);
    DrawWithScreenDC(hdc, SizedRect(x, y, width, height), [&](plat::CDeviceContext& dc) {
        if (bTransparent)
            dc.TransparentBlt(x, y, width, height, source, 0, source_y, width, height, 0xFFFFFF);
        else
            dc.BitBlt(x, y, width, height, source, 0, source_y, plat::SRCCOPY);
    });
}

void DeleteIconPictureBuffers() {
    for (plat::CSurface& buffer : picture_buffers)
        buffer = plat::CSurface();
    picture_cache = plat::CSurface();
    ClearKeyMarks();
}

void DrawKeyLabel(int x, int y, const char* text, int type, int bFill, plat::COLORREF textColour,
                  plat::CDeviceContext* hdc) {
    int font = 0;
    const std::string line = FitKeyLabelLine(text, type, &font);
    DrawLabelLine(x, y, line.c_str(), type, font, bFill, textColour, hdc);
}

std::string FitKeyLabelLine(const char* text, int type, int* font) {
    const SKeyGeometry& geometry = GetGeometry(type);
    std::string line = text ? text : "";
    *font = FirstFittingLabelFont(geometry.label_font, [&](int candidate) {
        return TextWidth(line, candidate) <= geometry.label_width;
    });
    if (*font > 0) return line;
    *font = SMALLEST_LABEL_FONT;
    EndWithEllipsis(line, *font, geometry.label_width);
    return line;
}

std::vector<std::string> WrapTextToWidth(const char* text, int font, int width, int maxLines) {
    std::vector<std::string> lines;
    const std::string all = text ? text : "";
    size_t start = 0;
    while (start <= all.size()) {
        const size_t end = std::min(all.find('\n', start), all.size());
        std::string line;
        for (const std::string& piece : SplitAtBreaks(all.substr(start, end - start))) {
            std::string longer = line + piece;
            TrimTrailingBlanks(longer);
            if (TextWidth(longer, font) <= width) {
                line += piece;
                continue;
            }
            TrimTrailingBlanks(line);
            if (!line.empty()) lines.push_back(line);
            line.clear();
            AddSplitPiece(piece, font, width, &lines, &line);
        }
        TrimTrailingBlanks(line);
        if (!line.empty() || end < all.size()) lines.push_back(line);
        start = end + 1;
    }
    if (maxLines > 0 && int(lines.size()) > maxLines) {
        lines.resize(size_t(maxLines));
        EndWithEllipsis(lines.back(), font, width);
    }
    return lines;
}

bool bWordsFitWidth(const char* text, int font, int width) {
    return bEveryWordFits(text ? text : "", font, width);
}

void DrawKeyLabelAtLocation(int location, const char* text, int type, int bFill, plat::COLORREF textColour,
                            plat::CDeviceContext* hdc) {
    int x = 0, y = 0;
    GetCellPosition(location, type, &x, &y);
    DrawKeyLabel(x, y, text, type, bFill, textColour, hdc);
}

void DrawKeyChar(int x, int y, uint8_t ch, int type, uint32_t colour, plat::COLORREF textColour,
                 plat::CDeviceContext* hdc) {
    const SRect16& face = GetGeometry(type).face;
    plat::RECT rect;
    rect.left = x + face.x + 2;
    rect.top = y + face.y;
    rect.right = x + face.x + face.width;
    rect.bottom = rect.top + face.height - 2;
    const plat::COLORREF background = (colour & KEY_COLOUR_TRANSPARENT) ? RgbBits(colour) : 0xFFFFFF;
    if (RgbBits(textColour) == background) textColour = GetContrastColor(background);
    const char text[2] = {static_cast<char>(ch), '\0'};
    DrawTextInRect(background, textColour, type == 5 ? 14 : 13, text, &rect, KEY_CHAR_FLAGS, -1, hdc);
}

void DrawKeyCharAtLocation(int location, uint8_t ch, int type, uint32_t colour, plat::COLORREF textColour,
                           plat::CDeviceContext* hdc) {
    int x = 0, y = 0;
    GetCellPosition(location, type, &x, &y);
    DrawKeyChar(x, y, ch, type, colour, textColour, hdc);
}

void DrawTextKey(const STextKey& key) {
    const SKeyGeometry& geometry = GetGeometry(key.type);
    int font = 7, min_font = 2;
    if (key.type >= 2 && key.type <= 4) {
        font = 6, min_font = -1;
    } else if (key.type == 5) {
        font = 6;
    } else if (key.font) {
        font = key.font, min_font = -1;
    }
    plat::RECT area;
    plat::COLORREF background = 0xFFFFFF;
    plat::COLORREF text_colour = key.textColour;
    if ((key.colour & KEY_COLOUR_TRANSPARENT) || RgbBits(key.colour) == 0xFFFFFF) {
        area.left = key.x + geometry.face.x + 3;
        area.top = key.y + geometry.face.y + 3;
        area.right = area.left + geometry.face.width - 7;
        area.bottom = area.top + geometry.face.height - 7;
        background = RgbBits(key.colour);
    } else {
        int width = 0, height = 0;
        GetIconPixelSize(key.type, &width, &height);
        area = SizedRect(key.x + geometry.picture_x, key.y + geometry.picture_y[GetLabelPlacement()], width,
                         height);
        if (RgbBits(text_colour) == 0xFFFFFF) text_colour = 0x000000;
    }
    FillScreenRect(area.left, area.top, area.right - 1, area.bottom - 1, background, key.hdc);
    DrawTextInRect(background, text_colour, font, key.text, &area, TEXT_KEY_FLAGS, min_font, key.hdc);
}

void DrawLabelText(int x, int y, int type, uint32_t colour, const char* text) {
    if (x > SCREEN_WIDTH - 1 || y > SCREEN_HEIGHT - 1) return;
    DrawKeyFace(x, y, type, RgbBits(colour), 0, nullptr, 0);
    std::string shown = std::strcmp(text, "\r") == 0 ? "<RETURN>" : text;
    if (!shown.empty() && shown.back() == ' ') shown.pop_back();
    DrawKeyLabel(x, y, shown.c_str(), type, 0, 0x000000, nullptr);
}

void DrawKey(const KeyDef* keydef, int, plat::CDeviceContext* hdc, int bInset) {
    const KeyDef& key = *keydef;
    if (key.row < 0 || key.row > 6 || key.column < 0 || key.column > 11) return;
    if (!IsGridKeyType(key.type) && key.type != 0 && (key.type < 8 || key.type >= KEYTYPES)) return;
    const plat::COLORREF text_colour =
        RgbBits(key.textColour) ? RgbBits(key.textColour) : GetContrastColor(RgbBits(key.colour));
    int x = key.x, y = key.y;
    if (x == 0 && y == 0) GetCellPosition(key.row << 4 | key.column, key.type, &x, &y);
    last_drawn_location = key.row << 4 | key.column;
    const bool activity_row = IsInActivityRow(key);

    bool contents_shown = false;
    if (key.kind != KEY_EMPTY || key.prediction == PREDICT_NORMAL || key.prediction == PREDICT_DIMMED) {
        if (IsGridKeyType(key.type)) DrawKeyFace(x, y, key.type, key.colour, activity_row, hdc, bInset);
        contents_shown = true;
    } else if (key.prediction == PREDICT_BLANK && IsGridKeyType(key.type)) {
        DrawKeyFace(x, y, key.type, 0xFFFFFF, activity_row, hdc, bInset);
    }

    bool has_picture = key.iconName[0] != '\0';
    if (has_picture && strcasecmp(key.iconName, "TEXTICON") == 0 && (key.label[0] || key.kind == KEY_EMPTY))
        has_picture = false;
    if (contents_shown && has_picture) DrawKeyPicture(key, x, y, bPictureLabelTakesTwoLines(key), hdc);
    if (contents_shown && (!has_picture || status.ShowLabels))
        DrawKeyContentsText(key, x, y, has_picture, text_colour, hdc);

    if (key.kind == KEY_EMPTY && key.prediction == PREDICT_DIMMED) DimKey(x, y, key.type, hdc);
    if (key.kind == KEY_EMPTY && key.prediction == PREDICT_HIDDEN) {
        const SKeyGeometry& geometry = GetGeometry(key.type);
        const plat::COLORREF background =
            activity_row ? static_cast<plat::COLORREF>(static_cast<int>(status.ActBgColor)) : KEY_AREA_GREY;
        FillScreenRect(x, y, x + geometry.key_width - 1, y + geometry.key_height - 1, background, hdc);
    }
}

void DimMenuItem(void (*handler)(int, int)) {
    if (!menutab || !menutab->menu_ptr) return;
    for (int i = 0; i < menuitems; ++i) {
        const MenuItem& item = menutab->menu_ptr[i];
        if (item.opt_fn != handler) continue;
        int x = item.x, y = item.y;
        if (!item.y) GetCellPosition(item.key, SM_MENU_KEY, &x, &y);
        DimKey(x, y, item.keytype);
        if (item.buttons == 2) DimKey(x + MENU_RIGHT_BUTTON_OFFSET_PX, y, item.keytype);
        return;
    }
}

// Key pictures for documents.
#include "pctools/keypicture.h"

#include "pctools/private/qtkeypicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/Settings.h"
#include "base/buffer.h"
#include "screen/activity.h"
#include "screen/keygrid.h"
#include "screen/keytable.h"
#include "screen/page.h"
#include "vocab/dbase.h"

namespace {

// Turns vocabulary items into key definitions and draws those off screen as pictures for
// documents. The Fill functions collect label, colour, icon and place from the key table,
// database, pages or activities into a KeyDef. DrawKeyPicture paints that on a canvas, cuts out
// the wanted part and scales it, and SurfaceImage copies the pixels into a QImage. KeyPictureId
// makes a text from the same key and style to tell pictures apart. Most definitions take their
// layout from the global status, but DrawKeyPicture puts the layout of the style in its place.
constexpr int HIDDEN_KEY_PALETTE_INDEX = 7;
// The icon preview: the middle picture size (74 x 62), as the keys of layout 1 show it.
constexpr int ICON_PREVIEW_WIDTH = 74;
constexpr int ICON_PREVIEW_HEIGHT = 62;
constexpr int PREVIEW_KEY_TYPE = 1;
// The picture is drawn this far from the corner: a key at (0, 0) would be placed by its row and column.
constexpr int DRAW_OFFSET_PX = 1;

// Null text becomes an empty string, and text that is too long is cut to fit with its ending NUL.
void SetText(char* dst, size_t size, const char* text) {
    std::snprintf(dst, size, "%s", text ? text : "");
}

// An icon named "NULL" stands for no icon and is stored as an empty name.
void SetIcon(KeyDef& key, const std::string& icon) {
    SetText(key.iconName, sizeof key.iconName, icon == "NULL" ? "" : icon.c_str());
}

// A location packs the row in its high four bits and the column in the low four: 0x23 is row 2,
// column 3.
void SetLocation(KeyDef& key, int location, int type) {
    key.row = location >> 4;
    key.column = location & 0x0F;
    key.type = type;
}

// Fills from the weakest source to the strongest, so the order matters: the key table's colour,
// then the record of the codes, then the category record. The key's own label is a last resort,
// used when neither record gave one.
KeyDef CoreKeyDef(const SSequenceItem& item) {
    KeyDef key;
    key.kind = KEY_WITH_CONTENTS;
    key.prediction = PREDICT_NORMAL;
    key.bNoCache = 1;
    // The last code of the sequence decides which key is shown, so core_codes must not be empty.
    const uint8_t icon = uint8_t(item.core_codes.back());
    // Codes from 144 up are not looked up in the map and count as having no key.
    const uint8_t location = icon < 144 ? key_index_map[icon] : NO_ICON_LOCATION;
    // A code without a key still needs a row and column, so it gets row 1, column 0. The key table
    // is not read for it.
    SetLocation(key, location == NO_ICON_LOCATION ? 0x10 : location, status.Locations);
    if (location != NO_ICON_LOCATION) key.colour = uint32_t(int(key_table[location].Color));
    SDbRecordCopy record;
    const bool bHasRecord =
        FetchDbRecordCopy(ORV_AREA, item.core_codes.data(), int(item.core_codes.size()), &record);
    if (bHasRecord) {
        SetText(key.label, sizeof key.label, record.label);
        if (record.colour != DB_NO_COLOR) key.colour = uint32_t(record.colour);
    }
    // A category prompt of the codes gives the key its own label and colour (and icon, below).
    SDbRecordCopy category;
    if (FetchPrefixRecord(item.core_codes, &category)) {
        if (category.label[0]) SetText(key.label, sizeof key.label, category.label);
        if (category.colour != DB_NO_COLOR) key.colour = uint32_t(category.colour);
    }
    if (!key.label[0] && location != NO_ICON_LOCATION)
        SetText(key.label, sizeof key.label, CoreKeyLabel(key_table[location]).c_str());
    // A sequence described by the search names its icons; codes alone show the key's own icon.
    SetIcon(key, item.icon_name.empty() ? CoreIconName(item.core_codes, bHasRecord ? &record : nullptr)
                                        : item.icon_name);
    return key;
}

// Here the layout comes from the page itself, not from the global status as for the other kinds.
KeyDef PageKeyDef(const SSequenceItem& item) {
    KeyDef key;
    key.kind = KEY_WITH_CONTENTS;
    key.prediction = PREDICT_NORMAL;
    key.bNoCache = 1;
    SetLocation(key, item.key, GetPageLocations(item.number));
    // A hidden key is drawn as an empty place.
    if (bIsKeyHidden(item.number, item.key)) {
        // DrawKeyPicture looks for this pair of kind and prediction to paint a flat area.
        // Returning now keeps the hidden key's label and icon out of the definition.
        key.kind = KEY_EMPTY;
        key.prediction = PREDICT_HIDDEN;
        return key;
    }
    char* message = nullptr;
    int colour = DB_NO_COLOR;
    char icon[DB_ICON_NAME_LEN + 1] = "";
    ReadPageKey(item.number, item.key, &message, icon, key.label, nullptr, &colour, nullptr, nullptr);
    // The message is not needed for a picture, but the buffer handed back must be released here.
    if (message) FreeBuffer(&message);
    // With DB_NO_COLOR the key keeps the colour a new KeyDef starts with.
    if (colour != DB_NO_COLOR) key.colour = uint32_t(colour);
    SetIcon(key, item.icon_name.empty() ? icon : item.icon_name);
    return key;
}

KeyDef ActivityKeyDef(int activity, int frame, int index, const std::string& icon_name) {
    KeyDef key;
    key.kind = KEY_WITH_CONTENTS;
    key.prediction = PREDICT_NORMAL;
    key.bNoCache = 1;
    // The clamp affects the place alone: index 15 is placed in row 0, column 11, while the record
    // below is still read with 15.
    SetLocation(key, std::clamp(index, 0, 11), status.Locations);
    char* message = nullptr;
    int colour = DB_NO_COLOR;
    char icon[DB_ICON_NAME_LEN + 1] = "";
    ReadActivityKey(activity, frame, index, &message, icon, key.label, nullptr, &colour);
    if (message) FreeBuffer(&message);
    if (colour != DB_NO_COLOR) key.colour = uint32_t(colour);
    SetIcon(key, icon_name.empty() ? icon : icon_name);
    return key;
}

KeyDef ToolKeyDef(const SSequenceItem& item) {
    KeyDef key;
    key.kind = KEY_WITH_CONTENTS;
    key.prediction = PREDICT_NORMAL;
    key.bNoCache = 1;
    SetLocation(key, std::clamp(item.number, 0, 11), status.Locations);
    SDbRecordCopy record;
    // The record key is two raw bytes, kind and number, without an ending NUL. The length is
    // passed on its own, so tool number 0 works too.
    const char tool_key[2] = {char(ACT_TOOL_KIND), char(item.number)};
    if (FetchDbRecordCopy(ACT_AREA, tool_key, 2, &record)) {
        SetText(key.label, sizeof key.label, record.label);
        if (record.colour != DB_NO_COLOR) key.colour = uint32_t(record.colour);
    }
    SetIcon(key, item.icon_name);
    return key;
}

// At least 1, so that a face bitmap without a size still gives a canvas that can be made.
int FaceWidth(int type) {
    return std::max(1, key_face_bitmaps[type].width);
}
int FaceHeight(int type) {
    return std::max(1, key_face_bitmaps[type].height);
}

// The icon part of a key face of a layout: the picture's size class and its place on the face.
plat::RECT IconPart(int type) {
    // The result is measured from the corner of the face, so DrawKeyPicture adds its own offset.
    // The picture's height on the face depends on whether labels are on top.
    const SKeyGeometry& geometry = screen_layout[type];
    const int width = geometry.picture_class == 2 ? 148 : geometry.picture_class == 0 ? 53 : 74;
    const int height = geometry.picture_class == 2 ? 124 : geometry.picture_class == 0 ? 44 : 62;
    const int x = geometry.picture_x, y = geometry.picture_y[status.LabelsOnTop ? 1 : 0];
    return {x, y, x + width, y + height};
}

// Counts outside 1 to 7 fall back to layout 1, which keeps the index into the face and layout
// tables within the range handled here.
int GridType(int locations) {
    return locations >= 1 && locations <= 7 ? locations : 1;
}

}  // namespace

KeyDef FillItemKeyDef(const SSequenceItem& item) {
    switch (item.kind) {
        case ESequenceItem::CORE:
            return CoreKeyDef(item);
        case ESequenceItem::PAGE_KEY:
            return PageKeyDef(item);
        case ESequenceItem::TOOL:
            return ToolKeyDef(item);
        case ESequenceItem::ACTIVITY_KEY:
        case ESequenceItem::MORE:
            break;
    }
    // Activity keys, MORE items and kinds without a case above end up here.
    return ActivityKeyDef(item.number, item.frame, item.key, item.icon_name);
}

// Tries the entry's own text first, then the label of the database record stored under its
// one-byte icon code, and last the icon name. A record with an empty label is passed over.
std::string CoreKeyLabel(const KeyRecord& entry) {
    if (entry.bHasText()) return static_cast<const char*>(entry.Label);
    const char icon = char(int(entry.Icon));
    SDbRecordCopy record;
    if (FetchDbRecordCopy(ORV_AREA, &icon, 1, &record) && record.label[0]) return record.label;
    return static_cast<const char*>(entry.IconName);
}

// The location indexes key_table directly, without a check, so it must be a valid one.
KeyDef FillCoreLocationKeyDef(int location) {
    KeyDef key;
    key.kind = KEY_WITH_CONTENTS;
    key.prediction = PREDICT_NORMAL;
    key.bNoCache = 1;
    SetLocation(key, location, status.Locations);
    const KeyRecord& entry = key_table[location];
    key.colour = uint32_t(int(entry.Color));
    SetText(key.iconName, sizeof key.iconName, entry.IconName);
    SetText(key.label, sizeof key.label, CoreKeyLabel(entry).c_str());
    return key;
}

KeyDef FillActivityHeaderKeyDef(int activity) {
    KeyDef key;
    key.kind = KEY_WITH_CONTENTS;
    key.prediction = PREDICT_NORMAL;
    key.bNoCache = 1;
    SetLocation(key, 0, status.Locations);
    char icon[DB_ICON_NAME_LEN + 1] = "";
    int colour = 0xFFFFFF;
    ReadActivityHeader(activity, nullptr, nullptr, nullptr, icon, key.label, nullptr, &colour);
    // Keeps the three colour bytes; a colour of -1 comes out as white, 0xFFFFFF.
    key.colour = uint32_t(colour) & 0xFFFFFF;
    SetText(key.iconName, sizeof key.iconName, icon);
    return key;
}

// Works on a copy, as type and position are changed for drawing. The key is painted at full size
// first and cropped and scaled in one step at the end, so the style's scale does not affect how
// DrawKey lays it out.
plat::CSurface DrawKeyPicture(const KeyDef& source, const SKeyPictureStyle& style) {
    KeyDef key = source;
    key.type = GridType(style.locations);
    key.x = DRAW_OFFSET_PX;
    key.y = DRAW_OFFSET_PX;
    key.bNoCache = 1;
    const int width = FaceWidth(key.type), height = FaceHeight(key.type);
    // One pixel wider and higher than the face, to make room for the offset at which the key is
    // drawn.
    plat::CSurface canvas(width + DRAW_OFFSET_PX, height + DRAW_OFFSET_PX, plat::EPixelFormat::RGB_32);
    plat::CDeviceContext dc(&canvas);
    dc.FillSolidRect({0, 0, canvas.GetWidth(), canvas.GetHeight()}, 0xFFFFFF);
    if (key.kind == KEY_EMPTY && key.prediction == PREDICT_HIDDEN) {
        dc.FillSolidRect({0, 0, canvas.GetWidth(), canvas.GetHeight()},
                         GetPaletteColor(HIDDEN_KEY_PALETTE_INDEX));
    } else {
        // A key with neither label nor icon is drawn white, whatever colour its record gave.
        if (!key.label[0] && !key.iconName[0]) key.colour = 0xFFFFFF;
        DrawKey(&key, 0, &dc, 0);
    }
    plat::RECT part{DRAW_OFFSET_PX, DRAW_OFFSET_PX, DRAW_OFFSET_PX + width, DRAW_OFFSET_PX + height};
    if (!style.whole_face) {
        const plat::RECT icon = IconPart(key.type);
        // Right and bottom are held to the face's edge, so the copy does not reach past the canvas
        // when the picture area is larger than the face.
        part = {DRAW_OFFSET_PX + icon.left, DRAW_OFFSET_PX + icon.top,
                DRAW_OFFSET_PX + std::min(icon.right, width), DRAW_OFFSET_PX + std::min(icon.bottom, height)};
    }
    const int part_width = std::max(1, part.right - part.left),
              part_height = std::max(1, part.bottom - part.top);
    // The scale is held between 0.1 and 4, and the sizes are rounded to the nearest pixel: 74 x 62
    // at 1.5 gives 111 x 93. The lower limit of 1 keeps the surface from being empty.
    const double scale = std::clamp(style.scale, 0.1, 4.0);
    const int out_width = std::max(1, int(std::lround(part_width * scale)));
    const int out_height = std::max(1, int(std::lround(part_height * scale)));
    plat::CSurface picture(out_width, out_height, plat::EPixelFormat::RGB_32);
    plat::CDeviceContext out(&picture);
    out.StretchBlt(0, 0, out_width, out_height, dc, part.left, part.top, part_width, part_height,
                   plat::SRCCOPY);
    return picture;
}

// key.type is left out, as drawing replaces it with the layout from style.locations, which is in
// the text. Scales that agree to three decimals share an id.
std::string KeyPictureId(const KeyDef& key, const SKeyPictureStyle& style) {
    char id[160];
    std::snprintf(id, sizeof id, "key:%d:%d:%d:%d:%06x:%s:%s:%d:%.3f:%d", key.kind, key.prediction, key.row,
                  key.column, key.colour & 0xFFFFFFu, key.iconName, key.label, style.locations, style.scale,
                  style.whole_face ? 1 : 0);
    return id;
}

QImage KeyPictureImage(const KeyDef& key, const SKeyPictureStyle& style) {
    return SurfaceImage(DrawKeyPicture(key, style));
}

QImage IconPreviewImage(const char* iconName, int paletteIndex) {
    plat::CSurface surface(ICON_PREVIEW_WIDTH, ICON_PREVIEW_HEIGHT, plat::EPixelFormat::RGB_32);
    plat::CDeviceContext dc(&surface);
    const plat::COLORREF ground = GetPaletteColor(paletteIndex);
    // The ground must be laid before the icon, which is drawn over it.
    dc.FillSolidRect({0, 0, ICON_PREVIEW_WIDTH, ICON_PREVIEW_HEIGHT}, ground);
    DrawIconImage(0, 0, iconName, 1, PREVIEW_KEY_TYPE, -1, &dc, ground);
    return SurfaceImage(surface);
}

// Goes through the colour getters and qRgb, so the two sides may order their channels differently.
// The surface must have 32-bit pixels, as those made here do. The image holds its own copy, so the
// surface may be gone afterwards, as happens with the temporary one in KeyPictureImage.
QImage SurfaceImage(const plat::CSurface& surface) {
    QImage image(surface.GetWidth(), surface.GetHeight(), QImage::Format_RGB32);
    for (int y = 0; y < surface.GetHeight(); ++y) {
        const uint32_t* row = surface.GetRow(y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < surface.GetWidth(); ++x)
            out[x] = qRgb(plat::GetRed(row[x]), plat::GetGreen(row[x]), plat::GetBlue(row[x]));
    }
    return image;
}

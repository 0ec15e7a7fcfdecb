// The key pictures of a masking item.
#include "pctools/VocMaskDraw.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/Settings.h"
#include "base/buffer.h"
#include "base/crt.h"
#include "pctools/keypicture.h"
#include "screen/activity.h"
#include "screen/display.h"
#include "screen/keytable.h"
#include "screen/manageactivities.h"
#include "screen/page.h"
#include "screen/store.h"
#include "vocab/dbase.h"
#include "vocab/iconpred.h"
#include "vocab/tutor.h"

namespace {

constexpr int CATEGORY_MAX_ICONS = 4;
// Bounds the key index k that AddMoreKeys tries in each frame, 0 to 11.
constexpr int ACTIVITY_ROW_KEYS = 12;

// Cuts text that is too long for dst and still ends it with a NUL; a null text gives an empty
// string.
void CopyText(char* dst, size_t size, const char* text) {
    std::snprintf(dst, size, "%s", text ? text : "");
}

uint8_t IconLocation(uint8_t icon) {
    // Only codes 0 to 143 index key_index_map. Any other code has no location, which leaves
    // MaskCoreKey without a key of its own to fall back on.
    return icon < 144 ? key_index_map[icon] : NO_ICON_LOCATION;
}

// A core key as it looks after the icons before it (codes: the icons so far, this one last). The record of
// the icons so far gives picture, label and colour (the key's own picture with embellishments off); a
// category record of up to four icons that says anything of its own takes their place; without a record the
// first-icon table's entry of the icon fills in; then a label missing is the record's message, a picture
// missing the key's own ("TEXTICON": its label as text), a colour missing the key's.
KeyDef MaskCoreKey(const std::string& codes, const IconKeyInfo* first_icons) {
    const uint8_t icon_code = uint8_t(codes.back());
    const uint8_t location = IconLocation(icon_code);
    const KeyRecord* own = location != NO_ICON_LOCATION ? &key_table[location] : nullptr;
    // An icon without a location still needs a filled KeyDef, so location 0x10 supplies one. Its
    // picture and label are overwritten below; its colour stays when neither a record, a category,
    // the first-icon table nor an own key gives one.
    KeyDef key = FillCoreLocationKeyDef(own ? location : 0x10);
    std::string icon, label;
    int colour = DB_NO_COLOR;
    SDbRecordCopy record;
    const bool has_record = FetchDbRecordCopy(ORV_AREA, codes.data(), int(codes.size()), &record) != 0;
    if (has_record) {
        icon = status.ShowEmbellished ? record.icon : own ? static_cast<const char*>(own->IconName) : "";
        label = record.label;
        colour = record.colour;
    }
    const int count = int(codes.size());
    // A single icon needs DoFirstCats as well as DoMidSeqCats; two to four icons need only
    // DoMidSeqCats.
    if (status.DoMidSeqCats && count <= CATEGORY_MAX_ICONS && (count > 1 || status.DoFirstCats)) {
        // Category records share the area with the ordinary ones and differ by the leading kind
        // byte: for icons 5, 9 the key is MID_SEQUENCE_KIND, 5, 9.
        const std::string category = char(MID_SEQUENCE_KIND) + codes;
        SDbRecordCopy looks;
        // A category record counts only with a picture, a label or a colour unlike the key's own.
        // It then replaces all three values together, so an empty label in it also clears the one
        // taken from the record, and the steps below fill the gap.
        if (FetchDbRecordCopy(ORV_AREA, category.data(), int(category.size()), &looks) &&
            (looks.icon[0] || looks.label[0] ||
             (looks.colour != DB_NO_COLOR && (!own || looks.colour != int(own->Color))))) {
            icon = looks.icon;
            label = looks.label;
            colour = looks.colour;
        }
    }
    // Only empty values are filled, so what a category record gave stays. The range check keeps
    // the index inside the table, which has NUM_ICON_CODES entries.
    if (!has_record && icon_code < NUM_ICON_CODES) {
        const IconKeyInfo& entry = first_icons[icon_code];
        if (label.empty()) label = entry.label;
        if (icon.empty()) icon = entry.iconName;
        if (colour == DB_NO_COLOR) colour = entry.colour;
    }
    if (label.empty() && has_record) {
        char rendered[LABELLEN + 1] = "";
        RenderMessageText(record.message.c_str(), LABELLEN, rendered, 1);
        label = rendered;
    }
    if (icon.empty() && own) icon = static_cast<const char*>(own->IconName);
    // This comes after the label steps on purpose: a text key shows its own label even when a
    // record or category gave another one.
    if (own && StrCmpNoCase(icon.c_str(), "TEXTICON") == 0 && static_cast<const char*>(own->Label)[0])
        label = static_cast<const char*>(own->Label);
    CopyText(key.iconName, sizeof key.iconName, icon.c_str());
    CopyText(key.label, sizeof key.label, label.c_str());
    // The database colour goes in as it is; the transparent flag is added only when the key's own
    // colour is used.
    if (colour != DB_NO_COLOR)
        key.colour = uint32_t(colour);
    else if (own)
        key.colour = uint32_t(int(own->Color)) | (own->Transparent ? KEY_COLOUR_TRANSPARENT : 0);
    return key;
}

// The meaning of number follows from kind: a page, an activity or a tool number. Callers pass 0
// for the parts a kind does not use.
SSequenceItem LinkItem(ESequenceItem kind, int number, int frame, int key) {
    SSequenceItem item;
    item.kind = kind;
    item.number = number;
    item.frame = frame;
    item.key = key;
    return item;
}

// A page key or an activity key; one whose record has no label shows its message as a list shows it.
KeyDef LinkKey(const SSequenceItem& item) {
    KeyDef key = FillItemKeyDef(item);
    if (key.label[0]) return key;
    // Starts as null so that the test below can tell whether a message came back; the buffer then
    // belongs to this function and is freed after its text is copied.
    char* message = nullptr;
    if (item.kind == ESequenceItem::PAGE_KEY)
        ReadPageKey(item.number, item.key, &message, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    else
        ReadActivityKey(item.number, item.frame, item.key, &message);
    if (message) {
        char text[LABELLEN + 1] = "";
        GetListItemText(message, text);
        CopyText(key.label, sizeof key.label, text);
        FreeBuffer(&message);
    }
    return key;
}

// The MORE keys that lead from the first frame of an activity to frame `frame`.
void AddMoreKeys(int activity, int frame, std::vector<KeyDef>& keys) {
    // Frame 0 needs no MORE key and adds nothing; for frame 2 the rows of frames 0 and 1 are
    // searched, in that order, which is the order of pressing.
    for (int f = 0; f < frame; ++f) {
        for (int k = 0; k < ACTIVITY_ROW_KEYS; ++k) {
            char* message = nullptr;
            const int len = ReadActivityKey(activity, f, k, &message);
            const bool more = len > 0 && message && bIsMoreItemsText(std::string(message, size_t(len)));
            // Freed on every pass, whether or not the key turned out to be a MORE key; the test
            // above has already copied the text.
            if (message) FreeBuffer(&message);
            if (more) keys.push_back(FillItemKeyDef(LinkItem(ESequenceItem::MORE, activity, f, k)));
        }
    }
}

// Appends the keys in pressing order: the activity's header key, the MORE keys up to the frame,
// then the key itself. ref must have all SEQ_REF_BYTES bytes; MaskItemKeys checks that first.
void AddActivityKeys(const uint8_t* ref, bool bFirst, std::vector<KeyDef>& keys) {
    // Both halves are stored plus one, the high one counting 64s: bytes 6 and 3 give 5 + 64 * 2 =
    // activity 133.
    const int activity = (ref[1] - 1) + 64 * (ref[2] - 1);
    const int frame = ref[0] - SEQ_ACTIVITY_REF;
    int type = 0;
    ReadActivityHeader(activity, &type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The header key is shown only when the reference opens the sequence.
    if (bFirst && status.ITShowActKey) keys.push_back(FillActivityHeaderKeyDef(activity));
    if (status.DynAct || type != 0) AddMoreKeys(activity, frame, keys);
    keys.push_back(LinkKey(LinkItem(ESequenceItem::ACTIVITY_KEY, activity, frame, ref[3] - 1)));
}

}  // namespace

std::vector<KeyDef> MaskItemKeys(const SeqMaskItem& item, size_t* pFirstLink) {
    std::vector<KeyDef> keys;
    // SIZE_MAX stands for "no link key yet" until the loop or the line after it sets the real
    // index.
    if (pFirstLink) *pFirstLink = SIZE_MAX;
    // Filled once per item, because MaskCoreKey looks into it for each core key that has no
    // record.
    std::vector<IconKeyInfo> first_icons(NUM_ICON_CODES, IconKeyInfo{0, DB_NO_COLOR, "", ""});
    FillFirstIconTable(first_icons.data());
    std::string codes;
    const uint8_t* seq = item.sequence;
    for (int i = 0; i < item.length;) {
        const uint8_t b = seq[i];
        if (b >= 1 && b < SEQ_PAGE_REF) {
            // The stored byte is the icon plus one, so 1 means icon 0. codes keeps growing, which
            // lets each key be looked up with all the icons before it.
            codes.push_back(char(b - 1));
            // Past DB_MAX_ICONS the icons get no key, but the walk goes on to the links behind
            // them.
            if (int(codes.size()) <= DB_MAX_ICONS) keys.push_back(MaskCoreKey(codes, first_icons.data()));
            ++i;
            continue;
        }
        // Taken before the push, so the current size is the index the link key will get.
        if (pFirstLink && *pFirstLink == SIZE_MAX) *pFirstLink = keys.size();
        if (b >= SEQ_TOOL && b < SEQ_ACTIVITY_REF) {
            keys.push_back(FillItemKeyDef(LinkItem(ESequenceItem::TOOL, b - SEQ_TOOL, 0, 0)));
            ++i;
            continue;
        }
        // A zero byte or a reference cut short ends the walk, and the keys found so far are kept.
        // With length 5 a reference starting at 2 would need bytes up to 5, so it is dropped.
        if (b == 0 || i + SEQ_REF_BYTES > item.length) break;
        const uint8_t* ref = seq + i;
        if (b < SEQ_TOOL)
            keys.push_back(
                LinkKey(LinkItem(ESequenceItem::PAGE_KEY, (ref[1] - 1) + 64 * (ref[2] - 1), 0, ref[3] - 1)));
        else
            AddActivityKeys(ref, i == 0, keys);
        i += SEQ_REF_BYTES;
    }
    if (pFirstLink && *pFirstLink == SIZE_MAX) *pFirstLink = keys.size();
    return keys;
}

void DrawItemSequence(plat::CDeviceContext* dc, int index, int y, int* pX, int bHidden, int maxX) {
    const std::vector<SeqMaskItem*>& list = MaskListOf(bHidden);
    // Returns with *pX unchanged, so a caller drawing several items in a row gets no gap.
    if (index < 0 || size_t(index) >= list.size()) return;
    const int blank = dc ? MASK_LIST_BLANK_PX : MASK_SCREEN_BLANK_PX;
    const int width = dc ? MASK_KEY_PX : MASK_HALF_KEY_WIDTH_PX;
    const int height = dc ? MASK_KEY_PX : MASK_HALF_KEY_HEIGHT_PX;
    const int step = dc ? MASK_KEY_PX : MASK_HALF_KEY_STEP_PX;
    size_t first_link = 0;
    const std::vector<KeyDef> keys = MaskItemKeys(*list[size_t(index)], &first_link);
    int x = *pX + blank / 2;
    const SKeyPictureStyle style{status.Locations, 1.0, true};
    for (size_t k = 0; k < keys.size(); ++k) {
        // With a dc, two core keys end at 2 + 2 * 59 = 120, and the first link key starts 8 pixels
        // further, at 128.
        if (k == first_link) x += 2 * blank;
        if (x + width > maxX) break;
        plat::CSurface picture = DrawKeyPicture(keys[k], style);
        plat::CDeviceContext source(&picture);
        DrawWithScreenDC(dc, plat::RECT{x, y, x + width, y + height}, [&](plat::CDeviceContext& target) {
            target.StretchBlt(x, y, width, height, source, 0, 0, picture.GetWidth(), picture.GetHeight(),
                              plat::SRCCOPY);
        });
        // In a list the step equals the key width and the keys touch; on the device screen 32
        // against 30 leaves two pixels between them.
        x += step;
    }
    *pX = x;
}

plat::CSurface DrawItemSequencePicture(int index, int bHidden) {
    const std::vector<SeqMaskItem*>& list = MaskListOf(bHidden);
    if (index < 0 || size_t(index) >= list.size()) return {};
    const size_t keys = MaskItemKeys(*list[size_t(index)]).size();
    // Three blanks cover the half blank before the first key, the two before the first link key
    // and a half blank at the end. Three keys give 3 * 59 + 12 = 189 pixels. This sum must follow
    // the spacing in DrawItemSequence, or keys are cut off.
    const int width = int(keys) * MASK_KEY_PX + 3 * MASK_LIST_BLANK_PX;
    plat::CSurface picture(std::max(width, 1), MASK_KEY_PX, plat::EPixelFormat::RGB_32);
    plat::CDeviceContext dc(&picture);
    // Painted first because the keys leave the margins and the gap uncovered.
    dc.FillSolidRect({0, 0, picture.GetWidth(), picture.GetHeight()}, 0xFFFFFF);
    int x = 0;
    DrawItemSequence(&dc, index, 0, &x, bHidden);
    return picture;
}

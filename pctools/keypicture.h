// Key pictures for documents: one key of the vocabulary (a core key, a page key, an activity key or tool,
// a MORE step) drawn by the screen's own key drawing into a picture of its own, at any scale, with the
// whole key face or only its icon.
//
//     KeyDef key = FillItemKeyDef(item);                          // from a sequence description
//     SKeyPictureStyle style{status.Locations, 1.0, true};
//     plat::CSurface picture = DrawKeyPicture(key, style);
//     std::string id = KeyPictureId(key, style);                  // equal ids: equal pictures
//
// Main thread only.
#pragma once

#include <string>

#include "pctools/wwisearch.h"
#include "platform/gdi.h"
#include "screen/keydraw.h"
#include "screen/keytable.h"

// How a key is drawn: the layout whose key size is used, the scale of the picture (0.1 to 4) and whether
// the whole face is drawn (else only the icon part).
struct SKeyPictureStyle {
    int locations = 1;
    double scale = 1.0;
    bool whole_face = true;
};

// The key of one item of a sequence description (core keys with the record of the codes so far).
KeyDef FillItemKeyDef(const SSequenceItem& item);
// The core key of a location as the device screen shows it: icon and colour from the key table, the label
// from the icon's record (the key table's when the record has none).
KeyDef FillCoreLocationKeyDef(int location);
// The label of a core key as the device screen shows it: a tool key's own label; an icon key's label from
// its one-icon record, else the icon's name.
std::string CoreKeyLabel(const KeyRecord& entry);
// An activity's own key: its header icon and name.
KeyDef FillActivityHeaderKeyDef(int activity);

// The key drawn at the style's size: the face of the layout's keys (or its icon part), scaled. A key
// without label and icon is a white face; a hidden key (prediction PREDICT_HIDDEN) a blank rectangle.
plat::CSurface DrawKeyPicture(const KeyDef& key, const SKeyPictureStyle& style);
// What makes two pictures equal: the key's looks and the style.
std::string KeyPictureId(const KeyDef& key, const SKeyPictureStyle& style);

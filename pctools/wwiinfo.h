// The vocabulary information documents of the document window: the core key assignments of the current
// user area (every core key as a picture, then each key's details: icon name, icon or tool, rationale,
// location and icon file).
//
//     ShowCoreKeyAssignments();      // menu command 32722, a read-only document
//
// Main thread only.
#pragma once

#include <string>

// Builds and shows the core key document.
void ShowCoreKeyAssignments();
// The first row of the grid the core key document shows: 1 for the layouts 1, 5 and 7, else 0.
int FirstCoreKeyRow();
// The rationale of an icon: the area-2 records '4' + icon (its first 127 characters) and '5' + icon (the
// rest); "" when it has none.
std::string ReadIconRationale(int icon);
// The details of a core key at a location as the document writes them (its recording joins the sound
// list), and as its pop-up shows them.
std::string DescribeCoreKey(int location);
std::string DescribeCoreKeyPopup(int location);
// Stores an icon's rationale (at most 254 characters): the first 127 under '4' + icon, the rest under
// '5' + icon; an empty text removes it. false when it could not be stored.
bool SaveIconRationale(int icon, const std::string& rationale);
// "Icon Rationale" for the core key at a location (a double click in the core key document); the document
// is made again when the rationale was saved.
void EditIconRationale(int location);
